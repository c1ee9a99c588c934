// The test values of the game data that the second group of event presenters reads: their sample names and the
// object slide's direction table. This file and game_fixture_presenters.cpp are the one place that knows them.
#pragma once

#include <cstdint>
#include <string>

#include "cpu/context.h"

namespace recomp::test::presenters_data {

// The sample name texts, each laid down as "w" and its address's hex digits.
inline constexpr uint32_t kSlideSample = 0x4c1514, kFallSample = 0x4c1378, kRemovalSample = 0x4c1218,
                          kSinkSample = 0x4c1544, kBlastSample = 0x4c1578, kLoopSample = 0x4c15e4,
                          kSinkingObjectSample = 0x4c159c;

// The object slide's direction table: 0 row forward (y + 1), 1 row back, 2 column back (x - 1), 3 column forward.
inline constexpr uint32_t kSlideDirections = 0x414540;

// Lays down every text and table above.
void put_presenters_data(CpuContext& ctx);

}  // namespace recomp::test::presenters_data
