// SceneNodeBase's constructor, SceneNode's teardown and deleting destructor, AnimatedNode's deleting destructor.
#include "parts/parts_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

class SceneNodeParts : public PartsTest {
protected:
    SceneNodeParts() {
        register_function(0x489b70, record_routine<0x489b70>);  // SceneNodeList's destructor
        register_function(0x492f50, record_routine<0x492f50>);  // node_members_destruct
        register_function(0x492f30, record_routine<0x492f30>);  // node_part_empty
    }
};

TEST_F(SceneNodeParts, BaseConstructorWithoutMostDerivedStoresItsVtableAndItsTwoVftablesThroughTheVbtable) {
    uint32_t vbtable = guest_alloc(ctx, 12);
    put_words(vbtable, {0xFFFFFFFCu, 0x50, 0x58});  // a SceneNode's: FrameworkObject +0x54, NodeInterfaceA +0x5c
    uint32_t object = block(0x64);
    write32(ctx, object + 4, vbtable);
    EXPECT_EQ(call_thiscall(0x490b70, object, {0}), object);
    std::vector<std::pair<uint32_t, uint32_t>> stores = {
        {0, 0x4b1cb4}, {4, vbtable}, {0x54, 0x4b1c9c}, {0x5c, 0x4b1c6c}};
    EXPECT_EQ(written(object, 0x64), stores);
    expect_frames_unlinked();
}

TEST_F(SceneNodeParts, BaseConstructorWithMostDerivedBuildsTheStandAloneLayout) {
    put_words(0x4b1c58, {0xFFFFFFFCu, 4, 8});  // from +4: FrameworkObject +8, NodeInterfaceA +0xc
    put_words(0x4b1c50, {0, 0xFFFFFFF8u});     // from +0x10: FrameworkObject +8
    uint32_t object = block(0x18);
    EXPECT_EQ(call_thiscall(0x490b70, object, {1}), object);
    std::vector<std::pair<uint32_t, uint32_t>> stores = {
        {0, 0x4b1cb4}, {4, 0x4b1c58}, {8, 0x4b1c9c}, {0xc, 0x4b1c6c}, {0x10, 0x4b1c50}};
    EXPECT_EQ(written(object, 0x18), stores);
}

TEST_F(SceneNodeParts, TeardownEndsListNodeAndFirstBaseThenStoresTheFrameworkObject) {
    uint32_t start = block(0x64);
    write32(ctx, start + 0x54, 0x7E777777);
    call_thiscall(0x491040, start, {});
    std::vector<PartCall> expected = {{"489b70", start + 0x34, 1}, {"492f50", start + 0x30, 0},
                                      {"492f30", start + 8, kNone}};
    EXPECT_EQ(calls(), expected);
    EXPECT_EQ(written(start, 0x64), (std::vector<std::pair<uint32_t, uint32_t>>{{0x54, kFrameworkObjectVtable}}));
    expect_frames_unlinked();
}

TEST_F(SceneNodeParts, DeletingDestructorFollowsTheDisplacementWordAndFreesOnlyWithBitZero) {
    for (uint32_t displacement : {0u, 0x20u}) {
        for (uint32_t flags : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << "displacement " << displacement << " flags " << flags);
            log() = PartsLog{};
            uint32_t start = block(0x90);
            uint32_t entered = start + 0x54 + displacement;
            write32(ctx, entered - 4, displacement);
            EXPECT_EQ(call_thiscall(0x4954c0, entered, {flags}), start);
            std::vector<PartCall> expected = {{"489b70", start + 0x34, 1}, {"492f50", start + 0x30, 0},
                                              {"492f30", start + 8, kNone}};
            if (flags & 1) expected.push_back({"delete", start, kNone});
            EXPECT_EQ(calls(), expected);
            EXPECT_EQ(read32(ctx, start + 0x54), kFrameworkObjectVtable);
            expect_frames_unlinked();
        }
    }
}

TEST_F(SceneNodeParts, AnimatedNodeEndsReferenceThenInterfaceThenSceneNode) {
    register_function(0x491110, record_routine<0x491110>);  // animated_node_interface_d_destruct
    register_function(0x492fd0, record_routine<0x492fd0>);  // scene_node_destruct
    for (uint32_t flags : {0u, 1u}) {
        SCOPED_TRACE(flags);
        log() = PartsLog{};
        uint32_t start = block(0x98);
        EXPECT_EQ(call_thiscall(0x490f50, start + 0x50, {flags}), start);
        std::vector<PartCall> expected = {{"release", start + 0x54, 1}, {"491110", start + 0x50, 0},
                                          {"492fd0", start + 0x54, kNone}};
        if (flags & 1) expected.push_back({"delete", start, kNone});
        EXPECT_EQ(calls(), expected);
        EXPECT_EQ(written(start, 0x98), (std::vector<std::pair<uint32_t, uint32_t>>{{0x88, kFrameworkObjectVtable}}));
        expect_frames_unlinked();
    }
}

TEST_F(SceneNodeParts, AnimatedNodeWithANullReferenceGoesOnToItsParts) {
    register_function(0x405cd0, real_counted_ref_release);
    uint32_t start = block(0x98);
    write32(ctx, start + 0x54, 0);
    EXPECT_EQ(call_thiscall(0x490f50, start + 0x50, {0}), start);
    // The real parts ran: the interface's vtable, the SceneNode's members and list.
    EXPECT_EQ(read32(ctx, start + 0x50), kNodeInterfaceDVtable);
    std::vector<PartCall> expected = {{"489b70", start + 0x34, 1}, {"492f50", start + 0x30, 0},
                                      {"492f30", start + 8, kNone}};
    EXPECT_EQ(calls(), expected);
    EXPECT_EQ(read32(ctx, start + 0x88), kFrameworkObjectVtable);
    EXPECT_EQ(read32(ctx, start + 0x54), 0u);
}

struct Action {
    uint32_t action, this_at, entered_at, offset;
    const char* routine;
};

TEST_F(SceneNodeParts, UnwindActionsEndTheirPartFromTheKeptThis) {
    register_function(0x491110, record_routine<0x491110>);
    register_function(0x492fd0, record_routine<0x492fd0>);
    const Action cases[] = {
        {0x49109d, 0x14, 0, 0x34, "489b70"},     {0x4910a9, 0x14, 0, 0x30, "492f50"},
        {0x4910d4, 0x14, 0, 0x08, "492f30"},     {0x49552d, 0x14, 0x54, 0x34, "489b70"},
        {0x495539, 0x14, 0x54, 0x30, "492f50"},  {0x495566, 0x14, 0x54, 0x08, "492f30"},
        {0x490fad, 0x14, 0x50, 0x54, "release"}, {0x490fb9, 0x14, 0x50, 0x50, "491110"},
        {0x490fe0, 0x14, 0x50, 0x54, "492fd0"},
    };
    for (const Action& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.action);
        log() = PartsLog{};
        uint32_t start = block(0x98), ebp = frame();
        write32(ctx, ebp - c.this_at, start + c.entered_at);
        run_action(c.action, ebp);
        ASSERT_EQ(calls().size(), 1u);
        EXPECT_EQ(calls()[0].what, c.routine);
        EXPECT_EQ(calls()[0].object, start + c.offset);
    }
    // The conversions give 0 for a null object.
    for (uint32_t action : {0x4910a9u, 0x495539u, 0x490fb9u}) {
        SCOPED_TRACE(testing::Message() << std::hex << action << " null");
        log() = PartsLog{};
        uint32_t ebp = frame();
        uint32_t entered = action == 0x4910a9 ? 0 : action == 0x495539 ? 0x54 : 0x50;
        write32(ctx, ebp - 0x14, entered);
        run_action(action, ebp);
        EXPECT_EQ(read32(ctx, ebp - 0x10), 0u);
        ASSERT_EQ(calls().size(), 1u);
        EXPECT_EQ(calls()[0].object, action == 0x490fb9 ? 0u : 0x28u);
    }
}

TEST_F(SceneNodeParts, BaseConstructorsGuardedActionsEndTheirBaseOnlyWhenItsBitIsSet) {
    struct Guarded {
        uint32_t action, bit, offset;
    };
    const Guarded cases[] = {{0x490c31, 4, 0x14}, {0x490c97, 2, 0x14}, {0x490cad, 1, 0x08}};
    for (const Guarded& c : cases) {
        for (uint32_t flags : {0u, c.bit, 7u & ~c.bit}) {
            SCOPED_TRACE(testing::Message() << std::hex << c.action << " flags " << flags);
            uint32_t object = block(0x20), ebp = frame();
            write32(ctx, ebp - 0x18, object);
            write32(ctx, ebp - 0x10, flags);
            run_action(c.action, ebp);
            std::vector<std::pair<uint32_t, uint32_t>> expected;
            if (flags & c.bit) expected.push_back({c.offset, kFrameworkObjectVtable});
            EXPECT_EQ(written(object, 0x20), expected);
        }
    }
}

}  // namespace
}  // namespace recomp::test
