// The double-byte glyph lookup over piece tables laid down from the runs of the code ranges.
#include <gtest/gtest.h>

#include "text/text_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kLookup = 0x4807c0, kIndex = 0x480870;
constexpr uint32_t kNonkanji = 0x4ce090, kKanji1 = 0x4d11b0, kKanji2 = 0x4e27a8;
constexpr uint32_t kOut = 0x2F000000;

class GlyphLookup : public TextTest {};

TEST_F(GlyphLookup, CodesGiveTheRecordsOfTheirTables) {
    struct Case {
        uint32_t code, address;
    };
    for (Case c : {Case{0x0041, 0x4cd490 + 12 * 0x41}, Case{0x00ff, 0x4cd490 + 12 * 0xff}, Case{0x8140, kNonkanji},
                   Case{0x84be, kNonkanji + 24 * 523}, Case{0x82a0, kNonkanji + 24 * 210}, Case{0x889f, kKanji1},
                   Case{0x8940, kKanji1 + 24 * 94}, Case{0x8980, kKanji1 + 24 * 157},
                   Case{0x9872, kKanji1 + 24 * 2964}, Case{0x989f, kKanji2}, Case{0xe040, kKanji2 + 24 * 1410},
                   Case{0xeaa4, kKanji2 + 24 * 3389}, Case{0x12348140, kNonkanji}}) {
        put32(kOut, 0xdeadbeef);
        EXPECT_EQ(call_cdecl(kLookup, {c.code, kOut}), 1u) << std::hex << c.code;
        EXPECT_EQ(read32(ctx, kOut), c.address) << std::hex << c.code;
    }
}

TEST_F(GlyphLookup, CodesOutsideTheRangesOrUnassignedGiveNothing) {
    // 0x81ad, 0x817f and 0x8461 lie inside a range but name no character; 0x8900 is a lead byte before a NUL.
    for (uint32_t code : {0x84bfu, 0x8800u, 0x9873u, 0x989eu, 0xa000u, 0xe03fu, 0xeaa5u, 0xffffu, 0x81adu, 0x817fu,
                          0x8461u, 0x8900u}) {
        put32(kOut, 0xdeadbeef);
        EXPECT_EQ(call_cdecl(kLookup, {code, kOut}), 0u) << std::hex << code;
        EXPECT_EQ(read32(ctx, kOut), 0xdeadbeefu) << std::hex << code;
    }
}

TEST_F(GlyphLookup, TheIndexOfUnassignedCodesIsMinusOne) {
    EXPECT_EQ(call_cdecl(kIndex, {0x82a0}), 210u);
    EXPECT_EQ(call_cdecl(kIndex, {0x81ad}), 0xFFFFFFFFu);
    EXPECT_EQ(call_cdecl(kIndex, {0x8200}), 0xFFFFFFFFu);
    EXPECT_EQ(call_cdecl(kIndex, {0x8050}), 0xFFFFFFFFu);
    EXPECT_EQ(call_cdecl(kIndex, {0x887f}), 0xFFFFFFFFu);
    EXPECT_EQ(call_cdecl(kIndex, {0x897f}), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace recomp::test
