/*
 * Turns a printf-style format held in guest memory into a host string and copies the result back
 * for two registered guest services. windows_format walks the format through a GuestReader,
 * collects a directive's flags and width, builds its body from the next value dword and passes it
 * to emit_padded, which writes into the capped Output. Both services go through
 * windows_format_to_guest and differ in where their values lie and in who removes the arguments
 * from the stack.
 */
#include "host/user32/wsprintf.h"

#include <algorithm>

#include "cpu/kit.h"
#include "host/mod/service_registry.h"

namespace recomp {
namespace {

// One past the last guest address. It needs 64 bits, so a reader's position can stop here instead
// of wrapping to address 0.
constexpr uint64_t kSpaceEnd = uint64_t(1) << 32;
constexpr size_t kMaxText = kWsprintfLimit - 1;

// Reads a guest byte string one byte at a time, ending at its NUL or at the top of the address space.
class GuestReader {
public:
    GuestReader(const CpuContext& ctx, uint32_t address) : ctx_(ctx), pos_(address) {}
    char peek() const { return pos_ < kSpaceEnd ? static_cast<char>(read8(ctx_, static_cast<uint32_t>(pos_))) : 0; }
    // Does not move past the NUL, so further calls at the end keep answering 0.
    char next() {
        char c = peek();
        if (c != 0) ++pos_;
        return c;
    }

private:
    const CpuContext& ctx_;
    uint64_t pos_;
};

// Text never grows past kMaxText: both puts drop what does not fit, which also keeps the
// subtraction in the counted put from wrapping.
class Output {
public:
    bool full() const { return text.size() >= kMaxText; }
    void put(char c) {
        if (!full()) text.push_back(c);
    }
    void put(char c, uint64_t count) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(count, kMaxText - text.size()));
        text.append(n, c);
    }
    std::string text;
};

// Digits come out lowest first and are reversed at the end. The loop body runs once even for 0,
// which gives "0" and not an empty text.
std::string to_digits(uint32_t v, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string s;
    do {
        s.push_back(digits[v % base]);
        v /= base;
    } while (v != 0);
    std::reverse(s.begin(), s.end());
    return s;
}

struct Directive {
    bool left = false, zero = false;
    uint64_t width = 0;
};

// Width only ever adds characters; a longer body is not cut. For body "42" and width 5 the result
// is "   42", with zero "00042", and with left "42   ", where zero has no effect.
void emit_padded(Output& out, const Directive& d, const std::string& body) {
    uint64_t pad = d.width > body.size() ? d.width - body.size() : 0;
    if (d.left) {
        for (char c : body) out.put(c);
        out.put(' ', pad);
        return;
    }
    out.put(d.zero ? '0' : ' ', pad);
    for (char c : body) out.put(c);
}

}  // namespace

std::string windows_format(const CpuContext& ctx, uint32_t format, uint32_t args) {
    GuestReader fmt(ctx, format);
    Output out;
    uint32_t next_arg = args;
    auto take = [&] {
        uint32_t v = read32(ctx, next_arg);
        next_arg += 4;
        return v;
    };
    while (!out.full()) {
        char c = fmt.next();
        if (c == 0) break;
        if (c != '%') {
            out.put(c);
            continue;
        }
        Directive d;
        for (;; fmt.next()) {
            char f = fmt.peek();
            if (f == '-') d.left = true;
            else if (f == '0') d.zero = true;
            else if (f != ' ' && f != '#' && f != '+') break;
        }
        // The cap, applied after each digit, keeps a long run of digits from overflowing the
        // width.
        while (fmt.peek() >= '0' && fmt.peek() <= '9')
            d.width = std::min<uint64_t>(d.width * 10 + (fmt.next() - '0'), kSpaceEnd);
        if (fmt.peek() == '.') {
            fmt.next();
            while (fmt.peek() >= '0' && fmt.peek() <= '9') fmt.next();
        }
        while (fmt.peek() == 'h' || fmt.peek() == 'l') fmt.next();
        char type = fmt.next();
        std::string body;
        switch (type) {
            case 'd':
            case 'i': {
                uint32_t v = take();
                // Negating as unsigned is defined for the lowest value too: 0x80000000 stays
                // 0x80000000 and prints as -2147483648.
                body = static_cast<int32_t>(v) < 0 ? "-" + to_digits(0u - v, 10, false) : to_digits(v, 10, false);
                break;
            }
            case 'u': body = to_digits(take(), 10, false); break;
            case 'x': body = to_digits(take(), 16, false); break;
            case 'X': body = to_digits(take(), 16, true); break;
            case 'c': body.push_back(static_cast<char>(take() & 0xFF)); break;
            case 's': {
                uint32_t address = take();
                // A null string prints as empty, but its dword has been taken, so later values
                // stay in step.
                if (address == 0) break;
                GuestReader s(ctx, address);
                // Never more than the output can still hold.
                while (body.size() < kMaxText && s.peek() != 0) body.push_back(s.next());
                break;
            }
            case '%': body = "%"; break;
            default: break;  // unknown type, or the format ended inside the directive: padding only
        }
        emit_padded(out, d, body);
        // The NUL was reached inside the directive; any padding is already out.
        if (type == 0) break;
    }
    return std::move(out.text);
}

// The whole text is built before the first byte is stored, so a buffer that overlaps the format or
// a %s string does not disturb the reading.
uint32_t windows_format_to_guest(CpuContext& ctx, uint32_t buffer, uint32_t format, uint32_t args) {
    std::string text = windows_format(ctx, format, args);
    text.push_back(0);
    copy_to_guest(ctx, buffer, text.data(), static_cast<uint32_t>(text.size()));
    return static_cast<uint32_t>(text.size() - 1);
}

namespace {

// cdecl: the caller removes buffer, format and the values.
void wsprintf_a(CpuContext& ctx) {
    // On entry the return address is at esp, the buffer at esp + 4 and the format at esp + 8, so
    // the values start at esp + 12.
    uint32_t n = windows_format_to_guest(ctx, arg(ctx, 0), arg(ctx, 1), ctx.esp + 12);
    return_cdecl(ctx, n);
}

// Here the third argument is itself the guest address of the values, and the callee removes all
// three arguments.
void wvsprintf_a(CpuContext& ctx) {
    uint32_t n = windows_format_to_guest(ctx, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2));
    return_stdcall(ctx, 3, n);
}

HOST_SERVICE("user32.dll", "wsprintfA", wsprintf_a);
HOST_SERVICE("user32.dll", "wvsprintfA", wvsprintf_a);

}  // namespace
}  // namespace recomp
