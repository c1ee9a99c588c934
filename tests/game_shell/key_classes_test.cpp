// The key classifiers and the blink counters.
#include <gtest/gtest.h>

#include "support/shell_fixture.h"

namespace recomp::test {
namespace {

// Passes key codes to the two guest classifiers and checks the class byte they store, then steps
// the guest's four blink counters with a clock set by hand. The classifiers always return 1 here,
// so the stored byte is the real result.
constexpr uint32_t kVirtualKey = 0x47eea0, kControlKey = 0x47efa0, kBlink = 0x47f190;
constexpr uint32_t kOut = 0x20001000;

using KeyClasses = ShellTest;

// Class 7 is the answer for keys without a class of their own. The rows include the neighbours of
// the ranges, such as 111 and 124 around the function keys 112 to 123. The last row shows that the
// whole 32-bit code counts, not just its low part.
TEST_F(KeyClasses, VirtualKeys) {
    struct Case {
        uint32_t key;
        uint8_t expected;
    } cases[] = {{16, 3},  {17, 4},  {18, 6},  {27, 7},  {32, 8},   {33, 9},  {37, 13}, {46, 30}, {20, 7},
                 {45, 7},  {15, 7},  {47, 7},  {112, 15}, {116, 19}, {123, 26}, {111, 7}, {124, 7}, {200, 7},
                 {0x10000 + 116, 7}};
    for (const Case& c : cases) {
        write8(ctx, kOut, 0xEE);
        EXPECT_EQ(call_cdecl(kVirtualKey, {c.key, 0x1234, kOut}), 1u);
        EXPECT_EQ(read8(ctx, kOut), c.expected) << c.key;
        EXPECT_EQ(read8(ctx, kOut + 1), 0u) << "one byte written";
    }
}

// Five codes (8, 9, 10, 13 and 27) have their own class. Others pass through as their low byte, so
// 0x141 gives 0x41.
TEST_F(KeyClasses, ControlCodes) {
    struct Case {
        uint32_t code;
        uint8_t expected;
    } cases[] = {{8, 0},  {9, 1},  {13, 2},  {27, 4},  {10, 5},  {12, 12}, {11, 11},
                 {7, 7},  {28, 28}, {65, 65}, {0x141, 0x41}};
    for (const Case& c : cases) {
        EXPECT_EQ(call_cdecl(kControlKey, {c.code, 0, kOut}), 1u);
        EXPECT_EQ(read8(ctx, kOut), c.expected) << c.code;
    }
}

TEST_F(KeyClasses, ATableWithAnotherNumberOfBlocksStopsTheRun) {
    // Redirects the second four-byte entry. The check counts distinct targets, so the five special
    // codes and the default now make 5 places instead of 6.
    put32(0x47f008 + 4, 0x47efc0 + 8 * 5);  // two entries now lead to the same block
    EXPECT_FAILURE(call_cdecl(kControlKey, {8, 0, kOut}),
                   "the jump table at 0x0047f008 jumps to 5 places, but its translation has 6 blocks");
}

uint32_t g_tick = 0;
void tick_double(CpuContext& ctx) { return_stdcall(ctx, 0, g_tick); }

// A counter steps when more than its period has passed since its own last step; a call without a
// step doesn't restart the period. The two slow ones first move again at 1301, 301 ms after their
// step at 1000.
TEST_F(KeyClasses, BlinkCountersStepAfterTheirPeriod) {
    bind_import(0x525588, tick_double);
    const uint32_t counters[] = {0x523050, 0x523058, 0x523068, 0x523070};
    auto counts = [&] {
        std::vector<uint32_t> c;
        for (uint32_t a : counters) c.push_back(read8(ctx, a));
        return c;
    };
    g_tick = 1000;
    EXPECT_EQ(call_cdecl(kBlink, {}), 1000u);
    EXPECT_EQ(counts(), (std::vector<uint32_t>{1, 1, 1, 1}));
    g_tick = 1005;  // exactly 5 ms later: no step
    call_cdecl(kBlink, {});
    EXPECT_EQ(counts(), (std::vector<uint32_t>{1, 1, 1, 1}));
    g_tick = 1006;
    call_cdecl(kBlink, {});
    EXPECT_EQ(counts(), (std::vector<uint32_t>{2, 1, 1, 1}));
    g_tick = 1021;
    call_cdecl(kBlink, {});
    EXPECT_EQ(counts(), (std::vector<uint32_t>{3, 2, 1, 1}));
    g_tick = 1301;
    call_cdecl(kBlink, {});
    EXPECT_EQ(counts(), (std::vector<uint32_t>{4, 3, 2, 2}));
    EXPECT_EQ(read32(ctx, 0x52306c), 1301u);

    write8(ctx, 0x523050, 255);  // the counters wrap
    g_tick = 1400;
    call_cdecl(kBlink, {});
    EXPECT_EQ(read8(ctx, 0x523050), 0u);
    // The neighbouring byte stays 0, so the wrap carries nothing over.
    EXPECT_EQ(read8(ctx, 0x523051), 0u);
}

}  // namespace
}  // namespace recomp::test
