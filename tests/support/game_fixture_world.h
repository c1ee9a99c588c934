// The test values of the entity table's data, laid down by GameTest::put_entity_data() (game_fixture_world.cpp).
#pragma once

#include <cstdint>

namespace recomp::test::world_data {

// The game's shared empty string, and the entity table's block tag "entity table".
inline constexpr uint32_t kEmptyString = 0x4fa524, kEntityTableTag = 0x4ccbcc;
// The report format and the source-file texts of the entity table and the entity statistics.
// The name format of the store's generated records: "Unit %d".
inline constexpr uint32_t kStoreNameFormat = 0x4ccc8c;
inline constexpr uint32_t kReportFormat = 0x4bfb5c, kEntityTableSource = 0x4ccb94, kEntityStatsSource = 0x4ccb08;

}  // namespace recomp::test::world_data
