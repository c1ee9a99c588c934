// The scene node's operations over all its elements at once: the first that matches a value, the share resolved
// or in a state as a percentage, start and stop of every element, and the resolve loop that retries unresolved
// elements while a pass makes progress; with the position and started getters and one empty entry.
#include <cstdint>

#include "cpu/registration.h"
#include "sporewake/scene/node_frames.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kStarted = 0x2c, kElements = 0x34, kPosition = 0x44;
// Each walk over the elements keeps its iterator at [ebp-0x18]; state 0 while the library's iterator is built,
// 1 while the typed iterator lives (our numbering; the game's FuncInfo records map them).
constexpr uint32_t kIterator = 0x18, kWalkLocals = 0x0c;
constexpr uint32_t kBuildingState = 0, kWalkingState = 1;
// Slots of an element's primary vtable, of its second virtual base, and of the node's primary vtable.
constexpr unsigned kIsResolved = 1, kStateTest = 2, kTryResolve = 6, kStart = 8, kStop = 9, kMatches = 3;
constexpr unsigned kElementTotal = 2;

// One operation's exception frame: its handler stub and the unwind entry that ends the walk's iterator.
struct Walk {
    uint32_t handler, end_walk;
};

void open_walk(CpuContext& ctx, const Walk& w, uint32_t node, uint32_t here) {
    open_frame(ctx, w.handler, kWalkLocals);
    slot_call(ctx, kIterConstruct, ctx.ebp - kIterator, here, {node + kElements});
    set_eh_state(ctx, kBuildingState);
    set_eh_state(ctx, kWalkingState);
}
bool at_end(CpuContext& ctx, uint32_t here) { return slot_call(ctx, kIterAtEnd, ctx.ebp - kIterator, here) != 0; }
uint32_t current(const CpuContext& ctx) {
    return read32(ctx, read32(ctx, ctx.ebp - kIterator + kIterCurrent) + kNodePayload);
}
void next(CpuContext& ctx, uint32_t here) { slot_call(ctx, kIterNext, ctx.ebp - kIterator, here); }
// The iterator destroyed through the operation's own unwind entry (its normal path too).
void end_walk(CpuContext& ctx, const Walk& w, uint32_t here) {
    set_eh_state(ctx, kNoState);
    call(ctx, w.end_walk, here);
}
void close_walk(CpuContext& ctx, const Walk& w, uint32_t here) {
    end_walk(ctx, w, here);
    close_frame(ctx);
}

// The element's second virtual base: p + 4 + entry 2 of the vbtable whose pointer is at p + 4.
uint32_t second_base(const CpuContext& ctx, uint32_t element) { return virtual_base(ctx, element + 4, 2); }

// (n x 100) / total in 32 bits, the quotient kept in 16; 100 for a node without elements.
uint32_t percent(CpuContext& ctx, uint32_t node, uint16_t n, uint32_t here) {
    uint32_t total = call_virtual(ctx, node, kElementTotal, here);
    if (total == 0) return 100;
    return static_cast<uint16_t>((static_cast<uint32_t>(n) * 100u) / total);
}

void count_percent(CpuContext& ctx, const Walk& w, unsigned test_slot, uint32_t here) {
    uint32_t node = ctx.ecx;
    open_walk(ctx, w, node, here);
    uint16_t n = 0;
    while (!at_end(ctx, here)) {
        if (call_virtual(ctx, current(ctx), test_slot, here) != 0) ++n;
        next(ctx, here);
    }
    close_walk(ctx, w, here);
    return_stdcall(ctx, 0, percent(ctx, node, n, here));
}

constexpr Walk kFind{0x49c2f3, 0x49c2ea}, kResolvedPercent{0x49c444, 0x49c43b}, kStatePercent{0x49c593, 0x49c58a},
    kStartAll{0x49c6cd, 0x49c6c4}, kStopAll{0x49c7af, 0x49c7a6}, kResolve{0x49c8fb, 0x49c8f2};

}  // namespace

// SceneNodeElement* find_element (value): the first element whose second base's slot 3 answers non-zero.
GUEST_FUNCTION(0x49c1ec, scene_node_find_element) {
    uint32_t node = ctx.ecx, value = arg(ctx, 0);
    open_walk(ctx, kFind, node, here);
    uint32_t found = 0;
    while (!at_end(ctx, here)) {
        uint32_t element = current(ctx);
        if (call_virtual(ctx, second_base(ctx, element), kMatches, here, {value}) != 0) {
            found = element;
            break;
        }
        next(ctx, here);
    }
    close_walk(ctx, kFind, here);
    return_stdcall(ctx, 1, found);
}

// u16 resolved_percent (): the share of elements whose slot 1 answers non-zero.
GUEST_FUNCTION(0x49c30e, scene_node_resolved_percent) { count_percent(ctx, kResolvedPercent, kIsResolved, here); }
// u16 state_percent (): the share of elements whose slot 2 answers non-zero.
GUEST_FUNCTION(0x49c45d, scene_node_state_percent) { count_percent(ctx, kStatePercent, kStateTest, here); }

// vec3* get_position (vec3* out).
GUEST_FUNCTION(0x49c5ac, scene_node_get_position) {
    uint32_t node = ctx.ecx, out = arg(ctx, 0);
    for (uint32_t i = 0; i < 12; i += 4) write32(ctx, out + i, read32(ctx, node + kPosition + i));
    return_stdcall(ctx, 1, out);
}

GUEST_FUNCTION(0x49c5e0, scene_node_is_started) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + kStarted)); }

// int start (): every element started in order, then the node.
GUEST_FUNCTION(0x49c5fc, scene_node_start) {
    uint32_t node = ctx.ecx;
    open_walk(ctx, kStartAll, node, here);
    while (!at_end(ctx, here)) {
        call_virtual(ctx, current(ctx), kStart, here);
        next(ctx, here);
    }
    write32(ctx, node + kStarted, 1);
    close_walk(ctx, kStartAll, here);
    return_stdcall(ctx, 0, 1);
}

// void stop (): every element stopped (with 0) in order, then the node.
GUEST_FUNCTION(0x49c6e6, scene_node_stop) {
    uint32_t node = ctx.ecx;
    open_walk(ctx, kStopAll, node, here);
    while (!at_end(ctx, here)) {
        call_virtual(ctx, current(ctx), kStop, here, {0});
        next(ctx, here);
    }
    write32(ctx, node + kStarted, 0);
    close_walk(ctx, kStopAll, here);
    return_stdcall_void(ctx, 0);
}

// void resolve (): passes over the unresolved elements, each tried once a pass, until a pass resolves none or
// none fails.
GUEST_FUNCTION(0x49c7c7, scene_node_resolve) {
    uint32_t node = ctx.ecx;
    open_frame(ctx, kResolve.handler, kWalkLocals);
    bool progress = true, failure = true;
    while (progress && failure) {
        progress = failure = false;
        slot_call(ctx, kIterConstruct, ctx.ebp - kIterator, here, {node + kElements});
        set_eh_state(ctx, kBuildingState);
        set_eh_state(ctx, kWalkingState);
        while (!at_end(ctx, here)) {
            uint32_t element = current(ctx);
            if (call_virtual(ctx, element, kIsResolved, here) == 0) {
                if (call_virtual(ctx, element, kTryResolve, here) != 0) progress = true;
                else failure = true;
            }
            next(ctx, here);
        }
        end_walk(ctx, kResolve, here);
    }
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}

GUEST_FUNCTION(0x49c913, scene_node_ignore) { return_stdcall_void(ctx, 1); }

#define ELEMENT_WALK_ENTRIES(name, construct_unwind, end_unwind, handler, func_info)              \
    FRAMEWORK_HANDLER(handler, name##_handler, func_info)                                       \
    FRAMEWORK_UNWIND_LOCAL_SLOT(construct_unwind, name##_unwind_iterator, kIterator, kIterDestruct) \
    FRAMEWORK_UNWIND_LOCAL(end_unwind, name##_end_walk, kIterator, 0x4a3950)

ELEMENT_WALK_ENTRIES(scene_node_find_element, 0x49c23b, 0x49c2ea, 0x49c2f3, 0x4bc2c8)
ELEMENT_WALK_ENTRIES(scene_node_resolved_percent, 0x49c363, 0x49c43b, 0x49c444, 0x4bc2f8)
ELEMENT_WALK_ENTRIES(scene_node_state_percent, 0x49c4b2, 0x49c58a, 0x49c593, 0x4bc328)
ELEMENT_WALK_ENTRIES(scene_node_start, 0x49c64b, 0x49c6c4, 0x49c6cd, 0x4bc358)
ELEMENT_WALK_ENTRIES(scene_node_stop, 0x49c735, 0x49c7a6, 0x49c7af, 0x4bc388)
ELEMENT_WALK_ENTRIES(scene_node_resolve, 0x49c846, 0x49c8f2, 0x49c8fb, 0x4bc3b8)

}  // namespace sporewake
