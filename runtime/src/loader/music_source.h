// One source of the CD music files: the start of their paths, and the guest word that chooses it.
#pragma once

#include <cstdint>
#include <string>

namespace recomp {

struct MusicSource {
    std::string prefix;
    uint32_t guest_address = 0;
    uint32_t expected = 0;
};

}  // namespace recomp
