// The script notes file: a fixed document of the game's own format texts, headed by the file's path and the
// C runtime's date (or time) text, written through the C runtime's file calls.
#include <array>

#include "cpu/registration.h"
#include "sporewake/script/script_state.h"

namespace sporewake::script {

using namespace recomp;

namespace {

constexpr uint32_t kFopenSlot = 0x525600, kStrdateSlot = 0x525604, kFprintfSlot = 0x525608, kFcloseSlot = 0x5256b8;
constexpr uint32_t kWriteMode = 0x4c4fe8;
// Enough for the runtime's "mm/dd/yy" or "hh:mm:ss" and its NUL.
constexpr uint32_t kDateBuffer = 32;

// The document's format texts in the order they are printed. Two take an argument: the path line and the date
// line, at the places kPathLine and kDateLine.
constexpr std::array<uint32_t, 75> kLines = {
    0x4c4fd8, 0x4c4f7c, 0x4c4f78, 0x4c4f60, 0x4c4f48, 0x4c4f30, 0x4c4f18, 0x4c4f78, 0x4c4f7c, 0x4c4f78, 0x4c4e88,
    0x4c4f78, 0x4c4e50, 0x4c4e18, 0x4c4de0, 0x4c4da8, 0x4c4d70, 0x4c4d38, 0x4c4d00, 0x4c4f78, 0x4c4ca4, 0x4c4f78,
    0x4c4c98, 0x4c4c88, 0x4c4f78, 0x4c4c80, 0x4c4c78, 0x4c4c6c, 0x4c4f78, 0x4c4c34, 0x4c4f78, 0x4c4c80, 0x4c4c28,
    0x4c4c18, 0x4c4f78, 0x4c4be8, 0x4c4c80, 0x4c4bdc, 0x4c4bcc, 0x4c4f78, 0x4c4b58, 0x4c4f78, 0x4c4c80, 0x4c4b4c,
    0x4c4b38, 0x4c4f78, 0x4c4b18, 0x4c4f78, 0x4c4c80, 0x4c4b08, 0x4c4af4, 0x4c4f78, 0x4c4ac8, 0x4c4f78, 0x4c4a60,
    0x4c4a48, 0x4c4a30, 0x4c4a2c, 0x4c49ec, 0x4c49d4, 0x4c49bc, 0x4c4a2c, 0x4c4994, 0x4c4984, 0x4c4a2c, 0x4c4970,
    0x4c4958, 0x4c493c, 0x4c4938, 0x4c4f78, 0x4c4c80, 0x4c492c, 0x4c491c, 0x4c4f78, 0x4c4914};
constexpr size_t kPathLine = 3, kDateLine = 5;

uint32_t write_notes(CpuContext& ctx, uint32_t here, uint32_t path) {
    uint32_t file = call_cdecl_at(ctx, import_target(ctx, kFopenSlot), here, {path, kWriteMode});
    if (file == 0) {
        script_report(ctx, here, 0);
        return 0;
    }
    GuestLocals date(ctx, kDateBuffer);
    write8(ctx, date.at, 0);
    call_cdecl_at(ctx, import_target(ctx, kStrdateSlot), here, {date.at});
    uint32_t fprintf = import_target(ctx, kFprintfSlot);
    for (size_t i = 0; i < kLines.size(); ++i) {
        if (i == kPathLine) call_cdecl_at(ctx, fprintf, here, {file, kLines[i], path});
        else if (i == kDateLine) call_cdecl_at(ctx, fprintf, here, {file, kLines[i], date.at});
        else call_cdecl_at(ctx, fprintf, here, {file, kLines[i]});
    }
    call_cdecl_at(ctx, import_target(ctx, kFcloseSlot), here, {file});
    return 1;
}

}  // namespace

// int __cdecl game_script_notes_write(const char* path)
GUEST_FUNCTION(0x440300, game_script_notes_write) { return_cdecl(ctx, write_notes(ctx, here, arg(ctx, 0))); }

}  // namespace sporewake::script
