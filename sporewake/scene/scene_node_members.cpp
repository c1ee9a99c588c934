// The scene node's member list: built from a group description through the owner, cleared with the Node part's
// children, and the members fetched by index, added and removed.
#include <cstdint>

#include "cpu/failure.h"
#include "cpu/processor.h"
#include "cpu/registration.h"
#include "sporewake/scene/node_frames.h"

namespace sporewake {

using namespace recomp;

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

// --- The member list by index, adding and removing ----------------------------------------------------------------

namespace {

using namespace scene_node_frames;

constexpr uint32_t kSceneNodeListIterDestruct = 0x4a3950;
constexpr uint32_t kNotMemberText = 0x4f7cdc, kNotMemberMiddle = 0x4f7d08, kNotMemberAfter = 0x4f7d1c;
constexpr unsigned kNameSlot = 2, kAddedSlot = 11;

// The end of scene_node_remove_member from its walk's end: the iterator destroyed, the frame left.
void remove_member_finish(CpuContext& ctx, uint32_t here) {
    set_eh_state(ctx, kNoState);
    call(ctx, 0x49c1c9, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 1);
}

// The not-found path from the append of the middle text on: eax is the message the first append answered.
void remove_member_not_found_rest(CpuContext& ctx, uint32_t here) {
    uint32_t self = read32(ctx, ctx.ebp - kRemoveMemberThis);
    uint32_t message = ctx.ebp - kRemoveMemberMessage, middle = ctx.ebp - kRemoveMemberMiddle,
             after = ctx.ebp - kRemoveMemberAfter, exception = ctx.ebp - kRemoveMemberException;
    call_thiscall_at(ctx, import_target(ctx, kStringAppend), ctx.eax, here, {middle, 1});
    set_eh_state(ctx, kRemoveMemberMessageState);
    call(ctx, 0x49c1b5, here);
    uint32_t own_name = call_virtual(ctx, node_interface_of(ctx, self), kNameSlot, here);
    make_text(ctx, after, kNotMemberAfter, here);
    set_eh_state(ctx, kRemoveMemberTextState);
    uint32_t appended = slot_call(ctx, kStringAppend, message, here, {own_name, 1});
    call_thiscall_at(ctx, import_target(ctx, kStringAppend), appended, here, {after, 1});
    set_eh_state(ctx, kRemoveMemberMessageState);
    call(ctx, 0x49c1ab, here);
    slot_call(ctx, kExceptionConstruct, exception, here, {message, 0});
    set_eh_state(ctx, kRemoveMemberExceptionState);
    push32(ctx, exception);
    call(ctx, import_target(ctx, kReporterInstance), here);
    ctx.ecx = ctx.eax;
    call(ctx, import_target(ctx, kReporterReport), here);
    set_eh_state(ctx, kRemoveMemberMessageState);
    call(ctx, 0x49c1a1, here);
    set_eh_state(ctx, kRemoveMemberIteratorState);
    call(ctx, 0x49c1bf, here);
    remove_member_finish(ctx, here);
}

void open_member_walk(CpuContext& ctx, uint32_t list, uint32_t iterator, uint32_t here) {
    slot_call(ctx, kIterConstruct, iterator, here, {list});
    set_eh_state(ctx, kMemberWalkBaseState);
    set_eh_state(ctx, kMemberWalkState);
}
bool walk_at_end(CpuContext& ctx, uint32_t iterator, uint32_t here) {
    return slot_call(ctx, kIterAtEnd, iterator, here) != 0;
}

}  // namespace

// member_at (unsigned index): the member index steps from the first. An index at or past the end stops.
GUEST_FUNCTION(0x49bd89, scene_node_member_at) {
    uint32_t self = ctx.ecx, index = arg(ctx, 0);
    open_frame(ctx, 0x49be55, kMemberAtLocals);
    write32(ctx, ctx.ebp - kMemberAtThis, self);
    uint32_t iterator = ctx.ebp - kMemberAtIterator;
    open_member_walk(ctx, self + kMembers, iterator, here);
    for (uint32_t i = 0; i < index; ++i) {
        if (walk_at_end(ctx, iterator, here)) fail("scene_node_member_at: index past the member list");
        slot_call(ctx, kIterNext, iterator, here);
    }
    if (walk_at_end(ctx, iterator, here)) fail("scene_node_member_at: index past the member list");
    uint32_t member = read32(ctx, read32(ctx, iterator + kIterCurrent) + kNodePayload);
    set_eh_state(ctx, kNoState);
    call(ctx, 0x49be47, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, member);
}
FRAMEWORK_HANDLER(0x49be55, scene_node_member_at_handler, 0x4bc220)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49bde4, scene_node_member_at_unwind_base_iterator, kMemberAtIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49be47, scene_node_member_at_unwind_iterator, kMemberAtIterator, kSceneNodeListIterDestruct)

// add_member (member): a list node holding it appended; slot 13, then slot 11 when the word at +0x2c is set.
GUEST_FUNCTION(0x49be70, scene_node_add_member) {
    uint32_t self = ctx.ecx, member = arg(ctx, 0);
    open_frame(ctx, 0x49bf2f, kAddMemberLocals);
    write32(ctx, ctx.ebp - kAddMemberThis, self);
    uint32_t node = game_new(ctx, 12, here);
    write32(ctx, ctx.ebp - kAddMemberNode, node);
    set_eh_state(ctx, 0);
    if (node == 0) fail("scene_node_add_member: no memory for the list node");
    slot_call(ctx, kNodeConstruct, node, here);
    write32(ctx, node + kNodePayload, member);
    set_eh_state(ctx, kNoState);
    slot_call(ctx, kListAppend, self + kMembers, here, {node});
    call_virtual(ctx, self, kChangedSlot, here);
    if (read32(ctx, self + kWord2c) != 0) call_virtual(ctx, self, kAddedSlot, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 1);
}
FRAMEWORK_HANDLER(0x49bf2f, scene_node_add_member_handler, 0x4bc250)
FRAMEWORK_UNWIND_DELETE(0x49befa, scene_node_add_member_unwind_node, kAddMemberNode)

// remove_member (member): the first list node holding it goes, the member handed to the owner with 1, slot 13.
// A member not in the list: a refusal naming it and this node.
GUEST_FUNCTION(0x49bf49, scene_node_remove_member) {
    uint32_t self = ctx.ecx, member = arg(ctx, 0);
    open_frame(ctx, 0x49c1d2, kRemoveMemberLocals);
    write32(ctx, ctx.ebp - kRemoveMemberThis, self);
    uint32_t iterator = ctx.ebp - kRemoveMemberIterator;
    open_member_walk(ctx, self + kMembers, iterator, here);
    while (!walk_at_end(ctx, iterator, here)) {
        if (read32(ctx, read32(ctx, iterator + kIterCurrent) + kNodePayload) == member) {
            uint32_t owner = owner_of(ctx, self, here);
            call_virtual(ctx, owner, kOwnerReleaseSlot, here, {node_interface_of(ctx, member), 1});
            slot_call(ctx, kRemoveCurrent, iterator, here);
            call_virtual(ctx, self, kChangedSlot, here);
            remove_member_finish(ctx, here);
            return;
        }
        slot_call(ctx, kIterNext, iterator, here);
    }
    // A null member has no name to tell.
    if (member == 0) fail("scene_node_remove_member: a null member that is not in the list");
    uint32_t message = ctx.ebp - kRemoveMemberMessage, middle = ctx.ebp - kRemoveMemberMiddle;
    make_text(ctx, message, kNotMemberText, here);
    set_eh_state(ctx, kRemoveMemberMessageState);
    uint32_t member_name = call_virtual(ctx, node_interface_of(ctx, member), kNameSlot, here);
    make_text(ctx, middle, kNotMemberMiddle, here);
    set_eh_state(ctx, kRemoveMemberTextState);
    slot_call(ctx, kStringAppend, message, here, {member_name, 1});
    remove_member_not_found_rest(ctx, here);
}
FRAMEWORK_HANDLER(0x49c1d2, scene_node_remove_member_handler, 0x4bc278)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49bf98, scene_node_remove_member_unwind_base_iterator, kRemoveMemberIterator,
                            kIterDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49c1a1, scene_node_remove_member_unwind_exception, kRemoveMemberException,
                            kExceptionDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49c1ab, scene_node_remove_member_unwind_after, kRemoveMemberAfter, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49c1b5, scene_node_remove_member_unwind_middle, kRemoveMemberMiddle, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49c1bf, scene_node_remove_member_unwind_message, kRemoveMemberMessage,
                            kStringDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49c1c9, scene_node_remove_member_unwind_iterator, kRemoveMemberIterator,
                       kSceneNodeListIterDestruct)

// Entries at two return addresses inside scene_node_remove_member: after slot 13 in the found path, and after
// the first append of the not-found path. Each runs the rest of the routine in its frame.
GUEST_FUNCTION(0x49c047, scene_node_remove_member_after_changed) { remove_member_finish(ctx, here); }
GUEST_FUNCTION(0x49c0cb, scene_node_remove_member_after_name) { remove_member_not_found_rest(ctx, here); }
// Two entries that begin inside instructions of scene_node_remove_member; nothing calls them.
GUEST_FUNCTION(0x49c00f, scene_node_remove_member_inner_a) {
    untranslated_instruction(ctx, here, "an instruction inside scene_node_remove_member");
}
GUEST_FUNCTION(0x49c031, scene_node_remove_member_inner_b) {
    untranslated_instruction(ctx, here, "an instruction inside scene_node_remove_member");
}

}  // namespace sporewake
