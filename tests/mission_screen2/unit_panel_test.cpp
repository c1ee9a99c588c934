/*
 * Drives the mission screen's unit panel by calling its guest functions by address, with fixed
 * guest memory and doubles in place of the functions they call. The fixture puts one unit on the
 * map and selects it, and each test then changes a byte, a pointer position or a double's answer
 * and checks the return value, the words left in guest memory and the recorded calls. Button
 * availability is the shared theme: the pointer, the keys and the drawing all depend on the rules
 * that the button state function applies. Records pile up in world().calls, so a test that counts
 * the calls of a second step clears them first.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "host/mod/guest_string.h"
#include "mission_screen2/panel_fixture.h"
#include "support/game_fixture_map.h"

namespace recomp::test {
namespace {

constexpr uint32_t kInit = 0x4710e0, kRelease = 0x471240, kKey = 0x4712d0, kPress = 0x471310,
                   kPanelMouse = 0x471d10, kInfoText = 0x471fc0, kButtonAt = 0x473680, kButtonState = 0x472570,
                   kPanelDraw = 0x472330, kDropSelection = 0x472cc0, kUnitText = 0x473960;
// Marks "no cell" or "no frame" in the 32-bit words. The 16-bit unit ids use 0xffff for the same
// purpose, so the two must not be mixed in a comparison.
constexpr uint32_t kNone = 0xffffffffu;

// Starts each test with unit 3 on cell (10, 10) and selected, so a test that needs an empty
// selection has to undo that itself.
class UnitPanel : public PanelTest {
protected:
    UnitPanel() {
        unit = put_side_unit(3, 10, 10, 0, 5);
        select(3, 10, 10);
    }
    // Looks for a button by pointer or by key. The key tests pass -1, -1, which lies outside the
    // grid, and the pointer tests pass '*', which lies below 'D' and so names no button. The call
    // also rewrites the hit words that hit() reads.
    uint32_t button_at(int32_t x, int32_t y, uint8_t key) {
        return call_cdecl(kButtonAt, {static_cast<uint32_t>(x), static_cast<uint32_t>(y), key});
    }
    // Column, row and frame as the last button_at left them, so it has to be read before the next
    // lookup.
    std::vector<uint32_t> hit() {
        return {read32(ctx, mv::kHitCol), read32(ctx, mv::kHitRow), read32(ctx, mv::kHitFrame)};
    }
    // Guest address of the unit's record, used as the base for the field offsets.
    uint32_t unit = 0;
};

// The arguments are mostly distinct numbers, so that a word stored from the wrong position shows:
// 340 is the view height, 9 the font, 44 the strip handle and 0x63, the last one, the menu sample.
TEST_F(UnitPanel, InitStoresItsArgumentsAndStartsWithoutSelection) {
    EXPECT_EQ(call_cdecl(kInit, {60, 34, 520, 340, 1, 0x03000000, 1280, 9, 44, 0x61, 0x62, 0x63}), 1u);
    EXPECT_EQ(read16(ctx, mv::kSelectedUnit), 0xffff);
    EXPECT_EQ(read16(ctx, mv::kNextId), 0xffff);
    EXPECT_EQ(read32(ctx, mv::kClickX), kNone);
    EXPECT_EQ(read32(ctx, mv::kPanelFont), 9u);
    EXPECT_EQ(read32(ctx, mv::kStripHandle), 44u);
    EXPECT_EQ(read32(ctx, mv::kSampleMenu), 0x63u);
    EXPECT_EQ(read32(ctx, mv::kPanelViewH), 340u);
    EXPECT_EQ(read32(ctx, mv::kPanelLitFrame), kNone);
    // The colour table is built from the panel's palette in the display's pixel format.
    auto build = calls_to(screen_at::kColourTableBuild).at(0).args;
    EXPECT_EQ(build[0], mv::kPanelPalette);
    EXPECT_EQ(build[1], mv::kPanelColours);
}

// A load that answers 0 must end the set-up before the palette is read. Release has to cope with
// the half-finished state: it still answers 1 and makes two tracked frees.
TEST_F(UnitPanel, InitStopsAtAFailedLoad) {
    answer(kViewLoadResourceFile, 0);
    EXPECT_EQ(call_cdecl(kInit, {60, 34, 520, 340, 1, 0x03000000, 1280, 9, 44, 0x61, 0x62, 0x63}), 0u);
    EXPECT_EQ(count(screen_at::kBmpLoadPalette), 0u);
    EXPECT_EQ(call_cdecl(kRelease, {}), 1u);
    EXPECT_EQ(count(screen_at::kTrackedFree), 2u);
}

// (410, 390) lies in the first grid cell and 'D' is a button's key, so both would be looked up
// normally. Only the missing selection makes them miss, and then the cell words are emptied too,
// not just the frame.
TEST_F(UnitPanel, WithoutSelectionNeitherPointerNorKeyHitsAButton) {
    select(0xffff, kNone, kNone);
    EXPECT_EQ(button_at(410, 390, '*'), 0u);
    EXPECT_EQ(hit(), (std::vector<uint32_t>{kNone, kNone, kNone}));
    EXPECT_EQ(button_at(-1, -1, 'D'), 0u);
    EXPECT_EQ(hit(), (std::vector<uint32_t>{kNone, kNone, kNone}));
    EXPECT_EQ(call_cdecl(kButtonState, {0, 0}), kNone);
}

TEST_F(UnitPanel, PointerHitsTheGridCellsAndNotTheLastPixelColumnOrRow) {
    struct Case {
        int32_t x, y;
        uint32_t code, col, row, frame;
    };
    // Cells are 30 pixels wide and 48 high from (404, 382): (493, 477) gives column 89 / 30 = 2
    // and row 95 / 48 = 1. The box still includes x 494 and y 478, where the division gives column
    // 3 or row 2. Those indices are stored, but there is no button there, so the code is 0 and the
    // frame is kNone. One pixel further out, the column and row become kNone as well.
    for (const Case& c : {Case{404, 382, 1, 0, 0, 2}, Case{434, 382, 2, 1, 0, 4}, Case{493, 477, 8, 2, 1, 12},
                          Case{404, 430, 3, 0, 1, 6}, Case{494, 400, 0, 3, 0, kNone}, Case{410, 478, 0, 0, 2, kNone},
                          Case{403, 400, 0, kNone, kNone, kNone}, Case{495, 400, 0, kNone, kNone, kNone},
                          Case{410, 479, 0, kNone, kNone, kNone}}) {
        answer(screen_at::kEntityCellAheadKind, 0);  // the cell ahead may be entered
        EXPECT_EQ(button_at(c.x, c.y, '*'), c.code) << c.x << "," << c.y;
        EXPECT_EQ(hit(), (std::vector<uint32_t>{c.col, c.row, c.frame})) << c.x << "," << c.y;
    }
}

TEST_F(UnitPanel, KeysNameTheirButtonsAndOtherKeysKeepTheHitCell) {
    EXPECT_EQ(button_at(-1, -1, 'E'), 2u);
    EXPECT_EQ(hit(), (std::vector<uint32_t>{1, 0, 4}));
    // 'Z' lies outside 'D'..'W' and 'K' names no button: the hit cell stays, its frame is recomputed.
    for (uint8_t key : {'Z', 'K', '!'}) {
        // 77 is no button's frame here, so finding 4 afterwards proves that the lookup wrote the
        // word again instead of leaving it alone.
        put32(mv::kHitFrame, 77);
        EXPECT_EQ(button_at(-1, -1, key), 0u) << key;
        EXPECT_EQ(hit(), (std::vector<uint32_t>{1, 0, 4})) << key;
    }
    // A button that is not available is no hit.
    answer(screen_at::kEntityCanRestoreStrength, 0);
    EXPECT_EQ(button_at(-1, -1, 'E'), 0u);
    EXPECT_EQ(read32(ctx, mv::kHitFrame), kNone);
}

// The reserve byte counts as reserved points from 1 to 254; both 0 and 255 mean none. The last
// case has a good reserve of 7 but no points left, so each condition refuses on its own.
TEST_F(UnitPanel, ReserveButtonNeedsReservedPointsAndPointsLeft) {
    struct Case {
        uint8_t reserve, points;
        uint32_t frame;
    };
    for (const Case& c : {Case{1, 5, 8}, Case{254, 1, 8}, Case{0, 5, kNone}, Case{255, 5, kNone}, Case{7, 0, kNone}}) {
        write8(ctx, unit + mv::entity::kReserve, c.reserve);
        write8(ctx, unit + mv::entity::kPoints, c.points);
        EXPECT_EQ(call_cdecl(kButtonState, {2, 0}), c.frame) << int(c.reserve) << " " << int(c.points);
    }
}

// Each byte is put back to 0 before the next rule is tried, so that every refusal has a single
// cause. Type byte value 3 takes away both the (1, 1) and the (2, 1) button.
TEST_F(UnitPanel, RulesOfTheTypeByteTheActionStateAndTheCellAhead) {
    uint32_t type_byte = mv::kEntityTypes + mv::kEntityTypeSize * 0 + mv::kEntityTypeByte79;
    EXPECT_EQ(call_cdecl(kButtonState, {1, 1}), 10u);  // not yet acted
    write8(ctx, unit + mv::entity::kActionState, 3);
    EXPECT_EQ(call_cdecl(kButtonState, {1, 1}), kNone);
    write8(ctx, unit + mv::entity::kActionState, 0);
    write8(ctx, type_byte, 3);
    EXPECT_EQ(call_cdecl(kButtonState, {1, 1}), kNone);
    EXPECT_EQ(call_cdecl(kButtonState, {2, 1}), kNone);
    write8(ctx, type_byte, 0);
    // The cell ahead: not enterable, and every test of the stepped cell fails -> not available.
    answer(screen_at::kEntityAdvanceClear, 0);
    // The tests of the stepped cell are alternatives: with the other two at 0, a single 1 from the
    // kind test is enough to give frame 12.
    answer(screen_at::kEntityCellUsable, 0);
    answer(screen_at::kMapCellKind16Is2, 0);
    EXPECT_EQ(call_cdecl(kButtonState, {2, 1}), kNone);
    answer(screen_at::kMapCellKind16Is2, 1);
    EXPECT_EQ(call_cdecl(kButtonState, {2, 1}), 12u);
    // The step off the map leaves the decision of the enter check.
    answer(screen_at::kMapStepInDirection, 0);
    // The kind test still answers 1 here, so the refusal shows that the cell tests do not count
    // once the step has failed. The kind of the cell ahead then decides, and 4 makes the button
    // available.
    EXPECT_EQ(call_cdecl(kButtonState, {2, 1}), kNone);
    answer(screen_at::kEntityCellAheadKind, 4);
    EXPECT_EQ(call_cdecl(kButtonState, {2, 1}), 12u);
    // A selected id without record: 0.
    select(40, 1, 1);
    // 0 is not the same answer as kNone: kNone says that the button is unavailable, 0 that the
    // selected id has no unit behind it.
    EXPECT_EQ(call_cdecl(kButtonState, {0, 0}), 0u);
}

// The cell ahead of the frame-12 rule: the step in the unit's direction from the unit's own column and row, and
// the three tests of the cell it gives. The step's double writes the neighbour in its direction (the map's
// direction steps), 0 off the map; each test's double holds for one cell only (entity_rule_g with the direction,
// the other two for the selected unit), so that a step from the swapped cell, a test of another cell, another
// direction or another unit finds nothing.
constexpr std::array<uint32_t, 3> kNever{kNone, kNone, kNone};
// One argument triple per test for which its double answers 1. Cases name units by 0 or 1 because
// record addresses are known only at run time; the test swaps in the addresses before the call.
struct AheadTests {
    std::array<uint32_t, 3> rule_g = kNever;  // x, y, direction
    std::array<uint32_t, 3> usable = kNever;  // unit (0 the selected one, 1 another), x, y
    std::array<uint32_t, 3> kind16 = kNever;  // unit (as above), x, y
};
// The doubles receive nothing but the CpuContext, so the expected triples reach them through this
// variable. It must be filled before the guest call.
AheadTests ahead_tests;
// Arguments 3 and 4 are guest pointers for the neighbour's column and row, and they are written
// only when the step stays on the map. Masking with 7 keeps the table index in range for a bad
// direction, which the d < 8 test then refuses. Direction 2 from (10, 6) gives (11, 6).
void step_double(CpuContext& ctx) {
    record_screen_call(ctx, screen_at::kMapStepInDirection);
    uint32_t d = arg(ctx, 0);
    int32_t x = arg_i32(ctx, 1) + map_data::kDirectionStep[d & 7][0];
    int32_t y = arg_i32(ctx, 2) + map_data::kDirectionStep[d & 7][1];
    bool on_map = d < 8 && x >= 0 && y >= 0 && x < static_cast<int32_t>(read32(ctx, mv::kMapWidth)) &&
                  y < static_cast<int32_t>(read32(ctx, mv::kMapHeight));
    if (on_map) {
        write32(ctx, arg(ctx, 3), static_cast<uint32_t>(x));
        write32(ctx, arg(ctx, 4), static_cast<uint32_t>(y));
    }
    return_cdecl(ctx, on_map ? 1 : 0);
}
// A is the address to record the call under, and Holds picks the triple to compare with. The
// triple is read at call time, so one registration serves all cases.
template <uint32_t A, std::array<uint32_t, 3> AheadTests::*Holds>
void ahead_test_double(CpuContext& ctx) {
    record_screen_call(ctx, A);
    std::array<uint32_t, 3> given{arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)};
    return_cdecl(ctx, given == ahead_tests.*Holds ? 1 : 0);
}

TEST_F(UnitPanel, TheCellAheadIsSteppedFromTheUnitsCellInItsDirection) {
    register_function(screen_at::kMapStepInDirection, step_double);
    register_function(screen_at::kEntityAdvanceClear,
                      ahead_test_double<screen_at::kEntityAdvanceClear, &AheadTests::rule_g>);
    register_function(screen_at::kEntityCellUsable, ahead_test_double<screen_at::kEntityCellUsable, &AheadTests::usable>);
    register_function(screen_at::kMapCellKind16Is2, ahead_test_double<screen_at::kMapCellKind16Is2, &AheadTests::kind16>);
    const uint32_t other = unit_record(4);
    struct Case {
        const char* what;
        uint32_t x, y;
        uint8_t direction;
        AheadTests holds;
        uint32_t frame;
    };
    // The expected cells follow from the direction: from (10, 6), direction 1 leads to (10, 7) and
    // direction 5 to (9, 5). The swapped case holds for (7, 10), which a step east would reach
    // only from (6, 10), so a mix-up of column and row would wrongly give 12.
    const Case cases[] = {
        {"rule g on the cell east", 10, 6, 2, {{11, 6, 2}, kNever, kNever}, 12},
        {"usable, the cell south", 10, 6, 1, {kNever, {0, 10, 7}, kNever}, 12},
        {"kind 16 on the cell north-west", 10, 6, 5, {kNever, kNever, {0, 9, 5}}, 12},
        {"rule g on the cell east of the swapped cell", 10, 6, 2, {{7, 10, 2}, kNever, kNever}, kNone},
        {"rule g there in another direction", 10, 6, 2, {{11, 6, 1}, kNever, kNever}, kNone},
        {"usable for another unit", 10, 6, 1, {kNever, {1, 10, 7}, kNever}, kNone},
        {"kind 16 on the unit's own cell", 10, 6, 5, {kNever, kNever, {0, 10, 6}}, kNone},
        {"usable, the cell north-east of (3, 17)", 3, 17, 6, {kNever, {0, 4, 16}, kNever}, 12},
        {"a step off the map", 31, 6, 2, {kNever, kNever, kNever}, kNone},
    };
    for (const Case& c : cases) {
        uint32_t e = put_side_unit(3, c.x, c.y, 0, 5);
        // Byte 70 of the record is the unit's direction, the value that the step must receive as
        // its first argument.
        write8(ctx, e + 70, c.direction);
        select(3, c.x, c.y);
        // Works on a copy, since the unit words are replaced by addresses below and the cases are
        // const.
        ahead_tests = c.holds;
        // The unit words name the selected unit (0) or another (1).
        for (auto* holds : {&ahead_tests.usable, &ahead_tests.kind16})
            if ((*holds)[0] != kNone) (*holds)[0] = (*holds)[0] == 0 ? e : other;
        world().calls.clear();
        EXPECT_EQ(call_cdecl(kButtonState, {2, 1}), c.frame) << c.what;
        auto steps = calls_to(screen_at::kMapStepInDirection);
        ASSERT_EQ(steps.size(), 1u) << c.what;
        // Arguments 3 and 4 are left out because they are only the places for the result.
        EXPECT_EQ((std::vector<uint32_t>{steps[0].args[0], steps[0].args[1], steps[0].args[2], steps[0].args[5]}),
                  (std::vector<uint32_t>{c.direction, c.x, c.y, 1}))
            << c.what;
        // Takes the unit off its cell, so that the next case does not find unit 3 on two cells.
        write16(ctx, cell_at(c.x, c.y) + mv::cell::kEntity, 0xffff);
    }
}

// The buttons are drawn column by column, top to bottom: 0, 6, then 4, 10, then 0, 12. A 0 is an
// empty button. The pointer at (440, 440) is in column 36 / 30 = 1 and row 58 / 48 = 1, so frame
// 10 is drawn again as 11, its lit form, at (404 + 30, 382 + 48) = (434, 430).
TEST_F(UnitPanel, PanelDrawShowsUnavailableButtonsAsEmptyAndHighlightsUnderThePointer) {
    answer(screen_at::kEntityCanActDef67, 0);
    put_mouse(440, 440);  // over code 7, frame 10
    put32(mv::kSettingsPanMultiplier, 2);
    call_cdecl(kPanelDraw, {});
    auto pan = calls_to(screen_at::kSoundSampleSet).at(0).args;
    // The pan is negative to the right of the screen's middle: (320 - 440) * 2 * 10 = -2400.
    EXPECT_EQ(static_cast<int32_t>(pan[2]), (320 - 440) * 2 * 10);
    EXPECT_EQ(frames_drawn(), (std::vector<uint32_t>{0, 6, 4, 10, 0, 12, 11}));
    EXPECT_EQ(read32(ctx, mv::kPanelLitFrame), 10u);
    EXPECT_EQ(read32(ctx, mv::kBlitColourTable), kPanelColourTable);
    auto lit = calls_to(kViewSpriteDrawClipped).back().args;
    EXPECT_EQ(lit[0], kPanelSpriteSet);
    EXPECT_EQ(lit[4], 434u);
    EXPECT_EQ(lit[5], 430u);
    EXPECT_EQ(count(screen_at::kSoundSamplePlay), 1u);
    // The same button again: no new highlight, no sound.
    world().calls.clear();
    call_cdecl(kPanelMouse, {});
    EXPECT_EQ(count(kViewSpriteDrawClipped), 0u);
    EXPECT_EQ(count(screen_at::kSoundSamplePlay), 0u);
}

// The answer 1 does not mean that an order was given: it also comes back in turn 0, where nothing
// is ordered. Only a key without a button gives 0.
TEST_F(UnitPanel, KeyPressesTheAvailableButton) {
    register_function(screen_at::kUnitOrderButton, [](CpuContext& c) {
        record_screen_call(c, screen_at::kUnitOrderButton);
        return_cdecl(c, 1);
    });
    EXPECT_EQ(call_cdecl(kKey, {'D'}), 1u);
    auto order = calls_to(screen_at::kUnitOrderButton).at(0).args;
    EXPECT_EQ(order[0], 10u);
    EXPECT_EQ(order[2], 1u);
    EXPECT_EQ(calls_to(screen_at::kSoundSamplePlay).size(), 1u);
    // Turn 0: the panel takes no key.
    put_acting(1, 0, 0);
    world().calls.clear();
    EXPECT_EQ(call_cdecl(kKey, {'D'}), 1u);
    EXPECT_EQ(count(screen_at::kUnitOrderButton), 0u);
    // No button for the key.
    put_acting(1, 1, 0);
    EXPECT_EQ(call_cdecl(kKey, {'K'}), 0u);
}

// The pointer at (0, 0) is off the grid, so exactly the six buttons are drawn and no lit one. The
// sound depends on the order's success, but moving on to the next unit depends only on the points
// left.
TEST_F(UnitPanel, APressWhoseOrderFailsStillRedraws) {
    register_function(screen_at::kUnitOrderButton, [](CpuContext& c) {
        record_screen_call(c, screen_at::kUnitOrderButton);
        return_cdecl(c, 0);
    });
    put_mouse(0, 0);
    EXPECT_EQ(call_cdecl(kPress, {1}), 1u);
    EXPECT_EQ(frames_drawn().size(), 6u);
    EXPECT_EQ(count(screen_at::kSoundSamplePlay), 0u);
    EXPECT_EQ(count(screen_at::kMisuiSelectNextUnit), 0u);
    // With no points left the selection still moves on.
    write8(ctx, unit + mv::entity::kPoints, 0);
    EXPECT_EQ(call_cdecl(kPress, {1}), 1u);
    EXPECT_EQ(count(screen_at::kMisuiSelectNextUnit), 1u);
    EXPECT_EQ(count(screen_at::kMissionViewReapply), 1u);
}

// With the lock in place, running out of points sets the pending advance and leaves the selection
// alone, where the unlocked panel would pick the next unit.
TEST_F(UnitPanel, WithTheLockNoPointsLeftEndsTheTurnInsteadOfTheNextUnit) {
    register_function(screen_at::kUnitOrderButton, [](CpuContext& c) {
        record_screen_call(c, screen_at::kUnitOrderButton);
        return_cdecl(c, 1);
    });
    put_lock(3);
    write8(ctx, unit + mv::entity::kPoints, 0);
    EXPECT_EQ(call_cdecl(kPress, {1}), 1u);
    EXPECT_EQ(read32(ctx, mv::kAdvancePending), 1u);
    EXPECT_EQ(count(screen_at::kMisuiSelectNextUnit), 0u);
    // The lock is set to the selected cell.
    EXPECT_EQ(read32(ctx, mv::kLockFree), 0u);
    EXPECT_EQ(read32(ctx, mv::kLockX), 10u);
    EXPECT_EQ(read32(ctx, mv::kLockY), 10u);
}

// The text comes from the stored hit cell, while the pointer only decides whether it is shown.
// Cell (1, 1) gives code 7. The string table's current word, 2 here, must be selected again at the
// end, or later lookups would read from the wrong word.
TEST_F(UnitPanel, InfoLineNamesTheHitButtonOnlyOverTheGrid) {
    put_text(0x0e300000, "Deploy the unit");
    answer(screen_at::kStrtabGet, 0x0e300000);
    put32(ms::kStrtabCurrentWord, 2);
    put32(mv::kHitCol, 1);
    put32(mv::kHitRow, 1);
    put_mouse(450, 440);
    call_cdecl(kInfoText, {0x03000000, 2048, 7});
    auto get = calls_to(screen_at::kStrtabGet).at(0).args;
    EXPECT_EQ(get[0], 44u);
    auto text = calls_to(screen_at::kBitmapFontDrawText).at(0).args;
    EXPECT_EQ(read_guest_cstr(ctx, text[1]), "Deploy the unit");
    EXPECT_EQ((std::vector<uint32_t>{text[0], text[2], text[3], text[5], text[6]}),
              (std::vector<uint32_t>{7, 60, 22, 0xffff, 0x632c}));
    EXPECT_EQ(read32(ctx, mv::kInfoCode), 7u);
    auto selects = calls_to(screen_at::kStrtabSelect);
    EXPECT_EQ(selects.back().args[0], 2u);
    // Outside the grid's box nothing is drawn.
    world().calls.clear();
    // x 406 still hits column 0 in the button lookup, but the info line's box starts further
    // right. The hit cell is still (1, 1), so the pointer alone keeps the line empty.
    put_mouse(406, 440);
    call_cdecl(kInfoText, {0x03000000, 2048, 7});
    EXPECT_EQ(world().calls.size(), 0u);
}

// Six frames of 0 mean that the whole grid is redrawn as empty buttons, not merely left as it was.
TEST_F(UnitPanel, DropSelectionEmptiesThePanelAndResetsTheMarks) {
    EXPECT_EQ(call_cdecl(kDropSelection, {}), 1u);
    EXPECT_EQ(read16(ctx, mv::kSelectedUnit), 0xffff);
    EXPECT_EQ(read32(ctx, mv::kSelectedX), kNone);
    EXPECT_EQ(read16(ctx, mv::kNextId), 0xffff);
    EXPECT_EQ(frames_drawn(), (std::vector<uint32_t>(6, 0)));
    EXPECT_EQ(count(screen_at::kBottomStripRestore), 1u);
    EXPECT_EQ(count(screen_at::kMapMarksReset), 1u);
    EXPECT_EQ(calls_to(screen_at::kScreen3SetValueA).at(0).args[0], 1u);
}

TEST_F(UnitPanel, UnitTextIsDrawnForTheSelectedUnit) {
    put32(mv::kPanelFont, 5);
    call_cdecl(kUnitText, {});
    auto block = calls_to(screen_at::kEntityStatusBlockDraw).at(0).args;
    EXPECT_EQ((std::vector<uint32_t>{block[0], block[3], block[4], block[6], block[7]}),
              (std::vector<uint32_t>{unit, 60, 415, 5, 5}));
    // A disabled panel must return before it calls anything, even with a unit selected.
    put32(mv::kPanelEnabled, 0);
    world().calls.clear();
    call_cdecl(kUnitText, {});
    EXPECT_EQ(world().calls.size(), 0u);
}

}  // namespace
}  // namespace recomp::test
