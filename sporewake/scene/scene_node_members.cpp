// The scene node's member list: built from a group description through the owner, cleared with the Node part's
// children, and the members fetched by index, added and removed.
#include <cstdint>

#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/scene/node_frames.h"

namespace sporewake {
namespace {

using namespace scene_node_frames;

constexpr uint32_t kParent = 0x30, kWord2c = 0x2c, kMembers = 0x34, kGroupWords = 0x44;
constexpr uint32_t kDescriptionMembers = 0x30, kDescriptionWords = 0x44;
// Types for __RTDynamicCast: node handles, and what a created member is cast to before its init.
constexpr uint32_t kNodeHandleType = 0x4c27c8, kMemberNodeType = 0x4f7648;
constexpr uint32_t kNodeClearChildren = 0x499d78;
// The Node part's NodeInterface from the scene node's (both as laid out in a complete SceneNode).
constexpr uint32_t kNodePartInterfaceBack = 0x24;
// Where a complete SceneNode's NodeInterface lies, and how much further the animated node's lies.
constexpr uint32_t kSceneNodeInterface = 0x5c, kAnimatedInterfaceShift = 0x34;
// Slots: the scene node's primary vtable, its NodeInterface, the owner, a member's init.
constexpr unsigned kChangedSlot = 13, kClearChildrenSlot = 1, kOwnerSlot = 7, kOwnerCreateSlot = 7,
                   kOwnerReleaseSlot = 8, kMemberInitSlot = 0;

uint32_t owner_of(CpuContext& ctx, uint32_t node, uint32_t here) {
    return call_virtual(ctx, node_interface_of(ctx, node), kOwnerSlot, here);
}

// The members handed to the owner with 1, first to last, then the Node part's children.
void clear_scene_node(CpuContext& ctx, uint32_t interface, uint32_t here) {
    uint32_t node = interface - kSceneNodeInterface, members = node + kMembers;
    while (slot_call(ctx, kListIsEmpty, members, here) == 0) {
        uint32_t owner = owner_of(ctx, node, here);
        uint32_t member = read32(ctx, read32(ctx, members + kListFirst) + kNodePayload);
        call_virtual(ctx, owner, kOwnerReleaseSlot, here, {node_interface_of(ctx, member), 1});
        slot_call(ctx, kListRemoveFirst, members, here);
    }
    call_thiscall_at(ctx, kNodeClearChildren, interface - kNodePartInterfaceBack, here);
    return_stdcall_void(ctx, 0);
}

}  // namespace

// int build (CountedRef description, parent): parent and the description's three words taken; a member made
// through the owner for each of the description's elements, initialised with this node as its parent and
// listed. A member that cannot be made or initialised ends the build: everything goes again and the answer is 0.
// The description is released on every way out.
GUEST_FUNCTION(0x49b952, scene_node_build) {
    uint32_t self = ctx.ecx, parent = arg(ctx, 1);
    open_frame(ctx, 0x49bc74, kBuildLocals);
    write32(ctx, ctx.ebp - kBuildThis, self);
    uint32_t source = ctx.ebp + 8;
    set_eh_state(ctx, kBuildSourceState);
    uint32_t description = read32(ctx, source);
    if (description == 0) fail("scene_node_build: an empty description reference");
    write32(ctx, self + kParent, parent);
    write32(ctx, self + kWord2c, 0);
    for (uint32_t w = 0; w < 12; w += 4)
        write32(ctx, self + kGroupWords + w, read32(ctx, description + kDescriptionWords + w));

    uint32_t iterator = ctx.ebp - kBuildIterator;
    slot_call(ctx, kIterConstruct, iterator, here, {description + kDescriptionMembers});
    set_eh_state(ctx, kBuildIteratorBaseState);
    set_eh_state(ctx, kBuildIteratorState);
    while (!(slot_call(ctx, kIterAtEnd, iterator, here) != 0)) {
        uint32_t element = read32(ctx, iterator + kIterCurrent) + kNodePayload;
        uint32_t owner = owner_of(ctx, self, here);
        push32(ctx, node_interface_of(ctx, self));
        push_counted_ref_copy(ctx, element, kBuildCreateCopy, here);
        set_eh_state(ctx, kBuildCreateCopyState);
        set_eh_state(ctx, kBuildIteratorState);
        ctx.ecx = owner;
        call(ctx, virtual_slot(ctx, owner, kOwnerCreateSlot), here);
        uint32_t member = dynamic_cast_to(ctx, ctx.eax, kNodeHandleType, kMemberNodeType, here);
        if (member == 0) break;

        push32(ctx, self);
        push_counted_ref_copy(ctx, element, kBuildInitCopy, here);
        set_eh_state(ctx, kBuildInitCopyState);
        set_eh_state(ctx, kBuildIteratorState);
        ctx.ecx = member;
        call(ctx, virtual_slot(ctx, member, kMemberInitSlot), here);
        if (ctx.eax == 0) {
            call_virtual(ctx, owner_of(ctx, self, here), kOwnerReleaseSlot, here, {node_interface_of(ctx, member), 0});
            break;
        }
        uint32_t list_node = game_new(ctx, 12, here);
        write32(ctx, ctx.ebp - kBuildNode, list_node);
        set_eh_state(ctx, kBuildNodeState);
        if (list_node == 0) fail("scene_node_build: no memory for a member's list node");
        slot_call(ctx, kNodeConstruct, list_node, here);
        write32(ctx, list_node + kNodePayload, member);
        set_eh_state(ctx, kBuildIteratorState);
        slot_call(ctx, kListAppend, self + kMembers, here, {list_node});
        slot_call(ctx, kIterNext, iterator, here);
    }
    uint32_t result = 1;
    if (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        call_virtual(ctx, node_interface_of(ctx, self), kClearChildrenSlot, here);
        result = 0;
    } else {
        call_virtual(ctx, self, kChangedSlot, here);
    }
    set_eh_state(ctx, kBuildSourceState);
    call(ctx, 0x49bc62, here);
    set_eh_state(ctx, kNoState);
    call(ctx, 0x49bc6b, here);
    close_frame(ctx);
    return_stdcall(ctx, 2, result);
}
FRAMEWORK_HANDLER(0x49bc74, scene_node_build_handler, 0x4bc1d0)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49b9e2, scene_node_build_unwind_base_iterator, kBuildIterator, kIterDestruct)
FRAMEWORK_UNWIND_DELETE(0x49bbae, scene_node_build_unwind_node, kBuildNode)
FRAMEWORK_UNWIND_SAVED(0x49bc50, scene_node_build_unwind_init_copy, kBuildInitCopy, 0, kCountedRefRelease)
FRAMEWORK_UNWIND_SAVED(0x49bc59, scene_node_build_unwind_create_copy, kBuildCreateCopy, 0, kCountedRefRelease)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49bc62, scene_node_build_end_walk, kBuildIterator, kCursorRelease)
GUEST_FUNCTION(0x49bc6b, scene_node_build_unwind_source) {
    ctx.ecx = ctx.ebp + 8;
    call_indirect(ctx, kCountedRefRelease);
}

// NodeInterface::clear_children of the scene nodes, entered through the adjusting thunks of their vtables: the
// scene node's subtracts the displacement word, the animated node's 0x34 more.
GUEST_FUNCTION(0x494a10, scene_node_clear_children_thunk) {
    clear_scene_node(ctx, ctx.ecx - read32(ctx, ctx.ecx - 4), here);
}
GUEST_FUNCTION(0x4955d0, animated_node_clear_children_thunk) {
    clear_scene_node(ctx, ctx.ecx - read32(ctx, ctx.ecx - 4) - kAnimatedInterfaceShift, here);
}

GUEST_FUNCTION(0x49bd4b, scene_node_parent) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + kParent)); }
GUEST_FUNCTION(0x49bd67, scene_node_member_count) {
    return_stdcall(ctx, 0, slot_call(ctx, kListCount, ctx.ecx + kMembers, here));
}

}  // namespace sporewake
