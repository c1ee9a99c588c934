// The friend test, the effects of a striker's entry kind before, after and during a strike, and the state-5 stop.
#include <gtest/gtest.h>

#include "rules2/rules2_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kFriendNear = 0x46fad0, kEntryEffect = 0x46f7e0, kState5 = 0x46cc80, kStoreAddFn = 0x478c10;

// Entry records lie 67 bytes apart, so entry 44 starts 2948 bytes past the base. These tests set
// byte 59, the entry's kind, and byte 63, the index of its alternate.
uint32_t def67(uint32_t i) { return 0x51b2c0 + 67 * i; }

class EntryEffects : public Rules2Test {
protected:
    EntryEffects() {
        make_flat_map(12, 12);
        register_function(kStoreAddFn, rules2_double<kStoreAddFn, 2>);
    }
    uint32_t friend_near(uint32_t e) { return call_cdecl(kFriendNear, {e}); }
    // Phase 0 is before the strike, 1 after it and 2 during it; the third argument is held at 7
    // throughout.
    uint32_t effect(uint32_t e, uint32_t other, uint32_t phase) { return call_cdecl(kEntryEffect, {e, other, 7, phase}); }
    // A striker using entry idx of the given kind, whose alternate is entry 44.
    uint32_t striker(uint8_t idx, uint8_t kind, uint32_t x = 5, uint32_t y = 5) {
        // Slot 1 is reused and byte 63 rewritten on every call, so a loop starts afresh even when
        // the case before switched the entry to 44.
        uint32_t e = place_unit(1, x, y, 1, 2, 10);
        write8(ctx, e + 63, idx);
        write8(ctx, def67(idx) + 59, kind);
        write8(ctx, def67(idx) + 63, 44);
        return e;
    }
};

TEST_F(EntryEffects, FriendWithFlag41WithinThree) {
    uint32_t e = place_unit(0, 2, 2, 1, 1, 5);
    EXPECT_EQ(friend_near(e), 0u);
    uint32_t f = place_unit(3, 5, 2, 1, 1, 5);
    write8(ctx, f + 41, 1);
    EXPECT_EQ(friend_near(e), 1u) << "distance 3";
    place_unit(3, 6, 2, 1, 1, 5);
    write8(ctx, f + 41, 1);
    EXPECT_EQ(friend_near(e), 0u) << "distance 4";
    // The flagged unit is put at x 3, one cell away, so that its side byte alone can refuse it.
    write8(ctx, f + 69, 2);
    write8(ctx, f + 66, 3);
    EXPECT_EQ(friend_near(e), 0u) << "another side";
    map_log().progress_check = 1;
    EXPECT_EQ(friend_near(e), 1u) << "sides 0..3 are friends when they compete together";
    write8(ctx, f + 69, 5);
    EXPECT_EQ(friend_near(e), 0u);
    write8(ctx, e + 41, 1);
    EXPECT_EQ(friend_near(e), 1u) << "itself";
    write8(ctx, e + 41, 0);

    // Two neighbours with side byte 0xff: while progress_check is 1 they are not friends, but once
    // it is 0 their equal side bytes are enough.
    uint32_t n = place_unit(7, 8, 8, 0xff, 1, 5);
    uint32_t m = place_unit(8, 9, 8, 0xff, 1, 5);
    write8(ctx, m + 41, 1);
    EXPECT_EQ(friend_near(n), 0u) << "no side, no friends";
    map_log().progress_check = 0;
    EXPECT_EQ(friend_near(n), 1u);
    put32(0x5229c4, 0);
    EXPECT_EQ(friend_near(n), 0u) << "no table";
}

// A kind 1 entry gives way to its alternate in phase 0 when the heights differ by less than 2560
// either way and the distance is exact. From x 5, a striker of type 2 needs a type 1 unit at x 7
// and a type 3 unit at x 8; one cell nearer or farther keeps entry 12.
TEST_F(EntryEffects, CloseEntryBeforeTheStrike) {
    write8(ctx, type_record(2) + 123, 1);
    write8(ctx, type_record(3) + 123, 1);
    struct Case {
        uint32_t ox;
        uint8_t other_type;
        int32_t other_height;
        uint8_t after;
    } cases[] = {
        {7, 1, 2559, 44}, {7, 1, 2560, 12}, {7, 1, -2559, 44}, {6, 1, 0, 12}, {8, 1, 0, 12},  // striker of size 1
        {8, 3, 0, 44},    {8, 3, 2560, 12}, {7, 3, 0, 12},     {9, 3, 0, 12},                 // both of size 1
    };
    for (const Case& c : cases) {
        // Heights outlive a case, so the row is levelled before the next one sets its own.
        for (uint32_t x = 0; x < 12; ++x) set_height(x, 5, 0);
        uint32_t e = striker(12, 1);
        uint32_t o = place_unit(2, c.ox, 5, 2, c.other_type, 5);
        set_height(c.ox, 5, c.other_height);
        EXPECT_EQ(effect(e, o, 0), 1u);
        EXPECT_EQ(read8(ctx, e + 63), c.after) << c.ox << " " << int(c.other_type) << " " << c.other_height;
        // Frees the other unit's cell, because the next case puts slot 2 elsewhere.
        write16(ctx, cell(c.ox, 5) + 7, 0xffff);
    }
    // Without another unit there is nothing to measure: the call succeeds and the entry stays.
    uint32_t e = striker(12, 1);
    EXPECT_EQ(effect(e, 0, 0), 1u);
    EXPECT_EQ(read8(ctx, e + 63), 12);
}

// Unit a has the flag but the wrong side, and b the right side but the value 2, so neither counts.
// Setting b's byte to 1 is enough to switch, even from a diagonal cell and with no other unit
// passed.
TEST_F(EntryEffects, BesideEntryCountsSameSideNeighboursWithFlag42) {
    uint32_t e = striker(13, 2);
    uint32_t a = place_unit(2, 4, 5, 2, 1, 5);  // another side
    write8(ctx, a + 42, 1);
    uint32_t b = place_unit(3, 6, 6, 1, 1, 5);
    write8(ctx, b + 42, 2);
    EXPECT_EQ(effect(e, a, 0), 1u);
    EXPECT_EQ(read8(ctx, e + 63), 13);
    write8(ctx, b + 42, 1);
    EXPECT_EQ(effect(e, 0, 0), 1u);
    EXPECT_EQ(read8(ctx, e + 63), 44);
}

// In phase 1 a kind 1 entry switches for indexes 30 to 32 and not for 29 or 33, while kind 3
// switches at index 10.
TEST_F(EntryEffects, AfterTheStrike) {
    struct Case {
        uint8_t idx, kind, after;
    } cases[] = {{30, 1, 44}, {31, 1, 44}, {32, 1, 44}, {29, 1, 29}, {33, 1, 33},
                 {10, 3, 44}, {10, 4, 10}, {10, 0, 10}};
    for (const Case& c : cases) {
        uint32_t e = striker(c.idx, c.kind);
        EXPECT_EQ(effect(e, 0, 1), 1u);
        EXPECT_EQ(read8(ctx, e + 63), c.after) << int(c.idx) << " kind " << int(c.kind);
        EXPECT_EQ(effect(e, 0, 0), 1u);
        // A phase outside 0 to 2 is accepted too.
        EXPECT_EQ(effect(e, 0, 9), 1u);
    }
}

TEST_F(EntryEffects, TakeOverAndTakeAway) {
    uint32_t e = striker(14, 4);
    uint32_t o = place_unit(2, 7, 7, 2, 1, 9);
    EXPECT_EQ(effect(e, o, 2), 1u);
    EXPECT_EQ(read8(ctx, o + 69), 1);
    EXPECT_EQ(read8(ctx, o + 21), 0);
    EXPECT_EQ(read8(ctx, o + 22), 5) << "it keeps its strength";

    // The same striker now acts with kind 5, since the kind is read from the entry record at each
    // call.
    write8(ctx, def67(14) + 59, 5);
    o = place_unit(2, 7, 7, 2, 1, 9);
    write8(ctx, o + 77, 1);
    EXPECT_EQ(effect(e, o, 2), 1u);
    EXPECT_EQ(calls_to(kStoreAddFn), (std::vector<std::vector<uint32_t>>{{2, o}}));
    EXPECT_EQ(read8(ctx, o + 22), 0);
    EXPECT_EQ(read16(ctx, cell(7, 7) + 7), 2) << "the cells are not touched";

    map_log().calls.clear();
    o = place_unit(3, 8, 7, 2, 1, 9);
    EXPECT_EQ(effect(e, o, 2), 1u);
    EXPECT_TRUE(calls_to(kStoreAddFn).empty()) << "byte 77 at 0: no stored copy";
    EXPECT_EQ(read8(ctx, o + 22), 0);

    o = place_unit(4, 9, 7, 2, 1, 9);
    write8(ctx, o + 77, 2);
    // A refused store is reported, yet the unit still loses its strength and the call succeeds.
    answer(kStoreAddFn, 0);
    EXPECT_EQ(effect(e, o, 2), 1u);
    EXPECT_EQ(read8(ctx, o + 22), 0);
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{7374}));
}

TEST_F(EntryEffects, NoStrikerAndTheStateFiveStop) {
    EXPECT_EQ(effect(0, 0, 0), 0u);
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{7297}));
    // Starts with 9 points, so the 0 in byte 21 must come from the stop.
    uint32_t e = place_unit(0, 1, 1, 1, 1, 9);
    EXPECT_EQ(call_cdecl(kState5, {e}), 1u);
    EXPECT_EQ(read8(ctx, e + 65), 5);
    EXPECT_EQ(read8(ctx, e + 21), 0);
}

}  // namespace
}  // namespace recomp::test
