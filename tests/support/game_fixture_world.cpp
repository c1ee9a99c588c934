/*
 * Writes the texts and floats that the entity table, its statistics and the data-file check read
 * at fixed guest addresses, so that the code under test meets values the tests know.
 */
#include "support/game_fixture.h"
#include "support/game_fixture_world.h"

#include <string>

#include "sporewake/world/data_files.h"

namespace recomp::test {

void GameTest::put_entity_data() {
    put_text(world_data::kEmptyString, "");
    put_text(world_data::kEntityTableTag, "entity table");
    put_text(world_data::kStoreNameFormat, "Unit %d");
    put_text(world_data::kReportFormat, shared_texts::kReportFormatText);
    put_text(world_data::kEntityTableSource, "entities.c");
    put_text(world_data::kEntityStatsSource, "entity_stats.c");
    write_f32(ctx, world_data::kRatingSingleValue, world_data::kRatingSingle);
    write_f32(ctx, world_data::kRatingFactorHigh, world_data::kRatingFactor);
    write_f32(ctx, world_data::kExperienceCap, world_data::kExperienceCapValue);
}

void GameTest::put_data_file_texts() {
    put_text(world_data::kDirectoryPartA, "obj\\");
    put_text(world_data::kDirectoryPartB, "anm\\");
    put_text(world_data::kNameFormatA, "%s%s");
    put_text(world_data::kNameFormatB, "%s%s");
    // The index counts from 0 and the names from 1: entry 0 is named "f1", entry 1 "f2". Distinct
    // names let a test tell from a path which entry it came from.
    for (size_t i = 0; i < sporewake::kDataFiles.size(); ++i)
        put_text(sporewake::kDataFiles[i].name, "f" + std::to_string(i + 1));
}

}  // namespace recomp::test
