// The software build's texture use and the span buffer's point query.
#include <array>
#include <cmath>
#include <vector>

#include "span_fill/span_fill_test.h"

namespace recomp::test {
namespace {

constexpr EngineBuild kSoftware = EngineBuild::software;
constexpr uint32_t kSlotTexels = 0x00400000;

// The double is a plain function without access to the fixture, so its record and its answer live
// at file scope; the TextureUse constructor resets both, or one test's loads would show up in the
// next.
std::vector<uint32_t> loads;
uint32_t load_answer = kSlotTexels;

// texture_cache_load: counts a use of its own and answers the slot, keeping every other register.
void texture_cache_load_double(CpuContext& ctx) {
    // The texture number arrives in ebx, which also carries the answer back, so it is noted before
    // being overwritten.
    loads.push_back(ctx.ebx);
    uint32_t counter = ::engine::at::texture_use_counter[EngineBuild::software];
    write32(ctx, counter, read32(ctx, counter) + 1);
    ctx.ebx = load_answer;
    return_cdecl_void(ctx);
}

class TextureUse : public SpanFillTest {
protected:
    TextureUse() {
        loads.clear();
        load_answer = kSlotTexels;
        register_function(at::texture_cache_load[kSoftware], texture_cache_load_double);
        put32(at::texture_use_counter[kSoftware], 100);
    }
    // Records are 32 bytes apart; the first word holds the texel address, zero when the texture is
    // absent, and the word at 0x0c the counter value of the last use.
    uint32_t record(uint32_t number) { return at::texture_records[kSoftware] + 32 * number; }
    uint32_t stamp() { return word(at::texture_use_counter[kSoftware]); }
};

// A nonzero texel address skips the load. The new counter value comes back in ecx, so the second
// pass finds 102 there, in the counter and in the record.
TEST_P(TextureUse, AResidentTextureIsStampedAtEveryUse) {
    put32(record(7), 0x00220000);
    put32(soft::current_texture, 7);
    for (uint32_t use = 1; use <= 2; ++use) {
        SpanRegisters out = run(soft::texture_cache_use, kMarkedRegisters);
        EXPECT_EQ(out.ebx, 0x00220000u);
        EXPECT_EQ(out.ecx, 100 + use);
        EXPECT_EQ(out.eax, kMarkedRegisters.eax);
        EXPECT_EQ(out.edx, kMarkedRegisters.edx);
        EXPECT_EQ(out.esi, kMarkedRegisters.esi);
        EXPECT_EQ(out.edi, kMarkedRegisters.edi);
        EXPECT_EQ(out.ebp, kMarkedRegisters.ebp);
    }
    EXPECT_EQ(stamp(), 102u);
    EXPECT_EQ(word(record(7) + 0x0c), 102u);
    EXPECT_EQ(word(soft::span_texture_base), 0x00220000u);
    EXPECT_TRUE(loads.empty());
}

// The use raises the counter from 100 to 101 and stamps the record with that; the load then raises
// it to 102, so the record trails by one.
TEST_P(TextureUse, AnAbsentTextureIsLoadedAndCountedTwice) {
    put32(soft::current_texture, 9);
    EXPECT_EQ(run(soft::texture_cache_use, {}).ebx, kSlotTexels);
    EXPECT_EQ(loads, std::vector<uint32_t>{9});
    EXPECT_EQ(stamp(), 102u);
    EXPECT_EQ(word(record(9) + 0x0c), 101u);
    EXPECT_EQ(word(soft::span_texture_base), kSlotTexels);

    // A failed load leaves no texels.
    load_answer = 0;
    // A nonzero value beforehand proves that the zero found below was written by this use. The
    // double leaves the record unfilled, so texture 9 is still absent and is loaded again.
    put32(soft::span_texture_base, 0x1234);
    EXPECT_EQ(run(soft::texture_cache_use, {}).ebx, 0u);
    EXPECT_EQ(word(soft::span_texture_base), 0u);
}

TEST_P(TextureUse, ANumberPastTheRecordsLoadsNothing) {
    put32(soft::current_texture, 300);
    // The marker sits where a stamp for number 300 would land, 9612 bytes past the first record,
    // so a write out of range would show. The counter still moves to 101.
    put32(record(300) + 0x0c, 0x5A5A5A5A);
    EXPECT_EQ(run(soft::texture_cache_use, {}).ebx, 0u);
    EXPECT_EQ(word(record(300) + 0x0c), 0x5A5A5A5Au);
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(stamp(), 101u);
}

TEST_P(TextureUse, SelectTextureMakesItCurrentThenUsesIt) {
    put32(record(3), 0x00260000);
    SpanRegisters out = run(soft::select_texture, {.eax = 3, .ebp = 0x0BEBEBEB});
    EXPECT_EQ(word(soft::current_texture), 3u);
    EXPECT_EQ(out.eax, 3u);
    EXPECT_EQ(out.ebx, 0x00260000u);
    EXPECT_EQ(out.ebp, 0x0BEBEBEBu);
}

// The point query over lines of nodes laid down by the test: line 10 has spans [10, 20] and [40, 50].
class PointVisible : public SpanFillTest {
protected:
    static constexpr int32_t kNear = 256;
    PointVisible() {
        put32(at::view_max_x[kSoftware], 639);
        put32(soft::view_last_y, 479);
        put32(at::projection_distance[kSoftware], kNear);
        put32(soft::span_pool_base, 0x00500000);
        run(soft::build_reciprocal_tables, {});
        run(soft::init_span_buffer, {});
    }
    uint32_t head(uint32_t line) { return soft::span_head_sentinels + 28 * line; }
    uint32_t tail(uint32_t line) { return soft::span_tail_sentinels + 28 * line; }
    // The nodes (x_start, x_end, depth_start, depth_end) linked in order between the sentinels of the line.
    void put_line(uint32_t line, std::vector<std::array<float, 4>> nodes) {
        uint32_t before = head(line);
        for (const auto& n : nodes) {
            uint32_t node = room(28);
            put32(node, static_cast<uint32_t>(static_cast<int32_t>(n[0])));
            put32(node + 4, static_cast<uint32_t>(static_cast<int32_t>(n[1])));
            write_f32(ctx, node + 8, n[2]);
            write_f32(ctx, node + 12, n[3]);
            put32(before + 0x10, node);
            put32(node + 0x14, before);
            before = node;
        }
        // With no nodes, before is still the head, so these writes link head and tail directly.
        // Nodes keep the order given; nothing sorts them by x.
        put32(before + 0x10, tail(line));
        put32(tail(line) + 0x14, before);
    }
    uint32_t query(int32_t x, int32_t y, int32_t depth) {
        // The answer in eax is 1 for visible and 0 for hidden.
        SpanRegisters out = run(soft::span_buffer_point_visible,
                                {.eax = static_cast<uint32_t>(x), .ebx = static_cast<uint32_t>(y),
                                 .ecx = static_cast<uint32_t>(depth), .esi = 0x55, .ebp = 0x0BEBEBEB});
        EXPECT_EQ(out.esi, 0x55u);
        EXPECT_EQ(out.ebp, 0x0BEBEBEBu);
        return out.eax;
    }
};

// Nodes hold reciprocal depths, so 1.0 hides a point at 257, whose reciprocal is about 0.0039. A
// point at 256, the near plane itself, would lose the same comparison and is visible only because
// it is let through first.
TEST_P(PointVisible, PointsOutsideTheViewOrBeforeTheNearPlaneAreVisible) {
    put_line(10, {{0, 639, 1.0f, 1.0f}});  // a span nearer than anything
    put32(soft::point_scratch, 0x5A5A5A5A);
    EXPECT_EQ(query(-1, 10, 1000), 1u);
    EXPECT_EQ(query(10, -1, 1000), 1u);
    EXPECT_EQ(query(640, 10, 1000), 1u);
    EXPECT_EQ(word(soft::point_scratch), 0x5A5A5A5Au) << "nothing read or computed";
    EXPECT_EQ(query(10, 10, kNear), 1u);
    EXPECT_EQ(query(10, 10, kNear + 1), 0u);
    EXPECT_EQ(query(10, 11, 1000), 1u) << "a line without spans";
}

// A tie counts as hidden. Powers of two have exact float reciprocals, so depth 512 meets the
// stored 1/512 exactly, while 511 is just nearer.
TEST_P(PointVisible, APointAsNearAsTheSpanIsHidden) {
    put_line(10, {{10, 20, 1.0f / 512, 1.0f / 512}, {40, 50, 1.0f / 1024, 1.0f / 1024}});
    EXPECT_EQ(query(15, 10, 512), 0u);
    EXPECT_EQ(query(15, 10, 511), 1u);
    EXPECT_EQ(query(45, 10, 1024), 0u);
    EXPECT_EQ(query(45, 10, 1000), 1u);
    EXPECT_EQ(query(5, 10, 100000), 1u) << "left of every span";
}

TEST_P(PointVisible, ASlopedSpanIsComparedAtThePoint) {
    // From 1/256 at x 0 to 1/1024 at x 100: its depth at x 50 by the node formula.
    put_line(10, {{0, 100, 1.0f / 256, 1.0f / 1024}});
    double start = 1.0f / 256, end = 1.0f / 1024;
    // Reciprocal depth is what runs linearly: halfway it is 2.5/1024, a depth of about 409.6, not
    // the 640 midway between 256 and 1024. The step factor is rounded to float and the rest is
    // computed in double, because the scratch value is compared for exact equality below. The
    // margin of 2 around the truncated 409 absorbs rounding.
    float there = static_cast<float>(end - 50.0 * (static_cast<double>(1.0f / 100) * (end - start)));
    int32_t depth = static_cast<int32_t>(1.0 / there);
    EXPECT_EQ(query(50, 10, depth - 2), 1u);
    EXPECT_EQ(query(50, 10, depth + 2), 0u);
    EXPECT_EQ(read_f32(ctx, soft::point_scratch), there) << "the span's depth at the point";
}

// At x 30 the span ending at 20 is asked, with its end depths 300 and 600, and the one starting at
// 40 is not: 700 is hidden although it is nearer than 2000.
TEST_P(PointVisible, InAGapTheSpanToTheLeftDecides) {
    put_line(10, {{10, 20, 1.0f / 300, 1.0f / 600}, {40, 50, 1.0f / 2000, 1.0f / 2000}});
    EXPECT_EQ(query(30, 10, 280), 1u) << "nearer than both end depths";
    EXPECT_EQ(query(30, 10, 700), 0u) << "farther than both";
    EXPECT_EQ(query(30, 10, 400), 1u) << "between them: nothing covers the pixel";
    EXPECT_EQ(query(60, 10, 3000), 0u) << "right of the last span, farther than it";
    EXPECT_EQ(query(60, 10, 1000), 1u) << "right of the last span, nearer than it";
}

INSTANTIATE_TEST_SUITE_P(SoftwareBuild, TextureUse, ::testing::Values(EngineBuild::software), engine_build_test_name);
INSTANTIATE_TEST_SUITE_P(SoftwareBuild, PointVisible, ::testing::Values(EngineBuild::software), engine_build_test_name);

}  // namespace
}  // namespace recomp::test
