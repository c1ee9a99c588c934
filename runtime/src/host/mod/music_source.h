// One source of CD-music files: the path prefix, and the guest word that chooses it.
#pragma once

#include <cstdint>
#include <string>

namespace recomp {

struct MusicSource {
    std::string prefix;          // "music/Track": folder under the game folder, then the file-name stem
    uint32_t guest_address = 0;  // 0: the fallback source
    uint32_t expected = 0;       // the value of the guest word there that chooses this source
};

}  // namespace recomp
