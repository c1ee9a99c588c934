/*
 * Covers the text lines drawn over the view, the picking of a map cell under the cursor, and the
 * cursor update that ends a turn's idle state. The panel routine runs for real here, while the
 * calls it makes are logged and compared as text, position, colour and shadow. The fixture class
 * sets the view rectangle and a running sequence, so a test that wants the idle text has to clear
 * kSequenceState itself.
 */
#include <gtest/gtest.h>

#include "sporewake/mission_screen/mission_screen_state.h"
#include "support/game_fixture_mission_screen.h"

namespace recomp::test {
namespace {

namespace ms = sporewake::mission_screen;
constexpr uint32_t kCursorUpdate = 0x41d9d0, kPickCell = 0x41d960, kSequenceState = 0x4fae40,
                   kIdleText = 0x4c2070, kRecordsTransformB = 0x406d70, kMapCellAt = 0x42f730,
                   kProgressCountA = 0x43b700, kCursorShow = 0x45f200;

class StatusPanel : public MissionScreenTest {
protected:
    StatusPanel() {
        // Selects the translated panel routine for this address, so that the tests run its code.
        use_translation(screen_at::kScreen3StatusPanel);
        record_calls<kRecordsTransformB>();
        record_calls<kMapCellAt>();
        record_calls<kProgressCountA>();
        record_calls<kCursorShow>();
        record_frames();
        // Text is centred on the view, hence x 320 in the tests: 60 + 520 / 2.
        put_words(ms::kViewRect, {60, 34, 520, 340});
        put32(kSequenceState, 1);
    }
    struct Drawn {
        uint32_t text;
        int32_t x, y;
        uint32_t colour, shadow;
        bool operator==(const Drawn&) const = default;
    };
    // Turns the logged text calls into comparable records. Font and alignment are the same for
    // every line of the panel, so they are checked here once and left out of Drawn.
    std::vector<Drawn> drawn() {
        std::vector<Drawn> out;
        for (const ScreenCall& c : calls_to(screen_at::kBitmapFontDrawText)) {
            EXPECT_EQ(c.args[0], kScreenFontBase);
            EXPECT_EQ(c.args[9], 1u);  // centred
            out.push_back({c.args[1], static_cast<int32_t>(c.args[2]), static_cast<int32_t>(c.args[3]), c.args[5],
                           c.args[6]});
        }
        return out;
    }
    // Strings of the fixture's table are told apart by address: the base plus the string's index.
    static uint32_t str(uint32_t index) { return kScreenTimerLabel + index; }
};

// The lines start 20 pixels below the view's top, at 34 + 20 = 54, and follow at steps of 20. The
// panel needs string table 3, so it must select that and afterwards return to table 2, or later
// lookups would read the wrong strings.
TEST_F(StatusPanel, KindFourWithNoUnitsLeftShowsThreeLinesAndRestoresTheTable) {
    put_progress(4, 3, 0);
    put32(ms::kSideUnits, 0);
    put32(ms::kStrtabCurrentWord, 2);
    call_cdecl(screen_at::kScreen3StatusPanel, {});
    EXPECT_EQ(drawn(), (std::vector<Drawn>{{str(120), 320, 54, 0xffff, 0x632c},
                                           {str(121), 320, 74, 0x9cd3, 0x3186},
                                           {str(122), 320, 94, 0xfcc0, 0x9180}}));
    auto selects = calls_to(screen_at::kStrtabSelect);
    ASSERT_EQ(selects.size(), 2u);
    EXPECT_EQ(selects[0].args[0], 3u);
    EXPECT_EQ(selects[1].args[0], 2u);
}

// After turn 0 the lines appear when the side has no units left: kinds 2 and 3 get two of them,
// kind 1 gets none, and kind 4 with 5 units gets none. At turn 0 a single line appears instead,
// string 123 for kind 4 with entities in the store and 133 for kind 2 with an empty one, even
// though kSideUnits is 7.
TEST_F(StatusPanel, LinesByKindTurnAndStore) {
    struct Case { uint8_t kind, turn; uint32_t side_units, stored; std::vector<Drawn> lines; };
    for (const Case& c : std::vector<Case>{
             {2, 3, 0, 0, {{str(130), 320, 54, 0xffff, 0x632c}, {str(131), 320, 74, 0x9cd3, 0x3186}}},
             {3, 1, 0, 0, {{str(130), 320, 54, 0xffff, 0x632c}, {str(131), 320, 74, 0x9cd3, 0x3186}}},
             {1, 3, 0, 0, {}},
             {4, 3, 5, 0, {}},
             {4, 0, 0, 2, {{str(123), 320, 74, 0xffff, 0x94b2}}},
             {2, 0, 7, 0, {{str(133), 320, 74, 0xffff, 0x94b2}}}}) {
        world().calls.clear();
        put_progress(c.kind, c.turn, 1);
        put32(ms::kSideUnits, c.side_units);
        answer(screen_at::kEntityStoreUsedCount, c.stored);
        call_cdecl(screen_at::kScreen3StatusPanel, {});
        EXPECT_EQ(drawn(), c.lines) << int(c.kind) << " " << int(c.turn);
        // No table was current: none is selected back.
        EXPECT_EQ(count(screen_at::kStrtabSelect), 1u);
    }
}

// Kind 1 with units left has no lines of its own, so the idle text is the only one drawn.
TEST_F(StatusPanel, TheIdleTextWhileNoSequenceRuns) {
    put_progress(1, 2, 0);
    put32(ms::kSideUnits, 4);
    put32(kSequenceState, 0);
    put32(ms::kStrtabCurrentWord, 3);
    call_cdecl(screen_at::kScreen3StatusPanel, {});
    EXPECT_EQ(drawn(), (std::vector<Drawn>{{kIdleText, 320, 54, 0xffff, 0x94b2}}));
    EXPECT_EQ(calls_to(screen_at::kStrtabSelect).back().args[0], 3u);  // table 3 itself is put back too
}

// The cursor at (300, 200) becomes (240, 166) inside the view once its origin (60, 34) is taken
// off. The object found there gives its cell in the bytes at +0x44 and +0x45, and that pair is
// used to look up the map cell.
TEST_F(StatusPanel, PickingRecordsTheObjectsCellAndKeepsTheLastOneOverNothing) {
    put_words(0x511af8, {300, 200});
    uint32_t object = 0x02600000;
    write8(ctx, object + 0x44, 12);
    write8(ctx, object + 0x45, 9);
    answer(kRecordsTransformB, object);
    answer(kMapCellAt, 0x02700000);
    call_cdecl(kPickCell, {});
    auto pick = calls_to(kRecordsTransformB).at(0).args;
    EXPECT_EQ(std::vector<uint32_t>(pick.begin(), pick.begin() + 6),
              (std::vector<uint32_t>{240, 166, 1500, 1500, 1, ms::kPickWord}));
    EXPECT_EQ(calls_to(kMapCellAt).at(0).args[0], 12u);
    EXPECT_EQ(calls_to(kMapCellAt).at(0).args[1], 9u);
    EXPECT_EQ(read32(ctx, ms::kPickedObject), object);
    EXPECT_EQ(read32(ctx, ms::kPickedCell), 0x02700000u);
    EXPECT_EQ(read32(ctx, ms::kPickX), 12u);
    EXPECT_EQ(read32(ctx, ms::kPickY), 9u);

    // With nothing under the cursor the object word is cleared, but cell and coordinates keep
    // their last values. Readers must therefore look at kPickedObject to know whether the pick is
    // current.
    answer(kRecordsTransformB, 0);
    call_cdecl(kPickCell, {});
    EXPECT_EQ(read32(ctx, ms::kPickedObject), 0u);
    EXPECT_EQ(read32(ctx, ms::kPickedCell), 0x02700000u);
    EXPECT_EQ(read32(ctx, ms::kPickX), 12u);
    EXPECT_EQ(read32(ctx, ms::kPickY), 9u);
}

// The update acts when a turn above 0 is shown, no unit has points left, the count is 1 and
// kProgressSidesCompete answers 0. Each refused case changes just one of these from the first
// case, so every condition is tested by itself.
TEST_F(StatusPanel, CursorUpdateActsOnlyWhenNothingIsLeftToMove) {
    struct Case { int32_t shown; uint32_t with_points, count_a, check_c; bool acts; };
    for (const Case& c : {Case{3, 0, 1, 0, true}, Case{-1, 0, 1, 0, false}, Case{0, 0, 1, 0, false},
                          Case{3, 2, 1, 0, false}, Case{3, 0, 2, 0, false}, Case{3, 0, 1, 1, false}}) {
        world().calls.clear();
        put32(0x511f20, 1);
        put32(ms::kShownTurn, static_cast<uint32_t>(c.shown));
        put32(ms::kUnitsWithPoints, c.with_points);
        answer(kProgressCountA, c.count_a);
        answer(screen_at::kProgressSidesCompete, c.check_c);
        EXPECT_EQ(call_cdecl(kCursorUpdate, {}), c.acts ? 1u : 0u) << c.shown;
        // The word goes to 0 when the update acts and keeps its 1 otherwise.
        EXPECT_EQ(read32(ctx, 0x511f20), c.acts ? 0u : 1u);
        EXPECT_EQ(count(screen_at::kScreen3Main), c.acts ? 2u : 0u);
        if (c.acts) {
            // The first of the two frames is drawn without the scene.
            EXPECT_EQ(calls_to(screen_at::kScreen3Main)[0].args[0], 0u);
            EXPECT_EQ(calls_to(kCursorShow).at(0).args[0], 0u);
        }
    }
}

}  // namespace
}  // namespace recomp::test
