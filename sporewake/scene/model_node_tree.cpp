// The model node part's place in the model tree: binding a node under its parent with its rest matrix, adding
// and removing children, giving every child up at the release, and the visibility pass over the children.
// `this` is the SceneTreeInterface as it lies in a complete ModelNodePart (ModelNode + 0xdc) or, for the
// release, its NodeInterface (ModelNode + 0xcc); the fields lie at fixed offsets from the model node's start.
#include <cstdint>

#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/scene/node_frames.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kTreeThis = 0xdc, kReleaseThis = 0xcc;
constexpr uint32_t kVbptr = 0x04, kName = 0x08, kParent = 0x28, kOwner = 0x2c, kRestMatrix = 0x30,
                   kChildren = 0xb0;
constexpr uint32_t kHierarchyNodeMatrix = 0x14;
constexpr uint32_t kRootNodeName = 0x524080;
constexpr uint32_t kRootWithParentText = 0x4f7d30, kNoParentText = 0x4f7d74, kStrangerText = 0x4f7db8,
                   kStrangerMiddleText = 0x4f7ddc, kStrangerEndText = 0x4f7df0;
constexpr uint32_t kNodeRelease = 0x499d78, kNodeReleaseThis = 0x34, kModelListIterDestruct = 0x4a3a60;
// Virtual bases through the vbptr at +4: FrameworkObject, NodeInterface, ChannelInterface, SceneTreeInterface.
constexpr uint32_t kFrameworkObjectBase = 1, kNodeInterfaceBase = 2, kSceneTreeBase = 4;
// Slots: NodeInterface name and container; the container's give-up; the owner's change notice; the tree's
// set_matrix and apply_visibility; FrameworkObject's name.
constexpr unsigned kNameSlot = 2, kContainerSlot = 7, kGiveUpSlot = 8, kChangedSlot = 8, kSetMatrixSlot = 13,
                   kApplyVisibilitySlot = 10, kObjectNameSlot = 2;

// bind's frame: report A (root name with a parent) text and exception, report B (no parent) text and exception.
constexpr uint32_t kBindTextA = 0x2c, kBindExceptionA = 0x24, kBindTextB = 0x50, kBindExceptionB = 0x48,
                   kBindLocals = 0x44;
constexpr uint32_t kBindSourceState = 0, kBindTextAState = 1, kBindExceptionAState = 2, kBindTextBState = 3,
                   kBindExceptionBState = 4;
// attach's frame: the new list node.
constexpr uint32_t kAttachNode = 0x10, kAttachLocals = 0x04;
// detach's frame: the iterator, the message and its two further texts, the exception.
constexpr uint32_t kDetachIterator = 0x20, kDetachMessage = 0x14, kDetachMiddle = 0x28, kDetachEnd = 0x30,
                   kDetachException = 0x48, kDetachLocals = 0x3c;
constexpr uint32_t kDetachIteratorBaseState = 0, kDetachIteratorState = 1, kDetachMessageState = 2,
                   kDetachMiddleState = 3, kDetachEndState = 4, kDetachExceptionState = 5;
// flag_children's frame: the iterator.
constexpr uint32_t kFlagIterator = 0x18, kFlagLocals = 0x0c;

uint32_t base_of(const CpuContext& ctx, uint32_t model_node, uint32_t k) {
    return virtual_base(ctx, model_node + kVbptr, k);
}
// A child's (or any tree pointer's) NodeInterface, or 0 for no child.
uint32_t node_interface_of_tree(const CpuContext& ctx, uint32_t tree) {
    return tree != 0 ? virtual_base(ctx, tree + 4, kNodeInterfaceBase) : 0;
}
void give_up(CpuContext& ctx, uint32_t model_node, uint32_t child, uint32_t here) {
    uint32_t container = call_virtual(ctx, base_of(ctx, model_node, kNodeInterfaceBase), kContainerSlot, here);
    call_virtual(ctx, container, kGiveUpSlot, here, {node_interface_of_tree(ctx, child), 1});
}
void tell_owner(CpuContext& ctx, uint32_t model_node, uint32_t here) {
    call_virtual(ctx, read32(ctx, model_node + kOwner), kChangedSlot, here);
}

// The report of one text: a ToolString of it, a ToolException (code 0) handed to the error report, then the
// exception and the text destroyed through the routine's unwind entries.
void report_text(CpuContext& ctx, uint32_t text, uint32_t string_at, uint32_t exception_at, uint32_t text_state,
                 uint32_t exception_state, uint32_t destroy_exception, uint32_t destroy_text, uint32_t here) {
    uint32_t string = ctx.ebp - string_at, exception = ctx.ebp - exception_at;
    make_text(ctx, string, text, here);
    set_eh_state(ctx, text_state);
    slot_call(ctx, kExceptionConstruct, exception, here, {string, 0});
    set_eh_state(ctx, exception_state);
    push32(ctx, exception);
    call(ctx, import_target(ctx, kReporterInstance), here);
    ctx.ecx = ctx.eax;
    call(ctx, import_target(ctx, kReporterReport), here);
    set_eh_state(ctx, text_state);
    call(ctx, destroy_exception, here);
    set_eh_state(ctx, kBindSourceState);
    call(ctx, destroy_text, here);
}

}  // namespace

// int bind (CountedRef source, parent, owner, HierarchyNode* node): parent and owner kept; the root name only
// without a parent, any other name only with one (a report and 0 otherwise); the rest matrix from the hierarchy
// node (the identity without one) handed to the node's own set_matrix. The source is released last.
GUEST_FUNCTION(0x49cfb4, model_node_bind_model) {
    uint32_t model_node = ctx.ecx - kTreeThis;
    uint32_t parent = arg(ctx, 1), owner = arg(ctx, 2), hierarchy_node = arg(ctx, 3);
    open_frame(ctx, 0x49d1c7, kBindLocals);
    set_eh_state(ctx, kBindSourceState);
    write32(ctx, model_node + kParent, parent);
    write32(ctx, model_node + kOwner, owner);
    bool root_named = names_match(ctx, model_node + kName, kRootNodeName, here);
    uint32_t result = 0;
    if (root_named && parent != 0) {
        report_text(ctx, kRootWithParentText, kBindTextA, kBindExceptionA, kBindTextAState, kBindExceptionAState,
                    0x49d1aa, 0x49d1b4, here);
    } else if (!root_named && parent == 0) {
        report_text(ctx, kNoParentText, kBindTextB, kBindExceptionB, kBindTextBState, kBindExceptionBState, 0x49d196,
                    0x49d1a0, here);
    } else {
        uint32_t rest = model_node + kRestMatrix;
        if (hierarchy_node != 0) {
            for (uint32_t i = 0; i < 64; i += 4)
                write32(ctx, rest + i, read32(ctx, hierarchy_node + kHierarchyNodeMatrix + i));
        } else {
            call_thiscall_at(ctx, kMat4Identity, rest, here);
        }
        call_virtual(ctx, base_of(ctx, model_node, kSceneTreeBase), kSetMatrixSlot, here, {rest});
        result = 1;
    }
    set_eh_state(ctx, kNoState);
    call(ctx, 0x49d1be, here);
    close_frame(ctx);
    return_stdcall(ctx, 4, result);
}
FRAMEWORK_HANDLER(0x49d1c7, model_node_bind_model_handler, 0x4bc4c0)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49d196, model_node_bind_model_unwind_exception_b, kBindExceptionB, kExceptionDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49d1a0, model_node_bind_model_unwind_text_b, kBindTextB, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49d1aa, model_node_bind_model_unwind_exception_a, kBindExceptionA, kExceptionDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49d1b4, model_node_bind_model_unwind_text_a, kBindTextA, kStringDestruct)
GUEST_FUNCTION(0x49d1be, model_node_bind_model_unwind_source) {
    ctx.ecx = ctx.ebp + 8;
    call_indirect(ctx, kCountedRefRelease);
}

// void release_children (), this = ModelNode + 0xcc: each child handed to the container with 1 and removed,
// first to last; then the Node part gives up its named children.
GUEST_FUNCTION(0x49d1e2, model_node_release_children) {
    uint32_t model_node = ctx.ecx - kReleaseThis, children = model_node + kChildren;
    while (slot_call(ctx, kListIsEmpty, children, here) == 0) {
        uint32_t child = read32(ctx, read32(ctx, children + kListFirst) + kNodePayload);
        give_up(ctx, model_node, child, here);
        slot_call(ctx, kListRemoveFirst, children, here);
    }
    call_thiscall_at(ctx, kNodeRelease, model_node + kNodeReleaseThis, here);
    return_stdcall_void(ctx, 0);
}
// The displacement-word entry: this less the word before it, then the body.
GUEST_FUNCTION(0x4956e0, model_node_release_children_entry) {
    ctx.ecx -= read32(ctx, ctx.ecx - 4);
    call_indirect(ctx, 0x49d1e2);
}

// void attach_record (child): the child listed at the end; the owner told. A list node that cannot be had
// leaves the child unlisted.
GUEST_FUNCTION(0x49d426, model_node_attach_record) {
    uint32_t model_node = ctx.ecx - kTreeThis, child = arg(ctx, 0);
    open_frame(ctx, 0x49d4d9, kAttachLocals);
    uint32_t node = game_new(ctx, 12, here);
    write32(ctx, ctx.ebp - kAttachNode, node);
    set_eh_state(ctx, 0);
    if (node != 0) {
        slot_call(ctx, kNodeConstruct, node, here);
        write32(ctx, node + kNodePayload, child);
    }
    set_eh_state(ctx, kNoState);
    if (node != 0) slot_call(ctx, kListAppend, model_node + kChildren, here, {node});
    tell_owner(ctx, model_node, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 1);
}
FRAMEWORK_HANDLER(0x49d4d9, model_node_attach_record_handler, 0x4bc538)
FRAMEWORK_UNWIND_DELETE(0x49d4b0, model_node_attach_record_unwind_node, kAttachNode)

// void detach_record (child): its first listing handed to the container with 1 and removed, the owner told; a
// node that is not a child is reported and nothing changes.
GUEST_FUNCTION(0x49d4f3, model_node_detach_record) {
    uint32_t self = ctx.ecx, model_node = self - kTreeThis, child = arg(ctx, 0);
    open_frame(ctx, 0x49d7a0, kDetachLocals);
    uint32_t iterator = ctx.ebp - kDetachIterator;
    slot_call(ctx, kIterConstruct, iterator, here, {model_node + kChildren});
    set_eh_state(ctx, kDetachIteratorBaseState);
    set_eh_state(ctx, kDetachIteratorState);
    bool found = false;
    while (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        if (read32(ctx, read32(ctx, iterator + kIterCurrent) + kNodePayload) == child) {
            found = true;
            break;
        }
        slot_call(ctx, kIterNext, iterator, here);
    }
    if (found) {
        give_up(ctx, model_node, child, here);
        slot_call(ctx, kRemoveCurrent, iterator, here);
        tell_owner(ctx, model_node, here);
    } else {
        // A null stranger has no name to tell.
        if (child == 0) fail("model_node_detach_record: a null child that is not in the list");
        uint32_t message = ctx.ebp - kDetachMessage, middle = ctx.ebp - kDetachMiddle, end = ctx.ebp - kDetachEnd,
                 exception = ctx.ebp - kDetachException;
        make_text(ctx, message, kStrangerText, here);
        set_eh_state(ctx, kDetachMessageState);
        uint32_t child_name = call_virtual(ctx, virtual_base(ctx, child + 4, kFrameworkObjectBase), kObjectNameSlot, here);
        slot_call(ctx, kStringAppend, message, here, {child_name, 1});
        make_text(ctx, middle, kStrangerMiddleText, here);
        set_eh_state(ctx, kDetachMiddleState);
        slot_call(ctx, kStringAppend, message, here, {middle, 1});
        uint32_t own_name = call_virtual(ctx, base_of(ctx, model_node, kNodeInterfaceBase), kNameSlot, here);
        slot_call(ctx, kStringAppend, message, here, {own_name, 1});
        make_text(ctx, end, kStrangerEndText, here);
        set_eh_state(ctx, kDetachEndState);
        slot_call(ctx, kStringAppend, message, here, {end, 1});
        slot_call(ctx, kExceptionConstruct, exception, here, {message, 0});
        set_eh_state(ctx, kDetachExceptionState);
        push32(ctx, exception);
        call(ctx, import_target(ctx, kReporterInstance), here);
        ctx.ecx = ctx.eax;
        call(ctx, import_target(ctx, kReporterReport), here);
        set_eh_state(ctx, kDetachEndState);
        call(ctx, 0x49d76f, here);
        set_eh_state(ctx, kDetachMiddleState);
        call(ctx, 0x49d779, here);
        set_eh_state(ctx, kDetachMessageState);
        call(ctx, 0x49d783, here);
        set_eh_state(ctx, kDetachIteratorState);
        call(ctx, 0x49d78d, here);
    }
    set_eh_state(ctx, kNoState);
    call(ctx, 0x49d797, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 1);
}
FRAMEWORK_HANDLER(0x49d7a0, model_node_detach_record_handler, 0x4bc560)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49d542, model_node_detach_record_unwind_base_iterator, kDetachIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49d76f, model_node_detach_record_unwind_exception, kDetachException,
                            kExceptionDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49d779, model_node_detach_record_unwind_end, kDetachEnd, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49d783, model_node_detach_record_unwind_middle, kDetachMiddle, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49d78d, model_node_detach_record_unwind_message, kDetachMessage, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49d797, model_node_detach_record_unwind_iterator, kDetachIterator, kModelListIterDestruct)

// void flag_children (): apply_visibility of every child in list order.
GUEST_FUNCTION(0x49da33, model_node_flag_children) {
    uint32_t model_node = ctx.ecx - kTreeThis;
    open_frame(ctx, 0x49daeb, kFlagLocals);
    uint32_t iterator = ctx.ebp - kFlagIterator;
    slot_call(ctx, kIterConstruct, iterator, here, {model_node + kChildren});
    set_eh_state(ctx, 0);
    set_eh_state(ctx, 1);
    while (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        uint32_t child = read32(ctx, read32(ctx, iterator + kIterCurrent) + kNodePayload);
        call_virtual(ctx, child, kApplyVisibilitySlot, here);
        slot_call(ctx, kIterNext, iterator, here);
    }
    set_eh_state(ctx, kNoState);
    call(ctx, 0x49dae2, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_HANDLER(0x49daeb, model_node_flag_children_handler, 0x4bc610)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49da82, model_node_flag_children_unwind_base_iterator, kFlagIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49dae2, model_node_flag_children_unwind_iterator, kFlagIterator, kModelListIterDestruct)

}  // namespace sporewake
