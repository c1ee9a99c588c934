// Raising and lowering a cell.
#include <gtest/gtest.h>

#include "support/presenter_fixture.h"

namespace recomp::test {
namespace {

// Toggles one cell between raised and lowered and checks the map bytes, the object on the cell,
// the turn of the record that stands there and the order of the calls. The low bit of the state at
// offset 11 picks the direction: even rises, odd sinks. The last two arguments choose the
// viewpoint: -1 for none, -2 to turn at once without frames, otherwise a cell whose entity the
// camera looks from.
constexpr uint32_t kEventL = 0x410a20;

class CellRaise : public PresenterTest {
protected:
    CellRaise() {
        write8(ctx, 0x509e32, 2);  // the player's side
        record = add_table_b(3200 * 3, 3200 * 4, 3200);
    }
    uint32_t raise(int32_t vx, int32_t vy) {
        return call_cdecl(kEventL, {3, 4, static_cast<uint32_t>(vx), static_cast<uint32_t>(vy)});
    }
    // The turn fields are signed 16-bit words, so -1000 needs the cast to compare.
    int16_t word(uint32_t field) const { return static_cast<int16_t>(read16(ctx, record + field)); }
    uint32_t record = 0;
};

TEST_F(CellRaise, TwoCallsRaiseThenLowerWithTheTurnAndTheSideRule) {
    write32(ctx, cell(3, 4) + 1, 800);
    write32(ctx, object(4 * 8 + 3) + 24, 100);
    // The cell goes to 800 + 3200 = 4000 and the object to 100 + 4000 = 4100. The way down is no
    // mirror of this: both are set to 0, so the 800 and the 100 are gone.
    ASSERT_EQ(raise(-1, -1), 1u);
    EXPECT_EQ(read8(ctx, cell(3, 4) + 11), 1);
    EXPECT_EQ(read8(ctx, cell(3, 4) + 13), 2);
    EXPECT_EQ(read_i32(ctx, cell(3, 4) + 1), 4000);
    EXPECT_EQ(read_i32(ctx, object(4 * 8 + 3) + 24), 4100) << "the object rises by the new height";
    EXPECT_EQ(word(42), 1000);
    EXPECT_EQ(word(48), -1000);
    EXPECT_EQ(frames(), 10u);
    EXPECT_EQ(count("camera_get"), 0u);
    EXPECT_EQ(count("camera_move_to"), 0u);
    EXPECT_EQ(names_without({"run_frame", "map_cell_at", "table_d_get", "table_b_find_near", "data_path_fmt"}),
              (std::vector<std::string>{"sample_load", "sample_play", "sample_free", "entity_rule_b"}))
        << "a rising cell runs the side rule after the turn";
    EXPECT_EQ(calls_named("sample_play")[0].args[1], 1u) << "looping";
    EXPECT_EQ(calls_named("sample_load")[0].args[4], 67u);
    EXPECT_EQ(calls_named("sample_load")[0].text, "d8/" + action2_data::sample_name(0x4c130c));
    EXPECT_EQ(calls_named("entity_rule_b")[0].args[0], 2u);

    calls().clear();
    ASSERT_EQ(raise(-1, -1), 1u);
    EXPECT_EQ(read8(ctx, cell(3, 4) + 11), 0);
    EXPECT_EQ(read8(ctx, cell(3, 4) + 13), 1);
    EXPECT_EQ(read_i32(ctx, cell(3, 4) + 1), 0) << "lowering sets 0, not the height before the raise";
    EXPECT_EQ(read_i32(ctx, object(4 * 8 + 3) + 24), 0);
    EXPECT_EQ(word(42), 0);
    EXPECT_EQ(word(48), 0);
    EXPECT_EQ(names_without({"run_frame", "map_cell_at", "table_d_get", "table_b_find_near", "data_path_fmt"}),
              (std::vector<std::string>{"entity_rule_b", "sample_load", "sample_play", "sample_free"}))
        << "a sinking cell runs the side rule before the sample";
}

TEST_F(CellRaise, AnOddStateSinksFirst) {
    write8(ctx, cell(3, 4) + 11, 5);
    write32(ctx, cell(3, 4) + 1, 9600);
    // 5 is odd, so the cell sinks and the state becomes 4: it steps by one and is not forced to 0.
    ASSERT_EQ(raise(-1, -1), 1u);
    EXPECT_EQ(read8(ctx, cell(3, 4) + 11), 4);
    EXPECT_EQ(read_i32(ctx, cell(3, 4) + 1), 0);
}

TEST_F(CellRaise, ViewpointMinusTwoSavesTheCameraAndTurnsWithoutFrames) {
    // The 77 is not taken as a cell, which would fail as a missing viewpoint cell does. The record
    // goes straight to its final turn.
    ASSERT_EQ(raise(-2, 77), 1u);
    EXPECT_EQ(count("camera_get"), 1u);
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(count("camera_move_to"), 0u);
    EXPECT_EQ(word(42), 1000);
    EXPECT_EQ(word(48), -1000);
}

TEST_F(CellRaise, AViewpointEntityFliesTheCameraToTheRecordAndBack) {
    set_type(9, 0, 0, 1, 10);
    // The eye is the entity's cell, (1, 1) times 3200, and the look-at point is the record at (3,
    // 4) times 3200, both at height 4800.
    place_entity(5, 1, 1, 9, 2);
    ASSERT_EQ(raise(1, 1), 1u);
    ASSERT_EQ(count("camera_move_to"), 2u);
    int32_t z = 3200 + 1600;  // the record's z and the entity's lift
    EXPECT_EQ(six("camera_move_to", 0), (std::array<int32_t, 6>{3200, 3200, z, 9600, 12800, z}));
    EXPECT_EQ(six("camera_move_to", 1), camera);
}

TEST_F(CellRaise, AViewpointCellWithoutAnEntityMovesNoCamera) {
    ASSERT_EQ(raise(1, 1), 1u);
    EXPECT_EQ(count("camera_get"), 1u);
    EXPECT_EQ(count("camera_move_to"), 0u);
    EXPECT_EQ(frames(), 10u);
}

TEST_F(CellRaise, WithoutARecordTheCellStillChangesAndARisingCellRunsTheRule) {
    // With the table empty the first search fails and a second one follows, with 30000 as its
    // sixth argument so that height hardly counts. Without a record there is no sample and no
    // turn, only the change of the cell.
    table_b_count = 0;
    ASSERT_EQ(raise(-1, -1), 1u);
    EXPECT_EQ(read8(ctx, cell(3, 4) + 11), 1);
    EXPECT_EQ(count("table_b_find_near"), 2u);
    EXPECT_EQ(calls_named("table_b_find_near")[1].args[5], 30000u) << "the second search stands on x and y";
    EXPECT_EQ(count("sample_load"), 0u);
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(count("entity_rule_b"), 1u);
    calls().clear();
    ASSERT_EQ(raise(-1, -1), 1u);
    EXPECT_EQ(count("entity_rule_b"), 0u) << "a sinking cell without a record runs no rule";
}

TEST_F(CellRaise, AMarkedCellAsksForItsTableEMark) {
    write8(ctx, cell(3, 4) + 16, 1);
    // Offset 15 is the index handed to table_e_mark. Offsets 14 and 16 are set to 0 and 0xFF even
    // though the mark fails.
    write8(ctx, cell(3, 4) + 15, 12);
    write8(ctx, cell(3, 4) + 14, 7);
    plan(0x406960).result = 0;
    ASSERT_EQ(raise(-1, -1), 1u) << "a failed mark is reported and the presenter goes on";
    EXPECT_EQ(calls_named("table_e_mark")[0].args[0], 12u);
    EXPECT_EQ(count("report"), 1u);
    EXPECT_EQ(read8(ctx, cell(3, 4) + 14), 0);
    EXPECT_EQ(read8(ctx, cell(3, 4) + 16), 0xFF);
}

TEST_F(CellRaise, FailuresReturnZero) {
    EXPECT_EQ(call_cdecl(kEventL, {30, 4, 0xFFFFFFFFu, 0xFFFFFFFFu}), 0u);
    EXPECT_EQ(count("report"), 1u);
    EXPECT_EQ(call_cdecl(kEventL, {3, 4, 30, 1}), 0u) << "a missing viewpoint cell";
    EXPECT_EQ(read8(ctx, cell(3, 4) + 11), 0) << "nothing changed yet";
    // The viewpoint is checked before the cell changes and the sample is played after it, so of
    // these three failures only this one leaves a changed cell.
    plan(0x417710).result = 0;
    EXPECT_EQ(raise(-1, -1), 0u);
    EXPECT_EQ(read8(ctx, cell(3, 4) + 11), 1) << "the change stays";
    EXPECT_EQ(count("sample_free"), 0u) << "the loaded sample stays loaded";
    EXPECT_EQ(frames(), 0u);
}

}  // namespace
}  // namespace recomp::test
