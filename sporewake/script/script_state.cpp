// The script state: loading and freeing a script, the game's variables, the resets of the banks and the
// argument lists, and the part of the state saved with a game.
#include "sporewake/script/script_state.h"

#include "cpu/registration.h"

namespace sporewake::script {

using namespace recomp;

namespace {

constexpr uint32_t kDataFileOpen = 0x4389e0, kFileSize = 0x438b90, kFileRead = 0x438bd0, kFileWrite = 0x438bf0,
                   kTextDecode = 0x438e30, kCloseFileHandle = 0x4041c0, kTrackedAlloc = 0x44af30,
                   kTrackedFree = 0x44b070;
constexpr uint32_t kScriptTag = 0x4c46f4, kDefaultText = 0x4c4884;
// A script file must be smaller than this.
constexpr uint32_t kScriptSizeLimit = 30000;
constexpr uint32_t kDecodeText = 1, kInvertMask = 0xff;
constexpr uint32_t kScriptCheckText = 0x50bd10, kScriptCheckTextSize = 100;

}  // namespace

bool script_block(const CpuContext& ctx, int32_t handle, ScriptBlock& block) {
    if (handle < 0 || handle > static_cast<int32_t>(kLastTrackedHandle)) return false;
    uint32_t record = kTrackedTable + kTrackedRecordSize * static_cast<uint32_t>(handle);
    if (read32(ctx, record) == 0) return false;
    block.text = read32(ctx, record + 4);
    block.size = read32(ctx, record + 8);
    return true;
}

int script_char(const CpuContext& ctx, const ScriptBlock& block, int32_t pos) {
    if (pos < 0 || static_cast<uint32_t>(pos) >= block.size) return kEndOfText;
    uint8_t c = read8(ctx, block.text + static_cast<uint32_t>(pos));
    return c == 0 ? kEndOfText : c;
}

bool texts_equal(const CpuContext& ctx, uint32_t a, uint32_t b, uint32_t limit) {
    for (uint32_t i = 0; i < limit; ++i) {
        uint8_t x = read8(ctx, a + i);
        if (x != read8(ctx, b + i)) return false;
        if (x == 0) return true;
    }
    return false;
}

// int __cdecl game_script_load(u32* handle_out, const char* path)
GUEST_FUNCTION(0x43f540, game_script_load) {
    uint32_t handle_out = arg(ctx, 0), path = arg(ctx, 1);
    GuestLocals locals(ctx, 8);
    const uint32_t file = locals.at, size = locals.at + 4;
    if (call_cdecl_at(ctx, kDataFileOpen, here, {file, path}) == 0) {
        script_report(ctx, here, 0);
        return return_cdecl(ctx, 0);
    }
    auto fail = [&](uint32_t value) {
        script_report(ctx, here, value);
        call_cdecl_at(ctx, kCloseFileHandle, here, {read32(ctx, file)});
        return_cdecl(ctx, 0);
    };
    if (call_cdecl_at(ctx, kFileSize, here, {read32(ctx, file), size}) == 0) return fail(0);
    uint32_t file_size = read32(ctx, size);
    if (file_size >= kScriptSizeLimit) return fail(file_size);
    if (call_cdecl_at(ctx, kTrackedAlloc, here, {handle_out, file_size + 1, kScriptTag}) == 0) return fail(0);
    ScriptBlock block;
    if (!script_block(ctx, read_i32(ctx, handle_out), block)) return fail(0);
    if (call_cdecl_at(ctx, kFileRead, here, {read32(ctx, file), block.text, file_size}) == 0) return fail(0);
    // An empty file has no byte to decode.
    if (file_size > 0) call_cdecl_at(ctx, kTextDecode, here, {block.text, kDecodeText, kInvertMask, size});
    uint32_t text_length = read32(ctx, size);
    write8(ctx, block.text + (text_length < file_size ? text_length : file_size), 0);  // the end of the script
    if (call_cdecl_at(ctx, kCloseFileHandle, here, {read32(ctx, file)}) == 0) {
        script_report(ctx, here, 0);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl script_block_free(u32 handle)
GUEST_FUNCTION(0x43f6a0, script_block_free) {
    if (call_cdecl_at(ctx, kTrackedFree, here, {arg(ctx, 0)}) == 0) {
        script_report(ctx, here, arg(ctx, 0));
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl game_script_set_variable(int letter, int value): letters 'A' to '['.
GUEST_FUNCTION(0x4402a0, game_script_set_variable) {
    uint32_t index = static_cast<uint32_t>(static_cast<int8_t>(low8(arg(ctx, 0)))) - 'A';
    if (index > 26) {
        script_report(ctx, here, index);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, game_var(static_cast<int32_t>(index)), arg(ctx, 1));
    return_cdecl(ctx, 1);
}

// void __cdecl game_script_vars_reset(void)
GUEST_FUNCTION(0x43fc70, game_script_vars_reset) {
    for (uint32_t i = 0; i < kVariableCount; ++i) write32(ctx, kScriptVars + 4 * i, 0xFFFFFFFFu);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl game_script_args_reset(void)
GUEST_FUNCTION(0x43fc10, game_script_args_reset) {
    for (uint32_t i = 0; i < kArgWords; ++i) {
        write32(ctx, kArgVars + 4 * i, 0xFFFFFFFFu);
        write32(ctx, kArgNumbers + 4 * i, 0xFFFFFFFFu);
    }
    for (uint32_t k = 0; k < kTextSlots; ++k) copy_text_cut(ctx, arg_text(k), kDefaultText, kTextSize);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl game_script_check_text_clear(void)
GUEST_FUNCTION(0x4402e0, game_script_check_text_clear) {
    for (uint32_t i = 0; i < kScriptCheckTextSize; ++i) write8(ctx, kScriptCheckText + i, 0);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl game_script_state_write(u32 file)
GUEST_FUNCTION(0x4406b0, game_script_state_write) {
    if (call_cdecl_at(ctx, kFileWrite, here, {arg(ctx, 0), kScriptVars, kSavedStateSize}) == 0) {
        script_report(ctx, here, 0);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl game_script_state_read(u32 file). A short read counts as read, as the game's readers do.
GUEST_FUNCTION(0x4406f0, game_script_state_read) {
    if (call_cdecl_at(ctx, kFileRead, here, {arg(ctx, 0), kScriptVars, kSavedStateSize}) == 0) {
        script_report(ctx, here, 0);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::script
