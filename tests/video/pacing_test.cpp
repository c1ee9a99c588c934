#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "cpu/context.h"
#include "host/ddraw/ddraw_state.h"
#include "host/mod/poll_hooks.h"
#include "host/script/frame_time.h"
#include "host/script/script_state.h"
#include "host/video/frame_pacing.h"
#include "host/video/video_state.h"
#include "support/video_test_support.h"

namespace recomp {
namespace {

using std::chrono::milliseconds;
using test::DrivenClock;

TEST(FramePeriod, FromRefreshRate) {
    struct Case {
        float hz;
        long long ns;
    } cases[] = {{0.0f, 16'667'000}, {23.9f, 16'667'000}, {NAN, 16'667'000},
                 {60.0f, 16'666'668}, {144.0f, 6'944'444}, {24.0f, 41'666'668}};
    for (const Case& c : cases) EXPECT_EQ(period_from_refresh(c.hz).count(), c.ns) << c.hz;
}

TEST(FramePeriod, DisplayWithoutModeGivesDefault) {
    VideoState video;  // no SDL entry points: no mode to ask
    EXPECT_EQ(display_frame_period(video), kDefaultFramePeriod);
}

TEST(PacingTarget, VsyncAimsHalfAPeriodBeforeTheNextRefresh) {
    const auto base = MonoClock::time_point(std::chrono::seconds(50));
    const Nanos period{16'666'668};
    // Recent target long past: a = base + (period - half) wins.
    auto target = pacing_target(true, period, period, base, base, base - std::chrono::seconds(1));
    EXPECT_EQ(target - base, Nanos(16'666'668 - 8'333'334));
}

TEST(PacingTarget, VsyncNeverEarlierThanNineTenthsOfAPeriodAfterThePreviousTarget) {
    const auto t0 = MonoClock::time_point(std::chrono::seconds(50));
    const Nanos period{16'666'668};
    auto long_past = t0 - std::chrono::seconds(10);
    auto target = pacing_target(true, period, period, long_past, long_past, t0);
    EXPECT_EQ(target - t0, Nanos(15'000'001));
}

TEST(PacingTarget, VsyncWithALimiterPeriodShorterThanHalfUsesTheBase) {
    const auto base = MonoClock::time_point(std::chrono::seconds(50));
    auto target = pacing_target(true, Nanos(1'000'000), Nanos(16'666'668), base, base, base - std::chrono::seconds(1));
    EXPECT_EQ(target, base);
}

TEST(PacingTarget, WithoutVsyncOnePeriodAfterTheLastFlip) {
    const auto flip = MonoClock::time_point(std::chrono::seconds(7));
    auto target = pacing_target(false, Nanos(33'333'333), Nanos(16'666'668), flip + milliseconds(900), flip,
                                flip + milliseconds(500));
    EXPECT_EQ(target - flip, Nanos(33'333'333));
}

TEST(PacingPeriod, LimiterCountsOnlyWhileItsDeadlineIsRecent) {
    const auto now = MonoClock::time_point(std::chrono::seconds(100));
    const Nanos display{16'666'668}, limit{40'000'000};
    EXPECT_EQ(pacing_period(std::nullopt, display, now), display);
    EXPECT_EQ(pacing_period(FrameLimit{now - milliseconds(300), limit}, display, now), display);
    EXPECT_EQ(pacing_period(FrameLimit{now - milliseconds(249), limit}, display, now), limit);
    EXPECT_EQ(pacing_period(FrameLimit{now + milliseconds(500), limit}, display, now), limit);
}

// The tests start as a flip has just been shown: its frame is the one the next frame's time counts from.
class PaceFlipTest : public ::testing::Test {
protected:
    PaceFlipTest() {
        ddraw_state(ctx).last_flip = clock.now();
        ddraw_state(ctx).last_flip_target = clock.now();
        frame_pacing(ctx.host_state()).last_frame = clock.now();
    }
    CpuContext ctx;
    DrivenClock clock{ctx.host_state().start_time};
};

TEST_F(PaceFlipTest, WithoutOutputSleepsUntilOnePeriodAfterTheLastFlip) {
    HostState& host = ctx.host_state();
    clock.advance(milliseconds(5));
    pace_flip(ctx);
    ASSERT_EQ(test::FakeClock::sleeps.size(), 1u);
    EXPECT_EQ(test::FakeClock::sleeps[0], Nanos(16'667'000 - 5'000'000));
    EXPECT_NEAR(host.asleep_seconds, 0.011667, 1e-9);
    EXPECT_TRUE(host.game_flips);
    EXPECT_EQ(ddraw_state(ctx).last_flip, clock.now());
    EXPECT_EQ(ddraw_state(ctx).last_flip_target, host.start_time + Nanos(16'667'000));
    EXPECT_TRUE(frame_pacing(host).frame_times.empty());  // no automation script
}

TEST_F(PaceFlipTest, LateFlipDoesNotSleepAndRecordsTheFrame) {
    HostState& host = ctx.host_state();
    video_output(host) = std::make_unique<VideoState>();
    video_output(host)->last_present = clock.now();
    clock.advance(milliseconds(40));
    pace_flip(ctx);
    EXPECT_TRUE(test::FakeClock::sleeps.empty());
    EXPECT_EQ(host.asleep_seconds, 0.0);
    ASSERT_EQ(video_output(host)->recent_frame_times.size(), 1u);
    EXPECT_FLOAT_EQ(video_output(host)->recent_frame_times.back(), 40.0f);
}

TEST_F(PaceFlipTest, StaleLimiterIsIgnoredWithoutVsync) {
    HostState& host = ctx.host_state();
    frame_pacing(host).frame_limit = FrameLimit{clock.now() - milliseconds(300), Nanos(50'000'000)};
    pace_flip(ctx);
    ASSERT_EQ(test::FakeClock::sleeps.size(), 1u);
    EXPECT_EQ(test::FakeClock::sleeps[0], Nanos(16'667'000));
}

TEST_F(PaceFlipTest, ActiveLimiterSetsThePeriod) {
    HostState& host = ctx.host_state();
    frame_pacing(host).frame_limit = FrameLimit{clock.now() - milliseconds(10), Nanos(50'000'000)};
    pace_flip(ctx);
    ASSERT_EQ(test::FakeClock::sleeps.size(), 1u);
    EXPECT_EQ(test::FakeClock::sleeps[0], Nanos(50'000'000));
}

TEST_F(PaceFlipTest, FrameTimesForTheScriptAndTheTraceLine) {
    ctx.host_state().group<ScriptState>().steps = {"wait:100"};
    ctx.import_trace_filter = "frames";
    clock.advance(milliseconds(20));
    testing::internal::CaptureStdout();
    pace_flip(ctx);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "frame took 20.0 ms\n");
    ASSERT_EQ(frame_pacing(ctx.host_state()).frame_times.size(), 1u);
    EXPECT_FLOAT_EQ(frame_pacing(ctx.host_state()).frame_times[0], 20.0f);
}

TEST_F(PaceFlipTest, ScriptFrameTimesStopAt65536Entries) {
    ctx.host_state().group<ScriptState>().steps = {"wait:100"};
    frame_pacing(ctx.host_state()).frame_times.assign(65536, 1.0f);
    pace_flip(ctx);
    EXPECT_EQ(frame_pacing(ctx.host_state()).frame_times.size(), 65536u);
}

// The turns of the game's loop that show their picture by a blit onto the primary surface (the software build's
// menus): a turn begins with the poll that found no message, the game's frame blits, and the next poll holds the
// turn when nothing else did, once, one frame period after the last turn it held. Holding them departs on purpose
// from pacing flips and swaps alone, which let such a still menu take a whole core.
class BlitTurnTest : public ::testing::Test {
protected:
    BlitTurnTest() {
        ddraw_state(ctx).last_flip = clock.now();
        ddraw_state(ctx).last_flip_target = clock.now();
    }
    // The poll that found no message, after which the game runs its next frame.
    void begin_turn() { ctx.host_state().loop_turns += 1; }
    // The frame's blits onto the primary surface and the time the frame takes.
    void frame(uint64_t blits, Nanos takes) {
        ddraw_state(ctx).primary_blits += blits;
        clock.advance(takes);
    }
    // A turn held before, from which the schedule counts: the game ran and showed a frame.
    void held_turn() {
        begin_turn();
        frame(1, milliseconds(1));
        pace_blit_turn(ctx);
        test::FakeClock::sleeps.clear();
    }
    CpuContext ctx;
    DrivenClock clock{ctx.host_state().start_time};
};

TEST_F(BlitTurnTest, InstalledAsThePollsFirstStep) { EXPECT_EQ(poll_hooks().pace_turn, &pace_blit_turn); }

TEST_F(BlitTurnTest, ATurnThatBlittedOntoTheScreenIsHeldOnePeriodAfterTheLastOnce) {
    held_turn();
    const MonoClock::time_point last = clock.now();
    begin_turn();
    frame(1, milliseconds(5));
    pace_blit_turn(ctx);  // the poll after the frame, which finds a message
    ASSERT_EQ(test::FakeClock::sleeps.size(), 1u);
    EXPECT_EQ(test::FakeClock::sleeps[0], Nanos(16'667'000 - 5'000'000)) << "one display period after the last turn";
    EXPECT_EQ(clock.now(), last + Nanos(16'667'000));
    EXPECT_NEAR(ctx.host_state().asleep_seconds, 0.011667, 1e-9);
    // The game handles the message, blits again in its window procedure, and polls again: the same turn.
    frame(1, milliseconds(1));
    pace_blit_turn(ctx);
    EXPECT_EQ(test::FakeClock::sleeps.size(), 1u);
    // A turn that drew nothing onto the screen is not held.
    begin_turn();
    frame(0, milliseconds(1));
    pace_blit_turn(ctx);
    EXPECT_EQ(test::FakeClock::sleeps.size(), 1u);
    EXPECT_FALSE(ctx.host_state().game_flips) << "the frame limiter's schedule is left to the limiter";
}

TEST_F(BlitTurnTest, SeveralBlitsOfOneTurnHoldItOnce) {
    held_turn();
    begin_turn();
    frame(3, milliseconds(2));  // the back surface, a sprite, a fill: three blits onto the screen
    pace_blit_turn(ctx);
    pace_blit_turn(ctx);
    ASSERT_EQ(test::FakeClock::sleeps.size(), 1u);
    EXPECT_EQ(test::FakeClock::sleeps[0], Nanos(16'667'000 - 2'000'000));
}

// A turn held by a flip or by the frame limiter is held there alone: the poll after it does not wait again.
TEST_F(BlitTurnTest, ATurnTheFlipOrTheLimiterHeldIsNotHeldAgain) {
    held_turn();
    begin_turn();
    frame(1, milliseconds(3));
    pace_flip(ctx);  // sleeps to one period after the last flip, as it always did
    ASSERT_EQ(test::FakeClock::sleeps.size(), 1u);
    EXPECT_EQ(test::FakeClock::sleeps[0], Nanos(16'667'000 - 1'000'000 - 3'000'000));
    pace_blit_turn(ctx);
    EXPECT_EQ(test::FakeClock::sleeps.size(), 1u);

    begin_turn();
    note_turn_paced(ctx.host_state());  // the frame limiter's call of the turn
    frame(1, milliseconds(3));
    pace_blit_turn(ctx);
    EXPECT_EQ(test::FakeClock::sleeps.size(), 1u);
}

TEST_F(BlitTurnTest, TheLimitersPeriodWhileItsDeadlineIsRecentTheDisplaysAfter) {
    struct Case {
        milliseconds deadline_past;  // how long before the turn the limiter's last deadline was
        Nanos slept;                 // after a frame of 4 ms
    } cases[] = {{milliseconds(100), Nanos(40'000'000 - 4'000'000)},
                 {milliseconds(300), Nanos(16'667'000 - 4'000'000)}};
    held_turn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deadline_past.count());
        test::FakeClock::sleeps.clear();
        frame_pacing(ctx.host_state()).frame_limit = FrameLimit{clock.now() - c.deadline_past, Nanos(40'000'000)};
        begin_turn();
        frame(1, milliseconds(4));
        pace_blit_turn(ctx);
        ASSERT_EQ(test::FakeClock::sleeps.size(), 1u);
        EXPECT_EQ(test::FakeClock::sleeps[0], c.slept);
    }
}

// With a window, a turn is held as a flip is: one frame period after the last turn held without vertical sync,
// and half a display period before the refresh after the window's last present with it. The end of the window's
// present of the turn before, which comes some milliseconds after that turn's hold, is no second deadline: the
// window shows every turn held (update_window), and waiting 16.667 ms from the present's end would add the
// present's own time to every period.
TEST_F(BlitTurnTest, WithAWindowAsAFlipNotFromTheEndOfTheWindowsPresent) {
    HostState& host = ctx.host_state();
    video_output(host) = std::make_unique<VideoState>();  // no display to ask: a period of 16.667 ms
    VideoState& video = *video_output(host);
    struct Case {
        const char* what;
        bool vsync;
        std::optional<Nanos> limiter;
        Nanos present_after;  // the end of the window's presentation after the turn held before
        Nanos held_after;     // the end of the hold after the turn held before
    } cases[] = {
        {"no vertical sync", false, std::nullopt, milliseconds(3), Nanos(16'667'000)},
        // The refresh the present waited for is at its end; the hold ends half a period before the next.
        {"vertical sync", true, std::nullopt, milliseconds(3), Nanos(3'000'000 + 16'667'000 - 8'333'500)},
        {"a frame limiter of 25 a second", false, Nanos(40'000'000), milliseconds(3), Nanos(40'000'000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        video.vsync = c.vsync;
        frame_pacing(host).frame_limit.reset();
        held_turn();
        const MonoClock::time_point last = clock.now();
        // The target before is long past, so that the refresh after the present alone sets the vsync hold.
        frame_pacing(host).last_turn_target = last - std::chrono::seconds(1);
        video.last_present = last + c.present_after;
        if (c.limiter) frame_pacing(host).frame_limit = FrameLimit{last, *c.limiter};
        begin_turn();
        frame(1, milliseconds(2));
        pace_blit_turn(ctx);
        EXPECT_EQ(clock.now() - last, c.held_after);
    }
}

TEST_F(BlitTurnTest, TheTraceAndTheScriptHaveEveryTurnHeld) {
    ctx.host_state().group<ScriptState>().steps = {"wait:100"};
    ctx.import_trace_filter = "frames";
    held_turn();
    frame_pacing(ctx.host_state()).frame_times.clear();
    begin_turn();
    frame(2, milliseconds(25));  // later than a period: not held back
    testing::internal::CaptureStdout();
    pace_blit_turn(ctx);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "frame took 25.0 ms\n");
    EXPECT_TRUE(test::FakeClock::sleeps.empty());
    ASSERT_EQ(frame_pacing(ctx.host_state()).frame_times.size(), 1u);
    EXPECT_FLOAT_EQ(frame_pacing(ctx.host_state()).frame_times[0], 25.0f);
}

// Under frame time the hold passes at once: the game's clock moves on by one period after the last turn, and
// nothing sleeps; the window's rate and vertical sync, which follow the machine, are left out.
TEST_F(BlitTurnTest, UnderFrameTimeTheHoldPassesAtOnce) {
    HostState& host = ctx.host_state();
    video_output(host) = std::make_unique<VideoState>();
    video_output(host)->vsync = true;
    struct FrameTime {
        explicit FrameTime(HostState& host) { use_frame_time(host); }
        ~FrameTime() { stop_frame_time(); }
    } frame_time(host);
    video_output(host)->last_present = frame_time_now() + milliseconds(500);
    held_turn();
    const MonoClock::time_point last = frame_time_now();
    const double asleep = host.asleep_seconds;
    begin_turn();
    ddraw_state(ctx).primary_blits += 1;
    frame_time_pass(milliseconds(5));  // the frame's own wait
    pace_blit_turn(ctx);
    EXPECT_EQ(frame_time_now() - last, Nanos(16'667'000));
    EXPECT_NEAR(host.asleep_seconds - asleep, 0.011667, 1e-9);
    EXPECT_TRUE(test::FakeClock::sleeps.empty()) << "no wait on the machine's clock";
}

// Every frame shown has one frame time, the time since the frame shown before it, whichever way either was shown
// and held: a flip (or a swap), a turn that blitted onto the screen and that the poll held, and one that blitted
// and that the frame limiter held. It goes to the trace, to the script's frame times and to the timing overlay.
// The first frame shown has none: nothing was shown before it (not the machine's start, nor DirectDraw's set-up,
// which pacing a flip by the last flip alone counted the first flip from), and no time runs from a frame before
// the last one (the last flip, or the last turn held, across frames shown the other way).
TEST(FrameTimes, EachFrameShownCountsFromTheFrameShownBeforeIt) {
    enum Shown { flip, blit_held, blit_limited };
    struct Frame {
        Nanos after;  // how long after the frame before (or after DirectDraw's set-up, for the first) it is shown
        Shown how;
    };
    struct Case {
        const char* what;
        std::vector<Frame> frames;  // each later than a display period after the one before: none is held back
    } cases[] = {
        {"blitted turns, then flips, then blitted turns",
         {{std::chrono::seconds(3), blit_held},
          {milliseconds(40), blit_held},
          {milliseconds(25), flip},
          {milliseconds(20), flip},
          {milliseconds(30), blit_held},
          {milliseconds(45), blit_limited},
          {milliseconds(35), blit_held}}},
        {"a flip first, then a turn the frame limiter held",
         {{std::chrono::seconds(2), flip}, {milliseconds(50), blit_limited}, {milliseconds(21), flip}}},
        {"a turn the frame limiter held first", {{std::chrono::seconds(4), blit_limited}, {milliseconds(60), flip}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CpuContext ctx;
        DrivenClock clock{MonoClock::time_point(std::chrono::seconds(7000))};
        HostState& host = ctx.host_state();
        host.group<ScriptState>().steps = {"wait:100"};
        video_output(host) = std::make_unique<VideoState>();
        ctx.import_trace_filter = "frames";
        ddraw_state(ctx);  // DirectDraw set up, long before the first frame
        std::string expected_trace;
        std::vector<float> expected_times;
        testing::internal::CaptureStdout();
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const Frame& f = c.frames[i];
            host.loop_turns += 1;  // the poll that found no message: the game runs the frame
            clock.advance(f.after);
            if (f.how == flip) {
                pace_flip(ctx);
            } else {
                if (f.how == blit_limited) note_turn_paced(host);  // the frame limiter's call of the turn
                ddraw_state(ctx).primary_blits += 1;
                pace_blit_turn(ctx);
            }
            if (i == 0) continue;
            char line[64];
            std::snprintf(line, sizeof line, "frame took %.1f ms\n",
                          std::chrono::duration<double, std::milli>(f.after).count());
            expected_trace += line;
            expected_times.push_back(std::chrono::duration<float, std::milli>(f.after).count());
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expected_trace);
        EXPECT_TRUE(test::FakeClock::sleeps.empty()) << "no frame was held back";
        const std::deque<float>& ring = video_output(host)->recent_frame_times;
        const std::vector<float> overlay(ring.begin(), ring.end());
        const std::vector<float>& script = frame_pacing(host).frame_times;
        for (const auto& [name, times] : {std::pair{"the script's", &script}, std::pair{"the overlay's", &overlay}}) {
            ASSERT_EQ(times->size(), expected_times.size()) << name;
            for (size_t i = 0; i < expected_times.size(); ++i) EXPECT_FLOAT_EQ((*times)[i], expected_times[i]) << name;
        }
    }
}

TEST(FrameRing, KeepsTheNewest120) {
    VideoState video;
    for (int i = 0; i < 130; ++i) push_frame_time(video, float(i));
    ASSERT_EQ(video.recent_frame_times.size(), 120u);
    EXPECT_EQ(video.recent_frame_times.front(), 10.0f);
    EXPECT_EQ(video.recent_frame_times.back(), 129.0f);
}

}  // namespace
}  // namespace recomp
