// The test values of the map's data, laid down by GameTest::put_map_data() (game_fixture_map.cpp).
#pragma once

#include <cstdint>

#include "support/game_fixture_shared_texts.h"

namespace recomp::test::map_data {

// The direction table (0x430a20) jumps to eight blocks in step order: direction i takes step i + 1, that is
// 0 (x - 1, y), 1 (x, y + 1), 2 (x + 1, y), 3 (x, y - 1), 4 (x - 1, y + 1), 5 (x - 1, y - 1), 6 (x + 1, y - 1),
// 7 (x + 1, y + 1).
inline constexpr uint32_t kDirectionTable = 0x430a20, kDirectionBlocks = 0x430900;
inline constexpr int kDirectionStep[8][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}};

// The model names: the cell objects' and the block tag, link A's by kind 0..3 (table 0x42fa5c: kinds 0 and 1
// to their own blocks, kinds 2 and 3 to the third) and above, states 2 and 3, link B kinds 1 and 2, and the
// object models of kinds 80..89 (table 0x432000 in block order).
inline constexpr uint32_t kCellModelName = 0x4c2cd4, kBlockTag = 0x4c2ca8;
inline constexpr uint32_t kLinkAKindTable = 0x42fa5c;
inline constexpr uint32_t kLinkAName[4] = {shared_texts::kLinkAModel, 0x4c2cfc, 0x4c2cf0, 0x4c2cf0};
inline constexpr uint32_t kLinkAHighName = 0x4c2cf0, kStateBName = 0x4c2d08, kStateCName = 0x4c2d14,
                          kLinkBName1 = 0x4c2d20, kLinkBName2 = 0x4c2d2c;
inline constexpr uint32_t kObjectModelTable = 0x432000;
inline constexpr uint32_t kObjectModelName[10] = {0x4c2e58, 0x4c2e4c, 0x4c2e40, 0x4c2e34, 0x4c2e28,
                                                  0x4c2e1c, 0x4c2e10, 0x4c2e04, 0x4c2df8, 0x4c2dec};

// The object set table (0x431cb8, 79 entries, index n - 1) and its 69 case bodies in the order of their addresses.
// The game's data as the synthetic game lays it: set n takes body n for n up to 69, the last body above.
inline constexpr uint32_t kSetTable = 0x431cb8;
inline constexpr uint32_t kSetBodies[69] = {
    0x43143a, 0x431464, 0x431482, 0x4314c4, 0x4314fa, 0x431524, 0x43154e, 0x431560, 0x431572, 0x4315a8,
    0x4315d2, 0x4315f0, 0x43160e, 0x43162c, 0x43164a, 0x431668, 0x431686, 0x4316a4, 0x4316c2, 0x4316e0,
    0x43170a, 0x431734, 0x431752, 0x43177c, 0x43179a, 0x4317b8, 0x4317ca, 0x4317dc, 0x4317fa, 0x431818,
    0x43182a, 0x431848, 0x431866, 0x431878, 0x43188a, 0x4318ab, 0x4318cc, 0x4318f9, 0x43191a, 0x43193b,
    0x43195c, 0x43197d, 0x43199e, 0x4319bf, 0x4319e0, 0x431a01, 0x431a22, 0x431a4f, 0x431a61, 0x431a73,
    0x431a85, 0x431aa3, 0x431ac4, 0x431ae5, 0x431b06, 0x431b27, 0x431b48, 0x431b69, 0x431b8a, 0x431b9c,
    0x431bba, 0x431bdb, 0x431bfc, 0x431c1d, 0x431c3e, 0x431c5f, 0x431c65, 0x431c6b, 0x431c74};
// The table as the object set tests lay it over that, away from the listing's order: set n takes the body listed
// ((n + 29) mod 69) + 1st, counting from 1: set 1 the 31st, set 39 the last, set 40 the first, set 79 the 40th. No
// set takes the body of its own number.
inline constexpr uint32_t set_body_number(uint32_t n) { return (n + 29) % 69 + 1; }

// The random shift's steps (0x46ff04): 0 y + 1, 1 y - 1, 2 x - 1, 3 x + 1; the spreading's (0x470140):
// 0 y - 1, 1 y + 1, 2 x - 1, 3 x + 1 (each in block order).
inline constexpr uint32_t kShiftStepTable = 0x46ff04, kSpreadStepTable = 0x470140;

// The zone size factor 0.3125 and the collision planes' normal scale 1/16384 (a normal of 2.14 fixed point).
inline constexpr uint32_t kZoneFactor = 0x4b13d8, kPlaneScale = shared_texts::kPlaneScale;
inline constexpr double kZoneFactorValue = 0.3125;

// The text-page file's stem "cells" (its reader adds ".txt"), the shared empty string, the report format and the
// source-file texts.
inline constexpr uint32_t kTextPageFile = 0x4c2f14, kEmptyString = 0x4fa524, kReportFormat = shared_texts::kReportFormat,
                          kMapSource = 0x4c2c70, kCellTextSource = 0x4c2ed8, kRulesSource = 0x4cc59c;

}  // namespace recomp::test::map_data
