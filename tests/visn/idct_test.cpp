// The VISN inverse transform.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "cpu/kit.h"
#include "visn/visn_fixture.h"

namespace recomp::test {
namespace {

using Block = std::array<int32_t, 64>;

class VisnIdct : public VisnTest {
protected:
    uint32_t slot(uint32_t k) const { return at::visn_coefficients[build()] + 0x100 * k; }
    uint32_t samples(uint32_t k) const { return at::visn_samples[build()] + 0x100 * k; }

    void put_block(uint32_t address, const Block& b) {
        for (uint32_t i = 0; i < 64; ++i) put32(address + 4 * i, static_cast<uint32_t>(b[i]));
    }
    Block block_at(uint32_t address) const {
        Block b{};
        for (uint32_t i = 0; i < 64; ++i) b[i] = read_i32(ctx, address + 4 * i);
        return b;
    }
    Block transform(uint32_t k, const Block& coefficients) {
        put_block(slot(k), coefficients);
        VisnRegisters in;
        in.esi = slot(k);
        run(at::idct_8x8_aan[build()], in);
        return block_at(samples(k));
    }
};

TEST_P(VisnIdct, ADcOnlyBlockGivesItsDcShiftedBy3Everywhere) {
    for (int32_t dc : {1024, -1, 0, 7, -2048, 2047}) {
        Block in{};
        in[0] = dc;
        Block out = transform(2, in);
        for (int32_t v : out) ASSERT_EQ(v, dc >> 3) << "dc " << dc;
    }
}

TEST_P(VisnIdct, ProductsRoundTowardMinusInfinity) {
    // Coefficient (row 0, column 5) = 1: pass 1 copies it down column 5, and every row then has x5 = 1, where
    // M(1, -669) = -3 and M(-1, 362) = -2.
    Block in{};
    in[5] = 1;
    Block out = transform(0, in);
    const std::array<int32_t, 8> row = {0, -1, 0, 0, 0, -1, 0, -1};
    for (uint32_t r = 0; r < 8; ++r)
        for (uint32_t c = 0; c < 8; ++c) ASSERT_EQ(out[8 * r + c], row[c]) << "row " << r << " column " << c;
}

TEST_P(VisnIdct, AColumnWithAcEnergyRunsTheButterfly) {
    // (row 1, column 0) = 256: column 0 through the butterfly with x1 = 256; rows then see only x0 = that value.
    // Column 0 after pass 1: tmp7 = 256, t11 = 362, z5 = 473, t10 = 277 - 473 = -196, t12 = 473,
    // tmp6 = 217, tmp5 = 145, tmp4 = -51: y = 256, 217, 145, 51, -51, -145, -217, -256.
    Block in{};
    in[8] = 256;
    Block out = transform(1, in);
    const std::array<int32_t, 8> column = {256, 217, 145, 51, -51, -145, -217, -256};
    for (uint32_t r = 0; r < 8; ++r)
        for (uint32_t c = 0; c < 8; ++c) ASSERT_EQ(out[8 * r + c], column[r] >> 3) << "row " << r << " column " << c;
}

TEST_P(VisnIdct, LeavesTheCoefficientsAndNotesItsLastRow) {
    Block in{};
    for (uint32_t i = 0; i < 64; ++i) in[i] = static_cast<int32_t>(i * 37 % 101) - 50;
    transform(3, in);
    EXPECT_EQ(block_at(slot(3)), in);
    EXPECT_EQ(read32(ctx, at::idct_loop_end[build()]), samples(3) + 256);
}

TEST_P(VisnIdct, BothBuildsAgreeOnAFullBlock) {
    Block in{};
    for (uint32_t i = 0; i < 64; ++i) in[i] = static_cast<int32_t>((i * 7919) % 4001) - 2000;
    Block out = transform(4, in);
    // The same block through the other build's routine and slots.
    EngineBuild other = build() == EngineBuild::software ? EngineBuild::glide : EngineBuild::software;
    uint32_t other_slot = at::visn_coefficients[other] + 0x400;
    put_block(other_slot, in);
    VisnRegisters r;
    r.esi = other_slot;
    run(at::idct_8x8_aan[other], r);
    EXPECT_EQ(block_at(at::visn_samples[other] + 0x400), out);
}

RECOMP_BOTH_BUILDS(VisnIdct);

}  // namespace
}  // namespace recomp::test
