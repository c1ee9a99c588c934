// The VISN code tables: reading lengths through the length code, building the lookup and node tables, and the
// fixed length code's start-up build.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cpu/kit.h"
#include "engine/video/visn_bits.h"
#include "visn/visn_fixture.h"

namespace recomp::test {
namespace {

using visn::BitWriter;
using visn::LengthSymbol;

class VisnHuffman : public VisnTest {
protected:
    VisnRegisters build_code(const ::engine::visn::CodeTables& code, const std::vector<uint8_t>& lengths,
                         uint32_t n = 0) {
        put_bytes(code.lengths, lengths.data(), lengths.size());
        VisnRegisters in;
        in.eax = n != 0 ? n : static_cast<uint32_t>(lengths.size());
        in.ebx = 8;
        in.ecx = code.lookup;
        in.edx = code.zero_branch;
        in.ebp = code.one_branch;
        in.esi = code.lengths;
        return run(at::build_huffman_lookup[build()], in);
    }

    // Reads a code table coded with these length-code symbols into the luma code's lengths.
    VisnRegisters read_table(uint32_t count, const std::vector<LengthSymbol>& symbols) {
        BitWriter w;
        visn::put_length_symbols(w, visn::canonical_codes(kTestLengthCode), count, symbols);
        VisnRegisters in = start_reader(w);
        in.edi = luma_code().lengths;
        return run(at::read_huffman_table[build()], in);
    }
};

TEST_P(VisnHuffman, ShortCodesFillTheLookupInCanonicalOrder) {
    // Lengths 2, 2, 1 give the codes 10, 11 and 0.
    VisnRegisters out = build_code(luma_code(), {2, 2, 1}, 3);
    EXPECT_EQ(out.eax, 0xFFFFFFFFu);
    EXPECT_EQ(ctx.zf, 0);
    std::vector<uint8_t> lookup = bytes_at(luma_code().lookup, 256);
    for (uint32_t i = 0; i < 256; ++i) {
        uint8_t expected = i < 128 ? 2 : i < 192 ? 0 : 1;
        ASSERT_EQ(lookup[i], expected) << "entry " << i;
    }
    EXPECT_EQ(read32(ctx, at::huffman_symbol_count[build()]), 3u);
    EXPECT_EQ(read32(ctx, at::huffman_lookup_table[build()]), luma_code().lookup);
    EXPECT_EQ(read32(ctx, at::huffman_zero_branch_base[build()]), luma_code().zero_branch - 3);
    EXPECT_EQ(read32(ctx, at::huffman_one_branch_base[build()]), luma_code().one_branch - 3);
    EXPECT_EQ(read32(ctx, at::huffman_lookup_bits[build()]), 8u);
}

TEST_P(VisnHuffman, LongCodesGoThroughNodes) {
    // Symbol 0 of length 1 (code 0), symbols 1..126 of length 8 (0x80..0xfd), one of 9 and one of 10 bits
    // under the prefix 0xfe.
    std::vector<uint8_t> lengths(129, 0);
    lengths[0] = 1;
    for (int s = 1; s <= 126; ++s) lengths[s] = 8;
    lengths[127] = 9;   // code 0x1fc: prefix 0xfe, last bit 0
    lengths[128] = 10;  // code 0x3fa: prefix 0xfe, bits 1, 0
    VisnRegisters out = build_code(luma_code(), lengths);
    ASSERT_EQ(out.eax, 0xFFFFFFFFu);
    auto code = luma_code();
    EXPECT_EQ(read8(ctx, code.lookup + 0), 0);
    EXPECT_EQ(read8(ctx, code.lookup + 0x7f), 0);
    EXPECT_EQ(read8(ctx, code.lookup + 0x80), 1);
    EXPECT_EQ(read8(ctx, code.lookup + 0xfd), 126);
    // Prefix 0xfe gets the first node (129); its zero branch holds symbol 127, its one branch the second node.
    EXPECT_EQ(read8(ctx, code.lookup + 0xfe), 129);
    EXPECT_EQ(read8(ctx, code.zero_branch + 0), 127);
    EXPECT_EQ(read8(ctx, code.one_branch + 0), 130);
    EXPECT_EQ(read8(ctx, code.zero_branch + 1), 128);
    EXPECT_EQ(read8(ctx, code.one_branch + 1), 0);
    EXPECT_EQ(read32(ctx, at::huffman_next_node[build()]), 131u);

    // The shared symbol decoder walks them: code 0x3fa then 0x1fc then 0 then 0x85.
    BitWriter w;
    w.put(0x3fa, 10);
    w.put(0x1fc, 9);
    w.put(0, 1);
    w.put(0x85, 8);
    VisnRegisters reader = start_reader(w);
    ctx.ebp = reader.ebp;
    ctx.ecx = reader.ecx;
    ctx.esi = reader.esi;
    auto bits = ::engine::visn::BitReader::load(ctx);
    std::vector<uint32_t> symbols;
    for (int i = 0; i < 4; ++i) symbols.push_back(::engine::visn::decode_symbol(ctx, bits, code, 129));
    EXPECT_EQ(symbols, (std::vector<uint32_t>{128, 127, 0, 6}));
}

// A code that takes more bits than were valid leaves the count negative (a 15-bit code read after 8 bits were
// made sure of leaves -7); the next refill shifts the word by the count modulo 32, as the processor does.
constexpr ::engine::visn::BitReader appended(uint32_t buffer, int8_t valid, uint32_t word) {
    ::engine::visn::BitReader bits{buffer, valid, 0, 0};
    bits.append(word);
    return bits;
}
static_assert(appended(0, -7, 0xABCD).buffer == 0xABCD0000u >> 25);
static_assert(appended(0, -7, 0xABCD).valid == 9);
static_assert(appended(0x80000000u, -32, 0xFFFF).buffer == 0xFFFF0000u);  // -32 counts as 0
static_assert(appended(0xF0000000u, 4, 0xFFFF).buffer == 0xFFFFF000u);

TEST_P(VisnHuffman, ARefillAfterTooManyBitsShiftsByTheCountModulo32) {
    // Nine symbols of 15 bits from a lookup whose every entry names one: the count goes 32, 17, 2, (refill) 18,
    // 3, ... (refill) 23, 8 and then to -7, below which the next refill appends the word shifted by 25.
    auto code = luma_code();
    for (uint32_t i = 0; i < 256; ++i) write8(ctx, code.lookup + i, 5);
    write8(ctx, code.lengths + 5, 15);
    std::vector<uint8_t> stream(64, 0);
    stream[2 * 8] = 0xCD;  // the ninth word, little-endian 0xABCD; the eighth was the last one loaded
    stream[2 * 8 + 1] = 0xAB;
    put_bytes(kStream, stream.data(), stream.size());
    ctx.ebp = 0;
    ctx.ecx = 32u << 8;
    ctx.esi = kStream + 4;
    auto bits = ::engine::visn::BitReader::load(ctx);
    for (int i = 0; i < 9; ++i) ASSERT_EQ(::engine::visn::decode_symbol(ctx, bits, code, 129), 5u) << i;
    ASSERT_EQ(bits.valid, -7);
    ASSERT_EQ(bits.next, kStream + 2 * 8);
    bits.ensure(ctx, 8);
    EXPECT_EQ(bits.buffer, 0xABCD0000u >> 25);
    EXPECT_EQ(bits.valid, 9);
    EXPECT_EQ(bits.next, kStream + 2 * 9);
}

TEST_P(VisnHuffman, ARebuiltCodeMakesItsLongCodesNodesAnew) {
    // Symbol 0 of 2 bits, then 9-bit codes whose prefixes start at lookup entry 64, below the part of the lookup
    // that a build clears: the second build of the same code must not take over the first build's nodes.
    std::vector<uint8_t> lengths(129, 0);
    lengths[0] = 2;
    for (int s = 1; s <= 100; ++s) lengths[s] = 9;
    auto code = luma_code();
    ASSERT_EQ(build_code(code, lengths).eax, 0xFFFFFFFFu);
    std::vector<uint8_t> first = bytes_at(code.lookup, 256 + 2 * 260);
    ASSERT_EQ(build_code(code, lengths).eax, 0xFFFFFFFFu);
    EXPECT_EQ(bytes_at(code.lookup, 256 + 2 * 260), first);
    EXPECT_EQ(read32(ctx, at::huffman_next_node[build()]), 129u + 50);

    // And a code that once had short codes there: the stale symbols are not taken for nodes either.
    std::vector<uint8_t> short_lengths(129, 0);
    for (int s = 0; s < 128; ++s) short_lengths[s] = 7;
    ASSERT_EQ(build_code(code, short_lengths).eax, 0xFFFFFFFFu);
    ASSERT_EQ(build_code(code, lengths).eax, 0xFFFFFFFFu);
    // The entries the code covers (0..113) and the node tables; what it leaves uncovered keeps older contents.
    EXPECT_EQ(bytes_at(code.lookup, 114), std::vector<uint8_t>(first.begin(), first.begin() + 114));
    EXPECT_EQ(bytes_at(code.zero_branch, 2 * 260), std::vector<uint8_t>(first.begin() + 256, first.end()));
}

TEST_P(VisnHuffman, ShortCodesLeaveTheNodeTablesClear) {
    auto code = luma_code();
    std::vector<uint8_t> ones(260, 0xEE);
    put_bytes(code.zero_branch, ones.data(), ones.size());
    put_bytes(code.one_branch, ones.data(), ones.size());
    std::vector<uint8_t> lengths(129, 0);
    for (int s = 0; s < 128; ++s) lengths[s] = 7;  // 128 codes of 7 bits: complete
    ASSERT_EQ(build_code(code, lengths).eax, 0xFFFFFFFFu);
    // Node slots 0..2n of both tables, counted from table - n: the zero-branch table's first 130 bytes, and from
    // the one-branch table's base (131 bytes into the zero-branch table) the one-branch table's first 130.
    std::vector<uint8_t> zero = bytes_at(code.zero_branch, 260);
    std::vector<uint8_t> one = bytes_at(code.one_branch, 260);
    for (uint32_t i = 0; i < 130; ++i) {
        ASSERT_EQ(zero[i], 0) << i;
        ASSERT_EQ(one[i], 0) << i;
    }
    // Between the two cleared stretches one byte keeps its contents.
    EXPECT_EQ(zero[130], 0xEE);
    for (uint32_t i = 131; i < 260; ++i) ASSERT_EQ(zero[i], 0) << i;
    EXPECT_EQ(one[130], 0xEE);
    EXPECT_EQ(read8(ctx, code.lookup + 255), 127);
}

TEST_P(VisnHuffman, RefusedCodesAnswerZeroWithTheZeroFlag) {
    struct Case {
        const char* what;
        std::vector<uint8_t> lengths;
    };
    std::vector<uint8_t> too_many_nodes(129, 0);
    for (int s = 0; s < 129; ++s) too_many_nodes[s] = 15;  // 129 chains of nodes: far past 255
    const Case cases[] = {
        {"a length of 16", {2, 2, 16, 1}},
        {"a negative length byte", {1, 0x80, 1}},
        {"more codes than their bits hold", {1, 1, 1}},
        {"more nodes than byte numbers", too_many_nodes},
    };
    for (const Case& c : cases) {
        ctx.zf = 0;
        VisnRegisters out = build_code(luma_code(), c.lengths);
        EXPECT_EQ(out.eax, 0u) << c.what;
        EXPECT_EQ(ctx.zf, 1) << c.what;
    }
}

TEST_P(VisnHuffman, KeepsItsCountsAndNextCodesBelowTheStack) {
    uint32_t esp = ctx.esp;
    build_code(luma_code(), {2, 2, 1}, 3);
    // The counts of lengths 1 and 2, 64 bytes on the next codes of length 1 and 2 after their use.
    uint32_t counts = esp - 4 - 192;  // the routine's esp is the caller's less the return address
    EXPECT_EQ(read32(ctx, counts + 4), 1u);
    EXPECT_EQ(read32(ctx, counts + 8), 2u);
    EXPECT_EQ(read32(ctx, counts + 64 + 4), 1u);
    EXPECT_EQ(read32(ctx, counts + 64 + 8), 4u);
}

TEST_P(VisnHuffman, InitDefaultHuffmanBuildsTheLengthCodeAndKeepsTheRegisters) {
    put_bytes(at::visn_length_code_default[build()], kTestLengthCode.data(), kTestLengthCode.size());
    VisnRegisters in{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    VisnRegisters out = run(at::init_default_huffman[build()], in);
    EXPECT_EQ(out.eax, in.eax);
    EXPECT_EQ(out.ebx, in.ebx);
    EXPECT_EQ(out.ecx, in.ecx);
    EXPECT_EQ(out.edx, in.edx);
    EXPECT_EQ(out.esi, in.esi);
    EXPECT_EQ(out.edi, in.edi);
    EXPECT_EQ(out.ebp, in.ebp);
    EXPECT_EQ(bytes_at(length_code().lengths, 17), kTestLengthCode);
    // Symbol 0 has the 2-bit code 00: lookup entries 0..63.
    EXPECT_EQ(read8(ctx, length_code().lookup + 0), 0);
    EXPECT_EQ(read8(ctx, length_code().lookup + 63), 0);
    auto codes = visn::canonical_codes(kTestLengthCode);
    for (uint32_t s = 0; s < 17; ++s) {
        uint32_t first = codes[s].bits << (8 - codes[s].length);
        EXPECT_EQ(read8(ctx, length_code().lookup + first), s) << "symbol " << s;
    }
}

TEST_P(VisnHuffman, ReadsLengthsThroughTheLengthCode) {
    put_length_code();
    struct Case {
        const char* what;
        uint32_t count;
        std::vector<LengthSymbol> symbols;
        std::vector<uint8_t> lengths;
    };
    const Case cases[] = {
        {"a delta wraps", 2, {{14}, {3}}, {14, 1}},
        {"a run keeps the previous length", 4, {{5}, {16, 2}, {0}}, {5, 0, 0, 5}},
        {"plain deltas", 3, {{2}, {0}, {15}}, {2, 2, 1}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> marks(132, 0xAA);
        put_bytes(luma_code().lengths, marks.data(), marks.size());
        VisnRegisters out = read_table(c.count, c.symbols);
        EXPECT_EQ(out.eax, c.count) << c.what;
        EXPECT_EQ(out.edi, luma_code().lengths + c.lengths.size()) << c.what;
        EXPECT_EQ(bytes_at(luma_code().lengths, c.lengths.size()), c.lengths) << c.what;
        EXPECT_EQ(read8(ctx, luma_code().lengths + static_cast<uint32_t>(c.lengths.size())), 0xAA) << c.what;
    }
}

TEST_P(VisnHuffman, FourFullRunsAndFiveLiteralsReadExactly129Lengths) {
    put_length_code();
    BitWriter w;
    visn::put_length_symbols(w, visn::canonical_codes(kTestLengthCode), 129,
                             {{16, 31}, {16, 31}, {16, 31}, {16, 31}, {3}, {1}, {0}, {12}, {2}});
    size_t table_bits = w.bit_count();
    w.put(0x5A5A, 16);  // what follows the table stays unread
    VisnRegisters in = start_reader(w);
    in.edi = luma_code().lengths;
    VisnRegisters out = run(at::read_huffman_table[build()], in);
    EXPECT_EQ(out.eax, 129u);
    EXPECT_EQ(out.edi, luma_code().lengths + 129);
    std::vector<uint8_t> expected(124, 0);
    for (uint8_t l : {3, 4, 4, 0, 2}) expected.push_back(l);
    EXPECT_EQ(bytes_at(luma_code().lengths, 129), expected);
    EXPECT_EQ(consumed_bits(out), table_bits);
}

TEST_P(VisnHuffman, EncodedTablesReadBackAndBuildTheirCodes) {
    put_length_code();
    // Codes of 2 to 12 bits, most of 8, with gaps of two symbols without code between every fourth symbol.
    std::vector<uint8_t> coded;
    for (int l = 2; l <= 7; ++l) coded.push_back(static_cast<uint8_t>(l));
    coded.insert(coded.end(), 62, 8);
    for (int l : {9, 10, 11, 12, 12}) coded.push_back(static_cast<uint8_t>(l));
    std::vector<uint8_t> shuffled(129, 0);
    size_t pos = 0;
    for (size_t i = 0; i < coded.size(); ++i) {
        shuffled[pos] = coded[i];
        pos += i % 4 == 3 ? 3 : 1;
    }
    BitWriter w;
    visn::put_code_table(w, visn::canonical_codes(kTestLengthCode), shuffled);
    auto codes = visn::canonical_codes(shuffled);
    std::vector<uint32_t> message;
    for (uint32_t i = 0; i < 129; ++i)
        if (shuffled[i] != 0) message.push_back(i);
    for (uint32_t sym : message) w.put(codes[sym].bits, codes[sym].length);

    VisnRegisters in = start_reader(w);
    in.edi = chroma_code().lengths;
    VisnRegisters out = run(at::read_huffman_table[build()], in);
    ASSERT_EQ(out.eax, 129u);
    EXPECT_EQ(bytes_at(chroma_code().lengths, 129), shuffled);
    VisnRegisters built = build_code(chroma_code(), shuffled);
    ASSERT_EQ(built.eax, 0xFFFFFFFFu);

    ctx.ebp = out.ebp;
    ctx.ecx = out.ecx;
    ctx.esi = out.esi;
    auto bits = ::engine::visn::BitReader::load(ctx);
    std::vector<uint32_t> decoded;
    for (size_t i = 0; i < message.size(); ++i)
        decoded.push_back(::engine::visn::decode_symbol(ctx, bits, chroma_code(), 129));
    EXPECT_EQ(decoded, message);
}

TEST_P(VisnHuffman, BadTablesAreAbandonedWithACountOf0) {
    put_length_code();
    struct Case {
        const char* what;
        uint32_t count;
        std::vector<LengthSymbol> symbols;
        size_t written;
    };
    std::vector<LengthSymbol> long_table(5, LengthSymbol{16, 31});  // 155 lengths for a count of 0 (mod 256)
    std::vector<LengthSymbol> long_literals(140, LengthSymbol{1});
    const Case cases[] = {
        {"a run of 0", 129, {{3}, {16, 0}}, 1},
        {"runs past the table's room", 256, long_table, 124},
        {"literals past the table's room", 140, long_literals, 132},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> marks(140, 0xAA);
        put_bytes(luma_code().lengths, marks.data(), marks.size());
        VisnRegisters out = read_table(c.count, c.symbols);
        EXPECT_EQ(out.eax, 0u) << c.what;
        EXPECT_EQ(out.edi, luma_code().lengths + c.written) << c.what;
        EXPECT_EQ(read8(ctx, luma_code().lengths + 132), 0xAA) << c.what << ": nothing past the room";
    }
}

RECOMP_BOTH_BUILDS(VisnHuffman);

}  // namespace
}  // namespace recomp::test
