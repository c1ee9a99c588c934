// The VISN dequantisation tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "cpu/kit.h"
#include "visn/visn_fixture.h"

namespace recomp::test {
namespace {

// Runs the guest's table routines and reads the results back from guest memory. A table has 64
// entries of 8 bytes: scale_quant_table writes the multiplier at offset 0, video_init_table_a the
// byte step that leads to the entry's coefficient at offset 4. The constructor loads the decoder
// data first, and step_of divides the prescale out again so that plain quantiser steps can be
// compared.
class VisnDequant : public VisnTest {
protected:
    VisnDequant() { put_decoder_data(); }

    // The quantiser step of coefficient j after scale_quant_table: its multiplier over its prescale.
    int32_t step_of(uint32_t table, uint32_t j) {
        int32_t multiplier = read_i32(ctx, table + 8 * test_coefficient_index(j));
        // The division below would drop a remainder and let a wrong multiplier pass as the right
        // step.
        EXPECT_EQ(multiplier % test_prescale(j), 0) << j;
        return multiplier / test_prescale(j);
    }
    VisnRegisters scale(uint32_t quality, uint32_t base, uint32_t table) {
        // The routine takes the quality in eax, the base values in esi and the table in edi; the
        // rest are distinct fillers that show a clobbered register.
        VisnRegisters in{quality, 0x22, 0x33, 0x44, base, table, 0x77};
        VisnRegisters out = run(at::scale_quant_table[build()], in);
        EXPECT_EQ(out.eax, in.eax);
        EXPECT_EQ(out.ebx, in.ebx);
        EXPECT_EQ(out.ecx, in.ecx);
        EXPECT_EQ(out.edx, in.edx);
        EXPECT_EQ(out.esi, in.esi);
        EXPECT_EQ(out.edi, in.edi);
        EXPECT_EQ(out.ebp, in.ebp);
        return out;
    }
};

TEST_P(VisnDequant, QualityScalesTheBaseValues) {
    struct Case {
        uint32_t quality;
        int32_t (*expected)(uint8_t base);
    };
    // The percentage is 5000 / quality below 50 and 200 - 2 * quality from there on: base 16 gives
    // (16 * 50 + 50) / 100 = 8 at quality 75 and 80 at quality 10. Quality 0 counts as 1, quality
    // 200 as 100.
    const Case cases[] = {
        {50, [](uint8_t b) { return b == 0 ? 1 : static_cast<int32_t>(b); }},
        {100, [](uint8_t) { return 1; }},
        {0, [](uint8_t b) { return std::clamp((b * 5000 + 50) / 100, 1, 255); }},
        {200, [](uint8_t) { return 1; }},
        {75, [](uint8_t b) { return std::max((b * 50 + 50) / 100, 1); }},
        {10, [](uint8_t b) { return std::clamp((b * 500 + 50) / 100, 1, 255); }},
    };
    const uint32_t table = at::visn_luma_dequant[build()];
    for (const Case& c : cases) {
        scale(c.quality, at::visn_base_luma[build()], table);
        for (uint32_t j = 0; j < 64; ++j)
            ASSERT_EQ(step_of(table, j), c.expected(test_base_luma(j))) << "quality " << c.quality << " j " << j;
    }
}

TEST_P(VisnDequant, WritesOnlyTheMultipliers) {
    const uint32_t table = at::visn_chroma_dequant[build()];
    // A different mark in each step field shows both an overwritten and a moved one.
    for (uint32_t k = 0; k < 64; ++k) put32(table + 8 * k + 4, 0x5EED0000 + k);
    scale(50, at::visn_base_chroma[build()], table);
    for (uint32_t k = 0; k < 64; ++k) ASSERT_EQ(read32(ctx, table + 8 * k + 4), 0x5EED0000 + k);
    // Coefficient j = 10 (base 30) lands in entry 53.
    EXPECT_EQ(read_i32(ctx, table + 8 * 53), 30 * test_prescale(10));
}

TEST_P(VisnDequant, StepsWalkTheZigZagOrder) {
    const uint32_t table = at::visn_luma_dequant[build()];
    VisnRegisters in{0x11, 0x22, 0x33, 0x44, 0x55, table, 0x77};
    VisnRegisters out = run(at::video_init_table_a[build()], in);
    EXPECT_EQ(out.edi, table);
    EXPECT_EQ(out.eax, 0x11u);
    uint32_t position = 0;
    for (uint32_t k = 0; k < 64; ++k) {
        // Backward steps rely on unsigned wrap-around: 224 plus entry 8's step of 4 - 224 gives 4.
        position += read32(ctx, table + 8 * k + 4);
        ASSERT_EQ(position, 4u * test_zigzag(k)) << k;
    }
    EXPECT_EQ(read32(ctx, table + 4), 0u);        // coefficient 0 at position 0
    EXPECT_EQ(read32(ctx, table + 8 + 4), 32u);   // then one row down
    EXPECT_EQ(read32(ctx, table + 64 + 4), static_cast<uint32_t>(4 - 7 * 32));  // to the top of column 1
}

RECOMP_BOTH_BUILDS(VisnDequant);

}  // namespace
}  // namespace recomp::test
