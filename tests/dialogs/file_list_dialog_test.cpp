// The file-list dialog: its start sequence, the prefix, option and enabling commands, acceptance of an entry, and
// the fill through the list script.
#include <gtest/gtest.h>

#include "host/mod/guest_string.h"
#include "support/game_fixture_dialogs.h"

namespace recomp::test {
namespace {

constexpr uint32_t kProc = 0x4647e0, kFill = 0x465140, kReadOptions = 0x465270, kSourceName = 0x465260;
// The 23 bytes from kChoice to kChosen hold a name of 22 characters and its terminator; a longer
// copy would run into the chosen word.
constexpr uint32_t kSource = 0x514140, kChoice = 0x514245, kChosen = 0x51425c, kOption = 0x514260,
                   kType = 0x514264, kMode = 0x514268;
constexpr uint32_t kList = 1335;

class FileListDialog : public DialogsTest {
protected:
    // The procedure finds its command blocks through tables in guest memory, so the fixture has to
    // lay these down before a command is sent. The byte at id - 1380 picks the block: 1507 reads
    // byte 127 and gets block 5. Ids without an entry keep the filler 11.
    FileListDialog() {
        put_jump_table(0x465068, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
        fill_guest(ctx, 0x465098, 11, 129);
        const std::pair<uint32_t, uint8_t> picks[] = {{1380, 0}, {1381, 1}, {1501, 2}, {1502, 3}, {1506, 4},
                                                      {1507, 5}, {1508, 6}, {1504, 7}, {1505, 8}, {1382, 9},
                                                      {1503, 10}};
        for (auto [id, block] : picks) write8(ctx, 0x465098 + id - 1380, block);
        put_jump_table(0x46511c, {0, 1, 2, 3, 4, 5, 6});
        // The prefix texts carry their own index, so "p3" in a result proves that type 3 was
        // looked up.
        const uint32_t prefixes[] = {0x4cb428, 0x4cb420, 0x4cb418, 0x4cb410, 0x4cb408, 0x4cb400, 0x4cb3f8};
        for (int i = 0; i < 7; ++i) put_text(prefixes[i], "p" + std::to_string(i));
        put_text(0x4fa524, "");
        put_text(0x4cb3c4, "Files of %s");
        put_text(0x4c18e0, "%s.txt");
        put_text(0x4fd219, "sc1");
        import_at(0x5257b8, "SetWindowTextA", 2);
        import_at(0x525800, "DestroyWindow", 1);
        fake_dialog().effects[0x5257b8] = [](CpuContext& c) {
            caption() = read_guest_cstr(c, arg(c, 1));
            return 1u;
        };
        double_at(0x4632b0, "data_path_fmt", 2);
        // The answer goes into one fixed buffer whose address is returned, and the format in the
        // first argument is not looked at.
        fake_dialog().effects[0x4632b0] = [](CpuContext& c) {
            write_guest_cstr(c, 0x513f3b, "data/" + read_guest_cstr(c, arg(c, 1)));
            return 0x513f3bu;
        };
        double_at(0x43f540, "game_script_load", 2);
        // The 7 stored through the first argument is the script handle that a later tracked_free
        // has to name.
        fake_dialog().effects[0x43f540] = [](CpuContext& c) {
            write32(c, arg(c, 0), 7);
            loaded_path() = read_guest_cstr(c, arg(c, 1));
            return 1u;
        };
        double_at(0x43f6e0, "game_script_run", 1);
        double_at(0x44b070, "tracked_free", 1);
    }
    // A static because the effect lambdas capture nothing. The constructor does not clear it, so
    // read it after a step that sets the caption.
    static std::string& caption() {
        static std::string t;
        return t;
    }
    static std::string& loaded_path() {
        static std::string p;
        return p;
    }
    // The wanted text is in row 1 behind a decoy, so code that took row 0 instead of the selection
    // would fail.
    void put_row(const std::string& text) {
        fake_dialog().rows[kList] = {"skip", text};
        fake_dialog().selection[kList] = 1;
    }
};

// Type 3 must come back as a tick on 1502 and prefix "p3", mode 1 as a tick on 1505. The leftovers
// of an earlier opening (choice, chosen word, list rows) must be gone, and the fill must already
// have run.
TEST_F(FileListDialog, StartRestoresTheLastTypeAndMode) {
    put32(kType, 3);
    put32(kMode, 1);
    put32(kChosen, 1);
    put_text(kChoice, "old");
    fake_dialog().rows[kList] = {"stale"};
    EXPECT_EQ(dialog_proc(kProc, 0x110, 0), 0u);
    EXPECT_EQ(text_at(kSource), "sc1");
    EXPECT_EQ(read32(ctx, kChosen), 0u);
    EXPECT_EQ(text_at(kChoice), "");
    EXPECT_TRUE(fake_dialog().disabled[1325]);
    EXPECT_TRUE(fake_dialog().rows[kList].empty());
    EXPECT_EQ(text_at(0x50bf84), "p3");
    // The fake window of a control is 0x7E600000 plus its id, so this word holds the list's
    // window.
    EXPECT_EQ(read32(ctx, 0x50bf58), 0x7E600000u + kList);
    EXPECT_EQ(loaded_path(), "data/sc1.txt");
    auto& ticks = fake_dialog().ticks;
    for (uint32_t id : {1380u, 1381u, 1501u, 1506u, 1507u, 1508u, 1504u, 1382u}) EXPECT_EQ(ticks[id], 0u) << id;
    EXPECT_EQ(ticks[1502], 1u);
    EXPECT_EQ(ticks[1505], 1u);
    EXPECT_EQ(ticks[1503], 1u);
    EXPECT_EQ(caption(), "Files of sc1");
}

// Types run from 0 to 6, so 9 is too high. The mode is -1 when read as signed, which a check of
// the upper bound alone would let through. Without a valid type there is no prefix to fill with,
// hence no script load.
TEST_F(FileListDialog, ATypeOrModeOutsideItsRangeRestoresNothing) {
    put32(kType, 9);
    put32(kMode, 0xFFFFFFFFu);
    dialog_proc(kProc, 0x110, 0);
    for (uint32_t id : {1380u, 1381u, 1501u, 1502u, 1506u, 1507u, 1508u, 1504u, 1505u, 1382u})
        EXPECT_EQ(fake_dialog().ticks[id], 0u) << id;
    EXPECT_TRUE(calls_of("game_script_load").empty());
}

TEST_F(FileListDialog, PrefixModeAndEnableCommands) {
    put_text(kSource, "sc2");
    // Id 1507 selects type 5 and refills the list at once from the current source name, which
    // gives "data/sc2.txt".
    command(kProc, 1507);
    EXPECT_EQ(read32(ctx, kType), 5u);
    EXPECT_EQ(text_at(0x50bf84), "p5");
    EXPECT_EQ(loaded_path(), "data/sc2.txt");
    command(kProc, 1382);
    EXPECT_EQ(read32(ctx, kMode), 2u);
    EXPECT_EQ(fake_dialog().ticks[1382], 1u);
    // The test sets the box itself, as the command reads its state and does not toggle it: 0 greys
    // the three mode buttons, 1 frees them again.
    fake_dialog().ticks[1503] = 0;
    command(kProc, 1503);
    for (uint32_t id : {1504u, 1505u, 1382u}) EXPECT_TRUE(fake_dialog().disabled[id]) << id;
    fake_dialog().ticks[1503] = 1;
    command(kProc, 1503);
    for (uint32_t id : {1504u, 1505u, 1382u}) EXPECT_FALSE(fake_dialog().disabled[id]) << id;
    fake_dialog().disabled[1325] = true;
    // Notification 1 is a changed selection, which enables the accept button 1325 but must not end
    // the dialog.
    command(kProc, kList, 1);
    EXPECT_FALSE(fake_dialog().disabled[1325]);
    EXPECT_TRUE(fake_dialog().ended.empty());
}

TEST_F(FileListDialog, AcceptanceKeepsTheNameBetweenTheFirstCharacterAndTheMark) {
    struct Case {
        std::string row;
        std::string name;
    } cases[] = {{"xABC>rest", "ABC"},
                 {"xNoMark", "NoMark"},
                 {"x>", ""},
                 {"x", ""},
                 {"xabcdefghijklmnopqrstuvwxyz>", "abcdefghijklmnopqrstuv"}};  // 22 characters fit
    // The first character of a row is dropped and the name stops before the mark, or at the row's
    // end when there is none. "x>" and "x" thus give an empty name that still counts as chosen.
    for (const Case& c : cases) {
        put_row(c.row);
        // Cleared for each row, so the 1 read below comes from this acceptance and not the one
        // before.
        put32(kChosen + 0, 0);
        command(kProc, 1325);
        EXPECT_EQ(text_at(kChoice), c.name) << c.row;
        EXPECT_EQ(read32(ctx, kChosen), 1u) << c.row;
    }
}

// A double-click on the list and button 1325 take the same path; the tick of 1503 at that moment
// becomes the dialog's result.
TEST_F(FileListDialog, TheEndResultIsTheOptionsBox) {
    put_row("xA>");
    fake_dialog().ticks[1503] = 0;
    command(kProc, kList, 2);  // a double-click
    fake_dialog().ticks[1503] = 1;
    command(kProc, 1325);
    EXPECT_EQ(fake_dialog().ended, (std::vector<uint32_t>{0, 1}));
}

TEST_F(FileListDialog, CancelClearsOnlyTheChosenWord) {
    put32(kChosen, 1);
    put_text(kChoice, "kept");
    put32(kType, 4);
    command(kProc, 1337);
    EXPECT_EQ(read32(ctx, kChosen), 0u);
    EXPECT_EQ(text_at(kChoice), "kept");
    EXPECT_EQ(read32(ctx, kType), 4u);
    EXPECT_EQ(fake_dialog().ended, std::vector<uint32_t>{0});
}

// The buttons are read in the order 1504, 1505, 1382 and a later tick overwrites an earlier one,
// so 1504 with 1505 gives 1. With no tick the old option, here 77, stays.
TEST_F(FileListDialog, OptionsLaterButtonsWin) {
    struct Case {
        std::vector<uint32_t> ticked;
        uint32_t option;
    } cases[] = {{{1504}, 2}, {{1505}, 1}, {{1382}, 0xFFFFFFFFu}, {{1504, 1505}, 1}, {{}, 77}};
    for (const Case& c : cases) {
        put32(kOption, 77);
        fake_dialog().ticks.clear();
        for (uint32_t id : c.ticked) fake_dialog().ticks[id] = 1;
        call_cdecl(kReadOptions, {kFakeDialog});
        EXPECT_EQ(read32(ctx, kOption), c.option);
    }
}

TEST_F(FileListDialog, AFailingScriptStepIsReportedAndEndsTheFill) {
    uint32_t list = 0x7E600000 + kList;
    put_text(0x7000, "sc");
    put_text(0x7100, "p");
    EXPECT_EQ(call_cdecl(kFill, {list, 0x7000, 0x7100}), 1u);
    // calls_of hands out the matching calls and forgets them, so the empty list after the second
    // fill speaks for that fill alone.
    EXPECT_EQ(calls_of("tracked_free"), std::vector<std::string>{"tracked_free 7"});
    // A script run that answers 0 makes the fill return 0 before it gets to tracked_free.
    fake_dialog().effects[0x43f6e0] = [](CpuContext&) { return 0u; };
    EXPECT_EQ(call_cdecl(kFill, {list, 0x7000, 0x7100}), 0u);
    EXPECT_TRUE(calls_of("tracked_free").empty());
    EXPECT_EQ(call_cdecl(kSourceName, {}), kSource);
}

// The close message goes to DestroyWindow, not through the ending of the dialog, so no result is
// recorded.
TEST_F(FileListDialog, TheCloseBoxDestroysTheWindow) {
    EXPECT_EQ(dialog_proc(kProc, 0x10, 0), 0u);
    EXPECT_EQ(take_calls(), std::vector<std::string>{"DestroyWindow 4d0"});
    EXPECT_TRUE(fake_dialog().ended.empty());
}

}  // namespace
}  // namespace recomp::test
