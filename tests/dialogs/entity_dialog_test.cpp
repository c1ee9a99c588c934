// The entity dialog: fields shown from the template, list and button commands, and the fields read back on OK.
#include <gtest/gtest.h>

#include "support/game_fixture_dialogs.h"

namespace recomp::test {
namespace {

// Drives the dialog procedure at kProc, and its fill and read functions directly, against a
// template kept in guest memory. The fixture writes the strings, record tables and jump tables
// that code reads, and puts doubles in place of the game functions it calls. A test then sets
// template bytes, typed texts, selected rows or ticks in the fake dialog, sends a message, and
// compares template bytes, shown texts and recorded calls. Filling overwrites the shown texts, so
// tests type their values after it.
constexpr uint32_t kTemplate = 0x5142c8, kTypes = 0x51c020, kDef67 = 0x51b2c0, kDef42 = 0x517bb0;
constexpr uint32_t kProc = 0x4687b0, kFill = 0x468f40, kRead = 0x469400;
constexpr uint32_t kOkId = 1209, kFirstSideId = 1240, kFirstDirectionId = 1260;

class EntityDialog : public DialogsTest {
protected:
    EntityDialog() {
        // These strings build the list rows: a star marks the current row and a blank the others,
        // while the dash stands in for a record without a name. With byte 63 at 4, row 4 reads
        // "*gear4" and the unnamed row 5 reads " -".
        put_text(0x4cc460, " ");
        put_text(0x4cc468, "*");
        put_text(0x4c2ce4, "-");
        const uint32_t sides[] = {0x4c11d0, 0x4bfb90, 0x4bfb58, 0x4bfb38, 0x4cc45c};
        const char* side_texts[] = {"0", "1", "2", "3", "255"};
        for (int i = 0; i < 5; ++i) put_text(sides[i], side_texts[i]);
        const uint32_t directions[] = {0x4cc43c, 0x4cc454, 0x4cc440, 0x4cc448,
                                       0x4cc444, 0x4cc450, 0x4cc44c, 0x4cc458};
        for (int i = 0; i < 8; ++i) put_text(directions[i], "d" + std::to_string(i));
        const uint32_t modes[] = {0x4cc504, 0x4cc4f4, 0x4cc4e4, 0x4cc4d4, 0x4cc4c4, 0x4cc4b8,
                                  0x4cc4a8, 0x4cc4a0, 0x4cc48c, 0x4cc478, 0x4cc470};
        for (int i = 0; i < 11; ++i) put_text(modes[i], "mode" + std::to_string(i));
        for (uint32_t a : {0x4cc564u, 0x4cc558u, 0x4cc550u, 0x4cc544u, 0x4cc53cu, 0x4cc534u, 0x4cc528u, 0x4cc520u,
                           0x4cc514u, 0x4cc50cu})
            put_text(a, "b85");
        for (uint32_t t = 0; t < 100; ++t) put_text(kTypes + 126 * t + 8, "type" + std::to_string(t));
        write8(ctx, kTypes + 126 * 4, 3);       // type 4: side 3
        write8(ctx, kTypes + 126 * 4 + 6, 12);  // and def67 index 12
        // Only even records get a nonzero first byte and a name, so the odd ones cover the dash
        // rows. Byte +57 differs in each named record, 106 for record 6, which shows that the
        // value came from the selected record.
        for (uint32_t i = 0; i < 50; i += 2) {
            write8(ctx, kDef67 + 67 * i, 1);
            put_text(kDef67 + 67 * i + 1, "gear" + std::to_string(i));
            write8(ctx, kDef67 + 67 * i + 57, static_cast<uint8_t>(100 + i));
        }
        for (uint32_t i = 0; i < 21; ++i) put_text(kDef42 + 42 * i + 2, "flag" + std::to_string(i));
        // The list commands' table and index bytes.
        put_jump_table(0x468d54, {0, 1, 2, 3, 4, 5, 6});
        // One index byte for each id from 1234 to 1470, which makes 237. Block 6 is the default
        // for ids that are not lists; the loop below then overwrites six of them, such as 1470 at
        // index 236.
        fill_guest(ctx, 0x468d70, 6, 237);
        const std::pair<uint32_t, uint8_t> lists[] = {{1234, 0}, {1284, 1}, {1287, 2}, {1288, 3}, {1366, 4},
                                                      {1470, 5}};
        for (auto [id, block] : lists) write8(ctx, 0x468d70 + id - 1234, block);
        // The buttons': OK, five sides, eight directions, none.
        std::vector<uint32_t> blocks;
        // Blocks 1 to 5 are the sides, 6 to 13 the directions, and 14 does nothing.
        for (uint32_t b = 0; b < 15; ++b) blocks.push_back(b);
        put_jump_table(0x468e60, blocks);
        // Covers ids 1209 to 1365, so 1366 is the first id past the table.
        fill_guest(ctx, 0x468e9c, 14, 157);
        write8(ctx, 0x468e9c + kOkId - 1209, 0);
        for (uint8_t i = 0; i < 5; ++i) write8(ctx, 0x468e9c + kFirstSideId + i - 1209, 1 + i);
        // Direction 5, for example, is id 1265, stored at index 56 with block 11.
        for (uint8_t i = 0; i < 8; ++i) write8(ctx, 0x468e9c + kFirstDirectionId + i - 1209, 6 + i);
        // Statistics: fixed values.
        const std::pair<uint32_t, uint32_t> stats[] = {
            {0x475240, 40}, {0x475160, 60}, {0x475120, 25}, {0x475490, 54}, {0x4754f0, 55}};
        const char* names[] = {"entity_max_strength", "entity_max_points", "entity_max_byte25", "entity_stat54",
                               "entity_stat55"};
        for (int i = 0; i < 5; ++i) {
            double_at(stats[i].first, names[i], 1);
            uint32_t value = stats[i].second;
            // The value is captured by copy because the effect runs long after this loop has
            // ended.
            fake_dialog().effects[stats[i].first] = [value](CpuContext&) { return value; };
        }
        // The refills take from the pool, as the real ones do.
        double_at(0x4755d0, "entity_toggle_def42", 3);
        // Flips the flag byte and takes 12 from the pool at byte 24, so 50 becomes 38. A test that
        // still finds 50 afterwards proves that the dialog put the pool back.
        fake_dialog().effects[0x4755d0] = [](CpuContext& c) {
            uint32_t flag = kTemplate + 33 + arg(c, 1);
            write8(c, flag, read8(c, flag) ? 0 : 1);
            write8(c, kTemplate + 24, static_cast<uint8_t>(read8(c, kTemplate + 24) - 12));
            return 1u;
        };
        double_at(0x475680, "entity_set_def67", 3);
        // Empties the pool entirely, which makes a missing restore show as 0 instead of 50.
        fake_dialog().effects[0x475680] = [](CpuContext& c) {
            write8(c, kTemplate + 63, static_cast<uint8_t>(arg(c, 1)));
            write8(c, kTemplate + 24, 0);
            return 1u;
        };
        put_text(kTemplate, "Scout");
        write8(ctx, kTemplate + 24, 50);
        write8(ctx, kTemplate + 71, 2);
        write8(ctx, kTemplate + 73, 3);
        write8(ctx, kTemplate + 76, 1);
    }
    uint8_t at(uint32_t offset) { return read8(ctx, kTemplate + offset); }
    std::map<uint32_t, std::string>& texts() { return fake_dialog().texts; }
    std::vector<std::string>& rows(uint32_t id) { return fake_dialog().rows[id]; }
    void select(uint32_t list, int32_t row) { fake_dialog().selection[list] = row; }
};

TEST_F(EntityDialog, OpeningShowsTheTemplate) {
    write8(ctx, kTemplate + 63, 4);
    write8(ctx, kTemplate + 77, 2);
    write8(ctx, kTemplate + 66, 17);
    // 0x110 is WM_INITDIALOG.
    EXPECT_EQ(dialog_proc(kProc, 0x110, 0), 0u);
    EXPECT_EQ(texts()[1211], "Scout");
    EXPECT_EQ(texts()[1216], "50");
    EXPECT_EQ(texts()[1212], "60");  // entity_max_points
    EXPECT_EQ(texts()[1214], "40");
    EXPECT_EQ(texts()[1218], "25");
    EXPECT_EQ(texts()[1230], "104");  // byte +57 of Def67 record 4
    EXPECT_EQ(texts()[1239], "4");
    EXPECT_EQ(texts()[1252], "17");
    // Byte 77 at 2 ticks box 1396 and leaves 1374 clear.
    EXPECT_EQ(fake_dialog().ticks[1374], 0u);
    EXPECT_EQ(fake_dialog().ticks[1396], 1u);
    ASSERT_EQ(rows(1284).size(), 50u);
    EXPECT_EQ(rows(1284)[4], "*gear4");
    EXPECT_EQ(rows(1284)[5], " -");
    EXPECT_EQ(fake_dialog().selection[1284], 4);
    ASSERT_EQ(rows(1234).size(), 100u);
    EXPECT_EQ(rows(1234)[1], "*type1");
    EXPECT_EQ(rows(1366).size(), 21u);
    EXPECT_EQ(rows(1287).size(), 11u);
    EXPECT_EQ(rows(1288).size(), 11u);
    EXPECT_EQ(fake_dialog().selection[1287], 2);
    EXPECT_EQ(fake_dialog().selection[1288], 3);
    EXPECT_EQ(rows(1470).size(), 13u);
    EXPECT_EQ(take_calls().front(), "center_window_on_screen 4d0");
    // A second fill replaces the rows where they stand.
    call_cdecl(kFill, {kFakeDialog});
    // Appending instead of replacing would give 200 rows here.
    EXPECT_EQ(rows(1234).size(), 100u);
    EXPECT_EQ(rows(1284).size(), 50u);
    EXPECT_EQ(rows(1366).size(), 21u);
}

TEST_F(EntityDialog, ATypeRowReplacesNameSideDef67AndComputedValues) {
    call_cdecl(kFill, {kFakeDialog});
    texts()[1294] = "99";  // typed, not confirmed: lost
    select(1234, 4);
    // The third argument is the notification code, here 1 for a changed selection.
    EXPECT_EQ(command(kProc, 1234, 1), 0u);
    EXPECT_EQ(at(76), 4);
    EXPECT_EQ(text_at(kTemplate), "type4");
    // Side and def67 index come from bytes 0 and 6 of type record 4; bytes 21, 22 and 54 come from
    // the statistics doubles.
    EXPECT_EQ(at(69), 3);
    EXPECT_EQ(at(63), 12);
    EXPECT_EQ(at(22), 40);
    EXPECT_EQ(at(21), 60);
    EXPECT_EQ(at(54), 54);
    EXPECT_EQ(texts()[1211], "type4");
    EXPECT_EQ(texts()[1294], "60");
    EXPECT_EQ(rows(1234)[4], "*type4");
}

TEST_F(EntityDialog, ListNotificationsWithoutASelectionChangeNothing) {
    for (uint32_t list : {1234u, 1284u, 1287u, 1288u, 1366u, 1470u}) {
        // A row of -1 is what a list box reports when nothing is selected; used as an index it
        // would reach in front of the tables.
        select(list, -1);
        command(kProc, list, 1);
    }
    EXPECT_EQ(text_at(kTemplate), "Scout");
    EXPECT_EQ(at(71), 2);
    EXPECT_TRUE(take_calls().empty());
}

TEST_F(EntityDialog, ADef42ToggleKeepsTheRefillPool) {
    call_cdecl(kFill, {kFakeDialog});
    // Drops the calls made by the fill, so that the toggle is the first one recorded.
    take_calls();
    select(1366, 7);
    command(kProc, 1366, 1);
    EXPECT_EQ(at(33 + 7), 1);
    EXPECT_EQ(at(24), 50);
    EXPECT_EQ(rows(1366)[7], "*flag7");
    EXPECT_EQ(texts()[1216], "50");
    // The 29 characters end after the second argument; the third is left out of the comparison.
    EXPECT_EQ(take_calls().front().substr(0, 29), "entity_toggle_def42 5142c8 7 ");
}

TEST_F(EntityDialog, ADef67RowKeepsThePoolAndTakesTheRecordsByte) {
    select(1284, 6);
    command(kProc, 1284, 1);
    EXPECT_EQ(at(63), 6);
    EXPECT_EQ(at(24), 50);
    EXPECT_EQ(at(61), 106);
}

TEST_F(EntityDialog, ModeAndByte85ListsStoreTheRow) {
    select(1287, 9);
    select(1288, 10);
    select(1470, 12);
    command(kProc, 1287, 1);
    command(kProc, 1288, 1);
    command(kProc, 1470, 1);
    EXPECT_EQ(at(71), 9);
    EXPECT_EQ(at(73), 10);
    EXPECT_EQ(at(85), 12);
}

TEST_F(EntityDialog, OkReadsTheFieldsBack) {
    call_cdecl(kFill, {kFakeDialog});
    struct Case {
        uint32_t id;
        std::string text;
        uint32_t offset;
        // Numbers keep only their low byte: 300 is stored as 300 - 256 = 44, and 123456789, which
        // is 0x75BCD15, as 0x15. Text without digits gives 0.
        uint8_t stored;
    } cases[] = {{1294, "300", 21, 44},   {1215, "abc", 23, 0},      {1216, "7", 24, 7},  {1219, "1", 26, 1},
                 {1223, "255", 30, 255},  {1213, "123456789", 22, 0x15}, {1256, "8", 68, 8},
                 {1254, "2", 69, 2},      {1289, "5", 72, 5},        {1313, "6", 78, 6}};
    for (const Case& c : cases) texts()[c.id] = c.text;
    texts()[1211] = "abcdefghijklmnopqrstuvwxy";  // 25 characters
    fake_dialog().ticks[1374] = 1;
    fake_dialog().ticks[1396] = 1;
    EXPECT_EQ(command(kProc, kOkId), 0u);
    EXPECT_EQ(fake_dialog().ended, std::vector<uint32_t>{1});
    for (const Case& c : cases) EXPECT_EQ(at(c.offset), c.stored) << c.id;
    // The name is cut to 19 characters, so with its terminator it fills bytes 0 to 19 and stays
    // clear of the number at byte 21.
    EXPECT_EQ(text_at(kTemplate), "abcdefghijklmnopqrs");
    // With both boxes ticked, 1396 decides.
    EXPECT_EQ(at(77), 2);
}

TEST_F(EntityDialog, ACurrentModeAboveTenSelectsNoRowAndOkStores255) {
    // One past the last mode row, 10.
    write8(ctx, kTemplate + 71, 11);
    call_cdecl(kFill, {kFakeDialog});
    EXPECT_EQ(fake_dialog().selection[1287], -1);
    call_cdecl(kRead, {kFakeDialog});
    // The missing selection, -1, is stored as its low byte.
    EXPECT_EQ(at(71), 255);
}

TEST_F(EntityDialog, NeitherBoxTickedKeepsByte77) {
    write8(ctx, kTemplate + 77, 1);
    call_cdecl(kFill, {kFakeDialog});
    fake_dialog().ticks[1374] = 0;
    call_cdecl(kRead, {kFakeDialog});
    // With no tick to read, the value from before the dialog stays.
    EXPECT_EQ(at(77), 1);
}

TEST_F(EntityDialog, SideAndDirectionButtonsSetTheFieldAndItsText) {
    command(kProc, kFirstSideId + 4);
    // The fifth side button stores 255, the number on its label, not its position 4.
    EXPECT_EQ(at(69), 255);
    EXPECT_EQ(texts()[1254], "255");
    command(kProc, kFirstDirectionId + 5);
    EXPECT_EQ(at(70), 5);
    EXPECT_EQ(texts()[1255], "d5");
    command(kProc, kFirstSideId + 2);
    texts()[1254] = "1";  // typed after the button: the field wins at OK
    command(kProc, kOkId);
    EXPECT_EQ(at(69), 1);
    EXPECT_EQ(at(70), 5);  // not read back
}

TEST_F(EntityDialog, TheCloseBoxEndsWithMinusOneAndOtherIdsDoNothing) {
    EXPECT_EQ(dialog_proc(kProc, 0x10, 0), 0u);
    EXPECT_EQ(fake_dialog().ended, std::vector<uint32_t>{0xFFFFFFFFu});
    // The high word of wparam is the notification code, so the OK id with code 1 and list 1234
    // with code 2 must be ignored. 1208 and 1471 lie just outside the two id ranges, and 1250
    // falls between the side and direction buttons.
    for (uint32_t wparam : {1208u, 1366u, 1250u, 0x10000u + 1209u, 0x20000u + 1234u, 1471u})
        dialog_proc(kProc, 0x111, wparam);
    EXPECT_EQ(fake_dialog().ended, std::vector<uint32_t>{0xFFFFFFFFu});
    EXPECT_TRUE(take_calls().empty());
    // A message the procedure does not handle returns 1, unlike the 0 for the close box.
    EXPECT_EQ(dialog_proc(kProc, 0x0F, 0), 1u);
}

}  // namespace
}  // namespace recomp::test
