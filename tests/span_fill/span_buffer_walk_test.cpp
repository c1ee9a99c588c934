// The span buffer's queries start their search where they like (the lists keep host-side hints beside them), so
// here they run a long mixed sequence of inserts, clips, uncovered queries, resets, draw groups, written cursors,
// lines past the viewport and a used-up pool, and after every step the guest bytes they wrote (run list, flags,
// cursors, sentinels, nodes and pool pointer) must equal those of the plain walk from the cursor below, run on a
// second guest memory that started from the same bytes. Each of the queries' safeguards has a case here that
// fails without it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "span_fill/span_fill_test.h"

namespace recomp::test {
namespace {

// --- the plain walk: every search from the line's cursor, every field read from guest memory when it is used

constexpr uint32_t kXStart = 0x00, kXEnd = 0x04, kDepthStart = 0x08, kDepthEnd = 0x0c, kNext = 0x10, kPrev = 0x14,
                   kGroup = 0x18;
enum class Rule { insert, clip, uncovered };

int32_t bits_of(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

class PlainWalk {
public:
    PlainWalk(CpuContext& ctx, uint32_t line_row, Rule query_rule) : c(ctx), row(line_row), rule(query_rule) {
        L = read_i32(c, row);
        R = read_i32(c, row + 0x5400);
        dL = read_f32(c, row + 0x3c00);
        dR = read_f32(c, row + 0x9000);
    }

    void run() {
        out = soft::run_list;
        const uint32_t group_now = read32(c, soft::span_draw_group);
        if (R < L) return terminate();
        uint32_t n = search();
        if (R < xs(n)) {
            if (inserting() && pool_has(1)) set_cursor(new_before(n, L, R, bits_of(dL), bits_of(dR), group_now));
            emit(-(R - L + 1));
            return terminate();
        }
        int32_t m = std::max(bits_of(dL), bits_of(dR));
        int32_t bias = 0;
        if (inserting()) {
            uint32_t table = read32(c, soft::depth_table_current);
            bias = read_i32(c, table + 4 * (static_cast<uint32_t>(m) >> 18));
        }
        int32_t limit = static_cast<int32_t>(static_cast<uint32_t>(m) - static_cast<uint32_t>(bias));
        auto wins = [&](int32_t span, int32_t node) {
            return span <= static_cast<int32_t>(static_cast<uint32_t>(node) - static_cast<uint32_t>(bias));
        };
        x = L;
        while (R >= xs(n)) {
            int32_t ns = xs(n), ne = xe(n);
            bool hidden = rule == Rule::uncovered || (inserting() && group(n) == group_now) ||
                          (limit <= ds(n) && limit <= de(n));
            if (hidden) {
                if (x >= ns && R <= ne) {
                    if (inserting()) set_cursor(n);
                    return terminate();
                }
                if (x >= ns) {
                    S += ne - x + 1;
                    x = ne + 1;
                    n = next(n);
                    continue;
                }
                flush();
                if (R <= ne) {
                    if (inserting() && pool_has(1))
                        set_cursor(new_before(n, x, ns - 1, span_at(x), span_at(ns), group_now));
                    emit(-(ns - x));
                    return terminate();
                }
                if (inserting() && pool_has(1)) new_before(n, x, ns - 1, span_at(x), span_at(ns - 1), group_now);
                emit(-(ns - x));
                S = ne - ns + 1;
                x = ne + 1;
                n = next(n);
                continue;
            }
            int32_t sL = x == L ? bits_of(dL) : span_at(x);
            int32_t right = bits_of(dR), left = bits_of(dL);
            auto rest = [&] {
                flush();
                emit(-(R - x + 1));
                terminate();
            };
            auto skip_node = [&] {
                if (x >= ns) {
                    S += ne - x + 1;
                } else {
                    flush();
                    if (inserting() && pool_has(1)) new_before(n, x, ns - 1, span_at(x), span_at(ns - 1), group_now);
                    emit(-(ns - x));
                    S = ne - ns + 1;
                }
                x = ne + 1;
                n = next(n);
            };
            if (x == ns && R == ne) {
                if (wins(sL, ds(n)) && wins(right, de(n))) {
                    if (inserting()) set_cursor(n);
                    return terminate();
                }
                if (inserting()) set_node(n, x, R, sL, right);
                return rest();
            }
            if (x == ns && R < ne) {
                int32_t nR = node_at(n, R);
                if (wins(sL, ds(n)) && wins(right, nR)) {
                    if (inserting()) set_cursor(n);
                    return terminate();
                }
                if (inserting() && pool_has(1)) {
                    set_cursor(new_before(n, x, R, span_at(x), right, group_now));
                    put(n, kXStart, R + 1);
                    put(n, kDepthStart, nR);
                }
                return rest();
            }
            if (x > ns && R <= ne) {
                int32_t nL = node_at(n, x), nR = node_at(n, R);
                if (wins(left, nL) && wins(right, nR)) {
                    if (inserting()) set_cursor(n);
                    return terminate();
                }
                if (inserting() && pool_has(R == ne ? 1 : 2)) {
                    new_before(n, ns, x - 1, ds(n), nL, group(n));
                    if (R == ne) {
                        set_node(n, x, R, left, right);
                    } else {
                        set_cursor(new_before(n, x, R, left, right, group_now));
                        put(n, kXStart, R + 1);
                        put(n, kDepthStart, nR);
                    }
                }
                return rest();
            }
            if (x == ns) {
                if (wins(sL, ds(n)) && wins(span_at(ne), de(n))) {
                    skip_node();
                } else {
                    if (inserting()) unlink(n);
                    n = next(n);
                }
                continue;
            }
            if (x > ns) {
                int32_t nL = node_at(n, x);
                if (wins(left, nL) && wins(span_at(ne), de(n))) {
                    skip_node();
                } else {
                    if (inserting()) {
                        put(n, kDepthEnd, nL);
                        put(n, kXEnd, x - 1);
                    }
                    n = next(n);
                }
                continue;
            }
            if (R <= ne) {
                int32_t nR = node_at(n, R);
                if (wins(span_at(ns), ds(n)) && wins(right, nR)) {
                    flush();
                    if (inserting() && pool_has(1))
                        set_cursor(new_before(n, x, ns - 1, span_at(x), span_at(ns), group_now));
                    emit(-(ns - x));
                    return terminate();
                }
                if (inserting() && pool_has(1)) {
                    set_cursor(new_before(n, x, R, span_at(x), right, group_now));
                    if (R == ne) {
                        unlink(n);
                        set_cursor(next(n));
                    } else {
                        put(n, kXStart, R + 1);
                        put(n, kDepthStart, nR);
                    }
                }
                return rest();
            }
            if (wins(span_at(ns), ds(n)) && wins(span_at(ne), de(n))) {
                skip_node();
            } else {
                if (inserting()) unlink(n);
                n = next(n);
            }
        }
        flush();
        if (inserting() && pool_has(1)) set_cursor(new_before(n, x, R, span_at(x), bits_of(dR), group_now));
        emit(-(R - x + 1));
        terminate();
    }

private:
    bool inserting() const { return rule == Rule::insert; }
    int32_t xs(uint32_t n) { return read_i32(c, n + kXStart); }
    int32_t xe(uint32_t n) { return read_i32(c, n + kXEnd); }
    int32_t ds(uint32_t n) { return read_i32(c, n + kDepthStart); }
    int32_t de(uint32_t n) { return read_i32(c, n + kDepthEnd); }
    uint32_t next(uint32_t n) { return read32(c, n + kNext); }
    uint32_t prev(uint32_t n) { return read32(c, n + kPrev); }
    uint32_t group(uint32_t n) { return read32(c, n + kGroup); }
    void put(uint32_t n, uint32_t field, int32_t v) { write32(c, n + field, static_cast<uint32_t>(v)); }
    void set_node(uint32_t n, int32_t a, int32_t b, int32_t da, int32_t db) {
        put(n, kXStart, a);
        put(n, kXEnd, b);
        put(n, kDepthStart, da);
        put(n, kDepthEnd, db);
    }
    void set_cursor(uint32_t n) { write32(c, row + soft::edge_span_cursor, n); }

    uint32_t search() {
        uint32_t n = read32(c, row + soft::edge_span_cursor);
        if (L >= xs(n)) {
            while (L > xe(n)) n = next(n);
        } else {
            while (L < xs(n)) n = prev(n);
            if (L > xe(n)) n = next(n);
        }
        return n;
    }
    bool pool_has(uint32_t count) {
        uint32_t base = read32(c, soft::span_pool_base), free = read32(c, soft::span_pool_next);
        if (free < base) return false;
        return (static_cast<uint64_t>(free) - base) / 28 + count <= soft::span_pool_nodes;
    }
    uint32_t new_before(uint32_t n, int32_t a, int32_t b, int32_t da, int32_t db, uint32_t node_group) {
        uint32_t node = read32(c, soft::span_pool_next);
        write32(c, soft::span_pool_next, node + 28);
        uint32_t before = prev(n);
        write32(c, node + kPrev, before);
        write32(c, before + kNext, node);
        write32(c, node + kNext, n);
        write32(c, n + kPrev, node);
        set_node(node, a, b, da, db);
        write32(c, node + kGroup, node_group);
        return node;
    }
    void unlink(uint32_t n) {
        write32(c, prev(n) + kNext, next(n));
        write32(c, next(n) + kPrev, prev(n));
    }
    double table(uint32_t base, int32_t k) { return read_f32(c, base + 4 * static_cast<uint32_t>(k)); }
    int32_t span_at(int32_t p) {
        double slope = table(soft::reciprocal_table, R - L) * (static_cast<double>(dR) - dL);
        return bits_of(static_cast<float>(dR - table(soft::int_float_table, R - p) * slope));
    }
    int32_t node_at(uint32_t n, int32_t p) {
        double start = read_f32(c, n + kDepthStart), end = read_f32(c, n + kDepthEnd);
        double slope = table(soft::reciprocal_table, xe(n) - xs(n)) * (end - start);
        return bits_of(static_cast<float>(end - table(soft::int_float_table, xe(n) - p) * slope));
    }
    void emit(int32_t run) {
        if (out < soft::run_list + 4 * (soft::run_list_entries - 1)) {
            write32(c, out, static_cast<uint32_t>(run));
            out += 4;
        }
    }
    void flush() {
        if (S != 0) emit(S);
        S = 0;
    }
    void terminate() {
        write32(c, out, 0);
        c.zf = out == soft::run_list;
        c.sf = c.cf = c.of = 0;
        c.parity_source = static_cast<uint8_t>(out - soft::run_list);
    }

    CpuContext& c;
    uint32_t row;
    Rule rule;
    int32_t L, R, x = 0, S = 0;
    float dL, dR;
    uint32_t out = 0;
};

void plain_reset(CpuContext& c) {
    write32(c, soft::span_pool_next, read32(c, soft::span_pool_base));
    int32_t last = std::min<int32_t>(read_i32(c, soft::view_last_y), soft::edge_table_lines - 1);
    for (uint32_t line = 0; static_cast<int32_t>(line) <= last; ++line) {
        uint32_t head = soft::span_head_sentinels + 28 * line, tail = soft::span_tail_sentinels + 28 * line;
        write32(c, head + kNext, tail);
        write32(c, tail + kPrev, head);
        write32(c, soft::edge_table + soft::edge_span_cursor + 4 * line, head);
    }
}

// --- the comparison

// Every guest byte the queries and the reset may write outside the pool: the globals from the pool base to the
// reciprocal table's end (run list, pool pointer, sentinels, EdgeTable with its cursors, scratch words).
constexpr uint32_t kGlobalsStart = soft::span_pool_base, kGlobalsEnd = soft::reciprocal_table + 4 * 1024;

class SpanBufferWalk : public SpanFillTest {
protected:
    SpanBufferWalk() {
        plain.mem = plain_memory.base();
        pool = room(soft::span_pool_nodes * 28 + 28);
        put32(soft::span_pool_base, pool);
        put32(soft::view_last_y, 479);
        run(soft::build_reciprocal_tables, {});
        // Tolerances: none (ties to the node), small, and the wide one of a far scene.
        const uint32_t params[3] = {0, 1, 80};
        for (uint32_t i = 0; i < 3; ++i) put32(soft::depth_mapping_params + 4 * i, params[i]);
        run(soft::build_depth_mapping_tables, {});
        put32(soft::depth_table_current, soft::depth_mapping_tables[0]);
        run(soft::init_span_buffer, {});
        put32(soft::span_draw_group, 5);
        copy_to_plain(kGlobalsStart, kGlobalsEnd - kGlobalsStart);
        copy_to_plain(pool, soft::span_pool_nodes * 28 + 28);
    }

    void copy_to_plain(uint32_t address, uint32_t size) { copy_to_guest(plain, address, guest_ptr(ctx, address), size); }
    uint32_t row(uint32_t line) { return soft::edge_table + 4 * line; }
    // A global word written the same into both memories.
    void both(uint32_t address, uint32_t value) {
        put32(address, value);
        write32(plain, address, value);
    }
    void put_span(uint32_t line, int32_t left, int32_t right, float left_depth, float right_depth) {
        both(row(line), static_cast<uint32_t>(left));
        both(row(line) + 0x5400, static_cast<uint32_t>(right));
        both(row(line) + 0x3c00, static_cast<uint32_t>(bits_of(left_depth)));
        both(row(line) + 0x9000, static_cast<uint32_t>(bits_of(right_depth)));
    }
    void query(Rule rule, uint32_t line) {
        const uint32_t routines[] = {soft::span_buffer_insert, soft::span_buffer_clip, soft::span_buffer_uncovered};
        run(routines[static_cast<int>(rule)], {.esi = row(line)});
        PlainWalk(plain, row(line), rule).run();
    }
    void reset() {
        run(soft::span_buffer_reset, {});
        plain_reset(plain);
    }
    // Where the two memories differ first, or "" when they agree.
    std::string difference() {
        if (ctx.zf != plain.zf || ctx.parity_source != plain.parity_source) return "flags";
        struct Range {
            uint32_t start, size;
        } ranges[] = {{kGlobalsStart, kGlobalsEnd - kGlobalsStart}, {pool, soft::span_pool_nodes * 28 + 28}};
        for (const Range& r : ranges) {
            const uint8_t *a = guest_ptr(ctx, r.start), *b = guest_ptr(plain, r.start);
            if (std::memcmp(a, b, r.size) == 0) continue;
            uint32_t i = 0;
            while (a[i] == b[i]) ++i;
            char text[64];
            std::snprintf(text, sizeof text, "guest byte %#x", r.start + i);
            return text;
        }
        return "";
    }
    uint32_t head(uint32_t line) { return soft::span_head_sentinels + 28 * line; }

    GuestMemory plain_memory;
    CpuContext plain;
    uint32_t pool = 0;
};

TEST_P(SpanBufferWalk, ACursorLeftOnAnUnlinkedNodeIsWalkedFromAsThePlainWalkDoes) {
    // A (0-9, far), B (10-19, near), C (20-29, far), inserted right to left: the cursor on A.
    put_span(3, 20, 29, 0.01f, 0.01f);
    query(Rule::insert, 3);
    put_span(3, 10, 19, 0.9f, 0.9f);
    query(Rule::insert, 3);
    put_span(3, 0, 9, 0.01f, 0.01f);
    query(Rule::insert, 3);
    uint32_t a = word(row(3) + soft::edge_span_cursor);
    // In a new group a span over all three: it takes A (unlinked), B keeps its pixels, it takes C in place, and the
    // cursor stays on A.
    both(soft::span_draw_group, 6);
    put_span(3, 0, 29, 0.5f, 0.5f);
    query(Rule::insert, 3);
    ASSERT_EQ(difference(), "");
    ASSERT_EQ(word(row(3) + soft::edge_span_cursor), a);
    ASSERT_NE(word(head(3) + kNext), a) << "A is out of the list";
    // Searches from A now start on a node outside the list.
    const int32_t lefts[] = {5, 0, 12, 25, 3, 40};
    for (int32_t left : lefts) {
        SCOPED_TRACE(left);
        both(soft::span_draw_group, word(soft::span_draw_group) + 1);
        put_span(3, left, left + 6, 0.7f, 0.6f);
        query(Rule::insert, 3);
        ASSERT_EQ(difference(), "");
        query(Rule::clip, 3);
        ASSERT_EQ(difference(), "");
    }
}

TEST_P(SpanBufferWalk, AMixedSequenceWritesTheBytesOfThePlainWalk) {
    std::mt19937 random(37);
    const uint32_t lines[] = {0, 1, 2, 100, 478, 479, 480, 700};
    const float depths[] = {0.001f, 0.01f, 0.01f, 0.02f, 0.05f, 0.3f, 0.9f};
    for (int step = 0; step < 6000; ++step) {
        SCOPED_TRACE(step);
        uint32_t what = random() % 1000;
        uint32_t line = lines[random() % (step < 3000 ? 6 : 8)];
        if (what < 3) {
            reset();
        } else if (what < 5) {  // something else points a cursor at the line's head
            both(row(line) + soft::edge_span_cursor, head(line));
        } else if (what < 6) {  // the pool almost used up
            both(soft::span_pool_next, pool + 28 * (soft::span_pool_nodes - 3));
        } else if (what < 8) {
            both(soft::depth_table_current, soft::depth_mapping_tables[random() % 3]);
        } else if (what < 80) {
            both(soft::span_draw_group, word(soft::span_draw_group) + 1);
        } else {
            int32_t left = static_cast<int32_t>(random() % 160) * (random() % 4 == 0 ? 4 : 1);
            int32_t right = left + static_cast<int32_t>(random() % 70) - 4;
            put_span(line, left, right, depths[random() % 7], depths[random() % 7]);
            query(what < 880 ? Rule::insert : what < 960 ? Rule::clip : Rule::uncovered, line);
        }
        ASSERT_EQ(difference(), "");
    }
}

TEST_P(SpanBufferWalk, ACursorWrittenElsewhereIsWalkedFromAsThePlainWalkDoes) {
    // Line 3's cursor pointed by something else at a node of line 4: the search walks line 4's list.
    for (uint32_t line : {3u, 4u}) {
        put_span(line, 0, 49, 0.01f, 0.01f);
        query(Rule::insert, line);
        put_span(line, 50, 99, 0.01f, 0.01f);
        query(Rule::insert, line);
    }
    both(row(3) + soft::edge_span_cursor, word(row(4) + soft::edge_span_cursor));
    both(soft::span_draw_group, 6);
    put_span(3, 10, 20, 0.5f, 0.5f);
    query(Rule::insert, 3);
    ASSERT_EQ(difference(), "");
    put_span(3, 60, 70, 0.6f, 0.6f);
    query(Rule::insert, 3);
    ASSERT_EQ(difference(), "");
}

TEST_P(SpanBufferWalk, AnInsertOnALinePastTheViewportIsFollowedAsThePlainWalkDoes) {
    // Line 480 keeps its list over a reset; its node is handed out again to line 2, and an insert on line 480
    // then unlinks line 2's nodes through it. Its cursor is put back at its head first, as a reset would.
    put_span(480, 0, 99, 0.01f, 0.01f);
    query(Rule::insert, 480);
    both(row(480) + soft::edge_span_cursor, head(480));
    reset();
    put_span(2, 0, 49, 0.01f, 0.01f);
    query(Rule::insert, 2);
    put_span(2, 50, 99, 0.01f, 0.01f);
    query(Rule::insert, 2);
    both(soft::span_draw_group, 6);
    put_span(480, 0, 99, 0.5f, 0.5f);
    query(Rule::insert, 480);
    ASSERT_EQ(difference(), "");
    for (int32_t left : {10, 60, 0}) {
        both(soft::span_draw_group, word(soft::span_draw_group) + 1);
        put_span(2, left, left + 5, 0.7f, 0.7f);
        query(Rule::insert, 2);
        ASSERT_EQ(difference(), "") << left;
    }
}

TEST_P(SpanBufferWalk, ASpanReachingTheTailsXIsFollowedAsThePlainWalkDoes) {
    // Past line 5's tail the walk goes on to guest address 0, where a node (0-100) stands. A span from 30 to the
    // tail's x takes the tail's place: the tail leaves the list and the cursor goes on to the node at 0, from
    // where the next search on the line starts.
    for (uint32_t field = 0; field < 28; field += 4) both(field, 0);
    both(kXEnd, 100);
    put_span(5, 10, 19, 0.01f, 0.01f);
    query(Rule::insert, 5);
    both(soft::span_draw_group, 6);
    put_span(5, 30, 0x7fffffff, 0.5f, 0.5f);
    query(Rule::insert, 5);
    ASSERT_EQ(difference(), "");
    ASSERT_EQ(word(row(5) + soft::edge_span_cursor), 0u);
    both(soft::span_draw_group, 7);
    put_span(5, 12, 16, 0.9f, 0.9f);
    query(Rule::insert, 5);
    ASSERT_EQ(difference(), "");
    EXPECT_EQ(word(kXStart), 17u) << "the search started at the node at 0 and cut the span out of it";
}

INSTANTIATE_TEST_SUITE_P(SoftwareBuild, SpanBufferWalk, ::testing::Values(EngineBuild::software),
                         engine_build_test_name);

}  // namespace
}  // namespace recomp::test
