// A whole model tree at work: a NodeKind0 part builds a three-node tree of model nodes from its group's
// hierarchy, spline parameter nodes feed the channels, and one update pass leaves in each engine record the
// integers that the sources' values imply.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>

#include "support/game_fixture_model_tree.h"

#include "cpu/guest_calls.h"
#include "host/mod/guest_heap.h"
namespace recomp::test {
namespace {

constexpr uint32_t kVisit = 0x49ed2c, kAttach = 0x49efa6, kUpdateEntry = 0x4a5760, kVisibilityEntry = 0x4a5770,
                   kSetChannel = 0x4a6653, kFindModel = 0x4a5e23;
constexpr uint32_t kPositionEvaluate = 0x4ab918, kRotationEvaluate = 0x4aca7a, kScalarEvaluate = 0x4aa9df;

using Matrix = std::array<float, 16>;

class ModelTreeUpdate : public ModelTreeTest {
protected:
    ModelTreeUpdate() {
        put_model_tree_data();
        model_tree_log().resources = {{"hull", 11}, {"gun", 12}, {"flag", 13}};
        part = make_part();
        root = model_node("root");
        EXPECT_EQ(call_thiscall(kFindModel, root, {counted(), 0, part, 0}), 1u);
        put32(part + 0x98, root);
    }
    uint32_t start(uint32_t tree) { return tree - kModelTree; }
    Matrix evaluate_matrix(uint32_t source) {
        uint32_t out = guest_alloc(ctx, 64);
        call_thiscall(kRotationEvaluate, source, {out, 0, 0});
        Matrix m;
        for (uint32_t i = 0; i < 16; ++i) m[i] = read_f32(ctx, out + 4 * i);
        return m;
    }
    std::array<float, 3> evaluate_vector(uint32_t source) {
        uint32_t out = guest_alloc(ctx, 12);
        call_thiscall(kPositionEvaluate, source, {out, 0, 0});
        return {read_f32(ctx, out), read_f32(ctx, out + 4), read_f32(ctx, out + 8)};
    }
    float evaluate_scalar(uint32_t source) {
        uint32_t out = guest_alloc(ctx, 4);
        call_thiscall(kScalarEvaluate, source, {out, 0, 0});
        return read_f32(ctx, out);
    }
    int32_t record_word(uint32_t tree, uint32_t offset) {
        return static_cast<int32_t>(read32(ctx, start(tree) + kModelRecord + offset));
    }
    uint32_t part = 0, root = 0;
};

TEST_F(ModelTreeUpdate, OneUpdateLeavesTheIntegersTheEvaluationsImply) {
    // The hierarchy: hull (children gun, flag); each rest matrix the identity moved by its own translation.
    auto rested = [&](uint32_t bound, std::initializer_list<uint32_t> children, float x, float y, float z) {
        uint32_t h = hierarchy_node(bound, children);
        write_f32(ctx, h + 0x14 + 12, x);
        write_f32(ctx, h + 0x14 + 28, y);
        write_f32(ctx, h + 0x14 + 44, z);
        return h;
    };
    uint32_t gun_h = rested(counted("gun"), {}, 0.5f, 0.25f, -1.0f), flag_h = rested(counted("flag"), {}, 2, 0, 1);
    uint32_t hull_h = rested(counted("hull"), {gun_h, flag_h}, 9, 9, 9);
    uint32_t hull = model_node("hull"), gun = model_node("gun"), flag = model_node("flag");
    for (uint32_t n : {hull, gun, flag}) model_tree_log().made.push_back(n);
    uint32_t g = group(hull_h);
    put32(g + 8, read32(ctx, g + 8) + 1);
    ASSERT_EQ(call_thiscall(kVisit, part, {g}), 1u);
    EXPECT_EQ(model_tree_log().of("push"),
              (std::vector<TreeCall>{{"push", 0, {start(root) + kModelRecord, start(hull) + kModelRecord}},
                                     {"push", 0, {start(hull) + kModelRecord, start(gun) + kModelRecord}},
                                     {"push", 0, {start(hull) + kModelRecord, start(flag) + kModelRecord}}}));
    EXPECT_EQ(record_word(gun, 0x08), 12);

    // Sources: a position spline, a rotation spline and a visibility spline on each node.
    struct Sources {
        uint32_t position, rotation, shown;
    };
    std::vector<Sources> sources;
    const float k = 0.7071068f;
    float shift = 0;
    for (uint32_t tree : {hull, gun, flag}) {
        Sources s{source(SourceFamily::position_spline, {{0.0f, {1 + shift, 2, 3}}, {2.0f, {-4, 5 + shift, 0.5f}}}),
                  source(SourceFamily::rotation_spline,
                         {{0.0f, {0, 0, 0, 1}}, {1.0f, {0, 0, k, k}}, {2.0f, {k, 0, 0, k}}}),
                  source(SourceFamily::scalar_spline, {{0.0f, {1 - shift}}, {2.0f, {-1 - shift}}})};
        uint32_t channels = tree - kModelTree + kModelChannel;
        EXPECT_EQ(call_thiscall(kSetChannel, channels, {0, s.position}), 1u);
        EXPECT_EQ(call_thiscall(kSetChannel, channels, {1, s.rotation}), 1u);
        EXPECT_EQ(call_thiscall(kSetChannel, channels, {2, s.shown}), 1u);
        sources.push_back(s);
        shift += 0.75f;
    }
    // Something attached, so that the update pass runs; the clip at 0.8; the animated node's offset.
    model_tree_log().made.push_back(attached_object());
    uint32_t attach_source = counted();
    put32(attach_source + 8, read32(ctx, attach_source + 8) + 1);
    ASSERT_NE(call_thiscall(kAttach, part, {attach_source, 0, 0}), 0u);
    model_tree_log().now = 0.8f;
    model_tree_log().offset[0] = 0.5f;
    model_tree_log().offset[1] = -0.25f;
    model_tree_log().offset[2] = 4.0f;
    call_thiscall(kUpdateEntry, part + kPartTransform, {1});

    // What the sources give at 0.8 (their cursors moved by the update), and what the node makes of it.
    const std::array<float, 3> rests[] = {{9, 9, 9}, {0.5f, 0.25f, -1.0f}, {2, 0, 1}};
    const uint32_t trees[] = {hull, gun, flag};
    for (size_t i = 0; i < 3; ++i) {
        std::array<float, 3> v = evaluate_vector(sources[i].position);
        for (uint32_t c = 0; c < 3; ++c) {
            // Under the root: scaled by (1, 1, 1) and moved by the offset; deeper: added to the rest translation.
            v[c] = i == 0 ? float(double(float(double(v[c]) * 1.0)) + model_tree_log().offset[c])
                          : float(double(v[c]) + rests[i][c]);
        }
        Matrix m = evaluate_matrix(sources[i].rotation);
        for (uint32_t r = 0; r < 3; ++r) m[4 * r + 3] = float(double(m[4 * r + 3]) + v[r]);
        uint32_t tree = trees[i];
        for (uint32_t r = 0; r < 3; ++r)
            for (uint32_t c = 0; c < 3; ++c)
                EXPECT_EQ(record_word(tree, 0x4c + 4 * (3 * r + c)),
                          static_cast<int32_t>(std::trunc(double(m[4 * c + r]) * kMatrixScale)))
                    << i << r << c;
        for (uint32_t r = 0; r < 3; ++r)
            EXPECT_EQ(record_word(tree, 0x40 + 4 * r), static_cast<int32_t>(std::trunc(double(m[4 * r + 3]) * kPositionScale)))
                << i << r;
        EXPECT_EQ(read32(ctx, start(tree) + 0xcc), evaluate_scalar(sources[i].shown) > 0.0f ? 1u : 0u) << i;
    }
    // A rotated node really moved: the hull's record is not the rest's.
    EXPECT_NE(record_word(hull, 0x4c), 4096);
    // The visibility pass then shows and hides the models (the root has none), parent first.
    std::vector<TreeCall> expected;
    for (uint32_t tree : trees)
        expected.push_back({read32(ctx, start(tree) + 0xcc) != 0 ? "show" : "hide", 0, {start(tree) + kModelRecord}});
    EXPECT_EQ(expected.front().what, "show");
    EXPECT_EQ(expected.back().what, "hide");
    model_tree_log().calls.clear();
    call_thiscall(kVisibilityEntry, part + kPartTransform, {});
    EXPECT_EQ(model_tree_log().calls, expected);
}

}  // namespace
}  // namespace recomp::test
