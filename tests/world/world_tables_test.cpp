// The world tables: creation at start, release at shutdown, the getters, counts and clears, the cell objects
// of table D and the header object.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/world_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kCreate = 0x4046a0, kFree = 0x404980, kAGet = 0x404bd0, kBGet = 0x404c70, kCGet = 0x404ca0,
                   kDGet = 0x404c40, kEGet = 0x404c00, kBCount = 0x407410, kCCount = 0x407420,
                   kBLast = 0x404f70, kBClear = 0x404a80, kCClear = 0x404a90, kDClear = 0x404aa0,
                   kEClear = 0x405040, kHeaderClear = 0x404ad0, kDAdd = 0x404ae0, kHeaderSet = 0x404da0,
                   kRefresh = 0x404cd0;
// Each k...Records word holds the pointer to a table's block, not the block itself, so a test
// reads the word first and then adds record size times id. The words are filled by the create
// call.
constexpr uint32_t kARecords = 0x4fa804, kBRecords = 0x4fa80c, kCRecords = 0x4fa818, kDRecords = 0x4fa820,
                   kERecords = 0x4fa828, kDCount = 0x4fa7b0, kBCountWord = 0x4fa7b4, kCCountWord = 0x4fa7b8,
                   kScenery = 0x4fa7fc, kWorldScene = 0x4fae30, kHeaderPresent = 0x4fa76c, kHeader = 0x4fa770;
constexpr uint32_t kName = 0x20800000, kOutId = 0x20800100;

using WorldTables = WorldTest;

TEST_F(WorldTables, CreateTakesTheFiveBlocksInOrder) {
    // Seeded with a nonzero value so that the zero read after the call proves that creation writes
    // this word.
    put32(kScenery, 5);
    put_text(0x4c0020, "world");
    EXPECT_EQ(call_cdecl(kCreate, {}), 1u);
    // The order matters: scene_reset stands between the first and second tracked_alloc, so table A
    // is initialised before table B's block is requested.
    std::vector<std::string> expected = {"objfw_init", "check_data_files", "string", "registry_scene", "~string",
                                         "tracked_alloc", "scene_reset", "tracked_alloc", "tracked_alloc",
                                         "tracked_alloc", "tracked_alloc", "effects_create"};
    EXPECT_EQ(world_log().names(), expected);
    EXPECT_EQ(read32(ctx, kWorldScene), kSceneDouble);
    EXPECT_EQ(read32(ctx, kScenery), 0u);
    // Each size is a record size times one more than the table's highest id: 77 * 201, 66 * 151,
    // 64 * 151, 70 * 2501 and 66 * 81. The getter test below uses the same record sizes.
    uint32_t sizes[] = {15477, 9966, 9664, 175070, 5346};
    uint32_t tags[] = {0x4bfffc, 0x4bffdc, 0x4bffbc, 0x4bff9c, 0x4bff78};
    uint32_t handles[] = {0x4fa800, 0x4fa808, 0x4fa814, 0x4fa81c, 0x4fa824};
    uint32_t pointers[] = {kARecords, kBRecords, kCRecords, kDRecords, kERecords};
    uint32_t k = 0;
    for (const WorldLog::Call& c : world_log().calls) {
        if (c.what != "tracked_alloc") continue;
        EXPECT_EQ(c.args, (std::vector<uint32_t>{handles[k], sizes[k], tags[k]}));
        // A handle indexes an array of 74-byte entries at 0x50de50 whose pointer lies at offset 4.
        // The table's pointer word has to equal that pointer, which ties handle and block
        // together.
        EXPECT_EQ(read32(ctx, pointers[k]), read32(ctx, 0x50de50 + 74 * read32(ctx, handles[k]) + 4));
        ++k;
    }
    // Without this check the loop would also pass if no allocation had been logged.
    EXPECT_EQ(k, 5u);
    EXPECT_EQ(world_log().args_of("string")[1], 0x4c0020u);
    for (uint32_t slot = 0; slot < 20; ++slot)
        EXPECT_EQ(read32(ctx, 0x4fa830 + 76 * slot + 0x0c), 3u) << "the frames left come from random_int";
}

TEST_F(WorldTables, CreateStopsAtTheFirstFailingStep) {
    // The allocation double refuses by size, and 9664 occurs once among the five blocks, so A and
    // B succeed and C is the first to fail.
    world_log().refused_alloc_size = 9664;  // table C's block
    // A marker value: it must survive, which shows that a refused allocation does not overwrite
    // the pointer word.
    put32(kCRecords, 0x1234);
    EXPECT_EQ(call_cdecl(kCreate, {}), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{312}));
    EXPECT_NE(read32(ctx, kARecords), 0u);
    EXPECT_NE(read32(ctx, kBRecords), 0u);
    EXPECT_EQ(read32(ctx, kCRecords), 0x1234u);
    std::vector<std::string> names = world_log().names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "scene_reset"), 1) << "table_a_init ran";
    EXPECT_EQ(std::count(names.begin(), names.end(), "effects_create"), 0);

    struct Case {
        // A pointer to member lets one loop zero a different step's result in each case.
        uint32_t WorldLog::*step;
        uint32_t line;
    } cases[] = {{&WorldLog::objfw_init, 244}, {&WorldLog::check_data_files, 254}, {&WorldLog::effects_create, 348}};
    for (const Case& c : cases) {
        // Resetting the log restores the default results and drops the refused size, so the step
        // zeroed next is the one that fails.
        world_log() = {};
        world_log().*c.step = 0;
        log().report_lines.clear();
        EXPECT_EQ(call_cdecl(kCreate, {}), 0u);
        EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{c.line}));
    }
}

TEST_F(WorldTables, FreeGoesOnPastARefusedHandle) {
    create_tables();
    put32(0x4fa808, 0xBAD);  // table B's handle
    // The last step fails too. Shutdown still returns 1, and the two failures show only as two
    // report lines.
    world_log().effects_free = 0;
    EXPECT_EQ(call_cdecl(kFree, {}), 1u);
    // All five tracked_free calls are logged although the second gets a bad handle, so the blocks
    // of C, D and E are still released.
    EXPECT_EQ(world_log().names(), (std::vector<std::string>{"objfw_shutdown", "tracked_free", "tracked_free",
                                                             "tracked_free", "tracked_free", "tracked_free",
                                                             "effects_free"}));
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{387, 411}));
}

TEST_F(WorldTables, GettersTakeSixteenBitIds) {
    create_tables();
    uint32_t a = read32(ctx, kARecords), b = read32(ctx, kBRecords), c = read32(ctx, kCRecords),
             d = read32(ctx, kDRecords), e = read32(ctx, kERecords);
    // The counts are set by hand because no records were added. C and D accept an id equal to the
    // count: with 3 in C's count, id 3 gives a record and id 4 gives null.
    put32(kBCountWord, 151);
    put32(kCCountWord, 3);
    put32(kDCount, 2500);
    struct Case {
        // A line of 0 means that no report is expected. Only the low 16 bits of an id count:
        // 0x10005 gives record 5 and 0x10000 gives record 0. Of the refused ids here, only table
        // E's is reported.
        uint32_t getter, id, record, line;
    } cases[] = {
        {kAGet, 200, a + 77 * 200, 0}, {kAGet, 201, 0, 0},           {kAGet, 0x10005, a + 77 * 5, 0},
        {kEGet, 80, e + 66 * 80, 0},   {kEGet, 81, 0, 647},          {kEGet, 0x10000, e, 0},
        {kDGet, 2500, d + 70 * 2500, 0}, {kDGet, 2501, 0, 0},        {kCGet, 3, c + 64 * 3, 0},
        {kCGet, 4, 0, 0},              {kBGet, 150, b + 66 * 150, 0}, {kBGet, 151, 0, 0},  // past the block
    };
    for (const Case& k : cases) {
        log().report_lines.clear();
        EXPECT_EQ(call_cdecl(k.getter, {k.id}), k.record) << std::hex << k.getter << " " << k.id;
        EXPECT_EQ(log().report_lines, k.line ? std::vector<uint32_t>{k.line} : std::vector<uint32_t>{});
    }
    EXPECT_EQ(call_cdecl(kBCount, {}), 151u);
    EXPECT_EQ(call_cdecl(kCCount, {}), 3u);
    put32(0x4fa810, 0x4444);
    EXPECT_EQ(call_cdecl(kBLast, {}), 0x4444u);
    EXPECT_EQ(call_cdecl(kBClear, {}), 1u);
    EXPECT_EQ(call_cdecl(kCClear, {}), 1u);
    EXPECT_EQ(call_cdecl(kBCount, {}), 0u);
    EXPECT_EQ(call_cdecl(kCCount, {}), 0u);
}

TEST_F(WorldTables, ClearsLeaveTheSpareRecords) {
    create_tables();
    uint32_t d = read32(ctx, kDRecords), e = read32(ctx, kERecords);
    // The spare records are number 2500 in D and number 80 in E. They get 7, which differs from
    // the cleared values 1 and 0xff, so a clear that ran one record too far would show.
    put32(d + 70 * 2500 + 0x40, 7);
    write8(ctx, e + 66 * 80 + 0x40, 7);
    // A count of 12 must not limit the clear: record 2499, far beyond it, is checked below as
    // well.
    put32(kDCount, 12);
    EXPECT_EQ(call_cdecl(kDClear, {}), 1u);
    EXPECT_EQ(call_cdecl(kEClear, {}), 1u);
    EXPECT_EQ(read32(ctx, kDCount), 0u);
    EXPECT_EQ(read32(ctx, d + 0x40), 1u);
    EXPECT_EQ(read32(ctx, d + 70 * 2499 + 0x40), 1u);
    EXPECT_EQ(read32(ctx, d + 70 * 2500 + 0x40), 7u);
    EXPECT_EQ(read8(ctx, e + 66 * 79 + 0x40), 0xff);
    EXPECT_EQ(read8(ctx, e + 66 * 80 + 0x40), 7);
}

TEST_F(WorldTables, TableDAddFillsTheNextRecord) {
    create_tables();
    uint32_t d = read32(ctx, kDRecords);
    // The model lookup double finds names in this map, so "cell" resolves to 42 and a name that is
    // not in it fails.
    world_log().models["cell"] = 42;
    put_text(kName, "cell");
    // The count before the call is the new record's id: with 4 here, record 4 is filled, 4 goes to
    // the id output and the count becomes 5.
    put32(kDCount, 4);
    EXPECT_EQ(call_cdecl(kDAdd, {kName, 100, 200, 0xFFFFFF00u, 0x12345, 0x800, 0xFFFF, 7, 9, kOutId}), 1u);
    uint32_t r = d + 70 * 4;
    EXPECT_EQ(read32(ctx, kDCount), 5u);
    EXPECT_EQ(read16(ctx, kOutId), 4u);
    EXPECT_EQ(read32(ctx, r + 0x08), 42u);
    EXPECT_EQ(read32(ctx, r + 0x10), 100u);
    EXPECT_EQ(read32(ctx, r + 0x18), 0xFFFFFF00u);
    // This field is 16 bits wide, so 0x12345 is stored as 0x2345, while the coordinate 0xFFFFFF00
    // above keeps its 32 bits.
    EXPECT_EQ(read16(ctx, r + 0x20), 0x2345u);
    EXPECT_EQ(read16(ctx, r + 0x24), 0xFFFFu);
    EXPECT_EQ(read8(ctx, r + 0x44), 7);
    EXPECT_EQ(read8(ctx, r + 0x45), 9);
    EXPECT_EQ(read32(ctx, r + 0x40), 1u);

    put_text(kName, "unknown");
    EXPECT_EQ(call_cdecl(kDAdd, {kName, 1, 2, 3, 0, 0, 0, 1, 1, kOutId}), 0u);
    EXPECT_EQ(read32(ctx, kDCount), 6u) << "the count has grown by one";
    EXPECT_EQ(read16(ctx, kOutId), 4u);
    // The line's report, then the name's (format, text, name: the name is the third word).
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{557, kName}));

    log().report_lines.clear();
    // 2500 is the full table. The add is refused before the count moves, so ids run from 0 to 2499
    // and the spare record is not handed out.
    put32(kDCount, 2500);
    EXPECT_EQ(call_cdecl(kDAdd, {kName, 1, 2, 3, 0, 0, 0, 1, 1, kOutId}), 0u);
    EXPECT_EQ(read32(ctx, kDCount), 2500u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{529}));
}

TEST_F(WorldTables, HeaderObject) {
    put_text(kName, "mast");
    // The name has no model yet, so the call fails and the present flag stays 0.
    EXPECT_EQ(call_cdecl(kHeaderSet, {kName, 1, 2, 3, 4, 5, 6}), 0u);
    EXPECT_EQ(read32(ctx, kHeaderPresent), 0u);
    world_log().models["mast"] = 8;
    // A leftover value that a successful set must overwrite with 0.
    put32(kHeader + 0x1c, 77);
    EXPECT_EQ(call_cdecl(kHeaderSet, {kName, 1, 2, 3, 0x10004, 5, 6}), 1u);
    EXPECT_EQ(read32(ctx, kHeaderPresent), 1u);
    EXPECT_EQ(get_bytes(kHeader + 8, 4), (std::vector<uint8_t>{8, 0, 0, 0}));
    EXPECT_EQ(read32(ctx, kHeader + 0x10), 1u);
    EXPECT_EQ(read32(ctx, kHeader + 0x18), 3u);
    EXPECT_EQ(read32(ctx, kHeader + 0x1c), 0u);
    EXPECT_EQ(read16(ctx, kHeader + 0x20), 4u);
    EXPECT_EQ(read16(ctx, kHeader + 0x24), 6u);
    EXPECT_EQ(call_cdecl(kHeaderClear, {}), 1u);
    EXPECT_EQ(read32(ctx, kHeaderPresent), 0u);
}

TEST_F(WorldTables, RefreshReadsTheBlockPointersOfAToD) {
    create_tables();
    // Read before the pointers are zeroed. The last check uses it to show that table E had a
    // block, so the null left after the refresh is not a failed creation.
    uint32_t e = read32(ctx, kERecords);
    // With the words nulled, any value found afterwards must have been written by the refresh.
    for (uint32_t p : {kARecords, kBRecords, kCRecords, kDRecords, kERecords}) put32(p, 0);
    call_cdecl(kRefresh, {});
    for (uint32_t p : {kARecords, kBRecords, kCRecords, kDRecords}) EXPECT_NE(read32(ctx, p), 0u);
    EXPECT_EQ(read32(ctx, kERecords), 0u) << "table E's pointer is not refreshed";
    EXPECT_NE(e, 0u);
}

}  // namespace
}  // namespace recomp::test
