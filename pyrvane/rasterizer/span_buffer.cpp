// The software build's span buffer: for every scanline a sorted list of the disjoint pixel ranges drawn so far this
// frame, each with its end depths and draw group. A fill asks, line by line, which pixels of its span it may write
// and gets a RunList of draw (-n) and skip (+n) runs ending in 0:
// - span_buffer_insert (opaque fills) depth-tests the span and records its visible pieces;
// - span_buffer_clip (keyed, translucent, additive fills) depth-tests it and leaves the list alone;
// - span_buffer_uncovered draws only the pixels nothing covers.
//
// Depth values are f32 reciprocal depths compared as signed integers of their patterns: larger is nearer.
//
// Bounds: nodes come from the game's block, at most span_pool_nodes a frame; when it is used up a span is drawn
// without being recorded (the list keeps what it had). A RunList holds at most 199 runs: pixels after the 199th
// run are not drawn.
//
// Search hints. The search's answer, the first node whose x_end reaches L, is the same from every node of a
// well-formed list, so the queries may start it at a node other than the cursor without changing any result or
// any byte. For that each context keeps on the host, beside the guest lists, a few nodes of every line's list by
// x (SpanHints). A line's hints are used only while its list is known to be well-formed: from init_span_buffer
// or span_buffer_reset on, until an insert leaves the cursor on a node that it unlinked (the next search must
// then walk from that node exactly as the plain walk does, so the line walks from its cursor until the next
// reset). A cursor that something else has written, or an insert that may have written outside its own line's
// nodes, stops the hints of every line until the next reset. A hint is dropped when its node is unlinked.
#include <algorithm>
#include <array>
#include <cstring>

#include "cpu/registration.h"
#include "host/mod/host_state.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"

namespace pyrvane {

using namespace recomp;

namespace {

constexpr uint32_t kXStart = 0x00, kXEnd = 0x04, kDepthStart = 0x08, kDepthEnd = 0x0c, kNext = 0x10, kPrev = 0x14,
                   kGroup = 0x18;
constexpr uint32_t kRowRight = 0x5400, kRowLeftDepth = 0x3c00, kRowRightDepth = 0x9000;

enum class Rule { insert, clip, uncovered };

uint32_t head(uint32_t line) { return at::span_head_sentinels + at::span_node_size * line; }
uint32_t tail(uint32_t line) { return at::span_tail_sentinels + at::span_node_size * line; }

struct SpanHints {
    static constexpr uint32_t kBuckets = 32, kBucketShift = 5;  // 32 pixels a bucket; x past 1023 in the last
    enum class State : uint8_t {
        unknown,  // past the last reset's lines, or no init_span_buffer yet: plain walk, an insert stops all hints
        walk,     // well-formed list, but the cursor may lie on an unlinked node: plain walk from the cursor
        hinted,   // well-formed list, cursor on one of its nodes: the search may start at a hint
    };
    struct Line {
        State state = State::unknown;
        uint32_t cursor = 0;  // the cursor as the last query left it
        std::array<uint32_t, kBuckets> node{};
    };
    bool initialised = false;  // init_span_buffer has written the sentinels
    bool frame_trusted = false;
    std::array<Line, at::edge_table_lines> lines;

    static uint32_t bucket(int32_t x) {
        return static_cast<uint32_t>(std::clamp<int32_t>(x, 0, kBuckets * (1 << kBucketShift) - 1)) >> kBucketShift;
    }
    void empty(uint32_t line, State state) {
        lines[line].state = state;
        lines[line].cursor = head(line);
        lines[line].node.fill(0);
    }
};

SpanHints& span_hints(CpuContext& ctx) { return ctx.host_state().group<SpanHints>(); }

int32_t bits_of(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

class SpanQuery {
public:
    SpanQuery(CpuContext& ctx, uint32_t row) : ctx_(ctx), row_(row) {
        L = read_i32(ctx, row);
        R = read_i32(ctx, row + kRowRight);
        dL = read_f32(ctx, row + kRowLeftDepth);
        dR = read_f32(ctx, row + kRowRightDepth);
        out_ = at::run_list;
        cursor_ = read32(ctx, row + at::edge_span_cursor);
    }

    // --- nodes
    int32_t xs(uint32_t n) const { return read_i32(ctx_, n + kXStart); }
    int32_t xe(uint32_t n) const { return read_i32(ctx_, n + kXEnd); }
    int32_t ds(uint32_t n) const { return read_i32(ctx_, n + kDepthStart); }
    int32_t de(uint32_t n) const { return read_i32(ctx_, n + kDepthEnd); }
    uint32_t next(uint32_t n) const { return read32(ctx_, n + kNext); }
    uint32_t prev(uint32_t n) const { return read32(ctx_, n + kPrev); }
    uint32_t group(uint32_t n) const { return read32(ctx_, n + kGroup); }
    void set(uint32_t n, uint32_t field, uint32_t value) { write32(ctx_, n + field, value); }
    void set(uint32_t n, uint32_t field, int32_t value) { write32(ctx_, n + field, static_cast<uint32_t>(value)); }

    uint32_t cursor() const { return cursor_; }
    void set_cursor(uint32_t node) {
        write32(ctx_, row_ + at::edge_span_cursor, node);
        cursor_ = node;
        cursor_unlinked_ = false;
    }

    // Whether the pool still has `count` nodes this frame.
    bool pool_has(uint32_t count) const {
        uint32_t base = read32(ctx_, at::span_pool_base), next = read32(ctx_, at::span_pool_next);
        if (next < base) return false;
        uint64_t used = (static_cast<uint64_t>(next) - base) / at::span_node_size;
        return used + count <= at::span_pool_nodes;
    }
    // A new node (a, b, da, db) linked before n; the caller made sure of the pool.
    uint32_t new_before(uint32_t n, int32_t a, int32_t b, int32_t da, int32_t db, uint32_t node_group) {
        uint32_t node = read32(ctx_, at::span_pool_next);
        write32(ctx_, at::span_pool_next, node + at::span_node_size);
        uint32_t before = prev(n);
        set(node, kPrev, before);
        set(before, kNext, node);
        set(node, kNext, n);
        set(n, kPrev, node);
        set(node, kXStart, a);
        set(node, kXEnd, b);
        set(node, kDepthStart, da);
        set(node, kDepthEnd, db);
        set(node, kGroup, node_group);
        if (hints_) hints_->node[SpanHints::bucket(a)] = node;
        return node;
    }
    void unlink(uint32_t n) {
        set(prev(n), kNext, next(n));
        set(next(n), kPrev, prev(n));
        if (n == cursor_) cursor_unlinked_ = true;
        if (hints_)
            for (uint32_t& hint : hints_->node)
                if (hint == n) hint = 0;
    }

    // --- depths (patterns of the f32 values, computed in double and rounded once)
    double table(uint32_t base, int32_t k) const { return read_f32(ctx_, base + 4 * static_cast<uint32_t>(k)); }
    [[gnu::always_inline]] int32_t span_at(int32_t p) const {
        double slope = table(at::reciprocal_table, R - L) * (static_cast<double>(dR) - dL);
        return bits_of(static_cast<float>(dR - table(at::int_float_table, R - p) * slope));
    }
    [[gnu::always_inline]] int32_t node_at(uint32_t n, int32_t p) const {
        double start = read_f32(ctx_, n + kDepthStart), end = read_f32(ctx_, n + kDepthEnd);
        double slope = table(at::reciprocal_table, xe(n) - xs(n)) * (end - start);
        return bits_of(static_cast<float>(end - table(at::int_float_table, xe(n) - p) * slope));
    }

    // --- runs
    void emit(int32_t run) {
        if (out_ < at::run_list + 4 * (at::run_list_entries - 1)) {
            write32(ctx_, out_, static_cast<uint32_t>(run));
            out_ += 4;
        }
    }
    void draw(int32_t n) { emit(-n); }
    void flush() {
        if (S != 0) emit(S);
        S = 0;
    }
    void terminate() {
        write32(ctx_, out_, 0);
        ctx_.zf = out_ == at::run_list;
        ctx_.sf = 0;
        ctx_.cf = 0;
        ctx_.of = 0;
        ctx_.parity_source = static_cast<uint8_t>(out_ - at::run_list);
    }

    // The first node whose x_end reaches L, from the line's cursor or from a hint of a well-formed list. The
    // lists stay in the processor's second-level cache over a frame: fetching nodes ahead cost more than it saved.
    [[gnu::always_inline]] uint32_t search() {
        uint32_t n = cursor();
        if (hints_) {
            uint32_t& hint = hints_->node[SpanHints::bucket(L)];
            if (hint != 0) n = hint;
            n = walk(n);
            hint = n;
            return n;
        }
        return walk(n);
    }
    [[gnu::always_inline]] uint32_t walk(uint32_t n) const {
        if (L >= xs(n)) {
            while (L > xe(n)) n = next(n);
        } else {
            while (L < xs(n)) n = prev(n);
            if (L > xe(n)) n = next(n);
        }
        return n;
    }

    // Hints for this query when the line's list is known well-formed (see SpanHints); at the end, what the
    // query leaves tells whether it still is.
    void use_hints(SpanHints::Line* line) { hints_ = line; }
    bool cursor_unlinked() const { return cursor_unlinked_; }

    int32_t L, R;
    float dL, dR;
    int32_t x = 0, S = 0;

private:
    CpuContext& ctx_;
    uint32_t row_;
    uint32_t out_;
    uint32_t cursor_;
    bool cursor_unlinked_ = false;
    SpanHints::Line* hints_ = nullptr;
};

template <Rule rule>
void span_walk(CpuContext& ctx, SpanQuery& q) {
    const int32_t L = q.L, R = q.R;
    const uint32_t current_group = read32(ctx, at::span_draw_group);
    if (R < L) return q.terminate();
    uint32_t n = q.search();
    if (R < q.xs(n)) {
        if (rule == Rule::insert && q.pool_has(1))
            q.set_cursor(q.new_before(n, L, R, bits_of(q.dL), bits_of(q.dR), current_group));
        q.draw(R - L + 1);
        return q.terminate();
    }

    // The nearest end, less the tolerance of the current depth table (insert only).
    int32_t m = std::max(bits_of(q.dL), bits_of(q.dR));
    int32_t bias = 0;
    if (rule == Rule::insert) {
        uint32_t table = read32(ctx, at::depth_table_current);
        bias = read_i32(ctx, table + 4 * (static_cast<uint32_t>(m) >> 18));
    }
    int32_t limit = static_cast<int32_t>(static_cast<uint32_t>(m) - static_cast<uint32_t>(bias));
    auto node_wins = [&](int32_t span_depth, int32_t node_depth) {
        return span_depth <= static_cast<int32_t>(static_cast<uint32_t>(node_depth) - static_cast<uint32_t>(bias));
    };
    q.x = L;
    int32_t& x = q.x;

    while (R >= q.xs(n)) {
        int32_t ns = q.xs(n), ne = q.xe(n);
        bool hidden = rule == Rule::uncovered ||
                      (rule == Rule::insert && q.group(n) == current_group) ||
                      (limit <= q.ds(n) && limit <= q.de(n));
        if (hidden) {
            if (x >= ns && R <= ne) {
                if (rule == Rule::insert) q.set_cursor(n);
                return q.terminate();
            }
            if (x >= ns) {
                q.S += ne - x + 1;
                x = ne + 1;
                n = q.next(n);
                continue;
            }
            q.flush();
            if (R <= ne) {
                if (rule == Rule::insert && q.pool_has(1))
                    q.set_cursor(q.new_before(n, x, ns - 1, q.span_at(x), q.span_at(ns), current_group));
                q.draw(ns - x);
                return q.terminate();
            }
            if (rule == Rule::insert && q.pool_has(1))
                q.new_before(n, x, ns - 1, q.span_at(x), q.span_at(ns - 1), current_group);
            q.draw(ns - x);
            q.S = ne - ns + 1;
            x = ne + 1;
            n = q.next(n);
            continue;
        }

        // The end test: the node keeps the overlap only when it wins at both ends.
        int32_t sL = x == L ? bits_of(q.dL) : q.span_at(x);
        int32_t dR = bits_of(q.dR), dL = bits_of(q.dL);
        auto emit_rest = [&] [[gnu::always_inline]] {
            q.flush();
            q.draw(R - x + 1);
            q.terminate();
        };
        // The node wins where R > its end: the node's pixels are skipped (B1, B2, D).
        auto skip_node = [&] [[gnu::always_inline]] {
            if (x >= ns) {
                q.S += ne - x + 1;
            } else {
                q.flush();
                if (rule == Rule::insert && q.pool_has(1))
                    q.new_before(n, x, ns - 1, q.span_at(x), q.span_at(ns - 1), current_group);
                q.draw(ns - x);
                q.S = ne - ns + 1;
            }
            x = ne + 1;
            n = q.next(n);
        };
        if (x == ns && R == ne) {  // A1
            if (node_wins(sL, q.ds(n)) && node_wins(dR, q.de(n))) {
                if (rule == Rule::insert) q.set_cursor(n);
                return q.terminate();
            }
            if (rule == Rule::insert) {
                q.set(n, kXStart, x);
                q.set(n, kXEnd, R);
                q.set(n, kDepthStart, sL);
                q.set(n, kDepthEnd, dR);
            }
            return emit_rest();
        }
        if (x == ns && R < ne) {  // A2
            int32_t nR = q.node_at(n, R);
            if (node_wins(sL, q.ds(n)) && node_wins(dR, nR)) {
                if (rule == Rule::insert) q.set_cursor(n);
                return q.terminate();
            }
            if (rule == Rule::insert && q.pool_has(1)) {
                q.set_cursor(q.new_before(n, x, R, q.span_at(x), dR, current_group));
                q.set(n, kXStart, R + 1);
                q.set(n, kDepthStart, nR);
            }
            return emit_rest();
        }
        if (x > ns && R <= ne) {  // A3
            int32_t nL = q.node_at(n, x), nR = q.node_at(n, R);
            if (node_wins(dL, nL) && node_wins(dR, nR)) {
                if (rule == Rule::insert) q.set_cursor(n);
                return q.terminate();
            }
            if (rule == Rule::insert && q.pool_has(R == ne ? 1 : 2)) {
                q.new_before(n, ns, x - 1, q.ds(n), nL, q.group(n));
                if (R == ne) {
                    q.set(n, kXStart, x);
                    q.set(n, kXEnd, R);
                    q.set(n, kDepthStart, dL);
                    q.set(n, kDepthEnd, dR);
                } else {
                    q.set_cursor(q.new_before(n, x, R, dL, dR, current_group));
                    q.set(n, kXStart, R + 1);
                    q.set(n, kDepthStart, nR);
                }
            }
            return emit_rest();
        }
        if (x == ns) {  // B1: R > the node's end
            if (node_wins(sL, q.ds(n)) && node_wins(q.span_at(ne), q.de(n))) {
                skip_node();
            } else {
                if (rule == Rule::insert) q.unlink(n);
                n = q.next(n);
            }
            continue;
        }
        if (x > ns) {  // B2
            int32_t nL = q.node_at(n, x);
            if (node_wins(dL, nL) && node_wins(q.span_at(ne), q.de(n))) {
                skip_node();
            } else {
                if (rule == Rule::insert) {
                    q.set(n, kDepthEnd, nL);
                    q.set(n, kXEnd, x - 1);
                }
                n = q.next(n);
            }
            continue;
        }
        if (R <= ne) {  // C: x < the node's start
            int32_t nR = q.node_at(n, R);
            if (node_wins(q.span_at(ns), q.ds(n)) && node_wins(dR, nR)) {
                q.flush();
                if (rule == Rule::insert && q.pool_has(1))
                    q.set_cursor(q.new_before(n, x, ns - 1, q.span_at(x), q.span_at(ns), current_group));
                q.draw(ns - x);
                return q.terminate();
            }
            if (rule == Rule::insert && q.pool_has(1)) {
                q.set_cursor(q.new_before(n, x, R, q.span_at(x), dR, current_group));
                if (R == ne) {
                    q.unlink(n);
                    q.set_cursor(q.next(n));
                } else {
                    q.set(n, kXStart, R + 1);
                    q.set(n, kDepthStart, nR);
                }
            }
            return emit_rest();
        }
        // D: the span reaches over the whole node.
        if (node_wins(q.span_at(ns), q.ds(n)) && node_wins(q.span_at(ne), q.de(n))) {
            skip_node();
        } else {
            if (rule == Rule::insert) q.unlink(n);
            n = q.next(n);
        }
    }

    q.flush();
    if (rule == Rule::insert && q.pool_has(1))
        q.set_cursor(q.new_before(n, x, R, q.span_at(x), bits_of(q.dR), current_group));
    q.draw(R - x + 1);
    q.terminate();
}

// Which line's hints a query may use, and whether its list stays vouched for (see SpanHints).
template <Rule rule>
void span_query(CpuContext& ctx) {
    SpanHints& hints = span_hints(ctx);
    SpanQuery q(ctx, ctx.esi);
    SpanHints::Line* line = nullptr;
    if (hints.frame_trusted) {
        uint32_t offset = ctx.esi - at::edge_table;
        if (ctx.esi >= at::edge_table && offset % 4 == 0 && offset / 4 < at::edge_table_lines)
            line = &hints.lines[offset / 4];
        // The plain walk with a span reaching a sentinel's x may leave the line's nodes.
        bool inside = q.L > static_cast<int32_t>(0x80000001u) && q.R < 0x7fffffff;
        if (line && (line->state == SpanHints::State::unknown || !inside)) line = nullptr;
        if (line && q.cursor() != line->cursor) line = nullptr, hints.frame_trusted = false;
        if (!line && rule == Rule::insert) hints.frame_trusted = false;
    }
    if (line && line->state == SpanHints::State::hinted) q.use_hints(line);
    span_walk<rule>(ctx, q);
    if (line && rule == Rule::insert) {
        if (q.cursor_unlinked()) line->state = SpanHints::State::walk;
        line->cursor = q.cursor();
    }
}

void empty_line(CpuContext& ctx, uint32_t line) {
    write32(ctx, head(line) + kNext, tail(line));
    write32(ctx, tail(line) + kPrev, head(line));
    write32(ctx, at::edge_table + at::edge_span_cursor + 4 * line, head(line));
}

}  // namespace

// ESI = EdgeTable row of the line -> RunList; zero flag when it holds no run.
GUEST_FUNCTION(at::span_buffer_insert, span_buffer_insert) {
    span_query<Rule::insert>(ctx);
    return_cdecl_void(ctx);
}
GUEST_FUNCTION(at::span_buffer_clip, span_buffer_clip) {
    span_query<Rule::clip>(ctx);
    return_cdecl_void(ctx);
}
GUEST_FUNCTION(at::span_buffer_uncovered, span_buffer_uncovered) {
    span_query<Rule::uncovered>(ctx);
    return_cdecl_void(ctx);
}

// Empties the lists of lines 0 to view_last_y (at most the 768 lines there are) and frees the whole pool.
GUEST_FUNCTION(at::span_buffer_reset, span_buffer_reset) {
    write32(ctx, at::span_pool_next, read32(ctx, at::span_pool_base));
    int32_t last = std::min<int32_t>(read_i32(ctx, at::view_last_y), at::edge_table_lines - 1);
    for (int32_t line = 0; line <= last; ++line) empty_line(ctx, static_cast<uint32_t>(line));
    // Lines past the viewport keep lists whose nodes the pool hands out again.
    SpanHints& hints = span_hints(ctx);
    hints.frame_trusted = hints.initialised;
    for (uint32_t line = 0; line < at::edge_table_lines; ++line)
        hints.empty(line, static_cast<int32_t>(line) <= last ? SpanHints::State::hinted : SpanHints::State::unknown);
    return_cdecl_void(ctx);
}

// The sentinels of all 768 lines: heads at x = -2147483647, tails at 2147483647, every field written (the groups
// and the inner depths 0).
GUEST_FUNCTION(at::init_span_buffer, init_span_buffer) {
    write32(ctx, at::span_pool_next, read32(ctx, at::span_pool_base));
    for (uint32_t line = 0; line < at::edge_table_lines; ++line) {
        uint32_t h = head(line), t = tail(line);
        write32(ctx, h + kXStart, 0x80000001u);
        write32(ctx, h + kXEnd, 0x80000001u);
        write32(ctx, h + kDepthStart, 0);
        write32(ctx, h + kDepthEnd, 0);
        write32(ctx, h + kPrev, 0);
        write32(ctx, h + kGroup, 0);
        write32(ctx, t + kXStart, 0x7fffffffu);
        write32(ctx, t + kXEnd, 0x7fffffffu);
        write32(ctx, t + kDepthStart, 0);
        write32(ctx, t + kDepthEnd, 0);
        write32(ctx, t + kNext, 0);
        write32(ctx, t + kGroup, 0);
        empty_line(ctx, line);
    }
    SpanHints& hints = span_hints(ctx);
    hints.initialised = hints.frame_trusted = true;
    for (uint32_t line = 0; line < at::edge_table_lines; ++line) hints.empty(line, SpanHints::State::hinted);
    return_cdecl_void(ctx);
}

}  // namespace pyrvane
