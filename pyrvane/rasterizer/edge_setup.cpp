// The software build's polygon set-ups: one edge walk that writes, for every scanline a polygon covers, its first
// and last pixel and the values the fill interpolates across the line (depth, and u and v or the shade value) into
// the EdgeTable. Edges running down the screen in list order feed the right set, edges running up the left set.
//
// EAX = corner count n, ESI = ScreenVertexList (slot n gets a copy of slot 0). The corners' screen x and carried
// attributes are scaled in place by adding to their exponents. Lines outside the table's 768 are stepped over but
// never written.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "cpu/registration.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"

namespace pyrvane {

using namespace recomp;

namespace {

constexpr uint32_t kScreenX = 0x00, kScreenY = 0x04, kInvDepth = 0x14, kFirstAttribute = 0x18;
constexpr uint32_t kTimes65536 = 0x08000000, kTimes512 = 0x04800000, kTimes256 = 0x04000000;

enum class Carried { nothing, shade, uv_linear, uv_perspective };

// The x87 store of an integer under the rendering control word: toward zero; out of range or NaN gives 0x80000000.
int32_t truncate(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

uint32_t bits_of(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

struct Edge {
    uint32_t upper, lower;  // corners
    uint32_t set;           // 0 (left) or edge_right_set
    int32_t top, lines;
    double r, prestep, t;
};

class EdgeWalk {
public:
    explicit EdgeWalk(CpuContext& ctx) : ctx_(ctx) {}

    double f(uint32_t address) const { return read_f32(ctx_, address); }

    // Writes one column entry of line `line` when the line lies in the table.
    void put(const Edge& e, uint32_t column, int32_t line, uint32_t value) {
        if (line < 0 || line >= static_cast<int32_t>(at::edge_table_lines)) return;
        write32(ctx_, at::edge_table + e.set + column + 4 * static_cast<uint32_t>(line), value);
    }
    bool in_table(int32_t line) const { return line >= 0 && line < static_cast<int32_t>(at::edge_table_lines); }
    // The edge's line numbers i (from 0) whose lines lie in the table.
    static int32_t first_index(const Edge& e) { return e.top < 0 ? static_cast<int32_t>(std::min<int64_t>(-static_cast<int64_t>(e.top), e.lines)) : 0; }
    static int32_t end_index(const Edge& e) {
        return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(at::edge_table_lines) - e.top, 0, e.lines));
    }

    // x and depth of every line of the edge.
    int32_t x_and_depth(const Edge& e) {
        double ux = f(e.upper + kScreenX), dx = f(e.lower + kScreenX);
        int32_t x0 = truncate(ux + e.t * (dx - ux));
        int32_t step = truncate((dx - ux) * e.r);
        int64_t bias = e.set == 0 ? 0x8000 : -0x8000;
        for (int32_t i = first_index(e); i < end_index(e); ++i) {
            int32_t line = e.top + i;
            int64_t x = static_cast<int64_t>(x0) + bias + static_cast<int64_t>(i) * step;
            put(e, at::edge_left_x, line, static_cast<uint32_t>(static_cast<int32_t>(x >> 16)));
        }
        double uw = f(e.upper + kInvDepth), dw = f(e.lower + kInvDepth);
        double wstep = (dw - uw) * e.r;
        float w = static_cast<float>(uw + e.t * (dw - uw));
        int32_t first = e.top;
        if (first < 0) {
            // Above the table: the lines skipped are not accumulated one by one.
            w = static_cast<float>(static_cast<double>(w) + wstep * static_cast<double>(-static_cast<int64_t>(first)));
            first = 0;
        }
        int32_t end = e.top + e.lines;
        for (int32_t line = first; line < end && in_table(line); ++line) {
            put(e, at::edge_left_depth, line, bits_of(w));
            w = static_cast<float>(static_cast<double>(w) + wstep);
        }
        return step;
    }

    // A carried attribute stepped linearly: a0 + i * step.
    void linear(const Edge& e, uint32_t field, uint32_t column) {
        double ua = f(e.upper + field), da = f(e.lower + field);
        int32_t a0 = truncate(ua + e.t * (da - ua));
        int32_t step = truncate((da - ua) * e.r);
        for (int32_t i = first_index(e); i < end_index(e); ++i) {
            int32_t line = e.top + i;
            put(e, column, line, static_cast<uint32_t>(a0) + static_cast<uint32_t>(i) * static_cast<uint32_t>(step));
        }
    }

    // u and v corrected for perspective at the ends of segments of 1, 2 or 4 lines, stepped linearly inside them.
    void perspective(const Edge& e, int32_t x_step, bool exact) {
        uint32_t u_at = kFirstAttribute, v_at = kFirstAttribute + 4;
        int32_t u = truncate(f(e.upper + u_at)), v = truncate(f(e.upper + v_at));
        double du_total = static_cast<float>(f(e.lower + u_at) - f(e.upper + u_at));
        double dv_total = static_cast<float>(f(e.lower + v_at) - f(e.upper + v_at));
        double q = f(e.upper + kInvDepth) / f(e.lower + kInvDepth);
        double h = f(e.lower + kScreenY) - f(e.upper + kScreenY);
        double one = f(at::span_float_one), zero = f(at::span_float_zero);
        auto fraction = [&](double y) { return y / (q * h + (one - q) * y); };

        int32_t shift = 2;
        uint32_t s = x_step < 0 ? 0u - static_cast<uint32_t>(x_step) : static_cast<uint32_t>(x_step);
        if (exact || s >= 0x30000)
            shift = 0;
        else if (s >= 0x10000)
            shift = 1;
        int32_t m = std::min<int32_t>(1 << shift, e.lines);
        double length = read_f32(ctx_, at::int_float_table + 4 * static_cast<uint32_t>(m));

        double p = static_cast<float>(e.prestep);
        double f0 = fraction(p);
        u += truncate((f0 - zero) * du_total);
        v += truncate((f0 - zero) * dv_total);
        double y1 = p + length;
        double f1 = fraction(y1);
        int32_t du = truncate((f1 - f0) * du_total), dv = truncate((f1 - f0) * dv_total);

        int32_t line = e.top;
        auto write_lines = [&](int32_t count) {
            for (int32_t i = 0; i < count; ++i, ++line) {
                put(e, at::edge_left_u, line, static_cast<uint32_t>(u));
                put(e, at::edge_left_v, line, static_cast<uint32_t>(v));
                u = static_cast<int32_t>(static_cast<uint32_t>(u) + static_cast<uint32_t>(du >> shift));
                v = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(dv >> shift));
            }
        };
        int32_t rest = e.lines - m;
        if (rest <= 0) {
            write_lines(e.lines);
            return;
        }
        do {
            double y2 = y1 + length;
            double f2 = fraction(y2);
            write_lines(m);
            du = truncate((f2 - f1) * du_total);
            dv = truncate((f2 - f1) * dv_total);
            f1 = f2;
            y1 = y2;
            rest -= m;
        } while (rest >= 0 && line < static_cast<int32_t>(at::edge_table_lines));
        if (rest >= 0) return;  // the rest lies below the table
        write_lines(rest + m);
    }

private:
    CpuContext& ctx_;
};

template <Carried carried>
void edge_setup(CpuContext& ctx) {
    uint32_t n = ctx.eax, list = ctx.esi;
    write32(ctx, list + 4 * n, read32(ctx, list));

    // Scale the corners in place: x by 65536, u and v by 512, the intensity by 256.
    int32_t min_w = 0x7fffffff, max_w = 0;
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t c = read32(ctx, list + 4 * k);
        write32(ctx, c + kScreenX, read32(ctx, c + kScreenX) + kTimes65536);
        if constexpr (carried == Carried::shade)
            write32(ctx, c + kFirstAttribute, read32(ctx, c + kFirstAttribute) + kTimes256);
        if constexpr (carried == Carried::uv_linear || carried == Carried::uv_perspective) {
            write32(ctx, c + kFirstAttribute, read32(ctx, c + kFirstAttribute) + kTimes512);
            write32(ctx, c + kFirstAttribute + 4, read32(ctx, c + kFirstAttribute + 4) + kTimes512);
        }
        if constexpr (carried == Carried::uv_perspective) {
            int32_t w = read_i32(ctx, c + kInvDepth);
            min_w = std::min(min_w, w);
            max_w = std::max(max_w, w);
        }
    }
    bool exact = false;
    if constexpr (carried == Carried::uv_perspective) {
        write32(ctx, at::polygon_min_inv_depth, static_cast<uint32_t>(min_w));
        write32(ctx, at::polygon_max_inv_depth, static_cast<uint32_t>(max_w));
        float low, high;
        std::memcpy(&low, &min_w, 4);
        std::memcpy(&high, &max_w, 4);
        exact = static_cast<double>(high) - low > static_cast<double>(low) * read_f32(ctx, at::perspective_range_limit);
        write8(ctx, at::perspective_exact, exact ? 1 : 0);
    }

    EdgeWalk walk(ctx);
    double offset = read_f32(ctx, at::span_line_offset);
    double one = read_f32(ctx, at::span_float_one);
    int32_t first_line = 0x7fff, end_line = -0x7fff;
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t a = read32(ctx, list + 4 * k), b = read32(ctx, list + 4 * k + 4);
        int32_t ay = read_i32(ctx, a + kScreenY), by = read_i32(ctx, b + kScreenY);
        if (ay == by) continue;  // horizontal
        Edge e{};
        if (by > ay) {
            e.upper = a;
            e.lower = b;
            e.set = at::edge_right_set;
        } else {
            e.upper = b;
            e.lower = a;
            e.set = 0;
        }
        double upper_y = read_f32(ctx, e.upper + kScreenY), lower_y = read_f32(ctx, e.lower + kScreenY);
        int32_t top = truncate(upper_y + offset), bottom = truncate(lower_y + offset);
        end_line = std::max(end_line, bottom);
        first_line = std::min(first_line, top);
        int64_t lines = static_cast<int64_t>(bottom) - top;
        if (lines <= 0) continue;
        e.top = top;
        e.lines = static_cast<int32_t>(std::min<int64_t>(lines, INT32_MAX));
        e.r = one / (lower_y - upper_y);
        e.prestep = (top + offset) - upper_y;
        e.t = e.prestep * e.r;
        int32_t x_step = walk.x_and_depth(e);
        if constexpr (carried == Carried::shade) walk.linear(e, kFirstAttribute, at::edge_left_shade);
        if constexpr (carried == Carried::uv_linear) {
            walk.linear(e, kFirstAttribute, at::edge_left_u);
            walk.linear(e, kFirstAttribute + 4, at::edge_left_v);
        }
        if constexpr (carried == Carried::uv_perspective) walk.perspective(e, x_step, exact);
    }
    write32(ctx, at::edge_first_line, static_cast<uint32_t>(first_line));
    write32(ctx, at::edge_end_line, static_cast<uint32_t>(end_line));
    return_cdecl_void(ctx);
}

}  // namespace

GUEST_FUNCTION(at::span_setup_flat, span_setup_flat) { edge_setup<Carried::nothing>(ctx); }
GUEST_FUNCTION(at::span_setup_perspective, span_setup_perspective) { edge_setup<Carried::uv_perspective>(ctx); }
GUEST_FUNCTION(at::span_setup_affine, span_setup_affine) { edge_setup<Carried::uv_linear>(ctx); }
GUEST_FUNCTION(at::span_setup_shaded, span_setup_shaded) { edge_setup<Carried::shade>(ctx); }

}  // namespace pyrvane
