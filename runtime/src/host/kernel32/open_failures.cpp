// The open services are watched rather than changed: each watcher runs the file layer's own service and notes
// the name when no file came of it.
#include "host/kernel32/open_failures.h"

#include "cpu/kit.h"
#include "host/kernel32/files.h"
#include "host/mod/guest_string.h"
#include "host/mod/service_registry.h"

namespace recomp {
namespace {

struct OpenFailures {
    std::string last;
};

using NameReader = std::string (*)(const CpuContext&, uint32_t);

// Runs the service, whose first argument is the path; notes the path when the service answered no file.
void run_noting(CpuContext& ctx, GuestFn service, NameReader read_name) {
    const uint32_t name = arg(ctx, 0);
    service(ctx);
    if (ctx.eax == kInvalidHandle) ctx.host->group<OpenFailures>().last = read_name(ctx, name);
}

void create_file_a(CpuContext& ctx) {
    static const GuestFn service = watched_host_service("kernel32.dll", "CreateFileA");
    run_noting(ctx, service, read_guest_cstr);
}
void create_file_w(CpuContext& ctx) {
    static const GuestFn service = watched_host_service("kernel32.dll", "CreateFileW");
    run_noting(ctx, service, read_guest_wstr);
}
void open_file(CpuContext& ctx) {
    static const GuestFn service = watched_host_service("kernel32.dll", "OpenFile");
    run_noting(ctx, service, read_guest_cstr);
}

HOST_SERVICE_WATCH("kernel32.dll", "CreateFileA", create_file_a);
HOST_SERVICE_WATCH("kernel32.dll", "CreateFileW", create_file_w);
HOST_SERVICE_WATCH("kernel32.dll", "OpenFile", open_file);

}  // namespace

const std::string& last_failed_open(HostState& host) { return host.group<OpenFailures>().last; }

}  // namespace recomp
