// Code pages, conversions, character types, comparison and mapping, and the small byte-string services.
// Every byte string is Latin-1 (a byte is its character's code point) and every wide string the 16-bit units
// of those characters.
#include <algorithm>
#include <cstring>

#include "cpu/kit.h"
#include "host/kernel32/paths.h"
#include "host/kernel32/text_case.h"
#include "host/mod/guest_string.h"
#include "host/mod/host_state.h"
#include "host/mod/service_registry.h"

namespace recomp {
namespace {

// Answers text calls of kernel32 for guest programs. Each handler reads its arguments with arg,
// works straight on guest memory and ends in return_stdcall with its result. Lengths come first: a
// count equal to this constant is replaced by the measured length plus one, so the ending 0 is
// converted like any other character. The amount written is then the smallest of that length, the
// target's size and the room left in the address space at both ends. The handlers keep no state
// between calls; apart from guest memory they change only the host's last error.
constexpr uint32_t kToTheZero = 0xFFFFFFFFu;

// Number of 16-bit units before the first 0 unit (bounded by the top of the space).
uint32_t guest_wcslen(const CpuContext& ctx, uint32_t address) {
    uint32_t n = 0;
    // The 64-bit counter is what ends the loop: a 32-bit one would step from 0xFFFFFFFE back to 0
    // and go on from the bottom of the space. Testing a + 1 keeps both bytes of a unit inside, so
    // an address of 0xFFFFFFFF gives 0 without a read.
    for (uint64_t a = address; a + 1 < (uint64_t(1) << 32); a += 2, ++n)
        if (read16(ctx, static_cast<uint32_t>(a)) == 0) return n;
    return n;
}

// Units of 2 bytes that fit between address and the top of the space, at most count.
uint32_t wide_room(uint32_t address, uint32_t count) {
    // The room is asked for in bytes and then halved, rather than asking for 2 x count bytes,
    // which would overflow 32 bits for counts from 0x80000000 on. An odd byte left at the top is
    // dropped by the division.
    return static_cast<uint32_t>(std::min<uint64_t>(count, guest_room(address, 0xFFFFFFFFu) / 2));
}

// A target too small for the whole result is a failure on Windows: the truncated part is written, and the
// answer says nothing was converted, so the caller never takes the full length for what it got.
uint32_t truncated(CpuContext& ctx) {
    ctx.host->last_error = ERROR_INSUFFICIENT_BUFFER;
    return 0;
}

// Gives the same answer for every code page, as argument 0 is not read. The 18 bytes written are
// the longest character in bytes (1), the two bytes of the default character, and twelve zeros for
// the lead byte ranges, meaning there are none.
void get_cp_info(CpuContext& ctx) {
    uint32_t info = arg(ctx, 1);
    write32(ctx, info, 1);
    write8(ctx, info + 4, '?');
    write8(ctx, info + 5, 0);
    fill_guest(ctx, info + 6, 0, 12);
    // Under stdcall the called function removes its arguments, so the count passed here must be
    // the service's full number of parameters, including those the handler does not read.
    return_stdcall(ctx, 2, 1);
}

// Reads no argument and writes no buffer, which is why the A and the W name can share it.
void get_locale_info(CpuContext& ctx) {
    ctx.host->last_error = 1;
    return_stdcall(ctx, 4, 0);
}

// With a target count of 0 nothing is written and the needed number of units is returned. For "ab"
// with a count of -1, n is 3: a target count of 0 returns 3, 3 or more writes both letters and the
// 0 and returns 3, and 2 writes only the letters and returns 0 with the last error set.
void multi_byte_to_wide_char(CpuContext& ctx) {
    uint32_t source = arg(ctx, 2), source_count = arg(ctx, 3), target = arg(ctx, 4), target_count = arg(ctx, 5);
    uint32_t n = source_count == kToTheZero ? guest_strlen(ctx, source) + 1 : source_count;
    uint32_t result = n;
    if (target_count != 0 && n != 0) {
        uint32_t count = std::min({n, target_count, guest_room(source, n), wide_room(target, n)});
        for (uint32_t i = 0; i < count; ++i) write16(ctx, target + 2 * i, read8(ctx, source + i));
        if (target_count < n) result = truncated(ctx);
    } else if (target_count != 0) {
        result = 0;
    }
    return_stdcall(ctx, 6, result);
}

void wide_char_to_multi_byte(CpuContext& ctx) {
    uint32_t source = arg(ctx, 2), source_count = arg(ctx, 3), target = arg(ctx, 4), target_count = arg(ctx, 5);
    uint32_t n = source_count == kToTheZero ? guest_wcslen(ctx, source) + 1 : source_count;
    uint32_t result = n;
    if (source_count != 0 && target_count != 0) {
        uint32_t count = std::min({n, target_count, wide_room(source, n), guest_room(target, n)});
        // The cast keeps the low byte of each unit, which is the whole character for code points
        // up to 0xFF.
        for (uint32_t i = 0; i < count; ++i) write8(ctx, target + i, static_cast<uint8_t>(read16(ctx, source + 2 * i)));
        if (target_count < n) result = truncated(ctx);
    }
    return_stdcall(ctx, 8, result);
}

// The bytes of a counted string; a negative count means up to the 0 byte.
std::string_view counted_bytes(const CpuContext& ctx, uint32_t address, uint32_t count) {
    // Any negative count is accepted here, not just -1, and the 0 byte is left out of the view.
    // The view points into guest memory and copies nothing.
    uint32_t n = static_cast<int32_t>(count) < 0 ? guest_strlen(ctx, address) : guest_room(address, count);
    return {reinterpret_cast<const char*>(guest_ptr(ctx, address)), n};
}

// Returns 1 when a sorts before b, 2 when they are equal and 3 when it sorts after. The first
// differing byte decides, by code point and not by a language's sorting order.
void compare_string_a(CpuContext& ctx) {
    bool ignore_case = (arg(ctx, 1) & 1) != 0;
    std::string_view a = counted_bytes(ctx, arg(ctx, 2), arg(ctx, 3));
    std::string_view b = counted_bytes(ctx, arg(ctx, 4), arg(ctx, 5));
    uint32_t result = 2;
    size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common && result == 2; ++i) {
        // Going through unsigned char makes bytes from 0x80 up compare above ASCII; as signed
        // chars they would turn into huge values.
        char32_t x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (ignore_case) x = latin1_lower(x), y = latin1_lower(y);
        if (x != y) result = x < y ? 1 : 3;
    }
    // When one string is the beginning of the other, the shorter sorts first: "ab" against "abc"
    // gives 1.
    if (result == 2 && a.size() != b.size()) result = a.size() < b.size() ? 1 : 3;
    return_stdcall(ctx, 6, result);
}

constexpr uint32_t LCMAP_LOWERCASE = 0x100, LCMAP_UPPERCASE = 0x200;

// Upper case wins when both flags are set. The casts to uint8_t stop a byte such as 0xE9 from
// being sign-extended where char is signed.
uint32_t map_case(uint32_t flags, uint32_t c) {
    if (flags & LCMAP_UPPERCASE) return static_cast<uint8_t>(ascii_upper(static_cast<char>(c)));
    if (flags & LCMAP_LOWERCASE) return static_cast<uint8_t>(ascii_lower(static_cast<char>(c)));
    return c;
}

void lc_map_string_a(CpuContext& ctx) {
    uint32_t flags = arg(ctx, 1), source = arg(ctx, 2), source_count = arg(ctx, 3), target = arg(ctx, 4),
             target_count = arg(ctx, 5);
    if (source_count == kToTheZero) source_count = guest_strlen(ctx, source) + 1;
    uint32_t result = source_count;
    if (target_count != 0 && source_count != 0) {
        uint32_t count = std::min({source_count, target_count, guest_room(source, source_count),
                                   guest_room(target, source_count)});
        // Byte i is read before byte i is written, so source and target may be the same buffer.
        for (uint32_t i = 0; i < count; ++i) write8(ctx, target + i, static_cast<uint8_t>(map_case(flags, read8(ctx, source + i))));
        if (target_count < source_count) result = truncated(ctx);
    }
    return_stdcall(ctx, 6, result);
}

void lc_map_string_w(CpuContext& ctx) {
    uint32_t flags = arg(ctx, 1), source = arg(ctx, 2), source_count = arg(ctx, 3), target = arg(ctx, 4),
             target_count = arg(ctx, 5);
    if (source_count == kToTheZero) source_count = guest_wcslen(ctx, source) + 1;
    uint32_t result = source_count;
    bool case_flag = (flags & (LCMAP_UPPERCASE | LCMAP_LOWERCASE)) != 0;
    if (target_count != 0 && source_count != 0) {
        uint32_t count = std::min({source_count, target_count, wide_room(source, source_count),
                                   wide_room(target, source_count)});
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t unit = read16(ctx, source + 2 * i);
            // With a case flag the unit is cut to its low byte before mapping; without one all 16
            // bits are copied unchanged.
            write16(ctx, target + 2 * i, static_cast<uint16_t>(case_flag ? map_case(flags, unit & 0xFF) : unit));
        }
        if (target_count < source_count) result = truncated(ctx);
    }
    return_stdcall(ctx, 6, result);
}

// Builds the character type bits of one byte; classes overlap, so bits add up. 'A' gives 0x200 +
// 0x001 + 0x100 + 0x080 = 0x381 (upper case, letter, hex digit), '7' gives 0x284 and a space
// 0x248. Bytes from 0x80 up get 0x200 alone.
uint16_t c1_flags(uint8_t b) {
    uint16_t f = 0x200;
    if (b >= 0x80) return f;
    bool upper = b >= 'A' && b <= 'Z', lower = b >= 'a' && b <= 'z', digit = b >= '0' && b <= '9';
    if (upper) f |= 0x001 | 0x100;
    if (lower) f |= 0x002 | 0x100;
    if (digit) f |= 0x004;
    if ((b >= 9 && b <= 13) || b == 32) f |= 0x008;
    if ((b >= 33 && b <= 47) || (b >= 58 && b <= 64) || (b >= 91 && b <= 96) || (b >= 123 && b <= 126)) f |= 0x010;
    if (b < 32 || b == 127) f |= 0x020;
    if (b == 32) f |= 0x040;
    if (digit || (b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f')) f |= 0x080;
    return f;
}

// A count of -1 takes the string up to and including its 0.
void string_types(CpuContext& ctx, uint32_t source, uint32_t count, uint32_t types, bool wide) {
    if (count == kToTheZero) count = (wide ? guest_wcslen(ctx, source) : guest_strlen(ctx, source)) + 1;
    uint32_t n = std::min(wide ? wide_room(source, count) : guest_room(source, count), wide_room(types, count));
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t b = wide ? static_cast<uint8_t>(read16(ctx, source + 2 * i)) : read8(ctx, source + i);
        write16(ctx, types + 2 * i, c1_flags(b));
    }
}

// The A form has a locale as its first parameter, so its source, count and target sit one place
// later than in the W form.
void get_string_type_a(CpuContext& ctx) {
    string_types(ctx, arg(ctx, 2), arg(ctx, 3), arg(ctx, 4), false);
    return_stdcall(ctx, 5, 1);
}

void get_string_type_w(CpuContext& ctx) {
    string_types(ctx, arg(ctx, 1), arg(ctx, 2), arg(ctx, 3), true);
    return_stdcall(ctx, 4, 1);
}

void lstrlen_a(CpuContext& ctx) {
    uint32_t s = arg(ctx, 0);
    return_stdcall(ctx, 1, s == 0 ? 0 : guest_strlen(ctx, s));
}

// Copies the string at source with its 0 byte to target (never past the top of the space).
void copy_string(CpuContext& ctx, uint64_t target, uint32_t source) {
    // The target is 64 bits wide because lstrcat_a passes an address plus a length, which can pass
    // the top of the space; in 32 bits it would wrap to a low address.
    if (target >= (uint64_t(1) << 32)) return;
    uint32_t t = static_cast<uint32_t>(target);
    uint32_t length = guest_strlen(ctx, source);
    uint32_t n = std::min(guest_room(source, length), guest_room(t, length));
    // The length is measured before anything moves and the 0 is written last, so overlapping
    // strings work. Appending "ab" to itself overwrites its own 0, yet still copies two bytes and
    // ends as "abab".
    std::memmove(guest_ptr(ctx, t), guest_ptr(ctx, source), n);
    if (uint64_t(t) + n < (uint64_t(1) << 32)) write8(ctx, t + n, 0);
}

void lstrcpy_a(CpuContext& ctx) {
    uint32_t target = arg(ctx, 0);
    copy_string(ctx, target, arg(ctx, 1));
    return_stdcall(ctx, 2, target);
}

void lstrcat_a(CpuContext& ctx) {
    uint32_t target = arg(ctx, 0);
    copy_string(ctx, uint64_t(target) + guest_strlen(ctx, target), arg(ctx, 1));
    return_stdcall(ctx, 2, target);
}

// Each line ties a handler to an exported name. The argument positions and the count given to
// return_stdcall follow that export's signature, so a handler can serve a second name only if both
// match.
HOST_SERVICE("kernel32.dll", "GetCPInfo", get_cp_info);
HOST_SERVICE("kernel32.dll", "GetLocaleInfoA", get_locale_info);
HOST_SERVICE("kernel32.dll", "GetLocaleInfoW", get_locale_info);
HOST_SERVICE("kernel32.dll", "MultiByteToWideChar", multi_byte_to_wide_char);
HOST_SERVICE("kernel32.dll", "WideCharToMultiByte", wide_char_to_multi_byte);
HOST_SERVICE("kernel32.dll", "CompareStringA", compare_string_a);
HOST_SERVICE("kernel32.dll", "LCMapStringA", lc_map_string_a);
HOST_SERVICE("kernel32.dll", "LCMapStringW", lc_map_string_w);
HOST_SERVICE("kernel32.dll", "GetStringTypeA", get_string_type_a);
HOST_SERVICE("kernel32.dll", "GetStringTypeW", get_string_type_w);
HOST_SERVICE("kernel32.dll", "lstrlenA", lstrlen_a);
HOST_SERVICE("kernel32.dll", "lstrcpyA", lstrcpy_a);
HOST_SERVICE("kernel32.dll", "lstrcatA", lstrcat_a);

}  // namespace
}  // namespace recomp
