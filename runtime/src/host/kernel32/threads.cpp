// Thread-local storage, events, mutexes and the interlocked counters, for a world of one guest thread.
#include "host/kernel32/threads.h"

#include <cstdio>

#include "cpu/kit.h"
#include "host/kernel32/folder_mutex.h"
#include "host/kernel32/paths.h"
#include "host/mod/guest_string.h"
#include "host/mod/host_state.h"
#include "host/mod/service_registry.h"
#include "host/registry/registry.h"

namespace recomp {
namespace {

std::vector<uint32_t>& tls(CpuContext& ctx) { return ctx.host->group<TlsSlots>().slots; }

void tls_alloc(CpuContext& ctx) {
    auto& slots = tls(ctx);
    slots.push_back(0);
    return_stdcall(ctx, 0, static_cast<uint32_t>(slots.size() - 1));
}

// An index never handed out answers 0 with ERROR_INVALID_PARAMETER, as on Windows.
void tls_get_value(CpuContext& ctx) {
    auto& slots = tls(ctx);
    uint32_t index = arg(ctx, 0), value = 0;
    if (index < slots.size()) {
        ctx.host->last_error = 0;
        value = slots[index];
    } else {
        ctx.host->last_error = ERROR_INVALID_PARAMETER;
    }
    return_stdcall(ctx, 1, value);
}

void tls_set_value(CpuContext& ctx) {
    auto& slots = tls(ctx);
    uint32_t index = arg(ctx, 0), ok = index < slots.size();
    if (ok)
        slots[index] = arg(ctx, 1);
    else
        ctx.host->last_error = ERROR_INVALID_PARAMETER;
    return_stdcall(ctx, 2, ok);
}

void create_event_a(CpuContext& ctx) { return_stdcall(ctx, 4, new_handle(*ctx.host)); }

// A mutex is a handle without state, and within a run a name made twice is made anew each time (last error 0).
// Across processes this departs from a mutex without state: a named mutex is held for the game folder
// (host/kernel32/folder_mutex.h), and where another process holds the name for this folder the handle is answered
// with ERROR_ALREADY_EXISTS, as on the game's own system, so that the game's check of a copy already running ends
// this one, and the program says so. With names kept nowhere, every copy ran on the one folder, each writing its
// files over the other's. The run that takes a name for the folder through its lock removes the temporary files
// that killed saves left there (host/registry/registry.h).
void create_mutex_a(CpuContext& ctx) {
    HostState& host = *ctx.host;
    host.last_error = 0;
    // Neither a null name nor an empty one names the mutex.
    const std::string name = arg(ctx, 2) != 0 ? read_guest_cstr(ctx, arg(ctx, 2)) : std::string();
    if (!name.empty()) {
        const FolderMutexTake take = take_folder_mutex(host.group<FolderMutexes>(), host.game_folder, name);
        if (take.held_elsewhere) {
            host.last_error = ERROR_ALREADY_EXISTS;
            const std::string who = take.holder != 0 ? "process " + std::to_string(take.holder) : "another process";
            std::string& said = host.group<FolderMutexes>().held_elsewhere;
            said = "the game already runs on this game folder (" + host.game_folder + "), in " + who;
            std::fprintf(stderr, "%s\n", said.c_str());
        } else if (take.held) {
            // The run holds the folder, so no other copy of the game saves its registry there: what the saves of
            // copies that were killed left is removed.
            remove_dead_saves_temporaries(host.game_folder);
        }
    }
    return_stdcall(ctx, 3, new_handle(host));
}

void interlocked_increment(CpuContext& ctx) {
    uint32_t address = arg(ctx, 0), v = read32(ctx, address) + 1;
    write32(ctx, address, v);
    return_stdcall(ctx, 1, v);
}

void interlocked_decrement(CpuContext& ctx) {
    uint32_t address = arg(ctx, 0), v = read32(ctx, address) - 1;
    write32(ctx, address, v);
    return_stdcall(ctx, 1, v);
}

HOST_SERVICE("kernel32.dll", "TlsAlloc", tls_alloc);
HOST_SERVICE("kernel32.dll", "TlsGetValue", tls_get_value);
HOST_SERVICE("kernel32.dll", "TlsSetValue", tls_set_value);
HOST_SERVICE("kernel32.dll", "CreateEventA", create_event_a);
HOST_SERVICE("kernel32.dll", "CreateMutexA", create_mutex_a);
HOST_SERVICE("kernel32.dll", "InterlockedIncrement", interlocked_increment);
HOST_SERVICE("kernel32.dll", "InterlockedDecrement", interlocked_decrement);

}  // namespace
}  // namespace recomp
