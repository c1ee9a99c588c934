// The direct move: the map and the entity change alike with or without the presentation, the start cell's mark,
// the set-off model on arrival, the side's renewal, the placement and the script variables.
#include <gtest/gtest.h>

#include "rules2/rules2_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kDirectMove = 0x46ef50;

// Moves record 4 of side 3 from (1, 2) to (6, 5). The marks start at 60 so that a change to 1
// shows, and no cell has a model. The object byte 0x2a on the arrival cell is what variable D must
// carry afterwards.
class DirectMove : public Rules2Test {
protected:
    DirectMove() {
        make_flat_map(10, 10);
        for (uint32_t y = 0; y < 10; ++y)
            for (uint32_t x = 0; x < 10; ++x) {
                set_byte(x, y, 0, 60);
                set_byte(x, y, 16, 0xff);
            }
        put32(kMissionScriptWord, 0x5c5c);
        e = place_unit(4, 1, 2, 3, 1, 7);
        // This number is the first argument of the call that places the entity at its new
        // position.
        write8(ctx, e + 75, 11);
        write8(ctx, e + 70, 5);
        write8(ctx, e + 80, 9);
        set_byte(6, 5, 11, 0x2a);
    }
    uint32_t move(uint32_t present, uint32_t x1 = 1, uint32_t y1 = 2) {
        return call_cdecl(kDirectMove, {x1, y1, 6, 5, present});
    }
    // The link is a 16-bit record number, and 0xffff means nobody is on the cell.
    uint16_t on(uint32_t x, uint32_t y) const { return read16(ctx, cell(x, y) + 7); }
    uint32_t e = 0;
};

TEST_F(DirectMove, PresentedOrNotTheMapChangesAlike) {
    // Only the low byte of the argument counts and it must be exactly 1: 0x101 presents the move,
    // 2 does not. The rest of the outcome must be the same for all four.
    for (uint32_t present : {1u, 0u, 0x101u, 2u}) {
        // Each round undoes the last move: both halves of the arrival link are emptied, the unit
        // is put back on (1, 2) and the start mark returns to 60.
        set_byte(6, 5, 7, 0xff);
        set_byte(6, 5, 8, 0xff);
        place_unit(4, 1, 2, 3, 1, 7);
        write8(ctx, e + 75, 11);
        write8(ctx, e + 70, 5);
        write8(ctx, e + 80, 9);
        set_byte(1, 2, 0, 60);
        map_log().calls.clear();
        EXPECT_EQ(move(present), 1u);
        EXPECT_EQ(on(1, 2), 0xffff);
        EXPECT_EQ(on(6, 5), 4);
        EXPECT_EQ((std::vector<uint8_t>{read8(ctx, e + 66), read8(ctx, e + 67)}), (std::vector<uint8_t>{6, 5}));
        EXPECT_EQ(byte(1, 2, 0), 1);
        EXPECT_EQ(byte(6, 5, 0), 60) << "the arrival cell's mark stays";
        EXPECT_EQ(calls_to(kPresentEventQFn).size(), (present & 0xff) == 1 ? 1u : 0u) << present;
        EXPECT_EQ(calls_to(kRuleBFn), (std::vector<std::vector<uint32_t>>{{3}}));
        // Positions are cell numbers times 3200, here 19200 and 16000.
        EXPECT_EQ(calls_to(kTableAApplyPositionFn), (std::vector<std::vector<uint32_t>>{{11, 6 * 3200, 5 * 3200, 160}}));
        EXPECT_EQ(variables(), (std::vector<std::vector<uint32_t>>{{'A', 2}, {'B', 6}, {'C', 5}, {'D', 0x2a}}));
        EXPECT_EQ(calls_to(kScriptRunFn), (std::vector<std::vector<uint32_t>>{{0x5c5c}}));
    }
    EXPECT_EQ(read8(ctx, e + 70), 5) << "the direction stays";
    EXPECT_EQ(read8(ctx, e + 80), 9);
    EXPECT_EQ(read8(ctx, e + 21), 7) << "no points are paid";
    EXPECT_TRUE(report_lines().empty());
}

// The model's slot is freed and its bytes are reset, then the interaction runs on the arrival
// cell. An entity that survives it goes on to the variables as usual.
TEST_F(DirectMove, ASetOffModelOnArrival) {
    set_byte(6, 5, 16, 2);
    set_byte(6, 5, 15, 8);
    set_byte(6, 5, 14, 1);
    EXPECT_EQ(move(1), 1u);
    EXPECT_EQ(calls_to(kTableEMarkFn), (std::vector<std::vector<uint32_t>>{{8}}));
    EXPECT_EQ(byte(6, 5, 16), 0xff);
    EXPECT_EQ(byte(6, 5, 14), 0);
    EXPECT_EQ(calls_to(kInteractionFn), (std::vector<std::vector<uint32_t>>{{6, 5}}));
    EXPECT_EQ(variables().size(), 4u);

    place_unit(4, 1, 2, 3, 1, 7);
    set_byte(6, 5, 7, 0xff);
    set_byte(6, 5, 16, 2);
    map_log().calls.clear();
    // This double sets the strength of record 4 to 0 during the arrival. The move must look at the
    // record again after the call: it still returns 1, but skips the side's renewal and the
    // variables.
    register_function(kInteractionFn, [](CpuContext& c) {
        write8(c, MapTest::kEntities + 91 * 4 + 22, 0);
        return_cdecl(c, 1);
    });
    EXPECT_EQ(move(1), 1u) << "destroyed on arrival";
    EXPECT_TRUE(variables().empty());
    EXPECT_TRUE(calls_to(kRuleBFn).empty());
}

// Failures of the presentation and of the side's renewal are reported without stopping the move. A
// failure to mark the cells stops it with 0, and changes already made are not taken back.
TEST_F(DirectMove, FailuresKeepWhatWasDone) {
    answer(kRuleBFn, 0);
    answer(kPresentEventQFn, 0);
    EXPECT_EQ(move(1), 1u);
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{6625, 6729}));

    map_log().calls.clear();
    place_unit(5, 1, 2, 3, 1, 7);
    set_byte(1, 2, 0, 60);
    // The renewal still answers 0 at this point, so the absence of its report shows that the move
    // ended before reaching it.
    answer(kMarkCellsFn, 0);
    EXPECT_EQ(move(0), 0u);
    EXPECT_EQ(byte(1, 2, 0), 1) << "the start mark is 1 even when a later step fails";
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{6637}));
    answer(kMarkCellsFn, 1);

    map_log().calls.clear();
    EXPECT_EQ(move(0, 3, 3), 0u) << "no entity";
    EXPECT_EQ(move(0, 12, 3), 0u) << "off the map";
    EXPECT_EQ(call_cdecl(kDirectMove, {1, 2, 6, 14, 0}), 0u) << "arrival off the map";
    // An empty start cell, a start off the map and an arrival off the map share one report.
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{6593, 6593, 6593}));
}

}  // namespace
}  // namespace recomp::test
