// The model node's transform operations, overrides of its NodeTransformInterface: the transform references, the
// transform list by count and index, the search by name through the transform tree, a call passed down the tree,
// and the matrix results. `this` is the interface as laid out in a complete ModelNodePart (the part at
// this - 0xd8); in the model node the vtables reach them through thunks that subtract 0x84 first.
#include <cstdint>

#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/scene/node_frames.h"

namespace sporewake {

using namespace recomp;

namespace {

using namespace transform_frames;

constexpr uint32_t kPartBack = 0xd8, kRefABack = 0xb4, kRefBBack = 0xb0, kMatrixABack = 0xac, kMatrixBBack = 0x6c,
                   kListBack = 0x2c;
// How much further the model node's NodeTransformInterface lies than a complete part's.
constexpr uint32_t kModelNodeShift = 0x84;
constexpr uint32_t kModelListIterDestruct = 0x4a3a60, kMat4Compose = 0x482ab3;
// Slots: NodeInterface, NodeInterfaceB, NodeTransformInterface, an entry.
constexpr unsigned kHasNameSlot = 3, kInterfaceBPassSlot = 4, kAtRootSlot = 1, kLocalMatrixSlot = 12,
                   kRefMatrixSlot = 14, kParentMatrixSlot = 15, kEntryFindSlot = 8, kEntryPassSlot = 9;

uint32_t part_of(uint32_t self) { return self - kPartBack; }
// Virtual base k of the part, through its vbtable pointer at +0.
uint32_t part_base(const CpuContext& ctx, uint32_t part, unsigned k) {
    return part + read32(ctx, read32(ctx, part) + 4 * k);
}
void open_transform_walk(CpuContext& ctx, uint32_t list, uint32_t iterator, uint32_t here) {
    slot_call(ctx, kIterConstruct, iterator, here, {list});
    set_eh_state(ctx, kWalkBaseState);
    set_eh_state(ctx, kWalkState);
}
bool at_end(CpuContext& ctx, uint32_t iterator, uint32_t here) {
    return slot_call(ctx, kIterAtEnd, iterator, here) != 0;
}
uint32_t current_entry(const CpuContext& ctx, uint32_t iterator) {
    return read32(ctx, read32(ctx, iterator + kIterCurrent) + kNodePayload);
}
void copy_matrix(CpuContext& ctx, uint32_t from, uint32_t to) {
    for (uint32_t i = 0; i < 64; i += 4) write32(ctx, to + i, read32(ctx, from + i));
}

void ref_a_missing(CpuContext& ctx, uint32_t self) {
    return_stdcall(ctx, 0, read32(ctx, self - kRefABack) == 0 ? 1 : 0);
}
void ref_a(CpuContext& ctx, uint32_t self) { return_stdcall(ctx, 0, read32(ctx, self - kRefABack)); }
void ref_b(CpuContext& ctx, uint32_t self) { return_stdcall(ctx, 0, read32(ctx, self - kRefBBack)); }
void list_count(CpuContext& ctx, uint32_t self, uint32_t here) {
    return_stdcall(ctx, 0, slot_call(ctx, kListCount, self - kListBack, here));
}
void matrix_copy(CpuContext& ctx, uint32_t self, uint32_t back) {
    uint32_t out = arg(ctx, 0);
    copy_matrix(ctx, self - back, out);
    return_stdcall(ctx, 1, out);
}

// entry_at (unsigned index): the entry index steps from the first. An index at or past the end answers 0.
void entry_at(CpuContext& ctx, uint32_t self, uint32_t here) {
    uint32_t index = arg(ctx, 0);
    open_frame(ctx, 0x49d40b, kEntryAtLocals);
    write32(ctx, ctx.ebp - kEntryAtThis, self);
    uint32_t iterator = ctx.ebp - kEntryAtIterator;
    open_transform_walk(ctx, self - kListBack, iterator, here);
    for (uint32_t i = 0; i < index && !at_end(ctx, iterator, here); ++i) slot_call(ctx, kIterNext, iterator, here);
    uint32_t entry = at_end(ctx, iterator, here) ? 0 : current_entry(ctx, iterator);
    set_eh_state(ctx, kNoState);
    call(ctx, 0x49d3fd, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, entry);
}

// find (const ToolString& name): this node's transform interface when it has the name, else the first entry
// whose subtree has it, else 0.
void find(CpuContext& ctx, uint32_t self, uint32_t here) {
    uint32_t name = arg(ctx, 0), part = part_of(self);
    open_frame(ctx, 0x49d90f, kWalkLocals);
    write32(ctx, ctx.ebp - kWalkThis, self);
    uint32_t result = 0;
    if (call_virtual(ctx, part_base(ctx, part, 2), kHasNameSlot, here, {name}) != 0) {
        result = part == 0 ? 0 : part_base(ctx, part, 4);
    } else {
        uint32_t iterator = ctx.ebp - kWalkIterator;
        open_transform_walk(ctx, self - kListBack, iterator, here);
        while (!at_end(ctx, iterator, here)) {
            result = call_virtual(ctx, current_entry(ctx, iterator), kEntryFindSlot, here, {name});
            if (result != 0) break;
            slot_call(ctx, kIterNext, iterator, here);
        }
        set_eh_state(ctx, kNoState);
        call(ctx, 0x49d906, here);
    }
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}

// broadcast (word): NodeInterfaceB's slot 4, then every entry's slot 9, with the word.
void broadcast(CpuContext& ctx, uint32_t self, uint32_t here) {
    uint32_t word = arg(ctx, 0), part = part_of(self);
    open_frame(ctx, 0x49da19, kWalkLocals);
    write32(ctx, ctx.ebp - kWalkThis, self);
    call_virtual(ctx, part_base(ctx, part, 3), kInterfaceBPassSlot, here, {word});
    uint32_t iterator = ctx.ebp - kWalkIterator;
    open_transform_walk(ctx, self - kListBack, iterator, here);
    while (!at_end(ctx, iterator, here)) {
        call_virtual(ctx, current_entry(ctx, iterator), kEntryPassSlot, here, {word});
        slot_call(ctx, kIterNext, iterator, here);
    }
    set_eh_state(ctx, kNoState);
    call(ctx, 0x49da10, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 1);
}

// product (Matrix4* out): the identity at the root, else slot 15's matrix times slot 12's.
void product(CpuContext& ctx, uint32_t self, uint32_t here) {
    uint32_t out = arg(ctx, 0);
    uint32_t s = part_base(ctx, part_of(self), 4);
    if (call_virtual(ctx, s, kAtRootSlot, here) != 0) {
        call_thiscall_at(ctx, kMat4Init, out, here, {1});
    } else {
        GuestLocals buffers(ctx, 128);
        uint32_t a = call_virtual(ctx, s, kLocalMatrixSlot, here, {buffers.at});
        uint32_t b = call_virtual(ctx, s, kParentMatrixSlot, here, {buffers.at + 64});
        call_cdecl_at(ctx, kMat4Compose, here, {out, b, a});
    }
    return_stdcall(ctx, 1, out);
}

// ref_a_matrix (Matrix4* out): the identity at the root, else what reference A's slot 14 gives.
void ref_a_matrix(CpuContext& ctx, uint32_t self, uint32_t here) {
    uint32_t out = arg(ctx, 0);
    uint32_t s = part_base(ctx, part_of(self), 4);
    uint32_t result = out;
    if (call_virtual(ctx, s, kAtRootSlot, here) != 0) {
        call_thiscall_at(ctx, kMat4Init, out, here, {1});
    } else {
        result = call_virtual(ctx, read32(ctx, self - kRefABack), kRefMatrixSlot, here, {out});
    }
    return_stdcall(ctx, 1, result);
}

}  // namespace

GUEST_FUNCTION(0x49d2ad, model_node_transform_ref_a_missing) { ref_a_missing(ctx, ctx.ecx); }
GUEST_FUNCTION(0x49d2df, model_node_transform_ref_a) { ref_a(ctx, ctx.ecx); }
GUEST_FUNCTION(0x49d2fe, model_node_transform_ref_b) { ref_b(ctx, ctx.ecx); }
GUEST_FUNCTION(0x49d31d, model_node_transform_list_count) { list_count(ctx, ctx.ecx, here); }
GUEST_FUNCTION(0x49d33f, model_node_transform_entry_at) { entry_at(ctx, ctx.ecx, here); }
FRAMEWORK_HANDLER(0x49d40b, model_node_transform_entry_at_handler, 0x4bc508)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49d39a, model_node_transform_entry_at_unwind_base_iterator, kEntryAtIterator,
                            kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49d3fd, model_node_transform_entry_at_unwind_iterator, kEntryAtIterator,
                       kModelListIterDestruct)
GUEST_FUNCTION(0x49d7ba, model_node_transform_find) { find(ctx, ctx.ecx, here); }
FRAMEWORK_HANDLER(0x49d90f, model_node_transform_find_handler, 0x4bc5b0)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49d879, model_node_transform_find_unwind_base_iterator, kWalkIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49d906, model_node_transform_find_unwind_iterator, kWalkIterator, kModelListIterDestruct)
GUEST_FUNCTION(0x49d92a, model_node_transform_broadcast) { broadcast(ctx, ctx.ecx, here); }
FRAMEWORK_HANDLER(0x49da19, model_node_transform_broadcast_handler, 0x4bc5e0)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49d9ac, model_node_transform_broadcast_unwind_base_iterator, kWalkIterator,
                            kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49da10, model_node_transform_broadcast_unwind_iterator, kWalkIterator,
                       kModelListIterDestruct)
GUEST_FUNCTION(0x49db03, model_node_transform_matrix_a) { matrix_copy(ctx, ctx.ecx, kMatrixABack); }
GUEST_FUNCTION(0x49db31, model_node_transform_matrix_b) { matrix_copy(ctx, ctx.ecx, kMatrixBBack); }
GUEST_FUNCTION(0x49db84, model_node_transform_product) { product(ctx, ctx.ecx, here); }
GUEST_FUNCTION(0x49dc8b, model_node_transform_ref_a_matrix) { ref_a_matrix(ctx, ctx.ecx, here); }

// The model node's adjusting thunks: `this` moved back 0x84 to where a complete part has its interface, then the
// routine's body. In address order they serve the routines in address order.
GUEST_FUNCTION(0x494940, model_node_ref_a_missing_thunk) {
    ctx.ecx -= kModelNodeShift;
    call_indirect(ctx, 0x49d2ad);
}
GUEST_FUNCTION(0x494950, model_node_ref_a_thunk) {
    ctx.ecx -= kModelNodeShift;
    call_indirect(ctx, 0x49d2df);
}
GUEST_FUNCTION(0x494960, model_node_ref_b_thunk) {
    ctx.ecx -= kModelNodeShift;
    call_indirect(ctx, 0x49d2fe);
}
GUEST_FUNCTION(0x494970, model_node_list_count_thunk) {
    ctx.ecx -= kModelNodeShift;
    call_indirect(ctx, 0x49d31d);
}
GUEST_FUNCTION(0x494980, model_node_entry_at_thunk) {
    ctx.ecx -= kModelNodeShift;
    call_indirect(ctx, 0x49d33f);
}
GUEST_FUNCTION(0x494990, model_node_find_thunk) {
    ctx.ecx -= kModelNodeShift;
    call_indirect(ctx, 0x49d7ba);
}
GUEST_FUNCTION(0x4949a0, model_node_broadcast_thunk) {
    ctx.ecx -= kModelNodeShift;
    call_indirect(ctx, 0x49d92a);
}
GUEST_FUNCTION(0x4949b0, model_node_matrix_a_thunk) {
    ctx.ecx -= kModelNodeShift;
    call_indirect(ctx, 0x49db03);
}
GUEST_FUNCTION(0x4949c0, model_node_matrix_b_thunk) {
    ctx.ecx -= kModelNodeShift;
    call_indirect(ctx, 0x49db31);
}
GUEST_FUNCTION(0x4949d0, model_node_product_thunk) {
    ctx.ecx -= kModelNodeShift;
    call_indirect(ctx, 0x49db84);
}
GUEST_FUNCTION(0x4949e0, model_node_ref_a_matrix_thunk) {
    ctx.ecx -= kModelNodeShift;
    call_indirect(ctx, 0x49dc8b);
}

}  // namespace sporewake
