// For fuzz targets over the executable's translations: one guest per process with every translation installed,
// a host state whose game folder is the scratch folder, a guarded guest heap, services bound to the executable's
// import slots as the loader would bind them, and the C runtime's malloc and free behind their slots.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "cpu/registration.h"
#include "host/mod/guest_heap.h"
#include "host/mod/host_state.h"
#include "host/mod/service_registry.h"
#include "msvcrt/core/crt_exports.h"
#include "msvcrt/core/crt_guest.h"
#include "support.h"
#include "sys/guest_memory.h"

namespace recomp::fuzz {

struct ServiceSlot {
    uint32_t slot;
    const char* dll;
    const char* name;
};

// Puts the C runtime layer's function `name` at guest address `at` and that address in the import slot `slot`.
inline void bind_crt(CpuContext& ctx, uint32_t slot, uint32_t at, const char* name) {
    write32(ctx, slot, at);
    ctx.guest_functions.insert(at, crt::find_crt_function("msvcrt.dll", name));
}

// A double of display_value_by_index for a display of 2 bytes a pixel.
inline void display_value(CpuContext& ctx) { return_cdecl(ctx, arg(ctx, 0) == 2 ? 2 : 0); }

// Sets up ctx over memory (the caller keeps both for the process): translations, host state with the guarded
// heap, the services behind their slots, and malloc (slot 0x5256c8) and free (slot 0x52563c) of the C runtime
// layer.
inline void open_game_guest(CpuContext& ctx, GuestMemory& memory, std::initializer_list<ServiceSlot> services) {
    ctx.mem = memory.base();
    install_guest_functions(ctx, registered_guest_functions());
    ctx.host = std::make_unique<HostState>(scratch_folder().string());
    ctx.host->game_folder = scratch_folder().string();
    guest_heap_guard(ctx);
    // The C runtime's cells that live as long as the process (errno and its scratch words), made before any input.
    crt::errno_address(ctx);
    crt::scratch_address(ctx);
    for (const ServiceSlot& s : services)
        write32(ctx, s.slot, add_host_service(ctx, s.name, resolve_host_import(s.dll, s.name)));
    bind_crt(ctx, 0x5256c8, 0x7F800000, "malloc");
    bind_crt(ctx, 0x52563c, 0x7F800010, "free");
}

}  // namespace recomp::fuzz
