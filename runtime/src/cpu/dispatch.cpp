/*
 * Takes the calls that the inline call_indirect does not finish itself: targets without a
 * translation, calls made while watches are set, and host services. Registered ranges are searched
 * in the order they were entered. A service's number is its position in host_imports plus
 * kServiceBase, so appending keeps the numbers already handed out valid.
 */
#include "cpu/dispatch.h"

#include <cstdio>
#include <vector>

#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/trace.h"
#include "host/mod/quit_request.h"

namespace recomp {

void fail_no_code(uint32_t target) { fail("no recompiled code at " + hex8(target) + ": discovery missed it"); }

namespace {

struct UnplacedRange {
    uint32_t begin, end;
    UnplacedCodeHandler handler;
};

// The function-local static is built on first use, so registrations in other files can run before
// this file's own statics are initialized.
std::vector<UnplacedRange>& unplaced_ranges() {
    static std::vector<UnplacedRange> ranges;
    return ranges;
}

}  // namespace

UnplacedCodeRegistration::UnplacedCodeRegistration(uint32_t begin, uint32_t end, UnplacedCodeHandler handler) {
    unplaced_ranges().push_back({begin, end, handler});
}

void run_unplaced_code(CpuContext& ctx, uint32_t target) {
    for (const UnplacedRange& r : unplaced_ranges()) {
        // The end is exclusive, and a handler that answers false leaves the target to later ranges
        // that also hold it.
        if (target >= r.begin && target < r.end && r.handler(ctx, target)) return;
    }
    fail_no_code(target);
}

void call_watched(CpuContext& ctx, uint32_t target, GuestFn fn) {
    auto it = ctx.watched.find(target);
    if (it == ctx.watched.end()) {
        fn(ctx);
        return;
    }
    trace_watched_call(ctx, target, it->second, fn);
}

void call_service(CpuContext& ctx, uint32_t target) {
    // Target 0xF0000002 gives index 2; a target below kServiceBase would wrap to a huge index and
    // fail the range check.
    uint32_t index = target - kServiceBase;
    if (index >= ctx.host_imports.size()) {
        fail("service index out of range: the index is " + std::to_string(index) + " but the table holds " +
             std::to_string(ctx.host_imports.size()) + " services");
    }
    const HostImport& entry = ctx.host_imports[index];
    // The call's beginning and end are moves of the game's thread: a run whose thread stays inside one call (a
    // file or device that never answers) is stuck, and a quit signal ends it.
    note_game_move();
    if (ctx.trace_imports) trace_import(ctx, entry.name);
    GuestFn handler = ctx.host_imports[index].handler;
    if (!handler) fail("the runtime doesn't have " + ctx.host_imports[index].name + " yet");
    // The handler was copied out of the table, so a service that appends to host_imports cannot
    // invalidate this call.
    handler(ctx);
    note_game_move();
}

uint32_t add_host_service(CpuContext& ctx, std::string name, GuestFn handler) {
    ctx.host_imports.push_back(HostImport{std::move(name), handler});
    return kServiceBase + static_cast<uint32_t>(ctx.host_imports.size() - 1);
}

uint32_t bound_host_service(const CpuContext& ctx, std::string_view import) {
    for (size_t i = 0; i < ctx.host_imports.size(); ++i)
        if (ctx.host_imports[i].name == import) return kServiceBase + static_cast<uint32_t>(i);
    // 0 cannot be mistaken for a service, as their numbers start at kServiceBase.
    return 0;
}

}  // namespace recomp
