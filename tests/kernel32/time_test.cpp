#include "host/kernel32/time.h"

#include "host/ddraw/ddraw_state.h"
#include "host/kernel32/files.h"
#include "host/script/frame_time.h"
#include "host/video/frame_pacing.h"
#include "kernel32/kernel_fixture.h"

namespace recomp::test {
namespace {

// A hand-run clock for the tick tests.
MonoClock::time_point g_now;
int g_sleeps;
std::vector<QuitWake> g_wakes;  // what each sleep was told of a quit signal
MonoClock::time_point fake_now() { return g_now; }
double fake_sleep(uint64_t ns, QuitWake wake) {
    ++g_sleeps;
    g_wakes.push_back(wake);
    return ns / 1e9;
}
int64_t fake_unix() { return 951827696789LL * 10000; }  // 2000-02-29 12:34:56.789 UTC

class TimeTest : public KernelTest {
protected:
    TimeTest() {
        KernelClock& clock = ctx.host->group<KernelClock>();
        clock.monotonic_now = fake_now;
        clock.sleep_ns = fake_sleep;
        clock.unix_time_100ns = fake_unix;
        g_now = ctx.host->start_time;
        g_sleeps = 0;
        g_wakes.clear();
    }
    std::vector<uint16_t> system_time(uint32_t at) {
        std::vector<uint16_t> w;
        for (uint32_t i = 0; i < 8; ++i) w.push_back(read16(ctx, at + 2 * i));
        return w;
    }
};

TEST_F(TimeTest, TickCountSleepsAfterEightEqualAnswers) {
    g_now += std::chrono::microseconds(5500);
    EXPECT_EQ(k32("GetTickCount", {}), 5u);
    EXPECT_EQ(ctx.host->tick_repeats, 0u);
    for (int i = 2; i <= 8; ++i) k32("GetTickCount", {});
    EXPECT_EQ(ctx.host->tick_repeats, 7u);
    EXPECT_EQ(g_sleeps, 0);
    EXPECT_EQ(k32("GetTickCount", {}), 5u);
    EXPECT_EQ(g_sleeps, 1);
    k32("GetTickCount", {});
    EXPECT_EQ(g_sleeps, 2);
    EXPECT_NEAR(ctx.host->asleep_seconds, 0.0004, 1e-9);
    g_now += std::chrono::milliseconds(1);
    EXPECT_EQ(k32("GetTickCount", {}), 6u);
    EXPECT_EQ(ctx.host->tick_repeats, 0u);
    g_now = ctx.host->start_time + std::chrono::milliseconds(uint64_t(1) << 32) + std::chrono::milliseconds(3);
    EXPECT_EQ(k32("GetTickCount", {}), 3u);  // wraps like the Windows counter
}

TEST_F(TimeTest, SleepCountsTheTimeAsleep) {
    EXPECT_EQ(k32("Sleep", {0}), 0u);
    EXPECT_EQ(g_sleeps, 0);
    k32("Sleep", {15});
    EXPECT_EQ(g_sleeps, 1);
    EXPECT_NEAR(ctx.host->asleep_seconds, 0.015, 1e-9);
}

// A quit signal (Ctrl+C, SIGTERM) wakes the game's waits, which take it as they end, only while the game could
// take it: with a file open for writing, where the signal waits for the file's close, Sleep sleeps as long as the
// game asked (and WaitMessage its millisecond). A file open only for reading holds nothing back. The tick count's
// relief, after which nothing takes the signal, never wakes for one.
TEST_F(TimeTest, TheGamesWaitsWakeForAQuitOnlyWhileItHoldsNoFileOpenForWritingAndTheReliefNever) {
    make_file(host("settings.dat"), "1234");
    struct Case {
        const char* name;
        uint32_t open_access;  // 0: no file open
        QuitWake wake;
    };
    const Case cases[] = {{"no file open", 0, QuitWake::yes},
                          {"a file open for reading", 0x80000000u, QuitWake::yes},
                          {"a file open for writing", 0x40000000u, QuitWake::no},
                          {"a file open for reading and writing", 0xC0000000u, QuitWake::no}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t file = kInvalidHandle;
        if (c.open_access != 0) {
            file = open_guest_file(ctx, "settings.dat", c.open_access, 3);  // OPEN_EXISTING
            ASSERT_NE(file, kInvalidHandle);
        }
        g_wakes.clear();
        k32("Sleep", {15});
        service("user32.dll", "WaitMessage", {});
        EXPECT_EQ(g_wakes, (std::vector<QuitWake>{c.wake, c.wake}));
        if (file != kInvalidHandle) {
            int error = 0;
            close_guest_file(ctx, file, error);
        }
    }
    g_wakes.clear();
    g_now += std::chrono::microseconds(5500);
    for (int i = 0; i < 9; ++i) k32("GetTickCount", {});  // the ninth answer of 5 sleeps first
    EXPECT_EQ(g_wakes, std::vector<QuitWake>{QuitWake::no});
}

TEST_F(TimeTest, Dates) {
    uint32_t ft = room(8), st = room(16);
    write64(ctx, ft, 116444736000000000ULL);
    EXPECT_EQ(k32("FileTimeToSystemTime", {ft, st}), 1u);
    EXPECT_EQ(system_time(st), (std::vector<uint16_t>{1970, 1, 4, 1, 0, 0, 0, 0}));
    write64(ctx, ft, 0);
    k32("FileTimeToSystemTime", {ft, st});
    EXPECT_EQ(system_time(st), (std::vector<uint16_t>{1970, 1, 4, 1, 0, 0, 0, 0}));
    write64(ctx, ft, 116444736000000000ULL + 951827696789ULL * 10000);
    k32("FileTimeToSystemTime", {ft, st});
    EXPECT_EQ(system_time(st), (std::vector<uint16_t>{2000, 2, 2, 29, 12, 34, 56, 789}));
    write64(ctx, ft, 116444736000000000ULL + 951868800000ULL * 10000);  // the day after
    k32("FileTimeToSystemTime", {ft, st});
    EXPECT_EQ(system_time(st), (std::vector<uint16_t>{2000, 3, 3, 1, 0, 0, 0, 0}));
    write64(ctx, ft, 116444736000000000ULL + 4107542399999ULL * 10000);  // 2100-02-28 23:59:59.999
    k32("FileTimeToSystemTime", {ft, st});
    EXPECT_EQ(system_time(st), (std::vector<uint16_t>{2100, 2, 0, 28, 23, 59, 59, 999}));
    k32("GetLocalTime", {st});
    EXPECT_EQ(system_time(st), (std::vector<uint16_t>{2000, 2, 2, 29, 12, 34, 56, 789}));
    fill_guest(ctx, st, 0xAA, 16);
    k32("GetSystemTime", {st});
    EXPECT_EQ(system_time(st)[3], 29u);
    uint32_t local = room(8);
    write64(ctx, ft, 0x0123456789ABCDEFULL);
    EXPECT_EQ(k32("FileTimeToLocalFileTime", {ft, local}), 1u);
    EXPECT_EQ(read64(ctx, local), 0x0123456789ABCDEFULL);
    uint32_t tz = room(180);
    fill_guest(ctx, tz, 0xAA, 180);
    EXPECT_EQ(k32("GetTimeZoneInformation", {tz}), 0u);
    EXPECT_EQ(get_bytes(tz, 172), std::vector<uint8_t>(172, 0));
    EXPECT_EQ(read8(ctx, tz + 172), 0xAA);
}

// Frame time: the clocks the game reads move only with the frames shown and the waits taken, by exactly their
// lengths, from a tick count of 600000 and a calendar at 2000-01-01 00:00 UTC.
class FrameTimeTest : public KernelTest {
protected:
    FrameTimeTest() { use_frame_time(*ctx.host); }
    ~FrameTimeTest() override { stop_frame_time(); }
    std::vector<uint16_t> system_time() {
        const uint32_t st = room(16);
        k32("GetSystemTime", {st});
        std::vector<uint16_t> w;
        for (uint32_t i = 0; i < 8; ++i) w.push_back(read16(ctx, st + 2 * i));
        return w;
    }
};

TEST_F(FrameTimeTest, TheTickCountAndTheCalendarBeginAtTheirFixedStartsAndASleepPassesByItsLength) {
    EXPECT_TRUE(frame_time_on());
    EXPECT_EQ(k32("GetTickCount", {}), kFrameTimeTicks);
    EXPECT_EQ(system_time(), (std::vector<uint16_t>{2000, 1, 6, 1, 0, 0, 0, 0}));
    k32("Sleep", {5000});
    EXPECT_EQ(k32("GetTickCount", {}), kFrameTimeTicks + 5000);
    EXPECT_EQ(system_time(), (std::vector<uint16_t>{2000, 1, 6, 1, 0, 0, 5, 0}));
    EXPECT_NEAR(ctx.host->asleep_seconds, 5.0, 1e-9);
}

TEST_F(FrameTimeTest, ABusyWaitOnTheTickCountMovesItOnByTheReliefsSleeps) {
    const uint32_t first = k32("GetTickCount", {});
    // The ninth equal answer and each after it sleep 0.2 ms: five such make the next millisecond.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(k32("GetTickCount", {}), first) << i;
    EXPECT_EQ(k32("GetTickCount", {}), first + 1);
}

TEST_F(FrameTimeTest, EachShownFrameComesOneDisplayPeriodAfterTheLast) {
    const MonoClock::time_point start = pacing_now();
    ddraw_state(ctx);  // the last frame: now
    pace_flip(ctx);
    EXPECT_EQ(pacing_now() - start, kDefaultFramePeriod);
    pace_flip(ctx);
    EXPECT_EQ(pacing_now() - start, 2 * kDefaultFramePeriod);
    EXPECT_EQ(k32("GetTickCount", {}), kFrameTimeTicks + 33);
    // A wait between the frames counts toward the next one's period.
    k32("Sleep", {10});
    pace_flip(ctx);
    EXPECT_EQ(pacing_now() - start, 3 * kDefaultFramePeriod);
    k32("Sleep", {40});
    pace_flip(ctx);
    EXPECT_EQ(pacing_now() - start, 3 * kDefaultFramePeriod + std::chrono::milliseconds(40));
}

TEST_F(FrameTimeTest, SwitchedOffThePacingClockIsTheOneItReplaced) {
    stop_frame_time();
    EXPECT_FALSE(frame_time_on());
    const MonoClock::time_point before = MonoClock::now();
    EXPECT_GE(pacing_now(), before);
}

}  // namespace
}  // namespace recomp::test
