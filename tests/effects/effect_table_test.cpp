// The effect table: allocation of the lowest free record, the refusals, freeing and clearing, the table's
// creation, effect_place and the four accessors.
#include "support/effects_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kRock = 0x4c2400, kMissing = 0x4c2410, kEmpty = 0x4fa524;
// The refusal value of the allocator; 0 could not serve, because it is the index of the first
// record.
constexpr uint32_t kNone = 0xFFFFFFFFu;

class EffectTableTest : public EffectsTest {
protected:
    // Puts the two names into memory, where the lookup reads them; "rock" resolves to model 7 in
    // these tests and "missing" to none.
    EffectTableTest() {
        put_text(kRock, "rock");
        put_text(kMissing, "missing");
    }
};

TEST_F(EffectTableTest, AllocFillsTheLowestFreeRecord) {
    make(0, Made{});
    // Leftovers in two places: the allocator clears the word at 0x20 but does not write the bytes
    // at 0x2a, so the code that reads those must not expect zeros in a new record.
    put32(record(1) + 0x2a, 0x12345678);  // left by an earlier occupant
    put32(record(1) + 0x20, 99);
    // The arguments after the name and the render class are x, y, z, a, b, c, kind, life, vx, vy,
    // vz, param and delay. Narrow fields keep the low bits: a 0x11234 becomes 0x1234 and param 300
    // becomes 44.
    EXPECT_EQ(alloc(kRock, 0, 10, -20, 30, 0x11234, 5, 6, 41, 12, -7, 8, 9, 300, 4), 1u);
    EXPECT_EQ(in_use(1), 1u);
    EXPECT_EQ(field32(1, 0x0c), 7);
    EXPECT_EQ(field32(1, 0x14), 10);
    EXPECT_EQ(field32(1, 0x18), -20);
    EXPECT_EQ(field32(1, 0x1c), 30);
    EXPECT_EQ(field32(1, 0x20), 0);
    EXPECT_EQ(field16(1, 0x24), 0x1234);
    EXPECT_EQ(field16(1, 0x26), 5);
    EXPECT_EQ(field16(1, 0x28), 6);
    EXPECT_EQ(field8(1, 0x44), 41);
    EXPECT_EQ(field8(1, 0x45), 12);
    EXPECT_EQ(field32(1, 0x48), -7);
    EXPECT_EQ(field32(1, 0x4c), 8);
    EXPECT_EQ(field32(1, 0x50), 9);
    EXPECT_EQ(field8(1, 0x54), 300 & 0xff);
    EXPECT_EQ(field8(1, 0x55), 4);
    EXPECT_EQ(field8(1, 0x56), 0);
    EXPECT_EQ(read32(ctx, record(1) + 0x2a), 0x12345678u);
    ASSERT_EQ(count("engine_find_resource"), 1u);
    EXPECT_EQ(calls_named("engine_find_resource")[0].args[0], kRock);
}

TEST_F(EffectTableTest, LifeZeroIsRefusedWithoutALookup) {
    // Life 0x100 is not 0 as a whole, but its low byte, which is what the record would store, is.
    // The refusal comes ahead of the model lookup.
    EXPECT_EQ(alloc(kRock, 0, 0, 0, 0, 0, 0, 0, 1, 0x100, 0, 0, 0, 0, 0), kNone);
    EXPECT_EQ(count("engine_find_resource"), 0u);
    EXPECT_EQ(used_count(), 0u);
}

// The block has room for 451 records, yet only 0 to 449 are handed out, so a full table must be
// refused although record 450 is free.
TEST_F(EffectTableTest, AFullTableRefusesAndNeverHandsOutRecord450) {
    fill_table();
    EXPECT_EQ(alloc(kEmpty, 2, 0, 0, 0, 0, 0, 0, 1, 5, 0, 0, 0, 0, 0), kNone);
    EXPECT_EQ(in_use(450), 0u);
}

TEST_F(EffectTableTest, AnUnknownModelLeavesTheRecordForTheNextCall) {
    // The lookup comes before any field is written: x is still 0 after the refusal, and the next
    // call gets the same index 0.
    EXPECT_EQ(alloc(kMissing, 0, 1, 2, 3, 0, 0, 0, 1, 5, 0, 0, 0, 0, 0), kNone);
    EXPECT_EQ(in_use(0), 0u);
    EXPECT_EQ(field32(0, 0x14), 0);
    EXPECT_EQ(alloc(kEmpty, 2, 1, 2, 3, 0, 0, 0, 1, 5, 0, 0, 0, 0, 0), 0u);
}

TEST_F(EffectTableTest, SpritesTakeNoModelAndNoLookup) {
    // The class is judged by its low byte, so 0x102 is a sprite like 2. The name given is one that
    // would fail a lookup, which proves that none is made. The three rounds take indexes 0 to 2.
    for (uint32_t render_class : {2u, 3u, 0x102u}) {
        forget();
        uint32_t index = alloc(kMissing, render_class, 0, 0, 0, 0, 0, 0, 1, 5, 0, 0, 0, 0, 0);
        ASSERT_NE(index, kNone) << render_class;
        EXPECT_EQ(field32(index, 0x0c), -1);
        EXPECT_EQ(field8(index, 0x56), render_class & 0xff);
        EXPECT_EQ(count("engine_find_resource"), 0u) << render_class;
    }
    // Any other class is a model.
    EXPECT_EQ(alloc(kRock, 7, 0, 0, 0, 0, 0, 0, 1, 5, 0, 0, 0, 0, 0), 3u);
    EXPECT_EQ(field32(3, 0x0c), 7);
}

TEST_F(EffectTableTest, FreeTakesIndexes0To450) {
    struct Case { int32_t index; uint32_t result; };
    // The limits are wider than the allocator's: 450 is accepted though it is not handed out. The
    // index is signed, so -1 is refused instead of being taken as a huge number.
    for (Case c : {Case{0, 1}, Case{449, 1}, Case{450, 1}, Case{451, 0}, Case{-1, 0}}) {
        // Marks the record as used first, so that the check below sees a real change; the two
        // refused indexes lie outside the block and must not be written.
        if (c.index >= 0 && c.index <= 450) put32(record(static_cast<uint32_t>(c.index)), 1);
        EXPECT_EQ(call_cdecl(0x41e320, {static_cast<uint32_t>(c.index)}), c.result) << c.index;
        if (c.result) {
            EXPECT_EQ(in_use(static_cast<uint32_t>(c.index)), 0u);
        }
    }
    // Record 451 would be past the block: nothing there was touched.
    EXPECT_EQ(read32(ctx, record(451)), 0u);
}

TEST_F(EffectTableTest, AllocTakesAFreedRecordAgain) {
    for (uint32_t i = 0; i < 5; ++i) make(i, Made{});
    // Indexes 0 to 4 are taken, so with 3 freed the search has to return 3 and not go on to 5.
    call_cdecl(0x41e320, {3});
    EXPECT_EQ(alloc(kEmpty, 2, 0, 0, 0, 0, 0, 0, 1, 5, 0, 0, 0, 0, 0), 3u);
}

TEST_F(EffectTableTest, ClearFreesRecords0To449AndTouchesNothingElse) {
    fill_table();
    put32(record(450), 1);
    // The whole block is compared byte by byte, including record 450, which is marked as used but
    // lies beyond the clearing.
    auto before = get_bytes(kTable, 88 * 451);
    call_cdecl(0x41dec0, {});
    auto after = get_bytes(kTable, 88 * 451);
    for (uint32_t i = 0; i < 451; ++i) {
        for (uint32_t b = 0; b < 88; ++b) {
            uint32_t at = 88 * i + b;
            // The first 4 bytes of a record are its in-use word. Clearing zeroes just that, so
            // positions and the rest of an old record survive until it is allocated again.
            if (i < 450 && b < 4) {
                EXPECT_EQ(after[at], 0) << i;
            }
            else {
                ASSERT_EQ(after[at], before[at]) << i << " +" << b;
            }
        }
    }
}

TEST_F(EffectTableTest, FreeActiveFreesEveryRecordInUse) {
    for (uint32_t i : {0u, 17u, 449u}) make(i, Made{});
    // Record 450 is outside the range of this pass too and keeps its mark.
    put32(record(450), 1);
    EXPECT_EQ(call_cdecl(0x41e370, {}), 1u);
    EXPECT_EQ(used_count(), 0u);
    EXPECT_EQ(in_use(450), 1u);
}

TEST_F(EffectTableTest, CreateTakesTheBlockAndClearsRecordsAndSlots) {
    put32(0x4fe638, 0);
    put32(0x50de54, 0);
    // The allocation hands its result back through its first argument, so the callback has to
    // write the handle there as well as answer 1.
    plan(0x44af30).effect = [](CpuContext& c) {
        write32(c, arg(c, 0), kTableHandle);
        return 1u;
    };
    make(5, Made{});
    // Slot 19 is the last source slot: the slots are 28 bytes long, and 0x4fe408 + 28 * 20 is
    // 0x4fe638, where the table handle begins. Creation clears the first byte of the slot, and the
    // 0x55 beside it must survive.
    write8(ctx, 0x4fe408 + 28 * 19, 3);
    write8(ctx, 0x4fe408 + 28 * 19 + 1, 0x55);
    write8(ctx, 0x4fe648, 9);
    EXPECT_EQ(call_cdecl(0x41de40, {}), 1u);
    ASSERT_EQ(count("tracked_alloc"), 1u);
    // 39688 bytes is 88 * 451, the 450 usable records and one more.
    EXPECT_EQ(calls_named("tracked_alloc")[0].args, (std::vector<uint32_t>{0x4fe638, 39688, 0x4c20d4}));
    EXPECT_EQ(in_use(5), 0u);
    EXPECT_EQ(read8(ctx, 0x4fe408 + 28 * 19), 0);
    EXPECT_EQ(read8(ctx, 0x4fe408 + 28 * 19 + 1), 0x55);
    EXPECT_EQ(read8(ctx, 0x4fe648), 0);
}

TEST_F(EffectTableTest, CreateWithoutABlockAnswers0AndClearsNothing) {
    // With no callback and a planned answer of 0 the allocation fails; the clearing must then be
    // skipped, as record 5 shows by staying in use.
    plan(0x44af30).effect = nullptr;
    plan(0x44af30).result = 0;
    make(5, Made{});
    EXPECT_EQ(call_cdecl(0x41de40, {}), 0u);
    EXPECT_EQ(in_use(5), 1u);
}

TEST_F(EffectTableTest, FreeGivesTheBlockBackAndAnswers1Always) {
    // The answer of the release call is ignored: 0 from it still gives 1 here.
    for (uint32_t result : {1u, 0u}) {
        forget();
        plan(0x44b070).result = result;
        EXPECT_EQ(call_cdecl(0x41de90, {}), 1u);
        ASSERT_EQ(count("tracked_free"), 1u);
        EXPECT_EQ(calls_named("tracked_free")[0].args[0], kTableHandle);
    }
}

// --- effect_place --------------------------------------------------------------------------------------------

TEST_F(EffectTableTest, PlaceMakesOneKind50SpriteFromTheLowBytes) {
    // The last three arguments are a, param and life, each cut to its low byte: 260 gives 4, 0x10a
    // gives 10 and 0x208 gives 8.
    EXPECT_EQ(call_cdecl(0x423720, {100, 200, 300, 260, 0x10a, 0x208}), 1u);
    EXPECT_EQ(in_use(0), 1u);
    EXPECT_EQ(field8(0, 0x44), 50);
    EXPECT_EQ(field8(0, 0x56), 2);
    EXPECT_EQ(field16(0, 0x24), 4);
    EXPECT_EQ(field16(0, 0x26), 0);
    EXPECT_EQ(field8(0, 0x54), 10);
    EXPECT_EQ(field8(0, 0x45), 8);
    EXPECT_EQ(field32(0, 0x1c), 300);
    EXPECT_EQ(field32(0, 0x0c), -1);
    EXPECT_TRUE(draws().empty());
}

// The caller cannot tell a refusal from a success: a life whose low byte is 0 and a full table
// both answer 1.
TEST_F(EffectTableTest, PlaceAnswers1WhenNothingIsMade) {
    EXPECT_EQ(call_cdecl(0x423720, {1, 2, 3, 0, 5, 0x100}), 1u);
    EXPECT_EQ(used_count(), 0u);
    fill_table();
    EXPECT_EQ(call_cdecl(0x423720, {1, 2, 3, 0, 5, 8}), 1u);
}

// --- accessors -------------------------------------------------------------------------------------------------

TEST_F(EffectTableTest, FirstActivePositionFindsTheFirstRecordInUse) {
    constexpr uint32_t kOut = 0x03000000;
    // Marker values in the four outputs: with no record in use the call leaves them as they were,
    // so a caller has to set them beforehand.
    put_words(kOut, {11, 22, 33, 44});
    call_cdecl(0x42b4b0, {kOut, kOut + 4, kOut + 8, kOut + 12});
    EXPECT_EQ(get_bytes(kOut, 16), (std::vector<uint8_t>{11, 0, 0, 0, 22, 0, 0, 0, 33, 0, 0, 0, 44, 0, 0, 0}));
    // Index 449 is the last one searched. The outputs are x, y, z and the index.
    make(449, Made{.render_class = 1, .x = -5, .y = 6, .z = 7});
    call_cdecl(0x42b4b0, {kOut, kOut + 4, kOut + 8, kOut + 12});
    EXPECT_EQ(read_i32(ctx, kOut), -5);
    EXPECT_EQ(read_i32(ctx, kOut + 4), 6);
    EXPECT_EQ(read_i32(ctx, kOut + 8), 7);
    EXPECT_EQ(read_i32(ctx, kOut + 12), 449);
    // A class-1 record is found but not counted.
    EXPECT_EQ(update_all(), 1u);
    EXPECT_EQ(call_cdecl(0x42b4a0, {}), 0u);
}

TEST_F(EffectTableTest, DoneFlagAccessors) {
    put32(0x4fe63c, 1);
    EXPECT_EQ(call_cdecl(0x42b480, {}), 1u);
    // The clearing accessor has no result of its own: the marker in eax comes back unchanged, so
    // its answer must not be used.
    ctx.eax = 0x5eed;
    EXPECT_EQ(call_cdecl(0x42b490, {}), 0x5eedu);
    EXPECT_EQ(done_flag(), 0u);
    EXPECT_EQ(call_cdecl(0x42b480, {}), 0u);
    put32(0x4fe640, 12);
    EXPECT_EQ(call_cdecl(0x42b4a0, {}), 12u);
}

}  // namespace
}  // namespace recomp::test
