// Numbers from text and text from numbers, and the character classes of the "C" locale.
#include <cmath>
#include <cstdlib>
#include <string>

#include "cpu/kit.h"
#include "host/mod/guest_string.h"
#include "msvcrt/core/crt_exports.h"
#include "msvcrt/core/crt_guest.h"

namespace recomp::crt {
namespace {

constexpr uint64_t kTop = uint64_t(1) << 32;
uint8_t byte_at(const CpuContext& ctx, uint64_t a) { return a < kTop ? ctx.mem[a] : 0; }
bool is_space(uint8_t c) { return c == ' ' || (c >= 9 && c <= 13); }
int digit_value(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// atoi / atol: blanks, a sign, decimal digits; the value wraps at 32 bits as the C runtime's does.
void crt_atoi(CpuContext& ctx) {
    uint64_t p = arg(ctx, 0);
    while (is_space(byte_at(ctx, p))) ++p;
    bool negative = false;
    if (byte_at(ctx, p) == '-' || byte_at(ctx, p) == '+') negative = byte_at(ctx, p++) == '-';
    uint32_t total = 0;
    while (byte_at(ctx, p) >= '0' && byte_at(ctx, p) <= '9') total = total * 10 + (byte_at(ctx, p++) - '0');
    return_cdecl(ctx, negative ? 0u - total : total);
}

// strtol / strtoul (text, end, base).
void parse_long(CpuContext& ctx, bool is_unsigned) {
    uint32_t start = arg(ctx, 0), end_out = arg(ctx, 1);
    int base = arg_i32(ctx, 2);
    uint64_t p = start;
    while (is_space(byte_at(ctx, p))) ++p;
    bool negative = false;
    if (byte_at(ctx, p) == '-' || byte_at(ctx, p) == '+') negative = byte_at(ctx, p++) == '-';
    if (base < 0 || base == 1 || base > 36) {
        if (end_out) write32(ctx, end_out, start);
        return_cdecl(ctx, 0);
        return;
    }
    if (base == 0) {
        if (byte_at(ctx, p) != '0') base = 10;
        else if (byte_at(ctx, p + 1) == 'x' || byte_at(ctx, p + 1) == 'X') base = 16;
        else base = 8;
    }
    if (base == 16 && byte_at(ctx, p) == '0' && (byte_at(ctx, p + 1) == 'x' || byte_at(ctx, p + 1) == 'X') &&
        digit_value(byte_at(ctx, p + 2)) < 16)
        p += 2;
    uint64_t value = 0;
    bool any = false, overflow = false;
    while (digit_value(byte_at(ctx, p)) < base) {
        value = value * base + digit_value(byte_at(ctx, p++));
        if (value > 0xFFFFFFFFu) {
            overflow = true;
            value = 0xFFFFFFFFu;
        }
        any = true;
    }
    if (!any) {
        if (end_out) write32(ctx, end_out, start);
        return_cdecl(ctx, 0);
        return;
    }
    if (end_out) write32(ctx, end_out, static_cast<uint32_t>(p));
    uint32_t result;
    if (is_unsigned) {
        result = overflow ? 0xFFFFFFFFu : (negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value));
    } else if (!negative && (overflow || value > 0x7FFFFFFFu)) {
        overflow = true;
        result = 0x7FFFFFFFu;
    } else if (negative && (overflow || value > 0x80000000u)) {
        overflow = true;
        result = 0x80000000u;
    } else {
        result = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    }
    if (overflow) set_errno(ctx, kERANGE);
    return_cdecl(ctx, result);
}
void crt_strtol(CpuContext& ctx) { parse_long(ctx, false); }
void crt_strtoul(CpuContext& ctx) { parse_long(ctx, true); }

// The C runtime's floating-point text: blanks, a sign, digits with an optional point, an exponent introduced
// by e, E, d or D. Answers the value and the address after the text (start when there is no number).
double parse_double(CpuContext& ctx, uint32_t start, uint32_t& end) {
    uint64_t p = start;
    while (is_space(byte_at(ctx, p))) ++p;
    std::string text;
    if (byte_at(ctx, p) == '-' || byte_at(ctx, p) == '+') text += static_cast<char>(byte_at(ctx, p++));
    size_t digits = 0;
    while (byte_at(ctx, p) >= '0' && byte_at(ctx, p) <= '9' && text.size() < 4096) {
        text += static_cast<char>(byte_at(ctx, p++));
        ++digits;
    }
    if (byte_at(ctx, p) == '.') {
        text += '.';
        ++p;
        while (byte_at(ctx, p) >= '0' && byte_at(ctx, p) <= '9' && text.size() < 8192) {
            text += static_cast<char>(byte_at(ctx, p++));
            ++digits;
        }
    }
    if (digits == 0) {
        end = start;
        return 0.0;
    }
    uint8_t e = byte_at(ctx, p);
    if (e == 'e' || e == 'E' || e == 'd' || e == 'D') {
        uint64_t q = p + 1;
        std::string exp = "e";
        if (byte_at(ctx, q) == '-' || byte_at(ctx, q) == '+') exp += static_cast<char>(byte_at(ctx, q++));
        if (byte_at(ctx, q) >= '0' && byte_at(ctx, q) <= '9') {
            while (byte_at(ctx, q) >= '0' && byte_at(ctx, q) <= '9') {
                if (exp.size() < 12) exp += static_cast<char>(byte_at(ctx, q));
                ++q;
            }
            text += exp;
            p = q;
        }
    }
    end = static_cast<uint32_t>(p);
    double v = std::strtod(text.c_str(), nullptr);
    if (std::isinf(v)) set_errno(ctx, kERANGE);
    return v;
}

void crt_strtod(CpuContext& ctx) {
    uint32_t end = 0;
    double v = parse_double(ctx, arg(ctx, 0), end);
    if (arg(ctx, 1)) write32(ctx, arg(ctx, 1), end);
    return_cdecl_float(ctx, v);
}

void crt_atof(CpuContext& ctx) {
    uint32_t end = 0;
    return_cdecl_float(ctx, parse_double(ctx, arg(ctx, 0), end));
}

std::string digits_of(uint32_t value, unsigned radix) {
    std::string out;
    do {
        unsigned d = value % radix;
        out.insert(out.begin(), static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10));
        value /= radix;
    } while (value != 0);
    return out;
}

// _itoa / _ltoa (value, buffer, radix): a minus sign only for radix 10; other radixes show the 32-bit pattern.
void crt_itoa(CpuContext& ctx) {
    int32_t value = arg_i32(ctx, 0);
    uint32_t buffer = arg(ctx, 1), radix = arg(ctx, 2);
    std::string text;
    if (radix >= 2 && radix <= 36) {
        if (radix == 10 && value < 0) text = "-" + digits_of(0u - static_cast<uint32_t>(value), 10);
        else text = digits_of(static_cast<uint32_t>(value), radix);
    }
    put_guest_text(ctx, buffer, text);
    return_cdecl(ctx, buffer);
}

void crt_ultoa(CpuContext& ctx) {
    uint32_t buffer = arg(ctx, 1), radix = arg(ctx, 2);
    put_guest_text(ctx, buffer, radix >= 2 && radix <= 36 ? digits_of(arg(ctx, 0), radix) : std::string());
    return_cdecl(ctx, buffer);
}

void crt_abs(CpuContext& ctx) {
    int32_t v = arg_i32(ctx, 0);
    return_cdecl(ctx, v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v));
}

// Character classes of the "C" locale, as bit masks of the C runtime's table.
constexpr uint32_t kUpper = 1, kLower = 2, kDigit = 4, kSpace = 8, kPunct = 0x10, kControl = 0x20, kBlank = 0x40,
                   kHex = 0x80, kAlpha = 0x100;
uint32_t class_of(uint32_t c) {
    if (c > 127) return 0;
    uint32_t m = 0;
    if (c >= 'A' && c <= 'Z') m |= kUpper | kAlpha;
    if (c >= 'a' && c <= 'z') m |= kLower | kAlpha;
    if (c >= '0' && c <= '9') m |= kDigit;
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) m |= kHex;
    if (c == ' ' || (c >= 9 && c <= 13)) m |= kSpace;
    if (c == ' ') m |= kBlank;
    if (c < 32 || c == 127) m |= kControl;
    if (c > 32 && c < 127 && !(m & (kAlpha | kDigit))) m |= kPunct;
    return m;
}
template <uint32_t Mask>
void crt_is(CpuContext& ctx) {
    return_cdecl(ctx, class_of(arg(ctx, 0)) & Mask);
}
void crt_isprint(CpuContext& ctx) {
    uint32_t c = arg(ctx, 0);
    return_cdecl(ctx, c >= 32 && c < 127 ? 1 : 0);
}
void crt_isgraph(CpuContext& ctx) {
    uint32_t c = arg(ctx, 0);
    return_cdecl(ctx, c > 32 && c < 127 ? 1 : 0);
}
void crt_toupper(CpuContext& ctx) {
    uint32_t c = arg(ctx, 0);
    return_cdecl(ctx, c >= 'a' && c <= 'z' ? c - 32 : c);
}
void crt_tolower(CpuContext& ctx) {
    uint32_t c = arg(ctx, 0);
    return_cdecl(ctx, c >= 'A' && c <= 'Z' ? c + 32 : c);
}

CRT_EXPORT("msvcrt.dll", "atoi", crt_atoi);
CRT_EXPORT("msvcrt.dll", "atol", crt_atoi);
CRT_EXPORT("msvcrt.dll", "atof", crt_atof);
CRT_EXPORT("msvcrt.dll", "strtol", crt_strtol);
CRT_EXPORT("msvcrt.dll", "strtoul", crt_strtoul);
CRT_EXPORT("msvcrt.dll", "strtod", crt_strtod);
CRT_EXPORT("msvcrt.dll", "_itoa", crt_itoa);
CRT_EXPORT("msvcrt.dll", "_ltoa", crt_itoa);
CRT_EXPORT("msvcrt.dll", "_ultoa", crt_ultoa);
CRT_EXPORT("msvcrt.dll", "abs", crt_abs);
CRT_EXPORT("msvcrt.dll", "labs", crt_abs);
CRT_EXPORT("msvcrt.dll", "isalpha", crt_is<kAlpha>);
CRT_EXPORT("msvcrt.dll", "isupper", crt_is<kUpper>);
CRT_EXPORT("msvcrt.dll", "islower", crt_is<kLower>);
CRT_EXPORT("msvcrt.dll", "isdigit", crt_is<kDigit>);
CRT_EXPORT("msvcrt.dll", "isxdigit", crt_is<kHex>);
CRT_EXPORT("msvcrt.dll", "isspace", crt_is<kSpace>);
CRT_EXPORT("msvcrt.dll", "ispunct", crt_is<kPunct>);
CRT_EXPORT("msvcrt.dll", "iscntrl", crt_is<kControl>);
CRT_EXPORT("msvcrt.dll", "isalnum", crt_is<kAlpha | kDigit>);
CRT_EXPORT("msvcrt.dll", "isprint", crt_isprint);
CRT_EXPORT("msvcrt.dll", "isgraph", crt_isgraph);
CRT_EXPORT("msvcrt.dll", "toupper", crt_toupper);
CRT_EXPORT("msvcrt.dll", "tolower", crt_tolower);

}  // namespace
}  // namespace recomp::crt
