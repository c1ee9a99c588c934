// The VISN colour tables and the pixel output of 8 x 8 units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "cpu/kit.h"
#include "visn/visn_fixture.h"

namespace recomp::test {
namespace {

// Checks the guest's colour tables entry by entry, then the 16-bit pixels that the output routines
// make from them. put_colour_tables must come first, because the routines look up each pixel field
// through those tables. A test next fills the Cb, Cr and Y samples with put_unit, runs an output
// routine and reads the pixels back from guest memory at kDest. The x87 control word also matters,
// since it sets the rounding while the tables are built.
class VisnColour : public VisnTest {
protected:
    // The tables are addressed at entry 0 and also have entries before it. A negative index works
    // through unsigned wrap: -1 adds 0xFFFFFFFC, which is table - 4.
    int32_t entry(uint32_t table, int32_t index) { return read_i32(ctx, table + 4 * static_cast<uint32_t>(index)); }

    uint32_t samples(uint32_t k) const { return at::visn_samples[build()] + 0x100 * k; }
    static constexpr uint32_t kDest = 0x30000000;

    // Fills the unit's Cb, Cr and Y samples with one value each, or per position through a function.
    template <typename F>
    void put_unit(F sample) {
        for (uint32_t k = 0; k < 3; ++k)
            for (uint32_t i = 0; i < 64; ++i) put32(samples(k) + 4 * i, static_cast<uint32_t>(sample(k, i)));
    }
    void put_unit(int32_t y, int32_t cb, int32_t cr) {
        // Block 0 is Cb, block 1 is Cr and block 2 is Y, in the order in which they lie in memory.
        put_unit([&](uint32_t k, uint32_t) { return k == 0 ? cb : k == 1 ? cr : y; });
    }
    // All 64 positions hold the same sample values, so the first pixel stands for the unit.
    uint16_t pixel_of(int32_t y, int32_t cb, int32_t cr) {
        put_unit(y, cb, cr);
        output_b(kDest);
        return read16(ctx, kDest);
    }
    VisnRegisters output_b(uint32_t dest) {
        // The pitch is far wider than the 16 bytes of a unit's row, so writes past a row's end
        // land in a gap where a test can see them.
        put32(at::visn_row_bytes[build()], 512);
        VisnRegisters in;
        in.esi = samples(0);
        in.edi = dest;
        return run(at::output_macroblock_b[build()], in);
    }
};

TEST_P(VisnColour, ComponentTablesHoldTheFieldsOfTheFormat) {
    struct Case {
        uint32_t format;
        uint32_t top_max, top_shift, middle_max, middle_shift;
    };
    const Case cases[] = {{0x565, 31, 11, 63, 5}, {0x555, 31, 10, 31, 5}};
    for (const Case& c : cases) {
        put_colour_tables(c.format);
        for (int32_t j = -128; j <= 383; ++j) {
            // Indices outside 0 to 255 take the level of the nearer end. Inside, the level is
            // scaled down to the field: 128 in a 6-bit field gives 128 x 63 / 255 = 31, then
            // shifted into place.
            int32_t level = std::clamp(j, 0, 255);
            int32_t zero_below = j < 0 ? 0 : 1;
            ASSERT_EQ(entry(at::visn_bottom_table[build()], j), zero_below * (level * 31 / 255)) << j;
            ASSERT_EQ(entry(at::visn_middle_table[build()], j),
                      zero_below * ((level * static_cast<int32_t>(c.middle_max) / 255) << c.middle_shift))
                << j;
            ASSERT_EQ(entry(at::visn_top_table[build()], j),
                      zero_below * ((level * static_cast<int32_t>(c.top_max) / 255) << c.top_shift))
                << j;
        }
    }
}

TEST_P(VisnColour, TableBuildersKeepTheRegisters) {
    // Each register gets a different value, so swapped registers would show as well as lost ones.
    VisnRegisters in{0x565, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    for (uint32_t routine : {at::video_init_table_b[build()], at::video_init_colour_tables[build()]}) {
        uint32_t top = ctx.fpu_top;
        VisnRegisters out = run(routine, in);
        EXPECT_EQ(out.eax, in.eax);
        EXPECT_EQ(out.ebx, in.ebx);
        EXPECT_EQ(out.ecx, in.ecx);
        EXPECT_EQ(out.edx, in.edx);
        EXPECT_EQ(out.esi, in.esi);
        EXPECT_EQ(out.edi, in.edi);
        EXPECT_EQ(out.ebp, in.ebp);
        EXPECT_EQ(ctx.fpu_top, top) << "the x87 stack is left as it was";
    }
}

TEST_P(VisnColour, SampleTablesFollowTheGuestRoundingField) {
    struct Case {
        uint16_t control;
        int32_t cr_top_1;  // R(1.5 x (1 - 128)) = R(-190.5)
        int32_t cb_mid_0;  // R(-0.25 x -128) = 32 in every mode
        int32_t cr_mid_3;  // R(-0.75 x -125) = R(93.75)
    };
    // Bits 10 and 11 of the control word choose the rounding: nearest, down, up and toward zero,
    // in this order. -190.5 is a tie, which nearest takes to the even -190 and down takes to -191.
    // 93.75 becomes 94 for nearest and up, and 93 for the other two.
    const Case cases[] = {{0x027F, -190, 32, 94}, {0x067F, -191, 32, 93}, {0x0A7F, -190, 32, 94},
                          {0x0E7F, -190, 32, 93}};
    for (const Case& c : cases) {
        // The control word has to be set before the tables are built, as the rounded results are
        // stored in them.
        ctx.fpu_control = c.control;
        put_colour_tables(0x565);
        const int32_t top = static_cast<int32_t>(at::visn_top_table[build()]);
        EXPECT_EQ(entry(at::visn_cr_top_table[build()], 1), top + 4 * c.cr_top_1) << std::hex << c.control;
        EXPECT_EQ(entry(at::visn_cb_middle_table[build()], 0),
                  static_cast<int32_t>(at::visn_middle_table[build()]) + 4 * c.cb_mid_0);
        // The Cr entry for the middle field is a plain byte offset, while the Cb entry already
        // contains the table's address. Their sum therefore includes the base just once.
        EXPECT_EQ(entry(at::visn_cr_middle_table[build()], 3), 4 * c.cr_mid_3) << std::hex << c.control;
    }
}

TEST_P(VisnColour, SampleTablesHoldTheirEndsBeyondTheSampleRange) {
    put_colour_tables(0x565);
    // The luma entries are byte offsets, four per level, and stop at 256 instead of 255.
    for (int32_t i = -128; i <= 383; ++i) ASSERT_EQ(entry(at::visn_luma_table[build()], i), 4 * std::clamp(i, 0, 256));
    const int32_t bottom = static_cast<int32_t>(at::visn_bottom_table[build()]);
    // 1.75 x (0 - 128) = -224 is the lowest Cb offset, and every index below 0 repeats it. At the
    // other end, 1.75 x (256 - 128) = 224 is repeated.
    for (int32_t i : {-128, -1, 0}) EXPECT_EQ(entry(at::visn_cb_bottom_table[build()], i), bottom + 4 * -224);
    for (int32_t i : {256, 300, 383}) EXPECT_EQ(entry(at::visn_cb_bottom_table[build()], i), bottom + 4 * 224);
    EXPECT_EQ(read_f64(ctx, at::colour_scale_up[build()]), 256.0);
    EXPECT_EQ(read_f64(ctx, at::colour_scale_down[build()]), 256.0);
}

TEST_P(VisnColour, GreySamplesGiveTheLevelOfY) {
    put_colour_tables(0x565);
    struct Case {
        int32_t y;
        uint16_t pixel;
    };
    // Chroma 128 adds nothing, so all three fields follow Y. For 128 they are 15, 31 and 15, which
    // pack to 0x7BEF. The values of 5000 either way lie far outside the tables and must still give
    // black or white.
    const Case cases[] = {{255, 0xFFFF}, {0, 0}, {-1, 0}, {-128, 0}, {256, 0xFFFF}, {383, 0xFFFF}, {128, 0x7BEF},
                          {-5000, 0},    {5000, 0xFFFF}};
    for (const Case& c : cases) EXPECT_EQ(pixel_of(c.y, 128, 128), c.pixel) << c.y;
}

TEST_P(VisnColour, ChromaMovesEachFieldByItsCoefficients) {
    put_colour_tables(0x565);
    // Y 100, Cb 140, Cr 120: top 100 + 1.5 x -8 = 88, middle 100 - 0.25 x 12 - 0.75 x -8 = 103, bottom
    // 100 + 1.75 x 12 = 121.
    uint16_t expected = static_cast<uint16_t>(((88 * 31 / 255) << 11) | ((103 * 63 / 255) << 5) | (121 * 31 / 255));
    // The fields come to 10, 25 and 14, so the pixel is 0x532E.
    EXPECT_EQ(pixel_of(100, 140, 120), expected);
}

TEST_P(VisnColour, LookupsPastAComponentTableAreHeldToIt) {
    put_colour_tables(0x565);
    // Y 0 and Cb 0: the bottom field's index is 0 + R(1.75 x -128) = -224, below the table; the middle field's
    // is 0 + 32. Y 383 and Cb 256: the bottom index is 383 + 224, above it.
    EXPECT_EQ(pixel_of(0, 0, 128), static_cast<uint16_t>((32 * 63 / 255) << 5));
    // The index 383 + 224 = 607 must be held to the table's last entry, whose level is 31. The
    // mask leaves the other two fields out of the check.
    EXPECT_EQ(pixel_of(383, 256, 128) & 0x1F, 31);
}

TEST_P(VisnColour, FullSizeUnitsWriteEightRowsAtThePitch) {
    put_colour_tables(0x565);
    // Eight rows for the unit and one more behind it, all marked, so that a ninth row written by
    // mistake would be noticed.
    std::vector<uint8_t> marks(512 * 9, 0xCC);
    put_bytes(kDest, marks.data(), marks.size());
    // Y is the pixel's position: a curve that keeps levels makes every pixel distinct in the bottom field.
    put_unit([](uint32_t k, uint32_t i) { return k == 2 ? static_cast<int32_t>(i * 4) : 128; });
    VisnRegisters out = output_b(kDest);
    // edi comes back one pitch past the last row written, ready for a unit below.
    EXPECT_EQ(out.edi, kDest + 8 * 512);
    for (uint32_t r = 0; r < 8; ++r) {
        for (uint32_t c = 0; c < 8; ++c) {
            uint32_t level = (8 * r + c) * 4;
            uint16_t expected =
                static_cast<uint16_t>(((level * 31 / 255) << 11) | ((level * 63 / 255) << 5) | (level * 31 / 255));
            ASSERT_EQ(read16(ctx, kDest + 512 * r + 2 * c), expected) << r << "," << c;
        }
        // Byte 16 is the ninth pixel of the row, the first one outside the unit.
        ASSERT_EQ(read16(ctx, kDest + 512 * r + 16), 0xCCCC) << "row " << r << " stays in its 8 pixels";
    }
    EXPECT_EQ(read16(ctx, kDest + 512 * 8), 0xCCCC);
}

TEST_P(VisnColour, HalfSizeUnitsAverageTwoByTwoGroups) {
    // A curve on which levels 1 and 2 differ: 1 is white, everything else black.
    std::vector<uint8_t> curve(256, 0);
    // The curve makes the rounding visible. The first group sums to 7, and 7 >> 2 = 1 is white,
    // whereas rounding 1.75 to 2 would give black.
    curve[1] = 255;
    put_colour_tables(0x565, curve);
    // This test runs its routine without output_b, so it has to set the pitch itself.
    put32(at::visn_row_bytes[build()], 512);
    put_unit([](uint32_t k, uint32_t i) {
        if (k != 2) return 128;
        uint32_t r = i / 8, c = i % 8;
        if (r < 2 && c < 2) return r == 0 && c == 0 ? 1 : 2;  // 1, 2, 2, 2: (7 >> 2) = 1
        if (r >= 6 && c >= 6) return 2;                       // 2, 2, 2, 2: 2
        return -3;                                            // -12 >> 2 = -3: black
    });
    std::vector<uint8_t> marks(512 * 5, 0xCC);
    put_bytes(kDest, marks.data(), marks.size());
    VisnRegisters in;
    in.esi = samples(0);
    in.edi = kDest;
    VisnRegisters out = run(at::output_macroblock_c[build()], in);
    // Eight sample rows shrink to four pixel rows, so edi advances by four pitches only.
    EXPECT_EQ(out.edi, kDest + 4 * 512);
    for (uint32_t r = 0; r < 4; ++r) {
        for (uint32_t c = 0; c < 4; ++c)
            ASSERT_EQ(read16(ctx, kDest + 512 * r + 2 * c), r == 0 && c == 0 ? 0xFFFF : 0) << r << "," << c;
        // Byte 8 follows the fourth pixel, where a half-size row ends.
        ASSERT_EQ(read16(ctx, kDest + 512 * r + 8), 0xCCCC);
    }
    EXPECT_EQ(read16(ctx, kDest + 512 * 4), 0xCCCC);
}

RECOMP_BOTH_BUILDS(VisnColour);

}  // namespace
}  // namespace recomp::test
