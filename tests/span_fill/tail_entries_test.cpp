// Every tail entry of the textured span fills is a function of its own, at the addresses the tail tables hold.
#include <algorithm>
#include <set>
#include <vector>

#include "pyrvane/rasterizer/span_tails.h"
#include "span_fill/textured_fill_test.h"

namespace recomp::test {
namespace {

using ::pyrvane::SpanTail;
using ::pyrvane::span_tail_entry;

class TailEntries : public TexturedFills {};

TEST_P(TailEntries, EveryTailEntryIsAFunction) {
    for (const ::pyrvane::SpanTailTable& t : ::pyrvane::kSpanTailTables)
        for (uint32_t count = 0; count < t.entries; ++count)
            EXPECT_NE(ctx.guest_functions.find(span_tail_entry(t.tail, count)), nullptr) << t.name << " " << count;
    EXPECT_EQ(span_tail_entry(SpanTail::affine_draw, 15), 0x160099f8u);
    EXPECT_EQ(span_tail_entry(SpanTail::affine_draw, 0), 0x16009c57u);
    EXPECT_EQ(span_tail_entry(SpanTail::uncovered_affine_draw, 0), 0x1600a3a3u);
    EXPECT_EQ(span_tail_entry(SpanTail::direct_affine_draw, 1), 0x1600a8bcu);
    EXPECT_EQ(span_tail_entry(SpanTail::keyed_affine_skip, 7), 0x1600afe0u);
    EXPECT_EQ(span_tail_entry(SpanTail::perspective_draw, 16), 0x160091bfu);
    EXPECT_EQ(span_tail_entry(SpanTail::keyed_perspective_draw, 16), 0x1600b690u);
    EXPECT_EQ(span_tail_entry(SpanTail::additive_555_draw, 3), 0x1600cfa1u);
    EXPECT_EQ(span_tail_entry(SpanTail::saturated_565_skip, 7), 0x1600c6bfu);
}

// Over a texture without zero texels the keyed fills draw what the opaque ones draw, and a line one pixel further
// right (the other alignment) shows the same texels one pixel further right: for spans of many widths, slopes and
// depth ratios, with draw runs of every length.
TEST_P(TailEntries, KeyedAndOpaqueFillsAndBothAlignmentsAgree) {
    write16(ctx, kTexture + 2 * (256 * 0xA5 + 0xC3), 0x5A5A);  // the one zero texel
    uint32_t seed = 7;
    auto next = [&](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    const std::pair<uint32_t, uint32_t> pairs[] = {{soft::span_tex_affine, soft::span_tex_keyed_affine},
                                                   {soft::span_tex_perspective, soft::span_tex_keyed_perspective}};
    for (int round = 0; round < 40; ++round) {
        int32_t width = 1 + static_cast<int32_t>(next(100));
        int32_t left_u = static_cast<int32_t>(next(0x2000000)), left_v = static_cast<int32_t>(next(0x2000000));
        int32_t right_u = left_u + static_cast<int32_t>(next(0x1000000)) - 0x800000;
        int32_t right_v = left_v + static_cast<int32_t>(next(0x1000000)) - 0x800000;
        float left_depth = 0.001f * static_cast<float>(1 + next(1000)), right_depth = 0.001f * static_cast<float>(1 + next(1000));
        std::vector<int32_t> runs;
        for (int32_t x = 0; x < width;) {
            // Skips shorter than a leap: the keyed affine fill leaps eight pixels, the opaque one sixteen, and
            // their leaps differ in the lowest fraction bits.
            bool draw = runs.size() % 2 == 0;
            int32_t n = std::min(width - x, 1 + static_cast<int32_t>(next(draw ? 40 : 7)));
            runs.push_back(draw ? -n : n);
            x += n;
        }
        for (auto [opaque, keyed] : pairs) {
            SCOPED_TRACE(::testing::Message() << "round " << round << " routine " << opaque);
            std::vector<uint16_t> shown[3];
            int k = 0;
            for (auto [routine, left_x] : {std::pair{opaque, 0}, std::pair{keyed, 0}, std::pair{opaque, 1}}) {
                for (uint32_t x = 0; x < 128; ++x) write16(ctx, pixel_at(0, x), kTexUntouched);
                lines(0, 1);
                span(0, left_x, left_x + width - 1, left_u, right_u, left_v, right_v);
                span_depths(0, left_depth, right_depth);
                log_().runs_of_line[0] = runs;
                run(routine, {});
                for (int32_t x = 0; x < width; ++x) shown[k].push_back(pixel(0, static_cast<uint32_t>(left_x + x)));
                ++k;
            }
            EXPECT_EQ(shown[1], shown[0]);
            EXPECT_EQ(shown[2], shown[0]);
        }
    }
}

// A fill finishes each run where the tail entry of the count its passes leave would, but draws those pixels in its
// own loop: the record of the functions a run called (trace_calls) shows each such tail as performed in place and
// none as entered, so that a tail counts as run only when its own code runs. The draw runs of 21 and 3 pixels (16
// at once, then the tail of 5; the tail of 3) and the skip of 5 between them, on a line whose first pixel is
// aligned.
TEST_P(TailEntries, AFillRecordsTheTailOfEachRunsLastPixelsAsPerformedInPlace) {
    struct Case {
        uint32_t routine;
        std::vector<std::pair<SpanTail, uint32_t>> tails;
    };
    const Case cases[] = {
        {soft::span_tex_affine, {{SpanTail::affine_draw, 5}, {SpanTail::affine_skip, 5}, {SpanTail::affine_draw, 3}}},
        {soft::span_tex_keyed_affine,
         {{SpanTail::keyed_affine_draw, 5}, {SpanTail::keyed_affine_skip, 5}, {SpanTail::keyed_affine_draw, 3}}},
        {soft::span_tex_perspective, {{SpanTail::perspective_draw, 5}, {SpanTail::perspective_draw, 3}}},
        {soft::span_tex_additive_565,
         {{SpanTail::additive_565_draw, 5}, {SpanTail::additive_565_skip, 5}, {SpanTail::additive_565_draw, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "routine " << std::hex << c.routine);
        lines(0, 1);
        span(0, 0, 28, 0x100000, 0x900000, 0x200000, 0x300000);
        span_depths(0, 0.5f, 0.25f);
        log_().runs_of_line[0] = {-21, 5, -3};
        ctx.function_call_counts.clear();
        ctx.in_place_counts.clear();
        ctx.trace_calls = true;
        run(c.routine, {});
        ctx.trace_calls = false;
        for (auto [tail, count] : c.tails)
            EXPECT_EQ(ctx.in_place_counts.count(span_tail_entry(tail, count)), 1u) << "tail of " << count;
        size_t tails_in_place = 0, tails_entered = 0;
        for (const ::pyrvane::SpanTailTable& t : ::pyrvane::kSpanTailTables)
            for (uint32_t count = 0; count < t.entries; ++count) {
                tails_in_place += ctx.in_place_counts.count(span_tail_entry(t.tail, count));
                tails_entered += ctx.function_call_counts.count(span_tail_entry(t.tail, count));
            }
        std::set<uint32_t> expected;
        for (auto [tail, count] : c.tails) expected.insert(span_tail_entry(tail, count));
        EXPECT_EQ(tails_in_place, expected.size());
        EXPECT_EQ(tails_entered, 0u) << "a tail entry's own code does not run";
        EXPECT_EQ(ctx.function_call_counts.count(c.routine), 1u) << "the fill itself is entered";
    }
}

INSTANTIATE_TEST_SUITE_P(SoftwareBuild, TailEntries, ::testing::Values(EngineBuild::software),
                         engine_build_test_name);

}  // namespace
}  // namespace recomp::test
