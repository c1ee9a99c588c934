/*
 * Builds COM vtables and objects in guest memory. A vtable is an array of 4-byte service numbers,
 * registered slot by slot, and it must exist before the objects that point to it; many objects can
 * share one.
 */
#include "host/mod/com.h"

#include "cpu/dispatch.h"
#include "cpu/format.h"
#include "cpu/memory.h"
#include "host/mod/guest_heap.h"

namespace recomp {

uint32_t make_com_vtable(CpuContext& ctx, std::string_view interface_name, uint32_t slot_count,
                         std::span<const ComMethod> methods) {
    uint32_t vtable = guest_alloc(ctx, 4 * slot_count);
    for (uint32_t k = 0; k < slot_count; ++k) {
        uint32_t offset = 4 * k;
        // Stays null for a slot no method covers; that slot still gets its own named service.
        GuestFn handler = nullptr;
        for (const ComMethod& m : methods) {
            if (m.offset == offset) {
                handler = m.handler;
                break;
            }
        }
        std::string name = std::string(interface_name) + " method " + hex0x(offset);
        write32(ctx, vtable + offset, add_host_service(ctx, std::move(name), handler));
    }
    return vtable;
}

uint32_t make_com_object(CpuContext& ctx, uint32_t vtable, uint32_t object_size) {
    uint32_t object = guest_alloc(ctx, object_size < 4 ? 4 : object_size);
    write32(ctx, object, vtable);
    return object;
}

}  // namespace recomp
