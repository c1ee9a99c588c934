// Scene: turning descriptions into nodes through the registry's node classes and taking nodes out again; the
// game's instances made and dropped; every member removed.
#include "cpu/registration.h"
#include "sporewake/scene/node_frames.h"
#include "sporewake/scene/scene.h"

namespace sporewake {

using namespace recomp;

namespace {

using namespace scene_frames;

// Types for __RTDynamicCast: node handles, scene members, the game's instances, the active object's class.
constexpr uint32_t kNodeHandleType = 0x4c27c8, kSceneMemberType = 0x4f75b0, kSceneInstanceType = 0x4f7568,
                   kActiveObjectType = 0x4cd350;
constexpr uint32_t kNodeKindNames = 0x524048;
constexpr int32_t kKindCount = 7;
// Texts of messages A (kind), B (no class of that kind), C (no class of that name), D (the instance refused).
constexpr uint32_t kKindBefore = 0x4f791c, kKindMiddle = 0x4f7954, kKindAfter = 0x4f7960;
constexpr uint32_t kNoKindClassBefore = 0x4f7988, kNoKindClassName = 0x4f79c0, kNoKindClassKind = 0x4f79e8,
                   kNoKindClassAfter = 0x4f79f4;
constexpr uint32_t kNoClassBefore = 0x4f79f8, kNoClassAfter = 0x4f7a30;
constexpr uint32_t kInstanceBefore = 0x4f7a34, kInstanceMiddle = 0x4f7a54, kInstanceAfter = 0x4f7a60;
constexpr uint32_t kCountedRefInitNull = 0x4a3210, kSceneRemoveBindings = 0x4987f7;

// Slots: a description, the registry, a node-class descriptor, a node's NodeInterface, the scene itself.
constexpr unsigned kTypeNameSlot = 0, kNameSlot = 1, kKindSlot = 3;
constexpr unsigned kFindClassSlot = 10, kFindClassOfKindSlot = 11;
constexpr unsigned kCreateSlot = 5, kDropNodeSlot = 6;
constexpr unsigned kAttachSlot = 0, kClearChildrenSlot = 1, kContextSlot = 6;
constexpr unsigned kInstantiateSlot = 7, kRemoveNodeSlot = 8, kSetActiveSlot = 19;
constexpr unsigned kInstanceAttachSlot = 0;

uint32_t registry(const CpuContext& ctx) { return read32(ctx, kObjectRegistry); }

uint32_t cast_node(CpuContext& ctx, uint32_t node, uint32_t target, uint32_t here) {
    return dynamic_cast_to(ctx, node, kNodeHandleType, target, here);
}

// A node of a SceneMember class is listed before its attach builds its children. The list node is kept at
// ebp - kept while it is built; one that cannot be had is not appended.
void list_if_member(CpuContext& ctx, uint32_t scene, uint32_t node, uint32_t kept, uint32_t building,
                    uint32_t built, uint32_t here) {
    uint32_t member = cast_node(ctx, node, kSceneMemberType, here);
    if (member == 0) return;
    uint32_t list_node = game_new(ctx, 12, here);
    write32(ctx, ctx.ebp - kept, list_node);
    if (list_node == 0) return;
    set_eh_state(ctx, building);
    slot_call(ctx, kNodeConstruct, list_node, here);
    write32(ctx, list_node + kNodePayload, member);
    set_eh_state(ctx, built);
    slot_call(ctx, kListAppend, scene + kSceneMembers, here, {list_node});
}

// The node's attach (source word already pushed), with name, context and owner; on 0 the node goes back
// through the scene's slot 8 with 0. Answers the node or 0.
uint32_t attach_or_drop(CpuContext& ctx, uint32_t scene, uint32_t node, uint32_t here) {
    ctx.ecx = node;
    call(ctx, virtual_slot(ctx, node, kAttachSlot), here);
    if (ctx.eax != 0) return node;
    call_virtual(ctx, scene, kRemoveNodeSlot, here, {node, 0});
    return 0;
}

}  // namespace

// NodeInterface* instantiate (CountedRef source, parent): the node that the source's kind and type name select,
// attached with this scene as owner and its class as context; 0 when there is none or its attach fails. The
// parent word is not read.
GUEST_FUNCTION(0x49689e, scene_instantiate) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, 0x496f86, kInstantiateLocals);
    write32(ctx, ctx.ebp - kInstantiateThis, self);
    uint32_t source = ctx.ebp + 8;
    set_eh_state(ctx, kInstantiateSourceState);
    uint32_t description = read32(ctx, source);
    uint32_t result = 0;
    int32_t kind = static_cast<int32_t>(call_virtual(ctx, description, kKindSlot, here));
    if (kind < 0 || kind >= kKindCount) {
        uint32_t name = call_virtual(ctx, description, kNameSlot, here);
        uint32_t type_name = call_virtual(ctx, description, kTypeNameSlot, here);
        raise_message(ctx, kKindMessage, 0,
                      {text_piece(kKindBefore), name_piece(name), text_piece(kKindMiddle), name_piece(type_name),
                       text_piece(kKindAfter)},
                      0, kInstantiateSourceState, here);
    } else {
        uint32_t type_name = call_virtual(ctx, description, kTypeNameSlot, here);
        uint32_t d = call_virtual(ctx, registry(ctx), kFindClassOfKindSlot, here,
                                  {static_cast<uint32_t>(kind), type_name});
        if (d == 0) {
            uint32_t name = call_virtual(ctx, description, kNameSlot, here);
            uint32_t type = call_virtual(ctx, description, kTypeNameSlot, here);
            uint32_t kind_name = kNodeKindNames + 8 * static_cast<uint32_t>(kind);
            raise_message(ctx, kDescriptorMessage, kNoKindClassBefore,
                          {name_piece(name), text_piece(kNoKindClassName), name_piece(type),
                           text_piece(kNoKindClassKind), name_piece(kind_name), text_piece(kNoKindClassAfter)},
                          0, kInstantiateSourceState, here);
        } else {
            uint32_t node = call_virtual(ctx, d, kCreateSlot, here);
            if (node != 0) {
                list_if_member(ctx, self, node, kInstantiateNode, kInstantiateNodeState, kInstantiateSourceState,
                               here);
                uint32_t name = call_virtual(ctx, description, kNameSlot, here);
                push32(ctx, self);
                push32(ctx, d);
                push32(ctx, name);
                push_counted_ref_copy(ctx, source, kInstantiateCopy, here);
                set_eh_state(ctx, kInstantiateCopyState);
                set_eh_state(ctx, kInstantiateSourceState);
                result = attach_or_drop(ctx, self, node, here);
            }
        }
    }
    set_eh_state(ctx, kNoState);
    call(ctx, 0x496f7d, here);
    close_frame(ctx);
    return_stdcall(ctx, 2, result);
}
FRAMEWORK_HANDLER(0x496f86, scene_instantiate_handler, 0x4bb828)
FRAMEWORK_UNWIND_DELETE(0x496c27, scene_instantiate_unwind_node, kInstantiateNode)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x496f0d, scene_instantiate_unwind_class_exception, 0x94, kExceptionDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x496f1a, scene_instantiate_unwind_class_after, 0x7c, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x496f24, scene_instantiate_unwind_class_kind, 0x74, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x496f2e, scene_instantiate_unwind_class_name, 0x6c, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x496f38, scene_instantiate_unwind_class_message, 0x28, kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x496f42, scene_instantiate_unwind_copy, kInstantiateCopy, 0, kCountedRefRelease)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x496f4b, scene_instantiate_unwind_kind_exception, 0x58, kExceptionDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x496f55, scene_instantiate_unwind_kind_after, 0x40, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x496f5f, scene_instantiate_unwind_kind_middle, 0x38, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x496f69, scene_instantiate_unwind_kind_before, 0x30, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x496f73, scene_instantiate_unwind_kind_message, 0x18, kStringDestruct)
GUEST_FUNCTION(0x496f7d, scene_instantiate_unwind_source) {
    ctx.ecx = ctx.ebp + 8;
    call_indirect(ctx, kCountedRefRelease);
}

// NodeInterface* instantiate_class (const ToolString& name, const ToolString& class_name, word): a node of the
// named class attached to an empty source under the given name; the third word is not read.
GUEST_FUNCTION(0x496fa1, scene_instantiate_class) {
    uint32_t self = ctx.ecx, name = arg(ctx, 0), class_name = arg(ctx, 1);
    open_frame(ctx, 0x4971cb, kClassLocals);
    write32(ctx, ctx.ebp - kClassThis, self);
    uint32_t result = 0;
    uint32_t d = call_virtual(ctx, registry(ctx), kFindClassSlot, here, {class_name});
    if (d == 0) {
        raise_message(ctx, kClassMessage, kNoClassBefore, {name_piece(class_name), text_piece(kNoClassAfter)}, 0,
                      kNoState, here);
    } else {
        uint32_t node = call_virtual(ctx, d, kCreateSlot, here);
        if (node != 0) {
            list_if_member(ctx, self, node, kClassNode, kClassNodeState, kNoState, here);
            push32(ctx, self);
            push32(ctx, d);
            push32(ctx, name);
            ctx.esp -= 4;
            write32(ctx, ctx.ebp - kClassRef, ctx.esp);
            call_thiscall_at(ctx, kCountedRefInitNull, ctx.esp, here);
            set_eh_state(ctx, kClassRefState);
            set_eh_state(ctx, kNoState);
            result = attach_or_drop(ctx, self, node, here);
        }
    }
    close_frame(ctx);
    return_stdcall(ctx, 3, result);
}
FRAMEWORK_HANDLER(0x4971cb, scene_instantiate_class_handler, 0x4bb8b0)
FRAMEWORK_UNWIND_DELETE(0x49708b, scene_instantiate_class_unwind_node, kClassNode)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4971a4, scene_instantiate_class_unwind_exception, 0x44, kExceptionDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4971ae, scene_instantiate_class_unwind_after, 0x2c, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4971b8, scene_instantiate_class_unwind_message, 0x20, kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x4971c2, scene_instantiate_class_unwind_ref, kClassRef, 0, kCountedRefRelease)

// remove_node (NodeInterface* node, int release): with release its children first; the active object cleared
// when it is this node; its member entry, its class's drop and its bindings.
GUEST_FUNCTION(0x4971e6, scene_remove_node) {
    uint32_t self = ctx.ecx, node = arg(ctx, 0), release = arg(ctx, 1);
    open_frame(ctx, 0x49734a, kRemoveLocals);
    write32(ctx, ctx.ebp - kRemoveThis, self);
    if (release != 0) call_virtual(ctx, node, kClearChildrenSlot, here);
    uint32_t active = cast_node(ctx, node, kActiveObjectType, here);
    if (active == read32(ctx, self + kSceneActiveObject)) call_virtual(ctx, self, kSetActiveSlot, here, {0});
    uint32_t member = cast_node(ctx, node, kSceneMemberType, here);
    if (member != 0) {
        uint32_t iterator = ctx.ebp - kRemoveIterator;
        slot_call(ctx, kIterConstruct, iterator, here, {self + kSceneMembers});
        set_eh_state(ctx, kRemoveIteratorBaseState);
        set_eh_state(ctx, kNoState);
        set_eh_state(ctx, kRemoveIteratorState);
        while (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
            if (read32(ctx, read32(ctx, iterator + kIterCurrent) + kNodePayload) == member) {
                slot_call(ctx, kRemoveCurrent, iterator, here);
                break;
            }
            slot_call(ctx, kIterNext, iterator, here);
        }
        set_eh_state(ctx, kNoState);
        call(ctx, 0x49730d, here);
    }
    uint32_t descriptor = call_virtual(ctx, node, kContextSlot, here);
    call_virtual(ctx, descriptor, kDropNodeSlot, here, {node});
    call_thiscall_at(ctx, kSceneRemoveBindings, self, here, {node});
    close_frame(ctx);
    return_stdcall_void(ctx, 2);
}
FRAMEWORK_HANDLER(0x49734a, scene_remove_node_handler, 0x4bb8f8)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4972aa, scene_remove_node_unwind_base_iterator, kRemoveIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49730d, scene_remove_node_unwind_iterator, kRemoveIterator, kSceneListAIterDestruct)

// SceneInstance* create_instance (CountedRef source): slot 7, then the instance's own attach. A node that is no
// instance answers 0 and stays; a refused attach gives the node back and raises message D.
GUEST_FUNCTION(0x497364, scene_create_instance) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, 0x497602, kCreateLocals);
    write32(ctx, ctx.ebp - kCreateThis, self);
    uint32_t source = ctx.ebp + 8;
    set_eh_state(ctx, kCreateSourceState);
    push32(ctx, 0);
    push_counted_ref_copy(ctx, source, kCreateInstantiateCopy, here);
    set_eh_state(ctx, kCreateInstantiateCopyState);
    set_eh_state(ctx, kCreateSourceState);
    ctx.ecx = self;
    call(ctx, virtual_slot(ctx, self, kInstantiateSlot), here);
    uint32_t instance = cast_node(ctx, ctx.eax, kSceneInstanceType, here);
    uint32_t result = 0;
    if (instance != 0) {
        push_counted_ref_copy(ctx, source, kCreateAttachCopy, here);
        set_eh_state(ctx, kCreateAttachCopyState);
        set_eh_state(ctx, kCreateSourceState);
        ctx.ecx = instance;
        call(ctx, virtual_slot(ctx, instance, kInstanceAttachSlot), here);
        if (ctx.eax != 0) {
            result = instance;
        } else {
            call_virtual(ctx, self, kRemoveNodeSlot, here, {node_interface_of(ctx, instance), 0});
            uint32_t description = read32(ctx, source);
            uint32_t name = call_virtual(ctx, description, kNameSlot, here);
            uint32_t type_name = call_virtual(ctx, description, kTypeNameSlot, here);
            raise_message(ctx, kInstanceMessage, kInstanceBefore,
                          {name_piece(name), text_piece(kInstanceMiddle), name_piece(type_name),
                           text_piece(kInstanceAfter)},
                          0, kCreateSourceState, here);
        }
    }
    set_eh_state(ctx, kNoState);
    call(ctx, 0x4975f9, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}
FRAMEWORK_HANDLER(0x497602, scene_create_instance_handler, 0x4bb928)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4975bf, scene_create_instance_unwind_exception, 0x4c, kExceptionDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4975c9, scene_create_instance_unwind_after, 0x34, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4975d3, scene_create_instance_unwind_middle, 0x2c, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4975dd, scene_create_instance_unwind_message, 0x18, kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x4975e7, scene_create_instance_unwind_attach_copy, kCreateAttachCopy, 0,
                       kCountedRefRelease)
FRAMEWORK_UNWIND_SAVED(0x4975f0, scene_create_instance_unwind_instantiate_copy, kCreateInstantiateCopy, 0,
                       kCountedRefRelease)
GUEST_FUNCTION(0x4975f9, scene_create_instance_unwind_source) {
    ctx.ecx = ctx.ebp + 8;
    call_indirect(ctx, kCountedRefRelease);
}

// destroy_instance (SceneInstance* i): slot 8 with its NodeInterface and release 1.
GUEST_FUNCTION(0x49761d, scene_destroy_instance) {
    uint32_t self = ctx.ecx, instance = arg(ctx, 0);
    call_virtual(ctx, self, kRemoveNodeSlot, here, {node_interface_of(ctx, instance), 1});
    return_stdcall_void(ctx, 1);
}

// remove_all_members (): the first member through slot 8 with release 1 until none is left; members leave in
// the order they were made.
GUEST_FUNCTION(0x497991, scene_remove_all_members) {
    uint32_t self = ctx.ecx, members = self + kSceneMembers;
    while (slot_call(ctx, kListIsEmpty, members, here) == 0) {
        uint32_t member = read32(ctx, read32(ctx, members + kListFirst) + kNodePayload);
        call_virtual(ctx, self, kRemoveNodeSlot, here, {node_interface_of(ctx, member), 1});
    }
    return_stdcall_void(ctx, 0);
}

}  // namespace sporewake
