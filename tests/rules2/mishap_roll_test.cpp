// The mishap roll: no roll before the entry counter reaches the entry's value, the quiet rolls, the two spoiling
// rules by the entry's class, and the removal of the striker with the shield model of its cell.
#include <gtest/gtest.h>

#include "rules2/rules2_fixture.h"
#include "support/game_fixture_rules2.h"

namespace recomp::test {
namespace {

using namespace rules2_data;

constexpr uint32_t kMishapRoll = 0x46d1b0, kPresentEventEFn = 0x40f420;

uint32_t def67(uint32_t i) { return 0x51b2c0 + 67 * i; }

class MishapRoll : public Rules2Test {
protected:
    // The counter in byte 62 equals the entry's value of 6, so a test rolls unless it lowers the
    // counter. Byte 64 starts at 9, a mark that differs from the results 0, 2 and 5 and so shows
    // whether the roll wrote it. The 0xff in cell byte 16 means no model.
    MishapRoll() {
        put_rules2_data(ctx);
        register_function(kPresentEventEFn, rules2_double<kPresentEventEFn, 3>);
        make_flat_map(8, 8);
        striker = place_unit(3, 4, 2, 1, 1, 9);
        write8(ctx, striker + 63, 20);
        write8(ctx, def67(20) + 58, 6);
        write8(ctx, striker + 62, 6);
        write8(ctx, striker + 64, 9);
        set_byte(4, 2, 16, 0xff);
    }
    // Replaces the queue with a single draw, so a draw left over from an earlier call cannot be
    // used.
    uint32_t roll(uint32_t r) {
        map_log().int_draws = {r};
        return call_cdecl(kMishapRoll, {striker});
    }
    uint8_t mishap() const { return read8(ctx, striker + 64); }
    uint32_t striker = 0;
};

TEST_F(MishapRoll, NoRollBeforeTheCounterReachesTheValue) {
    write8(ctx, striker + 62, 5);
    EXPECT_EQ(roll(31), 1u);
    EXPECT_EQ(mishap(), 9);
    EXPECT_TRUE(calls_to(kRandomIntBFn).empty());
    // The draw is still queued, which shows that none was taken.
    EXPECT_EQ(map_log().int_draws.size(), 1u);
}

TEST_F(MishapRoll, QuietRolls) {
    for (uint32_t r : {31u, 40u, 3u, 7u, kOutsideRoll}) {
        // The mark is put back each time; otherwise the 0 from the first roll would satisfy the
        // later ones.
        write8(ctx, striker + 64, 9);
        EXPECT_EQ(roll(r), 1u);
        EXPECT_EQ(mishap(), 0) << r;
    }
    // The first two arguments are the bounds of the draw, 0 and 40.
    EXPECT_EQ(calls_to(kRandomIntBFn)[0], (std::vector<uint32_t>{0, 40, 4024, 0x4cc59c}));
    EXPECT_TRUE(calls_to(kPresentEventEFn).empty());
}

// Draws 0, 4, 8 and 12 with classes 0, 2, 3 and 4 give mishap 5 and event 3, while 16 and 20 with
// classes 1 and 5 give mishap 2 and event 2. The class does not decide alone: draw 1 with class 1
// gives 5 again.
TEST_F(MishapRoll, SpoilingRules) {
    struct Case {
        uint32_t r;
        uint8_t entry_class, mishap;
        uint32_t event;
    } cases[] = {{0, 0, 5, 3}, {4, 2, 5, 3}, {8, 3, 5, 3}, {12, 4, 5, 3}, {16, 1, 2, 2}, {20, 5, 2, 2},
                 {1, 1, 5, 3}, {5, 0, 5, 3}};
    for (const Case& c : cases) {
        map_log().calls.clear();
        write8(ctx, def67(20) + 55, c.entry_class);
        EXPECT_EQ(roll(c.r), 1u);
        EXPECT_EQ(mishap(), c.mishap) << c.r << " class " << int(c.entry_class);
        EXPECT_EQ(calls_to(kPresentEventEFn), (std::vector<std::vector<uint32_t>>{{4, 2, c.event}})) << c.r;
    }
    answer(kPresentEventEFn, 0);
    write8(ctx, def67(20) + 55, 0);
    // One draw for each of the three places that present an event, told apart by their report
    // lines. Class 1, set for draw 16, stays in force for draw 1.
    for (uint32_t r : {0u, 16u, 1u}) {
        if (r == 16) write8(ctx, def67(20) + 55, 1);
        EXPECT_EQ(roll(r), 1u) << "a failed presentation goes on";
    }
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{4076, 4087, 4114}));
}

// Draws 2 and 6 remove the striker. State 3 in cell byte 16 marks the shield model, whose slot is
// in byte 15; freeing it sets byte 16 to 0xff and clears byte 14.
TEST_F(MishapRoll, RemovalFreesTheShieldModelOfTheCell) {
    set_byte(4, 2, 16, 3);
    set_byte(4, 2, 15, 12);
    set_byte(4, 2, 14, 2);
    EXPECT_EQ(roll(2), 1u);
    EXPECT_EQ(calls_to(kPresentEventEFn), (std::vector<std::vector<uint32_t>>{{4, 2, 1}}));
    EXPECT_EQ(calls_to(kProgressOpJFn), (std::vector<std::vector<uint32_t>>{{striker}}));
    EXPECT_EQ(calls_to(kRemoveAtCellFn), (std::vector<std::vector<uint32_t>>{{4, 2}}));
    EXPECT_EQ(calls_to(kTableEMarkFn), (std::vector<std::vector<uint32_t>>{{12}}));
    EXPECT_EQ(byte(4, 2, 16), 0xff);
    EXPECT_EQ(byte(4, 2, 14), 0);
    EXPECT_EQ(mishap(), 0);

    map_log().calls.clear();
    set_byte(4, 2, 16, 2);
    write8(ctx, striker + 64, 9);
    EXPECT_EQ(roll(6), 1u);
    EXPECT_TRUE(calls_to(kTableEMarkFn).empty()) << "another model state is left alone";
    EXPECT_EQ(byte(4, 2, 16), 2);
    EXPECT_EQ(mishap(), 9);
    EXPECT_TRUE(report_lines().empty());
}

// Each failure returns 0 and adds one report, in the order of the calls: the removal refused,
// model slot 12 refused, then x 9 on a map that ends at 7.
TEST_F(MishapRoll, RemovalFailures) {
    answer(kRemoveAtCellFn, 0);
    EXPECT_EQ(roll(2), 0u);
    answer(kRemoveAtCellFn, 1);
    set_byte(4, 2, 16, 3);
    set_byte(4, 2, 15, 12);
    map_log().refused_slots = {12};
    EXPECT_EQ(roll(2), 0u);
    // The state is changed after the slot has been given up, so a refusal leaves it at 3.
    EXPECT_EQ(byte(4, 2, 16), 3);
    write8(ctx, striker + 66, 9);
    EXPECT_EQ(roll(2), 0u) << "the striker's cell off the map";
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{4165, 4183, 4149}));
}

}  // namespace
}  // namespace recomp::test
