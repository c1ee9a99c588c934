// The descriptor bases and their deleting destructors, the shared name accessor, the six TypedClassInfo
// constructors built out of line and SceneNode's TypedNodeClassInfo constructor.
#include "sporewake/framework/class_info.h"

#include "cpu/registration.h"

namespace sporewake {

using namespace recomp;

// The caller must have its exception frame open and the string at `name` constructed, since the
// text is assigned to it and not built there. On return the state word is 2 because `first` is
// still alive; the caller destroys it.
void name_descriptor(CpuContext& ctx, uint32_t name, uint32_t type, uint32_t first, uint32_t second,
                     uint32_t destroy_second, uint32_t here) {
    uint32_t text = slot_call(ctx, kSlotTypeInfoName, type, here);
    make_text(ctx, first, text, here);
    set_eh_state(ctx, 2);
    // The result's address goes ahead of the start index. With a type name of "class SceneNode",
    // index 6 skips "class " and leaves "SceneNode" in `second`.
    slot_call(ctx, kStringMid, first, here, {second, 6});
    set_eh_state(ctx, 3);
    slot_call(ctx, kStringAssign, name, here, {second});
    // The state drops back before `second` is destroyed, so an unwind from here on would not
    // destroy it again.
    set_eh_state(ctx, 2);
    // A funclet takes no address: it computes the string from ctx.ebp, so `second` must be the
    // very slot that funclet was defined with, and the caller's frame must still be current.
    if (destroy_second != 0) call(ctx, destroy_second, here);
    else destroy_string(ctx, second, here);
}

namespace {

// --- Bases ------------------------------------------------------------------------------------------------------

void store_and_answer(CpuContext& ctx, uint32_t vtable) {
    // Only the vtable pointer is put back; no member is destroyed and no memory is released here.
    write32(ctx, ctx.ecx, vtable);
    return_stdcall(ctx, 0, ctx.ecx);
}
// Bit 0 of the flags decides whether the block is released: 1 or 3 frees it, 0 or 2 leaves it. The
// answer is the object's address in either case, so after a release it must not be dereferenced.
void store_and_delete(CpuContext& ctx, uint32_t vtable, uint32_t here) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    write32(ctx, self, vtable);
    if (flags & 1) game_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

// The out-of-line constructors' frame: this at [ebp-0x20], the first local at ebp-0x14, the second at ebp-0x1c.
constexpr uint32_t kSavedThis = 0x20, kFirst = 0x14, kSecond = 0x1c, kLocals = 0x14;

// Guest addresses that differ between the constructors. The two funclets serve the normal path as
// well as unwinding.
struct Constructor {
    uint32_t vtable, type, handler, second_funclet, first_funclet;
};

// The state word counts what is alive: 0 the base, 1 the name too, 2 the first local string, 3 the
// second. Each step up follows a finished construction and each step down precedes a destruction.
void construct_typed_class_info(CpuContext& ctx, const Constructor& c, uint32_t here) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, c.handler, kLocals);
    // The name and base funclets reload the object from this slot. The frame's three dwords take
    // 0xc bytes and the locals 0x14, so the slot at ebp-0x20 is the lowest local.
    write32(ctx, ctx.ebp - kSavedThis, self);
    write32(ctx, self, kClassInfoVtable);
    set_eh_state(ctx, 0);
    slot_call(ctx, kStringConstructEmpty, self + 4, here);
    set_eh_state(ctx, 1);
    write32(ctx, self, c.vtable);
    name_descriptor(ctx, self + 4, c.type, ctx.ebp - kFirst, ctx.ebp - kSecond, c.second_funclet, here);
    // class_list_add calls the descriptor's virtual name and compares it with the listed ones, so
    // the final vtable and the name must be in place by now. If the name is already listed, this
    // descriptor is left out of the list but is still constructed.
    call_cdecl_at(ctx, kClassListAdd, here, {self});
    set_eh_state(ctx, 1);
    // The funclet finds the first string through ctx.ebp, so it has to run before close_frame.
    call(ctx, c.first_funclet, here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    close_frame(ctx);
    return_stdcall(ctx, 0, self);
}

}  // namespace

// This address is also kClassInfoDestruct, the target of the base funclets below.
GUEST_FUNCTION(0x487c20, class_info_destruct) { store_and_answer(ctx, kClassInfoVtable); }
GUEST_FUNCTION(0x487c40, class_info_delete) { store_and_delete(ctx, kClassInfoVtable, here); }
GUEST_FUNCTION(0x487c80, node_class_info_destruct) { store_and_answer(ctx, kNodeClassInfoVtable); }
GUEST_FUNCTION(0x487ca0, node_class_info_delete) { store_and_delete(ctx, kNodeClassInfoVtable, here); }
GUEST_FUNCTION(0x487ce0, class_info_c_base_destruct) { store_and_answer(ctx, kClassInfoCVtable); }
GUEST_FUNCTION(0x487d00, class_info_c_delete) { store_and_delete(ctx, kClassInfoCVtable, here); }

// ClassInfo::name of every TypedClassInfo.
GUEST_FUNCTION(0x489510, typed_class_info_name) { return_stdcall(ctx, 0, ctx.ecx + 4); }

// --- TypedClassInfo constructors --------------------------------------------------------------------------------

#define TYPED_CLASS_INFO(entry, name, vtable, type, handler, func_info, f_second, f_first, f_name, f_base)         \
    GUEST_FUNCTION(entry, name) {                                                                                  \
        construct_typed_class_info(ctx, Constructor{vtable, type, handler, f_second, f_first}, here);            \
    }                                                                                                              \
    FRAMEWORK_HANDLER(handler, name##_handler, func_info)                                                          \
    FRAMEWORK_UNWIND_LOCAL_SLOT(f_second, name##_unwind_second, kSecond, kStringDestruct)                          \
    FRAMEWORK_UNWIND_LOCAL_SLOT(f_first, name##_unwind_first, kFirst, kStringDestruct)                             \
    FRAMEWORK_UNWIND_SAVED_SLOT(f_name, name##_unwind_name, kSavedThis, 4, kStringDestruct)                        \
    FRAMEWORK_UNWIND_SAVED(f_base, name##_unwind_base, kSavedThis, 0, kClassInfoDestruct)

// In the first row, 0x488a2c and 0x488a36 destroy the second and first strings and are also called
// by the constructor itself; 0x488a40 and 0x488a4d are its name and base funclets. Swapping two of
// these columns would run a destructor on the wrong object.
TYPED_CLASS_INFO(0x488970, scale_track_class_info_construct, 0x4b1b7c, 0x4f7330, 0x488a56, 0x4b9510, 0x488a2c,
                 0x488a36, 0x488a40, 0x488a4d)
TYPED_CLASS_INFO(0x488bb0, scale_key_class_info_construct, 0x4b1b6c, 0x4f7358, 0x488c96, 0x4b9578, 0x488c6c,
                 0x488c76, 0x488c80, 0x488c8d)
TYPED_CLASS_INFO(0x488da0, spline_position_track_class_info_construct, 0x4b1b5c, 0x4f7378, 0x488e86, 0x4b95e0,
                 0x488e5c, 0x488e66, 0x488e70, 0x488e7d)
TYPED_CLASS_INFO(0x488fe0, spline_position_key_class_info_construct, 0x4b1b4c, 0x4f73a0, 0x4890c6, 0x4b9648,
                 0x48909c, 0x4890a6, 0x4890b0, 0x4890bd)
TYPED_CLASS_INFO(0x4891d0, spline_rotation_track_class_info_construct, 0x4b1b3c, 0x4f73c0, 0x4892b6, 0x4b96b0,
                 0x48928c, 0x489296, 0x4892a0, 0x4892ad)
TYPED_CLASS_INFO(0x489410, spline_rotation_key_class_info_construct, 0x4b1b2c, 0x4f73f0, 0x4894f6, 0x4b9718,
                 0x4894cc, 0x4894d6, 0x4894e0, 0x4894ed)

// --- SceneNode's node descriptor -------------------------------------------------------------------------------

// TypedNodeClassInfo (kind): registered with the ObjectRegistry when one exists.
GUEST_FUNCTION(0x489620, scene_node_class_info_construct) {
    constexpr uint32_t kSceneNodeDescriptorVtable = 0x4b1b0c, kSceneNodeType = 0x4f7410;
    uint32_t self = ctx.ecx, kind = arg(ctx, 0);
    open_frame(ctx, 0x489724, kLocals);
    write32(ctx, ctx.ebp - kSavedThis, self);
    write32(ctx, self, kNodeClassInfoVtable);
    set_eh_state(ctx, 0);
    slot_call(ctx, kStringConstructEmpty, self + 8, here);
    set_eh_state(ctx, 1);
    write32(ctx, self, kSceneNodeDescriptorVtable);
    // The kind takes offset 4, which moves the name to offset 8; the name funclet below uses the
    // same 8.
    write32(ctx, self + 4, kind);
    name_descriptor(ctx, self + 8, kSceneNodeType, ctx.ebp - kFirst, ctx.ebp - kSecond, 0x4896fa, here);
    uint32_t registry = read32(ctx, kObjectRegistry);
    // Without a registry the descriptor is still completed, just not registered.
    if (registry != 0) call_virtual(ctx, registry, kRegisterNodeClass, here, {self});
    set_eh_state(ctx, 1);
    call(ctx, 0x489704, here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}
FRAMEWORK_HANDLER(0x489724, scene_node_class_info_construct_handler, 0x4b9780)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4896fa, scene_node_class_info_construct_unwind_second, kSecond, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x489704, scene_node_class_info_construct_unwind_first, kFirst, kStringDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x48970e, scene_node_class_info_construct_unwind_name, kSavedThis, 8, kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x48971b, scene_node_class_info_construct_unwind_base, kSavedThis, 0, kNodeClassInfoDestruct)

}  // namespace sporewake
