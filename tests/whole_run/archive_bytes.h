// The little-endian words and counted texts of the framework's archives, as the synthetic game writes them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace whole_run::archive_bytes {

inline void u16(std::vector<uint8_t>& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
inline void u32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
inline void text(std::vector<uint8_t>& b, std::string_view t) {
    u32(b, static_cast<uint32_t>(t.size()));
    b.insert(b.end(), t.begin(), t.end());
}

}  // namespace whole_run::archive_bytes
