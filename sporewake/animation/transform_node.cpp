// TransformNode, the node part with a 4x4 matrix of its own: its constructor (the interfaces of a complete
// TransformNode when asked, the Node part, the ChannelNode step, the matrix cleared then made the identity), the
// get and set of the matrix through NodeTransformInterface with the entries that reach them, the same set for a
// model node's part, and the constructor's unwind entries.
#include <cstdint>

#include "cpu/registration.h"
#include "sporewake/parts/parts_module.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

using parts::kNoState;

constexpr uint32_t kNodeConstruct = 0x4996be, kMat4Init = 0x48272e, kMat4Identity = 0x482784;
constexpr uint32_t kNodePartDestructPiece = 0x490ce0, kChannelNodeDestruct = 0x493170;

// The part's layout: the vbptr at +0, the flag word read by nothing here at +0x24, the matrix at +0x28; a
// complete TransformNode's interfaces.
constexpr uint32_t kFlag = 0x24, kMatrix = 0x28, kObject = 0x6c, kInterface = 0x74, kChannel = 0x7c,
                   kTransformInterface = 0x88;
// The matrix seen from NodeTransformInterface (this - 0x60) and from a model node's SceneTreeInterface.
constexpr uint32_t kMatrixFromInterface = 0x60, kModelMatrixFromInterface = 0x6c;

constexpr uint32_t kVbtable = 0x4b3528, kInterfaceVbtable = 0x4b3520, kChannelVbtable = 0x4b3510,
                   kTransformInterfaceVbtable = 0x4b3500;
constexpr uint32_t kObjectVtable = 0x4b1d54, kInterfaceVtable = 0x4b1d24, kNodeRootVtable = 0x4b1d0c,
                   kChannelVtable = 0x4b2134, kTransformInterfaceVtable = 0x4b22f4;
constexpr uint32_t kChannelBases[] = {0x4b211c, 0x4b20ec};
constexpr uint32_t kTransformInterfaceBases[] = {0x4b22dc, 0x4b22ac, 0x4b2294};
constexpr uint32_t kChannelNodeVtables[] = {0x4b2e34, 0x4b2e04, 0x4b2dec};
constexpr uint32_t kTransformNodeVtables[] = {0x4b35ac, 0x4b357c, 0x4b3564, 0x4b3544};

// The constructor's frame: the construction flags at [ebp-0x10], this at [ebp-0x30].
constexpr uint32_t kFlags = 0x10, kThis = 0x30;
constexpr uint32_t kObjectState = 0, kInterfaceState = 2, kChannelState = 6, kTransformInterfaceState = 13,
                   kNodeState = 17, kChannelNodeState = 18;

void set_flag(CpuContext& ctx, uint32_t bit) { write32(ctx, ctx.ebp - kFlags, read32(ctx, ctx.ebp - kFlags) | bit); }

template <size_t N>
void through_vbptr(CpuContext& ctx, uint32_t vbptr, const uint32_t (&vtables)[N]) {
    for (size_t k = 0; k < N; ++k)
        write32(ctx, virtual_base(ctx, vbptr, static_cast<uint32_t>(k + 1)), vtables[k]);
}

void copy_matrix(CpuContext& ctx, uint32_t to, uint32_t from) {
    for (uint32_t i = 0; i < 64; i += 4) write32(ctx, to + i, read32(ctx, from + i));
}

}  // namespace

// TransformNode (int construct_virtual_bases): this.
GUEST_FUNCTION(0x49dd0f, transform_node_construct) {
    uint32_t self = ctx.ecx, complete = arg(ctx, 0);
    open_frame(ctx, 0x49e49d, kThis - 0x0c);
    write32(ctx, ctx.ebp - kThis, self);
    write32(ctx, ctx.ebp - kFlags, 0);
    if (complete != 0) {
        write32(ctx, self, kVbtable);
        write32(ctx, self + kInterface + 4, kInterfaceVbtable);
        write32(ctx, self + kChannel + 4, kChannelVbtable);
        write32(ctx, self + kTransformInterface + 4, kTransformInterfaceVbtable);
        write32(ctx, self + kObject, kObjectVtable);
        set_flag(ctx, 1);
        set_eh_state(ctx, kObjectState);
        write32(ctx, self + kInterface, kInterfaceVtable);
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
    call_thiscall_at(ctx, kNodeConstruct, self, here, {0});
    set_eh_state(ctx, kNodeState);
    through_vbptr(ctx, self, kChannelNodeVtables);
    for (uint32_t k : {1u, 2u}) write32(ctx, virtual_base(ctx, self, k) - 4, 0);
    set_eh_state(ctx, kTransformInterfaceState);
    set_eh_state(ctx, kChannelNodeState);
    call_thiscall_at(ctx, kMat4Init, self + kMatrix, here, {0});
    through_vbptr(ctx, self, kTransformNodeVtables);
    write32(ctx, virtual_base(ctx, self, 1) - 4, read32(ctx, read32(ctx, self) + 4) - kObject);
    write32(ctx, virtual_base(ctx, self, 2) - 4, read32(ctx, read32(ctx, self) + 8) - kInterface);
    write32(ctx, virtual_base(ctx, self, 4) - 4, read32(ctx, read32(ctx, self) + 16) - kTransformInterface);
    write32(ctx, self + kFlag, 1);
    call_thiscall_at(ctx, kMat4Identity, self + kMatrix, here);
    set_eh_state(ctx, kNoState);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}
FRAMEWORK_HANDLER(0x49e49d, transform_node_construct_handler, 0x4bc640)
FRAMEWORK_UNWIND_SAVED(0x49e319, transform_node_construct_unwind_node, kThis, 0, kNodePartDestructPiece)
FRAMEWORK_UNWIND_SAVED(0x49e439, transform_node_construct_unwind_channel_node, kThis, 0, kChannelNodeDestruct)
PARTS_UNWIND_IF_BUILT(0x49e487, transform_node_construct_unwind_object, kFlags, 0x1, kThis, kObject,
                      parts::kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x49e471, transform_node_construct_unwind_interface, kFlags, 0x2, kThis, kInterface,
                      parts::kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x49e45b, transform_node_construct_unwind_channel, kFlags, 0x4, kThis, kChannel,
                      parts::kInterfaceBTeardown)
PARTS_UNWIND_IF_BUILT(0x49e442, transform_node_construct_unwind_transform_interface, kFlags, 0x8, kThis,
                      kTransformInterface, parts::kTransformInterfaceTeardown)
// The blocks of the inlined most-derived constructors; this constructor never sets their bits.
PARTS_UNWIND_IF_BUILT(0x49dde9, transform_node_construct_unwind_10, kFlags, 0x10, kThis, 0x7c,
                      parts::kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x49df50, transform_node_construct_unwind_20, kFlags, 0x20, kThis, 0x84,
                      parts::kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x49df37, transform_node_construct_unwind_40, kFlags, 0x40, kThis, 0x88,
                      parts::kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x49debb, transform_node_construct_unwind_80, kFlags, 0x80, kThis, 0x90,
                      parts::kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x49e1ff, transform_node_construct_unwind_100, kFlags, 0x100, kThis, 0x90,
                      parts::kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x49e1e6, transform_node_construct_unwind_200, kFlags, 0x200, kThis, 0x94,
                      parts::kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x49e1cd, transform_node_construct_unwind_400, kFlags, 0x400, kThis, 0x9c,
                      parts::kInterfaceBTeardown)
PARTS_UNWIND_IF_BUILT(0x49e035, transform_node_construct_unwind_800, kFlags, 0x800, kThis, 0x9c,
                      parts::kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x49e12f, transform_node_construct_unwind_1000, kFlags, 0x1000, kThis, 0xa4,
                      parts::kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x49e116, transform_node_construct_unwind_2000, kFlags, 0x2000, kThis, 0xa8,
                      parts::kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x49e34e, transform_node_construct_unwind_4000, kFlags, 0x4000, kThis, 0x28,
                      parts::kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x49e338, transform_node_construct_unwind_8000, kFlags, 0x8000, kThis, 0x30,
                      parts::kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x49e322, transform_node_construct_unwind_10000, kFlags, 0x10000, kThis, 0x38,
                      parts::kInterfaceBTeardown)

// Matrix4* get_matrix (Matrix4* out), this = NodeTransformInterface of a complete TransformNode: the matrix
// copied out word for word.
GUEST_FUNCTION(0x49e4b8, transform_node_get_matrix) {
    uint32_t self = ctx.ecx, out = arg(ctx, 0);
    copy_matrix(ctx, out, self - kMatrixFromInterface);
    return_stdcall(ctx, 1, out);
}
// void set_matrix (const Matrix4* m): the matrix replaced word for word.
GUEST_FUNCTION(0x49e4e3, transform_node_set_matrix) {
    uint32_t self = ctx.ecx, m = arg(ctx, 0);
    copy_matrix(ctx, self - kMatrixFromInterface, m);
    return_stdcall_void(ctx, 1);
}
// The same set for a model node's part, this = its SceneTreeInterface as it lies in a complete ModelNodePart.
GUEST_FUNCTION(0x49db5c, model_node_part_set_matrix) {
    uint32_t self = ctx.ecx, m = arg(ctx, 0);
    copy_matrix(ctx, self - kModelMatrixFromInterface, m);
    return_stdcall_void(ctx, 1);
}
// get_matrix from the NodeTransformInterface of a complete NodeKind0Part, and of a complete NodeKind0.
GUEST_FUNCTION(0x4a5740, node_kind0_part_get_matrix_entry) {
    ctx.ecx -= 0x28;
    call_indirect(ctx, 0x49e4b8);
}
GUEST_FUNCTION(0x494b70, node_kind0_get_matrix_entry) {
    ctx.ecx -= 0x2c;
    call_indirect(ctx, 0x49e4b8);
}

}  // namespace sporewake::animation
