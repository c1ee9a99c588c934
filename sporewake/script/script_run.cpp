// The script run loop: items from the first byte to the end word, conditions folded into the flag that gates
// the commands.
#include "cpu/registration.h"
#include "sporewake/script/script_state.h"

namespace sporewake::script {

using namespace recomp;

namespace {

// A run's handle must be below 100, though the table and the readers take 100.
constexpr int32_t kLastRunHandle = 99;
constexpr uint32_t kEndWord = 0x4c4868;
constexpr uint32_t kTokenBufferSize = 104;

// The item classes: the index table at 0x43fbb4 (by first character - '#', characters '#' to '|') picks one of
// the 9 targets at 0x43fb90; the targets are the loop's blocks. Every other character starts a command.
constexpr uint32_t kItemClassIndex = 0x43fbb4, kItemClassTargets = 0x43fb90, kItemClassEntries = 9;
// The span covers 90 characters, 35 to 124, so the index byte for '&' (38) is the fourth, at
// offset 3.
constexpr int kFirstItemClassChar = '#', kLastItemClassChar = '|';
enum class Item { comment, end_mark, condition, invert, reset, label, command };
constexpr uint32_t kCommentBlock = 0x43f78e, kEndMarkBlock = 0x43f7a9, kConditionBlock = 0x43f819,
                   kInvertBlock = 0x43f8a0, kResetBlock = 0x43f8b8, kLabelBlock = 0x43f8cb;

// Two lookups give the class: the character picks an index byte, the index picks a target address,
// and the address names the block. A character, index or target outside the known sets falls back
// to a command.
Item item_class(const CpuContext& ctx, int c) {
    if (c < kFirstItemClassChar || c > kLastItemClassChar) return Item::command;
    uint8_t index = read8(ctx, kItemClassIndex + static_cast<uint32_t>(c - kFirstItemClassChar));
    if (index >= kItemClassEntries) return Item::command;
    switch (read32(ctx, kItemClassTargets + 4u * index)) {
        case kCommentBlock: return Item::comment;
        case kEndMarkBlock: return Item::end_mark;
        case kConditionBlock: return Item::condition;
        case kInvertBlock: return Item::invert;
        case kResetBlock: return Item::reset;
        case kLabelBlock: return Item::label;
        default: return Item::command;
    }
}

}  // namespace

// int __cdecl game_script_run(int handle): 1 when the end word was reached, 0 on any failure.
GUEST_FUNCTION(0x43f6e0, game_script_run) {
    int32_t handle = arg_i32(ctx, 0);
    ScriptBlock block;
    if (handle > kLastRunHandle || !script_block(ctx, handle, block)) {
        script_report(ctx, here, static_cast<uint32_t>(handle));
        return return_cdecl(ctx, 0);
    }
    const uint32_t h = static_cast<uint32_t>(handle);
    // Four 4-byte cells come first, then the word buffer at offset 16, which fills the remaining
    // 104 bytes.
    GuestLocals locals(ctx, 16 + kTokenBufferSize);
    const uint32_t pos = locals.at, value = locals.at + 4, kind = locals.at + 8, line = locals.at + 12,
                   word = locals.at + 16;
    write32(ctx, pos, 0);
    // Commands ahead of the first condition run, since the flag starts at 1.
    uint32_t flag = 1;
    bool running = true;
    // Argument lists and script variables start each run at -1, so nothing carries over from an
    // earlier run. The game variables are left as they were set.
    call_cdecl_at(ctx, kArgsReset, here, {});
    call_cdecl_at(ctx, kVarsReset, here, {});

    auto read_word = [&] { return call_cdecl_at(ctx, kReadToken, here, {h, pos, word, kind}) != 0; };
    auto read_args = [&] { return call_cdecl_at(ctx, kReadArgs, here, {h, pos}) != 0; };
    auto skip_c = [&] { write32(ctx, pos, read32(ctx, pos) + 1); };
    bool failed = false;
    // Stays 0 unless a condition or command itself fails; the report then gets the address of its
    // word.
    uint32_t failed_word = 0;
    while (running && !failed) {
        if (call_cdecl_at(ctx, kSkipBlanks, here, {h, pos}) == 0) {
            failed = true;
            break;
        }
        int c = script_char(ctx, block, read_i32(ctx, pos));
        // End of text becomes 0 and bytes from 128 up become negative. Both lie below '#', so they
        // are classed as commands.
        int8_t first = static_cast<int8_t>(c == kEndOfText ? 0 : c);
        switch (item_class(ctx, first)) {
            case Item::comment: failed = call_cdecl_at(ctx, kSkipLine, here, {h, pos}) == 0; break;
            // A mark followed by another word than the end word is passed over, and the run goes
            // on.
            case Item::end_mark:
                skip_c();
                if (!read_word()) {
                    failed = true;
                } else if (texts_equal(ctx, word, kEndWord)) {
                    running = false;
                }
                break;
            case Item::condition:
                skip_c();
                if (!read_word() || !read_args()) {
                    failed = true;
                } else if (call_cdecl_at(ctx, kGameScriptCondition, here, {word, value}) == 0) {
                    failed = true;
                    failed_word = word;
                } else if (first == '&') {
                    flag &= read32(ctx, value);
                } else if (first == '|') {
                    flag |= read32(ctx, value);
                } else if (first == '>') {
                    flag = read32(ctx, value);
                }
                break;
            case Item::invert:
                skip_c();
                flag = flag == 1 ? 0 : 1;
                break;
            case Item::reset:
                skip_c();
                flag = 1;
                break;
            // Running into a label only steps over its name; script_cmd_goto_label searches the
            // text itself.
            case Item::label:
                skip_c();
                failed = !read_word();
                break;
            case Item::command:
                // Word and arguments are read even when the flag is 0, because that moves the
                // position past a skipped command. The command gets the position's address, so a
                // jump can change where the loop reads next.
                if (!read_word() || !read_args()) {
                    failed = true;
                } else if (flag != 0 && call_cdecl_at(ctx, kGameScriptCommand, here, {word, h, pos}) == 0) {
                    failed = true;
                    failed_word = word;
                }
                break;
        }
    }
    if (failed) {
        // The line is worked out from the position where reading stopped, which may lie beyond the
        // start of the failed item.
        call_cdecl_at(ctx, kLineOf, here, {h, read32(ctx, pos), line});
        report(ctx, here, {kReportFormat, failed_word, read32(ctx, line), 0});
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::script
