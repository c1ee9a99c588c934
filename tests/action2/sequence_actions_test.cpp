// The actions of the action sequence.
#include <gtest/gtest.h>

#include "support/presenter_fixture.h"

namespace recomp::test {
namespace {

// Checks the single actions an entity can take in its turn: stepping to a marked cell, operating a
// neighbouring object, waiting, the special action, alerting its group, counting down timed
// objects and finishing. Each is called on its own with prepared guest memory. Most are judged by
// the points left in byte 21 and by the order of the neighbour calls.
constexpr uint32_t kStepA = 0x40a440, kStepB = 0x40a600, kWait = 0x40a6e0, kSpecial = 0x40a710,
                   kGroupExists = 0x40b210, kGroupAlert = 0x40b250, kStepD = 0x40b2d0, kFinish = 0x40b380;

class SequenceActions : public PresenterTest {
protected:
    SequenceActions() {
        sequence_neighbours();
        set_def(1, 2, 0, 4);
        // With 0 here step A would charge the entity without moving it.
        put32(0x4fae40, 1);
        e = actor(0, 2, 2, 0, 10);
    }
    uint32_t e = 0;
};

// Mark 34 is the best one accepted, and 35 is passed over although it is higher. Of the two cells
// marked 34 the later in the scan wins, (6, 6). The 10 points drop by the cost of 4.
TEST_F(SequenceActions, StepAGoesToTheLastOfTheBestMarks) {
    mark(5, 1, 33);
    mark(1, 6, 34);
    mark(6, 6, 34);
    mark(7, 7, 35);
    ASSERT_EQ(call_cdecl(kStepA, {e, 8, 0}), 1u);
    EXPECT_EQ(names_without({}), (std::vector<std::string>{"map_marks_reset", "map_area_scan", "map_entities_scan",
                                                          "entity_def67_value_b", "entity_def67_value_b",
                                                          "entity_def67_value_b", "logic_state_machine_a",
                                                          "logic_state_machine_b", "entity_stat54",
                                                          "entity_stat55"}));
    EXPECT_EQ(calls_named("logic_state_machine_a")[0].args, (std::vector<uint32_t>{2, 2, 6, 6, 0}));
    EXPECT_EQ(read8(ctx, e + 21), 6);
    EXPECT_EQ(read8(ctx, e + 57), 3);
    EXPECT_EQ(read8(ctx, e + 65), 4);
    EXPECT_EQ(read8(ctx, e + 54), 54);
    EXPECT_EQ(read8(ctx, e + 55), 55);
}

// The points are compared before any scan, so 4 points are enough for a cost of 4, while 3 return
// 0 without a single neighbour call.
TEST_F(SequenceActions, StepAWithPointsEqualToTheCostStepsAndLeavesZero) {
    write8(ctx, e + 21, 4);
    mark(3, 3, 30);
    EXPECT_EQ(call_cdecl(kStepA, {e, 8, 0}), 1u);
    EXPECT_EQ(read8(ctx, e + 21), 0);
    write8(ctx, e + 21, 3);
    calls().clear();
    EXPECT_EQ(call_cdecl(kStepA, {e, 8, 0}), 0u) << "fewer points than the cost";
    EXPECT_TRUE(calls().empty());
}

TEST_F(SequenceActions, StepAWithAnotherKindFindsNothing) {
    mark(3, 3, 34);
    // 0x108 has 8 as its low byte and is still refused, so the kind is compared at full width.
    for (uint32_t kind : {0u, 7u, 10u, 0x108u}) {
        EXPECT_EQ(call_cdecl(kStepA, {e, kind, 0}), 0u) << kind;
        EXPECT_EQ(read8(ctx, e + 21), 10);
    }
    EXPECT_EQ(count("logic_state_machine_a"), 0u);
}

// Byte 78 is the group. The cells marked 34 are better, but one holds a member of group 8 and the
// other nobody, so the 30 under the member of group 7 is taken.
TEST_F(SequenceActions, StepAOfKind9TakesOnlyTheGroupsCells) {
    uint32_t o = actor(1, 5, 5, 1, 3);
    write8(ctx, o + 78, 7);
    uint32_t p = actor(2, 6, 5, 1, 3);
    write8(ctx, p + 78, 8);
    mark(5, 5, 30);
    mark(6, 5, 34);
    mark(1, 1, 34);
    ASSERT_EQ(call_cdecl(kStepA, {e, 9, 7}), 1u);
    EXPECT_EQ(calls_named("logic_state_machine_a")[0].args[2], 5u);
}

TEST_F(SequenceActions, StepAOfKind9ReportsAnOccupantThatIsNoEntity) {
    uint32_t gone = actor(1, 5, 5, 1, 3);
    // The cell still names this entity as its occupant, so the scan meets an id that can't be
    // resolved.
    write8(ctx, gone + 22, 0);  // a free record: entity_by_id finds nothing
    uint32_t o = actor(2, 6, 6, 1, 3);
    write8(ctx, o + 78, 7);
    mark(6, 6, 34);
    EXPECT_EQ(call_cdecl(kStepA, {e, 9, 7}), 1u) << "an unmarked cell's occupant is never looked up";
    EXPECT_EQ(count("report"), 0u);
    calls().clear();
    // The first call succeeded and charged the entity, so points and state are set back before the
    // failing one; otherwise the checks for no charge would read old changes.
    write8(ctx, e + 21, 10);
    write8(ctx, e + 65, 0);
    mark(5, 5, 30);
    EXPECT_EQ(call_cdecl(kStepA, {e, 9, 7}), 0u);
    EXPECT_EQ(names(), (std::vector<std::string>{"map_marks_reset", "map_area_scan", "map_entities_scan",
                                                 "entity_by_id", "report 911"}));
    EXPECT_EQ(calls_named("report")[0].args[2], 0x4c0b38u);
    EXPECT_EQ(read8(ctx, e + 21), 10) << "nothing is charged";
    EXPECT_EQ(read8(ctx, e + 65), 0);
}

TEST_F(SequenceActions, StepAWithParamZeroChargesWithoutMoving) {
    put32(0x4fae40, 0);
    mark(3, 3, 30);
    EXPECT_EQ(call_cdecl(kStepA, {e, 8, 0}), 1u);
    EXPECT_EQ(count("logic_state_machine_a"), 0u);
    EXPECT_EQ(read8(ctx, e + 21), 6);
    EXPECT_EQ(read8(ctx, e + 57), 0);
    put32(0x4fae40, 1);
    plan(0x475340).result = 0;
    EXPECT_EQ(call_cdecl(kStepA, {e, 8, 0}), 1u);
    EXPECT_EQ(count("logic_state_machine_a"), 0u) << "a definition value of 0 holds the entity too";
}

// The limit is read anew for each test: 0 stops after the first, 255 after the second, and other
// values take a third. Counters below, at and above a limit of 5 all let the entity move, so only
// a limit of 0 holds it.
TEST_F(SequenceActions, StepAAsksTheCounterLimitUpToThreeTimesAndOnlyZeroHoldsTheEntity) {
    mark(3, 3, 30);
    struct Case {
        uint32_t limit;
        uint8_t counter;
        size_t asks;
        bool moves;
    } cases[] = {{0, 0, 1, false}, {255, 0, 2, true}, {255, 255, 2, true},
                 {5, 5, 3, true},  {5, 9, 3, true},   {5, 0, 3, true}};
    for (const Case& c : cases) {
        calls().clear();
        plan(0x475340).result = c.limit;
        write8(ctx, e + 62, c.counter);
        write8(ctx, e + 21, 10);
        write8(ctx, e + 57, 0);
        EXPECT_EQ(call_cdecl(kStepA, {e, 8, 0}), 1u) << c.limit;
        EXPECT_EQ(count("entity_def67_value_b"), c.asks) << c.limit << " " << int(c.counter);
        EXPECT_EQ(count("logic_state_machine_a"), c.moves ? 1u : 0u) << c.limit << " " << int(c.counter);
        EXPECT_EQ(read8(ctx, e + 57), c.moves ? 3 : 0);
        EXPECT_EQ(read8(ctx, e + 21), 6) << "the step is charged either way";
    }
}

// Directions are tried from 0 upward, so the object at direction 2 is used before those at 3 and
// 6. The action costs 1 point but needs at least 2.
TEST_F(SequenceActions, StepBOperatesTheFirstTimedObjectInDirectionOrder) {
    uint32_t f = actor(1, 4, 2, 0, 10);
    write8(ctx, cell(5, 3) + 11, 31);  // direction 3
    write8(ctx, cell(5, 2) + 11, 31);  // direction 2
    write8(ctx, cell(3, 2) + 11, 31);  // direction 6
    ASSERT_EQ(call_cdecl(kStepB, {f}), 1u);
    EXPECT_EQ(calls_named("present_event_l")[0].args, (std::vector<uint32_t>{5, 2, 4, 2}));
    EXPECT_EQ(read8(ctx, f + 70), 3) << "from (4, 2) toward (5, 2): x below, y equal";
    EXPECT_EQ(read8(ctx, f + 21), 9);
    EXPECT_EQ(read8(ctx, f + 57), 3);
    write8(ctx, f + 21, 1);
    EXPECT_EQ(call_cdecl(kStepB, {f}), 0u) << "never with fewer than 2 points";
    EXPECT_EQ(count("present_event_l"), 1u);
}

TEST_F(SequenceActions, StepBReportsANeighbourWithoutACell) {
    write8(ctx, cell(3, 3) + 11, 31);  // direction 3, never reached
    // The search must stop at the missing cell: three lookups for directions 0 to 2, then the
    // report, although a timed object waits at direction 3.
    plan(0x42f730).effect = [this](CpuContext& c) {
        uint32_t x = arg(c, 0) & 0xFF, y = arg(c, 1) & 0xFF;
        return x == 3 && y == 2 ? 0u : cell(x, y);  // direction 2 has no cell
    };
    EXPECT_EQ(call_cdecl(kStepB, {e}), 0u);
    EXPECT_EQ(names_without({"map_step_in_direction"}),
              (std::vector<std::string>{"map_cell_at", "map_cell_at", "map_cell_at", "report 1099"}));
    EXPECT_EQ(calls_named("report")[0].args[2], 0x4c0b38u);
    EXPECT_EQ(count("present_event_l"), 0u);
    EXPECT_EQ(read8(ctx, e + 21), 10);
    EXPECT_EQ(read8(ctx, e + 57), 0);
}

// Byte 72 is the number of turns to hold, and a held turn takes all the points. The fourth call
// keeps the 10 points and moves bytes 73 and 74 into 71 and 72, which makes the stored 6 and 9 the
// next action and its parameter.
TEST_F(SequenceActions, AWaitOfThreeHoldsThreeSequencesAndSwitchesAtTheFourth) {
    write8(ctx, e + 72, 3);
    write8(ctx, e + 73, 6);
    write8(ctx, e + 74, 9);
    for (int i = 0; i < 3; ++i) {
        write8(ctx, e + 21, 10);
        EXPECT_EQ(call_cdecl(kWait, {e}), 1u);
        EXPECT_EQ(read8(ctx, e + 21), 0);
        EXPECT_EQ(read8(ctx, e + 71), 0);
    }
    write8(ctx, e + 21, 10);
    EXPECT_EQ(call_cdecl(kWait, {e}), 1u);
    EXPECT_EQ(read8(ctx, e + 21), 10);
    EXPECT_EQ(read8(ctx, e + 71), 6);
    EXPECT_EQ(read8(ctx, e + 72), 9);
}

// Kind 1 with state 1 runs the rule and uses up the points, whereas kind 4 with state 0 runs it
// and keeps them. Kinds 0 and 2 do nothing, and the return value is 1 in all four cases.
TEST_F(SequenceActions, TheSpecialActionOfKinds1And4) {
    struct Case {
        uint8_t special, state;
        size_t rules;
        uint8_t points;
    } cases[] = {{1, 1, 1, 0}, {4, 0, 1, 10}, {2, 1, 0, 10}, {0, 1, 0, 10}};
    for (const Case& c : cases) {
        calls().clear();
        set_def(1, 2, c.special, 4);
        write8(ctx, e + 65, c.state);
        write8(ctx, e + 21, 10);
        EXPECT_EQ(call_cdecl(kSpecial, {e}), 1u);
        EXPECT_EQ(count("entity_rule_h"), c.rules) << int(c.special);
        EXPECT_EQ(read8(ctx, e + 21), c.points) << int(c.special);
    }
}

TEST_F(SequenceActions, GroupsExistAndAlertOnlyEnemiesNearEnough) {
    write8(ctx, e + 78, 4);
    EXPECT_EQ(call_cdecl(kGroupExists, {4}), 1u);
    EXPECT_EQ(call_cdecl(kGroupExists, {5}), 0u);
    // The parameter is the distance at which the group reacts. An enemy two cells away is too far
    // for 0, and only the one placed on the entity's own cell raises the alert.
    write8(ctx, e + 72, 0);
    actor(1, 2, 4, 1, 3);
    EXPECT_EQ(call_cdecl(kGroupAlert, {e}), 0u) << "param 0 reacts only to distance 0";
    actor(2, 2, 2, 1, 3);
    EXPECT_EQ(call_cdecl(kGroupAlert, {e}), 1u);
    EXPECT_EQ(calls_named("entity_group_restore_values")[0].args[0], 4u);
}

// Byte 76 must be 31 for the countdown in byte 22 to run; the record with 30 keeps its 10. The
// first call only lowers 2 to 1, and the second runs the interaction before the removal, while the
// object is still there.
TEST_F(SequenceActions, TimedObjectsCountDownAndTheLastIsRemoved) {
    uint32_t timed = actor(3, 4, 4, 0xFC, 0);
    write8(ctx, timed + 76, 31);
    write8(ctx, timed + 22, 2);
    uint32_t other = actor(4, 5, 4, 0xFC, 0);
    write8(ctx, other + 76, 30);
    EXPECT_EQ(call_cdecl(kStepD, {0}), 1u);
    EXPECT_EQ(read8(ctx, timed + 22), 1);
    EXPECT_EQ(read8(ctx, other + 22), 10);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(call_cdecl(kStepD, {0}), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"rules_entity_interaction", "entity_remove_at_cell"}));
    EXPECT_EQ(calls_named("entity_remove_at_cell")[0].args, (std::vector<uint32_t>{4, 4}));
    plan(0x4779c0).result = 0;
    EXPECT_EQ(call_cdecl(kStepD, {0}), 0u);
    EXPECT_EQ(calls_named("report").back().args[1], 2424u);
}

TEST_F(SequenceActions, FinishTurnsTowardTheTargetAndEndsThePoints) {
    EXPECT_EQ(call_cdecl(kFinish, {e}), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"entity_rule_distance"}));
    EXPECT_EQ(read8(ctx, e + 21), 0);
    // Only the low byte counts as direction, so 0x102 turns the entity to 2. A failed turn is
    // reported but doesn't fail the finish: it returns 1 and still clears the points, so the turn
    // ends either way.
    plan(0x47a8e0).result = 0x102;
    plan(0x4792a0).result = 0;
    write8(ctx, e + 21, 5);
    EXPECT_EQ(call_cdecl(kFinish, {e}), 1u);
    EXPECT_EQ(calls_named("entity_turn_to_direction")[0].args, (std::vector<uint32_t>{2, 2, 2, 1}));
    EXPECT_EQ(calls_named("report")[0].args[1], 2514u);
    EXPECT_EQ(calls_named("report")[0].args[2], 0x4c0b38u);
    EXPECT_EQ(read8(ctx, e + 21), 0);
    EXPECT_EQ(call_cdecl(kFinish, {0}), 0u);
    write8(ctx, e + 22, 0);
    EXPECT_EQ(call_cdecl(kFinish, {e}), 0u);
}

}  // namespace
}  // namespace recomp::test
