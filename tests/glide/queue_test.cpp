/*
 * Checks how guest vertices become queued triangles, how those triangles are grouped into batches,
 * and what a flush leaves behind. The tests that draw call open() first, then issue draw calls and
 * inspect state().queue. That queue accumulates until a flush or an assignment of {} empties it,
 * so the expected sizes are running totals and depend on the order of the calls. Vertex reading
 * and triangle acceptance are checked by direct calls, without the queue.
 */
#include <cmath>

#include "support/glide_fixture.h"

namespace recomp::test {
namespace {

using GlideQueueTest = GlideTest;

TEST_F(GlideQueueTest, VertexSnappingIsTakenOffEachAxis) {
    // The sum is exact in a float, whose spacing at this size is 1/16, so equality can be tested
    // after the offset is removed.
    put_vertex(0x1000, {786432.0f + 100.5f, 393215.0f, 1, 2, 3, 4, 0.5f, 7, 8});
    HostVertex v = read_vertex(ctx, 0x1000);
    EXPECT_EQ(v.x, 100.5f);
    EXPECT_EQ(v.y, 393215.0f);
    EXPECT_EQ(v.r, 1.0f);
    EXPECT_EQ(v.g, 2.0f);
    EXPECT_EQ(v.b, 3.0f);
    EXPECT_EQ(v.a, 4.0f);
    EXPECT_EQ(v.oow, 0.5f);
    EXPECT_EQ(v.sow, 7.0f);
    EXPECT_EQ(v.tow, 8.0f);
    // This is the first value that gets the offset removed: 393215 above stays as it is, while
    // 393216 becomes -393216.
    put_vertex(0x1000, {393216.0f, 786432.0f + 2.0f});
    v = read_vertex(ctx, 0x1000);
    EXPECT_EQ(v.x, 393216.0f - 786432.0f);
    EXPECT_EQ(v.y, 2.0f);
}

TEST_F(GlideQueueTest, PolygonFans) {
    open();
    // Vertices lie 60 bytes apart and carry their own index as x, so a queued x tells which vertex
    // was read.
    for (int k = 0; k < 5; ++k) put_vertex(0x1000 + 60 * k, {float(k), 0});
    glide("_grDrawPolygonVertexList@8", {2, 0x1000});
    EXPECT_TRUE(state().queue.triangles.empty());
    glide("_grDrawPolygonVertexList@8", {5, 0x1000});
    ASSERT_EQ(state().queue.triangles.size(), 3u);
    // A fan of n vertices gives n - 2 triangles, all starting at vertex 0.
    const int fans[3][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(state().queue.triangles[t].v[i].x, float(fans[t][i]));
    state().queue = {};
    put32(0x2000, 3);
    put32(0x2004, 0);
    put32(0x2008, 1);
    glide("_grDrawPolygon@12", {3, 0x2000, 0x1000});
    ASSERT_EQ(state().queue.triangles.size(), 1u);
    EXPECT_EQ(state().queue.triangles[0].v[0].x, 3.0f);
    EXPECT_EQ(state().queue.triangles[0].v[1].x, 0.0f);
    EXPECT_EQ(state().queue.triangles[0].v[2].x, 1.0f);
    // A negative count passed as 32 unsigned bits queues nothing, rather than being taken as a
    // huge count.
    glide("_grDrawPolygon@12", {uint32_t(-7), 0x2000, 0x1000});
    EXPECT_EQ(state().queue.triangles.size(), 1u);
    glide("_grDrawTriangle@12", {0x1000, 0x1000 + 60, 0x1000 + 120});
    glide("_grAADrawTriangle@24", {0x1000, 0x1000 + 60, 0x1000 + 120, 1, 1, 1});
    EXPECT_EQ(state().queue.triangles.size(), 3u);
}

TEST_F(GlideQueueTest, HugeVertexCountsStopAtTheTopOfGuestMemory) {
    open();
    // 5 vertices fit below 4 GiB; a count of 2^31 - 1 reads only those.
    uint32_t base = uint32_t((uint64_t(1) << 32) - 5 * 60);
    glide("_grDrawPolygonVertexList@8", {0x7FFFFFFF, base});
    EXPECT_EQ(state().queue.triangles.size(), 3u);
    state().queue = {};
    uint32_t list = uint32_t((uint64_t(1) << 32) - 16);  // four indices fit
    glide("_grDrawPolygon@12", {0x7FFFFFFF, list, 0x1000});
    // Here the index list is what runs out: four indices give 4 - 2 = 2 triangles.
    EXPECT_EQ(state().queue.triangles.size(), 2u);
}

TEST_F(GlideQueueTest, BatchesFollowStateAndTexture) {
    open();
    TestVertex a{0, 0}, b{10, 0}, c{0, 10};
    glide("_grFogColorValue@4", {0x102030});
    triangle(a, b, c);
    glide("_grFogColorValue@4", {0x102030});
    triangle(a, b, c);
    EXPECT_EQ(state().queue.batches.size(), 1u);
    glide("_grFogColorValue@4", {0x405060});
    triangle(a, b, c);
    EXPECT_EQ(state().queue.batches.size(), 2u);
    // A change undone before the next triangle leaves the batch open.
    glide("_grCullMode@4", {1});
    glide("_grCullMode@4", {0});
    triangle(a, b, c);
    EXPECT_EQ(state().queue.batches.size(), 2u);
    // An unknown texture key draws untextured, in the same batch.
    glide("_grTexSource@16", {0, 0x999, 0, 0});
    triangle(a, b, c);
    EXPECT_EQ(state().queue.batches.size(), 2u);
    EXPECT_EQ(state().queue.batches.back().texture, nullptr);
    auto tex = std::make_shared<DecodedTexture>();
    // The key is already selected, so registering its texture is enough for the next triangle to
    // find it and open a batch.
    state().textures.texture_map[0x999] = tex;
    triangle(a, b, c);
    ASSERT_EQ(state().queue.batches.size(), 3u);
    EXPECT_EQ(state().queue.batches.back().texture.get(), tex.get());
    // A not-a-number reference never matches.
    rs().alpha_reference = std::nanf("");
    triangle(a, b, c);
    triangle(a, b, c);
    // NaN differs even from itself, so both triangles open a batch: 3 + 2 = 5.
    EXPECT_EQ(state().queue.batches.size(), 5u);
    // One entry per triangle queued above; a triangle added there needs an entry here, or the loop
    // reads past the end.
    const uint32_t expected[] = {0, 0, 1, 1, 1, 2, 3, 4};
    for (size_t i = 0; i < state().queue.triangles.size(); ++i)
        EXPECT_EQ(state().queue.triangles[i].batch, expected[i]) << i;
}

TEST_F(GlideQueueTest, FlushDrawsAndEmptiesTheQueue) {
    GlideState& g = open();
    flush();
    EXPECT_FALSE(g.drawn);
    auto tex = std::make_shared<DecodedTexture>();
    use_texture(tex);
    triangle({0, 0}, {10, 0}, {0, 10});
    // The local pointer and the open batch hold one reference each; the flush drops the batch's,
    // leaving two.
    EXPECT_EQ(tex.use_count(), 3);
    flush();
    EXPECT_TRUE(g.drawn);
    EXPECT_TRUE(g.queue.triangles.empty());
    EXPECT_TRUE(g.queue.batches.empty());
    EXPECT_EQ(tex.use_count(), 2);
}

TEST_F(GlideQueueTest, TriangleAcceptance) {
    // Zero, infinite and NaN areas are refused even in mode 0, which takes either sign.
    EXPECT_FALSE(triangle_accepted(0.0, 0));
    EXPECT_FALSE(triangle_accepted(INFINITY, 0));
    EXPECT_FALSE(triangle_accepted(NAN, 0));
    EXPECT_TRUE(triangle_accepted(-2.0, 0));
    EXPECT_FALSE(triangle_accepted(-2.0, 1));
    EXPECT_TRUE(triangle_accepted(2.0, 1));
    EXPECT_FALSE(triangle_accepted(2.0, 2));
    EXPECT_TRUE(triangle_accepted(-2.0, 2));
    EXPECT_TRUE(triangle_accepted(-2.0, 3));
}

}  // namespace
}  // namespace recomp::test
