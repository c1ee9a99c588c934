// The six parameter classes of the first group: one create routine over a table of each class's constants (they
// share size, layout, code and unwind actions, at the same offsets from their create entries), and the
// descriptors' kind operation.
#include "cpu/registration.h"
#include "sporewake/nodes/node_create.h"

namespace sporewake {
namespace {

using namespace create_frame;

constexpr uint32_t kParameterSize = 0x68;
constexpr uint32_t kParameterBaseConstruct = 0x493510, kParameterBaseDestruct = 0x493bf0,
                   kParameterGroup1Destruct = 0x492de0;
// ParameterGroup1Base's vtables: primary, FrameworkObject, NodeInterface, NodeInterfaceB.
constexpr uint32_t kGroup1Vtables[4] = {0x4b2494, 0x4b247c, 0x4b244c, 0x4b2434};
// The frame: the descriptor, the object, the object once the group base is built, the two interfaces.
constexpr uint32_t kDescriptor = 0x3c, kParamObject = 0x38, kGroupLevel = 0x34, kInterfaceB = 0x2c,
                   kInterface = 0x24;

struct Group1Class {
    uint32_t entry, func_info;
    uint32_t vbtable, part_vbtable, interface_vbtable, interface_b_vbtable;
    uint32_t vtables[4];  // primary, FrameworkObject, NodeInterface, NodeInterfaceB
};

constexpr Group1Class kGroup1[] = {
    {0x48b930, 0x4b9c10, 0x4b24f0, 0x4b24e0, 0x4b24d8, 0x4b24c8, {0x4b2564, 0x4b254c, 0x4b251c, 0x4b2504}},
    {0x48bfa0, 0x4b9ce0, 0x4b25c0, 0x4b25b0, 0x4b25a8, 0x4b2598, {0x4b2634, 0x4b261c, 0x4b25ec, 0x4b25d4}},
    {0x48c610, 0x4b9db0, 0x4b2690, 0x4b2680, 0x4b2678, 0x4b2668, {0x4b2704, 0x4b26ec, 0x4b26bc, 0x4b26a4}},
    {0x48cca0, 0x4b9e80, 0x4b2760, 0x4b2750, 0x4b2748, 0x4b2738, {0x4b27d4, 0x4b27bc, 0x4b278c, 0x4b2774}},
    {0x48d310, 0x4b9f50, 0x4b2830, 0x4b2820, 0x4b2818, 0x4b2808, {0x4b28a4, 0x4b288c, 0x4b285c, 0x4b2844}},
    {0x48d980, 0x4ba020, 0x4b2900, 0x4b28f0, 0x4b28e8, 0x4b28d8, {0x4b2974, 0x4b295c, 0x4b292c, 0x4b2914}},
};
// Where the handler stub lies from the create entry.
constexpr uint32_t kStubOffset = 0x534;

void final_vtables(CpuContext& ctx, uint32_t object, const uint32_t (&vtables)[4]) {
    write32(ctx, object, vtables[0]);
    node_create_final_bases(ctx, object, {vtables[1], vtables[2], vtables[3]}, {1, 2});
}

void create_group1(CpuContext& ctx, const Group1Class& c, uint32_t here) {
    uint32_t object = node_create_begin(ctx, c.entry + kStubOffset, 0x30, kDescriptor, kParameterSize, here);
    if (object != 0) {
        write32(ctx, ctx.ebp - kParamObject, object);
        write32(ctx, object + 0x04, c.vbtable);
        write32(ctx, object + 0x08, c.part_vbtable);
        write32(ctx, object + 0x5c, c.interface_vbtable);
        write32(ctx, object + 0x64, c.interface_b_vbtable);
        node_create_framework_object(ctx, object + 0x50);
        node_create_interface(ctx, object + 0x58, kInterface);
        node_create_interface_b(ctx, object + 0x60, kInterfaceB);
        call_thiscall_at(ctx, kParameterBaseConstruct, object, here, {0});
        set_eh_state(ctx, 0xc);
        final_vtables(ctx, object, kGroup1Vtables);
        set_eh_state(ctx, 7);
        write32(ctx, ctx.ebp - kGroupLevel, object);
        set_eh_state(ctx, 0xd);
        final_vtables(ctx, object, c.vtables);
    }
    node_create_end(ctx, object);
}

}  // namespace

// One class of the family: its create, its handler stub and its unwind actions, at their offsets from the entry.
#define PARAMETER_GROUP1(index, name)                                                                             \
    GUEST_FUNCTION(kGroup1[index].entry, name##_create) { create_group1(ctx, kGroup1[index], here); }              \
    FRAMEWORK_HANDLER(kGroup1[index].entry + kStubOffset, name##_create_handler, kGroup1[index].func_info)         \
    NODE_UNWIND_IF_BUILT(kGroup1[index].entry + 0xec, name##_unwind_bit8, kParamObject, 0x08, 0x60,                \
                         kFrameworkObjectBody)                                                                     \
    NODE_UNWIND_IF_BUILT(kGroup1[index].entry + 0x1a1, name##_unwind_bit40, kParamObject, 0x40, 0x74,              \
                         kFrameworkObjectBody)                                                                     \
    NODE_UNWIND_IF_BUILT(kGroup1[index].entry + 0x20e, name##_unwind_bit20, kParamObject, 0x20, 0x6c,              \
                         kNodeInterfaceBody)                                                                       \
    NODE_UNWIND_IF_BUILT(kGroup1[index].entry + 0x224, name##_unwind_bit10, kParamObject, 0x10, 0x68,              \
                         kFrameworkObjectBody)                                                                     \
    NODE_UNWIND_IF_BUILT(kGroup1[index].entry + 0x2f3, name##_unwind_bit400, kParamObject, 0x400, 0x58,            \
                         kFrameworkObjectBody)                                                                     \
    FRAMEWORK_UNWIND_SAVED(kGroup1[index].entry + 0x3c2, name##_unwind_base, kParamObject, 0,                      \
                           kParameterBaseDestruct)                                                                 \
    NODE_UNWIND_IF_BUILT(kGroup1[index].entry + 0x3cb, name##_unwind_bit200, kParamObject, 0x200, 0x58,            \
                         kNodeInterfaceBBody)                                                                      \
    NODE_UNWIND_IF_BUILT(kGroup1[index].entry + 0x3e1, name##_unwind_bit100, kParamObject, 0x100, 0x50,            \
                         kNodeInterfaceBody)                                                                       \
    NODE_UNWIND_IF_BUILT(kGroup1[index].entry + 0x3f7, name##_unwind_bit80, kParamObject, 0x80, 0x48,              \
                         kFrameworkObjectBody)                                                                     \
    FRAMEWORK_UNWIND_SAVED(kGroup1[index].entry + 0x493, name##_unwind_group, kParamObject, 0,                     \
                           kParameterGroup1Destruct)                                                               \
    NODE_UNWIND_IF_BUILT(kGroup1[index].entry + 0x49c, name##_unwind_interface_b, kParamObject, 0x04, 0x60,        \
                         kNodeInterfaceBBody)                                                                      \
    NODE_UNWIND_IF_BUILT(kGroup1[index].entry + 0x4b2, name##_unwind_interface, kParamObject, 0x02, 0x58,          \
                         kNodeInterfaceBody)                                                                       \
    NODE_UNWIND_IF_BUILT(kGroup1[index].entry + 0x4c8, name##_unwind_framework, kParamObject, 0x01, 0x50,          \
                         kFrameworkObjectBody)                                                                     \
    NODE_UNWIND_BLOCK(kGroup1[index].entry + 0x527, name##_unwind_block)

PARAMETER_GROUP1(0, parameter_a)
PARAMETER_GROUP1(1, parameter_b)
PARAMETER_GROUP1(2, parameter_c)
PARAMETER_GROUP1(3, parameter_d)
PARAMETER_GROUP1(4, parameter_e)
PARAMETER_GROUP1(5, parameter_f)

// The descriptors' kind: the word at +4.
GUEST_FUNCTION(0x48cc80, node_class_info_kind) {
    uint32_t self = ctx.ecx;
    open_plain_frame(ctx, 4);
    write32(ctx, ctx.ebp - 4, self);
    uint32_t kind = read32(ctx, self + 4);
    close_plain_frame(ctx);
    return_stdcall(ctx, 0, kind);
}

}  // namespace sporewake
