// The scene node and the animated node: their create functions (the constructors expanded inside them), their
// unwind actions, and the member list class the scene node embeds.
#include "cpu/registration.h"
#include "sporewake/nodes/node_create.h"

namespace sporewake {

using namespace recomp;

namespace {

using namespace create_frame;

// The destructors here are reached from unwind actions. kSceneNodeBaseConstruct serves the
// AnimatedNode, while scene_node_create stores that level's vtables itself.
constexpr uint32_t kSceneNodeBaseConstruct = 0x490b70, kNodePartDestruct = 0x490ce0,
                   kSceneNodeDestruct = 0x491040, kAnimationTargetDestruct = 0x491110;
// 0x489b70 is scene_node_list_destruct, registered further down. The unwind actions of both
// creates use it for a completed list.
constexpr uint32_t kSceneNodeListVtable = 0x4b1cf4, kSceneNodeListDestruct = 0x489b70;
// The list takes 0x34 to 0x44 and the three group words follow up to 0x50. Both creates use these
// offsets, so construct_member_list serves a SceneNode and the SceneNode part of an AnimatedNode
// alike.
constexpr uint32_t kMemberList = 0x34, kGroupWords = 0x44;

// SceneNode: the vtables of its levels and its vbtables.
constexpr uint32_t kSceneNodeSize = 0x64, kSceneNodeVbtable = 0x4b1bb8, kSceneNodePartVbtable = 0x4b1ba8,
                   kSceneNodeInterfaceVbtable = 0x4b1ba0;
// The base level's set. The SceneNode set below later overwrites the same three words of the
// object.
constexpr uint32_t kSceneNodeBaseVtable = 0x4b1cb4, kSceneNodeBaseFrameworkVtable = 0x4b1c9c,
                   kSceneNodeBaseInterfaceVtable = 0x4b1c6c;
constexpr uint32_t kSceneNodeVtable = 0x4b1c14, kSceneNodeFrameworkVtable = 0x4b1bfc,
                   kSceneNodeInterfaceVtable = 0x4b1bcc;
// The scene node create's frame: the object, the descriptor, the member list, the base, the interface.
constexpr uint32_t kSceneObject = 0x34, kSceneDescriptor = 0x38, kSceneList = 0x24, kSceneBase = 0x30,
                   kSceneInterface = 0x28;

// AnimatedNode.
constexpr uint32_t kAnimatedSize = 0x98, kAnimatedVbtable = 0x4b1d80, kAnimatedPartVbtable = 0x4b1d70,
                   kAnimatedInterfaceVbtable = 0x4b1d68;
// The animation target at object + 0x50 goes through three vtables in turn: this one,
// kAnimationTargetVtable, then kAnimatedTargetVtable.
constexpr uint32_t kNodeInterfaceDVtable = 0x4b1edc, kAnimationTargetVtable = 0x4b1e7c;
constexpr uint32_t kAnimatedVtable = 0x4b1e3c, kAnimatedTargetVtable = 0x4b1ddc,
                   kAnimatedFrameworkVtable = 0x4b1dc4, kAnimatedInterfaceVtable = 0x4b1d94;
// The target part is a single vtable word, so the counted reference follows directly at 0x50 + 4.
// Each has its own unwind action.
constexpr uint32_t kAnimationTarget = 0x50, kAnimationRef = 0x54;
// Distances below ebp. The object and descriptor slots lie 4 lower than in the scene node's create
// because this frame has 0x30 bytes of locals instead of 0x2c.
constexpr uint32_t kAnimatedObject = 0x38, kAnimatedDescriptor = 0x3c, kAnimatedList = 0x2c,
                   kAnimatedSceneLevel = 0x34, kAnimatedTarget = 0x24, kAnimatedInterface = 0x28;

// The member list: ToolList::ToolList, its own vtable, kept in the frame; the three group words 0.
void construct_member_list(CpuContext& ctx, uint32_t object, uint32_t keep_at, uint32_t here) {
    // Expects state 8 from the caller and leaves state 10. State 9 marks a list with just its
    // ToolList part built, which kListDestruct undoes; SceneNodeList's own destructor is for a
    // list that has its own vtable.
    slot_call(ctx, kListConstruct, object + kMemberList, here);
    set_eh_state(ctx, 9);
    write32(ctx, object + kMemberList, kSceneNodeListVtable);
    set_eh_state(ctx, 8);
    // The finished list is noted in the frame before state 10 counts it as part of the object. The
    // slot differs by create, 0x24 or 0x2c, hence the parameter.
    write32(ctx, ctx.ebp - keep_at, object + kMemberList);
    set_eh_state(ctx, 10);
    // Clears 0x44, 0x48 and 0x4c and stops at 0x50, where an AnimatedNode's target part begins.
    for (uint32_t w = 0; w < 12; w += 4) write32(ctx, object + kGroupWords + w, 0);
}

}  // namespace

// A new SceneNode; answers its NodeInterface, or 0.
GUEST_FUNCTION(0x489740, scene_node_create) {
    // The 0x2c bytes of locals and the 12-byte exception record reach down to ebp - 0x38, the
    // descriptor's slot. The stub address must equal the one given to FRAMEWORK_HANDLER below.
    uint32_t object = node_create_begin(ctx, 0x489af7, 0x2c, kSceneDescriptor, kSceneNodeSize, here);
    if (object != 0) {
        write32(ctx, ctx.ebp - kSceneObject, object);
        write32(ctx, object + 0x04, kSceneNodeVbtable);
        // This is the first word of the node part at object + 8. It has to be in place before
        // kNodePartConstruct runs there, because with the argument 0 that constructor takes its
        // vbtable as given.
        write32(ctx, object + 0x08, kSceneNodePartVbtable);
        write32(ctx, object + 0x60, kSceneNodeInterfaceVbtable);
        node_create_framework_object(ctx, object + 0x54);
        node_create_interface(ctx, object + 0x5c, kSceneInterface);
        // Completes the base level. These vtables stand until the node part and the member list
        // have been built.
        write32(ctx, object, kSceneNodeBaseVtable);
        node_create_final_bases(ctx, object, {kSceneNodeBaseFrameworkVtable, kSceneNodeBaseInterfaceVtable}, {});
        set_eh_state(ctx, 3);
        write32(ctx, ctx.ebp - kSceneBase, object);
        set_eh_state(ctx, 7);
        call_thiscall_at(ctx, kNodePartConstruct, object + 8, here, {0});
        set_eh_state(ctx, 8);
        construct_member_list(ctx, object, kSceneList, here);
        // The object takes SceneNode's own vtables once the node part, the list and the group
        // words are in place, so they replace the base level's.
        write32(ctx, object, kSceneNodeVtable);
        node_create_final_bases(ctx, object, {kSceneNodeFrameworkVtable, kSceneNodeInterfaceVtable}, {1, 2});
    }
    node_create_end(ctx, object);
}
// The low mask bits stand for the virtual bases: 1 for the FrameworkObject at 0x54, 2 for the
// NodeInterface at 0x5c. A base whose bit is clear was not built and is skipped, so an early
// failure does not destroy raw memory.
FRAMEWORK_HANDLER(0x489af7, scene_node_create_handler, 0x4b97c0)
NODE_UNWIND_IF_BUILT(0x489822, scene_node_create_unwind_bit4, kSceneObject, 0x04, 0x64, kFrameworkObjectBody)
NODE_UNWIND_IF_BUILT(0x4898d7, scene_node_create_unwind_bit20, kSceneObject, 0x20, 0x14, kFrameworkObjectBody)
NODE_UNWIND_IF_BUILT(0x489940, scene_node_create_unwind_bit10, kSceneObject, 0x10, 0x0c, kNodeInterfaceBody)
NODE_UNWIND_IF_BUILT(0x489956, scene_node_create_unwind_bit8, kSceneObject, 0x08, 0x08, kFrameworkObjectBody)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4899b5, scene_node_create_unwind_list_base, kSceneObject, kMemberList, kListDestruct)
FRAMEWORK_UNWIND_SAVED(0x489a54, scene_node_create_unwind_list, kSceneObject, kMemberList, kSceneNodeListDestruct)
FRAMEWORK_UNWIND_SAVED(0x489a60, scene_node_create_unwind_node, kSceneObject, 0x08, kNodePartDestruct)
FRAMEWORK_UNWIND_SAVED(0x489a6c, scene_node_create_unwind_base, kSceneObject, 0, kNodeInterfaceBBody)
NODE_UNWIND_IF_BUILT(0x489a75, scene_node_create_unwind_interface, kSceneObject, 0x02, 0x5c, kNodeInterfaceBody)
NODE_UNWIND_IF_BUILT(0x489a8b, scene_node_create_unwind_framework, kSceneObject, 0x01, 0x54, kFrameworkObjectBody)
NODE_UNWIND_BLOCK(0x489aea, scene_node_create_unwind_block)

// A new AnimatedNode; answers its NodeInterface, or 0.
GUEST_FUNCTION(0x489dc0, animated_node_create) {
    // The interface at 0x90 plus its two words ends the object at 0x98. The virtual bases begin at
    // 0x88 instead of SceneNode's 0x54 because the animated members come before them.
    uint32_t object = node_create_begin(ctx, 0x48a25a, 0x30, kAnimatedDescriptor, kAnimatedSize, here);
    if (object != 0) {
        write32(ctx, ctx.ebp - kAnimatedObject, object);
        write32(ctx, object + 0x04, kAnimatedVbtable);
        write32(ctx, object + 0x08, kAnimatedPartVbtable);
        write32(ctx, object + 0x94, kAnimatedInterfaceVbtable);
        node_create_framework_object(ctx, object + 0x88);
        node_create_interface(ctx, object + 0x90, kAnimatedInterface);
        // A call does here what scene_node_create does with vtable stores. The 0 says that the
        // virtual bases are already built.
        call_thiscall_at(ctx, kSceneNodeBaseConstruct, object, here, {0});
        set_eh_state(ctx, 7);
        call_thiscall_at(ctx, kNodePartConstruct, object + 8, here, {0});
        set_eh_state(ctx, 8);
        construct_member_list(ctx, object, kAnimatedList, here);
        // The SceneNode level is finished completely before the animated part starts. Once it is
        // recorded, unwinding can undo it as one part through kSceneNodeDestruct instead of taking
        // list, node part and base separately.
        write32(ctx, object, kSceneNodeVtable);
        node_create_final_bases(ctx, object, {kSceneNodeFrameworkVtable, kSceneNodeInterfaceVtable}, {1, 2});
        set_eh_state(ctx, 3);
        write32(ctx, ctx.ebp - kAnimatedSceneLevel, object);
        set_eh_state(ctx, 11);
        // State 12 covers the moment when the target has just its NodeInterfaceD base, which
        // kNodeInterfaceDBody undoes. With the target's own vtable stored and state 13 set, the
        // cleanup is kAnimationTargetDestruct's.
        write32(ctx, object + kAnimationTarget, kNodeInterfaceDVtable);
        set_eh_state(ctx, 12);
        write32(ctx, object + kAnimationTarget, kAnimationTargetVtable);
        set_eh_state(ctx, 11);
        write32(ctx, ctx.ebp - kAnimatedTarget, object + kAnimationTarget);
        set_eh_state(ctx, 13);
        // The reference gets its value before state 14 is set, because its unwind action hands
        // this word's address to kCountedRefRelease.
        write32(ctx, object + kAnimationRef, 0);
        set_eh_state(ctx, 14);
        write32(ctx, object, kAnimatedVtable);
        // The target gets a line of its own: it is an ordinary base at a fixed offset, while
        // node_create_final_bases deals with the virtual ones.
        write32(ctx, object + kAnimationTarget, kAnimatedTargetVtable);
        node_create_final_bases(ctx, object, {kAnimatedFrameworkVtable, kAnimatedInterfaceVtable}, {1, 2});
    }
    node_create_end(ctx, object);
}
FRAMEWORK_HANDLER(0x48a25a, animated_node_create_handler, 0x4b98c8)
NODE_UNWIND_IF_BUILT(0x489ebc, animated_node_create_unwind_bit4, kAnimatedObject, 0x04, 0x98, kFrameworkObjectBody)
NODE_UNWIND_IF_BUILT(0x489f7e, animated_node_create_unwind_bit20, kAnimatedObject, 0x20, 0x64, kFrameworkObjectBody)
FRAMEWORK_UNWIND_SAVED_SLOT(0x489ff2, animated_node_create_unwind_list_base, kAnimatedObject, kMemberList,
                            kListDestruct)
FRAMEWORK_UNWIND_SAVED(0x48a091, animated_node_create_unwind_list, kAnimatedObject, kMemberList,
                       kSceneNodeListDestruct)
FRAMEWORK_UNWIND_SAVED(0x48a09d, animated_node_create_unwind_node, kAnimatedObject, 0x08, kNodePartDestruct)
FRAMEWORK_UNWIND_SAVED(0x48a0a9, animated_node_create_unwind_base, kAnimatedObject, 0, kNodeInterfaceBBody)
NODE_UNWIND_IF_BUILT(0x48a0b2, animated_node_create_unwind_bit10, kAnimatedObject, 0x10, 0x5c, kNodeInterfaceBody)
NODE_UNWIND_IF_BUILT(0x48a0c8, animated_node_create_unwind_bit8, kAnimatedObject, 0x08, 0x54, kFrameworkObjectBody)
FRAMEWORK_UNWIND_SAVED(0x48a119, animated_node_create_unwind_target_base, kAnimatedObject, kAnimationTarget,
                       kNodeInterfaceDBody)
FRAMEWORK_UNWIND_SAVED(0x48a1b1, animated_node_create_unwind_ref, kAnimatedObject, kAnimationRef,
                       kCountedRefRelease)
FRAMEWORK_UNWIND_SAVED(0x48a1bd, animated_node_create_unwind_target, kAnimatedObject, kAnimationTarget,
                       kAnimationTargetDestruct)
FRAMEWORK_UNWIND_SAVED(0x48a1c9, animated_node_create_unwind_scene_node, kAnimatedObject, 0, kSceneNodeDestruct)
NODE_UNWIND_IF_BUILT(0x48a1d2, animated_node_create_unwind_interface, kAnimatedObject, 0x02, 0x90,
                     kNodeInterfaceBody)
NODE_UNWIND_IF_BUILT(0x48a1eb, animated_node_create_unwind_framework, kAnimatedObject, 0x01, 0x88,
                     kFrameworkObjectBody)
NODE_UNWIND_BLOCK(0x48a24d, animated_node_create_unwind_block)

// SceneNodeList's destructor: its vtable, the list cleared, then ToolList's destructor.
GUEST_FUNCTION(0x489b70, scene_node_list_destruct) {
    // Clears and destroys the list but leaves its memory alone, as an embedded list requires;
    // scene_node_list_delete is the variant that can free it.
    uint32_t self = ctx.ecx;
    open_frame(ctx, 0x489bca, 4);
    // The action at 0x489bc0 reads the list pointer back from ebp - 0x10, so this store must
    // precede both the clear and the call.
    write32(ctx, ctx.ebp - 0x10, self);
    write32(ctx, self, kSceneNodeListVtable);
    set_eh_state(ctx, 0);
    slot_call(ctx, kListClear, self, here);
    // While the list was being cleared, state 0 made sure that a raise would still destroy the
    // ToolList part. It is reset before the same action is called directly, or a raise in there
    // would run it twice.
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x489bc0, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_HANDLER(0x489bca, scene_node_list_destruct_handler, 0x4b9838)
FRAMEWORK_UNWIND_SAVED_SLOT(0x489bc0, scene_node_list_destruct_unwind, 0x10, 0, kListDestruct)

// (ToolListNode* from): a new list node carrying the same element, or 0.
GUEST_FUNCTION(0x489bf0, scene_node_list_copy_node) {
    // Linking the new node in is left to the caller; `self` is merely stored in the frame.
    uint32_t self = ctx.ecx, from = arg(ctx, 0);
    open_frame(ctx, 0x489c7d, 0x10);
    write32(ctx, ctx.ebp - 0x1c, self);
    uint32_t block = game_new(ctx, 12, here);
    // The delete action at 0x489c70 takes the block from ebp - 0x14 if the node's constructor
    // raises in state 0.
    write32(ctx, ctx.ebp - 0x14, block);
    set_eh_state(ctx, 0);
    if (block != 0) {
        slot_call(ctx, kNodeConstruct, block, here);
        // Stored after the constructor has run, so that it cannot overwrite the payload. The links
        // of `from` are not taken over.
        write32(ctx, block + kNodePayload, read32(ctx, from + kNodePayload));
    }
    // From here on the block is the caller's and unwinding no longer frees it.
    set_eh_state(ctx, 0xFFFFFFFFu);
    close_frame(ctx);
    return_stdcall(ctx, 1, block);
}
FRAMEWORK_HANDLER(0x489c7d, scene_node_list_copy_node_handler, 0x4b9860)
FRAMEWORK_UNWIND_DELETE(0x489c70, scene_node_list_copy_node_unwind, 0x14)

}  // namespace sporewake
