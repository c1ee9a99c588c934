// The game's WinMain: command-line switches, the start-up sequence with its failure paths, the main loop and
// the end.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/mod/messages.h"
#include "host/mod/poll_hooks.h"
#include "game_shell2/shell2_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kWinMain = 0x4494c0;
// kCommandLine is where `run` writes the command line in the game's memory before it passes that
// address to WinMain.
constexpr uint32_t kInstance = 0x400000, kCommandLine = 0x20001000;
constexpr uint32_t kLanguageCode = 0x50dc1c, kRendererSwitch = 0x50dc20, kDisplayOption = 0x50dc24,
                   kStartKind = 0x50dc28, kDisplayInitOption = 0x50dc60, kUseStartupDialog = 0x50dc64,
                   kStartupDialogSwitch = 0x50dc18, kStartupText = 0x510780, kAddonMark = 0x400ff0,
                   kAddonFlag = 0x509a40, kAppInstance = 0x523034, kMainWindow = 0x523038, kQuit = 0x50dc2c,
                   kAppActive = 0x523040, kRequested = 0x4fea50, kSessionWord = 0x504608;

// The DirectX version the probe reports.
uint32_t g_directx_version = 0x600;
// The messages PeekMessageA hands out, oldest first; none left: it answers 0.
std::vector<uint32_t> g_messages;
// run_mode_entry sets the quit flag at this call (counting from 1); 0 never.
int g_steps_until_quit = 1;
// Calls of run_mode_entry so far. A test that goes through the main loop more than once must set
// it to 0 before each run: the double compares for equality, so a count already past
// g_steps_until_quit would leave the loop without an end.
int g_steps = 0;

class GameWinMain : public Shell2Test {
protected:
    GameWinMain() {
        g_directx_version = 0x600;
        g_messages.clear();
        g_steps_until_quit = 1;
        g_steps = 0;
        // These three are bound to library functions instead of doubles, because the tests check
        // the text work done with them: the switches found in the command line and the texts built
        // from them.
        bind_crt_import(0x52560c, "msvcrt.dll", "_strupr");
        bind_crt_import(0x525684, "msvcrt.dll", "strtok");
        bind_service(0x52584c, "user32.dll", "wsprintfA");

        game_double<0x47f230>("acquire_single_instance_mutex", 1);
        game_double<0x47f260>("release_single_instance_mutex");
        game_double<0x47f110>("start_process", 2);
        game_double<0x462ee0>("data_dirs_init");
        game_double<0x433380>("ddraw_surface_slots_clear");
        game_double<0x4345d0>("gdi_slots_clear");
        game_double<0x4390b0>("font_work_slots_clear");
        game_double<0x4395f0>("font_small_slots_clear");
        game_double<0x438f20>("cd_drive_find", 2, 0);
        game_double<0x434800>("net_lobby_settings");
        game_double<0x463f90>("image_load_scaled", 10);
        game_double<0x439d60>("bitmap_fonts_load");
        game_double<0x477bb0>("text_var_table_b_clear");
        game_double<0x477b70>("text_var_table_a_clear");
        game_double<0x479050>("run_script_file", 1);
        game_double<0x44a980>("create_game_window", 2);
        // Stores a window handle as well as answering 1, so later steps have a window: 0x104 is
        // what DestroyWindow and the box of the CD audio failure are expected to get.
        stand_in(0x44a980).effect = [](CpuContext& c) {
            write32(c, kMainWindow, 0x104);
            return 1u;
        };
        game_double<0x470b50>("strtab_load", 2);
        game_double<0x471090>("strtab_select", 1);
        game_double<0x470fe0>("strtab_get", 1);
        // The answer carries the id that was asked for, so a text address seen in MessageBoxA can
        // be traced back: id 110 gives 0x606E.
        stand_in(0x470fe0).effect = [](CpuContext& c) { return 0x6000 + arg(c, 0); };
        game_double<0x482300>("detect_directx_version", 2);
        // The version goes out through the first pointer and the fixed value 2 through the second.
        // The probe itself always answers 1, so an old version is a failure that WinMain has to
        // find by looking at the number.
        stand_in(0x482300).effect = [](CpuContext& c) {
            write32(c, arg(c, 0), g_directx_version);
            write32(c, arg(c, 1), 2);
            return 1u;
        };
        game_double<0x436a90>("sound_init");
        game_double<0x401000>("bind_engine_library", 1);
        game_double<0x461310>("display_init", 2);
        game_double<0x4620a0>("display_engine_call");
        game_double<0x42bbd0>("cd_audio_init");
        game_double<0x40b4d0>("frame_state_create");
        game_double<0x417790>("hud_bitmaps_load");
        game_double<0x4046a0>("world_tables_create");
        game_double<0x45ed40>("cursor_load", 4);
        game_double<0x473a20>("fonts_load");
        game_double<0x460020>("options_init");
        game_double<0x4632b0>("data_path_fmt", 2, 0x513f3b);
        game_double<0x43f540>("game_script_load", 2);
        // Hands out 7 as the script through the first argument; game_script_run and tracked_free
        // must then be called with that same 7.
        stand_in(0x43f540).effect = [](CpuContext& c) {
            write32(c, arg(c, 0), 7);
            return 1u;
        };
        game_double<0x43f6e0>("game_script_run", 1);
        game_double<0x44b070>("tracked_free", 1);
        game_double<0x417bd0>("mission_file_load", 1);
        game_double<0x434bf0>("net_reset_tables");
        game_double<0x450540>("startup_options_apply", 1);
        game_double<0x434a30>("net_lobby_connect");
        game_double<0x43ad20>("progress_init");
        game_double<0x478600>("entity_store_clear");
        game_double<0x42e690>("switch_mode");
        // switch_mode takes no arguments; the wanted mode is in kRequested. The double writes it
        // into the call just recorded, which works because shell2_double records a call before it
        // runs the effect.
        stand_in(0x42e690).effect = [](CpuContext& c) {
            shell2_doubles().calls.back().args = {read32(c, kRequested)};
            return 1u;
        };
        game_double<0x44aae0>("run_mode_entry");
        // Ends the main loop from inside a step, as the game does through its quit flag. With
        // g_steps_until_quit at 1, the first step is also the last.
        stand_in(0x44aae0).effect = [](CpuContext& c) {
            if (++g_steps == g_steps_until_quit) write32(c, kQuit, 1);
            return 1u;
        };
        game_double<0x42e990>("game_shutdown");
        game_double<0x47f0f0>("activate_running_instance", 1);

        import_double<0x525578>("GetCurrentDirectoryA", 2);
        import_double<0x525844>("GetClipCursor", 1);
        import_double<0x525588>("GetTickCount", 0, 1234);
        // -1 is what DialogBoxParamA answers when the dialog fails; the dialog test replaces it
        // for each of its cases.
        import_double<0x525838>("DialogBoxParamA", 5, 0xFFFFFFFF);
        import_double<0x525598>("SetPriorityClass", 2);
        import_double<0x52559c>("GetCurrentProcess", 0, 0xFFFFFFFF);
        import_double<0x5255a0>("SetThreadPriority", 2);
        import_double<0x5255a4>("GetCurrentThread", 0, 0xFFFFFFFE);
        import_double<0x52582c>("GetSystemMetrics", 1, 0);
        // Index 0 asks for the screen's width and index 1 for its height, so the screen is 640 by
        // 480 in these tests.
        stand_in(0x52582c).effect = [](CpuContext& c) { return arg(c, 0) == 0 ? 640u : 480u; };
        import_double<0x525518>("BitBlt", 9);
        import_double<0x525850>("MessageBoxA", 4);
        import_double<0x525800>("DestroyWindow", 1);
        import_double<0x525858>("PeekMessageA", 5, 0);
        // Writes only the message number, at offset 4 of the MSG after the window handle. The
        // message is taken from the list whatever the remove flag says.
        stand_in(0x525858).effect = [](CpuContext& c) -> uint32_t {
            if (g_messages.empty()) return 0;
            write32(c, arg(c, 0) + 4, g_messages.front());
            g_messages.erase(g_messages.begin());
            return 1;
        };
        import_double<0x5257e4>("TranslateMessage", 1, 0);
        import_double<0x5257e8>("WaitMessage", 0);
        import_double<0x5257ec>("DispatchMessageA", 1, 0);
        // Does the part of the window procedure that the loop depends on: WM_DESTROY sets the quit
        // flag. Other messages change nothing.
        stand_in(0x5257ec).effect = [](CpuContext& c) {
            if (read32(c, arg(c, 0) + 4) == WM_DESTROY) write32(c, kQuit, 1);
            return 0u;
        };
    }

    // The zero is the previous-instance argument, the 1 the show command. Tests pass " " for a
    // start without switches, because an empty line takes another path: it starts a process and
    // ends.
    uint32_t run(const std::string& command_line) {
        put_text(kCommandLine, command_line);
        return call_stdcall(kWinMain, {kInstance, 0, kCommandLine, 1});
    }
    // The calls of the start-up sequence after step `name`, up to the first call of `end`.
    static std::vector<std::string> between(const std::vector<std::string>& events, const std::string& from,
                                            const std::string& to) {
        auto begin = std::find(events.begin(), events.end(), from);
        auto end = std::find(begin, events.end(), to);
        return std::vector<std::string>(begin == events.end() ? begin : begin + 1, end);
    }
};

TEST_F(GameWinMain, NoSwitchesRunsTheWholeGame) {
    put32(kAddonMark, 1);
    // With 0 here the start is not a network one, so net_reset_tables, net_lobby_connect and the
    // steps around them do not appear in the list.
    put32(kSessionWord, 0);
    // run_mode_entry sets the quit flag in its first call, so the expected list holds exactly one
    // pass of the loop, PeekMessageA and then the step, before the shutdown.
    std::vector<std::string> events = events_of([&] { EXPECT_EQ(run(" "), 1u); });
    const std::vector<std::string> expected = {
        "acquire_single_instance_mutex", "GetClipCursor", "GetTickCount", "data_dirs_init",
        "ddraw_surface_slots_clear", "gdi_slots_clear", "font_work_slots_clear", "font_small_slots_clear",
        "cd_drive_find", "cd_drive_find", "net_lobby_settings", "image_load_scaled", "bitmap_fonts_load",
        "text_var_table_b_clear", "text_var_table_a_clear", "run_script_file", "create_game_window",
        "GetCurrentProcess", "SetPriorityClass", "GetCurrentThread", "SetThreadPriority", "strtab_load",
        "strtab_load", "strtab_select", "GetSystemMetrics", "GetSystemMetrics", "BitBlt", "detect_directx_version",
        "net_lobby_settings", "sound_init", "bind_engine_library", "display_init", "cd_audio_init",
        "frame_state_create", "hud_bitmaps_load", "world_tables_create", "cursor_load", "fonts_load",
        "options_init", "data_path_fmt", "game_script_load", "game_script_run", "tracked_free", "switch_mode",
        "PeekMessageA", "run_mode_entry", "game_shutdown", "activate_running_instance"};
    EXPECT_EQ(events, expected);

    EXPECT_EQ(read32(ctx, kLanguageCode), 1u);
    // The defaults when no switch is given: language 1 with its text, renderer 4 and display
    // option 2, which lead to display mode 7 and the software engine below.
    EXPECT_EQ(get_cstr(kStartupText), "en\\");
    EXPECT_EQ(read32(ctx, kRendererSwitch), 4u);
    EXPECT_EQ(read32(ctx, kDisplayOption), 2u);
    EXPECT_EQ(read32(ctx, kStartKind), 7u);
    EXPECT_EQ(read32(ctx, kUseStartupDialog), 0u);
    EXPECT_EQ(read32(ctx, kAppInstance), kInstance);
    EXPECT_EQ(read32(ctx, kAddonFlag), 1u);
    // The answer of the GetTickCount double, kept as a double.
    EXPECT_EQ(read_f64(ctx, 0x514070), 1234.0);
    EXPECT_EQ(read_f64(ctx, 0x514078), 1.0);
    EXPECT_EQ(read32(ctx, 0x4fae60), 0xFFFFFFFFu);
    EXPECT_EQ(read32(ctx, 0x4fae40), 1u);
    EXPECT_EQ(read32(ctx, 0x50fdfc), 1u);
    EXPECT_EQ(read32(ctx, 0x50c764), 0xFFFFFFFFu);
    EXPECT_EQ(read32(ctx, 0x4fe388), 0xFFFFFFFFu);
    EXPECT_EQ(get_cstr(calls_named("acquire_single_instance_mutex")[0].args[0]), shell2_data::kMutexName);
    EXPECT_EQ(get_cstr(calls_named("bind_engine_library")[0].args[0]), shell2_data::kEngineSoftware);
    // The first argument is the display mode that display option 2 leads to;
    // SwitchesAfterTheCaseConversion covers the modes for options 0 and 3.
    EXPECT_EQ(calls_named("display_init")[0].args, (std::vector<uint32_t>{7, 1}));
    EXPECT_EQ(calls_named("switch_mode")[0].args, (std::vector<uint32_t>{4}));
    EXPECT_EQ(calls_named("cursor_load")[0].args, (std::vector<uint32_t>{0, 0, 640, 480}));
    // 0x42 is BLACKNESS: the whole 640 by 480 screen is painted black, and no source is needed for
    // it.
    EXPECT_EQ(calls_named("BitBlt")[0].args, (std::vector<uint32_t>{0, 0, 0, 640, 480, 0, 0, 0, 0x42}));
    // The process gets HIGH_PRIORITY_CLASS and its thread THREAD_PRIORITY_ABOVE_NORMAL. -1 and -2
    // are the pseudo handles that Windows gives for the current process and thread.
    EXPECT_EQ(calls_named("SetPriorityClass")[0].args, (std::vector<uint32_t>{0xFFFFFFFF, 0x80}));
    EXPECT_EQ(calls_named("SetThreadPriority")[0].args, (std::vector<uint32_t>{0xFFFFFFFE, 1}));
    EXPECT_EQ(calls_named("game_script_run")[0].args, (std::vector<uint32_t>{7}));
    EXPECT_EQ(calls_named("tracked_free")[0].args, (std::vector<uint32_t>{7}));
    EXPECT_EQ(calls_named("data_path_fmt")[0].args[0], 5u);
    EXPECT_EQ(calls_named("activate_running_instance")[0].args, (std::vector<uint32_t>{5}));
    EXPECT_EQ(calls_named("PeekMessageA")[0].args[4], 1u) << "PM_REMOVE";
    EXPECT_EQ(read32(ctx, kAppActive), 1u);
    // The small functions performed in place make trace entries of their own kind, apart from the entries of the
    // functions that ran (WinMain itself and the start-up text's store).
    const std::pair<uint32_t, uint64_t> in_place[] = {
        {0x45ed30, 1}, {0x463850, 1}, {0x463820, 1}, {0x42c490, 2}, {0x43bed0, 1}, {0x4494a0, 1}, {0x419d80, 1},
        {0x40b3f0, 1}, {0x40b360, 1}, {0x44bc50, 1}, {0x44bc60, 1}, {0x42e8f0, 1}, {0x4368e0, 1}, {0x453df0, 0}};
    for (auto [address, count] : in_place) {
        EXPECT_EQ(ctx.in_place_counts[address], count) << std::hex << address;
        EXPECT_EQ(ctx.function_call_counts[address], 0u) << std::hex << address;
    }
    for (uint32_t address : {0x4494c0u, 0x453dc0u}) {
        EXPECT_EQ(ctx.function_call_counts[address], 1u) << std::hex << address;
        EXPECT_EQ(ctx.in_place_counts[address], 0u) << std::hex << address;
    }
}

// Lower-case switches work because the line is converted first. Where two switches set the same
// thing the later one wins, so "-3DFX -GDI" ends with renderer 6; unknown switches and plain words
// are passed over. Renderer 5 goes with option 3 and mode 11, renderer 6 with option 0 and mode 0,
// and renderer 4 with option 2 and mode 7.
TEST_F(GameWinMain, SwitchesAfterTheCaseConversion) {
    struct Case {
        const char* command_line;
        uint32_t language, renderer, display_option;
        const char* text;
        const char* engine;
        uint32_t display_mode;
    } cases[] = {
        {"-3dfx", 1, 5, 3, "en\\", shell2_data::kEngine3dfx, 11},
        {"-3DFX -GDI", 1, 6, 0, "en\\", shell2_data::kEngineSoftware, 0},
        {"-GDI -unknown -DIRECTX", 1, 4, 2, "en\\", shell2_data::kEngineSoftware, 7},
        {"-GERMAN -italian", 9, 4, 2, "nl\\", shell2_data::kEngineSoftware, 7},
        {"-SPANISH", 8, 4, 2, "it\\", shell2_data::kEngineSoftware, 7},
        {"-DUTCH game", 7, 4, 2, "es\\", shell2_data::kEngineSoftware, 7},
        {"-FRENCH", 3, 4, 2, "fr\\", shell2_data::kEngineSoftware, 7},
        {"-GERMAN -ENGLISH", 1, 4, 2, "en\\", shell2_data::kEngineSoftware, 7},
        {"-GERMAN", 2, 4, 2, "de\\", shell2_data::kEngineSoftware, 7},
    };
    for (const Case& c : cases) {
        shell2_doubles().calls.clear();
        // Without this the second case would count its first step as number 2, miss the quit step
        // and never leave the loop.
        g_steps = 0;
        EXPECT_EQ(run(c.command_line), 1u) << c.command_line;
        EXPECT_EQ(read32(ctx, kLanguageCode), c.language) << c.command_line;
        EXPECT_EQ(read32(ctx, kRendererSwitch), c.renderer) << c.command_line;
        EXPECT_EQ(read32(ctx, kDisplayOption), c.display_option) << c.command_line;
        EXPECT_EQ(get_cstr(kStartupText), c.text) << c.command_line;
        EXPECT_EQ(get_cstr(calls_named("bind_engine_library")[0].args[0]), c.engine) << c.command_line;
        EXPECT_EQ(calls_named("display_init")[0].args[0], c.display_mode) << c.command_line;
    }
}

TEST_F(GameWinMain, ALongCommandLineIsCutToTheCopysRoom) {
    // "-FRENCH" begins after more than 600 characters, far past the 255 that are copied. Had it
    // been read, the later switch would win and the language would be 3 instead of 2.
    std::string long_line = "-GERMAN " + std::string(600, 'A') + " -FRENCH";
    EXPECT_EQ(run(long_line), 1u);
    EXPECT_EQ(read32(ctx, kLanguageCode), 2u) << "the switch past the 255th character is not seen";
}

TEST_F(GameWinMain, SecondInstanceAndEmptyCommandLine) {
    stand_in(0x47f230).result = 0;
    // When the mutex is not acquired, WinMain answers -1 after that single call and releases
    // nothing.
    std::vector<std::string> events = events_of([&] { EXPECT_EQ(run("-GERMAN"), 0xFFFFFFFFu); });
    EXPECT_EQ(events, (std::vector<std::string>{"acquire_single_instance_mutex"}));
    EXPECT_EQ(read32(ctx, kLanguageCode), 0u) << "the command line is not read";

    stand_in(0x47f230).result = 1;
    // An empty command line gives the mutex back, starts kProgram in the current directory and
    // answers -1. A failed release is only reported, and the start follows all the same.
    for (uint32_t release : {1u, 0u}) {
        stand_in(0x47f260).result = release;
        shell2_doubles().calls.clear();
        events = events_of([&] { EXPECT_EQ(run(""), 0xFFFFFFFFu); });
        std::vector<std::string> expected = {"acquire_single_instance_mutex", "release_single_instance_mutex"};
        if (release == 0) expected.push_back(report_event(0x449548, 0x4c2bf0, 257));
        expected.insert(expected.end(), {"GetCurrentDirectoryA", "start_process"});
        EXPECT_EQ(events, expected);
        std::vector<uint32_t> start = calls_named("start_process")[0].args;
        // The buffer that GetCurrentDirectoryA is asked to fill is the one handed on as the
        // directory. Its size of 261 is one more than MAX_PATH.
        EXPECT_EQ(start[0], calls_named("GetCurrentDirectoryA")[0].args[1]);
        EXPECT_EQ(calls_named("GetCurrentDirectoryA")[0].args[0], 261u);
        EXPECT_EQ(get_cstr(start[1]), shell2_data::kProgram);
    }
}

TEST_F(GameWinMain, TheLanguageCheckBlock) {
    // Language code 1 leads to the check block here, code 4 to the first text block.
    uint32_t first = read32(ctx, 0x44a4d8), fourth = read32(ctx, 0x44a4d8 + 12);
    put32(0x44a4d8, fourth);
    put32(0x44a4d8 + 12, first);
    for (uint32_t release : {1u, 0u}) {
        shell2_doubles().calls.clear();
        stand_in(0x47f260).result = release;
        // When the start-up text equals kLanguageCheck, the block releases the mutex and ends
        // WinMain with -1. With any other text, as "other" shows below, the start goes on to the
        // end.
        put_text(kStartupText, shell2_data::kLanguageCheck);
        std::vector<std::string> events = events_of([&] { EXPECT_EQ(run(" "), 0xFFFFFFFFu); });
        std::vector<std::string> expected = {"acquire_single_instance_mutex", "release_single_instance_mutex"};
        if (release == 0) expected.push_back(report_event(0x44a4c5, 0x4c2bf0, 422));
        EXPECT_EQ(events, expected);
    }
    put_text(kStartupText, "other");
    EXPECT_EQ(run(" "), 1u);
    EXPECT_EQ(get_cstr(kStartupText), "other") << "the check block stores nothing";
}

TEST_F(GameWinMain, TheStartupDialogSwitch) {
    struct Case {
        uint32_t dialog, result;
        uint32_t display_option, start_kind, display_init_option;
        bool report;
    } cases[] = {{0xFFFFFFFF, 0, 9, 7, 0, false}, {0x1201, 1, 3, 8, 0, false}, {0x0003, 1, 2, 7, 1, false},
                 {0x0002, 1, 3, 7, 1, false},      {0x0004, 0, 9, 7, 0, true},    {0x2001, 0, 3, 7, 0, true}};
    for (const Case& c : cases) {
        shell2_doubles().calls.clear();
        g_steps = 0;
        // A value that no choice produces. Where 9 is still expected afterwards, the dialog's
        // answer was turned down before any display option was stored, and -3DFX did not store one
        // either.
        put32(kDisplayOption, 9);
        stand_in(0x525838).result = c.dialog;
        // 0x1201 is the first answer in the list that gets past the dialog. The word keeps its 0
        // for the cases after it.
        if (c.dialog == 0x1201) put32(kSessionWord, 0);
        std::vector<std::string> events =
            events_of([&] { EXPECT_EQ(run("-setup -FRENCH -3DFX"), c.result) << c.dialog; });
        EXPECT_EQ(read32(ctx, kStartupDialogSwitch), 1u);
        EXPECT_EQ(read32(ctx, kUseStartupDialog), 1u);
        EXPECT_EQ(read32(ctx, kLanguageCode), 3u) << "the switches still set their globals";
        EXPECT_EQ(read32(ctx, kRendererSwitch), 5u);
        // -FRENCH stores code 3 but the text is still "en\", whereas a start without the dialog
        // gives "fr\" for that code.
        EXPECT_EQ(get_cstr(kStartupText), "en\\");
        EXPECT_EQ(read32(ctx, kDisplayOption), c.display_option) << c.dialog;
        EXPECT_EQ(read32(ctx, kStartKind), c.start_kind) << c.dialog;
        // Set again in every run: the case 0x0004 expects 0 although the case before it left 1.
        EXPECT_EQ(read32(ctx, kDisplayInitOption), c.display_init_option) << c.dialog;
        std::vector<uint32_t> dialog = calls_named("DialogBoxParamA")[0].args;
        // Template 101 with no owner window, the dialog procedure at 0x469f80 and no start value.
        EXPECT_EQ(dialog, (std::vector<uint32_t>{kInstance, 101, 0, 0x469f80, 0}));
        // Only the start of the return address is compared, so any report from 0x449000 to
        // 0x449fff counts. A dialog that answers -1 ends the game without one.
        bool reported = std::any_of(events.begin(), events.end(),
                                    [](const std::string& e) { return e.rfind("report 449", 0) == 0; });
        EXPECT_EQ(reported, c.report) << c.dialog;
        // Start kind 8 loads a mission file first and then asks for mode 7; the start without
        // switches asks for mode 4.
        if (c.result == 1 && c.start_kind == 8) {
            EXPECT_EQ(calls_named("mission_file_load")[0].args, (std::vector<uint32_t>{1}));
            EXPECT_EQ(calls_named("switch_mode")[0].args, (std::vector<uint32_t>{7}));
        }
    }
}

TEST_F(GameWinMain, ANetworkStartConnectsThroughTheLobby) {
    put32(kSessionWord, 1);
    // Resetting the tables fails here to show that this is reported without ending the start:
    // connecting and the steps after it still follow, and WinMain answers 1.
    stand_in(0x434bf0).result = 0;
    std::vector<std::string> events = events_of([&] { EXPECT_EQ(run(" "), 1u); });
    EXPECT_EQ(between(events, "tracked_free", "PeekMessageA"),
              (std::vector<std::string>{"net_reset_tables", report_event(0x44a2de, 0x4c5e90, 1071),
                                        "startup_options_apply",
                                        "net_lobby_connect", "progress_init", "entity_store_clear", "switch_mode"}));
    EXPECT_EQ(read32(ctx, 0x50fe04), 1u);
    EXPECT_EQ(read8(ctx, 0x509ee8), 2u);
    // The network kind is stored in place of the progress record's setter, whose own code does not run.
    EXPECT_EQ(ctx.in_place_counts[0x43b730], 1u);
    EXPECT_EQ(ctx.function_call_counts[0x43b730], 0u);
    EXPECT_EQ(calls_named("switch_mode")[0].args, (std::vector<uint32_t>{4}));
}

// Each failure path: the failing call, then the path's box, release, report and window destruction.
struct FailureCase {
    // Names the test, and picks out the paths that need special preparation in
    // CallsInOrderAndResultZero.
    int path;
    const char* command_line;
    uint32_t key;  // the double that fails
    int nth;       // at its nth call
    const char* failing;
    int box;  // 0: none; 1: a box; 2: display_engine_call, then a box
    bool release, destroy;
    // The report to expect. In rows with `release` it belongs to the release of the mutex and
    // appears only when that fails; in the other rows it belongs to the failing step and always
    // appears.
    uint32_t text, line, return_to;
};
// Several failures end in the same report call and share its return address: 0x44a153 serves paths
// 1, 9, 13, 16 and 22, and 0x44a317 serves 4, 15, 23 and 28. The text and line tell them apart.
// Paths 1 and 10, like 7 and 8, fail the same double at its first and second call.
const FailureCase kFailureCases[] = {
    {1, " ", 0x434800, 1, "net_lobby_settings", 0, true, true, 0x4c2bf0, 594, 0x44a153},
    {2, " ", 0x463f90, 1, "image_load_scaled", 0, false, false, 0x4c6004, 605, 0x449add},
    {3, " ", 0x439d60, 1, "bitmap_fonts_load", 0, false, false, 0x4c5fec, 615, 0x449b0c},
    {4, " ", 0x479050, 1, "run_script_file", 0, false, true, 0x4c5fc0, 649, 0x44a317},
    {5, " ", 0x44a980, 1, "create_game_window", 0, false, false, 0x4c5f98, 719, 0x449c55},
    {6, " ", 0x5255a0, 1, "SetThreadPriority", 0, false, false, 0x4c5f84, 735, 0x449ca0},
    {7, " ", 0x470b50, 1, "strtab_load", 0, false, false, 0x4c1ad8, 751, 0x449cdf},
    {8, " ", 0x470b50, 2, "strtab_load", 0, false, false, 0x4c1ad8, 761, 0x449d18},
    {9, " ", 0x482300, 1, "detect_directx_version", 1, true, true, 0x4c2bf0, 799, 0x44a153},
    {10, " ", 0x434800, 2, "net_lobby_settings", 0, true, true, 0x4c2bf0, 810, 0x449dde},
    {11, " ", 0x436a90, 1, "sound_init", 0, false, false, 0x4c5f54, 821, 0x449e1a},
    {12, "-3DFX", 0x401000, 1, "bind_engine_library", 1, false, true, 0x4c5f38, 836, 0x449e79},
    {13, " ", 0x401000, 1, "bind_engine_library", 0, false, true, 0x4c5f38, 845, 0x44a153},
    {14, "-GDI", 0x461310, 1, "display_init", 0, false, true, 0x4c5f18, 861, 0x449efd},
    {15, " ", 0x461310, 1, "display_init", 0, false, true, 0x4c5f18, 871, 0x44a317},
    {16, " ", 0x461310, 1, "display_init", 0, false, true, 0x4c5f18, 881, 0x44a153},
    {17, "-3DFX", 0x461310, 1, "display_init", 2, true, true, 0x4c2bf0, 893, 0x449fce},
    {18, " ", 0x42bbd0, 1, "cd_audio_init", 2, true, true, 0x4c2bf0, 910, 0x44a040},
    {19, " ", 0x40b4d0, 1, "frame_state_create", 0, false, false, 0x4c5f08, 922, 0x44a07c},
    {20, " ", 0x417790, 1, "hud_bitmaps_load", 0, false, false, 0x4c5ee8, 942, 0x44a0da},
    {21, " ", 0x4046a0, 1, "world_tables_create", 0, false, true, 0x4c5ed8, 952, 0x44a109},
    {22, " ", 0x45ed40, 1, "cursor_load", 0, false, true, 0x4c5ecc, 963, 0x44a153},
    {23, " ", 0x473a20, 1, "fonts_load", 0, false, true, 0x4c5ebc, 974, 0x44a317},
    {24, " ", 0x460020, 1, "options_init", 0, false, true, 0x4c5eac, 985, 0x44a1ac},
    {25, " ", 0x43f540, 1, "game_script_load", 0, false, false, 0x4c18d4, 1002, 0x44a1ff},
    {26, " ", 0x43f6e0, 1, "game_script_run", 0, false, false, 0x4c18cc, 1012, 0x44a236},
    {27, " ", 0x44b070, 1, "tracked_free", 0, false, false, 0x4bfbe8, 1022, 0x44a26d},
    {28, " ", 0x434a30, 1, "net_lobby_connect", 0, true, true, 0x4c2bf0, 1084, 0x44a317},
    {29, " ", 0x42e690, 1, "switch_mode", 0, false, false, 0x4c2b18, 1107, 0x44a37c},
};

class WinMainFailure : public GameWinMain, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WinMainFailure, CallsInOrderAndResultZero) {
    const FailureCase& c = GetParam();
    // net_lobby_connect is called only in a network start, so path 28 is the one that needs the
    // word set.
    put32(kSessionWord, c.path == 28 ? 1 : 0);
    if (c.path == 15) {  // here the display option 2 reaches the block of mode 3
        uint32_t one = read32(ctx, 0x44a4fc + 4), two = read32(ctx, 0x44a4fc + 8);
        put32(0x44a4fc + 4, two);
        put32(0x44a4fc + 8, one);
    }
    // Rows that release the mutex run twice, once with the release working and once with it
    // failing; for the others its result does not matter.
    for (uint32_t release_result : c.release ? std::vector<uint32_t>{1, 0} : std::vector<uint32_t>{1}) {
        shell2_doubles().calls.clear();
        // Forgets the window of the pass before. Paths 1 and 4 fail before create_game_window and
        // must therefore destroy handle 0, later ones 0x104.
        put32(kMainWindow, 0);
        stand_in(0x47f260).result = release_result;
        if (c.path == 9) {
            // The probe still answers 1; it is the version, one below 0x500, that makes the start
            // fail.
            g_directx_version = 0x4ff;
        } else if (c.key == 0x44a980) {
            // The usual effect would store a window and answer 1. This one does neither.
            stand_in(c.key).effect = [](CpuContext&) { return 0u; };
        } else {
            int nth = c.nth, count = 0;
            uint32_t ok = stand_in(c.key).result;
            // Answers 0 at the nth call and the plan's usual result at the others. The counter
            // lives in the lambda, so each pass starts from 0 again. Paths 25 and 29 lose their
            // own effect through this, but they fail at the first call and nothing later depends
            // on it.
            stand_in(c.key).effect = [nth, count, ok](CpuContext&) mutable { return ++count == nth ? 0u : ok; };
        }
        std::vector<std::string> events = events_of([&] { EXPECT_EQ(run(c.command_line), 0u); });
        // The search runs from the back, because paths 8 and 10 fail at the second of two calls
        // with the same name. base() of the position found points just behind it, so `after` holds
        // only what follows the failure.
        auto failing = std::find(events.rbegin(), events.rend(), c.failing);
        ASSERT_NE(failing, events.rend());
        std::vector<std::string> after(failing.base(), events.end());
        std::vector<std::string> expected;
        if (c.box == 2) expected.push_back("display_engine_call");
        if (c.box != 0) expected.insert(expected.end(), {"strtab_get", "strtab_get", "MessageBoxA"});
        if (c.release) expected.push_back("release_single_instance_mutex");
        // A mutex released without trouble leaves no report at all, not even for the step that
        // failed.
        if (!c.release || release_result == 0) expected.push_back(report_event(c.return_to, c.text, c.line));
        if (c.destroy) expected.push_back("DestroyWindow");
        EXPECT_EQ(after, expected) << "release " << release_result;
        if (c.box != 0) {
            const std::vector<Shell2Call> gets = calls_named("strtab_get");
            const std::vector<uint32_t> box = calls_named("MessageBoxA")[0].args;
            // The caption is fetched first and the text second, while MessageBoxA takes the text
            // before the caption. Their ids are neighbours: path 9 asks for 114 and 115, so the
            // box gets 0x6073 as text and 0x6072 as caption.
            uint32_t caption = gets[0].args[0], text = gets[1].args[0];
            // Only the CD audio failure gives the box the game window as owner, although the
            // window exists in the other box paths too. 0x10 is the error icon.
            EXPECT_EQ(box, (std::vector<uint32_t>{c.path == 18 ? 0x104u : 0u, 0x6000 + text, 0x6000 + caption, 0x10}));
            uint32_t expected_caption = c.path == 9 ? 114 : c.path == 18 ? 112 : 110;
            EXPECT_EQ(caption, expected_caption);
            EXPECT_EQ(text, expected_caption + 1);
        }
        std::vector<Shell2Call> destroyed = calls_named("DestroyWindow");
        if (!destroyed.empty()) {
            EXPECT_EQ(destroyed[0].args[0], read32(ctx, kMainWindow));
        }
        // A failed start reaches neither the main loop nor the regular shutdown.
        EXPECT_TRUE(calls_named("game_shutdown").empty());
        EXPECT_TRUE(calls_named("PeekMessageA").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, WinMainFailure, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& param) {
                             // Test names may hold only letters and digits and must differ, so
                             // path 7 becomes F7.
                             return "F" + std::to_string(param.param.path);
                         });

TEST_F(GameWinMain, QuitMessagesDoNotEndTheLoopButDestroyDoesAfterItsPass) {
    // With 0 no step ever sets the quit flag, so only a message can end the loop.
    g_steps_until_quit = 0;
    g_messages = {WM_KEYDOWN, WM_QUIT, WM_QUIT, WM_DESTROY, WM_KEYDOWN};
    put32(kSessionWord, 0);
    std::vector<std::string> events = events_of([&] { EXPECT_EQ(run(" "), 1u); });
    std::vector<std::string> loop = between(events, "switch_mode", "game_shutdown");
    std::vector<std::string> pass = {"PeekMessageA", "TranslateMessage", "DispatchMessageA"};
    std::vector<std::string> expected;
    // Four of the five messages are handled, both WM_QUIT among them, each peeked, translated and
    // dispatched like a key. WM_DESTROY sets the flag while it is dispatched and the loop ends
    // after that pass, so the last key stays in the list. No step runs while messages are waiting.
    for (int i = 0; i < 4; ++i) expected.insert(expected.end(), pass.begin(), pass.end());
    EXPECT_EQ(loop, expected);
    EXPECT_EQ(g_messages, (std::vector<uint32_t>{WM_KEYDOWN}));
    // All three calls must work on the same MSG, or the message dispatched would not be the one
    // peeked.
    EXPECT_EQ(calls_named("DispatchMessageA")[0].args[0], calls_named("PeekMessageA")[0].args[0]);
    EXPECT_EQ(calls_named("TranslateMessage")[0].args[0], calls_named("PeekMessageA")[0].args[0]);
}

TEST_F(GameWinMain, AnInactiveGameWaitsForMessagesAndStepsNoScreen) {
    g_steps_until_quit = 0;
    int waits = 0;
    // Cleared from inside the loop, because a normal run leaves the flag at 1, as
    // NoSwitchesRunsTheWholeGame checks.
    stand_in(0x525858).effect = [](CpuContext& c) -> uint32_t {
        write32(c, kAppActive, 0);  // the game was switched away from
        return 0;
    };
    stand_in(0x5257e8).effect = [&waits](CpuContext& c) {
        // The third wait ends the loop. Each pass finds no message and then waits, so the expected
        // list is three such pairs without a run_mode_entry.
        if (++waits == 3) write32(c, kQuit, 1);
        return 1u;
    };
    put32(kQuit, 1);  // set before the loop: cleared when it starts
    std::vector<std::string> events = events_of([&] { EXPECT_EQ(run(" "), 1u); });
    EXPECT_EQ(between(events, "switch_mode", "game_shutdown"),
              (std::vector<std::string>{"PeekMessageA", "WaitMessage", "PeekMessageA", "WaitMessage", "PeekMessageA",
                                        "WaitMessage"}));
}

// The loop against the system's message services and the game's own window procedure.
TEST_F(GameWinMain, TheLoopRunsOnTheSystemsMessageServices) {
    // The hooks are shared with other tests, so they are put aside for this run and restored
    // before the first ASSERT, which could leave the test early.
    PollHooks saved = poll_hooks();
    poll_hooks() = {};
    // These replace the doubles at the same slots, so a message now travels from the host's queue
    // through DispatchMessageA into the game's window procedure.
    bind_service(0x525858, "user32.dll", "PeekMessageA");
    bind_service(0x5257e4, "user32.dll", "TranslateMessage");
    bind_service(0x5257e8, "user32.dll", "WaitMessage");
    bind_service(0x5257ec, "user32.dll", "DispatchMessageA");
    bind_service(0x5257dc, "user32.dll", "PostQuitMessage");
    bind_service(0x52583c, "user32.dll", "DefWindowProcA");
    HostState& host = ctx.host_state();
    // The handle that the create_game_window double stores, so the host and the game agree on the
    // window.
    host.main_window = 0x104;
    host.window_proc = 0x44a510;
    // Three of the four are taken out: the first WM_QUIT passes like any message, then the key,
    // then WM_DESTROY, whose handling posts a new WM_QUIT. That one lands behind key 0x42, which
    // leaves the two checked below.
    host.messages.push_back({WM_QUIT, 0, 0});
    host.messages.push_back({WM_KEYDOWN, 0x41, 0});
    host.messages.push_back({WM_DESTROY, 0, 0});
    host.messages.push_back({WM_KEYDOWN, 0x42, 0});
    g_steps_until_quit = 0;
    EXPECT_EQ(run(" "), 1u);
    poll_hooks() = saved;
    EXPECT_EQ(read32(ctx, kQuit), 1u);
    // WM_DESTROY ended the loop after its pass: the next key and the posted quit are still queued.
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].message, static_cast<uint32_t>(WM_KEYDOWN));
    EXPECT_EQ(host.messages[1].message, static_cast<uint32_t>(WM_QUIT));
    EXPECT_EQ(g_steps, 0) << "no screen step while messages were waiting";
    EXPECT_EQ(calls_named("game_shutdown").size(), 1u);
}

}  // namespace
}  // namespace recomp::test
