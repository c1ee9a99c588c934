// The two definition tables (Def42 items, Def67 entries) and the entity types.
#include <gtest/gtest.h>

#include <tuple>

#include "support/entity_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kDef42Clear = 0x477b70, kDef67Clear = 0x477bb0, kDef42Next = 0x47a000, kDef42Prev = 0x47a090,
                   kDef67Next = 0x47a120, kDef67Prev = 0x47a1b0, kRefill67 = 0x47a600, kRefill42 = 0x47a6e0,
                   kEquipmentValue = 0x4776e0, kSetType = 0x479ba0, kValue80 = 0x47ad30, kValue160 = 0x47ad70;
constexpr uint32_t kEntity = 0x20300000, kOut = 0x20300100;
// Written to the result cell before a search. If it is still there afterwards, nothing was found.
constexpr uint32_t kNone = 0xEEEEEEEEu;

class Definitions : public EntityTest {
protected:
    // The two tables differ in layout: the name starts at +1 here and at +2 in Def42, the category
    // is at +56 here and at +33 there.
    void define67(uint32_t i, uint8_t category, const char* name = "entry") {
        put_text(def67(i) + 1, name);
        write8(ctx, def67(i) + 56, category);
    }
    void define42(uint32_t i, uint8_t category, const char* name = "item") {
        put_text(def42(i) + 2, name);
        write8(ctx, def42(i) + 33, category);
    }
    // A search's answer: the index found, or kNone.
    uint32_t search(uint32_t routine, int32_t from, int32_t low, int32_t high) {
        put32(kOut, kNone);
        uint32_t found = call_cdecl(routine, {static_cast<uint32_t>(from), static_cast<uint32_t>(low),
                                              static_cast<uint32_t>(high), 0, kOut});
        EXPECT_EQ(found != 0, read32(ctx, kOut) != kNone);
        return read32(ctx, kOut);
    }
};

TEST_F(Definitions, Def67SearchesWithinACategoryRange) {
    // Clearing first keeps other entries out of the results. The entries defined next lie on both
    // sides of index 20, where the forward search ends.
    call_cdecl(kDef67Clear, {});
    for (uint32_t i : {0u, 5u, 25u}) define67(i, 3);
    define67(7, 4);
    // The start index itself is left out: from 0 the next match is 5, and from 25 the previous one
    // is 5. Both category bounds are included, a low bound above the high one matches nothing, and
    // a start far beyond the table is accepted.
    struct Case {
        uint32_t routine;
        int32_t from, low, high;
        uint32_t found;
    } cases[] = {
        {kDef67Next, 0, 3, 3, 5},      {kDef67Next, 5, 3, 3, kNone},  // 25 is not below 20
        {kDef67Prev, 50, 3, 3, 25},    {kDef67Prev, 25, 3, 3, 5},     {kDef67Prev, 0, 0, 255, kNone},
        {kDef67Next, -1, 3, 3, 0},     {kDef67Next, 0, 0, 255, 5},    {kDef67Next, 5, 0, 255, 7},
        {kDef67Next, -1, 4, 3, kNone}, {kDef67Prev, 1000, 3, 3, 25},  {kDef67Next, 100, 0, 255, kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search(c.routine, c.from, c.low, c.high), c.found)
            << std::hex << c.routine << std::dec << " " << c.from;
}

TEST_F(Definitions, Def42SearchesAndClearing) {
    for (uint32_t i : {0u, 9u, 20u}) define42(i, 1);
    // Two more bytes of item 9 are set to tell what clearing erases: byte 0 must become 0, while
    // the one at +32 must survive.
    write8(ctx, def42(9), 1);
    write8(ctx, def42(9) + 32, 44);
    // Item 20 is the last of 21, and both directions reach it: forward from 9 and backward from
    // 21.
    struct Case {
        uint32_t routine;
        int32_t from;
        uint32_t found;
    } cases[] = {{kDef42Next, -1, 0}, {kDef42Next, 0, 9}, {kDef42Next, 9, 20}, {kDef42Next, 20, kNone},
                 {kDef42Prev, 21, 20}, {kDef42Prev, 9, 0}, {kDef42Prev, 0, kNone}};
    for (const Case& c : cases) EXPECT_EQ(search(c.routine, c.from, 1, 1), c.found) << c.from;
    call_cdecl(kDef42Clear, {});
    EXPECT_EQ(search(kDef42Next, -1, 0, 255), kNone) << "cleared entries are hidden";
    EXPECT_EQ(read8(ctx, def42(9)), 0);
    EXPECT_EQ(read8(ctx, def42(9) + 32), 44) << "the other bytes stay";
}

TEST_F(Definitions, RefillsRaiseCountersAndNeverLowerThem) {
    // The four bytes are not in the order of the counters. With counter +28 already at 9, its 6
    // changes nothing, so the total raise is 8 + 5 + 0 + 7 = 20.
    put_bytes(def67(4) + 51, {5, 6, 7, 8});  // for +27, +28, +29, +26
    put_bytes(kEntity + 26, {0, 0, 9, 0, 0, 0});
    EXPECT_EQ(call_cdecl(kRefill67, {4, kEntity, 0}), 8u + 5 + 0 + 7);
    EXPECT_EQ(get_bytes(kEntity + 26, 6), (std::vector<uint8_t>{0, 0, 9, 0, 0, 0})) << "apply 0 only tells";
    EXPECT_EQ(call_cdecl(kRefill67, {4, kEntity, 1}), 20u);
    EXPECT_EQ(get_bytes(kEntity + 26, 6), (std::vector<uint8_t>{8, 5, 9, 7, 0, 0}));
    // A second refill finds the counters at or above the entry's values and answers 0.
    EXPECT_EQ(call_cdecl(kRefill67, {4, kEntity, 1}), 0u);

    // The Def42 bytes do follow the counter order, and 1 + 2 + 3 + 4 + 5 + 6 gives 21.
    put_bytes(def42(20) + 35, {1, 2, 3, 4, 5, 6});  // for +26 .. +31
    put_bytes(kEntity + 26, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(call_cdecl(kRefill42, {20, kEntity, 1}), 21u);
    EXPECT_EQ(get_bytes(kEntity + 26, 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));

    // An index outside the table answers 0xFFFFFFFF and leaves one report, with a different line
    // for each table. Index 0xFFFFFFFF is refused like 21.
    EXPECT_EQ(call_cdecl(kRefill67, {50, kEntity, 1}), 0xFFFFFFFFu);
    EXPECT_EQ(call_cdecl(kRefill42, {21, kEntity, 1}), 0xFFFFFFFFu);
    EXPECT_EQ(call_cdecl(kRefill42, {0xFFFFFFFFu, kEntity, 1}), 0xFFFFFFFFu);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{4677, 4750, 4750}));
}

TEST_F(Definitions, EquipmentValue) {
    set(kEntity, 63, 2);
    // The value is the sum of the Def67 price and the item prices, plus 50, divided by 10, so an
    // entity with nothing still gives 5. Items 1 and 7 together give 70 + 10 - 70 = 10, and (10 +
    // 50) / 10 = 6.
    struct Case {
        uint8_t def67_price;
        std::vector<uint32_t> items;
        uint32_t value;
    } cases[] = {
        {0, {}, 5},
        {100, {2}, 18},        // (100 + 30 + 50) / 10
        {0, {7}, 0xFFFFFFFFu}, // item 7 (price 10) less item 1 (price 70): -60 gives -1
        {0, {1, 7}, 6},
        {0, {20}, 9},          // the last of the 21 items (price 40) counts: (40 + 50) / 10
    };
    write8(ctx, def42(1) + 32, 70);
    write8(ctx, def42(2) + 32, 30);
    write8(ctx, def42(7) + 32, 10);
    write8(ctx, def42(20) + 32, 40);
    for (const Case& c : cases) {
        // Flags of the previous case would add their prices, so the 21 item flags at +33 to +53
        // are cleared first.
        for (uint32_t k = 0; k < 21; ++k) set(kEntity, 33 + k, 0);
        for (uint32_t k : c.items) set(kEntity, 33 + k, 1);
        write8(ctx, def67(2) + 62, c.def67_price);
        EXPECT_EQ(call_cdecl(kEquipmentValue, {kEntity}), c.value)
            << int(c.def67_price) << " items " << ::testing::PrintToString(c.items);
    }
}

TEST_F(Definitions, SetTypeCopiesTheTypeAndItsModel) {
    uint32_t t = type_record(12);
    // The name is cut to 20 characters. With its terminator it fills bytes 0 to 20, so the marker
    // at +21 must survive.
    put_text(t + 8, "A type name longer than twenty characters");
    put_text(t + 108, "model");
    write8(ctx, t + 2, 33);
    write8(ctx, t + 4, 7);
    // A 0xff here is stored as 0 in field +55, unlike the 7 at +4, which is copied as it is.
    write8(ctx, t + 5, 0xff);
    write8(ctx, t + 6, 41);
    set(kEntity, 75, 150);
    set(kEntity, 21, 0xAB);
    // Only the low byte of the type number counts: 0x100 + 12 selects type 12.
    EXPECT_EQ(call_cdecl(kSetType, {kEntity, 0x100 + 12}), 1u);
    EXPECT_EQ(get_cstr(kEntity), "A type name longer t");
    EXPECT_EQ(get(kEntity, 21), 0xAB) << "the name stays in its 21 bytes";
    EXPECT_EQ(get(kEntity, 76), 12);
    EXPECT_EQ(get(kEntity, 54), 7);
    EXPECT_EQ(get(kEntity, 55), 0);
    EXPECT_EQ(get(kEntity, 63), 41);
    EXPECT_EQ(get(kEntity, 22), 33);
    ASSERT_EQ(log().calls.size(), 1u);
    // The model call gets the entity's byte +75 and the address of the model text inside the type
    // record.
    EXPECT_EQ(log().calls[0].args, (std::vector<uint32_t>{150, t + 108}));

    log().set_model_result = 0;
    put_text(type_record(3) + 8, "short");
    EXPECT_EQ(call_cdecl(kSetType, {kEntity, 3}), 0u);
    EXPECT_EQ(get_cstr(kEntity), "short") << "written before the model is refused";
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{3754}));
}

TEST_F(Definitions, TypeHeightInWorldUnits) {
    // Address 0 stands for no entity and answers 2400, the same as a height of 20 would.
    EXPECT_EQ(call_cdecl(kValue80, {0}), 2400u);
    set(kEntity, 76, 99);
    using Heights = std::initializer_list<std::tuple<uint32_t, uint32_t, uint32_t>>;
    // The first result is 800 + 80 times the height, the second 160 times the height. For 255 that
    // is 21200 and 40800, so the byte is read as unsigned.
    for (auto [height, half, whole] : Heights{{0, 800, 0}, {255, 21200, 40800}, {10, 1600, 1600}}) {
        write8(ctx, type_record(99) + 124, static_cast<uint8_t>(height));
        EXPECT_EQ(call_cdecl(kValue80, {kEntity}), half);
        EXPECT_EQ(call_cdecl(kValue160, {kEntity}), whole);
    }
}

}  // namespace
}  // namespace recomp::test
