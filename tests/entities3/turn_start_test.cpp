// The start of a side's turn and the bookkeeping of actions: counter25, the countdowns, the Def67 change, the
// refund, and the side's action numbers.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <vector>

#include "support/entity_fixture.h"

namespace recomp::test {
namespace {

// Runs a side's turn start, the turn start of one entity and three action routines against entity
// records in the test's memory. Routines they call are replaced by hooks that answer from
// TurnScript; hooks and tests reach the same TurnScript through the context, so a test sets the
// answers first and then runs a turn. A side's turn start calls the refresh, then clears the
// action counters and makes that side's records ready, and the tests read the changed bytes back.
constexpr uint32_t kSideTurnStart = 0x4781c0, kEntityTurnStart = 0x4759b0, kStartAction = 0x478500,
                   kSetState7 = 0x478570, kRefund = 0x4785b0;
constexpr uint32_t kRefreshAt = 0x4798c0, kMaxField25At = 0x475120, kMaxPointsAt = 0x475160,
                   kLogicEntityTurnAt = 0x46f210, kCanActAt = 0x4753e0;
// Four 32-bit counters, one for each side 0 to 3: side 2 counts at kCounters + 8, and the bytes
// from kCounters + 16 on are not counters.
constexpr uint32_t kCounters = 0x517f50;

struct TurnScript {
    uint32_t refresh = 1, max_field25 = 10, max_points = 6, can_act = 1;
    // Answers of a record of its own (by the record's address), in place of the answers above.
    std::map<uint32_t, uint32_t> limit_of, points_of, holder_of;
    std::vector<uint32_t> refreshed;
    std::vector<std::vector<uint32_t>> turns;  // logic_entity_turn's arguments, with the state and waited
};
TurnScript& script(CpuContext& ctx) { return ctx.host_state().group<TurnScript>(); }

void refresh(CpuContext& ctx) {
    script(ctx).refreshed.push_back(arg(ctx, 0));
    return_cdecl(ctx, script(ctx).refresh);
}
// An entry of 0 is still an answer, so a record listed in holder_of with 0 has no holder near; a
// record with no entry falls back to the shared answer.
uint32_t answer_of(const std::map<uint32_t, uint32_t>& own, uint32_t record, uint32_t otherwise) {
    auto it = own.find(record);
    return it != own.end() ? it->second : otherwise;
}
void max_field25(CpuContext& ctx) {
    return_cdecl(ctx, answer_of(script(ctx).limit_of, arg(ctx, 0), script(ctx).max_field25));
}
void max_points(CpuContext& ctx) {
    return_cdecl(ctx, answer_of(script(ctx).points_of, arg(ctx, 0), script(ctx).max_points));
}
void near_item8_holder_of_record(CpuContext& ctx) {
    return_cdecl(ctx, answer_of(script(ctx).holder_of, arg(ctx, 0), 0));
}
void logic_entity_turn(CpuContext& ctx) {
    uint32_t e = arg(ctx, 0);
    // Bytes 65 and 87 are read here, during the call, because the turn start sets 65 back to 0
    // afterwards and a later look would miss the old state.
    script(ctx).turns.push_back({e, arg(ctx, 1), arg(ctx, 2), read8(ctx, e + 65), read8(ctx, e + 87)});
    return_cdecl(ctx, 0);
}
void can_act(CpuContext& ctx) { return_cdecl(ctx, script(ctx).can_act); }

class TurnStart : public EntityTest {
protected:
    TurnStart() {
        register_function(kRefreshAt, refresh);
        register_function(kMaxField25At, max_field25);
        register_function(kMaxPointsAt, max_points);
        register_function(kLogicEntityTurnAt, logic_entity_turn);
        register_function(kCanActAt, can_act);
        open_table();
        // Byte 61 names the entry to change to, so pointing each entry at itself keeps byte 63
        // still until a test writes another value.
        for (uint32_t k = 0; k < 50; ++k) write8(ctx, def67(k) + 61, static_cast<uint8_t>(k));  // no change
    }
    TurnScript& ts() { return script(ctx); }
    void turn(uint32_t side = 1) { call_cdecl(kSideTurnStart, {side}); }
};

TEST_F(TurnStart, Counter25TowardsItsLimit) {
    struct Case {
        uint8_t counter, state;
        uint32_t near_holder;
        uint8_t expected;
    } cases[] = {
        {9, 0, 1, 10}, {8, 0, 1, 10}, {7, 0, 1, 9},  // a holder of item 8 near: two steps
        {7, 0, 0, 8},  {9, 0, 0, 10}, {0, 0, 0, 0},  // else one, and 0 stays
        {0, 7, 0, 2},  {10, 7, 1, 10}, {0xff, 7, 1, 0xff}, {12, 0, 0, 10},
    };
    // State 7 takes two steps with no holder near and also starts from 0: 0 becomes 2. A counter
    // above the limit comes down, 12 to 10, and 0xff in state 7 is left as it is.
    for (const Case& c : cases) {
        uint32_t e = put_entity(3, 1, 1, 2, 2);
        set(e, 25, c.counter);
        set(e, 65, c.state);
        log().near_item8_holder = c.near_holder;
        turn();
        EXPECT_EQ(get(e, 25), c.expected) << int(c.counter) << " state " << int(c.state) << " near "
                                          << c.near_holder;
    }
}

// Each entity of the side is made ready with the answers for its own record: its limit (entity_max_field25), its
// holder of item 8 near it (entity_near_item8_holder) and its points (entity_max_points), each record with answers
// of its own. Its counter25 goes towards its own limit, two steps with a holder near it and one without, and its
// points are its own maximum; an entity of another side between them is left alone.
TEST_F(TurnStart, EachEntityTakesTheLimitHolderAndPointsOfItsOwnRecord) {
    register_function(kNearItem8HolderAt, near_item8_holder_of_record);
    struct Case {
        uint32_t id;
        uint8_t counter;
        uint32_t limit, holder, points;
        uint8_t counter_after;
    } cases[] = {
        {3, 4, 9, 1, 8, 6},     // a holder near: two steps, below the limit
        {7, 4, 5, 0, 11, 5},    // none: one step, up to the limit
        {12, 8, 12, 1, 2, 10},  // two steps
        {15, 6, 7, 1, 9, 7},    // two steps would pass the limit: the limit
        {20, 2, 15, 0, 13, 3},  // one step
    };
    std::vector<uint32_t> records;
    for (const Case& c : cases) {
        uint32_t e = put_entity(c.id, 1, 1, static_cast<uint8_t>(c.id % 10), static_cast<uint8_t>(c.id / 10));
        set(e, 25, c.counter);
        set(e, 21, 0);
        // The answers are keyed by the record's address, which is what the hooks receive as their
        // argument.
        ts().limit_of[e] = c.limit;
        ts().holder_of[e] = c.holder;
        ts().points_of[e] = c.points;
        records.push_back(e);
    }
    uint32_t other = put_entity(9, 1, 2, 9, 0);
    set(other, 25, 4);
    set(other, 21, 0);
    turn(1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(get(records[i], 25), cases[i].counter_after) << "entity " << cases[i].id;
        EXPECT_EQ(get(records[i], 21), cases[i].points) << "entity " << cases[i].id;
    }
    EXPECT_EQ(get(other, 25), 4);
    EXPECT_EQ(get(other, 21), 0);
}

TEST_F(TurnStart, RecordIsMadeReadyInOrder) {
    uint32_t e = put_entity(4, 1, 1, 6, 7);
    set(e, 65, 7);
    set(e, 88, 0xff);
    set(e, 80, 15);
    set(e, 57, 3);
    set(e, 89, 9);
    set(e, 21, 0);
    uint32_t other = put_entity(5, 1, 2, 1, 1);
    set(other, 65, 7);
    // Counters 0 and 3 are filled while side 1 starts its turn, to show that the clearing covers
    // the four sides and not just the caller's.
    put32(kCounters, 4);
    put32(kCounters + 12, 2);
    turn();
    EXPECT_EQ(ts().refreshed, (std::vector<uint32_t>{1}));
    for (uint32_t s = 0; s < 4; ++s) EXPECT_EQ(read32(ctx, kCounters + 4 * s), 0u);
    EXPECT_EQ(get(e, 88), 0);
    EXPECT_EQ(get_bytes(e + 80, 3), (std::vector<uint8_t>{0, 6, 7}));
    // Byte 87 tells whether byte 88 held 0xff when the turn began: 0xff is cleared and gives 1,
    // while the 4 of the second turn stays and gives 0.
    EXPECT_EQ(get(e, 87), 1);
    EXPECT_EQ(get(e, 57), 0);
    EXPECT_EQ(get(e, 21), 6);
    EXPECT_EQ(get(e, 65), 0);
    EXPECT_EQ(get(e, 89), 0);
    ASSERT_EQ(ts().turns.size(), 1u);
    EXPECT_EQ(ts().turns[0], (std::vector<uint32_t>{e, 0, 5, 7, 1})) << "the old state and the new waited";
    EXPECT_EQ(get(other, 65), 7) << "another side is left alone";
    set(e, 88, 4);
    turn();
    EXPECT_EQ(get(e, 88), 4);
    EXPECT_EQ(get(e, 87), 0);
}

TEST_F(TurnStart, Countdown62UnderDef67Entries) {
    struct Case {
        uint8_t entry, value58, before, after;
    } cases[] = {{4, 0, 1, 0}, {4, 0, 5, 3}, {6, 0, 2, 0}, {41, 0, 0, 0}, {12, 0, 2, 1},
                 {12, 0, 0, 0}, {4, 0xff, 5, 5}, {12, 0xff, 2, 2}};
    // Entries 4 and 6 take two steps and stop at 0, so 5 becomes 3 and 1 becomes 0; entry 12 takes
    // one. A 0xff in byte 58 of the entry halts the countdown.
    for (const Case& c : cases) {
        uint32_t e = put_entity(2, 1, 1, 0, 0);
        set(e, 63, c.entry);
        set(e, 62, c.before);
        write8(ctx, def67(c.entry) + 58, c.value58);
        turn();
        EXPECT_EQ(get(e, 62), c.after) << int(c.entry) << " " << int(c.value58) << " " << int(c.before);
    }
}

TEST_F(TurnStart, Def67ChangeFromEntryTwentyOn) {
    uint32_t a = put_entity(1, 1, 1, 0, 0), b = put_entity(2, 1, 1, 1, 0);
    set(a, 63, 25);
    write8(ctx, def67(25) + 61, 3);
    set(b, 63, 12);
    // Entry 12 gets a different target too; with the constructor's 12 the test could not tell a
    // skipped change from a change to itself.
    write8(ctx, def67(12) + 61, 30);
    turn();
    EXPECT_EQ(get(a, 63), 3);
    EXPECT_EQ(get(b, 63), 12);
}

TEST_F(TurnStart, Countdown64StepsOncePerTurn) {
    uint32_t e = put_entity(1, 1, 1, 0, 0);
    struct Case {
        uint8_t start;
        std::vector<uint8_t> steps;
    } cases[] = {{5, {4, 3, 0}}, {2, {1, 0}}, {0, {0}}, {9, {9}}};
    // From 5 the countdown goes 4, 3 and then straight to 0, while from 2 it passes through 1. A 9
    // does not count down at all.
    for (const Case& c : cases) {
        set(e, 64, c.start);
        for (uint8_t expected : c.steps) {
            turn();
            EXPECT_EQ(get(e, 64), expected) << int(c.start);
        }
    }
}

TEST_F(TurnStart, AFailedRefreshTouchesNothing) {
    uint32_t e = put_entity(1, 1, 1, 0, 0);
    set(e, 64, 5);
    put32(kCounters, 4);
    // The refresh comes before the counters and the records, so its failure leaves the 4 and the 5
    // as they were.
    ts().refresh = 0;
    turn();
    EXPECT_EQ(read32(ctx, kCounters), 4u);
    EXPECT_EQ(get(e, 64), 5);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{1240}));
    EXPECT_EQ(log().reports[0][1], 0x4c0edcu);
}

TEST_F(TurnStart, ActionsAreNumberedPerSide) {
    uint32_t a = put_entity(1, 1, 2, 0, 0), b = put_entity(2, 1, 2, 1, 0), c = put_entity(3, 1, 2, 2, 0);
    for (uint32_t e : {a, b, c}) EXPECT_EQ(call_cdecl(kStartAction, {e}), 1u);
    EXPECT_EQ(read32(ctx, kCounters + 8), 3u);
    EXPECT_EQ((std::vector<uint8_t>{get(a, 89), get(b, 89), get(c, 89)}), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(get(a, 65), 1);
    // Side 0's turn clears side 2's counter as well, so the numbering restarts at any side's turn
    // start.
    turn(0);
    EXPECT_EQ(read32(ctx, kCounters + 8), 0u);
    ts().can_act = 0;
    set(a, 65, 0);
    EXPECT_EQ(call_cdecl(kStartAction, {a}), 0u);
    EXPECT_EQ(get(a, 65), 0);
}

TEST_F(TurnStart, NeutralEntityActsWithoutANumber) {
    uint32_t n = put_entity(1, 1, 0xff, 0, 0);
    set(n, 89, 7);
    std::vector<uint8_t> after(1100, 0x5A);
    // Indexing the counters with side 0xff would write at kCounters + 4 * 255 = kCounters + 1020,
    // which lies inside the 1100 bytes filled from kCounters + 16.
    for (uint32_t i = 0; i < after.size(); ++i) write8(ctx, kCounters + 16 + i, 0x5A);
    EXPECT_EQ(call_cdecl(kStartAction, {n}), 1u);
    EXPECT_EQ(get(n, 65), 1);
    EXPECT_EQ(get(n, 89), 7);
    EXPECT_EQ(get_bytes(kCounters + 16, 1100), after) << "nothing written past the four counters";
}

TEST_F(TurnStart, WaitingAndTheRefund) {
    uint32_t e = put_entity(1, 1, 1, 0, 0);
    set(e, 21, 250);
    set(e, 88, 10);
    EXPECT_EQ(call_cdecl(kRefund, {e}), 1u);
    // The points are one byte: 250 + 10 = 260 wraps to 4. Byte 88 then holds 0xff, which makes a
    // second refund answer 0 instead of paying again.
    EXPECT_EQ(get(e, 21), 4);
    EXPECT_EQ(get(e, 88), 0xff);
    EXPECT_EQ(call_cdecl(kRefund, {e}), 0u);
    set(e, 88, 0);
    EXPECT_EQ(call_cdecl(kRefund, {e}), 0u);
    EXPECT_EQ(get(e, 21), 4);
    EXPECT_EQ(call_cdecl(kSetState7, {e}), 1u);
    EXPECT_EQ(get(e, 65), 7);
    EXPECT_EQ(get(e, 21), 0);
    for (uint32_t routine : {kStartAction, kSetState7, kRefund}) EXPECT_EQ(call_cdecl(routine, {0}), 0u);
    // Three reports for the three zero addresses; the two refunds that answered 0 above made none.
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{1591, 1642, 1686}));
    EXPECT_EQ(log().reports[0][1], 0x4cc8a8u);
}

TEST_F(TurnStart, EntityTurnStartRefillsPoints) {
    uint32_t e = put_entity(1, 1, 1, 0, 0);
    set(e, 57, 3);
    // Only the low byte of the answer fits the points field, so 0x105 gives 5.
    ts().max_points = 0x105;
    call_cdecl(kEntityTurnStart, {e});
    EXPECT_EQ(get(e, 57), 0);
    EXPECT_EQ(get(e, 21), 5);
    ASSERT_EQ(ts().turns.size(), 1u);
}

}  // namespace
}  // namespace recomp::test
