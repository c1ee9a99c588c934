// The engage action and its target choice.
#include <gtest/gtest.h>

#include "host/mod/guest_heap.h"
#include "support/presenter_fixture.h"

namespace recomp::test {
namespace {

// Calls the guest routines that choose a target, choose a cell to approach it from and carry out
// the action, then checks the guest memory and the recorded neighbour calls. The cell choosers
// return a cell address or 0 and raise a best value in guest memory, so the value put there
// beforehand is the bar a candidate must reach. The whole step at kStepC joins scan, choice,
// action and payment, and pays from byte 21 of the entity.
constexpr uint32_t kStepC = 0x40a750, kApproach = 0x40adc0, kHostile = 0x40b000, kHostileFree = 0x40b040,
                   kOwnKind1 = 0x40b080, kFarScore = 0x40b0d0;

class Engage : public PresenterTest {
protected:
    // The best value needs four bytes of guest memory because the routines take its address and
    // write through it.
    Engage() {
        sequence_neighbours();
        set_def(1, 2, 0, 4);
        e = actor(0, 2, 2, 0, 10);
        best = guest_alloc(ctx, 4);
    }
    // Rewrites the best value before the call, so a result left by an earlier approach in the same
    // test can't raise the bar.
    uint32_t approach(uint32_t target, int32_t start, uint32_t actor_id = 0) {
        put32(best, static_cast<uint32_t>(start));
        return call_cdecl(kApproach, {target, best, actor_id});
    }
    // Leaves the occupant word at offset 7 alone; the height is a full 32-bit value at the
    // unaligned offset 1.
    void free_cell(uint32_t x, uint32_t y, uint8_t mark_code, uint8_t value, int32_t height = 0) {
        mark(x, y, mark_code);
        write8(ctx, cell(x, y) + 12, value);
        write32(ctx, cell(x, y) + 1, static_cast<uint32_t>(height));
    }
    uint32_t e = 0, best = 0;
};

// The height limit is exclusive, and a refused cell must leave the best value untouched. Marking
// (5, 4) a second time overwrites its height, so the two calls differ by one unit only.
TEST_F(Engage, AnApproachCell4800AboveTheTargetIsRefused4799Taken) {
    free_cell(5, 4, 10, 7, 4800);
    EXPECT_EQ(approach(cell(4, 4), 0), 0u);
    EXPECT_EQ(read_i32(ctx, best), 0);
    free_cell(5, 4, 10, 7, 4799);
    EXPECT_EQ(approach(cell(4, 4), 0), cell(5, 4));
    EXPECT_EQ(read_i32(ctx, best), 7);
}

// A candidate wins on greater or equal: direction 3 replaces direction 0 at 7. With a start of 8,
// the 7 falls short and the 8 stays. The 200 on (3, 4) is ignored because its mark is 1.
TEST_F(Engage, TheApproachTakesTheLastBestFreeCellMarked10Or60) {
    free_cell(4, 3, 10, 7);   // direction 0
    free_cell(5, 5, 60, 7);   // direction 3: an equal value wins later
    free_cell(3, 4, 1, 200);  // not reached
    free_cell(3, 5, 10, 6);   // lower
    EXPECT_EQ(approach(cell(4, 4), 0), cell(5, 5));
    EXPECT_EQ(approach(cell(4, 4), 8), 0u) << "nothing reaches the current best";
    EXPECT_EQ(read_i32(ctx, best), 8);
}

TEST_F(Engage, StandingBesideTheTargetGivesTheOwnCellAnd10000) {
    free_cell(4, 3, 10, 200);
    // Moving the actor takes the old cell's occupant word, the entity's coordinates at 66 and 67,
    // and the new cell's occupant word; a stale word would leave it standing on two cells.
    write16(ctx, cell(2, 2) + 7, 0xFFFF);
    write8(ctx, e + 66, 3);
    write8(ctx, e + 67, 4);
    write16(ctx, cell(3, 4) + 7, 0);
    EXPECT_EQ(approach(cell(4, 4), 0), cell(3, 4));
    EXPECT_EQ(read_i32(ctx, best), 10000);
}

TEST_F(Engage, ASizeOneActorLooksTwoStepsOut) {
    set_type(0, 0, 0, 1);
    free_cell(6, 4, 10, 3);
    EXPECT_EQ(approach(cell(4, 4), 0), cell(2, 2)) << "the actor stands two steps out";
    EXPECT_EQ(read_i32(ctx, best), 10000);
    // Only the occupant word is cleared while the entity's coordinates still say (2, 2), so the
    // own-cell result must come from the word on the cell. Without it the search goes on to the
    // free cell (6, 4).
    write16(ctx, cell(2, 2) + 7, 0xFFFF);
    EXPECT_EQ(approach(cell(4, 4), 0), cell(6, 4));
    EXPECT_EQ(approach(cell(4, 4), 0, 150), 0u) << "an unknown actor";
    EXPECT_EQ(calls_named("report").back().args[1], 1182u);
}

TEST_F(Engage, TheOccupantTests) {
    uint32_t o = actor(1, 5, 5, 1, 3);
    set_type(0, 0, 0, 0);
    EXPECT_EQ(call_cdecl(kHostile, {e, o}), 1u);
    // A nonzero byte 65 on the occupant makes the stricter test refuse; going back to 0 makes it
    // accept again.
    write8(ctx, o + 65, 1);
    EXPECT_EQ(call_cdecl(kHostileFree, {e, o}), 0u);
    write8(ctx, o + 65, 0);
    EXPECT_EQ(call_cdecl(kHostileFree, {e, o}), 1u);
    set_type(0, 0, 2, 0);
    EXPECT_EQ(call_cdecl(kHostile, {e, o}), 0u) << "kind 2 is never a target";
    set_type(0, 0, 1, 0);
    write8(ctx, o + 69, 0);
    // 0x103 is cut to 3 and accepted, while a limit of 2 is refused, so a caller's upper bits must
    // not widen the limit.
    EXPECT_EQ(call_cdecl(kOwnKind1, {e, o, 0x103}), 1u) << "the low byte of the limit";
    EXPECT_EQ(call_cdecl(kOwnKind1, {e, o, 2}), 0u);
}

TEST_F(Engage, FarScoreRatesAgainstTheActingEntity) {
    actor(1, 2, 7, 1, 3);  // farthest enemy of (2, 5): 2; of (4, 5): 2 (sqrt 8)
    put32(best, 0);
    EXPECT_EQ(call_cdecl(kFarScore, {cell(2, 5), e, best}), cell(2, 5));
    EXPECT_EQ(read_i32(ctx, best), 2 * 2 + 5) << "the entity's column";
    // With this byte set on the neighbour (5, 4), the cell (4, 5) rates 4 + 1 + 10 = 15 and beats
    // the 9 left by the first call. Repeating the call meets its own 15 and gives 0: here, unlike
    // in the approach, an equal value loses.
    write8(ctx, cell(5, 4) + 13, 2);
    EXPECT_EQ(call_cdecl(kFarScore, {cell(4, 5), e, best}), cell(4, 5));
    EXPECT_EQ(read_i32(ctx, best), 2 * 2 + 1 + 10);
    EXPECT_EQ(call_cdecl(kFarScore, {cell(4, 5), e, best}), 0u) << "not better";
}

TEST_F(Engage, WithoutPointsOrStrengthNothingIsScanned) {
    write8(ctx, e + 21, 0);
    // Running out of points returns 1 before any neighbour is called, whereas a search that finds
    // no target returns 0.
    EXPECT_EQ(call_cdecl(kStepC, {e, 1, 0, 0}), 1u);
    EXPECT_TRUE(calls().empty());
}

TEST_F(Engage, AFreeCellOfTheTagRaisesTheBestToTwiceItsValue) {
    for (auto [x, value] : {std::pair{1u, 5}, {2u, 9}, {3u, 12}}) {
        free_cell(x, 0, 1, static_cast<uint8_t>(value));
        write8(ctx, cell(x, 0) + 11, 5);
    }
    ASSERT_EQ(call_cdecl(kStepC, {e, 7, 5, 0}), 1u);
    EXPECT_EQ(calls_named("logic_state_machine_c")[0].args[2], 3u) << "5 -> best 10, 9 refused, 12 taken";
    EXPECT_EQ(read8(ctx, e + 21), 7) << "the cost 3 is paid";
    EXPECT_EQ(read8(ctx, e + 57), 3);
}

// The scan reads its reach from the entity's own points, so the step overwrites byte 21 before
// scanning. The planned effect looks at that byte during the scan and then fails it, which shows
// both the reach used and the report line, for example 1773 + 16 * 3 = 1821 for stage 3.
TEST_F(Engage, TheReachSetUpsByStage) {
    struct Case {
        uint32_t stage, points, mode;
    } cases[] = {{0, 10, 0}, {1, 20, 0}, {2, 30, 1}, {3, 50, 0}, {4, 100, 0}, {5, 250, 0}};
    for (const Case& c : cases) {
        calls().clear();
        write8(ctx, e + 21, 10);
        uint32_t seen = 0;
        plan(0x430a40).effect = [&seen](CpuContext& g) {
            seen = read8(g, arg(g, 0) + 21);
            return 0u;
        };
        EXPECT_EQ(call_cdecl(kStepC, {e, 1, 0, c.stage}), 0u);
        EXPECT_EQ(seen, c.points) << c.stage;
        EXPECT_EQ(calls_named("map_area_scan_c")[0].args[1], c.mode);
        EXPECT_EQ(calls_named("report")[0].args[1], 1773u + 16 * c.stage);
        EXPECT_EQ(read8(ctx, e + 21), c.points) << "a failed scan leaves the scan's points";
    }
}

TEST_F(Engage, AHostileTargetIsApproachedAndTheCostCutAtTheRemainingPoints) {
    actor(1, 5, 5, 1, 3);
    free_cell(5, 4, 10, 4);
    // Two points are less than the cost, so the payment stops at 0 instead of wrapping the byte
    // round.
    write8(ctx, e + 21, 2);
    ASSERT_EQ(call_cdecl(kStepC, {e, 1, 0, 6}), 1u);
    EXPECT_EQ(count("map_area_scan_c"), 0u) << "stage 6 has no reach set-up";
    // The fifth argument is compared with itself, which leaves its value open while the other
    // seven are fixed.
    EXPECT_EQ(calls_named("logic_state_machine_c")[0].args,
              (std::vector<uint32_t>{2, 2, 5, 4, calls_named("logic_state_machine_c")[0].args[4], 1, 255, 0}));
    EXPECT_EQ(read8(ctx, e + 21), 0);
}

TEST_F(Engage, ABlockedWayNeitherActsNorPays) {
    actor(1, 5, 5, 1, 3);
    free_cell(5, 4, 10, 4);
    // The way check hands its findings back through its fifth and sixth arguments. The step then
    // returns 1 although it neither acted nor paid, so 1 alone doesn't prove that an action took
    // place.
    plan(0x4305e0).effect = [](CpuContext& c) {
        write32(c, arg(c, 4), 1);
        write32(c, arg(c, 5), 4);
        return 1u;
    };
    EXPECT_EQ(call_cdecl(kStepC, {e, 1, 0, 6}), 1u);
    EXPECT_EQ(count("logic_state_machine_c"), 0u);
    EXPECT_EQ(read8(ctx, e + 21), 10);
}

TEST_F(Engage, AScriptCellCostsAllThePoints) {
    actor(1, 5, 5, 1, 3);
    // Mark 60 instead of 10 sends the step to the script action, without the way check, and takes
    // all 10 points rather than the ordinary cost.
    free_cell(5, 4, 60, 4);
    ASSERT_EQ(call_cdecl(kStepC, {e, 1, 0, 6}), 1u);
    EXPECT_EQ(count("map_area_scan_b"), 0u);
    EXPECT_EQ(calls_named("rules_entity_script_action")[0].args, (std::vector<uint32_t>{2, 2, 5, 4, 1}));
    EXPECT_EQ(read8(ctx, e + 21), 0);
}

TEST_F(Engage, NoTargetGivesZeroWithThePointsKept) {
    EXPECT_EQ(call_cdecl(kStepC, {e, 1, 0, 0}), 0u);
    EXPECT_EQ(call_cdecl(kStepC, {e, 13, 0, 0}), 0u) << "a kind beyond the table";
    EXPECT_EQ(read8(ctx, e + 21), 10);
}

}  // namespace
}  // namespace recomp::test
