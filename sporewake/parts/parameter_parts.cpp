// ParameterBase, the part every kind-3 (parameter) node class starts with: a LinkedNode behind the
// ParameterInterface first base, and a counted reference. Its constructor, its teardowns from its start and from
// its FrameworkObject, and the two parameter groups' whole teardowns and one group's deleting destructor.
#include "cpu/registration.h"
#include "sporewake/parts/parts_module.h"

namespace sporewake::parts {

using namespace recomp;

namespace {

constexpr uint32_t kNodeConstruct = 0x4996be, kNodePartDestructA = 0x490ce0, kNodePartDestructB = 0x493170,
                   kParameterBaseDestruct = 0x493e00;

// The stand-alone layout's vbtables: the part's (+4), the Node's (+8), NodeInterfaceA's (+0x54) and
// NodeInterfaceB's (+0x5c).
constexpr uint32_t kPartVbtable = 0x4b3048, kNodeVbtable = 0x4b3038, kInterfaceAVbtableHere = 0x4b3030,
                   kInterfaceBVbtable = 0x4b3020;
constexpr uint32_t kInterfaceBVtable = 0x4b2134;
constexpr uint32_t kInterfaceBBases[] = {0x4b211c, 0x4b20ec};
// Vtables: ParameterInterface's, LinkedNode's and ParameterBase's, for the three virtual bases in order.
constexpr uint32_t kParameterInterfaceVtable = 0x4b3174, kParameterBaseVtable = 0x4b30bc;
constexpr uint32_t kParameterInterfaceVftables[] = {0x4b315c, 0x4b312c, 0x4b3114};
constexpr uint32_t kLinkedNodeVftables[] = {0x4b2e34, 0x4b2e04, 0x4b2dec};
constexpr uint32_t kParameterBaseVftables[] = {0x4b30a4, 0x4b3074, 0x4b305c};

// The part: its vbptr, its LinkedNode, its counted reference; the stand-alone virtual bases.
constexpr uint32_t kVbptr = 0x04, kLinked = 0x08, kRef = 0x34, kObject = 0x48, kInterfaceA = 0x50,
                   kInterfaceB = 0x58;
constexpr uint32_t kLinkedObject = 0x28;  // the LinkedNode's FrameworkObject position in it

// The constructor's frame and states.
constexpr uint32_t kMask = 0x10, kThis = 0x30;
constexpr uint32_t kObjectState = 0, kInterfaceAState = 2, kInterfaceBState = 6, kInterfaceState = 13,
                   kNodeState = 17, kLinkedState = 18, kRefState = 19;
// The teardowns' frame: this, the LinkedNode found by the conversion.
constexpr uint32_t kTeardownThis = 0x14, kTeardownLinked = 0x10;

void set_mask(CpuContext& ctx, uint32_t bit) { write32(ctx, ctx.ebp - kMask, read32(ctx, ctx.ebp - kMask) | bit); }

template <size_t N>
void through_vbptr(CpuContext& ctx, uint32_t vbptr, const uint32_t (&vftables)[N]) {
    for (size_t k = 0; k < N; ++k)
        write32(ctx, virtual_base(ctx, vbptr, static_cast<uint32_t>(k + 1)), vftables[k]);
}

void clear_displacements(CpuContext& ctx, uint32_t vbptr) {
    write32(ctx, virtual_base(ctx, vbptr, 1) - 4, 0);
    write32(ctx, virtual_base(ctx, vbptr, 2) - 4, 0);
}

// The counted reference (state 1), the LinkedNode's members (0), the empty LinkedNode-level step (-1).
void parameter_base_steps(CpuContext& ctx, uint32_t handler, const uint32_t (&unwinds)[3], uint32_t here) {
    open_teardown(ctx, handler, kTeardownThis, 3);
    step_down(ctx, 1, unwinds[0], here);
    step_down(ctx, 0, unwinds[1], here);
    step_down(ctx, kNoState, unwinds[2], here);
}

// A group's whole teardown from its start: the part through its FrameworkObject, then that FrameworkObject's
// vtable.
void group_teardown(CpuContext& ctx, uint32_t handler, uint32_t unwind, uint32_t here) {
    uint32_t self = ctx.ecx;
    open_frame(ctx, handler, 4);
    write32(ctx, ctx.ebp - kKeptThis, self);
    set_eh_state(ctx, 0);
    set_eh_state(ctx, kNoState);
    call(ctx, unwind, here);
    write32(ctx, self + kObject, kFrameworkObjectVtable);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}

}  // namespace

// ParameterBase (int most_derived): with most_derived, its stand-alone virtual bases; always ParameterInterface,
// the Node and the LinkedNode's vftables, an empty counted reference, and ParameterBase's vtables.
GUEST_FUNCTION(0x493510, parameter_base_construct) {
    uint32_t self = ctx.ecx, most_derived = arg(ctx, 0);
    open_frame(ctx, 0x493bcb, kThis - 0x0c);
    write32(ctx, ctx.ebp - kThis, self);
    write32(ctx, ctx.ebp - kMask, 0);
    if (most_derived != 0) {
        write32(ctx, self + kVbptr, kPartVbtable);
        write32(ctx, self + kLinked, kNodeVbtable);
        write32(ctx, self + kInterfaceA + 4, kInterfaceAVbtableHere);
        write32(ctx, self + kInterfaceB + 4, kInterfaceBVbtable);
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
    }
    write32(ctx, self, kParameterInterfaceVtable);
    through_vbptr(ctx, self + kVbptr, kParameterInterfaceVftables);
    set_eh_state(ctx, kInterfaceBState);
    set_eh_state(ctx, kInterfaceState);
    call_thiscall_at(ctx, kNodeConstruct, self + kLinked, here, {0});
    set_eh_state(ctx, kNodeState);
    through_vbptr(ctx, self + kLinked, kLinkedNodeVftables);
    clear_displacements(ctx, self + kLinked);
    set_eh_state_byte(ctx, kInterfaceState);
    set_eh_state_byte(ctx, kLinkedState);
    write32(ctx, self + kRef, 0);
    set_eh_state_byte(ctx, kRefState);
    write32(ctx, self, kParameterBaseVtable);
    through_vbptr(ctx, self + kVbptr, kParameterBaseVftables);
    clear_displacements(ctx, self + kVbptr);
    set_eh_state(ctx, kNoState);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}
FRAMEWORK_UNWIND_SAVED(0x493b68, parameter_base_construct_unwind_ref, kThis, kRef, kCountedRefRelease)
FRAMEWORK_UNWIND_SAVED(0x493b74, parameter_base_construct_unwind_linked, kThis, kLinked, kNodePartDestructB)
FRAMEWORK_UNWIND_SAVED(0x493a84, parameter_base_construct_unwind_node, kThis, kLinked, kNodePartDestructA)
FRAMEWORK_UNWIND_SAVED(0x493b80, parameter_base_construct_unwind_interface, kThis, 0, kTransformInterfaceTeardown)
PARTS_UNWIND_IF_BUILT(0x493b89, parameter_base_construct_unwind_interface_b, kMask, 0x4, kThis, kInterfaceB,
                      kInterfaceBTeardown)
PARTS_UNWIND_IF_BUILT(0x493b9f, parameter_base_construct_unwind_interface_a, kMask, 0x2, kThis, kInterfaceA,
                      kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x493bb5, parameter_base_construct_unwind_framework_object, kMask, 0x1, kThis, kObject,
                      kFrameworkObjectBody)
// The most-derived blocks of the inlined constructors; the constructor never sets their bits.
PARTS_UNWIND_IF_BUILT(0x4935e5, parameter_base_construct_unwind_8, kMask, 0x8, kThis, 0x58, kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x49369a, parameter_base_construct_unwind_40, kMask, 0x40, kThis, 0x6c, kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x493707, parameter_base_construct_unwind_20, kMask, 0x20, kThis, 0x64, kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x49371d, parameter_base_construct_unwind_10, kMask, 0x10, kThis, 0x60, kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x4937e2, parameter_base_construct_unwind_400, kMask, 0x400, kThis, 0x14,
                      kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x4938a3, parameter_base_construct_unwind_1000, kMask, 0x1000, kThis, 0x20,
                      kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x4938b9, parameter_base_construct_unwind_800, kMask, 0x800, kThis, 0x1c,
                      kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x493939, parameter_base_construct_unwind_200, kMask, 0x200, kThis, 0x14,
                      kInterfaceBTeardown)
PARTS_UNWIND_IF_BUILT(0x49394f, parameter_base_construct_unwind_100, kMask, 0x100, kThis, 0x0c,
                      kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x493965, parameter_base_construct_unwind_80, kMask, 0x80, kThis, 0x08, kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x493a90, parameter_base_construct_unwind_8000, kMask, 0x8000, kThis, 0x40,
                      kInterfaceBTeardown)
PARTS_UNWIND_IF_BUILT(0x493aa6, parameter_base_construct_unwind_4000, kMask, 0x4000, kThis, 0x38,
                      kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x493abc, parameter_base_construct_unwind_2000, kMask, 0x2000, kThis, 0x30,
                      kFrameworkObjectBody)
FRAMEWORK_HANDLER(0x493bcb, parameter_base_construct_handler, 0x4bb0a0)

// A whole ParameterBase from its start, then its FrameworkObject's vtable at +0x48.
GUEST_FUNCTION(0x493bf0, parameter_base_teardown) {
    uint32_t self = ctx.ecx;
    parameter_base_steps(ctx, 0x493ca9, {0x493c4d, 0x493c59, 0x493c84}, here);
    write32(ctx, self + kObject, kFrameworkObjectVtable);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_UNWIND_SAVED(0x493c4d, parameter_base_teardown_unwind_ref, kTeardownThis, kRef, kCountedRefRelease)
PARTS_UNWIND_CONVERTED(0x493c59, parameter_base_teardown_unwind_linked, kTeardownThis, 0, kLinked, kTeardownLinked,
                       kLinkedObject, kNodePartDestructE)
FRAMEWORK_UNWIND_SAVED(0x493c84, parameter_base_teardown_unwind_first_base, kTeardownThis, kLinked, kNodePartEmpty)
FRAMEWORK_HANDLER(0x493ca9, parameter_base_teardown_handler, 0x4bb160)

// ParameterBase from its FrameworkObject (+0x48), which it leaves as it is.
GUEST_FUNCTION(0x493e00, parameter_base_destruct) {
    parameter_base_steps(ctx, 0x493e9d, {0x493e58, 0x493e64, 0x493e91}, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}
FRAMEWORK_UNWIND_SAVED(0x493e58, parameter_base_destruct_unwind_ref, kTeardownThis, kRef - kObject,
                       kCountedRefRelease)
PARTS_UNWIND_CONVERTED(0x493e64, parameter_base_destruct_unwind_linked, kTeardownThis, kObject, kLinked,
                       kTeardownLinked, kLinkedObject, kNodePartDestructE)
FRAMEWORK_UNWIND_SAVED(0x493e91, parameter_base_destruct_unwind_first_base, kTeardownThis, kLinked - kObject,
                       kNodePartEmpty)
FRAMEWORK_HANDLER(0x493e9d, parameter_base_destruct_handler, 0x4bb210)

// (flags), entered at a FrameworkObject: this moved by the displacement word before it, the part, the vtable,
// the object freed with bit 0; answers the object.
GUEST_FUNCTION(0x493ec0, parameter_group_destroy_2) {
    uint32_t self = ctx.ecx - read32(ctx, ctx.ecx - 4), flags = arg(ctx, 0);
    uint32_t object = self - kObject;
    open_frame(ctx, 0x493f58, 4);
    write32(ctx, ctx.ebp - kKeptThis, self);
    set_eh_state(ctx, 0);
    set_eh_state(ctx, kNoState);
    call(ctx, 0x493f13, here);
    write32(ctx, self, kFrameworkObjectVtable);
    if (flags & 1) game_delete(ctx, object, here);
    close_frame(ctx);
    return_stdcall(ctx, 1, object);
}
FRAMEWORK_UNWIND_SAVED(0x493f13, parameter_group_destroy_2_unwind_part, kKeptThis, 0, kParameterBaseDestruct)
FRAMEWORK_HANDLER(0x493f58, parameter_group_destroy_2_handler, 0x4bb248)

GUEST_FUNCTION(0x492de0, parameter_group_a_teardown) { group_teardown(ctx, 0x492e48, 0x492e23, here); }
FRAMEWORK_UNWIND_SAVED(0x492e23, parameter_group_a_teardown_unwind_part, kKeptThis, kObject, kParameterBaseDestruct)
FRAMEWORK_HANDLER(0x492e48, parameter_group_a_teardown_handler, 0x4baed8)

GUEST_FUNCTION(0x492e60, parameter_group_b_teardown) { group_teardown(ctx, 0x492ec8, 0x492ea3, here); }
FRAMEWORK_UNWIND_SAVED(0x492ea3, parameter_group_b_teardown_unwind_part, kKeptThis, kObject, kParameterBaseDestruct)
FRAMEWORK_HANDLER(0x492ec8, parameter_group_b_teardown_handler, 0x4baf00)

}  // namespace sporewake::parts
