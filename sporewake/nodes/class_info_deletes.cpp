// The deleting destructors of the framework's class descriptors: those of the ClassList's classes leave the
// list, those of the node classes withdraw from the ObjectRegistry while it exists; then the name and the base
// part go, and the memory when bit 0 of the flags asks for it. Two families, one routine each, placed once per
// descriptor class.
#include "cpu/registration.h"
#include "sporewake/framework/class_info.h"

namespace sporewake {

using namespace recomp;

namespace {

// Three words of exception record and state lie just below ebp (0xc bytes), and the 4 bytes of
// locals given to open_frame add the word at ebp-0x10. Both unwind actions reload the object from
// it, so it must be filled before either can run.
constexpr uint32_t kKept = 0x10;

// The unwind and handler members are distances from a routine's entry. They must agree with the
// literal distances in the macro that places the same family, because delete_descriptor calls the
// unwind actions by computed address.
struct Family {
    uint32_t name_offset, unwind_name, unwind_base, handler;
    bool node_class;
};
constexpr Family kClassInfoFamily{4, 0x60, 0x6d, 0x94, false};
// The name stands at +8 here, not +4, because a node descriptor's constructor stores its kind word
// at +4.
constexpr Family kNodeClassInfoFamily{8, 0x75, 0x82, 0xa9, true};

// The normal path destroys the name and the base by calling the same unwind actions that serve an
// exception, so a change to either action affects both paths.
void delete_descriptor(CpuContext& ctx, const Family& f, uint32_t entry, uint32_t vtable, uint32_t here) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    open_frame(ctx, entry + f.handler, 4);
    write32(ctx, ctx.ebp - kKept, self);
    // The class's own vtable goes back in before the object leaves its list or registry, so
    // virtual calls made on it meanwhile resolve to this class, as in any C++ destructor.
    write32(ctx, self, vtable);
    // State 1 means name and base both still need undoing, 0 only the base, -1 nothing. The state
    // drops before the matching destructor runs; dropping it afterwards would let an exception
    // destroy the same part twice.
    set_eh_state(ctx, 1);
    if (!f.node_class) {
        call_cdecl_at(ctx, kClassListRemove, here, {self});
    } else {
        // The global is read at each deletion, so a descriptor deleted while it holds 0 skips the
        // call and is still destroyed.
        uint32_t registry = read32(ctx, kObjectRegistry);
        if (registry != 0) call_virtual(ctx, registry, kUnregisterNodeClass, here, {self});
    }
    set_eh_state(ctx, 0);
    call(ctx, entry + f.unwind_name, here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, entry + f.unwind_base, here);
    // Flags 1 or 3 free the memory; 0 or 2 leave it with the caller. self is answered either way,
    // so after a free it is only an address.
    if (flags & 1) game_delete(ctx, self, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}

}  // namespace

#define CLASS_INFO_DELETE(entry, name, vtable, func_info)                                                     \
    GUEST_FUNCTION(entry, name) { delete_descriptor(ctx, kClassInfoFamily, entry, vtable, here); }           \
    FRAMEWORK_HANDLER((entry) + 0x94, name##_handler, func_info)                                              \
    FRAMEWORK_UNWIND_SAVED_SLOT((entry) + 0x60, name##_unwind_name, kKept, 4, kStringDestruct)                \
    FRAMEWORK_UNWIND_SAVED((entry) + 0x6d, name##_unwind_base, kKept, 0, kClassInfoDestruct)

// The handler is left to whoever uses this macro: vec3_parameter places its own at 0x490989, which
// is 0x4908e0 + 0xa9, the address delete_descriptor computes.
#define NODE_CLASS_INFO_DELETE_BODY(entry, name, vtable)                                                      \
    GUEST_FUNCTION(entry, name) { delete_descriptor(ctx, kNodeClassInfoFamily, entry, vtable, here); }       \
    FRAMEWORK_UNWIND_SAVED_SLOT((entry) + 0x75, name##_unwind_name, kKept, 8, kStringDestruct)                \
    FRAMEWORK_UNWIND_SAVED((entry) + 0x82, name##_unwind_base, kKept, 0, kNodeClassInfoDestruct)
#define NODE_CLASS_INFO_DELETE(entry, name, vtable, func_info) \
    NODE_CLASS_INFO_DELETE_BODY(entry, name, vtable)           \
    FRAMEWORK_HANDLER((entry) + 0xa9, name##_handler, func_info)

// For this entry the name's unwind action lands at 0x48f3d0, the base's at 0x48f3dd and the
// handler at 0x48f404.
CLASS_INFO_DELETE(0x48f370, hierarchy_class_info_delete, 0x4b18ac, 0x4ba348)
CLASS_INFO_DELETE(0x48f420, hierarchy_node_class_info_delete, 0x4b188c, 0x4ba378)
CLASS_INFO_DELETE(0x48f4d0, registered_class_f3_class_info_delete, 0x4b193c, 0x4ba3a8)
CLASS_INFO_DELETE(0x48f580, registered_class_f4_class_info_delete, 0x4b192c, 0x4ba3d8)
CLASS_INFO_DELETE(0x48f630, registered_class_f5_class_info_delete, 0x4b190c, 0x4ba408)
CLASS_INFO_DELETE(0x48f6e0, scalar_track_class_info_delete, 0x4b18fc, 0x4ba438)
CLASS_INFO_DELETE(0x48f790, scalar_key_class_info_delete, 0x4b18ec, 0x4ba468)
CLASS_INFO_DELETE(0x48f840, position_track_class_info_delete, 0x4b18dc, 0x4ba498)
CLASS_INFO_DELETE(0x48f8f0, position_key_class_info_delete, 0x4b18cc, 0x4ba4c8)
CLASS_INFO_DELETE(0x48f9a0, rotation_track_class_info_delete, 0x4b18bc, 0x4ba4f8)
CLASS_INFO_DELETE(0x48fa50, rotation_key_class_info_delete, 0x4b189c, 0x4ba528)
CLASS_INFO_DELETE(0x48fb00, scale_track_class_info_delete, 0x4b1b7c, 0x4ba558)
CLASS_INFO_DELETE(0x48fbb0, scale_key_class_info_delete, 0x4b1b6c, 0x4ba588)
CLASS_INFO_DELETE(0x48fc60, spline_position_track_class_info_delete, 0x4b1b5c, 0x4ba5b8)
CLASS_INFO_DELETE(0x48fd10, spline_position_key_class_info_delete, 0x4b1b4c, 0x4ba5e8)
CLASS_INFO_DELETE(0x48fdc0, spline_rotation_track_class_info_delete, 0x4b1b3c, 0x4ba618)
CLASS_INFO_DELETE(0x48fe70, spline_rotation_key_class_info_delete, 0x4b1b2c, 0x4ba648)

NODE_CLASS_INFO_DELETE(0x48ff20, scene_node_class_info_delete, 0x4b1b0c, 0x4ba678)
NODE_CLASS_INFO_DELETE(0x48fff0, animated_node_class_info_delete, 0x4b1aec, 0x4ba6a8)
NODE_CLASS_INFO_DELETE(0x4900c0, model_node_class_info_delete, 0x4b1acc, 0x4ba6d8)
NODE_CLASS_INFO_DELETE(0x490190, node_kind0_class_info_delete, 0x4b1aac, 0x4ba708)
NODE_CLASS_INFO_DELETE(0x490260, node_kind5_class_info_delete, 0x4b1a8c, 0x4ba738)
NODE_CLASS_INFO_DELETE(0x490330, parameter_a_class_info_delete, 0x4b1a6c, 0x4ba768)
NODE_CLASS_INFO_DELETE(0x490400, parameter_b_class_info_delete, 0x4b1a4c, 0x4ba798)
NODE_CLASS_INFO_DELETE(0x4904d0, parameter_c_class_info_delete, 0x4b1a2c, 0x4ba7c8)
NODE_CLASS_INFO_DELETE(0x4905a0, parameter_d_class_info_delete, 0x4b1a0c, 0x4ba7f8)
NODE_CLASS_INFO_DELETE(0x490670, parameter_e_class_info_delete, 0x4b19ec, 0x4ba828)
NODE_CLASS_INFO_DELETE(0x490740, parameter_f_class_info_delete, 0x4b19cc, 0x4ba858)
NODE_CLASS_INFO_DELETE(0x490810, float_parameter_class_info_delete, 0x4b19ac, 0x4ba888)
NODE_CLASS_INFO_DELETE_BODY(0x4908e0, vec3_parameter_class_info_delete, 0x4b198c)
FRAMEWORK_HANDLER(0x490989, vec3_parameter_class_info_delete_handler, 0x4ba8b8)
NODE_CLASS_INFO_DELETE(0x4909b0, matrix_parameter_class_info_delete, 0x4b194c, 0x4ba8e8)

}  // namespace sporewake
