// NodeKind5Part, the one part of the kind-5 node class: a TransformNode behind the NodeKind5PartBase first base.
// Its constructor with the unwind actions of every base it may build, its whole teardown, and the actions of a
// constructor of the same family that lie between them.
#include "cpu/registration.h"
#include "sporewake/parts/parts_module.h"

namespace sporewake::parts {

using namespace recomp;

namespace {

constexpr uint32_t kTransformNodeConstruct = 0x49dd0f, kNodePartDestructC = 0x493480,
                   kNodePartDestructD = 0x493440, kNodePartDestructF = 0x493d30;

// The stand-alone layout's vbtables: the part's (+4), the TransformNode's (+8) and the interfaces' (+0x80,
// +0x88, +0x94).
constexpr uint32_t kPartVbtable = 0x4b2f78, kTransformVbtable = 0x4b2f60, kInterfaceAVbtableHere = 0x4b2f58,
                   kInterfaceBVbtable = 0x4b2f48, kTransformInterfaceVbtable = 0x4b2f38;
constexpr uint32_t kInterfaceBVtable = 0x4b2134, kTransformInterfaceVtable = 0x4b22f4;
constexpr uint32_t kInterfaceBBases[] = {0x4b211c, 0x4b20ec};
constexpr uint32_t kTransformInterfaceBases[] = {0x4b22dc, 0x4b22ac, 0x4b2294};
constexpr uint32_t kPartBaseVtable = 0x4b2f2c, kPartVtable = 0x4b3014;
constexpr uint32_t kPartBaseVftables[] = {0x4b2f14, 0x4b2ee4, 0x4b2ecc, 0x4b2eac};
constexpr uint32_t kPartVftables[] = {0x4b2ffc, 0x4b2fcc, 0x4b2fb4, 0x4b2f94};

// The part: its vbptr and TransformNode (FrameworkObject position +0x6c in it); the stand-alone virtual bases.
constexpr uint32_t kVbptr = 0x04, kTransform = 0x08, kTransformObject = 0x6c, kObject = 0x74, kInterfaceA = 0x7c,
                   kInterfaceB = 0x84, kTransformInterface = 0x90;

// The constructor's frame and states.
constexpr uint32_t kMask = 0x10, kThis = 0x30;
constexpr uint32_t kObjectState = 0, kInterfaceAState = 2, kInterfaceBState = 6, kTransformInterfaceState = 13,
                   kPartBaseState = 18, kTransformState = 19;
// The teardown's frame: this, the TransformNode found by the conversion.
constexpr uint32_t kTeardownThis = 0x14, kTeardownTransform = 0x10;
// The frame of the other constructor whose actions lie here.
constexpr uint32_t kOtherThis = 0x20;

void set_mask(CpuContext& ctx, uint32_t bit) { write32(ctx, ctx.ebp - kMask, read32(ctx, ctx.ebp - kMask) | bit); }

template <size_t N>
void through_vbptr(CpuContext& ctx, uint32_t vbptr, const uint32_t (&vftables)[N]) {
    for (size_t k = 0; k < N; ++k)
        write32(ctx, virtual_base(ctx, vbptr, static_cast<uint32_t>(k + 1)), vftables[k]);
}

}  // namespace

// NodeKind5Part (int most_derived): with most_derived, its stand-alone virtual bases; always NodeKind5PartBase,
// the TransformNode, and the part's own vtables with the displacement words of the FrameworkObject,
// NodeInterfaceA and NodeTransformInterface cleared.
GUEST_FUNCTION(0x492250, node_kind5_part_construct) {
    uint32_t self = ctx.ecx, most_derived = arg(ctx, 0);
    open_frame(ctx, 0x492a1a, kThis - 0x0c);
    write32(ctx, ctx.ebp - kThis, self);
    write32(ctx, ctx.ebp - kMask, 0);
    if (most_derived != 0) {
        write32(ctx, self + kVbptr, kPartVbtable);
        write32(ctx, self + kTransform, kTransformVbtable);
        write32(ctx, self + kInterfaceA + 4, kInterfaceAVbtableHere);
        write32(ctx, self + kInterfaceB + 4, kInterfaceBVbtable);
        write32(ctx, self + kTransformInterface + 4, kTransformInterfaceVbtable);
        write32(ctx, self + kObject, kFrameworkObjectVtable);
        set_mask(ctx, 1);
        set_eh_state(ctx, kObjectState);
        write32(ctx, self + kInterfaceA, kInterfaceAVtable);
        write32(ctx, virtual_base(ctx, self + kInterfaceA + 4, 1), kInterfaceAObjectVtable);
        set_mask(ctx, 2);
        set_eh_state(ctx, kInterfaceAState);
        write32(ctx, self + kInterfaceB, kInterfaceBVtable);
        through_vbptr(ctx, self + kInterfaceB + 4, kInterfaceBBases);
        set_mask(ctx, 4);
        set_eh_state(ctx, kInterfaceBState);
        write32(ctx, self + kTransformInterface, kTransformInterfaceVtable);
        through_vbptr(ctx, self + kTransformInterface + 4, kTransformInterfaceBases);
        set_mask(ctx, 8);
        set_eh_state(ctx, kTransformInterfaceState);
    }
    write32(ctx, self, kPartBaseVtable);
    through_vbptr(ctx, self + kVbptr, kPartBaseVftables);
    set_eh_state(ctx, kTransformInterfaceState);
    set_eh_state(ctx, kPartBaseState);
    call_thiscall_at(ctx, kTransformNodeConstruct, self + kTransform, here, {0});
    set_eh_state_byte(ctx, kTransformState);
    write32(ctx, self, kPartVtable);
    through_vbptr(ctx, self + kVbptr, kPartVftables);
    for (uint32_t k : {1u, 2u, 4u}) write32(ctx, virtual_base(ctx, self + kVbptr, k) - 4, 0);
    set_eh_state(ctx, kNoState);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}
FRAMEWORK_UNWIND_SAVED(0x4929a7, node_kind5_part_construct_unwind_transform, kThis, kTransform, kNodePartDestructC)
FRAMEWORK_UNWIND_SAVED(0x4929b3, node_kind5_part_construct_unwind_part_base, kThis, 0, kNodePartDestructD)
PARTS_UNWIND_IF_BUILT(0x4929bc, node_kind5_part_construct_unwind_transform_interface, kMask, 0x8, kThis,
                      kTransformInterface, kTransformInterfaceTeardown)
PARTS_UNWIND_IF_BUILT(0x4929d5, node_kind5_part_construct_unwind_interface_b, kMask, 0x4, kThis, kInterfaceB,
                      kInterfaceBTeardown)
PARTS_UNWIND_IF_BUILT(0x4929ee, node_kind5_part_construct_unwind_interface_a, kMask, 0x2, kThis, kInterfaceA,
                      kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x492a04, node_kind5_part_construct_unwind_framework_object, kMask, 0x1, kThis, kObject,
                      kFrameworkObjectBody)
// The most-derived blocks of the inlined constructors; the constructor never sets their bits.
PARTS_UNWIND_IF_BUILT(0x492344, node_kind5_part_construct_unwind_10, kMask, 0x10, kThis, 0x84, kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x492419, node_kind5_part_construct_unwind_80, kMask, 0x80, kThis, 0x98, kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x49249a, node_kind5_part_construct_unwind_40, kMask, 0x40, kThis, 0x90, kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x4924b3, node_kind5_part_construct_unwind_20, kMask, 0x20, kThis, 0x8c, kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x492598, node_kind5_part_construct_unwind_800, kMask, 0x800, kThis, 0xa4,
                      kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x492679, node_kind5_part_construct_unwind_2000, kMask, 0x2000, kThis, 0xb0,
                      kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x492692, node_kind5_part_construct_unwind_1000, kMask, 0x1000, kThis, 0xac,
                      kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x492730, node_kind5_part_construct_unwind_400, kMask, 0x400, kThis, 0xa4,
                      kInterfaceBTeardown)
PARTS_UNWIND_IF_BUILT(0x492749, node_kind5_part_construct_unwind_200, kMask, 0x200, kThis, 0x9c,
                      kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x492762, node_kind5_part_construct_unwind_100, kMask, 0x100, kThis, 0x98,
                      kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x492891, node_kind5_part_construct_unwind_20000, kMask, 0x20000, kThis, 0x1c,
                      kTransformInterfaceTeardown)
PARTS_UNWIND_IF_BUILT(0x4928a7, node_kind5_part_construct_unwind_10000, kMask, 0x10000, kThis, 0x14,
                      kInterfaceBTeardown)
PARTS_UNWIND_IF_BUILT(0x4928bd, node_kind5_part_construct_unwind_8000, kMask, 0x8000, kThis, 0x0c,
                      kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x4928d3, node_kind5_part_construct_unwind_4000, kMask, 0x4000, kThis, 0x08,
                      kFrameworkObjectBody)
FRAMEWORK_HANDLER(0x492a1a, node_kind5_part_construct_handler, 0x4bad90)

// Actions of another constructor of the family (this at [ebp-0x20]); no routine here enters their states.
PARTS_UNWIND_IF_BUILT(0x492b0b, first_base_unwind_8, kMask, 0x8, kOtherThis, 0x14, kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x492bc0, first_base_unwind_40, kMask, 0x40, kOtherThis, 0x28, kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x492c2d, first_base_unwind_20, kMask, 0x20, kOtherThis, 0x20, kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x492c43, first_base_unwind_10, kMask, 0x10, kOtherThis, 0x1c, kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x492cbd, first_base_unwind_4, kMask, 0x4, kOtherThis, 0x14, kInterfaceBTeardown)
PARTS_UNWIND_IF_BUILT(0x492cd3, first_base_unwind_2, kMask, 0x2, kOtherThis, 0x0c, kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x492ce9, first_base_unwind_1, kMask, 0x1, kOtherThis, 0x08, kFrameworkObjectBody)

// A whole NodeKind5Part from its start: the TransformNode's members (state 0), the empty first base (-1), then
// its FrameworkObject's vtable at +0x74.
GUEST_FUNCTION(0x492d20, node_kind5_part_teardown) {
    uint32_t self = ctx.ecx;
    open_teardown(ctx, 0x492dc5, kTeardownThis, 2);
    step_down(ctx, 0, 0x492d70, here);
    step_down(ctx, kNoState, 0x492d9b, here);
    write32(ctx, self + kObject, kFrameworkObjectVtable);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
PARTS_UNWIND_CONVERTED(0x492d70, node_kind5_part_teardown_unwind_transform, kTeardownThis, 0, kTransform,
                       kTeardownTransform, kTransformObject, kNodePartDestructF)
FRAMEWORK_UNWIND_SAVED(0x492d9b, node_kind5_part_teardown_unwind_first_base, kTeardownThis, kTransform,
                       kNodePartEmpty)
FRAMEWORK_HANDLER(0x492dc5, node_kind5_part_teardown_handler, 0x4baea8)

}  // namespace sporewake::parts
