#include "msvcrt/stdio/format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "cpu/memory.h"
#include "host/mod/guest_string.h"
#include "msvcrt/core/crt_guest.h"

namespace recomp::crt {
namespace {

struct Conversion {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    int precision = -1;
};

// Pads body to the width; sign_len bytes at its front (sign or 0x prefix) stay in front of zero padding. As in
// the C runtime, the 0 flag pads texts and characters with zeros too.
std::string pad(const Conversion& fs, std::string body, size_t sign_len, bool zero_ok) {
    if (fs.width <= 0 || body.size() >= size_t(fs.width)) return body;
    size_t fill = size_t(fs.width) - body.size();
    if (fs.left) return body + std::string(fill, ' ');
    if (fs.zero && zero_ok) return body.substr(0, sign_len) + std::string(fill, '0') + body.substr(sign_len);
    return std::string(fill, ' ') + body;
}

std::string format_integer(const Conversion& fs, uint64_t magnitude, bool negative, bool is_signed, char conv) {
    unsigned base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X' || conv == 'p') ? 16 : 10;
    const char* digits = conv == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string num;
    for (uint64_t v = magnitude; v != 0; v /= base) num.insert(num.begin(), digits[v % base]);
    int min_digits = fs.precision < 0 ? 1 : fs.precision;
    if (num.size() < size_t(min_digits)) num.insert(0, size_t(min_digits) - num.size(), '0');
    std::string prefix;
    if (is_signed) {
        if (negative) prefix = "-";
        else if (fs.plus) prefix = "+";
        else if (fs.space) prefix = " ";
    }
    if (fs.alt && magnitude != 0) {
        if (conv == 'o' && (num.empty() || num[0] != '0')) num.insert(num.begin(), '0');
        if (conv == 'x') prefix = "0x";
        if (conv == 'X') prefix = "0X";
    }
    return pad(fs, prefix + num, prefix.size(), fs.precision < 0);
}

// Widens a two-digit exponent to the C runtime's three digits ("1.5e+01" -> "1.5e+001").
std::string widen_exponent(std::string s) {
    size_t e = s.find_first_of("eE");
    if (e == std::string::npos || e + 1 >= s.size()) return s;
    size_t digits = s.size() - (e + 2);
    if (digits < 3) s.insert(e + 2, 3 - digits, '0');
    return s;
}

std::string format_double(const Conversion& fs, double v, char conv) {
    std::string body;
    size_t sign_len = 0;
    if (std::isnan(v) || std::isinf(v)) {
        // The C runtime writes "1.#INF", "1.#IND" (the x87's default NaN) or "1.#QNAN" and treats the letters
        // as fraction digits: padded with zeros, or cut and rounded up by the next character's code.
        bool neg = std::signbit(v);
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        std::string digits = std::isinf(v) ? "#INF" : bits == 0xFFF8000000000000ull ? "#IND" : "#QNAN";
        if (conv == 'g' || conv == 'G') {
            body = "1." + digits;
        } else {
            size_t p = fs.precision < 0 ? 6 : size_t(fs.precision);
            if (p >= digits.size()) {
                digits.append(p - digits.size(), '0');
            } else {
                bool up = digits[p] >= '5';
                digits.resize(p);
                if (up && p > 0) digits[p - 1] = static_cast<char>(digits[p - 1] + 1);
            }
            body = p > 0 ? "1." + digits : "1";
            if (conv == 'e') body += "e+000";
            if (conv == 'E') body += "E+000";
        }
        if (neg) body = "-" + body;
        else if (fs.plus) body = "+" + body;
        else if (fs.space) body = " " + body;
        return pad(fs, body, neg || fs.plus || fs.space ? 1 : 0, true);
    }
    std::string host = "%";
    if (fs.plus) host += '+';
    if (fs.space) host += ' ';
    if (fs.alt) host += '#';
    host += '.';
    host += std::to_string(fs.precision < 0 ? 6 : fs.precision > 300 ? 300 : fs.precision);
    host += conv;
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, host.c_str(), v);
    body.assign(buf, n < 0 ? 0 : size_t(n) < sizeof buf ? size_t(n) : sizeof buf - 1);
    if (conv != 'f') body = widen_exponent(body);
    if (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) sign_len = 1;
    return pad(fs, body, sign_len, true);
}

}  // namespace

std::string format_guest(CpuContext& ctx, uint32_t format, uint32_t args) {
    std::string fmt = guest_text(ctx, format);
    std::string out;
    uint32_t ap = args;
    auto next32 = [&]() {
        uint32_t v = read32(ctx, ap);
        ap += 4;
        return v;
    };
    auto next64 = [&]() {
        uint64_t v = read64(ctx, ap);
        ap += 8;
        return v;
    };
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (++i >= fmt.size()) break;
        Conversion fs;
        for (;; ++i) {
            char f = i < fmt.size() ? fmt[i] : 0;
            if (f == '-') fs.left = true;
            else if (f == '+') fs.plus = true;
            else if (f == ' ') fs.space = true;
            else if (f == '#') fs.alt = true;
            else if (f == '0') fs.zero = true;
            else break;
        }
        if (i < fmt.size() && fmt[i] == '*') {
            int32_t w = static_cast<int32_t>(next32());
            if (w < 0) {
                fs.left = true;
                w = w == INT32_MIN ? INT32_MAX : -w;
            }
            fs.width = w;
            ++i;
        } else {
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                if (fs.width < 100000) fs.width = fs.width * 10 + (fmt[i] - '0');
                ++i;
            }
        }
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            fs.precision = 0;
            if (i < fmt.size() && fmt[i] == '*') {
                int32_t p = static_cast<int32_t>(next32());
                fs.precision = p < 0 ? -1 : p;
                ++i;
            } else {
                while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                    if (fs.precision < 100000) fs.precision = fs.precision * 10 + (fmt[i] - '0');
                    ++i;
                }
            }
        }
        // A width or precision from an argument can ask for 2^31 characters; neither makes more than 1 MiB.
        if (fs.width > 0x100000) fs.width = 0x100000;
        if (fs.precision > 0x100000) fs.precision = 0x100000;
        enum { kNone, kShort, kLong, kWide64 } size = kNone;
        for (; i < fmt.size(); ++i) {
            char l = fmt[i];
            if (l == 'h') size = kShort;
            else if (l == 'l' || l == 'L') size = kLong;
            else if (l == 'F' || l == 'N') continue;
            else if (l == 'I' && fmt.compare(i, 3, "I64") == 0) {
                size = kWide64;
                i += 2;
            } else if (l == 'I' && fmt.compare(i, 3, "I32") == 0) {
                i += 2;
            } else break;
        }
        if (i >= fmt.size()) break;
        char conv = fmt[i];
        switch (conv) {
            case 'd':
            case 'i': {
                int64_t v = size == kWide64 ? static_cast<int64_t>(next64())
                            : size == kShort ? static_cast<int16_t>(next32())
                                             : static_cast<int32_t>(next32());
                uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
                out += format_integer(fs, mag, v < 0, true, 'd');
                break;
            }
            case 'u':
            case 'o':
            case 'x':
            case 'X': {
                uint64_t v = size == kWide64 ? next64() : size == kShort ? uint16_t(next32()) : next32();
                out += format_integer(fs, v, false, false, conv);
                break;
            }
            case 'p': {
                Conversion p = fs;
                p.precision = 8;
                out += format_integer(p, next32(), false, false, 'X');
                break;
            }
            case 'c':
            case 'C':
                out += pad(fs, std::string(1, static_cast<char>(next32() & 0xFF)), 0, true);
                break;
            case 's':
            case 'S': {
                uint32_t s = next32();
                bool wide = conv == 'S' || size == kLong;
                std::string text;
                uint32_t limit = fs.precision < 0 ? 0xFFFFFFFFu : uint32_t(fs.precision);
                if (s == 0) {
                    text = wide ? "(null)" : "(null)";
                    if (text.size() > limit) text.resize(limit);
                } else if (wide) {
                    for (uint64_t a = s; a + 1 < (uint64_t(1) << 32) && text.size() < limit; a += 2) {
                        uint16_t u = read16(ctx, static_cast<uint32_t>(a));
                        if (u == 0) break;
                        text += static_cast<char>(u < 256 ? u : '?');
                    }
                } else {
                    text = guest_text(ctx, s, limit);
                }
                out += pad(fs, text, 0, true);
                break;
            }
            case 'e':
            case 'E':
            case 'f':
            case 'g':
            case 'G': {
                uint64_t bits = next64();
                double v;
                static_assert(sizeof v == sizeof bits);
                std::memcpy(&v, &bits, sizeof v);
                out += format_double(fs, v, conv);
                break;
            }
            case 'n':
                write32(ctx, next32(), static_cast<uint32_t>(out.size()));
                break;
            default: out += conv; break;
        }
    }
    return out;
}

}  // namespace recomp::crt
