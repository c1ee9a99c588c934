/*
 * Fills guest memory with the texts and the command table that presenter, flyover, script-check
 * and script-notes code reads. Each put function writes its own group and needs no other to run
 * first. The notes formats come from notes_code, which is also declared in the header, so a test
 * can ask for the text at an address and get exactly what was laid down.
 */
#include "support/game_fixture_presenters2.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "cpu/memory.h"
#include "support/game_fixture_shared_texts.h"

namespace recomp::test::presenters2_data {

void put_presenters2_data(CpuContext& ctx) {
    // kApproachSample has the same address as kLoopSample in presenters_data. The name is made
    // from the address alone, so laying down both sets leaves the same text in either order.
    for (uint32_t a : {kApproachSample, kRainSample, kShotSample, kLandSample, kBurstSample, kSceneSample,
                       kCellSampleI, kCellSampleJ}) {
        const std::string name = shared_texts::sample_name(a);
        copy_to_guest(ctx, a, name.c_str(), static_cast<uint32_t>(name.size() + 1));
    }
}

void put_flyover_data(CpuContext& ctx) {
    copy_to_guest(ctx, kFlyoverNameFormat, "%s", 3);
    copy_to_guest(ctx, kFlyoverPicture, "flyover.bmp", 12);
}

void put_script_check_data(CpuContext& ctx) {
    copy_to_guest(ctx, kScriptPathFormat, "%s.scr", 7);
    copy_to_guest(ctx, kCommandLineFormat, "edit %s", 8);
    copy_to_guest(ctx, kDeleteQuestion, "Delete?", 8);
    copy_to_guest(ctx, kDeleteCaption, "Script", 7);
    copy_to_guest(ctx, kResetText, shared_texts::kMarkTextValue, static_cast<uint32_t>(std::strlen(shared_texts::kMarkTextValue) + 1));
    write8(ctx, kEmptyString, 0);
    const uint32_t close = 0x444d10, edit = 0x444d20, remove = 0x444d30, create = 0x444d40;
    // Indexed by command minus 0x560: command 0x562 is entry 2 and gets the close block, 0x444d10,
    // although that block lies first in memory.
    const uint32_t table[4] = {edit, create, close, remove};
    for (uint32_t i = 0; i < 4; ++i) write32(ctx, kScriptCheckTable + 4 * i, table[i]);
}

namespace {
// An address's place in this list is its code, so inserting one renumbers all that follow.
constexpr uint32_t kNotesFormats[] = {
    0x4c4914, 0x4c491c, 0x4c492c, 0x4c4938, 0x4c493c, 0x4c4958, 0x4c4970, 0x4c4984, 0x4c4994, 0x4c49bc, 0x4c49d4,
    0x4c49ec, 0x4c4a2c, 0x4c4a30, 0x4c4a48, 0x4c4a60, 0x4c4ac8, 0x4c4af4, 0x4c4b08, 0x4c4b18, 0x4c4b38, 0x4c4b4c,
    0x4c4b58, 0x4c4bcc, 0x4c4bdc, 0x4c4be8, 0x4c4c18, 0x4c4c28, 0x4c4c34, 0x4c4c6c, 0x4c4c78, 0x4c4c80, 0x4c4c88,
    0x4c4c98, 0x4c4ca4, 0x4c4d00, 0x4c4d38, 0x4c4d70, 0x4c4da8, 0x4c4de0, 0x4c4e18, 0x4c4e50, 0x4c4e88, 0x4c4f18,
    0x4c4f48, 0x4c4f78, 0x4c4f7c, 0x4c4fd8};
}  // namespace

std::string notes_code(uint32_t address) {
    if (address == kNotesPathFormat) return "P%s\n";
    if (address == kNotesDateFormat) return "D%s\n";
    for (uint32_t i = 0; i < sizeof kNotesFormats / sizeof kNotesFormats[0]; ++i) {
        if (kNotesFormats[i] != address) continue;
        char code[4];
        // Two digits, the line end and the terminator take four bytes, exactly the gap between
        // neighbours such as 0x4c4938 and 0x4c493c. A longer code would run into the next text.
        std::snprintf(code, sizeof code, "%02u", i);
        return std::string(code) + "\n";
    }
    return "";
}

void put_script_notes_data(CpuContext& ctx) {
    for (uint32_t a : kNotesFormats) {
        std::string t = notes_code(a);
        copy_to_guest(ctx, a, t.c_str(), static_cast<uint32_t>(t.size() + 1));
    }
    for (uint32_t a : {kNotesPathFormat, kNotesDateFormat}) {
        std::string t = notes_code(a);
        copy_to_guest(ctx, a, t.c_str(), static_cast<uint32_t>(t.size() + 1));
    }
    copy_to_guest(ctx, kNotesMode, "w", 2);
}

}  // namespace recomp::test::presenters2_data
