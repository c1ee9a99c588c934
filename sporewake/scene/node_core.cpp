// Node: the part every node class carries (name, owner, context, child list) and its NodeInterface operations:
// attaching a node to its description, adding, removing and clearing children, and passing a call to each child.
// The NodeInterface operations find the part at this - 0x30, the FrameworkObject one at this - 0x28.
#include "cpu/registration.h"
#include "sporewake/scene/node_frames.h"

namespace sporewake {

using namespace recomp;

namespace {

using namespace node_frames;

constexpr uint32_t kNodeVbtable = 0x4b33b8, kInterfaceVbtable = 0x4b33b0, kFrameworkObjectVtable = 0x4b1d54,
                   kInterfaceBaseVtable = 0x4b1d24, kInterfaceObjectVtable = 0x4b1d0c,
                   kNodeFrameworkObjectVtable = 0x4b33fc, kNodeInterfaceVtable = 0x4b33cc,
                   kNodeChildListVtable = 0x4b2ccc;
constexpr uint32_t kFrameworkObjectBody = 0x489b10, kInterfaceBody = 0x490b40, kChildListDestruct = 0x490d80;
// Types for __RTDynamicCast: node handles, and what a created child is cast to before its init.
constexpr uint32_t kNodeHandleType = 0x4c27c8, kChildNodeType = 0x4f80d0;
// Texts of the refusals.
constexpr uint32_t kInitFailedBefore = 0x4f7c14, kInitFailedMiddle = 0x4f7c44, kInitFailedAfter = 0x4f7c50,
                   kNoChildBefore = 0x4f7c6c, kNoChildMiddle = 0x4f7c98, kNoChildAfter = 0x4f7cb8;
constexpr uint32_t kNotFoundIndex = 0x4b17c8;

// The part's fields, and where they lie from the NodeInterface (this) and the FrameworkObject of a complete Node.
constexpr uint32_t kName = 0x04, kOwner = 0x0c, kContext = 0x10, kChildren = 0x14;
constexpr uint32_t kFrameworkObject = 0x28, kInterface = 0x30, kInterfaceVbptr = 0x34, kInnerBase = 0x38;
// Slots: NodeInterface, the owner, a child's init, a description.
constexpr unsigned kClearChildrenSlot = 1, kNameSlot = 2, kContextSlot = 6, kAddChildSlot = 8;
constexpr unsigned kOwnerCreateSlot = 7, kOwnerReleaseSlot = 8, kChildInitSlot = 0;
constexpr unsigned kTypeNameSlot = 0, kDescriptionNameSlot = 1;
constexpr unsigned kDispatchSlot = 1;

uint32_t part_of(uint32_t node_interface) { return node_interface - kInterface; }

// The part's own NodeInterface, through its vbtable, so that a node class's overrides are honoured.
uint32_t own_interface(const CpuContext& ctx, uint32_t part) {
    return part == 0 ? 0 : part + read32(ctx, read32(ctx, part) + 8);
}

uint32_t child_name(CpuContext& ctx, uint32_t child, uint32_t here) {
    return call_virtual(ctx, node_interface_of(ctx, child), kNameSlot, here);
}

uint32_t current_payload(const CpuContext& ctx, uint32_t iterator) {
    return read32(ctx, read32(ctx, iterator + kIterCurrent) + kNodePayload);
}

// A walk over the part's children with the iterator at ebp - offset: the library's iterator, then the typed one.
void open_walk(CpuContext& ctx, uint32_t list, uint32_t offset, uint32_t base_state, uint32_t state,
               uint32_t here) {
    slot_call(ctx, kIterConstruct, ctx.ebp - offset, here, {list});
    set_eh_state(ctx, base_state);
    set_eh_state(ctx, state);
}

bool at_end(CpuContext& ctx, uint32_t iterator, uint32_t here) {
    return slot_call(ctx, kIterAtEnd, iterator, here) != 0;
}

// The owner's slot 8: a node leaves (1) or a fresh node is thrown away (0).
void release_to_owner(CpuContext& ctx, uint32_t part, uint32_t node_interface, uint32_t flag, uint32_t here) {
    call_virtual(ctx, read32(ctx, part + kOwner), kOwnerReleaseSlot, here, {node_interface, flag});
}

// An unwind action that undoes a virtual base only when the construction mask says it was built.
void undo_base_if(CpuContext& ctx, uint32_t bit, uint32_t offset, uint32_t body) {
    if ((read32(ctx, ctx.ebp - kMask) & bit) != 0) {
        ctx.ecx = read32(ctx, ctx.ebp - kThis) + offset;
        call_indirect(ctx, body);
    } else {
        return_cdecl_void(ctx);
    }
}

constexpr uint32_t kFrameworkObjectBuilt = 1, kInterfaceBuilt = 2, kInnerBaseBuilt = 4;

}  // namespace

// --- Construction ------------------------------------------------------------------------------------------------

// Node (int construct_vbases): an empty name, context 0, no children; the owner is left as it is.
GUEST_FUNCTION(0x4996be, node_construct) {
    uint32_t self = ctx.ecx, construct_vbases = arg(ctx, 0);
    open_frame(ctx, 0x4998af, kLocals);
    write32(ctx, ctx.ebp - kThis, self);
    write32(ctx, ctx.ebp - kMask, 0);
    if (construct_vbases != 0) {
        write32(ctx, self, kNodeVbtable);
        write32(ctx, self + kInterfaceVbptr, kInterfaceVbtable);
        write32(ctx, self + kFrameworkObject, kFrameworkObjectVtable);
        write32(ctx, ctx.ebp - kMask, kFrameworkObjectBuilt);
        set_eh_state(ctx, kFrameworkObjectState);
        write32(ctx, self + kInterface, kInterfaceBaseVtable);
        uint32_t inner = self + kInterfaceVbptr + read32(ctx, read32(ctx, self + kInterfaceVbptr) + 4);
        write32(ctx, inner, kInterfaceObjectVtable);
        write32(ctx, ctx.ebp - kMask, kFrameworkObjectBuilt | kInterfaceBuilt);
        set_eh_state(ctx, kInterfaceState);
    }
    slot_call(ctx, kStringConstructEmpty, self + kName, here);
    set_eh_state(ctx, kNameState);
    slot_call(ctx, kListConstruct, self + kChildren, here);
    set_eh_state(ctx, kListBaseState);
    write32(ctx, self + kChildren, kNodeChildListVtable);
    set_eh_state(ctx, kListState);
    uint32_t vbtable = read32(ctx, self);
    uint32_t entry1 = read32(ctx, vbtable + 4), entry2 = read32(ctx, vbtable + 8);
    write32(ctx, self + entry1, kNodeFrameworkObjectVtable);
    write32(ctx, self + entry2, kNodeInterfaceVtable);
    write32(ctx, self + entry1 - 4, entry1 - kFrameworkObject);
    write32(ctx, self + entry2 - 4, entry2 - kInterface);
    write32(ctx, self + kContext, 0);
    set_eh_state(ctx, kNoState);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}
FRAMEWORK_HANDLER(0x4998af, node_construct_handler, 0x4bbde8)
GUEST_FUNCTION(0x49977e, node_construct_unwind_inner_base) {
    undo_base_if(ctx, kInnerBaseBuilt, kInnerBase, kFrameworkObjectBody);
}
FRAMEWORK_UNWIND_SAVED_SLOT(0x4997e3, node_construct_unwind_list_base, kThis, kChildren, kListDestruct)
FRAMEWORK_UNWIND_SAVED(0x49986a, node_construct_unwind_children, kThis, kChildren, kChildListDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x499876, node_construct_unwind_name, kThis, kName, kStringDestruct)
GUEST_FUNCTION(0x499883, node_construct_unwind_interface) {
    undo_base_if(ctx, kInterfaceBuilt, kInterface, kInterfaceBody);
}
GUEST_FUNCTION(0x499899, node_construct_unwind_framework_object) {
    undo_base_if(ctx, kFrameworkObjectBuilt, kFrameworkObject, kFrameworkObjectBody);
}

// --- Attaching -----------------------------------------------------------------------------------------------------

// int attach (CountedRef source, const ToolString& name, context, owner): name, context and owner taken; the
// source's children built through the owner and added. A child that cannot be made ends the walk: every child
// goes again and the answer is 0. The source is released on every way out.
GUEST_FUNCTION(0x4998ca, node_attach) {
    uint32_t part = part_of(ctx.ecx), name = arg(ctx, 1), context = arg(ctx, 2), owner = arg(ctx, 3);
    open_frame(ctx, 0x499d5d, kAttachLocals);
    uint32_t source = ctx.ebp + 8;
    set_eh_state(ctx, kAttachSourceState);
    slot_call(ctx, kStringAssign, part + kName, here, {name});
    write32(ctx, part + kContext, context);
    write32(ctx, part + kOwner, owner);
    uint32_t result = 1;
    uint32_t description = read32(ctx, source);
    if (description != 0) {
        uint32_t iterator = ctx.ebp - kAttachIterator;
        open_walk(ctx, description + 0x20, kAttachIterator, kAttachIteratorBaseState, kAttachIteratorState, here);
        while (!at_end(ctx, iterator, here)) {
            uint32_t element = read32(ctx, iterator + kIterCurrent) + kNodePayload;
            uint32_t self = own_interface(ctx, part);

            push32(ctx, self);
            push_counted_ref_copy(ctx, element, kAttachCreateCopy, here);
            set_eh_state(ctx, kAttachCreateCopyState);
            set_eh_state(ctx, kAttachIteratorState);
            ctx.ecx = owner;
            call(ctx, virtual_slot(ctx, owner, kOwnerCreateSlot), here);
            uint32_t child = dynamic_cast_to(ctx, ctx.eax, kNodeHandleType, kChildNodeType, here);
            if (child == 0) break;

            push32(ctx, self);
            push_counted_ref_copy(ctx, element, kAttachInitCopy, here);
            set_eh_state(ctx, kAttachInitCopyState);
            set_eh_state(ctx, kAttachIteratorState);
            ctx.ecx = child;
            call(ctx, virtual_slot(ctx, child, kChildInitSlot), here);
            if (ctx.eax != 0) {
                call_virtual(ctx, own_interface(ctx, part), kAddChildSlot, here, {child});
                slot_call(ctx, kIterNext, iterator, here);
                continue;
            }
            release_to_owner(ctx, part, node_interface_of(ctx, child), 0, here);
            uint32_t described = read32(ctx, element);
            uint32_t child_name_text = call_virtual(ctx, described, kDescriptionNameSlot, here);
            uint32_t type_name = call_virtual(ctx, described, kTypeNameSlot, here);
            raise_message(ctx, kAttachMessage, kInitFailedBefore,
                          {name_piece(child_name_text), text_piece(kInitFailedMiddle), name_piece(type_name),
                           text_piece(kInitFailedAfter)},
                          0, kAttachIteratorState, here);
            break;
        }
        if (!at_end(ctx, iterator, here)) {
            call_virtual(ctx, own_interface(ctx, part), kClearChildrenSlot, here);
            result = 0;
        }
        set_eh_state(ctx, kAttachSourceState);
        call(ctx, 0x499d4b, here);
    }
    set_eh_state(ctx, kNoState);
    call(ctx, 0x499d54, here);
    close_frame(ctx);
    return_stdcall(ctx, 4, result);
}
FRAMEWORK_HANDLER(0x499d5d, node_attach_handler, 0x4bbe38)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49998b, node_attach_unwind_base_iterator, kAttachIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x499d11, node_attach_unwind_exception, 0x58, kExceptionDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x499d1b, node_attach_unwind_after, 0x40, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x499d25, node_attach_unwind_middle, 0x38, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x499d2f, node_attach_unwind_message, 0x28, kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x499d39, node_attach_unwind_init_copy, kAttachInitCopy, 0, kCountedRefRelease)
FRAMEWORK_UNWIND_SAVED(0x499d42, node_attach_unwind_create_copy, kAttachCreateCopy, 0, kCountedRefRelease)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x499d4b, node_attach_end_walk, kAttachIterator, kCursorRelease)
GUEST_FUNCTION(0x499d54, node_attach_unwind_source) {
    ctx.ecx = ctx.ebp + 8;
    call_indirect(ctx, kCountedRefRelease);
}

// Every child handed to the owner with 1 and unlinked, first to last.
GUEST_FUNCTION(0x499d78, node_clear_children) {
    uint32_t part = part_of(ctx.ecx), children = part + kChildren;
    while (slot_call(ctx, kListIsEmpty, children, here) == 0) {
        uint32_t child = read32(ctx, read32(ctx, children + kListFirst) + kNodePayload);
        release_to_owner(ctx, part, node_interface_of(ctx, child), 1, here);
        slot_call(ctx, kListRemoveFirst, children, here);
    }
    return_stdcall_void(ctx, 0);
}

// --- Name, context and owner ---------------------------------------------------------------------------------------

GUEST_FUNCTION(0x499e03, node_name) { return_stdcall(ctx, 0, part_of(ctx.ecx) + kName); }

GUEST_FUNCTION(0x499e1f, node_has_name) {
    uint32_t part = part_of(ctx.ecx), other = arg(ctx, 0);
    uint32_t name = call_virtual(ctx, own_interface(ctx, part), kNameSlot, here);
    return_stdcall(ctx, 1, names_match(ctx, name, other, here) ? 1 : 0);
}

namespace {
// The context object's slot 3 or 4, the context read through slot 6.
void context_call(CpuContext& ctx, unsigned slot, uint32_t here) {
    uint32_t part = part_of(ctx.ecx);
    uint32_t context = call_virtual(ctx, own_interface(ctx, part), kContextSlot, here);
    return_stdcall(ctx, 0, call_virtual(ctx, context, slot, here));
}
}  // namespace
GUEST_FUNCTION(0x499e88, node_context_call_a) { context_call(ctx, 3, here); }
GUEST_FUNCTION(0x499ed5, node_context_call_b) { context_call(ctx, 4, here); }

GUEST_FUNCTION(0x499f22, node_context) { return_stdcall(ctx, 0, read32(ctx, part_of(ctx.ecx) + kContext)); }
GUEST_FUNCTION(0x499f3e, node_owner) { return_stdcall(ctx, 0, read32(ctx, part_of(ctx.ecx) + kOwner)); }

// --- Children ------------------------------------------------------------------------------------------------------

// int add_child (node): 0 when a child of that name is there already, or when no list node can be had (nothing
// is appended then); else the child goes last and the answer is 1.
GUEST_FUNCTION(0x499f5a, node_add_child) {
    uint32_t part = part_of(ctx.ecx), child = arg(ctx, 0);
    open_frame(ctx, 0x49a112, kAddLocals);
    uint32_t iterator = ctx.ebp - kAddIterator;
    open_walk(ctx, part + kChildren, kAddIterator, kAddIteratorBaseState, kAddIteratorState, here);
    bool taken = false;
    while (!at_end(ctx, iterator, here)) {
        uint32_t existing = child_name(ctx, current_payload(ctx, iterator), here);
        if (names_match(ctx, existing, child_name(ctx, child, here), here)) {
            taken = true;
            break;
        }
        slot_call(ctx, kIterNext, iterator, here);
    }
    uint32_t result = 0;
    if (!taken) {
        uint32_t node = game_new(ctx, 12, here);
        write32(ctx, ctx.ebp - kAddNode, node);
        if (node != 0) {
            set_eh_state(ctx, kAddNodeState);
            slot_call(ctx, kNodeConstruct, node, here);
            write32(ctx, node + kNodePayload, child);
            set_eh_state(ctx, kAddIteratorState);
            slot_call(ctx, kListAppend, part + kChildren, here, {node});
            result = 1;
        }
    }
    set_eh_state(ctx, kNoState);
    call(ctx, 0x49a109, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}
FRAMEWORK_HANDLER(0x49a112, node_add_child_handler, 0x4bbea0)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x499fa9, node_add_child_unwind_base_iterator, kAddIterator, kIterDestruct)
FRAMEWORK_UNWIND_DELETE(0x49a0e1, node_add_child_unwind_node, kAddNode)
FRAMEWORK_UNWIND_LOCAL(0x49a109, node_add_child_unwind_iterator, kAddIterator, kNodeChildIterDestruct)

// remove_child (const ToolString& name): the first child of that name goes to the owner with 1 and leaves the
// list; none: refused with code 1.
GUEST_FUNCTION(0x49a12d, node_remove_child) {
    uint32_t part = part_of(ctx.ecx), name = arg(ctx, 0);
    open_frame(ctx, 0x49a3d8, kRemoveLocals);
    uint32_t iterator = ctx.ebp - kRemoveIterator;
    open_walk(ctx, part + kChildren, kRemoveIterator, kRemoveIteratorBaseState, kRemoveIteratorState, here);
    bool removed = false;
    while (!at_end(ctx, iterator, here)) {
        uint32_t child = current_payload(ctx, iterator);
        if (names_match(ctx, child_name(ctx, child, here), name, here)) {
            release_to_owner(ctx, part, node_interface_of(ctx, child), 1, here);
            slot_call(ctx, kRemoveCurrent, iterator, here);
            removed = true;
            break;
        }
        slot_call(ctx, kIterNext, iterator, here);
    }
    if (!removed) {
        uint32_t own_name = call_virtual(ctx, own_interface(ctx, part), kNameSlot, here);
        raise_message(ctx, kRemoveMessage, kNoChildBefore,
                      {name_piece(name), text_piece(kNoChildMiddle), name_piece(own_name), text_piece(kNoChildAfter)},
                      1, kRemoveIteratorState, here);
    }
    set_eh_state(ctx, kNoState);
    call(ctx, 0x49a3cf, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 1);
}
FRAMEWORK_HANDLER(0x49a3d8, node_remove_child_handler, 0x4bbed8)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49a182, node_remove_child_unwind_base_iterator, kRemoveIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49a3a7, node_remove_child_unwind_exception, 0x50, kExceptionDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49a3b1, node_remove_child_unwind_after, 0x38, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49a3bb, node_remove_child_unwind_middle, 0x30, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49a3c5, node_remove_child_unwind_message, 0x14, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49a3cf, node_remove_child_unwind_iterator, kRemoveIterator, kNodeChildIterDestruct)

// dispatch (arg), this = the FrameworkObject: each child's own dispatch until one answers non-zero.
GUEST_FUNCTION(0x49a40c, node_for_each_child) {
    uint32_t part = ctx.ecx - kFrameworkObject, value = arg(ctx, 0);
    open_frame(ctx, 0x49a50b, kForEachLocals);
    uint32_t iterator = ctx.ebp - kForEachIterator;
    open_walk(ctx, part + kChildren, kForEachIterator, kForEachIteratorBaseState, kForEachIteratorState, here);
    uint32_t result = 0;
    while (!at_end(ctx, iterator, here)) {
        uint32_t child = current_payload(ctx, iterator);
        result = call_virtual(ctx, virtual_object_base(ctx, child), kDispatchSlot, here, {value});
        if (result != 0) break;
        slot_call(ctx, kIterNext, iterator, here);
    }
    set_eh_state(ctx, kNoState);
    call(ctx, 0x49a502, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}
FRAMEWORK_HANDLER(0x49a50b, node_for_each_child_handler, 0x4bbf28)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49a45b, node_for_each_child_unwind_base_iterator, kForEachIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49a502, node_for_each_child_unwind_iterator, kForEachIterator, kNodeChildIterDestruct)

// --- Defaults of the later NodeInterface slots ------------------------------------------------------------------

GUEST_FUNCTION(0x49a3f2, node_default_zero) { return_stdcall(ctx, 4, 0); }
GUEST_FUNCTION(0x49ad86, node_index_of) { return_stdcall(ctx, 1, read32(ctx, kNotFoundIndex)); }
GUEST_FUNCTION(0x49ada3, node_default_zero2) { return_stdcall(ctx, 2, 0); }
GUEST_FUNCTION(0x49adbd, node_default_nop) { return_stdcall_void(ctx, 1); }
GUEST_FUNCTION(0x49add5, node_default_zero1) { return_stdcall(ctx, 1, 0); }
GUEST_FUNCTION(0x49adef, node_default_nop2) { return_stdcall_void(ctx, 1); }

}  // namespace sporewake
