// The objects attached to a NodeKind0 part: attach (made by the node's container for a source, bound to it and
// to a node of the model tree), detach, detach all, count, n-th, find by key and the restart pass. `this` is the
// part (the start of the NodeKind0).
#include <cstdint>

#include "cpu/registration.h"
#include "sporewake/animation/tree_frames.h"
#include "sporewake/scene/node_frames.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

namespace tf = tree_frames;

constexpr uint32_t kChanged = 0x74, kAttached = 0x88, kTreeRoot = 0x98;
constexpr uint32_t kMadeType = 0x4c27c8, kAttachedType = 0x4c27e8;
constexpr uint32_t kIteratorDestruct = 0x4a3ce0;
constexpr uint32_t kStrangerText = 0x4f7df4, kStrangerMiddleText = 0x4f7e1c, kStrangerEndText = 0x4f7e34;
// NodeInterface slots: name, match a key, container. The container's slots: make, give back.
constexpr unsigned kNameSlot = 2, kMatchSlot = 3, kContainerSlot = 7, kMakeSlot = 7, kGiveBackSlot = 8;
// An attached object's primary slots.
constexpr unsigned kBindSlot = 0, kWantsRestartSlot = 10, kStartSlot = 11, kRestartSlot = 13;

uint32_t own_interface(const CpuContext& ctx, uint32_t part) {
    return part == 0 ? 0 : virtual_base(ctx, part + 4, 2);
}
uint32_t container_of(CpuContext& ctx, uint32_t part, uint32_t here) {
    return call_virtual(ctx, own_interface(ctx, part), kContainerSlot, here);
}
void give_back(CpuContext& ctx, uint32_t part, uint32_t object, uint32_t flag, uint32_t here) {
    uint32_t container = container_of(ctx, part, here);
    call_virtual(ctx, container, kGiveBackSlot, here, {node_interface_of(ctx, object), flag});
}
uint32_t payload(const CpuContext& ctx, uint32_t iterator) {
    return read32(ctx, read32(ctx, iterator + kIterCurrent) + kNodePayload);
}
bool at_end(CpuContext& ctx, uint32_t iterator, uint32_t here) {
    return slot_call(ctx, kIterAtEnd, iterator, here) != 0;
}
// A walk over `attached` in the frame at ebp - offset: the iterator built, its states stored.
uint32_t open_walk(CpuContext& ctx, uint32_t part, uint32_t offset, uint32_t here) {
    uint32_t iterator = ctx.ebp - offset;
    slot_call(ctx, kIterConstruct, iterator, here, {part + kAttached});
    set_eh_state(ctx, tf::kIteratorBaseState);
    set_eh_state(ctx, tf::kIteratorState);
    return iterator;
}
// The walk ended through its unwind entry, the frame closed.
void close_walk(CpuContext& ctx, uint32_t unwind_entry, uint32_t here) {
    set_eh_state(ctx, tf::kNoState);
    call(ctx, unwind_entry, here);
    close_frame(ctx);
}

}  // namespace

// void* attach (CountedRef source, int start, SceneTreeInterface* parent): the container makes an object for the
// source; bound to the source and the parent (the tree root for 0) it is listed at the end and, when asked,
// started. An object that is not of the attached type gives 0; a refused bind gives it back with 0.
GUEST_FUNCTION(0x49efa6, node_kind0_part_attach) {
    uint32_t part = ctx.ecx, start = arg(ctx, 1), parent = arg(ctx, 2);
    open_frame(ctx, 0x49f20d, tf::kAttachLocals);
    uint32_t source = ctx.ebp + 8;
    set_eh_state(ctx, tf::kAttachSourceState);
    if (parent == 0) parent = read32(ctx, part + kTreeRoot);
    uint32_t container = container_of(ctx, part, here);
    uint32_t owner = own_interface(ctx, part);
    push32(ctx, owner);
    push_counted_ref_copy(ctx, source, tf::kAttachCreateCopy, here);
    set_eh_state(ctx, tf::kAttachCreateCopyState);
    set_eh_state(ctx, tf::kAttachSourceState);
    ctx.ecx = container;
    call(ctx, virtual_slot(ctx, container, kMakeSlot), here);
    uint32_t object = dynamic_cast_to(ctx, ctx.eax, kMadeType, kAttachedType, here);
    uint32_t result = 0;
    if (object != 0) {
        push32(ctx, parent);
        push_counted_ref_copy(ctx, source, tf::kAttachBindCopy, here);
        set_eh_state(ctx, tf::kAttachBindCopyState);
        set_eh_state(ctx, tf::kAttachSourceState);
        ctx.ecx = object;
        call(ctx, virtual_slot(ctx, object, kBindSlot), here);
        if (ctx.eax == 0) {
            give_back(ctx, part, object, 0, here);
        } else {
            uint32_t node = game_new(ctx, 12, here);
            write32(ctx, ctx.ebp - tf::kAttachNode, node);
            set_eh_state(ctx, tf::kAttachNodeState);
            if (node != 0) {
                slot_call(ctx, kNodeConstruct, node, here);
                write32(ctx, node + kNodePayload, object);
            }
            set_eh_state(ctx, tf::kAttachSourceState);
            // A list node that cannot be had leaves the object unlisted.
            if (node != 0) slot_call(ctx, kListAppend, part + kAttached, here, {node});
            if (start != 0) call_virtual(ctx, object, kStartSlot, here);
            result = object;
        }
    }
    set_eh_state(ctx, tf::kNoState);
    call(ctx, 0x49f204, here);
    close_frame(ctx);
    return_stdcall(ctx, 3, result);
}
FRAMEWORK_HANDLER(0x49f20d, node_kind0_part_attach_handler, 0x4bc7f0)
GUEST_FUNCTION(0x49f204, node_kind0_part_attach_unwind_source) {
    ctx.ecx = ctx.ebp + 8;
    call_indirect(ctx, kCountedRefRelease);
}
FRAMEWORK_UNWIND_SAVED(0x49f1fb, node_kind0_part_attach_unwind_create_copy, tf::kAttachCreateCopy, 0,
                       kCountedRefRelease)
FRAMEWORK_UNWIND_SAVED(0x49f1f2, node_kind0_part_attach_unwind_bind_copy, tf::kAttachBindCopy, 0,
                       kCountedRefRelease)
FRAMEWORK_UNWIND_DELETE(0x49f1b6, node_kind0_part_attach_unwind_node, tf::kAttachNode)

// void detach (object): its first listing given back to the container with 1 and removed, the change noted; an
// object that is not attached is reported and nothing changes.
GUEST_FUNCTION(0x49f228, node_kind0_part_detach) {
    uint32_t part = ctx.ecx, object = arg(ctx, 0);
    open_frame(ctx, 0x49f4c0, tf::kDetachLocals);
    uint32_t iterator = open_walk(ctx, part, tf::kDetachIterator, here);
    bool found = false;
    while (!at_end(ctx, iterator, here)) {
        if (payload(ctx, iterator) == object) {
            found = true;
            break;
        }
        slot_call(ctx, kIterNext, iterator, here);
    }
    if (found) {
        give_back(ctx, part, object, 1, here);
        slot_call(ctx, kRemoveCurrent, iterator, here);
        write32(ctx, part + kChanged, 1);
    } else if (object != 0) {
        uint32_t message = ctx.ebp - tf::kDetachMessage, middle = ctx.ebp - tf::kDetachMiddle,
                 end = ctx.ebp - tf::kDetachEnd, exception = ctx.ebp - tf::kDetachException;
        make_text(ctx, message, kStrangerText, here);
        set_eh_state(ctx, tf::kDetachMessageState);
        uint32_t object_name = call_virtual(ctx, node_interface_of(ctx, object), kNameSlot, here);
        slot_call(ctx, kStringAppend, message, here, {object_name, 1});
        make_text(ctx, middle, kStrangerMiddleText, here);
        set_eh_state(ctx, tf::kDetachMiddleState);
        slot_call(ctx, kStringAppend, message, here, {middle, 1});
        uint32_t own_name = call_virtual(ctx, own_interface(ctx, part), kNameSlot, here);
        slot_call(ctx, kStringAppend, message, here, {own_name, 1});
        make_text(ctx, end, kStrangerEndText, here);
        set_eh_state(ctx, tf::kDetachEndState);
        slot_call(ctx, kStringAppend, message, here, {end, 1});
        slot_call(ctx, kExceptionConstruct, exception, here, {message, 0});
        set_eh_state(ctx, tf::kDetachExceptionState);
        push32(ctx, exception);
        call(ctx, import_target(ctx, kReporterInstance), here);
        ctx.ecx = ctx.eax;
        call(ctx, import_target(ctx, kReporterReport), here);
        set_eh_state(ctx, tf::kDetachEndState);
        call(ctx, 0x49f48f, here);
        set_eh_state(ctx, tf::kDetachMiddleState);
        call(ctx, 0x49f499, here);
        set_eh_state(ctx, tf::kDetachMessageState);
        call(ctx, 0x49f4a3, here);
        set_eh_state(ctx, tf::kIteratorState);
        call(ctx, 0x49f4ad, here);
    }
    // A null object that is not attached has no name to tell: nothing is reported and nothing changes.
    close_walk(ctx, 0x49f4b7, here);
    return_stdcall_void(ctx, 1);
}
FRAMEWORK_HANDLER(0x49f4c0, node_kind0_part_detach_handler, 0x4bc830)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49f279, node_kind0_part_detach_unwind_base_iterator, tf::kDetachIterator,
                            kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49f4b7, node_kind0_part_detach_unwind_iterator, tf::kDetachIterator, kIteratorDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49f4ad, node_kind0_part_detach_unwind_message, tf::kDetachMessage, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49f4a3, node_kind0_part_detach_unwind_middle, tf::kDetachMiddle, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49f499, node_kind0_part_detach_unwind_end, tf::kDetachEnd, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49f48f, node_kind0_part_detach_unwind_exception, tf::kDetachException,
                            kExceptionDestruct)

// void detach_all (): every object given back with 1 and removed, first to last; the change noted even when
// nothing was attached.
GUEST_FUNCTION(0x49f4da, node_kind0_part_detach_all) {
    uint32_t part = ctx.ecx, attached = part + kAttached;
    while (slot_call(ctx, kListIsEmpty, attached, here) == 0) {
        uint32_t object = read32(ctx, read32(ctx, attached + kListFirst) + kNodePayload);
        give_back(ctx, part, object, 1, here);
        slot_call(ctx, kListRemoveFirst, attached, here);
    }
    write32(ctx, part + kChanged, 1);
    return_stdcall_void(ctx, 0);
}

// unsigned attached_count ().
GUEST_FUNCTION(0x49f59e, node_kind0_part_attached_count) {
    return_stdcall(ctx, 0, slot_call(ctx, kListCount, ctx.ecx + kAttached, here));
}

// void* attached_at (unsigned n): the n-th object in attach order; an n at or past the end answers 0.
GUEST_FUNCTION(0x49f5c3, node_kind0_part_attached_at) {
    uint32_t part = ctx.ecx, n = arg(ctx, 0);
    open_frame(ctx, 0x49f691, tf::kAtLocals);
    uint32_t iterator = open_walk(ctx, part, tf::kAtIterator, here);
    uint32_t result = 0;
    bool past_end = false;
    for (uint32_t i = 0; i < n && !past_end; ++i) {
        past_end = at_end(ctx, iterator, here);
        if (!past_end) slot_call(ctx, kIterNext, iterator, here);
    }
    if (!past_end && !at_end(ctx, iterator, here)) result = payload(ctx, iterator);
    close_walk(ctx, 0x49f683, here);
    return_stdcall(ctx, 1, result);
}
FRAMEWORK_HANDLER(0x49f691, node_kind0_part_attached_at_handler, 0x4bc880)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49f620, node_kind0_part_attached_at_unwind_base_iterator, tf::kAtIterator,
                            kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49f683, node_kind0_part_attached_at_unwind_iterator, tf::kAtIterator, kIteratorDestruct)

// void* find_attached (key): the first object in attach order whose NodeInterface accepts the key, or 0.
GUEST_FUNCTION(0x49f6ac, node_kind0_part_find_attached) {
    uint32_t part = ctx.ecx, key = arg(ctx, 0);
    open_frame(ctx, 0x49f7b0, tf::kFindLocals);
    uint32_t iterator = open_walk(ctx, part, tf::kFindIterator, here);
    uint32_t result = 0;
    while (!at_end(ctx, iterator, here)) {
        uint32_t object = payload(ctx, iterator);
        if (call_virtual(ctx, node_interface_of(ctx, object), kMatchSlot, here, {key}) != 0) {
            result = object;
            break;
        }
        slot_call(ctx, kIterNext, iterator, here);
    }
    close_walk(ctx, 0x49f7a7, here);
    return_stdcall(ctx, 1, result);
}
FRAMEWORK_HANDLER(0x49f7b0, node_kind0_part_find_attached_handler, 0x4bc8b0)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49f6fd, node_kind0_part_find_attached_unwind_base_iterator, tf::kFindIterator,
                            kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49f7a7, node_kind0_part_find_attached_unwind_iterator, tf::kFindIterator,
                       kIteratorDestruct)

// void restart_attached (): every object in list order takes its first step and, when it wants to, starts.
GUEST_FUNCTION(0x49f7fe, node_kind0_part_restart_attached) {
    uint32_t part = ctx.ecx;
    open_frame(ctx, 0x49f8fe, tf::kRestartLocals);
    uint32_t iterator = open_walk(ctx, part, tf::kRestartIterator, here);
    while (!at_end(ctx, iterator, here)) {
        uint32_t object = payload(ctx, iterator);
        call_virtual(ctx, object, kRestartSlot, here);
        if (call_virtual(ctx, object, kWantsRestartSlot, here) != 0) call_virtual(ctx, object, kStartSlot, here);
        slot_call(ctx, kIterNext, iterator, here);
    }
    close_walk(ctx, 0x49f8f5, here);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_HANDLER(0x49f8fe, node_kind0_part_restart_attached_handler, 0x4bc8e0)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49f84f, node_kind0_part_restart_attached_unwind_base_iterator, tf::kRestartIterator,
                            kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49f8f5, node_kind0_part_restart_attached_unwind_iterator, tf::kRestartIterator,
                       kIteratorDestruct)

}  // namespace sporewake::animation
