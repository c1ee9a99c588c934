// The start-up dialog: the result words of the start commands, the fixed results and the commands that leave it
// open.
#include <gtest/gtest.h>

#include "host/mod/guest_string.h"
#include "support/game_fixture_dialogs.h"

namespace recomp::test {
namespace {

constexpr uint32_t kProc = 0x469f80;
// Ids of the second table's commands in this test's index bytes.
constexpr uint32_t kFixed112 = 1325, kFixed1013 = 1326, kFixed1213 = 1327, kTools = 1330, kSystemInfo = 1333,
                   kRunProgram = 1339;

class StartupDialog : public DialogsTest {
protected:
    StartupDialog() {
        // The first table serves ids 1000 to 1003. The second is reached through one index byte
        // per id from 1325 to 1339, and that byte picks one of its seven blocks.
        put_jump_table(0x46a234, {0, 1, 2, 3});
        put_jump_table(0x46a244, {0, 1, 2, 3, 4, 5, 6});
        // Block 6 does nothing. All 15 bytes get it first, so an id not named below, such as 1328,
        // has no effect.
        fill_guest(ctx, 0x46a260, 6, 15);
        const std::pair<uint32_t, uint8_t> picks[] = {{kFixed112, 0}, {kFixed1013, 1}, {kFixed1213, 2},
                                                      {kTools, 3},    {kSystemInfo, 4}, {kRunProgram, 5}};
        for (auto [id, block] : picks) write8(ctx, 0x46a260 + id - 1325, block);
        service_named("user32.dll!SetFocus", 1);
        import_at(0x525838, "DialogBoxParamA", 5);
        double_at(0x453e10, "report_saved_words", 0);
        double_at(0x47f110, "start_process", 2);
        // These two words come back as the first and third arguments of DialogBoxParamA, the
        // module instance and the owner window.
        put32(0x523034, 0x400000);
        put32(0x523038, 0x99);
        put_text(0x4cc570, "setup.exe /q");
    }
    std::map<uint32_t, uint32_t>& ticks() { return fake_dialog().ticks; }
    std::vector<uint32_t>& ended() { return fake_dialog().ended; }
};

TEST_F(StartupDialog, OpeningTicksTheThirdChoiceAndFocusesButton1001) {
    EXPECT_EQ(dialog_proc(kProc, 0x110, 0), 0u);
    EXPECT_EQ(ticks()[1179], 1u);
    // A fake control's handle ends in its id: 0x3e9 is 1001.
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"center_window_on_screen 4d0", "SetFocus 7e6003e9"}));
}

TEST_F(StartupDialog, StartCommandsBuildTheResultFromTheTicks) {
    struct Case {
        uint32_t id;
        std::vector<uint32_t> ticked;
        // Choices 1319, 1178 and 1179 count 1, 2 and 3, and ticking the first two also gives 3.
        // Box 1334 adds 0x1000, and button 1001 adds 0x10, so 1179 with 1334 gives 0x1013. Button
        // 1002 gives -1 and 1003 gives 0x13 whatever is ticked here.
        uint32_t result;
    } cases[] = {{1000, {1179}, 3},         {1000, {1179, 1334}, 0x1003}, {1000, {1319, 1178}, 3},
                 {1000, {}, 0},             {1001, {1319}, 0x11},         {1001, {1178}, 0x12},
                 {1001, {1179, 1334}, 0x1013}, {1002, {1319}, 0xFFFFFFFFu}, {1003, {1178}, 0x13},
                 {kFixed112, {}, 0x112},    {kFixed1013, {}, 0x1013},     {kFixed1213, {}, 0x1213}};
    for (const Case& c : cases) {
        // Both are kept by the fixture, so a tick or a result left over from one case would change
        // the next.
        ticks().clear();
        ended().clear();
        for (uint32_t id : c.ticked) ticks()[id] = 1;
        EXPECT_EQ(command(kProc, c.id), 0u);
        EXPECT_EQ(ended(), std::vector<uint32_t>{c.result}) << c.id;
    }
}

TEST_F(StartupDialog, OtherIdsDoNothing) {
    ticks()[1179] = 1;
    // These are the ids just outside both tables, 1328 inside the second one without a block, and
    // two working ids spoiled by a high word of 1.
    for (uint32_t wparam : {999u, 1004u, 1324u, 1340u, 1328u, 0x10000u + 1000u, 0x10000u + 1135u})
        EXPECT_EQ(dialog_proc(kProc, 0x111, wparam), 0u);
    EXPECT_TRUE(ended().empty());
    EXPECT_TRUE(take_calls().empty());
}

TEST_F(StartupDialog, ToolsDisplayInformationSystemInformationAndRunProgramLeaveItOpen) {
    // Static because the lambda captures nothing. The text is read during the call, as the call
    // log holds just its address.
    static std::string program;
    fake_dialog().effects[0x47f110] = [](CpuContext& c) {
        program = read_guest_cstr(c, arg(c, 1));
        return 0u;  // the start failed: nothing follows from it
    };
    command(kProc, kTools);
    command(kProc, 1135);
    command(kProc, kSystemInfo);
    command(kProc, kRunProgram);
    EXPECT_TRUE(ended().empty());
    auto calls = take_calls();
    ASSERT_EQ(calls.size(), 4u);
    // Numbers are logged in hexadecimal. The fourth argument is the dialog procedure, here that of
    // the tools dialog.
    EXPECT_EQ(calls[0], "DialogBoxParamA 400000 66 99 4321a0 0");
    EXPECT_EQ(calls[1], "DialogBoxParamA 400000 6c 99 433a80 0");
    EXPECT_EQ(calls[2], "report_saved_words");
    // The comparison stops before the command line's address; its text is checked in the next
    // line.
    EXPECT_EQ(calls[3].substr(0, 16), "start_process 0 ");
    EXPECT_EQ(program, "setup.exe /q");
}

}  // namespace
}  // namespace recomp::test
