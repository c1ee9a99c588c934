// Scene: the inner steps of advancing through time. Members are told of each step; bound nodes queue timed
// entries, which are ordered by time, trimmed, and delivered to their bindings' handlers when due.
#include <cstdint>
#include <unordered_set>

#include "cpu/registration.h"
#include "sporewake/scene/node_frames.h"
#include "sporewake/scene/scene.h"

namespace sporewake {

using namespace recomp;

namespace {

using namespace step_frames;

// Written one after the other into the comparator on scene_next_step's stack, base first, the way
// a derived object is built up.
constexpr uint32_t kComparatorBaseVtable = 0x4b3304, kComparatorVtable = 0x4b3314;
constexpr uint32_t kComparatorBaseDestruct = 0x4a3300, kComparatorDestruct = 0x4a3360;
// Overwrites an entry that already exists; the sort uses it to shift values between list nodes,
// while kTimedEntryCopy builds a new entry in raw stack space.
constexpr uint32_t kTimedEntryAssign = 0x483dfd;
// The boundary time of a step (game data).
constexpr uint32_t kStepBoundary = 0x4b31c8;
// More of the tools library's iterator operations.
constexpr uint32_t kIterSeekEnd = 0x525770, kIterSamePosition = 0x525774, kIterSetPosition = 0x52577c,
                   kIterPrevious = 0x525780, kIterDiffers = 0x525784;

// SceneBinding and TimedEntry fields.
constexpr uint32_t kBindingTag = 0, kBindingNode = 4, kBindingHandler = 8;
// A timed entry lies inside its list node, so current_element gives its address directly. The
// member and binding lists hold pointers there, which take one more read32.
constexpr uint32_t kEntryBinding = 0, kEntryTime = 4, kEntryPayload = 8;
// Slots: a member, a bound node, a handler, the comparator, the scene.
constexpr unsigned kMemberStepSlot = 2, kNodeQueueSlot = 10, kHandlerDroppedSlot = 1, kHandlerWantsSlot = 2,
                   kHandlerDeliverSlot = 3, kComparatorAfterSlot = 1, kRemoveBindingSlot = 21;

// The x87 comparison of two floats: equal also when unordered.
bool x87_equal(float a, float b) { return !(a < b) && !(a > b); }

// Builds an iterator over the list at ebp - offset, inside the frame the caller has already
// opened. It returns with the exception state at `state`, so the caller must later lower the state
// and call the matching unwind routine to end the walk.
void open_typed_walk(CpuContext& ctx, uint32_t list, uint32_t offset, uint32_t base_state, uint32_t state,
                     uint32_t here) {
    slot_call(ctx, kIterConstruct, ctx.ebp - offset, here, {list});
    set_eh_state(ctx, base_state);
    set_eh_state(ctx, state);
}
bool at_end(CpuContext& ctx, uint32_t iterator, uint32_t here) {
    return slot_call(ctx, kIterAtEnd, iterator, here) != 0;
}
// Answers the address of the element in the list node, not its value. Must not be used once at_end
// is true.
uint32_t current_element(const CpuContext& ctx, uint32_t iterator) {
    return read32(ctx, iterator + kIterCurrent) + kNodePayload;
}
// The two cdecl position tests of the tools library.
bool positions_differ(CpuContext& ctx, uint32_t a, uint32_t b, uint32_t here) {
    return call_cdecl_at(ctx, import_target(ctx, kIterDiffers), here, {a, b}) != 0;
}
// Non-zero means a belongs behind b. The sort moves entries only on that answer, so entries the
// comparator does not separate keep the order in which they were queued.
bool comes_after(CpuContext& ctx, uint32_t comparator, uint32_t a, uint32_t b, uint32_t here) {
    return call_virtual(ctx, comparator, kComparatorAfterSlot, here, {a, b}) != 0;
}

// Whether the binding list still holds the record (a walk of its own on the guest stack).
bool binding_listed(CpuContext& ctx, uint32_t scene, uint32_t binding, uint32_t here) {
    GuestLocals walk(ctx, 12);
    slot_call(ctx, kIterConstruct, walk.at, here, {scene + kSceneBindings});
    bool found = false;
    while (!found && !at_end(ctx, walk.at, here)) {
        // Compares record addresses only and never reads through `binding`, so the question may be
        // asked about a record that has already been freed.
        found = read32(ctx, current_element(ctx, walk.at)) == binding;
        slot_call(ctx, kIterNext, walk.at, here);
    }
    slot_call(ctx, kIterDestruct, walk.at, here);
    return found;
}

// The insertion sort of the queue: stable, entries moved by value.
void sort_entries(CpuContext& ctx, uint32_t entries, uint32_t comparator, uint32_t here) {
    // No frame is opened here: these offsets lie in scene_next_step's frame, and the states set
    // below belong to its unwind table. The function can therefore run only under that frame,
    // entered with kComparatorState, which it restores at the end.
    uint32_t first = ctx.ebp - kFirst, end = ctx.ebp - kEnd, prev = ctx.ebp - kPrev, cur = ctx.ebp - kCur,
             src = ctx.ebp - kSrc, dst = ctx.ebp - kDst, saved = ctx.ebp - kSaved;
    open_typed_walk(ctx, entries, kFirst, kFirstBaseState, kFirstState, here);
    open_typed_walk(ctx, entries, kEnd, kEndBaseState, kEndState, here);
    slot_call(ctx, kIterSeekEnd, end, here);
    // The second test is made only when the first fails. Either one skips the sort, and then just
    // `first` and `end` are torn down, since the other iterators were never built.
    bool empty = call_cdecl_at(ctx, import_target(ctx, kIterSamePosition), here, {first, end}) != 0 ||
                 at_end(ctx, first, here);
    if (!empty) {
        slot_call(ctx, kIterCopyConstruct, prev, here, {first});
        set_eh_state(ctx, kPrevBaseState);
        set_eh_state(ctx, kPrevState);
        slot_call(ctx, kIterCopyConstruct, cur, here, {first});
        set_eh_state(ctx, kCurBaseState);
        set_eh_state(ctx, kCurState);
        // cur starts one place ahead of prev and both advance together, so they stay neighbours.
        // The sort changes the values in the nodes, never the nodes' positions.
        slot_call(ctx, kIterNext, cur, here);
        // src and dst take their start from `first` only to be valid iterators; both are
        // repositioned before each shift.
        call_thiscall_at(ctx, kSceneListCIterCopy, src, here, {first});
        set_eh_state(ctx, kSrcState);
        call_thiscall_at(ctx, kSceneListCIterCopy, dst, here, {first});
        set_eh_state(ctx, kDstState);
        while (positions_differ(ctx, cur, end, here)) {
            // Everything up to prev is already in order, so one comparison tells whether cur must
            // move. With times 1, 3, 2 and cur on 2: 2 is saved, 3 is copied into the third place,
            // 1 does not come after 2, and the saved 2 goes into the second place.
            if (comes_after(ctx, comparator, current_element(ctx, prev), current_element(ctx, cur), here)) {
                // The first assignment of the shift overwrites cur's element, so its value has to
                // be copied out before.
                call_thiscall_at(ctx, kTimedEntryCopy, saved, here, {current_element(ctx, cur)});
                set_eh_state(ctx, kSavedState);
                slot_call(ctx, kIterSetPosition, src, here, {prev});
                slot_call(ctx, kIterSetPosition, dst, here, {cur});
                // The first pass needs no test, as prev is known to come after cur. In the loop
                // condition the position test must stay first: once dst reaches the front, src has
                // stepped off before it and has no element to compare. With times 3, 1 that
                // happens after a single shift.
                do {
                    call_thiscall_at(ctx, kTimedEntryAssign, current_element(ctx, dst), here,
                                     {current_element(ctx, src)});
                    slot_call(ctx, kIterPrevious, src, here);
                    slot_call(ctx, kIterPrevious, dst, here);
                } while (positions_differ(ctx, dst, first, here) &&
                         comes_after(ctx, comparator, current_element(ctx, src), saved, here));
                call_thiscall_at(ctx, kTimedEntryAssign, current_element(ctx, dst), here, {saved});
                // The state is lowered before the destructor runs, so an exception from it would
                // not destroy the saved entry a second time. The teardown steps below follow the
                // same pattern.
                set_eh_state(ctx, kDstState);
                call(ctx, 0x4984d8, here);
            }
            slot_call(ctx, kIterNext, prev, here);
            slot_call(ctx, kIterNext, cur, here);
        }
        // Teardown runs in reverse order of construction: dst, src, cur, prev, then end and first
        // outside the block. Each call goes to the same routine that unwinding uses for that
        // local.
        set_eh_state(ctx, kSrcState);
        call(ctx, 0x4984e4, here);
        set_eh_state(ctx, kCurState);
        call(ctx, 0x4984ed, here);
        set_eh_state(ctx, kPrevState);
        call(ctx, 0x4984f9, here);
        set_eh_state(ctx, kEndState);
        call(ctx, 0x498505, here);
    }
    set_eh_state(ctx, kFirstState);
    call(ctx, 0x498528, here);
    set_eh_state(ctx, kComparatorState);
    call(ctx, 0x498531, here);
}

}  // namespace

// broadcast_step (float step): every member's slot 2 with the step, in list order.
GUEST_FUNCTION(0x497ff1, scene_broadcast_step) {
    // The step is kept as its raw 32-bit word and handed on unchanged, with no float conversion.
    uint32_t self = ctx.ecx, step = arg(ctx, 0);
    open_frame(ctx, 0x4980ad, kWalkLocals);
    uint32_t iterator = ctx.ebp - kWalkIterator;
    open_typed_walk(ctx, self + kSceneMembers, kWalkIterator, kWalkIteratorBaseState, kWalkIteratorState, here);
    while (!at_end(ctx, iterator, here)) {
        call_virtual(ctx, read32(ctx, current_element(ctx, iterator)), kMemberStepSlot, here, {step});
        slot_call(ctx, kIterNext, iterator, here);
    }
    set_eh_state(ctx, kNoState);
    // Ends the walk on the normal path through the routine that also serves as its unwind action.
    call(ctx, 0x4980a4, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 1);
}
// The address must equal the one scene_broadcast_step gives to open_frame; the other handler stubs
// in this file pair up with their functions in the same way.
FRAMEWORK_HANDLER(0x4980ad, scene_broadcast_step_handler, 0x4bbaa0)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x498040, scene_broadcast_step_unwind_base_iterator, kWalkIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4980a4, scene_broadcast_step_unwind_iterator, kWalkIterator, kSceneListAIterDestruct)

// float next_step (float remaining, int keep): the bound nodes queue their entries, the queue is ordered by time
// (stably), with keep 0 the leading entries at the boundary time go, and the first entry whose handler wants it
// gives the step; none: the remaining time.
GUEST_FUNCTION(0x4980c7, scene_next_step) {
    uint32_t self = ctx.ecx, remaining = arg(ctx, 0), keep = arg(ctx, 1);
    // The same argument word as `remaining`, read as a float. It stands as the answer unless an
    // entry below replaces it.
    float result = arg_f32(ctx, 0);
    open_frame(ctx, 0x49868d, kNextLocals);
    // The queue belongs to the scene and outlives this call: what is collected and sorted here is
    // what scene_dispatch_due_entries later walks and clears.
    uint32_t entries = self + kSceneEntries;

    uint32_t collect = ctx.ebp - kCollect;
    open_typed_walk(ctx, self + kSceneBindings, kCollect, kCollectBaseState, kCollectState, here);
    while (!at_end(ctx, collect, here)) {
        uint32_t binding = read32(ctx, current_element(ctx, collect));
        // Each binding's node receives the remaining time, its binding record and the queue
        // itself, so a node bound twice is asked twice, once per binding.
        call_virtual(ctx, read32(ctx, binding + kBindingNode), kNodeQueueSlot, here, {remaining, binding, entries});
        slot_call(ctx, kIterNext, collect, here);
    }

    uint32_t comparator = ctx.ebp - kComparator;
    write32(ctx, comparator, kComparatorBaseVtable);
    // One state per construction stage, so that an exception ends the comparator with the
    // destructor for the part already built.
    set_eh_state(ctx, kComparatorBaseState);
    write32(ctx, comparator, kComparatorVtable);
    set_eh_state(ctx, kComparatorState);
    sort_entries(ctx, entries, comparator, here);

    if (keep == 0) {
        // Only the leading run is removed; the first entry with another time stops the loop.
        // Because x87_equal also holds for unordered values, a leading entry whose time is NaN is
        // removed as well.
        while (slot_call(ctx, kListIsEmpty, entries, here) == 0) {
            uint32_t first = read32(ctx, entries + kListFirst) + kNodePayload;
            if (!x87_equal(read_f32(ctx, first + kEntryTime), read_f32(ctx, kStepBoundary))) break;
            slot_call(ctx, kListRemoveFirst, entries, here);
        }
    }

    uint32_t choose = ctx.ebp - kChoose;
    open_typed_walk(ctx, entries, kChoose, kChooseBaseState, kChooseState, here);
    while (!at_end(ctx, choose, here)) {
        uint32_t entry = current_element(ctx, choose);
        uint32_t handler = read32(ctx, read32(ctx, entry + kEntryBinding) + kBindingHandler);
        // An unwanted entry does not shorten the step but stays queued. With 0.2 unwanted, 0.5
        // wanted and 1.0 remaining, the answer is 0.5, and a dispatch with 0.5 then covers both
        // entries.
        if (call_virtual(ctx, handler, kHandlerWantsSlot, here) != 0) {
            result = read_f32(ctx, entry + kEntryTime);
            break;
        }
        slot_call(ctx, kIterNext, choose, here);
    }
    // The choosing walk, the comparator and the collecting walk end in that order, the reverse of
    // how they were opened.
    set_eh_state(ctx, kComparatorState);
    call(ctx, 0x498672, here);
    set_eh_state(ctx, kCollectState);
    call(ctx, 0x49867b, here);
    set_eh_state(ctx, kNoState);
    call(ctx, 0x498684, here);
    close_frame(ctx);
    // A float result is returned on the x87 stack, not in eax, hence the void return that follows.
    fpu_push(ctx, result);
    return_stdcall_void(ctx, 2);
}
FRAMEWORK_HANDLER(0x49868d, scene_next_step_handler, 0x4bbad0)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49811f, scene_next_step_unwind_base_collect, kCollect, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4981b6, scene_next_step_unwind_comparator_base, kComparator, kComparatorBaseDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4981fd, scene_next_step_unwind_base_first, kFirst, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49823c, scene_next_step_unwind_base_end, kEnd, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4982cd, scene_next_step_unwind_base_prev, kPrev, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x498318, scene_next_step_unwind_base_cur, kCur, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4984d8, scene_next_step_unwind_saved, kSaved, kTimedEntryDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4984e4, scene_next_step_unwind_dst, kDst, kSceneListCIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4984ed, scene_next_step_unwind_src, kSrc, kSceneListCIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4984f9, scene_next_step_unwind_cur, kCur, kSceneListCIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x498505, scene_next_step_unwind_prev, kPrev, kSceneListCIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x498528, scene_next_step_unwind_end, kEnd, kSceneListCIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x498531, scene_next_step_unwind_first, kFirst, kSceneListCIterDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4985db, scene_next_step_unwind_base_choose, kChoose, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x498672, scene_next_step_unwind_choose, kChoose, kSceneListCIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49867b, scene_next_step_unwind_comparator, kComparator, kComparatorDestruct)
FRAMEWORK_UNWIND_LOCAL(0x498684, scene_next_step_unwind_collect, kCollect, kSceneListBIterDestruct)

// dispatch_due_entries (float step): the entries due by `step` delivered in order; a refused delivery drops its
// binding. Every entry is then discarded. An entry whose binding is no longer in the binding list, or was
// refused earlier in this walk, is not delivered: its record has been freed.
GUEST_FUNCTION(0x4986a7, scene_dispatch_due_entries) {
    uint32_t self = ctx.ecx;
    float step = arg_f32(ctx, 0);
    open_frame(ctx, 0x4987dd, kWalkLocals);
    uint32_t iterator = ctx.ebp - kWalkIterator;
    open_typed_walk(ctx, self + kSceneEntries, kWalkIterator, kWalkIteratorBaseState, kWalkIteratorState, here);
    // Record addresses refused during this walk. The list test alone would accept such an address
    // again if a new binding were allocated there.
    std::unordered_set<uint32_t> gone;
    while (!at_end(ctx, iterator, here)) {
        uint32_t entry = current_element(ctx, iterator);
        // Stopping at the first later entry relies on the order scene_next_step left. An entry
        // exactly at `step` is due: with step 0.5, times 0.2 and 0.5 are handled and 0.7 ends the
        // walk.
        if (read_f32(ctx, entry + kEntryTime) > step) break;
        uint32_t binding = read32(ctx, entry + kEntryBinding);
        if (gone.count(binding) == 0 && binding_listed(ctx, self, binding, here)) {
            // Read before the delivery, because the handler may cause the record to be freed, and
            // all three are still needed to drop the binding afterwards.
            uint32_t tag = read32(ctx, binding + kBindingTag), node = read32(ctx, binding + kBindingNode),
                     handler = read32(ctx, binding + kBindingHandler);
            if (call_virtual(ctx, handler, kHandlerDeliverSlot, here, {node, read32(ctx, entry + kEntryPayload)}) ==
                0) {
                gone.insert(binding);
                call_virtual(ctx, self, kRemoveBindingSlot, here, {tag, node, handler});
            }
        }
        slot_call(ctx, kIterNext, iterator, here);
    }
    set_eh_state(ctx, kNoState);
    call(ctx, 0x4987d4, here);
    // Cleared only after the iterator over this list has been ended. Entries later than `step` go
    // too, so their nodes have to queue them again at the next scene_next_step.
    slot_call(ctx, kListClear, self + kSceneEntries, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 1);
}
FRAMEWORK_HANDLER(0x4987dd, scene_dispatch_due_entries_handler, 0x4bbb78)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4986f6, scene_dispatch_due_entries_unwind_base_iterator, kWalkIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4987d4, scene_dispatch_due_entries_unwind_iterator, kWalkIterator,
                       kSceneListCIterDestruct)

// remove_bindings (node): every binding of the node, in list order: its handler's slot 1, the record freed, the
// list node removed.
GUEST_FUNCTION(0x4987f7, scene_remove_bindings) {
    // scene_remove_node calls this last, after the node's class has dropped it, so `node` serves
    // only as an address to compare and is never read through.
    uint32_t self = ctx.ecx, node = arg(ctx, 0);
    open_frame(ctx, 0x4988f7, kWalkLocals);
    uint32_t iterator = ctx.ebp - kWalkIterator;
    open_typed_walk(ctx, self + kSceneBindings, kWalkIterator, kWalkIteratorBaseState, kWalkIteratorState, here);
    while (!at_end(ctx, iterator, here)) {
        uint32_t binding = read32(ctx, current_element(ctx, iterator));
        if (read32(ctx, binding + kBindingNode) == node) {
            // The handler is told first because its pointer is read from the record, which the
            // next call frees.
            call_virtual(ctx, read32(ctx, binding + kBindingHandler), kHandlerDroppedSlot, here);
            game_delete(ctx, binding, here);
            // No advance after a removal: the loop goes straight back to its end test and looks at
            // the iterator's current element, so neighbouring bindings of the same node are both
            // handled.
            slot_call(ctx, kRemoveCurrent, iterator, here);
        } else {
            slot_call(ctx, kIterNext, iterator, here);
        }
    }
    set_eh_state(ctx, kNoState);
    call(ctx, 0x4988ee, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 1);
}
FRAMEWORK_HANDLER(0x4988f7, scene_remove_bindings_handler, 0x4bbba8)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x498846, scene_remove_bindings_unwind_base_iterator, kWalkIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4988ee, scene_remove_bindings_unwind_iterator, kWalkIterator, kSceneListBIterDestruct)

// scene_remove_binding's handler stub and the unwind action that ends its walk.
FRAMEWORK_HANDLER(0x497fd7, scene_remove_binding_handler, 0x4bba60)
FRAMEWORK_UNWIND_LOCAL(0x497fce, scene_remove_binding_unwind_iterator, kWalkIterator, kSceneListBIterDestruct)

}  // namespace sporewake
