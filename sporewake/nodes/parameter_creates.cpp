// The six parameter classes of the first group: one create routine over a table of each class's constants (they
// share size, layout, code and unwind actions, at the same offsets from their create entries), and the
// descriptors' kind operation.
#include "cpu/registration.h"
#include "sporewake/nodes/node_create.h"

namespace sporewake {

using namespace recomp;

namespace {

using namespace create_frame;

// The object ends 8 bytes past its last virtual base: NodeInterfaceB at 0x60, one vtable word and
// one vbtable word give 0x68. Moving a base in create_group1 means changing this size too.
constexpr uint32_t kParameterSize = 0x68;
// The two destructors play no part when a create succeeds. The unwind_base and unwind_group
// actions run them on a partly built object.
constexpr uint32_t kParameterBaseConstruct = 0x493510, kParameterBaseDestruct = 0x493bf0,
                   kParameterGroup1Destruct = 0x492de0;
// ParameterGroup1Base's vtables: primary, FrameworkObject, NodeInterface, NodeInterfaceB.
constexpr uint32_t kGroup1Vtables[4] = {0x4b2494, 0x4b247c, 0x4b244c, 0x4b2434};
// The frame: the descriptor, the object, the object once the group base is built, the two interfaces.
constexpr uint32_t kDescriptor = 0x3c, kParamObject = 0x38, kGroupLevel = 0x34, kInterfaceB = 0x2c,
                   kInterface = 0x24;

// A row holds what differs between the classes: code addresses and table addresses. Object size,
// base offsets and frame slots are constants outside it, so a class with another layout does not
// fit here.
struct Group1Class {
    // The handler and the unwind actions are registered relative to `entry`, so a wrong value
    // misplaces that row's whole set of registrations.
    uint32_t entry, func_info;
    uint32_t vbtable, part_vbtable, interface_vbtable, interface_b_vbtable;
    uint32_t vtables[4];  // primary, FrameworkObject, NodeInterface, NodeInterfaceB
};

// The entries are spelled out because their spacing is uneven: 0x48b930 to 0x48bfa0 is 0x670, yet
// 0x48c610 to 0x48cca0 is 0x690, with node_class_info_kind at 0x48cc80 in between. The table
// addresses do step evenly, by 0xd0 a row.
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

// Gives the object the vtables of one class level. node_create_final_bases is passed no offsets,
// although the classes place their bases at 0x50, 0x54 or 0x88, so it depends on the object's own
// vbtables and those must be written first.
void final_vtables(CpuContext& ctx, uint32_t object, const uint32_t (&vtables)[4]) {
    write32(ctx, object, vtables[0]);
    node_create_final_bases(ctx, object, {vtables[1], vtables[2], vtables[3]}, {1, 2});
}

// Builds from the inside out: vbtables, virtual bases, the ParameterBase part, the group level,
// then the class. The state numbers set between steps tell the handler how much exists if a step
// raises, so a step and its state must move together.
void create_group1(CpuContext& ctx, const Group1Class& c, uint32_t here) {
    // The 0x30 bytes of locals lie under the 12-byte exception record, which makes ebp - 0x3c the
    // lowest slot, kDescriptor. For row 0 the stub is 0x48b930 + 0x534 = 0x48be64.
    uint32_t object = node_create_begin(ctx, c.entry + kStubOffset, 0x30, kDescriptor, kParameterSize, here);
    // Without an object the construction is skipped, but node_create_end still runs with 0 to
    // finish the call that node_create_begin opened.
    if (object != 0) {
        // Saved before a base is built, because the unwind actions for the object's parts find it
        // through this slot.
        write32(ctx, ctx.ebp - kParamObject, object);
        // The vbtables come ahead of the bases, since they are what locates a virtual base inside
        // the object. The last two sit one word into the interfaces: 0x58 + 4 = 0x5c and 0x60 + 4
        // = 0x64.
        write32(ctx, object + 0x04, c.vbtable);
        write32(ctx, object + 0x08, c.part_vbtable);
        write32(ctx, object + 0x5c, c.interface_vbtable);
        write32(ctx, object + 0x64, c.interface_b_vbtable);
        node_create_framework_object(ctx, object + 0x50);
        node_create_interface(ctx, object + 0x58, kInterface);
        node_create_interface_b(ctx, object + 0x60, kInterfaceB);
        // The argument 0 is the most-derived flag of the Microsoft C++ ABI: it tells the
        // constructor that the virtual bases exist already. With 1 it would construct them a
        // second time.
        call_thiscall_at(ctx, kParameterBaseConstruct, object, here, {0});
        set_eh_state(ctx, 0xc);
        final_vtables(ctx, object, kGroup1Vtables);
        // The state falls back to 7 as the group level's own construction ends, then rises to 0xd
        // once that level is recorded as a finished part.
        set_eh_state(ctx, 7);
        write32(ctx, ctx.ebp - kGroupLevel, object);
        set_eh_state(ctx, 0xd);
        // The class's vtables have to be stored last. The group level wrote to the same four
        // words, and with the order reversed virtual calls would go to the group's functions.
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

// The index picks the row and the name prefixes the registered functions, so neither may be
// repeated. Row 0 yields its framework unwind at 0x48b930 + 0x4c8 = 0x48bdf8 and its unwind block
// at 0x48b930 + 0x527 = 0x48be57, 13 bytes ahead of the stub.
PARAMETER_GROUP1(0, parameter_a)
PARAMETER_GROUP1(1, parameter_b)
PARAMETER_GROUP1(2, parameter_c)
PARAMETER_GROUP1(3, parameter_d)
PARAMETER_GROUP1(4, parameter_e)
PARAMETER_GROUP1(5, parameter_f)

// --- The second group: the vector and the matrix parameter ----------------------------------------------------

namespace {

constexpr uint32_t kParameterGroup2Destruct = 0x492e60;
// Same order as kGroup1Vtables, because final_vtables takes index 0 as the primary and hands 1 to
// 3 to the bases.
constexpr uint32_t kGroup2Vtables[4] = {0x4b2b0c, 0x4b2af4, 0x4b2ac4, 0x4b2aac};

// A class of the second group: its size, where its virtual bases lie, its vbtables and final vtables.
struct Group2Class {
    // Both classes keep size = framework + 0x18, three bases of 8 bytes: 0x54 + 0x18 = 0x6c and
    // 0x88 + 0x18 = 0xa0. The deleting destructors hold the same offsets as object_back, so the
    // two must agree.
    uint32_t size, framework;  // FrameworkObject; NodeInterface 8 bytes on, NodeInterfaceB 8 more
    uint32_t vbtable, part_vbtable, interface_vbtable, interface_b_vbtable;
    uint32_t vtables[4];
    // Stored per class because the distance from the entry is not shared: 0x48ebd7 - 0x48e680 =
    // 0x557 for the vector, 0x48f2ae - 0x48ed10 = 0x59e for the matrix.
    uint32_t stub;
};
constexpr Group2Class kVec3Parameter{0x6c,     0x54,     0x4b2b60, 0x4b2b50, 0x4b2b48,
                                     0x4b2b38, {0x4b2bd4, 0x4b2bbc, 0x4b2b8c, 0x4b2b74}, 0x48ebd7};
constexpr Group2Class kMatrixParameter{0xa0,     0x88,     0x4b2c28, 0x4b2c18, 0x4b2c10,
                                       0x4b2c00, {0x4b2c9c, 0x4b2c84, 0x4b2c54, 0x4b2c3c}, 0x48f2ae};
// The value ends one word short of the FrameworkObject: the vector fills 0x44 to 0x50, the matrix
// 0x44 to 0x84. The word left over is the displacement that group2_delete reads just before the
// base.
constexpr uint32_t kValue = 0x44;

// The group's create: as the first group's, then the value set by `init_value` once the class's level begins.
template <typename InitValue>
void create_group2(CpuContext& ctx, const Group2Class& c, InitValue init_value, uint32_t here) {
    uint32_t object = node_create_begin(ctx, c.stub, 0x30, kDescriptor, c.size, here);
    if (object != 0) {
        write32(ctx, ctx.ebp - kParamObject, object);
        write32(ctx, object + 0x04, c.vbtable);
        write32(ctx, object + 0x08, c.part_vbtable);
        // One word into each interface, as in the first group: 0x60 and 0x68 for the vector, 0x94
        // and 0x9c for the matrix.
        write32(ctx, object + c.framework + 0x0c, c.interface_vbtable);
        write32(ctx, object + c.framework + 0x14, c.interface_b_vbtable);
        node_create_framework_object(ctx, object + c.framework);
        node_create_interface(ctx, object + c.framework + 0x08, kInterface);
        node_create_interface_b(ctx, object + c.framework + 0x10, kInterfaceB);
        call_thiscall_at(ctx, kParameterBaseConstruct, object, here, {0});
        set_eh_state(ctx, 0xc);
        final_vtables(ctx, object, kGroup2Vtables);
        set_eh_state(ctx, 7);
        write32(ctx, ctx.ebp - kGroupLevel, object);
        set_eh_state(ctx, 0xd);
        // Runs with the group level finished, so a raise in here unwinds from state 0xd. The
        // class's vtables are not stored yet, so an initialiser must not count on virtual calls
        // reaching the class.
        init_value(object);
        final_vtables(ctx, object, c.vtables);
    }
    node_create_end(ctx, object);
}

}  // namespace

// A new Vec3Parameter holding the zero vector; answers its NodeInterface, or 0.
GUEST_FUNCTION(0x48e680, vec3_parameter_create) {
    create_group2(
        ctx, kVec3Parameter,
        [&](uint32_t object) {
            // Writes the words at 0x44, 0x48 and 0x4c; zero bits are 0.0 as a float. One more
            // round would hit the displacement word at 0x50.
            for (uint32_t i = 0; i < 12; i += 4) write32(ctx, object + kValue + i, 0);
        },
        here);
}
// A new MatrixParameter holding the zero matrix (mat4_init with 0); answers its NodeInterface, or 0.
GUEST_FUNCTION(0x48ed10, matrix_parameter_create) {
    create_group2(
        ctx, kMatrixParameter,
        [&](uint32_t object) { call_thiscall_at(ctx, kMat4Init, object + kValue, here, {0}); }, here);
}

// The unwind actions of the two creates: (vec3 action, matrix action, mask bit (0: none), vec3 offset, matrix
// offset, body).
#define PARAMETER_GROUP2_BIT(vec3, matrix, name, bit, vec3_at, matrix_at, body)                                     NODE_UNWIND_IF_BUILT(vec3, vec3_parameter_##name, kParamObject, bit, vec3_at, body)                             NODE_UNWIND_IF_BUILT(matrix, matrix_parameter_##name, kParamObject, bit, matrix_at, body)
// These actions have no mask bit: the state alone decides whether they run, and the body gets the
// object's start as its `this`.
#define PARAMETER_GROUP2_PART(vec3, matrix, name, body)                                                              FRAMEWORK_UNWIND_SAVED(vec3, vec3_parameter_##name, kParamObject, 0, body)                                      FRAMEWORK_UNWIND_SAVED(matrix, matrix_parameter_##name, kParamObject, 0, body)

// The addresses are listed in pairs because the two creates do not run in step: the bit8 actions
// are 0x6ad apart, the bit40 ones 0x6ca. The object offsets do follow the layout there: 0x64 and
// 0x98 are both framework + 0x10.
FRAMEWORK_HANDLER(0x48ebd7, vec3_parameter_create_handler, 0x4ba1c0)
FRAMEWORK_HANDLER(0x48f2ae, matrix_parameter_create_handler, 0x4ba290)
PARAMETER_GROUP2_BIT(0x48e76c, 0x48ee19, unwind_bit8, 0x08, 0x64, 0x98, kFrameworkObjectBody)
PARAMETER_GROUP2_BIT(0x48e821, 0x48eeeb, unwind_bit40, 0x40, 0x78, 0xac, kFrameworkObjectBody)
PARAMETER_GROUP2_BIT(0x48e88e, 0x48ef6c, unwind_bit20, 0x20, 0x70, 0xa4, kNodeInterfaceBody)
PARAMETER_GROUP2_BIT(0x48e8a4, 0x48ef85, unwind_bit10, 0x10, 0x6c, 0xa0, kFrameworkObjectBody)
PARAMETER_GROUP2_BIT(0x48e973, 0x48f057, unwind_bit400, 0x400, 0x58, 0x58, kFrameworkObjectBody)
PARAMETER_GROUP2_PART(0x48ea42, 0x48f126, unwind_base, kParameterBaseDestruct)
PARAMETER_GROUP2_BIT(0x48ea4b, 0x48f12f, unwind_bit200, 0x200, 0x58, 0x58, kNodeInterfaceBBody)
PARAMETER_GROUP2_BIT(0x48ea61, 0x48f145, unwind_bit100, 0x100, 0x50, 0x50, kNodeInterfaceBody)
PARAMETER_GROUP2_BIT(0x48ea77, 0x48f15b, unwind_bit80, 0x80, 0x48, 0x48, kFrameworkObjectBody)
PARAMETER_GROUP2_PART(0x48eb36, 0x48f204, unwind_group, kParameterGroup2Destruct)
PARAMETER_GROUP2_BIT(0x48eb3f, 0x48f20d, unwind_interface_b, 0x04, 0x64, 0x98, kNodeInterfaceBBody)
PARAMETER_GROUP2_BIT(0x48eb55, 0x48f226, unwind_interface, 0x02, 0x5c, 0x90, kNodeInterfaceBody)
PARAMETER_GROUP2_BIT(0x48eb6b, 0x48f23f, unwind_framework, 0x01, 0x54, 0x88, kFrameworkObjectBody)
NODE_UNWIND_BLOCK(0x48ebca, vec3_parameter_unwind_block)
NODE_UNWIND_BLOCK(0x48f2a1, matrix_parameter_unwind_block)

// The descriptors' class name: the ToolString at +8.
GUEST_FUNCTION(0x48dff0, node_class_info_name) {
    // Answers an address inside the descriptor and not a copy, so it is good no longer than the
    // descriptor itself.
    uint32_t self = ctx.ecx;
    open_plain_frame(ctx, 4);
    write32(ctx, ctx.ebp - 4, self);
    close_plain_frame(ctx);
    return_stdcall(ctx, 0, self + 8);
}

// The descriptors' kind: the word at +4.
GUEST_FUNCTION(0x48cc80, node_class_info_kind) {
    uint32_t self = ctx.ecx;
    open_plain_frame(ctx, 4);
    write32(ctx, ctx.ebp - 4, self);
    // Unlike the name, the kind is handed back by value.
    uint32_t kind = read32(ctx, self + 4);
    close_plain_frame(ctx);
    return_stdcall(ctx, 0, kind);
}

}  // namespace sporewake
