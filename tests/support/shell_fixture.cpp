/*
 * The malloc and free doubles record their calls in one process-wide log, which the fixture's
 * constructor resets before it binds them, so a test starts with a fresh record. The malloc double
 * only moves a counter on and hands out the address it held. Reports are read back from text: the
 * traced run's standard output is captured, and its report lines are split into words.
 */
#include "support/shell_fixture.h"

#include <sstream>

#include "host/mod/service_registry.h"

namespace recomp::test {

HeapDoubles& heap_doubles() {
    static HeapDoubles doubles;
    return doubles;
}

namespace {

void malloc_double(CpuContext& ctx) {
    HeapDoubles& h = heap_doubles();
    uint32_t size = arg(ctx, 0);
    h.allocated.push_back(size);
    uint32_t block = 0;
    if (!h.fail) {
        block = h.next_block;
        // The step is always larger than the size, so even empty blocks get addresses of their
        // own: size 0 moves on by 0x10, size 0x10 by 0x20.
        h.next_block += (size + 0x10) & ~0xFu;
    }
    return_cdecl(ctx, block);
}

void free_double(CpuContext& ctx) {
    heap_doubles().freed.push_back(arg(ctx, 0));
    return_cdecl_void(ctx);
}

}  // namespace

ShellTest::ShellTest() {
    heap_doubles() = {};
    put_shell_data();
    bind_crt_import(0x5256d0, "msvcrt.dll", "_ftol");
    bind_crt_import(0x525618, "msvcrt.dll", "_CIfmod");
    bind_import(0x5256c8, malloc_double);
    bind_import(0x52563c, free_double);
}

std::vector<Report> ShellTest::reports_of(const std::function<void()>& f) {
    ctx.error_function = 0x453e00;
    ctx.trace_calls = true;
    ::testing::internal::CaptureStdout();
    f();
    std::string out = ::testing::internal::GetCapturedStdout();
    ctx.trace_calls = false;
    ctx.error_function.reset();

    std::vector<Report> reports;
    std::istringstream lines(out);
    const std::string prefix = "game error from ";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0) continue;
        size_t colon = line.find(": ", prefix.size());
        Report r{static_cast<uint32_t>(std::stoul(line.substr(prefix.size(), colon - prefix.size()), nullptr, 16)),
                 {}};
        std::string rest = line.substr(colon + 2);
        for (size_t start = 0;;) {
            size_t bar = rest.find(" | ", start);
            // At the last word bar is npos, and the oversized count makes substr stop at the end
            // of the text.
            r.words.push_back(rest.substr(start, bar - start));
            if (bar == std::string::npos) break;
            start = bar + 3;
        }
        reports.push_back(r);
    }
    return reports;
}

void ShellTest::bind_service(uint32_t slot, const char* dll, const char* name) {
    GuestFn fn = resolve_host_import(dll, name);
    if (fn == nullptr) ADD_FAILURE() << "no service " << dll << "!" << name;
    put32(slot, add_service(std::string(dll) + "!" + name, fn));
}

}  // namespace recomp::test
