// The entity store: five groups of 31 slots kept between missions, and the saved game's image of it.
#include <gtest/gtest.h>

#include "support/entity_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kClear = 0x478600, kSort = 0x478630, kMark = 0x4786e0, kDefaults = 0x478710,
                   kFreeCount = 0x4788c0, kCopy = 0x478910, kUsedCount = 0x478960, kAddGenerated = 0x4789b0,
                   kRemove = 0x478b70, kAdd = 0x478c10, kWrite = 0x479220, kRead = 0x479260;
// kStoreEnd is the first byte after the last slot: 5 groups * 31 slots * 91 bytes = 14105, and
// 0x51f2a0 + 14105 = 0x5229b9.
constexpr uint32_t kStore = 0x51f2a0, kStoreEnd = 0x5229b9, kFile = 0x4321;
constexpr uint32_t kRecord = 0x20300000;

// A group spans 31 * 91 = 2821 bytes, so slot(2, 4) is kStore + 5642 + 364. Nothing is
// range-checked here: slot(5, 0) is already kStoreEnd.
uint32_t slot(uint32_t group, uint32_t s) { return kStore + 2821 * group + 91 * s; }

class EntityStore : public EntityTest {
protected:
    // A record in use in a slot: strength 1, experience and a tag byte (+60) to follow it.
    void put_slot(uint32_t group, uint32_t s, uint8_t experience, uint8_t tag) {
        set(slot(group, s), 22, 1);
        set(slot(group, s), 23, experience);
        set(slot(group, s), 60, tag);
    }
    // A slot whose byte +22 is 0 reads as -1 whatever tag it still holds, so the stale tag of a
    // freed slot can't pass for a record.
    std::vector<int> tags(uint32_t group, uint32_t count) {
        std::vector<int> out;
        for (uint32_t s = 0; s < count; ++s) out.push_back(get(slot(group, s), 22) ? get(slot(group, s), 60) : -1);
        return out;
    }
};

// The order is by falling experience. The two records with 30 keep their places relative to each
// other, tag 1 before tag 2.
TEST_F(EntityStore, SortIsStableAndStopsAtFreeSlots) {
    uint8_t experiences[] = {10, 30, 30, 5};
    for (uint32_t s = 0; s < 4; ++s) put_slot(1, s, experiences[s], static_cast<uint8_t>(s));
    call_cdecl(kSort, {1});
    EXPECT_EQ(tags(1, 5), (std::vector<int>{1, 2, 0, 3, -1}));

    // The free slot 2 cuts the group into two runs, 10, 30 and 40, 50, and each is sorted by
    // itself: 30, 10, the gap, 50, 40. A sort across the gap would bring tag 4 to the front.
    uint8_t gapped[] = {10, 30, 0, 40, 50};
    // The loop gives slot 2 strength 1 like the others, so it can only be freed after the loop.
    for (uint32_t s = 0; s < 5; ++s) put_slot(2, s, gapped[s], static_cast<uint8_t>(s));
    set(slot(2, 2), 22, 0);
    call_cdecl(kSort, {2});
    EXPECT_EQ(tags(2, 5), (std::vector<int>{1, 0, -1, 4, 3}));
}

TEST_F(EntityStore, SetupDefaultsOfModeOneFillsThreeSlotsOfGroupZero) {
    std::string names[] = {"First", "Second", "A third name that is too long"};
    for (uint32_t k = 0; k < 3; ++k) {
        put_text(0x20400000 + 0x100 * k, names[k]);
        log().strings.push_back(0x20400000 + 0x100 * k);
    }
    log().string_table = 1;
    write8(ctx, type_record(0) + 2, 5);  // type 0's base strength: the generated records are in use
    EXPECT_EQ(call_cdecl(kDefaults, {2}), 1u);
    // 14105 bytes are all five groups with their spare slots, so a write anywhere in the store
    // would show.
    EXPECT_EQ(get_bytes(kStore, 14105), std::vector<uint8_t>(14105, 0)) << "mode 2 keeps the store empty";

    EXPECT_EQ(call_cdecl(kDefaults, {1}), 1u);
    // Each case is one byte of a slot in group 0: slot, offset in the record, expected value.
    struct Case {
        uint32_t slot, offset;
        uint8_t value;
    } cases[] = {{0, 23, 17}, {0, 76, 23}, {0, 77, 2}, {0, 85, 10}, {0, 27, 1}, {0, 31, 2}, {0, 24, 0},
                 {1, 23, 12}, {1, 30, 2},  {1, 48, 1}, {1, 85, 3},  {1, 77, 1}, {2, 23, 12}, {2, 24, 12},
                 {2, 28, 1},  {2, 85, 4},  {2, 69, 0}};
    for (const Case& c : cases) EXPECT_EQ(get(slot(0, c.slot), c.offset), c.value) << c.slot << " +" << c.offset;
    EXPECT_EQ(get_cstr(slot(0, 0)), "First");
    EXPECT_EQ(get_cstr(slot(0, 1)), "Second");
    // The 21 bytes include the terminator, which leaves 20 characters.
    EXPECT_EQ(get_cstr(slot(0, 2)), "A third name that is") << "cut to the 21-byte name";
    EXPECT_EQ(get(slot(0, 3), 22), 0);
    // The log covers both calls. Table 3 is selected for the names, then table 1, the one that was
    // current before, is put back.
    EXPECT_EQ(log().selected_tables, (std::vector<uint32_t>{3, 1}));
}

TEST_F(EntityStore, GeneratedRecordsAreNumberedByTheirSlot) {
    write8(ctx, def67(0) + 62, 75);
    // Four used slots make index 4 the first free one. Names count from 1, hence "Unit 5" below.
    for (uint32_t s = 0; s < 4; ++s) put_slot(2, s, 1, 1);
    log().game_kind = 3;
    // Only the low byte counts: 0x103 gives 3, and 3 * 12 = 36 goes to both +23 and +24.
    log().progress_488 = 0x103;  // its low byte is the step: experience 36
    // The roll is cut to a whole number, so 5.9 ends up as 5 in byte +85.
    log().die = 5.9;
    EXPECT_EQ(call_cdecl(kAddGenerated, {2}), 1u);
    uint32_t e = slot(2, 4);
    EXPECT_EQ(get_cstr(e), "Unit 5");
    EXPECT_EQ(get(e, 76), 2);
    EXPECT_EQ(get(e, 69), 2);
    EXPECT_EQ(get(e, 23), 36);
    EXPECT_EQ(get(e, 24), 36);
    EXPECT_EQ(get(e, 77), 1);
    EXPECT_EQ(get(e, 90), 12);
    EXPECT_EQ(get(e, 85), 5);
    EXPECT_EQ(get(e, 22), 3) << "entity_reset_stats gave it its strength (a level of 3)";

    // Kind 1 still adds a record but with experience 0, while kind 5 is refused before the free
    // slot is touched.
    log().game_kind = 1;
    EXPECT_EQ(call_cdecl(kAddGenerated, {2}), 1u);
    EXPECT_EQ(get(slot(2, 5), 23), 0);
    log().game_kind = 5;
    EXPECT_EQ(call_cdecl(kAddGenerated, {2}), 0u);
    EXPECT_EQ(get(slot(2, 6), 22), 0);
    EXPECT_EQ(get(slot(2, 6), 76), 0) << "nothing written";
}

TEST_F(EntityStore, AddTakesTheFirstFreeSlotAndRollsWhenSidesPlay) {
    // The bytes run from 1 to 91, so a copy that is shifted or short can't match, and byte +22 is
    // 23, which makes the record count as in use.
    for (uint32_t i = 0; i < 91; ++i) write8(ctx, kRecord + i, static_cast<uint8_t>(i + 1));
    put_slot(0, 0, 1, 1);
    EXPECT_EQ(call_cdecl(kAdd, {0, kRecord}), 1u);
    // All 91 bytes match, +85 included, so no roll took place under the fixture's starting
    // settings.
    EXPECT_EQ(get_bytes(slot(0, 1), 91), get_bytes(kRecord, 91));
    // Two settings lead to a roll that replaces the record's own byte +85 (86): two sides with
    // progress_504 set, here 2.5 cut to 2, and further down one side with game kind 2.
    log().sides_present = 2;
    log().progress_504 = 1;
    log().die = 2.5;
    EXPECT_EQ(call_cdecl(kAdd, {0, kRecord}), 1u);
    EXPECT_EQ(get(slot(0, 2), 85), 2);
    log().sides_present = 1;
    log().game_kind = 2;
    log().die = 6.0;
    EXPECT_EQ(call_cdecl(kAdd, {0, kRecord}), 1u);
    EXPECT_EQ(get(slot(0, 3), 85), 6);

    // Slots 0 to 29 are filled and the spare slot 30 stays free, yet the group counts as full.
    for (uint32_t s = 0; s < 30; ++s) put_slot(1, s, 1, 1);
    EXPECT_EQ(call_cdecl(kAdd, {1, kRecord}), 0u) << "slot 30 is never taken";
    EXPECT_EQ(get(slot(1, 30), 22), 0);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{2237}));
}

TEST_F(EntityStore, GroupsBeyondTheStoreAreRefused) {
    // N = 4: group 4 takes records but is not counted; 5 and above, and negative groups, are refused.
    EXPECT_EQ(call_cdecl(kAdd, {4, kRecord}), 1u);
    // The record just added to group 4 is really there. The count is 0 because the group lies
    // outside the counted ones.
    EXPECT_EQ(call_cdecl(kUsedCount, {4}), 0u);
    EXPECT_EQ(call_cdecl(kUsedCount, {3}), 0u);
    // A group has 31 slots but an empty one reports 30 free, since the spare slot isn't offered.
    EXPECT_EQ(call_cdecl(kFreeCount, {3}), 30u);
    // With 200 groups in play, 5, 6 and 199 pass a check against that number alone, so the
    // refusals below have to come from the size of the store itself.
    log().groups_in_play = 200;  // a damaged saved progress record
    for (uint32_t group : {5u, 6u, 199u, 0xFFFFFFFFu}) {
        log().report_lines.clear();
        EXPECT_EQ(call_cdecl(kAdd, {group, kRecord}), 0u) << group;
        EXPECT_EQ(call_cdecl(kRemove, {group, 0}), 0u) << group;
        EXPECT_EQ(call_cdecl(kAddGenerated, {group}), 0u) << group;
        EXPECT_EQ(call_cdecl(kUsedCount, {group}), 0u) << group;
        EXPECT_EQ(call_cdecl(kFreeCount, {group}), 0u) << group;
        EXPECT_EQ(call_cdecl(kCopy, {0, group}), 0u) << group;
        call_cdecl(kSort, {group});
        call_cdecl(kMark, {group});
        // Add reports 2215 and remove 2162, in call order. The other calls refuse without a
        // report.
        EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{2215, 2162})) << group;
    }
    // Sort and mark have no result to check, so the bytes behind the store are looked at instead.
    // Group 5 would begin exactly here.
    EXPECT_EQ(get_bytes(kStoreEnd, 0x100), std::vector<uint8_t>(0x100, 0)) << "nothing past the store";
}

TEST_F(EntityStore, RemoveClosesTheGap) {
    for (uint32_t s = 0; s < 10; ++s) put_slot(3, s, 1, static_cast<uint8_t>(s));
    // The spare slot is filled too, to show that it takes part in the shift.
    put_slot(3, 30, 1, 30);
    EXPECT_EQ(call_cdecl(kRemove, {3, 5}), 1u);
    EXPECT_EQ(tags(3, 10), (std::vector<int>{0, 1, 2, 3, 4, 6, 7, 8, 9, -1}));
    EXPECT_EQ(get(slot(3, 29), 60), 30) << "the spare slot came down";
    // Only the strength byte of the vacated slot is cleared. Its tag 30 stays behind, so byte +22
    // alone tells whether a slot is in use.
    EXPECT_EQ(get(slot(3, 30), 22), 0);
    EXPECT_EQ(get(slot(3, 30), 60), 30);

    // Slot 30 is free by now and removing it still succeeds: the slot number is checked, not
    // whether the slot is used.
    EXPECT_EQ(call_cdecl(kRemove, {3, 30}), 1u);
    EXPECT_EQ(call_cdecl(kRemove, {3, 31}), 0u);
    EXPECT_EQ(call_cdecl(kRemove, {3, 0xFFFFFFFFu}), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{2168, 2168}));
    EXPECT_EQ(get(slot(3, 0), 22), 1);
}

TEST_F(EntityStore, CopyMarkAndClear) {
    put_slot(0, 0, 5, 9);
    // Slots 29 and 30 sit on either side of the copy's limit: 29 is the last one copied.
    put_slot(0, 29, 5, 8);
    put_slot(0, 30, 5, 7);
    EXPECT_EQ(call_cdecl(kCopy, {0, 2}), 1u);
    std::vector<int> copied = tags(0, 30);
    copied.push_back(-1);  // the spare slot is not copied
    EXPECT_EQ(tags(2, 31), copied);
    call_cdecl(kMark, {2});
    EXPECT_EQ(get(slot(2, 0), 24), 120);
    // Mark writes only to slots in use, so the empty slot 1 keeps its 0.
    EXPECT_EQ(get(slot(2, 1), 24), 0);
    call_cdecl(kClear, {});
    EXPECT_EQ(call_cdecl(kUsedCount, {0}), 0u);
    EXPECT_EQ(get(slot(0, 30), 60), 7) << "the spare slot keeps its bytes";
}

TEST_F(EntityStore, SavedImageIsTheFirst5460Bytes) {
    // 5460 bytes are 60 records: the 31 of group 0, spare slot included, and 29 of group 1. Slot
    // 28 of group 1 ends at 2821 + 29 * 91 = 5460 and is the last one saved.
    put_slot(0, 30, 1, 1);
    put_slot(1, 28, 1, 2);
    put_slot(1, 29, 1, 3);
    put_slot(2, 0, 1, 4);
    EXPECT_EQ(call_cdecl(kWrite, {kFile}), 1u);
    ASSERT_EQ(log().written.size(), 5460u);
    log().file_image = log().written;
    EXPECT_EQ(call_cdecl(kRead, {kFile}), 1u);
    EXPECT_EQ(get(slot(0, 30), 22), 1);
    EXPECT_EQ(get(slot(1, 28), 22), 1);
    // This slot was in use before the read and lies just past the image, so the read must empty
    // the store and not merely overlay the saved part.
    EXPECT_EQ(get(slot(1, 29), 22), 0);
    EXPECT_EQ(get(slot(2, 0), 22), 0);
    log().file_result = 0;
    EXPECT_EQ(call_cdecl(kWrite, {kFile}), 0u);
    EXPECT_EQ(call_cdecl(kRead, {kFile}), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{2739, 2778}));
}

}  // namespace
}  // namespace recomp::test
