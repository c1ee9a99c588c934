// Number formats of the runtime's messages and trace lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace recomp {

std::string hex(uint64_t v);    // lower-case digits, no prefix, no padding: "1a"
std::string hex0x(uint64_t v);  // "0x1a"
std::string hex8(uint32_t v);   // "0x004494c0": 0x and exactly eight digits

// A count and its noun, the noun with an "s" unless the count is one: "1 file", "0 files", "7 files".
std::string count_text(uint64_t n, std::string_view noun);

}  // namespace recomp
