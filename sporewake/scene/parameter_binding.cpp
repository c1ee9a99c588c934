// A parameter's binding to a controller: binding it with a scope, resolving the controller's node and path to a
// target node and a channel, connecting to and leaving that channel, and dropping the resolution.
#include <cstdint>

#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/scene/node_frames.h"

namespace sporewake {

using namespace recomp;

namespace {

using namespace binding_frames;

// The binding block, from the parameter object's start.
constexpr uint32_t kResolved = 0x2c, kConnected = 0x30, kSource = 0x34, kScope = 0x38, kTarget = 0x3c,
                   kChannel = 0x40;
// The controller's fields, its reference count, and its NamePair steps' first and second.
constexpr uint32_t kRefCount = 0x08, kControllerWord = 0x30, kNodeName = 0x34, kChannelName = 0x3c, kPath = 0x44,
                   kStepFirst = 8, kStepSecond = 0x10;
constexpr uint32_t kNotFoundIndex = 0x4b17c8;
constexpr uint32_t kNodeClearChildren = 0x499d78;
// From the parameter's NodeInterface (as laid out in ParameterBase) to the object and to its Node part's interface.
constexpr uint32_t kInterfaceBack = 0x50, kNodePartInterfaceBack = 0x18;
// Slots: the parameter's primary vtable, the scope, the finder, a NodeInterfaceB, a NodeInterface.
constexpr unsigned kResolveSlot = 1, kIsConnectedSlot = 2, kDisconnectSlot = 9, kFinderSlot = 1, kFindNodeSlot = 8,
                   kChannelIndexSlot = 0, kRegisterSlot = 1, kUnregisterSlot = 2, kChildAtSlot = 3,
                   kHasNameSlot = 3;

uint32_t not_found(const CpuContext& ctx) { return read32(ctx, kNotFoundIndex); }
uint32_t bound_source(const CpuContext& ctx, uint32_t parameter, const char* who) {
    uint32_t source = read32(ctx, parameter + kSource);
    if (source == 0) fail(std::string(who) + ": no controller bound");
    return source;
}

// The parameter's NodeInterface::clear_children: it leaves its channel, then the Node part's children go.
void clear_parameter_children(CpuContext& ctx, uint32_t interface, uint32_t here) {
    call_virtual(ctx, interface - kInterfaceBack, kDisconnectSlot, here, {0});
    call_thiscall_at(ctx, kNodeClearChildren, interface - kNodePartInterfaceBack, here);
    return_stdcall_void(ctx, 0);
}

}  // namespace

// int bind_source_ref (CountedRef source, scope): the controller held (the old one let go), the scope taken, the
// resolution and the connection forgotten. The argument reference is released.
GUEST_FUNCTION(0x49ae07, bind_source_ref) {
    uint32_t self = ctx.ecx, scope = arg(ctx, 1);
    open_frame(ctx, 0x49af0b, kBindLocals);
    write32(ctx, ctx.ebp - kBindThis, self);
    set_eh_state(ctx, kBindSourceState);
    uint32_t source = read32(ctx, ctx.ebp + 8);
    if (source != 0) write32(ctx, source + kRefCount, read32(ctx, source + kRefCount) + 1);
    uint32_t old = read32(ctx, self + kSource);
    if (old != 0) {
        uint32_t count = read32(ctx, old + kRefCount) - 1;
        write32(ctx, old + kRefCount, count);
        if (static_cast<int32_t>(count) < 1) call_virtual(ctx, virtual_object_base(ctx, old), 0, here, {1});
    }
    write32(ctx, self + kSource, source);
    write32(ctx, self + kScope, scope);
    write32(ctx, self + kResolved, 0);
    write32(ctx, self + kConnected, 0);
    write32(ctx, self + kTarget, 0);
    write32(ctx, self + kChannel, not_found(ctx));
    set_eh_state(ctx, kNoState);
    call(ctx, 0x49af02, here);
    close_frame(ctx);
    return_stdcall(ctx, 2, 1);
}
FRAMEWORK_HANDLER(0x49af0b, bind_source_ref_handler, 0x4bc080)
GUEST_FUNCTION(0x49af02, bind_source_ref_unwind_source) {
    ctx.ecx = ctx.ebp + 8;
    call_indirect(ctx, kCountedRefRelease);
}

GUEST_FUNCTION(0x49af58, parameter_is_resolved) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + kResolved)); }
GUEST_FUNCTION(0x49af74, parameter_is_connected) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + kConnected)); }
GUEST_FUNCTION(0x49af90, parameter_scope) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + kScope)); }
GUEST_FUNCTION(0x49afac, parameter_target) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + kTarget)); }
GUEST_FUNCTION(0x49afc8, parameter_source_word) {
    uint32_t source = bound_source(ctx, ctx.ecx, "parameter_source_word");
    return_stdcall(ctx, 0, read32(ctx, source + kControllerWord));
}

// int resolve (): the controller's node found through the scope, its path followed (a step whose key the node
// does not know is skipped; a missing child or one of another name fails), the channel looked up on the node
// reached. A failure changes nothing and answers 0.
GUEST_FUNCTION(0x49afec, parameter_resolve) {
    uint32_t self = ctx.ecx;
    if (read32(ctx, self + kResolved) != 0) {
        return_stdcall(ctx, 0, 1);
        return;
    }
    uint32_t source = bound_source(ctx, self, "parameter_resolve");
    open_frame(ctx, 0x49b207, kResolveLocals);
    write32(ctx, ctx.ebp - kResolveThis, self);
    uint32_t result = 0;
    uint32_t finder = call_virtual(ctx, read32(ctx, self + kScope), kFinderSlot, here);
    uint32_t root = call_virtual(ctx, finder, kFindNodeSlot, here, {source + kNodeName});
    if (root != 0) {
        uint32_t cur = virtual_base(ctx, root + 4, 3);
        uint32_t iterator = ctx.ebp - kResolveIterator;
        slot_call(ctx, kIterConstruct, iterator, here, {source + kPath});
        set_eh_state(ctx, kResolveIteratorBaseState);
        set_eh_state(ctx, kResolveIteratorState);
        bool walked = true;
        while (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
            uint32_t step = read32(ctx, iterator + kIterCurrent);
            uint32_t k = call_virtual(ctx, cur, kChannelIndexSlot, here, {step + kStepFirst});
            if (k != not_found(ctx)) {
                uint32_t child = call_virtual(ctx, cur, kChildAtSlot, here, {k});
                if (child == 0) {
                    walked = false;
                    break;
                }
                cur = virtual_base(ctx, child + 4, 3);
                uint32_t named = virtual_base(ctx, cur + 4, 2);
                if (call_virtual(ctx, named, kHasNameSlot, here, {step + kStepSecond}) == 0) {
                    walked = false;
                    break;
                }
            }
            slot_call(ctx, kIterNext, iterator, here);
        }
        if (walked) {
            uint32_t channel = call_virtual(ctx, cur, kChannelIndexSlot, here, {source + kChannelName});
            if (channel != not_found(ctx)) {
                write32(ctx, self + kTarget, cur);
                write32(ctx, self + kChannel, channel);
                write32(ctx, self + kResolved, 1);
                result = 1;
            }
        }
        set_eh_state(ctx, kNoState);
        call(ctx, 0x49b1fe, here);
    }
    close_frame(ctx);
    return_stdcall(ctx, 0, result);
}
FRAMEWORK_HANDLER(0x49b207, parameter_resolve_handler, 0x4bc0a8)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49b0bc, parameter_resolve_unwind_base_iterator, kResolveIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49b1fe, parameter_resolve_unwind_iterator, kResolveIterator, kNamePairIterDestruct)

// unbind (): the resolution dropped, after leaving the channel.
GUEST_FUNCTION(0x49b220, parameter_unbind) {
    uint32_t self = ctx.ecx;
    if (read32(ctx, self + kResolved) != 0) {
        if (call_virtual(ctx, self, kIsConnectedSlot, here) != 0) call_virtual(ctx, self, kDisconnectSlot, here, {0});
        write32(ctx, self + kTarget, 0);
        write32(ctx, self + kChannel, not_found(ctx));
        write32(ctx, self + kResolved, 0);
    }
    return_stdcall_void(ctx, 0);
}

// int connect (): resolved first; registered with the target's channel.
GUEST_FUNCTION(0x49b287, parameter_connect) {
    uint32_t self = ctx.ecx, result = 0;
    if (call_virtual(ctx, self, kResolveSlot, here) != 0) {
        if (read32(ctx, self + kConnected) != 0) {
            result = 1;
        } else if (call_virtual(ctx, read32(ctx, self + kTarget), kRegisterSlot, here,
                                {read32(ctx, self + kChannel), self}) != 0) {
            write32(ctx, self + kConnected, 1);
            result = 1;
        }
    }
    return_stdcall(ctx, 0, result);
}

// disconnect (int keep): leaves the channel; with keep 0 the target is told.
GUEST_FUNCTION(0x49b308, parameter_disconnect) {
    uint32_t self = ctx.ecx, keep = arg(ctx, 0);
    if (read32(ctx, self + kConnected) != 0) {
        if (keep == 0) call_virtual(ctx, read32(ctx, self + kTarget), kUnregisterSlot, here, {read32(ctx, self + kChannel)});
        write32(ctx, self + kConnected, 0);
    }
    return_stdcall_void(ctx, 1);
}

// NodeInterface::clear_children of the parameters, through their classes' adjusting thunks (each subtracts the
// displacement word before `this`).
GUEST_FUNCTION(0x493fa0, parameter_clear_children_thunk_a) {
    clear_parameter_children(ctx, ctx.ecx - read32(ctx, ctx.ecx - 4), here);
}
GUEST_FUNCTION(0x4941d0, parameter_clear_children_thunk_b) {
    clear_parameter_children(ctx, ctx.ecx - read32(ctx, ctx.ecx - 4), here);
}
GUEST_FUNCTION(0x4943a0, parameter_clear_children_thunk_c) {
    clear_parameter_children(ctx, ctx.ecx - read32(ctx, ctx.ecx - 4), here);
}
GUEST_FUNCTION(0x494570, parameter_clear_children_thunk_d) {
    clear_parameter_children(ctx, ctx.ecx - read32(ctx, ctx.ecx - 4), here);
}
GUEST_FUNCTION(0x494e50, parameter_clear_children_thunk_e) {
    clear_parameter_children(ctx, ctx.ecx - read32(ctx, ctx.ecx - 4), here);
}

}  // namespace sporewake
