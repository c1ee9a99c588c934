// The game's own frame limiter.
#include <gtest/gtest.h>

#include "cpu/registration.h"
#include "support/shell_fixture.h"
#include "sporewake/shell/frame_limiter.h"

namespace recomp::test {
namespace {

// Drives the limiter with a simulated tick count and checks its return value, the seven words it
// keeps in guest memory and how often it reads the clock. A frame that comes too early waits by
// reading the clock repeatedly, so the count of reads tells waiting from starting at once. The
// clock must advance on each read, or a waiting frame would never end.
constexpr uint32_t kLimiter = 0x47f2e0, kReset = 0x47f2c0, kStatus = 0x47f3b0;
constexpr uint32_t kStarted = 0x522ed8, kRateA = 0x522edc, kRateB = 0x522ee0, kNow = 0x522ee4,
                   kLastFrame = 0x522ee8, kStatusWord = 0x522eec, kWaited = 0x522ef0;

// The tick count: each read advances it by one millisecond.
uint32_t g_tick = 0, g_reads = 0;
void tick_double(CpuContext& ctx) {
    ++g_reads;
    // Returns the value before the step, so the first read gives exactly the tick that the test
    // set.
    return_stdcall(ctx, 0, g_tick++);
}

class FrameLimiter : public ShellTest {
protected:
    FrameLimiter() {
        g_tick = 0;
        g_reads = 0;
        bind_import(0x525588, tick_double);
        // Needed because calls go through the function table.
        register_function(kLimiter, sporewake::game_frame_limiter);  // the translation, not the launcher's
    }
    std::vector<uint32_t> state() {
        std::vector<uint32_t> words;
        // Seven consecutive words in the order started, first rate, second rate, now, last frame,
        // status, waited. The expected lists below use this order.
        for (uint32_t a = kStarted; a <= kWaited; a += 4) words.push_back(read32(ctx, a));
        return words;
    }
};

// Uses no fixture, so the registration list is examined without the replacement made there.
// Exactly one entry may hold the address.
TEST(FrameLimiterTable, TheLaunchersLimiterHoldsTheTableEntry) {
    size_t entries = 0;
    for (const GuestFunctionEntry& e : registered_guest_functions()) {
        if (e.address != kLimiter) continue;
        ++entries;
        EXPECT_NE(e.fn, &sporewake::game_frame_limiter);
    }
    EXPECT_EQ(entries, 1u);
}

// The reset sets the last frame to 0, so at tick 7000 both periods have long passed and no wait is
// needed.
TEST_F(FrameLimiter, AfterAResetTheFirstFrameStartsAtOnce) {
    put_words(kStarted, {0, 0, 0, 0, 5000, 9, 1});
    EXPECT_EQ(call_cdecl(kReset, {}), 0u);
    EXPECT_EQ(state(), (std::vector<uint32_t>{1, 0, 0, 0, 0, 0, 0}));
    g_tick = 7000;
    EXPECT_EQ(call_cdecl(kLimiter, {10, 20}), 7000u);
    EXPECT_EQ(state(), (std::vector<uint32_t>{1, 10, 20, 7000, 7000, 0, 0}));
}

// A second rate of 20 gives a period of 1000 / 20 = 50 ms. The frame comes 10 ms after tick 1000
// and waits until 1050. Since the last frame stays at 1000, the following call at 1051 measures 51
// ms and passes.
TEST_F(FrameLimiter, AQuickFrameWaitsForTheSecondPeriodAndKeepsItsStart) {
    put32(kLastFrame, 1000);
    put32(kStatusWord, 3);
    g_tick = 1010;
    EXPECT_EQ(call_cdecl(kLimiter, {10, 20}), 1050u);
    EXPECT_EQ(read32(ctx, kNow), 1050u);
    EXPECT_EQ(read32(ctx, kLastFrame), 1000u);
    EXPECT_EQ(read32(ctx, kWaited), 1u);
    EXPECT_EQ(call_cdecl(kStatus, {}), 0u);
    // The next frame is past the period already: it starts at once and becomes the new start.
    EXPECT_EQ(call_cdecl(kLimiter, {10, 20}), 1051u);
    EXPECT_EQ(read32(ctx, kLastFrame), 1051u);
    EXPECT_EQ(read32(ctx, kWaited), 0u);
}

TEST_F(FrameLimiter, FramesPastEitherPeriodStartAtOnce) {
    struct Case {
        uint32_t elapsed;
        int32_t rate_a, rate_b;
    } cases[] = {{120, 10, 20}, {100, 10, 20}, {50, 10, 20}, {34, 10, 30}, {0x80000000u, 10, 20}};
    for (const Case& c : cases) {
        put32(kLastFrame, 5000);
        g_tick = 5000 + c.elapsed;
        g_reads = 0;
        uint32_t result = call_cdecl(kLimiter, {uint32_t(c.rate_a), uint32_t(c.rate_b)});
        EXPECT_EQ(result, 5000 + c.elapsed);
        EXPECT_EQ(g_reads, 1u) << c.elapsed;
        EXPECT_EQ(read32(ctx, kLastFrame), 5000 + c.elapsed);
        EXPECT_EQ(read32(ctx, kWaited), 0u);
    }
}

// A rate of zero has no period to compute. The call returns the tick after storing the rates and
// the time; last frame, status and waited keep their values.
TEST_F(FrameLimiter, ARateOfZeroReportsAndChangesOnlyTheRatesAndTheTick) {
    put_words(kStarted, {1, 0, 0, 0, 400, 6, 1});
    g_tick = 420;
    std::vector<Report> reports = reports_of([&] { EXPECT_EQ(call_cdecl(kLimiter, {0, 20}), 420u); });
    EXPECT_EQ(state(), (std::vector<uint32_t>{1, 0, 20, 420, 400, 6, 1}));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(std::vector<std::string>(reports[0].words.begin(), reports[0].words.begin() + 4),
              (std::vector<std::string>{shared_texts::kReportFormatText, "@4cd324", "0x349", "@4cd304"}));
}

// Only 10 ms have passed, yet the frame starts at once: the first rate alone doesn't hold it back.
TEST_F(FrameLimiter, ASecondRateNotAboveZeroNeverWaits) {
    for (int32_t rate_b : {0, -5}) {
        put32(kLastFrame, 2000);
        g_tick = 2010;
        g_reads = 0;
        EXPECT_EQ(call_cdecl(kLimiter, {10, uint32_t(rate_b)}), 2010u);
        EXPECT_EQ(g_reads, 1u);
        EXPECT_EQ(read32(ctx, kLastFrame), 2010u);
        EXPECT_EQ(read32(ctx, kWaited), 0u);
    }
}

}  // namespace
}  // namespace recomp::test
