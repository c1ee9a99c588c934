#include "host/script/functions_run.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cpu/registration.h"
#include "host/kernel32/process.h"
#include "host/mod/host_state.h"

namespace recomp {

void start_functions_run_record(CpuContext& ctx) {
    const char* folder = std::getenv("RECOMP_COVERAGE");
    if (!folder || !*folder) return;
    ctx.host_state().group<FunctionsRunRecord>().folder = folder;
    ctx.trace_calls = true;
    set_process_end_report([&ctx] {
        const std::string path = ctx.host_state().group<FunctionsRunRecord>().folder + "/functions-" +
                                 std::to_string(::getpid()) + ".txt";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << functions_run_text(ctx);
    });
}

bool keeps_functions_run_record(CpuContext& ctx) {
    HostState& host = ctx.host_state();
    return host.has_group<FunctionsRunRecord>() && !host.group<FunctionsRunRecord>().folder.empty();
}

void keep_functions_run(CpuContext& ctx) {
    if (!keeps_functions_run_record(ctx)) return;
    auto& earlier = ctx.host_state().group<FunctionsRunRecord>().earlier;
    for (const auto& [address, count] : ctx.function_call_counts) earlier.insert(address);
}

std::string functions_run_text(CpuContext& ctx) {
    const auto& earlier = ctx.host_state().group<FunctionsRunRecord>().earlier;
    std::error_code ec;
    std::string text = "program " + std::filesystem::read_symlink("/proc/self/exe", ec).string() + "\n";
    for (const GuestFunctionEntry& f : registered_guest_functions()) {
        Dl_info info{};
        const void* code = reinterpret_cast<const void*>(f.fn);
        uintptr_t offset = 0;
        if (::dladdr(code, &info) && info.dli_fbase)
            offset = reinterpret_cast<uintptr_t>(code) - reinterpret_cast<uintptr_t>(info.dli_fbase);
        const bool ran = earlier.contains(f.address) || ctx.function_call_counts.contains(f.address);
        char head[64];
        std::snprintf(head, sizeof head, "%08x %d %llx ", f.address, ran ? 1 : 0,
                      static_cast<unsigned long long>(offset));
        text += head;
        text += f.name;
        text += '\n';
    }
    return text;
}

}  // namespace recomp
