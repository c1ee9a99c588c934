// SceneNode's first base (SceneNodeBase), SceneNode's whole teardown and deleting destructor, and AnimatedNode's
// deleting destructor.
#include "cpu/registration.h"
#include "sporewake/parts/parts_module.h"

namespace sporewake::parts {

using namespace recomp;

namespace {

constexpr uint32_t kSceneNodeListDestruct = 0x489b70, kSceneNodeDestruct = 0x492fd0,
                   kAnimatedInterfaceDDestruct = 0x491110;

// SceneNodeBase: its vtable and vftables, and its stand-alone layout's vbtables: the part's (+4) and its
// NodeInterfaceA's (+0x10).
constexpr uint32_t kSceneBaseVtable = 0x4b1cb4, kSceneBaseObjectVtable = 0x4b1c9c,
                   kSceneBaseInterfaceVtable = 0x4b1c6c, kSceneBaseVbtable = 0x4b1c58,
                   kSceneBaseInterfaceVbtable = 0x4b1c50;
constexpr uint32_t kBaseVbptr = 0x04, kBaseObject = 0x08, kBaseInterface = 0x0c, kBaseInterfaceVbptr = 0x10,
                   kBaseThird = 0x14;
// scene_node_base_construct's frame: the construction flags, the built interface, this.
constexpr uint32_t kBaseFlags = 0x10, kBaseBuiltInterface = 0x14, kBaseThis = 0x18;

// SceneNode: its Node (FrameworkObject position +0x28 in it), its list, its FrameworkObject.
constexpr uint32_t kSceneNode = 0x08, kNodeObject = 0x28, kSceneList = 0x34, kSceneObject = 0x54;
// The teardown's and destroy's frame: this, and the Node found by the conversion.
constexpr uint32_t kSceneThis = 0x14, kSceneCore = 0x10;

// AnimatedNode, from its AnimatedNodeInterfaceD (+0x50): its counted reference, its SceneNode's FrameworkObject
// and its own FrameworkObject.
constexpr uint32_t kAnimatedInterfaceD = 0x50, kAnimatedRef = 0x04, kAnimatedSceneObject = 0x04,
                   kAnimatedObject = 0x38;

}  // namespace

// --- SceneNodeBase ---------------------------------------------------------------------------------------------

// SceneNodeBase (int most_derived): with most_derived, its stand-alone virtual bases; always its vtable and its
// vftables for the FrameworkObject and NodeInterfaceA, wherever the vbtable at +4 puts them.
GUEST_FUNCTION(0x490b70, scene_node_base_construct) {
    uint32_t self = ctx.ecx, most_derived = arg(ctx, 0);
    open_frame(ctx, 0x490cc3, kBaseThis - 0x0c);
    write32(ctx, ctx.ebp - kBaseThis, self);
    write32(ctx, ctx.ebp - kBaseFlags, 0);
    if (most_derived != 0) {
        write32(ctx, self + kBaseVbptr, kSceneBaseVbtable);
        write32(ctx, self + kBaseInterfaceVbptr, kSceneBaseInterfaceVbtable);
        write32(ctx, self + kBaseObject, kFrameworkObjectVtable);
        write32(ctx, ctx.ebp - kBaseFlags, 1);
        set_eh_state(ctx, 0);
        write32(ctx, self + kBaseInterface, kInterfaceAVtable);
        write32(ctx, virtual_base(ctx, self + kBaseInterfaceVbptr, 1), kInterfaceAObjectVtable);
        set_eh_state(ctx, 0);
        write32(ctx, ctx.ebp - kBaseBuiltInterface, self + kBaseInterface);
        write32(ctx, ctx.ebp - kBaseFlags, 3);
        set_eh_state(ctx, 2);
    }
    write32(ctx, self, kSceneBaseVtable);
    write32(ctx, virtual_base(ctx, self + kBaseVbptr, 1), kSceneBaseObjectVtable);
    write32(ctx, virtual_base(ctx, self + kBaseVbptr, 2), kSceneBaseInterfaceVtable);
    set_eh_state(ctx, kNoState);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}
PARTS_UNWIND_IF_BUILT(0x490c31, scene_node_base_construct_unwind_third, kBaseFlags, 0x4, kBaseThis, kBaseThird,
                      kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x490c97, scene_node_base_construct_unwind_interface, kBaseFlags, 0x2, kBaseThis,
                      kBaseInterface, kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x490cad, scene_node_base_construct_unwind_framework_object, kBaseFlags, 0x1, kBaseThis,
                      kBaseObject, kFrameworkObjectBody)
FRAMEWORK_HANDLER(0x490cc3, scene_node_base_construct_handler, 0x4ba940)

// --- SceneNode -------------------------------------------------------------------------------------------------------

// A whole SceneNode from its start: the list (state 1), the Node (0), the empty first base (-1), then its
// FrameworkObject's vtable.
GUEST_FUNCTION(0x491040, scene_node_teardown) {
    uint32_t self = ctx.ecx;
    open_teardown(ctx, 0x4910f4, kSceneThis, 3);
    step_down(ctx, 1, 0x49109d, here);
    step_down(ctx, 0, 0x4910a9, here);
    step_down(ctx, kNoState, 0x4910d4, here);
    write32(ctx, self + kSceneObject, kFrameworkObjectVtable);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_UNWIND_SAVED(0x49109d, scene_node_teardown_unwind_list, kSceneThis, kSceneList, kSceneNodeListDestruct)
PARTS_UNWIND_CONVERTED(0x4910a9, scene_node_teardown_unwind_node, kSceneThis, 0, kSceneNode, kSceneCore,
                       kNodeObject, kNodeMembersDestruct)
FRAMEWORK_UNWIND_SAVED(0x4910d4, scene_node_teardown_unwind_first_base, kSceneThis, kSceneNode, kNodePartEmpty)
FRAMEWORK_HANDLER(0x4910f4, scene_node_teardown_handler, 0x4baa58)

// The FrameworkObject's destroy entry: this moved by the displacement word before it, then the body.
GUEST_FUNCTION(0x4954c0, scene_node_destroy) {
    ctx.ecx -= read32(ctx, ctx.ecx - 4);
    call_indirect(ctx, 0x4954d0);
}

// (flags), this at the FrameworkObject (+0x54): the steps of scene_node_teardown seen from there, the vtable,
// the object freed with bit 0; answers the object.
GUEST_FUNCTION(0x4954d0, scene_node_destroy_body) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    uint32_t object = self - kSceneObject;
    open_teardown(ctx, 0x4955a9, kSceneThis, 3);
    step_down(ctx, 1, 0x49552d, here);
    step_down(ctx, 0, 0x495539, here);
    step_down(ctx, kNoState, 0x495566, here);
    write32(ctx, self, kFrameworkObjectVtable);
    if (flags & 1) game_delete(ctx, object, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, object);
}
FRAMEWORK_UNWIND_SAVED(0x49552d, scene_node_destroy_unwind_list, kSceneThis, kSceneList - kSceneObject,
                       kSceneNodeListDestruct)
PARTS_UNWIND_CONVERTED(0x495539, scene_node_destroy_unwind_node, kSceneThis, kSceneObject, kSceneNode, kSceneCore,
                       kNodeObject, kNodeMembersDestruct)
FRAMEWORK_UNWIND_SAVED(0x495566, scene_node_destroy_unwind_first_base, kSceneThis, kSceneNode - kSceneObject,
                       kNodePartEmpty)
FRAMEWORK_HANDLER(0x4955a9, scene_node_destroy_handler, 0x4bb510)

// --- AnimatedNode ----------------------------------------------------------------------------------------------------

// (flags), this at the AnimatedNodeInterfaceD (+0x50): the counted reference (state 1), the interface base (0),
// the SceneNode (-1), the FrameworkObject's vtable, the object freed with bit 0; answers the object.
GUEST_FUNCTION(0x490f50, animated_node_destroy) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    uint32_t object = self - kAnimatedInterfaceD;
    open_teardown(ctx, 0x491024, kSceneThis, 3);
    step_down(ctx, 1, 0x490fad, here);
    step_down(ctx, 0, 0x490fb9, here);
    step_down(ctx, kNoState, 0x490fe0, here);
    write32(ctx, self + kAnimatedObject, kFrameworkObjectVtable);
    if (flags & 1) game_delete(ctx, object, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, object);
}
FRAMEWORK_UNWIND_SAVED(0x490fad, animated_node_destroy_unwind_ref, kSceneThis, kAnimatedRef, kCountedRefRelease)
PARTS_UNWIND_CONVERTED(0x490fb9, animated_node_destroy_unwind_interface_d, kSceneThis, kAnimatedInterfaceD,
                       kAnimatedInterfaceD, kSceneCore, 0, kAnimatedInterfaceDDestruct)
FRAMEWORK_UNWIND_SAVED(0x490fe0, animated_node_destroy_unwind_scene_node, kSceneThis, kAnimatedSceneObject,
                       kSceneNodeDestruct)
FRAMEWORK_HANDLER(0x491024, animated_node_destroy_handler, 0x4baa20)

}  // namespace sporewake::parts
