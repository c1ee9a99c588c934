// The camera paths.
#include <gtest/gtest.h>

#include "support/action_fixture.h"

namespace recomp::test {
namespace {

// Drives a define routine and a read routine over camera records in guest memory at kPaths, one
// record of 140 bytes per slot. Mode 0 stores or fetches a look-at position, and mode 1 appends a
// path point or fetches the next one; coordinates are stored times sixteen. A mode 0 definition
// empties the point list, while a mode 0 read rewinds the reading, so the order of the calls
// decides what a mode 1 read answers.
constexpr uint32_t kDefine = 0x416ed0, kRead = 0x4173e0, kPaths = 0x4fcbe8, kOut = 0x20003000;

class CameraPaths : public ActionTest {
protected:
    uint32_t define(int32_t slot, int32_t mode, int32_t x, int32_t y, int32_t z) {
        return call_cdecl(kDefine, {static_cast<uint32_t>(slot), static_cast<uint32_t>(mode), static_cast<uint32_t>(x),
                                    static_cast<uint32_t>(y), static_cast<uint32_t>(z)});
    }
    uint32_t read(int32_t slot, int32_t mode) {
        // Fills the four output words with a marker first, so that a test can tell an output the
        // routine left alone from one it wrote.
        for (uint32_t i = 0; i < 4; ++i) put32(kOut + 4 * i, 0xEEEEEEEE);
        return call_cdecl(kRead, {static_cast<uint32_t>(slot), static_cast<uint32_t>(mode), kOut, kOut + 4, kOut + 8,
                                  kOut + 12});
    }
    std::vector<int32_t> out() const {
        return {read_i32(ctx, kOut), read_i32(ctx, kOut + 4), read_i32(ctx, kOut + 8), read_i32(ctx, kOut + 12)};
    }
};

TEST_F(CameraPaths, AModeZeroDefinitionSetsTheLookAtTimesSixteen) {
    EXPECT_EQ(define(2, 1, 1, 1, 1), 1u);
    EXPECT_EQ(define(2, 0, 10, 20, 30), 1u);
    uint32_t p = kPaths + 140 * 2;
    // The record's first word counts its points. The point added above is gone, because the mode 0
    // definition emptied the list.
    EXPECT_EQ(read32(ctx, p), 0u);
    EXPECT_EQ(read_i32(ctx, p + 128), 160);
    EXPECT_EQ(read_i32(ctx, p + 132), 320);
    EXPECT_EQ(read_i32(ctx, p + 136), 480);
    EXPECT_EQ(read(2, 0), 1u);
    EXPECT_EQ(out(), (std::vector<int32_t>{160, 320, 480, static_cast<int32_t>(0xEEEEEEEE)}));
    EXPECT_EQ(read(2, 1), 0u);  // no points
    EXPECT_EQ(count("report"), 0u);
}

TEST_F(CameraPaths, NinePointsAreKeptAndATenthIsRefused) {
    define(0, 0, 0, 0, 0);
    for (int32_t k = 0; k < 9; ++k) EXPECT_EQ(define(0, 1, k, 2 * k, -k), 1u);
    EXPECT_EQ(define(0, 1, 99, 99, 99), 0u);
    EXPECT_EQ(count("report"), 1u);
    EXPECT_EQ(read32(ctx, kPaths), 9u);
    EXPECT_EQ(read32(ctx, kPaths + 116), 0u);  // the tenth point's room stays untouched
    EXPECT_EQ(read(0, 0), 1u);
    for (int32_t k = 0; k < 9; ++k) {
        EXPECT_EQ(read(0, 1), 1u);
        // The fourth output flags the last point: with nine points it is 1 for k == 8 and 0 before
        // that.
        EXPECT_EQ(out(), (std::vector<int32_t>{16 * k, 32 * k, -16 * k, k == 8 ? 1 : 0}));
    }
    EXPECT_EQ(read(0, 1), 0u);
    EXPECT_EQ(out()[0], static_cast<int32_t>(0xEEEEEEEE));
}

TEST_F(CameraPaths, ARedefinitionAfterReadsWaitsForARewind) {
    define(1, 0, 0, 0, 0);
    for (int32_t k = 0; k < 4; ++k) define(1, 1, k, k, k);
    read(1, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read(1, 1), 1u);
    // Three points have been read, and redefining doesn't move the read position back. It still
    // lies past the two new points, so both reads below answer 0 until a mode 0 read rewinds.
    define(1, 0, 5, 5, 5);
    define(1, 1, 7, 7, 7);
    define(1, 1, 8, 8, 8);
    EXPECT_EQ(read(1, 1), 0u);
    EXPECT_EQ(read(1, 1), 0u);
    EXPECT_EQ(read(1, 0), 1u);
    EXPECT_EQ(read(1, 1), 1u);
    EXPECT_EQ(out(), (std::vector<int32_t>{112, 112, 112, 0}));
    EXPECT_EQ(read(1, 1), 1u);
    EXPECT_EQ(out(), (std::vector<int32_t>{128, 128, 128, 1}));
}

TEST_F(CameraPaths, CoordinatesWrapAsTheyAreMultiplied) {
    // Products keep their low 32 bits: 0x10000001 * 16 is 0x100000010, stored as 0x10, and
    // 0xF0000000 * 16 leaves 0.
    define(4, 0, 0x10000001, static_cast<int32_t>(0xF0000000), -1);
    uint32_t p = kPaths + 140 * 4;
    EXPECT_EQ(read32(ctx, p + 128), 0x10u);
    EXPECT_EQ(read32(ctx, p + 132), 0u);
    EXPECT_EQ(read_i32(ctx, p + 136), -16);
}

TEST_F(CameraPaths, BadSlotsAndModesAreReportedAndRefused) {
    struct Case {
        int32_t slot, mode;
    };
    for (Case c : {Case{-1, 0}, Case{5, 0}, Case{0, 2}, Case{0, -1}, Case{0x7FFFFFFF, 1}}) {
        calls().clear();
        EXPECT_EQ(define(c.slot, c.mode, 1, 1, 1), 0u);
        EXPECT_EQ(read(c.slot, c.mode), 0u);
        // One report comes from the definition and one from the read.
        EXPECT_EQ(count("report"), 2u);
        EXPECT_EQ(out()[0], static_cast<int32_t>(0xEEEEEEEE));
    }
    for (uint32_t i = 0; i < 5 * 140; i += 4) EXPECT_EQ(read32(ctx, kPaths + i), 0u);
}

}  // namespace
}  // namespace recomp::test
