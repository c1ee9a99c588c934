// Thread-local storage of the one guest thread.
#pragma once

#include <cstdint>
#include <vector>

namespace recomp {

// A TLS index is a position in slots; slots are never reused.
struct TlsSlots {
    std::vector<uint32_t> slots;
};

}  // namespace recomp
