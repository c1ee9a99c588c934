// Modules, command line, environment, start-up information, the end of the process and debug strings.
#include "host/kernel32/process.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "cpu/kit.h"
#include "host/kernel32/files.h"
#include "host/kernel32/folder_mutex.h"
#include "host/kernel32/paths.h"
#include "host/kernel32/text_case.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "host/mod/service_registry.h"
#include "host/video/message_box.h"
#include "sys/regular_file.h"

namespace recomp {

std::optional<size_t> find_loaded_module(const HostState& host, std::string_view name) {
    size_t slash = name.find_last_of("\\/");
    std::string file = ascii_lower(slash == std::string_view::npos ? name : name.substr(slash + 1));
    if (file.find('.') == std::string::npos) file += ".dll";
    for (size_t i = 0; i < host.modules.size(); ++i)
        if (host.modules[i].name == file) return i;
    return std::nullopt;
}

void build_command_line(CpuContext& ctx) {
    HostState& host = *ctx.host;
    if (host.command_line_a != 0) return;
    const char* from_env = std::getenv("RECOMP_COMMAND");
    std::string text = from_env ? std::string(from_env) : host.command_line;
    std::string bytes = utf8_to_latin1(text);
    host.command_line_a = guest_alloc(ctx, static_cast<uint32_t>(bytes.size() + 1));
    write_guest_cstr(ctx, host.command_line_a, text);
    size_t units = utf8_decode(text).size();
    host.command_line_w = guest_alloc(ctx, static_cast<uint32_t>(2 * (units + 1)));
    write_guest_wstr(ctx, host.command_line_w, text);
    host.environment_a = guest_alloc(ctx, 4);
    write32(ctx, host.environment_a, 0);
    host.environment_w = host.environment_a;
}

namespace {
std::function<void()>& process_end_report() {
    static std::function<void()> report;
    return report;
}
}  // namespace

void set_process_end_report(std::function<void()> report) { process_end_report() = std::move(report); }

namespace {
std::atomic<bool> process_ending{false};
thread_local bool ending_here = false;

// The process ends once: the first thread that comes to its end goes on; another one that comes while the first
// writes its line waits there for the exit. The thread already ending may end again (from the end report).
void claim_the_end() {
    if (!process_ending.exchange(true)) {
        ending_here = true;
        return;
    }
    if (ending_here) return;
    for (;;) ::pause();
}

// Ends the process by the signal's default action, which ends the whole process from any thread.
[[noreturn]] void end_by_the_signal(int signal) {
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, signal);
    pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
    // The signal's default action ends the whole process; should it not (a signal the system lets pass), the
    // status a shell gives for it.
    raise(signal);
    std::_Exit(128 + signal);
}

// The line and standard output's buffer, unless another thread stays inside the stream (with its lock) for a
// second: one that writes a line of its own leaves it within microseconds, one held in a write that does not come
// back never does.
void write_out_unless_held(std::string_view line) {
    for (int tries = 0; ftrylockfile(stdout) != 0; ++tries) {
        if (tries == 1000) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!line.empty()) fwrite_unlocked(line.data(), 1, line.size(), stdout);
    fflush_unlocked(stdout);
    funlockfile(stdout);
}
}  // namespace

void end_process(std::string_view line, uint32_t code) {
    claim_the_end();
    // An empty view may have no data at all, and fwrite is never handed a null buffer.
    if (!line.empty()) std::fwrite(line.data(), 1, line.size(), stdout);
    std::cout.flush();
    if (process_end_report()) process_end_report()();
    std::fflush(nullptr);
    std::_Exit(static_cast<int>(code));
}

void end_process_by_signal(int signal) {
    claim_the_end();
    std::cout.flush();
    if (process_end_report()) process_end_report()();
    std::fflush(nullptr);
    end_by_the_signal(signal);
}

void end_process_elsewhere(std::string_view line, uint32_t code) {
    claim_the_end();
    // Standard output alone: the game thread may be held inside another stream, with its lock.
    write_out_unless_held(line);
    std::_Exit(static_cast<int>(code));
}

void end_process_by_signal_elsewhere(int signal) {
    // A thread that claimed the end before this one and has not ended the process is the stuck game's.
    process_ending.store(true);
    write_out_unless_held({});
    end_by_the_signal(signal);
}

std::string exit_code_text(uint32_t code) { return std::to_string(static_cast<int32_t>(code)); }

GameEnd game_end(std::string_view title, uint32_t code, uint64_t frames_run, std::string_view failed_open,
                 std::string_view failed_open_host, std::string_view not_a_folder, std::string_view what_it_is,
                 std::string_view link, std::string_view what_link, std::string_view already_running) {
    if (frames_run > 0) return GameEnd{code, {}};
    GameEnd end;
    // The status is the code's low byte: a code whose low byte is 0 would still read as success.
    end.status = (code & 0xFF) != 0 ? code : 1;
    end.report = std::string(title.empty() ? "The game" : title) + " ended while starting, before its first frame.";
    if (!already_running.empty()) {
        end.report += "\nIt found that " + std::string(already_running) + ".";
    } else if (failed_open.empty()) {
        end.report += " It had not failed to open any file.";
    } else {
        end.report += "\nThe last file it could not open: " + std::string(failed_open);
        if (!failed_open_host.empty()) end.report += " (" + std::string(failed_open_host) + ")";
        if (!not_a_folder.empty())
            end.report += ", since " + std::string(not_a_folder) + " is not a folder";
        else if (!what_it_is.empty())
            end.report += ", since it is " + std::string(what_it_is) + ", not a file";
        else if (!link.empty())
            end.report += ", since " + std::string(link == failed_open ? "it" : link) + " is " + std::string(what_link);
    }
    return end;
}

namespace {

// What the host path names where that is there but is no regular file ("a named pipe"), else nothing: the game's
// open of such a name was refused as that of a file that cannot be opened.
std::string other_kind_at(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    return kind_name(st.st_mode);
}

// The game's own end (ExitProcess, TerminateProcess): its line, then what a game that gave up while starting
// tells the player, on standard error and in a message box.
[[noreturn]] void end_game(CpuContext& ctx, const std::string& line, uint32_t code) {
    claim_the_end();
    HostState& host = *ctx.host;
    const std::string& failed = last_failed_open(ctx);
    const std::string failed_host = failed.empty() ? "" : guest_path_to_host(ctx, failed);
    const std::string not_a_folder = failed.empty() ? "" : file_in_place_of_folder(ctx, failed);
    // A link the open refused (one to nothing, or one out of the game folder) is said where the name, its links
    // followed, is no file that is there but no regular file: a link to /dev/zero is a device, not a file.
    const RefusedLink link = failed.empty() ? RefusedLink{} : refused_link(ctx, failed);
    const GameEnd end = game_end(host.title, code, host.loop_turns, failed, failed_host, not_a_folder,
                                 other_kind_at(failed_host), link.name, link.what,
                                 host.group<FolderMutexes>().held_elsewhere);
    if (end.report.empty()) end_process(line, code);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    // The game has ended, though its box stays until the player closes it: a copy started beside the box runs.
    give_up_folder_mutexes();
    show_message_box(host.title, end.report);
    end_process({}, end.status);
}

constexpr char kExecutableName[] = "sporewake.exe";

void get_module_handle_a(CpuContext& ctx) {
    const HostState& host = *ctx.host;
    uint32_t name = arg(ctx, 0), base = 0;
    if (name == 0) {
        base = host.modules.empty() ? 0 : host.modules.front().base;
    } else if (auto i = find_loaded_module(host, read_guest_bytes(ctx, name))) {
        base = host.modules[*i].base;
    }
    return_stdcall(ctx, 1, base);
}

void load_library_a(CpuContext& ctx) {
    HostState& host = *ctx.host;
    auto i = find_loaded_module(host, read_guest_bytes(ctx, arg(ctx, 0)));
    if (!i) {
        return_stdcall(ctx, 1, 0);
        return;
    }
    uint32_t base = host.modules[*i].base, entry = host.modules[*i].entry_point;
    if (!host.modules[*i].entry_called) {
        host.modules[*i].entry_called = true;
        if (entry != 0) {
            KeptRegisters kept(ctx);
            call_guest_stdcall(ctx, entry, {base, 1, 0});
        }
    }
    return_stdcall(ctx, 1, base);
}

void get_proc_address(CpuContext& ctx) {
    const HostState& host = *ctx.host;
    uint32_t module = arg(ctx, 0), which = arg(ctx, 1), address = 0;
    for (const RunningModule& m : host.modules) {
        if (m.base != module) continue;
        std::string name = which > 0xFFFF ? read_guest_bytes(ctx, which) : std::string();
        for (const PeExport& e : m.exports) {
            bool match = which > 0xFFFF ? e.name && *e.name == name : e.ordinal == which;
            if (match) {
                address = e.address;
                break;
            }
        }
        break;
    }
    return_stdcall(ctx, 2, address);
}

// The path is cut to the buffer (with its 0) when the buffer is too small, as Windows does.
void get_module_file_name_a(CpuContext& ctx) {
    const HostState& host = *ctx.host;
    uint32_t module = arg(ctx, 0), buffer = arg(ctx, 1), size = arg(ctx, 2);
    std::string name = kExecutableName;
    for (const RunningModule& m : host.modules)
        if (m.base == module && module != 0) {
            name = m.name;
            break;
        }
    std::string path = "C:\\GAME\\" + name;
    uint32_t length = static_cast<uint32_t>(path.size()), result = length;
    if (length < size) {
        copy_to_guest(ctx, buffer, path.c_str(), length + 1);
    } else if (size != 0) {
        copy_to_guest(ctx, buffer, path.data(), size - 1);
        if (uint64_t(buffer) + size - 1 < (uint64_t(1) << 32)) write8(ctx, buffer + size - 1, 0);
        ctx.host->last_error = ERROR_INSUFFICIENT_BUFFER;
        result = size;
    } else {
        result = 0;
    }
    return_stdcall(ctx, 3, result);
}

void get_command_line_a(CpuContext& ctx) {
    build_command_line(ctx);
    return_stdcall(ctx, 0, ctx.host->command_line_a);
}
void get_command_line_w(CpuContext& ctx) {
    build_command_line(ctx);
    return_stdcall(ctx, 0, ctx.host->command_line_w);
}
void get_environment_strings(CpuContext& ctx) {
    build_command_line(ctx);
    return_stdcall(ctx, 0, ctx.host->environment_a);
}
void get_environment_strings_w(CpuContext& ctx) {
    build_command_line(ctx);
    return_stdcall(ctx, 0, ctx.host->environment_w);
}

void get_startup_info_a(CpuContext& ctx) {
    uint32_t info = arg(ctx, 0);
    write32(ctx, info, 68);
    fill_guest(ctx, info + 4, 0, 64);
    return_stdcall(ctx, 1, 0);
}

void exit_process(CpuContext& ctx) {
    uint32_t code = arg(ctx, 0);
    end_game(ctx, "the game exited with code " + exit_code_text(code) + "\n", code);
}

void terminate_process(CpuContext& ctx) {
    uint32_t code = arg(ctx, 1);
    end_game(ctx, "the game ended itself with code " + exit_code_text(code) + "\n", code);
}

void output_debug_string_a(CpuContext& ctx) {
    if (ctx.trace_imports) {
        std::string text = read_guest_cstr(ctx, arg(ctx, 0));
        size_t end = text.find_last_not_of(" \t\r\n\v\f");
        text.erase(end == std::string::npos ? 0 : end + 1);
        std::string line = "  debug: " + text + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return_stdcall(ctx, 1, 0);
}

HOST_SERVICE("kernel32.dll", "GetModuleHandleA", get_module_handle_a);
HOST_SERVICE("kernel32.dll", "LoadLibraryA", load_library_a);
HOST_SERVICE("kernel32.dll", "GetProcAddress", get_proc_address);
HOST_SERVICE("kernel32.dll", "GetModuleFileNameA", get_module_file_name_a);
HOST_SERVICE("kernel32.dll", "GetCommandLineA", get_command_line_a);
HOST_SERVICE("kernel32.dll", "GetCommandLineW", get_command_line_w);
HOST_SERVICE("kernel32.dll", "GetEnvironmentStrings", get_environment_strings);
HOST_SERVICE("kernel32.dll", "GetEnvironmentStringsW", get_environment_strings_w);
HOST_SERVICE("kernel32.dll", "GetStartupInfoA", get_startup_info_a);
HOST_SERVICE("kernel32.dll", "ExitProcess", exit_process);
HOST_SERVICE("kernel32.dll", "TerminateProcess", terminate_process);
HOST_SERVICE("kernel32.dll", "OutputDebugStringA", output_debug_string_a);

}  // namespace
}  // namespace recomp
