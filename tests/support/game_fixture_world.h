// The test values of the entity table's data, laid down by GameTest::put_entity_data() (game_fixture_world.cpp).
#pragma once

#include <cstdint>

#include "support/game_fixture_shared_texts.h"

namespace recomp::test::world_data {

// The game's shared empty string, and the entity table's block tag "entity table".
inline constexpr uint32_t kEmptyString = 0x4fa524, kEntityTableTag = 0x4ccbcc;
// The report format and the source-file texts of the entity table and the entity statistics.
// The name format of the store's generated records: "Unit %d".
inline constexpr uint32_t kStoreNameFormat = 0x4ccc8c;
inline constexpr uint32_t kReportFormat = shared_texts::kReportFormat, kEntityTableSource = 0x4ccb94, kEntityStatsSource = 0x4ccb08;
// The three floats of the experience gains: the rating of a gain of 1 by a very experienced entity, the factor of
// its other gains, and the bound that an experience value stays below.
inline constexpr uint32_t kRatingSingleValue = 0x4b1638, kRatingFactorHigh = 0x4b163c, kExperienceCap = 0x4b1640;
inline constexpr float kRatingSingle = 0.5f, kRatingFactor = 0.5f, kExperienceCapValue = 144.0f;

// The data-file check's texts (the game's lie 8 bytes apart): the directory parts "obj\\" (kind a) and
// "anm\\" (kind b), both name formats "%s%s", and the name of the file of entry n (1..134) "f<n>".
inline constexpr uint32_t kDirectoryPartA = 0x4c0adc, kDirectoryPartB = 0x4c0af0, kNameFormatA = 0x4c0ad0,
                          kNameFormatB = 0x4c0ae4;

}  // namespace recomp::test::world_data
