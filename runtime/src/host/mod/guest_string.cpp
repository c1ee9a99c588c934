/*
 * Moves text between guest memory and host strings, converting among UTF-8, Latin-1 and UTF-32.
 * UTF-8 input is decoded by next_char and UTF-8 output built by append_utf8, so the handling of
 * bad sequences sits in one place. The readers stop at a zero or at the top of the 4 GiB space;
 * the writers convert first, then store the characters and a terminator.
 */
#include "host/mod/guest_string.h"

#include "cpu/memory.h"

namespace recomp {
namespace {

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC, for example, is split into 4, 6 and 6 bits and gives E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one character at text[i], advancing i; answers U+FFFD (and sets ok = false) for a bad sequence.
char32_t next_char(std::string_view text, size_t& i, bool& ok) {
    // The caller must keep i below text.size(). At least this byte is consumed on every path, so
    // the decoding loops always advance.
    auto b = static_cast<unsigned char>(text[i++]);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0) {
        ok = false;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 continuation bytes.
    char32_t c = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not consumed, so it is decoded next on its own: C3 41
        // gives U+FFFD, then 'A'.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ok = false;
            return 0xFFFD;
        }
        c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (C0 80 would decode to 0, below the two-byte minimum 0x80),
    // surrogates and values past Unicode's end.
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ok = false;
        return 0xFFFD;
    }
    return c;
}

}  // namespace

uint32_t guest_strlen(const CpuContext& ctx, uint32_t address) {
    // 64 bits, because at address 0 the room is 2^32.
    uint64_t room = (uint64_t(1) << 32) - address;
    const void* end = std::memchr(ctx.mem + address, 0, room);
    return end ? static_cast<uint32_t>(static_cast<const uint8_t*>(end) - (ctx.mem + address))
               : static_cast<uint32_t>(room);
}

std::string read_guest_bytes(const CpuContext& ctx, uint32_t address) {
    if (address == 0) return {};
    return std::string(reinterpret_cast<const char*>(ctx.mem + address), guest_strlen(ctx, address));
}

std::string read_guest_cstr(const CpuContext& ctx, uint32_t address) {
    return latin1_to_utf8(read_guest_bytes(ctx, address));
}

std::string read_guest_wstr(const CpuContext& ctx, uint32_t address) {
    std::string out;
    if (address == 0) return out;
    for (uint32_t a = address;; a += 2) {
        uint16_t unit = read16(ctx, a);
        if (unit == 0) break;
        // A surrogate encoded as it stands would give bytes that next_char rejects.
        append_utf8(out, unit >= 0xD800 && unit <= 0xDFFF ? U'?' : char32_t(unit));
        // From 0xFFFFFFFD on, a further unit would not fit below 2^32, and a would wrap to low
        // memory.
        if (a >= 0xFFFFFFFDu) break;  // the space ends here
    }
    return out;
}

uint32_t write_guest_cstr(CpuContext& ctx, uint32_t address, std::string_view text) {
    std::string bytes = utf8_to_latin1(text);
    copy_to_guest(ctx, address, bytes.data(), static_cast<uint32_t>(bytes.size()));
    // The destination needs room for one byte more than the count returned.
    write8(ctx, address + static_cast<uint32_t>(bytes.size()), 0);
    return static_cast<uint32_t>(bytes.size());
}

uint32_t write_guest_wstr(CpuContext& ctx, uint32_t address, std::string_view text) {
    std::u32string chars = utf8_decode(text);
    uint32_t a = address;
    for (char32_t c : chars) {
        // One unit per character, never a surrogate pair, so the count returned is also the number
        // of units before the terminator.
        write16(ctx, a, static_cast<uint16_t>(c));
        a += 2;
    }
    write16(ctx, a, 0);
    return static_cast<uint32_t>(chars.size());
}

std::u32string utf8_decode(std::string_view text) {
    std::u32string out;
    bool ok = true;
    for (size_t i = 0; i < text.size();) out += next_char(text, i, ok);
    return out;
}

std::string utf8_encode(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) append_utf8(out, c);
    return out;
}

std::string utf8_prefix(std::string_view text, size_t characters) {
    size_t i = 0;
    bool ok = true;
    // Decoding only moves i to a character boundary; the bytes are then copied unchanged, a bad
    // sequence counting as one character.
    for (size_t n = 0; n < characters && i < text.size(); ++n) next_char(text, i, ok);
    return std::string(text.substr(0, i));
}

bool is_valid_utf8(std::string_view text) {
    bool ok = true;
    for (size_t i = 0; i < text.size() && ok;) next_char(text, i, ok);
    return ok;
}

std::string latin1_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Without the unsigned cast a negative char would widen to a huge code point; 0xE9 must become
    // C3 A9.
    for (char b : bytes) append_utf8(out, static_cast<unsigned char>(b));
    return out;
}

std::string utf8_to_latin1(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool ok = true;
    // A bad sequence leaves the byte 0xFD, the low 8 bits of U+FFFD.
    for (size_t i = 0; i < text.size();) out += static_cast<char>(next_char(text, i, ok) & 0xFF);
    return out;
}

}  // namespace recomp
