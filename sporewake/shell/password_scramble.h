// The byte-by-byte scramble with which the saved games keep the groups' 25-byte password fields. It is its own
// inverse: applying it twice gives the field back. The saved-game code and the password screen share it.
#pragma once

#include <cstdint>

#include "cpu/memory.h"

namespace sporewake {

inline constexpr uint32_t kPasswordFieldSize = 25;

// Scrambles (or unscrambles) `size` bytes at `field` in place.
inline void password_scramble(recomp::CpuContext& ctx, uint32_t field, uint32_t size = kPasswordFieldSize) {
    for (uint32_t i = 0; i < size; ++i)
        recomp::write8(ctx, field + i, static_cast<uint8_t>(recomp::read8(ctx, field + i) ^ (0x5A + 7 * i)));
}

}  // namespace sporewake
