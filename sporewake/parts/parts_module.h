// Shared pieces of the node part classes: the tables and bodies every part reaches, and the shapes their
// destructors, teardowns and unwind actions share.
//
// A part's destructor runs its members' destructors by calling its own unwind actions, the same ones the C
// runtime runs when an exception leaves the routine in that state; so each of those actions is a routine of its
// own here, and the normal path enters it with `call`.
#pragma once

#include <cstdint>

#include "sporewake/framework/framework_module.h"

namespace sporewake::parts {

inline constexpr uint32_t kNoState = 0xFFFFFFFFu;

// --- Vtables and vbtables of the node interfaces ---------------------------------------------------------------
inline constexpr uint32_t kFrameworkObjectVtable = 0x4b1d54, kNodeInterfaceDVtable = 0x4b1edc;
inline constexpr uint32_t kInterfaceAVtable = 0x4b1d24, kInterfaceAObjectVtable = 0x4b1d0c,
                          kInterfaceAVbtable = 0x4b1d00;

// --- Bodies and destructors the parts call ----------------------------------------------------------------------
inline constexpr uint32_t kFrameworkObjectBody = 0x489b10, kNodeInterfaceDInit = 0x48a280;
inline constexpr uint32_t kInterfaceATeardown = 0x490b40, kInterfaceBTeardown = 0x4913d0,
                          kTransformInterfaceTeardown = 0x491400;
inline constexpr uint32_t kNodeChildListDestruct = 0x490d80, kModelPartListDestruct = 0x491bd0,
                          kNodeKind0ListDestruct = 0x492080;
inline constexpr uint32_t kNodePartEmpty = 0x492f30, kNodeMembersDestruct = 0x492f50,
                          kNodePartDestructE = 0x493cd0;

// The frame of a routine that keeps `this` (or its object) in its first local word.
inline constexpr uint32_t kKeptThis = 0x10;

// The state word's low byte alone: the high bytes keep what the last whole-word store put there.
inline void set_eh_state_byte(recomp::CpuContext& ctx, uint8_t state) { write8(ctx, ctx.ebp - 4, state); }

// An unwind action guarded by a construction-flag bit: when the flags at [ebp - flags_at] have `bit`, `routine`
// runs on [ebp - this_at] + offset (a jump: it returns to the action's caller); else nothing is called.
inline void unwind_if_built(recomp::CpuContext& ctx, uint32_t flags_at, uint32_t bit, uint32_t this_at, uint32_t offset,
                            uint32_t routine) {
    if ((read32(ctx, ctx.ebp - flags_at) & bit) != 0) {
        ctx.ecx = read32(ctx, ctx.ebp - this_at) + offset;
        call_indirect(ctx, routine);
    } else {
        return_cdecl_void(ctx);
    }
}

}  // namespace sporewake::parts

// An unwind action guarded by a construction-flag bit (see unwind_if_built).
#define PARTS_UNWIND_IF_BUILT(address, name, flags_at, bit, this_at, offset, routine)                  \
    GUEST_FUNCTION(address, name) {                                                                     \
        ::sporewake::parts::unwind_if_built(ctx, flags_at, bit, this_at, offset, routine);              \
    }

namespace sporewake::parts {

// A base reached from a sub-object of its object: the object's start is [ebp - this_at] - from; the base is 0
// for a null object, else start + base (kept at [ebp - keep_at]); `routine` runs on that + extra (a jump).
inline void unwind_converted(recomp::CpuContext& ctx, uint32_t this_at, uint32_t from, uint32_t base, uint32_t keep_at,
                             uint32_t extra, uint32_t routine) {
    uint32_t start = read32(ctx, ctx.ebp - this_at) - from;
    uint32_t pointer = start == 0 ? 0 : start + base;
    write32(ctx, ctx.ebp - keep_at, pointer);
    ctx.ecx = pointer + extra;
    call_indirect(ctx, routine);
}

// Opens a teardown's frame with `this` kept at [ebp - this_at] and `parts` parts alive: state 0 as a word, then
// 1 .. parts - 1 as low bytes.
inline void open_teardown(recomp::CpuContext& ctx, uint32_t handler, uint32_t this_at, uint32_t parts) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, handler, this_at - 0x0c);
    write32(ctx, ctx.ebp - this_at, self);
    set_eh_state(ctx, 0);
    for (uint32_t state = 1; state < parts; ++state) set_eh_state_byte(ctx, static_cast<uint8_t>(state));
}

// One step of a teardown: the state lowered to `state` (a low byte, or -1 as a word), then the part of the state
// just left by its unwind action.
inline void step_down(recomp::CpuContext& ctx, uint32_t state, uint32_t unwind, uint32_t here) {
    if (state == kNoState) {
        set_eh_state(ctx, kNoState);
    } else {
        set_eh_state_byte(ctx, static_cast<uint8_t>(state));
    }
    call(ctx, unwind, here);
}

}  // namespace sporewake::parts

#define PARTS_UNWIND_CONVERTED(address, name, this_at, from, base, keep_at, extra, routine)            \
    GUEST_FUNCTION(address, name) {                                                                     \
        ::sporewake::parts::unwind_converted(ctx, this_at, from, base, keep_at, extra, routine);        \
    }
