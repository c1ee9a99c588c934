// ObjectRegistry: the node-class descriptors that register themselves and the scenes made by name; lookups by
// name and by kind and name; refusals of a second class or scene name and of unknown ones.
#include "cpu/registration.h"
#include "sporewake/scene/scene.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kFrameworkObjectVtable = 0x4b1d54, kRegistryInterfaceVtable = 0x4b3324,
                   kRegistryVtable = 0x4b335c, kRegistryListAVtable = 0x4b33a4, kRegistryListBVtable = 0x4b3394;
constexpr uint32_t kClasses = 0x04, kScenes = 0x14;
constexpr uint32_t kRegistryDeleteAllScenes = 0x4993c5, kRegistryInterfaceDestruct = 0x4a34a0,
                   kFrameworkObjectBody = 0x489b10;
// The descriptors' slots: 1 admits, 2 is told it is dropped, 3 the class name, 4 the kind. The scene's 5: name.
constexpr unsigned kDescriptorAdmits = 1, kDescriptorDropped = 2, kDescriptorName = 3, kDescriptorKind = 4;
constexpr unsigned kSceneNameSlot = 5, kFindNodeClassSlot = 10;
// The texts placed before and after a name in the refusals.
constexpr uint32_t kTakenClassBefore = 0x4f7ae4, kTakenClassAfter = 0x4f7b24, kUnknownClassBefore = 0x4f7b44,
                   kUnknownClassAfter = 0x4f7b80, kTakenSceneBefore = 0x4f7b90, kTakenSceneAfter = 0x4f7bbc,
                   kUnknownSceneBefore = 0x4f7bd0, kUnknownSceneAfter = 0x4f7bfc;

uint32_t descriptor_name(CpuContext& ctx, uint32_t d, uint32_t here) {
    return call_virtual(ctx, d, kDescriptorName, here);
}

// A walk over one of the registry's lists with the iterator at `iterator` (state 0 while it stands, 1 once it is
// typed): the node of the first payload `match` accepts stays current; answers that payload, or 0 at the end.
template <typename Match>
uint32_t walk(CpuContext& ctx, uint32_t list, uint32_t iterator, Match match, uint32_t here) {
    slot_call(ctx, kIterConstruct, iterator, here, {list});
    set_eh_state(ctx, 0);
    set_eh_state(ctx, 1);
    while (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        uint32_t payload = read32(ctx, read32(ctx, iterator + kIterCurrent) + kNodePayload);
        if (match(payload)) return payload;
        slot_call(ctx, kIterNext, iterator, here);
    }
    return 0;
}

// A new 12-byte node holding payload, appended to the list; the memory kept at [ebp - kept] meanwhile. A node
// that cannot be had is not appended.
void append_payload(CpuContext& ctx, uint32_t list, uint32_t payload, uint32_t kept, uint32_t here) {
    uint32_t node = game_new(ctx, 12, here);
    write32(ctx, ctx.ebp - kept, node);
    if (node == 0) return;
    slot_call(ctx, kNodeConstruct, node, here);
    write32(ctx, node + kNodePayload, payload);
    slot_call(ctx, kListAppend, list, here, {node});
}

}  // namespace

// --- Construction and destruction -------------------------------------------------------------------------------

GUEST_FUNCTION(0x498911, objfw_registry_manager_construct) {
    constexpr uint32_t kThis = 0x1c;
    uint32_t self = ctx.ecx;
    open_frame(ctx, 0x498a39, 0x10);
    write32(ctx, ctx.ebp - kThis, self);
    write32(ctx, self, kFrameworkObjectVtable);
    set_eh_state(ctx, 0);
    write32(ctx, self, kRegistryInterfaceVtable);
    set_eh_state(ctx, 1);
    slot_call(ctx, kListConstruct, self + kClasses, here);
    set_eh_state(ctx, 2);
    write32(ctx, self + kClasses, kRegistryListAVtable);
    set_eh_state(ctx, 3);
    slot_call(ctx, kListConstruct, self + kScenes, here);
    set_eh_state(ctx, 4);
    write32(ctx, self + kScenes, kRegistryListBVtable);
    set_eh_state(ctx, 5);
    write32(ctx, self, kRegistryVtable);
    set_eh_state(ctx, 0xFFFFFFFFu);
    close_frame(ctx);
    return_stdcall(ctx, 0, self);
}
FRAMEWORK_HANDLER(0x498a39, registry_construct_handler, 0x4bbbd8)
FRAMEWORK_UNWIND_SAVED(0x498967, registry_construct_unwind_framework_object, 0x1c, 0, kFrameworkObjectBody)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4989a8, registry_construct_unwind_classes_base, 0x1c, kClasses, kListDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4989ea, registry_construct_unwind_scenes_base, 0x1c, kScenes, kListDestruct)
FRAMEWORK_UNWIND_SAVED(0x498a18, registry_construct_unwind_scenes, 0x1c, kScenes, kRegistryListBDestruct)
FRAMEWORK_UNWIND_SAVED(0x498a24, registry_construct_unwind_classes, 0x1c, kClasses, kRegistryListADestruct)
FRAMEWORK_UNWIND_SAVED(0x498a30, registry_construct_unwind_interface, 0x1c, 0, kRegistryInterfaceDestruct)

// ~ObjectRegistry: every scene deleted, every descriptor still registered told it is dropped (in registration
// order), then the lists and the interface part by the routine's own unwind actions.
GUEST_FUNCTION(0x498a52, registry_destruct) {
    constexpr uint32_t kThis = 0x18;
    uint32_t self = ctx.ecx;
    open_frame(ctx, 0x498b23, 0xc);
    write32(ctx, ctx.ebp - kThis, self);
    write32(ctx, self, kRegistryVtable);
    set_eh_state(ctx, 0);
    set_eh_state(ctx, 1);
    set_eh_state(ctx, 2);
    call_thiscall_at(ctx, kRegistryDeleteAllScenes, self, here);
    while (slot_call(ctx, kListIsEmpty, self + kClasses, here) == 0) {
        uint32_t d = read32(ctx, read32(ctx, self + kClasses + kListFirst) + kNodePayload);
        call_virtual(ctx, d, kDescriptorDropped, here);
        slot_call(ctx, kListRemoveFirst, self + kClasses, here);
    }
    set_eh_state(ctx, 1);
    call(ctx, 0x498b02, here);
    set_eh_state(ctx, 0);
    call(ctx, 0x498b0e, here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x498b1a, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_HANDLER(0x498b23, registry_destruct_handler, 0x4bbc28)
FRAMEWORK_UNWIND_SAVED(0x498b02, registry_destruct_unwind_scenes, 0x18, kScenes, kRegistryListBDestruct)
FRAMEWORK_UNWIND_SAVED(0x498b0e, registry_destruct_unwind_classes, 0x18, kClasses, kRegistryListADestruct)
FRAMEWORK_UNWIND_SAVED(0x498b1a, registry_destruct_unwind_interface, 0x18, 0, kRegistryInterfaceDestruct)

// Scenes are deleted in creation order; the list is empty afterwards.
GUEST_FUNCTION(0x4993c5, registry_delete_all_scenes) {
    uint32_t self = ctx.ecx;
    while (slot_call(ctx, kListIsEmpty, self + kScenes, here) == 0) {
        uint32_t scene = read32(ctx, read32(ctx, self + kScenes + kListFirst) + kNodePayload);
        if (scene != 0) call_virtual(ctx, scene, 0, here, {1});
        slot_call(ctx, kListRemoveFirst, self + kScenes, here);
    }
    return_stdcall_void(ctx, 0);
}

// --- Node classes ------------------------------------------------------------------------------------------------

// int register_node_class (NodeClassInfo* d): refused with code 1 when the name is taken, silently when d's
// slot 1 answers 0; else appended.
GUEST_FUNCTION(0x498b3b, registry_register_node_class) {
    constexpr uint32_t kNode = 0x50;
    constexpr RefusalFrame kRefusal{0x14, 0x1c, 0x34};
    uint32_t self = ctx.ecx, d = arg(ctx, 0);
    open_frame(ctx, 0x498d0c, 0x44);
    uint32_t result = 0;
    uint32_t name = descriptor_name(ctx, d, here);
    if (call_virtual(ctx, self, kFindNodeClassSlot, here, {name}) != 0) {
        raise_refusal(ctx, {ctx.ebp - kRefusal.message, ctx.ebp - kRefusal.closing, ctx.ebp - kRefusal.exception},
                      kTakenClassBefore, descriptor_name(ctx, d, here), kTakenClassAfter, 1, 0, here);
        set_eh_state(ctx, 0xFFFFFFFFu);
    } else if (call_virtual(ctx, d, kDescriptorAdmits, here) != 0) {
        append_payload(ctx, self + kClasses, d, kNode, here);
        result = 1;
    }
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}
FRAMEWORK_HANDLER(0x498d0c, registry_register_node_class_handler, 0x4bbc60)
FRAMEWORK_UNWIND_DELETE(0x498cc6, registry_register_node_class_unwind_node, 0x50)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x498cee, registry_register_node_class_unwind_exception, 0x34, kExceptionDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x498cf8, registry_register_node_class_unwind_closing, 0x1c, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x498d02, registry_register_node_class_unwind_message, 0x14, kStringDestruct)

// unregister_node_class (NodeClassInfo* d): the first entry of d's kind and name is told it is dropped and
// leaves the list; none: refused with code 1.
GUEST_FUNCTION(0x498d27, registry_unregister_node_class) {
    constexpr uint32_t kIterator = 0x20;
    constexpr RefusalFrame kRefusal{0x14, 0x28, 0x40};
    uint32_t self = ctx.ecx, d = arg(ctx, 0);
    open_frame(ctx, 0x498f4c, 0x34);
    uint32_t iterator = ctx.ebp - kIterator;
    uint32_t found = walk(
        ctx, self + kClasses, iterator,
        [&](uint32_t e) {
            uint32_t kind = call_virtual(ctx, d, kDescriptorKind, here);
            if (call_virtual(ctx, e, kDescriptorKind, here) != kind) return false;
            uint32_t name = descriptor_name(ctx, d, here);
            return names_match(ctx, descriptor_name(ctx, e, here), name, here);
        },
        here);
    if (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        call_virtual(ctx, found, kDescriptorDropped, here);
        slot_call(ctx, kRemoveCurrent, iterator, here);
    } else {
        raise_refusal(ctx, {ctx.ebp - kRefusal.message, ctx.ebp - kRefusal.closing, ctx.ebp - kRefusal.exception},
                      kUnknownClassBefore, descriptor_name(ctx, d, here), kUnknownClassAfter, 1, 2, here);
    }
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x498f43, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 1);
}
FRAMEWORK_HANDLER(0x498f4c, registry_unregister_node_class_handler, 0x4bbca0)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x498d76, registry_unregister_node_class_unwind_base_iterator, 0x20, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x498f25, registry_unregister_node_class_unwind_exception, 0x40, kExceptionDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x498f2f, registry_unregister_node_class_unwind_closing, 0x28, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x498f39, registry_unregister_node_class_unwind_message, 0x14, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL(0x498f43, registry_unregister_node_class_unwind_iterator, 0x20, kRegistryListAIterDestruct)

// NodeClassInfo* find_node_class_of_kind (int kind, const ToolString* name): the earliest match of both.
GUEST_FUNCTION(0x499432, registry_find_node_class_of_kind) {
    uint32_t self = ctx.ecx, kind = arg(ctx, 0), name = arg(ctx, 1);
    open_frame(ctx, 0x499571, 0xc);
    uint32_t found = walk(
        ctx, self + kClasses, ctx.ebp - 0x18,
        [&](uint32_t d) {
            return call_virtual(ctx, d, kDescriptorKind, here) == kind &&
                   names_match(ctx, descriptor_name(ctx, d, here), name, here);
        },
        here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x499568, here);
    close_frame(ctx);
    return_stdcall(ctx, 2, found);
}
FRAMEWORK_HANDLER(0x499571, registry_find_node_class_of_kind_handler, 0x4bbd88)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x499481, registry_find_node_class_of_kind_unwind_base_iterator, 0x18, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x499568, registry_find_node_class_of_kind_unwind_iterator, 0x18, kRegistryListAIterDestruct)

// NodeClassInfo* find_node_class (const ToolString* name): the earliest registered match, whatever its kind.
GUEST_FUNCTION(0x49958c, registry_find_node_class) {
    uint32_t self = ctx.ecx, name = arg(ctx, 0);
    open_frame(ctx, 0x4996a3, 0xc);
    uint32_t found = walk(
        ctx, self + kClasses, ctx.ebp - 0x18,
        [&](uint32_t d) { return names_match(ctx, descriptor_name(ctx, d, here), name, here); }, here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x49969a, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, found);
}
FRAMEWORK_HANDLER(0x4996a3, registry_find_node_class_handler, 0x4bbdb8)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4995db, registry_find_node_class_unwind_base_iterator, 0x18, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49969a, registry_find_node_class_unwind_iterator, 0x18, kRegistryListAIterDestruct)

// --- Scenes ------------------------------------------------------------------------------------------------------

// Scene* create_scene (const ToolString* name): a name in use is refused with code 0 and answers 0.
GUEST_FUNCTION(0x498f66, registry_create_scene) {
    constexpr uint32_t kIterator = 0x18, kSceneMemory = 0x4c, kNode = 0x74;
    constexpr RefusalFrame kRefusal{0x24, 0x2c, 0x44};
    uint32_t self = ctx.ecx, name = arg(ctx, 0);
    open_frame(ctx, 0x4991e3, 0x68);
    uint32_t iterator = ctx.ebp - kIterator;
    walk(
        ctx, self + kScenes, iterator,
        [&](uint32_t scene) {
            return names_match(ctx, call_virtual(ctx, scene, kSceneNameSlot, here), name, here);
        },
        here);
    uint32_t scene = 0;
    if (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        raise_refusal(ctx, {ctx.ebp - kRefusal.message, ctx.ebp - kRefusal.closing, ctx.ebp - kRefusal.exception},
                      kTakenSceneBefore, name, kTakenSceneAfter, 0, 2, here);
    } else {
        uint32_t memory = game_new(ctx, kSceneSize, here);
        write32(ctx, ctx.ebp - kSceneMemory, memory);
        if (memory != 0) {
            set_eh_state(ctx, 2);
            scene = call_thiscall_at(ctx, kSceneConstruct, memory, here, {name});
        }
        set_eh_state(ctx, 1);
        append_payload(ctx, self + kScenes, scene, kNode, here);
    }
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x4991da, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, scene);
}
FRAMEWORK_HANDLER(0x4991e3, registry_create_scene_handler, 0x4bbce8)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x498fb5, registry_create_scene_unwind_base_iterator, 0x18, kIterDestruct)
FRAMEWORK_UNWIND_DELETE(0x499188, registry_create_scene_unwind_node, 0x74)
FRAMEWORK_UNWIND_DELETE(0x4991af, registry_create_scene_unwind_scene, 0x4c)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4991bc, registry_create_scene_unwind_exception, 0x44, kExceptionDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4991c6, registry_create_scene_unwind_closing, 0x2c, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4991d0, registry_create_scene_unwind_message, 0x24, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4991da, registry_create_scene_unwind_iterator, 0x18, kRegistryListBIterDestruct)

// release_scene (Scene* s): s deleted and its node removed; a scene the list does not hold is refused with
// code 0 and nothing is deleted.
GUEST_FUNCTION(0x4991fe, registry_release_scene) {
    constexpr uint32_t kIterator = 0x20;
    constexpr RefusalFrame kRefusal{0x14, 0x30, 0x48};
    uint32_t self = ctx.ecx, s = arg(ctx, 0);
    open_frame(ctx, 0x4993ab, 0x3c);
    uint32_t iterator = ctx.ebp - kIterator;
    walk(ctx, self + kScenes, iterator, [&](uint32_t scene) { return scene == s; }, here);
    if (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        if (s != 0) call_virtual(ctx, s, 0, here, {1});
        slot_call(ctx, kRemoveCurrent, iterator, here);
    } else {
        raise_refusal(ctx, {ctx.ebp - kRefusal.message, ctx.ebp - kRefusal.closing, ctx.ebp - kRefusal.exception},
                      kUnknownSceneBefore, call_virtual(ctx, s, kSceneNameSlot, here), kUnknownSceneAfter, 0, 2,
                      here);
    }
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x4993a2, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 1);
}
FRAMEWORK_HANDLER(0x4993ab, registry_release_scene_handler, 0x4bbd40)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49924d, registry_release_scene_unwind_base_iterator, 0x20, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x499384, registry_release_scene_unwind_exception, 0x48, kExceptionDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49938e, registry_release_scene_unwind_closing, 0x30, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x499398, registry_release_scene_unwind_message, 0x14, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL(0x4993a2, registry_release_scene_unwind_iterator, 0x20, kRegistryListBIterDestruct)

}  // namespace sporewake
