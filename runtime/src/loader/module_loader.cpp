/*
 * Brings a game from its files to its running entry point. load_game parses and rebases the
 * modules, creates guest memory, the context and the host state, copies the images in, binds their
 * imports, writes the start-up values and runs the module hooks. start_game then calls the entry
 * points of the start DLLs and, last, the executable's. The order matters: guest addresses are
 * final once load_modules returns, and the later steps rely on them. A module file that can't be
 * used ends the run through fail.
 */
#include "loader/module_loader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "cpu/dispatch.h"
#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/kit.h"
#include "cpu/trace.h"
#include "host/mod/guest_heap.h"
#include "host/mod/host_state.h"
#include "host/mod/service_registry.h"
#include "host/registry/registry.h"
#include "host/script/frame_time.h"
#include "host/script/functions_run.h"
#include "host/script/script_runner.h"
#include "host/script/script_state.h"
#include "loader/game_files.h"
#include "loader/imports_list.h"
#include "loader/module_hooks.h"

namespace recomp {
namespace {

// The file is taken as the check takes it: a regular file, opened without blocking, of no more bytes than the
// largest module file, so that a name that became a named pipe, a device or a huge file since the check stops the
// run rather than hanging it or filling the memory.
void read_game_file(const std::string& path, std::vector<uint8_t>& bytes) {
    if (auto problem = read_module_file(path, bytes)) fail("a game file can't be read: " + *problem);
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// An optional "+", then 1 to 8 significant hexadecimal digits (any number of leading zeros).
std::optional<uint32_t> parse_hex32(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<uint64_t>(digit);
        // Tested after each digit, so value is at most 0xFFFFFFFF before the next multiplication
        // and 64 bits can't overflow. "100000000" is refused at its ninth digit, while
        // "0000401000" gives 0x401000.
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

// The bytes free at the module's base: up to the next module's base, and below the guest heap when the module
// lies below it; an image larger than that would overlap its neighbour.
uint64_t module_room(const GameDescription& description, uint64_t base) {
    // With modules at 0x400000 and 0x10000000, both below the heap, the first has 0xFC00000 bytes
    // of room. The last module below the heap ends at the heap's start, and one above it may reach
    // the 4 GiB limit.
    uint64_t end = base < kHeapBase ? kHeapBase : uint64_t(1) << 32;
    for (const GameModule& other : description.modules)
        if (other.base > base) end = std::min(end, other.base);
    return end > base ? end - base : 0;
}

bool slot_inside(const LoadedModule& module, uint32_t slot) {
    uint64_t offset = uint64_t(slot) - module.pe.image_base;
    // All four bytes of the slot must lie in the image: in one of 0x1000 bytes, offset 0xFFC
    // passes and 0xFFD doesn't. The sum is 64 bits wide, so it can't wrap near the top of guest
    // memory.
    return slot >= module.pe.image_base && offset + 4 <= module.pe.image.size();
}

}  // namespace

void print_line(const std::string& text) {
    std::string line = text + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    // Flushed for each line, so the text shows at once even where stdout is a pipe or a file.
    std::fflush(stdout);
}

// The lower-case name without its folders is the form in which modules are compared:
// place_and_bind, take_script_setup and start_game all match it exactly.
std::string module_name(const std::string& file) {
    size_t slash = file.rfind('/');
    return lower(slash == std::string::npos ? file : file.substr(slash + 1));
}

void rebase_image(PeImage& pe, uint32_t base) {
    if (uint64_t(base) + pe.image.size() > (uint64_t(1) << 32))
        fail("a game file doesn't fit in the game's memory at its base");
    // The difference is taken modulo 2^32, so a move downwards works too: from 0x10000000 to
    // 0x400000 it is 0xF0400000, and a stored pointer 0x10001234 wraps round to 0x401234.
    const uint32_t delta = base - pe.image_base;
    for (uint32_t r : pe.relocations) {
        uint32_t offset = r - pe.image_base;
        // A relocation whose word is not wholly inside the image is passed over, which keeps the
        // copies below within the buffer.
        if (uint64_t(offset) + 4 > pe.image.size()) continue;
        uint32_t word;
        // Copied by bytes, since a relocated word need not be aligned.
        std::memcpy(&word, pe.image.data() + offset, 4);
        word += delta;
        std::memcpy(pe.image.data() + offset, &word, 4);
    }
    // Changed only after the loop, whose offsets count from the old base. Everything else that
    // holds a guest address moves by the same difference, except an entry point of 0, which means
    // none and must stay 0 for start_game's test.
    pe.image_base = base;
    if (pe.entry_point != 0) pe.entry_point += delta;
    for (uint32_t& r : pe.relocations) r += delta;
    for (PeImport& i : pe.imports) i.slot += delta;
    for (PeExport& e : pe.exports) e.address += delta;
}

std::vector<LoadedModule> load_modules(const GameDescription& description, const std::string& folder) {
    std::vector<LoadedModule> modules;
    std::vector<uint8_t> bytes;  // one buffer for all the files: the parsed image keeps what it needs
    for (const GameModule& entry : description.modules) {
        auto path = find_game_file(folder, entry.file);
        // The run has to end here, as the next step uses the path.
        if (!path) fail(entry.file + " is missing from " + folder);
        read_game_file(*path, bytes);
        // Tested before the base is narrowed to 32 bits for rebase_image, where a larger one would
        // lose its upper bits.
        if (entry.base > 0xFFFFFFFFu) fail("a game file doesn't fit in the game's memory at its base");
        const uint64_t room = module_room(description, entry.base);
        auto pe = parse_pe(bytes, room);
        // Parsing can fail for lack of room as well as for a bad file; the image's size tells the
        // two apart, so that the message names the right cause.
        if (!pe && pe_image_size(bytes) > room) fail("a game file doesn't fit in the game's memory at its base");
        if (!pe) fail("a game file isn't a 32-bit Windows program");
        rebase_image(*pe, static_cast<uint32_t>(entry.base));
        modules.push_back(LoadedModule{module_name(entry.file), std::move(*pe)});
    }
    return modules;
}

// Takes the leading words off steps and leaves the rest for the script's runner. The modules must
// be rebased already, because the watched addresses come from their exports, and ctx.host must
// exist for the frame clock.
void take_script_setup(CpuContext& ctx, std::deque<std::string>& steps, const std::vector<LoadedModule>& modules) {
    // The leading steps in their order; the first word that is not the next of them ends them, and a leading step
    // left among the rest ends the run when the runner comes to it.
    std::optional<LeadingStep> last;
    while (!steps.empty() && next_leading_step(steps.front(), last)) {
        const std::string word = std::move(steps.front());
        steps.pop_front();
        last = leading_step(word);
        // The text after the first colon. Without a colon, find gives npos and adding 1 wraps to
        // 0, so the argument is the whole word.
        const std::string argument = word.substr(word.find(':') + 1);
        switch (*last) {
        case LeadingStep::errors:
            ctx.trace_calls = true;
            // Call tracing is on whatever the argument is; text that isn't a hexadecimal address
            // just leaves error_function as it was.
            if (auto address = parse_hex32(argument)) ctx.error_function = *address;
            break;
        case LeadingStep::watch:
            for (const LoadedModule& module : modules) {
                if (module.name != lower(argument)) continue;
                for (const PeExport& e : module.pe.exports) ctx.watched.emplace(e.address, e.name.value_or(""));
            }
            break;
        case LeadingStep::clock:
            // Frame time is switched on before the game's first instruction, whose start-up reads the clock.
            if (argument == "frames") use_frame_time(*ctx.host);
            else print_line("unknown script step: " + word);
            break;
        }
    }
}

std::string load_summary(size_t modules, size_t functions, size_t imports) {
    return count_text(modules, "module") + " loaded, " + count_text(functions, "function") + ", " +
           count_text(imports, "import") + " for the runtime";
}

// Copies every image before binding any import, since a slot written earlier would be overwritten
// when its own image was copied.
void place_and_bind(CpuContext& ctx, const std::vector<LoadedModule>& modules) {
    for (const LoadedModule& module : modules)
        copy_to_guest(ctx, module.pe.image_base, module.pe.image.data(), static_cast<uint32_t>(module.pe.image.size()));

    // Host services by full import name, so that modules importing the same function share one
    // entry and one address.
    std::unordered_map<std::string, uint32_t> cache;
    for (const LoadedModule& module : modules) {
        for (const PeImport& imp : module.pe.imports) {
            std::string shown = imp.name ? imp.dll + "!" + *imp.name : imp.dll + "!#" + std::to_string(imp.ordinal);
            std::optional<uint32_t> value;
            // The game's own modules come first: an export of a loaded module wins over a host
            // service. If the module of that name lacks the export, value stays empty and the
            // import goes to the host.
            for (const LoadedModule& other : modules) {
                if (other.name != imp.dll) continue;
                for (const PeExport& e : other.pe.exports) {
                    if (imp.name ? e.name == imp.name : e.ordinal == imp.ordinal) {
                        value = e.address;
                        break;
                    }
                }
                break;
            }
            if (!value) {
                auto cached = cache.find(shown);
                if (cached != cache.end()) {
                    value = cached->second;
                } else {
                    std::string name = imp.name ? *imp.name : "#" + std::to_string(imp.ordinal);
                    // An import that no service handles is entered as well, so it still gets an
                    // address; load_game later finds it by its empty handler.
                    value = add_host_service(ctx, shown, resolve_host_import(imp.dll, name));
                    cache.emplace(shown, *value);
                }
            }
            // A slot outside the module's own image (a malformed import table) is not written.
            if (slot_inside(module, imp.slot)) write32(ctx, imp.slot, *value);
        }
    }
}

GameRun load_game(const GameDescription& description, const std::string& folder, const std::vector<bool>& add_ons,
                  const std::vector<uint64_t>& option_values, const std::string& command_line) {
    std::vector<LoadedModule> modules = load_modules(description, folder);

    GameRun run;
    run.memory = std::make_unique<GuestMemory>();
    run.ctx = std::make_unique<CpuContext>();
    CpuContext& ctx = *run.ctx;
    ctx.mem = run.memory->base();
    install_guest_functions(ctx, description.functions);
    ctx.host = std::make_unique<HostState>(folder);
    HostState& host = *ctx.host;
    ScriptState& script = host.group<ScriptState>();
    script_load(script);
    start_script_watchdog(host);
    configure_import_trace(ctx, std::getenv("RECOMP_TRACE"));

    take_script_setup(ctx, script.steps, modules);
    start_functions_run_record(ctx);
    place_and_bind(ctx, modules);

    // Written after the images are in place, or copying them could overwrite the flags. Add-ons
    // beyond the end of the choices count as not chosen.
    for (size_t i = 0; i < description.add_ons.size() && i < add_ons.size(); ++i)
        if (add_ons[i]) write32(ctx, description.add_ons[i].guest_address, 1);

    // The start of the Windows thread information block, which 32-bit code reaches through fs: an
    // exception chain that is empty (-1 ends it), the stack's top and limit, and the block's own
    // address at 0x18.
    write32(ctx, kThreadBlock + 0x00, 0xFFFFFFFFu);
    write32(ctx, kThreadBlock + 0x04, kStackTop);
    write32(ctx, kThreadBlock + 0x08, kStackLimit);
    write32(ctx, kThreadBlock + 0x18, kThreadBlock);

    // Counted after binding, which is what fills host_imports.
    print_line(load_summary(modules.size(), description.functions.size(), ctx.host_imports.size()));

    if (std::getenv("RECOMP_IMPORTS")) {
        std::vector<std::string> unserved;
        for (const HostImport& imp : ctx.host_imports)
            if (!imp.handler) unserved.push_back(imp.name);
        write_imports_list(host, unserved);
    }

    host.title = description.title;
    host.command_line = command_line;
    host.icon = description.icon;
    host.music = description.music;
    host.disc_label = description.disc_label;

    registry_load(ctx, description.registry_defaults);

    host.settings.clear();
    for (size_t i = 0; i < description.settings.size(); ++i) {
        // Values go with settings by position; a setting that the caller gave no value takes its
        // default choice.
        uint64_t value = i < option_values.size() ? option_values[i] : description.settings[i].default_choice;
        host.settings.emplace_back(description.settings[i].key, value);
    }

    host.modules.clear();
    for (size_t i = 0; i < modules.size(); ++i) {
        const LoadedModule& m = modules[i];
        host.modules.push_back(RunningModule{m.name, m.pe.exports, m.pe.image_base, m.pe.entry_point, i == 0});
    }
    // Goes by index and reads the size anew each time, so modules that a hook appends get their
    // hooks too.
    for (size_t i = 0; i < host.modules.size(); ++i) {
        RunningModule module = host.modules[i];  // a hook may change the list
        run_module_loaded_hooks(ctx, module);
    }
    begin_script_at_game_start(ctx);
    return run;
}

void start_game(CpuContext& ctx, const GameDescription& description) {
    HostState& host = *ctx.host;
    for (const std::string& file : description.start_dlls) {
        std::string name = module_name(file);
        for (RunningModule& module : host.modules) {
            if (module.name != name) continue;
            // An entry point that has already run is not run a second time, so a name listed twice
            // does no harm.
            if (module.entry_called) break;
            // Set before the call, so the mark already stands while the DLL's own code runs.
            module.entry_called = true;
            // Taken out of the list first, because guest code may change the list and leave module
            // dangling; for the same reason the loop ends right after the call.
            uint32_t entry = module.entry_point, base = module.base;
            if (entry != 0) {
                // DllMain's arguments, pushed from the last to the first: reserved 0, reason 1
                // (process attach) and the module's base. The final 0 stands where the return
                // address belongs.
                push32(ctx, 0);
                push32(ctx, 1);
                push32(ctx, base);
                push32(ctx, 0);
                call_indirect(ctx, entry);
            }
            break;
        }
    }
    uint32_t game_entry = host.modules.empty() ? 0 : host.modules.front().entry_point;
    // The executable's entry point gets no arguments, only the 0 in the place of a return address.
    push32(ctx, 0);
    call_indirect(ctx, game_entry);
    print_line("the game's entry point returned");
}

void run_game(const GameDescription& description, const std::string& folder, const std::vector<bool>& add_ons,
              const std::vector<uint64_t>& option_values, const std::string& command_line) {
    GameRun run = load_game(description, folder, add_ons, option_values, command_line);
    start_game(*run.ctx, description);
    // Threads of the services (timers, sound) may still read guest memory until the process ends, so the
    // mapping stays; the run's tables go.
    run.memory->leak();
    run.ctx.reset();
}

}  // namespace recomp
