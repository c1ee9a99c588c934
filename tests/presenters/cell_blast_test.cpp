// The cell blast presenter.
#include <gtest/gtest.h>

#include "support/event_presenter_fixture.h"

namespace recomp::test {
namespace {

// Runs the cell blast presenter against recorded calls and a scripted camera, map and effect
// count. A blast gathers the neighbours that lie on the map and then the cell itself, removes the
// entities it finds there, moves the view and runs frames until the effects are over. The third
// argument marks the first cell of a series, which changes how the camera gets there.
constexpr uint32_t kBlast = 0x4157b0;

class CellBlast : public EventPresenterTest {
protected:
    CellBlast() {
        stand_in<0x423c20>("spawn_event_effect_k31", 2);
        // Adds one to the word its first argument points to, so an adjusted eye shows up as x 101
        // instead of 100.
        stand_in<0x453510>("mission_view_adjust_position", 6).effect = [](CpuContext& c) {
            write32(c, arg(c, 0), read32(c, arg(c, 0)) + 1);
            return 1u;
        };
        // The first three numbers are the eye and the last three its target. An eye height of 5000
        // is low enough to be raised.
        camera = {100, 200, 5000, 0, 0, 0};
    }
    uint32_t blast(uint32_t x, uint32_t y, uint32_t first) { return call_cdecl(kBlast, {x, y, first}); }
};

TEST_F(CellBlast, ACornerCellGathersItsThreeNeighbours) {
    place_entity(1, 1, 0, 0, 1);
    place_entity(2, 1, 1, 0, 1);
    place_entity(3, 0, 1, 0, 1);
    place_entity(4, 0, 0, 0, 1);
    EXPECT_EQ(blast(0, 0, 0), 1u);
    EXPECT_EQ(count("spawn_effect_b"), 4u);
    EXPECT_EQ(count("entity_remove_at_cell"), 4u);
    EXPECT_EQ(count("report"), 0u);  // the directions off the map are skipped quietly
    // Directions 2, 3, 4 lie on the map, in that order, then the cell itself.
    EXPECT_EQ(calls_named("spawn_effect_b").at(0).args, (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(calls_named("spawn_effect_b").at(3).args, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(calls_named("mission_view_focus_unit").at(0).args, (std::vector<uint32_t>{1, 0, 9, 7, 1, 1}));
    EXPECT_EQ(calls_named("table_a_set_active").at(0).args, (std::vector<uint32_t>{2, 5}));
    EXPECT_EQ(calls_named("spawn_effect_a").at(0).args, (std::vector<uint32_t>{1, 0, 1, 0, 1}));
    EXPECT_EQ(calls_named("spawn_event_effect_k31").at(0).args, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(calls_named("sample_load").at(0).text, "d8/w4c1578");
    EXPECT_EQ(calls_named("sample_load").at(0).args[4], 84u);
    EXPECT_EQ(busy_slots(), 0u);
}

TEST_F(CellBlast, AShelteredCellKeepsItsEntity) {
    place_entity(1, 3, 3, 0, 1);
    place_entity(2, 4, 3, 0, 1);
    // The value 3 in byte 16 of the cell shelters what stands there: of the two entities only the
    // one on (3, 3) is removed.
    write8(ctx, cell(4, 3) + 16, 3);
    EXPECT_EQ(blast(3, 3, 0), 1u);
    EXPECT_EQ(count("entity_remove_at_cell"), 1u);
    EXPECT_EQ(calls_named("entity_remove_at_cell").at(0).args, (std::vector<uint32_t>{3, 3}));
    EXPECT_EQ(count("spawn_effect_a"), 1u);
    EXPECT_NE(read8(ctx, entity(2) + 22), 0u);
}

// A low camera is raised to 12800 for the glide to the object; the first cell also has its eye adjusted.
TEST_F(CellBlast, ALowCameraIsRaisedForTheGlide) {
    struct Case {
        int32_t eye_z;
        uint32_t first;
        std::array<int32_t, 6> glide;
    };
    // The target (9600, 9600, 0) is the object of cell (3, 3). Height 5000 becomes 12800, while
    // 20000 is already higher and stays.
    for (Case c : {Case{5000, 0, {100, 200, 12800, 9600, 9600, 0}}, Case{20000, 0, {100, 200, 20000, 9600, 9600, 0}},
                   Case{5000, 1, {101, 200, 12800, 9600, 9600, 0}}}) {
        calls().clear();
        camera = {100, 200, c.eye_z, 0, 0, 0};
        EXPECT_EQ(blast(3, 3, c.first), 1u);
        EXPECT_EQ(six("camera_move_to", 0), c.glide);
        // The flag doubles as the expected count: one adjustment for a first cell, none otherwise.
        EXPECT_EQ(count("mission_view_adjust_position"), c.first);
        EXPECT_EQ(frames(), 1u);
    }
}

TEST_F(CellBlast, TheFirstCellGlidesToTheObjectEvenWithEntities) {
    place_entity(1, 3, 3, 0, 1);
    // The effect count reads 1, 1 and then 0, so the wait lasts three frames and ends with the one
    // that leaves zero.
    effect_script = {1, 1, 0};
    EXPECT_EQ(blast(3, 3, 1), 1u);
    EXPECT_EQ(count("mission_view_focus_unit"), 0u);
    EXPECT_EQ(count("camera_move_to"), 1u);
    EXPECT_EQ(frames(), 3u);
}

TEST_F(CellBlast, FailuresReleaseTheSample) {
    plan(0x423c20).result = 0;
    EXPECT_EQ(blast(3, 3, 0), 0u);
    EXPECT_EQ(frames(), 0u);
    // Column 9 is off the map. Both this failure and the failed spawn above must give their sample
    // back, hence the two frees.
    EXPECT_EQ(blast(9, 3, 0), 0u);
    EXPECT_EQ(busy_slots(), 0u);
    EXPECT_EQ(count("sample_free"), 2u);
}

}  // namespace
}  // namespace recomp::test
