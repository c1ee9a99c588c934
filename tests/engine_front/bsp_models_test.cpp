// BSP models of both engine builds: the order of the tree walk, the back-face test and the frame counters.
#include <map>

#include "engine_front/front_test.h"

namespace recomp::test {
namespace {

constexpr uint32_t kPrimitive = 0x7E370000;

struct PrimitiveCall {
    uint32_t fields, entry;
    bool operator==(const PrimitiveCall&) const = default;
};
std::vector<PrimitiveCall>& primitive_calls() {
    static std::vector<PrimitiveCall> calls;
    return calls;
}
void primitive(CpuContext& ctx) {
    primitive_calls().push_back({ctx.edx, ctx.ebx});
    ctx.eax = ctx.ecx = ctx.edx = ctx.esi = ctx.edi = 0xdead;  // handlers may change every register
    return_cdecl_void(ctx);
}

class EngineBspModels : public FrontTest {
protected:
    EngineBspModels() {
        primitive_calls().clear();
        register_function(kPrimitive, primitive);
        table = room(16);
        for (uint32_t k = 0; k < 4; ++k) put32(table + 4 * k, kPrimitive);
        put32(at::current_prim_table[build()], table);
        put32(at::normal_base[build()], 10);
        for (uint32_t i = 0; i < 3; ++i) put32(at::frame_counters[build()] + 4 * i, 0);
    }
    void plane(uint32_t n, int32_t v) { put32(at::plane_values[build()] + 4 * (10 + n - 1), static_cast<uint32_t>(v)); }

    struct Polygon {
        uint16_t kind;
        int16_t normal;
        int32_t plane;
    };
    // A leaf (tag and records of 16 bytes) at p; answers the address after it.
    uint32_t leaf(uint32_t p, std::vector<Polygon> polygons) {
        write16(ctx, p, static_cast<uint16_t>(polygons.size()));
        p += 2;
        for (const Polygon& g : polygons) {
            write16(ctx, p, g.kind);
            write16(ctx, p + 2, static_cast<uint16_t>(g.normal));
            put32(p + 4, static_cast<uint32_t>(g.plane));
            write16(ctx, p + 8, 16);
            p += 16;
        }
        return p;
    }
    void node(uint32_t p, int16_t normal, int32_t plane_offset, int16_t far_child) {
        write16(ctx, p, 0xffff);
        write16(ctx, p + 2, static_cast<uint16_t>(normal));
        put32(p + 4, static_cast<uint32_t>(plane_offset));
        write16(ctx, p + 8, static_cast<uint16_t>(far_child));
    }
    std::vector<uint32_t> drawn_fields() {
        std::vector<uint32_t> out;
        for (const PrimitiveCall& c : primitive_calls()) out.push_back(c.fields);
        return out;
    }
    void draw(uint32_t tree) { run(at::cmd_draw_bsp_model[build()], {.esi = tree}); }
    uint32_t counter(uint32_t i) { return read32(ctx, at::frame_counters[build()] + 4 * i); }

    uint32_t table = 0;
};

TEST_P(EngineBspModels, ALeafDrawsThePolygonsThatFaceTheCamera) {
    plane(1, 100);
    plane(2, -50);
    uint32_t tree = room(0x100);
    // +1: 100 - 150 < 0 drawn; +1 with c = 100: d = 0 faces away; -2: 50 - 60 < 0 drawn; 0: always drawn.
    leaf(tree, {{4, 1, 150}, {8, 1, 100}, {12, -2, 60}, {0, 0, 99999}});
    draw(tree);
    const uint32_t r = tree + 2;
    EXPECT_EQ(primitive_calls(), (std::vector<PrimitiveCall>{{r + 0x0c, table + 4}, {r + 32 + 0x0c, table + 12},
                                                             {r + 48 + 0x0c, table + 0}}));
    EXPECT_EQ(counter(0), 4u);
    EXPECT_EQ(counter(1), 3u);
}

TEST_P(EngineBspModels, ALeafOfThreeWithOneFacingAway) {
    plane(1, 0);
    uint32_t tree = room(0x100);
    leaf(tree, {{0, 1, 1}, {0, 1, 0}, {0, 0, 0}});
    draw(tree);
    EXPECT_EQ(counter(0), 3u);
    EXPECT_EQ(counter(1), 2u);
    EXPECT_EQ(counter(2), 0u);
}

TEST_P(EngineBspModels, TheCamerasHalfSpaceIsWalkedFirst) {
    // A node, its first child (a leaf right after it) and its far child (a leaf further on).
    uint32_t tree = room(0x100);
    uint32_t near_leaf = tree + 10;
    uint32_t far_leaf = leaf(near_leaf, {{0, 0, 0}});
    leaf(far_leaf, {{0, 0, 0}});
    node(tree, 1, 100, static_cast<int16_t>(far_leaf - (tree + 2)));
    struct Case {
        int32_t v;
        bool far_first;
    } cases[] = {{99, true}, {100, false}, {101, false}};
    for (const Case& c : cases) {
        primitive_calls().clear();
        plane(1, c.v);
        draw(tree);
        std::vector<uint32_t> expected = {near_leaf + 2 + 0x0c, far_leaf + 2 + 0x0c};
        if (c.far_first) std::swap(expected[0], expected[1]);
        EXPECT_EQ(drawn_fields(), expected) << c.v;
    }
    // The reversed normal compares -v - c.
    node(tree, -1, 100, static_cast<int16_t>(far_leaf - (tree + 2)));
    primitive_calls().clear();
    plane(1, -99);  // 99 - 100 < 0: far child first
    draw(tree);
    EXPECT_EQ(drawn_fields(), (std::vector<uint32_t>{far_leaf + 2 + 0x0c, near_leaf + 2 + 0x0c}));
    primitive_calls().clear();
    plane(1, -101);  // 101 - 100 = 1
    draw(tree);
    EXPECT_EQ(drawn_fields(), (std::vector<uint32_t>{near_leaf + 2 + 0x0c, far_leaf + 2 + 0x0c}));
    EXPECT_EQ(counter(0), 10u);
}

TEST_P(EngineBspModels, AFarChildCanLieBeforeTheNode) {
    uint32_t data = room(0x100);
    uint32_t back_leaf = data;
    uint32_t tree = leaf(back_leaf, {{0, 0, 0}});
    leaf(tree + 10, {{0, 0, 0}});
    node(tree, 1, 0, static_cast<int16_t>(static_cast<int32_t>(back_leaf) - static_cast<int32_t>(tree + 2)));
    plane(1, -1);
    draw(tree);
    EXPECT_EQ(drawn_fields(), (std::vector<uint32_t>{back_leaf + 2 + 0x0c, tree + 12 + 0x0c}));
}

TEST_P(EngineBspModels, TheWalksStepsAreEnteredThroughTheTable) {
    // A node over a leaf and a node over two leaves: the command enters the walk of the tree, and each subtree's
    // walk enters the node's or the leaf's routine.
    uint32_t tree = room(0x100);
    uint32_t inner = leaf(tree + 10, {{0, 0, 0}});
    uint32_t third = leaf(inner + 10, {{0, 0, 0}});
    node(tree, 1, 0, static_cast<int16_t>(inner - (tree + 2)));
    node(inner, 1, 0, static_cast<int16_t>(third - (inner + 2)));
    leaf(third, {{0, 0, 0}});
    plane(1, 1);
    ctx.trace_calls = true;
    draw(tree);
    ctx.trace_calls = false;
    EXPECT_EQ(drawn_fields(), (std::vector<uint32_t>{tree + 12 + 0x0c, inner + 12 + 0x0c, third + 2 + 0x0c}));
    std::map<uint32_t, uint64_t> entered(ctx.function_call_counts.begin(), ctx.function_call_counts.end());
    const EngineBuild b = build();
    EXPECT_EQ(entered[at::cmd_draw_bsp_model[b]], 1u);
    EXPECT_EQ(entered[at::walk_bsp_tree[b]], 5u);
    EXPECT_EQ(entered[at::walk_bsp_node[b]], 2u);
    EXPECT_EQ(entered[at::draw_bsp_leaf[b]], 3u);
    EXPECT_TRUE(ctx.in_place_counts.empty());
    // A second walk has budgets of its own: the first one's guards ended with it.
    primitive_calls().clear();
    draw(tree);
    EXPECT_EQ(primitive_calls().size(), 3u);
}

TEST_P(EngineBspModels, EachCommandCountsInThePolygonNumber) {
    put32(at::polygon_number[build()], 41);
    uint32_t tree = room(0x40);
    leaf(tree, {{0, 0, 0}});
    draw(tree);
    draw(tree);
    EXPECT_EQ(read32(ctx, at::polygon_number[build()]), 43u);
}

TEST_P(EngineBspModels, BadTreesEnd) {
    // A leaf tag of 0 draws nothing; a node whose far child is its own tag ends at the depth bound.
    uint32_t tree = room(0x40);
    write16(ctx, tree, 0);
    draw(tree);
    EXPECT_TRUE(primitive_calls().empty());
    node(tree, 1, 0, -2);
    leaf(tree + 10, {{0, 0, 0}});
    plane(1, -1);
    draw(tree);
    EXPECT_FALSE(primitive_calls().empty());
    Registers r = run(at::draw_bsp_leaf[build()], {.eax = static_cast<uint32_t>(-3), .edx = tree + 12});
    (void)r;

    // Two nodes whose children all lead back to the first: the walk ends after its budget of subtrees.
    node(tree, 1, 0, -2);
    node(tree + 10, 1, 0, -12);
    write16(ctx, tree + 20, 0);
    primitive_calls().clear();
    draw(tree);
    EXPECT_TRUE(primitive_calls().empty());
}

TEST_P(EngineBspModels, AWalkConsidersAtMostItsBudgetOfPolygonRecords) {
    // Two nodes whose three children are one leaf of 32,767 records of length 0, the same polygon over and over:
    // the walk hands it on 65,536 times, not 98,301 times; the counter still adds each leaf's count.
    uint32_t tree = room(0x40);
    node(tree, 0, 0, 18);
    node(tree + 10, 0, 0, 8);
    write16(ctx, tree + 20, 0x7fff);
    write16(ctx, tree + 22, 0);
    write16(ctx, tree + 24, 0);
    put32(tree + 26, 0);
    write16(ctx, tree + 30, 0);
    draw(tree);
    EXPECT_EQ(primitive_calls().size(), 65536u);
    EXPECT_EQ(counter(0), 3u * 0x7fff);
    EXPECT_EQ(counter(1), 65536u);
}

RECOMP_BOTH_BUILDS(EngineBspModels);

}  // namespace
}  // namespace recomp::test
