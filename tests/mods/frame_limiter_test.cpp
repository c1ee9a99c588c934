// The shared clock, the frame limiter's wait and the limiter the user chooses.
#include <gtest/gtest.h>

#include "host/ddraw/ddraw_state.h"
#include "mods/services.h"
#include "support/game_fixture_mods.h"
#include "support/scoped_env.h"

namespace recomp::test {
namespace {

using namespace std::chrono_literals;
using recomp::mods::frame_limiter_wait;

using ModClock = ModsTest;

TEST_F(ModClock, TheNinthCallWithOneValueSleeps) {
    for (int i = 0; i < 8; ++i) EXPECT_EQ(mod_tick_count(ctx), 1000u);
    EXPECT_TRUE(hand_clock().sleeps.empty());
    EXPECT_EQ(mod_tick_count(ctx), 1000u);
    ASSERT_EQ(hand_clock().sleeps.size(), 1u);
    EXPECT_EQ(hand_clock().sleeps[0], 200us);
    EXPECT_NEAR(ctx.host->asleep_seconds, 0.0002, 1e-9);

    hand_clock().now += 5ms;  // a new value starts the count again
    for (int i = 0; i < 8; ++i) mod_tick_count(ctx);
    EXPECT_EQ(hand_clock().sleeps.size(), 1u);
}

TEST_F(ModClock, GetTickCountCountsWithTheAdaptations) {
    for (int i = 0; i < 4; ++i) mod_tick_count(ctx);
    uint32_t tick = bind_host_import(0x7E100000, "kernel32.dll", "GetTickCount");
    (void)tick;
    for (int i = 0; i < 4; ++i) call_stdcall(read32(ctx, 0x7E100000), {});
    EXPECT_TRUE(hand_clock().sleeps.empty());
    call_stdcall(read32(ctx, 0x7E100000), {});
    EXPECT_EQ(hand_clock().sleeps.size(), 1u);
}

using LimiterWait = ModsTest;

TEST_F(LimiterWait, KeepsAFixedPhaseAndFallsBackAtMostHalfAPeriod) {
    const Nanos period{static_cast<int64_t>(1e9 / 50)};  // 20 ms
    frame_limiter_wait(ctx, 50);  // the first call does not sleep
    EXPECT_TRUE(hand_clock().sleeps.empty());
    MonoClock::time_point start = hand_clock().now;
    ASSERT_TRUE(frame_pacing(*ctx.host).frame_limit);
    EXPECT_EQ(frame_pacing(*ctx.host).frame_limit->deadline, start);

    hand_clock().now += 5ms;
    frame_limiter_wait(ctx, 50);  // sleeps to the next deadline
    ASSERT_EQ(hand_clock().sleeps.size(), 1u);
    EXPECT_EQ(hand_clock().sleeps[0], 15ms);
    EXPECT_EQ(frame_pacing(*ctx.host).frame_limit->deadline, start + period);

    // 1.9 periods after the deadline: no sleep, the deadline half a period before now.
    hand_clock().now = start + period + period * 19 / 10;
    frame_limiter_wait(ctx, 50);
    EXPECT_EQ(hand_clock().sleeps.size(), 1u);
    EXPECT_EQ(frame_pacing(*ctx.host).frame_limit->deadline, hand_clock().now - period / 2);

    // Two periods late: a new start at now.
    MonoClock::time_point deadline = frame_pacing(*ctx.host).frame_limit->deadline;
    hand_clock().now = deadline + 2 * period;
    frame_limiter_wait(ctx, 50);
    EXPECT_EQ(hand_clock().sleeps.size(), 1u);
    EXPECT_EQ(frame_pacing(*ctx.host).frame_limit->deadline, hand_clock().now);
}

TEST_F(LimiterWait, AFlipOfTheGameRestartsWithoutSleeping) {
    frame_limiter_wait(ctx, 50);
    hand_clock().now += 1ms;
    ctx.host->game_flips = true;
    frame_limiter_wait(ctx, 50);
    EXPECT_TRUE(hand_clock().sleeps.empty());
    EXPECT_EQ(frame_pacing(*ctx.host).frame_limit->deadline, hand_clock().now);
    EXPECT_FALSE(ctx.host->game_flips);
}

TEST_F(LimiterWait, ARateNotAboveZeroChangesNothing) {
    frame_limiter_wait(ctx, 0);
    frame_limiter_wait(ctx, -5);
    EXPECT_FALSE(frame_pacing(*ctx.host).frame_limit);
}

class FrameRateChoice : public ModsTest {
protected:
    // One call of the limiter with the F9 count at presses; answers the note lines it printed.
    std::string call(uint32_t presses, int32_t low, int32_t high) {
        ctx.host->frame_rate_choice = presses;
        testing::internal::CaptureStdout();
        uint32_t esp = ctx.esp;
        last = call_cdecl(mods_at::kLimiter, {static_cast<uint32_t>(low), static_cast<uint32_t>(high)});
        EXPECT_EQ(ctx.esp, esp);
        return testing::internal::GetCapturedStdout();
    }
    Nanos period() { return frame_pacing(*ctx.host).frame_limit.value().period; }
    uint32_t last = 0;
};

TEST_F(FrameRateChoice, OriginalRunsTheGamesOwnLimiter) {
    set_setting("frame_limiter", 0);
    call(0, 1, 1);  // the process's last count seen is 0 from here
    game_ticks = 1234;
    game_tick_reads = 0;
    EXPECT_EQ(call(0, 10, 30), "");
    EXPECT_GT(game_tick_reads, 0u);
    EXPECT_EQ(read32(ctx, mods_at::kNow), 1234u);  // the frame was due at once
    EXPECT_FALSE(frame_pacing(*ctx.host).frame_limit);
}

TEST_F(FrameRateChoice, OneF9PressOverThirtyGivesSixtyWhereTheGameAsksForThirty) {
    set_setting("frame_limiter", 1);
    call(0, 1, 1);
    EXPECT_EQ(call(1, 10, 30), "note: Frame rate: 60 FPS\n");
    EXPECT_EQ(period(), Nanos(16'666'666));
    EXPECT_EQ(call(1, 10, 25), "");
    EXPECT_EQ(period(), Nanos(40'000'000));
    EXPECT_EQ(game_tick_reads, 0u);
    EXPECT_EQ(read32(ctx, mods_at::kLowRate), 10u);
    EXPECT_EQ(read32(ctx, mods_at::kHighRate), 25u);
    EXPECT_EQ(read32(ctx, mods_at::kNow), last);
    EXPECT_EQ(read32(ctx, mods_at::kLastFrame), last);
}

TEST_F(FrameRateChoice, ThreePressesKeepTheChoiceButNoteIt) {
    set_setting("frame_limiter", 1);
    call(0, 1, 1);
    EXPECT_EQ(call(3, 10, 30), "note: Frame rate: 30 FPS\n");
    EXPECT_EQ(period(), Nanos(33'333'333));
}

TEST_F(FrameRateChoice, ALowRateOfZeroRunsTheGamesOwn) {
    set_setting("frame_limiter", 2);
    call(0, 1, 1);
    game_tick_reads = 0;
    for (int32_t low : {0, -3}) {
        call(0, low, 30);
        EXPECT_GT(game_tick_reads, 0u) << low;
        game_tick_reads = 0;
    }
    call(0, 10, 0);  // a wanted rate of 0 too
    EXPECT_GT(game_tick_reads, 0u);
}

TEST_F(FrameRateChoice, TheTraceSaysAChangeOfLimits) {
    set_setting("frame_limiter", 1);
    call(0, 1, 1);
    ctx.import_trace_filter = "frames";
    EXPECT_EQ(call(0, 10, 30), "frame limits 10 to 30 a second\n");
    EXPECT_EQ(call(0, 10, 30), "");
}

TEST_F(FrameRateChoice, AMissingOptionCountsAsThirty) {
    call(0, 1, 1);
    EXPECT_EQ(call(0, 20, 20), "");
    EXPECT_EQ(period(), Nanos(50'000'000));
}

// A turn of the game's loop in which the game calls the limiter is held by the limiter, whichever choice paces
// it: the message poll after the turn's blit onto the screen does not hold it again. A turn without the call is
// held there. Either turn is a frame shown, whose time is on the trace, one line each.
TEST_F(FrameRateChoice, ATurnTheLimiterHeldIsNotHeldAgainByThePoll) {
    struct Case {
        const char* what;
        std::optional<uint64_t> choice;  // the limiter's call of the turn with this choice, or none
        bool held;                       // whether the poll held the turn
    } cases[] = {
        {"no call of the limiter", std::nullopt, true}, {"Original", 0, false}, {"30", 1, false}, {"60", 2, false}};
    call(0, 1, 1);
    ctx.import_trace_filter = "frames";
    game_ticks = 5000;
    // A turn the poll held before the cases: the frame the first case's frame counts from.
    ctx.host->loop_turns += 1;
    ddraw_state(ctx).primary_blits += 1;
    testing::internal::CaptureStdout();
    pace_blit_turn(ctx);
    testing::internal::GetCapturedStdout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx.host->loop_turns += 1;  // the poll that found no message
        hand_clock().now += 5ms;    // the frame's drawing, shorter than a display period
        if (c.choice) {
            set_setting("frame_limiter", *c.choice);
            call(0, 10, 25);
        }
        ddraw_state(ctx).primary_blits += 1;
        const size_t sleeps = hand_clock().sleeps.size();
        testing::internal::CaptureStdout();
        pace_blit_turn(ctx);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(hand_clock().sleeps.size() > sleeps, c.held);
        size_t shown = 0;
        for (size_t at = out.find("frame took "); at != std::string::npos; at = out.find("frame took ", at + 1))
            ++shown;
        EXPECT_EQ(shown, 1u) << out;
    }
}

}  // namespace
}  // namespace recomp::test
