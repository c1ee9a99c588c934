/*
 * Calls the unit orders and checks the message sent to the other players, the change to the unit
 * and the selection, and the frames drawn while an order runs. The world has unit 3 of side 2 with
 * 5 points, selected on cell (10, 10), in a game that is not the network game. Acting kind 2 with
 * side 2 makes an order the local player's, which is sent and applied; kind 2 with side 1 makes it
 * a received one, which is applied without being sent. The rules behind the orders are doubles, so
 * their answers decide whether an order succeeds. Memory, answers and logs carry over within a
 * test.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "mission_screen2/panel_fixture.h"

namespace recomp::test {
namespace {

// The word -1. It serves as the missing cell of an empty selection, as entity_insert's refusal and
// as the local player's value when no network game is joined.
constexpr uint32_t kNone = 0xffffffffu;

class UnitOrders : public PanelTest {
protected:
    // Side 2 owns the unit and acts, and it is also the local player's side, so switching to kind
    // 2 is enough to make an order send its message.
    UnitOrders() {
        unit = put_side_unit(3, 10, 10, 2, 5);
        put_acting(1, 1, 2);
        select(3, 10, 10);
    }
    // Reads four bytes, lowest first, from any offset; at + 3 must lie inside the message. Bytes
    // 0d 00 00 00 give 13. The last byte is widened to unsigned before the shift, since a value of
    // 0x80 or more would otherwise reach the sign bit of an int.
    static uint32_t word(const std::vector<uint8_t>& m, uint32_t at) {
        return m[at] | m[at + 1] << 8 | m[at + 2] << 16 | static_cast<uint32_t>(m[at + 3]) << 24;
    }
    // The bytes of the message outside the given ranges that are not 0.
    static uint32_t other_bytes(const std::vector<uint8_t>& m, std::initializer_list<std::pair<uint32_t, uint32_t>> named) {
        // The ranges are half open, so {6, 8} names bytes 6 and 7. A result of 0 shows that the
        // rest of the message was cleared and holds no leftover bytes; it says nothing about the
        // named bytes, which need checks of their own.
        uint32_t n = 0;
        for (uint32_t i = 0; i < m.size(); ++i) {
            bool inside = false;
            for (auto [from, to] : named) inside = inside || (i >= from && i < to);
            if (!inside && m[i] != 0) ++n;
        }
        return n;
    }
    uint8_t points() { return read8(ctx, unit + mv::entity::kPoints); }
    // The address of unit 3's record, not its id.
    uint32_t unit = 0;
};

TEST_F(UnitOrders, TheLocalTurnInTheNetworkGameSendsTheMoveWithItsFiveFields) {
    put_acting(2, 1, 2);  // the network game, the local player's side acting
    EXPECT_EQ(call_cdecl(screen_at::kUnitOrderMove, {10, 10, 12, 13, 0x1fe}), 1u);
    ASSERT_EQ(panel().messages.size(), 1u);
    const auto& m = panel().messages[0];
    EXPECT_EQ(m[0] | m[1] << 8, 4);
    EXPECT_EQ(m[6] | m[7] << 8, 34);
    // The five words start at byte 8, four bytes apart. The last argument goes out as its low
    // byte: 0x1fe arrives as 0xfe.
    EXPECT_EQ((std::vector<uint32_t>{word(m, 8), word(m, 12), word(m, 16), word(m, 20), word(m, 24)}),
              (std::vector<uint32_t>{10, 10, 12, 13, 0xfe}));
    EXPECT_EQ(other_bytes(m, {{0, 2}, {6, 8}, {8, 28}}), 0u);
    auto sent = calls_to(kNetSendAddress).at(0).args;
    EXPECT_EQ(sent[0], 0x223eeu);
    EXPECT_EQ(sent[2], 538u);
    // The busy phase: cursor shape 0 and two frames, then shape 1.
    EXPECT_EQ(count(screen_at::kScreen3Main), 2u);
    EXPECT_EQ(read32(ctx, mv::kCursorShape), 1u);
}

TEST_F(UnitOrders, EachOrderSendsItsKindAndFields) {
    put_acting(2, 1, 2);
    struct Case {
        uint32_t order;
        std::vector<uint32_t> args;
        uint32_t kind;
        uint32_t fields;
    };
    // Fields counts the argument words expected from byte 8 on. An order with three fields fills
    // bytes 8 to 19, and from byte 20 the message must be 0.
    for (const Case& c :
         {Case{screen_at::kUnitOrderAttack, {10, 10, 4, 5}, 35, 4}, Case{screen_at::kUnitOrderSelect, {10, 10}, 36, 2},
          Case{screen_at::kUnitOrderRelease, {10, 10}, 37, 2}, Case{screen_at::kUnitOrderButton, {10, 10, 2}, 38, 3},
          Case{screen_at::kUnitOrderScriptAction, {10, 10, 6, 7}, 39, 4},
          Case{screen_at::kUnitOrderTurn, {10, 10, 6}, 40, 3}, Case{screen_at::kUnitOrderCollect, {10, 10}, 43, 2}}) {
        panel().messages.clear();
        // Selected again in each round, because an order such as the release drops the selection.
        select(3, 10, 10);
        std::vector<uint32_t> a = c.args;
        // The arguments are written out for each length, as a braced list can't be made from a
        // vector; four is the longest case here.
        switch (a.size()) {
            case 2: call_cdecl(c.order, {a[0], a[1]}); break;
            case 3: call_cdecl(c.order, {a[0], a[1], a[2]}); break;
            default: call_cdecl(c.order, {a[0], a[1], a[2], a[3]}); break;
        }
        // The button's action selects the unit again, which sends its own message after the first.
        ASSERT_EQ(panel().messages.size(), c.kind == 38 ? 2u : 1u) << c.kind;
        const auto& m = panel().messages[0];
        EXPECT_EQ(m[6], c.kind);
        for (uint32_t i = 0; i < c.fields; ++i) EXPECT_EQ(word(m, 8 + 4 * i), a[i]) << c.kind;
        EXPECT_EQ(other_bytes(m, {{0, 2}, {6, 8}, {8, 8 + 4 * c.fields}}), 0u) << c.kind;
    }
}

TEST_F(UnitOrders, DeploySendsTheWholeRecordAt48) {
    put_acting(2, 1, 2);
    uint32_t record = 0x02700000;
    // The bytes run from 1 to 91, none of them 0 and no two alike, so a byte that is left out or
    // shifted shows up.
    for (uint32_t i = 0; i < 91; ++i) write8(ctx, record + i, static_cast<uint8_t>(i + 1));
    // If one byte too many were copied, 0xee would land at 48 + 91 = 139, outside the named
    // ranges, and other_bytes would count it.
    write8(ctx, record + 91, 0xee);  // not part of the record
    EXPECT_EQ(call_cdecl(screen_at::kUnitOrderDeploy, {4, 5, record, 3}), 1u);
    ASSERT_EQ(panel().messages.size(), 1u);
    const auto& m = panel().messages[0];
    EXPECT_EQ(m[6], 42);
    // The record's address is not sent, as it means nothing to another player; the direction word
    // 3 follows straight after the cell.
    EXPECT_EQ((std::vector<uint32_t>{word(m, 8), word(m, 12), word(m, 16)}), (std::vector<uint32_t>{4, 5, 3}));
    for (uint32_t i = 0; i < 91; ++i) EXPECT_EQ(m[48 + i], i + 1);
    EXPECT_EQ(other_bytes(m, {{0, 2}, {6, 8}, {8, 20}, {48, 139}}), 0u);
    auto rule = calls_to(screen_at::kEntityInsert).at(0).args;
    // The rule gets the caller's own record and the address of the cell, not its column and row.
    EXPECT_EQ(rule[0], record);
    EXPECT_EQ(rule[1], cell_at(4, 5));
    EXPECT_EQ(rule[2], kNone);
}

TEST_F(UnitOrders, OutsideTheNetworkGameNothingIsSentAndTheOrderApplies) {
    EXPECT_EQ(call_cdecl(screen_at::kUnitOrderTurn, {10, 10, 5}), 1u);
    EXPECT_TRUE(panel().messages.empty());
    EXPECT_EQ(count(screen_at::kEntityTurnToDirection), 1u);
    EXPECT_EQ(count(screen_at::kScreen3SetValueA), 1u);
    // Kind 1: the busy phase runs all the same.
    EXPECT_EQ(call_cdecl(screen_at::kUnitOrderAttack, {10, 10, 4, 5}), 1u);
    // The log covers both orders, so the two frames belong to the attack and the turn drew none.
    EXPECT_EQ(count(screen_at::kScreen3Main), 2u);
}

TEST_F(UnitOrders, AReceivedOrderAppliesWithoutMessageCursorOrFrames) {
    put_acting(2, 1, 1);  // another player's side acts
    // 9 is a value the busy phase doesn't set; it would leave 1, so an unchanged 9 shows that the
    // phase was skipped.
    put32(mv::kCursorShape, 9);
    EXPECT_EQ(call_cdecl(screen_at::kUnitOrderAttack, {10, 10, 4, 5}), 1u);
    EXPECT_EQ(call_cdecl(screen_at::kUnitOrderMove, {10, 10, 4, 5, 1}), 1u);
    EXPECT_TRUE(panel().messages.empty());
    EXPECT_EQ(count(screen_at::kScreen3Main), 0u);
    EXPECT_EQ(count(screen_at::kCursorShow), 0u);
    EXPECT_EQ(read32(ctx, mv::kCursorShape), 9u);
    EXPECT_EQ(count(screen_at::kRulesResolveStrike), 1u);
    EXPECT_EQ(count(screen_at::kLogicStateMachineC), 1u);
    // Without a network game joined the local side is -1: the same.
    answer(kViewNetLocalPlayerValue, kNone);
    put_acting(2, 1, 2);
    call_cdecl(screen_at::kUnitOrderTurn, {10, 10, 1});
    EXPECT_TRUE(panel().messages.empty());
}

TEST_F(UnitOrders, DeployOnAReservedMarkAtTurnZeroFreesTheMark) {
    struct Case {
        uint8_t mark, turn;
        uint32_t check_c;
        uint8_t after;
    };
    // The reserved marks are 70 to 73. They become 1 only at turn 0 and while
    // kProgressSidesCompete answers other than 0. 69 and 74 are the neighbours just outside the
    // range, and the two cases with 71 fail one condition each.
    for (const Case& c : {Case{70, 0, 1, 1}, Case{73, 0, 1, 1}, Case{74, 0, 1, 74}, Case{69, 0, 1, 69},
                          Case{71, 1, 1, 71}, Case{71, 0, 0, 71}}) {
        write8(ctx, cell_at(4, 5), c.mark);
        put_acting(1, c.turn, 2);
        answer(screen_at::kProgressSidesCompete, c.check_c);
        EXPECT_EQ(call_cdecl(screen_at::kUnitOrderDeployApply, {4, 5, 0x02700000, 2}), 1u);
        EXPECT_EQ(read8(ctx, cell_at(4, 5)), c.after) << int(c.mark) << " " << int(c.turn) << " " << c.check_c;
    }
    EXPECT_TRUE(panel().messages.empty());
    // A unit that does not fit is refused before the mark and the turn.
    world().calls.clear();
    // From here on the insert refuses. The order must answer 0 and leave the unit unturned, which
    // the count of 0 shows.
    answer(screen_at::kEntityInsert, kNone);
    EXPECT_EQ(call_cdecl(screen_at::kUnitOrderDeploy, {4, 5, 0x02700000, 2}), 0u);
    EXPECT_EQ(count(screen_at::kEntityTurnToDirection), 0u);
    EXPECT_EQ(call_cdecl(screen_at::kUnitOrderDeploy, {40, 5, 0x02700000, 2}), 0u);
}

TEST_F(UnitOrders, ReleaseDropsPointsByTheReserveRule) {
    struct Case {
        uint8_t reserve, acted, points_after, reserve_after;
    };
    // A reserve of 0xff takes the points and becomes 0 itself. A reserve of 4 is kept, and the
    // points go only if the unit has acted: action state 0 leaves 5, action state 3 leaves 0.
    for (const Case& c : {Case{0xff, 0, 0, 0}, Case{4, 0, 5, 4}, Case{4, 3, 0, 4}}) {
        write8(ctx, unit + mv::entity::kReserve, c.reserve);
        write8(ctx, unit + mv::entity::kActionState, c.acted);
        write8(ctx, unit + mv::entity::kPoints, 5);
        // The release before this one emptied the selection.
        select(3, 10, 10);
        EXPECT_EQ(call_cdecl(screen_at::kUnitOrderRelease, {10, 10}), 1u);
        EXPECT_EQ(points(), c.points_after) << int(c.reserve);
        EXPECT_EQ(read8(ctx, unit + mv::entity::kReserve), c.reserve_after) << int(c.reserve);
        EXPECT_EQ(read16(ctx, mv::kSelectedUnit), 0xffff);
    }
    // Three releases with six pictures each, drawn with frame 0.
    EXPECT_EQ(frames_drawn(), std::vector<uint32_t>(18, 0));
}

TEST_F(UnitOrders, MoveSpendsTheWaysCost) {
    struct Case {
        int32_t cost;
        uint8_t before, after;
    };
    // A way dearer than the points left leaves none (not 253).
    for (const Case& c : {Case{-1, 5, 0}, Case{2, 5, 3}, Case{5, 5, 0}, Case{5, 2, 0}}) {
        panel().move_cost = c.cost;
        write8(ctx, unit + mv::entity::kPoints, c.before);
        EXPECT_EQ(call_cdecl(screen_at::kUnitOrderMove, {10, 10, 12, 12, 3}), 1u);
        EXPECT_EQ(points(), c.after) << c.cost << " " << int(c.before);
        EXPECT_EQ(read8(ctx, unit + mv::entity::kActionState), 3);
    }
    // The clicked cell follows the unit to where it stands.
    EXPECT_EQ(read32(ctx, mv::kClickX), 10u);
    auto machine = calls_to(screen_at::kLogicStateMachineC).at(0).args;
    EXPECT_EQ((std::vector<uint32_t>{machine[5], machine[6]}), (std::vector<uint32_t>{1, 3}));
}

TEST_F(UnitOrders, AttackCostingAllPointsLeavesNone) {
    write8(ctx, unit + mv::entity::kDef67, 2);
    // The cost is read from record 2 of the Def67 table, the one the unit names. 5 - 3 leaves 2,
    // and a cost of 7 against 5 points stops at 0.
    for (auto [cost, before, after] : {std::tuple<uint8_t, uint8_t, uint8_t>{5, 5, 0}, {3, 5, 2}, {7, 5, 0}}) {
        write8(ctx, mv::kDef67Table + mv::kDef67Size * 2 + mv::kDef67AttackCost, cost);
        write8(ctx, unit + mv::entity::kPoints, before);
        EXPECT_EQ(call_cdecl(screen_at::kUnitOrderAttack, {10, 10, 11, 11}), 1u);
        EXPECT_EQ(points(), after) << int(cost);
    }
    // A unit that falls in the attack leaves the selection.
    register_function(screen_at::kRulesResolveStrike, [](CpuContext& c) {
        write8(c, kViewEntities + 91 * 3 + 22, 0);
        return_cdecl(c, 1);
    });
    EXPECT_EQ(call_cdecl(screen_at::kUnitOrderAttack, {10, 10, 11, 11}), 1u);
    EXPECT_EQ(read16(ctx, mv::kSelectedUnit), 0xffff);
}

TEST_F(UnitOrders, ButtonCodesOutsideTheTableAreRefusedAfterTheMessage) {
    put_acting(2, 1, 2);
    // The values on either side of the valid codes 1 to 8. The message is already out when the
    // code is refused, so an answer of 0 doesn't mean that nothing was sent.
    for (uint32_t code : {0u, 9u}) {
        panel().messages.clear();
        EXPECT_EQ(call_cdecl(screen_at::kUnitOrderButton, {10, 10, code}), 0u) << code;
        EXPECT_EQ(panel().messages.size(), 1u) << code;
    }
    EXPECT_EQ(count(screen_at::kEntityStartAction) + count(screen_at::kEntityRefundPoints), 0u);
}

TEST_F(UnitOrders, ButtonActions) {
    write8(ctx, unit + mv::entity::kDef67, 1);
    // Code 3 replaces the unit's Def67 number with the switch byte of its present record: the unit
    // names record 1, whose byte is 9, so it ends with 9. The action state stays 0.
    write8(ctx, mv::kDef67Table + mv::kDef67Size * 1 + mv::kDef67Switch, 9);
    EXPECT_EQ(call_cdecl(screen_at::kUnitOrderButton, {10, 10, 3}), 1u);
    EXPECT_EQ(read8(ctx, unit + mv::entity::kDef67), 9);
    EXPECT_EQ(read8(ctx, unit + mv::entity::kActionState), 0);
    // Rule h on a unit in state 1 spends its points; the unit is selected again.
    write8(ctx, unit + mv::entity::kState, 1);
    world().calls.clear();
    EXPECT_EQ(call_cdecl(screen_at::kUnitOrderButton, {10, 10, 1}), 1u);
    EXPECT_EQ(points(), 0);
    EXPECT_EQ(read8(ctx, unit + mv::entity::kActionState), 3);
    EXPECT_EQ(count(screen_at::kEntityStartAction), 1u);
    // One area scan is the sign of the re-selection, which marks the unit's reach again.
    EXPECT_EQ(count(screen_at::kMapAreaScan), 1u);
    // Restore strength with a change costs one point, in a busy phase.
    write8(ctx, unit + mv::entity::kPoints, 4);
    world().calls.clear();
    EXPECT_EQ(call_cdecl(screen_at::kUnitOrderButton, {10, 10, 2}), 1u);
    EXPECT_EQ(points(), 3);
    EXPECT_EQ(count(screen_at::kScreen3Main), 2u);
    // Spawn events that fail: 0 and no re-selection.
    answer(screen_at::kRulesActOnCellAhead, 0);
    world().calls.clear();
    // The failing rule's 0 is the order's answer too, and the missing area scan shows that the
    // unit was not selected again.
    EXPECT_EQ(call_cdecl(screen_at::kUnitOrderButton, {10, 10, 8}), 0u);
    EXPECT_EQ(count(screen_at::kMapAreaScan), 0u);
    // An empty cell is refused.
    EXPECT_EQ(call_cdecl(screen_at::kUnitOrderButton, {11, 10, 1}), 0u);
}

TEST_F(UnitOrders, SelectRefusesAnotherSidesUnitWithTheMarksReset) {
    put_side_unit(4, 12, 12, 1, 5);
    // Emptied first, so that 0xffff after the refusal shows that the order selected nothing.
    select(0xffff, kNone, kNone);
    EXPECT_EQ(call_cdecl(screen_at::kUnitOrderSelect, {12, 12}), 0u);
    EXPECT_EQ(read16(ctx, mv::kSelectedUnit), 0xffff);
    // The marks are reset before the side is compared, so a refused selection still wipes them;
    // the reach is not scanned.
    EXPECT_EQ(count(screen_at::kMapMarksReset), 1u);
    EXPECT_EQ(count(screen_at::kMapAreaScan), 0u);
    // The acting side's unit: selected, its reach marked and its own cell marked 50.
    EXPECT_EQ(call_cdecl(screen_at::kUnitOrderSelect, {10, 10}), 1u);
    EXPECT_EQ(read16(ctx, mv::kSelectedUnit), 3u);
    EXPECT_EQ(read32(ctx, mv::kSelectedX), 10u);
    EXPECT_EQ(read8(ctx, cell_at(10, 10)), 50);
    EXPECT_EQ(calls_to(screen_at::kMapAreaScan).at(0).args[0], unit);
    EXPECT_EQ(count(screen_at::kEntityStatusBlockDraw), 1u);
    EXPECT_EQ(frames_drawn().size(), 6u);
}

TEST_F(UnitOrders, ScriptActionSpendsAllPoints) {
    // The rule's double answers success here, so the 5 points go to 0 and the action state becomes
    // 5. With the answer 0 below, the order fails too.
    EXPECT_EQ(call_cdecl(screen_at::kUnitOrderScriptAction, {10, 10, 14, 14}), 1u);
    EXPECT_EQ(points(), 0);
    EXPECT_EQ(read8(ctx, unit + mv::entity::kActionState), 5);
    answer(screen_at::kRulesEntityScriptAction, 0);
    EXPECT_EQ(call_cdecl(screen_at::kUnitOrderScriptAction, {10, 10, 14, 14}), 0u);
}

// The script action hands its four cell words to rules_entity_script_action as they came, with 1, whatever cell
// the selected unit stands on, and the selected unit spends all its points (action state 5) only when the rule
// ran. The rule's double runs for one unit cell and target only, off the diagonal, so that words passed swapped,
// in another order or taken from the selection find no rule.
std::array<uint32_t, 5> script_rule_runs_for{};
// Records the call before answering, so that the test can count it whether or not the arguments
// match. The expected words sit in a global because a plain function has no state of its own; they
// must be set before each order.
void script_rule(CpuContext& ctx) {
    record_screen_call(ctx, screen_at::kRulesEntityScriptAction);
    std::array<uint32_t, 5> given{arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3), arg(ctx, 4)};
    return_cdecl(ctx, given == script_rule_runs_for ? 1 : 0);
}

TEST_F(UnitOrders, ScriptActionHandsTheRuleItsCellsAsGiven) {
    struct Case {
        std::array<uint32_t, 4> order;  // unit column, row, target column, row
        std::array<uint32_t, 2> unit;   // the selected unit's cell
        std::array<uint32_t, 5> rule;   // the arguments the rule runs for
        uint32_t result;
    } cases[] = {
        {{10, 12, 15, 17}, {10, 12}, {10, 12, 15, 17, 1}, 1},
        {{10, 12, 15, 17}, {10, 12}, {12, 10, 17, 15, 1}, 0},
        {{10, 12, 17, 15}, {10, 12}, {10, 12, 15, 17, 1}, 0},
        {{10, 12, 15, 17}, {10, 12}, {15, 17, 10, 12, 1}, 0},
        {{3, 21, 8, 6}, {3, 21}, {3, 21, 8, 6, 1}, 1},
        // The words of the order go to the rule, whatever cell the selected unit stands on.
        {{10, 12, 15, 17}, {4, 9}, {10, 12, 15, 17, 1}, 1},
        {{10, 12, 15, 17}, {4, 9}, {4, 9, 15, 17, 1}, 0},
    };
    // Registered once for the whole table; what changes between rounds is the set of words it
    // accepts.
    register_function(screen_at::kRulesEntityScriptAction, script_rule);
    for (const Case& c : cases) {
        world().calls.clear();
        // Unit 3 is laid down anew on the case's cell with 5 points, and its action state is
        // cleared next, so that a spent unit from the round before can't hide a result.
        uint32_t acting = put_side_unit(3, c.unit[0], c.unit[1], 2, 5);
        write8(ctx, acting + mv::entity::kActionState, 0);
        select(3, c.unit[0], c.unit[1]);
        script_rule_runs_for = c.rule;
        const std::string what = std::to_string(c.order[0]) + "," + std::to_string(c.order[1]) + " -> " +
                                 std::to_string(c.order[2]) + "," + std::to_string(c.order[3]) + " unit on " +
                                 std::to_string(c.unit[0]) + "," + std::to_string(c.unit[1]);
        EXPECT_EQ(call_cdecl(screen_at::kUnitOrderScriptAction, {c.order[0], c.order[1], c.order[2], c.order[3]}),
                  c.result)
            << what;
        EXPECT_EQ(count(screen_at::kRulesEntityScriptAction), 1u) << what;
        // In the third case the order brings 17, 15 and the rule wants 15, 17, so the double
        // answers 0: the unit keeps its 5 points and action state 0.
        EXPECT_EQ(read8(ctx, acting + mv::entity::kPoints), c.result ? 0 : 5) << what;
        EXPECT_EQ(read8(ctx, acting + mv::entity::kActionState), c.result ? 5 : 0) << what;
        // Takes the unit off its cell. The next round may put unit 3 elsewhere, and the old cell
        // would still name it.
        write16(ctx, cell_at(c.unit[0], c.unit[1]) + mv::cell::kEntity, 0xffff);
    }
}

TEST_F(UnitOrders, CollectAnswersWhetherAUnitWasRemoved) {
    // The answer follows the removal's: the double's usual answer gives 1, and 0 from it gives 0.
    EXPECT_EQ(call_cdecl(screen_at::kUnitOrderCollect, {10, 10}), 1u);
    answer(screen_at::kEntityRemoveAtCell, 0);
    EXPECT_EQ(call_cdecl(screen_at::kUnitOrderCollect, {10, 10}), 0u);
}

}  // namespace
}  // namespace recomp::test
