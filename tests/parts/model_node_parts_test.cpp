// ModelNodeBase's constructor and the model-node deleting destructors.
#include "parts/parts_fixture.h"

namespace recomp::test {
namespace {

// Checks construction and destruction of model nodes by running guest routines on filled blocks
// and comparing stores, logged calls and return values. The Node constructor is replaced by a
// double that notes its caller's unwind state and flags in g_node_constructs, which the fixture
// clears for each test. The constructor is tried with the virtual bases placed by a caller's
// vbtable and with its own stand-alone layout. The deleting destructors are followed down to their
// recorded sub-teardowns, and the unwind actions are run singly from frames the tests fill in.
constexpr uint32_t kNone = 0xFFFFFFFFu;

struct NodeConstructSeen {
    uint32_t self, most_derived, state, flags;
};
std::vector<NodeConstructSeen> g_node_constructs;
// Reads the unwind state and the flags through ebp, which still points at the ModelNodeBase
// constructor's frame because the double makes none of its own.
void node_construct_double(CpuContext& ctx) {
    g_node_constructs.push_back({ctx.ecx, arg(ctx, 0), read32(ctx, ctx.ebp - 4), read32(ctx, ctx.ebp - 0x10)});
    return_stdcall(ctx, 1, ctx.ecx);
}

class ModelNodeParts : public PartsTest {
protected:
    ModelNodeParts() {
        g_node_constructs.clear();
        register_function(0x4996be, node_construct_double);
    }
};

TEST_F(ModelNodeParts, ConstructorWithoutMostDerivedClearsTheMatricesAndWritesPastTheListOnlyThroughTheVbtable) {
    // A composite's vbtable: the virtual bases at +0x100, +0x108, +0x110 and +0x118.
    uint32_t vbtable = guest_alloc(ctx, 20);
    // The vbptr is the first word of the part, so here the entries are the offsets from the part
    // itself.
    put_words(vbtable, {0, 0x100, 0x108, 0x110, 0x118});
    uint32_t part = block(0x120);
    write32(ctx, part, vbtable);
    EXPECT_EQ(call_thiscall(0x491440, part, {0}), part);

    ASSERT_EQ(g_node_constructs.size(), 1u);
    EXPECT_EQ(g_node_constructs[0].self, part);
    EXPECT_EQ(g_node_constructs[0].most_derived, 0u);
    EXPECT_EQ(g_node_constructs[0].state, kNone);  // nothing was built before the Node
    EXPECT_EQ(g_node_constructs[0].flags, 0u);

    // From 0x2c up to 0xac are 0x80 bytes, 32 words or two matrices of 16 floats. 0.0 has all bits
    // clear, so comparing the words as integers is exact.
    for (uint32_t o = 0x2c; o < 0xac; o += 4) EXPECT_EQ(read32(ctx, part + o), 0u) << o;  // both matrices, 0.0
    EXPECT_EQ(read32(ctx, part + 0xac), 0x4b2e4cu);
    // 0x11 is the unwind state at which the list is constructed, after the Node.
    std::vector<PartCall> expected = {{"list_construct", part + 0xac, 0x11}};
    EXPECT_EQ(calls(), expected);

    std::vector<std::pair<uint32_t, uint32_t>> past;
    // Leaves out the Node, the matrices and the list. A store at the stand-alone places, such as
    // +0xc0, would turn up here as an extra pair.
    for (auto w : written(part, 0x120))
        if (w.first >= 0xbc) past.push_back(w);
    // The words before the first two bases are 0 even though those bases stand 0x40 beyond their
    // stand-alone places at +0xc0 and +0xc8.
    std::vector<std::pair<uint32_t, uint32_t>> through_vbtable = {
        {0xfc, 0}, {0x100, 0x4b2dac}, {0x104, 0}, {0x108, 0x4b2d7c}, {0x110, 0x4b2d64}, {0x118, 0x4b2d1c}};
    EXPECT_EQ(past, through_vbtable);
    expect_frames_unlinked();
}

TEST_F(ModelNodeParts, ConstructorWithMostDerivedBuildsAllFourVirtualBases) {
    put_words(0x4b2d00, {0, 0xc0, 0xc8, 0xd0, 0xd8});
    // Each table is relative to the vbptr that will point at it: +0xcc - 0xc is +0xc0. In the same
    // way +0xd4 reaches +0xc0 and +0xc8, and +0xdc reaches +0xc0, +0xc8 and +0xd0.
    put_words(0x4b2cf8, {0xFFFFFFFCu, 0xFFFFFFF4u});                           // from +0xcc
    put_words(0x4b2ce8, {0xFFFFFFFCu, 0xFFFFFFECu, 0xFFFFFFF4u});              // from +0xd4
    put_words(0x4b2cd8, {0xFFFFFFFCu, 0xFFFFFFE4u, 0xFFFFFFECu, 0xFFFFFFF4u}); // from +0xdc
    uint32_t part = block(0xe0);
    EXPECT_EQ(call_thiscall(0x491440, part, {1}), part);
    ASSERT_EQ(g_node_constructs.size(), 1u);
    EXPECT_EQ(g_node_constructs[0].flags, 0xfu);
    // Building the virtual bases first moves the unwind state on to 0x0b, where the other path
    // reaches the Node still at kNone. The four flag bits record that all four bases were built
    // here.
    EXPECT_EQ(g_node_constructs[0].state, 0x0bu);
    EXPECT_EQ(read32(ctx, part), 0x4b2d00u);
    EXPECT_EQ(read32(ctx, part + 0xcc), 0x4b2cf8u);
    EXPECT_EQ(read32(ctx, part + 0xd4), 0x4b2ce8u);
    EXPECT_EQ(read32(ctx, part + 0xdc), 0x4b2cd8u);
    EXPECT_EQ(read32(ctx, part + 0xbc), 0u);
    EXPECT_EQ(read32(ctx, part + 0xc0), 0x4b2dacu);
    EXPECT_EQ(read32(ctx, part + 0xc4), 0u);
    EXPECT_EQ(read32(ctx, part + 0xc8), 0x4b2d7cu);
    EXPECT_EQ(read32(ctx, part + 0xd0), 0x4b2d64u);
    EXPECT_EQ(read32(ctx, part + 0xd8), 0x4b2d1cu);
    expect_frames_unlinked();
}

TEST_F(ModelNodeParts, ModelNodeDestroyEndsItsInterfaceBaseThenItsModelNodeBase) {
    register_function(0x491e50, record_routine<0x491e50>);  // model_node_interface_d_destruct
    register_function(0x4931f0, record_routine<0x4931f0>);  // model_node_base_destruct
    for (uint32_t flags : {0u, 1u}) {
        SCOPED_TRACE(flags);
        log() = PartsLog{};
        uint32_t start = block(0x168);
        EXPECT_EQ(call_thiscall(0x491170, start, {flags}), start);
        // The ModelNodeBase starts at +4 and its teardown is entered at its FrameworkObject 0xc0
        // further on, so it receives start + 0xc4. The interface base goes first, in state 0.
        std::vector<PartCall> expected = {{"491e50", start, 0}, {"4931f0", start + 4 + 0xc0, kNone}};
        if (flags & 1) expected.push_back({"delete", start, kNone});
        EXPECT_EQ(calls(), expected);
        EXPECT_EQ(written(start, 0x168),
                  (std::vector<std::pair<uint32_t, uint32_t>>{{0x148, kFrameworkObjectVtable}}));
        expect_frames_unlinked();
    }
}

// The destructor is entered at the FrameworkObject and has to find its way back to the start. With
// displacement 0x10 it is entered at +0xd0, reads 0x10 from +0xcc and takes off 0x10 and 0xc0. The
// calls, the store and the answer must be the same as with displacement 0.
TEST_F(ModelNodeParts, ModelNodeBaseDestroyFollowsTheDisplacementWordAndAnswersTheStart) {
    register_function(0x491bd0, record_routine<0x491bd0>);  // model_part_list_destruct
    register_function(0x493cd0, record_routine<0x493cd0>);  // node_part_destruct_e
    for (uint32_t displacement : {0u, 0x10u}) {
        for (uint32_t flags : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << "displacement " << displacement << " flags " << flags);
            log() = PartsLog{};
            uint32_t start = block(0xf0);
            uint32_t entered = start + 0xc0 + displacement;
            write32(ctx, entered - 4, displacement);
            EXPECT_EQ(call_thiscall(0x4955e0, entered, {flags}), start);
            std::vector<PartCall> expected = {{"491bd0", start + 0xac, 0}, {"493cd0", start + 0x28, kNone}};
            if (flags & 1) expected.push_back({"delete", start, kNone});
            EXPECT_EQ(calls(), expected);
            EXPECT_EQ(read32(ctx, start + 0xc0), kFrameworkObjectVtable);
        }
    }
}

struct Guarded {
    uint32_t action, bit, offset;  // the action writes the FrameworkObject vtable at this + offset
};

TEST_F(ModelNodeParts, ConstructorsGuardedActionsEndTheirBaseOnlyWhenItsBitIsSet) {
    // Interface teardowns end the FrameworkObject 8 past the interface.
    const Guarded cases[] = {
        {0x491531, 0x10, 0xd0},  {0x491606, 0x80, 0xe4},     {0x491687, 0x40, 0xdc + 8}, {0x4916a0, 0x20, 0xd8},
        {0x491785, 0x800, 0xec}, {0x491841, 0x400, 0xec + 8}, {0x49185a, 0x200, 0xe4 + 8}, {0x491873, 0x100, 0xe0},
        {0x49193a, 0x8000, 0x38}, {0x491a03, 0x4000, 0x38 + 8}, {0x491a19, 0x2000, 0x30 + 8},
        {0x491a2f, 0x1000, 0x28}, {0x491b4d, 0x8, 0xd8 + 8},   {0x491b66, 0x4, 0xd0 + 8}, {0x491b7f, 0x2, 0xc8 + 8},
        {0x491b98, 0x1, 0xc0},
    };
    for (const Guarded& c : cases) {
        // The cases cover each of the 16 bits once. The last value sets all the others, so for bit
        // 0x10 it is 0xFFEF and the action must still store nothing.
        for (uint32_t flags : {0u, c.bit, 0xFFFFu & ~c.bit}) {
            SCOPED_TRACE(testing::Message() << std::hex << c.action << " flags " << flags);
            // The furthest store is at 0xec + 8 = 0xf4, past the 0xe0 bytes of a stand-alone part,
            // so the block has to be larger.
            uint32_t part = block(0x100), ebp = frame();
            write32(ctx, ebp - 0x34, part);
            write32(ctx, ebp - 0x10, flags);
            run_action(c.action, ebp);
            std::vector<std::pair<uint32_t, uint32_t>> expected;
            if (flags & c.bit) expected.push_back({c.offset, kFrameworkObjectVtable});
            EXPECT_EQ(written(part, 0x100), expected);
        }
    }
}

// entered_at is where the kept this points within the block, offset is where the called routine's
// this must point; both count from the start.
struct Plain {
    uint32_t action, this_at, entered_at, offset;
    const char* routine;
};

TEST_F(ModelNodeParts, UnguardedActionsEndTheirPartFromTheKeptThis) {
    register_function(0x490ce0, record_routine<0x490ce0>);
    register_function(0x491bd0, record_routine<0x491bd0>);
    register_function(0x493170, record_routine<0x493170>);
    register_function(0x491e50, record_routine<0x491e50>);
    register_function(0x4931f0, record_routine<0x4931f0>);
    register_function(0x493cd0, record_routine<0x493cd0>);
    // In the last two rows this is kept at +0xc0, so the action has to step back: 0x14 to reach
    // the list at +0xac, 0x98 to reach +0x28.
    const Plain cases[] = {
        {0x4919fa, 0x34, 0, 0, "490ce0"},         {0x491a9f, 0x34, 0, 0xac, "list_destruct"},
        {0x491b35, 0x34, 0, 0xac, "491bd0"},      {0x491b44, 0x34, 0, 0, "493170"},
        {0x4911c0, 0x14, 0, 0, "491e50"},         {0x4911c9, 0x14, 0, 0xc4, "4931f0"},
        {0x495640, 0x10, 0xc0, 0xac, "491bd0"},   {0x49564c, 0x10, 0xc0, 0x28, "493cd0"},
    };
    for (const Plain& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.action);
        log() = PartsLog{};
        uint32_t start = block(0x170), ebp = frame();
        write32(ctx, ebp - c.this_at, start + c.entered_at);
        run_action(c.action, ebp);
        ASSERT_EQ(calls().size(), 1u);
        EXPECT_EQ(calls()[0].what, c.routine);
        EXPECT_EQ(calls()[0].object, start + c.offset);
    }
}

}  // namespace
}  // namespace recomp::test
