// The unwind actions of the scene's member, binding, node and parameter routines read their routine's frame
// through ebp: each destroys one part at its place in that frame, through the right body.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "scene3/scene3_fixture.h"

namespace recomp::test {
namespace {

// Runs single unwind actions against hand-made stack frames and checks which destructor body each
// one reaches and with what this. A test plants pointers and masks at fixed distances from ebp,
// calls the action through run(), and compares g_seen, or the framework's log of freed blocks,
// with its table. The bodies are replaced by recording doubles, so no planted object needs real
// contents. g_seen is shared by the whole file and has to be cleared before each run whose record
// is checked.
std::vector<std::pair<uint32_t, uint32_t>> g_seen;  // (body, ecx)

// A double is not told the address it was reached by, so each address gets its own instance with
// that address compiled in. The constant thus serves as the place to register and as the identity
// to expect. It pops no stack arguments, since these bodies take only this in ecx.
template <uint32_t Body>
void body_double(CpuContext& ctx) {
    g_seen.emplace_back(Body, ctx.ecx);
    return_stdcall_void(ctx, 0);
}

// The bodies the actions reach: import slots (bound to recording doubles) and translated routines (replaced by
// recording doubles).
constexpr uint32_t kIterDestructSlot = 0x525798, kStringDestructSlot = 0x52571c, kExceptionDestructSlot = 0x5256f0;
constexpr uint32_t kListAIterDestruct = 0x4a3240, kSceneNodeListIterDestruct = 0x4a3950;
constexpr uint32_t kListDestructSlot = 0x525754, kCursorReleaseSlot = 0x525708;
// The bodies of the create functions' actions.
constexpr uint32_t kFrameworkBody = 0x489b10, kInterfaceBody = 0x490b40, kInterfaceBBody = 0x4913d0,
                   kFourthBody = 0x491400, kNodePartDestruct = 0x490ce0, kSceneNodeListDestruct = 0x489b70,
                   kInterfaceDBody = 0x48a280, kRefRelease = 0x405cd0, kTargetDestruct = 0x491110,
                   kSceneNodeDestruct = 0x491040, kModelBaseDestruct = 0x491e50, kModelPartDestruct = 0x491da0,
                   kModelListIterDestruct = 0x4a3a60, kKind0PartDestruct = 0x491f60, kKind5PartDestruct = 0x492d20,
                   kParameterBaseDestruct = 0x493bf0, kGroup1Destruct = 0x492de0, kGroup2Destruct = 0x492e60,
                   kNamePairDestruct = 0x4a38d0, kNamePairIterDestruct = 0x4a37a0, kNamePairListDestruct = 0x4a4030,
                   kNamedObjectDestruct = 0x4a3800, kObjectBaseBody = 0x485370;

// Import slots and routine addresses are replaced by different calls: bind_import for a slot the
// code calls through, register_function for a body called at its own address. A body reached only
// by one test is registered in that test instead.
class Scene3UnwindActions : public Scene3Test {
protected:
    Scene3UnwindActions() {
        g_seen.clear();
        bind_import(kIterDestructSlot, body_double<kIterDestructSlot>);
        bind_import(kStringDestructSlot, body_double<kStringDestructSlot>);
        bind_import(kExceptionDestructSlot, body_double<kExceptionDestructSlot>);
        register_function(kListAIterDestruct, body_double<kListAIterDestruct>);
        register_function(kSceneNodeListIterDestruct, body_double<kSceneNodeListIterDestruct>);
        bind_import(kListDestructSlot, body_double<kListDestructSlot>);
        bind_import(kCursorReleaseSlot, body_double<kCursorReleaseSlot>);
        register_function(kFrameworkBody, body_double<kFrameworkBody>);
        register_function(kInterfaceBody, body_double<kInterfaceBody>);
        register_function(kInterfaceBBody, body_double<kInterfaceBBody>);
        register_function(kFourthBody, body_double<kFourthBody>);
        register_function(kNodePartDestruct, body_double<kNodePartDestruct>);
        register_function(kSceneNodeListDestruct, body_double<kSceneNodeListDestruct>);
        register_function(kInterfaceDBody, body_double<kInterfaceDBody>);
        register_function(kRefRelease, body_double<kRefRelease>);
        register_function(kTargetDestruct, body_double<kTargetDestruct>);
        register_function(kSceneNodeDestruct, body_double<kSceneNodeDestruct>);
        register_function(kModelBaseDestruct, body_double<kModelBaseDestruct>);
        register_function(kModelPartDestruct, body_double<kModelPartDestruct>);
        register_function(kModelListIterDestruct, body_double<kModelListIterDestruct>);
        register_function(kKind0PartDestruct, body_double<kKind0PartDestruct>);
        register_function(kKind5PartDestruct, body_double<kKind5PartDestruct>);
        register_function(kParameterBaseDestruct, body_double<kParameterBaseDestruct>);
        register_function(kGroup1Destruct, body_double<kGroup1Destruct>);
        register_function(kGroup2Destruct, body_double<kGroup2Destruct>);
        register_function(kNamePairDestruct, body_double<kNamePairDestruct>);
        register_function(kNamePairIterDestruct, body_double<kNamePairIterDestruct>);
        register_function(kNamePairListDestruct, body_double<kNamePairListDestruct>);
        register_function(kNamedObjectDestruct, body_double<kNamedObjectDestruct>);
        register_function(kObjectBaseBody, body_double<kObjectBaseBody>);
    }
    // Points into the middle of a 0x400-byte block, so that locals below ebp (down to ebp - 0x64
    // in these tables) and arguments above it (ebp + 8) both fall inside the allocation.
    uint32_t frame() { return guest_alloc(ctx, 0x400) + 0x200; }
    // An action borrows the frame of the routine being unwound, so it must leave the stack
    // balanced and ebp as it was. Both are checked on each call, which is why the tests go through
    // here rather than through call directly.
    void run(uint32_t action, uint32_t ebp) {
        uint32_t esp = ctx.esp;
        ctx.ebp = ebp;
        call(ctx, action, 0x7E0FFFF0);
        EXPECT_EQ(ctx.esp, esp);
        EXPECT_EQ(ctx.ebp, ebp);
    }
};

// An action that destroys the part at ebp - offset through `body`.
struct LocalCase {
    // The part lies in the frame itself, so this is computed from ebp and nothing is read from the
    // frame: with ebp at 0x10200 and offset 0x18 the body must see 0x101e8.
    uint32_t action, offset, body;
};

// Neighbouring actions of one routine often use the same offset with different bodies, such as
// 0x49bde4 and 0x49be47, both at ebp - 0x1c. The body is therefore checked as well as the address.
TEST_F(Scene3UnwindActions, PartsOfTheFrameAreDestroyedThroughTheirBodies) {
    const LocalCase cases[] = {
        // scene_member_count, scene_member_at, scene_update_members, scene_remove_binding
        {0x4976c4, 0x18, kIterDestructSlot},      {0x49774a, 0x18, kListAIterDestruct},
        {0x4977c1, 0x24, kIterDestructSlot},      {0x4978c2, 0x64, kStringDestructSlot},
        {0x49794f, 0x4c, kExceptionDestructSlot}, {0x497959, 0x34, kStringDestructSlot},
        {0x497963, 0x18, kStringDestructSlot},    {0x49796d, 0x24, kListAIterDestruct},
        {0x497a59, 0x18, kIterDestructSlot},      {0x497b65, 0x18, kListAIterDestruct},
        {0x497e8f, 0x18, kIterDestructSlot},      {0x497fba, 0x38, kExceptionDestructSlot},
        {0x497fc4, 0x40, kStringDestructSlot},
        // scene_node_build
        {0x49b9e2, 0x1c, kIterDestructSlot},      {0x49bc62, 0x1c, kCursorReleaseSlot},
        // scene_node_member_at, scene_node_remove_member
        {0x49bde4, 0x1c, kIterDestructSlot},      {0x49be47, 0x1c, kSceneNodeListIterDestruct},
        {0x49bf98, 0x20, kIterDestructSlot},      {0x49c1a1, 0x48, kExceptionDestructSlot},
        {0x49c1ab, 0x30, kStringDestructSlot},    {0x49c1b5, 0x28, kStringDestructSlot},
        {0x49c1bf, 0x14, kStringDestructSlot},    {0x49c1c9, 0x20, kSceneNodeListIterDestruct},
        // model_node_transform_entry_at, _find, _broadcast
        {0x49d39a, 0x1c, kIterDestructSlot},      {0x49d3fd, 0x1c, kModelListIterDestruct},
        {0x49d879, 0x18, kIterDestructSlot},      {0x49d906, 0x18, kModelListIterDestruct},
        {0x49d9ac, 0x18, kIterDestructSlot},      {0x49da10, 0x18, kModelListIterDestruct},
        // controller_base_read, controller_base_write
        {0x49b5f8, 0x20, kStringDestructSlot},    {0x49b602, 0x28, kStringDestructSlot},
        {0x49b7ad, 0x48, kStringDestructSlot},    {0x49b7b7, 0x40, kStringDestructSlot},
        {0x49b7c1, 0x28, kNamePairDestruct},      {0x49b7ca, 0x38, kStringDestructSlot},
        {0x49b7d4, 0x30, kStringDestructSlot},    {0x49b8a8, 0x18, kIterDestructSlot},
        {0x49b92e, 0x18, kNamePairIterDestruct},
        // parameter_resolve
        {0x49b0bc, 0x28, kIterDestructSlot},      {0x49b1fe, 0x28, kNamePairIterDestruct},
    };
    for (const LocalCase& c : cases) {
        SCOPED_TRACE(c.action);
        g_seen.clear();
        uint32_t ebp = frame();
        run(c.action, ebp);
        // Comparing the whole vector demands exactly one call, so an action that destroys its part
        // twice, or a second part too, fails here.
        EXPECT_EQ(g_seen, (std::vector<std::pair<uint32_t, uint32_t>>{{c.body, ebp - c.offset}}));
    }
}

// A negative offset means one more step of indirection: the word at ebp - 0x28 holds the address
// of the slot, and that address is the this of the release. At offset 8 the slot is in the frame
// itself, so this is ebp + 8 and nothing has to be planted.
TEST_F(Scene3UnwindActions, ReferencesAreReleasedFromTheirArgumentSlots) {
    // The copies: the frame word holds the address of the argument word; the source: the argument at ebp + 8.
    const std::pair<uint32_t, int32_t> cases[] = {{0x49bc50, -0x28}, {0x49bc59, -0x24}, {0x49bc6b, 8}, {0x49af02, 8}};
    for (const auto& [action, offset] : cases) {
        SCOPED_TRACE(action);
        g_seen.clear();
        // The cast turns -0x28 into 0xFFFFFFD8, and adding that modulo 2^32 gives ebp - 0x28.
        uint32_t ebp = frame(), slot = ebp + static_cast<uint32_t>(offset);
        if (offset < 0) {
            slot = guest_alloc(ctx, 4);
            put32(ebp + static_cast<uint32_t>(offset), slot);
        }
        run(action, ebp);
        EXPECT_EQ(g_seen, (std::vector<std::pair<uint32_t, uint32_t>>{{kRefRelease, slot}}));
    }
}

// Here the frame word is a pointer to memory that has been allocated. The action passes the
// pointer's value on to be freed, not the address of the word.
TEST_F(Scene3UnwindActions, FreshBlocksAreFreedFromTheirFrameWord) {
    const std::pair<uint32_t, uint32_t> cases[] = {{0x497e00, 0x1c}, {0x497e12, 0x14}, {0x49bbae, 0x54},
                                                   {0x49befa, 0x10}};
    for (const auto& [action, offset] : cases) {
        SCOPED_TRACE(action);
        uint32_t ebp = frame(), block = guest_alloc(ctx, 12);
        put32(ebp - offset, block);
        run(action, ebp);
        // The log accumulates over the loop, so its last entry is the one that belongs to this
        // run.
        EXPECT_EQ(framework_log().freed.back(), block);
    }
}

// A create function's action: `body` on the object kept at ebp - object_at, plus offset; when `bit` is not 0,
// only while that bit of the construction mask is set.
struct CreateCase {
    // Unlike LocalCase, the frame holds only a pointer to the object. For {0x489822, 0x34, 0x04,
    // 0x64} the action reads the object from ebp - 0x34 and, if bit 4 of the mask is set, destroys
    // the part at object + 0x64.
    uint32_t action, object_at, bit, offset, body;
};

// The mask tells which parts have been built so far. An action that ignored its bit would destroy
// a part that was never constructed, so each conditional action is run with its bit set and with
// it clear.
TEST_F(Scene3UnwindActions, CreateActionsUndoAPartOnlyWhenItsMaskBitIsSet) {
    const CreateCase cases[] = {
        // scene_node_create: the object at ebp-0x34
        {0x489822, 0x34, 0x04, 0x64, kFrameworkBody}, {0x4898d7, 0x34, 0x20, 0x14, kFrameworkBody},
        {0x489940, 0x34, 0x10, 0x0c, kInterfaceBody}, {0x489956, 0x34, 0x08, 0x08, kFrameworkBody},
        {0x4899b5, 0x34, 0, 0x34, kListDestructSlot}, {0x489a54, 0x34, 0, 0x34, kSceneNodeListDestruct},
        {0x489a60, 0x34, 0, 0x08, kNodePartDestruct}, {0x489a6c, 0x34, 0, 0x00, kInterfaceBBody},
        {0x489a75, 0x34, 0x02, 0x5c, kInterfaceBody}, {0x489a8b, 0x34, 0x01, 0x54, kFrameworkBody},
        // animated_node_create: the object at ebp-0x38
        {0x489ebc, 0x38, 0x04, 0x98, kFrameworkBody}, {0x489f7e, 0x38, 0x20, 0x64, kFrameworkBody},
        {0x489ff2, 0x38, 0, 0x34, kListDestructSlot}, {0x48a091, 0x38, 0, 0x34, kSceneNodeListDestruct},
        {0x48a09d, 0x38, 0, 0x08, kNodePartDestruct}, {0x48a0a9, 0x38, 0, 0x00, kInterfaceBBody},
        {0x48a0b2, 0x38, 0x10, 0x5c, kInterfaceBody}, {0x48a0c8, 0x38, 0x08, 0x54, kFrameworkBody},
        {0x48a119, 0x38, 0, 0x50, kInterfaceDBody},   {0x48a1b1, 0x38, 0, 0x54, kRefRelease},
        {0x48a1bd, 0x38, 0, 0x50, kTargetDestruct},   {0x48a1c9, 0x38, 0, 0x00, kSceneNodeDestruct},
        {0x48a1d2, 0x38, 0x02, 0x90, kInterfaceBody}, {0x48a1eb, 0x38, 0x01, 0x88, kFrameworkBody},
        // model_node_create: the object at ebp-0x38
        {0x48a50c, 0x38, 0x10, 0x158, kFrameworkBody},  {0x48a5e1, 0x38, 0x80, 0x16c, kFrameworkBody},
        {0x48a662, 0x38, 0x40, 0x164, kInterfaceBody},  {0x48a67b, 0x38, 0x20, 0x160, kFrameworkBody},
        {0x48a79e, 0x38, 0x400, 0x174, kInterfaceBBody}, {0x48a7b7, 0x38, 0x200, 0x16c, kInterfaceBody},
        {0x48a7d0, 0x38, 0x100, 0x168, kFrameworkBody}, {0x48a837, 0x38, 0, 0x000, kInterfaceDBody},
        {0x48a8d7, 0x38, 0, 0x000, kModelBaseDestruct}, {0x48a8e0, 0x38, 0, 0x004, kModelPartDestruct},
        {0x48a8ec, 0x38, 0x08, 0x160, kFourthBody},     {0x48a905, 0x38, 0x04, 0x158, kInterfaceBBody},
        {0x48a91e, 0x38, 0x02, 0x150, kInterfaceBody},  {0x48a937, 0x38, 0x01, 0x148, kFrameworkBody},
        // node_kind0_create: the object at ebp-0x38
        {0x48ac56, 0x38, 0x10, 0xb4, kFrameworkBody},   {0x48ad2b, 0x38, 0x80, 0xc8, kFrameworkBody},
        {0x48adac, 0x38, 0x40, 0xc0, kInterfaceBody},   {0x48adc5, 0x38, 0x20, 0xbc, kFrameworkBody},
        {0x48aeaa, 0x38, 0x800, 0xd4, kFrameworkBody},  {0x48af66, 0x38, 0x400, 0xd4, kInterfaceBBody},
        {0x48af7f, 0x38, 0x200, 0xcc, kInterfaceBody},  {0x48af98, 0x38, 0x100, 0xc8, kFrameworkBody},
        {0x48b07d, 0x38, 0, 0x00, kKind0PartDestruct},  {0x48b086, 0x38, 0x08, 0xc0, kFourthBody},
        {0x48b09f, 0x38, 0x04, 0xb4, kInterfaceBBody},  {0x48b0b8, 0x38, 0x02, 0xac, kInterfaceBody},
        {0x48b0d1, 0x38, 0x01, 0xa4, kFrameworkBody},
        // node_kind5_create: the object at ebp-0x34
        {0x48b38e, 0x34, 0x10, 0x84, kFrameworkBody},   {0x48b463, 0x34, 0x80, 0x98, kFrameworkBody},
        {0x48b4e4, 0x34, 0x40, 0x90, kInterfaceBody},   {0x48b4fd, 0x34, 0x20, 0x8c, kFrameworkBody},
        {0x48b620, 0x34, 0x400, 0xa4, kInterfaceBBody}, {0x48b639, 0x34, 0x200, 0x9c, kInterfaceBody},
        {0x48b652, 0x34, 0x100, 0x98, kFrameworkBody},  {0x48b72d, 0x34, 0, 0x00, kKind5PartDestruct},
        {0x48b736, 0x34, 0x08, 0x90, kFourthBody},      {0x48b74f, 0x34, 0x04, 0x84, kInterfaceBBody},
        {0x48b768, 0x34, 0x02, 0x7c, kInterfaceBody},   {0x48b77e, 0x34, 0x01, 0x74, kFrameworkBody},
        // vec3_parameter_create and matrix_parameter_create: the object at ebp-0x38
        {0x48e76c, 0x38, 0x08, 0x64, kFrameworkBody},   {0x48ee19, 0x38, 0x08, 0x98, kFrameworkBody},
        {0x48e821, 0x38, 0x40, 0x78, kFrameworkBody},   {0x48eeeb, 0x38, 0x40, 0xac, kFrameworkBody},
        {0x48e88e, 0x38, 0x20, 0x70, kInterfaceBody},   {0x48ef6c, 0x38, 0x20, 0xa4, kInterfaceBody},
        {0x48e8a4, 0x38, 0x10, 0x6c, kFrameworkBody},   {0x48ef85, 0x38, 0x10, 0xa0, kFrameworkBody},
        {0x48e973, 0x38, 0x400, 0x58, kFrameworkBody},  {0x48f057, 0x38, 0x400, 0x58, kFrameworkBody},
        {0x48ea42, 0x38, 0, 0, kParameterBaseDestruct}, {0x48f126, 0x38, 0, 0, kParameterBaseDestruct},
        {0x48ea4b, 0x38, 0x200, 0x58, kInterfaceBBody}, {0x48f12f, 0x38, 0x200, 0x58, kInterfaceBBody},
        {0x48ea61, 0x38, 0x100, 0x50, kInterfaceBody},  {0x48f145, 0x38, 0x100, 0x50, kInterfaceBody},
        {0x48ea77, 0x38, 0x80, 0x48, kFrameworkBody},   {0x48f15b, 0x38, 0x80, 0x48, kFrameworkBody},
        {0x48eb36, 0x38, 0, 0, kGroup2Destruct},        {0x48f204, 0x38, 0, 0, kGroup2Destruct},
        {0x48eb3f, 0x38, 0x04, 0x64, kInterfaceBBody},  {0x48f20d, 0x38, 0x04, 0x98, kInterfaceBBody},
        {0x48eb55, 0x38, 0x02, 0x5c, kInterfaceBody},   {0x48f226, 0x38, 0x02, 0x90, kInterfaceBody},
        {0x48eb6b, 0x38, 0x01, 0x54, kFrameworkBody},   {0x48f23f, 0x38, 0x01, 0x88, kFrameworkBody},
    };
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.action);
        // One block serves all masks of a case, because the doubles only record addresses and
        // leave it unchanged. Its 0x200 bytes cover the largest offset in the table, 0x174.
        uint32_t object = guest_alloc(ctx, 0x200);
        // All bits, no bits, and all but the tested one: for bit 0x04 the last mask is 0xFFB. That
        // third run catches an action testing the wrong bit, which the first two cannot tell
        // apart. 0xFFF is wide enough because the highest bit in the table is 0x800.
        for (uint32_t mask : {0xFFFu, 0u, 0xFFFu & ~c.bit}) {
            // An unconditional action destroys its part whatever the mask holds, so the
            // expectation of no call at mask 0 would not fit it. Its third mask is 0xFFF & ~0,
            // again 0xFFF, so it simply runs twice with all bits set.
            if (c.bit == 0 && mask != 0xFFFu) continue;
            g_seen.clear();
            uint32_t ebp = frame();
            put32(ebp - c.object_at, object);
            // The create functions in this table keep their mask at ebp - 0x20, whichever of ebp -
            // 0x34 or ebp - 0x38 holds the object.
            put32(ebp - 0x20, mask);
            run(c.action, ebp);
            // For bit 0 the test falls back to the full mask, which is nonzero in the runs that
            // get this far, so a call is expected.
            if (mask & (c.bit == 0 ? 0xFFFu : c.bit)) {
                EXPECT_EQ(g_seen, (std::vector<std::pair<uint32_t, uint32_t>>{{c.body, object + c.offset}}));
            } else {
                // Prints the mask on failure, since the trace names only the action and two of the
                // three masks lead here.
                EXPECT_TRUE(g_seen.empty()) << mask;
            }
        }
    }
}

// One table covers six routines, because their actions sit at equal distances from each entry:
// 0x48b930 + 0xec = 0x48ba1c is the counterpart of 0x48bfa0 + 0xec. A change to one row therefore
// affects the expectation for all six.
TEST_F(Scene3UnwindActions, TheFirstGroupParametersShareTheirActionsAtTheSameOffsets) {
    struct Action {
        // Here offset is the distance from the routine's entry to the action, while at is the
        // part's place in the object. In CreateCase the name offset stands for the latter.
        uint32_t offset, bit, at, body;
    };
    const Action actions[] = {
        {0xec, 0x08, 0x60, kFrameworkBody},   {0x1a1, 0x40, 0x74, kFrameworkBody}, {0x20e, 0x20, 0x6c, kInterfaceBody},
        {0x224, 0x10, 0x68, kFrameworkBody},  {0x2f3, 0x400, 0x58, kFrameworkBody}, {0x3c2, 0, 0, kParameterBaseDestruct},
        {0x3cb, 0x200, 0x58, kInterfaceBBody}, {0x3e1, 0x100, 0x50, kInterfaceBody}, {0x3f7, 0x80, 0x48, kFrameworkBody},
        {0x493, 0, 0, kGroup1Destruct},       {0x49c, 0x04, 0x60, kInterfaceBBody}, {0x4b2, 0x02, 0x58, kInterfaceBody},
        {0x4c8, 0x01, 0x50, kFrameworkBody},
    };
    for (uint32_t entry : {0x48b930u, 0x48bfa0u, 0x48c610u, 0x48cca0u, 0x48d310u, 0x48d980u}) {
        for (const Action& a : actions) {
            SCOPED_TRACE(entry + a.offset);
            uint32_t object = guest_alloc(ctx, 0x100);
            // Bit 0x08 gives the masks 0xFFF and 0xFF7, so the second run lacks just the bit under
            // test. For an unconditional action both masks are 0xFFF and both runs expect the
            // call.
            for (uint32_t mask : {0xFFFu, a.bit == 0 ? 0xFFFu : 0xFFFu & ~a.bit}) {
                g_seen.clear();
                uint32_t ebp = frame();
                put32(ebp - 0x38, object);
                put32(ebp - 0x20, mask);
                run(entry + a.offset, ebp);
                if (a.bit == 0 || (mask & a.bit) != 0) {
                    EXPECT_EQ(g_seen, (std::vector<std::pair<uint32_t, uint32_t>>{{a.body, object + a.at}}));
                } else {
                    EXPECT_TRUE(g_seen.empty());
                }
            }
        }
        // The last action of each routine, at entry + 0x527 (0x48be57 for the first), frees the
        // raw block kept at ebp - 0x18. That is another frame word than the object pointer at ebp
        // - 0x38, so it gets a frame of its own.
        uint32_t ebp = frame(), block = guest_alloc(ctx, 0x68);
        put32(ebp - 0x18, block);
        run(entry + 0x527, ebp);
        EXPECT_EQ(framework_log().freed.back(), block);
    }
}

TEST_F(Scene3UnwindActions, DestructorActionsReachThePartFromTheKeptThis) {
    // Static because the lambdas below are registered as plain functions and so cannot capture a
    // local. It outlives the test, hence the clear before use.
    static std::vector<std::pair<uint32_t, uint32_t>> seen;
    seen.clear();
    register_function(0x494150, [](CpuContext& c) { seen.emplace_back(0x494150, c.ecx), return_stdcall_void(c, 0); });
    register_function(0x493e00, [](CpuContext& c) { seen.emplace_back(0x493e00, c.ecx), return_stdcall_void(c, 0); });
    struct Case {
        uint32_t action, body;
        int32_t shift;
    };
    // The shift leads from the kept this to the part: with -0x0c and a this of 0x2080 the body
    // must see 0x2074.
    const Case cases[] = {{0x4940e3, 0x494150, -0x04}, {0x494313, 0x494150, -0x0c}, {0x4944e3, 0x494150, -0x40},
                          {0x49418e, 0x493e00, 0},     {0x48f320, kListDestructSlot, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        seen.clear();
        g_seen.clear();
        // Starts 0x80 into the block so that the negative shifts, down to -0x40, still point
        // inside it.
        uint32_t ebp = frame(), self = guest_alloc(ctx, 0x100) + 0x80;
        put32(ebp - 0x10, self);
        run(c.action, ebp);
        std::vector<std::pair<uint32_t, uint32_t>> expected{{c.body, self + static_cast<uint32_t>(c.shift)}};
        // The list destructor is bound by the fixture and records into g_seen, while the two
        // bodies registered above record into the local vector, so the case's body decides which
        // record to read.
        EXPECT_EQ(c.body == kListDestructSlot ? g_seen : seen, expected);
    }
}

TEST_F(Scene3UnwindActions, ControllerActionsReachTheirPartsFromTheKeptObject) {
    // (action, where the object is kept, member, body): the constructor keeps this at ebp-0x14, the read its new
    // list node at ebp-0x50.
    const CreateCase cases[] = {
        {0x49b416, 0x14, 0, 0x44, kListDestructSlot},   {0x49b487, 0x14, 0, 0x44, kNamePairListDestruct},
        {0x49b493, 0x14, 0, 0x3c, kStringDestructSlot}, {0x49b4a0, 0x14, 0, 0x34, kStringDestructSlot},
        {0x49b4ad, 0x14, 0, 0x00, kNamedObjectDestruct}, {0x49b6d9, 0x50, 0, 0x10, kStringDestructSlot},
        {0x49b6e6, 0x50, 0, 0x08, kStringDestructSlot}, {0x49b70b, 0x50, 0, 0x08, kNamePairDestruct},
    };
    // The pointer's place varies by case, and both kinds go through the same steps: for {0x49b6d9,
    // 0x50, 0, 0x10} the word at ebp - 0x50 is planted and the string destructor must get object +
    // 0x10.
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.action);
        g_seen.clear();
        uint32_t ebp = frame(), object = guest_alloc(ctx, 0x60);
        put32(ebp - c.object_at, object);
        run(c.action, ebp);
        EXPECT_EQ(g_seen, (std::vector<std::pair<uint32_t, uint32_t>>{{c.body, object + c.offset}}));
    }
    // The ObjectBase only when the constructor built it (mask bit 1 at ebp-0x10).
    for (uint32_t mask : {1u, 0u}) {
        g_seen.clear();
        uint32_t ebp = frame(), object = guest_alloc(ctx, 0x60);
        put32(ebp - 0x14, object);
        put32(ebp - 0x10, mask);
        run(0x49b4b6, ebp);
        // The mask is 1 or 0, so it is also the expected number of calls. Checking the size first
        // and indexing only under the mask keeps the 0 case from reading an empty vector.
        EXPECT_EQ(g_seen.size(), mask);
        if (mask) {
            EXPECT_EQ(g_seen[0], (std::pair<uint32_t, uint32_t>{kObjectBaseBody, object + 0x58}));
        }
    }
    // The same frame word, ebp - 0x50, that led to the list node's strings above also gives the
    // block to free: its parts are destroyed through the pointer, then the memory goes by the
    // pointer itself.
    uint32_t ebp = frame(), block = guest_alloc(ctx, 24);
    put32(ebp - 0x50, block);
    run(0x49b742, ebp);
    EXPECT_EQ(framework_log().freed.back(), block);
}

TEST_F(Scene3UnwindActions, DestructorActionsReachTheirMembersFromTheKeptThis) {
    constexpr uint32_t kObjectList = 0x4098b0, kEmpty = 0x492f30, kKind0List = 0x492080, kInterfaceD = 0x493da0,
                       kPartF = 0x493d30, kPartE = 0x493cd0, kNamedAdjusted = 0x4a39b0;
    // These bodies are reached by this test alone, so they are registered here, after the
    // fixture's constructor has set up the common ones.
    register_function(kObjectList, body_double<kObjectList>);
    register_function(kEmpty, body_double<kEmpty>);
    register_function(kKind0List, body_double<kKind0List>);
    register_function(kInterfaceD, body_double<kInterfaceD>);
    register_function(kPartF, body_double<kPartF>);
    register_function(kPartE, body_double<kPartE>);
    register_function(kNamedAdjusted, body_double<kNamedAdjusted>);
    struct Case {
        uint32_t action, body;
        // Signed, because the kept this may point past the start of the object, with members on
        // either side of it: from -0x44 up to 0x80 in the table.
        int32_t shift;  // from the kept this
    };
    const Case cases[] = {
        {0x4a3a15, kObjectList, -0x14},         {0x4a3a21, kStringDestructSlot, -0x20},
        {0x4a3a2e, kStringDestructSlot, -0x28}, {0x4a3a3b, kEmpty, -0x28},
        {0x4a3fe5, kNamePairListDestruct, -0x14}, {0x4a3ff1, kStringDestructSlot, -0x1c},
        {0x4a3ffe, kStringDestructSlot, -0x24}, {0x4a400b, kNamedAdjusted, -0x24},
        {0x4a3b2a, kKind0List, 0x80},           {0x4a3b39, kInterfaceD, 0},
        {0x4a3b60, kPartF, 0x70},               {0x4a3b8d, kEmpty, 0},
        {0x4a3c9e, kInterfaceDBody, 0},         {0x4a5403, kPartE, -0x44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        g_seen.clear();
        uint32_t ebp = frame(), self = guest_alloc(ctx, 0x100) + 0x80;
        put32(ebp - 0x10, self);
        run(c.action, ebp);
        EXPECT_EQ(g_seen, (std::vector<std::pair<uint32_t, uint32_t>>{{c.body, self + static_cast<uint32_t>(c.shift)}}));
    }
    // The null test of the two NodeKind0Part actions: a kept this of 8 is an object at 0.
    for (auto [action, expected] : {std::pair{0x4a3b39u, 0u}, std::pair{0x4a3b60u, 0x6cu}}) {
        g_seen.clear();
        uint32_t ebp = frame();
        put32(ebp - 0x10, 8);
        run(action, ebp);
        // Has to stop the test on failure, because the next line indexes the first record.
        ASSERT_EQ(g_seen.size(), 1u);
        EXPECT_EQ(g_seen[0].second, expected);
    }
}

TEST_F(Scene3UnwindActions, CreateFunctionsFreeTheirBlock) {
    // These actions run when the block is allocated but its object is not complete, so the memory
    // is all that is left to release. The pointer is at ebp - 0x18, except for 0x489c70, which
    // keeps it at ebp - 0x14.
    for (uint32_t action : {0x489aeau, 0x48a24du, 0x489c70u, 0x48a999u, 0x48b133u, 0x48b7ddu, 0x48ebcau, 0x48f2a1u}) {
        SCOPED_TRACE(action);
        uint32_t ebp = frame(), block = guest_alloc(ctx, 12);
        put32(ebp - (action == 0x489c70u ? 0x14 : 0x18), block);
        run(action, ebp);
        EXPECT_EQ(framework_log().freed.back(), block);
    }
    // This last action destroys a list instead of freeing a block. The frame word at ebp - 0x10
    // holds the list's address, so the destructor must receive the stored value and not ebp -
    // 0x10.
    uint32_t ebp = frame(), list = guest_alloc(ctx, 16);
    put32(ebp - 0x10, list);
    g_seen.clear();
    run(0x489bc0, ebp);
    EXPECT_EQ(g_seen, (std::vector<std::pair<uint32_t, uint32_t>>{{kListDestructSlot, list}}));
}

}  // namespace
}  // namespace recomp::test
