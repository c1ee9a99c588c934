// The framework's typed lists: ToolLists whose own vtables make and free nodes of one element type
// (clone_node, destroy_node), their destructors and deleting destructors, and the NamePair and NamedValue
// element routines. A node is the library's 8-byte header with the element at +8.
#include "cpu/registration.h"
#include "sporewake/scene/scene_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// Builds, copies and destroys the nodes of the typed lists, and the string-holding elements inside
// them, in guest memory. A clone routine lets new_node allocate the block and open an exception
// frame, fills in the element, then hands over to finish_node, which closes the frame and returns
// the node or 0. Destroying a list clears it under its typed vtable before the library's list
// destructor runs. Exception states rise after a part is built and fall before it is destroyed, so
// an unwind action meets just the parts that exist.
constexpr uint32_t kNamePairListVtable = 0x4b3484, kKeyListAVtable = 0x4b3824, kKeyListBVtable = 0x4b38c4,
                   kSceneListAVtable = 0x4b3284, kSceneListBVtable = 0x4b3274, kSceneListCVtable = 0x4b3294,
                   kRegistryListAVtable = 0x4b33a4, kRegistryListBVtable = 0x4b3394;
// Offsets inside an element are added to this one: a string at +4 of the element lies at +12 of
// the node.
constexpr uint32_t kElement = 8;  // a node's element

// The typed vtable stored, ToolList::clear through it (state 0), then ToolList::~ToolList by the routine's own
// unwind action (state -1). Leaves the frame open.
void destroy_list(CpuContext& ctx, uint32_t vtable, uint32_t handler, uint32_t unwind, uint32_t here) {
    uint32_t self = ctx.ecx;
    open_frame_keeping(ctx, handler, self);
    // This has to precede the clear, which relies on the typed vtable to free nodes of the right
    // element type.
    write32(ctx, self, vtable);
    set_eh_state(ctx, 0);
    // Clearing cannot wait for the base destructor: by the rules of C++ the base part no longer
    // dispatches to the typed overrides.
    slot_call(ctx, kListClear, self, here);
    // State -1 goes in before the base destructor is called, so an exception from it does not run
    // it a second time.
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, unwind, here);
    // The frame is closed here, so both callers can return to the guest directly.
    close_frame(ctx);
}

// The list comes in ecx and there are no stack arguments, hence the 0.
void list_destruct(CpuContext& ctx, uint32_t vtable, uint32_t handler, uint32_t unwind, uint32_t here) {
    destroy_list(ctx, vtable, handler, unwind, here);
    return_stdcall_void(ctx, 0);
}

void list_delete(CpuContext& ctx, uint32_t vtable, uint32_t handler, uint32_t unwind, uint32_t here) {
    // Saved before destroy_list opens its frame and makes calls, since both values are needed once
    // the list is gone.
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    destroy_list(ctx, vtable, handler, unwind, here);
    // Bit 0 frees the list object itself; its nodes went earlier, in the clear.
    if (flags & 1) game_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

// A new node of `size` bytes (state 0 while only the block exists), or 0. Leaves the frame open.
uint32_t new_node(CpuContext& ctx, uint32_t size, uint32_t handler, uint32_t here) {
    // The kept slot starts at 0 because no block exists yet; the real address is stored below,
    // once the allocation returns.
    open_frame_keeping(ctx, handler, 0);
    uint32_t node = game_new(ctx, size, here);
    // The unwind actions of the clone routines read the node from this slot, so it must be filled
    // before the state leaves -1.
    write32(ctx, ctx.ebp - kKeptObject, node);
    // After a failed allocation the state stays at -1 and the header is not built, but the frame
    // is open all the same: the caller must still reach finish_node.
    if (node != 0) {
        set_eh_state(ctx, 0);
        slot_call(ctx, kNodeConstruct, node, here);
    }
    return node;
}

// Counterpart of new_node, to be called once on success and on failure alike. A node of 0 passes
// through, so a failed allocation reaches the guest as a null result, and the one stack argument
// is popped.
uint32_t finish_node(CpuContext& ctx, uint32_t node) {
    set_eh_state(ctx, 0xFFFFFFFFu);
    close_frame(ctx);
    return_stdcall(ctx, 1, node);
    return node;
}

// clone_node of the lists of one word.
void clone_word_node(CpuContext& ctx, uint32_t handler, uint32_t here) {
    // Read before new_node opens its frame, while the argument is still where the caller put it.
    uint32_t source = arg(ctx, 0);
    // 12 bytes are the 8-byte header plus one word. Copying that word needs no constructor, so the
    // state stays at 0 and an exception has just the block to free.
    uint32_t node = new_node(ctx, 12, handler, here);
    if (node != 0) write32(ctx, node + kElement, read32(ctx, source + kElement));
    finish_node(ctx, node);
}

// destroy_node of the lists whose element has a destructor: nothing for 0; the element by the routine's own
// unwind action, then the node freed.
void destroy_element_node(CpuContext& ctx, uint32_t handler, uint32_t unwind, uint32_t here) {
    uint32_t node = arg(ctx, 0);
    // The frame keeps the node, not the list in ecx, because the unwind actions count their
    // offsets from the node.
    open_frame_keeping(ctx, handler, node);
    if (node != 0) {
        set_eh_state(ctx, 0);
        // Lowered before the element is destroyed, so an exception from its destructor does not
        // lead back into it.
        set_eh_state(ctx, 0xFFFFFFFFu);
        call(ctx, unwind, here);
        // The node is freed after its element, whose destructor still needs the memory.
        game_delete(ctx, node, here);
    }
    close_frame(ctx);
    return_stdcall_void(ctx, 1);
}

}  // namespace

// --- The list destructors and deleting destructors ------------------------------------------------------------

#define TYPED_LIST_DESTRUCTORS(name, vtable, destruct, d_unwind, d_handler, d_info, deleting, x_unwind, x_handler, \
                               x_info)                                                                            \
    GUEST_FUNCTION(destruct, name##_destruct) { list_destruct(ctx, vtable, d_handler, d_unwind, here); }         \
    FRAMEWORK_HANDLER(d_handler, name##_destruct_handler, d_info)                                                 \
    FRAMEWORK_UNWIND_SAVED_SLOT(d_unwind, name##_destruct_unwind_list, kKeptObject, 0, kListDestruct)            \
    GUEST_FUNCTION(deleting, name##_delete) { list_delete(ctx, vtable, x_handler, x_unwind, here); }             \
    FRAMEWORK_HANDLER(x_handler, name##_delete_handler, x_info)                                                   \
    FRAMEWORK_UNWIND_SAVED_SLOT(x_unwind, name##_delete_unwind_list, kKeptObject, 0, kListDestruct)

// The addresses come in two groups of four, for the destructor and then the deleting destructor:
// entry, unwind action, handler, info. In this first use 0x4a4030 is the entry, 0x4a4080 the
// unwind action and 0x4a408a the handler. The helpers take the handler before the unwind action,
// and the macro swaps them.
TYPED_LIST_DESTRUCTORS(name_pair_list, kNamePairListVtable, 0x4a4030, 0x4a4080, 0x4a408a, 0x4bd2c8, 0x4a4cd0,
                       0x4a4d20, 0x4a4d48, 0x4bd5f0)
TYPED_LIST_DESTRUCTORS(key_list_a, kKeyListAVtable, 0x4a4280, 0x4a42d0, 0x4a42da, 0x4bd358, 0x4a4d70, 0x4a4dc0,
                       0x4a4de8, 0x4bd618)
TYPED_LIST_DESTRUCTORS(key_list_b, kKeyListBVtable, 0x4a44b0, 0x4a4500, 0x4a450a, 0x4bd3e0, 0x4a4ea0, 0x4a4ef0,
                       0x4a4f18, 0x4bd668)
TYPED_LIST_DESTRUCTORS(scene_list_a, kSceneListAVtable, 0x4a4610, 0x4a4660, 0x4a466a, 0x4bd430, 0x4a4f40,
                       0x4a4f90, 0x4a4fb8, 0x4bd690)
TYPED_LIST_DESTRUCTORS(scene_list_b, kSceneListBVtable, 0x4a4740, 0x4a4790, 0x4a479a, 0x4bd480, 0x4a4fe0,
                       0x4a5030, 0x4a5058, 0x4bd6b8)
TYPED_LIST_DESTRUCTORS(scene_list_c, kSceneListCVtable, 0x4a4870, 0x4a48c0, 0x4a48ca, 0x4bd4d0, 0x4a5080,
                       0x4a50d0, 0x4a50f8, 0x4bd6e0)
TYPED_LIST_DESTRUCTORS(registry_list_a, kRegistryListAVtable, 0x4a4a70, 0x4a4ac0, 0x4a4aca, 0x4bd550, 0x4a5120,
                       0x4a5170, 0x4a5198, 0x4bd708)
TYPED_LIST_DESTRUCTORS(registry_list_b, kRegistryListBVtable, 0x4a4ba0, 0x4a4bf0, 0x4a4bfa, 0x4bd5a0, 0x4a51c0,
                       0x4a5210, 0x4a5238, 0x4bd730)

// --- NamePairList ------------------------------------------------------------------------------------------------

// 24-byte node: header, then the two strings copied (states 1 and 2 as each comes to life).
GUEST_FUNCTION(0x4a40b0, name_pair_list_clone_node) {
    uint32_t source = arg(ctx, 0);
    // 24 bytes are 8 for the header and 8 for each of the two strings, which therefore lie at +8
    // and +16.
    uint32_t node = new_node(ctx, 24, 0x4a41bb, here);
    if (node != 0) {
        slot_call(ctx, kStringCopyConstruct, node + kElement, here, {source + kElement});
        // Raised after the copy has succeeded: an exception in the first copy finds no string to
        // destroy, one in the second finds the first string alive.
        set_eh_state(ctx, 1);
        slot_call(ctx, kStringCopyConstruct, node + kElement + 8, here, {source + kElement + 8});
        set_eh_state(ctx, 2);
    }
    finish_node(ctx, node);
}
// Offsets in these actions count from the node: 16 is the second string, 8 is both the first
// string and the start of the whole pair.
FRAMEWORK_HANDLER(0x4a41bb, name_pair_list_clone_node_handler, 0x4bd2f0)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a414f, name_pair_list_clone_node_unwind_second, kKeptObject, 16, kStringDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a415c, name_pair_list_clone_node_unwind_first, kKeptObject, 8, kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x4a4181, name_pair_list_clone_node_unwind_pair, kKeptObject, 8, kNamePairDestruct)
FRAMEWORK_UNWIND_DELETE(0x4a41ae, name_pair_list_clone_node_unwind_block, kKeptObject)

GUEST_FUNCTION(0x4a41e0, name_pair_list_destroy_node) { destroy_element_node(ctx, 0x4a4261, 0x4a423a, here); }
FRAMEWORK_HANDLER(0x4a4261, name_pair_list_destroy_node_handler, 0x4bd330)
FRAMEWORK_UNWIND_SAVED(0x4a423a, name_pair_list_destroy_node_unwind_pair, kKeptObject, 8, kNamePairDestruct)
// The return point after operator delete: the call's argument popped, the frame closed, ret 4.
GUEST_FUNCTION(0x4a424f, name_pair_list_destroy_node_finish) {
    // Entered with the frame of destroy_node still open, since close_frame below takes down that
    // frame and not one of its own.
    ctx.esp += 4;
    close_frame(ctx);
    return_stdcall_void(ctx, 1);
}

// --- KeyListA ----------------------------------------------------------------------------------------------------

// 20-byte node: the value word copied as it is, the name copy-constructed (state 1).
GUEST_FUNCTION(0x4a4300, key_list_a_clone_node) {
    uint32_t source = arg(ctx, 0);
    // 20 bytes are the 8-byte header, a 4-byte value at +8 and an 8-byte string at +12.
    uint32_t node = new_node(ctx, 20, 0x4a43f5, here);
    if (node != 0) {
        // A plain word needs no cleanup, so no state is set between this copy and the string's.
        write32(ctx, node + kElement, read32(ctx, source + kElement));
        slot_call(ctx, kStringCopyConstruct, node + kElement + 4, here, {source + kElement + 4});
        set_eh_state(ctx, 1);
    }
    finish_node(ctx, node);
}
FRAMEWORK_HANDLER(0x4a43f5, key_list_a_clone_node_handler, 0x4bd380)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a4396, key_list_a_clone_node_unwind_name, kKeptObject, 12, kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x4a43bb, key_list_a_clone_node_unwind_value, kKeptObject, 8, kNamedValueDestruct)
FRAMEWORK_UNWIND_DELETE(0x4a43e8, key_list_a_clone_node_unwind_block, kKeptObject)

GUEST_FUNCTION(0x4a4410, key_list_a_destroy_node) { destroy_element_node(ctx, 0x4a4491, 0x4a446a, here); }
// The element is destroyed as a whole from +8; its destructor finds the name 4 bytes further on,
// at +12 of the node.
FRAMEWORK_HANDLER(0x4a4491, key_list_a_destroy_node_handler, 0x4bd3b8)
FRAMEWORK_UNWIND_SAVED(0x4a446a, key_list_a_destroy_node_unwind_value, kKeptObject, 8, kNamedValueDestruct)

// --- The lists of one word -----------------------------------------------------------------------------------------

GUEST_FUNCTION(0x4a4530, key_list_b_clone_node) { clone_word_node(ctx, 0x4a45bd, here); }
// The block is the one thing to undo here, as the copied word has no destructor.
FRAMEWORK_HANDLER(0x4a45bd, key_list_b_clone_node_handler, 0x4bd408)
FRAMEWORK_UNWIND_DELETE(0x4a45b0, key_list_b_clone_node_unwind_block, kKeptObject)

// The node goes to operator delete as it is, 0 included.
GUEST_FUNCTION(0x4a45e0, key_list_b_destroy_node) {
    // A one-word element needs no destructor, so neither a frame nor a null check of the node
    // comes first.
    game_delete(ctx, arg(ctx, 0), here);
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x4a4690, scene_list_a_clone_node) { clone_word_node(ctx, 0x4a471d, here); }
FRAMEWORK_HANDLER(0x4a471d, scene_list_a_clone_node_handler, 0x4bd458)
FRAMEWORK_UNWIND_DELETE(0x4a4710, scene_list_a_clone_node_unwind_block, kKeptObject)

GUEST_FUNCTION(0x4a47c0, scene_list_b_clone_node) { clone_word_node(ctx, 0x4a484d, here); }
FRAMEWORK_HANDLER(0x4a484d, scene_list_b_clone_node_handler, 0x4bd4a8)
FRAMEWORK_UNWIND_DELETE(0x4a4840, scene_list_b_clone_node_unwind_block, kKeptObject)

GUEST_FUNCTION(0x4a4af0, registry_list_a_clone_node) { clone_word_node(ctx, 0x4a4b7d, here); }
FRAMEWORK_HANDLER(0x4a4b7d, registry_list_a_clone_node_handler, 0x4bd578)
FRAMEWORK_UNWIND_DELETE(0x4a4b70, registry_list_a_clone_node_unwind_block, kKeptObject)

GUEST_FUNCTION(0x4a4c20, registry_list_b_clone_node) { clone_word_node(ctx, 0x4a4cad, here); }
FRAMEWORK_HANDLER(0x4a4cad, registry_list_b_clone_node_handler, 0x4bd5c8)
FRAMEWORK_UNWIND_DELETE(0x4a4ca0, registry_list_b_clone_node_unwind_block, kKeptObject)

// --- SceneListC: timed entries ---------------------------------------------------------------------------------------

GUEST_FUNCTION(0x4a48f0, scene_list_c_clone_node) {
    uint32_t source = arg(ctx, 0);
    // With the 8-byte header taken off, 12 bytes remain for the timed entry.
    uint32_t node = new_node(ctx, 20, 0x4a49a8, here);
    if (node != 0) {
        // The entry goes through its own copy routine, not a word-by-word copy, because it has a
        // destructor that the unwind and destroy actions run.
        call_thiscall_at(ctx, kTimedEntryCopy, node + kElement, here, {source + kElement});
        set_eh_state(ctx, 1);
    }
    finish_node(ctx, node);
}
FRAMEWORK_HANDLER(0x4a49a8, scene_list_c_clone_node_handler, 0x4bd4f8)
FRAMEWORK_UNWIND_SAVED(0x4a496e, scene_list_c_clone_node_unwind_entry, kKeptObject, 8, kTimedEntryDestruct)
FRAMEWORK_UNWIND_DELETE(0x4a499b, scene_list_c_clone_node_unwind_block, kKeptObject)

GUEST_FUNCTION(0x4a49d0, scene_list_c_destroy_node) { destroy_element_node(ctx, 0x4a4a51, 0x4a4a2a, here); }
FRAMEWORK_HANDLER(0x4a4a51, scene_list_c_destroy_node_handler, 0x4bd528)
FRAMEWORK_UNWIND_SAVED(0x4a4a2a, scene_list_c_destroy_node_unwind_entry, kKeptObject, 8, kTimedEntryDestruct)

// --- Elements ----------------------------------------------------------------------------------------------------

// NamePair: the second string (+8), then the first (+0), the last by the routine's own unwind action.
GUEST_FUNCTION(0x4a38d0, name_pair_destruct) {
    // The object in ecx goes straight into the frame, and both actions below take it from there,
    // so it needs no local copy.
    open_frame_keeping(ctx, 0x4a3932, ctx.ecx);
    set_eh_state(ctx, 1);
    // From state 0 on just the first string counts as alive, so it is still destroyed if the
    // second one's destructor throws.
    set_eh_state(ctx, 0);
    call(ctx, 0x4a391b, here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x4a3928, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_HANDLER(0x4a3932, name_pair_destruct_handler, 0x4bd098)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a391b, name_pair_destruct_unwind_second, kKeptObject, 8, kStringDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a3928, name_pair_destruct_unwind_first, kKeptObject, 0, kStringDestruct)

// NamedValue (const NamedValue&): the value word as it is, the name copied.
GUEST_FUNCTION(0x4a4e10, named_value_copy) {
    uint32_t self = ctx.ecx, source = arg(ctx, 0);
    open_frame_keeping(ctx, 0x4a4e76, self);
    write32(ctx, self, read32(ctx, source));
    // Copy construction expects raw memory at +4; for an object that already holds a name,
    // named_value_assign is the routine to use.
    slot_call(ctx, kStringCopyConstruct, self + 4, here, {source + 4});
    // The name counts as built for a moment, then the state returns to -1, since the finished
    // object now belongs to the caller.
    set_eh_state(ctx, 0);
    set_eh_state(ctx, 0xFFFFFFFFu);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}
FRAMEWORK_HANDLER(0x4a4e76, named_value_copy_handler, 0x4bd640)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a4e69, named_value_copy_unwind_name, kKeptObject, 4, kStringDestruct)

GUEST_FUNCTION(0x4a5290, named_value_assign) {
    uint32_t self = ctx.ecx, source = arg(ctx, 0);
    // The value changes before the name, so if the string assignment throws, the object is left
    // with the new value and the old name.
    write32(ctx, self, read32(ctx, source));
    slot_call(ctx, kStringAssign, self + 4, here, {source + 4});
    // Nothing is constructed here, so no frame is needed; the target's address is returned, as an
    // assignment operator does.
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x4a3e30, named_value_destruct) {
    open_frame_keeping(ctx, 0x4a3e7b, ctx.ecx);
    // The name is the single part with a destructor, so one state is enough; the value word at +0
    // is left as it is.
    set_eh_state(ctx, 0);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x4a3e6e, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_HANDLER(0x4a3e7b, named_value_destruct_handler, 0x4bd210)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a3e6e, named_value_destruct_unwind_name, kKeptObject, 4, kStringDestruct)

}  // namespace sporewake
