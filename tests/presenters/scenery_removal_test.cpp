// The scenery removal presenter.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/event_presenter_fixture.h"

namespace recomp::test {
namespace {

// Checks the presenter that may remove the scenery of a cell and put an entity in its place. A
// random draw decides whether anything happens; then the cell and its placed object are looked up,
// a sample is loaded and a table B record near the object is searched for. Once the record is
// found the camera may fly there, the record is removed, the cell is cleared and the entity
// created, and frames run until the effects end. The fixture prepares cell (3, 3) and lets each
// test choose the draw.
constexpr uint32_t kRemoval = 0x4147d0;

class SceneryRemoval : public EventPresenterTest {
protected:
    SceneryRemoval() {
        stand_in<0x463870>("random_int_b", 4).effect = [this](CpuContext&) { return draw; };
        stand_in<0x42f410>("map_cell_object_update", 4);
        stand_in<0x406c30>("table_b_remove", 1);
        stand_in<0x42b3b0>("spawn_event_effect_k68", 3);
        // The highest draw that still goes ahead; 3 already stops the presenter.
        draw = 2;
        // Both values are nonzero so that a cleared cell can be told from an untouched one.
        write8(ctx, cell(3, 3) + 11, 6);
        put32(cell(3, 3) + 1, 640);
    }
    uint32_t remove(uint32_t type = 50) { return call_cdecl(kRemoval, {3, 3, type}); }
};

TEST_F(SceneryRemoval, ADrawAboveTwoShowsNothing) {
    draw = 3;
    EXPECT_EQ(remove(), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"random_int_b"}));
    EXPECT_EQ(calls_named("random_int_b").at(0).args[1], 15u);
}

TEST_F(SceneryRemoval, TheRecordIsRemovedAndAnEntityTakesTheCell) {
    // Makes the new record number 4, so that the removal is seen to receive the index found and
    // not just 0.
    table_b_count = 4;
    // The search reaches less than 9600 in height above the object at 0: 9599 is the last height
    // found, and the next test shows 9600 missed.
    add_table_b(9600, 9600, 9599);
    effect_script = {2, 1, 0};
    EXPECT_EQ(remove(50), 1u);
    EXPECT_EQ(calls_named("table_b_remove").at(0).args, (std::vector<uint32_t>{4}));
    EXPECT_EQ(calls_named("map_cell_object_update").at(0).args,
              (std::vector<uint32_t>{table_b(4), 1, 0, 1}));
    EXPECT_EQ(read8(ctx, cell(3, 3) + 11), 0u);
    EXPECT_EQ(read32(ctx, cell(3, 3) + 1), 0u);
    std::vector<uint32_t> create = calls_named("entity_rule_c").at(0).args;
    EXPECT_EQ(create[0], 255u);
    EXPECT_EQ(create[1], 50u);
    EXPECT_EQ(create[2], 0x4fa524u);
    // Arguments 5 and 6 are the column and row of the cleared cell, where the new entity goes.
    EXPECT_EQ(create[5], 3u);
    EXPECT_EQ(create[6], 3u);
    EXPECT_EQ(calls_named("entity_rule_b").at(0).args, (std::vector<uint32_t>{0}));
    EXPECT_EQ(calls_named("spawn_event_effect_k68").at(0).args, (std::vector<uint32_t>{9600, 9600, 0}));
    EXPECT_EQ(frames(), 3u);
    EXPECT_EQ(calls_named("sample_load").at(0).text, "d8/w4c1218");
    EXPECT_EQ(calls_named("sample_load").at(0).args[4], 99u);
    EXPECT_EQ(busy_slots(), 0u);
    EXPECT_EQ(read32(ctx, kViewMode), 4u);
}

TEST_F(SceneryRemoval, ARecordNinetySixHundredAboveIsNotFound) {
    add_table_b(9600, 9600, 9600);
    // Finding no record is not a failure: the answer is 1 and the cell keeps its kind. The sample
    // was loaded before the search, so it still has to be released.
    EXPECT_EQ(remove(), 1u);
    EXPECT_EQ(count("table_b_remove"), 0u);
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(count("sample_load"), 1u);
    EXPECT_EQ(busy_slots(), 0u);
    EXPECT_EQ(read8(ctx, cell(3, 3) + 11), 6u);
}

TEST_F(SceneryRemoval, AFailedRemovalAnswersZeroWithTheCellUnchanged) {
    add_table_b(9600, 9600, 0);
    // The removal comes before the cell is cleared and the entity created, so when it fails
    // neither of those may have happened.
    plan(0x406c30).result = 0;
    EXPECT_EQ(remove(), 0u);
    EXPECT_EQ(read8(ctx, cell(3, 3) + 11), 6u);
    EXPECT_EQ(count("entity_rule_c"), 0u);
    EXPECT_EQ(busy_slots(), 0u);
}

TEST_F(SceneryRemoval, TheCameraFliesToTheObjectOnlyWhenItsTargetIsFartherThan14400OnAnAxis) {
    // The object stands at (9600, 9600, 0); the camera's eye stays where it is.
    struct Case {
        int32_t target_x, target_y;
        bool flies;
    } cases[] = {
        {9600, 9600, false},         {9600 - 14400, 9600, false}, {9600 + 14400, 9600 + 14400, false},
        {9600 - 14401, 9600, true},  {9600 + 14401, 9600, true},  {9600, 9600 - 14401, true},
        {9600, 9600 + 14401, true},  {9600 + 20000, 9600 - 20000, true},
    };
    for (const Case& c : cases) {
        calls().clear();
        // Empties the table so that each case finds just the record added on the next line.
        table_b_count = 0;
        add_table_b(9600, 9600, 0);
        camera = {1, 2, 3, c.target_x, c.target_y, 77};
        EXPECT_EQ(remove(), 1u) << c.target_x << "," << c.target_y;
        auto flights = calls_named("camera_move_to");
        ASSERT_EQ(flights.size(), c.flies ? 1u : 0u) << c.target_x << "," << c.target_y;
        if (c.flies) {
            // The eye (1, 2, 3) is passed on unchanged, and the target height is the object's 0,
            // not the camera's 77.
            EXPECT_EQ(flights[0].args, (std::vector<uint32_t>{1, 2, 3, 9600, 9600, 0}));
            std::vector<std::string> order = names_without({});
            // Gives the position of a name's first call in the recorded order, which the two
            // checks below compare.
            auto at = [&](const std::string& n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
            EXPECT_LT(at("camera_move_to"), at("map_cell_object_update")) << "the flight comes before the removal";
            EXPECT_LT(at("camera_get"), at("camera_move_to"));
        }
        // The removal has set this kind to 0; it is put back so that the next case starts from the
        // same cell.
        write8(ctx, cell(3, 3) + 11, 6);
    }
}

TEST_F(SceneryRemoval, AMissingCellOrPlacedObjectIsReportedAndAnswersZero) {
    // A record is in reach, so the failures below can come only from the cell or its placed
    // object.
    add_table_b(9600, 9600, 0);
    // No cell: column 8 lies off the 8 x 8 map.
    EXPECT_EQ(call_cdecl(kRemoval, {8, 3, 50}), 0u);
    // The list of calls ends at the lookup that failed. No sample has been loaded by then, so
    // there is none to release.
    EXPECT_EQ(names(), (std::vector<std::string>{"random_int_b", "map_cell_at", "report 0"}));
    // A cell whose placed object id has no table D record.
    calls().clear();
    write16(ctx, cell(3, 3) + 5, 0xFFFF);
    EXPECT_EQ(remove(), 0u);
    EXPECT_EQ(names(), (std::vector<std::string>{"random_int_b", "map_cell_at", "table_d_get", "report 0"}));
    EXPECT_EQ(read8(ctx, cell(3, 3) + 11), 6u);
    // The cell still has its height of 640 as well as its kind, so a failed lookup changes
    // neither.
    EXPECT_EQ(read32(ctx, cell(3, 3) + 1), 640u);
    EXPECT_EQ(busy_slots(), 0u);
    EXPECT_EQ(frames(), 0u);
}

}  // namespace
}  // namespace recomp::test
