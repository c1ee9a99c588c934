// Teardowns of the parts that own members of their own: ModelNodeBase (a LinkedNode with a ModelPartList), the
// kind-0 node part (a TransformNode with a NodeInterfaceD base and a NodeKind0List), NodeKind0 (its deleting
// destructor) and SceneNode (a Node with a SceneNodeList). Each part has a whole teardown from its start and a
// destructor from its introducer position; both end their members in reverse order of construction.
#include "cpu/registration.h"
#include "sporewake/parts/parts_module.h"

namespace sporewake::parts {

using namespace recomp;

namespace {

constexpr uint32_t kSceneNodeListDestruct = 0x489b70, kNodeInterfaceDDestruct = 0x493da0,
                   kNodePartDestructF = 0x493d30, kNodeKind0PartDestruct = 0x493350;

// ModelNodeBase: its LinkedNode's FrameworkObject position, its part list, its FrameworkObject.
constexpr uint32_t kModelLinked = 0x28, kModelParts = 0xac, kModelObject = 0xc0;
// The kind-0 part: its NodeInterfaceD base, its TransformNode base (whose FrameworkObject position is +0x6c in
// it), its list, its FrameworkObject; NodeKind0's FrameworkObject.
constexpr uint32_t kKind0InterfaceD = 0x08, kKind0Transform = 0x0c, kTransformObject = 0x6c, kKind0List = 0x88,
                   kKind0Object = 0xa0, kNodeKind0Object = 0xa4;
// SceneNode: its Node base (FrameworkObject position +0x28 in it), its list, its FrameworkObject.
constexpr uint32_t kSceneNode = 0x08, kNodeObject = 0x28, kSceneList = 0x34, kSceneObject = 0x54;

// The frames: this, and the conversion locals of the kind-0 and scene-node routines.
constexpr uint32_t kKind0This = 0x18, kKind0Interface = 0x10, kKind0Core = 0x14, kSceneThis = 0x14,
                   kSceneCore = 0x10;

}  // namespace

// --- ModelNodeBase ---------------------------------------------------------------------------------------------

GUEST_FUNCTION(0x491da0, model_node_base_teardown) {
    uint32_t self = ctx.ecx;
    open_teardown(ctx, 0x491e2c, kKeptThis, 2);
    step_down(ctx, 0, 0x491df0, here);
    step_down(ctx, kNoState, 0x491dff, here);
    write32(ctx, self + kModelObject, kFrameworkObjectVtable);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_UNWIND_SAVED(0x491df0, model_node_base_teardown_unwind_parts, kKeptThis, kModelParts,
                       kModelPartListDestruct)
FRAMEWORK_UNWIND_SAVED(0x491dff, model_node_base_teardown_unwind_linked, kKeptThis, kModelLinked,
                       kNodePartDestructE)
FRAMEWORK_HANDLER(0x491e2c, model_node_base_teardown_handler, 0x4bac58)

// From its FrameworkObject (+0xc0), which it leaves as it is.
GUEST_FUNCTION(0x4931f0, model_node_base_destruct) {
    open_teardown(ctx, 0x493256, kKeptThis, 2);
    step_down(ctx, 0, 0x49323b, here);
    step_down(ctx, kNoState, 0x493247, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_UNWIND_SAVED(0x49323b, model_node_base_destruct_unwind_parts, kKeptThis, kModelParts - kModelObject,
                       kModelPartListDestruct)
FRAMEWORK_UNWIND_SAVED(0x493247, model_node_base_destruct_unwind_linked, kKeptThis, kModelLinked - kModelObject,
                       kNodePartDestructE)
FRAMEWORK_HANDLER(0x493256, model_node_base_destruct_handler, 0x4bafe0)

// --- The kind-0 part and NodeKind0 ---------------------------------------------------------------------------------

namespace {
// The list (state 2), the NodeInterfaceD base (1), the TransformNode base (0), the empty first base (-1).
void kind0_part_steps(CpuContext& ctx, const uint32_t (&unwinds)[4], uint32_t here) {
    step_down(ctx, 2, unwinds[0], here);
    step_down(ctx, 1, unwinds[1], here);
    step_down(ctx, 0, unwinds[2], here);
    step_down(ctx, kNoState, unwinds[3], here);
}
}  // namespace

GUEST_FUNCTION(0x491f60, node_kind0_part_teardown) {
    uint32_t self = ctx.ecx;
    open_teardown(ctx, 0x492059, kKind0This, 4);
    kind0_part_steps(ctx, {0x491fca, 0x491fd9, 0x492001, 0x49202c}, here);
    write32(ctx, self + kKind0Object, kFrameworkObjectVtable);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_UNWIND_SAVED(0x491fca, node_kind0_part_teardown_unwind_list, kKind0This, kKind0List,
                       kNodeKind0ListDestruct)
PARTS_UNWIND_CONVERTED(0x491fd9, node_kind0_part_teardown_unwind_interface_d, kKind0This, 0, kKind0InterfaceD,
                       kKind0Interface, 0, kNodeInterfaceDDestruct)
PARTS_UNWIND_CONVERTED(0x492001, node_kind0_part_teardown_unwind_transform, kKind0This, 0, kKind0Transform,
                       kKind0Core, kTransformObject, kNodePartDestructF)
FRAMEWORK_UNWIND_SAVED(0x49202c, node_kind0_part_teardown_unwind_first_base, kKind0This, kKind0InterfaceD,
                       kNodePartEmpty)
FRAMEWORK_HANDLER(0x492059, node_kind0_part_teardown_handler, 0x4bacd8)

// From its NodeInterfaceD base (+8); the FrameworkObject is left as it is.
GUEST_FUNCTION(0x493350, node_kind0_part_destruct) {
    open_teardown(ctx, 0x493421, kKind0This, 4);
    kind0_part_steps(ctx, {0x4933b5, 0x4933c4, 0x4933eb, 0x493418}, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_UNWIND_SAVED(0x4933b5, node_kind0_part_destruct_unwind_list, kKind0This, kKind0List - kKind0InterfaceD,
                       kNodeKind0ListDestruct)
PARTS_UNWIND_CONVERTED(0x4933c4, node_kind0_part_destruct_unwind_interface_d, kKind0This, kKind0InterfaceD,
                       kKind0InterfaceD, kKind0Interface, 0, kNodeInterfaceDDestruct)
PARTS_UNWIND_CONVERTED(0x4933eb, node_kind0_part_destruct_unwind_transform, kKind0This, kKind0InterfaceD,
                       kKind0Transform, kKind0Core, kTransformObject, kNodePartDestructF)
FRAMEWORK_UNWIND_SAVED(0x493418, node_kind0_part_destruct_unwind_first_base, kKind0This, 0, kNodePartEmpty)
FRAMEWORK_HANDLER(0x493421, node_kind0_part_destruct_handler, 0x4bb038)

// (flags), this at the NodeInterfaceD base (+8): the part, the FrameworkObject's vtable, the object freed with
// bit 0; answers the object.
GUEST_FUNCTION(0x491eb0, node_kind0_destroy) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    uint32_t object = self - kKind0InterfaceD;
    open_frame(ctx, 0x491f41, 4);
    write32(ctx, ctx.ebp - kKeptThis, self);
    set_eh_state(ctx, 0);
    set_eh_state(ctx, kNoState);
    call(ctx, 0x491ef3, here);
    write32(ctx, object + kNodeKind0Object, kFrameworkObjectVtable);
    if (flags & 1) game_delete(ctx, object, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, object);
}
FRAMEWORK_UNWIND_SAVED(0x491ef3, node_kind0_destroy_unwind_part, kKeptThis, 0, kNodeKind0PartDestruct)
FRAMEWORK_HANDLER(0x491f41, node_kind0_destroy_handler, 0x4bacb0)

// The FrameworkObject's destroy entry of NodeKind0: this moved from the FrameworkObject (by its displacement
// word) to the NodeInterfaceD base, then the deleting destructor.
GUEST_FUNCTION(0x494a30, node_kind0_destroy_thunk) {
    ctx.ecx = ctx.ecx - read32(ctx, ctx.ecx - 4) - (kNodeKind0Object - kKind0InterfaceD);
    call_indirect(ctx, 0x491eb0);
}

// --- SceneNode -------------------------------------------------------------------------------------------------------

// From its FrameworkObject (+0x54), which it leaves as it is: the list (state 1), the Node (0), the empty first
// base (-1).
GUEST_FUNCTION(0x492fd0, scene_node_destruct) {
    open_teardown(ctx, 0x49306d, kSceneThis, 3);
    step_down(ctx, 1, 0x493028, here);
    step_down(ctx, 0, 0x493034, here);
    step_down(ctx, kNoState, 0x493061, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_UNWIND_SAVED(0x493028, scene_node_destruct_unwind_list, kSceneThis, kSceneList - kSceneObject,
                       kSceneNodeListDestruct)
PARTS_UNWIND_CONVERTED(0x493034, scene_node_destruct_unwind_node, kSceneThis, kSceneObject, kSceneNode, kSceneCore,
                       kNodeObject, kNodeMembersDestruct)
FRAMEWORK_UNWIND_SAVED(0x493061, scene_node_destruct_unwind_first_base, kSceneThis, kSceneNode - kSceneObject,
                       kNodePartEmpty)
FRAMEWORK_HANDLER(0x49306d, scene_node_destruct_handler, 0x4baf58)

}  // namespace sporewake::parts
