// The synthetic tools library and the two C runtime DLLs.
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "cpu/registration.h"
#include "msvcrt/core/crt_exports.h"
#include "support/game_fixture.h"
#include "whole_run/synthetic_modules.h"

namespace whole_run {
namespace {

constexpr uint32_t kToolBase = 0x11000000, kToolEntry = 0x110060a0;
constexpr uint32_t kToolInitializers = 0x1100d000;
// The library's one static initialiser we know of: the kind-name table.
constexpr uint32_t kKindNamesInit = 0x11003209;

// The library's import slots.
struct Slot {
    uint32_t slot;
    const char* dll;
    const char* name;
};
constexpr Slot kToolImports[] = {
    {0x1100e190, "KERNEL32.dll", "DisableThreadLibraryCalls"},
    {0x1100e1d4, "msvcirt.dll", "?cout@@3Vostream_withassign@@A"},
    {0x1100e1d8, "msvcirt.dll", "?endl@@YAAAVostream@@AAV1@@Z"},
    {0x1100e1dc, "msvcirt.dll", "??6ostream@@QAEAAV0@PBD@Z"},
    {0x1100e20c, "MSVCRT.dll", "_EH_prolog"},
    {0x1100e210, "MSVCRT.dll", "strstr"},
    {0x1100e214, "MSVCRT.dll", "_strupr"},
    {0x1100e218, "MSVCRT.dll", "strchr"},
    {0x1100e21c, "MSVCRT.dll", "__CxxFrameHandler"},
    {0x1100e220, "MSVCRT.dll", "_stricmp"},
    {0x1100e224, "MSVCRT.dll", "strcmp"},
    {0x1100e228, "MSVCRT.dll", "_strnicmp"},
    {0x1100e22c, "MSVCRT.dll", "strncmp"},
    {0x1100e230, "MSVCRT.dll", "_vsnprintf"},
    {0x1100e234, "MSVCRT.dll", "strtol"},
    {0x1100e238, "MSVCRT.dll", "strtod"},
    {0x1100e23c, "MSVCRT.dll", "_ftol"},
    {0x1100e240, "MSVCRT.dll", "??1type_info@@UAE@XZ"},
    {0x1100e258, "MSVCRT.dll", "_initterm"},
    {0x1100e264, "MSVCRT.dll", "strtoul"},
    {0x1100e268, "MSVCRT.dll", "memcpy"},
    {0x1100e26c, "MSVCRT.dll", "_strrev"},
    {0x1100e270, "MSVCRT.dll", "_strlwr"},
    {0x1100e274, "MSVCRT.dll", "??3@YAXPAX@Z"},
    {0x1100e278, "MSVCRT.dll", "strlen"},
    {0x1100e27c, "MSVCRT.dll", "??2@YAPAXI@Z"},
    {0x1100e280, "MSVCRT.dll", "sqrt"},
    {0x1100e288, "MSVCRT.dll", "abs"},
};

// A C runtime DLL: every routine and data object our C runtime layer serves, each at an address of its own,
// above the export table (which the image's first pages hold).
void add_crt_dll(SyntheticGame& game, const char* file, uint32_t base, const char* layer_name) {
    ModuleImage m(file, base, 0x40000, true);
    uint32_t at = base + 0x10000;
    for (const std::string& name : recomp::crt::crt_function_names(layer_name)) {
        m.exports.push_back({name, at, 0});
        at += 0x10;
    }
    for (const std::string& name : recomp::crt::crt_data_names(layer_name)) {
        m.exports.push_back({name, at, 0});
        at += 0x200;
    }
    if (at >= base + 0x30000) throw std::runtime_error(std::string(file) + ": too many exports");
    game.modules.push_back(std::move(m));
}

}  // namespace

uint32_t translated_address(std::string_view name, uint32_t low, uint32_t high) {
    static const std::vector<recomp::GuestFunctionEntry> all = recomp::registered_guest_functions();
    for (const recomp::GuestFunctionEntry& e : all) {
        if (e.address < low || e.address >= high || !e.name) continue;
        std::string_view n(e.name);
        if (n == name || (n.starts_with(name) && n.substr(name.size()).starts_with(" ("))) return e.address;
    }
    return 0;
}

void add_tools_library(SyntheticGame& game) {
    ModuleImage m("Wendlock.dll", kToolBase, 0x20000, true);
    m.entry = kToolEntry;
    m.put32(kToolInitializers, kKindNamesInit);
    // The library's texts: the number formats of its string conversions, the kind names of its reports (codes
    // 2, 1 and 0) and the pieces of a report's text.
    const std::pair<uint32_t, const char*> texts[] = {
        {0x1100d56c, "%d"},    {0x1100d570, "%u"},    {0x1100d574, "%g"}, {0x1100d578, "Notice"},
        {0x1100d580, "Problem"}, {0x1100d58c, "Failure"}, {0x1100d5e8, ")"}, {0x1100d5ec, " in "},
        {0x1100d5f8, " (at "}, {0x1100d604, ": "},
    };
    for (auto [address, text] : texts) m.put_text(address, text);
    for (const Slot& s : kToolImports) m.imports.push_back({s.slot, s.dll, s.name});
    // The entries the executable imports, named after their addresses.
    for (auto [slot, entry] : recomp::test::tool_library_slots()) {
        (void)slot;
        m.exports.push_back({tool_export_name(entry), entry, 0});
    }
    game.modules.push_back(std::move(m));
}

std::string tool_export_name(uint32_t entry) {
    char text[16];
    std::snprintf(text, sizeof text, "tool_%08x", entry);
    return text;
}

void add_c_runtime(SyntheticGame& game) {
    add_crt_dll(game, "MSVCRT.DLL", 0x12000000, "msvcrt.dll");
    add_crt_dll(game, "msvcirt.dll", 0x13000000, "msvcirt.dll");
}

}  // namespace whole_run
