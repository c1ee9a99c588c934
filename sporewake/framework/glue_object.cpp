// GlueObject, the named event handler the game registers with a node's scene: it acts on the event object's
// control when its name is among the payload's KeyedNames. Also three tiny entries used all over the game:
// returns_one, the import thunk of the iterator's release, and the end of an ObjectHolder's life.
#include "cpu/registration.h"
#include "sporewake/framework/framework_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kGlueObjectBaseVtable = 0x4b13a4, kGlueObjectVtable = 0x4b138c;
constexpr uint32_t kGlueObjectConstruct = 0x42c3a0, kGlueObjectDestruct = 0x42c450, kKeyedNameName = 0x4834fb;
constexpr uint32_t kGlueName = 0x04, kPayloadList = 0x04, kHolderObject = 0x04;
// The event object's type and its control's, for __RTDynamicCast.
constexpr uint32_t kEventSourceType = 0x4c27c8, kEventTargetType = 0x4c27e8, kControlSourceType = 0x4c0208,
                   kControlTargetType = 0x4c0228;
// The static ToolString naming the control an object holds.
constexpr uint32_t kInterfaceNameA = 0x5242b0;
constexpr unsigned kSceneAddHandler = 20, kNodeScene = 7, kControlSlotA = 5, kControlSlotB = 2;

// The constructor, the destructor, the delivery and the creation keep the game's exception frame: the record
// linked into fs:[0], the state word at [ebp-4] following what an unwind would have to destroy, and what the
// unwind works on kept in the frame (this, or the new block, at [ebp-0x10]; the delivery's iterator just below
// the record). In the game each record names a handler stub whose function description leads to one unwind
// funclet: the constructor's and the destructor's run the base destructor on this, the creation's frees the new
// block, the delivery's destroys the iterator. Those stubs are not known here: each record holds
// kUnknownHandlerStub.
constexpr uint32_t kFrameObject = 0x10, kIteratorLocal = 0x18;
// Each frame has one unwind action: state 0 while it is owed, -1 otherwise.
constexpr uint32_t kUnwindOwed = 0, kNoState = 0xFFFFFFFFu;

// The iterator's release through the import thunk, carried inline.
void release_iterator(CpuContext& ctx, uint32_t iterator) {
    enter_in_place(ctx, kClasslibJumpStub);
    slot_call(ctx, kCursorRelease, iterator, kClasslibJumpStub);
}

// The event object's control: its lookup by name (slot 1 of vbtable entry 1) of the interface name, cast to
// the control type. 0 when the object or the control does not cast.
uint32_t event_control(CpuContext& ctx, uint32_t event, uint32_t here) {
    uint32_t r = dynamic_cast_to(ctx, event, kEventSourceType, kEventTargetType, here);
    if (r == 0) return 0;
    uint32_t c = call_virtual(ctx, virtual_base(ctx, r + 4, 1), 1, here, {kInterfaceNameA});
    return dynamic_cast_to(ctx, c, kControlSourceType, kControlTargetType, here);
}

}  // namespace

// GlueObject::GlueObject (const ToolString& name)
GUEST_FUNCTION(0x42c3a0, glue_object_construct) {
    uint32_t self = ctx.ecx, name = arg(ctx, 0);
    open_frame(ctx, kUnknownHandlerStub, 4);
    write32(ctx, ctx.ebp - kFrameObject, self);
    write32(ctx, self, kGlueObjectBaseVtable);
    set_eh_state(ctx, kUnwindOwed);  // a failed name copy leaves the base to destroy
    slot_call(ctx, kStringCopyConstruct, self + kGlueName, here, {name});
    write32(ctx, self, kGlueObjectVtable);
    set_eh_state(ctx, kNoState);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x42c400, glue_object_reset_vtable) {
    write32(ctx, ctx.ecx, kGlueObjectBaseVtable);
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x42c410, glue_object_base_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    write32(ctx, self, kGlueObjectBaseVtable);
    if (flags & 1) game_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x42c430, glue_object_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    call_thiscall_at(ctx, kGlueObjectDestruct, self, here);
    if (flags & 1) game_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x42c450, glue_object_destruct) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, kUnknownHandlerStub, 4);
    write32(ctx, ctx.ebp - kFrameObject, self);
    set_eh_state(ctx, kUnwindOwed);  // while the name is destroyed, the base is still to destroy
    destroy_string(ctx, self + kGlueName, here);
    set_eh_state(ctx, kNoState);
    write32(ctx, self, kGlueObjectBaseVtable);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}

// int GlueObject::handle (event object, payload): 0 when it acted on the event object's control.
GUEST_FUNCTION(0x42c4a0, glue_object_handle) {
    uint32_t self = ctx.ecx, event = arg(ctx, 0), payload = arg(ctx, 1);
    uint32_t result = 1;
    open_frame(ctx, kUnknownHandlerStub, kIteratorLocal - 0xc);
    uint32_t iterator = ctx.ebp - kIteratorLocal;
    slot_call(ctx, kIterConstruct, iterator, here, {payload + kPayloadList});
    set_eh_state(ctx, kUnwindOwed);
    while (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        uint32_t element = read32(ctx, read32(ctx, iterator + kIterCurrent) + kNodePayload);
        uint32_t name = call_thiscall_at(ctx, kKeyedNameName, element, here);
        if (names_match(ctx, name, self + kGlueName, here)) {
            uint32_t control = event_control(ctx, event, here);
            if (control != 0) {
                call_virtual(ctx, control, kControlSlotA, here);
                call_virtual(ctx, control, kControlSlotB, here);
                result = 0;
                break;
            }
        }
        slot_call(ctx, kIterNext, iterator, here);
    }
    set_eh_state(ctx, kNoState);
    release_iterator(ctx, iterator);
    close_frame(ctx);
    return_stdcall(ctx, 2, result);
}

// GlueObject* glue_object_create (node, const ToolString& name): a new GlueObject registered with the node's
// scene as a handler of kind 1; answers what the scene's add_handler answered.
GUEST_FUNCTION(0x42c5d0, glue_object_create) {
    uint32_t node = arg(ctx, 0), name = arg(ctx, 1);
    open_frame(ctx, kUnknownHandlerStub, 4);
    uint32_t handler = game_new(ctx, 12, here);
    write32(ctx, ctx.ebp - kFrameObject, handler);
    if (handler != 0) {
        set_eh_state(ctx, kUnwindOwed);  // a failed construction frees the block
        call_thiscall_at(ctx, kGlueObjectConstruct, handler, here, {name});
        set_eh_state(ctx, kNoState);
    }
    uint32_t base = node != 0 ? virtual_base(ctx, node + 4, 2) : 0;
    uint32_t scene = call_virtual(ctx, virtual_base(ctx, node + 4, 2), kNodeScene, here);
    uint32_t result = call_virtual(ctx, scene, kSceneAddHandler, here, {1, base, handler});
    close_frame(ctx);
    return_cdecl(ctx, result);
}

GUEST_FUNCTION(0x42c490, returns_one) { return_cdecl(ctx, 1); }

// jmp [0x525708]: the tools library's release of a list iterator.
GUEST_FUNCTION(0x42c5c0, classlib_jump_stub) { call_indirect(ctx, import_target(ctx, kCursorRelease)); }

// ObjectHolder::~ObjectHolder: a tail jump to slot 2 of the object found by name, when there is one.
GUEST_FUNCTION(0x42e680, object_holder_release) {
    uint32_t object = read32(ctx, ctx.ecx + kHolderObject);
    if (object == 0) {
        return_stdcall_void(ctx, 0);
        return;
    }
    ctx.ecx = object;
    call_indirect(ctx, virtual_slot(ctx, object, 2));
}

}  // namespace sporewake
