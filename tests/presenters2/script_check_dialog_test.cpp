// The script-check dialog's procedure and fill, with the Windows calls and the file operations doubled.
#include <gtest/gtest.h>

#include <set>

#include "support/action_fixture.h"
#include "support/game_fixture_presenters2.h"

namespace recomp::test {
namespace {

namespace data = presenters2_data;

constexpr uint32_t kProc = 0x444c60, kFill = 0x444e00, kDialog = 0x4711, kMissionName = 0x509d18;
constexpr uint32_t WM_PAINT = 0x0F, WM_INITDIALOG = 0x110, WM_COMMAND = 0x111, WM_SETTEXT = 0x0C;

class ScriptCheck : public ActionTest {
protected:
    ScriptCheck() {
        data::put_script_check_data(ctx);
        // wsprintfA is bound to the host's function instead of a double, so the paths and command
        // lines in these tests are really formatted.
        bind_host_import(0x52584c, "user32.dll", "wsprintfA");
        import_stand_in<0x525830>("BeginPaint", 2);
        import_stand_in<0x525834>("EndPaint", 2);
        import_stand_in<0x525824>("EndDialog", 2);
        import_stand_in<0x525850>("MessageBoxA", 4).effect = [this](CpuContext&) { return answer; };
        // The window handle is the control number plus 0x10000. The helpers below subtract it
        // again to tell which control a call was meant for.
        import_stand_in<0x52581c>("GetDlgItem", 2).effect = [](CpuContext& c) { return 0x10000 + arg(c, 1); };
        import_stand_in<0x525820>("SendMessageA", 4).text_arg = 3;
        import_stand_in<0x5257f8>("EnableWindow", 2);
        import_stand_in<0x5257fc>("CheckDlgButton", 3);
        // Builds the path in one fixed buffer and returns its address, so each call overwrites the
        // path of the call before.
        stand_in<0x4632b0>("data_path_fmt", 2).effect = [](CpuContext& c) {
            write_guest_cstr(c, 0x513f3b, "d" + std::to_string(arg(c, 0)) + "\\" + read_guest_bytes(c, arg(c, 1)));
            return 0x513f3bu;
        };
        stand_in<0x47f110>("start_process", 2).text_arg = 1;
        stand_in<0x47f040>("center_window_on_screen", 1);
        stand_in<0x438980>("data_file_exists", 1).text_arg = 0;
        // The file doubles share the set `files`: this one looks a path up, the delete removes it
        // and the notes writer adds it. A refill after a command therefore sees what that command
        // did.
        plan(0x438980).effect = [this](CpuContext& c) { return files.count(read_guest_bytes(c, arg(c, 0))) ? 1u : 0u; };
        stand_in<0x438970>("file_call_by_name", 1).text_arg = 0;
        plan(0x438970).effect = [this](CpuContext& c) { return files.erase(read_guest_bytes(c, arg(c, 0))) ? 1u : 0u; };
        stand_in<0x440300>("game_script_notes_write", 1).text_arg = 0;
        plan(0x440300).effect = [this](CpuContext& c) {
            files.insert(read_guest_bytes(c, arg(c, 0)));
            return 1u;
        };
        stand_in<0x4402e0>("game_script_check_text_clear", 0);
        write_guest_cstr(ctx, kMissionName, "M1");
    }
    uint32_t proc(uint32_t message, uint32_t wparam) { return call_stdcall(kProc, {kDialog, message, wparam, 0}); }
    // The EnableWindow calls as (control, state).
    std::vector<std::pair<uint32_t, uint32_t>> enabled() {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const ActionCall& c : calls_named("EnableWindow")) out.push_back({c.args[0] - 0x10000, c.args[1]});
        return out;
    }
    // Gives the first text sent to control 0x55f. The "?" stands for no text sent at all, which
    // keeps that case apart from an empty text.
    std::string path_shown() {
        for (const ActionCall& c : calls_named("SendMessageA"))
            if (c.args[0] == 0x10000 + 0x55f) return c.text;
        return "?";
    }
    std::set<std::string> files;
    // The message box's answer: 7 is IDNO and 6 is IDYES.
    uint32_t answer = 7;
};

TEST_F(ScriptCheck, OnlyPlainCommandsOfTheFourButtonsAct) {
    // 0x10560 and 0x20561 carry a button's number in the low word but a notification code in the
    // high word, so the whole wparam has to match. 0x55f and 0x564 lie just outside the range
    // 0x560 to 0x563.
    for (uint32_t wparam : {0x10560u, 0x20561u, 0x55fu, 0x564u, 0u}) {
        EXPECT_EQ(proc(WM_COMMAND, wparam), 0u) << std::hex << wparam;
    }
    // A button's number under another message does nothing either.
    EXPECT_EQ(proc(0x200, 0x562), 0u);
    EXPECT_TRUE(calls().empty());
}

TEST_F(ScriptCheck, NoMissionNameAndNoFileDisableTheButtons) {
    // A zero first byte makes the mission name empty, and then creating is disabled too, unlike
    // the case of a named mission without a file.
    write8(ctx, kMissionName, 0);
    call_cdecl(kFill, {kDialog});
    EXPECT_EQ(enabled(), (std::vector<std::pair<uint32_t, uint32_t>>{{0x561, 0}, {0x560, 0}, {0x563, 0}}));
    EXPECT_EQ(count("game_script_check_text_clear"), 1u);
}

TEST_F(ScriptCheck, TheFillFollowsTheFile) {
    // Without the file only creating (0x561) is possible. Once the file exists the states swap:
    // editing (0x560) and deleting (0x563) are enabled and creating is not.
    call_cdecl(kFill, {kDialog});
    EXPECT_EQ(path_shown(), "d9\\M1.scr");
    EXPECT_EQ(enabled(), (std::vector<std::pair<uint32_t, uint32_t>>{{0x561, 1}, {0x560, 0}, {0x563, 0}}));
    EXPECT_EQ(count("game_script_check_text_clear"), 1u);

    calls().clear();
    files.insert("d9\\M1.scr");
    call_cdecl(kFill, {kDialog});
    EXPECT_EQ(enabled(), (std::vector<std::pair<uint32_t, uint32_t>>{{0x561, 0}, {0x560, 1}, {0x563, 1}}));
    EXPECT_EQ(count("game_script_check_text_clear"), 0u);
    // The resets in their order, then the centring.
    std::vector<std::string> tail;
    for (const ActionCall& c : calls()) {
        if (c.name == "CheckDlgButton") tail.push_back("check " + std::to_string(c.args[1]) + " " + std::to_string(c.args[2]));
        if (c.name == "SendMessageA" && c.args[0] != 0x10000 + 0x55f)
            tail.push_back("text " + std::to_string(c.args[0] - 0x10000) + " " + c.text);
        if (c.name == "center_window_on_screen") tail.push_back("centre");
    }
    // The control numbers are in decimal here, so 1383 is 0x567. The list fixes the order as well
    // as the values, with the centring last.
    EXPECT_EQ(tail, (std::vector<std::string>{"check 1383 0", "text 1393 ok", "check 1385 0", "check 1388 0",
                                              "text 1394 ok", "check 1390 0", "text 1395 ok", "centre"}));
    EXPECT_EQ(calls_named("SendMessageA").at(0).args[1], WM_SETTEXT);
}

TEST_F(ScriptCheck, NoToTheDeleteQuestionKeepsTheFileAndRefills) {
    files.insert("d9\\M1.scr");
    answer = 7;
    EXPECT_EQ(proc(WM_COMMAND, 0x563), 0u);
    // 0x34 is MB_YESNO with MB_ICONWARNING, so the only answers to expect are 6 and 7.
    EXPECT_EQ(calls_named("MessageBoxA").at(0).args,
              (std::vector<uint32_t>{kDialog, data::kDeleteQuestion, data::kDeleteCaption, 0x34}));
    EXPECT_EQ(count("file_call_by_name"), 0u);
    EXPECT_EQ(files.size(), 1u);
    EXPECT_EQ(count("center_window_on_screen"), 1u);  // refilled
    // The fill sets the buttons in the order 0x561, 0x560, 0x563, so entry 1 is the edit button.
    // It is still enabled because the file was kept.
    EXPECT_EQ(enabled().at(1), (std::pair<uint32_t, uint32_t>{0x560, 1}));
}

TEST_F(ScriptCheck, YesToTheDeleteQuestionDeletesTheFile) {
    files.insert("d9\\M1.scr");
    answer = 6;
    EXPECT_EQ(proc(WM_COMMAND, 0x563), 0u);
    EXPECT_EQ(calls_named("file_call_by_name").at(0).text, "d9\\M1.scr");
    EXPECT_TRUE(files.empty());
    // The refill comes after the delete, so it no longer finds the file and disables editing.
    EXPECT_EQ(enabled().at(1), (std::pair<uint32_t, uint32_t>{0x560, 0}));
}

TEST_F(ScriptCheck, CreateWritesTheNotesAndRefills) {
    EXPECT_EQ(proc(WM_COMMAND, 0x561), 0u);
    EXPECT_EQ(calls_named("game_script_notes_write").at(0).text, "d9\\M1.scr");
    // The last entry is the delete button, enabled because the notes writer's double has just
    // added the file to the set.
    EXPECT_EQ(enabled().back(), (std::pair<uint32_t, uint32_t>{0x563, 1}));
}

TEST_F(ScriptCheck, EditStartsTheProgramAndCloseEnds) {
    // The process is started although the set holds no such file, so this command does not check
    // for one. The command line names the path without its ".scr".
    EXPECT_EQ(proc(WM_COMMAND, 0x560), 0u);
    EXPECT_EQ(calls_named("start_process").at(0).args[0], 0u);
    EXPECT_EQ(calls_named("start_process").at(0).text, "edit d9\\M1");
    EXPECT_EQ(count("center_window_on_screen"), 0u);  // not refilled
    EXPECT_EQ(proc(WM_COMMAND, 0x562), 0u);
    EXPECT_EQ(calls_named("EndDialog").at(0).args, (std::vector<uint32_t>{kDialog, 0}));
}

TEST_F(ScriptCheck, PaintAndInit) {
    EXPECT_EQ(proc(WM_PAINT, 0), 1u);
    // Equal arguments mean that both calls get the same window and the same paint structure, as
    // Windows requires of the pair.
    EXPECT_EQ(calls_named("BeginPaint").at(0).args, calls_named("EndPaint").at(0).args);
    EXPECT_EQ(calls_named("BeginPaint").at(0).args[0], kDialog);
    calls().clear();
    // The initialising message fills the dialog and still answers 0, whereas painting answers 1.
    EXPECT_EQ(proc(WM_INITDIALOG, 0), 0u);
    EXPECT_EQ(count("center_window_on_screen"), 1u);
    EXPECT_EQ(path_shown(), "d9\\M1.scr");
}

TEST_F(ScriptCheck, PathsAndCommandLinesThatDoNotFitAreRefused) {
    // "d9\" and 257 letters and ".scr": 264 characters, one past the fill's buffer.
    write_guest_cstr(ctx, kMissionName, std::string(257, 'n'));
    files.insert("d9\\" + std::string(257, 'n') + ".scr");
    call_cdecl(kFill, {kDialog});
    // The path that is too long is shown as an empty text and not looked up. The buttons then
    // stand as for a missing file, although the set holds that very path.
    EXPECT_EQ(path_shown(), "");
    EXPECT_EQ(count("data_file_exists"), 0u);
    EXPECT_EQ(enabled(), (std::vector<std::pair<uint32_t, uint32_t>>{{0x561, 1}, {0x560, 0}, {0x563, 0}}));
    // One letter less fits.
    calls().clear();
    write_guest_cstr(ctx, kMissionName, std::string(256, 'n'));
    call_cdecl(kFill, {kDialog});
    // 3 + 256 + 4 = 263 characters, which with the closing zero fill the buffer of 264 exactly.
    EXPECT_EQ(path_shown(), "d9\\" + std::string(256, 'n') + ".scr");

    // A command line of 400 characters or more starts nothing.
    calls().clear();
    // The mission name of 256 letters is still set, so the path without its extension is 3 + 256 =
    // 259 characters long.
    write_guest_cstr(ctx, data::kCommandLineFormat, std::string(141, 'x') + "%s");
    EXPECT_EQ(proc(WM_COMMAND, 0x560), 0u);  // 141 + 259 = 400
    EXPECT_EQ(count("start_process"), 0u);
    // 140 + 259 = 399 characters is the longest command line that is still started.
    write_guest_cstr(ctx, data::kCommandLineFormat, std::string(140, 'x') + "%s");
    EXPECT_EQ(proc(WM_COMMAND, 0x560), 0u);
    EXPECT_EQ(calls_named("start_process").at(0).text.size(), 399u);
}

}  // namespace
}  // namespace recomp::test
