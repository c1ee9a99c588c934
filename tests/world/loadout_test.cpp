// An entity's loadout: toggling items under their group rules and installing a Def67 entry, with the top-up
// charged to byte +24.
#include <gtest/gtest.h>

#include "support/entity_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kToggle = 0x4755d0, kSetEntry = 0x475680;
constexpr uint32_t kEntity = 0x20c00000, kReport = 0x20c00100;

class Loadout : public EntityTest {
protected:
    Loadout() {
        write8(ctx, type_record(0) + 2, 9);  // type 0's base strength, which the recomputation stores
        // The value marks the report word as unwritten. The tests put it back before calls that
        // must leave it alone.
        put32(kReport, 0x7777);
    }
    // The 21 item flags are the bytes +33 to +53, and any value but 0 counts as carried.
    std::vector<uint32_t> items() {
        std::vector<uint32_t> held;
        for (uint32_t k = 0; k < 21; ++k)
            if (get(kEntity, 33 + k) != 0) held.push_back(k);
        return held;
    }
};

TEST_F(Loadout, AddingAnItemFollowsItsGroup) {
    // Item 7 brings item 1 along and leaves 0 in place, but adding 1 itself drops 0. Adding 12
    // drops 10 and 13, adding 3 drops 4, adding 15 drops 16, and adding 20 changes nothing else.
    struct Case {
        std::vector<uint32_t> carried;
        uint32_t added;
        std::vector<uint32_t> after;
    } cases[] = {
        {{0}, 7, {0, 1, 7}}, {{0}, 1, {1}},        {{10, 13, 2}, 12, {2, 12}}, {{4}, 3, {3}},
        {{16}, 15, {15}},    {{5, 6}, 20, {5, 6, 20}},
    };
    for (const Case& c : cases) {
        // The entity is reused, so flags left by the previous case have to go first.
        for (uint32_t k = 0; k < 21; ++k) set(kEntity, 33 + k, 0);
        for (uint32_t k : c.carried) set(kEntity, 33 + k, 1);
        EXPECT_EQ(call_cdecl(kToggle, {kEntity, c.added, kReport}), 1u) << c.added;
        EXPECT_EQ(items(), c.after) << c.added;
    }
}

TEST_F(Loadout, TheTopUpIsChargedAndReported) {
    put_bytes(def42(9) + 35, {1, 0, 0, 0, 0, 0});  // one unit for byte +26
    set(kEntity, 24, 10);
    EXPECT_EQ(call_cdecl(kToggle, {kEntity, 9, kReport}), 1u);
    // The charge isn't limited by what is there: 10 - 12 = -2, which is 254 in a byte.
    EXPECT_EQ(get(kEntity, 24), 254) << "10 - 12 wraps";
    EXPECT_EQ(read32(ctx, kReport), 12u);
    EXPECT_EQ(get(kEntity, 26), 1);
    // 9 is the base strength the constructor gave type 0. The byte was never set here, so it
    // proves the recomputation ran.
    EXPECT_EQ(get(kEntity, 22), 9) << "the derived bytes are recomputed";

    put32(kReport, 0x7777);
    set(kEntity, 33 + 9, 2);  // any flag but 0 counts as carried
    EXPECT_EQ(call_cdecl(kToggle, {kEntity, 9, kReport}), 1u);
    EXPECT_EQ(get(kEntity, 33 + 9), 0);
    EXPECT_EQ(read32(ctx, kReport), 0x7777u) << "a removal reports nothing";
    // Taking the item off gives no refund of the 12 charged before.
    EXPECT_EQ(get(kEntity, 24), 254);

    // Items are numbered 0 to 20, so 21 is the first one refused, and -1 fails as well.
    for (uint32_t bad : {21u, 0xFFFFFFFFu}) EXPECT_EQ(call_cdecl(kToggle, {kEntity, bad, kReport}), 0u);
    EXPECT_EQ(read32(ctx, kReport), 0x7777u);
}

TEST_F(Loadout, InstallingAnEntry) {
    // The entry asks for 2 units of +27 and 3 of +26. At 12 a unit that is 5 * 12 = 60, and 100 -
    // 60 = 40 is left in byte +24.
    put_bytes(def67(8) + 51, {2, 0, 0, 3});  // +27 and +26
    write8(ctx, def67(8) + 57, 21);
    set(kEntity, 24, 100);
    EXPECT_EQ(call_cdecl(kSetEntry, {kEntity, 8, kReport}), 1u);
    EXPECT_EQ(get(kEntity, 63), 8);
    EXPECT_EQ(read32(ctx, kReport), 60u);
    EXPECT_EQ(get(kEntity, 24), 40);
    EXPECT_EQ(get(kEntity, 61), 21) << "the update sees the new entry";
    put32(kReport, 0x7777);
    // A refused entry number must leave the installed entry and the report word as they are.
    for (uint32_t bad : {50u, 0xFFFFFFFFu}) EXPECT_EQ(call_cdecl(kSetEntry, {kEntity, bad, kReport}), 0u);
    EXPECT_EQ(get(kEntity, 63), 8);
    EXPECT_EQ(read32(ctx, kReport), 0x7777u);
}

}  // namespace
}  // namespace recomp::test
