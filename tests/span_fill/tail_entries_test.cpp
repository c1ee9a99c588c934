// Every tail entry of the textured span fills is a function of its own, at the addresses the tail tables hold.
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

INSTANTIATE_TEST_SUITE_P(SoftwareBuild, TailEntries, ::testing::Values(EngineBuild::software),
                         engine_build_test_name);

}  // namespace
}  // namespace recomp::test
