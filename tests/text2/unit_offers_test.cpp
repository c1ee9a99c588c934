// The unit screen's offers: the record an offer kind builds, its price and the setters' reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/registration.h"
#include "text2/text2_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kFill = 0x476260;
constexpr uint32_t kStrtabCurrent = 0x4710d0, kStrtabSelect = 0x471090, kStrtabGet = 0x470fe0,
                   kDef67Set = 0x475680, kDef42Toggle = 0x4755d0, kMaxStrength = 0x475240, kSide = 0x43b2c0,
                   kFollowLink = 0x47a8c0;
constexpr uint32_t kCurrentTable = 0x514328, kDef42 = 0x517bb0, kDef67 = 0x51b2c0;
// The record, the two output words and the names lie apart in guest memory. Names are 64 bytes
// each, starting with string 140.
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

// Runs the offer routine over doubles of its neighbours: string tables kept in one guest word,
// setters that report planned numbers, and fixed answers for strength and side.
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
            // An empty name slot answers 0, as for a string that isn't defined; a test can remove
            // a name by clearing its first byte.
            return read8(c, text) != 0 ? text : 0u;
        });
        // Shared by both setters, so one list of planned reports runs through the entry and the
        // items in the order of the calls. The report goes out through the third argument.
        auto setter = [](CpuContext& c) {
            int32_t value = next_report() < planned_reports().size() ? planned_reports()[next_report()] : 0;
            ++next_report();
            write32(c, arg(c, 2), static_cast<uint32_t>(value));
            return 1u;
        };
        stand_in<kDef67Set>(3, [setter](CpuContext& c) {
            // The entry number must really reach byte +63, because the end of the routine reads it
            // there to decide whether to follow a link.
            write8(c, arg(c, 0) + 63, static_cast<uint8_t>(arg(c, 1)));
            return setter(c);
        });
        stand_in<kDef42Toggle>(3, setter);
        // This answer and the side below are wider than a byte, which shows that only the low byte
        // is stored: 0x0B at +22 and 0x02 at +69.
        stand_in<kMaxStrength>(1, [](CpuContext&) { return 0x10Bu; });
        stand_in<kSide>(0, [](CpuContext&) { return 0x1202u; });
        stand_in<kFollowLink>(1);
        // Fills the whole record with 0xAA so that a byte the offer leaves alone can be told from
        // one it sets to 0.
        for (uint32_t i = 0; i < 91; ++i) write8(ctx, kRecord + i, 0xAA);
        put_text(kNames, "Pikeman");
    }
    uint32_t fill(int32_t kind) {
        // Both outputs start with a value that no offer gives, so an output that isn't written is
        // noticed.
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
    // The constant 170, the entry's 30 and the items' 5 + 10 + 15 + 20 make 250.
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
    // Item 11 belongs to kind 1 but not to kind 0, so raising its price by 1 moves 180 to 181 and
    // leaves 170 as it is.
    write8(ctx, kDef42 + 42 * 11 + 32, 1);
    fill(1);
    EXPECT_EQ(read32(ctx, kPrice), 181u);
    fill(0);
    EXPECT_EQ(read32(ctx, kPrice), 170u);
}

// Every body: its name, its entry, its items in order, experience, byte +25 and price, which is the body's constant
// and the prices of exactly its entry and its items as the tables hold them. The kinds pick the bodies through the
// game's index table, laid here in reverse.
TEST_F(Offers, EveryBodyInstallsItsEntryAndItemsAndPricesThem) {
    struct Body {
        uint32_t address, name, entry;
        std::vector<uint32_t> items;
        uint8_t experience, byte25;
        uint32_t constant;
    } bodies[23] = {
        {0x476360, 140, 2, {8, 10, 14, 5}, 120, 10, 170},     {0x476469, 141, 4, {8, 11, 14, 5}, 132, 11, 180},
        {0x47656c, 142, 6, {8, 12, 14, 5}, 144, 12, 250},     {0x47665f, 162, 15, {8, 12, 14, 4, 18}, 144, 12, 270},
        {0x47677a, 143, 1, {3, 14}, 60, 5, 0},                {0x476833, 144, 2, {10}, 96, 8, 50},
        {0x4768c9, 145, 3, {10}, 96, 8, 80},                  {0x47695d, 146, 4, {10}, 108, 9, 90},
        {0x4769f1, 163, 16, {11}, 96, 8, 60},                 {0x476a82, 147, 2, {12, 14}, 108, 9, 120},
        {0x476b42, 148, 5, {12, 14, 3}, 132, 11, 140},        {0x476c22, 149, 6, {12, 4, 14}, 144, 12, 170},
        {0x476cef, 160, 14, {12, 4, 14}, 144, 12, 210},       {0x476dd6, 150, 11, {11, 5, 4, 14}, 48, 4, 450},
        {0x476edc, 151, 8, {11}, 144, 12, 290},               {0x476f56, 152, 7, {13, 6, 14, 3}, 120, 10, 160},
        {0x47705a, 153, 10, {10, 14, 5}, 96, 8, 330},         {0x477140, 161, 13, {11, 14}, 120, 10, 320},
        {0x4771fa, 155, 2, {0, 10, 9}, 120, 10, 110},         {0x4772da, 156, 2, {1, 11}, 132, 11, 160},
        {0x477390, 157, 1, {15, 10}, 84, 7, 120},             {0x477447, 158, 1, {16, 11}, 84, 7, 120},
        {0x4774fe, 159, 2, {7, 10, 5, 14}, 144, 12, 180},
    };
    // The price formulas give each entry and each item a number of its own that still fits a byte,
    // at most 149 and 143. Body 0 then costs 170 + 102 + (59 + 73 + 101 + 38) = 543.
    auto entry_price = [](uint32_t j) { return 100 + j; };
    auto item_price = [](uint32_t i) { return 3 + 7 * i; };
    for (uint32_t j = 0; j < 50; ++j) write8(ctx, kDef67 + 67 * j + 62, static_cast<uint8_t>(entry_price(j)));
    for (uint32_t i = 0; i < 21; ++i) write8(ctx, kDef42 + 42 * i + 32, static_cast<uint8_t>(item_price(i)));
    for (uint32_t n = 140; n <= 163; ++n) put_text(kNames + 64 * (n - 140), "offer " + std::to_string(n));
    for (uint32_t n = 0; n < 23; ++n) write32(ctx, 0x477648 + 4 * n, bodies[n].address);
    // Kind k is sent to body 22 - k, so a routine that took the kind itself as the body number
    // would fail here for every kind but 11.
    for (uint32_t kind = 0; kind < 23; ++kind) write8(ctx, 0x4776a8 + kind, static_cast<uint8_t>(22 - kind));
    for (uint32_t kind = 0; kind < 23; ++kind) {
        const Body& b = bodies[22 - kind];
        text2_calls().clear();
        // The record is filled afresh for each kind, or a field left by the body before could pass
        // for one that this body set.
        for (uint32_t i = 0; i < 91; ++i) write8(ctx, kRecord + i, 0xAA);
        std::string what = "body " + std::to_string(22 - kind);
        EXPECT_EQ(fill(static_cast<int32_t>(kind)), 1u) << what;
        EXPECT_EQ(read_guest_cstr(ctx, kRecord), "offer " + std::to_string(b.name)) << what;
        ASSERT_EQ(calls_to(kDef67Set).size(), 1u) << what;
        EXPECT_EQ(calls_to(kDef67Set)[0].args[1], b.entry) << what;
        std::vector<uint32_t> items;
        for (const Text2Call& c : calls_to(kDef42Toggle)) items.push_back(c.args[1]);
        EXPECT_EQ(items, b.items) << what;
        EXPECT_EQ(byte(23), b.experience) << what;
        EXPECT_EQ(byte(25), b.byte25) << what;
        EXPECT_EQ(byte(63), b.entry) << what;
        uint32_t price = b.constant + entry_price(b.entry);
        for (uint32_t item : b.items) price += item_price(item);
        EXPECT_EQ(read32(ctx, kPrice), price) << what;
    }
}

// An offer's strength (+22) is entity_max_strength of the record the body has made, with its experience: the base
// strength of type 0 (the type the record is given) and a level per 12 experience, at most 15; a record of no side
// (255) has the base alone. The routine is the real one, over the record and the type table.
TEST_F(Offers, TheStrengthIsTheMaximumOfTheFinishedRecord) {
    // The constructor has put a double at this address. The real routine is looked up in the
    // registration list and registered again over it.
    for (const GuestFunctionEntry& e : registered_guest_functions())
        if (e.address == kMaxStrength) register_function(kMaxStrength, e.fn);
    constexpr uint32_t kTypes = 0x51c020;
    write8(ctx, kTypes + 2, 4);  // type 0's base strength
    struct Case {
        int32_t kind;
        uint32_t side;  // what progress_u8_282 answers: the side in its low byte
        uint8_t strength;
    } cases[] = {
        {13, 0x1202, 8},   // experience 48: 4 + 4
        {4, 0x1200, 9},    // experience 60
        {5, 0x1203, 12},   // experience 96
        {1, 0x1201, 15},   // experience 132: 4 + 11
        {2, 0x1202, 15},   // experience 144: 4 + 12, at most 15
        {0, 0x12ff, 4},    // experience 120, no side: the base
    };
    for (const Case& c : cases) {
        const uint32_t side = c.side;
        // Each case replaces the answer for the side. The value is copied into the lambda, which
        // stays in the plan map after this pass of the loop.
        stand_in<kSide>(0, [side](CpuContext&) { return side; });
        for (uint32_t i = 0; i < 91; ++i) write8(ctx, kRecord + i, 0xAA);
        EXPECT_EQ(fill(c.kind), 1u);
        EXPECT_EQ(byte(22), c.strength) << "kind " << c.kind;
    }
}

TEST_F(Offers, KindsOutsideTheTablesGiveTheBareRecordAtFifty) {
    // 23 is the first kind past the 23 bodies. Such a kind still succeeds, but only the name, byte
    // +24, the price and the report are seen to be written; strength and byte +25 keep their 0xAA.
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
    // The two outputs differ on purpose: the record keeps the largest report, 36, while the caller
    // gets the last one, 24.
    EXPECT_EQ(byte(24), 36);
    EXPECT_EQ(read32(ctx, kReport), 24u);
    planned_reports() = {-5, -7};
    // The counter runs on across calls of fill, so it has to go back to 0 before a new list is
    // used.
    next_report() = 0;
    fill(5);
    // Negative reports never beat the starting value of 0.
    EXPECT_EQ(byte(24), 0);
    planned_reports() = {300, 2};
    next_report() = 0;
    fill(5);
    // The maximum is kept in full width and cut only when stored: 300 - 256 = 44.
    EXPECT_EQ(byte(24), 44);
}

TEST_F(Offers, StringTablesAreRestoredAndLongNamesCut) {
    put32(kCurrentTable, 0xFFFFFFFFu);
    fill(0);
    EXPECT_EQ(read32(ctx, kCurrentTable), 3u);
    put_text(kNames, "A name far longer than twenty characters");
    for (uint32_t i = 21; i < 91; ++i) write8(ctx, kRecord + i, 0xAA);
    fill(0);
    // Twenty characters are kept, and the zero that ends the string stands at +20.
    EXPECT_EQ(read_guest_cstr(ctx, kRecord), "A name far longer th");
    write8(ctx, kNames, 0);  // text 140 not defined: the empty name stays
    fill(0);
    EXPECT_EQ(read_guest_cstr(ctx, kRecord), "");
}

TEST_F(Offers, ANullRecordIsRefusedAndEntriesFromTwentyFollowTheirLink) {
    put32(kPrice, 7);
    // A null record is turned down before any output or table is touched, so price and current
    // table keep their values.
    EXPECT_EQ(call_cdecl(kFill, {0, 0, kPrice, kReport}), 0u);
    EXPECT_EQ(read32(ctx, kPrice), 7u);
    EXPECT_EQ(read32(ctx, kCurrentTable), 1u);
    // A body whose setter leaves entry 25 in place: the common end follows the link.
    stand_in<kDef67Set>(3, [](CpuContext& c) {
        // Kind 5 asks for entry 2, but this double stores 25. The link must be followed for what
        // the record holds, not for what was asked.
        write8(c, arg(c, 0) + 63, 25);
        return 1u;
    });
    fill(5);
    ASSERT_EQ(calls_to(kFollowLink).size(), 1u);
    EXPECT_EQ(calls_to(kFollowLink)[0].args[0], kRecord);
}

TEST_F(Offers, ATargetThatIsNoBodyGoesOnThroughTheDispatcher) {
    stand_in<0x7E001000>(4, [](CpuContext&) { return 77u; });
    // Replaces the first word of the jump table with an address that is none of the bodies. The
    // function there must receive the four arguments unchanged, and its 77 becomes the result.
    put32(0x477648, 0x7E001000);
    EXPECT_EQ(fill(0), 77u);
    ASSERT_EQ(calls_to(0x7E001000).size(), 1u);
    EXPECT_EQ(calls_to(0x7E001000)[0].args, (std::vector<uint32_t>{kRecord, 0, kPrice, kReport}));
}

}  // namespace
}  // namespace recomp::test
