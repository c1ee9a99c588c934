// The deleting destructors of the second parameter group, entered through their FrameworkObject vtables, the
// destructor of the group's base part they share, and the deleting destructor of the scene node's member list.
#include "cpu/registration.h"
#include "sporewake/nodes/node_create.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kGroup2MemberDestruct = 0x494150, kParameterBaseMemberDestruct = 0x493e00;
constexpr uint32_t kSceneNodeListVtable = 0x4b1cf4;
// Where `this` is kept in these frames.
constexpr uint32_t kThis = 0x10;

// A class's deleting destructor: where its FrameworkObject lies from the group base's (this - back is what the
// shared destructor gets) and from the object's start.
struct Group2Delete {
    uint32_t stub, action, part_back, object_back;
};
constexpr Group2Delete kFloatDelete{0x49412b, 0x4940e3, 0x04, 0x4c};
constexpr Group2Delete kVec3Delete{0x49435b, 0x494313, 0x0c, 0x54};
constexpr Group2Delete kMatrixDelete{0x49452f, 0x4944e3, 0x40, 0x88};

void group2_delete(CpuContext& ctx, const Group2Delete& d, uint32_t here) {
    uint32_t self = ctx.ecx - read32(ctx, ctx.ecx - 4);  // the displacement word
    uint32_t flags = arg(ctx, 0);
    open_frame(ctx, d.stub, 4);
    write32(ctx, ctx.ebp - kThis, self);
    set_eh_state(ctx, 0);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, d.action, here);
    write32(ctx, self, kFrameworkObjectVtable);
    uint32_t object = self - d.object_back;
    if ((flags & 1) != 0) game_delete(ctx, object, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, object);
}

}  // namespace

GUEST_FUNCTION(0x494090, float_parameter_delete) { group2_delete(ctx, kFloatDelete, here); }
GUEST_FUNCTION(0x4942c0, vec3_parameter_delete) { group2_delete(ctx, kVec3Delete, here); }
GUEST_FUNCTION(0x494490, matrix_parameter_delete) { group2_delete(ctx, kMatrixDelete, here); }
FRAMEWORK_HANDLER(0x49412b, float_parameter_delete_handler, 0x4bb270)
FRAMEWORK_HANDLER(0x49435b, vec3_parameter_delete_handler, 0x4bb2c0)
FRAMEWORK_HANDLER(0x49452f, matrix_parameter_delete_handler, 0x4bb2e8)
FRAMEWORK_UNWIND_SAVED(0x4940e3, float_parameter_delete_unwind, kThis, -0x04, kGroup2MemberDestruct)
FRAMEWORK_UNWIND_SAVED(0x494313, vec3_parameter_delete_unwind, kThis, -0x0c, kGroup2MemberDestruct)
FRAMEWORK_UNWIND_SAVED(0x4944e3, matrix_parameter_delete_unwind, kThis, -0x40, kGroup2MemberDestruct)

// The group base part's destructor (this = object + 0x48): its ParameterBase part.
GUEST_FUNCTION(0x494150, parameter_group2_member_destruct) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, 0x494197, 4);
    write32(ctx, ctx.ebp - kThis, self);
    set_eh_state(ctx, 0);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x49418e, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_HANDLER(0x494197, parameter_group2_member_destruct_handler, 0x4bb298)
FRAMEWORK_UNWIND_SAVED(0x49418e, parameter_group2_member_destruct_unwind, kThis, 0, kParameterBaseMemberDestruct)

// SceneNodeList's deleting destructor: cleared under its own vtable, then ToolList's destructor, then freed when
// asked.
GUEST_FUNCTION(0x48f2d0, scene_node_list_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    open_frame(ctx, 0x48f348, 4);
    write32(ctx, ctx.ebp - kThis, self);
    write32(ctx, self, kSceneNodeListVtable);
    set_eh_state(ctx, 0);
    slot_call(ctx, kListClear, self, here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x48f320, here);
    if ((flags & 1) != 0) game_delete(ctx, self, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}
FRAMEWORK_HANDLER(0x48f348, scene_node_list_delete_handler, 0x4ba320)
FRAMEWORK_UNWIND_SAVED_SLOT(0x48f320, scene_node_list_delete_unwind, kThis, 0, kListDestruct)

}  // namespace sporewake
