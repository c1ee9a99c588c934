// Deleting destructors of the classes whose destroy operation comes with their FrameworkObject: each is an entry
// that moves `this` by the displacement word before the FrameworkObject, and a body 16 bytes on that runs the
// class's destructor steps, gives the FrameworkObject its vtable back, frees the object with bit 0 of the flags
// and answers the object's start. With the two destructors proper that only they call.
#include "cpu/registration.h"
#include "sporewake/parts/parts_module.h"

namespace sporewake::parts {

using namespace recomp;

namespace {

constexpr uint32_t kNodeKind5PartDestruct = 0x494c70, kParameterGroupADestruct = 0x494dd0,
                   kParameterBaseDestruct = 0x493e00, kNodePartDestructF = 0x493d30;

struct Step {
    uint32_t state, unwind;
};

// The steps of a destructor: the frame with this at [ebp - this_at] and `parts` parts alive, then each step.
template <size_t N>
void destructor_steps(CpuContext& ctx, uint32_t handler, uint32_t this_at, const Step (&steps)[N], uint32_t here) {
    open_teardown(ctx, handler, this_at, static_cast<uint32_t>(N));
    for (const Step& s : steps) step_down(ctx, s.state, s.unwind, here);
}

// The body of a deleting destructor, this at the FrameworkObject `object_at` bytes into the object.
template <size_t N>
void deleting_body(CpuContext& ctx, uint32_t handler, uint32_t this_at, uint32_t object_at, const Step (&steps)[N],
                   uint32_t here) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    uint32_t object = self - object_at;
    destructor_steps(ctx, handler, this_at, steps, here);
    write32(ctx, self, kFrameworkObjectVtable);
    if (flags & 1) game_delete(ctx, object, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, object);
}

template <size_t N>
void destructor_proper(CpuContext& ctx, uint32_t handler, uint32_t this_at, const Step (&steps)[N], uint32_t here) {
    destructor_steps(ctx, handler, this_at, steps, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}

// The entry: this moved by the displacement word, then the body.
void displaced_entry(CpuContext& ctx, uint32_t body) {
    ctx.ecx -= read32(ctx, ctx.ecx - 4);
    call_indirect(ctx, body);
}

// NodeKind5Part: its TransformNode at +8 (FrameworkObject position +0x6c in it), its FrameworkObject at +0x74.
constexpr uint32_t kKind5Object = 0x74, kKind5Transform = 0x08, kTransformObject = 0x6c;
// ParameterA to F, the groups and ParameterBase, LinkedNode: their FrameworkObjects.
constexpr uint32_t kParameterObject = 0x50, kGroupObject = 0x48, kLinkedNodeObject = 0x28;
constexpr uint32_t kParameterGroupFromObject = 0u - 8;
// ParameterBase from its FrameworkObject: the counted reference, the LinkedNode (its FrameworkObject position
// +0x28 in it), the first base.
constexpr uint32_t kBaseRefFromObject = 0u - 0x14, kBaseLinked = 0x08, kLinkedObject = 0x28,
                   kBaseFirstFromObject = 0u - 0x40;

constexpr uint32_t kThis = 0x10, kThisWithConversion = 0x14, kConverted = 0x10;

}  // namespace

// --- NodeKind5Part and NodeKind5 -----------------------------------------------------------------------------------

GUEST_FUNCTION(0x494660, node_kind5_part_destroy) { displaced_entry(ctx, 0x494670); }
GUEST_FUNCTION(0x494670, node_kind5_part_destroy_body) {
    deleting_body(ctx, 0x49473a, kThisWithConversion, kKind5Object, {{0, 0x4946c0}, {kNoState, 0x4946ed}}, here);
}
PARTS_UNWIND_CONVERTED(0x4946c0, node_kind5_part_destroy_unwind_transform, kThisWithConversion, kKind5Object,
                       kKind5Transform, kConverted, kTransformObject, kNodePartDestructF)
FRAMEWORK_UNWIND_SAVED(0x4946ed, node_kind5_part_destroy_unwind_first_base, kThisWithConversion,
                       kKind5Transform - kKind5Object, kNodePartEmpty)
FRAMEWORK_HANDLER(0x49473a, node_kind5_part_destroy_handler, 0x4bb310)

GUEST_FUNCTION(0x494bb0, node_kind5_destroy) { displaced_entry(ctx, 0x494bc0); }
GUEST_FUNCTION(0x494bc0, node_kind5_destroy_body) {
    deleting_body(ctx, 0x494c4d, kThis, kKind5Object, {{kNoState, 0x494c03}}, here);
}
FRAMEWORK_UNWIND_SAVED(0x494c03, node_kind5_destroy_unwind_part, kThis, 0, kNodeKind5PartDestruct)
FRAMEWORK_HANDLER(0x494c4d, node_kind5_destroy_handler, 0x4bb340)

// NodeKind5Part from its FrameworkObject: its TransformNode (state 0), its empty first base (-1).
GUEST_FUNCTION(0x494c70, node_kind5_part_destruct) {
    destructor_proper(ctx, 0x494cf4, kThisWithConversion, {{0, 0x494cbb}, {kNoState, 0x494ce8}}, here);
}
PARTS_UNWIND_CONVERTED(0x494cbb, node_kind5_part_destruct_unwind_transform, kThisWithConversion, kKind5Object,
                       kKind5Transform, kConverted, kTransformObject, kNodePartDestructF)
FRAMEWORK_UNWIND_SAVED(0x494ce8, node_kind5_part_destruct_unwind_first_base, kThisWithConversion,
                       kKind5Transform - kKind5Object, kNodePartEmpty)
FRAMEWORK_HANDLER(0x494cf4, node_kind5_part_destruct_handler, 0x4bb368)

// --- ParameterA to ParameterF and ParameterGroupA ------------------------------------------------------------------

// ParameterGroupA from its FrameworkObject: its ParameterBase.
GUEST_FUNCTION(0x494dd0, parameter_group_a_destruct) {
    destructor_proper(ctx, 0x494e17, kThis, {{kNoState, 0x494e0e}}, here);
}
FRAMEWORK_UNWIND_SAVED(0x494e0e, parameter_group_a_destruct_unwind_base, kThis, 0, kParameterBaseDestruct)
FRAMEWORK_HANDLER(0x494e17, parameter_group_a_destruct_handler, 0x4bb3c0)

#define PARAMETER_DESTROY(entry, name, unwind, handler, func_info)                                            \
    GUEST_FUNCTION(entry, name) { displaced_entry(ctx, (entry) + 0x10); }                                     \
    GUEST_FUNCTION((entry) + 0x10, name##_body) {                                                             \
        deleting_body(ctx, handler, kThis, kParameterObject, {{kNoState, unwind}}, here);                    \
    }                                                                                                         \
    FRAMEWORK_UNWIND_SAVED(unwind, name##_unwind_group, kThis, kParameterGroupFromObject,                    \
                           kParameterGroupADestruct)                                                          \
    FRAMEWORK_HANDLER(handler, name##_handler, func_info)

PARAMETER_DESTROY(0x494d10, parameter_destroy_1, 0x494d63, 0x494dab, 0x4bb398)
PARAMETER_DESTROY(0x494f30, parameter_destroy_2, 0x494f83, 0x494fcb, 0x4bb3e8)
PARAMETER_DESTROY(0x494ff0, parameter_destroy_3, 0x495043, 0x49508b, 0x4bb410)
PARAMETER_DESTROY(0x4950b0, parameter_destroy_4, 0x495103, 0x49514b, 0x4bb438)
PARAMETER_DESTROY(0x495170, parameter_destroy_5, 0x4951c3, 0x49520b, 0x4bb460)
PARAMETER_DESTROY(0x495230, parameter_destroy_6, 0x495283, 0x4952cb, 0x4bb488)

// --- LinkedNode, ParameterBase, a parameter group ----------------------------------------------------------------

GUEST_FUNCTION(0x4952f0, linked_node_destroy) { displaced_entry(ctx, 0x495300); }
GUEST_FUNCTION(0x495300, linked_node_destroy_body) {
    deleting_body(ctx, 0x495388, kThis, kLinkedNodeObject, {{kNoState, 0x495343}}, here);
}
FRAMEWORK_UNWIND_SAVED(0x495343, linked_node_destroy_unwind_node, kThis, 0, kNodeMembersDestruct)
FRAMEWORK_HANDLER(0x495388, linked_node_destroy_handler, 0x4bb4b0)

// The counted reference (state 1), the LinkedNode (0), the empty first base (-1).
GUEST_FUNCTION(0x4953b0, parameter_base_destroy) { displaced_entry(ctx, 0x4953c0); }
GUEST_FUNCTION(0x4953c0, parameter_base_destroy_body) {
    deleting_body(ctx, 0x49549e, kThisWithConversion, kGroupObject,
                  {{1, 0x49541d}, {0, 0x495429}, {kNoState, 0x495456}}, here);
}
FRAMEWORK_UNWIND_SAVED(0x49541d, parameter_base_destroy_unwind_ref, kThisWithConversion, kBaseRefFromObject,
                       kCountedRefRelease)
PARTS_UNWIND_CONVERTED(0x495429, parameter_base_destroy_unwind_linked, kThisWithConversion, kGroupObject,
                       kBaseLinked, kConverted, kLinkedObject, kNodePartDestructE)
FRAMEWORK_UNWIND_SAVED(0x495456, parameter_base_destroy_unwind_first_base, kThisWithConversion,
                       kBaseFirstFromObject, kNodePartEmpty)
FRAMEWORK_HANDLER(0x49549e, parameter_base_destroy_handler, 0x4bb4d8)

GUEST_FUNCTION(0x4957d0, parameter_group_destroy_1) { displaced_entry(ctx, 0x4957e0); }
GUEST_FUNCTION(0x4957e0, parameter_group_destroy_1_body) {
    deleting_body(ctx, 0x495868, kThis, kGroupObject, {{kNoState, 0x495823}}, here);
}
FRAMEWORK_UNWIND_SAVED(0x495823, parameter_group_destroy_1_unwind_base, kThis, 0, kParameterBaseDestruct)
FRAMEWORK_HANDLER(0x495868, parameter_group_destroy_1_handler, 0x4bb578)

}  // namespace sporewake::parts
