// ToolString's free-standing operations: texts from numbers and characters, formatting into a new string,
// appending numbers, concatenation, comparisons and stream output.
#include <vector>

#include "cpu/registration.h"
#include "wendlock/tools/tool_module.h"

namespace wendlock {

using namespace recomp;

namespace {

constexpr uint32_t kLocal = 0x18;  // the local ToolString T at ebp-0x18

// T = count blanks; n = format(T, format text, args...); reserve(n); result = copy of T; T destroyed by funclet.
void number_text(CpuContext& ctx, uint32_t here, uint32_t count, uint32_t format,
                 std::initializer_list<uint32_t> values, uint32_t funclet) {
    uint32_t result = arg(ctx, 0);
    std::vector<uint32_t> words(values);
    open_tool_frame(ctx, 0, 0, 8, here);
    uint32_t t = ctx.ebp - kLocal;
    call_thiscall_at(ctx, kStringBlanks, t, here, {count});
    set_eh_state(ctx, 0);
    uint32_t n = words.size() == 1 ? call_cdecl_at(ctx, kStringPrint, here, {t, format, words[0]})
                                   : call_cdecl_at(ctx, kStringPrint, here, {t, format, words[0], words[1]});
    // A number too long for the room makes the formatting answer -1, which as a length would be 4 GiB of blanks:
    // keep what fitted, the first count characters, as tool_string_format cuts a long text.
    if (static_cast<int32_t>(n) < 0) n = count;
    call_thiscall_at(ctx, kStringReserve, t, here, {n});
    call_thiscall_at(ctx, kStringCopyConstruct, result, here, {t});
    mark_built(ctx);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, funclet, here);
    close_eh_frame(ctx);
    return_cdecl(ctx, result);
}

}  // namespace

GUEST_FUNCTION(0x110011d6, tool_string_from_int) {
    number_text(ctx, here, 20, 0x1100d56c, {arg(ctx, 1)}, 0x11002861);
}
GUEST_FUNCTION(0x110014bf, tool_string_from_int_b) {
    number_text(ctx, here, 20, 0x1100d570, {arg(ctx, 1)}, 0x1100290c);
}
GUEST_FUNCTION(0x110011e5, tool_string_from_double) {
    number_text(ctx, here, 40, 0x1100d574, {arg(ctx, 1), arg(ctx, 2)}, 0x110029ba);
}
TOOL_UNWIND_LOCAL(0x11002861, tool_string_from_int_unwind, 0x18, kStringDestruct)
TOOL_UNWIND_LOCAL(0x1100290c, tool_string_from_int_b_unwind, 0x18, kStringDestruct)
TOOL_UNWIND_LOCAL(0x110029ba, tool_string_from_double_unwind, 0x18, kStringDestruct)

GUEST_FUNCTION(0x11001267, tool_string_from_char) {
    uint32_t result = arg(ctx, 0), c = arg(ctx, 1) & 0xFF;
    open_tool_frame(ctx, 0, 0, 8, here);
    uint32_t t = ctx.ebp - kLocal;
    call_thiscall_at(ctx, kStringBlanks, t, here, {1});
    set_eh_state(ctx, 0);
    write8(ctx, call_thiscall_at(ctx, kStringCharAddress, t, here, {0}), static_cast<uint8_t>(c));
    call_thiscall_at(ctx, kStringCopyConstruct, result, here, {t});
    mark_built(ctx);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x11002a5a, here);
    close_eh_frame(ctx);
    return_cdecl(ctx, result);
}
TOOL_UNWIND_LOCAL(0x11002a5a, tool_string_from_char_unwind, 0x18, kStringDestruct)

GUEST_FUNCTION(0x110012f3, tool_string_format) {
    uint32_t result = arg(ctx, 0), capacity = arg(ctx, 1), format = arg(ctx, 2), list = ctx.esp + 16;
    open_tool_frame(ctx, 0, 0, 8, here);
    uint32_t t = ctx.ebp - kLocal;
    call_thiscall_at(ctx, kStringBlanks, t, here, {capacity});
    set_eh_state(ctx, 0);
    call_thiscall_at(ctx, kStringVprint, t, here, {format, list});
    call_thiscall_at(ctx, kStringCopyConstruct, result, here, {t});
    mark_built(ctx);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x11002af8, here);
    close_eh_frame(ctx);
    return_cdecl(ctx, result);
}
TOOL_UNWIND_LOCAL(0x11002af8, tool_string_format_unwind, 0x18, kStringDestruct)

GUEST_FUNCTION(0x1100134d, tool_string_concat) {
    uint32_t result = arg(ctx, 0), a = arg(ctx, 1), b = arg(ctx, 2);
    open_tool_frame(ctx, 0, 0, 8, here);
    uint32_t t = ctx.ebp - kLocal;
    call_thiscall_at(ctx, kStringCopyConstruct, t, here, {a});
    set_eh_state(ctx, 0);
    call_thiscall_at(ctx, kStringAppend, t, here, {b, 1});
    call_thiscall_at(ctx, kStringCopyConstruct, result, here, {t});
    mark_built(ctx);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x11002ba2, here);
    close_eh_frame(ctx);
    return_cdecl(ctx, result);
}
TOOL_UNWIND_LOCAL(0x11002ba2, tool_string_concat_unwind, 0x18, kStringDestruct)

// --- Appending ----------------------------------------------------------------------------------------------

namespace {
void append_string(CpuContext& ctx, uint32_t here) {
    uint32_t r = call_thiscall_at(ctx, kStringAppend, ctx.ecx, here, {arg(ctx, 0), 1});
    return_stdcall(ctx, 1, r);
}
// T = number text of the arguments; r = append(T, 1) on this; T destroyed by the funclet.
void append_number(CpuContext& ctx, uint32_t here, uint32_t convert, unsigned words, uint32_t funclet) {
    uint32_t self = ctx.ecx, lo = arg(ctx, 0), hi = words == 2 ? arg(ctx, 1) : 0;
    open_tool_frame(ctx, 0, self, 8, here);
    uint32_t t = ctx.ebp - kLocal;
    if (words == 2)
        call_cdecl_at(ctx, convert, here, {t, lo, hi});
    else
        call_cdecl_at(ctx, convert, here, {t, lo});
    set_eh_state(ctx, 0);
    uint32_t r = call_thiscall_at(ctx, kStringAppend, self, here, {t, 1});
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, funclet, here);
    close_eh_frame(ctx);
    return_stdcall(ctx, words, r);
}
}  // namespace

GUEST_FUNCTION(0x11001136, tool_string_append_string) { append_string(ctx, here); }
GUEST_FUNCTION(0x110012fd, tool_string_append_string_b) { append_string(ctx, here); }
GUEST_FUNCTION(0x11001366, tool_string_append_int) { append_number(ctx, here, kStringFromInt, 1, 0x11002e7f); }
GUEST_FUNCTION(0x110012a8, tool_string_append_int_b) {
    append_number(ctx, here, kStringFromIntB, 1, 0x11002efd);
}
GUEST_FUNCTION(0x11001140, tool_string_append_double) {
    append_number(ctx, here, kStringFromDouble, 2, 0x11002f7e);
}
TOOL_UNWIND_LOCAL(0x11002e7f, tool_string_append_int_unwind, 0x18, kStringDestruct)
TOOL_UNWIND_LOCAL(0x11002efd, tool_string_append_int_b_unwind, 0x18, kStringDestruct)
TOOL_UNWIND_LOCAL(0x11002f7e, tool_string_append_double_unwind, 0x18, kStringDestruct)

// --- Comparisons (cdecl (a, b)) -----------------------------------------------------------------------------

GUEST_FUNCTION(0x1100111d, tool_string_compare_cdecl) {
    return_cdecl(ctx, call_thiscall_at(ctx, kStringCompare, arg(ctx, 0), here, {arg(ctx, 1), 1}));
}

GUEST_FUNCTION(0x110012b2, tool_string_equals_cdecl) {
    return_cdecl(ctx, call_thiscall_at(ctx, kStringCompare, arg(ctx, 0), here, {arg(ctx, 1), 1}) == 0 ? 1 : 0);
}

namespace {
enum class Verdict { zero, differs, same, one };
// T = a string built from b's text; c = a.compare(T, 1); T destroyed by the funclet; the verdict from c.
void compare_with_copy(CpuContext& ctx, uint32_t here, Verdict verdict, uint32_t funclet) {
    uint32_t a = arg(ctx, 0), b = arg(ctx, 1);
    open_tool_frame(ctx, 0, 0, 8, here);
    uint32_t t = ctx.ebp - kLocal;
    call_thiscall_at(ctx, kStringConstruct, t, here, {read32(ctx, b + 4), 1});
    set_eh_state(ctx, 0);
    uint32_t c = call_thiscall_at(ctx, kStringCompare, a, here, {t, 1});
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, funclet, here);
    close_eh_frame(ctx);
    uint32_t result = verdict == Verdict::zero ? 0 : verdict == Verdict::one ? 1 : verdict == Verdict::same ? (c == 0) : (c != 0);
    return_cdecl(ctx, result);
}
}  // namespace

GUEST_FUNCTION(0x1100121c, tool_string_compare_zero) { compare_with_copy(ctx, here, Verdict::zero, 0x11002c51); }
GUEST_FUNCTION(0x110013b1, tool_string_compare_differs) {
    compare_with_copy(ctx, here, Verdict::differs, 0x11002cd6);
}
GUEST_FUNCTION(0x1100138e, tool_string_compare_same) { compare_with_copy(ctx, here, Verdict::same, 0x11002d56); }
GUEST_FUNCTION(0x1100123a, tool_string_compare_one) { compare_with_copy(ctx, here, Verdict::one, 0x11002dd5); }
TOOL_UNWIND_LOCAL(0x11002c51, tool_string_compare_zero_unwind, 0x18, kStringDestruct)
TOOL_UNWIND_LOCAL(0x11002cd6, tool_string_compare_differs_unwind, 0x18, kStringDestruct)
TOOL_UNWIND_LOCAL(0x11002d56, tool_string_compare_same_unwind, 0x18, kStringDestruct)
TOOL_UNWIND_LOCAL(0x11002dd5, tool_string_compare_one_unwind, 0x18, kStringDestruct)

// ostream& __cdecl tool_stream_write_string(ostream& os, const ToolString& s)
GUEST_FUNCTION(0x11001451, tool_stream_write_string) {
    uint32_t os = arg(ctx, 0), s = arg(ctx, 1);
    call_thiscall_at(ctx, import_target(ctx, kWriteText), os, here, {read32(ctx, s + 4)});
    return_cdecl(ctx, os);
}

}  // namespace wendlock
