// The software build's span buffer: the per-line coverage lists, the three queries' run lists, the reset and the
// bounds of the node pool and the run list.
#include <random>
#include <set>

#include "pyrvane/rasterizer/rasterizer_addresses.h"
#include "soft_geometry/soft_geometry_test.h"

namespace recomp::test {
namespace {

namespace soft = ::pyrvane::at;

// Drives the routines that keep, per screen line, a linked list of covered column ranges with a
// depth at both ends. The fixture prepares the pool and tables; span() writes one span into the
// line's edge table entry, runs a query and reads back its run list, and nodes() walks the linked
// list so that a test can compare both results. In a run list, -n means draw n pixels and n means
// skip n. Coverage, pool position, draw group and cursor carry over from call to call within a
// test, so the order of inserts matters.
struct Node {
    int32_t x_start, x_end;
    // Larger is nearer: between different draw groups, 0.02 wins over 0.01.
    float depth_start, depth_end;
    uint32_t group;
    bool operator==(const Node&) const = default;
};

class SpanBuffer : public SoftGeometryTest {
protected:
    // The pool base is stored before init_span_buffer runs, and the first node is later expected
    // exactly there. The depth table is built for parameter 0, which leaves it all zeros. Group 5
    // differs from the 0 held by the sentinels.
    SpanBuffer() {
        pool = room(soft::span_pool_nodes * soft::span_node_size);
        put32(soft::span_pool_base, pool);
        put32(soft::view_last_y, 479);
        run(soft::build_reciprocal_tables, {});
        run(soft::build_depth_mapping_table, {.eax = 0, .edi = soft::depth_mapping_tables[0]});
        put32(soft::depth_table_current, soft::depth_mapping_tables[0]);
        run(soft::init_span_buffer, {});
        put32(soft::span_draw_group, 5);
    }

    uint32_t row(uint32_t line) { return soft::edge_table + 4 * line; }
    // Runs the query on a span of the line; answers the run list without its terminator.
    std::vector<int32_t> span(uint32_t routine, uint32_t line, int32_t left, int32_t right, float left_depth,
                              float right_depth) {
        // The values of one line lie in parallel columns of 4-byte words. Neighbouring columns
        // such as 0x3c00 and 0x4800 are 0xC00 bytes apart, which is room for 768 lines.
        put32(row(line), static_cast<uint32_t>(left));
        put32(row(line) + 0x5400, static_cast<uint32_t>(right));
        write_f32(ctx, row(line) + 0x3c00, left_depth);
        write_f32(ctx, row(line) + 0x9000, right_depth);
        Registers out = run(routine, {.esi = row(line)});
        EXPECT_EQ(out.esi, row(line));
        std::vector<int32_t> runs;
        for (uint32_t i = 0; i < soft::run_list_entries; ++i) {
            int32_t r = read_i32(ctx, soft::run_list + 4 * i);
            if (r == 0) break;
            runs.push_back(r);
        }
        EXPECT_EQ(static_cast<bool>(ctx.zf), runs.empty());
        return runs;
    }
    std::vector<int32_t> insert(uint32_t line, int32_t l, int32_t r, float dl, float dr) {
        return span(soft::span_buffer_insert, line, l, r, dl, dr);
    }
    std::vector<Node> nodes(uint32_t line) {
        std::vector<Node> list;
        uint32_t n = read32(ctx, soft::span_head_sentinels + 28 * line + 0x10);
        // The tail sentinel of the same line ends the walk, not a null pointer. The limit of 1000
        // keeps a wrongly linked list from looping forever.
        while (n != soft::span_tail_sentinels + 28 * line && list.size() < 1000) {
            list.push_back({read_i32(ctx, n), read_i32(ctx, n + 4), read_f32(ctx, n + 8), read_f32(ctx, n + 12),
                            read32(ctx, n + 0x18)});
            n = read32(ctx, n + 0x10);
        }
        return list;
    }
    uint32_t cursor(uint32_t line) { return word(row(line) + 0x4800); }
    uint32_t pool_used() { return (word(soft::span_pool_next) - pool) / 28; }

    uint32_t pool = 0;
};

TEST_P(SpanBuffer, ASpanOnAnEmptyLineBecomesOneNode) {
    EXPECT_EQ(insert(7, 10, 19, 0.01f, 0.02f), (std::vector<int32_t>{-10}));
    EXPECT_EQ(nodes(7), (std::vector<Node>{{10, 19, 0.01f, 0.02f, 5}}));
    EXPECT_EQ(cursor(7), pool);
    EXPECT_EQ(pool_used(), 1u);

    // The same span farther, in a new group: hidden, only the terminator; the cursor on the node.
    put32(soft::span_draw_group, 6);
    // Moves the cursor off the node, so the check below shows that a hidden span also sets it.
    put32(row(7) + 0x4800, soft::span_head_sentinels + 28 * 7);
    EXPECT_TRUE(insert(7, 10, 19, 0.005f, 0.01f).empty());
    EXPECT_EQ(nodes(7), (std::vector<Node>{{10, 19, 0.01f, 0.02f, 5}}));
    EXPECT_EQ(cursor(7), pool);

    EXPECT_TRUE(insert(7, 12, 11, 1.0f, 1.0f).empty()) << "right left of left";
    EXPECT_EQ(pool_used(), 1u);
}

TEST_P(SpanBuffer, ANearerSpanInsideANodeSplitsItInThree) {
    insert(3, 0, 99, 0.01f, 0.01f);
    put32(soft::span_draw_group, 6);
    // The new span is visible over its full width, 59 - 40 + 1 = 20, so there is one run. The
    // outer pieces keep group 5 and only the middle one gets 6.
    EXPECT_EQ(insert(3, 40, 59, 0.02f, 0.02f), (std::vector<int32_t>{-20}));
    EXPECT_EQ(nodes(3), (std::vector<Node>{{0, 39, 0.01f, 0.01f, 5}, {40, 59, 0.02f, 0.02f, 6}, {60, 99, 0.01f, 0.01f, 5}}));
    EXPECT_EQ(read_i32(ctx, cursor(3)), 40) << "the cursor on the new piece";
}

TEST_P(SpanBuffer, TheSameDrawGroupIsHiddenWhateverItsDepth) {
    insert(3, 0, 99, 0.01f, 0.01f);
    EXPECT_TRUE(insert(3, 10, 20, 0.5f, 0.5f).empty());
    // Columns 90 to 99 belong to the same group and are skipped despite the nearer depth; 100 to
    // 109 are free and drawn.
    EXPECT_EQ(insert(3, 90, 109, 0.5f, 0.5f), (std::vector<int32_t>{10, -10})) << "skip the covered part, draw the rest";
    EXPECT_EQ(nodes(3), (std::vector<Node>{{0, 99, 0.01f, 0.01f, 5}, {100, 109, 0.5f, 0.5f, 5}}));
}

TEST_P(SpanBuffer, ASpanNearerAtOneEndTakesTheWholeOverlap) {
    insert(3, 0, 9, 0.01f, 0.01f);
    put32(soft::span_draw_group, 6);
    // Nearer on the left (0.02 against 0.01) but farther on the right (0.005), yet all ten pixels
    // are drawn: the overlap is not cut where the depths cross.
    EXPECT_EQ(insert(3, 0, 9, 0.02f, 0.005f), (std::vector<int32_t>{-10}));
    EXPECT_EQ(nodes(3), (std::vector<Node>{{0, 9, 0.02f, 0.005f, 5}})) << "taken over in place, its group kept";
}

TEST_P(SpanBuffer, ClipTestsWithoutChangingTheList) {
    insert(3, 10, 19, 0.01f, 0.01f);
    put32(soft::span_draw_group, 6);
    EXPECT_EQ(span(soft::span_buffer_clip, 3, 0, 29, 0.01f, 0.01f), (std::vector<int32_t>{-10, 10, -10}))
        << "equal depths: the node keeps its pixels";
    // Gap, node and gap are all drawn here, and the three stretches of 10 are joined into one run.
    EXPECT_EQ(span(soft::span_buffer_clip, 3, 0, 29, 0.02f, 0.02f), (std::vector<int32_t>{-30}));
    EXPECT_EQ(nodes(3), (std::vector<Node>{{10, 19, 0.01f, 0.01f, 5}}));
    EXPECT_EQ(pool_used(), 1u);
}

TEST_P(SpanBuffer, UncoveredDrawsOnlyTheGaps) {
    insert(3, 0, 9, 0.01f, 0.01f);
    insert(3, 20, 39, 0.01f, 0.01f);
    // Depth 1.0 would beat both nodes, but this query ignores depth. Columns 5 to 9 are skipped
    // and 10 to 19 drawn; the covered end, 20 to 30, gets no run because nothing is drawn after
    // it.
    EXPECT_EQ(span(soft::span_buffer_uncovered, 3, 5, 30, 1.0f, 1.0f), (std::vector<int32_t>{5, -10}));
    EXPECT_EQ(span(soft::span_buffer_uncovered, 3, 5, 50, 1.0f, 1.0f), (std::vector<int32_t>{5, -10, 20, -11}));
    EXPECT_EQ(nodes(3).size(), 2u);
}

TEST_P(SpanBuffer, ResetEmptiesTheViewportsLinesAndFreesThePool) {
    insert(0, 0, 9, 0.01f, 0.01f);
    insert(479, 0, 9, 0.01f, 0.01f);
    insert(480, 0, 9, 0.01f, 0.01f);
    run(soft::span_buffer_reset, {});
    EXPECT_EQ(word(soft::span_pool_next), pool);
    EXPECT_TRUE(nodes(0).empty());
    EXPECT_TRUE(nodes(479).empty());
    EXPECT_EQ(nodes(480).size(), 1u) << "below the viewport: untouched";
    EXPECT_EQ(cursor(0), soft::span_head_sentinels);
    put32(soft::view_last_y, 5000);
    run(soft::span_buffer_reset, {});
    EXPECT_TRUE(nodes(767).empty());
}

TEST_P(SpanBuffer, InitWritesEverySentinelField) {
    // Offset 0x10 links to the next node and 0x14 to the previous one, so an empty line is head
    // and tail pointing at each other. Their extreme columns place any screen column between them.
    uint32_t h = soft::span_head_sentinels + 28 * 100, t = soft::span_tail_sentinels + 28 * 100;
    EXPECT_EQ(word(h), 0x80000001u);
    EXPECT_EQ(word(h + 4), 0x80000001u);
    EXPECT_EQ(word(h + 0x10), t);
    EXPECT_EQ(word(t), 0x7fffffffu);
    EXPECT_EQ(word(t + 0x14), h);
    for (uint32_t field : {8u, 12u, 0x14u, 0x18u}) EXPECT_EQ(word(h + field), 0u) << field;
    for (uint32_t field : {8u, 12u, 0x10u, 0x18u}) EXPECT_EQ(word(t + field), 0u) << field;
}

TEST_P(SpanBuffer, AUsedUpPoolDrawsWithoutRecording) {
    // Leaves exactly one free node. The first insert takes it; the second span does not touch the
    // first and would need another, so it is drawn but not listed, and the pool pointer stays at
    // the end.
    put32(soft::span_pool_next, pool + 28 * (soft::span_pool_nodes - 1));
    EXPECT_EQ(insert(3, 0, 9, 0.01f, 0.01f), (std::vector<int32_t>{-10}));
    EXPECT_EQ(insert(3, 20, 29, 0.01f, 0.01f), (std::vector<int32_t>{-10}));
    EXPECT_EQ(nodes(3).size(), 1u);
    EXPECT_EQ(word(soft::span_pool_next), pool + 28 * soft::span_pool_nodes);
}

TEST_P(SpanBuffer, ARunListStopsAt199Runs) {
    // Single pixels on the even columns 0 to 298 make the query alternate between skip 1 and draw
    // 1. Unlimited, that would give 300 runs, the last being -102 for columns 299 to 400.
    for (int32_t i = 0; i < 150; ++i) insert(3, 2 * i, 2 * i, 0.5f, 0.5f);
    put32(soft::run_list + 4 * soft::run_list_entries, 0x5A5A5A5A);
    std::vector<int32_t> runs = span(soft::span_buffer_uncovered, 3, 0, 400, 0.01f, 0.01f);
    EXPECT_EQ(runs.size(), 199u);
    EXPECT_EQ(word(soft::run_list + 4 * 199), 0u);
    EXPECT_EQ(word(soft::run_list + 4 * soft::run_list_entries), 0x5A5A5A5Au);
}

TEST_P(SpanBuffer, RandomInsertsKeepTheListSortedDisjointAndCovering) {
    std::mt19937 random(1234);
    std::set<int32_t> covered;
    for (int i = 0; i < 400; ++i) {
        if (i % 7 == 0) put32(soft::span_draw_group, word(soft::span_draw_group) + 1);
        int32_t left = static_cast<int32_t>(random() % 600);
        int32_t right = left + static_cast<int32_t>(random() % 40);
        float dl = 0.001f * static_cast<float>(1 + random() % 100), dr = 0.001f * static_cast<float>(1 + random() % 100);
        std::vector<int32_t> runs = insert(9, left, right, dl, dr);
        int32_t drawn = 0;
        // Adds skipped and drawn pixels alike. The sum may be less than the span's width, because
        // a covered end is left out of the list.
        for (int32_t r : runs) drawn += r < 0 ? -r : r;
        ASSERT_LE(drawn, right - left + 1);
        // Hidden pixels count too: they are hidden by a node that already covers them, so the list
        // must equal the union of all spans.
        for (int32_t p = left; p <= right; ++p) covered.insert(p);
        std::vector<Node> list = nodes(9);
        std::set<int32_t> listed;
        for (size_t k = 0; k < list.size(); ++k) {
            ASSERT_LE(list[k].x_start, list[k].x_end) << i;
            if (k > 0) {
                ASSERT_LT(list[k - 1].x_end, list[k].x_start) << i;
            }
            for (int32_t p = list[k].x_start; p <= list[k].x_end; ++p) listed.insert(p);
        }
        ASSERT_EQ(listed, covered) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(SoftwareBuild, SpanBuffer, ::testing::Values(EngineBuild::software), engine_build_test_name);

}  // namespace
}  // namespace recomp::test
