// What the NodeKind0 part does for its model tree: its placement handed to the tree's root, the update pass
// (attached objects first, then the tree), visibility and the engine's draw, the search, the sum over the
// attached objects, the query that offers the part's scale, the release, and the ScaleInterface itself.
//
// Most of these override operations of the part's virtual bases, so `this` is that interface as it lies in a
// complete part (FrameworkObject +0xa0, NodeInterface +0xa8, NodeTransformInterface +0xbc); the game's vtables
// reach them through entries that subtract the displacement word (and 4 more in a NodeKind0, whose virtual bases
// lie 4 bytes further on). A part without a tree root yet leaves its tree alone.
#include <cstdint>

#include "cpu/registration.h"
#include "sporewake/animation/tree_frames.h"
#include "sporewake/scene/node_frames.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

namespace tf = tree_frames;

// The part's fields seen from NodeTransformInterface (part + 0xbc).
constexpr uint32_t kTransformThis = 0xbc;
// The part's fields from its start.
constexpr uint32_t kChanged = 0x74, kScaleInterface = 0x08, kAttached = 0x88, kTreeRoot = 0x98;
// The TransformNode's NodeTransformInterface in a complete part, where transform_node_set_matrix takes `this`.
constexpr uint32_t kTransformInterface = 0x0c + 0x88;
// FrameworkObject (+0xa0) and NodeInterface (+0xa8) of a complete part; the Node part's own places (the Node part
// at +0xc: its FrameworkObject at +0x28, its NodeInterface at +0x30).
constexpr uint32_t kObjectThis = 0xa0, kInterfaceThis = 0xa8, kNodeObject = 0x0c + 0x28,
                   kNodeInterface = 0x0c + 0x30;
// A NodeKind0's NodeTransformInterface, where its draw takes `this`.
constexpr uint32_t kKind0TransformThis = 0xc0;

constexpr uint32_t kTransformSetMatrix = 0x49e4e3, kNodeQuery = 0x49a40c, kNodeRelease = 0x499d78,
                   kIteratorDestruct = 0x4a3ce0;
constexpr uint32_t kScaleProviderName = 0x5242b8, kSecondQueryName = 0x5242d0;
constexpr uint32_t kTreeType = 0x4f74f8, kModelNodeType = 0x4f74c8;
constexpr uint32_t kModelRecord = 0xd0;
// The engine's draw of an object tree, held in the game's global.
constexpr uint32_t kDrawObjectTree = 0x4fa510;

// SceneTreeInterface slots: find, update, apply_visibility, set_matrix.
constexpr unsigned kFindSlot = 8, kUpdateSlot = 9, kVisibilitySlot = 10, kSetMatrixSlot = 13;
// NodeInterface: container, the sum's slot; the container's give back; FrameworkObject's second query; an
// attached object's advance.
constexpr unsigned kContainerSlot = 7, kSumSlot = 10, kGiveBackSlot = 8, kSecondQuerySlot = 3, kAdvanceSlot = 14;

// The ScaleInterface: the scale word and the three scale factors.
constexpr uint32_t kScaleWord = 0x70, kScale = 0x74;

uint32_t payload(const CpuContext& ctx, uint32_t iterator) {
    return read32(ctx, read32(ctx, iterator + kIterCurrent) + kNodePayload);
}
uint32_t open_walk(CpuContext& ctx, uint32_t list, uint32_t offset, uint32_t here) {
    uint32_t iterator = ctx.ebp - offset;
    slot_call(ctx, kIterConstruct, iterator, here, {list});
    set_eh_state(ctx, tf::kIteratorBaseState);
    set_eh_state(ctx, tf::kIteratorState);
    return iterator;
}
bool at_end(CpuContext& ctx, uint32_t iterator, uint32_t here) {
    return slot_call(ctx, kIterAtEnd, iterator, here) != 0;
}
void close_walk(CpuContext& ctx, uint32_t unwind_entry, uint32_t here) {
    set_eh_state(ctx, tf::kNoState);
    call(ctx, unwind_entry, here);
    close_frame(ctx);
}

// The bodies, with `this` as a complete part has it.
void set_matrix(CpuContext& ctx, uint32_t self, uint32_t here) {
    uint32_t part = self - kTransformThis, m = arg(ctx, 0);
    uint32_t root = read32(ctx, part + kTreeRoot);
    if (root != 0) call_virtual(ctx, root, kSetMatrixSlot, here, {m});
    call_thiscall_at(ctx, kTransformSetMatrix, part + kTransformInterface, here, {m});
    return_stdcall_void(ctx, 1);
}

void update(CpuContext& ctx, uint32_t self, uint32_t here) {
    uint32_t part = self - kTransformThis, value = arg(ctx, 0);
    open_frame(ctx, 0x49fa4e, tf::kUpdateLocals);
    if (slot_call(ctx, kListIsEmpty, part + kAttached, here) != 0 && read32(ctx, part + kChanged) == 0) {
        close_frame(ctx);
        return_stdcall_void(ctx, 1);
        return;
    }
    uint32_t iterator = open_walk(ctx, part + kAttached, tf::kUpdateIterator, here);
    while (!at_end(ctx, iterator, here)) {
        call_virtual(ctx, payload(ctx, iterator), kAdvanceSlot, here, {value});
        slot_call(ctx, kIterNext, iterator, here);
    }
    uint32_t root = read32(ctx, part + kTreeRoot);
    if (root != 0) call_virtual(ctx, root, kUpdateSlot, here, {value});
    write32(ctx, part + kChanged, 0);
    close_walk(ctx, 0x49fa45, here);
    return_stdcall_void(ctx, 1);
}

void sum_attached(CpuContext& ctx, uint32_t self, uint32_t here) {
    uint32_t part = self - kInterfaceThis, a = arg(ctx, 0), b = arg(ctx, 1), c = arg(ctx, 2);
    open_frame(ctx, 0x49fb7d, tf::kSumLocals);
    uint32_t iterator = open_walk(ctx, part + kAttached, tf::kSumIterator, here);
    uint32_t sum = 0;
    while (!at_end(ctx, iterator, here)) {
        sum += call_virtual(ctx, node_interface_of(ctx, payload(ctx, iterator)), kSumSlot, here, {a, b, c});
        slot_call(ctx, kIterNext, iterator, here);
    }
    close_walk(ctx, 0x49fb74, here);
    return_stdcall(ctx, 3, sum);
}

void query(CpuContext& ctx, uint32_t self, uint32_t here) {
    uint32_t part = self - kObjectThis, name = arg(ctx, 0);
    uint32_t result = names_match(ctx, name, kScaleProviderName, here)
                          ? (part != 0 ? part + kScaleInterface : 0)
                          : call_thiscall_at(ctx, kNodeQuery, part + kNodeObject, here, {name});
    return_stdcall(ctx, 1, result);
}

void release(CpuContext& ctx, uint32_t self, uint32_t here) {
    uint32_t part = self - kInterfaceThis, attached = part + kAttached;
    uint32_t own = virtual_base(ctx, part + 4, 2);
    while (slot_call(ctx, kListIsEmpty, attached, here) == 0) {
        uint32_t container = call_virtual(ctx, own, kContainerSlot, here);
        uint32_t object = read32(ctx, read32(ctx, attached + kListFirst) + kNodePayload);
        call_virtual(ctx, container, kGiveBackSlot, here, {node_interface_of(ctx, object), 1});
        slot_call(ctx, kListRemoveFirst, attached, here);
    }
    uint32_t container = call_virtual(ctx, own, kContainerSlot, here);
    call_virtual(ctx, container, kGiveBackSlot, here, {node_interface_of(ctx, read32(ctx, part + kTreeRoot)), 1});
    // The root belongs to the container again: the part no longer reaches it.
    write32(ctx, part + kTreeRoot, 0);
    call_thiscall_at(ctx, kNodeRelease, part + kNodeInterface, here);
    return_stdcall_void(ctx, 0);
}

// The entries: this less the displacement word, and less 4 more inside a NodeKind0.
uint32_t part_entry(const CpuContext& ctx) { return ctx.ecx - read32(ctx, ctx.ecx - 4); }
uint32_t kind0_entry(const CpuContext& ctx) { return ctx.ecx - read32(ctx, ctx.ecx - 4) - 4; }

}  // namespace

// void set_matrix (const Matrix4* m): the tree's root placed by m, then the part's own TransformNode.
GUEST_FUNCTION(0x49f916, node_kind0_part_set_matrix) { set_matrix(ctx, ctx.ecx, here); }
GUEST_FUNCTION(0x4a5750, node_kind0_part_set_matrix_entry) {
    ctx.ecx = part_entry(ctx);
    call_indirect(ctx, 0x49f916);
}
GUEST_FUNCTION(0x494b80, node_kind0_set_matrix_entry) {
    ctx.ecx = kind0_entry(ctx);
    call_indirect(ctx, 0x49f916);
}

// void update (value): nothing at all while nothing is attached and nothing was detached since the last pass;
// else every attached object advances with the value, in list order, and then the tree updates.
GUEST_FUNCTION(0x49f952, node_kind0_part_update) { update(ctx, ctx.ecx, here); }
GUEST_FUNCTION(0x4a5760, node_kind0_part_update_entry) {
    ctx.ecx = part_entry(ctx);
    call_indirect(ctx, 0x49f952);
}
GUEST_FUNCTION(0x494b90, node_kind0_update_entry) {
    ctx.ecx = kind0_entry(ctx);
    call_indirect(ctx, 0x49f952);
}
FRAMEWORK_HANDLER(0x49fa4e, node_kind0_part_update_handler, 0x4bc910)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49f9c2, node_kind0_part_update_unwind_base_iterator, tf::kUpdateIterator,
                            kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49fa45, node_kind0_part_update_unwind_iterator, tf::kUpdateIterator, kIteratorDestruct)

// int apply_visibility (): the tree's visibility pass; its answer (0 without a tree).
GUEST_FUNCTION(0x49fa68, node_kind0_part_apply_visibility) {
    uint32_t root = read32(ctx, ctx.ecx - kTransformThis + kTreeRoot);
    return_stdcall(ctx, 0, root != 0 ? call_virtual(ctx, root, kVisibilitySlot, here) : 0);
}
GUEST_FUNCTION(0x4a5770, node_kind0_part_apply_visibility_entry) {
    ctx.ecx = part_entry(ctx);
    call_indirect(ctx, 0x49fa68);
}

// void draw (), this = NodeKind0 + 0xc0: the visibility pass; then, unless the node answers the second query,
// the engine draws the root model node's record with its children. A root that is no model node draws nothing.
GUEST_FUNCTION(0x4a753e, node_kind0_draw) {
    uint32_t node = ctx.ecx - kKind0TransformThis;
    call_thiscall_at(ctx, 0x49fa68, ctx.ecx - 4, here);
    uint32_t object = virtual_base(ctx, node + 4, 1);
    if (call_virtual(ctx, object, kSecondQuerySlot, here, {kSecondQueryName}) == 0) {
        uint32_t root = read32(ctx, node + kTreeRoot);
        uint32_t model = root != 0 ? dynamic_cast_to(ctx, root, kTreeType, kModelNodeType, here) : 0;
        if (model != 0) call_cdecl_at(ctx, read32(ctx, kDrawObjectTree), here, {model + kModelRecord});
    }
    return_stdcall_void(ctx, 0);
}
GUEST_FUNCTION(0x494ba0, node_kind0_draw_entry) {
    ctx.ecx = part_entry(ctx);
    call_indirect(ctx, 0x4a753e);
}

// int sum_attached (a, b, c): the sum of every attached object's NodeInterface slot 10 with (a, b, c).
GUEST_FUNCTION(0x49fa8f, node_kind0_part_sum_attached) { sum_attached(ctx, ctx.ecx, here); }
GUEST_FUNCTION(0x4a56e0, node_kind0_part_sum_attached_entry) {
    ctx.ecx = part_entry(ctx);
    call_indirect(ctx, 0x49fa8f);
}
GUEST_FUNCTION(0x494b10, node_kind0_sum_attached_entry) {
    ctx.ecx = kind0_entry(ctx);
    call_indirect(ctx, 0x49fa8f);
}
FRAMEWORK_HANDLER(0x49fb7d, node_kind0_part_sum_attached_handler, 0x4bc940)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49fae5, node_kind0_part_sum_attached_unwind_base_iterator, tf::kSumIterator,
                            kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49fb74, node_kind0_part_sum_attached_unwind_iterator, tf::kSumIterator, kIteratorDestruct)

// void* query (const ToolString* name): the part's ScaleInterface for the scale provider's name, else what the
// Node part's named children answer.
GUEST_FUNCTION(0x49fb98, node_kind0_part_query) { query(ctx, ctx.ecx, here); }
GUEST_FUNCTION(0x4a5630, node_kind0_part_query_entry) {
    ctx.ecx = part_entry(ctx);
    call_indirect(ctx, 0x49fb98);
}
GUEST_FUNCTION(0x494a40, node_kind0_query_entry) {
    ctx.ecx = kind0_entry(ctx);
    call_indirect(ctx, 0x49fb98);
}

// void release (): every attached object and then the tree root given back to the container with 1, then the
// Node part's named children.
GUEST_FUNCTION(0x49ee64, node_kind0_part_release) { release(ctx, ctx.ecx, here); }
GUEST_FUNCTION(0x4a5650, node_kind0_part_release_entry) {
    ctx.ecx = part_entry(ctx);
    call_indirect(ctx, 0x49ee64);
}
GUEST_FUNCTION(0x494a80, node_kind0_release_entry) {
    ctx.ecx = kind0_entry(ctx);
    call_indirect(ctx, 0x49ee64);
}

// SceneTreeInterface* find_node (key), this = the part: the tree's search; 0 without a tree.
GUEST_FUNCTION(0x49f7cb, node_kind0_part_find_node) {
    uint32_t root = read32(ctx, ctx.ecx + kTreeRoot), key = arg(ctx, 0);
    return_stdcall(ctx, 1, root != 0 ? call_virtual(ctx, root, kFindSlot, here, {key}) : 0);
}

// --- ScaleInterface (this = part + 8) -----------------------------------------------------------------------

GUEST_FUNCTION(0x49fc17, scale_interface_nop) { return_stdcall_void(ctx, 0); }
GUEST_FUNCTION(0x49fc2d, scale_interface_scale_word) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + kScaleWord)); }
GUEST_FUNCTION(0x49fc49, scale_interface_set_scale_word) {
    write32(ctx, ctx.ecx + kScaleWord, arg(ctx, 0));
    return_stdcall_void(ctx, 1);
}
// float* get_scale (float out[3]): out.
GUEST_FUNCTION(0x49fc6a, scale_interface_get_scale) {
    uint32_t out = arg(ctx, 0);
    for (uint32_t i = 0; i < 12; i += 4) write32(ctx, out + i, read32(ctx, ctx.ecx + kScale + i));
    return_stdcall(ctx, 1, out);
}
// void set_scale (float x, float y, float z).
GUEST_FUNCTION(0x49fc9e, scale_interface_set_scale) {
    for (uint32_t i = 0; i < 3; ++i) write32(ctx, ctx.ecx + kScale + 4 * i, arg(ctx, i));
    return_stdcall_void(ctx, 3);
}

}  // namespace sporewake::animation
