/*
 * Sends cell clicks and menu clicks to the guest routines and checks which unit orders, menus and
 * selection changes follow. A click on the view depends on the mouse position, the mark and unit
 * on the cell, the current selection and the lock; it may store the cell and open a menu, and a
 * later menu click turns that stored cell into a move. Each test starts with unit 3 of side 0
 * selected on cell (10, 10) with 5 points. Where the orders are recorded they change nothing in
 * guest memory, so units, points and selection stay as the test wrote them.
 */
#include <gtest/gtest.h>

#include "mission_screen2/panel_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kClickCell = 0x4714b0, kClickMenu = 0x471ad0, kSelectNext = 0x471e00, kFindNext = 0x4721f0,
                   kMenuSetup = 0x4721a0, kMarkSelected = 0x473920;
// Stored in kClickX before a click, it shows whether the click wrote a cell there; it also serves
// as the coordinate of a cleared selection.
constexpr uint32_t kNone = 0xffffffffu;

// entity_direction_to_nearest: direction 4 when asked for the cell (11, 6) in mode 0 (the marked cells), no
// direction for any other question.
void direction_to_nearest(CpuContext& ctx) {
    record_screen_call(ctx, screen_at::kEntityDirectionToNearest);
    // The attacker's x and y differ on purpose: a caller that swaps them gets 255, and no turn is
    // ordered.
    bool asked = arg(ctx, 0) == 11 && arg(ctx, 1) == 6 && arg(ctx, 2) == 0;
    return_cdecl(ctx, asked ? 4u : 255u);
}

class CellClicks : public PanelTest {
protected:
    CellClicks() {
        unit = put_side_unit(3, 10, 10, 0, 5);
        select(3, 10, 10);
        put_mouse(300, 200);
        // Dropping the calls made during setup lets at(0) and count() refer to the calls of the
        // test itself.
        world().calls.clear();
    }
    // These are cell coordinates. The screen position is read separately from what put_mouse
    // stored, so a test must set both when it cares where on the screen the click falls.
    uint32_t click(uint32_t x, uint32_t y) { return call_cdecl(kClickCell, {x, y}); }
    // The orders become recording doubles.
    void record_orders() {
        record_calls<screen_at::kUnitOrderSelect>();
        record_calls<screen_at::kUnitOrderRelease>();
        record_calls<screen_at::kUnitOrderAttack>();
        record_calls<screen_at::kUnitOrderMove>();
        record_calls<screen_at::kUnitOrderTurn>();
        record_calls<screen_at::kUnitOrderScriptAction>();
        record_calls<screen_at::kMisuiButtonPress>();
    }
    uint32_t unit = 0;
};

TEST_F(CellClicks, AClickOnThePanelGridIsAButtonPressEvenOverTheView) {
    record_orders();
    // The view starts at y 34, so this height takes it down to 474 and the point (440, 440) lies
    // in both areas. The grid has to win, and the click cell has to stay unwritten.
    put32(mv::kPanelViewH, 440);  // the view reaches under the grid
    put_mouse(440, 440);           // code 7
    put32(mv::kClickX, kNone);
    EXPECT_EQ(click(12, 12), 1u);
    EXPECT_EQ(calls_to(screen_at::kMisuiButtonPress).at(0).args[0], 7u);
    EXPECT_EQ(read32(ctx, mv::kClickX), kNone);
}

TEST_F(CellClicks, TheViewsRightAndBottomEdgesCountAsInside) {
    record_orders();
    struct Case {
        int32_t x, y;
        uint32_t result;
    };
    // Accepted points run from 60 to 580 and from 34 to 374, both ends included. One pixel further
    // the result is 0 and no cell is stored.
    for (const Case& c : {Case{580, 374, 1}, Case{60, 34, 1}, Case{581, 200, 0}, Case{300, 375, 0}, Case{59, 200, 0}}) {
        put_mouse(c.x, c.y);
        // An accepted click leaves 12 here, so the word is set back for each case.
        put32(mv::kClickX, kNone);
        EXPECT_EQ(click(12, 12), c.result) << c.x << "," << c.y;
        EXPECT_EQ(read32(ctx, mv::kClickX), c.result == 1 ? 12u : kNone) << c.x << "," << c.y;
    }
}

TEST_F(CellClicks, WithTheCursorModeOnAClickOnlyShowsTheCellText) {
    record_orders();
    put32(mv::kCursorMode, 1);
    EXPECT_EQ(click(12, 12), 1u);
    EXPECT_EQ(calls_to(screen_at::kCellTextShow).at(0).args[0], 12u);
    // The click ends before the map is consulted, which is why the selected unit is neither
    // released nor replaced.
    EXPECT_EQ(count(screen_at::kMapCellAt), 0u);
    EXPECT_EQ(count(screen_at::kUnitOrderRelease) + count(screen_at::kUnitOrderSelect), 0u);
}

TEST_F(CellClicks, TurnZeroTakesNoClick) {
    put_acting(1, 0, 0);
    // The pending advance is cleared even though the click does nothing else, and the result is
    // still 1.
    put32(mv::kAdvancePending, 1);
    EXPECT_EQ(click(12, 12), 1u);
    EXPECT_EQ(read32(ctx, mv::kAdvancePending), 0u);
    EXPECT_EQ(count(screen_at::kMapCellAt), 0u);
}

TEST_F(CellClicks, MarkedCellsOpenTheirMenus) {
    record_orders();
    // The object stands at 12 * 3200 = 38400 on both axes with height 700, and the menu records
    // must be laid out around exactly this point.
    put_object(5, 12, 12, 38400, 38400, 700);
    for (auto [mark, mode] : {std::pair<uint8_t, uint32_t>{10, 1}, {60, 3}}) {
        write8(ctx, cell_at(12, 12), mark);
        // The first menu leaves the count at 1, so without this the second pass could succeed
        // without setting it.
        put32(mv::kRecord64Count, 0);
        EXPECT_EQ(click(12, 12), 1u);
        EXPECT_EQ(read32(ctx, mv::kMenuMode), mode);
        // A new menu starts with option 8, the same value that the menu click below treats as no
        // option hit.
        EXPECT_EQ(read32(ctx, mv::kMenuOption), 8u);
        EXPECT_EQ(read32(ctx, mv::kRecord64Count), 1u);
    }
    auto fill = calls_to(screen_at::kFillRecord64Table).at(0).args;
    EXPECT_EQ((std::vector<uint32_t>{fill[0], fill[1], fill[2]}), (std::vector<uint32_t>{38400, 38400, 700}));
    // The selected unit itself: menu mode 2.
    write8(ctx, cell_at(10, 10), 50);
    EXPECT_EQ(click(10, 10), 1u);
    EXPECT_EQ(read32(ctx, mv::kMenuMode), 2u);
}

TEST_F(CellClicks, AnEmptyCellReleasesTheSelectedUnitAndAFreeUnitIsSelected) {
    record_orders();
    EXPECT_EQ(click(14, 14), 1u);
    // The release names the cell of the selected unit, (10, 10), and not the clicked cell (14,
    // 14).
    auto release = calls_to(screen_at::kUnitOrderRelease).at(0).args;
    EXPECT_EQ((std::vector<uint32_t>{release[0], release[1]}), (std::vector<uint32_t>{10, 10}));
    // With nothing selected, the same click on an empty cell gives no order at all.
    select(0xffff, kNone, kNone);
    world().calls.clear();
    EXPECT_EQ(click(14, 14), 1u);
    EXPECT_EQ(count(screen_at::kUnitOrderRelease) + count(screen_at::kUnitOrderSelect), 0u);
    put_side_unit(4, 15, 15, 0, 2);
    EXPECT_EQ(click(15, 15), 1u);
    EXPECT_EQ(calls_to(screen_at::kUnitOrderSelect).at(0).args[0], 15u);
    EXPECT_EQ(count(screen_at::kSpawnEffectD), 0u);  // the recorded select selected nobody
    EXPECT_EQ(count(screen_at::kMissionViewReapply), 1u);
}

TEST_F(CellClicks, OtherSidesUnitsAndUnitsWithoutPointsAreIgnored) {
    record_orders();
    // Each unit fails one condition only: the first has points but belongs to side 1, the second
    // belongs to side 0 but has no points. Both clicks still return 1.
    put_side_unit(4, 15, 15, 1, 2);
    put_side_unit(5, 16, 16, 0, 0);
    EXPECT_EQ(click(15, 15), 1u);
    EXPECT_EQ(click(16, 16), 1u);
    EXPECT_EQ(count(screen_at::kUnitOrderRelease) + count(screen_at::kUnitOrderSelect), 0u);
    // An own unit with points: the selection switches to it.
    put_side_unit(6, 17, 17, 0, 3);
    EXPECT_EQ(click(17, 17), 1u);
    EXPECT_EQ(calls_to(screen_at::kUnitOrderRelease).at(0).args[0], 10u);
    EXPECT_EQ(calls_to(screen_at::kUnitOrderSelect).at(0).args[0], 17u);
    EXPECT_EQ(calls_to(screen_at::kEntityVoicePlay).at(0).args[2], 0u);
}

TEST_F(CellClicks, TheLockRefusesUnitsAwayFromTheLockCell) {
    record_orders();
    put_lock(1);
    put32(mv::kLockFree, 0);
    // The lock cell (2, 2) differs from the unit's cell (17, 17), so the click is refused with 0
    // while kLockFree is 0. Once it is 1, the click is accepted and the lock cell follows to the
    // chosen unit.
    put32(mv::kLockX, 2);
    put32(mv::kLockY, 2);
    put_side_unit(6, 17, 17, 0, 3);
    EXPECT_EQ(click(17, 17), 0u);
    put32(mv::kLockFree, 1);
    EXPECT_EQ(click(17, 17), 1u);
    EXPECT_EQ(read32(ctx, mv::kLockX), 17u);
}

TEST_F(CellClicks, AnAttackWithPointsLeftTurnsAndReselectsAndRestoresTheCamera) {
    record_orders();
    register_function(screen_at::kEntityDirectionToNearest, direction_to_nearest);
    uint32_t attacker = put_side_unit(9, 11, 6, 0, 5);
    select(9, 11, 6);
    put_side_unit(8, 20, 14, 1, 3);
    // Together with the mark 33 on its cell, the side 1 unit becomes a target; the unmarked one in
    // the test of ignored units gets no order.
    write8(ctx, cell_at(20, 14), 33);
    put32(mv::kCameraAngles, 0x1234);
    world().calls.clear();
    EXPECT_EQ(click(20, 14), 1u);
    auto attack = calls_to(screen_at::kUnitOrderAttack).at(0).args;
    EXPECT_EQ((std::vector<uint32_t>{attack[0], attack[1], attack[2], attack[3]}),
              (std::vector<uint32_t>{11, 6, 20, 14}));
    // The camera angles from before the attack must be found in this word afterwards.
    EXPECT_EQ(read32(ctx, 0x4fa098), 0x1234u);
    ASSERT_EQ(count(screen_at::kUnitOrderTurn), 1u) << "a direction is found for (11, 6) in mode 0 only";
    auto turn = calls_to(screen_at::kUnitOrderTurn).at(0).args;
    EXPECT_EQ((std::vector<uint32_t>{turn[0], turn[1], turn[2]}), (std::vector<uint32_t>{11, 6, 4}));
    // Both selects name the attacker's own cell, so it remains the unit in hand after the attack.
    ASSERT_EQ(count(screen_at::kUnitOrderSelect), 2u);
    for (const auto& select : calls_to(screen_at::kUnitOrderSelect))
        EXPECT_EQ((std::vector<uint32_t>{select.args[0], select.args[1]}), (std::vector<uint32_t>{11, 6}));
    EXPECT_EQ(count(screen_at::kViewStateRestore), 1u);
    // No points left: the next unit, or with the lock the end of the turn.
    write8(ctx, attacker + mv::entity::kPoints, 0);
    EXPECT_EQ(click(20, 14), 1u);
    EXPECT_EQ(count(screen_at::kMisuiSelectNextUnit), 1u);
    put_lock(1);
    put32(mv::kLockFree, 1);
    EXPECT_EQ(click(20, 14), 1u);
    EXPECT_EQ(read32(ctx, mv::kAdvancePending), 1u);
    // The calls are not cleared in between, so a count still at 1 means that the locked click did
    // not ask for another unit.
    EXPECT_EQ(count(screen_at::kMisuiSelectNextUnit), 1u);
}

TEST_F(CellClicks, AMenuClickMissingEveryOptionClosesTheMenu) {
    record_orders();
    put32(mv::kMenuMode, 1);
    put32(mv::kRecord64Count, 1);
    panel().option = 8;
    EXPECT_EQ(call_cdecl(kClickMenu, {0, 0}), 1u);
    EXPECT_EQ(read32(ctx, mv::kMenuMode), 0u);
    EXPECT_EQ(read32(ctx, mv::kRecord64Count), 0u);
    EXPECT_EQ(count(screen_at::kUnitOrderMove), 0u);
    // The pick gets the mouse relative to the view's corner: 300 - 60 = 240 and 200 - 34 = 166.
    auto query = calls_to(screen_at::kRecord64Pick).at(0).args;
    EXPECT_EQ((std::vector<uint32_t>{query[0], query[1], query[2], query[3]}),
              (std::vector<uint32_t>{240, 166, 640, 480}));
}

TEST_F(CellClicks, AMoveMenuClickMovesTurnsAndSelects) {
    record_orders();
    put32(mv::kMenuMode, 1);
    put32(mv::kRecord64Count, 1);
    // The destination comes from these stored words, not from the arguments of the menu click,
    // which are 0, 0 here.
    put32(mv::kClickX, 12);
    put32(mv::kClickY, 13);
    panel().option = 5;
    // The largest distance still classed as near: 30 gives 1, and 31 further down gives 2.
    panel().option_distance = 30;
    EXPECT_EQ(call_cdecl(kClickMenu, {0, 0}), 1u);
    EXPECT_EQ(read8(ctx, mv::kMenuNear), 1);
    auto move = calls_to(screen_at::kUnitOrderMove).at(0).args;
    EXPECT_EQ((std::vector<uint32_t>{move[0], move[1], move[2], move[3], move[4]}),
              (std::vector<uint32_t>{10, 10, 12, 13, 5}));
    // The turn is addressed to the destination (12, 13), because that is where the unit stands
    // once the move is done. The picked option 5 is passed on as its direction.
    auto turn = calls_to(screen_at::kUnitOrderTurn).at(0).args;
    EXPECT_EQ((std::vector<uint32_t>{turn[0], turn[1], turn[2]}), (std::vector<uint32_t>{12, 13, 5}));
    EXPECT_EQ(calls_to(screen_at::kEntityVoicePlay).at(0).args[2], 1u);
    EXPECT_EQ(read32(ctx, mv::kMenuMode), 0u);
    EXPECT_EQ(read32(ctx, mv::kRecord64Count), 0u);
    // A far option: distance class 2.
    put32(mv::kMenuMode, 2);
    panel().option_distance = 31;
    EXPECT_EQ(call_cdecl(kClickMenu, {0, 0}), 1u);
    EXPECT_EQ(read8(ctx, mv::kMenuNear), 2);
    // The count is still 1 from the first click: menu mode 2 orders no move.
    EXPECT_EQ(count(screen_at::kUnitOrderMove), 1u);
}

TEST_F(CellClicks, FindNextUnitStartsFromTheFirstUnitWhateverTheMode) {
    put_side_unit(7, 4, 6, 0, 3);
    answer(screen_at::kEntityFirstOfSideWithPoints, 7);
    // Mode 1 is passed here and again below, yet this first call asks for the first unit of the
    // side and only the second asks for the next one.
    EXPECT_EQ(call_cdecl(kFindNext, {1}), 1u);
    EXPECT_EQ(count(screen_at::kEntityNextOfSideWithPoints), 0u);
    EXPECT_EQ(read16(ctx, mv::kNextId), 7u);
    EXPECT_EQ(read32(ctx, mv::kNextX), 4u);
    EXPECT_EQ(read32(ctx, mv::kNextY), 6u);
    // Then by the mode: 1 the next in table order, another value that id.
    answer(screen_at::kEntityNextOfSideWithPoints, 3);
    EXPECT_EQ(call_cdecl(kFindNext, {1}), 1u);
    EXPECT_EQ(read16(ctx, mv::kNextId), 3u);
    EXPECT_EQ(call_cdecl(kFindNext, {7}), 1u);
    EXPECT_EQ(read16(ctx, mv::kNextId), 7u);
    // Mode 0 asks for the nearest unit. On 0xffff the result is 0, and the id and the cell are
    // overwritten too, so the cell of unit 7 does not linger.
    answer(screen_at::kEntityNearestOfSideWithPoints, 0xffff);
    EXPECT_EQ(call_cdecl(kFindNext, {0}), 0u);
    EXPECT_EQ(read16(ctx, mv::kNextId), 0xffff);
    EXPECT_EQ(read32(ctx, mv::kNextX), kNone);
}

TEST_F(CellClicks, SelectNextUnitMovesTheSelectionAndMarksIt) {
    // This test needs the routine itself to run, while its orders stay recorded.
    use_translation(kSelectNext);
    record_orders();
    put_side_unit(7, 4, 6, 0, 3);
    answer(screen_at::kEntityFirstOfSideWithPoints, 7);
    answer(screen_at::kEntityMaxPoints, 3);
    answer(screen_at::kEntityCountOfSide, 2);
    EXPECT_EQ(call_cdecl(kSelectNext, {0}), 1u);
    EXPECT_EQ(calls_to(screen_at::kUnitOrderRelease).at(0).args[0], 10u);
    EXPECT_EQ(calls_to(screen_at::kUnitOrderSelect).at(0).args[0], 4u);
    // The recorded select left unit 3 selected, with its 5 points, at least its maximum of 3: acknowledged and
    // marked.
    EXPECT_EQ(count(screen_at::kEntityVoicePlay), 1u);
    EXPECT_EQ(calls_to(screen_at::kSpawnEffectD).at(0).args[0], 10u);
    // No unit of the acting side: nothing to do.
    answer(screen_at::kEntityCountOfSide, 0);
    world().calls.clear();
    EXPECT_EQ(call_cdecl(kSelectNext, {0}), 1u);
    EXPECT_EQ(count(screen_at::kUnitOrderSelect), 0u);
}

TEST_F(CellClicks, TheMarkerIsNotPlacedWhileTheSceneIsDrawnIntoThePicture) {
    answer(screen_at::kOptionsValueF8, 1);
    call_cdecl(kMarkSelected, {});
    EXPECT_EQ(count(screen_at::kSpawnEffectD), 0u);
    // Only this answer differs between the two calls, so it alone decides whether the marker is
    // placed.
    answer(screen_at::kOptionsValueF8, 0);
    call_cdecl(kMarkSelected, {});
    EXPECT_EQ(count(screen_at::kSpawnEffectD), 1u);
    // A menu around a cell without object leaves the records, but the count word is set.
    put32(mv::kClickX, 3);
    put32(mv::kClickY, 3);
    call_cdecl(kMenuSetup, {});
    EXPECT_EQ(count(screen_at::kFillRecord64Table), 0u);
    EXPECT_EQ(read32(ctx, mv::kRecord64Count), 1u);
}

}  // namespace
}  // namespace recomp::test
