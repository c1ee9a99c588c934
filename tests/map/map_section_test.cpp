// The map section of the mission file: the cells byte for byte, the table E slots cleared after a read.
#include <gtest/gtest.h>

#include "support/map_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kMapWrite = 0x430fb0, kMapRead = 0x431000, kClearSlots = 0x4310b0;
constexpr uint32_t kFile = 0x99;

class MapSection : public MapTest {};

// The cells go to the file as one raw block of 23 * 1600 bytes. Bytes 15, 17 and 20 hold slots,
// which the read sets to 0xff in place of the saved values.
TEST_F(MapSection, RoundTripRestoresEveryByteButTheModelSlots) {
    make_map(40, 40);
    // The pattern changes with both byte and cell, so shifted data would show up. Byte 15 of the
    // first cell is written as 105 and must come back as 0xff.
    for (uint32_t i = 0; i < 23 * 1600; ++i) write8(ctx, kMapBlock + i, static_cast<uint8_t>(i * 7 + i / 23));
    std::vector<uint8_t> written = get_bytes(kMapBlock, 23 * 1600);
    EXPECT_EQ(call_cdecl(kMapWrite, {kFile}), 1u);
    ASSERT_EQ(map_log().file.size(), 36800u);
    EXPECT_EQ(map_log().file, written);
    EXPECT_EQ(calls_to(0x438bf0), (std::vector<std::vector<uint32_t>>{{kFile, kMapBlock, 36800}}));

    // Clears the block so that the written values can come back only through the read.
    for (uint32_t i = 0; i < 23 * 1600; ++i) write8(ctx, kMapBlock + i, 0);
    EXPECT_EQ(call_cdecl(kMapRead, {kFile}), 1u);
    std::vector<uint8_t> read = get_bytes(kMapBlock, 23 * 1600);
    for (uint32_t i = 0; i < read.size(); ++i) {
        uint32_t offset = i % 23;
        if (offset == 15 || offset == 17 || offset == 20) EXPECT_EQ(read[i], 0xff) << "byte " << i;
        else EXPECT_EQ(read[i], written[i]) << "byte " << i;
    }
}

TEST_F(MapSection, ACellModelLinkKeepsItsStateAndKindButNotItsSlot) {
    make_map(3, 2);
    set_byte(2, 1, 16, 3);
    set_byte(2, 1, 14, 2);
    set_byte(2, 1, 15, 7);
    ASSERT_EQ(call_cdecl(kMapWrite, {kFile}), 1u);
    ASSERT_EQ(call_cdecl(kMapRead, {kFile}), 1u);
    EXPECT_EQ(byte(2, 1, 16), 3);
    EXPECT_EQ(byte(2, 1, 14), 2);
    EXPECT_EQ(byte(2, 1, 15), 0xff);
}

// With no cells, both directions still call the file functions once, with a length of 0, and
// succeed.
TEST_F(MapSection, AnEmptyMapMovesNothing) {
    make_map(0, 40);
    EXPECT_EQ(call_cdecl(kMapWrite, {kFile}), 1u);
    EXPECT_EQ(call_cdecl(kMapRead, {kFile}), 1u);
    EXPECT_TRUE(map_log().file.empty());
    EXPECT_EQ(calls_to(0x438bf0).at(0)[2], 0u);
    EXPECT_EQ(calls_to(0x438bd0).at(0)[2], 0u);
}

TEST_F(MapSection, FailuresAreReportedAndGiveZero) {
    make_map(4, 4);
    map_log().fail_file = true;
    EXPECT_EQ(call_cdecl(kMapWrite, {kFile}), 0u);
    EXPECT_EQ(call_cdecl(kMapRead, {kFile}), 0u);
    std::vector<uint32_t> lines;
    for (const auto& args : calls_to(kDebugReportFn)) lines.push_back(args[2]);
    EXPECT_EQ(lines, (std::vector<uint32_t>{3795, 3836}));

    // Resets the log, which also lifts the file failure. The read creates the map first, so a
    // refused block ends it before the file is touched.
    map_log() = {};
    map_log().refuse_block = true;
    EXPECT_EQ(call_cdecl(kMapRead, {kFile}), 0u);
    EXPECT_TRUE(calls_to(0x438bd0).empty());
    EXPECT_EQ(calls_to(kDebugReportFn).back()[2], 3826u);
}

// The map size comes from the header fields. 50 by 50 cells need 57500 bytes, more than the 40572
// of the block.
TEST_F(MapSection, AHeaderPastTheBlockIsRefusedBeforeAnythingIsRead) {
    make_map(4, 4);
    put32(0x4fd227, 50);
    put32(0x4fd22b, 50);
    map_log().file.assign(50 * 50 * 23, 0xab);
    // The first byte after the block, which even a slight overrun would change.
    write8(ctx, kMapBlock + 40572, 0xcd);
    EXPECT_EQ(call_cdecl(kMapRead, {kFile}), 0u);
    EXPECT_TRUE(calls_to(0x438bd0).empty());
    EXPECT_EQ(read8(ctx, kMapBlock + 40572), 0xcd) << "nothing past the block";
}

// The file holds 69 bytes, three cells out of sixteen. The third cell has the file's bytes and the
// fourth keeps its new state, and the result gives no hint of the shortfall.
TEST_F(MapSection, AShortReadCountsAsSuccess) {
    make_map(4, 4);
    map_log().file.assign(23 * 3, 0x11);
    EXPECT_EQ(call_cdecl(kMapRead, {kFile}), 1u);
    EXPECT_EQ(byte(2, 0, 12), 0x11);
    EXPECT_EQ(byte(3, 0, 0), 1) << "what map_fill wrote stays past the short read";
}

// The state and kind bytes of both links have to survive, as a loaded map still needs them when
// its slots are gone.
TEST_F(MapSection, ClearModelSlotsTouchesOnlyTheThreeSlots) {
    make_map(2, 2);
    std::vector<uint8_t> before = get_bytes(kMapBlock, 23 * 4);
    call_cdecl(kClearSlots, {});
    std::vector<uint8_t> after = get_bytes(kMapBlock, 23 * 4);
    for (uint32_t i = 0; i < after.size(); ++i) {
        uint32_t offset = i % 23;
        EXPECT_EQ(after[i], offset == 15 || offset == 17 || offset == 20 ? 0xff : before[i]);
    }
}

}  // namespace
}  // namespace recomp::test
