/*
 * Turns the per-address call counts held in the CPU context into a text record of which functions
 * ran. The counts can be cleared in mid-run, so the addresses seen so far are first moved into
 * sets in FunctionsRunRecord, and the text treats an address as run when it is in either the set
 * or the live map. This holds only while keep_functions_run is called before each clearing. The
 * folder in the record doubles as the switch: empty means that nothing is kept.
 */
#include "host/script/functions_run.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "cpu/registration.h"
#include "host/kernel32/process.h"
#include "host/mod/host_state.h"
#include "sys/regular_file.h"

namespace recomp {
namespace {

// Only the addresses survive, not how often each was called; keeping the same address twice
// changes nothing.
void keep(std::unordered_set<uint32_t>& kept, const std::unordered_map<uint32_t, uint64_t>& counts) {
    for (const auto& [address, count] : counts) kept.insert(address);
}

// Presence in the map is what matters, the count's value is not looked at.
bool counted(const std::unordered_set<uint32_t>& kept, const std::unordered_map<uint32_t, uint64_t>& counts,
             uint32_t address) {
    return kept.contains(address) || counts.contains(address);
}

// Subtracting the load base makes the offset the same wherever the program is loaded: code at
// 0x555500012340 in an image based at 0x555500000000 gives 0x12340. 0 stands for code that no
// loaded image is found for.
uintptr_t code_offset(GuestFn fn) {
    Dl_info info{};
    const void* code = reinterpret_cast<const void*>(fn);
    if (::dladdr(code, &info) && info.dli_fbase)
        return reinterpret_cast<uintptr_t>(code) - reinterpret_cast<uintptr_t>(info.dli_fbase);
    return 0;
}

}  // namespace

void start_functions_run_record(CpuContext& ctx) {
    const char* folder = std::getenv("RECOMP_COVERAGE");
    if (!folder || !*folder) return;
    ctx.host_state().group<FunctionsRunRecord>().folder = folder;
    ctx.trace_calls = true;
    // The report holds ctx by reference, so the context must live until the process ends.
    set_process_end_report([&ctx] { write_functions_run_record(ctx); });
}

bool keeps_functions_run_record(CpuContext& ctx) {
    HostState& host = ctx.host_state();
    return host.has_group<FunctionsRunRecord>() && !host.group<FunctionsRunRecord>().folder.empty();
}

// Adds to the sets kept earlier, so several clearings in one run lose no address.
void keep_functions_run(CpuContext& ctx) {
    if (!keeps_functions_run_record(ctx)) return;
    FunctionsRunRecord& record = ctx.host_state().group<FunctionsRunRecord>();
    keep(record.entered, ctx.function_call_counts);
    keep(record.performed_in_place, ctx.in_place_counts);
    keep(record.replacement_entered, ctx.replacement_call_counts);
}

std::string functions_run_text(CpuContext& ctx) {
    const FunctionsRunRecord& record = ctx.host_state().group<FunctionsRunRecord>();
    std::error_code ec;
    std::string text = "program " + std::filesystem::read_symlink("/proc/self/exe", ec).string() + "\n";
    auto line = [&](const GuestFunctionEntry& f, const char* kind, bool ran, bool in_place) {
        // The fixed part takes at most 42 characters; the name, of any length, is appended outside
        // the buffer.
        char head[96];
        std::snprintf(head, sizeof head, "%08x %s %d %d %llx ", f.address, kind, ran ? 1 : 0, in_place ? 1 : 0,
                      static_cast<unsigned long long>(code_offset(f.fn)));
        text += head;
        text += f.name;
        text += '\n';
    };
    auto in_place = [&](uint32_t address) {
        return counted(record.performed_in_place, ctx.in_place_counts, address);
    };
    for (const GuestFunctionEntry& f : registered_guest_functions()) {
        if (f.replacement)
            line(f, "replacement", counted(record.replacement_entered, ctx.replacement_call_counts, f.address), false);
        else
            line(f, "function", counted(record.entered, ctx.function_call_counts, f.address), in_place(f.address));
    }
    // A replaced address thus has two lines, told apart by their counts: the replacement's from
    // replacement_call_counts, this one from function_call_counts.
    for (const GuestFunctionEntry& f : replaced_guest_functions())
        line(f, "replaced", counted(record.entered, ctx.function_call_counts, f.address), in_place(f.address));
    // The last line: a record without it was cut short, even where the cut fell at the end of a line.
    text += kFunctionsRunEnd;
    text += '\n';
    return text;
}

std::string write_functions_run_record(CpuContext& ctx) {
    const std::string text = functions_run_text(ctx);
    const std::string stem =
        ctx.host_state().group<FunctionsRunRecord>().folder + "/functions-" + std::to_string(::getpid());
    // A record never replaces another: a process id that comes round again in one folder takes the next free name.
    for (unsigned n = 1;; ++n) {
        const std::string path = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".txt";
        // O_EXCL makes the test for a free name and the creation one step, so two processes cannot
        // take the same file.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        // Any other error would likely meet the next name too, so the search ends here.
        if (fd < 0) {
            std::fprintf(stderr, "the record of the functions run cannot be made as %s: %s\n", path.c_str(),
                         std::strerror(errno));
            return "";
        }
        size_t written = 0;
        while (written < text.size()) {
            const ssize_t n_written = write_regular(fd, text.data() + written, text.size() - written);
            if (n_written < 0 && errno == EINTR) continue;
            // Zero bytes written counts as a failure, or the loop could go round forever.
            if (n_written <= 0) {
                std::fprintf(stderr, "the record of the functions run %s is cut short: %s\n", path.c_str(),
                             n_written < 0 ? std::strerror(errno) : "nothing written");
                break;
            }
            written += static_cast<size_t>(n_written);
        }
        // The close writes what the file system deferred, as the disk allows.
        if (as_file_call([fd] { return ::close(fd); }) != 0 && written == text.size())
            std::fprintf(stderr, "the record of the functions run %s is cut short: %s\n", path.c_str(),
                         std::strerror(errno));
        // The path is answered for a record cut short as well; only the missing last line tells
        // them apart.
        return path;
    }
}

}  // namespace recomp
