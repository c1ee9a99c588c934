// The 15 data directories (261-byte texts from 0x512ff0) and the one shared path buffer behind them.
#include "cpu/jump_table.h"
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kDirectories = 0x512ff0, kDirectorySize = 261, kLastDirectory = 14;
constexpr uint32_t kResult = 0x513f3b, kPathFormat = 0x4c40b0;
constexpr uint32_t kDataPath = 0x463150;
constexpr uint32_t kLocalSize = 264;

constexpr uint32_t directory(uint32_t n) { return kDirectories + kDirectorySize * n; }

// The directories with a text of the game, in the order they are filled; directory 7 has none.
constexpr struct {
    uint32_t directory, text;
} kDirectoryTexts[] = {{9, 0x4cb2a4},  {2, 0x4cb29c},  {3, 0x4cb294},  {1, 0x4cb28c},  {0, 0x4cb280},
                       {4, 0x4cb278},  {5, 0x4cb270},  {6, 0x4cb268},  {8, 0x4cb260},  {10, 0x4cb254},
                       {11, 0x4cb248}, {12, 0x4cb240}, {13, 0x4cb238}, {14, 0x4cb22c}};

}  // namespace

// int __cdecl data_dirs_init(void): appends each directory's text to its buffer.
GUEST_FUNCTION(0x462ee0, data_dirs_init) {
    for (const auto& d : kDirectoryTexts) append_text(ctx, directory(d.directory), d.text);
    return_cdecl(ctx, 1);
}

// char* __cdecl data_path(u32 dir): directory dir's text in the shared buffer. A dir above 14 gives the empty
// text.
GUEST_FUNCTION(0x463150, data_path) {
    uint32_t dir = arg(ctx, 0);
    {
        GuestLocals local(ctx, kLocalSize);
        write8(ctx, local.at, 0);
        if (dir <= kLastDirectory) {
            uint32_t chosen = static_cast<uint32_t>(jump_block(ctx, kDataPathTable, dir));
            copy_text(ctx, local.at, directory(chosen));
        }
        copy_text(ctx, kResult, local.at);
    }
    return_cdecl(ctx, kResult);
}

// char* __cdecl data_path_fmt(u32 dir, const char* name): the directory joined with name in the shared buffer.
GUEST_FUNCTION(0x4632b0, data_path_fmt) {
    uint32_t dir = arg(ctx, 0), name = arg(ctx, 1);
    uint32_t text = call_cdecl_at(ctx, kDataPath, here, {dir});
    call_cdecl_at(ctx, import_target(ctx, kWsprintfASlot), here, {kResult, kPathFormat, text, name});
    return_cdecl(ctx, kResult);
}

}  // namespace sporewake
