/*
 * Keeps the C runtime's host functions and data initialisers in two tables keyed by DLL and export
 * name, and binds them to guest addresses when a module loads. Registration objects fill the
 * tables; the module-loaded hook then matches a runtime DLL's named exports against them. For an
 * executable, the hook records its base and entry point and puts the host start-up routine at that
 * entry. The import listing works the other way: it walks the import tables in guest memory and
 * reports the names that neither table serves.
 */
#include "msvcrt/core/crt_exports.h"

#include <cstdlib>
#include <map>

#include "cpu/failure.h"
#include "cpu/kit.h"
#include "host/mod/guest_string.h"
#include "msvcrt/core/crt_guest.h"
#include "host/mod/host_state.h"
#include "loader/imports_list.h"
#include "loader/module_hooks.h"
#include "msvcrt/core/crt_state.h"
#include "msvcrt/startup/startup.h"

namespace recomp::crt {
namespace {

using Key = std::pair<std::string, std::string>;

struct Tables {
    // Lookups lower only the DLL half of the key, so an entry has to be registered with its DLL
    // name in lower case to be found; the export name must match exactly.
    std::map<Key, GuestFn, std::less<>> functions;
    std::map<Key, CrtDataInit, std::less<>> data;
};

// The tables are built on first use, so registration objects in other source files can enter
// exports during static initialisation, whatever order those files are initialised in.
Tables& tables() {
    static Tables t;
    return t;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool ends_with(std::string_view s, std::string_view tail) {
    // The size test comes first because the subtraction would wrap for a string shorter than the
    // tail.
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The DLL entry point of the C runtime's DLLs: stdcall (instance, reason, reserved), answers 1.
void crt_dll_entry(CpuContext& ctx) { return_stdcall(ctx, 3, 1); }

void on_module_loaded(CpuContext& ctx, const RunningModule& module) { install_crt_module(ctx, module); }
const ModuleLoadedHookRegistration crt_hook{on_module_loaded};

}  // namespace

CrtExportRegistration::CrtExportRegistration(const char* dll, const char* name, GuestFn fn) {
    // emplace leaves an existing entry alone and reports it through inserted, so a second
    // registration of a name stops the run instead of replacing the first.
    auto [it, inserted] = tables().functions.emplace(Key{dll, name}, fn);
    (void)it;
    if (!inserted) fail(std::string("C runtime export ") + dll + "!" + name + " is served twice");
}

CrtDataRegistration::CrtDataRegistration(const char* dll, const char* name, CrtDataInit init) {
    auto [it, inserted] = tables().data.emplace(Key{dll, name}, init);
    (void)it;
    if (!inserted) fail(std::string("C runtime data ") + dll + "!" + name + " is served twice");
}

GuestFn find_crt_function(std::string_view dll, std::string_view name) {
    auto it = tables().functions.find(Key{lower(dll), std::string(name)});
    return it == tables().functions.end() ? nullptr : it->second;
}

bool crt_serves(std::string_view dll, std::string_view name) {
    Key key{lower(dll), std::string(name)};
    return tables().functions.count(key) != 0 || tables().data.count(key) != 0;
}

std::vector<std::string> crt_function_names(std::string_view dll) {
    std::vector<std::string> out;
    std::string l = lower(dll);
    // The map is ordered by DLL and then name, so the names come out sorted.
    for (const auto& [key, fn] : tables().functions)
        if (key.first == l) out.push_back(key.second);
    return out;
}

std::vector<std::string> crt_data_names(std::string_view dll) {
    std::vector<std::string> out;
    std::string l = lower(dll);
    for (const auto& [key, init] : tables().data)
        if (key.first == l) out.push_back(key.second);
    return out;
}

bool is_crt_dll(std::string_view dll) {
    std::string l = lower(dll);
    return l == "msvcrt.dll" || l == "msvcirt.dll";
}

void install_crt_module(CpuContext& ctx, const RunningModule& module) {
    std::string name = lower(module.name);
    // An executable returns from this branch before the export loop, so its own exports are left
    // as they are.
    if (ends_with(name, ".exe")) {
        CrtState& s = crt_state(ctx);
        s.exe_base = module.base;
        s.exe_entry = module.entry_point;
        if (module.entry_point != 0) ctx.guest_functions.insert(module.entry_point, crt_exe_startup);
        return;
    }
    if (!is_crt_dll(name)) return;
    for (const PeExport& e : module.exports) {
        if (!e.name) continue;
        Key key{name, *e.name};
        auto f = tables().functions.find(key);
        if (f != tables().functions.end()) {
            // Functions are looked up before data, and a match skips the data table.
            ctx.guest_functions.insert(e.address, f->second);
            continue;
        }
        auto d = tables().data.find(key);
        if (d != tables().data.end()) d->second(ctx, e.address);
    }
    if (module.entry_point != 0) ctx.guest_functions.insert(module.entry_point, crt_dll_entry);
}

// Modules are searched in load-list order and the first export with that name wins. An answer of 0
// covers both a module that isn't loaded and a name it doesn't export.
uint32_t loaded_export_address(const CpuContext& ctx, std::string_view dll, std::string_view name) {
    std::string l = lower(dll);
    for (const RunningModule& m : ctx.host->modules) {
        if (lower(m.name) != l) continue;
        for (const PeExport& e : m.exports)
            if (e.name && *e.name == name) return e.address;
    }
    return 0;
}

std::vector<std::string> unserved_crt_imports(const CpuContext& ctx) {
    std::vector<std::string> out;
    for (const RunningModule& m : ctx.host->modules) {
        if (is_crt_dll(m.name)) continue;  // their own code never runs
        uint32_t base = m.base;
        if (read16(ctx, base) != 0x5A4D) continue;  // no headers in guest memory
        // The word at +0x3C gives the PE header's offset from the base. The optional header
        // follows the 4-byte signature and 20-byte file header, hence +24; 0x10B marks the 32-bit
        // form.
        uint32_t pe = base + read32(ctx, base + 0x3C);
        if (read32(ctx, pe) != 0x00004550u || read16(ctx, pe + 24) != 0x10B) continue;
        uint32_t optional = pe + 24;
        if (read32(ctx, optional + 92) < 2) continue;  // NumberOfRvaAndSizes
        // Data directories start at +96 and take 8 bytes each; imports are the second, so at least
        // two must be present.
        uint32_t import_rva = read32(ctx, optional + 96 + 8);
        if (import_rva == 0) continue;
        // Bounded walks: a damaged table ends the listing of its module, not the run.
        for (uint32_t d = base + import_rva, k = 0; k < 4096; d += 20, ++k) {
            uint32_t lookup = read32(ctx, d), name_rva = read32(ctx, d + 12), slots = read32(ctx, d + 16);
            if (name_rva == 0 && slots == 0) break;
            std::string dll = lower(guest_text(ctx, base + name_rva, 256));
            if (!is_crt_dll(dll)) continue;
            // Names from the lookup table; without one, from the bound slots and the DLL's exports.
            for (uint32_t i = 0; i < 0x10000; ++i) {
                uint32_t slot_value = read32(ctx, base + slots + 4 * i);
                std::string import;
                if (lookup != 0) {
                    // A set top bit marks an import by ordinal: 0x80000005 becomes "#5". Otherwise
                    // the entry is the offset of a 2-byte hint followed by the name, hence the +
                    // 2.
                    uint32_t entry = read32(ctx, base + lookup + 4 * i);
                    if (entry == 0) break;
                    import = (entry & 0x80000000u) ? "#" + std::to_string(entry & 0xFFFF)
                                                   : guest_text(ctx, base + entry + 2, 256);
                } else {
                    if (slot_value == 0) break;
                    for (const RunningModule& dm : ctx.host->modules)
                        if (lower(dm.name) == dll)
                            for (const PeExport& e : dm.exports)
                                if (e.address == slot_value && e.name) import = *e.name;
                    if (import.empty()) import = "(slot " + std::to_string(i) + ")";
                }
                // Ordinal and slot labels are looked up like names, so they are listed unless a
                // table holds that very text.
                if (!crt_serves(dll, import)) out.push_back(dll + "!" + import);
            }
        }
    }
    return out;
}

void append_unserved_crt_imports(const CpuContext& ctx) {
    if (std::getenv("RECOMP_IMPORTS")) add_to_imports_list(*ctx.host, unserved_crt_imports(ctx));
}

}  // namespace recomp::crt
