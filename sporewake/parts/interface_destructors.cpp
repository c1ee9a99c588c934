// Destructors of the NodeInterfaceD family (one vtable word) and the deleting destructors of complete interface
// objects, entered at their FrameworkObject (+8).
#include "cpu/registration.h"
#include "sporewake/parts/parts_module.h"

namespace sporewake::parts {

using namespace recomp;

namespace {

constexpr uint32_t kInterfaceObject = 0x08;

// State 0, then -1 and NodeInterfaceD's body by the routine's own unwind action; the frame stays open.
void end_interface_d(CpuContext& ctx, uint32_t handler, uint32_t unwind, uint32_t here) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, handler, 4);
    write32(ctx, ctx.ebp - kKeptThis, self);
    set_eh_state(ctx, 0);
    set_eh_state(ctx, kNoState);
    call(ctx, unwind, here);
}

void interface_d_destruct(CpuContext& ctx, uint32_t handler, uint32_t unwind, uint32_t here) {
    end_interface_d(ctx, handler, unwind, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}

void interface_d_destroy(CpuContext& ctx, uint32_t handler, uint32_t unwind, uint32_t here) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    end_interface_d(ctx, handler, unwind, here);
    if (flags & 1) game_delete(ctx, self, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}

// (flags), this at the object's FrameworkObject: its vtable back, the object freed with bit 0; answers the
// object. The interfaces' empty destructors are folded into the frame.
void interface_destroy(CpuContext& ctx, uint32_t here) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    uint32_t object = self - kInterfaceObject;
    open_plain_frame(ctx, 4);
    write32(ctx, ctx.ebp - 4, self);
    write32(ctx, self, kFrameworkObjectVtable);
    if (flags & 1) game_delete(ctx, object, here);
    close_plain_frame(ctx);
    return_stdcall(ctx, 1, object);
}

}  // namespace

GUEST_FUNCTION(0x491e50, model_node_interface_d_destruct) { interface_d_destruct(ctx, 0x491e97, 0x491e8e, here); }
FRAMEWORK_UNWIND_SAVED(0x491e8e, model_node_interface_d_destruct_unwind_base, kKeptThis, 0, kNodeInterfaceDInit)
FRAMEWORK_HANDLER(0x491e97, model_node_interface_d_destruct_handler, 0x4bac88)

GUEST_FUNCTION(0x491110, animated_node_interface_d_destruct) {
    interface_d_destruct(ctx, 0x491157, 0x49114e, here);
}
FRAMEWORK_UNWIND_SAVED(0x49114e, animated_node_interface_d_destruct_unwind_base, kKeptThis, 0, kNodeInterfaceDInit)
FRAMEWORK_HANDLER(0x491157, animated_node_interface_d_destruct_handler, 0x4baa90)

GUEST_FUNCTION(0x493da0, node_interface_d_destruct) { interface_d_destruct(ctx, 0x493de7, 0x493dde, here); }
FRAMEWORK_UNWIND_SAVED(0x493dde, node_interface_d_destruct_unwind_base, kKeptThis, 0, kNodeInterfaceDInit)
FRAMEWORK_HANDLER(0x493de7, node_interface_d_destruct_handler, 0x4bb1e8)

GUEST_FUNCTION(0x493090, node_interface_d_destroy_1) { interface_d_destroy(ctx, 0x4930f5, 0x4930ce, here); }
FRAMEWORK_UNWIND_SAVED(0x4930ce, node_interface_d_destroy_1_unwind_base, kKeptThis, 0, kNodeInterfaceDInit)
FRAMEWORK_HANDLER(0x4930f5, node_interface_d_destroy_1_handler, 0x4baf90)

GUEST_FUNCTION(0x493270, node_interface_d_destroy_2) { interface_d_destroy(ctx, 0x4932d5, 0x4932ae, here); }
FRAMEWORK_UNWIND_SAVED(0x4932ae, node_interface_d_destroy_2_unwind_base, kKeptThis, 0, kNodeInterfaceDInit)
FRAMEWORK_HANDLER(0x4932d5, node_interface_d_destroy_2_handler, 0x4bb010)

GUEST_FUNCTION(0x492ee0, interface_destroy_a) { interface_destroy(ctx, here); }
GUEST_FUNCTION(0x493110, interface_destroy_b) { interface_destroy(ctx, here); }
GUEST_FUNCTION(0x4932f0, interface_destroy_c) { interface_destroy(ctx, here); }

}  // namespace sporewake::parts
