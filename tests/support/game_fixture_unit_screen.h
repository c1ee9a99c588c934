// Fixture for the unit screen's translations, with the test values of its data: the mission-name switch's case
// table and the mission-name texts.
#pragma once

#include <cstdint>
#include <string>

#include "support/game_fixture.h"

namespace recomp::test {

namespace unit_at {
// The mission-name switch: its case table (entry code - 51), the exit and the case blocks (case n, 1 to 77).
inline constexpr uint32_t text_cases = 0x45c538, text_exit = 0x45c52d;
uint32_t text_case_block(uint32_t n);
// The mission-name texts: the three shared ones and the 74 slots 8 bytes apart (slot 0 the highest).
inline constexpr uint32_t shared_text1 = 0x4c4280, shared_text19 = 0x4c0470, shared_text38 = 0x4c4288;
inline constexpr uint32_t name_slot(uint32_t k) { return 0x4cadbc - 8 * k; }
}  // namespace unit_at

class UnitScreenTest : public GameTest {
protected:
    UnitScreenTest() = default;

    // The case table in the game's order as our test value: codes 51 to 127 name the cases 1 to 77 in turn,
    // codes 128 and 129 the exit. The shared texts read "alpha", "bravo" and "charlie"; slot k reads "m" and k.
    void put_mission_names();
    static std::string slot_text(uint32_t k) { return "m" + std::to_string(k); }
};

}  // namespace recomp::test
