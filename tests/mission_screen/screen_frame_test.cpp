/*
 * Calls the frame routine at kMain through call_cdecl and judges it by its return value, the words
 * it leaves in memory and the calls the fixture logged. The fixture class sets up a picture block
 * and a kind 1 game in turn 3, and a test overrides single words or answers before its call. The
 * log keeps growing, so a test that counts calls over several frames empties world().calls in
 * between. The frame's argument decides whether scene and HUD are rendered, and the
 * kOptionsValueF8 answer picks how the background is copied.
 */
#include <gtest/gtest.h>

#include "sporewake/mission_screen/mission_screen_state.h"
#include "support/game_fixture_mission_screen.h"

namespace recomp::test {
namespace {

namespace ms = sporewake::mission_screen;
constexpr uint32_t kMain = 0x41a980;
// A pitch of 1280 is 640 pixels of 2 bytes, so the picture's rows carry no padding.
constexpr uint32_t kPictureHandle = 5, kPicturePitch = 1280;
constexpr uint32_t kWsprintf = 0x7e5a0000, kSprintf = 0x7e5a0010;

class ScreenFrame : public MissionScreenTest {
protected:
    // The put_progress arguments are kind, turn and side. The picture is reached in two steps:
    // kPicture holds a handle, and the block behind that handle holds the pixel address and the
    // pitch.
    ScreenFrame() {
        put_picture_block(kPictureHandle, kScreenPicturePixels, 640, 480, kPicturePitch);
        put32(ms::kPicture, kPictureHandle);
        put_progress(1, 3, 0);
    }
    // The draw_text calls (font slot, text, x, y, colour, alignment).
    std::vector<ScreenCall> texts() const { return calls_to(screen_at::kBitmapFontDrawText); }
};

// With argument 0 the frame still copies the background, draws the cursor and presents, but it
// must leave kRedraw at 1. If it cleared the word, the next frame with argument 1 would not know
// that the scene is still to be rendered.
TEST_F(ScreenFrame, DrawZeroRendersNoSceneOrHudAndKeepsThePendingRedraw) {
    for (uint32_t in_picture : {0u, 1u}) {
        world().calls.clear();
        answer(screen_at::kOptionsValueF8, in_picture);
        put32(ms::kRedraw, 1);
        EXPECT_EQ(call_cdecl(kMain, {0}), 1u);
        EXPECT_EQ(count(screen_at::kSceneFrameStep), 0u);
        EXPECT_EQ(count(screen_at::kHudDraw), 0u);
        EXPECT_EQ(read32(ctx, ms::kRedraw), 1u);
        // A lower bound, because the two option answers lead to different copies: one of the whole
        // picture, or four borders.
        EXPECT_GE(count(screen_at::kCopyRectWords), 1u);
        EXPECT_EQ(count(screen_at::kCursorDraw), 1u);
        EXPECT_EQ(count(screen_at::kDisplayPresent), 1u);
    }
}

// On this path the scene goes into the picture buffer and the picture is then copied to the
// surface. Rendering uses up kRedraw, so the picture serves as a cache until someone sets the word
// again.
TEST_F(ScreenFrame, PicturePathRendersIntoThePictureOnlyWhenAskedAndCopiesItWhole) {
    answer(screen_at::kOptionsValueF8, 1);
    put32(ms::kRedraw, 1);
    EXPECT_EQ(call_cdecl(kMain, {1}), 1u);
    auto scene = calls_to(screen_at::kSceneFrameStep);
    ASSERT_EQ(scene.size(), 1u);
    EXPECT_EQ(scene[0].args[0], kScreenPicturePixels);
    EXPECT_EQ(scene[0].args[1], kPicturePitch);
    EXPECT_EQ(read32(ctx, ms::kRedraw), 0u);
    auto copies = calls_to(screen_at::kCopyRectWords);
    ASSERT_EQ(copies.size(), 1u);
    // Source, destination, both pitches, bytes per row, rows: 1280 bytes by 480 rows is the full
    // 640 by 480 picture.
    EXPECT_EQ(std::vector<uint32_t>(copies[0].args.begin(), copies[0].args.begin() + 6),
              (std::vector<uint32_t>{kScreenPicturePixels, kScreenSurface, kPicturePitch, kScreenDisplayPitch,
                                     kPicturePitch, 480}));
    // kRedraw is 0 now and is not set again, so this frame reuses the rendered scene. The HUD is
    // not cached and must be drawn anew.
    world().calls.clear();
    EXPECT_EQ(call_cdecl(kMain, {1}), 1u);
    EXPECT_EQ(count(screen_at::kSceneFrameStep), 0u);
    EXPECT_EQ(count(screen_at::kHudDraw), 1u);
}

// No option answer is given here, so the fixture's default selects this path. The scene is
// rendered straight onto the surface, which means the picture may be copied around the view but
// not over it.
TEST_F(ScreenFrame, BorderPathCopiesTheFourBordersAndRendersOntoTheSurface) {
    put32(ms::kPickX, 4);
    put32(ms::kPickY, 9);
    EXPECT_EQ(call_cdecl(kMain, {1}), 1u);
    auto copies = calls_to(screen_at::kCopyRectWords);
    ASSERT_EQ(copies.size(), 4u);
    struct Want { uint32_t src, dst, row_bytes, rows; };
    const uint32_t p = kPicturePitch, d = kScreenDisplayPitch, src = kScreenPicturePixels, dst = kScreenSurface;
    // The view is 520 by 340 at (60, 34). Above it lie 34 rows; below it, rows 374 (34 + 340) to
    // 479, which is 106. The side strips are 60 pixels or 120 bytes wide, and the right one starts
    // at pixel 60 + 520 = 580, times 2 for bytes.
    const Want want[4] = {{src, dst, p, 34},
                          {src + 374 * p, dst + 374 * d, p, 106},
                          {src + 34 * p, dst + 34 * d, 120, 340},
                          {src + 34 * p + 580 * 2, dst + 34 * d + 580 * 2, 120, 340}};
    // The index fixes the order too: top, bottom, left, right.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(copies[i].args[0], want[i].src) << i;
        EXPECT_EQ(copies[i].args[1], want[i].dst) << i;
        EXPECT_EQ(copies[i].args[2], p) << i;
        EXPECT_EQ(copies[i].args[3], d) << i;
        EXPECT_EQ(copies[i].args[4], want[i].row_bytes) << i;
        EXPECT_EQ(copies[i].args[5], want[i].rows) << i;
    }
    auto scene = calls_to(screen_at::kSceneFrameStep);
    ASSERT_EQ(scene.size(), 1u);
    EXPECT_EQ(std::vector<uint32_t>(scene[0].args.begin(), scene[0].args.begin() + 8),
              (std::vector<uint32_t>{kScreenSurface, kScreenDisplayPitch, 60, 34, 520, 340, 1, 1}));
    // A missing HUD call makes at(0) throw, which fails the test. The values 4 and 9 are the
    // kPickX and kPickY words set above, passed on unchanged.
    auto hud = calls_to(screen_at::kHudDraw).at(0);
    EXPECT_EQ(std::vector<uint32_t>(hud.args.begin(), hud.args.begin() + 11),
              (std::vector<uint32_t>{kScreenSurface, kScreenDisplayPitch, 0, 60, 34, 520, 340, 4, 9,
                                     kScreenFontBase, 1}));
    // The clip edge is inclusive: the last column of a 640 pixel row is 639.
    EXPECT_EQ(read32(ctx, ms::kClipRight), 639u);
    EXPECT_EQ(read32(ctx, ms::kCursorTargetPixels), kScreenSurface);
}

// Time left is start + budget - now, cut down to whole seconds and never shown below 0. Time is up
// as soon as the shown number is 0, so 999 ms left already counts as over while 1000 ms does not.
TEST_F(ScreenFrame, TimerShowsWholeSecondsLeftAndFlagsTimeUp) {
    struct Case { int32_t left_ms; uint32_t seconds; uint32_t time_up; };
    for (const Case& c : {Case{999, 0, 1}, Case{-5000, 0, 1}, Case{0, 0, 1}, Case{1000, 1, 0}, Case{61500, 61, 0}}) {
        world().calls.clear();
        put32(ms::kShownTurn, 3);
        put32(ms::kTimerOn, 1);
        // The word is reset for each case, since the first one leaves it at 1.
        put32(ms::kTimeUp, 0);
        put32(ms::kTimerStart, 100000);
        world().tick = 200000;
        // 100000 ms have passed between start and tick. For 61500 left the budget is 161500, and
        // 161500 - 100000 = 61500 ms shows as 61.
        put32(ms::kTimerBudget, static_cast<uint32_t>(100000 + c.left_ms));
        put32(ms::kTimerUnits, 4);
        put32(ms::kTimerSeconds, 25);
        EXPECT_EQ(call_cdecl(kMain, {1}), 1u);
        auto printed = calls_to(kWsprintf);
        // The first text printed belongs to the turn, the second to the timer.
        ASSERT_EQ(printed.size(), 2u);
        EXPECT_EQ(printed[1].args[1], ms::kTimerFormatLong);
        EXPECT_EQ(printed[1].args[2], kScreenTimerLabel + 170);
        EXPECT_EQ(printed[1].args[3], c.seconds) << c.left_ms;
        EXPECT_EQ(printed[1].args[4], 4u);
        EXPECT_EQ(read32(ctx, ms::kTimeUp), c.time_up) << c.left_ms;
        EXPECT_EQ(read32(ctx, ms::kTimerNow), 200000u);
    }
}

// Shown turns of -1 and 0 both mean that there is no turn to show. The timer depends on this as
// well as on kTimerOn, so a spent budget must not raise kTimeUp.
TEST_F(ScreenFrame, NoShownTurnDrawsNoTurnOrTimerAndNeverEndsTheTime) {
    for (int32_t shown : {-1, 0}) {
        world().calls.clear();
        put32(ms::kShownTurn, static_cast<uint32_t>(shown));
        put32(ms::kTimerOn, 1);
        put32(ms::kTimerBudget, 0);
        put32(ms::kTimeUp, 0);
        EXPECT_EQ(call_cdecl(kMain, {1}), 1u);
        EXPECT_EQ(count(kWsprintf), 0u);
        EXPECT_EQ(read32(ctx, ms::kTimeUp), 0u);
    }
}

// The mark is on turn 12 and the colour changes within two turns on either side: 10 to 14 are red,
// while 8, 9, 15 and 16 stay white. The loop covers both edges of that range.
TEST_F(ScreenFrame, TurnMarkTurnsTheTurnAndTimerRedNearItsTurn) {
    put32(ms::kTurnMarkFlag, 1);
    put32(ms::kTurnMarkNumber, 12);
    for (int32_t turn = 8; turn <= 16; ++turn) {
        world().calls.clear();
        put32(ms::kShownTurn, static_cast<uint32_t>(turn));
        put32(ms::kTimerOn, 1);
        put32(ms::kTimerBudget, 0x7fffffff);
        EXPECT_EQ(call_cdecl(kMain, {1}), 1u);
        // As 5-6-5 pixels, 0xf800 has just the five red bits set and 0xffff is white.
        uint32_t want = turn >= 10 && turn <= 14 ? 0xf800 : 0xffff;
        auto drawn = texts();
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].args[5], want) << turn;
        EXPECT_EQ(drawn[1].args[5], want) << turn;
        EXPECT_EQ(drawn[0].args[2], 560u);
        EXPECT_EQ(drawn[0].args[3], 22u);
        EXPECT_EQ(drawn[0].args[9], 2u);
        // The timer uses the font slot after the base one.
        EXPECT_EQ(drawn[1].args[0], kScreenFontBase + 1);
        auto printed = calls_to(kWsprintf).at(0);
        EXPECT_EQ(printed.args[1], ms::kTurnMarkFormat);
        EXPECT_EQ(printed.args[3], ms::kTurnMarkText);
    }
}

// The rate is worked out when the frame counter reaches 20, so starting at 19 makes the next call
// the measuring one. With no time elapsed a division is impossible, and the fixed value 666 stands
// in.
TEST_F(ScreenFrame, FrameRateIsMeasuredEveryTwentyFramesAndSameTickShows666) {
    put32(ms::kRateShown, 1);
    world().tick = 4000;
    write_f64(ctx, ms::kRateTime, 4000.0);
    put32(ms::kRateFrames, 19);
    EXPECT_EQ(call_cdecl(kMain, {1}), 1u);
    EXPECT_EQ(read_f64(ctx, ms::kFrameRate), 666.0);
    EXPECT_EQ(read32(ctx, ms::kRateFrames), 0u);
    ASSERT_EQ(count(kSprintf), 1u);
    EXPECT_EQ(calls_to(kSprintf)[0].args[1], ms::kRateFormat);

    world().tick = 5000;  // 20 frames over 1000 ms with the numerator of the fixture
    put32(ms::kRateFrames, 19);
    call_cdecl(kMain, {1});
    EXPECT_EQ(read_f64(ctx, ms::kFrameRate), kScreenRateNumerator / 1000.0);
    EXPECT_EQ(read_f64(ctx, ms::kRateTime), 5000.0);
    // The counter went back to 0 with the measurement, so this frame only counts and leaves it at
    // 1.
    call_cdecl(kMain, {1});
    EXPECT_EQ(read32(ctx, ms::kRateFrames), 1u);
}

// Kind 2 is the network game. Its frame also processes messages and draws the text entry, and the
// second text drawn is string 125 in grey.
TEST_F(ScreenFrame, NetworkGameDrawsItsTextEntryAndPanel) {
    put_progress(2, 3, 0);
    put32(ms::kTextinputFlagB, 1);
    EXPECT_EQ(call_cdecl(kMain, {1}), 1u);
    EXPECT_EQ(count(screen_at::kTextinputDrawLines), 1u);
    EXPECT_EQ(count(screen_at::kTextinputStatusGet), 1u);
    EXPECT_EQ(calls_to(kWsprintf).at(0).args[2], kScreenTimerLabel + 126);
    EXPECT_EQ(count(screen_at::kNetmsgProcess), 1u);
    auto drawn = texts();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].args[1], kScreenTimerLabel + 125);
    EXPECT_EQ(drawn[1].args[5], 0x9cd3u);
}

// With the notice answer at 1, kProgressSidesCompete chooses the content: 0 draws the goals, 1
// reads the mission's pages. The page that was read has to be closed again, exactly once.
TEST_F(ScreenFrame, NoticeShowsGoalsOrTheMissionsPages) {
    answer(screen_at::kMisauxGetD4, 1);
    answer(screen_at::kProgressSidesCompete, 0);
    call_cdecl(kMain, {1});
    EXPECT_EQ(count(screen_at::kMissionGoalsDraw), 1u);
    EXPECT_EQ(count(screen_at::kTextPagesReadD), 0u);
    world().calls.clear();
    answer(screen_at::kProgressSidesCompete, 1);
    call_cdecl(kMain, {1});
    EXPECT_EQ(count(screen_at::kMissionGoalsDraw), 0u);
    EXPECT_EQ(calls_to(screen_at::kTextPagesReadD).at(0).args[0], ms::kProgress);
    EXPECT_EQ(count(screen_at::kTextPageClose), 1u);
}

}  // namespace
}  // namespace recomp::test
