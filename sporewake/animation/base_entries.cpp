// ObjectBase and interface entries of the framework's base classes with virtual bases: each corrects `this` by
// the displacement word before its virtual base, then runs the class's operation. The deleting destructors of
// Node, NamedObject and ControllerBase carry their bodies, each member by its own unwind entry.
#include "cpu/registration.h"
#include "sporewake/animation/animation_module.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

constexpr uint32_t kNodeChildListDestruct = 0x490d80, kNodePartEmpty = 0x492f30,
                   kFrameworkObjectVtable = 0x4b1d54;
constexpr uint32_t kTransformMatrixFromBase = 0x60, kTransformSetMatrix = 0x49e4e3;

// A deleting destructor whose members go by its unwind entries, from the highest state down; then the base's
// vtable, the storage freed with flag 1, the object start answered.
void delete_by_members(CpuContext& ctx, uint32_t handler, std::initializer_list<uint32_t> members,
                       uint32_t base_vtable, uint32_t position, uint32_t here) {
    uint32_t self = corrected(ctx, ctx.ecx), flags = arg(ctx, 0);
    open_frame_keeping(ctx, handler, self);
    uint32_t top = static_cast<uint32_t>(members.size()) - 1;
    for (uint32_t state = 0; state <= top; ++state) set_eh_state(ctx, state);
    uint32_t state = top;
    for (uint32_t unwind : members) {
        set_eh_state(ctx, state == 0 ? kNoState : state - 1);
        call(ctx, unwind, here);
        --state;
    }
    write32(ctx, self, base_vtable);
    close_frame(ctx);
    if (flags & 1) game_delete(ctx, self - position, here);
    return_stdcall(ctx, 1, self - position);
}

}  // namespace

// --- TransformNode's NodeTransformInterface ------------------------------------------------------------------------

// Matrix4* get_matrix (Matrix4* out): the 16 words at this - 0x60 copied out.
GUEST_FUNCTION(0x4a5470, transform_node_get_matrix_entry) {
    uint32_t self = corrected(ctx, ctx.ecx), out = arg(ctx, 0);
    enter_in_place(ctx, 0x49e4b8);
    for (uint32_t i = 0; i < 16; ++i) write32(ctx, out + 4 * i, read32(ctx, self - kTransformMatrixFromBase + 4 * i));
    return_stdcall(ctx, 1, out);
}
GUEST_FUNCTION(0x4a5480, transform_node_set_matrix_entry) {
    ctx.ecx = corrected(ctx, ctx.ecx);
    call_indirect(ctx, kTransformSetMatrix);
}

// --- Forwarding entries --------------------------------------------------------------------------------------------

#define FORWARDING_ENTRY(entry, name, target) \
    GUEST_FUNCTION(entry, name) {             \
        ctx.ecx = corrected(ctx, ctx.ecx);    \
        call_indirect(ctx, target);           \
    }
FORWARDING_ENTRY(0x4a5880, named_object_read_entry, kNamedObjectRead)
FORWARDING_ENTRY(0x4a5890, named_object_write_entry, kNamedObjectWrite)
FORWARDING_ENTRY(0x4a59a0, controller_base_read_entry, kControllerBaseRead)
FORWARDING_ENTRY(0x4a59b0, controller_base_write_entry, kControllerBaseWrite)

// --- Deleting destructors ------------------------------------------------------------------------------------------

// Node (this = its FrameworkObject, node + 0x28): the child list, the name.
GUEST_FUNCTION(0x4a5490, node_delete) {
    delete_by_members(ctx, 0x4a5540, {0x4a54f0, 0x4a54fc}, kFrameworkObjectVtable, 0x28, here);
}
FRAMEWORK_HANDLER(0x4a5540, node_delete_handler, 0x4bd7d0)
FRAMEWORK_UNWIND_SAVED(0x4a54f0, node_delete_unwind_children, kKeptObject, -0x14, kNodeChildListDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a54fc, node_delete_unwind_name, kKeptObject, -0x24, kStringDestruct)

// NamedObject (this = object + 0x34): children, name, type name, the empty base part.
GUEST_FUNCTION(0x4a5780, named_object_delete) {
    delete_by_members(ctx, 0x4a585e, {0x4a57fa, 0x4a5806, 0x4a5813, 0x4a5820}, kObjectBaseVtable, 0x34, here);
}
FRAMEWORK_HANDLER(0x4a585e, named_object_delete_handler, 0x4bd800)
FRAMEWORK_UNWIND_SAVED(0x4a57fa, named_object_delete_unwind_children, kKeptObject, -0x14, kObjectListDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a5806, named_object_delete_unwind_name, kKeptObject, -0x20, kStringDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a5813, named_object_delete_unwind_type_name, kKeptObject, -0x28, kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x4a5820, named_object_delete_unwind_base, kKeptObject, -0x28, kNodePartEmpty)

// ControllerBase (this = object + 0x58): name pairs, the two texts, the NamedObject part.
GUEST_FUNCTION(0x4a58a0, controller_base_delete) {
    delete_by_members(ctx, 0x4a597e, {0x4a591a, 0x4a5926, 0x4a5933, 0x4a5940}, kObjectBaseVtable, 0x58, here);
}
FRAMEWORK_HANDLER(0x4a597e, controller_base_delete_handler, 0x4bd840)
FRAMEWORK_UNWIND_SAVED(0x4a591a, controller_base_delete_unwind_pairs, kKeptObject, -0x14, kNamePairListDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a5926, controller_base_delete_unwind_path, kKeptObject, -0x1c, kStringDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a5933, controller_base_delete_unwind_node_name, kKeptObject, -0x24, kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x4a5940, controller_base_delete_unwind_named, kKeptObject, -0x24,
                       kNamedObjectDestructAdjusted)

}  // namespace sporewake::animation
