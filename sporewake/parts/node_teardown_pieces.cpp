// The pieces every node composite is torn down with: a Node's members, the LinkedNode and TransformNode parts
// from their FrameworkObject positions, whole Node and TransformNode parts from their starts, and the empty
// destructor of the parts without data.
#include "cpu/registration.h"
#include "sporewake/parts/parts_module.h"

namespace sporewake::parts {

using namespace recomp;

namespace {

// From the FrameworkObject position of a Node (+0x28): its name and child list.
constexpr uint32_t kNameFromObject = 0u - 0x24, kChildrenFromObject = 0u - 0x14;
// A TransformNode's LinkedNode position from its FrameworkObject position (+0x6c), and from its start.
constexpr uint32_t kLinkedFromTransformObject = 0u - 0x44, kLinkedObject = 0x28;
// The FrameworkObject positions of a stand-alone Node and TransformNode, and of a first base with four
// virtual bases.
constexpr uint32_t kNodeObject = 0x28, kTransformObject = 0x6c, kFirstBaseObject = 0x08;

// A piece with one member: state 0, then -1 and the member by the piece's own unwind action; then, when
// `object_at` is not 0, the FrameworkObject vtable there.
void one_member_piece(CpuContext& ctx, uint32_t handler, uint32_t unwind, uint32_t object_at, uint32_t here) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, handler, 4);
    write32(ctx, ctx.ebp - kKeptThis, self);
    set_eh_state(ctx, 0);
    set_eh_state(ctx, kNoState);
    call(ctx, unwind, here);
    if (object_at != 0) write32(ctx, self + object_at, kFrameworkObjectVtable);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}

}  // namespace

// The destructor of every part without data: this kept in the frame, nothing else.
GUEST_FUNCTION(0x492f30, node_part_empty) {
    uint32_t self = ctx.ecx;
    open_plain_frame(ctx, 4);
    write32(ctx, ctx.ebp - 4, self);
    close_plain_frame(ctx);
    return_stdcall_void(ctx, 0);
}

// A Node's members from its FrameworkObject position: the child list (state 0), then the name (-1).
GUEST_FUNCTION(0x492f50, node_members_destruct) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, 0x492fb4, 4);
    write32(ctx, ctx.ebp - kKeptThis, self);
    set_eh_state(ctx, 0);
    set_eh_state_byte(ctx, 1);
    set_eh_state_byte(ctx, 0);
    call(ctx, 0x492f9b, here);
    set_eh_state(ctx, kNoState);
    call(ctx, 0x492fa7, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_UNWIND_SAVED(0x492f9b, node_members_destruct_unwind_children, kKeptThis, kChildrenFromObject,
                       kNodeChildListDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x492fa7, node_members_destruct_unwind_name, kKeptThis, kNameFromObject,
                            kStringDestruct)
FRAMEWORK_HANDLER(0x492fb4, node_members_destruct_handler, 0x4baf28)

// A LinkedNode from its FrameworkObject position: its Node's members.
GUEST_FUNCTION(0x493cd0, node_part_destruct_e) { one_member_piece(ctx, 0x493d17, 0x493d0e, 0, here); }
FRAMEWORK_UNWIND_SAVED(0x493d0e, node_part_destruct_e_unwind_node, kKeptThis, 0, kNodeMembersDestruct)
FRAMEWORK_HANDLER(0x493d17, node_part_destruct_e_handler, 0x4bb198)

// A TransformNode from its FrameworkObject position: its LinkedNode; the FrameworkObject is left as it is.
GUEST_FUNCTION(0x493d30, node_part_destruct_f) { one_member_piece(ctx, 0x493d7a, 0x493d6e, 0, here); }
FRAMEWORK_UNWIND_SAVED(0x493d6e, node_part_destruct_f_unwind_linked, kKeptThis, kLinkedFromTransformObject,
                       kNodePartDestructE)
FRAMEWORK_HANDLER(0x493d7a, node_part_destruct_f_handler, 0x4bb1c0)

// A whole Node from its start: its members, then its FrameworkObject's vtable at +0x28.
GUEST_FUNCTION(0x493170, node_part_destruct_b) { one_member_piece(ctx, 0x4931d8, 0x4931b3, kNodeObject, here); }
FRAMEWORK_UNWIND_SAVED(0x4931b3, node_part_destruct_b_unwind_node, kKeptThis, kNodeObject, kNodeMembersDestruct)
FRAMEWORK_HANDLER(0x4931d8, node_part_destruct_b_handler, 0x4bafb8)

// A whole TransformNode from its start: its LinkedNode, then its FrameworkObject's vtable at +0x6c.
GUEST_FUNCTION(0x493480, node_part_destruct_c) {
    one_member_piece(ctx, 0x4934ed, 0x4934c3, kTransformObject, here);
}
FRAMEWORK_UNWIND_SAVED(0x4934c3, node_part_destruct_c_unwind_linked, kKeptThis, kLinkedObject, kNodePartDestructE)
FRAMEWORK_HANDLER(0x4934ed, node_part_destruct_c_handler, 0x4bb078)

// A first base with four virtual bases and no data, whole: its FrameworkObject at +8. Its own and its
// interfaces' empty destructors are folded into the frame.
GUEST_FUNCTION(0x493440, node_part_destruct_d) {
    uint32_t self = ctx.ecx;
    open_plain_frame(ctx, 4);
    write32(ctx, ctx.ebp - 4, self);
    write32(ctx, self + kFirstBaseObject, kFrameworkObjectVtable);
    close_plain_frame(ctx);
    return_stdcall(ctx, 0, self);
}

}  // namespace sporewake::parts
