// Text exchanged with the game: NUL-terminated byte strings (Latin-1) and 16-bit wide strings in guest memory.
// On the host side text is UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cpu/context.h"

namespace recomp {

// Address 0 gives the empty text; each byte becomes the character of that code point.
std::string read_guest_cstr(const CpuContext& ctx, uint32_t address);
// Address 0 gives the empty text; each half of a surrogate pair becomes '?'.
std::string read_guest_wstr(const CpuContext& ctx, uint32_t address);
// Writes the low 8 bits of each character and a 0 byte; answers the number of characters written.
uint32_t write_guest_cstr(CpuContext& ctx, uint32_t address, std::string_view text);
// Writes the low 16 bits of each character and a 0 unit; answers the number of characters written.
uint32_t write_guest_wstr(CpuContext& ctx, uint32_t address, std::string_view text);

// The raw bytes of a byte string, without the terminating 0 (for services that pass bytes through).
std::string read_guest_bytes(const CpuContext& ctx, uint32_t address);
// strlen of a guest byte string; never reads past the top of the 4 GiB space.
uint32_t guest_strlen(const CpuContext& ctx, uint32_t address);

// UTF-8 helpers.
std::u32string utf8_decode(std::string_view text);  // invalid sequences become U+FFFD
std::string utf8_encode(std::u32string_view text);
std::string utf8_prefix(std::string_view text, size_t characters);
bool is_valid_utf8(std::string_view text);
std::string latin1_to_utf8(std::string_view bytes);
std::string utf8_to_latin1(std::string_view text);  // low 8 bits of each character

}  // namespace recomp
