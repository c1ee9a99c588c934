// The typed list iterators (ToolListIterators that only fix the element type): their destructors, copies and
// assignment; the element accessor; the named-value comparators' destructors; the empty counted reference.
#include "cpu/registration.h"
#include "sporewake/scene/scene_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// Destroys, copies and assigns typed list iterators by passing the work to the shared iterator
// routines, and destroys comparators in the same manner. Each registered routine is thin: it hands
// its own handler and unwind addresses to a helper, which keeps `this` in a guest frame, steps
// through the states and, when destroying, calls the unwind action that finds `this` in that
// frame. A handler or unwind address given to a helper therefore has to be the one registered
// beside the routine.
constexpr uint32_t kComparatorBaseVtable = 0x4b386c;
// The address under which named_value_comparator_base_destruct is registered below; the derived
// comparators' unwind actions reach it by this number.
constexpr uint32_t kComparatorBaseDestruct = 0x4a3dd0;

// The empty body (state 0), then ToolListIterator::~ToolListIterator by the routine's own unwind action.
void iterator_destruct(CpuContext& ctx, uint32_t handler, uint32_t unwind, uint32_t here) {
    // `this` has to be kept in the frame because the unwind action reads it from kKeptObject, not
    // from ecx.
    open_frame_keeping(ctx, handler, ctx.ecx);
    set_eh_state(ctx, 0);
    // The state is lowered before the call, so an unwind out of the base destructor does not start
    // it again.
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, unwind, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}

// Copy construction through the shared iterator routine, answering `this`. The unwind action is
// not called here, as the new iterator must outlive the routine.
void iterator_copy(CpuContext& ctx, uint32_t handler, uint32_t here) {
    uint32_t self = ctx.ecx, source = arg(ctx, 0);
    open_frame_keeping(ctx, handler, self);
    slot_call(ctx, kIterCopyConstruct, self, here, {source});
    // Set only once the copy exists; before that there is no iterator to destroy.
    set_eh_state(ctx, 0);
    set_eh_state(ctx, 0xFFFFFFFFu);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}

// NamedValueComparator's destructor steps: the empty body, then the base's by the routine's own unwind action.
void comparator_destroy(CpuContext& ctx, uint32_t handler, uint32_t unwind, uint32_t here) {
    // Closes its frame but does not return to the guest, because the plain destructor pops no
    // argument and the deleting one pops its flags.
    open_frame_keeping(ctx, handler, ctx.ecx);
    set_eh_state(ctx, 0);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, unwind, here);
    close_frame(ctx);
}

}  // namespace

// Registers three things for one iterator type: the destructor, its handler and its unwind action.
// The macro takes the unwind address before the handler, the reverse of iterator_destruct's order,
// so take care when adding a line.
#define TYPED_ITERATOR_DESTRUCT(address, name, unwind, handler, func_info)                      \
    GUEST_FUNCTION(address, name) { iterator_destruct(ctx, handler, unwind, here); }          \
    FRAMEWORK_HANDLER(handler, name##_handler, func_info)                                       \
    FRAMEWORK_UNWIND_SAVED_SLOT(unwind, name##_unwind_iterator, kKeptObject, 0, kIterDestruct)

TYPED_ITERATOR_DESTRUCT(0x4a3240, scene_list_a_iterator_destruct, 0x4a327e, 0x4a3288, 0x4bcea0)
TYPED_ITERATOR_DESTRUCT(0x4a32a0, scene_list_b_iterator_destruct, 0x4a32de, 0x4a32e8, 0x4bcec8)
TYPED_ITERATOR_DESTRUCT(0x4a33c0, scene_list_c_iterator_destruct, 0x4a33fe, 0x4a3408, 0x4bcf18)
TYPED_ITERATOR_DESTRUCT(0x4a35e0, registry_list_a_iterator_destruct, 0x4a361e, 0x4a3628, 0x4bcfb8)
TYPED_ITERATOR_DESTRUCT(0x4a3640, registry_list_b_iterator_destruct, 0x4a367e, 0x4a3688, 0x4bcfe0)
TYPED_ITERATOR_DESTRUCT(0x4a36c0, node_child_iterator_destruct, 0x4a36fe, 0x4a3708, 0x4bd008)
TYPED_ITERATOR_DESTRUCT(0x4a37a0, name_pair_iterator_destruct, 0x4a37de, 0x4a37e8, 0x4bd030)
TYPED_ITERATOR_DESTRUCT(0x4a3950, scene_node_list_iterator_destruct, 0x4a398e, 0x4a3998, 0x4bd0c8)
TYPED_ITERATOR_DESTRUCT(0x4a3a60, model_node_list_iterator_destruct, 0x4a3a9e, 0x4a3aa8, 0x4bd130)
TYPED_ITERATOR_DESTRUCT(0x4a3ce0, node_kind0_list_iterator_destruct, 0x4a3d1e, 0x4a3d28, 0x4bd1c0)
TYPED_ITERATOR_DESTRUCT(0x4a3d40, key_list_a_iterator_destruct, 0x4a3d7e, 0x4a3d88, 0x4bd1e8)

GUEST_FUNCTION(0x4a52d0, scene_list_c_iterator_copy) { iterator_copy(ctx, 0x4a5323, here); }
// Registered for the frame's sake: this handler's unwind action destroys the copied iterator.
FRAMEWORK_HANDLER(0x4a5323, scene_list_c_iterator_copy_handler, 0x4bd758)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a5319, scene_list_c_iterator_copy_unwind_iterator, kKeptObject, 0, kIterDestruct)

GUEST_FUNCTION(0x4a5340, key_list_a_iterator_copy) { iterator_copy(ctx, 0x4a5393, here); }
FRAMEWORK_HANDLER(0x4a5393, key_list_a_iterator_copy_handler, 0x4bd780)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a5389, key_list_a_iterator_copy_unwind_iterator, kKeptObject, 0, kIterDestruct)

// The base's answer is not used: the result is this.
GUEST_FUNCTION(0x4a5260, key_list_a_iterator_assign) {
    // Held in a local because the call below may change ecx.
    uint32_t self = ctx.ecx;
    slot_call(ctx, kIterAssign, self, here, {arg(ctx, 0)});
    return_stdcall(ctx, 1, self);
}

// The address of the current node's element; only meaningful while the walk is not at its end.
GUEST_FUNCTION(0x4a36a0, list_iterator_current_element) {
    // Gives the element's place inside the node, so a caller wanting a stored pointer has to load
    // it from there.
    return_stdcall(ctx, 0, read32(ctx, ctx.ecx + kIterCurrent) + kNodePayload);
}

// Stores a null pointer and answers `this`, as a constructor does; no count is touched.
GUEST_FUNCTION(0x4a3210, counted_ref_init_null) {
    write32(ctx, ctx.ecx, 0);
    return_stdcall(ctx, 0, ctx.ecx);
}

// --- Comparators of NamedValues ------------------------------------------------------------------------------------

GUEST_FUNCTION(0x4a3dd0, named_value_comparator_base_destruct) {
    // The base has nothing to release; storing its vtable is the whole destructor.
    write32(ctx, ctx.ecx, kComparatorBaseVtable);
    return_stdcall_void(ctx, 0);
}

// Bit 0 of the argument asks for the memory to be freed: 1 or 3 frees it, 0 or 2 does not. The
// answer is the object's address either way, and must not be followed after a free.
GUEST_FUNCTION(0x4a3df0, named_value_comparator_base_delete) {
    uint32_t self = ctx.ecx;
    write32(ctx, self, kComparatorBaseVtable);
    if (arg(ctx, 0) & 1) game_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x4a3ea0, named_value_comparator_destruct) {
    // The chain ends in the base destructor, so the object is left with kComparatorBaseVtable.
    comparator_destroy(ctx, 0x4a3ee7, 0x4a3ede, here);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_HANDLER(0x4a3ee7, named_value_comparator_destruct_handler, 0x4bd238)
FRAMEWORK_UNWIND_SAVED(0x4a3ede, named_value_comparator_destruct_unwind_base, kKeptObject, 0,
                       kComparatorBaseDestruct)

GUEST_FUNCTION(0x4a3f00, named_value_comparator_delete) {
    // Both are taken before the helper opens its frame and makes calls, since they are needed
    // again afterwards.
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    comparator_destroy(ctx, 0x4a3f65, 0x4a3f3e, here);
    // Freed only after the base destructor has written to the object.
    if (flags & 1) game_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}
// The deleting destructor has its own handler and action, though both actions lead to the same
// base destructor.
FRAMEWORK_HANDLER(0x4a3f65, named_value_comparator_delete_handler, 0x4bd260)
FRAMEWORK_UNWIND_SAVED(0x4a3f3e, named_value_comparator_delete_unwind_base, kKeptObject, 0,
                       kComparatorBaseDestruct)

}  // namespace sporewake
