// The start-up path on modules of the game's shape. The program writes seven 32-bit Windows modules under the
// game's module names and at their bases (code full of base relocations, import and export tables between them
// and to the host services, initialised and zeroed data; about 3.3 MB of files) into a folder named game, and
// gives the program's own description their digests. It measures:
//   - the seven digests alone, and sha256sum on the seven files;
//   - the file check and the loading (read, parse, rebase, place, bind) as the start-up does them, against
//     sha256sum on the same files (the counter ratio);
//   - the whole way from run_program to the call of the game's entry point, where a stand-in takes the time,
//     checks what the loader left in guest memory and ends the run.
// Every measured start runs in a fresh process (this program started again with a job in its environment), so
// that its buffers are new memory, as at a real start.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cpu/kit.h"
#include "description.h"
#include "host/mod/host_state.h"
#include "host/mod/service_registry.h"
#include "loader/game_files.h"
#include "loader/module_hooks.h"
#include "loader/module_loader.h"
#include "loader/startup.h"
#include "msvcrt/core/crt_exports.h"
#include "pe/pe_image.h"
#include "support/pe_builder.h"
#include "sys/guest_memory.h"
#include "sys/sha256.h"

extern char** environ;

namespace {

using namespace recomp;
using recomp::test::put_le16;
using recomp::test::put_le32;
using recomp::test::put_text;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// --- Writing the modules -----------------------------------------------------------------------------------

struct ImportList {
    std::string dll;                 // as the import directory spells it
    std::vector<std::string> names;  // "#n" for an import by ordinal
};

struct ModuleShape {
    std::string file;                     // the description's spelling
    uint32_t base = 0;                    // the fixed guest base
    uint32_t preferred = 0;               // ImageBase in the file
    bool dll = true;
    uint32_t text = 0, rdata = 0, data = 0, bss = 0;  // section sizes
    std::vector<std::string> exports;       // named exports into the code
    std::vector<std::string> data_exports;  // named exports into the data
    std::vector<ImportList> imports;
    uint32_t entry_rva = 0;
};

constexpr uint32_t kTextRva = 0x1000, kHeaderBytes = 0x400;

uint32_t align_up(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

struct Section {
    const char* name;
    uint32_t rva = 0, virtual_size = 0;
    std::vector<uint8_t> bytes;  // empty for zeroed data
    uint32_t flags = 0;
};

void put_bytes(std::vector<uint8_t>& b, size_t at, const std::vector<uint8_t>& src) {
    if (b.size() < at + src.size()) b.resize(at + src.size());
    std::copy(src.begin(), src.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

void fill_random(std::vector<uint8_t>& b, size_t from, std::mt19937& rng) {
    for (size_t i = from; i < b.size(); ++i) b[i] = static_cast<uint8_t>(rng());
}

// The module's file: headers, .text, .rdata (import address tables, import directory, names, export
// directory, constants), .data, .bss and .reloc, laid out as linkers lay them out.
std::vector<uint8_t> write_module(const ModuleShape& m, std::mt19937& rng) {
    const uint32_t image_base = m.preferred;
    std::vector<uint32_t> relocations;

    // .rdata: first the import address tables, then the import directory, lookup tables, hint/name entries
    // and DLL names, then the export directory with its tables and names, then constants.
    const uint32_t rdata_rva = align_up(kTextRva + m.text, 0x1000);
    std::vector<uint8_t> rdata;
    size_t at = 0;
    std::vector<uint32_t> iat_at;
    for (const ImportList& l : m.imports) {
        iat_at.push_back(static_cast<uint32_t>(at));
        at += 4 * (l.names.size() + 1);
    }
    const uint32_t iat_size = static_cast<uint32_t>(at);
    const uint32_t import_dir = static_cast<uint32_t>(at);
    at += 20 * (m.imports.size() + 1);
    std::vector<uint32_t> int_at;
    for (const ImportList& l : m.imports) {
        int_at.push_back(static_cast<uint32_t>(at));
        at += 4 * (l.names.size() + 1);
    }
    rdata.resize(at);
    for (size_t d = 0; d < m.imports.size(); ++d) {
        const ImportList& l = m.imports[d];
        for (size_t k = 0; k < l.names.size(); ++k) {
            uint32_t thunk;
            if (l.names[k][0] == '#') {
                thunk = 0x80000000u | static_cast<uint32_t>(std::stoul(l.names[k].substr(1)));
            } else {
                at = align_up(static_cast<uint32_t>(rdata.size()), 2);
                put_le16(rdata, at, static_cast<uint16_t>(k));
                put_text(rdata, at + 2, l.names[k]);
                thunk = rdata_rva + static_cast<uint32_t>(at);
            }
            put_le32(rdata, int_at[d] + 4 * k, thunk);
            put_le32(rdata, iat_at[d] + 4 * k, thunk);
        }
        size_t name_at = rdata.size();
        put_text(rdata, name_at, l.dll);
        const size_t desc = import_dir + 20 * d;
        put_le32(rdata, desc + 0, rdata_rva + int_at[d]);
        put_le32(rdata, desc + 12, rdata_rva + static_cast<uint32_t>(name_at));
        put_le32(rdata, desc + 16, rdata_rva + iat_at[d]);
    }
    const uint32_t import_size = 20 * static_cast<uint32_t>(m.imports.size() + 1);

    // Exports: the address table in the shape's order, the names sorted as the linker sorts them.
    const uint32_t function_count = static_cast<uint32_t>(m.exports.size() + m.data_exports.size());
    uint32_t export_dir = 0, export_size = 0, export_table = 0;
    if (function_count != 0) {
        export_dir = align_up(static_cast<uint32_t>(rdata.size()), 4);
        export_table = export_dir + 40;
        const uint32_t names_table = export_table + 4 * function_count;
        const uint32_t ordinals_table = names_table + 4 * function_count;
        rdata.resize(ordinals_table + 2 * function_count);
        std::vector<std::pair<std::string, uint32_t>> sorted;
        for (uint32_t i = 0; i < m.exports.size(); ++i) sorted.emplace_back(m.exports[i], i);
        for (uint32_t i = 0; i < m.data_exports.size(); ++i)
            sorted.emplace_back(m.data_exports[i], static_cast<uint32_t>(m.exports.size()) + i);
        std::sort(sorted.begin(), sorted.end());
        size_t own_name = rdata.size();
        put_text(rdata, own_name, fs::path(m.file).filename().string());
        for (size_t k = 0; k < sorted.size(); ++k) {
            size_t name_at = rdata.size();
            put_text(rdata, name_at, sorted[k].first);
            put_le32(rdata, names_table + 4 * k, rdata_rva + static_cast<uint32_t>(name_at));
            put_le16(rdata, ordinals_table + 2 * k, static_cast<uint16_t>(sorted[k].second));
        }
        put_le32(rdata, export_dir + 12, rdata_rva + static_cast<uint32_t>(own_name));
        put_le32(rdata, export_dir + 16, 1);  // Base
        put_le32(rdata, export_dir + 20, function_count);
        put_le32(rdata, export_dir + 24, function_count);
        put_le32(rdata, export_dir + 28, rdata_rva + export_table);
        put_le32(rdata, export_dir + 32, rdata_rva + names_table);
        put_le32(rdata, export_dir + 36, rdata_rva + ordinals_table);
        export_size = static_cast<uint32_t>(rdata.size()) - export_dir;
    }
    size_t constants = rdata.size();
    rdata.resize(std::max<size_t>(rdata.size(), m.rdata));
    fill_random(rdata, constants, rng);

    // .data: pointer tables (relocated) among other bytes; the data exports 0x400 bytes apart from its start.
    const uint32_t data_rva = align_up(rdata_rva + static_cast<uint32_t>(rdata.size()), 0x1000);
    const uint32_t bss_rva = align_up(data_rva + m.data, 0x1000);
    const uint32_t reloc_rva = align_up(bss_rva + m.bss, 0x1000);
    std::vector<uint8_t> data(m.data);
    fill_random(data, 0, rng);
    auto pointer_into_image = [&] { return image_base + kTextRva + static_cast<uint32_t>(rng() % (bss_rva - kTextRva)); };
    for (uint32_t p = 0x400 * static_cast<uint32_t>(m.data_exports.size()); p + 4 <= m.data; p += 8 + 8 * (rng() % 16)) {
        put_le32(data, p, pointer_into_image());
        relocations.push_back(data_rva + p);
    }
    for (uint32_t k = 0; k < m.exports.size(); ++k) {
        uint32_t step = (m.text / (static_cast<uint32_t>(m.exports.size()) + 1)) & ~15u;
        put_le32(rdata, export_table + 4 * k, kTextRva + step * (k + 1));
    }
    for (uint32_t k = 0; k < m.data_exports.size(); ++k)
        put_le32(rdata, export_table + 4 * (m.exports.size() + k), data_rva + 0x400 * k);

    // .text: instruction bytes with an absolute address every 18 bytes on average, as in compiled code.
    std::vector<uint8_t> text(m.text);
    fill_random(text, 0, rng);
    for (uint32_t p = 2 + rng() % 16; p + 4 <= m.text; p += 6 + rng() % 25) {
        put_le32(text, p, pointer_into_image());
        relocations.push_back(kTextRva + p);
        p += 4;
    }

    // .reloc: one block per page, HIGHLOW entries, padded to a multiple of 4 bytes with an entry of type 0.
    std::sort(relocations.begin(), relocations.end());
    std::vector<uint8_t> reloc;
    for (size_t i = 0; i < relocations.size();) {
        const uint32_t page = relocations[i] & ~0xFFFu;
        size_t block = reloc.size();
        reloc.resize(block + 8);
        for (; i < relocations.size() && (relocations[i] & ~0xFFFu) == page; ++i)
            put_le16(reloc, reloc.size(), static_cast<uint16_t>(0x3000 | (relocations[i] & 0xFFF)));
        if (reloc.size() % 4) put_le16(reloc, reloc.size(), 0);
        put_le32(reloc, block, page);
        put_le32(reloc, block + 4, static_cast<uint32_t>(reloc.size() - block));
    }

    std::vector<Section> sections = {
        {".text", kTextRva, m.text, std::move(text), 0x60000020},
        {".rdata", rdata_rva, static_cast<uint32_t>(rdata.size()), std::move(rdata), 0x40000040},
        {".data", data_rva, m.data, std::move(data), 0xC0000040},
        {".bss", bss_rva, m.bss, {}, 0xC0000080},
        {".reloc", reloc_rva, static_cast<uint32_t>(reloc.size()), std::move(reloc), 0x42000040},
    };
    const uint32_t image_size = align_up(reloc_rva + sections.back().virtual_size, 0x1000);

    std::vector<uint8_t> f(kHeaderBytes, 0);
    f[0] = 'M';
    f[1] = 'Z';
    put_le32(f, 0x3C, 0x80);
    const size_t pe = 0x80, opt = pe + 24;
    std::memcpy(f.data() + pe, "PE\0\0", 4);
    put_le16(f, pe + 4, 0x14C);
    put_le16(f, pe + 6, static_cast<uint16_t>(sections.size()));
    put_le32(f, pe + 8, 0x33C2A000);  // time stamp
    put_le16(f, pe + 20, 0xE0);
    put_le16(f, pe + 22, m.dll ? 0x210E : 0x010E);
    put_le16(f, opt + 0, 0x10B);
    put_le32(f, opt + 4, m.text);
    put_le32(f, opt + 8, static_cast<uint32_t>(sections[1].virtual_size) + m.data);
    put_le32(f, opt + 12, m.bss);
    put_le32(f, opt + 16, m.entry_rva);
    put_le32(f, opt + 20, kTextRva);
    put_le32(f, opt + 24, rdata_rva);
    put_le32(f, opt + 28, image_base);
    put_le32(f, opt + 32, 0x1000);
    put_le32(f, opt + 36, 0x200);
    put_le16(f, opt + 40, 4);
    put_le16(f, opt + 48, 4);
    put_le32(f, opt + 56, image_size);
    put_le32(f, opt + 60, kHeaderBytes);
    put_le16(f, opt + 68, 2);  // Windows GUI
    put_le32(f, opt + 72, 0x100000);
    put_le32(f, opt + 76, 0x1000);
    put_le32(f, opt + 80, 0x100000);
    put_le32(f, opt + 84, 0x1000);
    put_le32(f, opt + 92, 16);
    put_le32(f, opt + 96, export_dir ? rdata_rva + export_dir : 0);
    put_le32(f, opt + 100, export_size);
    put_le32(f, opt + 104, rdata_rva + import_dir);
    put_le32(f, opt + 108, import_size);
    put_le32(f, opt + 136, reloc_rva);
    put_le32(f, opt + 140, sections.back().virtual_size);
    put_le32(f, opt + 192, rdata_rva);  // the import address tables
    put_le32(f, opt + 196, iat_size);
    size_t header = opt + 0xE0;
    for (const Section& s : sections) {
        std::memcpy(f.data() + header, s.name, std::strlen(s.name));
        put_le32(f, header + 8, s.virtual_size);
        put_le32(f, header + 12, s.rva);
        if (!s.bytes.empty()) {
            const uint32_t raw_size = align_up(static_cast<uint32_t>(s.bytes.size()), 0x200);
            put_le32(f, header + 16, raw_size);
            put_le32(f, header + 20, static_cast<uint32_t>(f.size()));
            put_bytes(f, f.size(), s.bytes);
            f.resize(align_up(static_cast<uint32_t>(f.size()), 0x200), 0);
        }
        put_le32(f, header + 36, s.flags);
        header += 40;
    }
    return f;
}

// --- The seven modules -------------------------------------------------------------------------------------

std::vector<std::string> numbered(const char* pattern, size_t count) {
    std::vector<std::string> out;
    char name[128];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, pattern, static_cast<unsigned>(i));
        out.emplace_back(name);
    }
    return out;
}

// Up to count names of list, spread over the whole list.
std::vector<std::string> pick(const std::vector<std::string>& list, size_t count) {
    std::vector<std::string> out;
    if (list.empty()) return out;
    count = std::min(count, list.size());
    for (size_t i = 0; i < count; ++i) out.push_back(list[i * list.size() / count]);
    return out;
}

struct Services {
    std::map<std::string, std::vector<std::string>> by_dll;
    Services() {
        for (auto& [dll, name] : registered_host_services()) by_dll[dll].push_back(name);
        for (auto& [dll, names] : by_dll) std::sort(names.begin(), names.end());
    }
    ImportList take(const std::string& spelling, size_t count) const {
        std::string lower = spelling;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto it = by_dll.find(lower);
        return {spelling, it == by_dll.end() ? std::vector<std::string>{} : pick(it->second, count)};
    }
};

// Sizes and tables in the proportions of the game's release: a large executable, two engine builds of a few
// hundred KB, the C runtime and the smaller libraries.
std::vector<ModuleShape> game_shapes() {
    const Services host;
    std::vector<std::string> crt = crt::crt_function_names("msvcrt.dll");
    std::vector<std::string> crt_data = crt::crt_data_names("msvcrt.dll");
    std::vector<std::string> iostreams = crt::crt_function_names("msvcirt.dll");
    std::vector<std::string> iostreams_data = crt::crt_data_names("msvcirt.dll");
    for (const std::string& n : numbered("_crt_internal_%03u", crt.size() < 700 ? 700 - crt.size() : 0)) crt.push_back(n);
    for (const std::string& n : numbered("??0stream_helper_%03u@@QAE@XZ", iostreams.size() < 280 ? 280 - iostreams.size() : 0))
        iostreams.push_back(n);
    std::vector<std::string> tools = numbered("?member_%03u@ToolObject@@QAEHPAX@Z", 460);
    std::vector<std::string> service_library = numbered("service_%03u", 150);
    std::vector<std::string> engine = numbered("engine_entry_%02u", 86);

    std::vector<ModuleShape> m(7);
    m[0] = {"Sporewake.exe", 0x400000, 0x400000, false, 0xF0000, 0x28000, 0x24000, 0x60000, {}, {}, {}};
    m[0].imports = {{"Wendlock.dll", pick(tools, 320)},       {"MSVCRT.dll", pick(crt, 170)},
                    {"MSVCIRT.dll", pick(iostreams, 40)},     host.take("KERNEL32.dll", 110),
                    host.take("USER32.dll", 60),              host.take("GDI32.dll", 20),
                    host.take("ADVAPI32.dll", 8),             host.take("WINMM.dll", 15),
                    host.take("DDRAW.dll", 2),                host.take("DSOUND.dll", 2),
                    host.take("DINPUT.dll", 2),               host.take("MSVFW32.dll", 6),
                    {"DPLAYX.dll", {"#1", "#4"}}};
    m[1] = {"Wendlock.dll", 0x11000000, 0x10000000, true, 0xB000, 0x3000, 0x2000, 0x1000, tools, {}, {}};
    m[1].imports = {{"MSVCRT.dll", pick(crt, 60)}, {"MSVCIRT.dll", pick(iostreams, 20)}, host.take("KERNEL32.dll", 15)};
    m[2] = {"MSVCRT.DLL", 0x12000000, 0x78000000, true, 0x2E000, 0x9000, 0x5000, 0x3000, crt, crt_data, {}};
    m[2].imports = {host.take("KERNEL32.dll", 100)};
    m[3] = {"msvcirt.dll", 0x13000000, 0x78000000, true, 0xB000, 0x3000, 0x1000, 0x1000, iostreams, iostreams_data, {}};
    m[3].imports = {{"MSVCRT.dll", pick(crt, 50)}, host.take("KERNEL32.dll", 10)};
    m[4] = {"OSKVAL.DLL", 0x14000000, 0x10000000, true, 0x8000, 0x2000, 0x2000, 0x2000, service_library, {}, {}};
    m[4].imports = {host.take("KERNEL32.dll", 40), host.take("USER32.dll", 5)};
    m[5] = {"HOLMRIK.DLL", 0x15000000, 0x10000000, true, 0x6C000, 0x10000, 0x10000, 0x20000, engine, {}, {}};
    m[5].imports = {{"OSKVAL.DLL", pick(service_library, 80)}, host.take("KERNEL32.dll", 25),
                    host.take("glide2x.dll", 50), host.take("USER32.dll", 5)};
    m[6] = {"Pyrvane.dll", 0x16000000, 0x10000000, true, 0x90000, 0x14000, 0x16000, 0x90000, engine, {}, {}};
    m[6].imports = {{"OSKVAL.DLL", pick(service_library, 80)}, host.take("KERNEL32.dll", 25),
                    host.take("USER32.dll", 5)};
    for (ModuleShape& s : m)
        s.imports.erase(std::remove_if(s.imports.begin(), s.imports.end(), [](const ImportList& l) { return l.names.empty(); }),
                        s.imports.end());
    return m;
}

// --- The plan shared with the child processes --------------------------------------------------------------

// Each measured start runs in a fresh process: this program started again with the job in the environment.
// The parent writes the plan (the folder's modules and the tools library's entry) beside the game folder; the
// child reads it before its clock starts and writes its report to descriptor 3.
constexpr const char* kJobVariable = "RECOMP_BENCH_STARTUP_JOB";
constexpr const char* kRootVariable = "RECOMP_BENCH_STARTUP_ROOT";
constexpr int kReportFd = 3;

struct Plan {
    fs::path root;  // holds the folder "game"
    std::vector<GameModule> modules;
    uint32_t tools_entry = 0;
};

void write_plan(const Plan& plan) {
    std::ofstream out(plan.root / "plan.txt");
    out << plan.tools_entry << "\n";
    for (const GameModule& m : plan.modules) out << m.base << " " << m.sha256 << " " << m.file << "\n";
}

Plan read_plan(const fs::path& root) {
    Plan plan;
    plan.root = root;
    std::ifstream in(root / "plan.txt");
    in >> plan.tools_entry;
    GameModule m;
    while (in >> m.base >> m.sha256 >> m.file) plan.modules.push_back(m);
    return plan;
}

// --- Stand-ins at the entry points -------------------------------------------------------------------------

uint32_t g_tools_attached = 0;
uint32_t g_tools_base = 0;

// The tools library's DLL entry: counts the attach calls and answers success.
void tools_dll_attach(CpuContext& ctx) {
    if (arg(ctx, 0) == g_tools_base && arg(ctx, 1) == 1) ++g_tools_attached;
    return_stdcall(ctx, 3, 1);
}

// The program's own description with the plan's modules and the tools library's stand-in.
GameDescription bench_description(const Plan& plan) {
    GameDescription d = sporewake_description();
    d.modules = plan.modules;
    g_tools_base = static_cast<uint32_t>(plan.modules.at(1).base);
    d.functions.push_back({plan.tools_entry, tools_dll_attach, "bench_tools_attach"});
    return d;
}

uint64_t fnv1a(uint64_t h, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

// What the loader left in guest memory: the executable's whole image and every bound import slot of every
// module, read through the headers and import tables in guest memory.
uint64_t fingerprint(const CpuContext& ctx, const std::vector<GameModule>& modules) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < modules.size(); ++i) {
        const uint32_t base = static_cast<uint32_t>(modules[i].base);
        const uint32_t pe = base + read32(ctx, base + 0x3C);
        if (i == 0) h = fnv1a(h, ctx.mem + base, read32(ctx, pe + 80));
        const uint32_t imports = read32(ctx, pe + 128);
        if (imports == 0) continue;
        for (uint32_t d = base + imports; read32(ctx, d + 16) != 0; d += 20) {
            const uint32_t lookup = base + read32(ctx, d), slots = base + read32(ctx, d + 16);
            for (uint32_t k = 0; read32(ctx, lookup + 4 * k) != 0; ++k) {
                uint32_t v = read32(ctx, slots + 4 * k);
                h = fnv1a(h, reinterpret_cast<const uint8_t*>(&v), 4);
            }
        }
    }
    return h;
}

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

bool send_report(const void* report, size_t size) {
    return ::write(kReportFd, report, size) == static_cast<ssize_t>(size);
}

// --- Child: digests and loading ----------------------------------------------------------------------------

// Pages the process has faulted in so far (fresh memory touched, or file pages mapped).
int64_t page_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

struct LoadReport {
    int64_t verify_ns = 0, load_ns = 0, place_ns = 0;
    int64_t verify_faults = 0, load_faults = 0, place_faults = 0;  // page faults during each step
    uint64_t fingerprint = 0;
    uint64_t services = 0;
    bool passed = false;
};

int child_verify_and_load(const Plan& plan) {
    const GameDescription d = bench_description(plan);
    const std::string folder = (plan.root / "game").string();
    CpuContext ctx;
    LoadReport r;
    const int64_t f0 = page_faults(), t0 = now_ns();
    r.passed = !verify_game_files(d, folder);
    const int64_t t1 = now_ns(), f1 = page_faults();
    std::vector<LoadedModule> modules = load_modules(d, folder);
    const int64_t t2 = now_ns(), f2 = page_faults();
    GuestMemory memory;
    ctx.mem = memory.base();
    place_and_bind(ctx, modules);
    const int64_t t3 = now_ns(), f3 = page_faults();
    r.verify_faults = f1 - f0;
    r.load_faults = f2 - f1;
    r.place_faults = f3 - f2;
    r.verify_ns = t1 - t0;
    r.load_ns = t2 - t1;
    r.place_ns = t3 - t2;
    r.fingerprint = fingerprint(ctx, d.modules);
    r.services = ctx.host_imports.size();
    return send_report(&r, sizeof r) ? 0 : 3;
}

// --- Child: the program's start to the game's entry point ---------------------------------------------------

struct EntryReport {
    int64_t started_ns = 0;  // just before run_program
    int64_t loaded_ns = 0;   // the first module-loaded hook: the modules are placed and bound
    int64_t entry_ns = 0;    // the game's entry point is called
    int64_t faults = 0;      // page faults from just before run_program to the entry point
    uint64_t fingerprint = 0;
    uint32_t tools_attached = 0;
    uint32_t return_address = 0xFFFFFFFF;
};

EntryReport g_entry;
const std::vector<GameModule>* g_modules = nullptr;

void entry_reached(CpuContext& ctx) {
    g_entry.entry_ns = now_ns();
    g_entry.faults += page_faults();
    g_entry.fingerprint = fingerprint(ctx, *g_modules);
    g_entry.tools_attached = g_tools_attached;
    g_entry.return_address = read32(ctx, ctx.esp);
    _exit(send_report(&g_entry, sizeof g_entry) ? 0 : 3);
}

// Registered at run time, so it runs after the C runtime's hook, which enters the C start-up code at the
// executable's entry point: the stand-in takes that place.
void on_module_loaded(CpuContext& ctx, const RunningModule& module) {
    if (g_entry.loaded_ns == 0) g_entry.loaded_ns = now_ns();
    if (module.name.ends_with(".exe")) ctx.guest_functions.insert(module.entry_point, entry_reached);
}

int child_program_to_entry(const Plan& plan) {
    const GameDescription d = bench_description(plan);
    g_modules = &d.modules;
    static const ModuleLoadedHookRegistration hook{on_module_loaded};
    // As a user starts it: the game in the folder game of the current directory, no launcher.
    if (::chdir(plan.root.c_str()) != 0) return 4;
    g_entry.faults = -page_faults();
    g_entry.started_ns = now_ns();
    int status = run_program(d, {"--play"});
    return status == 0 ? 5 : status;  // the entry point was never reached
}

// --- Parent: the game folder -------------------------------------------------------------------------------

struct Game {
    Plan plan;
    std::vector<std::string> paths;
    size_t total_bytes = 0;
    uint64_t expected_fingerprint = 0;
    size_t expected_services = 0;
    std::string self;  // this program's file

    Game() {
        std::string pattern = (fs::temp_directory_path() / "recomp-bench-startup-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        plan.root = pattern;
        const fs::path folder = plan.root / "game";
        fs::create_directories(folder);
        self = fs::read_symlink("/proc/self/exe").string();

        std::set<uint32_t> taken;
        for (const GuestFunctionEntry& f : sporewake_description().functions) taken.insert(f.address);
        std::mt19937 rng(1997);
        std::vector<ModuleShape> shapes = game_shapes();
        for (ModuleShape& s : shapes) {
            // An entry point where no translated function sits, so the stand-ins take no one's place.
            s.entry_rva = kTextRva + (s.text / 3 & ~15u);
            while (taken.count(s.base + s.entry_rva)) s.entry_rva += 16;
            std::vector<uint8_t> bytes = write_module(s, rng);
            const fs::path path = folder / s.file;
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            paths.push_back(path.string());
            total_bytes += bytes.size();
            plan.modules.push_back({s.file, sha256_hex(bytes), "", s.base});
        }
        plan.tools_entry = shapes[1].base + shapes[1].entry_rva;
        write_plan(plan);
        check_digests_with_sha256sum();

        // The expected guest memory, from a load in this process.
        const GameDescription d = bench_description(plan);
        GuestMemory memory;
        CpuContext ctx;
        ctx.mem = memory.base();
        std::vector<LoadedModule> modules = load_modules(d, folder.string());
        place_and_bind(ctx, modules);
        expected_fingerprint = fingerprint(ctx, d.modules);
        expected_services = ctx.host_imports.size();
        size_t relocations = 0, imports = 0, exports = 0, image = 0;
        for (const LoadedModule& m : modules) {
            relocations += m.pe.relocations.size();
            imports += m.pe.imports.size();
            exports += m.pe.exports.size();
            image += m.pe.image.size();
        }
        std::fprintf(stderr,
                     "game folder: 7 modules, %.2f MB of files, %.2f MB of images, %zu relocations, %zu exports, "
                     "%zu imports (%zu services of the runtime)\n",
                     static_cast<double>(total_bytes) / 1e6, static_cast<double>(image) / 1e6, relocations, exports,
                     imports, expected_services);
    }
    ~Game() { fs::remove_all(plan.root); }

    // The digests given to the description are the ones the machine's sha256sum computes.
    void check_digests_with_sha256sum() const {
        std::string command = "sha256sum";
        for (const std::string& p : paths) command += " '" + p + "'";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) std::abort();
        char line[4096];
        size_t i = 0;
        while (std::fgets(line, sizeof line, pipe)) {
            if (i >= plan.modules.size() || std::string(line, 64) != plan.modules[i].sha256) {
                std::fprintf(stderr, "sha256sum disagrees: %s", line);
                std::abort();
            }
            ++i;
        }
        if (pclose(pipe) != 0 || i != plan.modules.size()) std::abort();
    }
};

Game& game() {
    static Game g;
    return g;
}

// Starts this program as a child doing job, with the services headless and no script or trace settings; its
// standard output is thrown away. Reads the child's report; false when the child failed.
bool run_child(const Game& g, const char* job, void* report, size_t size) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view v(*e);
        if (v.starts_with("RECOMP_")) continue;
        env.emplace_back(v);
    }
    env.push_back("RECOMP_HEADLESS=1");
    env.push_back(std::string(kJobVariable) + "=" + job);
    env.push_back(std::string(kRootVariable) + "=" + g.plan.root.string());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(g.self.c_str()), nullptr};

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kReportFd);
    pid_t pid;
    int error = posix_spawn(&pid, g.self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    size_t got = 0;
    if (error == 0) {
        while (got < size) {
            ssize_t n = ::read(fds[0], static_cast<char*>(report) + got, size - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
    }
    ::close(fds[0]);
    if (error != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "child %s: status %d\n", job, status);
    return got == size && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// sha256sum over the seven files, started directly (no shell), its output thrown away.
bool run_sha256sum(const Game& g) {
    std::vector<char*> argv{const_cast<char*>("sha256sum")};
    for (const std::string& p : g.paths) argv.push_back(const_cast<char*>(p.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int error = posix_spawnp(&pid, "sha256sum", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void set_bytes(benchmark::State& state, const Game& g) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g.total_bytes));
    state.counters["files_MB"] = static_cast<double>(g.total_bytes) / 1e6;
}

// --- Benchmarks --------------------------------------------------------------------------------------------

// The seven digests alone, on bytes already in memory.
void BM_DigestsInMemory(benchmark::State& state) {
    const Game& g = game();
    std::vector<std::vector<uint8_t>> files;
    for (const std::string& p : g.paths) {
        std::ifstream in(p, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (auto _ : state) {
        for (size_t i = 0; i < files.size(); ++i)
            if (sha256_hex(files[i]) != g.plan.modules[i].sha256) state.SkipWithError("wrong digest");
    }
    set_bytes(state, g);
}
BENCHMARK(BM_DigestsInMemory)->Unit(benchmark::kMillisecond);

// sha256sum on the seven files, process start included, as a user would run it.
void BM_Sha256sumTool(benchmark::State& state) {
    const Game& g = game();
    for (auto _ : state)
        if (!run_sha256sum(g)) state.SkipWithError("sha256sum failed");
    set_bytes(state, g);
}
BENCHMARK(BM_Sha256sumTool)->Unit(benchmark::kMillisecond)->UseRealTime();

// The file check and the loading as the start-up does them, each run in a fresh process (so every buffer is
// new memory, as at a real start), against sha256sum on the same files, alternating in each iteration so that
// both see the same machine. The time is the start-up's; ratio = start-up / sha256sum.
void BM_VerifyAndLoadAgainstSha256sum(benchmark::State& state) {
    const Game& g = game();
    double verify = 0, load = 0, place = 0, tool = 0;
    double verify_faults = 0, load_faults = 0, place_faults = 0;
    for (auto _ : state) {
        LoadReport r;
        if (!run_child(g, "load", &r, sizeof r) || !r.passed || r.fingerprint != g.expected_fingerprint ||
            r.services != g.expected_services) {
            state.SkipWithError("the start-up's check or load differs");
            break;
        }
        verify += static_cast<double>(r.verify_ns) * 1e-9;
        load += static_cast<double>(r.load_ns) * 1e-9;
        place += static_cast<double>(r.place_ns) * 1e-9;
        verify_faults += static_cast<double>(r.verify_faults);
        load_faults += static_cast<double>(r.load_faults);
        place_faults += static_cast<double>(r.place_faults);
        state.SetIterationTime(static_cast<double>(r.verify_ns + r.load_ns + r.place_ns) * 1e-9);
        const Clock::time_point start = Clock::now();
        if (!run_sha256sum(g)) {
            state.SkipWithError("sha256sum failed");
            break;
        }
        tool += seconds_since(start);
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["verify_ms"] = 1e3 * verify / n;
    state.counters["load_ms"] = 1e3 * load / n;
    state.counters["place_bind_ms"] = 1e3 * place / n;
    state.counters["sha256sum_ms"] = 1e3 * tool / n;
    state.counters["verify_faults"] = verify_faults / n;
    state.counters["load_faults"] = load_faults / n;
    state.counters["place_bind_faults"] = place_faults / n;
    state.counters["ratio"] = tool > 0 ? (verify + load + place) / tool : 0;
    set_bytes(state, g);
}
BENCHMARK(BM_VerifyAndLoadAgainstSha256sum)->Unit(benchmark::kMillisecond)->UseManualTime();

// run_program in a fresh process up to the call of the game's entry point. The time runs from run_program's
// start; to_loaded_ms is the part until the modules are placed and bound, exec_to_entry_ms the whole way from
// starting the process (loading the program and its static set-up included).
void BM_ProgramStartToEntryPoint(benchmark::State& state) {
    const Game& g = game();
    double loaded = 0, from_exec = 0, faults = 0;
    for (auto _ : state) {
        EntryReport r;
        const int64_t spawned = now_ns();
        if (!run_child(g, "entry", &r, sizeof r)) {
            state.SkipWithError("the child did not reach the entry point");
            break;
        }
        if (r.fingerprint != g.expected_fingerprint || r.tools_attached != 1 || r.return_address != 0 ||
            r.loaded_ns == 0) {
            state.SkipWithError("the entry point saw another load than expected");
            break;
        }
        state.SetIterationTime(static_cast<double>(r.entry_ns - r.started_ns) * 1e-9);
        loaded += static_cast<double>(r.loaded_ns - r.started_ns) * 1e-9;
        from_exec += static_cast<double>(r.entry_ns - spawned) * 1e-9;
        faults += static_cast<double>(r.faults);
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["to_loaded_ms"] = 1e3 * loaded / n;
    state.counters["exec_to_entry_ms"] = 1e3 * from_exec / n;
    state.counters["page_faults"] = faults / n;
    set_bytes(state, g);
}
BENCHMARK(BM_ProgramStartToEntryPoint)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (const char* job = std::getenv(kJobVariable)) {
        const char* root = std::getenv(kRootVariable);
        if (!root) return 2;
        const Plan plan = read_plan(root);
        if (std::string_view(job) == "load") return child_verify_and_load(plan);
        if (std::string_view(job) == "entry") return child_program_to_entry(plan);
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
