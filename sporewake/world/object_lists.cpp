// ObjectList's two destructors, and the removal of one object by name from global_object_list, the list that
// holds every object loaded from the game's object data files.
//
// The frames name the handler stubs of these routines; the stubs' unwind records are the game's data and no
// exception of the framework is caught here.
#include "cpu/registration.h"
#include "sporewake/framework/framework_module.h"
#include "sporewake/world/world_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kObjectListVtable = 0x4b1174, kGlobalObjectList = 0x4fae20;
constexpr uint32_t kObjectListDestroy = 0x4098b0, kObjectListFind = 0x483970;
constexpr uint32_t kDestroyHandler = 0x4afb69, kRemoveHandler = 0x4afb29;
constexpr uint32_t kNotFoundText = 0x4c0afc;
constexpr uint32_t kCount = 8;
// global_object_list_remove's frame: the name at ebp-0x14, the found reference at ebp-0x18, the iterator at
// ebp-0x28.
constexpr uint32_t kNameLocal = 0x14, kFoundLocal = 0x18, kIteratorLocal = 0x28, kRemoveLocals = 0x1c;

}  // namespace

// void __thiscall ObjectList::~ObjectList(void): every node freed, then the list itself.
GUEST_FUNCTION(0x4098b0, object_list_destroy) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, kDestroyHandler, 0);
    write32(ctx, self, kObjectListVtable);
    set_eh_state(ctx, 0);
    slot_call(ctx, kListClear, self, here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    slot_call(ctx, kListDestruct, self, here);
    close_frame(ctx);
    return_stdcall(ctx, 0, ctx.eax);
}

// ObjectList* __thiscall ObjectList::`deleting destructor'(unsigned flags)
GUEST_FUNCTION(0x409890, object_list_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    call_thiscall_at(ctx, kObjectListDestroy, self, here, {});
    if ((flags & 1) != 0) game_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

// int __cdecl global_object_list_remove(const char* name): the first node holding the object that the search
// finds is taken out, and the search's reference released.
GUEST_FUNCTION(0x409670, global_object_list_remove) {
    uint32_t name = arg(ctx, 0);
    open_frame(ctx, kRemoveHandler, kRemoveLocals);
    uint32_t string = ctx.ebp - kNameLocal, found_ref = ctx.ebp - kFoundLocal, iterator = ctx.ebp - kIteratorLocal;
    make_text(ctx, string, name, here);
    set_eh_state(ctx, 0);
    call_thiscall_at(ctx, kObjectListFind, kGlobalObjectList, here, {found_ref, string});
    set_eh_state(ctx, 0xFFFFFFFFu);
    destroy_string(ctx, string, here);
    uint32_t found = read32(ctx, found_ref);
    if (found == 0) {
        call_cdecl_at(ctx, kWorldDebugReport, here, {kWorldReportFormat, kNotFoundText, 5729, kWorldSource});
        close_frame(ctx);
        return return_cdecl(ctx, 0);
    }
    slot_call(ctx, kIterConstruct, iterator, here, {kGlobalObjectList});
    set_eh_state(ctx, 1);
    while (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        uint32_t node = read32(ctx, iterator + kIterCurrent);
        if (read32(ctx, node + kNodePayload) == found) {
            slot_call(ctx, kRemoveCurrent, iterator, here);
            break;
        }
        slot_call(ctx, kIterNext, iterator, here);
    }
    set_eh_state(ctx, 0xFFFFFFFFu);
    slot_call(ctx, kCursorRelease, iterator, here);
    write32(ctx, found + kCount, read32(ctx, found + kCount) - 1);
    if (read_i32(ctx, found + kCount) < 1) call_virtual(ctx, virtual_object_base(ctx, found), 0, here, {1});
    close_frame(ctx);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
