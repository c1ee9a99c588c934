// Number formats of the runtime's messages and trace lines.
#pragma once

#include <cstdint>
#include <string>

namespace recomp {

std::string hex(uint64_t v);    // lower-case digits, no prefix, no padding: "1a"
std::string hex0x(uint64_t v);  // "0x1a"
std::string hex8(uint32_t v);   // "0x004494c0": 0x and exactly eight digits

}  // namespace recomp
