#include <gtest/gtest.h>

#include <cmath>

#include "cpu/context.h"
#include "host/ddraw/ddraw_state.h"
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

class PaceFlipTest : public ::testing::Test {
protected:
    PaceFlipTest() {
        ddraw_state(ctx).last_flip = clock.now();
        ddraw_state(ctx).last_flip_target = clock.now();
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

TEST(FrameRing, KeepsTheNewest120) {
    VideoState video;
    for (int i = 0; i < 130; ++i) push_frame_time(video, float(i));
    ASSERT_EQ(video.recent_frame_times.size(), 120u);
    EXPECT_EQ(video.recent_frame_times.front(), 10.0f);
    EXPECT_EQ(video.recent_frame_times.back(), 129.0f);
}

}  // namespace
}  // namespace recomp
