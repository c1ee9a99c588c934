// The VISN block decoders.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "cpu/kit.h"
#include "visn/visn_fixture.h"

namespace recomp::test {
namespace {

using visn::BitWriter;
using visn::Coefficient;
using Block = std::array<int32_t, 64>;

// The test's coefficient code: the zero level in 1 bit, the escapes in 6, every other level in 9 (through nodes).
std::vector<uint8_t> coefficient_lengths() {
    // Symbols 0 to 116 stand for the levels -58 to 58, which puts level 0 at symbol 58. Symbols
    // 117 to 128 are the escapes.
    std::vector<uint8_t> lengths(129, 9);
    lengths[58] = 1;
    for (uint32_t s = 117; s <= 128; ++s) lengths[s] = 6;
    return lengths;
}
// The chroma code differs: the escapes in 7 bits, level 0 in 2.
std::vector<uint8_t> chroma_lengths() {
    // Since the lengths differ from the luma code, a chroma block read with the luma code would
    // not give the expected levels and bit count.
    std::vector<uint8_t> lengths = coefficient_lengths();
    lengths[58] = 2;
    for (uint32_t s = 117; s <= 128; ++s) lengths[s] = 7;
    return lengths;
}

// Runs the guest's block decoders on streams written by the test. The constructor builds both
// codes and sets every multiplier to one, so a level comes back unchanged unless a test writes
// another multiplier first.
class VisnBlocks : public VisnTest {
protected:
    VisnBlocks() {
        put_decoder_data();
        for (uint32_t table : {luma_table(), chroma_table()}) {
            VisnRegisters in;
            in.edi = table;
            run(at::video_init_table_a[build()], in);
            // Multipliers have 14 fraction bits, so 1 << 14 is a factor of one. Entries are 8
            // bytes apart and only the first four bytes are replaced; the rest stays as the init
            // routine left it.
            for (uint32_t k = 0; k < 64; ++k) put32(table + 8 * k, 1u << 14);
        }
        build_code(luma_code(), coefficient_lengths());
        build_code(chroma_code(), chroma_lengths());
    }

    uint32_t luma_table() const { return at::visn_luma_dequant[build()]; }
    uint32_t chroma_table() const { return at::visn_chroma_dequant[build()]; }
    // A slot holds 64 coefficients of four bytes each, hence 0x100 bytes.
    uint32_t slot(uint32_t k) const { return at::visn_coefficients[build()] + 0x100 * k; }

    void build_code(const ::engine::visn::CodeTables& code, const std::vector<uint8_t>& lengths) {
        put_bytes(code.lengths, lengths.data(), lengths.size());
        VisnRegisters in{129, 8, code.lookup, code.zero_branch, code.lengths, 0, code.one_branch};
        // ASSERT_EQ needs a function that returns void, so it could not stand in the constructor
        // itself. A fatal failure during construction keeps googletest from running the test body.
        ASSERT_EQ(run(at::build_huffman_lookup[build()], in).eax, 0xFFFFFFFFu);
    }

    // Decodes one luma block (or chroma with `chroma`) into slot k from the reader `in`; answers the registers.
    VisnRegisters decode(VisnRegisters in, uint32_t k, uint32_t previous_end, bool chroma = false) {
        in.edi = slot(k);
        // The decoder takes the table end reached by the block that last filled this slot, and
        // uses it to clear what that block left beyond the new one. Passing the table's start
        // means that nothing is left to clear.
        in.eax = previous_end;
        return run(chroma ? at::huffman_decode_block_b[build()] : at::huffman_decode_block_a[build()], in);
    }
    // Each call starts a new stream and claims an empty slot 2. After repeated calls, only the DC
    // and the coefficients coded by the latest block may be relied on.
    VisnRegisters decode_one(const std::vector<Coefficient>& coefficients, uint32_t dc_field = 2048) {
        BitWriter w;
        visn::put_block(w, visn::canonical_codes(coefficient_lengths()), dc_field, coefficients);
        return decode(start_reader(w), 2, luma_table());
    }

    Block block(uint32_t k) const {
        Block b{};
        for (uint32_t i = 0; i < 64; ++i) b[i] = read_i32(ctx, slot(k) + 4 * i);
        return b;
    }
    // The natural position of coded coefficient k.
    static uint32_t at_coded(uint32_t k) { return test_zigzag(k); }
};

TEST_P(VisnBlocks, TheDcFieldIsStoredLessItsBias) {
    // The bias is 2048, so the field's ends 0 and 4095 give -2048 and 2047.
    const std::pair<uint32_t, int32_t> cases[] = {{2048, 0}, {0, -2048}, {4095, 2047}, {2049, 1}};
    for (auto [field, dc] : cases) {
        VisnRegisters out = decode_one({}, field);
        EXPECT_EQ(block(2)[0], dc) << field;
        EXPECT_EQ(out.eax, luma_table() + 8) << field;
        EXPECT_EQ(read32(ctx, at::visn_luma_end[build()]), luma_table() + 8);
        // 18 bits is the fixed cost of a block. The other tests add their coefficient bits to it,
        // for chroma too.
        EXPECT_EQ(consumed_bits(out), 18u);
    }
}

TEST_P(VisnBlocks, SymbolsGiveLevelsAndEscapesReadTheirBits) {
    struct Case {
        Coefficient coefficient;
        int32_t level;
        uint32_t bits;
    };
    // An escape s is followed by s - 116 bits holding a signed level. Symbol 122 reads 6 bits,
    // where 0x20 has the sign bit set and gives -32, at a cost of 6 + 6 = 12 bits. Symbol 128
    // reads 12 bits and so spans -2048 to 2047.
    const Case cases[] = {
        {{0}, -58, 9},        {{58}, 0, 1},          {{116}, 58, 9},        {{57}, -1, 9},
        {{117, 1}, -1, 7},    {{117, 0}, 0, 7},      {{128, 0x800}, -2048, 18}, {{128, 0x7ff}, 2047, 18},
        {{122, 0x20}, -32, 12}, {{122, 0x1f}, 31, 12},
    };
    for (const Case& c : cases) {
        VisnRegisters out = decode_one({c.coefficient});
        EXPECT_EQ(block(2)[at_coded(1)], c.level) << c.coefficient.symbol;
        EXPECT_EQ(consumed_bits(out), 18u + c.bits) << c.coefficient.symbol;
        // The end lies two entries on, one for the DC and one for the single coefficient.
        EXPECT_EQ(out.eax, luma_table() + 16);
    }
}

TEST_P(VisnBlocks, LevelsAreDequantisedWithFlooring) {
    put32(luma_table() + 8 * 1, 0x6000);  // x 1.5
    put32(luma_table() + 8 * 2, 0x6000);
    put32(luma_table() + 8 * 3, 0x6000);
    put32(luma_table() + 8 * 4, 0x6000);
    // Symbols 61 and 55 are the levels 3 and -3. -100 lies outside -58 to 58 and so needs an
    // escape. The -4.5 separates the roundings: flooring gives -5, truncation would give -4.
    decode_one({{61}, {55}, visn::level_coefficient(-100), {58}});
    Block b = block(2);
    EXPECT_EQ(b[at_coded(1)], 4);     // 3 x 1.5 = 4.5
    EXPECT_EQ(b[at_coded(2)], -5);    // -3 x 1.5 = -4.5
    EXPECT_EQ(b[at_coded(3)], -150);  // escapes are always multiplied
    EXPECT_EQ(b[at_coded(4)], 0);
}

TEST_P(VisnBlocks, AShorterBlockClearsWhatTheLongerOneLeft) {
    std::vector<Coefficient> forty(40, Coefficient{59});  // level 1
    VisnRegisters first = decode_one(forty, 2048 + 7);
    EXPECT_EQ(first.eax, luma_table() + 8 * 41);
    std::vector<Coefficient> ten(10, Coefficient{60});  // level 2
    BitWriter w;
    visn::put_block(w, visn::canonical_codes(coefficient_lengths()), 2048 + 9, ten);
    // The first block ended after 41 entries and this one ends after 11. Handing over first.eax
    // lets the decoder clear coded positions 11 to 40, which would otherwise still hold 1.
    VisnRegisters second = decode(start_reader(w), 2, first.eax);
    EXPECT_EQ(second.eax, luma_table() + 8 * 11);
    Block b = block(2);
    EXPECT_EQ(b[0], 9);
    for (uint32_t k = 1; k < 64; ++k) ASSERT_EQ(b[at_coded(k)], k <= 10 ? 2 : 0) << "coded " << k;
}

TEST_P(VisnBlocks, AFullBlockCodesEveryCoefficient) {
    std::vector<Coefficient> all;
    for (uint32_t k = 1; k < 64; ++k) all.push_back(visn::level_coefficient(static_cast<int32_t>(k) - 30));
    VisnRegisters out = decode_one(all);
    EXPECT_EQ(out.eax, luma_table() + 512);
    Block b = block(2);
    for (uint32_t k = 1; k < 64; ++k) ASSERT_EQ(b[at_coded(k)], static_cast<int32_t>(k) - 30) << k;
}

TEST_P(VisnBlocks, TheChromaDecoderUsesTheChromaCodeAndTable) {
    // Only the chroma entry for coded position 1 doubles its level. Symbol 61 is level 3, so 6
    // shows that this table was used; the luma table would leave 3.
    put32(chroma_table() + 8, 2u << 14);
    BitWriter w;
    visn::put_block(w, visn::canonical_codes(chroma_lengths()), 2048, {{61}, visn::level_coefficient(300)});
    VisnRegisters out = decode(start_reader(w), 0, chroma_table(), true);
    EXPECT_EQ(out.eax, chroma_table() + 24);
    EXPECT_EQ(read32(ctx, at::visn_chroma_end[build()]), chroma_table() + 24);
    EXPECT_EQ(read_i32(ctx, slot(0) + 4 * at_coded(1)), 6);
    EXPECT_EQ(read_i32(ctx, slot(0) + 4 * at_coded(2)), 300);
    // Symbol 61 takes 9 bits and the escape 7. Level 300 then needs 10 signed bits, since 9 reach
    // only 255.
    EXPECT_EQ(consumed_bits(out), 18u + 9 + 7 + 10);
}

TEST_P(VisnBlocks, EncodedBlocksDecodeAsThePlainReference) {
    std::mt19937 random(39);
    std::uniform_int_distribution<int32_t> count(0, 63), dc(0, 4095), small(-70, 70), wide(-2048, 2047);
    std::uniform_int_distribution<int32_t> multiplier(1, 0x40000);
    for (uint32_t k = 0; k < 64; ++k) put32(luma_table() + 8 * k, static_cast<uint32_t>(multiplier(random)));

    // Twenty blocks in one stream into one slot; the reference keeps its own natural-order block.
    BitWriter w;
    std::vector<Block> expected;
    Block reference{};
    for (int i = 0; i < 20; ++i) {
        int32_t n = count(random);
        uint32_t field = static_cast<uint32_t>(dc(random));
        std::vector<Coefficient> coded;
        reference.fill(0);
        // The DC is only freed of its bias. Entry 0 of the table has a random multiplier too, and
        // it must not affect the result.
        reference[0] = static_cast<int32_t>(field) - 2048;
        for (int32_t k = 1; k <= n; ++k) {
            // Every fifth level comes from the whole 12-bit range. The small ones run just past 58
            // on both sides, so direct symbols and escapes mix within a block.
            int32_t level = (k % 5 == 0) ? wide(random) : small(random);
            coded.push_back(visn::level_coefficient(level));
            // The multiplier is looked up by coded position k, while the result is stored at the
            // natural position from the zigzag.
            int32_t m = read_i32(ctx, luma_table() + 8 * static_cast<uint32_t>(k));
            // The largest magnitude is 2048 x 0x40000 = 2^29, so the cut to 32 bits loses nothing.
            // The shift by 14 then floors negative products.
            int64_t value = (static_cast<int64_t>(level) * m);
            reference[test_zigzag(static_cast<uint32_t>(k))] =
                level == 0 ? 0 : static_cast<int32_t>(static_cast<int32_t>(static_cast<uint32_t>(value)) >> 14);
        }
        visn::put_block(w, visn::canonical_codes(coefficient_lengths()), field, coded);
        expected.push_back(reference);
    }
    VisnRegisters reader = start_reader(w);
    uint32_t previous_end = luma_table();
    for (size_t i = 0; i < expected.size(); ++i) {
        VisnRegisters out = decode(reader, 2, previous_end);
        ASSERT_EQ(block(2), expected[i]) << "block " << i;
        previous_end = out.eax;
        // ebp, ecx and esi carry the bit reader from one block to the next. decode sets eax and
        // edi afresh for each call.
        reader.ebp = out.ebp;
        reader.ecx = out.ecx;
        reader.esi = out.esi;
    }
    // The total would reveal a decoder that reads too many or too few bits at the end of the last
    // block, where no later block would go wrong.
    EXPECT_EQ(consumed_bits(reader), w.bit_count());
}

RECOMP_BOTH_BUILDS(VisnBlocks);

}  // namespace
}  // namespace recomp::test
