// Runs the program's whole start-up on a synthetic game folder as the game's own program does, with the digests
// of the folder's modules in place of the release's.
//
//   whole_run_game FOLDER [program arguments...]
//
// With WHOLE_RUN_LAUNCHER set, the program is started as a user starts it with FOLDER, without "--play": the
// launcher shows, and its first frame prints "launcher shown".
//
// With WHOLE_RUN_LONG_PAUSE set, the game's start-up pause (its Sleep of 1.5 s before its menu loop, from 0x44bca0)
// lasts an hour instead, and once the game's thread sleeps in it the runner prints "the start-up pause sleeps":
// only a sleep that a quit signal wakes ends such a run before the hour is out.
//
// With WHOLE_RUN_FIRST_LOOK set, the program is started as a user starts it, with only the arguments after FOLDER
// (FOLDER then only gives the digests), and the launcher shows its first look instead of running: it prints the
// folder and the game files' status it starts with ("first look: folder 'F', STATUS"), saves its picture as
// first_look.png in RECOMP_OUT (with a window) and quits.
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "cpu/context.h"
#include "cpu/kit.h"
#include "description.h"
#include "host/launcher/launcher_run.h"
#include "host/launcher/launcher_settings.h"
#include "host/launcher/launcher_status.h"
#include "loader/module_hooks.h"
#include "loader/module_loader.h"
#include "host/video/sdl_message_box.h"
#include "loader/game_files.h"
#include "loader/startup.h"
#include "support/task_state.h"
#include "sys/sha256.h"
#include "whole_run/synthetic_game.h"

using namespace recomp;

namespace {

// WinMain's set-up steps in their order, watched so that each call prints a line with its name and its
// result ("NAME(arguments...)", then "  = eax VALUE").
struct Step {
    uint32_t address;
    const char* name;
};
const Step kSteps[] = {
    {0x47f230, "acquire_single_instance_mutex"}, {0x462ee0, "data_dirs_init"},
    {0x433380, "ddraw_surface_slots_clear"},     {0x4345d0, "gdi_slots_clear"},
    {0x4390b0, "font_work_slots_clear"},         {0x4395f0, "bitmap_font_slots_clear"},
    {0x438f20, "cd_drive_find"},                 {0x434800, "net_lobby_settings"},
    {0x463f90, "screen_rect_save_bmp"},          {0x439d60, "bitmap_fonts_load"},
    {0x477bb0, "text_var_table_b_clear"},        {0x477b70, "text_var_table_a_clear"},
    {0x479050, "run_script_file"},               {0x44a980, "create_game_window"},
    {0x470b50, "strtab_load"},                   {0x471090, "strtab_select"},
    {0x482300, "detect_directx_version"},        {0x436a90, "sound_init"},
    {0x401000, "bind_engine_library"},           {0x461310, "display_init"},
    {0x42bbd0, "cd_audio_init"},                 {0x40b4d0, "frame_state_create"},
    {0x417790, "hud_bitmaps_load"},              {0x4046a0, "world_tables_create"},
    {0x485900, "objfw_init"},                    {0x45ed40, "cursor_load"},
    {0x473a20, "fonts_load"},                    {0x460020, "options_init"},
    {0x43f6e0, "game_script_run"},               {0x42e690, "switch_mode"},
    {0x44aae0, "run_mode_entry"},                {0x42e990, "game_shutdown"},
    // the game's report of a failure it goes on after (its first calls)
    {0x453e00, "debug_report"},
};

void watch_steps(CpuContext& ctx, const RunningModule& module) {
    if (module.name != "sporewake.exe") return;
    for (const Step& s : kSteps) ctx.watched.emplace(s.address, s.name);
}
const ModuleLoadedHookRegistration watch_hook{watch_steps};

// The start-up pause made an hour long (WHOLE_RUN_LONG_PAUSE): the Sleep service's entry in the run's table is
// wrapped, and the wrapper lengthens the pause's argument before the service sleeps.
constexpr uint32_t kStartUpPauseFrom = 0x44bca0, kStartUpPauseMs = 1500, kAnHourMs = 3600000;
GuestFn g_sleep_service = nullptr;

void sleep_with_a_long_start_up_pause(CpuContext& ctx) {
    static bool lengthened = false;
    if (!lengthened && return_address(ctx) == kStartUpPauseFrom && arg(ctx, 0) == kStartUpPauseMs) {
        lengthened = true;
        write32(ctx, ctx.esp + 4, kAnHourMs);
        const pid_t game = static_cast<pid_t>(syscall(SYS_gettid));
        std::thread([game] {
            while (!test::task_sleeps(0, game)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::printf("the start-up pause sleeps\n");
            std::fflush(stdout);
        }).detach();
    }
    g_sleep_service(ctx);
}

void lengthen_start_up_pause(CpuContext& ctx, const RunningModule& module) {
    if (module.name != "sporewake.exe" || !std::getenv("WHOLE_RUN_LONG_PAUSE")) return;
    for (HostImport& service : ctx.host_imports) {
        if (service.name != "kernel32.dll!Sleep" || service.handler == sleep_with_a_long_start_up_pause) continue;
        g_sleep_service = service.handler;
        service.handler = sleep_with_a_long_start_up_pause;
    }
}
const ModuleLoadedHookRegistration pause_hook{lengthen_start_up_pause};

// The launcher's first look: the choices it is given with the settings it remembers read in, as it starts.
LauncherOutcome first_look(const GameDescription& d, const LaunchChoices& given, const std::vector<std::string>& args) {
    LaunchChoices c = given;
    load_launcher_settings(d, args, c);
    std::printf("first look: folder '%s', %s\n", c.folder.c_str(), game_files_status(d, c.folder).text.c_str());
    std::fflush(stdout);
    setenv("RECOMP_SCRIPT", "launcher:first_look", 1);
    launcher_prepare(d, c);
    unsetenv("RECOMP_SCRIPT");
    return {LauncherOutcome::quit, c};
}

// The launcher's first frame: the launcher is shown, and says so.
void say_launcher_shown(LauncherSdl&, int frame) {
    if (frame != 0) return;
    std::printf("launcher shown\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: whole_run_game FOLDER [arguments...]\n");
        return 2;
    }
    std::string folder = argv[1];
    GameDescription d = sporewake_description();
    std::vector<uint8_t> bytes;
    for (GameModule& m : d.modules) {
        auto path = find_game_file(folder, m.file);
        if (path && !read_module_file(*path, bytes)) m.sha256 = sha256_hex(bytes);
    }
    d.default_command_line = std::string(whole_run::kCommandLine);
    // The software engine unless the run asks for the 3dfx build (--renderer=Glide).
    d.renderers = {{"-directx", "Software"}, {"-3dfx", "Glide"}};
    const bool look = std::getenv("WHOLE_RUN_FIRST_LOOK") != nullptr;
    const bool launcher = std::getenv("WHOLE_RUN_LAUNCHER") != nullptr;
    std::vector<std::string> args;
    if (launcher) {
        args = {folder};
        set_launcher_frame_hook(say_launcher_shown);
    } else if (!look) {
        args = {folder, "--play"};
    }
    for (int i = 2; i < argc; ++i) args.emplace_back(argv[i]);
    if (look) set_launcher({nullptr, &first_look});
    use_sdl_message_box();
    return run_program(d, args);
}
