// The unit screen's offers: the record an offer kind builds, its price and the setters' reports.
#include <gtest/gtest.h>

#include "text2/text2_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kFill = 0x476260;
constexpr uint32_t kStrtabCurrent = 0x4710d0, kStrtabSelect = 0x471090, kStrtabGet = 0x470fe0,
                   kDef67Set = 0x475680, kDef42Toggle = 0x4755d0, kMaxStrength = 0x475240, kSide = 0x43b2c0,
                   kFollowLink = 0x47a8c0;
constexpr uint32_t kCurrentTable = 0x514328, kDef42 = 0x517bb0, kDef67 = 0x51b2c0;
constexpr uint32_t kRecord = 0x2F000000, kPrice = 0x2F001000, kReport = 0x2F001004, kNames = 0x2F002000;

// The reports the setters make, one per call, in turn; past the list they report 0.
std::vector<int32_t>& planned_reports() {
    static std::vector<int32_t> r;
    return r;
}
size_t& next_report() {
    static size_t n;
    return n;
}

class Offers : public Text2Test {
protected:
    Offers() {
        planned_reports().clear();
        next_report() = 0;
        put_text(0x4fa524, "");
        put32(kCurrentTable, 1);
        stand_in<kStrtabCurrent>(0, [](CpuContext& c) { return read32(c, kCurrentTable); });
        stand_in<kStrtabSelect>(1, [](CpuContext& c) {
            write32(c, kCurrentTable, arg(c, 0));
            return 1u;
        });
        stand_in<kStrtabGet>(1, [](CpuContext& c) {
            uint32_t text = kNames + 64 * (arg(c, 0) - 140);
            return read8(c, text) != 0 ? text : 0u;
        });
        auto setter = [](CpuContext& c) {
            int32_t value = next_report() < planned_reports().size() ? planned_reports()[next_report()] : 0;
            ++next_report();
            write32(c, arg(c, 2), static_cast<uint32_t>(value));
            return 1u;
        };
        stand_in<kDef67Set>(3, [setter](CpuContext& c) {
            write8(c, arg(c, 0) + 63, static_cast<uint8_t>(arg(c, 1)));
            return setter(c);
        });
        stand_in<kDef42Toggle>(3, setter);
        stand_in<kMaxStrength>(1, [](CpuContext&) { return 0x10Bu; });
        stand_in<kSide>(0, [](CpuContext&) { return 0x1202u; });
        stand_in<kFollowLink>(1);
        for (uint32_t i = 0; i < 91; ++i) write8(ctx, kRecord + i, 0xAA);
        put_text(kNames, "Pikeman");
    }
    uint32_t fill(int32_t kind) {
        put32(kPrice, 0xdead);
        put32(kReport, 0xdead);
        return call_cdecl(kFill, {kRecord, u(kind), kPrice, kReport});
    }
    uint8_t byte(uint32_t offset) { return read8(ctx, kRecord + offset); }
};

TEST_F(Offers, TheFirstBodyPricesItsEntryAndItemsOverItsConstant) {
    write8(ctx, kDef67 + 67 * 2 + 62, 30);
    const std::pair<uint32_t, uint8_t> prices[] = {{8, 5}, {10, 10}, {14, 15}, {5, 20}};
    for (auto [item, price] : prices) write8(ctx, kDef42 + 42 * item + 32, price);
    EXPECT_EQ(fill(0), 1u);
    EXPECT_EQ(read32(ctx, kPrice), 250u);
    EXPECT_EQ(read_guest_cstr(ctx, kRecord), "Pikeman");
    std::vector<uint32_t> items;
    for (const Text2Call& c : calls_to(kDef42Toggle)) items.push_back(c.args[1]);
    EXPECT_EQ(items, (std::vector<uint32_t>{8, 10, 14, 5}));
    EXPECT_EQ(calls_to(kDef67Set)[0].args[1], 2u);
    EXPECT_EQ(byte(23), 120);
    EXPECT_EQ(byte(25), 10);
    EXPECT_EQ(byte(22), 0x0B);
    EXPECT_EQ(byte(69), 0x02);
    EXPECT_EQ(byte(63), 2);
    EXPECT_EQ(byte(76), 0);
    EXPECT_EQ(byte(54), 0xAA);  // not the offer's to touch
    EXPECT_TRUE(calls_to(kFollowLink).empty());
    EXPECT_EQ(read32(ctx, kCurrentTable), 1u);
}

TEST_F(Offers, WithNoPricesEveryBodyCostsItsConstant) {
    const uint32_t constants[23] = {170, 180, 250, 270, 0, 50, 80, 90, 60, 120, 140, 170,
                                    210, 450, 290, 160, 330, 320, 110, 160, 120, 120, 180};
    for (int32_t kind = 0; kind < 23; ++kind) {
        fill(kind);
        EXPECT_EQ(read32(ctx, kPrice), constants[kind]) << kind;
    }
    write8(ctx, kDef42 + 42 * 11 + 32, 1);
    fill(1);
    EXPECT_EQ(read32(ctx, kPrice), 181u);
    fill(0);
    EXPECT_EQ(read32(ctx, kPrice), 170u);
}

TEST_F(Offers, KindsOutsideTheTablesGiveTheBareRecordAtFifty) {
    for (int32_t kind : {45, -1, 200, 23}) {
        for (uint32_t i = 0; i < 91; ++i) write8(ctx, kRecord + i, 0xAA);
        EXPECT_EQ(fill(kind), 1u);
        EXPECT_EQ(read32(ctx, kPrice), 50u);
        EXPECT_EQ(read32(ctx, kReport), 0u);
        EXPECT_EQ(byte(24), 0);
        EXPECT_EQ(byte(0), 0);
        EXPECT_EQ(byte(22), 0xAA);
        EXPECT_EQ(byte(25), 0xAA);
    }
    EXPECT_TRUE(calls_to(kDef42Toggle).empty());
}

TEST_F(Offers, ByteTwentyFourTakesTheLargestReportAndTheFourthArgumentTheLast) {
    planned_reports() = {36, 24};
    fill(5);  // entry 2 and item 10: two setters
    EXPECT_EQ(byte(24), 36);
    EXPECT_EQ(read32(ctx, kReport), 24u);
    planned_reports() = {-5, -7};
    next_report() = 0;
    fill(5);
    EXPECT_EQ(byte(24), 0);
    planned_reports() = {300, 2};
    next_report() = 0;
    fill(5);
    EXPECT_EQ(byte(24), 44);
}

TEST_F(Offers, StringTablesAreRestoredAndLongNamesCut) {
    put32(kCurrentTable, 0xFFFFFFFFu);
    fill(0);
    EXPECT_EQ(read32(ctx, kCurrentTable), 3u);
    put_text(kNames, "A name far longer than twenty characters");
    for (uint32_t i = 21; i < 91; ++i) write8(ctx, kRecord + i, 0xAA);
    fill(0);
    EXPECT_EQ(read_guest_cstr(ctx, kRecord), "A name far longer th");
    write8(ctx, kNames, 0);  // text 140 not defined: the empty name stays
    fill(0);
    EXPECT_EQ(read_guest_cstr(ctx, kRecord), "");
}

TEST_F(Offers, ANullRecordIsRefusedAndEntriesFromTwentyFollowTheirLink) {
    put32(kPrice, 7);
    EXPECT_EQ(call_cdecl(kFill, {0, 0, kPrice, kReport}), 0u);
    EXPECT_EQ(read32(ctx, kPrice), 7u);
    EXPECT_EQ(read32(ctx, kCurrentTable), 1u);
    // A body whose setter leaves entry 25 in place: the common end follows the link.
    stand_in<kDef67Set>(3, [](CpuContext& c) {
        write8(c, arg(c, 0) + 63, 25);
        return 1u;
    });
    fill(5);
    ASSERT_EQ(calls_to(kFollowLink).size(), 1u);
    EXPECT_EQ(calls_to(kFollowLink)[0].args[0], kRecord);
}

TEST_F(Offers, ATargetThatIsNoBodyGoesOnThroughTheDispatcher) {
    stand_in<0x7E001000>(4, [](CpuContext&) { return 77u; });
    put32(0x477648, 0x7E001000);
    EXPECT_EQ(fill(0), 77u);
    ASSERT_EQ(calls_to(0x7E001000).size(), 1u);
    EXPECT_EQ(calls_to(0x7E001000)[0].args, (std::vector<uint32_t>{kRecord, 0, kPrice, kReport}));
}

}  // namespace
}  // namespace recomp::test
