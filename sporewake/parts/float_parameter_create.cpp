// FloatParameter's create operation (the create slot of its class descriptor): a 0x64-byte object built with
// its virtual bases, its ParameterBase part, ParameterGroupB's and then FloatParameter's vtables; it hands out
// the object's NodeInterfaceA. The float value at +0x44 is left as the allocation gave it.
#include "cpu/processor.h"
#include "cpu/registration.h"
#include "sporewake/parts/parts_module.h"

namespace sporewake::parts {

using namespace recomp;

namespace {

// Builds the object in guest memory in constructor order, under an exception frame. The vbptrs go
// in first because virtual_base finds the bases through them; then come the FrameworkObject, the
// two interfaces, the ParameterBase constructor and two passes of install_vtables, the second
// replacing what the first wrote. The frame's state, flag bits and saved pointers tell the unwind
// actions at the end what to tear down, so they must keep step with the building.
constexpr uint32_t kParameterBaseConstruct = 0x493510, kParameterBaseTeardown = 0x493bf0,
                   kParameterGroupBTeardown = 0x492e60;
// NodeInterfaceB comes last, a vtable word and a vbptr at 0x5c, so the object ends at 0x5c + 8 =
// 0x64.
constexpr uint32_t kSize = 0x64;

// The object's vbtables: its own (+4), its Node's (+8), NodeInterfaceA's (+0x58), NodeInterfaceB's (+0x60).
constexpr uint32_t kVbtable = 0x4b29d0, kNodeVbtable = 0x4b29c0, kInterfaceAVbtableHere = 0x4b29b8,
                   kInterfaceBVbtable = 0x4b29a8;
constexpr uint32_t kInterfaceBVtable = 0x4b2134;
constexpr uint32_t kInterfaceBBases[] = {0x4b211c, 0x4b20ec};
constexpr uint32_t kGroupBVtable = 0x4b2b0c, kFloatParameterVtable = 0x4b2a44;
// Entry k belongs to virtual base k + 1: the FrameworkObject, NodeInterfaceA, then NodeInterfaceB.
constexpr uint32_t kGroupBVftables[] = {0x4b2af4, 0x4b2ac4, 0x4b2aac};
constexpr uint32_t kFloatParameterVftables[] = {0x4b2a2c, 0x4b29fc, 0x4b29e4};

// The object: its vbptrs and virtual bases.
constexpr uint32_t kVbptr = 0x04, kNodeVbptr = 0x08, kObject = 0x4c, kInterfaceA = 0x54, kInterfaceB = 0x5c;

// The frame: the result pieces, the flags, the built interfaces, the object, the descriptor.
constexpr uint32_t kResult = 0x10, kResultObject = 0x14, kAllocation = 0x18, kBuilt = 0x1c, kFlags = 0x20,
                   kBuiltInterfaceA = 0x24, kBuiltInterfaceB = 0x2c, kBuiltParameter = 0x34, kObjectAt = 0x38,
                   kThis = 0x3c;
// States: the allocation, the FrameworkObject, NodeInterfaceA, NodeInterfaceB, the ParameterBase, the group,
// the complete object.
constexpr uint32_t kAllocationState = 0, kObjectState = 1, kInterfaceAState = 3, kInterfaceBState = 7,
                   kBaseState = 0x0c, kGroupState = 7, kFloatState = 0x0d, kDoneState = 0;

// Bits accumulate, so kFlags goes 1, 3, 7 as the three virtual bases are finished.
void set_flag(CpuContext& ctx, uint32_t bit) {
    write32(ctx, ctx.ebp - kFlags, read32(ctx, ctx.ebp - kFlags) | bit);
}

// Needs the vbptr at p + 4 already set, since every base is located through it.
template <size_t N>
void install_vtables(CpuContext& ctx, uint32_t p, uint32_t vtable, const uint32_t (&vftables)[N]) {
    write32(ctx, p, vtable);
    for (size_t k = 0; k < N; ++k)
        write32(ctx, virtual_base(ctx, p + kVbptr, static_cast<uint32_t>(k + 1)), vftables[k]);
    // These are the displacement words at 0x48 and 0x50, which adjusting entries subtract from
    // this; zero means no extra move. The third base has no such word: the four bytes before it,
    // at 0x58, are NodeInterfaceA's vbptr and must not be cleared.
    write32(ctx, virtual_base(ctx, p + kVbptr, 1) - 4, 0);
    write32(ctx, virtual_base(ctx, p + kVbptr, 2) - 4, 0);
}

}  // namespace

// An entry one byte before float_parameter_create; nothing calls it.
GUEST_FUNCTION(0x48e00f, float_parameter_create_before) {
    untranslated_instruction(ctx, here, "an instruction before float_parameter_create");
}

// NodeInterfaceA* create(void), this = the descriptor: a new FloatParameter, or 0 without memory.
GUEST_FUNCTION(0x48e010, float_parameter_create) {
    uint32_t descriptor = ctx.ecx;
    // The exception record takes the first 0x0c bytes below ebp, so the locals need 0x3c - 0x0c =
    // 0x30 bytes, down to kThis, the deepest one.
    open_frame(ctx, 0x48e544, kThis - 0x0c);
    write32(ctx, ctx.ebp - kThis, descriptor);
    // The conditional unwind actions test these bits, so they are cleared before anything is
    // built.
    write32(ctx, ctx.ebp - kFlags, 0);
    uint32_t p = game_new(ctx, kSize, here);
    // Saved before state 0 is entered, because the unwind action that frees the memory reads the
    // pointer from here.
    write32(ctx, ctx.ebp - kAllocation, p);
    set_eh_state(ctx, kAllocationState);
    // Stays 0 when the allocation fails, which makes the result 0 as well.
    write32(ctx, ctx.ebp - kBuilt, 0);
    if (p != 0) {
        write32(ctx, ctx.ebp - kObjectAt, p);
        // All four vbptrs are written before the first virtual_base call, which would otherwise
        // read whatever the allocation held.
        write32(ctx, p + kVbptr, kVbtable);
        write32(ctx, p + kNodeVbptr, kNodeVbtable);
        write32(ctx, p + kInterfaceA + 4, kInterfaceAVbtableHere);
        write32(ctx, p + kInterfaceB + 4, kInterfaceBVbtable);
        write32(ctx, p + kObject, kFrameworkObjectVtable);
        set_flag(ctx, 1);
        // A byte write is enough here because the full write of state 0 has already cleared the
        // upper bytes left by kNoState.
        set_eh_state_byte(ctx, kObjectState);

        write32(ctx, p + kInterfaceA, kInterfaceAVtable);
        // This replaces the vtable of the interface's own virtual base, found through the vbptr at
        // 0x58.
        write32(ctx, virtual_base(ctx, p + kInterfaceA + 4, 1), kInterfaceAObjectVtable);
        set_eh_state(ctx, kObjectState);
        write32(ctx, ctx.ebp - kBuiltInterfaceA, p + kInterfaceA);
        set_flag(ctx, 2);
        set_eh_state(ctx, kInterfaceAState);

        write32(ctx, p + kInterfaceB, kInterfaceBVtable);
        for (uint32_t k = 0; k < 2; ++k)
            write32(ctx, virtual_base(ctx, p + kInterfaceB + 4, k + 1), kInterfaceBBases[k]);
        set_eh_state(ctx, kInterfaceAState);
        write32(ctx, ctx.ebp - kBuiltInterfaceB, p + kInterfaceB);
        set_flag(ctx, 4);
        set_eh_state(ctx, kInterfaceBState);

        // The virtual bases are complete by now, and state 7 with flags 7 covers all three if this
        // constructor throws.
        call_thiscall_at(ctx, kParameterBaseConstruct, p, here, {0});
        set_eh_state(ctx, kBaseState);
        install_vtables(ctx, p, kGroupBVtable, kGroupBVftables);
        set_eh_state_byte(ctx, kGroupState);
        write32(ctx, ctx.ebp - kBuiltParameter, p);

        set_eh_state_byte(ctx, kFloatState);
        // Writes the same slots as the ParameterGroupB pass, so it has to come second for
        // FloatParameter's tables to remain.
        install_vtables(ctx, p, kFloatParameterVtable, kFloatParameterVftables);
        set_eh_state_byte(ctx, kDoneState);
        write32(ctx, ctx.ebp - kBuilt, p);
    }
    // From here no unwind action applies, and the object passes to the caller. The full write is
    // needed because kNoState sets the upper bytes too.
    set_eh_state(ctx, kNoState);
    uint32_t object = read32(ctx, ctx.ebp - kBuilt);
    write32(ctx, ctx.ebp - kResultObject, object);
    // The null test keeps virtual_base from reading a vbptr at address 4. For an object at 0x1000
    // the answer is 0x1054, not the object's start.
    uint32_t result = object == 0 ? 0 : virtual_base(ctx, object + kVbptr, 2);
    write32(ctx, ctx.ebp - kResult, result);
    close_frame(ctx);
    return_stdcall(ctx, 0, result);
}
// The most-derived blocks of the inlined constructors; their bits are never set.
PARTS_UNWIND_IF_BUILT(0x48e0fc, float_parameter_create_unwind_8, kFlags, 0x8, kObjectAt, 0x5c, kFrameworkObjectBody)
GUEST_FUNCTION(0x48e0ff, float_parameter_create_inner) {
    untranslated_instruction(ctx, here, "an instruction inside float_parameter_create");
}
// Offsets such as 0x64, 0x68 and 0x70 do not lie within this 0x64-byte object, so set_flag must
// keep to bits 1, 2 and 4.
PARTS_UNWIND_IF_BUILT(0x48e1b1, float_parameter_create_unwind_40, kFlags, 0x40, kObjectAt, 0x70,
                      kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x48e21e, float_parameter_create_unwind_20, kFlags, 0x20, kObjectAt, 0x68, kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x48e234, float_parameter_create_unwind_10, kFlags, 0x10, kObjectAt, 0x64,
                      kFrameworkObjectBody)
PARTS_UNWIND_IF_BUILT(0x48e303, float_parameter_create_unwind_400, kFlags, 0x400, kObjectAt, 0x58,
                      kFrameworkObjectBody)
FRAMEWORK_UNWIND_SAVED(0x48e3d2, float_parameter_create_unwind_base, kObjectAt, 0, kParameterBaseTeardown)
PARTS_UNWIND_IF_BUILT(0x48e3db, float_parameter_create_unwind_200, kFlags, 0x200, kObjectAt, 0x58,
                      kInterfaceBTeardown)
PARTS_UNWIND_IF_BUILT(0x48e3f1, float_parameter_create_unwind_100, kFlags, 0x100, kObjectAt, 0x50,
                      kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x48e407, float_parameter_create_unwind_80, kFlags, 0x80, kObjectAt, 0x48,
                      kFrameworkObjectBody)
// The object's own steps.
FRAMEWORK_UNWIND_SAVED(0x48e4a3, float_parameter_create_unwind_group, kObjectAt, 0, kParameterGroupBTeardown)
PARTS_UNWIND_IF_BUILT(0x48e4ac, float_parameter_create_unwind_interface_b, kFlags, 0x4, kObjectAt, kInterfaceB,
                      kInterfaceBTeardown)
PARTS_UNWIND_IF_BUILT(0x48e4c2, float_parameter_create_unwind_interface_a, kFlags, 0x2, kObjectAt, kInterfaceA,
                      kInterfaceATeardown)
PARTS_UNWIND_IF_BUILT(0x48e4d8, float_parameter_create_unwind_framework_object, kFlags, 0x1, kObjectAt, kObject,
                      kFrameworkObjectBody)
FRAMEWORK_UNWIND_DELETE(0x48e537, float_parameter_create_unwind_allocation, kAllocation)
FRAMEWORK_HANDLER(0x48e544, float_parameter_create_handler, 0x4ba0f0)

}  // namespace sporewake::parts
