// ParameterBase's constructor and teardowns, the parameter groups' teardowns and deleting destructor.
#include "parts/parts_fixture.h"

namespace recomp::test {
namespace {

// Checks the life of a ParameterBase and the teardown of the parameter groups built on it, by
// running guest routines on filled blocks and comparing stores and logged calls. A double for the
// Node constructor records its caller's state, mask and one watched word in g_seen, which the
// fixture resets with g_watch. The group teardowns lead into the part's teardown entered at its
// FrameworkObject, so the tests check that routine by itself first and then replace it with a
// recorder. The unwind actions run singly on frames the tests fill in.
constexpr uint32_t kNone = 0xFFFFFFFFu;

struct NodeConstructSeen {
    uint32_t self, most_derived, state, mask, watched;
};
std::vector<NodeConstructSeen> g_seen;
// Guest address the double samples, 0 for none. It makes visible a vftable that is replaced before
// the constructor returns.
uint32_t g_watch = 0;
// Leaves ebp alone, so the two reads below it hit the frame of the constructor under test: ebp - 4
// is its unwind state, ebp - 0x10 its mask of built bases.
void node_construct_double(CpuContext& ctx) {
    g_seen.push_back({ctx.ecx, arg(ctx, 0), read32(ctx, ctx.ebp - 4), read32(ctx, ctx.ebp - 0x10),
                      g_watch ? read32(ctx, g_watch) : 0});
    return_stdcall(ctx, 1, ctx.ecx);
}

class ParameterParts : public PartsTest {
protected:
    ParameterParts() {
        g_seen.clear();
        g_watch = 0;
        register_function(0x4996be, node_construct_double);
    }
};

TEST_F(ParameterParts, ConstructorWithoutMostDerivedWritesThroughTheCallersVbtablesAndNodeConstructSeesState13) {
    // The part's vbtable puts the virtual bases at +0x50, +0x58, +0x60; the Node's (at +8), for the test, at
    // +0x78, +0x80, +0x88, so that the LinkedNode's vftables stay visible.
    uint32_t part_vbtable = guest_alloc(ctx, 16), node_vbtable = guest_alloc(ctx, 16);
    // Relative to the vbptr at +4, 0x4c gives +0x50. The Node's table counts from +8, so 0x70
    // gives +0x78. In a stand-alone part both tables lead to the same bases, and the later stores
    // cover the earlier ones.
    put_words(part_vbtable, {0xFFFFFFFCu, 0x4c, 0x54, 0x5c});
    put_words(node_vbtable, {0, 0x70, 0x78, 0x80});
    uint32_t part = block(0x90);
    write32(ctx, part + 4, part_vbtable);
    write32(ctx, part + 8, node_vbtable);
    g_watch = part + 0x50;
    EXPECT_EQ(call_thiscall(0x493510, part, {0}), part);

    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].self, part + 8);
    EXPECT_EQ(g_seen[0].most_derived, 0u);
    EXPECT_EQ(g_seen[0].state, 13u);
    EXPECT_EQ(g_seen[0].mask, 0u);
    EXPECT_EQ(g_seen[0].watched, 0x4b315cu);  // ParameterInterface's vftable, before the Node

    // The counted reference at +0x34 starts out null. +0x4c, +0x54, +0x74 and +0x7c are the words
    // just before a virtual base and are set to 0. At +0x50 the watched 0x4b315c has given way to
    // the part's final vftable.
    std::vector<std::pair<uint32_t, uint32_t>> stores = {
        {0, 0x4b30bc},    {4, part_vbtable}, {8, node_vbtable}, {0x34, 0},    {0x4c, 0},
        {0x50, 0x4b30a4}, {0x54, 0},         {0x58, 0x4b3074},  {0x60, 0x4b305c},
        {0x74, 0},        {0x78, 0x4b2e34},  {0x7c, 0},         {0x80, 0x4b2e04}, {0x88, 0x4b2dec}};
    EXPECT_EQ(written(part, 0x90), stores);
    expect_frames_unlinked();
}

// The constructor now installs its own tables, so their entries have to be in guest memory first.
// Both forward tables name the same bases: 4 + 0x44 and 8 + 0x40 are both +0x48. Mask 7 stands for
// three virtual bases built here, while the state at the Node constructor is the same 13 as
// before.
TEST_F(ParameterParts, ConstructorWithMostDerivedBuildsTheStandAloneVirtualBases) {
    put_words(0x4b3048, {0xFFFFFFFCu, 0x44, 0x4c, 0x54});  // from +4: +0x48, +0x50, +0x58
    put_words(0x4b3038, {0, 0x40, 0x48, 0x50});            // from +8: the same
    put_words(0x4b3030, {0xFFFFFFFCu, 0xFFFFFFF4u});       // from +0x54: +0x48
    put_words(0x4b3020, {0xFFFFFFFCu, 0xFFFFFFECu, 0xFFFFFFF4u});  // from +0x5c: +0x48, +0x50
    uint32_t part = block(0x60);
    EXPECT_EQ(call_thiscall(0x493510, part, {1}), part);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].mask, 7u);
    EXPECT_EQ(g_seen[0].state, 13u);
    std::vector<std::pair<uint32_t, uint32_t>> stores = {
        {0, 0x4b30bc},    {4, 0x4b3048},    {8, 0x4b3038}, {0x34, 0},         {0x44, 0},         {0x48, 0x4b30a4},
        {0x4c, 0},        {0x50, 0x4b3074}, {0x54, 0x4b3030}, {0x58, 0x4b305c}, {0x5c, 0x4b3020}};
    EXPECT_EQ(written(part, 0x60), stores);
}

// Two routines do the same work from different entry points, 0x493bf0 from the part's start and
// 0x493e00 from its FrameworkObject at +0x48. The states 1, 0 and kNone count down as each piece
// is handed over, so a piece already being ended is not ended again by unwinding.
TEST_F(ParameterParts, TeardownsEndReferenceThenNodeMembersThenTheEmptyStep) {
    register_function(0x493cd0, record_routine<0x493cd0>);  // node_part_destruct_e
    register_function(0x492f30, record_routine<0x492f30>);  // node_part_empty
    for (uint32_t entered_at : {0u, 0x48u}) {
        SCOPED_TRACE(entered_at);
        log() = PartsLog{};
        uint32_t part = block(0x68);
        call_thiscall(entered_at == 0 ? 0x493bf0 : 0x493e00, part + entered_at, {});
        std::vector<PartCall> expected = {{"release", part + 0x34, 1}, {"493cd0", part + 8 + 0x28, 0},
                                          {"492f30", part + 8, kNone}};
        EXPECT_EQ(calls(), expected);
        std::vector<std::pair<uint32_t, uint32_t>> stores;
        // Entered at the FrameworkObject, the routine leaves that vtable to its caller, as the
        // group teardowns further down show.
        if (entered_at == 0) stores.push_back({0x48, kFrameworkObjectVtable});
        EXPECT_EQ(written(part, 0x68), stores);
        expect_frames_unlinked();
    }
}

// Puts the real release in place of the recorder, so no release entry appears in the log. The null
// must neither be followed nor changed, and the rest of the teardown must still run.
TEST_F(ParameterParts, AFreshPartsNullReferenceIsPassedOverByTheRealRelease) {
    register_function(0x405cd0, real_counted_ref_release);
    register_function(0x493cd0, record_routine<0x493cd0>);
    uint32_t part = block(0x68);
    write32(ctx, part + 0x34, 0);
    call_thiscall(0x493bf0, part, {});
    EXPECT_EQ(read32(ctx, part + 0x34), 0u);
    EXPECT_EQ(read32(ctx, part + 0x48), kFrameworkObjectVtable);
    EXPECT_EQ(calls(), (std::vector<PartCall>{{"493cd0", part + 0x30, 0}}));
}

TEST_F(ParameterParts, GroupDeletingDestructorFollowsTheDisplacementWordAndFreesOnlyWithBitZero) {
    register_function(0x493e00, record_routine<0x493e00>);
    for (uint32_t displacement : {0u, 8u}) {
        for (uint32_t flags : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << "displacement " << displacement << " flags " << flags);
            log() = PartsLog{};
            // With displacement 8 the routine is entered at +0x50 and finds the 8 at +0x4c. Taking
            // off 8 gives the FrameworkObject at +0x48, taking off another 0x48 gives the start,
            // which is the address to free and to answer.
            uint32_t start = block(0x70), entered = start + 0x48 + displacement;
            write32(ctx, entered - 4, displacement);
            EXPECT_EQ(call_thiscall(0x493ec0, entered, {flags}), start);
            std::vector<PartCall> expected = {{"493e00", start + 0x48, kNone}};
            if (flags & 1) expected.push_back({"delete", start, kNone});
            EXPECT_EQ(calls(), expected);
            // Reads the single word, because the displacement written by the test would show up in
            // a full comparison.
            EXPECT_EQ(read32(ctx, start + 0x48), kFrameworkObjectVtable);
            expect_frames_unlinked();
        }
    }
}

// Both routines get the start of the group and must pass start + 0x48, since 0x493e00 expects to
// be entered at the FrameworkObject.
TEST_F(ParameterParts, GroupTeardownsEndThePartThroughItsFrameworkObjectThenStoreItsVtable) {
    register_function(0x493e00, record_routine<0x493e00>);
    for (uint32_t routine : {0x492de0u, 0x492e60u}) {
        SCOPED_TRACE(testing::Message() << std::hex << routine);
        log() = PartsLog{};
        uint32_t start = block(0x68);
        call_thiscall(routine, start, {});
        EXPECT_EQ(calls(), (std::vector<PartCall>{{"493e00", start + 0x48, kNone}}));
        EXPECT_EQ(written(start, 0x68),
                  (std::vector<std::pair<uint32_t, uint32_t>>{{0x48, kFrameworkObjectVtable}}));
    }
}

struct Guarded {
    uint32_t action, bit, offset;  // the FrameworkObject vtable lands at this + offset
};

TEST_F(ParameterParts, ConstructorsGuardedActionsEndTheirBaseOnlyWhenItsBitIsSet) {
    // The sums such as 0x58 + 8 name an interface and the FrameworkObject 8 past it. Plain offsets
    // name the FrameworkObject directly.
    const Guarded cases[] = {
        {0x493b89, 0x4, 0x58 + 8},   {0x493b9f, 0x2, 0x50 + 8},    {0x493bb5, 0x1, 0x48},
        {0x4935e5, 0x8, 0x58},       {0x49369a, 0x40, 0x6c},       {0x493707, 0x20, 0x64 + 8},
        {0x49371d, 0x10, 0x60},      {0x4937e2, 0x400, 0x14},      {0x4938a3, 0x1000, 0x20 + 8},
        {0x4938b9, 0x800, 0x1c},     {0x493939, 0x200, 0x14 + 8},  {0x49394f, 0x100, 0x0c + 8},
        {0x493965, 0x80, 0x08},      {0x493a90, 0x8000, 0x40 + 8}, {0x493aa6, 0x4000, 0x38 + 8},
        {0x493abc, 0x2000, 0x30},
    };
    for (const Guarded& c : cases) {
        // Each of the 16 bits belongs to one action. With bit 0x4 the last mask is 0xFFFB, so a
        // store there would mean that the action looks at some other base's bit.
        for (uint32_t mask : {0u, c.bit, 0xFFFFu & ~c.bit}) {
            SCOPED_TRACE(testing::Message() << std::hex << c.action << " mask " << mask);
            // 0x80 bytes cover the furthest store, 0x64 + 8 = 0x6c, which lies past the 0x60 bytes
            // of a stand-alone part.
            uint32_t part = block(0x80), ebp = frame();
            write32(ctx, ebp - 0x30, part);
            write32(ctx, ebp - 0x10, mask);
            run_action(c.action, ebp);
            std::vector<std::pair<uint32_t, uint32_t>> expected;
            if (mask & c.bit) expected.push_back({c.offset, kFrameworkObjectVtable});
            EXPECT_EQ(written(part, 0x80), expected);
        }
    }
}

// this_at is the distance below ebp of the kept this, entered_at the place in the block it points
// to, and offset the place the routine must be given.
struct Plain {
    uint32_t action, this_at, entered_at, offset;
    const char* routine;
};

TEST_F(ParameterParts, UnguardedActionsEndTheirPartFromTheKeptThis) {
    register_function(0x493170, record_routine<0x493170>);
    register_function(0x490ce0, record_routine<0x490ce0>);
    register_function(0x491400, record_routine<0x491400>);
    register_function(0x493cd0, record_routine<0x493cd0>);
    register_function(0x492f30, record_routine<0x492f30>);
    register_function(0x493e00, record_routine<0x493e00>);
    // The same piece can be reached from either entry point. For the reference at +0x34, the
    // action at 0x493c4d adds 0x34 to a this kept at the start, while 0x493e58 takes 0x14 off one
    // kept at +0x48.
    const Plain cases[] = {
        {0x493b68, 0x30, 0, 0x34, "release"}, {0x493b74, 0x30, 0, 0x08, "493170"},
        {0x493a84, 0x30, 0, 0x08, "490ce0"},  {0x493b80, 0x30, 0, 0, "491400"},
        {0x493c4d, 0x14, 0, 0x34, "release"}, {0x493c59, 0x14, 0, 0x30, "493cd0"},
        {0x493c84, 0x14, 0, 0x08, "492f30"},  {0x493e58, 0x14, 0x48, 0x34, "release"},
        {0x493e64, 0x14, 0x48, 0x30, "493cd0"}, {0x493e91, 0x14, 0x48, 0x08, "492f30"},
        {0x493f13, 0x10, 0x48, 0x48, "493e00"}, {0x492e23, 0x10, 0, 0x48, "493e00"},
        {0x492ea3, 0x10, 0, 0x48, "493e00"},
    };
    for (const Plain& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.action);
        // One call is expected for each case, so entries from the case before must not remain.
        log() = PartsLog{};
        uint32_t start = block(0x70), ebp = frame();
        write32(ctx, ebp - c.this_at, start + c.entered_at);
        run_action(c.action, ebp);
        ASSERT_EQ(calls().size(), 1u);
        EXPECT_EQ(calls()[0].what, c.routine);
        EXPECT_EQ(calls()[0].object, start + c.offset);
    }
}

}  // namespace
}  // namespace recomp::test
