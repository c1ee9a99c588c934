// NodeKind5Part's constructor, its teardown and the unwind actions around them.
#include "parts/parts_fixture.h"

namespace recomp::test {
namespace {

// Runs guest routines by address on blocks of guest memory, then checks which words changed, which
// nested routines were reached, with what this and in which unwind state. A double replaces the
// TransformNode constructor and copies its caller's locals into g_seen, so a test can look at the
// part half built; the fixture empties g_seen and g_watch before each test. Constructor and
// teardown run as a whole, while each unwind action runs alone on a hand-made frame that holds the
// kept this and, for guarded actions, the mask of built virtual bases.
constexpr uint32_t kNone = 0xFFFFFFFFu;

struct TransformSeen {
    uint32_t self, most_derived, state, mask, watched;
};
std::vector<TransformSeen> g_seen;
// Guest address sampled during the nested call, or 0 for no sampling. It catches a value that the
// constructor overwrites before it returns.
uint32_t g_watch = 0;
// The double sets up no frame, so ebp is still that of the constructor under test and ebp - 4 and
// ebp - 0x10 are its unwind state and mask. It pops one argument and returns this, as the caller
// expects of a thiscall constructor.
void transform_construct_double(CpuContext& ctx) {
    g_seen.push_back({ctx.ecx, arg(ctx, 0), read32(ctx, ctx.ebp - 4), read32(ctx, ctx.ebp - 0x10),
                      g_watch ? read32(ctx, g_watch) : 0});
    return_stdcall(ctx, 1, ctx.ecx);
}

class Kind5Parts : public PartsTest {
protected:
    Kind5Parts() {
        g_seen.clear();
        g_watch = 0;
        register_function(0x49dd0f, transform_construct_double);
    }
};

TEST_F(Kind5Parts, ConstructorWithoutMostDerivedWritesPastItsPartOnlyThroughItsVbtable) {
    uint32_t vbtable = guest_alloc(ctx, 20);
    // Entries count from the vbptr at part + 4: 0x70 leads to +0x74, 0x78 to +0x7c, 0x80 to +0x84
    // and 0x8c to +0x90.
    put_words(vbtable, {0xFFFFFFFCu, 0x70, 0x78, 0x80, 0x8c});  // FrameworkObject +0x74 ... +0x90
    uint32_t part = block(0x98);
    write32(ctx, part + 4, vbtable);
    g_watch = part + 0x74;
    EXPECT_EQ(call_thiscall(0x492250, part, {0}), part);

    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].self, part + 8);
    EXPECT_EQ(g_seen[0].most_derived, 0u);
    EXPECT_EQ(g_seen[0].state, 18u);
    EXPECT_EQ(g_seen[0].mask, 0u);
    EXPECT_EQ(g_seen[0].watched, 0x4b2f14u);  // NodeKind5PartBase's, while the TransformNode is built

    // The test's own write at +4 is listed too, and its value shows that the caller's table was
    // kept. The zeros at +0x70, +0x78 and +0x8c each sit in the word just before a virtual base.
    std::vector<std::pair<uint32_t, uint32_t>> stores = {
        {0, 0x4b3014},    {4, vbtable},     {0x70, 0}, {0x74, 0x4b2ffc}, {0x78, 0},
        {0x7c, 0x4b2fcc}, {0x84, 0x4b2fb4}, {0x8c, 0}, {0x90, 0x4b2f94}};
    EXPECT_EQ(written(part, 0x98), stores);  // +0x80, +0x88 and +0x94 untouched
    expect_frames_unlinked();
}

TEST_F(Kind5Parts, ConstructorWithMostDerivedBuildsTheFourVirtualBases) {
    // With the flag set the constructor installs its own tables, so their entries must be in guest
    // memory before the call. Later bases point backwards: from the vbptr at +0x80, 0xFFFFFFF4 is
    // -0xc and gives +0x74.
    put_words(0x4b2f78, {0xFFFFFFFCu, 0x70, 0x78, 0x80, 0x8c});
    put_words(0x4b2f58, {0xFFFFFFFCu, 0xFFFFFFF4u});
    put_words(0x4b2f48, {0xFFFFFFFCu, 0xFFFFFFECu, 0xFFFFFFF4u});
    put_words(0x4b2f38, {0xFFFFFFFCu, 0xFFFFFFE0u, 0xFFFFFFE8u, 0xFFFFFFF0u});
    uint32_t part = block(0x98);
    EXPECT_EQ(call_thiscall(0x492250, part, {1}), part);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].mask, 0xfu);
    EXPECT_EQ(g_seen[0].state, 18u);
    std::vector<std::pair<uint32_t, uint32_t>> stores = {
        {0, 0x4b3014},    {4, 0x4b2f78},    {8, 0x4b2f60},    {0x70, 0},        {0x74, 0x4b2ffc},
        {0x78, 0},        {0x7c, 0x4b2fcc}, {0x80, 0x4b2f58}, {0x84, 0x4b2fb4}, {0x88, 0x4b2f48},
        {0x8c, 0},        {0x90, 0x4b2f94}, {0x94, 0x4b2f38}};
    EXPECT_EQ(written(part, 0x98), stores);
}

TEST_F(Kind5Parts, TeardownEndsTheTransformNodeThenTheFirstBaseThenStoresTheFrameworkObject) {
    register_function(0x493d30, record_routine<0x493d30>);
    register_function(0x492f30, record_routine<0x492f30>);
    uint32_t part = block(0x98);
    call_thiscall(0x492d20, part, {});
    // The TransformNode starts at +8 and is entered 0x6c further on, hence +0x74. The state is 0
    // during the first call and has dropped to kNone before the second.
    std::vector<PartCall> expected = {{"493d30", part + 0x74, 0}, {"492f30", part + 8, kNone}};
    EXPECT_EQ(calls(), expected);
    EXPECT_EQ(written(part, 0x98), (std::vector<std::pair<uint32_t, uint32_t>>{{0x74, kFrameworkObjectVtable}}));
    expect_frames_unlinked();
}

// this_at is how far below ebp the frame keeps this; bit is the mask bit that the action tests.
struct Guarded {
    uint32_t action, this_at, bit, offset;  // the FrameworkObject vtable lands at this + offset
};

TEST_F(Kind5Parts, GuardedActionsEndTheirBaseOnlyWhenItsBitIsSet) {
    const Guarded cases[] = {
        {0x4929bc, 0x30, 0x8, 0x90 + 8},      {0x4929d5, 0x30, 0x4, 0x84 + 8},     {0x4929ee, 0x30, 0x2, 0x7c + 8},
        {0x492a04, 0x30, 0x1, 0x74},          {0x492344, 0x30, 0x10, 0x84},        {0x492419, 0x30, 0x80, 0x98},
        {0x49249a, 0x30, 0x40, 0x90 + 8},     {0x4924b3, 0x30, 0x20, 0x8c},        {0x492598, 0x30, 0x800, 0xa4},
        {0x492679, 0x30, 0x2000, 0xb0 + 8},   {0x492692, 0x30, 0x1000, 0xac},      {0x492730, 0x30, 0x400, 0xa4 + 8},
        {0x492749, 0x30, 0x200, 0x9c + 8},    {0x492762, 0x30, 0x100, 0x98},       {0x492891, 0x30, 0x20000, 0x1c + 8},
        {0x4928a7, 0x30, 0x10000, 0x14 + 8},  {0x4928bd, 0x30, 0x8000, 0x0c + 8},  {0x4928d3, 0x30, 0x4000, 0x08},
        {0x492b0b, 0x20, 0x8, 0x14},          {0x492bc0, 0x20, 0x40, 0x28},        {0x492c2d, 0x20, 0x20, 0x20 + 8},
        {0x492c43, 0x20, 0x10, 0x1c},         {0x492cbd, 0x20, 0x4, 0x14 + 8},     {0x492cd3, 0x20, 0x2, 0x0c + 8},
        {0x492ce9, 0x20, 0x1, 0x08},
    };
    for (const Guarded& c : cases) {
        // The three masks are empty, the action's bit alone, and the other 17 bits without it. For
        // bit 0x8 the last is 0x3FFF7, which exposes an action that tests a wrong bit.
        for (uint32_t mask : {0u, c.bit, 0x3FFFFu & ~c.bit}) {
            SCOPED_TRACE(testing::Message() << std::hex << c.action << " mask " << mask);
            // The block is larger than the 0x98-byte part because some actions store beyond it,
            // the furthest at 0xb0 + 8 = 0xb8.
            uint32_t part = block(0xc0), ebp = frame();
            write32(ctx, ebp - c.this_at, part);
            write32(ctx, ebp - 0x10, mask);
            run_action(c.action, ebp);
            std::vector<std::pair<uint32_t, uint32_t>> expected;
            if (mask & c.bit) expected.push_back({c.offset, kFrameworkObjectVtable});
            EXPECT_EQ(written(part, 0xc0), expected);
        }
    }
}

TEST_F(Kind5Parts, UnguardedActionsEndTheirPartFromTheKeptThis) {
    register_function(0x493480, record_routine<0x493480>);
    register_function(0x493440, record_routine<0x493440>);
    register_function(0x493d30, record_routine<0x493d30>);
    register_function(0x492f30, record_routine<0x492f30>);
    struct Plain {
        uint32_t action, this_at, offset;
        const char* routine;
    };
    // The last two rows reach the same routines and objects as the two calls of the teardown at
    // 0x492d20.
    const Plain cases[] = {{0x4929a7, 0x30, 0x08, "493480"}, {0x4929b3, 0x30, 0, "493440"},
                           {0x492d70, 0x14, 0x74, "493d30"}, {0x492d9b, 0x14, 0x08, "492f30"}};
    for (const Plain& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.action);
        log() = PartsLog{};
        uint32_t part = block(0x98), ebp = frame();
        write32(ctx, ebp - c.this_at, part);
        run_action(c.action, ebp);
        ASSERT_EQ(calls().size(), 1u);
        EXPECT_EQ(calls()[0].what, c.routine);
        EXPECT_EQ(calls()[0].object, part + c.offset);
    }
}

}  // namespace
}  // namespace recomp::test
