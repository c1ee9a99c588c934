// The mission dialog: the header shown and read back, the new map, the mission and table-B files, the scene
// commands and the outside-program commands.
#include <gtest/gtest.h>

#include "host/mod/guest_string.h"
#include "support/game_fixture_dialogs.h"

namespace recomp::test {
namespace {

// The dialog procedure is driven through command() or dialog_proc(), while the fill routine is
// called directly with the dialog handle as its one cdecl argument.
constexpr uint32_t kProc = 0x437560, kFill = 0x4385e0;
constexpr uint32_t kHeader = 0x4fced0, kMissionName = 0x509d18;
// These are fixed offsets into the header block, which itself starts with the title text. The
// scene code works out at 0x4fced0 + 0x349 = 0x4fd219 and the scene name at 0x4fd114, the two
// numbers expected in the engine_setup_a call further down.
constexpr uint32_t kSceneCode = kHeader + 0x349, kSceneName = kHeader + 0x244, kFileStem = kHeader + 0x105;
// This test's ids of the commands, in block order.
constexpr uint32_t kCloseId = 1315, kNewMapId = 1316, kSaveAsId = 1317, kLoadMissionId = 1318,
                   kLoadTableId = 1320, kSaveTableId = 1322, kSaveId = 1323, kChooseSceneId = 1330,
                   kApplySceneId = 1331, kEditFileId = 1332, kEditSecondId = 1333, kCheckScriptId = 1477;

// Replies that the faked calls give, and the record of what reached them. The defaults let each
// step succeed, so a test sets only the reply it wants to differ.
struct Answers {
    std::string path = "C:\\any\\where\\m_abc.xyz";
    std::string title = "m_abc.xyz";
    uint32_t file_dialog = 1, message_box = 1, exists = 1, delete_file = 1, setup = 1;
    // Both lists grow in call order and are compared whole, so an extra, missing or swapped call
    // fails a test.
    std::vector<std::string> files_opened, messages;
};
// The fake effects capture nothing and read this object when they are called, so a test can change
// a reply after the fixture is built, even between two commands.
Answers& answers() {
    static Answers a;
    return a;
}

class MissionDialog : public DialogsTest {
protected:
    MissionDialog() {
        // The object is static and outlives a test, so it is put back to its defaults here;
        // otherwise replies and recorded names would leak into the next test.
        answers() = Answers{};
        // Dispatch takes two steps: id - 1315 picks a byte, and that byte picks one of the twelve
        // jump table entries. The byte table has 163 entries, for ids 1315 to 1477, and starts out
        // with block 11 throughout, so an id not listed below lands there.
        put_jump_table(0x4384fc, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
        fill_guest(ctx, 0x438530, 11, 163);
        // kSaveAsId and kSaveId share block 5, so the two kinds of save differ only by what that
        // block does with the id. As an example of the lookup, kSaveId is 1323, index 8, which
        // holds 5.
        const std::pair<uint32_t, uint8_t> picks[] = {
            {kCloseId, 0},       {kNewMapId, 1},      {kLoadMissionId, 2}, {kLoadTableId, 3},
            {kSaveTableId, 4},   {kSaveAsId, 5},      {kSaveId, 5},        {kChooseSceneId, 6},
            {kApplySceneId, 7},  {kEditFileId, 8},    {kEditSecondId, 9},  {kCheckScriptId, 10}};
        for (auto [id, block] : picks) write8(ctx, 0x438530 + id - 1315, block);
        put_text(0x4fa524, "");
        put_text(0x4c11cc, "%d");
        put_text(0x4c4054, "%c");
        put_text(0x4c3da0, ".msn");
        put_text(0x4c18e0, "%s.scr");
        put_text(0x4c3f7c, "edit %s");
        put_text(0x4c4000, "%s%s_%s.txt");
        put_text(0x4c3fac, "%s%s.tpl");
        put_text(0x4c3f64, "%s2.txt");
        put_text(0x4c058c, "%s_%s");
        put_text(0x510780, "en");
        bind_crt_import(0x5256c0, "msvcrt.dll", "sprintf");
        import_at(0x525850, "MessageBoxA", 4);
        fake_dialog().effects[0x525850] = [](CpuContext&) { return answers().message_box; };
        // One effect serves both file dialogs, as they take the same OPENFILENAMEA record: offset
        // 28 holds the pointer to the full path buffer and offset 36 the pointer to the file title
        // buffer.
        for (uint32_t slot : {0x525888u, 0x52588cu}) {
            import_at(slot, slot == 0x525888u ? "GetOpenFileNameA" : "GetSaveFileNameA", 1);
            fake_dialog().effects[slot] = [](CpuContext& c) {
                uint32_t record = arg(c, 0);
                // A cancelled dialog returns 0 and leaves both buffers untouched.
                if (answers().file_dialog == 0) return 0u;
                write_guest_cstr(c, read32(c, record + 28), answers().path);
                write_guest_cstr(c, read32(c, record + 36), answers().title);
                return 1u;
            };
        }
        import_at(0x5255c0, "DeleteFileA", 1);
        fake_dialog().effects[0x5255c0] = [](CpuContext&) { return answers().delete_file; };
        import_at(0x5255ec, "CloseHandle", 1);
        // The game imports _llseek at 0x5255b8; CopyFileA is bound by its import's name (in the tests that copy).
        import_at(0x5255b8, "_llseek", 3);
        import_at(0x525838, "DialogBoxParamA", 5);
        double_at(0x4389b0, "file_open_write", 2);
        // Records the path, hands out 0x33 through the first argument and reports success. The
        // call log prints numbers in hex, so this handle shows up as 33 in the expected calls.
        fake_dialog().effects[0x4389b0] = [](CpuContext& c) {
            answers().files_opened.push_back(read_guest_cstr(c, arg(c, 1)));
            write32(c, arg(c, 0), 0x33);
            return 1u;
        };
        double_at(0x4632b0, "data_path_fmt", 2);
        // The name is appended just as it arrives, with no format expanded, so a name has to be
        // fully formatted before this call. Folder 9 with m01.msn gives d9\m01.msn.
        fake_dialog().effects[0x4632b0] = [](CpuContext& c) {
            write_guest_cstr(c, 0x513f3b, "d" + std::to_string(arg(c, 0)) + "\\" + read_guest_cstr(c, arg(c, 1)));
            return 0x513f3bu;
        };
        double_at(0x463150, "data_path", 1);
        // This writes to the same guest buffer as the double above, so each call replaces the path
        // from the one before; code that needs two paths at once has to keep the first one
        // elsewhere.
        fake_dialog().effects[0x463150] = [](CpuContext& c) {
            write_guest_cstr(c, 0x513f3b, "d" + std::to_string(arg(c, 0)) + "\\");
            return 0x513f3bu;
        };
        double_at(0x438980, "data_file_exists", 1);
        // The question goes into the same list as the copies and started commands, which lets a
        // test check their order against each other.
        fake_dialog().effects[0x438980] = [](CpuContext& c) {
            answers().messages.push_back("exists? " + read_guest_cstr(c, arg(c, 0)));
            return answers().exists;
        };
        double_at(0x47f110, "start_process", 2);
        fake_dialog().effects[0x47f110] = [](CpuContext& c) {
            answers().messages.push_back(read_guest_cstr(c, arg(c, 1)));
            return 0u;
        };
        double_at(0x402cb0, "engine_setup_a", 2);
        fake_dialog().effects[0x402cb0] = [](CpuContext&) { return answers().setup; };
        for (auto [address, name, args] : {std::tuple{0x42ebf0u, "map_free", 0u}, {0x42eb70u, "map_create", 0u},
                                           {0x431310u, "map_cells_copy_object_height", 0u},
                                           {0x407bd0u, "table_b_write_file", 1u}, {0x407c20u, "table_b_read_file", 1u},
                                           {0x417d30u, "mission_unload", 0u}, {0x417bd0u, "mission_file_load", 1u},
                                           {0x419820u, "mission_file_write", 1u}, {0x43b6a0u, "progress_op_f", 2u},
                                           {0x407640u, "load_text_table", 1u}})
            double_at(address, name, args);
        // These two values come back as the first and third arguments of DialogBoxParamA, the
        // instance and the owner window, in the save-as test.
        put32(0x523034, 0x400000);
        put32(0x523038, 0x99);
    }
    std::map<uint32_t, std::string>& texts() { return fake_dialog().texts; }
    bool called(const std::string& name) { return !calls_of(name).empty(); }
};

// Covers the direction from header to controls, with values picked at the edges of each
// conversion.
TEST_F(MissionDialog, TheFillShowsTheHeader) {
    put_text(kMissionName, "m01");
    put_text(kHeader, "A title");
    put_text(kSceneCode, "abc");
    write8(ctx, kHeader + 0x35f, 'b');
    put_words(kHeader + 0x20a, {1, 2, 3, 4});
    // 200 does not fit a signed byte, so the expected text "200" shows that the field is read as
    // unsigned.
    write8(ctx, kHeader + 0x223, 200);
    put32(kHeader + 0x357, 30);
    write8(ctx, kHeader + 0x222, 4);
    struct Case {
        int32_t limit;
        // The limit is shown in units of 1600, cut toward zero: 19200 / 1600 = 12, 3000 / 1600 =
        // 1.875 shows 1, and -1601 shows -1 rather than -2.
        const char* shown;
    } cases[] = {{19200, "12"}, {3000, "1"}, {-1601, "-1"}};
    for (const Case& c : cases) {
        put32(kHeader + 0x224, static_cast<uint32_t>(c.limit));
        call_cdecl(kFill, {kFakeDialog});
        EXPECT_EQ(texts()[1469], c.shown);
    }
    EXPECT_EQ(texts()[1424], "b");
    EXPECT_EQ(texts()[1392], "4");
    EXPECT_EQ(texts()[1468], "200");
    EXPECT_EQ(texts()[1341], "30");
    EXPECT_EQ(texts()[1357], "A title");
    EXPECT_EQ(texts()[1314], "m01");
    EXPECT_EQ(fake_dialog().ticks[1380], 1u);
    EXPECT_EQ(fake_dialog().ticks[1397], 0u);
    EXPECT_FALSE(fake_dialog().disabled[1371]);
    // With no mission name control 1371 is disabled, and the value 6 no longer ticks button 1380
    // as 4 did.
    put_text(kMissionName, "");
    write8(ctx, kHeader + 0x222, 6);
    call_cdecl(kFill, {kFakeDialog});
    EXPECT_TRUE(fake_dialog().disabled[1371]);
    EXPECT_EQ(fake_dialog().ticks[1380], 0u);
}

// Covers the opposite direction: a save first reads the controls into the header, cutting each
// value to the room its field has.
TEST_F(MissionDialog, ApplyReadsTheFieldsBack) {
    put_text(kMissionName, "m01");
    // Filling first gives the controls their contents; the lines below then replace just the ones
    // under test.
    call_cdecl(kFill, {kFakeDialog});
    texts()[1469] = "1";
    texts()[1468] = "300";
    texts()[1424] = "xyz";
    texts()[1357] = std::string(120, 't');
    texts()[1361] = "abcdefghijkl";
    texts()[1384] = "123456";
    write8(ctx, kHeader + 0x222, 3);
    fake_dialog().ticks.clear();
    command(kProc, kSaveId);
    EXPECT_EQ(read32(ctx, kHeader + 0x224), 1600u);
    // 300 is stored in one byte, which leaves 300 - 256 = 44.
    EXPECT_EQ(read8(ctx, kHeader + 0x223), 44);
    EXPECT_EQ(read8(ctx, kHeader + 0x35f), 'x');
    // Text is cut to leave room for the terminator: 99 of the 120 title characters stay, 9 of the
    // 12 scene code characters, and 4 of the 6 digits in the number that follows.
    EXPECT_EQ(text_at(kHeader), std::string(99, 't'));
    EXPECT_EQ(text_at(kSceneCode), "abcdefghi");
    EXPECT_EQ(read32(ctx, kHeader + 0x20a), 1234u);
    EXPECT_EQ(read8(ctx, kHeader + 0x222), 3);  // no button ticked
    EXPECT_EQ(answers().files_opened, std::vector<std::string>{"d9\\m01.msn"});
    // An empty control clears the byte to 0 rather than keeping the earlier 'x', and ticking 1398
    // stores 2.
    texts()[1424] = "";
    fake_dialog().ticks.clear();
    fake_dialog().ticks[1398] = 1;
    command(kProc, kSaveId);
    EXPECT_EQ(read8(ctx, kHeader + 0x35f), 0);
    EXPECT_EQ(read8(ctx, kHeader + 0x222), 2);
}

// Two rules apply together: each side must lie from 10 to 49, and the product must fit the block.
// 42 x 42 and 49 x 36 both come to 1764 and pass, while 43 x 42 = 1806 is refused although both
// sides are in range.
TEST_F(MissionDialog, NewMapTakesSizesTenTo49WithinTheMapBlock) {
    struct Case {
        const char *height, *width;
        bool made;
    } cases[] = {{"10", "10", true}, {"9", "10", false}, {"10", "50", false}, {"x", "10", false},
                 {"42", "42", true}, {"43", "42", false}, {"49", "36", true}};
    for (const Case& c : cases) {
        // The stored height is set to 1 beforehand, a value no accepted size can give, so a
        // refused size can be seen to leave it alone. Text that is not a number is refused as
        // well.
        put32(kHeader + 0x357, 1);
        texts()[1341] = c.height;
        texts()[1342] = c.width;
        EXPECT_EQ(command(kProc, kNewMapId), 0u);
        EXPECT_EQ(called("map_create"), c.made) << c.height << " x " << c.width;
        EXPECT_EQ(read32(ctx, kHeader + 0x357), c.made ? static_cast<uint32_t>(std::stoi(c.height)) : 1u);
    }
    answers().message_box = 7;  // No
    texts()[1341] = "10";
    command(kProc, kNewMapId);
    EXPECT_FALSE(called("map_create"));
}

// The name is the file title without its last four characters, so m07.msn gives m07. A title too
// short to hold an extension, such as ab, gives an empty name.
TEST_F(MissionDialog, LoadMissionTakesTheNameFromTheTitle) {
    answers().title = "m07.msn";
    command(kProc, kLoadMissionId);
    EXPECT_EQ(text_at(kMissionName), "m07");
    EXPECT_EQ(calls_of("progress_op_f").size(), 4u);
    EXPECT_EQ(read32(ctx, kMissionName + 0x1f0), 1u);
    EXPECT_EQ(calls_of("mission_file_load"), std::vector<std::string>{"mission_file_load 3"});
    answers().title = "ab";
    command(kProc, kLoadMissionId);
    EXPECT_EQ(text_at(kMissionName), "");
    take_calls();
    // Cancelling has to come before any change: the current name stays and the loaded mission is
    // not unloaded.
    answers().file_dialog = 0;
    put_text(kMissionName, "kept");
    command(kProc, kLoadMissionId);
    EXPECT_EQ(text_at(kMissionName), "kept");
    EXPECT_FALSE(called("mission_unload"));
}

// Both directions open the path from the file dialog as it is, without a data folder in front.
// Saving closes the handle and stays silent, whereas loading shows one message box.
TEST_F(MissionDialog, TableBFilesGoThroughTheChosenPath) {
    answers().path = "C:\\t\\tb.dat";
    command(kProc, kSaveTableId);
    EXPECT_EQ(calls_of("table_b_write_file"), std::vector<std::string>{"table_b_write_file 33"});
    EXPECT_EQ(calls_of("CloseHandle"), std::vector<std::string>{"CloseHandle 33"});
    EXPECT_FALSE(called("MessageBoxA"));
    command(kProc, kLoadTableId);
    EXPECT_EQ(calls_of("table_b_read_file").size(), 1u);
    EXPECT_EQ(calls_of("MessageBoxA").size(), 1u);
    EXPECT_EQ(answers().files_opened, (std::vector<std::string>{"C:\\t\\tb.dat", "C:\\t\\tb.dat"}));
}

TEST_F(MissionDialog, SaveAsSetsTheStemAndTheMissionName) {
    answers().title = "m09.msn";
    // The script is reported missing, so the lookup of m09.scr in folder 9 is recorded, and the
    // Yes answer still opens the script dialog.
    answers().exists = 0;
    answers().message_box = 6;  // Yes to the script check
    command(kProc, kSaveAsId);
    EXPECT_EQ(text_at(kFileStem), "m09");
    EXPECT_EQ(text_at(kMissionName), "m09");
    EXPECT_EQ(calls_of("mission_file_write"), std::vector<std::string>{"mission_file_write 33"});
    EXPECT_EQ(answers().messages, std::vector<std::string>{"exists? d9\\m09.scr"});
    EXPECT_EQ(calls_of("DialogBoxParamA"), std::vector<std::string>{"DialogBoxParamA 400000 87 99 444c60 0"});
}

// The old file is deleted before the new one is opened, and a failed delete ends the save there,
// without a message.
TEST_F(MissionDialog, APlainSaveWritesNothingWhenTheOldFileCannotGo) {
    answers().delete_file = 0;
    command(kProc, kSaveId);
    EXPECT_TRUE(answers().files_opened.empty());
    EXPECT_FALSE(called("MessageBoxA"));
}

// The three bytes after the underscore in the path are copied without regard to the extension, so
// m_ab.xyz gives "ab.". A path with no underscore leaves the code as it was, and the bytes after
// the third are kept in each case.
TEST_F(MissionDialog, ChoosingASceneSetsTheCodesFirstThreeBytes) {
    struct Case {
        std::string path, code;
    } cases[] = {{"C:\\s\\m_abc.xyz", "abcEFG"}, {"C:\\s\\m_ab.xyz", "ab.EFG"}, {"C:\\s\\plain.xyz", "12DEFG"}};
    for (const Case& c : cases) {
        put_text(kSceneCode, "12DEFG");
        answers().path = c.path;
        answers().title = "scene.xyz";
        command(kProc, kChooseSceneId);
        EXPECT_EQ(text_at(kSceneCode).substr(0, c.code.size()), c.code) << c.path;
        EXPECT_EQ(text_at(kSceneName), "scene");
    }
}

// The code is read back from its control first, cut to nine characters, and only then used for the
// setup and for the table's path, so both see the new value.
TEST_F(MissionDialog, ApplyingTheSceneSetsTheEngineUpAndLoadsItsTextTable) {
    put_text(kSceneName, "Harbour");
    texts()[1361] = "abcdefghijk";
    command(kProc, kApplySceneId);
    EXPECT_EQ(text_at(kSceneCode), "abcdefghi");
    EXPECT_EQ(calls_of("engine_setup_a"), std::vector<std::string>{"engine_setup_a 4fd219 4fd114"});
    EXPECT_EQ(calls_of("load_text_table").size(), 1u);
    EXPECT_EQ(text_at(0x513f3b), "d10\\abcdefghi_Harbour");
    take_calls();
    // When the setup returns 0 the command stops quietly: no text table is loaded and no message
    // appears.
    answers().setup = 0;
    command(kProc, kApplySceneId);
    EXPECT_FALSE(called("load_text_table"));
    EXPECT_FALSE(called("MessageBoxA"));
}

// A missing mission file is copied from the template with CopyFileA (an existing file not overwritten), reached
// as the service the loader binds to the game's import of that name: never through 0x5255b8, the slot listed
// for the copy, which is where the game imports _llseek.
TEST_F(MissionDialog, EditingTheMissionFileNeedsAStemAndCopiesAMissingFile) {
    fake_dialog().effects[service_named("kernel32.dll!CopyFileA", 3)] = [](CpuContext& c) {
        answers().messages.push_back("copy " + read_guest_cstr(c, arg(c, 0)) + " to " + read_guest_cstr(c, arg(c, 1)));
        return 1u;
    };
    // Without a stem there is no file to edit, so the command returns 1 and starts nothing; once
    // it has run the editor it returns 0.
    put_text(kFileStem, "");
    EXPECT_EQ(command(kProc, kEditFileId), 1u);
    EXPECT_FALSE(called("start_process"));
    put_text(kFileStem, "m03");
    answers().exists = 0;
    EXPECT_EQ(command(kProc, kEditFileId), 0u);
    auto copies = calls_of("CopyFileA");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0].ends_with(" 1"));
    EXPECT_TRUE(calls_of("_llseek").empty());
    // The order matters: the file is looked for, then copied from the template, and only then
    // opened, so the editor finds it in place. The names combine folder 5, the text "en" and the
    // stem.
    EXPECT_EQ(answers().messages, (std::vector<std::string>{"exists? d5\\en_m03.txt", "copy d5\\en.tpl to d5\\en_m03.txt",
                                                            "edit d5\\en_m03.txt"}));
    // The second edit command uses a name without the stem and starts the editor with no lookup or
    // copy before it.
    answers().messages.clear();
    command(kProc, kEditSecondId);
    EXPECT_EQ(answers().messages, std::vector<std::string>{"edit d5\\en2.txt"});
}

// A game that does not import CopyFileA stops with a sentence naming the import when a missing mission file
// is to be copied.
TEST_F(MissionDialog, AGameWithoutCopyFileAStopsWhereTheCopyIsDue) {
    put_text(kFileStem, "m03");
    answers().exists = 0;
    EXPECT_FAILURE(command(kProc, kEditFileId), "the game imports no kernel32.dll!CopyFileA from the runtime");
    EXPECT_TRUE(calls_of("_llseek").empty());
}

// 1314 and 1478 lie just outside the byte table on either side. The third value carries the close
// id in its low word but has a nonzero high word, and it must not close the dialog, so the whole
// of wparam counts.
TEST_F(MissionDialog, CloseAndIdsOutsideTheTable) {
    for (uint32_t wparam : {1314u, 1478u, 0x10000u + kCloseId}) EXPECT_EQ(dialog_proc(kProc, 0x111, wparam), 0u);
    EXPECT_TRUE(fake_dialog().ended.empty());
    command(kProc, kCloseId);
    EXPECT_EQ(fake_dialog().ended, std::vector<uint32_t>{0});
    command(kProc, kCheckScriptId);
    EXPECT_EQ(calls_of("DialogBoxParamA").size(), 1u);
    // 0x0F is WM_PAINT, a message other than WM_COMMAND (0x111), and it is answered with 1.
    EXPECT_EQ(dialog_proc(kProc, 0x0F, 0), 1u);
}

}  // namespace
}  // namespace recomp::test
