// The node tree walk: a NodeKind0 part's model tree built in the shape of its group's hierarchy, below the tree
// root it already holds. For each hierarchy node the part's container makes a node for the object bound to it,
// which is bound (parent, the part, the hierarchy node) and attached to its parent before its own children are
// made. `this` is the part (the start of the NodeKind0).
//
// The walk recurses once per hierarchy level. A hierarchy read from an archive may be cyclic or absurdly deep, so
// a level past kMaxTreeDepth fails the walk as an unbound node would, instead of running out of stack.
#include <cstdint>

#include "cpu/registration.h"
#include "sporewake/animation/tree_frames.h"
#include "sporewake/scene/node_frames.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

namespace tf = tree_frames;

// The deepest hierarchy level the walk builds (the root's children are level 1).
constexpr uint32_t kMaxTreeDepth = 256;

constexpr uint32_t kChanged = 0x74, kScaleWord = 0x78, kScale = 0x7c, kTreeRoot = 0x98;
constexpr uint32_t kGroupHierarchy = 0x40, kHierarchyRoot = 0x04, kBoundObject = 0x54, kNodeChildren = 0x5c;
constexpr uint32_t kMadeType = 0x4c27c8, kTreeType = 0x4f74f8;
constexpr uint32_t kHierarchyIteratorDestruct = 0x4854c0;
constexpr uint32_t kOne = 0x3f800000;  // 1.0f
// NodeInterface: the failure notice, the container. The container: make, give back. SceneTreeInterface: bind,
// attach.
constexpr unsigned kFailedSlot = 1, kContainerSlot = 7, kMakeSlot = 7, kGiveBackSlot = 8, kBindSlot = 0,
                   kAttachSlot = 6;

uint32_t own_interface(const CpuContext& ctx, uint32_t part) {
    return part == 0 ? 0 : virtual_base(ctx, part + 4, 2);
}

// How deep the walk now is; kept balanced on every way out of a level.
struct WalkDepth {
    static inline uint32_t current = 0;
    WalkDepth() { ++current; }
    ~WalkDepth() { --current; }
    WalkDepth(const WalkDepth&) = delete;
    WalkDepth& operator=(const WalkDepth&) = delete;
};

// One level: the node for h made, bound and attached under parent, then each child's subtree; 1 when all of it
// was built.
uint32_t walk_level(CpuContext& ctx, uint32_t part, uint32_t parent, uint32_t h, uint32_t here) {
    uint32_t source = ctx.ebp - tf::kWalkSource;
    call_thiscall_at(ctx, kCountedRefCopy, source, here, {h + kBoundObject});
    set_eh_state(ctx, tf::kWalkSourceState);
    if (read32(ctx, source) == 0 || WalkDepth::current > kMaxTreeDepth) return 0;

    uint32_t container = call_virtual(ctx, own_interface(ctx, part), kContainerSlot, here);
    push32(ctx, own_interface(ctx, part));
    push_counted_ref_copy(ctx, source, tf::kWalkCreateCopy, here);
    set_eh_state(ctx, tf::kWalkCreateCopyState);
    set_eh_state(ctx, tf::kWalkSourceState);
    ctx.ecx = container;
    call(ctx, virtual_slot(ctx, container, kMakeSlot), here);
    uint32_t node = dynamic_cast_to(ctx, ctx.eax, kMadeType, kTreeType, here);
    if (node == 0) return 0;

    push32(ctx, h);
    push32(ctx, part);
    push32(ctx, parent);
    push_counted_ref_copy(ctx, source, tf::kWalkBindCopy, here);
    set_eh_state(ctx, tf::kWalkBindCopyState);
    set_eh_state(ctx, tf::kWalkSourceState);
    ctx.ecx = node;
    call(ctx, virtual_slot(ctx, node, kBindSlot), here);
    if (ctx.eax == 0) {
        uint32_t again = call_virtual(ctx, own_interface(ctx, part), kContainerSlot, here);
        call_virtual(ctx, again, kGiveBackSlot, here, {node_interface_of(ctx, node), 0});
        return 0;
    }

    call_virtual(ctx, parent, kAttachSlot, here, {node});
    uint32_t iterator = ctx.ebp - tf::kWalkIterator;
    slot_call(ctx, kIterConstruct, iterator, here, {h + kNodeChildren});
    set_eh_state(ctx, tf::kWalkIteratorBaseState);
    set_eh_state(ctx, tf::kWalkIteratorState);
    uint32_t result = 1;
    while (slot_call(ctx, kIterAtEnd, iterator, here) == 0) {
        uint32_t child = read32(ctx, read32(ctx, iterator + kIterCurrent) + kNodePayload);
        if (call_thiscall_at(ctx, 0x49fccf, part, here, {node, child}) == 0) {
            result = 0;
            break;
        }
        slot_call(ctx, kIterNext, iterator, here);
    }
    set_eh_state(ctx, tf::kWalkSourceState);
    call(ctx, 0x49ff99, here);
    return result;
}

}  // namespace

// int node_tree_visit (CountedRef group): the part's scale made (1, 1, 1) and its change marks cleared; then the
// tree built below the tree root from the group's hierarchy. 1 when there is nothing to build or all of it was
// built; on a failure the part's NodeInterface hears of it (slot 1) and the answer is 0.
GUEST_FUNCTION(0x49ed2c, node_tree_visit) {
    uint32_t part = ctx.ecx;
    open_frame(ctx, 0x49ee49, tf::kVisitLocals);
    set_eh_state(ctx, tf::kVisitGroupState);
    write32(ctx, part + kChanged, 0);
    write32(ctx, part + kScaleWord, 0);
    for (uint32_t i = 0; i < 12; i += 4) write32(ctx, part + kScale + i, kOne);
    uint32_t group = read32(ctx, ctx.ebp + 8);
    uint32_t hierarchy = read32(ctx, group + kGroupHierarchy);
    uint32_t root = hierarchy != 0 ? read32(ctx, hierarchy + kHierarchyRoot) : 0;
    uint32_t result = 1;
    if (root != 0 && call_thiscall_at(ctx, 0x49fccf, part, here, {read32(ctx, part + kTreeRoot), root}) == 0) {
        call_virtual(ctx, own_interface(ctx, part), kFailedSlot, here);
        result = 0;
    }
    set_eh_state(ctx, tf::kNoState);
    call(ctx, 0x49ee40, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, result);
}
FRAMEWORK_HANDLER(0x49ee49, node_tree_visit_handler, 0x4bc7c8)
GUEST_FUNCTION(0x49ee40, node_tree_visit_unwind_group) {
    ctx.ecx = ctx.ebp + 8;
    call_indirect(ctx, kCountedRefRelease);
}

// int node_tree_walk (SceneTreeInterface* parent, HierarchyNode* h): h's node and its whole subtree built under
// parent, in pre-order; the first failure (an unbound node, nothing or no tree node made, a refused bind, a level
// too deep) ends the walk with 0, leaving what was built before it. Only the node whose bind was refused goes
// back to the container (flag 0).
GUEST_FUNCTION(0x49fccf, node_tree_walk) {
    uint32_t part = ctx.ecx, parent = arg(ctx, 0), h = arg(ctx, 1);
    WalkDepth depth;
    open_frame(ctx, 0x49ffbd, tf::kWalkLocals);
    uint32_t result = walk_level(ctx, part, parent, h, here);
    set_eh_state(ctx, tf::kNoState);
    call(ctx, 0x49ffb4, here);
    close_frame(ctx);
    return_stdcall(ctx, 2, result);
}
FRAMEWORK_HANDLER(0x49ffbd, node_tree_walk_handler, 0x4bc970)
FRAMEWORK_UNWIND_LOCAL(0x49ffb4, node_tree_walk_unwind_source, tf::kWalkSource, kCountedRefRelease)
FRAMEWORK_UNWIND_SAVED(0x49ffab, node_tree_walk_unwind_create_copy, tf::kWalkCreateCopy, 0, kCountedRefRelease)
FRAMEWORK_UNWIND_SAVED(0x49ffa2, node_tree_walk_unwind_bind_copy, tf::kWalkBindCopy, 0, kCountedRefRelease)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x49ff04, node_tree_walk_unwind_base_iterator, tf::kWalkIterator, kIterDestruct)
FRAMEWORK_UNWIND_LOCAL(0x49ff99, node_tree_walk_unwind_iterator, tf::kWalkIterator, kHierarchyIteratorDestruct)

}  // namespace sporewake::animation
