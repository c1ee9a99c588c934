// Tables B, C and E: adding, model codes, resolving after a load, removing, finding, moving, taking and
// giving back records.
#include <gtest/gtest.h>

#include "host/mod/guest_string.h"
#include "world2/world2_fixture.h"

namespace recomp::test {
namespace {

// These are guest addresses of the routines under test. They are reached through call_cdecl, so
// each test passes its arguments on the guest stack as 32-bit words.
constexpr uint32_t kBAdd = 0x404e30, kCAdd = 0x404f80, kCode = 0x407430, kResolve = 0x404d30,
                   kFromCode = 0x407540, kBRemove = 0x406c30, kFindNear = 0x406f20, kCMove = 0x407e30,
                   kEAdd = 0x4069c0, kERelease = 0x406960;
// The two counts hold plain numbers, while the three record addresses hold pointers to the tables.
// A test must read the pointer first and then add the record's offset. kLastB receives the address
// of the record that table B's add filled last.
constexpr uint32_t kBCount = 0x4fa7b4, kCCount = 0x4fa7b8, kBRecords = 0x4fa80c, kCRecords = 0x4fa818,
                   kERecords = 0x4fa828, kLastB = 0x4fa810;
constexpr uint32_t kName = 0x20c00000, kOut = 0x20c00100;

// Runs the real table routines: it does not call use_table_doubles, so adding to table C and
// resolving table B are the guest code itself. The three models are what the engine knows by name,
// and "Xabc_OBJ" is among them so that its refusal comes from the name code and not from the
// look-up.
class Tables : public World2Test {
protected:
    Tables() {
        create_tables();
        world_log().models = {{"rock", 5}, {"L012c_OBJ", 6}, {"Xabc_OBJ", 8}};
    }
    // Records of tables B and E are 66 bytes apart and those of table C 64, so b(3) lies 198 bytes
    // past the table's start. The index is not checked, which lets tests look at slots past the
    // count.
    uint32_t b(uint32_t i) { return read32(ctx, kBRecords) + 66 * i; }
    uint32_t c(uint32_t i) { return read32(ctx, kCRecords) + 64 * i; }
    uint32_t e(uint32_t i) { return read32(ctx, kERecords) + 66 * i; }
    // Passes the name, the position and three angles. The first angle is 0x10004 so that a test
    // can see it cut to 16 bits: the record must hold 4.
    uint32_t add(uint32_t at, const std::string& name, uint32_t x = 1, uint32_t y = 2, uint32_t z = 3) {
        put_text(kName, name);
        return call_cdecl(at, {kName, x, y, z, 0x10004, 5, 0xFFFF});
    }
    // The output word starts as 0x1234, which reads back as the bytes 0x34, 0x12 when the routine
    // leaves it alone. The two bytes returned are the letter first and the number second.
    std::pair<uint32_t, std::vector<uint8_t>> code_of(const std::string& name) {
        put_text(kName, name);
        put32(kOut, 0x1234);
        uint32_t result = call_cdecl(kCode, {kName, kOut});
        return {result, {read8(ctx, kOut), read8(ctx, kOut + 1)}};
    }
};

// With a count of 3 the new record goes to slot 3 and the count becomes 4. The name gives the
// model handle 6 and also the code bytes 'c' and 12 at 0x40 and 0x41.
TEST_F(Tables, TableBAddFillsTheNextSlot) {
    put32(kBCount, 3);
    EXPECT_EQ(add(kBAdd, "L012c_OBJ", 10, 20, 30), 1u);
    uint32_t r = b(3);
    EXPECT_EQ(read32(ctx, kBCount), 4u);
    EXPECT_EQ(read32(ctx, kLastB), r);
    EXPECT_EQ(read32(ctx, r + 0x08), 6u);
    EXPECT_EQ(read32(ctx, r + 0x0c), 1006u) << "the engine's radius";
    EXPECT_EQ(read32(ctx, r + 0x10), 10u);
    EXPECT_EQ(read32(ctx, r + 0x14), 20u);
    EXPECT_EQ(read32(ctx, r + 0x18), 30u);
    EXPECT_EQ(read32(ctx, r + 0x1c), 0u);
    EXPECT_EQ(read16(ctx, r + 0x20), 4u);
    EXPECT_EQ(read16(ctx, r + 0x22), 5u);
    EXPECT_EQ(read16(ctx, r + 0x24), 0xFFFFu);
    // Nine words from 0x26 to 0x37 are cleared, so nothing of a slot's former use survives there.
    // Table C's add does not do this.
    for (uint32_t w = 0; w < 9; ++w) EXPECT_EQ(read16(ctx, r + 0x26 + 2 * w), 0u);
    EXPECT_EQ(read8(ctx, r + 0x40), 'c');
    EXPECT_EQ(read8(ctx, r + 0x41), 12u);
}

// The limit is tested on the count before anything changes: 150 is accepted and 151 refused. A
// model that fails later still uses up a slot, because the count has gone up by then.
TEST_F(Tables, TableBTakesAt151RecordsAndCountsRefusedModels) {
    put32(kBCount, 150);
    EXPECT_EQ(add(kBAdd, "rock"), 1u) << "the 151st fills slot 150";
    EXPECT_EQ(read32(ctx, kLastB), b(150));
    EXPECT_EQ(add(kBAdd, "rock"), 0u) << "the 152nd is refused";
    EXPECT_EQ(read32(ctx, kBCount), 151u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{946}));

    put32(kBCount, 2);
    write8(ctx, b(2) + 0x10, 0x5A);
    EXPECT_EQ(add(kBAdd, "unknown"), 0u);
    EXPECT_EQ(read32(ctx, kBCount), 3u) << "the count is raised before the look-up";
    EXPECT_EQ(read8(ctx, b(2) + 0x10), 0x5A) << "the slot keeps its old bytes";
    // The engine knows this model as 8, so the look-up passes. The name ends in _OBJ but does not
    // begin with L, so making the code fails: that routine reports 4346 and then the add reports
    // 992.
    EXPECT_EQ(add(kBAdd, "Xabc_OBJ"), 0u) << "a coded name without its letter";
    EXPECT_EQ(read32(ctx, kBCount), 4u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{946, 980, 4346, 992}));
}

// Table C has the same limit of 151 records. Its record is 64 bytes long and has no room for the
// code bytes that table B keeps at 0x40.
TEST_F(Tables, TableCAddFillsItsRecordOnly) {
    put32(kCCount, 150);
    write8(ctx, c(150) + 0x26, 0x77);
    EXPECT_EQ(add(kCAdd, "rock", 7, 8, 9), 1u);
    EXPECT_EQ(read32(ctx, c(150) + 0x08), 5u);
    EXPECT_EQ(read32(ctx, c(150) + 0x0c), 1005u);
    EXPECT_EQ(read32(ctx, c(150) + 0x18), 9u);
    EXPECT_EQ(read16(ctx, c(150) + 0x20), 4u);
    EXPECT_EQ(read8(ctx, c(150) + 0x26), 0x77) << "table C records keep their bytes past the angles";
    EXPECT_EQ(add(kCAdd, "rock"), 0u);
    put32(kCCount, 0);
    EXPECT_EQ(add(kCAdd, "none"), 0u);
    // As in table B, the unknown model has already raised the count, here from 0 to 1.
    EXPECT_EQ(read32(ctx, kCCount), 1u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{1081, 1115}));
}

// A name ending in _OBJ, in either case, must begin with L or l. Its number is read from the
// second character and cut to a byte, so 300 becomes 44. The letter is the fifth character
// wherever the number ends: "L7_OBJ" gives 'B'. Names without the ending succeed with 0xff in both
// bytes, and a refused name leaves the output untouched.
TEST_F(Tables, ModelNameCodes) {
    struct Case {
        const char* name;
        uint32_t result;
        std::vector<uint8_t> code;
    } cases[] = {
        {"L012c_OBJ", 1, {'c', 12}},  {"l300x_obj", 1, {'x', 44}}, {"L7_OBJ", 1, {'B', 7}},
        {"rock", 1, {0xff, 0xff}},    {"OBJ", 1, {0xff, 0xff}},    {"", 1, {0xff, 0xff}},
        {"M012c_OBJ", 0, {0x34, 0x12}}, {"_OBJ", 0, {0x34, 0x12}},
    };
    for (const Case& k : cases) {
        auto [result, code] = code_of(k.name);
        EXPECT_EQ(result, k.result) << k.name;
        EXPECT_EQ(code, k.code) << k.name;
    }
    put_text(kName - 8, "L000");  // what lies before a short name is never read as part of it
    EXPECT_EQ(code_of("_OB").second, (std::vector<uint8_t>{0xff, 0xff}));
}

// Each record's handle is looked up again from its two code bytes: 'a' with 3 gives the name
// "L3ars" and handle 60, and 100 with 7 gives "X7" and handle 40. A low byte of 0xff means no
// code, so handle 98 stays.
TEST_F(Tables, ResolveFindsCodedModelsAgain) {
    world_log().models = {{"L3ars", 60}, {"X7", 40}};
    put32(kBCount, 3);
    struct Rec {
        uint8_t low, high;
        uint32_t before, after;
    } recs[] = {{'a', 3, 99, 60}, {0xff, 9, 98, 98}, {100, 7, 97, 40}};
    for (uint32_t i = 0; i < 3; ++i) {
        write8(ctx, b(i) + 0x40, recs[i].low);
        write8(ctx, b(i) + 0x41, recs[i].high);
        put32(b(i) + 0x08, recs[i].before);
    }
    EXPECT_EQ(call_cdecl(kResolve, {}), 1u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read32(ctx, b(i) + 0x08), recs[i].after) << i;

    // A name the engine lacks stops the pass at its record.
    write8(ctx, b(1) + 0x40, 130);
    // Put back to 97, because the first pass had made it 40. Without this the check below could
    // not tell a skipped record from one resolved again.
    put32(b(2) + 0x08, 97);
    EXPECT_EQ(call_cdecl(kResolve, {}), 0u);
    EXPECT_EQ(read32(ctx, b(0) + 0x08), 60u);
    // The failed look-up does not reach the record: it keeps 98. The inner routine reports 4440
    // first, then the pass reports 781.
    EXPECT_EQ(read32(ctx, b(1) + 0x08), 98u);
    EXPECT_EQ(read32(ctx, b(2) + 0x08), 97u) << "records after the failure are not visited";
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{4440, 781}));

    // An empty table is a success, with nothing to look up.
    put32(kBCount, 0);
    EXPECT_EQ(call_cdecl(kResolve, {}), 1u);
}

// The number is the high byte of the code and the letter the low byte. Low bytes 100 and 129 give
// the name "X7", while 99 and 130 on either side give an L name with that byte as its letter and
// "rs" at the end. The first argument supplies the leading letter by its low byte: 0x16c is 'l'.
TEST_F(Tables, ModelFromCodeFormats) {
    world_log().models = {{"X7", 40}, {"L7crs", 41}, {"l7\x82rs", 42}};
    struct Case {
        uint32_t letter, code, result, handle;
    } cases[] = {{76, 0x0700 | 100, 1, 40},  {76, 0x0700 | 129, 1, 40},     {76, 0x0700 | 99, 1, 41},
                 {0x16c, 0x0700 | 130, 1, 42}, {77, 0x0700 | 99, 0, 0x5555}, {76, 0xff, 1, 0x5555},
                 {76, 0x0700 | 98, 0, 0xFFFFFFFFu}};
    for (const Case& k : cases) {
        // The marker separates three outcomes. A low byte of 0xff succeeds and leaves 0x5555, a
        // wrong leading letter (77) fails and leaves it too, and a name the engine lacks fails
        // with 0xFFFFFFFF written.
        put32(kOut, 0x5555);
        EXPECT_EQ(call_cdecl(kFromCode, {k.letter, k.code, kOut}), k.result) << k.code;
        EXPECT_EQ(read32(ctx, kOut), k.handle) << k.code;
    }
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{4455, 4440}));
}

// Records after the removed one move down by one slot, so indices above it change for whoever
// holds them. The slot that falls free is not cleared: slot 4 still shows 0xA4.
TEST_F(Tables, RemoveKeepsTheOrder) {
    put32(kBCount, 5);
    for (uint32_t i = 0; i < 5; ++i)
        for (uint32_t k = 0; k < 66; ++k) write8(ctx, b(i) + k, static_cast<uint8_t>(0xA0 + i));
    EXPECT_EQ(call_cdecl(kBRemove, {2}), 1u);
    EXPECT_EQ(read32(ctx, kBCount), 4u);
    uint8_t order[] = {0xA0, 0xA1, 0xA3, 0xA4, 0xA4};
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(read8(ctx, b(i)), order[i]) << i;
        // Byte 65 is the last of a record, so this shows that the whole 66 bytes moved.
        EXPECT_EQ(read8(ctx, b(i) + 65), order[i]) << i;
    }
    EXPECT_EQ(call_cdecl(kBRemove, {3}), 1u) << "the last record";
    EXPECT_EQ(read32(ctx, kBCount), 3u);
    // The count is 3 here, so index 3 is the first one refused. An index of 0xFFFFFFFF is refused
    // as well and does not wrap into the table.
    for (uint32_t bad : {3u, 0xFFFFFFFFu, 100u}) EXPECT_EQ(call_cdecl(kBRemove, {bad}), 0u);
    put32(kBCount, 0);
    EXPECT_EQ(call_cdecl(kBRemove, {0}), 0u);
    EXPECT_EQ(read32(ctx, kBCount), 0u);
}

// The box is given by a centre and one limit for each axis, and a record must lie strictly within
// all three. Among those inside, the smallest distance wins, and on a tie the earlier record
// stays. The result is the record's address, with its index written through the last argument.
TEST_F(Tables, FindNearTakesTheNearestInTheBox) {
    auto at = [&](uint32_t i, int32_t x, int32_t y, int32_t z) {
        put32(b(i) + 0x10, static_cast<uint32_t>(x));
        put32(b(i) + 0x14, static_cast<uint32_t>(y));
        put32(b(i) + 0x18, static_cast<uint32_t>(z));
    };
    put32(kBCount, 5);
    at(0, 5000, 0, 0);     // on the box's edge: outside
    at(1, 100, 100, 0);    // distance 200
    at(2, -150, 0, -50);   // distance 200, later: loses the tie
    at(3, 10, 10, 60);     // nearer, but outside the box on z
    at(4, 0, 0, 4999);
    put32(kOut, 77);
    // With a z limit of 51, record 2 is inside by one unit (its z is -50), while record 3 at z 60
    // and record 4 at z 4999 are out.
    EXPECT_EQ(call_cdecl(kFindNear, {0, 0, 0, 5000, 5000, 51, kOut}), b(1));
    EXPECT_EQ(read32(ctx, kOut), 1u);
    put32(kOut, 77);
    // Record 3 sits at x 10, and a limit of 10 excludes it, so no record is left and the result is
    // null.
    EXPECT_EQ(call_cdecl(kFindNear, {0, 0, 0, 10, 10, 10, kOut}), 0u);
    EXPECT_EQ(read32(ctx, kOut), 77u) << "the index is left as it was";
    // The centre is now -150, 0, -50, which is record 2's own position. It wins over record 1,
    // which is still inside the box, so coordinates must be taken as signed.
    EXPECT_EQ(call_cdecl(kFindNear, {0xFFFFFF6Au, 0, 0xFFFFFFCEu, 5000, 5000, 51, kOut}), b(2));
    EXPECT_EQ(read32(ctx, kOut), 2u);
}

// Three records are laid down but the count says two, so the third shows where the loop ends. The
// arguments are three position steps and three angle steps.
TEST_F(Tables, MoveAllShiftsEveryRecordOfTableC) {
    put32(kCCount, 2);
    for (uint32_t i = 0; i < 3; ++i) {
        put32(c(i) + 0x10, 100);
        put32(c(i) + 0x14, 200);
        put32(c(i) + 0x18, 300);
        write16(ctx, c(i) + 0x20, 32767);
        write16(ctx, c(i) + 0x22, 0);
        write16(ctx, c(i) + 0x24, 5);
    }
    EXPECT_EQ(call_cdecl(kCMove, {1, 0xFFFFFFFFu, 10, 1, 0x1FFFF, 0xFFFFFFFEu}), 1u);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read32(ctx, c(i) + 0x10), 101u);
        EXPECT_EQ(read32(ctx, c(i) + 0x14), 199u);
        EXPECT_EQ(read32(ctx, c(i) + 0x18), 310u);
        EXPECT_EQ(static_cast<int16_t>(read16(ctx, c(i) + 0x20)), -32768) << "16-bit arithmetic wraps";
        // The angle step 0x1FFFF counts by its low 16 bits only, so 0 becomes 0xFFFF.
        EXPECT_EQ(read16(ctx, c(i) + 0x22), 0xFFFFu);
        EXPECT_EQ(read16(ctx, c(i) + 0x24), 3u);
    }
    EXPECT_EQ(read32(ctx, c(2) + 0x10), 100u) << "records past the count stay";
    // A count of 0xFFFFFFFF is taken as negative: no record moves and the call still succeeds.
    put32(kCCount, 0xFFFFFFFFu);
    EXPECT_EQ(call_cdecl(kCMove, {1, 1, 1, 1, 1, 1}), 1u);
    EXPECT_EQ(read32(ctx, c(0) + 0x10), 101u);
}

// A record is free while its byte at 0x40 is 0xff. The add takes the lowest free index and returns
// it, or 0xFFFFFFFF when it fails.
TEST_F(Tables, TableEHandsOutRecords0To79) {
    for (uint32_t i = 0; i < 80; ++i) write8(ctx, e(i) + 0x40, 0xff);
    write8(ctx, e(80) + 0x40, 0xff);
    put_text(kName, "rock");
    auto add_e = [&] { return call_cdecl(kEAdd, {kName, 10, 20, 30, 1, 2, 3, 4, 5, 6, 7, 8, 0x10009, 0x102, 0x203}); };
    write8(ctx, e(0) + 0x40, 1);
    EXPECT_EQ(add_e(), 1u) << "the first free record";
    uint32_t r = e(1);
    EXPECT_EQ(read32(ctx, r + 0x08), 5u);
    EXPECT_EQ(read32(ctx, r + 0x0c), 0u);
    EXPECT_EQ(read32(ctx, r + 0x10), 10u);
    EXPECT_EQ(read32(ctx, r + 0x18), 30u);
    EXPECT_EQ(read32(ctx, r + 0x1c), 0u);
    // Eight arguments go into words from 0x20 on. The last three are cut to fit: 0x10009 to the
    // word 9, and 0x102 and 0x203 to the bytes 2 and 3. The first of these bytes also ends the
    // record's free state.
    for (uint32_t v = 0; v < 8; ++v) EXPECT_EQ(read16(ctx, r + 0x20 + 2 * v), v + 1);
    EXPECT_EQ(read16(ctx, r + 0x30), 9u);
    EXPECT_EQ(read8(ctx, r + 0x40), 2u);
    EXPECT_EQ(read8(ctx, r + 0x41), 3u);

    // Record 80 was marked free at the start and stays so, which makes the refusal prove the limit
    // of 80.
    for (uint32_t i = 0; i < 80; ++i) write8(ctx, e(i) + 0x40, 1);
    EXPECT_EQ(add_e(), 0xFFFFFFFFu) << "record 80 is never handed out";
    write8(ctx, e(40) + 0x40, 0xff);
    put_text(kName, "none");
    EXPECT_EQ(add_e(), 0xFFFFFFFFu);
    EXPECT_EQ(read8(ctx, e(40) + 0x40), 0xffu) << "the record stays free";
    // Only the unknown model is reported; a full table fails without a report.
    ASSERT_EQ(log().reports.size(), 1u);
    EXPECT_EQ(log().reports[0][0], world2_data::kTableEModelFormat);
    EXPECT_EQ(log().reports[0][1], kName);
}

// Release accepts one index more than the add hands out: 80 succeeds and 81 fails. Index 255 has a
// report line of its own, 2953, while other bad indices give 2957.
TEST_F(Tables, TableERelease) {
    struct Case {
        uint32_t id, result;
    } cases[] = {{0, 1}, {80, 1}, {81, 0}, {255, 0}, {0xFFFFFFFFu, 0}};
    for (const Case& k : cases) {
        // Indices outside the table fall back to record 0, so the setup itself does not write past
        // the 81 records.
        write8(ctx, e(k.id < 81 ? k.id : 0) + 0x40, 4);
        EXPECT_EQ(call_cdecl(kERelease, {k.id}), k.result) << k.id;
        if (k.result == 1) {
            EXPECT_EQ(read8(ctx, e(k.id) + 0x40), 0xffu);
        }
    }
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{2957, 2953, 2957}));
}

// The whole load over the real adds and resolve: table B's handles found again from their codes, table C made
// from the scenery file in world units.
TEST_F(Tables, LoadResolvesTableBAndFillsTableC) {
    // The handle is 0xDEAD when the piece is written and 0 before the load. Neither can pass for
    // the result, so 61 must come from the code 'c', 12, which gives the name "L12crs".
    open_table();
    world_log().models = {{"L012c_OBJ", 6}, {"L12crs", 61}, {"tree", 9}};
    put32(kBCount, 0);
    EXPECT_EQ(add(kBAdd, "L012c_OBJ"), 1u);
    put32(b(0) + 0x08, 0xDEAD);
    ASSERT_EQ(call_cdecl(0x407b20, {kMissionFile}), 1u);
    put32(b(0) + 0x08, 0);
    put_scenery("rs_scene1.sce", "v1 OBJCT tree 0 0 0 16 0 -1 0 10 2 -3 END_FILE");
    EXPECT_EQ(call_cdecl(0x407c70, {kMissionFile}), 1u);
    EXPECT_EQ(read32(ctx, kBCount), 1u);
    EXPECT_EQ(read32(ctx, b(0) + 0x08), 61u) << "the handle is found again from the code";
    EXPECT_EQ(read32(ctx, kCCount), 1u);
    EXPECT_EQ(read32(ctx, c(0) + 0x08), 9u);
    // Scenery numbers are scaled by 16 and the axes change places: 10 gives x 160, the last number
    // -3 gives y -48, and the 2 before it gives z -32 with its sign turned.
    EXPECT_EQ(read32(ctx, c(0) + 0x10), 160u);
    EXPECT_EQ(read32(ctx, c(0) + 0x14), static_cast<uint32_t>(-48));
    EXPECT_EQ(read32(ctx, c(0) + 0x18), static_cast<uint32_t>(-32));
    EXPECT_EQ(read16(ctx, c(0) + 0x20), 256u);
    EXPECT_EQ(read16(ctx, c(0) + 0x22), 0u);
    EXPECT_EQ(read16(ctx, c(0) + 0x24), 0xFFF0u);
}

}  // namespace
}  // namespace recomp::test
