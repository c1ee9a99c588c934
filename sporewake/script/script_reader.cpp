// The script text reader: blanks, lines, tokens, whole argument lists and the line of a position.
//
// A position is accepted while it is at most the block's recorded size; the text itself ends at the NUL the
// loader puts behind it, and nothing past that is read.
#include <string>

#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/script/script_state.h"

namespace sporewake::script {

using namespace recomp;

namespace {

constexpr uint32_t kEmptyString = 0x4fa524;
constexpr uint32_t kTokenSize = 100;  // 99 characters and the NUL
constexpr int kCr = 13, kLf = 10;

// The token classes: the index table at 0x4400cc (by character - 9, characters 9 to ']') picks one of the 10
// targets at 0x4400a4; the targets are the reader's blocks.
constexpr uint32_t kTokenClassIndex = 0x4400cc, kTokenClassTargets = 0x4400a4, kTokenClassEntries = 10;
constexpr int kFirstTokenClassChar = 9, kLastTokenClassChar = ']';
enum class TokenClass { quote, separator, drop_or_stall, drop, drop_or_keep, plain };
constexpr uint32_t kQuoteBlock = 0x43ffe2, kSeparatorBlock = 0x44000f, kDropOrStallBlock = 0x440027,
                   kDropBlock = 0x440033, kDropOrKeepBlock = 0x440035;

constexpr int kFirstBlankClassChar = 9, kLastBlankClassChar = 32;

// Characters are taken as signed bytes: 0x80 and above lie outside both tables.
TokenClass token_class(const CpuContext& ctx, int c) {
    if (c < kFirstTokenClassChar || c > kLastTokenClassChar) return TokenClass::plain;
    uint8_t index = read8(ctx, kTokenClassIndex + static_cast<uint32_t>(c - kFirstTokenClassChar));
    if (index >= kTokenClassEntries) return TokenClass::plain;
    switch (read32(ctx, kTokenClassTargets + 4u * index)) {
        case kQuoteBlock: return TokenClass::quote;
        case kSeparatorBlock: return TokenClass::separator;
        case kDropOrStallBlock: return TokenClass::drop_or_stall;
        case kDropBlock: return TokenClass::drop;
        case kDropOrKeepBlock: return TokenClass::drop_or_keep;
        default: return TokenClass::plain;
    }
}

bool is_blank(const CpuContext& ctx, int c) {
    if (c < kFirstBlankClassChar || c > kLastBlankClassChar) return false;
    uint8_t index = read8(ctx, kBlankClassIndex + static_cast<uint32_t>(c - kFirstBlankClassChar));
    if (index >= kBlankClassEntries) return false;
    uint32_t highest = 0;
    for (uint32_t i = 0; i < kBlankClassEntries; ++i) {
        uint32_t target = read32(ctx, kBlankClassTargets + 4 * i);
        if (target > highest) highest = target;
    }
    return read32(ctx, kBlankClassTargets + 4u * index) != highest;
}

}  // namespace

// int __cdecl game_script_skip_blanks(int handle, int* pos)
GUEST_FUNCTION(0x440200, game_script_skip_blanks) {
    int32_t handle = arg_i32(ctx, 0);
    uint32_t pos_at = arg(ctx, 1);
    ScriptBlock block;
    if (!script_block(ctx, handle, block)) return return_cdecl(ctx, 0);
    int32_t pos = read_i32(ctx, pos_at);
    for (;;) {
        if (!position_accepted(block, pos)) break;
        int c = script_char(ctx, block, pos);
        if (c == kEndOfText) break;
        if (!is_blank(ctx, static_cast<int8_t>(c))) {
            write32(ctx, pos_at, static_cast<uint32_t>(pos));
            return return_cdecl(ctx, 1);
        }
        ++pos;
    }
    write32(ctx, pos_at, static_cast<uint32_t>(pos));
    return_cdecl(ctx, 0);
}

// int __cdecl game_script_skip_line(int handle, int* pos): to just after the next CR LF.
GUEST_FUNCTION(0x440130, game_script_skip_line) {
    int32_t handle = arg_i32(ctx, 0);
    uint32_t pos_at = arg(ctx, 1);
    ScriptBlock block;
    if (!script_block(ctx, handle, block)) return return_cdecl(ctx, 0);
    int32_t pos = read_i32(ctx, pos_at);
    uint32_t result = 0;
    while (position_accepted(block, pos)) {
        int c = script_char(ctx, block, pos);
        if (c == kEndOfText) break;
        if (c == kCr && script_char(ctx, block, pos + 1) == kLf) {
            pos += 2;
            result = 1;
            break;
        }
        ++pos;
    }
    write32(ctx, pos_at, static_cast<uint32_t>(pos));
    return_cdecl(ctx, result);
}

// int __cdecl game_script_read_token(int handle, int* pos, char* out, int* kind)
GUEST_FUNCTION(0x43ff00, game_script_read_token) {
    int32_t handle = arg_i32(ctx, 0);
    uint32_t pos_at = arg(ctx, 1), out = arg(ctx, 2), kind_at = arg(ctx, 3);
    ScriptBlock block;
    if (!script_block(ctx, handle, block)) return return_cdecl(ctx, 0);
    copy_text_cut(ctx, out, kEmptyString, kTokenSize);
    write32(ctx, kind_at, 0);
    bool quoted = false;
    std::string token;
    int32_t pos = read_i32(ctx, pos_at);
    auto fail = [&] {
        write32(ctx, pos_at, static_cast<uint32_t>(pos));
        return_cdecl(ctx, 0);
    };
    for (bool more = true; more;) {
        if (token.size() == kTokenSize) return fail();
        if (!position_accepted(block, pos)) return fail();
        int c = script_char(ctx, block, pos);
        if (c == kEndOfText) break;  // the end of the script ends the token
        bool append = false;
        switch (token_class(ctx, static_cast<int8_t>(c))) {
            case TokenClass::quote:
                if (quoted) {
                    quoted = false;
                } else {
                    quoted = true;
                    write32(ctx, kind_at, 1);
                }
                ++pos;
                break;
            case TokenClass::separator:
                if (quoted) {
                    append = true;
                } else {
                    ++pos;
                    more = false;
                }
                break;
            case TokenClass::drop_or_stall:
                // After a quote the game would neither move on nor append here; the read fails instead.
                if (read32(ctx, kind_at) != 0) return fail();
                ++pos;
                break;
            case TokenClass::drop: ++pos; break;
            case TokenClass::drop_or_keep:
                if (read32(ctx, kind_at) != 0)
                    append = true;
                else
                    ++pos;
                break;
            case TokenClass::plain: append = true; break;
        }
        if (append) {
            token.push_back(static_cast<char>(c));
            ++pos;
        }
    }
    for (uint32_t i = 0; i < token.size(); ++i) write8(ctx, out + i, static_cast<uint8_t>(token[i]));
    write8(ctx, out + static_cast<uint32_t>(token.size()), 0);
    write32(ctx, pos_at, static_cast<uint32_t>(pos));
    return_cdecl(ctx, 1);
}

// int __cdecl game_script_read_args(int handle, int* pos): numbers, variables and texts up to the closing ';'.
GUEST_FUNCTION(0x43fc90, game_script_read_args) {
    int32_t handle = arg_i32(ctx, 0);
    uint32_t pos_at = arg(ctx, 1);
    ScriptBlock block;
    if (!script_block(ctx, handle, block)) return return_cdecl(ctx, 0);
    GuestLocals locals(ctx, 4 + 4 + kTokenSize + 4);
    const uint32_t pos = locals.at, kind = locals.at + 4, token = locals.at + 8;
    write32(ctx, pos, read32(ctx, pos_at));
    uint32_t numbers = 0, variables = 0, texts = 0;
    call_cdecl_at(ctx, kArgsReset, here, {});
    auto fail = [&](uint32_t value) {
        script_report(ctx, here, value);
        return_cdecl(ctx, 0);
    };
    for (;;) {
        if (!position_accepted(block, read_i32(ctx, pos))) return return_cdecl(ctx, 0);
        if (call_cdecl_at(ctx, kSkipBlanks, here, {static_cast<uint32_t>(handle), pos}) == 0) return fail(0);
        if (script_char(ctx, block, read_i32(ctx, pos)) == ')') write32(ctx, pos, read32(ctx, pos) + 1);
        if (script_char(ctx, block, read_i32(ctx, pos)) == ';') {
            write32(ctx, pos, read32(ctx, pos) + 1);
            break;
        }
        if (call_cdecl_at(ctx, kReadToken, here, {static_cast<uint32_t>(handle), pos, token, kind}) == 0)
            return fail(0);
        int8_t first = static_cast<int8_t>(read8(ctx, token));
        bool quoted = read32(ctx, kind) != 0;
        if (!quoted && first == '_') {
            int8_t index = static_cast<int8_t>(read8(ctx, token + 1) - 'A');
            if (!is_variable(index)) return fail(static_cast<uint32_t>(index));
            write32(ctx, kArgVars + 4 * variables, static_cast<uint32_t>(index));
            if (variables == kUsableArgs) return fail(variables);
            ++variables;
        } else if (!quoted && first <= '9') {
            uint32_t value = call_crt(ctx, kAtoiSlot, here, {token});
            write32(ctx, kArgNumbers + 4 * numbers, value);
            if (numbers == kUsableArgs) return fail(numbers);
            ++numbers;
        } else {
            copy_text_cut(ctx, arg_text(texts), token, kTextSize);
            if (texts == kUsableTexts) return fail(texts);
            ++texts;
        }
    }
    write32(ctx, pos_at, read32(ctx, pos));
    return_cdecl(ctx, 1);
}

// int __cdecl game_script_line_of(int handle, int pos, int* line): 1 + the CR bytes before pos.
GUEST_FUNCTION(0x4401a0, game_script_line_of) {
    int32_t handle = arg_i32(ctx, 0), pos = arg_i32(ctx, 1);
    uint32_t line_at = arg(ctx, 2);
    write32(ctx, line_at, 0);
    if (pos == 0) {
        write32(ctx, line_at, 1);
        return return_cdecl(ctx, 1);
    }
    ScriptBlock block;
    if (!script_block(ctx, handle, block)) {  // the game reads the table without a test; we refuse instead
        script_report(ctx, here, static_cast<uint32_t>(handle));
        return return_cdecl(ctx, 0);
    }
    uint32_t count = 0;
    for (int32_t i = 0; i < pos; ++i) {
        int c = position_accepted(block, i) ? script_char(ctx, block, i) : kEndOfText;
        if (c == kEndOfText) {
            write32(ctx, line_at, count);
            return return_cdecl(ctx, 0);
        }
        if (c == kCr) ++count;
    }
    write32(ctx, line_at, count + 1);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::script
