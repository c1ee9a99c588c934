// Scene: a name, a clock, an active object and three lists (members, bindings, timed entries); its
// construction, destruction and small accessors.
#include "cpu/registration.h"
#include "sporewake/scene/scene.h"

namespace sporewake {

using namespace recomp;

namespace {

// The four object vtables and three list vtables go in as construction proceeds: the first word of
// the scene holds the framework object's, then the scene base's, then the scene's own, so a
// virtual call made midway reaches only the part already built.
constexpr uint32_t kFrameworkObjectVtable = 0x4b1d54, kSceneBaseVtable = 0x4b3214, kSceneVtable = 0x4b32a4,
                   kSceneListAVtable = 0x4b3284, kSceneListBVtable = 0x4b3274, kSceneListCVtable = 0x4b3294;
// kSceneResetTime is the guest address of scene_reset_time below, so the constructor reaches it by
// a guest call rather than a C++ one.
constexpr uint32_t kSceneResetTime = 0x497cbd, kSceneRemoveAllMembers = 0x497991, kSceneBaseDestruct = 0x4a30d0,
                   kFrameworkObjectBody = 0x489b10;
// The frame offset where the constructor keeps the scene's address. The unwind actions below are
// given the same offset, so the store and the actions must change together.
constexpr uint32_t kConstructThis = 0x20, kConstructLocals = 0x14;

// A ToolList at `list` with the typed vtable over the library's, states `built` while only the library's
// list stands and `after` once it is typed.
void build_list(CpuContext& ctx, uint32_t list, uint32_t vtable, uint32_t built, uint32_t after, uint32_t here) {
    slot_call(ctx, kListConstruct, list, here);
    set_eh_state(ctx, built);
    write32(ctx, list, vtable);
    // With built 3 and after 4 the states run 3, 2, 4: the plain list, the state from before the
    // list, then the typed list. The next list starts at 5, so its middle state is 4 again and the
    // earlier parts stay covered.
    set_eh_state(ctx, built - 1);
    set_eh_state(ctx, after);
}

}  // namespace

// Scene (const ToolString& name): time 0, no active object, three empty lists; clears the advance guard.
GUEST_FUNCTION(0x4965df, scene_construct) {
    uint32_t self = ctx.ecx, name = arg(ctx, 0);
    open_frame(ctx, 0x496792, kConstructLocals);
    // Stored before the first state is set, because every unwind action finds the scene through
    // this slot.
    write32(ctx, ctx.ebp - kConstructThis, self);
    write32(ctx, self, kFrameworkObjectVtable);
    set_eh_state(ctx, 0);
    write32(ctx, self, kSceneBaseVtable);
    set_eh_state(ctx, 0xFFFFFFFFu);
    set_eh_state(ctx, 1);
    // The scene holds its own copy of the name, so the caller's string need not outlive it.
    slot_call(ctx, kStringCopyConstruct, self + kSceneName, here, {name});
    set_eh_state(ctx, 2);
    build_list(ctx, self + kSceneMembers, kSceneListAVtable, 3, 4, here);
    build_list(ctx, self + kSceneBindings, kSceneListBVtable, 5, 6, here);
    build_list(ctx, self + kSceneEntries, kSceneListCVtable, 7, 8, here);
    write32(ctx, self, kSceneVtable);
    call_thiscall_at(ctx, kSceneResetTime, self, here);
    write32(ctx, self + kSceneActiveObject, 0);
    write32(ctx, kSceneAdvanceGuard, 0);
    set_eh_state(ctx, 0xFFFFFFFFu);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}
// Each list has two undo actions: the library's destructor for the moment before its typed vtable
// is stored, and the typed destructor once it is.
FRAMEWORK_HANDLER(0x496792, scene_construct_handler, 0x4bb778)
FRAMEWORK_UNWIND_SAVED(0x496635, scene_construct_unwind_framework_object, kConstructThis, 0, kFrameworkObjectBody)
FRAMEWORK_UNWIND_SAVED_SLOT(0x49668a, scene_construct_unwind_members_base, kConstructThis, kSceneMembers,
                            kListDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4966cc, scene_construct_unwind_bindings_base, kConstructThis, kSceneBindings,
                            kListDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x49670e, scene_construct_unwind_entries_base, kConstructThis, kSceneEntries,
                            kListDestruct)
FRAMEWORK_UNWIND_SAVED(0x496758, scene_construct_unwind_entries, kConstructThis, kSceneEntries,
                       kSceneListCDestruct)
FRAMEWORK_UNWIND_SAVED(0x496764, scene_construct_unwind_bindings, kConstructThis, kSceneBindings,
                       kSceneListBDestruct)
FRAMEWORK_UNWIND_SAVED(0x496770, scene_construct_unwind_members, kConstructThis, kSceneMembers,
                       kSceneListADestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x49677c, scene_construct_unwind_name, kConstructThis, kSceneName, kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x496789, scene_construct_unwind_scene_base, kConstructThis, 0, kSceneBaseDestruct)

// ~Scene: every member removed, then the lists and the name by the routine's own unwind actions, then the
// SceneBase part. The memory stays the caller's.
GUEST_FUNCTION(0x4967ad, scene_destruct) {
    uint32_t self = ctx.ecx;
    open_frame_keeping(ctx, 0x49686a, self);
    // Virtual calls made while the members are being removed must still reach the scene's own
    // methods.
    write32(ctx, self, kSceneVtable);
    for (uint32_t state = 0; state <= 4; ++state) set_eh_state(ctx, state);
    // Runs while all three lists and the name still stand, since it works on a whole scene.
    call_thiscall_at(ctx, kSceneRemoveAllMembers, self, here);
    // The state drops before each part is destroyed, so an exception inside that destructor does
    // not destroy the part a second time. Parts go in reverse order of construction: entries,
    // bindings, members, name, base.
    set_eh_state(ctx, 3);
    call(ctx, 0x496830, here);
    set_eh_state(ctx, 2);
    call(ctx, 0x49683c, here);
    set_eh_state(ctx, 1);
    call(ctx, 0x496848, here);
    set_eh_state(ctx, 0);
    call(ctx, 0x496854, here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x496861, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
// These actions serve both the normal path, where the destructor calls them one by one, and
// unwinding. They read the scene from the frame, so they must run before close_frame.
FRAMEWORK_HANDLER(0x49686a, scene_destruct_handler, 0x4bb7e0)
FRAMEWORK_UNWIND_SAVED(0x496830, scene_destruct_unwind_entries, kKeptObject, kSceneEntries, kSceneListCDestruct)
FRAMEWORK_UNWIND_SAVED(0x49683c, scene_destruct_unwind_bindings, kKeptObject, kSceneBindings, kSceneListBDestruct)
FRAMEWORK_UNWIND_SAVED(0x496848, scene_destruct_unwind_members, kKeptObject, kSceneMembers, kSceneListADestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x496854, scene_destruct_unwind_name, kKeptObject, kSceneName, kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x496861, scene_destruct_unwind_scene_base, kKeptObject, 0, kSceneBaseDestruct)

// --- Accessors ---------------------------------------------------------------------------------------------------

GUEST_FUNCTION(0x496882, scene_name) { return_stdcall(ctx, 0, ctx.ecx + kSceneName); }

// The float result travels on the x87 stack, so the caller has to pop it.
GUEST_FUNCTION(0x497b86, scene_time) {
    fpu_push(ctx, read_f32(ctx, ctx.ecx + kSceneTime));
    return_stdcall_void(ctx, 0);
}

// An all-zero word is 0.0f, so an integer store is enough.
GUEST_FUNCTION(0x497cbd, scene_reset_time) {
    write32(ctx, ctx.ecx + kSceneTime, 0);
    return_stdcall_void(ctx, 0);
}

// Answers 0 when no object is active; scene_update_members skips its call in that case.
GUEST_FUNCTION(0x497cdd, scene_active_object) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + kSceneActiveObject)); }

// Only the pointer is replaced: the previous object is neither told nor deleted, and 0 clears the
// slot.
GUEST_FUNCTION(0x497cf9, scene_set_active_object) {
    write32(ctx, ctx.ecx + kSceneActiveObject, arg(ctx, 0));
    return_stdcall_void(ctx, 1);
}

}  // namespace sporewake
