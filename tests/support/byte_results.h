// What a routine with a byte result leaves in eax, for the doubles that stand in for one: the byte in AL and, in
// the upper bytes, what the code before the call left there. Those bytes are not part of the value: a caller
// that takes the whole word sees another number, as it would behind the game's own routine.
#pragma once

#include <cstdint>

namespace recomp::test {

inline constexpr uint32_t kLeftoverUpperBytes = 0xABCDEF00u;
inline constexpr uint32_t al_result(uint8_t value) { return kLeftoverUpperBytes | value; }

}  // namespace recomp::test
