// Out-of-line destructors of framework classes with virtual bases: the destructors proper of NamedObject and
// ControllerBase (entered with `this` where the ObjectBase lies in a complete object), Folder's complete-object
// destructor, and the deleting destructors of node parts reached through their vtables.
#include <cstdint>

#include "cpu/registration.h"
#include "sporewake/scene/scene_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kObjectListDestruct = 0x4098b0, kNodePartEmpty = 0x492f30, kFolderDestruct = 0x49caae,
                   kNodeKind0ListDestruct = 0x492080, kNodeInterfaceDDestruct = 0x493da0,
                   kNodePartDestructF = 0x493d30, kNodePartDestructE = 0x493cd0, kNodeInterfaceDInit = 0x48a280,
                   kNamedObjectDestructAdjusted = 0x4a39b0;
constexpr uint32_t kFrameworkObjectVtable = 0x4b1d54;
constexpr uint32_t kFolderObjectBase = 0x54;
constexpr uint32_t kNoState = 0xFFFFFFFFu;

// The frame of these destructors: `this` kept at ebp-0x10, states 0 to `top` in a row (every member alive).
void open_members(CpuContext& ctx, uint32_t handler, uint32_t self, uint32_t top) {
    open_frame_keeping(ctx, handler, self);
    for (uint32_t state = 0; state <= top; ++state) set_eh_state(ctx, state);
}
// Each member by its own unwind action, from the highest state down.
void destroy_members(CpuContext& ctx, std::initializer_list<uint32_t> actions, uint32_t here) {
    uint32_t state = static_cast<uint32_t>(actions.size()) - 1;
    for (uint32_t action : actions) {
        set_eh_state(ctx, state == 0 ? kNoState : state - 1);
        call(ctx, action, here);
        --state;
    }
}
uint32_t kept(const CpuContext& ctx) { return read32(ctx, ctx.ebp - kKeptObject); }

}  // namespace

// NamedObject's destructor proper (this = NamedObject + 0x34): children, name, type name, the empty base part.
GUEST_FUNCTION(0x4a39b0, named_object_destruct_adjusted) {
    open_members(ctx, 0x4a3a47, ctx.ecx, 3);
    destroy_members(ctx, {0x4a3a15, 0x4a3a21, 0x4a3a2e, 0x4a3a3b}, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_HANDLER(0x4a3a47, named_object_destruct_adjusted_handler, 0x4bd0f0)
FRAMEWORK_UNWIND_SAVED(0x4a3a15, named_object_destruct_adjusted_unwind_children, kKeptObject, -0x14,
                       kObjectListDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a3a21, named_object_destruct_adjusted_unwind_name, kKeptObject, -0x20,
                            kStringDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a3a2e, named_object_destruct_adjusted_unwind_type_name, kKeptObject, -0x28,
                            kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x4a3a3b, named_object_destruct_adjusted_unwind_base, kKeptObject, -0x28, kNodePartEmpty)

// ControllerBase's destructor proper (this = ControllerBase + 0x58): path, channel name, node name, then the
// NamedObject part.
GUEST_FUNCTION(0x4a3f80, controller_base_destruct) {
    open_members(ctx, 0x4a4017, ctx.ecx, 3);
    destroy_members(ctx, {0x4a3fe5, 0x4a3ff1, 0x4a3ffe, 0x4a400b}, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_HANDLER(0x4a4017, controller_base_destruct_handler, 0x4bd288)
FRAMEWORK_UNWIND_SAVED(0x4a3fe5, controller_base_destruct_unwind_path, kKeptObject, -0x14, kNamePairListDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a3ff1, controller_base_destruct_unwind_channel, kKeptObject, -0x1c, kStringDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4a3ffe, controller_base_destruct_unwind_node_name, kKeptObject, -0x24,
                            kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x4a400b, controller_base_destruct_unwind_named, kKeptObject, -0x24,
                       kNamedObjectDestructAdjusted)

// Folder's complete-object destructor: the destructor proper with the ObjectBase's place, then its vtable.
GUEST_FUNCTION(0x4a3da0, folder_destruct_complete) {
    uint32_t self = ctx.ecx;
    call_thiscall_at(ctx, kFolderDestruct, self + kFolderObjectBase, here);
    write32(ctx, self + kFolderObjectBase, kObjectBaseVtable);
    return_stdcall_void(ctx, 0);
}

// NodeKind0Part's deleting destructor (this = object + 8): the list, the NodeInterfaceD part, the TransformNode
// part, the empty base; then the FrameworkObject vtable; freed when asked.
GUEST_FUNCTION(0x4a3ac0, node_kind0_part_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0), object = self - 8;
    open_members(ctx, 0x4a3bdb, self, 3);
    destroy_members(ctx, {0x4a3b2a, 0x4a3b39, 0x4a3b60, 0x4a3b8d}, here);
    write32(ctx, object + 0xa0, kFrameworkObjectVtable);
    if ((flags & 1) != 0) game_delete(ctx, object, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, object);
}
FRAMEWORK_HANDLER(0x4a3bdb, node_kind0_part_delete_handler, 0x4bd158)
FRAMEWORK_UNWIND_SAVED(0x4a3b2a, node_kind0_part_delete_unwind_list, kKeptObject, 0x80, kNodeKind0ListDestruct)
// The two parts reached from the kept this with a null test: 0 when the object would be 0.
GUEST_FUNCTION(0x4a3b39, node_kind0_part_delete_unwind_interface_d) {
    uint32_t object = kept(ctx) - 8;
    ctx.ecx = object == 0 ? 0 : object + 8;
    call_indirect(ctx, kNodeInterfaceDDestruct);
}
GUEST_FUNCTION(0x4a3b60, node_kind0_part_delete_unwind_transform) {
    uint32_t object = kept(ctx) - 8;
    ctx.ecx = (object == 0 ? 0 : object + 0x0c) + 0x6c;
    call_indirect(ctx, kNodePartDestructF);
}
FRAMEWORK_UNWIND_SAVED(0x4a3b8d, node_kind0_part_delete_unwind_base, kKeptObject, 0, kNodePartEmpty)

// The deleting destructor of the node part whose FrameworkObject lies at +8 (this = object + 8).
GUEST_FUNCTION(0x4a3c00, node_part_d_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    write32(ctx, self, kFrameworkObjectVtable);
    if ((flags & 1) != 0) game_delete(ctx, self - 8, here);
    return_stdcall(ctx, 1, self - 8);
}

// The deleting destructor of the class derived from NodeInterfaceD without data of its own.
GUEST_FUNCTION(0x4a3c60, node_interface_d_derived_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    open_members(ctx, 0x4a3cc5, self, 0);
    set_eh_state(ctx, kNoState);
    call(ctx, 0x4a3c9e, here);
    if ((flags & 1) != 0) game_delete(ctx, self, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}
FRAMEWORK_HANDLER(0x4a3cc5, node_interface_d_derived_delete_handler, 0x4bd198)
FRAMEWORK_UNWIND_SAVED(0x4a3c9e, node_interface_d_derived_delete_unwind, kKeptObject, 0, kNodeInterfaceDInit)

// TransformNode's deleting destructor, entered at its FrameworkObject: corrected by the displacement word to
// object + 0x6c, the part at +0x28 destroyed, the FrameworkObject vtable stored, freed when asked.
GUEST_FUNCTION(0x4a53b0, transform_node_delete) {
    uint32_t self = ctx.ecx - read32(ctx, ctx.ecx - 4), flags = arg(ctx, 0);
    open_members(ctx, 0x4a5450, self, 0);
    set_eh_state(ctx, kNoState);
    call(ctx, 0x4a5403, here);
    write32(ctx, self, kFrameworkObjectVtable);
    uint32_t object = self - 0x6c;
    if ((flags & 1) != 0) game_delete(ctx, object, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, object);
}
FRAMEWORK_HANDLER(0x4a5450, transform_node_delete_handler, 0x4bd7a8)
FRAMEWORK_UNWIND_SAVED(0x4a5403, transform_node_delete_unwind_part, kKeptObject, -0x44, kNodePartDestructE)

}  // namespace sporewake
