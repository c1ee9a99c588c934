// The model scene's classes: its object client (an ObjectClient with its own table), the list of a phase's
// entries (a ToolList whose nodes are 40-byte entries of four strings) with its cursor, and the static
// construction and exit of the list and the cursor.
#include "cpu/registration.h"
#include "sporewake/model_scene/model_scene_layout.h"

namespace sporewake::model_scene {

using namespace recomp;

namespace {

constexpr uint32_t kPayload = 8, kStringSize = 8, kStrings = 4;

}  // namespace

// ModelSceneClient* __thiscall model_scene_client_construct(int x, int y, int width, int height, void* work,
// int projection, int half_size)
GUEST_FUNCTION(0x4652c0, model_scene_client_construct) {
    uint32_t self = ctx.ecx;
    call_thiscall_at(ctx, kObjclientConstruct, self, here,
                     {arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3), arg(ctx, 4), arg(ctx, 5), arg(ctx, 6)});
    write32(ctx, self, kClientVtable);
    return_stdcall(ctx, 7, self);
}

// ModelSceneClient* __thiscall model_scene_client_delete(unsigned flags): bit 0 frees the block.
GUEST_FUNCTION(0x465300, model_scene_client_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    call_thiscall_at(ctx, kClientDestruct, self, here);
    if (flags & 1) game_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

// void __thiscall model_scene_client_destruct(void)
GUEST_FUNCTION(0x465320, model_scene_client_destruct) {
    call_thiscall_at(ctx, kObjclientDestruct, ctx.ecx, here);
    return_stdcall_void(ctx, 0);
}

// int __thiscall model_scene_client_op(ToolString* a, int b): assigns a to itself; reached only through a table.
GUEST_FUNCTION(0x465330, model_scene_client_op) {
    uint32_t a = arg(ctx, 0);
    slot_call(ctx, kStringAssign, a, here, {a});
    return_stdcall(ctx, 2, 0);
}

// ModelSceneList* __thiscall model_scene_list_construct(void)
GUEST_FUNCTION(0x465350, model_scene_list_construct) {
    uint32_t self = ctx.ecx;
    slot_call(ctx, kListConstruct, self, here);
    write32(ctx, self, kListVtable);
    return_stdcall(ctx, 0, self);
}

// void __thiscall model_scene_list_destruct(void): every entry deleted, then the base.
GUEST_FUNCTION(0x468090, model_scene_list_destruct) {
    uint32_t self = ctx.ecx;
    write32(ctx, self, kListVtable);
    slot_call(ctx, kListClear, self, here);
    slot_call(ctx, kListDestruct, self, here);
    return_stdcall_void(ctx, 0);
}

// ModelSceneList* __thiscall model_scene_list_delete(unsigned flags): bit 0 frees the block.
GUEST_FUNCTION(0x4681d0, model_scene_list_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    call_thiscall_at(ctx, kSceneListDestruct, self, here);
    if (flags & 1) game_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

// ModelSceneEntry* __thiscall model_scene_list_copy_node(ModelSceneEntry* source): a new entry with copies of
// the source's strings, or 0 when no block could be had.
GUEST_FUNCTION(0x4680f0, model_scene_list_copy_node) {
    uint32_t source = arg(ctx, 0);
    uint32_t node = scene_new(ctx, kEntrySize, here);
    if (node != 0) {
        slot_call(ctx, kNodeConstruct, node, here);
        call_thiscall_at(ctx, kEntryCopy, node + kPayload, here, {source + kPayload});
    }
    return_stdcall(ctx, 1, node);
}

// void __thiscall model_scene_list_delete_node(ModelSceneEntry* node)
GUEST_FUNCTION(0x468190, model_scene_list_delete_node) {
    uint32_t node = arg(ctx, 0);
    if (node != 0) {
        call_thiscall_at(ctx, kEntryDestruct, node, here);
        game_delete(ctx, node, here);
    }
    return_stdcall_void(ctx, 1);
}

// void* __thiscall model_scene_entry_copy(const void* source): the four strings of an entry's payload
// copy-constructed in field order.
GUEST_FUNCTION(0x468000, model_scene_entry_copy) {
    uint32_t self = ctx.ecx, source = arg(ctx, 0);
    for (uint32_t i = 0; i < kStrings; ++i)
        slot_call(ctx, kStringCopyConstruct, self + kStringSize * i, here, {source + kStringSize * i});
    return_stdcall(ctx, 1, self);
}

// void __thiscall model_scene_entry_destruct(void): the four strings, last field first.
GUEST_FUNCTION(0x4681f0, model_scene_entry_destruct) {
    uint32_t self = ctx.ecx;
    for (uint32_t i = kStrings; i-- > 0;) destroy_string(ctx, self + kPayload + kStringSize * i, here);
    return_stdcall_void(ctx, 0);
}

// ToolListIterator* __thiscall model_scene_cursor_construct(ToolList* list)
GUEST_FUNCTION(0x4681b0, model_scene_cursor_construct) {
    uint32_t self = ctx.ecx;
    slot_call(ctx, kIterConstruct, self, here, {arg(ctx, 0)});
    return_stdcall(ctx, 1, self);
}

// void* __thiscall model_scene_cursor_entry(void): the current entry's payload (its first string).
GUEST_FUNCTION(0x467ff0, model_scene_cursor_entry) {
    return_stdcall(ctx, 0, read32(ctx, ctx.ecx + kIterCurrent) + kPayload);
}

// The static list and cursor: made by the C runtime's start-up initialisers, ended by its exit routines (the
// cursor first, as it was registered last).
GUEST_FUNCTION(0x465340, model_scene_list_static_init) {
    call_thiscall_at(ctx, kSceneListConstruct, kList, here);
    call_cdecl_at(ctx, kAtexit, here, {kListExit});
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(0x465370, model_scene_list_exit) {
    call_thiscall_at(ctx, kSceneListDestruct, kList, here);
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(0x465380, model_scene_cursor_static_init) {
    call_cdecl_at(ctx, kCursorInit, here);
    call_cdecl_at(ctx, kAtexit, here, {kCursorExit});
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(0x465390, model_scene_cursor_init) {
    call_thiscall_at(ctx, kCursorConstruct, kCursor, here, {kList});
    return_cdecl_void(ctx);
}

// The cursor ends through the jump to the tools library's iterator release, as the game's other iterators do.
GUEST_FUNCTION(0x4653b0, model_scene_cursor_exit) {
    call_thiscall_at(ctx, kClasslibJumpStub, kCursor, here);
    return_cdecl_void(ctx);
}

}  // namespace sporewake::model_scene
