// Complete-object destructors that the constructors' unwinding calls: the part of one class together with its
// ObjectBase, for an object whose constructor failed after that part was built.
#include "cpu/registration.h"
#include "sporewake/animation/animation_module.h"

namespace sporewake::animation {

using namespace recomp;

namespace {
constexpr uint32_t kObjectGroupDestruct = 0x4a0127, kGroupBase = 0x48, kControllerBase = 0x58;
constexpr uint32_t kNamePairs = 0x44, kPath = 0x3c, kNodeName = 0x34, kNamedBase = 0x34;
}  // namespace

GUEST_FUNCTION(0x4ad990, object_group_complete_destruct) {
    uint32_t object = ctx.ecx;
    call_thiscall_at(ctx, kObjectGroupDestruct, object + kGroupBase, here);
    write32(ctx, object + kGroupBase, kObjectBaseVtable);
    return_stdcall_void(ctx, 0);
}

// ControllerBase's members and its NamedObject part, each by its own unwind entry, then the ObjectBase vtable
// where a ControllerBase keeps it (no ControllerBase vtable is stored first).
GUEST_FUNCTION(0x4ad9f0, controller_base_complete_destruct) {
    uint32_t object = ctx.ecx;
    open_frame_keeping(ctx, 0x4ada9b, object);
    for (uint32_t state = 0; state <= 3; ++state) set_eh_state(ctx, state);
    const uint32_t members[] = {0x4ada5a, 0x4ada66, 0x4ada73, 0x4ada80};
    uint32_t state = 3;
    for (uint32_t unwind : members) {
        set_eh_state(ctx, state == 0 ? kNoState : state - 1);
        call(ctx, unwind, here);
        --state;
    }
    write32(ctx, object + kControllerBase, kObjectBaseVtable);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_HANDLER(0x4ada9b, controller_base_complete_destruct_handler, 0x4be1b0)
FRAMEWORK_UNWIND_SAVED(0x4ada5a, controller_base_complete_destruct_unwind_pairs, kKeptObject, kNamePairs,
                       kNamePairListDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4ada66, controller_base_complete_destruct_unwind_path, kKeptObject, kPath,
                            kStringDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x4ada73, controller_base_complete_destruct_unwind_node_name, kKeptObject, kNodeName,
                            kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x4ada80, controller_base_complete_destruct_unwind_named, kKeptObject, kNamedBase,
                       kNamedObjectDestructAdjusted)

}  // namespace sporewake::animation
