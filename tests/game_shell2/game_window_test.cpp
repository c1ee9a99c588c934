// The game's window: its creation against the system's window services, the window procedure's routing of
// messages to the screens, and the per-frame step.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/mod/messages.h"
#include "host/user32/window.h"
#include "game_shell2/shell2_fixture.h"

namespace recomp::test {
namespace {

// Each test calls guest code by address through call_cdecl or call_stdcall, with the functions and
// imports it reaches replaced by doubles that log their name and arguments. The checks then
// compare that log, the guest variables and the returned value. Most tests go through send(),
// which sets the current mode and scripts the screen's input handler before one message is
// delivered.
constexpr uint32_t kCreateWindow = 0x44a980, kWindowProc = 0x44a510, kRunModeEntry = 0x44aae0;
constexpr uint32_t kWindowClass = 0x50dc38, kMainWindow = 0x523038, kMainDc = 0x52303c, kQuit = 0x50dc2c,
                   kCurrent = 0x4fea54, kRequested = 0x4fea50, kTurnStateFirst = 0x5229d0;
constexpr uint32_t kInstance = 0x400000;

// Indexed by mode number. Modes 0 and 7 hold 0 because they have no handler, so indexing this with
// them gives no double. The other entries must match the addresses doubled in the fixture's
// constructor, since stand_in looks them up by the same key.
constexpr uint32_t kInputs[9] = {0, 0x44b710, 0x454fb0, 0x41b6e0, 0x45d9d0, 0x448430, 0x47d270, 0, 0x462a50};
constexpr uint32_t kLeaves[9] = {0, 0x44b4e0, 0x4542d0, 0x41a780, 0x45d690, 0x447e40, 0x47c190, 0, 0x4626e0};

// The scripted input handler: stores g_next in the out-word and answers g_code.
uint32_t g_next = 0, g_code = 0;
// Argument 1 is the guest address of the out-word, so the window procedure sees two separate
// answers: the next value in memory and the result code as the return value.
uint32_t input_effect(CpuContext& ctx) {
    write32(ctx, arg(ctx, 1), g_next);
    return g_code;
}

class GameWindow : public Shell2Test {
protected:
    // The hook is a global, so it is saved before the body clears it and the destructor puts it
    // back; otherwise later tests would run without it.
    GameWindow() : saved_hook_(open_output_window_hook) {
        open_output_window_hook = nullptr;  // no output window in these tests
        g_next = g_code = 0;
        game_double<0x44b710>("input 1", 4);
        game_double<0x454fb0>("input 2", 4);
        game_double<0x41b6e0>("input 3", 4);
        game_double<0x45d9d0>("input 4", 4);
        game_double<0x448430>("input 5", 4);
        game_double<0x47d270>("input 6", 4);
        game_double<0x462a50>("input 8", 4);
        // One effect serves all seven handlers; the log tells them apart by the name given to each
        // double.
        for (uint32_t screen : {1u, 2u, 3u, 4u, 5u, 6u, 8u}) stand_in(kInputs[screen]).effect = input_effect;
        game_double<0x44b4e0>("leave 1");
        game_double<0x4542d0>("leave 2");
        game_double<0x41a780>("leave 3");
        game_double<0x45d690>("leave 4");
        game_double<0x447e40>("leave 5");
        game_double<0x47c190>("leave 6");
        game_double<0x4626e0>("leave 8");
        game_double<0x42e690>("switch_mode");
        // switch_mode takes no arguments of its own, so the request word is logged in their place.
        // It is read at the moment of the call, which makes a request written after the call show
        // up as a wrong value.
        stand_in(0x42e690).effect = [](CpuContext& c) {
            shell2_doubles().calls.back().args = {read32(c, kRequested)};  // the request it carries out
            return 1u;
        };
        // 0x77 is a marker: when the window procedure answers 0x77, it passed on DefWindowProcA's
        // result instead of making its own.
        import_double<0x52583c>("DefWindowProcA", 4, 0x77);
        import_double<0x5257dc>("PostQuitMessage", 1, 0);
    }
    ~GameWindow() override { open_output_window_hook = saved_hook_; }

    // Sends msg to the window procedure in `mode`; answers its result.
    uint32_t send(int32_t mode, uint32_t msg, uint32_t next, uint32_t code) {
        put32(kCurrent, static_cast<uint32_t>(mode));
        g_next = next;
        g_code = code;
        // Cleared just before the call, so the log holds this message's calls alone and tests may
        // index it from 0.
        shell2_doubles().calls.clear();
        // Standard window procedure order: window 0x104, message, then 0x11 and 0x22 as the two
        // message parameters, different so that a swap would be seen.
        return call_stdcall(kWindowProc, {0x104, msg, 0x11, 0x22});
    }

    WindowHook saved_hook_;
};

TEST_F(GameWindow, CreatedAgainstTheSystemsServices) {
    // These imports go to the host's own services instead of doubles, so the handles checked below
    // are the ones the services hand out. DefWindowProcA stays the fixture's double, which is how
    // the creation messages can be counted.
    bind_service(0x5257c8, "user32.dll", "LoadCursorA");
    bind_service(0x5257cc, "user32.dll", "LoadIconA");
    bind_service(0x525538, "gdi32.dll", "GetStockObject");
    bind_service(0x5257d0, "user32.dll", "RegisterClassA");
    bind_service(0x52582c, "user32.dll", "GetSystemMetrics");
    bind_service(0x5257f4, "user32.dll", "CreateWindowExA");
    bind_service(0x5257d4, "user32.dll", "UpdateWindow");
    bind_service(0x5257d8, "user32.dll", "ShowWindow");
    bind_service(0x525808, "user32.dll", "GetWindowDC");
    bind_service(0x525800, "user32.dll", "DestroyWindow");

    std::vector<std::string> events;
    events = events_of([&] { EXPECT_EQ(call_cdecl(kCreateWindow, {kInstance, kWindowProc}), 1u); });
    // The offsets from here on follow the Win32 WNDCLASSA layout. The style value 8 is CS_DBLCLKS,
    // without which the window would get no double-click messages.
    EXPECT_EQ(read32(ctx, kWindowClass), 8u);
    EXPECT_EQ(read32(ctx, kWindowClass + 4), kWindowProc);
    // The OR is zero just when all three are: extra class bytes, extra window bytes and the menu
    // name.
    EXPECT_EQ(read32(ctx, kWindowClass + 8) | read32(ctx, kWindowClass + 12) | read32(ctx, kWindowClass + 32), 0u);
    EXPECT_EQ(read32(ctx, kWindowClass + 16), kInstance);
    EXPECT_EQ(read32(ctx, kWindowClass + 20), 20u) << "the system's icon";
    EXPECT_EQ(read32(ctx, kWindowClass + 24), 16u) << "the system's cursor";
    EXPECT_EQ(read32(ctx, kWindowClass + 28), 40u) << "the system's stock object";
    EXPECT_EQ(get_cstr(read32(ctx, kWindowClass + 36)), shell2_data::kClassName);
    // The guest's copy of the handle has to agree with the host's idea of the main window.
    EXPECT_EQ(read32(ctx, kMainWindow), ctx.host_state().main_window);
    EXPECT_NE(read32(ctx, kMainWindow), 0u);
    EXPECT_EQ(read32(ctx, kMainDc), 32u);
    // WM_CREATE and the four activation messages arrive before any mode: each goes to DefWindowProcA.
    std::vector<Shell2Call> defaults = calls_named("DefWindowProcA");
    // An ASSERT, because the lines after it index up to element 4.
    ASSERT_EQ(defaults.size(), 5u);
    EXPECT_EQ(defaults[0].args[1], WM_CREATE);
    EXPECT_EQ(defaults[2].args[1], WM_ACTIVATEAPP);
    EXPECT_EQ(defaults[4].args[1], WM_SETFOCUS);
    // This looks at the first letter alone, so any logged name beginning with a small r would fail
    // it as well.
    EXPECT_TRUE(std::none_of(events.begin(), events.end(), [](const std::string& e) { return e[0] == 'r'; }));
}

// Answers 0 and pops two stdcall arguments, which fits both LoadCursorA and LoadIconA. It is bound
// as a plain import, so it leaves no entry in the event list.
void no_icon(CpuContext& ctx) { return_stdcall(ctx, 2, 0); }

TEST_F(GameWindow, CreationFailures) {
    struct Case {
        // The first three are what the doubles answer; result is what creation must return.
        // RegisterClassA's result is a 16-bit atom, so 0x10000 counts as failure: its low 16 bits
        // are 0 although the full register is not.
        uint32_t register_result, window, dc, result;
        // What must follow the icon's report. A zero window goes straight to DestroyWindow without
        // a report of its own, while a zero device context is reported first.
        std::vector<std::string> events;
    } cases[] = {
        {0x10000, 0x104, 32, 0, {report_event(0x44aabc, 0x4c6118, 2012), "DestroyWindow"}},
        {1, 0, 32, 0, {"CreateWindowExA", "DestroyWindow"}},
        {1, 0x104, 0, 0, {"CreateWindowExA", "ShowWindow", "GetWindowDC", report_event(0x44aabc, 0x4c5a90, 2057),
                          "DestroyWindow"}},
        {1, 0x104, 32, 1, {"CreateWindowExA", "ShowWindow", "GetWindowDC"}},
    };
    for (const Case& c : cases) {
        bind_import(0x5257c8, no_icon);
        bind_import(0x5257cc, no_icon);
        import_double<0x525538>("GetStockObject", 1, 40);
        import_double<0x5257d0>("RegisterClassA", 1, c.register_result);
        import_double<0x52582c>("GetSystemMetrics", 1, 0);
        import_double<0x5257f4>("CreateWindowExA", 12, c.window);
        import_double<0x5257d4>("UpdateWindow", 1, 1);
        import_double<0x5257d8>("ShowWindow", 2, 0);
        import_double<0x525808>("GetWindowDC", 1, c.dc);
        import_double<0x525800>("DestroyWindow", 1, 1);
        // A stale handle. In the case where CreateWindowExA answers 0, DestroyWindow must receive
        // that 0 and not 0x55, so the variable has to be overwritten even by a failed creation.
        put32(kMainWindow, 0x55);
        std::vector<std::string> events = events_of([&] {
            EXPECT_EQ(call_cdecl(kCreateWindow, {kInstance, kWindowProc}), c.result);
        });
        // The icon's report comes first every time; the calls that are no failure's business are left out.
        std::vector<std::string> kept;
        // Because these names are dropped, the test does not fix where UpdateWindow falls in
        // relation to ShowWindow.
        for (const std::string& e : events)
            if (e != "GetStockObject" && e != "RegisterClassA" && e != "GetSystemMetrics" && e != "UpdateWindow")
                kept.push_back(e);
        // A missing icon is reported but does not stop creation: the last case carries this same
        // report and still answers 1.
        std::vector<std::string> expected = {report_event(0x44aa0d, 0x4c6128, 2008)};
        expected.insert(expected.end(), c.events.begin(), c.events.end());
        EXPECT_EQ(kept, expected) << c.register_result << " " << c.window << " " << c.dc;
        std::vector<Shell2Call> destroyed = calls_named("DestroyWindow");
        // The successful case destroys nothing, so there may be no entry to index.
        if (!destroyed.empty()) {
            EXPECT_EQ(destroyed[0].args[0], c.window == 0 ? 0u : read32(ctx, kMainWindow));
        }
        // Without this, the next case's calls_named would find this case's DestroyWindow at index
        // 0.
        shell2_doubles().calls.clear();
    }
}

TEST_F(GameWindow, ModeZeroAndModeSevenGoToDefWindowProc) {
    // 9 and -1 lie beyond either end of the screen numbers. The scripted next 4 and code 1 must
    // have no effect, since no input handler may run.
    for (int32_t mode : {0, 7, 9, -1}) {
        EXPECT_EQ(send(mode, WM_KEYDOWN, 4, 1), 0x77u) << mode;
        EXPECT_EQ(call_names(), (std::vector<std::string>{"DefWindowProcA"})) << mode;
        EXPECT_EQ(shell2_doubles().calls[0].args, (std::vector<uint32_t>{0x104, WM_KEYDOWN, 0x11, 0x22}));
    }
}

TEST_F(GameWindow, DestroySetsTheQuitFlagAndPostsQuitInEveryMode) {
    for (int32_t mode : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
        // Reset for each mode, or the flag set by the previous one would satisfy the check.
        put32(kQuit, 0);
        // Next 0 and code 0 ask for no action, so the screens' messages reach the common tail
        // where WM_DESTROY is handled.
        send(mode, WM_DESTROY, 0, 0);
        EXPECT_EQ(read32(ctx, kQuit), 1u) << mode;
        std::vector<Shell2Call> posted = calls_named("PostQuitMessage");
        ASSERT_EQ(posted.size(), 1u) << mode;
        EXPECT_EQ(posted[0].args, (std::vector<uint32_t>{0}));
    }
}

TEST_F(GameWindow, ResultCodesOfTheHandler) {
    // Just two codes decide the answer: 1 gives 1 and 2 gives 0, both without the default
    // procedure. The rest, including 0xFFFFFFFF, give DefWindowProcA's 0x77.
    struct Case {
        uint32_t code, result;
        bool default_called;
    } cases[] = {{0, 0x77, true}, {1, 1, false}, {2, 0, false}, {3, 0x77, true}, {0xFFFFFFFF, 0x77, true}};
    for (int32_t mode : {1, 2, 3, 4, 5, 6, 8}) {
        for (const Case& c : cases) {
            // Next is 0, so no screen action interferes and the code alone decides.
            EXPECT_EQ(send(mode, WM_KEYDOWN, 0, c.code), c.result) << mode << " " << c.code;
            EXPECT_EQ(calls_named("DefWindowProcA").size(), c.default_called ? 1u : 0u);
            std::vector<Shell2Call> inputs = calls_named("input " + std::to_string(mode));
            ASSERT_EQ(inputs.size(), 1u);
            // The handler gets the message, the out-word's address and the two message parameters,
            // but not the window. Argument 1 is left unchecked because its address is the window
            // procedure's own choice.
            EXPECT_EQ(inputs[0].args[0], WM_KEYDOWN);
            EXPECT_EQ(inputs[0].args[2], 0x11u);
            EXPECT_EQ(inputs[0].args[3], 0x22u);
        }
    }
}

TEST_F(GameWindow, ScreenActions) {
    struct Case {
        int32_t mode;
        // Usually also the request, but not by rule: on screen 2 the value 16 must turn into
        // request 7.
        uint32_t next;
        std::vector<std::string> calls;  // after the input handler
        uint32_t request;                // 0: no switch
    };
    std::vector<Case> cases = {
        {1, 16, {"leave 1", "switch_mode"}, 16},
        {2, 4, {"leave 2", "switch_mode"}, 4},
        {2, 16, {"leave 2", "switch_mode"}, 7},
        {4, 4, {"leave 4", "switch_mode"}, 4},
        {4, 16, {"leave 4", "switch_mode"}, 16},
        {8, 4, {"leave 8", "switch_mode"}, 4},
        {8, 7, {"leave 8", "switch_mode"}, 7},
        {8, 11, {"leave 8", "switch_mode"}, 11},
    };
    for (const auto& a : shell2_data::kScreen3Actions)
        cases.push_back({3, a.next, {"leave 3", "switch_mode"}, a.request});
    for (const auto& a : shell2_data::kScreen6Actions)
        cases.push_back({6, a.next, {"leave 6", "switch_mode"}, a.request});
    for (const auto& a : shell2_data::kScreen5Actions) {
        std::vector<std::string> calls = {"leave 5"};
        // Some actions of screen 5 also leave a second screen, after screen 5 itself and before
        // the switch; 0 means there is none.
        if (a.other_leave_screen != 0) calls.push_back("leave " + std::to_string(a.other_leave_screen));
        calls.push_back("switch_mode");
        cases.push_back({5, a.next, calls, a.request});
    }
    for (const Case& c : cases) {
        // 0x99 shows whether the word was touched, and the zeroed request keeps the previous
        // case's value from passing for this one's.
        put32(kTurnStateFirst, 0x99);
        put32(kRequested, 0);
        // After an action, screens 3 and 4 go on to the common tail with the handler's code; the others answer 1.
        uint32_t result = send(c.mode, WM_LBUTTONDOWN, c.next, 0);
        std::vector<std::string> expected = {"input " + std::to_string(c.mode)};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        bool tail = c.mode == 3 || c.mode == 4;
        if (tail) expected.push_back("DefWindowProcA");
        EXPECT_EQ(call_names(), expected) << c.mode << " next " << c.next;
        EXPECT_EQ(result, tail ? 0x77u : 1u) << c.mode << " next " << c.next;
        // This is the request as switch_mode saw it, so it also proves that the request is stored
        // before the switch.
        EXPECT_EQ(calls_named("switch_mode")[0].args, (std::vector<uint32_t>{c.request}))
            << c.mode << " next " << c.next;
        // Value 16 clears the turn state from screens 1 and 4 alone; screen 2 with 16 must leave
        // 0x99 in place.
        bool clears = c.next == 16 && (c.mode == 1 || c.mode == 4);
        EXPECT_EQ(read32(ctx, kTurnStateFirst), clears ? 0u : 0x99u) << c.mode << " next " << c.next;
    }
}

TEST_F(GameWindow, NextValuesWithoutAnActionGoToTheTail) {
    // Many of these values act on other screens: 4 switches on screens 2, 4 and 8 but does nothing
    // on screen 1, and 16 acts on 1, 2 and 4 but not on 6 or 8. Screen 1's list omits 3, which
    // ends the game there.
    const std::vector<std::pair<int32_t, std::vector<uint32_t>>> cases = {
        {1, {0, 4, 7, 17}}, {2, {0, 3, 5, 7, 11}}, {3, {0, 3, 5, 18, 0xFFFFFFFF}}, {4, {0, 3, 7}},
        {5, {0, 3, 6, 8, 21, 22}}, {6, {0, 3, 6, 16, 18}}, {8, {0, 3, 5, 16}}};
    for (const auto& [mode, nexts] : cases) {
        for (uint32_t next : nexts) {
            put32(kQuit, 0);
            EXPECT_EQ(send(mode, WM_KEYDOWN, next, 0), 0x77u) << mode << " " << next;
            EXPECT_EQ(call_names(), (std::vector<std::string>{"input " + std::to_string(mode), "DefWindowProcA"}))
                << mode << " " << next;
            // Value 3 sets this flag on screen 1, so the lists that contain 3 prove it does not on
            // the others.
            EXPECT_EQ(read32(ctx, kQuit), 0u);
        }
    }
}

TEST_F(GameWindow, MainMenuQuitEndsTheGameWithoutARequest) {
    put32(kQuit, 0);
    // A non-zero request, so that both clearing it and storing a new one would be noticed.
    put32(kRequested, 5);
    // The handler's code is 0, yet the answer is 1: the action decides and the tail is not
    // reached.
    EXPECT_EQ(send(1, WM_KEYDOWN, 3, 0), 1u);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"input 1", "leave 1"}));
    EXPECT_EQ(read32(ctx, kQuit), 1u);
    EXPECT_EQ(read32(ctx, kRequested), 5u);
}

TEST_F(GameWindow, DestroyAfterAnActionOnlyInTheScreensThatGoOnToTheTail) {
    // On screens 2 and 8 an action answers at once, so the WM_DESTROY that came with it does not
    // set the flag. Screens 3 and 4 continue to the tail, where it is handled even though the
    // handler's code is 1.
    for (auto [mode, next] : {std::pair{2, 4u}, {3, 4u}, {4, 4u}, {8, 7u}}) {
        put32(kQuit, 0);
        send(mode, WM_DESTROY, next, 1);
        bool tail = mode == 3 || mode == 4;
        EXPECT_EQ(read32(ctx, kQuit), tail ? 1u : 0u) << mode;
        EXPECT_EQ(calls_named("PostQuitMessage").size(), tail ? 1u : 0u) << mode;
    }
}

TEST_F(GameWindow, PerFrameStepOfTheCurrentScreen) {
    game_double<0x47f190>("blink");
    game_double<0x44b5e0>("step 1");
    // Unlike the other steps this one is declared with an argument, so that the 1 it must receive
    // gets logged.
    game_double<0x41a980>("step 3", 1);
    game_double<0x4543a0>("step 2");
    game_double<0x45d7b0>("step 4");
    game_double<0x447f60>("step 5");
    game_double<0x4627a0>("step 8");
    game_double<0x47c2c0>("step 6");
    for (int32_t mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
        shell2_doubles().calls.clear();
        put32(kCurrent, static_cast<uint32_t>(mode));
        EXPECT_EQ(call_cdecl(kRunModeEntry, {}), 1u);
        std::vector<std::string> expected = {"blink"};
        // Modes 0, 7 and 9 have no step: the blink still runs and the entry still answers 1.
        if (mode >= 1 && mode <= 8 && mode != 7) expected.push_back("step " + std::to_string(mode));
        EXPECT_EQ(call_names(), expected) << mode;
        if (mode == 3) {
            EXPECT_EQ(shell2_doubles().calls[1].args, (std::vector<uint32_t>{1}));
        }
    }
}

}  // namespace
}  // namespace recomp::test
