// The node interfaces every node object ends with: NodeInterfaceA's constructor, the teardowns that end an
// interface sub-object (and a scene node's first base), and the unwind actions of a first-base constructor whose
// body is not in the executable any more.
#include "cpu/registration.h"
#include "sporewake/parts/parts_module.h"

namespace sporewake::parts {

using namespace recomp;

namespace {

// node_interface_a_construct's frame: the construction flags and this.
constexpr uint32_t kFlags = 0x10, kThis = 0x14, kLocals = 0x08;
constexpr uint32_t kFrameworkObjectBuilt = 1;
// Stand-alone NodeInterfaceA: +4 its vbptr, +8 its FrameworkObject.
constexpr uint32_t kVbptr = 0x04, kOwnFrameworkObject = 0x08;

// The orphan actions' frame and the first base they serve: FrameworkObject +8, NodeInterfaceA +0xc, and a
// third virtual base at +0x14.
constexpr uint32_t kOrphanThis = 0x18;
constexpr uint32_t kOrphanInterface = 0x0c, kOrphanThird = 0x14;

// An interface's teardown: this kept in a small frame, then the FrameworkObject of its stand-alone layout (+8)
// given back its own vtable; answers this.
void interface_teardown(CpuContext& ctx) {
    uint32_t self = ctx.ecx;
    open_plain_frame(ctx, 4);
    write32(ctx, ctx.ebp - 4, self);
    write32(ctx, self + kOwnFrameworkObject, kFrameworkObjectVtable);
    close_plain_frame(ctx);
    return_stdcall(ctx, 0, self);
}

}  // namespace

// NodeInterfaceA (int most_derived): with most_derived, its own vbtable and its FrameworkObject at +8; always its
// vtable and its vftable for the FrameworkObject, wherever the vbtable puts it.
GUEST_FUNCTION(0x490a80, node_interface_a_construct) {
    uint32_t self = ctx.ecx, most_derived = arg(ctx, 0);
    open_frame(ctx, 0x490b1d, kLocals);
    write32(ctx, ctx.ebp - kThis, self);
    write32(ctx, ctx.ebp - kFlags, 0);
    if (most_derived != 0) {
        write32(ctx, self + kVbptr, kInterfaceAVbtable);
        write32(ctx, self + kOwnFrameworkObject, kFrameworkObjectVtable);
        write32(ctx, ctx.ebp - kFlags, kFrameworkObjectBuilt);
        set_eh_state(ctx, 0);
    }
    write32(ctx, self, kInterfaceAVtable);
    uint32_t vbptr = self + kVbptr;
    write32(ctx, vbptr + read32(ctx, read32(ctx, vbptr) + 4), kInterfaceAObjectVtable);
    set_eh_state(ctx, kNoState);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}
PARTS_UNWIND_IF_BUILT(0x490b07, node_interface_a_construct_unwind_framework_object, kFlags, kFrameworkObjectBuilt,
                      kThis, kOwnFrameworkObject, kFrameworkObjectBody)
FRAMEWORK_HANDLER(0x490b1d, node_interface_a_construct_handler, 0x4ba918)

GUEST_FUNCTION(0x490b40, node_interface_a_teardown) { interface_teardown(ctx); }
GUEST_FUNCTION(0x4913d0, node_interface_b_teardown) { interface_teardown(ctx); }
GUEST_FUNCTION(0x491400, node_transform_interface_teardown) { interface_teardown(ctx); }

// Unwind actions of a first-base constructor laid out like SceneNodeBase; no routine of the game reaches them.
PARTS_UNWIND_IF_BUILT(0x491321, first_base_orphan_unwind_third, kFlags, 0x4, kOrphanThis, kOrphanThird,
                      kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x491387, first_base_orphan_unwind_interface, kFlags, 0x2, kOrphanThis, kOrphanInterface,
                      kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x49139d, first_base_orphan_unwind_framework_object, kFlags, 0x1, kOrphanThis,
                      kOwnFrameworkObject, kFrameworkObjectBody)

}  // namespace sporewake::parts
