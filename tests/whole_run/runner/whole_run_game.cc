// Runs the program's whole start-up on a synthetic game folder as the game's own program does, with the digests
// of the folder's modules in place of the release's.
//
// The road to the main menu passes functions that later issues translate. Until they land, the runner puts a
// stand-in at each such address that no translation holds yet: it does what the function's description says
// for the case the synthetic run meets, and says so once on standard output ("stand-in: NAME (issue N)"), so
// that the tests can list what the road still lacks. A stand-in meeting any other case stops the run.
//
//   whole_run_game FOLDER [program arguments...]
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "cpu/failure.h"
#include "cpu/guest_calls.h"
#include "description.h"
#include "loader/module_hooks.h"
#include "loader/module_loader.h"
#include "host/video/sdl_message_box.h"
#include "loader/game_files.h"
#include "loader/startup.h"
#include "sys/sha256.h"
#include "whole_run/synthetic_game.h"

using namespace recomp;

namespace {

void said(CpuContext& ctx, const char* name, int issue) {
    static std::set<std::string> once;
    (void)ctx;
    if (once.insert(name).second)
        print_line(std::string("stand-in: ") + name + " (issue " + std::to_string(issue) + ")");
}

// int net_lobby_settings(void): the system's lobby service answers that no lobby launched the game.
void net_lobby_settings(CpuContext& ctx) {
    said(ctx, "net_lobby_settings", 64);
    write32(ctx, 0x504608, 0);
    return_cdecl(ctx, 1);
}

// int screen_rect_save_bmp(name, x, y, width, height, pitch, base, mode, scale): a mode other than -1 sets the
// picture counter.
void screen_rect_save_bmp(CpuContext& ctx) {
    said(ctx, "screen_rect_save_bmp", 64);
    int32_t mode = arg_i32(ctx, 7);
    if (mode == -1) fail("the stand-in of screen_rect_save_bmp saves no pictures");
    write32(ctx, 0x514130, static_cast<uint32_t>(mode));
    return_cdecl(ctx, 1);
}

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
};

void watch_steps(CpuContext& ctx, const RunningModule& module) {
    if (module.name != "sporewake.exe") return;
    for (const Step& s : kSteps) ctx.watched.emplace(s.address, s.name);
}
const ModuleLoadedHookRegistration watch_hook{watch_steps};

// int effects_create(void): the effect table's tracked block of 451 records of 88 bytes, all free; the scripted
// slots and the byte after them cleared.
void effects_create(CpuContext& ctx) {
    said(ctx, "effects_create", 54);
    constexpr uint32_t kHandle = 0x4fe638, kSize = 451 * 88, kTag = 0x4c20d4, kTrackedAlloc = 0x44af30,
                       kScriptedSlots = 0x4fe408, kScriptedSlotsEnd = 0x4fe648;
    if (call_cdecl_at(ctx, kTrackedAlloc, 0x41de40, {kHandle, kSize, kTag}) == 0) return return_cdecl(ctx, 0);
    for (uint32_t a = kScriptedSlots; a <= kScriptedSlotsEnd; ++a) write8(ctx, a, 0);
    return_cdecl(ctx, 1);
}

// int net_shutdown(void): with no lobby and no DirectPlay object (the case of every run here) nothing is released
// and the session close answers 0. The registry value it writes first is left out.
void net_shutdown(CpuContext& ctx) {
    said(ctx, "net_shutdown", 64);
    constexpr uint32_t kLobbyLaunched = 0x504608, kDplay = 0x504600;
    if (read32(ctx, kLobbyLaunched) != 0 || read32(ctx, kDplay) != 0)
        fail("the stand-in of net_shutdown closes no network session");
    return_cdecl(ctx, 0);
}

// int net_reset_tables(void): refused while a DirectPlay object exists; else no role, no counts, no sides. The
// slots' default names are left out.
void net_reset_tables(CpuContext& ctx) {
    said(ctx, "net_reset_tables", 64);
    if (read32(ctx, 0x504600) != 0) return return_cdecl(ctx, 0);
    write32(ctx, 0x504614, 0);
    for (uint32_t count : {0x5043e0u, 0x5043e8u, 0x5043f4u}) write32(ctx, count, 0xFFFFFFFFu);
    for (uint32_t i = 0; i < 4; ++i) {
        write32(ctx, 0x504618 + 4 * i, 99);
        write32(ctx, 0x504628 + 4 * i, 99);
    }
    return_cdecl(ctx, 1);
}

struct StandIn {
    uint32_t address;
    GuestFn fn;
    const char* name;
};
const StandIn kStandIns[] = {
    {0x434800, net_lobby_settings, "net_lobby_settings (stand-in)"},
    {0x463f90, screen_rect_save_bmp, "screen_rect_save_bmp (stand-in)"},
    {0x41de40, effects_create, "effects_create (stand-in)"},
    {0x434fa0, net_shutdown, "net_shutdown (stand-in)"},
    {0x434bf0, net_reset_tables, "net_reset_tables (stand-in)"},
};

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
        if (path && read_whole_file(*path, bytes)) m.sha256 = sha256_hex(bytes);
    }
    for (const StandIn& s : kStandIns) {
        bool translated = false;
        for (const GuestFunctionEntry& e : d.functions) translated |= e.address == s.address;
        if (!translated) d.functions.push_back({s.address, s.fn, s.name});
    }
    d.default_command_line = std::string(whole_run::kCommandLine);
    d.renderers = {{"-directx", "Software"}};
    std::vector<std::string> args{folder, "--play"};
    for (int i = 2; i < argc; ++i) args.emplace_back(argv[i]);
    use_sdl_message_box();
    return run_program(d, args);
}
