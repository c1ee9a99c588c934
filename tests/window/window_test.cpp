#include <gtest/gtest.h>

#include "host/user32/window.h"
#include "window/window_support.h"

namespace recomp::test {
namespace {

struct HookCounter {
    static int& opened() {
        static int n = 0;
        return n;
    }
    static void open(CpuContext&) { ++opened(); }
};

class WindowServices : public WindowTest {
protected:
    WindowServices() {
        HookCounter::opened() = 0;
        open_output_window_hook = HookCounter::open;
    }
    ~WindowServices() override { open_output_window_hook = nullptr; }
};

TEST_F(WindowServices, CreateWindowOpensTheOutputAndSendsCreateWithAZeroedRecord) {
    register_class();
    fill_guest(ctx, kCreateRecordAddress, 0xAA, kCreateRecordSize);
    uint32_t first = user32("CreateWindowExA", {0, 0, 0, 0, 0, 0, 640, 480, 0, 0, 0, 0});
    EXPECT_EQ(first, 0x104u);
    EXPECT_EQ(host().main_window, first);
    EXPECT_EQ(HookCounter::opened(), 1);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0], (SentMessage{first, WM_CREATE, 0, kCreateRecordAddress}));
    EXPECT_EQ(get_bytes(kCreateRecordAddress, kCreateRecordSize), std::vector<uint8_t>(kCreateRecordSize, 0));

    uint32_t second = user32("CreateWindowExA", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(second, first + 4);
    EXPECT_EQ(host().main_window, first);
    EXPECT_EQ(HookCounter::opened(), 1);
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(WindowServices, CreateWindowWithoutAClassSendsNothing) {
    uint32_t w = user32("CreateWindowExA", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(host().main_window, w);
    EXPECT_EQ(HookCounter::opened(), 1);
    EXPECT_TRUE(sent().empty());
}

TEST_F(WindowServices, ShowWindowSendsTheActivationMessagesOnce) {
    register_class();
    uint32_t w = user32("CreateWindowExA", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    sent().clear();
    EXPECT_EQ(user32("ShowWindow", {w + 4, 5}), 0u);  // another window: nothing, and no use of the one time
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(user32("ShowWindow", {w, 5}), 0u);
    std::vector<SentMessage> want = {
        {w, 0x18, 1, 0}, {w, WM_ACTIVATEAPP, 1, 0}, {w, WM_ACTIVATE, 1, 0}, {w, WM_SETFOCUS, 0, 0}};
    EXPECT_EQ(sent(), want);
    user32("ShowWindow", {w, 5});
    EXPECT_EQ(sent().size(), 4u);
}

TEST_F(WindowServices, DispatchUsesTheMainWindowWhateverTheMsgHolds) {
    register_class();
    uint32_t w = user32("CreateWindowExA", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    sent().clear();
    proc_result() = 77;
    put32(kMsg, 0);
    put32(kMsg + 4, WM_KEYDOWN);
    put32(kMsg + 8, 0x41);
    put32(kMsg + 12, 9);
    EXPECT_EQ(user32("DispatchMessageA", {kMsg}), 77u);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0], (SentMessage{w, WM_KEYDOWN, 0x41, 9}));
}

TEST_F(WindowServices, CallWindowProcKeepsTheCallersRegistersAndStack) {
    register_class();
    ctx.ebx = 1;
    ctx.esi = 2;
    ctx.edi = 3;
    ctx.ebp = 4;
    uint32_t esp = ctx.esp;
    proc_result() = 5;
    EXPECT_EQ(call_window_proc(ctx, 0x104, 0x400, 6, 7), 5u);
    EXPECT_EQ(ctx.ebx, 1u);
    EXPECT_EQ(ctx.esi, 2u);
    EXPECT_EQ(ctx.edi, 3u);
    EXPECT_EQ(ctx.ebp, 4u);
    EXPECT_EQ(ctx.esp, esp);
    EXPECT_EQ(ctx.eax, 5u);
}

TEST_F(WindowServices, SendMessageReachesOnlyTheMainWindow) {
    register_class();
    uint32_t w = user32("CreateWindowExA", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    sent().clear();
    proc_result() = 9;
    EXPECT_EQ(user32("SendMessageA", {w + 4, 0x400, 1, 2}), 0u);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(user32("SendMessageA", {w, 0x400, 1, 2}), 9u);
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(WindowServices, DestroyWindowSendsDestroyAndKeepsTheHandle) {
    uint32_t w = user32("CreateWindowExA", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(user32("DestroyWindow", {w}), 1u);  // no procedure yet: nothing sent, still 1
    EXPECT_TRUE(sent().empty());
    register_class();
    EXPECT_EQ(user32("DestroyWindow", {w + 8}), 0u);
    EXPECT_EQ(user32("DestroyWindow", {w}), 1u);
    std::vector<SentMessage> want = {{w, WM_DESTROY, 0, 0}, {w, WM_NCDESTROY, 0, 0}};
    EXPECT_EQ(sent(), want);
    EXPECT_EQ(host().main_window, w);
}

TEST_F(WindowServices, QueueingServicesAppendInOrder) {
    host().messages.push_back({WM_KEYDOWN, 1, 2});
    EXPECT_EQ(user32("UpdateWindow", {0x999}), 1u);
    EXPECT_EQ(user32("PostQuitMessage", {3}), 0u);
    ASSERT_EQ(host().messages.size(), 3u);
    EXPECT_EQ(host().messages[1].message, WM_PAINT);
    EXPECT_EQ(host().messages[2].message, WM_QUIT);
    EXPECT_EQ(host().messages[2].wParam, 3u);
}

TEST_F(WindowServices, CursorServices) {
    EXPECT_EQ(user32("GetCursorPos", {kScratch}), 1u);
    EXPECT_EQ(read32(ctx, kScratch), 320u);
    EXPECT_EQ(read32(ctx, kScratch + 4), 240u);
    struct Case {
        uint32_t x, y, want_x, want_y;
    };
    for (Case c : {Case{700, 500, 639, 479}, Case{0xFFFFFFFF, 10, 639, 10}, Case{12, 34, 12, 34}}) {
        EXPECT_EQ(user32("SetCursorPos", {c.x, c.y}), 1u);
        EXPECT_EQ(host().cursor_x, c.want_x);
        EXPECT_EQ(host().cursor_y, c.want_y);
    }
    EXPECT_TRUE(host().messages.empty());
    EXPECT_EQ(user32("GetClipCursor", {kScratch}), 1u);
    EXPECT_EQ(get_bytes(kScratch, 16), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0x80, 2, 0, 0, 0xE0, 1, 0, 0}));
}

TEST_F(WindowServices, ActiveWindowQueriesAnswerTheMainWindow) {
    uint32_t w = user32("CreateWindowExA", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(user32("GetActiveWindow", {}), w);
    EXPECT_EQ(user32("GetForegroundWindow", {}), w);
    EXPECT_EQ(user32("SetFocus", {0x1234}), w);
}

TEST_F(WindowServices, MessageBoxPrintsOneLine) {
    put_cstr(0x11000, "Disk \xE4 full");
    put_cstr(0x11100, "Title");
    put_cstr(0x11200, "");
    testing::internal::CaptureStdout();
    EXPECT_EQ(user32("MessageBoxA", {0, 0x11000, 0x11100, 0}), 1u);
    EXPECT_EQ(user32("MessageBoxA", {0, 0x11200, 0x11200, 4}), 1u);  // MB_YESNO too: neither IDYES nor IDNO
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "message box: Title: Disk \xC3\xA4 full\nmessage box: : \n");
}

}  // namespace
}  // namespace recomp::test
