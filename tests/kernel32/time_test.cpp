#include "host/kernel32/time.h"
#include "kernel32/kernel_fixture.h"

namespace recomp::test {
namespace {

// A hand-run clock for the tick tests.
MonoClock::time_point g_now;
int g_sleeps;
MonoClock::time_point fake_now() { return g_now; }
double fake_sleep(uint64_t ns) {
    ++g_sleeps;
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

}  // namespace
}  // namespace recomp::test
