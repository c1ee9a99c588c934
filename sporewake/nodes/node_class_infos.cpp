// The node classes' descriptors: one constructor routine, placed once per class, over the class's descriptor
// vtable and type descriptor. Each names itself from its type's name and registers with the ObjectRegistry
// when there is one. (SceneNode's stands with the framework's descriptor bases.)
#include "cpu/registration.h"
#include "sporewake/framework/class_info.h"

namespace sporewake {

using namespace recomp;

namespace {

// The frame: this at [ebp-0x20], the full type name at ebp-0x14, the name without its prefix at ebp-0x1c.
constexpr uint32_t kSavedThis = 0x20, kFullName = 0x14, kShortName = 0x1c, kLocals = 0x14;
// The routine's unwind actions and handler stub stand at fixed distances from its entry.
constexpr uint32_t kUnwindShortName = 0xda, kUnwindFullName = 0xe4, kUnwindClassName = 0xee, kUnwindBase = 0xfb,
                   kHandler = 0x104;

void construct_node_class_info(CpuContext& ctx, uint32_t entry, uint32_t vtable, uint32_t type, uint32_t here) {
    uint32_t self = ctx.ecx, kind = arg(ctx, 0);
    open_frame(ctx, entry + kHandler, kLocals);
    write32(ctx, ctx.ebp - kSavedThis, self);
    write32(ctx, self, kNodeClassInfoVtable);
    set_eh_state(ctx, 0);
    slot_call(ctx, kStringConstructEmpty, self + 8, here);
    set_eh_state(ctx, 1);
    write32(ctx, self, vtable);
    write32(ctx, self + 4, kind);
    name_descriptor(ctx, self + 8, type, ctx.ebp - kFullName, ctx.ebp - kShortName, entry + kUnwindShortName, here);
    uint32_t registry = read32(ctx, kObjectRegistry);
    if (registry != 0) call_virtual(ctx, registry, kRegisterNodeClass, here, {self});
    set_eh_state(ctx, 1);
    call(ctx, entry + kUnwindFullName, here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}

}  // namespace

#define NODE_CLASS_INFO(entry, name, vtable, type, func_info)                                                      \
    GUEST_FUNCTION(entry, name) { construct_node_class_info(ctx, entry, vtable, type, here); }                   \
    FRAMEWORK_HANDLER((entry) + kHandler, name##_handler, func_info)                                               \
    FRAMEWORK_UNWIND_LOCAL_SLOT((entry) + kUnwindShortName, name##_unwind_short_name, kShortName, kStringDestruct) \
    FRAMEWORK_UNWIND_LOCAL_SLOT((entry) + kUnwindFullName, name##_unwind_full_name, kFullName, kStringDestruct)    \
    FRAMEWORK_UNWIND_SAVED_SLOT((entry) + kUnwindClassName, name##_unwind_class_name, kSavedThis, 8,               \
                                kStringDestruct)                                                                   \
    FRAMEWORK_UNWIND_SAVED((entry) + kUnwindBase, name##_unwind_base, kSavedThis, 0, kNodeClassInfoDestruct)

NODE_CLASS_INFO(0x489ca0, animated_node_class_info_construct, 0x4b1aec, 0x4f74a0, 0x4b9888)
NODE_CLASS_INFO(0x48a2e0, model_node_class_info_construct, 0x4b1acc, 0x4f74c8, 0x4b9960)
NODE_CLASS_INFO(0x48aa20, node_kind0_class_info_construct, 0x4b1aac, 0x4f7550, 0x4b9a38)
NODE_CLASS_INFO(0x48b160, node_kind5_class_info_construct, 0x4b1a8c, 0x4f75c8, 0x4b9b08)
NODE_CLASS_INFO(0x48b810, parameter_a_class_info_construct, 0x4b1a6c, 0x4f7600, 0x4b9bd0)
NODE_CLASS_INFO(0x48be80, parameter_b_class_info_construct, 0x4b1a4c, 0x4f7680, 0x4b9ca0)
NODE_CLASS_INFO(0x48c4f0, parameter_c_class_info_construct, 0x4b1a2c, 0x4f76a8, 0x4b9d70)
NODE_CLASS_INFO(0x48cb60, parameter_d_class_info_construct, 0x4b1a0c, 0x4f76d0, 0x4b9e40)
NODE_CLASS_INFO(0x48d1f0, parameter_e_class_info_construct, 0x4b19ec, 0x4f76f8, 0x4b9f10)
NODE_CLASS_INFO(0x48d860, parameter_f_class_info_construct, 0x4b19cc, 0x4f7720, 0x4b9fe0)
NODE_CLASS_INFO(0x48ded0, float_parameter_class_info_construct, 0x4b19ac, 0x4f7748, 0x4ba0b0)
NODE_CLASS_INFO(0x48e560, vec3_parameter_class_info_construct, 0x4b198c, 0x4f7790, 0x4ba180)
NODE_CLASS_INFO(0x48ebf0, matrix_parameter_class_info_construct, 0x4b194c, 0x4f77b8, 0x4ba250)

}  // namespace sporewake
