// Out-of-line destructors of the scene's and registry's interfaces, of the scene and the registry (deleting
// only), of the timed-entry comparators, and of two descriptor classes of the framework's interface code.
#include "cpu/registration.h"
#include "sporewake/scene/scene_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// Runs destructors and deleting destructors for guest objects: the object's address comes in ecx,
// the flags of a deleting destructor on the stack. Classes with a base share a routine that opens
// an exception frame, may store a vtable and calls a registered unwind action, which runs the
// base's body on the object kept in that frame. Bases with nothing further to destroy just store
// their vtable, and the scene and the registry call their full destructor by address. A deleting
// form then frees the object if asked and returns its address.
constexpr uint32_t kSecondaryDescriptorBaseVtable = 0x4b31ec, kSceneBaseVtable = 0x4b3214,
                   kRegistryInterfaceVtable = 0x4b3324, kTimedEntryComparatorBaseVtable = 0x4b3304;
constexpr uint32_t kSceneDestruct = 0x4967ad, kRegistryDestruct = 0x498a52;

// Bit 0 alone decides: flags 1 and 3 free the object, 0 and 2 leave its memory to the caller.
void free_if(CpuContext& ctx, uint32_t self, uint32_t flags, uint32_t here) {
    if (flags & 1) game_delete(ctx, self, here);
}

// The destructor of a class with a base: its vtable (when it stores one), the empty body (state 0), then the
// base's body by the routine's own unwind action. `vtable` 0 stores none.
void destroy_with_base(CpuContext& ctx, uint32_t vtable, uint32_t handler, uint32_t unwind, uint32_t here) {
    uint32_t self = ctx.ecx;
    open_frame_keeping(ctx, handler, self);
    if (vtable != 0) write32(ctx, self, vtable);
    set_eh_state(ctx, 0);
    // The state drops to -1 before the base's body runs, so an exception thrown inside it does not
    // make the handler start that same body again.
    set_eh_state(ctx, 0xFFFFFFFFu);
    // The unwind action finds the object through the frame's kept slot, so this call has to come
    // before close_frame.
    call(ctx, unwind, here);
    close_frame(ctx);
}

// The object travels in ecx, so the return pops no stack arguments.
void destruct_with_base(CpuContext& ctx, uint32_t vtable, uint32_t handler, uint32_t unwind, uint32_t here) {
    destroy_with_base(ctx, vtable, handler, unwind, here);
    return_stdcall_void(ctx, 0);
}

void delete_with_base(CpuContext& ctx, uint32_t vtable, uint32_t handler, uint32_t unwind, uint32_t here) {
    // Both are read before the frame opens, while ecx and the stack are as the caller left them;
    // they are needed again after it closes.
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    destroy_with_base(ctx, vtable, handler, unwind, here);
    free_if(ctx, self, flags, here);
    // The address is returned even if the block has just been freed, so the caller must not read
    // through it after passing bit 0.
    return_stdcall(ctx, 1, self);
}

// A deleting destructor around a destructor routine called directly.
void delete_through(CpuContext& ctx, uint32_t destructor, uint32_t here) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    call_thiscall_at(ctx, destructor, self, here);
    free_if(ctx, self, flags, here);
    return_stdcall(ctx, 1, self);
}

// With no base or member to destroy there is nothing to unwind, so no frame is opened.
void store_only(CpuContext& ctx, uint32_t vtable) {
    write32(ctx, ctx.ecx, vtable);
    return_stdcall_void(ctx, 0);
}

// The flags can be read late here because no call or frame has touched the stack before them.
void store_and_delete(CpuContext& ctx, uint32_t vtable, uint32_t here) {
    uint32_t self = ctx.ecx;
    write32(ctx, self, vtable);
    free_if(ctx, self, arg(ctx, 0), here);
    return_stdcall(ctx, 1, self);
}

// 0x4a2f50 and 0x4a3300 are also registered below as guest functions, so the unwind actions that
// name them end in store_only; constant and registration must stay equal.
constexpr uint32_t kFrameworkObjectBody = 0x489b10, kSecondaryBaseDestruct = 0x4a2f50,
                   kTimedEntryComparatorBaseDestruct = 0x4a3300, kClassInfoCBody = 0x487ce0;

}  // namespace

// --- Secondary descriptors and ClassInfoC entries ------------------------------------------------------------------

GUEST_FUNCTION(0x4a2f50, secondary_descriptor_base_destruct) { store_only(ctx, kSecondaryDescriptorBaseVtable); }
GUEST_FUNCTION(0x4a2f70, secondary_descriptor_base_delete) {
    store_and_delete(ctx, kSecondaryDescriptorBaseVtable, here);
}
// Vtable 0 leaves the object's current pointer in place until the base destructor overwrites it
// with kSecondaryDescriptorBaseVtable.
GUEST_FUNCTION(0x4a2fb0, secondary_descriptor_delete) { delete_with_base(ctx, 0, 0x4a3015, 0x4a2fee, here); }
// This address must equal the handler passed to delete_with_base, and the unwind action below must
// equal the one passed after it. Both are plain numbers, so a mismatch still compiles.
FRAMEWORK_HANDLER(0x4a3015, secondary_descriptor_delete_handler, 0x4bcdf8)
FRAMEWORK_UNWIND_SAVED(0x4a2fee, secondary_descriptor_delete_unwind_base, kKeptObject, 0, kSecondaryBaseDestruct)

// The name at +0xc (state 0), then the ClassInfoC body (state -1), both by the routine's own unwind actions.
GUEST_FUNCTION(0x4a3030, class_info_c_entry_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    open_frame_keeping(ctx, 0x4a30af, self);
    // State 1 means both parts are alive. Going to 0 before the name is destroyed leaves just the
    // ClassInfoC body for an exception to unwind, and -1 leaves nothing.
    set_eh_state(ctx, 1);
    set_eh_state(ctx, 0);
    call(ctx, 0x4a307b, here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x4a3088, here);
    close_frame(ctx);
    free_if(ctx, self, flags, here);
    return_stdcall(ctx, 1, self);
}
FRAMEWORK_HANDLER(0x4a30af, class_info_c_entry_delete_handler, 0x4bce20)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a307b, class_info_c_entry_delete_unwind_name, kKeptObject, 0xc, kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x4a3088, class_info_c_entry_delete_unwind_base, kKeptObject, 0, kClassInfoCBody)

// --- SceneBase and Scene ------------------------------------------------------------------------------------------

GUEST_FUNCTION(0x4a30d0, scene_base_destruct) {
    // The handler is passed before the unwind action, although it has the higher address:
    // 0x4a3120, then 0x4a3117.
    destruct_with_base(ctx, kSceneBaseVtable, 0x4a3120, 0x4a3117, here);
}
FRAMEWORK_HANDLER(0x4a3120, scene_base_destruct_handler, 0x4bce50)
FRAMEWORK_UNWIND_SAVED(0x4a3117, scene_base_destruct_unwind_base, kKeptObject, 0, kFrameworkObjectBody)

GUEST_FUNCTION(0x4a3140, scene_base_delete) { delete_with_base(ctx, kSceneBaseVtable, 0x4a31ae, 0x4a3187, here); }
FRAMEWORK_HANDLER(0x4a31ae, scene_base_delete_handler, 0x4bce78)
FRAMEWORK_UNWIND_SAVED(0x4a3187, scene_base_delete_unwind_base, kKeptObject, 0, kFrameworkObjectBody)

GUEST_FUNCTION(0x4a31d0, scene_delete) { delete_through(ctx, kSceneDestruct, here); }

// --- TimedEntryComparator ------------------------------------------------------------------------------------------

GUEST_FUNCTION(0x4a3300, timed_entry_comparator_base_destruct) {
    store_only(ctx, kTimedEntryComparatorBaseVtable);
}
GUEST_FUNCTION(0x4a3320, timed_entry_comparator_base_delete) {
    store_and_delete(ctx, kTimedEntryComparatorBaseVtable, here);
}
// No vtable is passed, because the base destructor reached through the unwind action stores its
// own.
GUEST_FUNCTION(0x4a3360, timed_entry_comparator_destruct) { destruct_with_base(ctx, 0, 0x4a33a7, 0x4a339e, here); }
FRAMEWORK_HANDLER(0x4a33a7, timed_entry_comparator_destruct_handler, 0x4bcef0)
FRAMEWORK_UNWIND_SAVED(0x4a339e, timed_entry_comparator_destruct_unwind_base, kKeptObject, 0,
                       kTimedEntryComparatorBaseDestruct)
GUEST_FUNCTION(0x4a3420, timed_entry_comparator_delete) { delete_with_base(ctx, 0, 0x4a3485, 0x4a345e, here); }
FRAMEWORK_HANDLER(0x4a3485, timed_entry_comparator_delete_handler, 0x4bcf40)
FRAMEWORK_UNWIND_SAVED(0x4a345e, timed_entry_comparator_delete_unwind_base, kKeptObject, 0,
                       kTimedEntryComparatorBaseDestruct)

// --- ObjectRegistryInterface and ObjectRegistry ------------------------------------------------------------------

GUEST_FUNCTION(0x4a34a0, registry_interface_destruct) {
    // The interface's vtable goes in first, then kFrameworkObjectBody runs on the same address,
    // since its unwind action adds offset 0.
    destruct_with_base(ctx, kRegistryInterfaceVtable, 0x4a34f0, 0x4a34e7, here);
}
FRAMEWORK_HANDLER(0x4a34f0, registry_interface_destruct_handler, 0x4bcf68)
FRAMEWORK_UNWIND_SAVED(0x4a34e7, registry_interface_destruct_unwind_base, kKeptObject, 0, kFrameworkObjectBody)

GUEST_FUNCTION(0x4a3510, registry_interface_delete) {
    delete_with_base(ctx, kRegistryInterfaceVtable, 0x4a357e, 0x4a3557, here);
}
FRAMEWORK_HANDLER(0x4a357e, registry_interface_delete_handler, 0x4bcf90)
FRAMEWORK_UNWIND_SAVED(0x4a3557, registry_interface_delete_unwind_base, kKeptObject, 0, kFrameworkObjectBody)

GUEST_FUNCTION(0x4a35a0, object_registry_delete) { delete_through(ctx, kRegistryDestruct, here); }

}  // namespace sporewake
