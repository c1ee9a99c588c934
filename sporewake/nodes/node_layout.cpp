// The pieces every node object shares: the FrameworkObject and NodeInterfaceD bodies and deleting destructors,
// and the list operation that deletes a node through its FrameworkObject virtual base.
#include "cpu/registration.h"
#include "sporewake/framework/framework_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kFrameworkObjectVtable = 0x4b1d54, kNodeInterfaceDVtable = 0x4b1edc;

void store_vtable(CpuContext& ctx, uint32_t vtable) {
    write32(ctx, ctx.ecx, vtable);
    return_stdcall(ctx, 0, ctx.ecx);
}

// push ebp; mov ebp,esp; push ecx: `this` at [ebp-4]; the vtable; operator delete with bit 0; `this`.
void store_vtable_and_delete(CpuContext& ctx, uint32_t vtable, uint32_t here) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    open_plain_frame(ctx, 4);
    write32(ctx, ctx.ebp - 4, self);
    write32(ctx, self, vtable);
    if (flags & 1) game_delete(ctx, self, here);
    close_plain_frame(ctx);
    return_stdcall(ctx, 1, self);
}

}  // namespace

GUEST_FUNCTION(0x489b10, objfw_part_base_init) { store_vtable(ctx, kFrameworkObjectVtable); }
GUEST_FUNCTION(0x489b30, framework_object_delete) { store_vtable_and_delete(ctx, kFrameworkObjectVtable, here); }
GUEST_FUNCTION(0x48a280, node_interface_d_init) { store_vtable(ctx, kNodeInterfaceDVtable); }
GUEST_FUNCTION(0x48a2a0, node_interface_d_delete) { store_vtable_and_delete(ctx, kNodeInterfaceDVtable, here); }

// (node or 0): the node deleted through slot 0 of its FrameworkObject with 1; the list is not used.
GUEST_FUNCTION(0x48a9c0, node_list_delete_payload) {
    uint32_t node = arg(ctx, 0);
    if (node != 0) {
        uint32_t framework_object = virtual_object_base(ctx, node);
        call_virtual(ctx, framework_object, 0, here, {1});
    }
    return_stdcall_void(ctx, 1);
}

}  // namespace sporewake
