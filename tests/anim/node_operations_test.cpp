// The node operations of the animation share: the tree root made from a new F4 and the tree walk, and the
// camera push of a node's transform.
#include <gtest/gtest.h>

#include <algorithm>

#include "anim/anim_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kAttach = 0x4a7228, kPushCamera = 0x4a786c;
constexpr uint32_t kRootName = 0x524080;
// The test's own types and vtables.
constexpr uint32_t kSecondVtable = 0x7E300000, kContainerVtable = 0x7E300040, kTreeVtable = 0x7E300080,
                   kTreeType = 0x4f74f8, kSourceVtable = 0x7E3000C0, kCameraVtable = 0x7E300100;

struct World {
    uint32_t container = 0, tree = 0;
    uint32_t made_with = 0;                     // the F4 handed to the container
    uint32_t bind_result = 1;
    std::vector<std::vector<uint32_t>> binds;   // the bind's four words
    std::vector<std::vector<uint32_t>> returns; // slot 8's two words
    bool castable = true;
    uint32_t camera = 1;
} g_world;

void second_container(CpuContext& ctx) { return_stdcall(ctx, 0, g_world.container); }
// Container slot 7 (CountedRef source, owner): the tree object; the reference is the container's to release.
void container_make(CpuContext& ctx) {
    g_world.made_with = arg(ctx, 0);
    uint32_t word = ctx.esp + 4;
    call_thiscall_at(ctx, 0x405cd0, word, 0x7E3FFFF0);
    return_stdcall(ctx, 2, g_world.tree);
}
void container_give_back(CpuContext& ctx) {
    g_world.returns.push_back({arg(ctx, 0), arg(ctx, 1)});
    return_stdcall(ctx, 2, 0);
}
void tree_bind(CpuContext& ctx) {
    g_world.binds.push_back({arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3)});
    uint32_t word = ctx.esp + 4;
    call_thiscall_at(ctx, 0x405cd0, word, 0x7E3FFFF0);
    return_stdcall(ctx, 4, g_world.bind_result);
}
void source_destroy(CpuContext& ctx) { return_stdcall(ctx, 1, ctx.ecx); }
void camera_flag(CpuContext& ctx) { return_stdcall(ctx, 0, g_world.camera); }

class NodeOperations : public AnimTest {
protected:
    NodeOperations() {
        g_world = World{};
        register_function(0x7E300200, second_container);
        register_function(0x7E300210, container_make);
        register_function(0x7E300220, container_give_back);
        register_function(0x7E300230, tree_bind);
        register_function(0x7E300240, source_destroy);
        register_function(0x7E300250, camera_flag);
        put_words(kSecondVtable, {0, 0, 0, 0, 0, 0, 0, 0x7E300200});
        put_words(kContainerVtable, {0, 0, 0, 0, 0, 0, 0, 0x7E300210, 0x7E300220});
        put_words(kTreeVtable, {0x7E300230});
        put_words(kSourceVtable, {0x7E300240});
        put_words(kCameraVtable, {0, 0x7E300250});
        g_world.container = guest_alloc(ctx, 4);
        put32(g_world.container, kContainerVtable);
        // The tree object: vtable, vbptr whose third word places its second virtual base 0x20 on.
        g_world.tree = guest_alloc(ctx, 0x40);
        put32(g_world.tree, kTreeVtable);
        uint32_t tree_vbtable = guest_alloc(ctx, 12);
        put_words(tree_vbtable, {0, 0, 0x20});
        put32(g_world.tree + 4, tree_vbtable);
        anim_log().casts[{kTreeVtable, kTreeType}] = 0;
    }
    // A node: +4 the vbptr whose third word places the second virtual base at +0x40.
    uint32_t make_node() {
        uint32_t node = guest_alloc(ctx, 0xa0);
        uint32_t vbtable = guest_alloc(ctx, 12);
        put_words(vbtable, {0, 0, 0x3c});
        put32(node + 4, vbtable);
        put32(node + 0x40, kSecondVtable);
        put32(node + 0x9c, 0xDDDDDDDDu);
        return node;
    }
    // A source with a vbtable (entry 1 places its ObjectBase at +0x10) and a count of 5.
    uint32_t make_source() {
        uint32_t s = guest_alloc(ctx, 0x20);
        uint32_t vbtable = guest_alloc(ctx, 8);
        put_words(vbtable, {0, 0x0c});
        put32(s + 4, vbtable);
        put32(s + 8, 5);
        put32(s + 0x10, kSourceVtable);
        return s;
    }
};

TEST_F(NodeOperations, TheRootIsANewF4NamedByTheRootNameAndTheTreeIsWalked) {
    uint32_t node = make_node(), source = make_source();
    EXPECT_EQ(call_thiscall(kAttach, node, {source}), 1u);
    EXPECT_EQ(read32(ctx, node + 0x9c), 0u);
    EXPECT_EQ(read32(ctx, node + 0x98), g_world.tree);
    uint32_t f4 = g_world.made_with;
    ASSERT_NE(f4, 0u);
    EXPECT_EQ(read32(ctx, f4), 0x4b3924u);
    EXPECT_EQ(get_cstr(read32(ctx, f4 + 0x18)), get_cstr(read32(ctx, kRootName + 4)));
    ASSERT_EQ(g_world.binds.size(), 1u);
    EXPECT_EQ(g_world.binds[0], (std::vector<uint32_t>{f4, 0, node, 0}));
    EXPECT_EQ(anim_log().tree_visits, (std::vector<uint32_t>{node}));
    EXPECT_EQ(read32(ctx, source + 8), 4u) << "the source given by value is released, the walk's copy too";
    EXPECT_NE(std::find(freed().begin(), freed().end(), f4), freed().end()) << "the last reference went";
}

TEST_F(NodeOperations, AWalkThatFailsGivesZero) {
    anim_set_visit_result(0);
    EXPECT_EQ(call_thiscall(kAttach, make_node(), {make_source()}), 0u);
    EXPECT_EQ(anim_log().tree_visits.size(), 1u);
}

TEST_F(NodeOperations, AnObjectOfAnotherTypeEndsWithZeroAndNoWalk) {
    anim_log().casts.erase({kTreeVtable, kTreeType});
    uint32_t node = make_node(), source = make_source();
    EXPECT_EQ(call_thiscall(kAttach, node, {source}), 0u);
    EXPECT_EQ(read32(ctx, node + 0x98), 0u);
    EXPECT_TRUE(g_world.binds.empty());
    EXPECT_TRUE(anim_log().tree_visits.empty());
    EXPECT_EQ(read32(ctx, source + 8), 4u) << "the source given by value is released";
}

TEST_F(NodeOperations, ARefusedBindGivesTheRootBack) {
    g_world.bind_result = 0;
    uint32_t node = make_node();
    EXPECT_EQ(call_thiscall(kAttach, node, {make_source()}), 0u);
    EXPECT_EQ(g_world.returns, (std::vector<std::vector<uint32_t>>{{g_world.tree + 0x24, 0}}));
    EXPECT_TRUE(anim_log().tree_visits.empty());
}

TEST_F(NodeOperations, AFailedAllocationEndsWithZeroBeforeTheContainerIsAsked) {
    framework_log().refuse_size = 0x40;
    uint32_t node = make_node(), source = make_source();
    EXPECT_EQ(call_thiscall(kAttach, node, {source}), 0u);
    EXPECT_EQ(g_world.made_with, 0u);
    EXPECT_EQ(read32(ctx, node + 0x9c), 0u);
    EXPECT_EQ(read32(ctx, source + 8), 4u);
}

class CameraPush : public NodeOperations {
protected:
    CameraPush() {
        put_matrix4_data();
        write_f32(ctx, 0x4b38e8, 16384.0f);
        write_f32(ctx, 0x4b38ec, 2.0f);
    }
    uint32_t make_camera(const float (&m)[16]) {
        uint32_t node = guest_alloc(ctx, 0x70);
        put32(node, kCameraVtable);
        for (uint32_t i = 0; i < 16; ++i) write_f32(ctx, node + 0x30 + 4 * i, m[i]);
        return node;
    }
};

TEST_F(CameraPush, AnIdentityWithTranslationGivesTheScaledDiagonalAndTheTruncatedPosition) {
    const float m[16] = {1, 0, 0, 10.7f, 0, 1, 0, -3.9f, 0, 0, 1, 0.2f, 0, 0, 0, 1};
    call_thiscall(kPushCamera, make_camera(m), {});
    ASSERT_EQ(anim_log().cameras.size(), 1u);
    EXPECT_EQ(anim_log().cameras[0],
              (std::vector<int32_t>{21, -7, 0, 16384, 0, 0, 0, 16384, 0, 0, 0, 16384}));
}

TEST_F(CameraPush, ARotationIsSentAsItselfInTheEnginesOrder) {
    // A rotation about z by 90 degrees: rows (0 -1 0), (1 0 0), (0 0 1).
    const float m[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    call_thiscall(kPushCamera, make_camera(m), {});
    ASSERT_EQ(anim_log().cameras.size(), 1u);
    // The inverse is the transpose, (0 1 0), (-1 0 0), (0 0 1); element 3c + r is its row r, column c.
    EXPECT_EQ(anim_log().cameras[0], (std::vector<int32_t>{0, 0, 0, 0, -16384, 0, 16384, 0, 0, 0, 0, 16384}));
}

TEST_F(CameraPush, ANodeThatIsNoCameraMakesNoEngineCall) {
    g_world.camera = 0;
    const float m[16] = {1, 0, 0, 5, 0, 1, 0, 5, 0, 0, 1, 5, 0, 0, 0, 1};
    call_thiscall(kPushCamera, make_camera(m), {});
    EXPECT_TRUE(anim_log().cameras.empty());
}

}  // namespace
}  // namespace recomp::test
