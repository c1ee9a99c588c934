// The world tables' piece of a mission file: writing, reading back, the rebuild after a load, and the scenery
// text file.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/mod/guest_string.h"
#include "world2/world2_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kWorldLoad = 0x407c70, kWorldWrite = 0x407b20, kTableBWrite = 0x407bd0,
                   kTableBRead = 0x407c20, kBlockSize = 0x407400, kLoadText = 0x407640, kRebuild = 0x407aa0,
                   kReplay = 0x4079d0, kToggle = 0x407b00;
// The block starts at 0x4fa528 and is 724 bytes long, so it ends right before kScenery, which is
// therefore not stored. The header's flag lies inside it at offset 580, and the counts of tables
// D, B and C at 648, 652 and 656.
constexpr uint32_t kBlock = 0x4fa528, kRingShown = 0x4fa528, kHeaderPresent = 0x4fa76c, kDCount = 0x4fa7b0,
                   kBCount = 0x4fa7b4, kCCount = 0x4fa7b8, kScenery = 0x4fa7fc, kBRecords = 0x4fa80c,
                   kDRecords = 0x4fa820, kCells = 0x4feb6c, kCellCount = 0x4feb70;
constexpr uint32_t kPath = 0x20a00000;
// The sum of the three parts in file order: 724 for the block, 9900 for 150 records of table B at
// 66 bytes, and 175000 for 2500 records of table D at 70 bytes.
constexpr uint32_t kPieceSize = 185624;

// Resolving table B and adding to table C are doubles here, so these tests see the order of the
// load's steps and the bytes it moves, not the work of those two routines.
class WorldFile : public World2Test {
protected:
    WorldFile() {
        use_table_doubles();
        create_tables();
    }
    std::vector<uint8_t> guest_bytes(uint32_t at, uint32_t n) {
        std::vector<uint8_t> out(n);
        for (uint32_t i = 0; i < n; ++i) out[i] = read8(ctx, at + i);
        return out;
    }
    // The step of 7 makes neighbouring bytes differ and repeats only after 256 bytes, so data
    // restored at a wrong offset does not match by chance.
    void fill(uint32_t at, uint32_t n, uint8_t seed) {
        for (uint32_t i = 0; i < n; ++i) write8(ctx, at + i, static_cast<uint8_t>(seed + i * 7));
    }
    // A mission piece in the doubles' mission file, made by world_write from tables laid down with a pattern.
    std::vector<uint8_t> write_piece() {
        // The pattern must go in before the counts, because they lie inside the block and would be
        // overwritten by it. A patterned count would make the load refuse the piece.
        fill(kBlock, 724, 3);
        put32(kDCount, 2500);
        put32(kBCount, 151);
        put32(kCCount, 4);
        // One record more than the piece holds is filled in both tables, so that a test can look
        // at what lies past the stored part.
        fill(read32(ctx, kBRecords), 151 * 66, 5);
        fill(read32(ctx, kDRecords), 2501 * 70, 9);
        EXPECT_EQ(call_cdecl(kWorldWrite, {kMissionFile}), 1u);
        return files().files[kMissionFile].bytes;
    }
};

// The piece has one fixed size whatever the counts are: unused slots are written too. Each part is
// compared at its offset, with table D starting at 724 + 9900 = 10624.
TEST_F(WorldFile, PieceOfEmptyTablesIsItsFullSize) {
    EXPECT_EQ(call_cdecl(kBlockSize, {}), 724u);
    EXPECT_EQ(call_cdecl(kWorldWrite, {kMissionFile}), 1u);
    const std::vector<uint8_t>& piece = files().files[kMissionFile].bytes;
    ASSERT_EQ(piece.size(), kPieceSize);
    EXPECT_EQ(std::vector<uint8_t>(piece.begin(), piece.begin() + 724), guest_bytes(kBlock, 724));
    EXPECT_EQ(std::vector<uint8_t>(piece.begin() + 724, piece.begin() + 724 + 9900),
              guest_bytes(read32(ctx, kBRecords), 9900));
    EXPECT_EQ(std::vector<uint8_t>(piece.begin() + 10624, piece.end()), guest_bytes(read32(ctx, kDRecords), 175000));
}

// The failing size picks the part that fails. The bytes kept are the sum of the parts before it,
// so nothing is written after a failure and nothing already written is taken back.
TEST_F(WorldFile, WriteStopsAtTheFirstFailedTransfer) {
    struct Case {
        uint32_t failing, line;
        size_t kept;
    } cases[] = {{724, 4885, 0}, {9900, 4895, 724}, {175000, 4905, 10624}};
    for (const Case& c : cases) {
        // Resetting the files empties the mission file as well; otherwise the bytes of the case
        // before would be counted again.
        files() = {};
        log().report_lines.clear();
        files().failing_writes = {c.failing};
        EXPECT_EQ(call_cdecl(kWorldWrite, {kMissionFile}), 0u);
        EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{c.line}));
        EXPECT_EQ(files().files[kMissionFile].bytes.size(), c.kept);
    }
}

TEST_F(WorldFile, LoadRestoresWhatWasWritten) {
    std::vector<uint8_t> piece = write_piece();
    // Copies are taken before the memory is spoiled, since the load writes back to the same
    // addresses.
    std::vector<uint8_t> block = guest_bytes(kBlock, 724), b = guest_bytes(read32(ctx, kBRecords), 9900),
                         d = guest_bytes(read32(ctx, kDRecords), 175000);
    uint8_t slot150 = read8(ctx, read32(ctx, kBRecords) + 150 * 66);
    fill(kBlock, 724, 0);
    put32(kDCount, 0);
    put32(kBCount, 0);
    put32(kCCount, 0);
    // Block, counts and both tables now hold other values than the piece does, so a match below
    // can only come from the load.
    fill(read32(ctx, kBRecords), 151 * 66, 1);
    // Slot 150 gets a marker. The file holds slots 0 to 149, so the load must leave this byte
    // alone although the restored count is 151.
    write8(ctx, read32(ctx, kBRecords) + 150 * 66, 0x77);
    fill(read32(ctx, kDRecords), 2500 * 70, 2);
    // The flag lies outside the stored block, so finding it 0 afterwards shows that the load
    // itself clears it.
    put32(kScenery, 1);
    files().files[kMissionFile].position = 0;
    world_log().calls.clear();

    EXPECT_EQ(call_cdecl(kWorldLoad, {kMissionFile}), 1u);
    EXPECT_EQ(files().files[kMissionFile].position, kPieceSize);
    std::vector<uint8_t> restored = guest_bytes(kBlock, 724);
    EXPECT_EQ(read32(ctx, kHeaderPresent), 0u) << "the header object is cleared after the load";
    put32(kHeaderPresent, read32(ctx, kBlock + 580));  // compare the rest of the block as written
    for (uint32_t i = 0; i < 724; ++i) {
        // The header's four bytes are left out: the load clears them after reading, so they differ
        // from the written block by design.
        if (i >= 580 && i < 584) continue;
        ASSERT_EQ(restored[i], block[i]) << "block byte " << i;
    }
    EXPECT_EQ(read32(ctx, kRingShown), read32(ctx, kBlock));
    EXPECT_EQ(read32(ctx, kBCount), 151u);
    EXPECT_EQ(read32(ctx, kDCount), 2500u);
    EXPECT_EQ(guest_bytes(read32(ctx, kBRecords), 9900), b);
    EXPECT_EQ(guest_bytes(read32(ctx, kDRecords), 175000), d);
    EXPECT_EQ(read8(ctx, read32(ctx, kBRecords) + 150 * 66), 0x77) << "slot 150 is not stored";
    EXPECT_NE(slot150, 0x77);
    EXPECT_EQ(read32(ctx, kScenery), 0u);
    // The order matters: the three parts must be in memory before table B is resolved, and the map
    // is rebuilt before the scenery is looked for. The list ends with the existence check because
    // no scenery file is set up, which the load accepts.
    std::vector<std::string> expected = {"file_read",        "file_read",         "file_read",
                                         "table_b_resolve_models", "table_a_init", "table_e_clear",
                                         "map_cell_update_d", "data_path_fmt", "data_file_exists"};
    std::vector<std::string> names = calls();
    // Entity updates are dropped from the list so that it does not depend on what the entity table
    // holds.
    names.erase(std::remove(names.begin(), names.end(), "entity_update_cell_object"), names.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(world_log().args_of("file_read")[2], 175000u);
    EXPECT_EQ(read_guest_bytes(ctx, world_log().args_of("data_path_fmt")[1]), "rs_scene1.sce");
    EXPECT_EQ(world_log().args_of("data_path_fmt")[0], 10u);
}

// A stand-in for the block's size routine, counting its calls and answering a size of its own.
struct BlockSizeDouble {
    // The counter is static because the registered function has no object to keep it in. It
    // outlives a test, so a test sets it to zero before use.
    static inline uint32_t calls = 0;
    // Does by hand what return_cdecl does for other doubles: the result goes into eax, and adding
    // 4 to esp removes the return address.
    static void run(CpuContext& ctx) {
        ++calls;
        ctx.eax = 648;
        ctx.esp += 4;
    }
};

// The load reads the block with the size that the block's size routine gives (the write uses the block's size
// as it stands).
TEST_F(WorldFile, LoadReadsTheBlockWithTheSizeItsRoutineGives) {
    write_piece();
    files().files[kMissionFile].position = 0;
    world_log().calls.clear();
    register_function(kBlockSize, BlockSizeDouble::run);
    BlockSizeDouble::calls = 0;
    // The result is not checked. After a block of 648 bytes the next reads begin 76 bytes early in
    // the piece, so only the first read means anything here.
    call_cdecl(kWorldLoad, {kMissionFile});
    EXPECT_EQ(BlockSizeDouble::calls, 1u);
    ASSERT_FALSE(world_log().calls.empty());
    EXPECT_EQ(world_log().calls[0].what, "file_read");
    EXPECT_EQ(world_log().calls[0].args[1], kBlock);
    EXPECT_EQ(world_log().calls[0].args[2], 648u);
}

// Each case breaks one step, either a read of a given size or the result of a double, and checks
// the last call made and the last report.
TEST_F(WorldFile, LoadStopsAtItsFirstFailure) {
    write_piece();
    struct Case {
        uint32_t failing_read;
        uint32_t World2Log::*result;
        uint32_t line;
        const char* last;
    } cases[] = {{724, nullptr, 5006, "file_read"},
                 {9900, nullptr, 5022, "file_read"},
                 {175000, nullptr, 5032, "file_read"},
                 {0, &World2Log::resolve_result, 5042, "table_b_resolve_models"},
                 {0, &World2Log::update_cell_object_result, 5052, "entity_update_cell_object"},
                 {0, &World2Log::size_result, 5076, "close_file_handle"}};
    // The later cases need something to work on: without an entity no cell update would run, and
    // without a scenery file its size would not be asked for.
    open_table();
    put_entity(0, 1, 0, 1, 1);
    put_scenery("rs_scene1.sce", "x OBJCT END_FILE");
    for (const Case& c : cases) {
        // The piece is written once and only read afterwards, so rewinding it is enough for the
        // next case.
        files().files[kMissionFile].position = 0;
        files().failing_reads.clear();
        if (c.failing_read != 0) files().failing_reads = {c.failing_read};
        files().resolve_result = files().update_cell_object_result = files().size_result = 1;
        if (c.result != nullptr) files().*c.result = 0;
        log().report_lines.clear();
        world_log().calls.clear();
        EXPECT_EQ(call_cdecl(kWorldLoad, {kMissionFile}), 0u) << c.line;
        // Only the last line is compared, because an inner routine may report its own failure
        // before the load adds its line.
        EXPECT_EQ(log().report_lines.back(), c.line);
        // When the size of the scenery file fails, the last call is the close, so an open file is
        // given back before the load gives up.
        EXPECT_EQ(calls().back(), c.last) << "nothing after the failure runs";
    }
}

// The length is checked before the path is built: data_path_fmt is not called. The report line is
// 5076, the same as for a scenery file that fails to load.
TEST_F(WorldFile, ASceneryNameLongerThanItsBufferFailsTheLoad) {
    write_piece();
    files().files[kMissionFile].position = 0;
    constexpr uint32_t kLongName = 0x20a10000;
    put_text(kLongName, std::string(300, 's'));
    // Registering again replaces the fixture's scene name for this test only. The lambda needs no
    // capture, since kLongName is a constant.
    register_function(0x419ae0, [](CpuContext& c) { return_cdecl(c, kLongName); });
    world_log().calls.clear();
    EXPECT_EQ(call_cdecl(kWorldLoad, {kMissionFile}), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{5076}));
    std::vector<std::string> names = calls();
    EXPECT_EQ(std::count(names.begin(), names.end(), "data_path_fmt"), 0);
}

// Tables B and C take counts up to 151 and table D up to 2500. Values with the top bit set are
// refused too, so a negative count does not slip under the limit.
TEST_F(WorldFile, LoadRefusesCountsTheTablesCannotHold) {
    struct Case {
        uint32_t count_at;
        uint32_t value;
        bool loads;
    } cases[] = {{kBCount, 151, true},         {kBCount, 152, false}, {kBCount, 0xFFFFFFFFu, false},
                 {kCCount, 151, true},         {kCCount, 152, false}, {kDCount, 2500, true},
                 {kDCount, 2501, false},       {kDCount, 0x80000000u, false}};
    for (const Case& c : cases) {
        // Writes append, so without a fresh file each load would read the piece of the first case
        // again.
        files() = {};
        put32(kBCount, 1);
        put32(kCCount, 1);
        put32(kDCount, 1);
        put32(c.count_at, c.value);
        // The write does not check the counts, which is how a piece with a bad count can be made.
        ASSERT_EQ(call_cdecl(kWorldWrite, {kMissionFile}), 1u);
        log().report_lines.clear();
        EXPECT_EQ(call_cdecl(kWorldLoad, {kMissionFile}), c.loads ? 1u : 0u) << c.value;
        if (c.loads) continue;
        EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{5006}));
        // The OR is zero only when all three counts are zero. One bad count empties all three
        // tables, and the refused values do not stay in memory.
        EXPECT_EQ(read32(ctx, kBCount) | read32(ctx, kCCount) | read32(ctx, kDCount), 0u);
    }
}

// These two routines move only the 9900 bytes of records. The count is left to the caller, and the
// 3 set before the read must still be there after it.
TEST_F(WorldFile, TableBAloneIsWrittenAndReadWithoutItsCount) {
    fill(read32(ctx, kBRecords), 9900, 11);
    EXPECT_EQ(call_cdecl(kTableBWrite, {kMissionFile}), 1u);
    EXPECT_EQ(files().files[kMissionFile].bytes, guest_bytes(read32(ctx, kBRecords), 9900));
    fill(read32(ctx, kBRecords), 9900, 0);
    put32(kBCount, 3);
    EXPECT_EQ(call_cdecl(kTableBRead, {kMissionFile}), 1u);
    EXPECT_EQ(files().files[kMissionFile].bytes, guest_bytes(read32(ctx, kBRecords), 9900));
    EXPECT_EQ(read32(ctx, kBCount), 3u);
    files().failing_reads = {9900};
    files().failing_writes = {9900};
    EXPECT_EQ(call_cdecl(kTableBRead, {kMissionFile}), 0u);
    EXPECT_EQ(call_cdecl(kTableBWrite, {kMissionFile}), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{4967, 4936}));
}

// The rebuild first sets up table A, then updates the cells of entities 3 and 9 in index order,
// passing each entity's address.
TEST_F(WorldFile, RebuildSkipsFreeEntitiesAndStopsAtAFailure) {
    open_table();
    put_entity(3, 1, 0, 1, 1);
    put_entity(9, 1, 1, 2, 2);
    world_log().calls.clear();
    EXPECT_EQ(call_cdecl(kRebuild, {}), 1u);
    EXPECT_EQ(calls(), (std::vector<std::string>{"table_a_init", "entity_update_cell_object",
                                                 "entity_update_cell_object"}));
    EXPECT_EQ(world_log().calls[1].args[0], entity(3));
    EXPECT_EQ(world_log().calls[2].args[0], entity(9));
    world_log().calls.clear();
    files().update_cell_object_result = 0;
    EXPECT_EQ(call_cdecl(kRebuild, {}), 0u);
    // Two calls are the table's setup and the first entity; entity 9 is not reached after entity 3
    // fails.
    EXPECT_EQ(calls().size(), 2u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{4826}));
}

// The replay clears table E, walks the 23-byte cells, and ends with one call of update D. In each
// cell a kind of 255 means nothing to do; kind_e is handled before kind_a, and kind_a 1, 2 or 3
// chooses update A, B or C.
TEST_F(WorldFile, ReplayTakesTheCellsInStorageOrder) {
    constexpr uint32_t kMap = 0x20b00000;
    struct Cell {
        uint8_t kind_e, state_e, kind_a, state_a;
        uint32_t height;
    } cells[] = {{255, 0, 255, 0, 0}, {4, 6, 1, 7, 1234}, {255, 0, 2, 0, 0}, {255, 0, 3, 9, 0}, {1, 2, 255, 0, 0}};
    put32(kCells, kMap);
    put32(kCellCount, 5);
    for (uint32_t i = 0; i < 5; ++i) {
        uint32_t c = kMap + 23 * i;
        // Each cell gets its own coordinates, index and index plus 10, so the recorded arguments
        // tell which cell a call came from.
        write8(ctx, c + 9, static_cast<uint8_t>(i));
        write8(ctx, c + 10, static_cast<uint8_t>(10 + i));
        write8(ctx, c + 19, cells[i].kind_e);
        write8(ctx, c + 18, cells[i].state_e);
        write8(ctx, c + 16, cells[i].kind_a);
        write8(ctx, c + 14, cells[i].state_a);
        // The height is a 32-bit value at offset 1, so it is not aligned. Only update A receives
        // it.
        write32(ctx, c + 1, cells[i].height);
    }
    EXPECT_EQ(call_cdecl(kReplay, {}), 1u);
    std::vector<std::pair<std::string, std::vector<uint32_t>>> expected = {
        {"table_e_clear", {}},
        {"map_cell_update_e", {1, 11, 6}},
        {"map_cell_update_a", {1, 11, 7, 1234}},
        {"map_cell_update_b", {2, 12}},
        {"map_cell_update_c", {3, 13}},
        {"map_cell_update_e", {4, 14, 2}},
        {"map_cell_update_d", {}}};
    ASSERT_EQ(world_log().calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(world_log().calls[i].what, expected[i].first);
        EXPECT_EQ(world_log().calls[i].args, expected[i].second) << expected[i].first;
    }
    // For kind 3 the replay resets the cell's state to 0 and its kind to 255. The double changes
    // no cell, so these values come from the replay itself.
    EXPECT_EQ(read8(ctx, kMap + 23 * 3 + 14), 0);
    EXPECT_EQ(read8(ctx, kMap + 23 * 3 + 16), 255);

    world_log().calls.clear();
    // With no cells the clearing and the final update still run.
    put32(kCellCount, 0);
    EXPECT_EQ(call_cdecl(kReplay, {}), 1u);
    EXPECT_EQ(calls(), (std::vector<std::string>{"table_e_clear", "map_cell_update_d"}));
}

// The result is the new value of the flag, so the caller need not read it again.
TEST_F(WorldFile, ToggleSwitchesTheScenery) {
    put32(kScenery, 0);
    EXPECT_EQ(call_cdecl(kToggle, {}), 1u);
    EXPECT_EQ(read32(ctx, kScenery), 1u);
    EXPECT_EQ(call_cdecl(kToggle, {}), 0u);
    EXPECT_EQ(read32(ctx, kScenery), 0u);
}

// --- The scenery text file --------------------------------------------------------------------------------

class SceneryText : public World2Test {
protected:
    // The tables are not created here. The double records each add instead, so these tests check
    // how the text is read and scaled.
    SceneryText() { use_table_doubles(); }
    uint32_t load(const std::string& text) {
        put_scenery("s.sce", text);
        // The loader takes the finished path, and this text must equal the key that put_scenery
        // makes from the name.
        put_text(kPath, "d10\\s.sce");
        return call_cdecl(kLoadText, {kPath});
    }
    std::vector<std::vector<uint32_t>> added() {
        std::vector<std::vector<uint32_t>> out;
        // The first argument, a pointer to the name, is left out: its text is in table_c_names.
        // What remains is x, y, z and the three angles.
        for (const WorldLog::Call& c : world_log().calls)
            if (c.what == "table_c_add") out.push_back(std::vector<uint32_t>(c.args.begin() + 1, c.args.end()));
        return out;
    }
    static uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }
};

TEST_F(SceneryText, AnEntryBecomesATableCRecord) {
    put32(kCCount, 9);
    std::string text = "OBJCT\nOBJCT tree 1 2 3 16 0 -1 7 10 2 -3\r\nEND_FILE trailing";
    EXPECT_EQ(load(text), 1u);
    // Of the ten numbers after the name, the first three and the seventh are not used. The fourth
    // to sixth are the angles times 16: 16, 0, -1 give 256, 0, -16. The eighth gives x, the tenth
    // y, and the ninth z with its sign turned, all times 16 as well.
    EXPECT_EQ(added(), (std::vector<std::vector<uint32_t>>{{160, u(-48), u(-32), 256, 0, u(-16)}}));
    EXPECT_EQ(files().table_c_names, (std::vector<std::string>{"tree"}));
    EXPECT_EQ(read32(ctx, kCCount), 0u) << "table C is emptied first (the double adds nothing)";
    std::vector<std::string> names = calls();
    EXPECT_EQ(names.front(), "data_file_exists");
    EXPECT_EQ(names.back(), "tracked_free");
    EXPECT_EQ(names[names.size() - 2], "close_file_handle");
    // One byte more than the file is allocated, for the terminator that the text routines need.
    EXPECT_EQ(world_log().args_of("tracked_alloc")[1], text.size() + 1);
    EXPECT_EQ(world_log().args_of("tracked_alloc")[2], world2_data::kBlockTag);
    EXPECT_TRUE(log().report_lines.empty());
}

// Line ends mean no more than spaces do, and words between entries are passed over. Once an entry
// has begun, its name and ten numbers are taken without looking for keywords.
TEST_F(SceneryText, TokensAreTakenOneByOne) {
    // Entries across lines and sharing a line, text between entries, numbers with letters after the digits,
    // a word for a number, and a keyword inside an entry taken as one of its tokens.
    EXPECT_EQ(load("header junk OBJCT a 0 0 0 1x 2 3 0 4 5 6 OBJCT b\n0 0 0\nten 0 0 0 0 0 0 more\n"
                   "OBJCT c END_FILE 0 0 0 0 0 0 0 0 1 END_FILEX"),
              1u);
    // "1x" counts as 1 and "ten" as 0. In the last entry END_FILE is taken as the first number, so
    // the final 1 becomes y 16. END_FILEX then ends the text, as keywords are compared by their
    // beginning only.
    EXPECT_EQ(added(), (std::vector<std::vector<uint32_t>>{
                           {64, 96, u(-80), 16, 32, 48}, {0, 0, 0, 0, 0, 0}, {0, 16, 0, 0, 0, 0}}));
    EXPECT_EQ(files().table_c_names, (std::vector<std::string>{"a", "b", "c"}));
}

// The first token is dropped unread, so an END_FILE there does not end the text, and a file that
// starts directly with an entry would lose that keyword.
TEST_F(SceneryText, TheFirstTokenIsNeverAKeyword) {
    EXPECT_EQ(load("END_FILE OBJCT m 0 0 0 0 0 0 0 0 0 0 END_FILE"), 1u);
    EXPECT_EQ(added().size(), 1u);
}

// With the record keyword cut to "END_F", the token END_FILE matches both. The entry is read first
// and then the loop stops, so the second entry is not added.
TEST_F(SceneryText, ATokenOfBothKeywordsReadsAnEntryAndEnds) {
    put_text(world2_data::kRecordKeyword, "END_F");
    EXPECT_EQ(load("x END_FILE m 0 0 0 0 0 0 0 0 0 0 END_FILE m 0 0 0 0 0 0 0 0 0 0"), 1u);
    EXPECT_EQ(added().size(), 1u);
}

// Without an end keyword the load fails, but entries added before that stay. An entry cut short is
// not added, since the add comes after its last number.
TEST_F(SceneryText, TextEndingEarlyKeepsTheEntriesRead) {
    const char* texts[] = {"x OBJCT a 0 0 0 0 0 0 0 0 0 0 OBJCT b 0 0 0 0 0 0 0 0 0 0",
                           "x OBJCT a 0 0 0 0 0 0 0 0 0 0 OBJCT b 0 0 0 0", ""};
    size_t kept[] = {2, 1, 0};
    for (int i = 0; i < 3; ++i) {
        world_log().calls.clear();
        log().report_lines.clear();
        EXPECT_EQ(load(texts[i]), 0u) << texts[i];
        EXPECT_EQ(added().size(), kept[i]);
        EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{4576}));
        std::vector<std::string> names = calls();
        EXPECT_EQ(std::count(names.begin(), names.end(), "close_file_handle"), 1) << "the file is closed";
        EXPECT_EQ(std::count(names.begin(), names.end(), "tracked_free"), 1) << "the block is freed";
    }
}

// The buffer holds 128 bytes: 127 characters and the terminator. The longer name is cut and the
// load goes on.
TEST_F(SceneryText, ALongModelNameIsCutToTheBuffer) {
    std::string name(300, 'n');
    EXPECT_EQ(load("x OBJCT " + name + " 0 0 0 0 0 0 0 0 0 0 END_FILE"), 1u);
    ASSERT_EQ(files().table_c_names.size(), 1u);
    EXPECT_EQ(files().table_c_names[0], std::string(127, 'n'));
}

// The missing file is noticed before anything else happens, so table C keeps its count of 7. It is
// emptied only once there is a file to read.
TEST_F(SceneryText, AMissingFileIsNoError) {
    put32(kCCount, 7);
    put_text(kPath, "d10\\none.sce");
    EXPECT_EQ(call_cdecl(kLoadText, {kPath}), 1u);
    EXPECT_EQ(calls(), (std::vector<std::string>{"data_file_exists"}));
    EXPECT_EQ(read32(ctx, kCCount), 7u);
}

// Each failure gives back what was taken up to then: nothing before the open, the file after it,
// and the block too once it is allocated.
TEST_F(SceneryText, FailedStepsReportAndGiveTheFileBack) {
    struct Case {
        const char* what;
        uint32_t line;
        int closes, frees;
    } cases[] = {{"open", 4498, 0, 0}, {"size", 4510, 1, 0}, {"alloc", 4522, 1, 0},
                 {"read", 4538, 1, 1}, {"close", 4651, 1, 1}, {"free", 4661, 1, 1}};
    for (const Case& c : cases) {
        files() = {};
        world_log() = {};
        log().report_lines.clear();
        put_scenery("s.sce", "x END_FILE");
        put_text(kPath, "d10\\s.sce");
        std::string what = c.what;
        if (what == "open") files().paths["d10\\s.sce"] = 0;
        if (what == "size") files().size_result = 0;
        // The text is 10 bytes long, so the block is asked for with 11 and the read with 10.
        if (what == "alloc") world_log().refused_alloc_size = 11;
        if (what == "read") files().failing_reads = {10};
        if (what == "close") files().close_result = 0;
        if (what == "free") files().free_result = 0;
        uint32_t result = 0;
        result = call_cdecl(kLoadText, {kPath});
        EXPECT_EQ(result, 0u) << c.what;
        EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{c.line})) << c.what;
        std::vector<std::string> names = calls();
        // A close or free that fails is counted once, so it is not tried again, and a failed close
        // still lets the block be freed.
        EXPECT_EQ(std::count(names.begin(), names.end(), "close_file_handle"), c.closes) << c.what;
        EXPECT_EQ(std::count(names.begin(), names.end(), "tracked_free"), c.frees) << c.what;
    }
}

}  // namespace
}  // namespace recomp::test
