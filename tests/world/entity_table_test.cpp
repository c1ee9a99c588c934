// The entity table: open and close, the mission file's image, lookups by id, the action counters, the
// animation-slot byte and the removal of entities from their cells.
#include <gtest/gtest.h>

#include "support/entity_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kOpen = 0x477750, kClose = 0x4777d0, kRead = 0x479150, kWrite = 0x4791e0,
                   kRestore = 0x4784b0, kBase = 0x477ad0, kById = 0x477ae0, kSet86 = 0x477970,
                   kClear86 = 0x477980, kGet86 = 0x477990, kClassChange = 0x47a8c0, kRemoveAtCell = 0x4779c0,
                   kRemoveSide = 0x47bc60;
// kTablePtr holds the address of the open table, 0 when it is closed. kHandle is the word the
// allocation fills and close later frees by.
constexpr uint32_t kTablePtr = 0x5229c4, kHandle = 0x5229c0, kCounters = 0x517f50, kVoiceSlot = 0x518350;
constexpr uint32_t kFile = 0x1234;

using EntityTable = EntityTest;

TEST_F(EntityTable, OpenTakesAClearedBlockAndResetsTheVoice) {
    // Junk values, so that the reset to -1 and 0 can be seen.
    put32(kVoiceSlot, 3);
    put32(kVoiceSlot + 8, 9);
    uint32_t base = open_table();
    ASSERT_EQ(log().calls.size(), 1u);
    // 18200 bytes are 200 records of 91. The allocation gets the address of the handle word, not
    // its value.
    EXPECT_EQ(log().calls[0].args, (std::vector<uint32_t>{kHandle, 18200, world_data::kEntityTableTag}));
    EXPECT_EQ(base, 0x30000000u);
    EXPECT_EQ(call_cdecl(kBase, {}), base);
    EXPECT_EQ(get_bytes(base, 18200), std::vector<uint8_t>(18200, 0));
    EXPECT_EQ(read8(ctx, base + 18200), 0xEE) << "nothing cleared past the block";
    EXPECT_EQ(read32(ctx, kVoiceSlot), 0xFFFFFFFFu);
    EXPECT_EQ(read32(ctx, kVoiceSlot + 8), 0u);
    for (uint32_t id : {0u, 199u}) EXPECT_EQ(call_cdecl(kById, {id}), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{528, 528}));
    EXPECT_EQ(log().report_sources[0], world_data::kEntityTableSource);
}

TEST_F(EntityTable, OpenWithoutABlockReportsAndChangesNothing) {
    log().alloc_fails = true;
    // An old pointer and voice value are planted, since both may be replaced only after the block
    // has been obtained.
    put32(kTablePtr, 0x5000);
    put32(kVoiceSlot, 3);
    EXPECT_EQ(call_cdecl(kOpen, {}), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{118}));
    EXPECT_EQ(read32(ctx, kTablePtr), 0x5000u);
    EXPECT_EQ(read32(ctx, kVoiceSlot), 3u);
}

TEST_F(EntityTable, CloseFreesTheBlockAndTheVoiceReportingEachRefusal) {
    open_table();
    put32(kHandle, 7);
    // A refused voice release is reported as 193 but doesn't stop the close: the block is freed,
    // the pointer cleared and the result stays 1.
    log().voice_release_result = 0;
    EXPECT_EQ(call_cdecl(kClose, {}), 1u);
    EXPECT_EQ(log().calls_of(kTrackedFreeAt), (std::vector<uint32_t>{7}));
    EXPECT_EQ(log().calls_of(kVoiceReleaseAt).size(), 1u);
    EXPECT_EQ(read32(ctx, kTablePtr), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{193}));
}

TEST_F(EntityTable, LookupById) {
    uint32_t base = open_table();
    put_entity(0, 1, 0, 1, 1);
    put_entity(199, 1, 0, 2, 1);
    // The line is 0 where no report is expected. 0xffff has a refusal of its own (516), other ids
    // from 200 up give 522 and a free record 528. 0xFFFFFFFF gives 522, so the id isn't cut to 16
    // bits before the test.
    struct Case {
        uint32_t id, record, line;
    } cases[] = {
        {0, base, 0},           {199, base + 91 * 199, 0}, {0xffff, 0, 516},
        {200, 0, 522},          {0xFFFFFFFFu, 0, 522},     {5, 0, 528},
    };
    for (const Case& c : cases) {
        log().report_lines.clear();
        EXPECT_EQ(call_cdecl(kById, {c.id}), c.record) << c.id;
        EXPECT_EQ(log().report_lines, c.line ? std::vector<uint32_t>{c.line} : std::vector<uint32_t>{}) << c.id;
    }
}

TEST_F(EntityTable, ActionCountersRiseToTheHighestActedNumber) {
    // Each case starts from counters {2, 0, 0, 0} and one record. A counter moves only for an
    // acted record with a higher number: 5 raises 2 to 5, 1 leaves it at 2.
    struct Case {
        uint8_t side, state, number;
        std::vector<uint32_t> counters;
    } cases[] = {
        {0, 1, 5, {5, 0, 0, 0}},    // an acted side-0 record numbered 5
        {0, 1, 1, {2, 0, 0, 0}},    // a lower number leaves the counter
        {0, 0, 9, {2, 0, 0, 0}},    // a record that has not acted
        {3, 1, 0, {2, 0, 0, 0}},    // 0 is not above 0: the same value
        {2, 1, 4, {2, 0, 4, 0}},
        {0xff, 1, 7, {2, 0, 0, 0}}, // neutral records have no counter
    };
    for (const Case& c : cases) {
        // Reopening clears the table, so the previous case's record can't count again.
        open_table();
        // The fifth word is a guard right after the four counters. A side that isn't 0 to 3 must
        // not be used as an index.
        put_words(kCounters, {2, 0, 0, 0, 0x77});
        uint32_t e = put_entity(5, 1, c.side, 3, 3);
        set(e, 65, c.state);
        set(e, 89, c.number);
        call_cdecl(kRestore, {});
        for (uint32_t s = 0; s < 4; ++s) EXPECT_EQ(read32(ctx, kCounters + 4 * s), c.counters[s]) << int(c.side);
        EXPECT_EQ(read32(ctx, kCounters + 16), 0x77u) << "nothing written past the counters";
    }
    // Restore has to check for a null table before it walks the records.
    put32(kTablePtr, 0);
    put_words(kCounters, {2, 0, 0, 0});
    call_cdecl(kRestore, {});  // a closed table is left alone
    EXPECT_EQ(read32(ctx, kCounters), 2u);
}

TEST_F(EntityTable, ReadTakesTheImageStopsAnimationsAndRestoresCounters) {
    std::vector<uint8_t> image(18200, 0);
    // The side byte stays 0 in this image, so record 3 counts for side 0 and its number 9 shows up
    // in the first counter.
    image[91 * 3 + 22] = 4;   // record 3 in use ...
    image[91 * 3 + 86] = 6;   // ... with an animation
    image[91 * 3 + 65] = 1;
    image[91 * 3 + 89] = 9;
    image[91 * 8 + 86] = 6;   // a free record keeps its bytes
    log().file_image = image;
    put_words(kCounters, {0, 0, 0, 0});
    EXPECT_EQ(call_cdecl(kRead, {kFile}), 1u);
    // The read opens the table itself: entry 0 of the log is the allocation, entry 1 the file
    // read.
    auto read_call = log().calls[1];
    EXPECT_EQ(read_call.routine, kFileReadAt);
    EXPECT_EQ(read_call.args, (std::vector<uint32_t>{kFile, read32(ctx, kTablePtr), 18200}));
    // The animation byte is dropped for a record in use, while the strength in the next check
    // comes through unchanged.
    EXPECT_EQ(get(entity(3), 86), 0);
    EXPECT_EQ(get(entity(3), 22), 4);
    EXPECT_EQ(get(entity(8), 86), 6);
    EXPECT_EQ(read32(ctx, kCounters), 9u);
}

TEST_F(EntityTable, FileFailuresReportTheirLines) {
    log().file_result = 0;
    EXPECT_EQ(call_cdecl(kRead, {kFile}), 0u);
    EXPECT_NE(read32(ctx, kTablePtr), 0u) << "the table stays open";
    // The table left open by the failed read is what lets the write get as far as the file and
    // report 2706.
    EXPECT_EQ(call_cdecl(kWrite, {kFile}), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{2657, 2706}));
    log().alloc_fails = true;
    log().report_lines.clear();
    EXPECT_EQ(call_cdecl(kRead, {kFile}), 0u);
    // Open reports 118 for the missing block, then the read adds 2647 of its own.
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{118, 2647}));
}

TEST_F(EntityTable, WriteHandsOverTheWholeImage) {
    open_table();
    // Record 199 is the last one, so its bytes appear only if the image is written to the end.
    put_entity(199, 2, 1, 4, 4);
    EXPECT_EQ(call_cdecl(kWrite, {kFile}), 1u);
    ASSERT_EQ(log().written.size(), 18200u);
    EXPECT_EQ(log().written[91 * 199 + 22], 1);
    EXPECT_EQ(log().written[91 * 199 + 76], 2);
}

TEST_F(EntityTable, AnimationSlotByteAndClassChange) {
    open_table();
    uint32_t e = put_entity(4, 1, 0, 1, 1);
    // Only the low byte of 0x1203 is stored, which is 3.
    call_cdecl(kSet86, {e, 0x1203});
    EXPECT_EQ(get(e, 86), 3);
    EXPECT_EQ(call_cdecl(kGet86, {e}), 3u);
    call_cdecl(kClear86, {e});
    EXPECT_EQ(call_cdecl(kGet86, {e}), 0u);
    // A null entity answers 0, the same as no animation, but it is reported (394).
    EXPECT_EQ(call_cdecl(kGet86, {0}), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{394}));

    set(e, 63, 12);
    // Byte +61 of a Def67 entry names the entry it changes to: 12 leads to 30, and 30 leads back
    // to itself, so the second change succeeds without effect.
    write8(ctx, def67(12) + 61, 30);
    write8(ctx, def67(30) + 61, 30);
    EXPECT_EQ(call_cdecl(kClassChange, {e}), 1u);
    EXPECT_EQ(get(e, 63), 30);
    EXPECT_EQ(call_cdecl(kClassChange, {e}), 1u);
    EXPECT_EQ(get(e, 63), 30) << "an entry that changes to itself";
}

TEST_F(EntityTable, RemoveAtCellCountsLossesOfSidesZeroToThree) {
    // A loss is counted only if the side is 0 to 3, the rank is above 1 and the progress byte
    // isn't 0. The last three cases each fail one of these.
    struct Case {
        uint8_t side, rank;
        uint32_t progress;
        bool loss;
    } cases[] = {
        {2, 2, 1, true}, {2, 1, 1, false}, {2, 5, 0, false}, {0xff, 2, 1, false},
    };
    for (const Case& c : cases) {
        open_table();
        // Opening the table logs an allocation, which is dropped here so that only the removal's
        // calls remain.
        log().calls.clear();
        log().progress_u8_261 = c.progress;
        // Starting at 255 makes one count visible as a wrap to 0, and an untouched entry keeps
        // 255.
        for (uint32_t s = 0; s < 4; ++s) write8(ctx, kProgressEntries + 40 * s + 36, 255);
        uint32_t e = put_entity(9, 1, c.side, 5, 6);
        set(e, 77, c.rank);
        EXPECT_EQ(call_cdecl(kRemoveAtCell, {5, 6}), 1u);
        EXPECT_EQ(get(e, 22), 0) << "the record is free";
        EXPECT_EQ(get(e, 76), 1) << "its other bytes stay";
        // 0xffff in the cell means no entity, the same value the lookup by id treats apart.
        EXPECT_EQ(read16(ctx, map_cell(5, 6) + 7), 0xffff);
        EXPECT_EQ(log().calls_of(kObjectReleaseAt), (std::vector<uint32_t>{e}));
        EXPECT_EQ(log().calls_of(kMarkCellsAt), (std::vector<uint32_t>{9}));
        EXPECT_EQ(log().calls_of(kProgressEntryAt), c.loss ? std::vector<uint32_t>{c.side} : std::vector<uint32_t>{});
        EXPECT_EQ(read8(ctx, kProgressEntries + 40 * 2 + 36), c.loss ? 0 : 255) << "8-bit count wraps";
    }
    EXPECT_TRUE(log().report_lines.empty());
}

TEST_F(EntityTable, RemoveAtCellFailuresLeaveTheRecordInUse) {
    open_table();
    uint32_t e = put_entity(9, 1, 0, 5, 6);
    // Each case stops at a later step: the position (10, 0) is refused, (1, 1) holds no entity,
    // the object's release fails, and the marking of cells fails after a good release. The
    // strength byte is cleared only when all of them succeed.
    struct Case {
        uint32_t x, y, release, mark, line;
    } cases[] = {{10, 0, 1, 1, 423}, {1, 1, 1, 1, 429}, {5, 6, 0, 1, 460}, {5, 6, 1, 0, 470}};
    for (const Case& c : cases) {
        log().report_lines.clear();
        log().object_release_result = c.release;
        log().mark_cells_result = c.mark;
        EXPECT_EQ(call_cdecl(kRemoveAtCell, {c.x, c.y}), 0u) << c.line;
        EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{c.line}));
        EXPECT_EQ(get(e, 22), 1);
        // The id is put back so that the next case finds the entity in its cell, whatever the
        // failed attempt left there.
        write16(ctx, map_cell(5, 6) + 7, 9);
    }
}

TEST_F(EntityTable, RemoveSideTakesTheRecordsOfThatSideOnly) {
    open_table();
    put_entity(1, 1, 0xff, 1, 1);
    put_entity(2, 1, 0, 2, 2);
    put_entity(3, 1, 0xff, 3, 3);
    // The side byte is compared as an unsigned value in 32 bits: 0xff in a record is 255, which
    // isn't 0xFFFFFFFF.
    call_cdecl(kRemoveSide, {0xFFFFFFFFu});
    EXPECT_TRUE(log().calls_of(kMapCellSetMarkAt).empty()) << "-1 matches no side";
    call_cdecl(kRemoveSide, {0xff});
    EXPECT_EQ(log().calls_of(kMapCellSetMarkAt), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(read8(ctx, map_cell(1, 1)), 1);
    EXPECT_EQ(read8(ctx, map_cell(3, 3)), 1);
    EXPECT_EQ(get(entity(1), 22), 0);
    EXPECT_EQ(get(entity(2), 22), 1);
    EXPECT_EQ(get(entity(3), 22), 0);

    log().object_release_result = 0;  // a refused removal is reported and the loop goes on
    put_entity(4, 1, 0, 4, 4);
    call_cdecl(kRemoveSide, {0});
    // Entities 2 and 4 are both of side 0. For each, the inner removal reports 460 and the loop
    // adds 6789.
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{460, 6789, 460, 6789}));
}

}  // namespace
}  // namespace recomp::test
