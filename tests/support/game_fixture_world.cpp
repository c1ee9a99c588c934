#include "support/game_fixture.h"
#include "support/game_fixture_world.h"

namespace recomp::test {

void GameTest::put_entity_data() {
    put_text(world_data::kEmptyString, "");
    put_text(world_data::kEntityTableTag, "entity table");
    put_text(world_data::kStoreNameFormat, "Unit %d");
    put_text(world_data::kReportFormat, "%s %s %d %s");
    put_text(world_data::kEntityTableSource, "entities.c");
    put_text(world_data::kEntityStatsSource, "entity_stats.c");
}

}  // namespace recomp::test
