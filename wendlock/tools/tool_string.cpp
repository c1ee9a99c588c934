// ToolString: an 8-byte object {vptr, text} owning a NUL-terminated buffer of exactly length + 1 bytes. The
// length is measured with strlen at every use.
#include "cpu/registration.h"
#include "cpu/x87.h"
#include "wendlock/tools/tool_module.h"

namespace wendlock {

using namespace recomp;

namespace {

constexpr uint32_t kStrdup = 0x1100146a, kReserve = 0x1100104b, kInsert = 0x1100142e, kOverwrite = 0x110012b7,
                   kErase = 0x1100130c, kMid = 0x1100120d, kDestruct = 0x11001087, kConstruct = 0x11001118,
                   kConstructEmpty = 0x1100132f;

uint32_t text_of(const CpuContext& ctx, uint32_t self) { return read32(ctx, self + 4); }
uint32_t length_of(CpuContext& ctx, uint32_t self, uint32_t return_to) {
    return crt_strlen(ctx, text_of(ctx, self), return_to);
}
uint32_t strdup_of(CpuContext& ctx, uint32_t text, uint32_t return_to) {
    return call_cdecl_at(ctx, kStrdup, return_to, {text});
}
uint32_t byte_extended(CpuContext& ctx, uint32_t address) {
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(read8(ctx, address))));
}

// The frame of the routines with a hidden result: _EH_prolog, then the word at [ebp-0x10] cleared; bit 0 of it
// says the result is built.
void open_result_frame(CpuContext& ctx, uint32_t handler_stub, uint32_t return_to) {
    open_eh_frame(ctx, kEhProlog, handler_stub, return_to);
    push32(ctx, 0);
}
void mark_result_built(CpuContext& ctx) { write32(ctx, ctx.ebp - 0x10, read32(ctx, ctx.ebp - 0x10) | 1); }

}  // namespace

// char* __cdecl tool_strdup(const char* s)
GUEST_FUNCTION(0x1100146a, tool_strdup) {
    uint32_t s = arg(ctx, 0);
    uint32_t n = crt_strlen(ctx, s, here);
    uint32_t b = crt_new(ctx, n + 1, here);
    for (uint32_t i = 0; i < n; ++i) write8(ctx, b + i, read8(ctx, s + i));
    write8(ctx, b + n, 0);
    return_cdecl(ctx, b);
}

// --- Construction and destruction -------------------------------------------------------------------------

GUEST_FUNCTION(0x11001118, tool_string_construct) {
    uint32_t self = ctx.ecx, s = arg(ctx, 0), copy = arg(ctx, 1);
    write32(ctx, self, kStringVtable);
    write32(ctx, self + 4, copy != 0 ? strdup_of(ctx, s, here) : s);
    return_stdcall(ctx, 2, self);
}

GUEST_FUNCTION(0x1100132f, tool_string_construct_empty) {
    uint32_t self = ctx.ecx;
    write32(ctx, self, kStringVtable);
    uint32_t b = crt_new(ctx, 1, here);
    write32(ctx, self + 4, b);
    write8(ctx, b, 0);
    return_stdcall(ctx, 0, self);
}

GUEST_FUNCTION(0x110011ea, tool_string_copy_construct) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    write32(ctx, self, kStringVtable);
    write32(ctx, self + 4, strdup_of(ctx, text_of(ctx, other), here));
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x110012e4, tool_string_construct_blanks) {
    uint32_t self = ctx.ecx, n = arg(ctx, 0);
    write32(ctx, self, kStringVtable);
    uint32_t b = crt_new(ctx, n + 1, here);
    write32(ctx, self + 4, b);
    fill_guest(ctx, b, 0x20, n);
    write8(ctx, b + n, 0);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x11001087, tool_string_destruct) {
    uint32_t self = ctx.ecx;
    write32(ctx, self, kStringVtable);
    crt_delete(ctx, text_of(ctx, self), here);
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x11001410, tool_string_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    call_thiscall_at(ctx, kDestruct, self, here);
    if (flags & 1) crt_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x110010e1, tool_string_delete_vector) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    if (flags & 2) {
        delete_array(ctx, self, 8, kDestruct, here);
    } else {
        call_thiscall_at(ctx, kDestruct, self, here);
        if (flags & 1) crt_delete(ctx, self, here);
    }
    return_stdcall(ctx, 1, self);
}

// --- Assignment and access ----------------------------------------------------------------------------------

GUEST_FUNCTION(0x110013a2, tool_string_assign) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    if (other != self) {
        crt_delete(ctx, text_of(ctx, self), here);
        write32(ctx, self + 4, strdup_of(ctx, text_of(ctx, other), here));
    }
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x110014ba, tool_string_assign_text) {
    uint32_t self = ctx.ecx, s = arg(ctx, 0);
    if (s != text_of(ctx, self)) {
        crt_delete(ctx, text_of(ctx, self), here);
        write32(ctx, self + 4, strdup_of(ctx, s, here));
    }
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x110010a5, tool_string_length) {
    return_stdcall(ctx, 0, length_of(ctx, ctx.ecx, here));
}

GUEST_FUNCTION(0x11001019, tool_string_is_empty) {
    return_stdcall(ctx, 0, length_of(ctx, ctx.ecx, here) == 0 ? 1 : 0);
}

GUEST_FUNCTION(0x110010f5, tool_string_text) {
    return_stdcall(ctx, 0, text_of(ctx, ctx.ecx));
}

GUEST_FUNCTION(0x110013fc, tool_string_c_str) {
    return_stdcall(ctx, 0, text_of(ctx, ctx.ecx));
}

GUEST_FUNCTION(0x11001307, tool_string_char_at) {
    uint32_t i = arg(ctx, 0);
    return_stdcall(ctx, 1, (i & 0xFFFFFF00u) | read8(ctx, text_of(ctx, ctx.ecx) + i));
}

GUEST_FUNCTION(0x110013cf, tool_string_char_address) {
    return_stdcall(ctx, 1, text_of(ctx, ctx.ecx) + arg(ctx, 0));
}

GUEST_FUNCTION(0x110014b0, tool_string_copy_text) {
    return_stdcall(ctx, 0, strdup_of(ctx, text_of(ctx, ctx.ecx), here));
}

// --- Length changes, insertion and removal ------------------------------------------------------------------

GUEST_FUNCTION(0x1100104b, tool_string_reserve) {
    uint32_t self = ctx.ecx, n = arg(ctx, 0);
    uint32_t old = length_of(ctx, self, here);
    if (n != old) {
        uint32_t b = crt_new(ctx, n + 1, here);
        uint32_t text = text_of(ctx, self);
        if (n < old) {
            if (n != 0) call_cdecl_at(ctx, import_target(ctx, kByteCopy), here, {b, text, n});
        } else {
            call_cdecl_at(ctx, import_target(ctx, kByteCopy), here, {b, text, old});
            uint32_t extra = n - old, words = extra / 4;
            for (uint32_t w = 0; w < words; ++w) write32(ctx, b + old + 4 * w, 0x20202020u);
            for (uint32_t k = 4 * words; k < extra; ++k) write8(ctx, b + old + k, 0x20);
        }
        write8(ctx, b + n, 0);
        crt_delete(ctx, text_of(ctx, self), here);
        write32(ctx, self + 4, b);
    }
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x11001073, tool_string_clear) {
    uint32_t self = ctx.ecx;
    call_thiscall_at(ctx, kReserve, self, here, {0});
    return_stdcall(ctx, 0, self);
}

GUEST_FUNCTION(0x11001014, tool_string_append_chars) {
    uint32_t self = ctx.ecx, c = arg(ctx, 0) & 0xFF, n = arg(ctx, 1);
    uint32_t old = length_of(ctx, self, here);
    call_thiscall_at(ctx, kReserve, self, here, {old + n});
    uint32_t text = text_of(ctx, self);
    for (uint32_t k = 0; k < n; ++k) write8(ctx, text + old + k, static_cast<uint8_t>(c));
    return_stdcall(ctx, 2, self);
}

GUEST_FUNCTION(0x11001145, tool_string_append) {
    uint32_t self = ctx.ecx, s = arg(ctx, 0), times = arg(ctx, 1);
    uint32_t len = length_of(ctx, self, here);
    uint32_t result = call_thiscall_at(ctx, kInsert, self, here, {len, s, times});
    return_stdcall(ctx, 2, result);
}

GUEST_FUNCTION(0x1100142e, tool_string_insert) {
    uint32_t self = ctx.ecx, pos = arg(ctx, 0), s = arg(ctx, 1), times = arg(ctx, 2);
    if (times == 0 || crt_strlen(ctx, text_of(ctx, s), here) == 0) {
        return_stdcall(ctx, 3, self);
        return;
    }
    uint32_t old = length_of(ctx, self, here);
    uint32_t size = old + crt_strlen(ctx, text_of(ctx, s), here) * times;
    call_thiscall_at(ctx, kReserve, self, here, {size});
    for (uint32_t k = 0; k < old - pos; ++k) {
        uint32_t text = text_of(ctx, self);
        write8(ctx, text + size - 1 - k, read8(ctx, text + old - 1 - k));
    }
    call_thiscall_at(ctx, kOverwrite, self, here, {pos, s, times});
    return_stdcall(ctx, 3, self);
}

GUEST_FUNCTION(0x110012b7, tool_string_overwrite) {
    uint32_t self = ctx.ecx, pos = arg(ctx, 0), s = arg(ctx, 1), times = arg(ctx, 2);
    for (uint32_t t = 0; t < times; ++t) {
        if (pos >= length_of(ctx, self, here)) break;
        for (uint32_t j = 0; j < crt_strlen(ctx, text_of(ctx, s), here) && pos < length_of(ctx, self, here);
             ++j, ++pos)
            write8(ctx, text_of(ctx, self) + pos, read8(ctx, text_of(ctx, s) + j));
    }
    return_stdcall(ctx, 3, self);
}

GUEST_FUNCTION(0x1100130c, tool_string_erase) {
    uint32_t self = ctx.ecx, pos = arg(ctx, 0), count = arg(ctx, 1);
    uint32_t len = length_of(ctx, self, here);
    uint32_t c = len - pos < count ? len - pos : count;
    if (len != 0) {
        uint32_t text = text_of(ctx, self);
        for (uint32_t k = 0; k < len - c - pos; ++k) write8(ctx, text + pos + k, read8(ctx, text + pos + k + c));
        call_thiscall_at(ctx, kReserve, self, here, {len - c});
    }
    return_stdcall(ctx, 2, self);
}

GUEST_FUNCTION(0x110010eb, tool_string_trim_right) {
    uint32_t self = ctx.ecx, set = arg(ctx, 0);
    int32_t i = static_cast<int32_t>(length_of(ctx, self, here)) - 1;
    while (i >= 0 && call_cdecl_at(ctx, import_target(ctx, kStrchr), here,
                                   {set, byte_extended(ctx, text_of(ctx, self) + static_cast<uint32_t>(i))}) != 0)
        --i;
    call_thiscall_at(ctx, kReserve, self, here, {static_cast<uint32_t>(i + 1)});
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x110014e2, tool_string_trim_left) {
    uint32_t self = ctx.ecx, set = arg(ctx, 0);
    uint32_t i = 0;
    if (length_of(ctx, self, here) != 0) {
        while (call_cdecl_at(ctx, import_target(ctx, kStrchr), here,
                             {set, byte_extended(ctx, text_of(ctx, self) + i)}) != 0) {
            ++i;
            if (i >= length_of(ctx, self, here)) break;
        }
    }
    if (i != 0) call_thiscall_at(ctx, kErase, self, here, {0, i});
    return_stdcall(ctx, 1, self);
}

namespace {
void convert_in_place(CpuContext& ctx, uint32_t here, uint32_t slot) {
    call_cdecl_at(ctx, import_target(ctx, slot), here, {text_of(ctx, ctx.ecx)});
    return_stdcall_void(ctx, 0);
}
}  // namespace

GUEST_FUNCTION(0x110012cb, tool_string_convert_a) { convert_in_place(ctx, here, kConvertA); }
GUEST_FUNCTION(0x11001203, tool_string_convert_b) { convert_in_place(ctx, here, kConvertB); }
GUEST_FUNCTION(0x110010ff, tool_string_convert_c) { convert_in_place(ctx, here, kConvertC); }

// --- Substrings (hidden result) -----------------------------------------------------------------------------

GUEST_FUNCTION(0x1100120d, tool_string_mid) {
    uint32_t self = ctx.ecx, result = arg(ctx, 0), start = arg(ctx, 1), count = arg(ctx, 2);
    open_result_frame(ctx, 0x110022a3, here);
    uint32_t len = length_of(ctx, self, here);
    uint32_t n = len - start < count ? len - start : count;
    if (len == 0) {
        call_thiscall_at(ctx, kConstructEmpty, result, here);
    } else {
        uint32_t b = crt_new(ctx, n + 1, here);
        call_cdecl_at(ctx, import_target(ctx, kByteCopy), here, {b, text_of(ctx, self) + start, n});
        write8(ctx, b + n, 0);
        call_thiscall_at(ctx, kConstruct, result, here, {b, 0});
    }
    mark_result_built(ctx);
    close_eh_frame(ctx);
    return_stdcall(ctx, 3, result);
}

GUEST_FUNCTION(0x1100101e, tool_string_mid_from) {
    uint32_t self = ctx.ecx, result = arg(ctx, 0), start = arg(ctx, 1);
    open_result_frame(ctx, 0x11002387, here);
    uint32_t len = length_of(ctx, self, here);
    call_thiscall_at(ctx, kMid, self, here, {result, start, len});
    mark_result_built(ctx);
    close_eh_frame(ctx);
    return_stdcall(ctx, 2, result);
}

GUEST_FUNCTION(0x11001253, tool_string_left) {
    uint32_t self = ctx.ecx, result = arg(ctx, 0), count = arg(ctx, 1);
    open_result_frame(ctx, 0x11002319, here);
    call_thiscall_at(ctx, kMid, self, here, {result, 0, count});
    mark_result_built(ctx);
    close_eh_frame(ctx);
    return_stdcall(ctx, 2, result);
}

// --- Search, comparison, formatting and conversion ----------------------------------------------------------

GUEST_FUNCTION(0x110011b8, tool_string_find) {
    uint32_t self = ctx.ecx, needle = arg(ctx, 0), start = arg(ctx, 1);
    uint32_t text = text_of(ctx, self);
    uint32_t p = call_cdecl_at(ctx, import_target(ctx, kStrstr), here, {text + start, text_of(ctx, needle)});
    return_stdcall(ctx, 2, p != 0 ? p - text : 0xFFFFFFFFu);
}

GUEST_FUNCTION(0x1100108c, tool_string_compare) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0), flag = arg(ctx, 1);
    uint32_t r = call_cdecl_at(ctx, import_target(ctx, flag == 0 ? kCompare0 : kCompare1), here,
                               {text_of(ctx, self), text_of(ctx, other)});
    return_stdcall(ctx, 2, r);
}

GUEST_FUNCTION(0x110011c2, tool_string_compare_n) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0), n = arg(ctx, 1), flag = arg(ctx, 2);
    uint32_t r = call_cdecl_at(ctx, import_target(ctx, flag == 0 ? kCompareN0 : kCompareN1), here,
                               {text_of(ctx, self), text_of(ctx, other), n});
    return_stdcall(ctx, 3, r);
}

GUEST_FUNCTION(0x11001230, tool_string_vprint) {
    uint32_t self = ctx.ecx, format = arg(ctx, 0), args = arg(ctx, 1);
    uint32_t len = length_of(ctx, self, here);
    uint32_t r = call_cdecl_at(ctx, import_target(ctx, kVsnprintf), here, {text_of(ctx, self), len, format, args});
    return_stdcall(ctx, 2, r);
}

GUEST_FUNCTION(0x1100123f, tool_string_print) {
    uint32_t s = arg(ctx, 0), format = arg(ctx, 1), variable = ctx.esp + 12;
    uint32_t len = length_of(ctx, s, here);
    uint32_t r = call_cdecl_at(ctx, import_target(ctx, kVsnprintf), here, {text_of(ctx, s), len, format, variable});
    return_cdecl(ctx, r);
}

namespace {
// The integer parsers: v = parser(text + start, &end, base); *end_index = end - text when end_index is not 0.
void to_integer(CpuContext& ctx, uint32_t here, uint32_t parser_slot) {
    uint32_t self = ctx.ecx, start = arg(ctx, 0), end_index = arg(ctx, 1), base = arg(ctx, 2);
    push32(ctx, 0);  // the end pointer, a local
    uint32_t end = ctx.esp;
    uint32_t text = text_of(ctx, self);
    uint32_t v = call_cdecl_at(ctx, import_target(ctx, parser_slot), here, {text + start, end, base});
    if (end_index != 0) write32(ctx, end_index, read32(ctx, end) - text_of(ctx, self));
    ctx.esp += 4;
    return_stdcall(ctx, 3, v);
}
}  // namespace

GUEST_FUNCTION(0x11001258, tool_string_to_integer) { to_integer(ctx, here, kParseInt0); }
GUEST_FUNCTION(0x1100106e, tool_string_to_integer_b) { to_integer(ctx, here, kParseInt1); }

GUEST_FUNCTION(0x11001285, tool_string_to_double) {
    uint32_t self = ctx.ecx, start = arg(ctx, 0), end_index = arg(ctx, 1);
    ctx.esp -= 12;  // the end pointer and the 64-bit value, locals
    uint32_t end = ctx.esp, value = ctx.esp + 4;
    write32(ctx, end, 0);
    uint32_t text = text_of(ctx, self);
    call_cdecl_at(ctx, import_target(ctx, kStrtod), here, {text + start, end});
    write_f64(ctx, value, fpu_pop(ctx));
    if (end_index != 0) write32(ctx, end_index, read32(ctx, end) - text_of(ctx, self));
    fpu_push(ctx, read_f64(ctx, value));
    ctx.esp += 12;
    return_stdcall_void(ctx, 2);
}

}  // namespace wendlock
