/*
 * Checks how mouse drags, clicks and moves change the mission camera, one view mode at a time. A
 * test writes the mode, the camera and target points and the mouse words, calls a routine by guest
 * address, then compares the stored points with the arguments of the recorded camera calls. Stored
 * and shown values can differ, as when the camera is lifted over the floor, so some tests check
 * both. Helpers that look at the first recorded call need the list cleared before a second step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sporewake/mission_view/mission_view_state.h"
#include "support/game_fixture_mission_screen.h"

namespace recomp::test {
namespace {

namespace mv = sporewake::mission_view;
constexpr uint32_t kDrag = 0x452500, kRotate = 0x451000, kMove = 0x4511a0, kStepClick = 0x452390;
constexpr uint32_t kPanScale = 0x4b14a8, kSceneDirty = 0x4fe360;

// Puts up a map of 32 x 24 cells and a pan scale of 1, which tests of the pan replace. The reset's
// calls are cleared so that the first camera call a test sees is its own.
class MouseCamera : public MissionViewTest {
protected:
    MouseCamera() {
        put_map(32, 24, 19200);
        call_cdecl(screen_at::kMissionViewReset, {});
        write_f64(ctx, kPanScale, 1.0);
        world().calls.clear();
    }
    // Reads n words in a row as signed, three by default, which is one point.
    std::vector<int32_t> words(uint32_t at, unsigned n = 3) {
        std::vector<int32_t> out;
        for (unsigned i = 0; i < n; ++i) out.push_back(read_i32(ctx, at + 4 * i));
        return out;
    }
    // Takes the first camera call since the list was cleared: the camera's x, y, z and then the
    // target's. at(0) throws if no call was made, which fails the test.
    std::vector<int32_t> camera_set_args() {
        auto a = calls_to(screen_at::kCameraSet).at(0).args;
        std::vector<int32_t> out;
        for (unsigned i = 0; i < 6; ++i) out.push_back(static_cast<int32_t>(a[i]));
        return out;
    }
    void put_vec(uint32_t at, int32_t x, int32_t y, int32_t z) {
        put_words(at, {static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(z)});
    }
    // Pointer and mark are four words in a row from kMouseX, so the order of the arguments
    // matters.
    void mouse(int32_t x, int32_t y, int32_t mark_x, int32_t mark_y) {
        put_words(mv::kMouseX, {static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(mark_x),
                                static_cast<uint32_t>(mark_y)});
    }
};

// One step of the mouse is 300 units: x goes from 20000 to 23000 with dx 10, and y from 30000 to
// 31200 with dy -4, so y runs against the mouse. The height is kept. The target is placed 3200
// further along y, at its own stored height of 500.
TEST_F(MouseCamera, TacticalDragMovesTheCameraAtItsHeight) {
    put32(mv::kViewMode, 4);
    put_vec(mv::kTacticalPosition, 20000, 30000, 24000);
    put32(mv::kTacticalTarget + 8, 500);
    EXPECT_EQ(call_cdecl(kDrag, {10, static_cast<uint32_t>(-4)}), 1u);
    EXPECT_EQ(words(mv::kTacticalPosition), (std::vector<int32_t>{23000, 31200, 24000}));
    EXPECT_EQ(camera_set_args(), (std::vector<int32_t>{23000, 31200, 24000, 23000, 34400, 500}));
    EXPECT_EQ(read32(ctx, mv::kDragFlag), 1u);
    EXPECT_EQ(read32(ctx, kSceneDirty), 1u);
    // Clamped to the limits.
    world().calls.clear();
    // 23000 + 1000 x 300 would be 323000; x is held at 99200.
    call_cdecl(kDrag, {1000, 0});
    EXPECT_EQ(read32(ctx, mv::kTacticalPosition), 99200u);
}

// With the left button held, a drag changes the height by 64 a step, against dy. From 20000, dy
// 100 gives 13600; dy 400 would give -5600 and is held at -800. From 10000, dy -1000 gives 74000
// under a limit of 100000 but stops at 50000 when that is the limit.
TEST_F(MouseCamera, UnitFocusRaiseStaysBetweenTheTargetAndTheLimit) {
    put32(mv::kViewMode, 2);
    // The left button tells a raise from a pan in this mode; with 0 here the same drag would move
    // the camera sideways.
    write8(ctx, mv::kLeftButton, 1);
    struct Case { int32_t from, dy, limit, to; };
    for (const Case& c : {Case{20000, 100, 19200 * 10, 13600}, Case{20000, 400, 19200 * 10, -800},
                          Case{10000, -1000, 100000, 74000}, Case{10000, -1000, 50000, 50000}}) {
        put32(mv::kCameraHeightLimit, static_cast<uint32_t>(c.limit));
        put_vec(mv::kFocusPosition, 30000, 30000, c.from);
        put_vec(mv::kFocusTarget, 30000, 40000, 4000);
        call_cdecl(kDrag, {0, static_cast<uint32_t>(c.dy)});
        EXPECT_EQ(read_i32(ctx, mv::kFocusPosition + 8), c.to) << c.from << " " << c.dy;
    }
}

// Sideways movement turns the target about the camera. A full turn is 4096 steps, so 342 x 3 =
// 1026 swings the offset (0, 10000) to about (-10000, 0). The tolerance of 200 covers the two
// extra steps and rounding.
TEST_F(MouseCamera, UnitFocusRaiseTurnsTheTargetAndShowsTheCameraAboveTheFloor) {
    put32(mv::kViewMode, 2);
    write8(ctx, mv::kLeftButton, 1);
    put_vec(mv::kFocusPosition, 30000, 30000, 600);
    put_vec(mv::kFocusTarget, 30000, 40000, 4000);
    // Every cell gets the same floor height, so the result does not depend on which cell the
    // camera stands in.
    for (uint32_t y = 0; y < 24; ++y)
        for (uint32_t x = 0; x < 32; ++x) put32(cell_at(x, y) + mv::cell::kHeight, 2000);
    mouse(300, 200, 290, 200);
    call_cdecl(kDrag, {1024 / 3 + 1, 0});  // 3 x 342 steps: a little over a quarter turn
    // The target swung about the camera; the stored height stays, the camera is shown over the floor.
    EXPECT_NEAR(read_i32(ctx, mv::kFocusTarget), 30000 - 10000, 200);
    EXPECT_NEAR(read_i32(ctx, mv::kFocusTarget + 4), 30000, 200);
    EXPECT_EQ(read_i32(ctx, mv::kFocusPosition + 8), 600);
    // Floor 2000 + 800 = 2800. Only the shown height is lifted; storing it would lose the height
    // the player chose.
    EXPECT_EQ(camera_set_args()[2], 2800);
    // The pointer back on the mark, its mouse move skipped.
    EXPECT_EQ(read32(ctx, mv::kMouseX), 290u);
    EXPECT_EQ(calls_to(kSetCursorPosCall).at(0).args[0], 290u);
    // Setting the cursor brings about a mouse move of its own, which must not count as a further
    // drag.
    EXPECT_EQ(read32(ctx, mv::kSkipNextMouseMove), 1u);
}

// The pan moves camera and target by the same amount, so the view keeps its direction. Each axis
// is tested against the limits separately, and one that would leave the map is not moved at all.
TEST_F(MouseCamera, UnitFocusPanKeepsEachAxisInsideTheLimits) {
    put32(mv::kViewMode, 2);
    write8(ctx, mv::kLeftButton, 0);
    view().d1 = 0.0;
    view().d2 = 4.0;
    write_f64(ctx, kPanScale, 0.5);  // factors (0, 2)
    put_vec(mv::kFocusPosition, 30000, 30000, 9000);
    put_vec(mv::kFocusTarget, 30000, 40000, 4000);
    // u = -(2 dx), v = 2 dy: the camera moves by (+2 dx, -2 dy).
    call_cdecl(kDrag, {100, 50});
    EXPECT_EQ(words(mv::kFocusPosition), (std::vector<int32_t>{30200, 29900, 9000}));
    EXPECT_EQ(words(mv::kFocusTarget), (std::vector<int32_t>{30200, 39900, 4000}));
    auto g = calls_to(screen_at::kGeometryBetweenPoints).at(0).args;
    EXPECT_EQ(g[9], 1u);
    // x would leave the map: only y moves.
    put_vec(mv::kFocusPosition, 99100, 30000, 9000);
    call_cdecl(kDrag, {100, 50});
    // 99100 + 200 would pass the limit of 99200, so x keeps 99100 and is not moved up to the
    // limit, while y still goes from 30000 to 29900.
    EXPECT_EQ(words(mv::kFocusPosition), (std::vector<int32_t>{99100, 29900, 9000}));
}

// geometry_between_points standing in for the pan: factors of the two points it is given, (x2 - x1) / 1000 and
// (y2 - y1) / 1000, and its arguments kept.
struct GeometryAsked {
    // One list of ten argument words for each call. It is kept in the context's host state, since
    // the double receives nothing but the context.
    std::vector<std::vector<uint32_t>> calls;
};
// Arguments 0 to 5 are the two points, 6 to 8 are addresses for three doubles, and 9 is a flag.
// Factors made from the points let a test tell whether the right points were passed, in the right
// order.
void geometry_of_the_points(CpuContext& ctx) {
    std::vector<uint32_t> args;
    for (unsigned i = 0; i < 10; ++i) args.push_back(arg(ctx, i));
    ctx.host_state().group<GeometryAsked>().calls.push_back(args);
    write_f64(ctx, arg(ctx, 6), (arg_i32(ctx, 3) - arg_i32(ctx, 0)) / 1000.0);
    write_f64(ctx, arg(ctx, 7), (arg_i32(ctx, 4) - arg_i32(ctx, 1)) / 1000.0);
    write_f64(ctx, arg(ctx, 8), 1e9);  // the height change, which the pan does not use
    return_cdecl(ctx, 1);
}

// The pan's factors D1 and D2 are those of the camera and its target (geometry_between_points of the two points,
// its last argument 1), each times the scale C; then u = trunc(dy D1) - trunc(dx D2), v = trunc(dy D2) + trunc(dx
// D1), each product truncated toward zero, and the camera and its target move by (-u, -v).
TEST_F(MouseCamera, UnitFocusPanTakesBothFactorsOfTheCameraAndItsTarget) {
    constexpr uint32_t kGeometryBetweenPoints = 0x46d400;
    // Takes the place of the fixture's double, whose factors come from view() and not from the
    // points.
    register_function(kGeometryBetweenPoints, geometry_of_the_points);
    put32(mv::kViewMode, 2);
    write8(ctx, mv::kLeftButton, 0);
    write_f64(ctx, kPanScale, 0.5);
    // The second case shows why each product is truncated by itself: -7.5 - 1.75 = -9.25 would
    // give -9 if only the sum were cut, while -7 - 1 gives the expected -8.
    struct Case {
        int32_t px, py, pz, tx, ty, tz, dx, dy;
        int32_t moved_x, moved_y;  // -u, -v
    } cases[] = {
        // D1 = 1, D2 = 3: u = 50 - 300, v = 150 + 100.
        {30000, 30000, 9000, 32000, 36000, 4000, 100, 50, 250, -250},
        // D1 = -1.5, D2 = 0.25: u = trunc(-7.5) - trunc(1.75) = -8, v = trunc(1.25) + trunc(-10.5) = -9.
        {40000, 20000, 7000, 37000, 20500, 2000, 7, 5, 8, 9},
        // D1 = 0.5, D2 = -2: u = trunc(-1.5) - trunc(8) = -9, v = trunc(6) + trunc(-2) = 4.
        {50000, 60000, 8000, 51000, 56000, 3000, -4, -3, 9, -4},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that a size of 1 below means one request for this drag.
        ctx.host_state().group<GeometryAsked>().calls.clear();
        put_vec(mv::kFocusPosition, c.px, c.py, c.pz);
        put_vec(mv::kFocusTarget, c.tx, c.ty, c.tz);
        call_cdecl(kDrag, {static_cast<uint32_t>(c.dx), static_cast<uint32_t>(c.dy)});
        const std::string what = std::to_string(c.px) + "," + std::to_string(c.py);
        EXPECT_EQ(words(mv::kFocusPosition), (std::vector<int32_t>{c.px + c.moved_x, c.py + c.moved_y, c.pz})) << what;
        // The target moves by the same amount as the camera and both heights stay.
        EXPECT_EQ(words(mv::kFocusTarget), (std::vector<int32_t>{c.tx + c.moved_x, c.ty + c.moved_y, c.tz})) << what;
        const auto& asked = ctx.host_state().group<GeometryAsked>().calls;
        ASSERT_EQ(asked.size(), 1u) << what;
        EXPECT_EQ(std::vector<uint32_t>(asked[0].begin(), asked[0].begin() + 6),
                  (std::vector<uint32_t>{static_cast<uint32_t>(c.px), static_cast<uint32_t>(c.py),
                                         static_cast<uint32_t>(c.pz), static_cast<uint32_t>(c.tx),
                                         static_cast<uint32_t>(c.ty), static_cast<uint32_t>(c.tz)}))
            << what;
        EXPECT_EQ(asked[0][9], 1u) << what;
    }
}

// Converting a value that is not a number to an integer has no defined result in C++, so the pan
// needs a rule for it: such a product counts as no movement. The camera is put straight above its
// target, where there is no horizontal direction to pan along.
TEST_F(MouseCamera, PanFactorsThatAreNotNumbersMoveNothing) {
    put32(mv::kViewMode, 2);
    view().d1 = std::nan("");
    view().d2 = std::nan("");
    put_vec(mv::kFocusPosition, 30000, 30000, 9000);
    put_vec(mv::kFocusTarget, 30000, 30000, 4000);
    call_cdecl(kDrag, {100, 50});
    EXPECT_EQ(words(mv::kFocusPosition), (std::vector<int32_t>{30000, 30000, 9000}));
}

// In this mode the camera stays and the target moves. dy lowers the target by 10 a step, 700 - 20
// x 10 = 500, and dx turns it by 5 steps each: 205 x 5 = 1025 of 4096 swings the offset (1600, 0)
// to about (0, 1600).
TEST_F(MouseCamera, CloseDragTiltsAndTurnsTheTarget) {
    put32(mv::kViewMode, 1);
    put_vec(mv::kClosePosition, 10000, 10000, 1000);
    put_vec(mv::kCloseTarget, 11600, 10000, 700);
    call_cdecl(kDrag, {0, 20});
    EXPECT_EQ(words(mv::kCloseTarget), (std::vector<int32_t>{11600, 10000, 500}));
    EXPECT_EQ(camera_set_args(), (std::vector<int32_t>{10000, 10000, 1000, 11600, 10000, 500}));
    world().calls.clear();
    call_cdecl(kDrag, {1024 / 5 + 1, 0});  // a little over a quarter turn
    EXPECT_NEAR(read_i32(ctx, mv::kCloseTarget), 10000, 20);
    EXPECT_NEAR(read_i32(ctx, mv::kCloseTarget + 4), 11600, 20);
}

// In mode 0 the flag is still needed, because the release of the right button reads it to tell a
// drag from a click. No camera call may be made.
TEST_F(MouseCamera, TheOverviewOnlyMarksTheDrag) {
    put32(mv::kViewMode, 0);
    EXPECT_EQ(call_cdecl(kDrag, {5, 5}), 1u);
    EXPECT_EQ(read32(ctx, mv::kDragFlag), 1u);
    EXPECT_TRUE(world().calls.empty());
}

// The area that answers runs from x 501 to 591 and y 389 to 455, edges included. From x 546 on a
// click adds 5, left of it takes 5 away, and the scale stays within 20 to 80, so a click at a
// limit is still accepted with 1 but changes nothing. Outside the area the result is 0.
TEST_F(MouseCamera, RadarClicksStepTheScale) {
    struct Case { int32_t x, y, from, to; uint32_t result; };
    for (const Case& c : {Case{546, 400, 80, 80, 1}, Case{546, 400, 40, 45, 1}, Case{545, 400, 20, 20, 1},
                          Case{545, 400, 40, 35, 1}, Case{591, 455, 75, 80, 1}, Case{501, 389, 25, 20, 1},
                          Case{500, 400, 40, 40, 0}, Case{592, 400, 40, 40, 0}, Case{546, 388, 40, 40, 0},
                          Case{546, 456, 40, 40, 0}}) {
        put32(mv::kRadarScale, static_cast<uint32_t>(c.from));
        mouse(c.x, c.y, 0, 0);
        EXPECT_EQ(call_cdecl(kStepClick, {}), c.result) << c.x << "," << c.y;
        EXPECT_EQ(read_i32(ctx, mv::kRadarScale), c.to) << c.x << "," << c.y;
    }
}

// The distance from the mark is (5, -2), and each pixel turns the camera by 8: -16 from y and 40
// from x. The heading is worked out again from the angle at offset 4, where 0 gives a vector of
// length 10 along negative y.
TEST_F(MouseCamera, RotationTurnsTheCameraAndTheHeading) {
    write16(ctx, mv::kCameraAngles, 100);
    write16(ctx, mv::kCameraAngles + 4, 0);
    mouse(105, 98, 100, 100);
    answer(screen_at::kDisplayValueByIndex, 0);
    EXPECT_EQ(call_cdecl(kRotate, {}), 1u);
    auto r = calls_to(screen_at::kCameraRotateBy).at(0).args;
    EXPECT_EQ(static_cast<int32_t>(r[0]), -16);
    EXPECT_EQ(r[1], 0u);
    EXPECT_EQ(r[2], 40u);
    EXPECT_EQ(words(mv::kHeadingVector), (std::vector<int32_t>{0, -10, 0}));
    // Display value 5 clear: the mark follows the pointer.
    EXPECT_EQ(read32(ctx, mv::kMarkX), 105u);
    EXPECT_EQ(count(kSetCursorPosCall), 0u);
    EXPECT_EQ(read32(ctx, mv::kSkipNextMouseMove), 1u);
    EXPECT_EQ(read32(ctx, kSceneDirty), 1u);

    world().calls.clear();
    mouse(105, 98, 100, 100);
    // With display value 5 set, the pointer goes back to the mark instead, which needs a cursor
    // call. In both modes the two end up equal, so the next move is measured from zero.
    answer(screen_at::kDisplayValueByIndex, 1);
    call_cdecl(kRotate, {});
    EXPECT_EQ(read32(ctx, mv::kMouseX), 100u);
    EXPECT_EQ(read32(ctx, mv::kMarkX), 100u);
    EXPECT_EQ(count(kSetCursorPosCall), 1u);
}

// The heading of length 10 turns pixels into map units, 400 for each. With the heading along
// negative y, dx alone changes the first argument and dy alone the second; (3, -2) gives -1200 and
// -800. The other four arguments stay 0, so a move neither raises nor turns the camera.
TEST_F(MouseCamera, MovesFollowTheHeading) {
    put_vec(mv::kHeadingVector, 0, -10, 0);
    answer(screen_at::kDisplayValueByIndex, 0);
    struct Case { int32_t dx, dy, first, second; };
    for (const Case& c : {Case{1, 0, -400, 0}, Case{0, 1, 0, 400}, Case{3, -2, -1200, -800}}) {
        world().calls.clear();
        // The mark is set again for each case, because the move is measured as the distance
        // between pointer and mark.
        mouse(100 + c.dx, 100 + c.dy, 100, 100);
        EXPECT_EQ(call_cdecl(kMove, {}), 1u);
        auto m = calls_to(screen_at::kCameraMoveBy).at(0).args;
        EXPECT_EQ(static_cast<int32_t>(m[0]), c.first);  // subtracted from x: a first of -400 moves x by +400
        EXPECT_EQ(static_cast<int32_t>(m[1]), c.second);
        EXPECT_EQ(std::vector<uint32_t>(m.begin() + 2, m.begin() + 6), (std::vector<uint32_t>{0, 0, 0, 0}));
    }
}

}  // namespace
}  // namespace recomp::test
