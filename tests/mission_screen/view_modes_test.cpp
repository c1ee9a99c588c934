/*
 * Runs the mission view routines against guest memory and checks the positions, the mode word and
 * the recorded camera, sound and cursor calls they leave behind. The fixture writes the map size
 * first, and a test then calls the reset, which turns that size into the limits that the clamp,
 * the overview and the start camera work from. The selection matters as much as the map: with it
 * cleared, the unit views end up in the tactical mode. Expected numbers are in world units, 3200
 * to a cell.
 */
#include <gtest/gtest.h>

#include "sporewake/mission_view/mission_view_state.h"
#include "support/game_fixture_mission_screen.h"

namespace recomp::test {
namespace {

namespace mv = sporewake::mission_view;
constexpr uint32_t kSceneDirty = 0x4fe360;
// The reset copies this height unchanged into the third upper limit, while the x and y limits are
// computed from the cell counts.
constexpr int32_t kLimit = 19200;

class ViewModes : public MissionViewTest {
protected:
    ViewModes() {
        put_map(32, 24, kLimit);
        // The tactical test finds this 3 again as the second argument of the sound call.
        put32(mv::kViewSample, 3);
    }
    std::vector<int32_t> words(uint32_t at, unsigned n) {
        std::vector<int32_t> out;
        for (unsigned i = 0; i < n; ++i) out.push_back(read_i32(ctx, at + 4 * i));
        return out;
    }
    // Negative coordinates pass through the unsigned cast unchanged in their bits: -5 is stored as
    // 0xfffffffb, and words() reads it back as -5.
    void put_vec(uint32_t at, int32_t x, int32_t y, int32_t z) {
        put_words(at, {static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(z)});
    }
};

TEST_F(ViewModes, ResetSetsTheLimitsOfA32By24MapAndClearsThePositions) {
    // The reset writes only the first two words of the tactical target, so this 777 must still be
    // there afterwards.
    put32(mv::kTacticalTarget + 8, 777);
    put32(mv::kViewMode, 1);
    put32(mv::kViewQuadrant, 3);
    // Each range is 24 bytes, or six words. They start at 5 so that a reset that skips one of them
    // is noticed.
    for (uint32_t a = mv::kClosePosition; a < mv::kClosePosition + 24; a += 4) put32(a, 5);
    for (uint32_t a = mv::kFocusPosition; a < mv::kFocusPosition + 24; a += 4) put32(a, 5);
    put_vec(mv::kTacticalPosition, 9, 9, 9);
    call_cdecl(screen_at::kMissionViewReset, {});
    EXPECT_EQ(words(mv::kLowerLimits, 3), (std::vector<int32_t>{800, 800, 800}));
    // An upper limit is (cells - 1) * 3200: 31 * 3200 = 99200 for x and 23 * 3200 = 73600 for y.
    EXPECT_EQ(words(mv::kUpperLimits, 3), (std::vector<int32_t>{99200, 73600, kLimit}));
    EXPECT_EQ(words(mv::kTacticalPosition, 3), (std::vector<int32_t>{0, 0, 24000}));
    EXPECT_EQ(words(mv::kTacticalTarget, 3), (std::vector<int32_t>{0, 3200, 777}));
    EXPECT_EQ(words(mv::kClosePosition, 6), std::vector<int32_t>(6, 0));
    EXPECT_EQ(words(mv::kFocusPosition, 6), std::vector<int32_t>(6, 0));
    EXPECT_EQ(read32(ctx, mv::kRadarScale), 40u);
    EXPECT_EQ(read32(ctx, mv::kViewMode), 1u);  // mode and quadrant survive
    EXPECT_EQ(read32(ctx, mv::kViewQuadrant), 3u);
}

TEST_F(ViewModes, ClampKeepsEachAxisInsideItsLimits) {
    call_cdecl(screen_at::kMissionViewReset, {});
    // The result is 1 only if no axis had to be changed. A value equal to a limit counts as
    // inside, as the second case shows with 800 and 73600.
    struct Case { int32_t in[3]; int32_t out[3]; uint32_t result; };
    for (const Case& c : {Case{{100, 200000, 900}, {800, 73600, 900}, 0},
                          Case{{800, 73600, 800}, {800, 73600, 800}, 1},
                          Case{{50000, 0, 30000}, {50000, 800, kLimit}, 0},
                          Case{{-5, 900, 20000}, {800, 900, kLimit}, 0}}) {
        uint32_t p = 0x02800000;
        put_vec(p, c.in[0], c.in[1], c.in[2]);
        // The clamp gets one pointer per axis and corrects the values in place, so the same three
        // words are read back.
        EXPECT_EQ(call_cdecl(screen_at::kMissionViewClamp, {p, p + 4, p + 8}), c.result);
        EXPECT_EQ(words(p, 3), (std::vector<int32_t>{c.out[0], c.out[1], c.out[2]}));
    }
}

// With one cell the upper limit is (1 - 1) * 3200 = 0, below the lower limit of 800. An axis is
// corrected at most once, the lower limit first: 100 is raised to 800 and stays there, while 800
// is not below the lower limit, exceeds 0 and becomes 0.
TEST_F(ViewModes, OnAMapOneCellWideEveryXAbove800BecomesTheUpperLimit) {
    put_map(1, 24, kLimit);
    call_cdecl(screen_at::kMissionViewReset, {});
    uint32_t p = 0x02800000;
    for (auto [in, out] : {std::pair{100, 800}, std::pair{800, 0}, std::pair{5000, 0}}) {
        put_vec(p, in, 1000, 1000);
        call_cdecl(screen_at::kMissionViewClamp, {p, p + 4, p + 8});
        EXPECT_EQ(read_i32(ctx, p), out) << in;
    }
}

TEST_F(ViewModes, OverviewLooksDownOnTheMiddleOfTheMap) {
    call_cdecl(screen_at::kMissionViewReset, {});
    put32(mv::kViewMode, 4);
    EXPECT_EQ(call_cdecl(screen_at::kMissionViewSetOverview, {}), 1u);
    EXPECT_EQ(read32(ctx, mv::kViewMode), 0u);
    // The middle is taken between the limits: (800 + 99200) / 2 = 50000 and (800 + 73600) / 2 =
    // 37200. The camera stands 100 short of its target in y, so the two never share the same x and
    // y.
    EXPECT_EQ(words(mv::kOverviewPosition, 3), (std::vector<int32_t>{50000, 37100, 146000}));
    EXPECT_EQ(words(mv::kOverviewTarget, 3), (std::vector<int32_t>{50000, 37200, 0}));
    ASSERT_EQ(count(screen_at::kCameraSet), 1u);
    auto a = calls_to(screen_at::kCameraSet)[0].args;
    EXPECT_EQ(std::vector<uint32_t>(a.begin(), a.begin() + 6),
              (std::vector<uint32_t>{50000, 37100, 146000, 50000, 37200, 0}));
    EXPECT_EQ(read32(ctx, kSceneDirty), 1u);
}

TEST_F(ViewModes, TacticalWithAClearedSelectionKeepsTheCameraAndLiftsIt) {
    call_cdecl(screen_at::kMissionViewReset, {});
    select(0xffff, 0xffffffffu, 0xffffffffu);
    // Position first, then target. Only the position's x and y and the target's height survive:
    // the height becomes 24000, and the target's y becomes 40000 + 3200 = 43200 in place of 42000.
    view().camera = {{30000, 40000, 5000}, {30000, 42000, 1234}};
    EXPECT_EQ(call_cdecl(screen_at::kMissionViewSetTactical, {}), 1u);
    EXPECT_EQ(read32(ctx, mv::kViewMode), 4u);
    EXPECT_EQ(count(screen_at::kSoundSampleSet), 1u);
    EXPECT_EQ(calls_to(screen_at::kSoundSampleSet)[0].args[0], 1u);
    EXPECT_EQ(calls_to(screen_at::kSoundSampleSet)[0].args[1], 3u);
    EXPECT_EQ(calls_to(screen_at::kSoundSampleSet)[0].args[2], 0u);
    EXPECT_EQ(count(screen_at::kSoundSamplePlay), 1u);
    EXPECT_EQ(words(mv::kTacticalPosition, 3), (std::vector<int32_t>{30000, 40000, 24000}));
    EXPECT_EQ(words(mv::kTacticalTarget, 3), (std::vector<int32_t>{30000, 43200, 1234}));
    // The tactical setter moves the camera with this call, whereas the overview sets it directly
    // with kCameraSet.
    ASSERT_EQ(count(screen_at::kCameraMoveTo), 1u);
    auto a = calls_to(screen_at::kCameraMoveTo)[0].args;
    EXPECT_EQ(std::vector<uint32_t>(a.begin(), a.begin() + 6),
              (std::vector<uint32_t>{30000, 40000, 24000, 30000, 43200, 1234}));
    // The busy cursor during the walk, then the normal one.
    ASSERT_EQ(count(screen_at::kCursorShow), 2u);
    EXPECT_EQ(read32(ctx, mv::kCursorShape), 1u);
    EXPECT_EQ(read32(ctx, kSceneDirty), 1u);
}

TEST_F(ViewModes, AFailedViewSoundStillChangesTheMode) {
    call_cdecl(screen_at::kMissionViewReset, {});
    select(0xffff, 0xffffffffu, 0xffffffffu);
    answer(screen_at::kSoundSampleSet, 0);
    answer(screen_at::kSoundSamplePlay, 0);
    EXPECT_EQ(call_cdecl(screen_at::kMissionViewSetTactical, {}), 1u);
    EXPECT_EQ(read32(ctx, mv::kViewMode), 4u);
}

TEST_F(ViewModes, FocusAndCloseWithoutAUnitAreTactical) {
    call_cdecl(screen_at::kMissionViewReset, {});
    select(0xffff, 0xffffffffu, 0xffffffffu);
    for (uint32_t setter : {screen_at::kMissionViewSetUnitFocus, screen_at::kMissionViewSetClose}) {
        world().calls.clear();
        // Mode 0 is put back for each setter, otherwise the 4 left by the first would satisfy the
        // check on the second.
        put32(mv::kViewMode, 0);
        EXPECT_EQ(call_cdecl(setter, {}), 1u);
        EXPECT_EQ(read32(ctx, mv::kViewMode), 4u);
        EXPECT_EQ(count(screen_at::kSoundSamplePlay), 1u);  // once, by the tactical setter
    }
}

TEST_F(ViewModes, SettersWithAUnitPlaceTheCameraOnItsCell) {
    call_cdecl(screen_at::kMissionViewReset, {});
    // Cell (5, 6) lies at 5 * 3200 = 16000 and 6 * 3200 = 19200. The close camera stands 800
    // further in x at height 640, and the focus view takes the object's position itself as its
    // target.
    put_object(4, 5, 6, 16000, 19200, 0);
    put_unit(9, 5, 6, 2, 0);
    select(9, 5, 6);
    EXPECT_EQ(call_cdecl(screen_at::kMissionViewSetClose, {}), 1u);
    EXPECT_EQ(read32(ctx, mv::kViewMode), 1u);
    EXPECT_EQ(count(screen_at::kSoundSamplePlay), 0u);  // the close view has no sound
    EXPECT_EQ(words(mv::kClosePosition, 3), (std::vector<int32_t>{16800, 19200, 640}));

    world().calls.clear();
    EXPECT_EQ(call_cdecl(screen_at::kMissionViewSetUnitFocus, {}), 1u);
    EXPECT_EQ(read32(ctx, mv::kViewMode), 2u);
    EXPECT_EQ(count(screen_at::kSoundSamplePlay), 1u);
    EXPECT_EQ(words(mv::kFocusTarget, 3), (std::vector<int32_t>{16000, 19200, 0}));
}

TEST_F(ViewModes, ReapplyPlacesTheCameraForEveryMode) {
    call_cdecl(screen_at::kMissionViewReset, {});
    select(0xffff, 0xffffffffu, 0xffffffffu);
    // With no unit selected, modes 1 and 2 fall back to 4, as do 3 and the unknown 99. Only mode 0
    // keeps its value and uses kCameraSet.
    struct Case { uint32_t mode, after; bool overview; };
    for (const Case& c : {Case{0, 0, true}, Case{1, 4, false}, Case{2, 4, false}, Case{3, 4, false},
                          Case{4, 4, false}, Case{99, 4, false}}) {
        world().calls.clear();
        put32(mv::kViewMode, c.mode);
        EXPECT_EQ(call_cdecl(screen_at::kMissionViewReapply, {}), 1u);
        EXPECT_EQ(read32(ctx, mv::kViewMode), c.after) << c.mode;
        EXPECT_EQ(count(screen_at::kCameraSet), c.overview ? 1u : 0u) << c.mode;
        EXPECT_EQ(count(screen_at::kCameraMoveTo), c.overview ? 0u : 1u) << c.mode;
    }
}

TEST_F(ViewModes, StartCameraLooksDownFromTheFirstStartCellsObject) {
    call_cdecl(screen_at::kMissionViewReset, {});
    select(0xffff, 0xffffffffu, 0xffffffffu);
    write8(ctx, cell_at(1, 0), 12);  // another mark first: it does not count
    // Cell (3, 2) precedes (7, 9) by rows and by columns alike, so this does not settle the scan
    // direction. It does show that the lower mark 70 gains no precedence over 72.
    write8(ctx, cell_at(3, 2), 72);
    write8(ctx, cell_at(7, 9), 70);
    put_object(2, 3, 2, 9600, 6400, 500);
    put_object(3, 7, 9, 22400, 28800, 0);
    EXPECT_EQ(call_cdecl(screen_at::kMissionViewStartCamera, {}), 1u);
    auto a = calls_to(screen_at::kCameraSet).at(0).args;
    EXPECT_EQ(std::vector<uint32_t>(a.begin(), a.begin() + 6),
              (std::vector<uint32_t>{9600, 6400, 500, 9600, 6400, 0}));
    EXPECT_EQ(read32(ctx, mv::kViewMode), 4u);
}

TEST_F(ViewModes, StartCameraWithoutAStartCellLooksAtTheMiddleOfTheLimits) {
    call_cdecl(screen_at::kMissionViewReset, {});
    select(0xffff, 0xffffffffu, 0xffffffffu);
    // The result is 0 although the camera is set and the mode becomes 4. The next test also gets 0
    // with nothing moved, so the result alone does not tell whether the camera was placed.
    EXPECT_EQ(call_cdecl(screen_at::kMissionViewStartCamera, {}), 0u);
    auto a = calls_to(screen_at::kCameraSet).at(0).args;
    EXPECT_EQ(std::vector<uint32_t>(a.begin(), a.begin() + 6),
              (std::vector<uint32_t>{50000, 37200, 10000, 50000, 37300, 100}));
    EXPECT_EQ(read32(ctx, mv::kViewMode), 4u);
}

TEST_F(ViewModes, AStartCellWithoutAnObjectLeavesTheCameraAlone) {
    call_cdecl(screen_at::kMissionViewReset, {});
    put32(mv::kViewMode, 1);
    write8(ctx, cell_at(3, 2), 73);
    EXPECT_EQ(call_cdecl(screen_at::kMissionViewStartCamera, {}), 0u);
    EXPECT_EQ(count(screen_at::kCameraSet), 0u);
    EXPECT_EQ(count(screen_at::kCameraMoveTo), 0u);
    EXPECT_EQ(read32(ctx, mv::kViewMode), 1u);
}

TEST_F(ViewModes, NoticeFlagAndModeAccessors) {
    put32(mv::kNoticeFlag, 1);
    put32(mv::kViewMode, 2);
    // The flag and the mode hold different values, so a getter that reads the wrong word fails.
    // The second call clears the flag.
    EXPECT_EQ(call_cdecl(0x4538e0, {}), 1u);
    call_cdecl(0x4538f0, {});
    EXPECT_EQ(read32(ctx, mv::kNoticeFlag), 0u);
    EXPECT_EQ(call_cdecl(0x4536d0, {}), 2u);
}

}  // namespace
}  // namespace recomp::test
