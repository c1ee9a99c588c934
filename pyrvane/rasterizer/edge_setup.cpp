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

#include <emmintrin.h>

#include "cpu/registration.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"

namespace pyrvane {

using namespace recomp;

namespace {

constexpr uint32_t kScreenX = 0x00, kScreenY = 0x04, kInvDepth = 0x14, kFirstAttribute = 0x18;
constexpr uint32_t kTimes65536 = 0x08000000, kTimes512 = 0x04800000, kTimes256 = 0x04000000;

enum class Carried { nothing, shade, uv_linear, uv_perspective };

// The x87 store of an integer under the rendering control word: toward zero; out of range or NaN gives 0x80000000.
int32_t truncate(double value) { return _mm_cvttsd_si32(_mm_set_sd(value)); }

struct Edge {
    uint32_t upper, lower;  // corners
    uint32_t set;           // 0 (left) or edge_right_set
    int32_t top, lines;
    double r, prestep, t;
};

constexpr int32_t kTableLines = static_cast<int32_t>(at::edge_table_lines);

uint32_t bits_of(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}
float float_of(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The entries of one column of the EdgeTable from a line on, written in place (the lines lie in the table).
struct Column {
    uint8_t* first;
    void put(int32_t i, uint32_t value) const { std::memcpy(first + 4 * static_cast<uint32_t>(i), &value, 4); }
    // Entries i to i + count - 1: base + k step for k from 0 (32-bit wrapping sums), each shifted right
    // arithmetically by `shift` bits; four entries at a time.
    template <int shift = 0>
    void put_progression(int32_t i, uint32_t base, uint32_t step, int32_t count) const {
        uint8_t* p = first + 4 * static_cast<uint32_t>(i);
        int32_t k = 0;
        if (count >= 4) {
            __m128i v = _mm_setr_epi32(static_cast<int32_t>(base), static_cast<int32_t>(base + step),
                                       static_cast<int32_t>(base + 2 * step), static_cast<int32_t>(base + 3 * step));
            __m128i step4 = _mm_set1_epi32(static_cast<int32_t>(4 * step));
            for (; k + 4 <= count; k += 4) {
                __m128i out = shift == 0 ? v : _mm_srai_epi32(v, shift);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4 * static_cast<uint32_t>(k)), out);
                v = _mm_add_epi32(v, step4);
            }
        }
        for (; k < count; ++k) {
            uint32_t value = base + static_cast<uint32_t>(k) * step;
            if constexpr (shift != 0) value = static_cast<uint32_t>(static_cast<int32_t>(value) >> shift);
            std::memcpy(p + 4 * static_cast<uint32_t>(k), &value, 4);
        }
    }
};

// 2^k for k from -1022 to 1023, exactly; a product with it scales as std::ldexp does, rounding alike.
double power_of_two(int k) {
    uint64_t bits = static_cast<uint64_t>(k + 1023) << 52;
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

// count values of w, w + step, ... where each sum is taken in double precision and stored in single precision,
// as patterns. Within one binary order of magnitude of a positive normal w, the sum moves the stored value by
// the same whole number of units in the last place on every line (the double sum keeps the step's fraction of a
// unit alike for every w there), so the patterns run in arithmetic progression and are written as such. A line
// where that could differ takes its own sum: values near either end of the order of magnitude, a step of exactly
// half a unit (rounded to even), and values that are not positive normal numbers.
[[gnu::always_inline]] inline void step_depths(float w, double step, Column out, int32_t count) {
    constexpr int64_t kLow = (int64_t{1} << 23) + 1, kHigh = (int64_t{1} << 24) - 1;
    int32_t i = 0;
    while (i < count) {
        uint32_t bits = bits_of(w);
        double sum = static_cast<double>(w) + step;
        float next = static_cast<float>(sum);
        out.put(i++, bits);
        if (bits < 0x00800000u || bits >= 0x7f800000u || i == count) {
            w = next;
            continue;
        }
        int exponent = static_cast<int>(bits >> 23);
        int64_t m = (bits & 0x7fffff) | 0x800000;
        // The sum's move in units of w's last place: exact, a multiple of 2^-29 while the sum stays in w's range.
        double q = (sum - static_cast<double>(w)) * power_of_two(150 - exponent);
        if (!(std::fabs(q) < 0x1p22)) {
            w = next;
            continue;
        }
        double q_floor = std::floor(q);
        int64_t a = static_cast<int64_t>(q_floor);
        // A value m' may step as m did while m' + q lies well inside the range [2^23, 2^24).
        if (q - q_floor == 0.5 || m + a < kLow || m + a + 1 > kHigh) {
            w = next;
            continue;
        }
        int64_t d = static_cast<int64_t>(bits_of(next)) - bits;
        // The further values m + k d (k from 1) that may step the same way.
        int64_t more = d > 0 ? (kHigh - a - 1 - m) / d : d < 0 ? (m + a - kLow) / -d : count;
        int64_t run = std::min<int64_t>(more, count - i);
        uint32_t step_bits = static_cast<uint32_t>(d);
        out.put_progression(i, bits + step_bits, step_bits, static_cast<int32_t>(run));
        i += static_cast<int32_t>(run);
        w = float_of(static_cast<uint32_t>(bits + (run + 1) * d));
    }
}

class EdgeWalk {
public:
    explicit EdgeWalk(CpuContext& ctx) : ctx_(ctx) {}

    double f(uint32_t address) const { return read_f32(ctx_, address); }

    // Lines from `first` of one column of the edge's set; `first` lies in the table.
    Column column_at(const Edge& e, uint32_t column, int32_t first) {
        return {guest_ptr(ctx_, at::edge_table + e.set + column + 4 * static_cast<uint32_t>(first))};
    }
    // The edge's line numbers i (from 0) whose lines lie in the table.
    static int32_t first_index(const Edge& e) {
        return e.top < 0 ? static_cast<int32_t>(std::min<int64_t>(-static_cast<int64_t>(e.top), e.lines)) : 0;
    }
    static int32_t end_index(const Edge& e) {
        return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(kTableLines) - e.top, 0, e.lines));
    }

    // 1/depth of every line of the edge, stepped line by line in single precision from the edge's first line in
    // the table (the lines above the table are skipped at once, not one by one).
    [[gnu::always_inline]] void depth_column(const Edge& e) {
        double uw = f(e.upper + kInvDepth), dw = f(e.lower + kInvDepth);
        double step = (dw - uw) * e.r;
        float w = static_cast<float>(uw + e.t * (dw - uw));
        int32_t first = e.top;
        if (first < 0) {
            w = static_cast<float>(static_cast<double>(w) + step * static_cast<double>(-static_cast<int64_t>(first)));
            first = 0;
        }
        int32_t end = static_cast<int32_t>(static_cast<uint32_t>(e.top) + static_cast<uint32_t>(e.lines));
        int32_t count = std::max(0, std::min(end, kTableLines) - first);
        if (count > 0) step_depths(w, step, column_at(e, at::edge_left_depth, first), count);
    }

    // x of every line of the edge; answers the step.
    [[gnu::always_inline]] int32_t x_column(const Edge& e) {
        double ux = f(e.upper + kScreenX), dx = f(e.lower + kScreenX);
        int32_t x0 = truncate(ux + e.t * (dx - ux));
        int32_t step = truncate((dx - ux) * e.r);
        int64_t bias = e.set == 0 ? 0x8000 : -0x8000;
        int32_t first = first_index(e), end = end_index(e);
        if (first >= end) return step;
        Column out = column_at(e, at::edge_left_x, e.top + first);
        int64_t x = static_cast<int64_t>(x0) + bias + static_cast<int64_t>(first) * step;
        int64_t last = x + static_cast<int64_t>(end - first - 1) * step;
        if (std::min(x, last) >= INT32_MIN && std::max(x, last) <= INT32_MAX) {
            // The usual case: every sum fits 32 bits.
            uint32_t x32 = static_cast<uint32_t>(x), step32 = static_cast<uint32_t>(step);
            out.put_progression<16>(0, x32, step32, end - first);
        } else {
            for (int32_t i = 0; i < end - first; ++i, x += step)
                out.put(i, static_cast<uint32_t>(static_cast<int32_t>(x >> 16)));
        }
        return step;
    }

    // A carried attribute stepped linearly: a0 + i * step.
    [[gnu::always_inline]] void linear(const Edge& e, uint32_t field, uint32_t column) {
        double ua = f(e.upper + field), da = f(e.lower + field);
        int32_t a0 = truncate(ua + e.t * (da - ua));
        uint32_t step = static_cast<uint32_t>(truncate((da - ua) * e.r));
        int32_t first = first_index(e), end = end_index(e);
        if (first >= end) return;
        Column out = column_at(e, column, e.top + first);
        uint32_t a = static_cast<uint32_t>(a0) + static_cast<uint32_t>(first) * step;
        out.put_progression(0, a, step, end - first);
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
        uint8_t* u_column = guest_ptr(ctx_, at::edge_table + e.set + at::edge_left_u);
        uint8_t* v_column = guest_ptr(ctx_, at::edge_table + e.set + at::edge_left_v);
        auto write_lines = [&](int32_t count) {
            for (int32_t i = 0; i < count; ++i, ++line) {
                if (line >= 0 && line < kTableLines) {
                    std::memcpy(u_column + 4 * static_cast<uint32_t>(line), &u, 4);
                    std::memcpy(v_column + 4 * static_cast<uint32_t>(line), &v, 4);
                }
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
        int32_t x_step = walk.x_column(e);
        walk.depth_column(e);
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
