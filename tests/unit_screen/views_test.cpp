// The unit screen's 3D views: the map page's orbiting view and the list pages' dimmed backdrop.
#include <gtest/gtest.h>

#include <vector>

#include "support/game_fixture_unit_screen.h"

namespace recomp::test {
namespace {

using namespace unit_at;

// Draws the map page's view through kSceneDraw and the backdrop through kViewRender, and checks
// the camera, the target buffer and the copying that result. The first takes a turn input and a
// height step and keeps its state in guest words between calls, namely view_turn_step, view_turn
// and camera_z. The second picks one of two cameras and, depending on display_path, draws straight
// into the panel or draws to the display and copies from there. In both, the recorded camera and
// buffer calls show what reached the engine.
constexpr uint32_t kSceneDraw = 0x4558f0, kViewRender = 0x455a40;
constexpr uint32_t kCameraSet = 0x403560, kBufferOp = 0x403460, kSceneB = 0x4072e0, kScene = 0x406fc0,
                   kDrawFrame = 0x4032c0, kMapPoint = 0x4039a0, kOptionsF8 = 0x4604d0, kDarken = 0x463f00,
                   kHeader548 = 0x419b90, kDisplayBegin = 0x4617b0, kDisplayEnd = 0x461880,
                   kDisplayBeginAlt = 0x461f10, kDisplayEndAlt = 0x461fe0, kCopyRect = 0x44b1b0;

class Views : public UnitScreenTest {
protected:
    Views() {
        answer(kOptionsF8, 0);
        // engine_map_point3s: the turned vector is the vector with the third angle added to x, for the test.
        effect(kMapPoint, [](CpuContext& c) {
            uint32_t v = arg(c, 0), a = arg(c, 1), out = arg(c, 2);
            write32(c, out, read32(c, v) + read16(c, a + 4));
            write32(c, out + 4, read32(c, v + 4));
            write32(c, out + 8, read32(c, v + 8));
            return 1u;
        });
        // The eye is at (1000, 2000, 5000) and looks at (300, 500, 7), so the level offset that
        // gets turned is (700, 1500).
        put32(camera_x, 1000);
        put32(camera_y, 2000);
        put32(camera_z, 5000);
        put32(camera_a, 300);
        put32(camera_b, 500);
        put32(camera_c, 7);
    }
    // Draws once per input and collects the turn step left after each draw, so the list shows the
    // step decaying over frames.
    std::vector<int32_t> steps_for(std::initializer_list<int32_t> inputs) {
        std::vector<int32_t> out;
        for (int32_t input : inputs) {
            call_cdecl(kSceneDraw, {screen, pitch, static_cast<uint32_t>(input), 0});
            out.push_back(static_cast<int32_t>(read32(ctx, view_turn_step)));
        }
        return out;
    }
};

TEST_F(Views, TheTurnDiesAwayByHalves) {
    put32(view_turn_step, 0);
    EXPECT_EQ(steps_for({20, 0, 0, 0, 0, 0}), (std::vector<int32_t>{20, 10, 5, 2, 1, 0}));
    put32(view_turn_step, 0);
    // A held input does not keep the step at 20: a step already at 20 is halved, and from 10 it is
    // set to 20 again.
    EXPECT_EQ(steps_for({20, 20, 20, 20}), (std::vector<int32_t>{20, 10, 20, 10}));
    // Halving rounds toward zero, -3 to -1 to 0. An arithmetic shift would round down and stay at
    // -1, so the view would never stop turning.
    put32(view_turn_step, static_cast<uint32_t>(-3));
    EXPECT_EQ(steps_for({0, 0}), (std::vector<int32_t>{-1, 0}));
}

TEST_F(Views, TheTurnAddsUpAndTurnsTheEyeAroundTheLookAtPoint) {
    put32(view_turn, 0xfff0);  // the sum keeps growing; the engine gets its low 16 bits
    // With no step left over, the input 0x20 counts in full: 0xfff0 + 0x20 = 0x10010, of which the
    // engine's angle takes 0x0010.
    put32(view_turn_step, 0);
    call_cdecl(kSceneDraw, {screen, pitch, 0x20, 0});
    EXPECT_EQ(read32(ctx, view_turn), 0x10010u);
    auto turn = calls_to(kMapPoint);
    ASSERT_EQ(turn.size(), 1u);
    auto cam = calls_to(kCameraSet);
    ASSERT_EQ(cam.size(), 1u);
    // offset (700, 1500, 0) turned by angle 0x0010 in our double: x + 16.
    EXPECT_EQ(cam[0].args[0], 300u + 700u + 0x10u);
    EXPECT_EQ(cam[0].args[1], 500u + 1500u);
    EXPECT_EQ(cam[0].args[2], 5000u);
    EXPECT_EQ(cam[0].args[3], 300u);
    EXPECT_EQ(cam[0].args[4], 500u);
    EXPECT_EQ(cam[0].args[5], 7u);
    EXPECT_EQ(order_of({kMapPoint, kCameraSet, kBufferOp, kSceneB, kDrawFrame}),
              (std::vector<uint32_t>{kMapPoint, kCameraSet, kBufferOp, kSceneB, kDrawFrame}));
}

TEST_F(Views, TheEyeHeightIsClampedInclusive) {
    struct Case {
        int32_t start, step, end;
    };
    // The height stays within -9600 and 19200, limits included. A step of 200 from 19000 lands on
    // the limit and 201 is cut back to it. The cut value is both stored and sent to the camera, so
    // no excess builds up.
    for (Case c : {Case{19000, 200, 19200}, Case{19000, 201, 19200}, Case{19000, 5000, 19200},
                   Case{-9000, -600, -9600}, Case{-9000, -601, -9600}, Case{100, 0, 100}, Case{100, -50, 50}}) {
        put32(camera_z, static_cast<uint32_t>(c.start));
        call_cdecl(kSceneDraw, {screen, pitch, 0, static_cast<uint32_t>(c.step)});
        EXPECT_EQ(static_cast<int32_t>(read32(ctx, camera_z)), c.end) << c.start << " + " << c.step;
        EXPECT_EQ(static_cast<int32_t>(calls_to(kCameraSet).back().args[2]), c.end);
    }
}

TEST_F(Views, TheTargetIsThePanelPictureWhenTheSettingsSaySo) {
    // Only setting 1 of the three selects the panel. Buffer and pitch must change together, while
    // the rectangle stays the same.
    for (uint32_t setting : {0u, 1u, 2u}) {
        forget_calls();
        answer(kOptionsF8, setting);
        call_cdecl(kSceneDraw, {screen, pitch, 0, 0});
        auto op = calls_to(kBufferOp);
        ASSERT_EQ(op.size(), 1u);
        EXPECT_EQ(op[0].args[0], setting == 1 ? panel : screen);
        EXPECT_EQ(op[0].args[1], setting == 1 ? panel_pitch : pitch);
        EXPECT_EQ(std::vector<uint32_t>(op[0].args.begin() + 2, op[0].args.begin() + 7),
                  (std::vector<uint32_t>{65, 57, 518, 306, 0}));
    }
}

TEST_F(Views, TheBackdropUsesTheBackdropCameraOrTheOverview) {
    // Argument 0 passes these six words on as eye and look-at point.
    put_words(backdrop_camera, {11, 12, 13, 14, 15, 16});
    EXPECT_EQ(call_cdecl(kViewRender, {0}), 1u);
    auto cam = calls_to(kCameraSet);
    ASSERT_EQ(cam.size(), 1u);
    EXPECT_EQ(std::vector<uint32_t>(cam[0].args.begin(), cam[0].args.begin() + 6),
              (std::vector<uint32_t>{11, 12, 13, 14, 15, 16}));
    forget_calls();
    // Argument 1 takes the eye height from this answer. The look-at point lies 3200 away on both
    // level axes and 3200 lower, at 16800.
    answer(kHeader548, 20000);
    call_cdecl(kViewRender, {1});
    cam = calls_to(kCameraSet);
    ASSERT_EQ(cam.size(), 1u);
    EXPECT_EQ(std::vector<uint32_t>(cam[0].args.begin(), cam[0].args.begin() + 6),
              (std::vector<uint32_t>{0, 0, 20000, 3200, 3200, 16800}));
}

TEST_F(Views, TheBackdropIsRenderedIntoThePanelAndDarkenedTwice) {
    put32(display_path, 1);
    call_cdecl(kViewRender, {1});
    auto op = calls_to(kBufferOp);
    ASSERT_EQ(op.size(), 1u);
    EXPECT_EQ(op[0].args[0], panel);
    EXPECT_EQ(calls_to(kScene).at(0).args[0], 0u);
    auto darken = calls_to(kDarken);
    // Both passes cover the same rectangle, so the view is darkened twice over.
    ASSERT_EQ(darken.size(), 2u);
    for (const UnitCall& d : darken)
        EXPECT_EQ(std::vector<uint32_t>(d.args.begin(), d.args.begin() + 6),
                  (std::vector<uint32_t>{panel, panel_pitch, 65, 57, 518, 306}));
    EXPECT_EQ(count(kDisplayBegin), 0u);
}

TEST_F(Views, OnThe3dfxPathTheRenderedViewIsCopiedIntoThePanel) {
    put32(display_path, 3);
    // The second lock hands out other memory than the first, so the copy's source shows which lock
    // it was computed from.
    answer(kDisplayBeginAlt, 0x05000000);
    call_cdecl(kViewRender, {1});
    EXPECT_EQ(calls_to(kBufferOp).at(0).args[0], screen);
    auto copy = calls_to(kCopyRect);
    ASSERT_EQ(copy.size(), 1u);
    // The view starts 57 rows down and 65 pixels in, at two bytes a pixel. The width is given in
    // bytes, 518 * 2 = 1036, and the height in rows.
    EXPECT_EQ(std::vector<uint32_t>(copy[0].args.begin(), copy[0].args.begin() + 6),
              (std::vector<uint32_t>{0x05000000 + 57 * pitch + 65 * 2, panel + 57 * panel_pitch + 65 * 2, pitch,
                                     panel_pitch, 518 * 2, 306}));
    // The first lock is released before the second is taken, and darkening waits until the copy is
    // in the panel and the display is released.
    EXPECT_EQ(order_of({kDisplayBegin, kDrawFrame, kDisplayEnd, kDisplayBeginAlt, kCopyRect, kDisplayEndAlt, kDarken}),
              (std::vector<uint32_t>{kDisplayBegin, kDrawFrame, kDisplayEnd, kDisplayBeginAlt, kCopyRect,
                                     kDisplayEndAlt, kDarken, kDarken}));
}

// Each lock of the display sets the pitch word to the pitch of the memory it hands out: the view is drawn with
// the first lock's pitch and copied from the second lock's memory with the second lock's, whatever the word held
// before.
TEST_F(Views, OnThe3dfxPathEachLockedMemoryIsUsedWithThePitchItsLockReported) {
    put32(display_path, 3);
    // Three different pitches tell the sources apart: 1280 is the stale word, 2048 comes from the
    // first lock and 3072 from the second. A pitch read before its lock would show up in the
    // arguments below.
    put32(display_pitch_word, 1280);
    effect(kDisplayBegin, [](CpuContext& c) {
        write32(c, display_pitch_word, 2048);
        return screen;
    });
    effect(kDisplayBeginAlt, [](CpuContext& c) {
        write32(c, display_pitch_word, 3072);
        return 0x05000000u;
    });
    call_cdecl(kViewRender, {1});
    auto op = calls_to(kBufferOp);
    ASSERT_EQ(op.size(), 1u);
    EXPECT_EQ(op[0].args[0], screen);
    EXPECT_EQ(op[0].args[1], 2048u);
    auto copy = calls_to(kCopyRect);
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy[0].args[0], 0x05000000u + 57 * 3072 + 65 * 2);
    EXPECT_EQ(copy[0].args[2], 3072u);
    EXPECT_EQ(copy[0].args[1], panel + 57 * panel_pitch + 65 * 2);
    EXPECT_EQ(copy[0].args[3], panel_pitch);
}

}  // namespace
}  // namespace recomp::test
