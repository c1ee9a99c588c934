// The launcher in a real window (on a virtual display of the program's own where Xvfb is installed): its size, the
// drawn page read back, the run loop driven by pushed SDL events (keys, mouse, gamepad, dropped files), and the
// picture for scripts. Skipped without a display or SDL3.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "support/png_reader.h"
#include "support/death_test_style.h"
#include "support/disc_fixture.h"
#include "support/private_display.h"
#include "host/launcher/launcher_run.h"
#include "host/launcher/launcher_settings.h"
#include "host/launcher/launcher_window.h"
#include "host/kernel32/process.h"
#include "host/video/sdl_api.h"
#include "launcher/launcher_fixture.h"
#include "support/scoped_env.h"
#include "support/default_signals.h"
#include "sys/write_signals.h"

namespace recomp {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempFolder;

constexpr const char* kStyle =
    "style=leather;background=17161a;panel=1e1d21;selected=2e2c31;border=8e8882;text=cecace;value=f2ece4;"
    "good=46c85a;bad=e2503c;dim=7e7872";

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    LauncherColour at(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
        return {p[0], p[1], p[2]};
    }
};

Picture read_back(LauncherSdl& sdl) {
    Picture out;
    SDL_Surface* read = sdl.SDL_RenderReadPixels(sdl.renderer, nullptr);
    if (!read) return out;
    SDL_Surface* rgb = sdl.SDL_ConvertSurface(read, SDL_PIXELFORMAT_RGB24);
    if (rgb) {
        out.w = rgb->w;
        out.h = rgb->h;
        for (int y = 0; y < rgb->h; ++y) {
            const auto* row = static_cast<const uint8_t*>(rgb->pixels) + size_t(y) * size_t(rgb->pitch);
            out.rgb.insert(out.rgb.end(), row, row + size_t(rgb->w) * 3);
        }
        sdl.SDL_DestroySurface(rgb);
    }
    sdl.SDL_DestroySurface(read);
    return out;
}

// The events a test pushes, by frame of the loop, and what else it does at each frame.
std::vector<std::pair<int, SDL_Event>> g_script;
std::function<void(LauncherSdl&, int)> g_at_frame;
float g_scale = 1;
int g_last_frame = 0;
void push_scripted(LauncherSdl& sdl, int frame) {
    g_last_frame = frame;
    if (g_at_frame) g_at_frame(sdl, frame);
    for (auto& [at, event] : g_script) {
        if (at != frame) continue;
        SDL_Event copy = event;
        if (copy.type == SDL_EVENT_MOUSE_BUTTON_DOWN || copy.type == SDL_EVENT_MOUSE_MOTION) {
            const SDL_WindowID id = SDL_ENTRY(sdl_library(), SDL_GetWindowID)(sdl.window);
            copy.button.windowID = id;
            // Logical coordinates to window coordinates, through the renderer's own mapping.
            float wx = 0, wy = 0;
            SDL_ENTRY(sdl_library(), SDL_RenderCoordinatesToWindow)(sdl.renderer, copy.button.x + 0.25f,
                                                                    copy.button.y + 0.25f, &wx, &wy);
            copy.button.x = wx;
            copy.button.y = wy;
        }
        SDL_ENTRY(sdl_library(), SDL_PushEvent)(&copy);
    }
    if (frame > 200) {  // never hang: close the window (TearDown reports it)
        SDL_Event quit{};
        quit.type = SDL_EVENT_QUIT;
        SDL_ENTRY(sdl_library(), SDL_PushEvent)(&quit);
    }
}

SDL_Event key(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.key = k;
    e.key.down = true;
    return e;
}
SDL_Event pad(uint8_t button) {
    SDL_Event e{};
    e.type = SDL_EVENT_GAMEPAD_BUTTON_DOWN;
    e.gbutton.button = button;
    e.gbutton.down = true;
    return e;
}
SDL_Event press(float x, float y) {
    SDL_Event e{};
    e.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.down = true;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event drop(const std::string& path) {
    static std::vector<std::unique_ptr<std::string>> kept;
    kept.push_back(std::make_unique<std::string>(path));
    SDL_Event e{};
    e.type = SDL_EVENT_DROP_FILE;
    e.drop.data = kept.back()->c_str();
    return e;
}

// Another program on the display that the test run shares moves the one pointer there to (x, y), through an X
// connection of its own, as another program's window does when it takes the pointer.
bool move_shared_pointer(const std::string& display, int x, int y) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) return false;
    auto open_display = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto root_of = reinterpret_cast<unsigned long (*)(void*)>(dlsym(x11, "XDefaultRootWindow"));
    auto warp = reinterpret_cast<int (*)(void*, unsigned long, unsigned long, int, int, unsigned, unsigned, int, int)>(
        dlsym(x11, "XWarpPointer"));
    auto sync = reinterpret_cast<int (*)(void*, int)>(dlsym(x11, "XSync"));
    auto close_display = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay"));
    if (!open_display || !root_of || !warp || !sync || !close_display) return false;
    void* connection = open_display(display.c_str());
    if (!connection) return false;
    warp(connection, 0, root_of(connection), 0, 0, 0, 0, x, y);
    sync(connection, 0);
    close_display(connection);
    return true;
}

class LauncherWindow : public ::testing::Test, protected test::SettingsPlaces {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        if (!sdl_library()) GTEST_SKIP() << "no SDL3 library";
        use_launcher_style(kStyle);
        d.launcher_style = kStyle;
        test::lay_out_game(game, d);
        fs::create_directories(program);
        test::write_file(program / "app", "");
        set_launcher_frame_hook(push_scripted);
        g_script.clear();
        g_last_frame = 0;
        // The launcher follows the real pointer: the window opens on a display of this program's own, whose
        // pointer no other program's window moves, and the pointer is kept off the window there, so that only the
        // pushed events move the selection.
        test::use_private_display();
        SDL_ENTRY(sdl_library(), SDL_Init)(SDL_INIT_VIDEO);
        SDL_ENTRY(sdl_library(), SDL_WarpMouseGlobal)(4000, 4000);
    }
    void TearDown() override {
        EXPECT_LT(g_last_frame, 200) << "the launcher ran until the test closed it";
        set_launcher_frame_hook(nullptr);
        g_at_frame = nullptr;
        if (sdl_library()) SDL_ENTRY(sdl_library(), SDL_FlushEvents)(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    }

    std::optional<LauncherSdl> open() {
        auto sdl = launcher_window_open(d);
        if (sdl) {
            int w = 0, h = 0;
            SDL_ENTRY(sdl_library(), SDL_GetWindowSize)(sdl->window, &w, &h);
            g_scale = float(w) / 320;
        }
        return sdl;
    }
    LauncherOutcome run(const LaunchChoices& c, std::vector<std::string> args = {}) {
        return launcher_run(d, c, args);
    }
    LaunchChoices choices_for(const fs::path& folder) {
        LaunchChoices c = test::default_choices(d);
        c.folder = folder.string();
        return c;
    }

    GameDescription d = test::launcher_description();
    fs::path game = root.path() / "game";
};

TEST_F(LauncherWindow, SizeFollowsTheUsableBounds) {
    auto sdl = open();
    ASSERT_TRUE(sdl);
    SDL_Rect bounds{};
    std::optional<std::pair<int, int>> usable;
    if (SDL_ENTRY(sdl_library(), SDL_GetDisplayUsableBounds)(SDL_ENTRY(sdl_library(), SDL_GetPrimaryDisplay)(), &bounds))
        usable = std::pair{bounds.w, bounds.h};
    int w = 0, h = 0;
    SDL_ENTRY(sdl_library(), SDL_GetWindowSize)(sdl->window, &w, &h);
    const int s = launcher_window_scale(usable);
    EXPECT_EQ(w, 320 * s);
    EXPECT_EQ(h, 240 * s);
    EXPECT_EQ(std::string(SDL_ENTRY(sdl_library(), SDL_GetWindowTitle)(sdl->window)),
              "Testgame - Recomp - 1.0 - Launcher");
    launcher_window_close(*sdl);
}

TEST_F(LauncherWindow, SelectedRowAndStartGameColours) {
    auto sdl = open();
    ASSERT_TRUE(sdl);
    const LauncherStyle& st = launcher_style();
    LaunchChoices c = choices_for(game);
    std::optional<LauncherWarning> none;
    sdl->drawing_picture = true;
    for (bool usable : {true, false}) {
        FilesStatus status{usable ? "Found" : "Missing", usable};
        LauncherPage page = main_page(d, true);
        page.selection = 3;  // Display
        launcher_draw(*sdl, d, c, LauncherView{&status, &none, &page});
        Picture shot = read_back(*sdl);
        ASSERT_EQ(shot.w, int(320 * g_scale));
        auto logical = [&](int x, int y) { return shot.at(int(x * g_scale + g_scale / 2), int(y * g_scale + g_scale / 2)); };
        const RowRect selected = row_rect(page, 3), other = row_rect(page, 4);
        EXPECT_EQ(logical(14, selected.y + selected.h / 2), st.selected);
        EXPECT_EQ(logical(14, other.y + other.h / 2), st.panel);
        // "Start game" at x 120: its letters in good when usable, else dim.
        const RowRect start = row_rect(page, 9);
        bool good = false, dim = false;
        for (int y = start.y; y < start.y + start.h; ++y) {
            for (int x = 120; x < 200; ++x) {
                good |= logical(x, y) == st.good;
                dim |= logical(x, y) == st.dim;
            }
        }
        EXPECT_EQ(good, usable);
        EXPECT_EQ(dim, !usable);
    }
    launcher_window_close(*sdl);
}

TEST_F(LauncherWindow, ReturnStartsAndWritesTheSettings) {
    g_script = {{1, key(SDLK_DOWN)}, {1, key(SDLK_UP)}, {2, key(SDLK_RETURN)}, {2, key(SDLK_ESCAPE)}};
    LauncherOutcome out = run(choices_for(game));
    EXPECT_EQ(out.tag, LauncherOutcome::start);
    EXPECT_EQ(out.choices.folder, game.string());
    const std::string written = test::read_file(program / "settings.ini");
    EXPECT_TRUE(written.starts_with(std::string(kSettingsMarker) + "\nfolder=" + fs::canonical(game).string() + "\n"));
}

TEST_F(LauncherWindow, EscapeQuitsWithoutWritingTheSettings) {
    g_script = {{0, key(SDLK_ESCAPE)}};
    EXPECT_EQ(run(choices_for(game)).tag, LauncherOutcome::quit);
    EXPECT_FALSE(fs::exists(program / "settings.ini"));
    SDL_Event close{};
    close.type = SDL_EVENT_QUIT;
    g_script = {{0, close}};
    EXPECT_EQ(run(choices_for(game)).tag, LauncherOutcome::quit);
    EXPECT_FALSE(fs::exists(program / "settings.ini"));
}

TEST_F(LauncherWindow, SettingsFileIsReadFirst) {
    test::write_file(program / "settings.ini", std::string(kSettingsMarker) + "\nscale=5\nfullscreen=0\n");
    g_script = {{0, key(SDLK_RETURN)}};
    LaunchChoices c = choices_for(game);
    c.fullscreen = true;
    LauncherOutcome out = run(c, {game.string()});
    EXPECT_EQ(out.tag, LauncherOutcome::start);
    EXPECT_EQ(out.choices.scale, 5u);
    EXPECT_FALSE(out.choices.fullscreen);
}

TEST_F(LauncherWindow, AnotherProgramsPointerLeavesTheSelectionAlone) {
    const test::PrivateDisplay& display = test::use_private_display();
    if (display.name.empty()) GTEST_SKIP() << "no display of the program's own (no Xvfb)";
    // While the launcher runs, another program moves the shared display's pointer to where the middle of the
    // launcher's window would be; Return then acts on the row selected at the start, "Start game".
    bool moved = false;
    g_at_frame = [&moved, &display](LauncherSdl& sdl, int frame) {
        if (frame != 1) return;
        int x = 0, y = 0, w = 0, h = 0;
        SDL_ENTRY(sdl_library(), SDL_GetWindowPosition)(sdl.window, &x, &y);
        SDL_ENTRY(sdl_library(), SDL_GetWindowSize)(sdl.window, &w, &h);
        moved = move_shared_pointer(display.shared, x + w / 2, y + h / 2);
    };
    g_script = {{4, key(SDLK_RETURN)}};
    LauncherOutcome out = run(choices_for(game));
    EXPECT_TRUE(moved);
    EXPECT_EQ(out.tag, LauncherOutcome::start);
}

TEST_F(LauncherWindow, MouseChangesAValueAndQuits) {
    LauncherPage page = main_page(d, true);
    const RowRect display = row_rect(page, 3), quit = row_rect(page, 10);
    g_script = {{1, press(300, float(display.y + 2))}, {2, press(160, float(quit.y + 2))}};
    LauncherOutcome out = run(choices_for(game));
    EXPECT_EQ(out.tag, LauncherOutcome::quit);
    EXPECT_TRUE(out.choices.fullscreen);
}

TEST_F(LauncherWindow, GamepadStartStartsFromTheAdvancedPage) {
    // Up from "Start game" to "Advanced settings...", A opens it, right flips "3D drawn by", Start starts.
    g_script = {{1, pad(SDL_GAMEPAD_BUTTON_DPAD_UP)},      {2, pad(SDL_GAMEPAD_BUTTON_SOUTH)},
                {3, pad(SDL_GAMEPAD_BUTTON_DPAD_RIGHT)},   {4, pad(SDL_GAMEPAD_BUTTON_START)}};
    LauncherOutcome out = run(choices_for(game));
    EXPECT_EQ(out.tag, LauncherOutcome::start);
    EXPECT_TRUE(out.choices.processor_drawing);
}

TEST_F(LauncherWindow, DroppedFilesChooseTheFolder) {
    // From an empty folder (nothing usable): dropping the executable chooses its folder, and Return starts.
    TempFolder empty;
    g_script = {{0, drop((game / "Game.exe").string())}, {2, key(SDLK_RETURN)}};
    LauncherOutcome out = run(choices_for(empty.path()));
    EXPECT_EQ(out.tag, LauncherOutcome::start);
    EXPECT_EQ(out.choices.folder, game.string());

    // A disc image that opens keeps its path; one that does not gives its folder.
    std::string image(17 * 2048, '\0');
    image.replace(16 * 2048 + 1, 5, "CD001");
    test::write_file(empty.path() / "disc.iso", image);
    test::write_file(empty.path() / "junk.iso", "junk");
    g_script = {{0, drop((empty.path() / "disc.iso").string())}, {2, key(SDLK_ESCAPE)}};
    EXPECT_EQ(run(choices_for(game)).choices.folder, (empty.path() / "disc.iso").string());
    g_script = {{0, drop((empty.path() / "junk.iso").string())}, {2, key(SDLK_ESCAPE)}};
    EXPECT_EQ(run(choices_for(game)).choices.folder, empty.str());
}

TEST_F(LauncherWindow, StartIgnoredWhileFilesAreUnusable) {
    TempFolder empty;
    g_script = {{0, pad(SDL_GAMEPAD_BUTTON_START)}, {1, key(SDLK_ESCAPE)}};
    EXPECT_EQ(run(choices_for(empty.path())).tag, LauncherOutcome::quit);
}

// The launcher's picture that cannot be written ends the run with status 3, naming the file and the system's error,
// before any line that would say it saved, and leaves no file of it, neither the picture nor a part of it under
// another name: for a folder that is not there, and for a picture the system refuses part way, in a process that
// may write files of at most 64 KiB (smaller than any picture of the launcher's, 320 x 240 pixels or more), in the
// program's own signal state, which its start-up sets from the default actions a shell starts it with (the write
// past the limit ended the program by its signal, without a line, and its part file stayed).
TEST_F(LauncherWindow, APictureForScriptsThatCannotBeWrittenEndsTheRun) {
    // Each death test's child is a program of its own (SDL's threads and display connection are not forked) that
    // runs this test again from its start, fixture and all, and ends by _Exit: the folders it makes go below this
    // process's folder `children` (its TMPDIR), which this process removes.
    TempFolder children;
    ScopedEnv tmpdir("TMPDIR", children.str());
    TempFolder out;
    ScopedEnv script("RECOMP_SCRIPT", "launcher:menu");
    test::ScopedDeathTestStyle style("threadsafe");
    const struct {
        const char* folder;  // below `out`, or `out` itself
        rlim_t file_limit;   // 0: none
        const char* line;    // what the line says after the file
    } cases[] = {
        {"not-there", 0, "No such file or directory"},
        {nullptr, 64 * 1024, "File too large"},
    };
    for (const auto& c : cases) {
        const fs::path folder = c.folder ? out.path() / c.folder : out.path();
        ScopedEnv out_dir("RECOMP_OUT", folder.string());
        // The lines go to standard output, which the child sends to standard error for the check to read; once
        // the run's end has said its line, any file left in the picture's folder is named and the status is 4.
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                set_process_end_report([folder] {
                    std::error_code error;
                    bool left = false;
                    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
                        std::printf("left behind: %s\n", entry.path().filename().c_str());
                        left = true;
                    }
                    std::fflush(stdout);
                    if (left) std::_Exit(4);
                });
                if (c.file_limit != 0) {
                    test::default_signal_actions({SIGXFSZ});
                    take_write_signals_as_failed_writes();
                    rlimit limit{};
                    getrlimit(RLIMIT_FSIZE, &limit);
                    limit.rlim_cur = c.file_limit;
                    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(5);
                }
                launcher_prepare(d, choices_for(game));
            },
            testing::ExitedWithCode(3), "couldn't write [^\n]*/menu\\.png: " + std::string(c.line) + "\n")
            << (c.folder ? c.folder : "the picture's folder");
    }
}

TEST_F(LauncherWindow, PictureForScripts) {
    TempFolder out;
    {
        ScopedEnv script("RECOMP_SCRIPT", "wait:1 launcher:menu launcher:other");
        ScopedEnv out_dir("RECOMP_OUT", out.str());
        testing::internal::CaptureStdout();
        launcher_prepare(d, choices_for(game));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "launcher saved as menu.png\n");
    }
    ASSERT_TRUE(fs::exists(out.path() / "menu.png"));
    EXPECT_FALSE(fs::exists(out.path() / "other.png"));
    auto decoded = test::read_png((out.path() / "menu.png").string());
    ASSERT_TRUE(decoded);

    // The same page drawn again reads back the same.
    auto sdl = open();
    ASSERT_TRUE(sdl);
    LaunchChoices c = choices_for(game);
    FilesStatus status = game_files_status(d, c.folder);
    std::optional<LauncherWarning> warning = launcher_warning(d, c);
    LauncherPage page = main_page(d, true);
    sdl->drawing_picture = true;
    launcher_draw(*sdl, d, c, LauncherView{&status, &warning, &page});
    Picture shot = read_back(*sdl);
    launcher_window_close(*sdl);
    EXPECT_EQ(decoded->width, uint32_t(shot.w));
    EXPECT_EQ(decoded->height, uint32_t(shot.h));
    EXPECT_TRUE(decoded->rgb == shot.rgb);
}

TEST_F(LauncherWindow, UnpackProgressDrawsEachPercentOnceAndDropsEvents) {
    auto sdl = open();
    ASSERT_TRUE(sdl);
    UnpackProgress progress{&*sdl, d.title, d.version};
    SDL_Event pending = key(SDLK_ESCAPE);
    SDL_ENTRY(sdl_library(), SDL_PushEvent)(&pending);
    disc_unpack_progress(progress, 0, 0);
    EXPECT_EQ(progress.last_percent, 0u);
    SDL_Event left;
    EXPECT_FALSE(SDL_ENTRY(sdl_library(), SDL_PeepEvents)(&left, 1, SDL_PEEKEVENT, SDL_EVENT_KEY_DOWN, SDL_EVENT_KEY_DOWN));
    SDL_ENTRY(sdl_library(), SDL_PushEvent)(&pending);
    disc_unpack_progress(progress, 1, 1000);  // still 0%: nothing drawn, the event stays
    EXPECT_EQ(SDL_ENTRY(sdl_library(), SDL_PeepEvents)(&left, 1, SDL_PEEKEVENT, SDL_EVENT_KEY_DOWN, SDL_EVENT_KEY_DOWN), 1);
    disc_unpack_progress(progress, 500, 1000);
    EXPECT_EQ(progress.last_percent, 50u);
    disc_unpack_progress(progress, UINT64_MAX, UINT64_MAX);
    EXPECT_EQ(progress.last_percent, 100u);
    launcher_window_close(*sdl);
}

TEST_F(LauncherWindow, StartingWithADiscImageUnpacksIt) {
    const fs::path image = root.path() / "disc.iso";
    if (!disc_test::make_iso(game, image)) GTEST_SKIP() << "no ISO tool";
    EXPECT_EQ(game_files_status(d, image.string()).text, "Found: Test release 1.0, disc image");
    g_script = {{1, key(SDLK_RETURN)}};
    LauncherOutcome out = run(choices_for(image));
    EXPECT_EQ(out.tag, LauncherOutcome::start);
    EXPECT_EQ(out.choices.folder, (program / "game").string());
    EXPECT_TRUE(fs::exists(program / "game" / "Game.exe"));
}

TEST_F(LauncherWindow, FailedUnpackStaysWithRowZeroSelected) {
    const fs::path image = root.path() / "disc.iso";
    if (!disc_test::make_iso(game, image)) GTEST_SKIP() << "no ISO tool";
    test::write_file(program / "game", "in the way");
    // Return starts and the unpacking fails; from row 0, Up reaches "Quit" (from "Start game" it would reach
    // "Advanced settings...", and the loop would run on).
    g_script = {{1, key(SDLK_RETURN)}, {3, key(SDLK_UP)}, {3, key(SDLK_RETURN)}};
    LauncherOutcome out = run(choices_for(image));
    EXPECT_EQ(out.tag, LauncherOutcome::quit);
    EXPECT_EQ(out.choices.folder, image.string());
    EXPECT_FALSE(fs::exists(program / "settings.ini"));
}

TEST(LauncherPictureRequest, FirstRequestWordCounts) {
    EXPECT_EQ(launcher_picture_request("wait:1 launcher:menu launcher:x"), "menu");
    EXPECT_EQ(launcher_picture_request("launcher:"), "");
    EXPECT_EQ(launcher_picture_request("a\xe2\x80\x83launcher:b"), "b");  // an em space separates words
    EXPECT_EQ(launcher_picture_request("launcher quit"), std::nullopt);
    EXPECT_EQ(launcher_picture_request("xlauncher:a"), std::nullopt);
    EXPECT_EQ(launcher_picture_request("launcher:\xff"), std::nullopt);
}

TEST(LauncherPaths, ChosenPathSlotAndDialogs) {
    TempFolder dir;
    test::write_file(dir.path() / "Game.exe", "x");
    EXPECT_EQ(take_chosen_path(), std::nullopt);
    const char* first[] = {"/one", nullptr};
    const std::string exe = (dir.path() / "Game.exe").string();
    const char* second[] = {exe.c_str(), nullptr};
    const char* empty[] = {nullptr};
    launcher_dialog_callback(nullptr, first, 0);
    launcher_dialog_callback(nullptr, second, 0);  // replaces the answer still waiting
    launcher_dialog_callback(nullptr, empty, 0);   // cancelled: nothing changes
    launcher_dialog_callback(nullptr, nullptr, 0); // failed: nothing changes
    EXPECT_EQ(take_chosen_path(), (dir.path() / "Game.exe").string());
    EXPECT_EQ(take_chosen_path(), std::nullopt);
    EXPECT_EQ(folder_from_chosen_path((dir.path() / "Game.exe").string()), dir.str());
    EXPECT_EQ(folder_from_chosen_path(dir.str()), dir.str());
    EXPECT_EQ(dialog_default_location(dir.str()), fs::canonical(dir.path()).string() + "/");
    EXPECT_EQ(dialog_default_location((dir.path() / "Game.exe").string()), fs::canonical(dir.path()).string() + "/");
    ScopedEnv appimage("APPIMAGE", (dir.path() / "app").string());
    EXPECT_EQ(dialog_default_location("/no/such"), dir.str() + "/");
}

}  // namespace
}  // namespace recomp
