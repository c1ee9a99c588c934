// ModelNodeBase (a LinkedNode with two matrices and a ModelPartList): its constructor with the unwind actions of
// every base it may build, and the deleting destructors of ModelNode and of a stand-alone ModelNodeBase.
#include "cpu/registration.h"
#include "sporewake/parts/parts_module.h"

namespace sporewake::parts {

using namespace recomp;

namespace {

constexpr uint32_t kNodeConstruct = 0x4996be, kNodePartDestructA = 0x490ce0, kNodePartDestructB = 0x493170,
                   kModelNodeInterfaceDDestruct = 0x491e50, kModelNodeBaseDestruct = 0x4931f0;

// The stand-alone layout's vbtables: the part's (+0) and its interfaces' (+0xcc, +0xd4, +0xdc).
constexpr uint32_t kVbtable = 0x4b2d00, kInterfaceAVbtableHere = 0x4b2cf8, kInterfaceBVbtable = 0x4b2ce8,
                   kModelInterfaceVbtable = 0x4b2cd8;
// NodeInterfaceB and ModelNodeInterface: their vtables and their vftables for their own virtual bases.
constexpr uint32_t kInterfaceBVtable = 0x4b2134, kModelInterfaceVtable = 0x4b208c;
constexpr uint32_t kInterfaceBBases[] = {0x4b211c, 0x4b20ec};
constexpr uint32_t kModelInterfaceBases[] = {0x4b2074, 0x4b2044, 0x4b202c};
// LinkedNode's vftables, then ModelNodeBase's, for the virtual bases in order.
constexpr uint32_t kLinkedNodeVftables[] = {0x4b2e34, 0x4b2e04, 0x4b2dec};
constexpr uint32_t kModelNodeBaseVftables[] = {0x4b2dac, 0x4b2d7c, 0x4b2d64, 0x4b2d1c};
constexpr uint32_t kModelPartListVtable = 0x4b2e4c;

// The stand-alone layout.
constexpr uint32_t kMatrixA = 0x2c, kMatrixB = 0x6c, kParts = 0xac, kObject = 0xc0, kInterfaceA = 0xc8,
                   kInterfaceB = 0xd0, kModelInterface = 0xd8;
constexpr uint32_t kVbptrOf = 4;  // an interface's vbptr follows its vtable

// The constructor's frame.
constexpr uint32_t kFlags = 0x10, kBuiltList = 0x14, kBuiltInterfaceA = 0x18, kBuiltInterfaceB = 0x20,
                   kBuiltModelInterface = 0x28, kBuiltLinked = 0x30, kThis = 0x34;
// States: the four virtual bases, the Node, the LinkedNode, the members, the list, the complete part.
constexpr uint32_t kObjectState = 0, kInterfaceAState = 2, kInterfaceBState = 6, kModelInterfaceState = 0x0b,
                   kNodeState = 0x10, kLinkedState = 0x0b, kMembersState = 0x11, kListState = 0x12,
                   kPartState = 0x13;

// ModelNode: its ModelNodeBase, its FrameworkObject. The deleting destructors' frames: this, the conversion.
constexpr uint32_t kModelNodeBase = 0x04, kModelNodeObject = 0x148;
constexpr uint32_t kDestroyThis = 0x14, kDestroyBase = 0x10;
constexpr uint32_t kLinkedFromObject = 0u - 0x98, kPartsFromObject = 0u - 0x14;

void set_flag(CpuContext& ctx, uint32_t bit) {
    write32(ctx, ctx.ebp - kFlags, read32(ctx, ctx.ebp - kFlags) | bit);
}

// An interface built in place: its vtable, then its vftables for its own virtual bases through its vbptr.
template <size_t N>
void build_interface(CpuContext& ctx, uint32_t at, uint32_t vtable, const uint32_t (&bases)[N]) {
    write32(ctx, at, vtable);
    for (size_t k = 0; k < N; ++k)
        write32(ctx, virtual_base(ctx, at + kVbptrOf, static_cast<uint32_t>(k + 1)), bases[k]);
}

// The part's vftables through its vbtable; the displacement words before the first two virtual bases := 0.
template <size_t N>
void install_vftables(CpuContext& ctx, uint32_t self, const uint32_t (&vftables)[N]) {
    for (size_t k = 0; k < N; ++k)
        write32(ctx, virtual_base(ctx, self, static_cast<uint32_t>(k + 1)), vftables[k]);
    write32(ctx, virtual_base(ctx, self, 1) - 4, 0);
    write32(ctx, virtual_base(ctx, self, 2) - 4, 0);
}

}  // namespace

// ModelNodeBase (int most_derived): with most_derived, its stand-alone virtual bases; always the Node, the
// LinkedNode's vftables, both matrices cleared, an empty part list, and ModelNodeBase's vftables.
GUEST_FUNCTION(0x491440, model_node_part_construct) {
    uint32_t self = ctx.ecx, most_derived = arg(ctx, 0);
    open_frame(ctx, 0x491bb1, kThis - 0x0c);
    write32(ctx, ctx.ebp - kThis, self);
    write32(ctx, ctx.ebp - kFlags, 0);
    if (most_derived != 0) {
        write32(ctx, self, kVbtable);
        write32(ctx, self + kInterfaceA + kVbptrOf, kInterfaceAVbtableHere);
        write32(ctx, self + kInterfaceB + kVbptrOf, kInterfaceBVbtable);
        write32(ctx, self + kModelInterface + kVbptrOf, kModelInterfaceVbtable);
        write32(ctx, self + kObject, kFrameworkObjectVtable);
        set_flag(ctx, 1);
        set_eh_state(ctx, kObjectState);

        build_interface(ctx, self + kInterfaceA, kInterfaceAVtable, {kInterfaceAObjectVtable});
        set_eh_state(ctx, kObjectState);
        write32(ctx, ctx.ebp - kBuiltInterfaceA, self + kInterfaceA);
        set_flag(ctx, 2);
        set_eh_state(ctx, kInterfaceAState);

        build_interface(ctx, self + kInterfaceB, kInterfaceBVtable, kInterfaceBBases);
        set_eh_state(ctx, kInterfaceAState);
        write32(ctx, ctx.ebp - kBuiltInterfaceB, self + kInterfaceB);
        set_flag(ctx, 4);
        set_eh_state(ctx, kInterfaceBState);

        build_interface(ctx, self + kModelInterface, kModelInterfaceVtable, kModelInterfaceBases);
        set_eh_state(ctx, kInterfaceBState);
        write32(ctx, ctx.ebp - kBuiltModelInterface, self + kModelInterface);
        set_flag(ctx, 8);
        set_eh_state(ctx, kModelInterfaceState);
    }
    call_thiscall_at(ctx, kNodeConstruct, self, here, {0});
    set_eh_state(ctx, kNodeState);
    install_vftables(ctx, self, kLinkedNodeVftables);
    set_eh_state_byte(ctx, kLinkedState);
    write32(ctx, ctx.ebp - kBuiltLinked, self);

    set_eh_state_byte(ctx, kMembersState);
    call_thiscall_at(ctx, kMat4Init, self + kMatrixA, here, {0});
    call_thiscall_at(ctx, kMat4Init, self + kMatrixB, here, {0});
    slot_call(ctx, kListConstruct, self + kParts, here);
    set_eh_state_byte(ctx, kListState);
    write32(ctx, self + kParts, kModelPartListVtable);
    set_eh_state_byte(ctx, kMembersState);
    write32(ctx, ctx.ebp - kBuiltList, self + kParts);

    set_eh_state_byte(ctx, kPartState);
    install_vftables(ctx, self, kModelNodeBaseVftables);
    set_eh_state(ctx, kNoState);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}
// The most-derived blocks of the inlined interface and LinkedNode constructors; their bits are never set.
PARTS_UNWIND_IF_BUILT(0x491531, model_node_part_construct_unwind_10, kFlags, 0x10, kThis, 0xd0, kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x491606, model_node_part_construct_unwind_80, kFlags, 0x80, kThis, 0xe4, kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x491687, model_node_part_construct_unwind_40, kFlags, 0x40, kThis, 0xdc, kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x4916a0, model_node_part_construct_unwind_20, kFlags, 0x20, kThis, 0xd8, kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x491785, model_node_part_construct_unwind_800, kFlags, 0x800, kThis, 0xec,
                      kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x491841, model_node_part_construct_unwind_400, kFlags, 0x400, kThis, 0xec,
                      kInterfaceBTeardown)
PARTS_UNWIND_IF_BUILT(0x49185a, model_node_part_construct_unwind_200, kFlags, 0x200, kThis, 0xe4,
                      kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x491873, model_node_part_construct_unwind_100, kFlags, 0x100, kThis, 0xe0,
                      kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x49193a, model_node_part_construct_unwind_8000, kFlags, 0x8000, kThis, 0x38,
                      kFrameworkObjectBody)
FRAMEWORK_UNWIND_SAVED(0x4919fa, model_node_part_construct_unwind_node, kThis, 0, kNodePartDestructA)
PARTS_UNWIND_IF_BUILT(0x491a03, model_node_part_construct_unwind_4000, kFlags, 0x4000, kThis, 0x38,
                      kInterfaceBTeardown)
PARTS_UNWIND_IF_BUILT(0x491a19, model_node_part_construct_unwind_2000, kFlags, 0x2000, kThis, 0x30,
                      kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x491a2f, model_node_part_construct_unwind_1000, kFlags, 0x1000, kThis, 0x28,
                      kFrameworkObjectBody)
// The part's own steps.
FRAMEWORK_UNWIND_SAVED_SLOT(0x491a9f, model_node_part_construct_unwind_list_base, kThis, kParts, kListDestruct)
FRAMEWORK_UNWIND_SAVED(0x491b35, model_node_part_construct_unwind_list, kThis, kParts, kModelPartListDestruct)
FRAMEWORK_UNWIND_SAVED(0x491b44, model_node_part_construct_unwind_linked, kThis, 0, kNodePartDestructB)
PARTS_UNWIND_IF_BUILT(0x491b4d, model_node_part_construct_unwind_model_interface, kFlags, 0x8, kThis,
                      kModelInterface, kTransformInterfaceTeardown)
PARTS_UNWIND_IF_BUILT(0x491b66, model_node_part_construct_unwind_interface_b, kFlags, 0x4, kThis, kInterfaceB,
                      kInterfaceBTeardown)
PARTS_UNWIND_IF_BUILT(0x491b7f, model_node_part_construct_unwind_interface_a, kFlags, 0x2, kThis, kInterfaceA,
                      kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x491b98, model_node_part_construct_unwind_framework_object, kFlags, 0x1, kThis, kObject,
                      kFrameworkObjectBody)
FRAMEWORK_HANDLER(0x491bb1, model_node_part_construct_handler, 0x4bab20)

// --- Deleting destructors ------------------------------------------------------------------------------------------

// (flags), this = the ModelNode's start (its ModelNodeInterfaceD): the interface base (state 0), the
// ModelNodeBase (-1), the FrameworkObject's vtable, the object freed with bit 0; answers this.
GUEST_FUNCTION(0x491170, model_node_destroy) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    open_teardown(ctx, 0x491236, kDestroyThis, 2);
    step_down(ctx, 0, 0x4911c0, here);
    step_down(ctx, kNoState, 0x4911c9, here);
    write32(ctx, self + kModelNodeObject, kFrameworkObjectVtable);
    if (flags & 1) game_delete(ctx, self, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}
FRAMEWORK_UNWIND_SAVED(0x4911c0, model_node_destroy_unwind_interface_d, kDestroyThis, 0,
                       kModelNodeInterfaceDDestruct)
PARTS_UNWIND_CONVERTED(0x4911c9, model_node_destroy_unwind_base, kDestroyThis, 0, kModelNodeBase, kDestroyBase,
                       kObject, kModelNodeBaseDestruct)
FRAMEWORK_HANDLER(0x491236, model_node_destroy_handler, 0x4baab8)

// The FrameworkObject's destroy entry of a stand-alone ModelNodeBase: this moved by the displacement word.
GUEST_FUNCTION(0x4955e0, model_node_base_destroy) {
    ctx.ecx -= read32(ctx, ctx.ecx - 4);
    call_indirect(ctx, 0x4955f0);
}

// (flags), this at the FrameworkObject (+0xc0): the list (state 0), the LinkedNode (-1), the vtable, the
// object freed with bit 0; answers the object.
GUEST_FUNCTION(0x4955f0, model_node_base_destroy_body) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    uint32_t object = self - kObject;
    open_teardown(ctx, 0x4956a0, kKeptThis, 2);
    step_down(ctx, 0, 0x495640, here);
    step_down(ctx, kNoState, 0x49564c, here);
    write32(ctx, self, kFrameworkObjectVtable);
    if (flags & 1) game_delete(ctx, object, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, object);
}
FRAMEWORK_UNWIND_SAVED(0x495640, model_node_base_destroy_unwind_parts, kKeptThis, kPartsFromObject,
                       kModelPartListDestruct)
FRAMEWORK_UNWIND_SAVED(0x49564c, model_node_base_destroy_unwind_linked, kKeptThis, kLinkedFromObject,
                       kNodePartDestructE)
FRAMEWORK_HANDLER(0x4956a0, model_node_base_destroy_handler, 0x4bb548)

}  // namespace sporewake::parts
