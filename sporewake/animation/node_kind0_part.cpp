// NodeKind0Part, the base of the kind-0 node: its TreeOwner, its TransformNode (the placement of its model tree)
// and its ScaleInterface; the constructor with the interfaces of a complete part when asked, the scale cleared,
// the attached list empty and no tree root, and its unwind entries.
#include <cstdint>

#include "cpu/registration.h"
#include "sporewake/parts/parts_module.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

using parts::kNoState;

// Builds a NodeKind0Part in place in guest memory, from its shared virtual bases through
// TreeOwner, TransformNode, scale and attached list to the part's own vtables. The one argument
// decides whether the virtual bases are built here or are taken as already standing. An exception
// state is set as each piece comes to exist, and the unwind entries at the end read `this` and the
// built flags from the frame to undo what was done. The base addresses come from the vbtables, so
// the same code serves a part alone and a part inside a larger node.
constexpr uint32_t kTransformNodeConstruct = 0x49dd0f, kTreeOwnerDestruct = 0x493440,
                   kTransformNodeDestruct = 0x493480, kScaleBaseInit = 0x48a280, kScaleDestruct = 0x493da0;

// The layout: TreeOwner +0, vbptr +4, ScaleInterface +8, TransformNode +0xc, the scale, the attached list, the
// tree root; a complete part's interfaces.
constexpr uint32_t kVbptr = 0x04, kScaleInterface = 0x08, kTransform = 0x0c, kScale = 0x7c, kAttached = 0x88,
                   kTreeRoot = 0x98;
// These places hold only for a complete part. The constructor uses them directly under its
// complete argument, and the unwind entries under flag bits that are set only there; elsewhere the
// bases are found through the vbptr.
constexpr uint32_t kObject = 0xa0, kInterface = 0xa8, kChannel = 0xb0, kTransformInterface = 0xbc;
// Where a displacement word's base lies in a complete part, for the word's value (entry n - offset).
constexpr uint32_t kObjectDisplacement = 0x9c, kInterfaceDisplacement = 0xa4, kTransformDisplacement = 0xb8;

constexpr uint32_t kVbtable = 0x4b36e8, kTransformVbtable = 0x4b36d0, kInterfaceVbtable = 0x4b36c8,
                   kChannelVbtable = 0x4b36b8, kTransformInterfaceVbtable = 0x4b36a8;
constexpr uint32_t kObjectVtable = 0x4b1d54, kInterfaceVtable = 0x4b1d24, kNodeRootVtable = 0x4b1d0c,
                   kChannelVtable = 0x4b2134, kTransformInterfaceVtable = 0x4b22f4;
constexpr uint32_t kChannelBases[] = {0x4b211c, 0x4b20ec};
constexpr uint32_t kTransformInterfaceBases[] = {0x4b22dc, 0x4b22ac, 0x4b2294};
// Array element k belongs to virtual base k + 1, so the order here must match the vbtable's.
constexpr uint32_t kTreeOwnerVtable = 0x4b3684, kTreeOwnerBases[] = {0x4b366c, 0x4b363c, 0x4b3624, 0x4b3604};
constexpr uint32_t kScaleBaseVtable = 0x4b1edc, kScaleVtable = 0x4b37cc, kAttachedListVtable = 0x4b2e5c;
constexpr uint32_t kPartVtable = 0x4b37a4, kPartScaleVtable = 0x4b3784,
                   kPartBases[] = {0x4b376c, 0x4b373c, 0x4b3724, 0x4b3704};

// The constructor's frame: the construction flags at [ebp-0x10], this at [ebp-0x34].
constexpr uint32_t kFlags = 0x10, kThis = 0x34;
// States are set in rising order. Separate ones for base and derived stages of the scale and the
// list let an unwind run the teardown that fits the stage reached.
constexpr uint32_t kObjectState = 0, kInterfaceState = 2, kChannelState = 6, kTransformInterfaceState = 11,
                   kTreeOwnerState = 16, kTransformState = 17, kScaleBaseState = 18, kScaleState = 19,
                   kToolListState = 20, kListState = 21;

// Adds the bit and keeps the earlier ones: after all four virtual bases the word is 1 | 2 | 4 | 8
// = 0xf.
void set_flag(CpuContext& ctx, uint32_t bit) { write32(ctx, ctx.ebp - kFlags, read32(ctx, ctx.ebp - kFlags) | bit); }

// The vbptr must already be written, since each base address is looked up through it. Entry 0 is
// not a base, hence k + 1.
template <size_t N>
void through_vbptr(CpuContext& ctx, uint32_t vbptr, const uint32_t (&vtables)[N]) {
    for (size_t k = 0; k < N; ++k)
        write32(ctx, virtual_base(ctx, vbptr, static_cast<uint32_t>(k + 1)), vtables[k]);
}
// The entry counts from the vbptr, not from the part: the object at +0xa0 of a complete part has
// entry 0xa0 - 0x04 = 0x9c.
uint32_t entry(const CpuContext& ctx, uint32_t self, uint32_t k) {
    return read32(ctx, read32(ctx, self + kVbptr) + 4 * k);
}

}  // namespace

// NodeKind0Part (int construct_virtual_bases): this.
GUEST_FUNCTION(0x49e50b, node_kind0_part_construct) {
    uint32_t self = ctx.ecx, complete = arg(ctx, 0);
    // The locals take 0x34 - 0x0c = 0x28 bytes; with the 0x0c bytes of the exception record, the
    // saved `this` is the lowest word of the frame.
    open_frame(ctx, 0x49ed11, kThis - 0x0c);
    write32(ctx, ctx.ebp - kThis, self);
    // Cleared before any state is set, so that with complete 0 the unwind entries leave the
    // virtual bases to whoever built them.
    write32(ctx, ctx.ebp - kFlags, 0);
    if (complete != 0) {
        // All five vbptrs go in first because the vtable writes below find their bases through
        // them. With complete 0 the caller must have written them already.
        write32(ctx, self + kVbptr, kVbtable);
        write32(ctx, self + kTransform, kTransformVbtable);
        write32(ctx, self + kInterface + 4, kInterfaceVbtable);
        write32(ctx, self + kChannel + 4, kChannelVbtable);
        write32(ctx, self + kTransformInterface + 4, kTransformInterfaceVbtable);
        write32(ctx, self + kObject, kObjectVtable);
        // The bit comes before the state, as the unwind entry for that state tests the bit.
        set_flag(ctx, 1);
        set_eh_state(ctx, kObjectState);
        write32(ctx, self + kInterface, kInterfaceVtable);
        // Rewrites the vtable word of the object base just built, which the interface shares
        // rather than owning a second one.
        write32(ctx, virtual_base(ctx, self + kInterface + 4, 1), kNodeRootVtable);
        set_flag(ctx, 2);
        set_eh_state(ctx, kInterfaceState);
        write32(ctx, self + kChannel, kChannelVtable);
        through_vbptr(ctx, self + kChannel + 4, kChannelBases);
        set_flag(ctx, 4);
        set_eh_state(ctx, kChannelState);
        write32(ctx, self + kTransformInterface, kTransformInterfaceVtable);
        through_vbptr(ctx, self + kTransformInterface + 4, kTransformInterfaceBases);
        set_flag(ctx, 8);
        set_eh_state(ctx, kTransformInterfaceState);
    }
    write32(ctx, self, kTreeOwnerVtable);
    through_vbptr(ctx, self + kVbptr, kTreeOwnerBases);
    set_eh_state(ctx, kTreeOwnerState);
    // The 0 tells the TransformNode not to build virtual bases, as it shares the part's.
    call_thiscall_at(ctx, kTransformNodeConstruct, self + kTransform, here, {0});
    set_eh_state(ctx, kTransformState);
    write32(ctx, self + kScaleInterface, kScaleBaseVtable);
    set_eh_state(ctx, kScaleBaseState);
    write32(ctx, self + kScaleInterface, kScaleVtable);
    set_eh_state(ctx, kScaleState);
    // The factors stay 0 until node_tree_visit makes them 1.
    for (uint32_t i = 0; i < 12; i += 4) write_f32(ctx, self + kScale + i, 0.0f);
    slot_call(ctx, kListConstruct, self + kAttached, here);
    set_eh_state(ctx, kToolListState);
    // The list's base constructor has set its own vtable, so this one must follow it.
    write32(ctx, self + kAttached, kAttachedListVtable);
    set_eh_state(ctx, kListState);
    // The part's own vtables replace those of its bases only once every base and member stands.
    write32(ctx, self, kPartVtable);
    write32(ctx, self + kScaleInterface, kPartScaleVtable);
    through_vbptr(ctx, self + kVbptr, kPartBases);
    // Each word tells how far a base lies from its place in a complete part, and the part's
    // entries subtract it from `this`. Complete: 0x9c - 0x9c = 0. In a NodeKind0, with bases 4
    // bytes further on: 0xa0 - 0x9c = 4.
    write32(ctx, virtual_base(ctx, self + kVbptr, 1) - 4, entry(ctx, self, 1) - kObjectDisplacement);
    write32(ctx, virtual_base(ctx, self + kVbptr, 2) - 4, entry(ctx, self, 2) - kInterfaceDisplacement);
    // Base 3 gets no word: in a complete part the four bytes before the channel, at +0xac, are the
    // interface's vbptr.
    write32(ctx, virtual_base(ctx, self + kVbptr, 4) - 4, entry(ctx, self, 4) - kTransformDisplacement);
    // Zero is what set_matrix, update and find_node test for to leave the tree alone.
    write32(ctx, self + kTreeRoot, 0);
    set_eh_state(ctx, kNoState);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}
FRAMEWORK_HANDLER(0x49ed11, node_kind0_part_construct_handler, 0x4bc6f8)
PARTS_UNWIND_IF_BUILT(0x49ecf8, node_kind0_part_construct_unwind_object, kFlags, 0x1, kThis, kObject,
                      parts::kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x49ecdf, node_kind0_part_construct_unwind_interface, kFlags, 0x2, kThis, kInterface,
                      parts::kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x49ecc6, node_kind0_part_construct_unwind_channel, kFlags, 0x4, kThis, kChannel,
                      parts::kInterfaceBTeardown)
PARTS_UNWIND_IF_BUILT(0x49ecad, node_kind0_part_construct_unwind_transform_interface, kFlags, 0x8, kThis,
                      kTransformInterface, parts::kTransformInterfaceTeardown)
FRAMEWORK_UNWIND_SAVED(0x49eca4, node_kind0_part_construct_unwind_tree_owner, kThis, 0, kTreeOwnerDestruct)
FRAMEWORK_UNWIND_SAVED(0x49ec98, node_kind0_part_construct_unwind_transform, kThis, kTransform,
                       kTransformNodeDestruct)
FRAMEWORK_UNWIND_SAVED(0x49eb1c, node_kind0_part_construct_unwind_scale_base, kThis, kScaleInterface,
                       kScaleBaseInit)
FRAMEWORK_UNWIND_SAVED(0x49ec8c, node_kind0_part_construct_unwind_scale, kThis, kScaleInterface, kScaleDestruct)
FRAMEWORK_UNWIND_SAVED_SLOT(0x49eb8e, node_kind0_part_construct_unwind_tool_list, kThis, kAttached, kListDestruct)
FRAMEWORK_UNWIND_SAVED(0x49ec7d, node_kind0_part_construct_unwind_list, kThis, kAttached,
                       parts::kNodeKind0ListDestruct)
// The blocks of the inlined most-derived constructors; this constructor never sets their bits.
PARTS_UNWIND_IF_BUILT(0x49e607, node_kind0_part_construct_unwind_10, kFlags, 0x10, kThis, 0xb0,
                      parts::kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x49e776, node_kind0_part_construct_unwind_20, kFlags, 0x20, kThis, 0xb8,
                      parts::kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x49e75d, node_kind0_part_construct_unwind_40, kFlags, 0x40, kThis, 0xbc,
                      parts::kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x49e6dc, node_kind0_part_construct_unwind_80, kFlags, 0x80, kThis, 0xc4,
                      parts::kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x49e949, node_kind0_part_construct_unwind_100, kFlags, 0x100, kThis, 0xc4,
                      parts::kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x49e930, node_kind0_part_construct_unwind_200, kFlags, 0x200, kThis, 0xc8,
                      parts::kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x49e917, node_kind0_part_construct_unwind_400, kFlags, 0x400, kThis, 0xd0,
                      parts::kInterfaceBTeardown)
PARTS_UNWIND_IF_BUILT(0x49e85b, node_kind0_part_construct_unwind_800, kFlags, 0x800, kThis, 0xd0,
                      parts::kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x49eaba, node_kind0_part_construct_unwind_1000, kFlags, 0x1000, kThis, 0x08,
                      parts::kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x49eaa4, node_kind0_part_construct_unwind_2000, kFlags, 0x2000, kThis, 0x0c,
                      parts::kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x49ea8e, node_kind0_part_construct_unwind_4000, kFlags, 0x4000, kThis, 0x14,
                      parts::kInterfaceBTeardown)
PARTS_UNWIND_IF_BUILT(0x49ea78, node_kind0_part_construct_unwind_8000, kFlags, 0x8000, kThis, 0x1c,
                      parts::kTransformInterfaceTeardown)

}  // namespace sporewake::animation
