// SHA-256 of a whole buffer, and hexadecimal text of bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace recomp {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest sha256(std::span<const uint8_t> bytes);
// Appends two lower-case hexadecimal digits per byte.
void append_hex(std::span<const uint8_t> bytes, std::string& text);
std::string sha256_hex(std::span<const uint8_t> bytes);

}  // namespace recomp
