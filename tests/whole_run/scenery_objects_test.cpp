// A mission whose file holds scenery objects: loaded with the mission, they stand in world table B as the file
// stored them, a model of no code kept as stored and a coded one found again by its code, and the mission screen
// draws them among the units.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "whole_run/synthetic_scenery_mission.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// Table B: its count, the word holding its records' address, a record's size and fields.
constexpr const char* kTableBCount = "4fa7b4";
constexpr uint32_t kTableBRecordSize = 66;
constexpr uint32_t kModel = 0x08, kX = 0x10, kY = 0x14, kZ = 0x18, kAngles = 0x20, kCode = 0x40;
// table_b_model_from_code: the load asks it for every record's model.
constexpr uint32_t kModelFromCode = 0x407540;

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | uint32_t(b.at(at + 3)) << 24;
}

TEST_F(WholeRun, TheSceneryObjectsOfTheMissionFileStandOnTheMapWhenTheMissionIsLoaded) {
    const std::vector<SyntheticScenery>& scenery = synthetic_scenery(kSceneryMission);
    ASSERT_FALSE(scenery.empty());
    const uint32_t stored = static_cast<uint32_t>(scenery.size());
    // The handle of the coded object's model: its place in the resource database.
    const std::vector<std::string>& models = synthetic_model_names();
    const uint32_t coded_model = static_cast<uint32_t>(
        std::find(models.begin(), models.end(), kCodedSceneryModel) - models.begin());
    ASSERT_LT(coded_model, models.size());
    RunResult r = run(" profile " + road_to_mission(kSceneryMission) + expect_word(kTableBCount, stored) +
                          " dump:scenery,@4fa80c," + hex_text(kTableBRecordSize * stored) +
                          " shot:scenery hits:400000 quit",
                      "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_clean_road(r);
    EXPECT_EQ(r.status, 0);

    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kModelFromCode], stored) << "the load did not look at every scenery object's model";

    std::ifstream in(out_folder() + "/scenery.bin", std::ios::binary);
    const std::vector<uint8_t> records{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(records.size(), kTableBRecordSize * stored);
    for (uint32_t i = 0; i < stored; ++i) {
        SCOPED_TRACE("scenery object " + std::to_string(i));
        const SyntheticScenery& s = scenery[i];
        const size_t r0 = kTableBRecordSize * i;
        if (s.code[0] == 0xff) {
            EXPECT_EQ(le32(records, r0 + kModel), s.model) << "a model of no code keeps its stored handle";
        } else {
            EXPECT_EQ(le32(records, r0 + kModel), coded_model) << "the load did not find the model by its code";
        }
        EXPECT_EQ(le32(records, r0 + kX), static_cast<uint32_t>(s.x));
        EXPECT_EQ(le32(records, r0 + kY), static_cast<uint32_t>(s.y));
        EXPECT_EQ(le32(records, r0 + kZ), static_cast<uint32_t>(s.z));
        for (uint32_t a = 0; a < 3; ++a)
            EXPECT_EQ(records[r0 + kAngles + 2 * a] | records[r0 + kAngles + 2 * a + 1] << 8, s.angles[a]);
        EXPECT_EQ(records[r0 + kCode], s.code[0]);
        EXPECT_EQ(records[r0 + kCode + 1], s.code[1]);
    }
    expect_reference_picture(out_folder() + "/scenery.png", "scenery_objects.png");
}

}  // namespace
}  // namespace whole_run
