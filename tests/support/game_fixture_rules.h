// The test values of the movement and combat rules' data, laid down by GameTest::put_rules_data()
// (game_fixture_rules.cpp): the one place that pairs the rules' codes with their blocks and values.
#pragma once

#include <cstdint>

namespace recomp::test::rules_data {

// The diagonal step check's side pairs (0x4305d0, index d - 4), with the direction steps of game_fixture_map.h:
// 4 (x - 1, y + 1) -> (0, 1), 5 (x - 1, y - 1) -> (0, 3), 6 (x + 1, y - 1) -> (2, 3), 7 (x + 1, y + 1) -> (2, 1).
inline constexpr uint32_t kDiagonalSidesTable = 0x4305d0;
inline constexpr uint32_t kSidesBlock01 = 0x43041d, kSidesBlock03 = 0x43045e, kSidesBlock21 = 0x43049f,
                          kSidesBlock23 = 0x4304dd;

// The compass ring of the map's direction codes, clockwise from west: 0 W, 5 NW, 3 N, 6 NE, 2 E, 7 SE, 1 S, 4 SW.
// logic_table_512 gives 512 x a code's place on the ring; logic_byte_switch_a the next code on the ring,
// logic_byte_switch_b the one before.
inline constexpr uint32_t kRing[8] = {0, 5, 3, 6, 2, 7, 1, 4};
inline constexpr uint32_t kAngleTable = 0x46a73c, kSwitchATable = 0x46a974, kSwitchBTable = 0x46a9e4;
inline constexpr uint32_t kAngleOfCode[8] = {0, 3072, 2048, 1024, 3584, 512, 1536, 2560};
inline constexpr uint32_t kSwitchAOfCode[8] = {5, 4, 7, 6, 0, 3, 2, 1};
inline constexpr uint32_t kSwitchBOfCode[8] = {4, 7, 6, 5, 1, 0, 3, 2};

// The point geometry's doubles: Z 0.0, the steep bound S 2.0, the flat bound F 0.5, U 1.0 and N -1.0.
inline constexpr uint32_t kZero = 0x4b15d0, kSteep = 0x4b15d8, kFlat = 0x4b15e0, kUnit = 0x4b15f8,
                          kNegative = 0x4b1600;
inline constexpr double kSteepValue = 2.0, kFlatValue = 0.5;
// The line of fire's band of height change per cell: -2000.0 to 2000.0.
inline constexpr uint32_t kSlopeUpper = 0x4b15e8, kSlopeLower = 0x4b15f0;
inline constexpr double kSlopeLimit = 2000.0;

// logic_entity_turn's kinds: 0 clears the stats, 1 replaces, 2 tests the source, 3 does nothing, 4 grows,
// 5 refills and spawns; its spawn offset sets: direction d takes set d.
inline constexpr uint32_t kEntityTurnTable = 0x46f7a0, kSpawnOffsetTable = 0x46f7b8;
inline constexpr uint32_t kTurnReplace = 1, kTurnGrow = 4, kTurnSourceTest = 2, kTurnRefillSpawn = 5,
                          kTurnClearStats = 0, kTurnNone = 3;

// The action target scan by entry index (byte table 0x4303a8, 48 entries, into the address table 0x43037c,
// 11 entries): index i takes scan i mod 4 (0 free cells, 1 cells, 2 entities, 3 enemies), but 45 takes the
// enemies' scan and 44 an exit that is no scan.
inline constexpr uint32_t kScanIndexTable = 0x4303a8, kScanBlockTable = 0x43037c;
inline constexpr uint32_t kScanBlock[4] = {0x42fff9, 0x430077, 0x4300e4, 0x430178};
inline constexpr uint32_t kScanExitBlock = 0x4301f0;
inline constexpr uint32_t scan_of_entry(uint32_t i) { return i == 45 ? 3 : i == 44 ? 4 : i % 4; }

// The effect area's patterns by kind (byte table 0x46b420, 48 entries, into the address table 0x46b3b0): kind k
// below 13 takes pattern k (A to M), kind 0x24 pattern A, every other kind the default block.
inline constexpr uint32_t kPatternIndexTable = 0x46b420, kPatternBlockTable = 0x46b3b0;
inline constexpr uint32_t kPatternBlock[14] = {0x46aa66, 0x46abc0, 0x46abd5, 0x46accd, 0x46ad9f,
                                               0x46adf8, 0x46ae0b, 0x46aebd, 0x46aed2, 0x46af38,
                                               0x46b0c3, 0x46b0d8, 0x46b1c7, 0x46ab9a};
enum AreaKind : uint32_t { kPatternA, kPatternB, kPatternC, kPatternD, kPatternE, kPatternF, kPatternG,
                           kPatternH, kPatternI, kPatternJ, kPatternK, kPatternL, kPatternM, kNoPattern };
inline constexpr uint32_t kAreaDamageKind = 0x24;

}  // namespace recomp::test::rules_data
