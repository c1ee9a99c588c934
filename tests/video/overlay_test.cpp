/*
 * Checks the drawing operations built for the frame timing overlay and the player's note, without
 * drawing anything. The builders return lists of operations, which the tests filter by kind and
 * compare with exact positions, colours and words. A note is kept in the video state and times are
 * passed in, so its three-second limit is tested without waiting.
 */
#include <gtest/gtest.h>

#include "host/video/player_note.h"
#include "host/video/timing_overlay.h"
#include "support/video_test_support.h"

namespace recomp {
namespace {

// Order is kept, so index 0 is the first operation of its kind.
std::vector<OverlayOp> of_kind(const std::vector<OverlayOp>& ops, OverlayOp::Kind kind) {
    std::vector<OverlayOp> out;
    for (const OverlayOp& op : ops) {
        if (op.kind == kind) out.push_back(op);
    }
    return out;
}

TEST(TimingOverlay, SteadyTwentyMillisecondFrames) {
    std::deque<float> times(120, 20.0f);
    auto ops = frame_time_ops(times, 1.25f);
    auto texts = of_kind(ops, OverlayOp::text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].words, "50 FPS 20.0 ms max 20");
    EXPECT_EQ(texts[0].x1, 4);
    EXPECT_EQ(texts[0].y1, 4);
    // 1.25 is an exact tie in binary and comes out rounded to the even digit: 1.2, not 1.3.
    EXPECT_EQ(texts[1].words, "display 1.2 ms");
    EXPECT_EQ(texts[1].y1, 15);

    auto lines = of_kind(ops, OverlayOp::line);
    ASSERT_EQ(lines.size(), 122u);  // 120 bars and two marks
    // A bar stands on y 78 and rises one pixel a millisecond, so 20 ms ends at 58.
    for (int i = 0; i < 120; ++i) {
        EXPECT_EQ(lines[i].x1, float(i + 4));
        EXPECT_EQ(lines[i].x2, float(i + 4));
        EXPECT_EQ(lines[i].y1, 78);
        EXPECT_EQ(lines[i].y2, 58);
    }
    // The marks lie 16.667 and 33.333 above the base, one and two frame periods at 60 Hz.
    EXPECT_EQ(lines[120].y1, 61.333336f);
    EXPECT_EQ(lines[121].y1, 44.666668f);
    // Every bar is green; the box is black at alpha 225 at (2, 2) 176 x 78.
    auto fills = of_kind(ops, OverlayOp::fill);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].x1, 2);
    EXPECT_EQ(fills[0].x2, 176);
    EXPECT_EQ(fills[0].y2, 78);
    auto colours = of_kind(ops, OverlayOp::colour);
    ASSERT_EQ(colours.size(), 123u);
    EXPECT_EQ(colours[0].a, 225);
    for (int i = 1; i <= 120; ++i) EXPECT_EQ(colours[i].g, 220) << i;
    EXPECT_EQ(ops.front().kind, OverlayOp::blend_on);
    EXPECT_EQ(ops.back().kind, OverlayOp::blend_off);
}

TEST(TimingOverlay, BarColoursAndClipping) {
    struct Case {
        float t;
        uint8_t r, g;
        float height;
    } cases[] = {{36.333332f, 60, 220, 36.333332f}, {36.5f, 240, 200, 36.5f}, {50.0f, 240, 200, 50.0f},
                 {80.0f, 240, 50, 50.0f}};
    // The first two cases sit either side of a colour limit: 36.333332 ms is still green, 36.5 is
    // not. At 80 ms the colour changes again and the bar stops at 50 pixels.
    for (const Case& c : cases) {
        auto ops = frame_time_ops(std::deque<float>{c.t}, 0.0f);
        auto colours = of_kind(ops, OverlayOp::colour);
        auto lines = of_kind(ops, OverlayOp::line);
        EXPECT_EQ(colours[1].r, c.r) << c.t;
        EXPECT_EQ(colours[1].g, c.g) << c.t;
        EXPECT_FLOAT_EQ(78 - lines[0].y2, c.height) << c.t;
    }
}

// With no frames the rate must still be finite, not a division by zero.
TEST(TimingOverlay, EmptyRing) { EXPECT_EQ(frame_time_line({}), "10000 FPS 0.0 ms max 0"); }

TEST(ScreenNote, BoxBelowTheOverlayAndGoneAfterThreeSeconds) {
    VideoState video;
    const auto t0 = MonoClock::time_point(std::chrono::seconds(10));
    video.overlay_on = true;
    show_note(video, "0123456789", t0);
    auto ops = note_ops(video, t0 + std::chrono::milliseconds(2999));
    auto fills = of_kind(ops, OverlayOp::fill);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].x1, 2);
    // The overlay's box ends at 2 + 78 = 80, so the note starts 4 pixels below it. In a fill, x2
    // and y2 are width and height.
    EXPECT_EQ(fills[0].y1, 84);
    EXPECT_EQ(fills[0].x2, 84);
    EXPECT_EQ(fills[0].y2, 12);
    auto texts = of_kind(ops, OverlayOp::text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].y1, 86);
    EXPECT_EQ(texts[0].words, "0123456789");
    EXPECT_TRUE(note_ops(video, t0 + std::chrono::seconds(3)).empty());

    video.overlay_on = false;
    // The call at 3 s returned nothing but left the note stored, so asking for t0 finds it again.
    auto top = of_kind(note_ops(video, t0), OverlayOp::text);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].y1, 4);
}

TEST(ScreenNote, NothingWithoutANote) {
    VideoState video;
    EXPECT_TRUE(note_ops(video, MonoClock::now()).empty());
}

// A note for the player is printed always, and shown on the screen only while the window is open.
TEST(ScreenNote, PlayerNotePrintsAndShowsWhileTheWindowIsOpen) {
    HostState host;
    testing::internal::CaptureStdout();
    player_note(host, "not saved");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "note: not saved\n");
    video_output(host) = std::make_unique<VideoState>();
    testing::internal::CaptureStdout();
    player_note(host, "not loaded");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "note: not loaded\n");
    ASSERT_TRUE(video_output(host)->note);
    EXPECT_EQ(video_output(host)->note->text, "not loaded");
}

}  // namespace
}  // namespace recomp
