// Runs the start-up with a description whose modules are the cross-compiled test modules (fixapp.exe,
// fixuser.dll, fixbase.dll) and whose function table holds a few hand-written translations. PROBE_MODE chooses
// what the game's entry point does:
//   return   - calls GetVersion through its import slot, reports what it sees and returns;
//   missing  - calls absent.dll!#7 through fixuser.dll's import slot, which no service serves;
//   main-failure - the disc-image seam fails on the main thread;
//   launcher-quit, launcher-play - a launcher reports what it was given and quits, or chooses the "game" folder
//   and the renderer "-b".
// With PROBE_MESSAGE_BOX set, errors are also shown in SDL's message box, as the game's program does.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/kit.h"
#include "host/mod/host_state.h"
#include "host/registry/registry.h"
#include "host/video/sdl_message_box.h"
#include "loader/module_hooks.h"
#include "loader/module_loader.h"
#include "loader/startup.h"
#include "pe/pe_image.h"
#include "sys/sha256.h"

using namespace recomp;

namespace {

// The import slots, function addresses and module list below are all worked out from these bases,
// and program_test.cpp expects the same values in the output.
constexpr uint32_t kAppBase = 0x400000, kUserBase = 0x11000000, kBaseBase = 0x12000000;

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A fixture that can't be parsed ends the process with 3, a status that no test expects from a
// run.
PeImage parse_fixture(const char* name) {
    auto pe = parse_pe(read_file(std::string(RECOMP_PE_FIXTURES) + "/" + name));
    if (!pe) {
        std::fprintf(stderr, "probe: can't parse %s\n", name);
        std::exit(3);
    }
    return *pe;
}

// Finds an import's slot and moves it from the file's preferred base to the one the probe loads
// at: slot 0x10002040 with image base 0x10000000 and base 0x11000000 gives 0x11002040. A nameless
// import matches as # and its ordinal, such as #7. Letter case counts in both names.
uint32_t slot_of(const PeImage& pe, uint32_t base, const std::string& dll, const std::string& name) {
    for (const PeImport& i : pe.imports) {
        std::string shown = i.name ? *i.name : "#" + std::to_string(i.ordinal);
        if (i.dll == dll && shown == name) return i.slot - pe.image_base + base;
    }
    std::fprintf(stderr, "probe: no import %s!%s\n", dll.c_str(), name.c_str());
    std::exit(3);
}

// Filled by main before run_program, then only read, by probe_start.
uint32_t g_get_version_slot = 0, g_absent_slot = 0;

void say(const std::string& text) { print_line("probe: " + text); }

void probe_start(CpuContext& ctx) {
    std::string mode = std::getenv("PROBE_MODE") ? std::getenv("PROBE_MODE") : "return";
    say("entry return address " + hex0x(read32(ctx, ctx.esp)) + " esp " + hex0x(ctx.esp));
    pthread_attr_t attr;
    size_t stack = 0;
    // If the attributes can't be read, stack stays 0 and the line below says no.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
    }
    say(std::string("stack of 512 MiB: ") + (stack >= 0x20000000 ? "yes" : "no"));
    for (const RunningModule& m : ctx.host_state().modules)
        say("module " + m.name + " at " + hex0x(m.base) + (m.entry_called ? " called" : " not called"));
    say("game folder " + ctx.host_state().game_folder);
    // The last byte is the string's closing zero and is left off, so a value needs at least one
    // byte: 1:3100 in the registry file is the bytes 31 00 and prints as 1.
    for (const auto& [path, value] : ctx.host_state().group<RegistryState>().values)
        say("registry " + path + " = " + std::string(value.bytes.begin(), value.bytes.end() - 1));
    say("command line " + ctx.host_state().command_line);
    say("add-on mark " + hex0x(read32(ctx, kAppBase + 0xFF0)));
    for (const auto& [key, value] : ctx.host_state().settings) say("option " + key + " = " + std::to_string(value));
    // In the Windows thread block, offset 4 holds the stack's top, 8 its lower limit and 0x18 the
    // block's own address. The test expects 0x70000000 and 0x6fc00000, 4 MiB apart.
    say("thread block " + hex0x(read32(ctx, kThreadBlock + 4)) + " " + hex0x(read32(ctx, kThreadBlock + 8)) + " " +
        hex0x(read32(ctx, kThreadBlock + 0x18)));
    if (mode == "missing") {
        push32(ctx, 0);
        push32(ctx, 0);
        push32(ctx, 0);
        // This call ends the run with a failure, so the GetVersion call below is not reached.
        call(ctx, read32(ctx, g_absent_slot), 0x401234);
    }
    // Going through the slot shows that the loader filled it. The import trace prints 0x401234,
    // the return address, as the caller.
    call(ctx, read32(ctx, g_get_version_slot), 0x401234);
    say("GetVersion answered " + hex0x(ctx.eax));
    ctx.esp += 4;  // stdcall, no arguments
}

// Serves both DLLs; the first argument, the module's base, tells them apart in the output.
void dll_main(CpuContext& ctx) {
    say("DllMain of " + hex0x(arg(ctx, 0)) + " reason " + std::to_string(arg(ctx, 1)) + " reserved " +
        std::to_string(arg(ctx, 2)) + " return address " + hex0x(read32(ctx, ctx.esp)));
    return_stdcall(ctx, 3, 1);
}

void on_module_loaded(CpuContext& ctx, const RunningModule& m) {
    // 0x00905A4D is the bytes 4D 5A 90 00, the start of a DOS header, read as a little-endian
    // word: the image is in memory once it shows at the base.
    say("loaded " + m.name + " with entry " + (read32(ctx, m.base) == 0x00905A4D ? "after placing" : "before placing"));
}
// Constructed before main begins, so the hook is registered by the time run_program loads modules.
const ModuleLoadedHookRegistration hook{on_module_loaded};

std::optional<DiscPreparation> failing_disc(const GameDescription&, const std::string&) {
    fail("the disc seam failed on purpose");
}

void launcher_prepare(const GameDescription&, const LaunchChoices& c) { say("launcher prepared for " + c.folder); }

LauncherOutcome launcher_run(const GameDescription&, const LaunchChoices& c, const std::vector<std::string>&) {
    say("launcher got folder '" + c.folder + "' fullscreen " + (c.fullscreen ? "on" : "off"));
    // PROBE_MODE can't be null here, since main installs this launcher only for a value that
    // begins with "launcher".
    if (std::string(std::getenv("PROBE_MODE")) == "launcher-quit") return {LauncherOutcome::quit, c};
    LaunchChoices chosen = c;
    chosen.folder = "game";
    // An index into the description's renderers, counted from 0, so 1 is "-b".
    chosen.renderer = 1;
    return {LauncherOutcome::start, chosen};
}

}  // namespace

int main(int argc, char** argv) {
    PeImage app = parse_fixture("fixapp.exe"), user = parse_fixture("fixuser.dll"), base = parse_fixture("fixbase.dll");
    g_get_version_slot = slot_of(app, kAppBase, "kernel32.dll", "GetVersion");
    g_absent_slot = slot_of(user, kUserBase, "absent.dll", "#7");

    GameDescription d;
    d.title = "Probe";
    d.release = "the probe release";
    d.default_command_line = "probe.exe -b -x";
    d.renderers = {{"-a", "Alpha"}, {"-b", "Beta"}};
    d.languages = {{"-x", "Ex"}};
    d.add_ons = {{"--extra", kAppBase + 0xFF0, "Extra"}};
    // A choice is reported as its position in the list: "slow" gives 0.
    d.settings = {{"speed", "Speed", {"Slow", "Fast"}, 1, 0}};
    // The digests come from the fixtures as built, so an unchanged copy matches and one added byte
    // makes a different version.
    auto digest = [](const char* name) {
        return sha256_hex(read_file(std::string(RECOMP_PE_FIXTURES) + "/" + name));
    };
    d.modules = {{"FixApp.exe", digest("fixapp.exe"), "", kAppBase},
                 {"fixuser.dll", digest("fixuser.dll"), "", kUserBase},
                 {"FIXBASE.DLL", digest("fixbase.dll"), "", kBaseBase}};
    d.functions = {{app.entry_point - app.image_base + kAppBase, probe_start, "probe_start"},
                   {user.entry_point - user.image_base + kUserBase, dll_main, "dll_main_user"},
                   {base.entry_point - base.image_base + kBaseBase, dll_main, "dll_main_base"}};
    // The DLL entries run in this order, not that of d.modules: 0x12000000 before 0x11000000. The
    // name nothere.dll matches no module and is passed over.
    d.start_dlls = {"fixbase.dll", "nothere.dll", "FixUser.dll"};
    d.registry_defaults = {{"HKEY_LOCAL_MACHINE\\Software\\Probe\\Answer", "yes"}};
    // The seams must be set before run_program, which uses them.
    if (std::getenv("PROBE_MODE") && std::string(std::getenv("PROBE_MODE")) == "main-failure")
        set_disc_image_preparer(failing_disc);
    if (std::getenv("PROBE_MODE") && std::string(std::getenv("PROBE_MODE")).starts_with("launcher"))
        set_launcher({launcher_prepare, launcher_run});

    if (std::getenv("PROBE_MESSAGE_BOX")) use_sdl_message_box();

    std::vector<std::string> args(argv + 1, argv + argc);
    return run_program(d, args);
}
