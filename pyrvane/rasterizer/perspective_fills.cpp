// The software build's perspective-correct textured span fills. Along a line the texture coordinates are exact
// at the ends of groups of 16 pixels, where the perspective parameter t(p) = p / D is worked out (D = r w + (1 - r)
// p, r the depth ratio of the span's ends, one division per group), and step linearly inside a group. A hidden run
// is crossed by one step of the coordinates' whole change over it. The opaque fill records its spans in the span
// buffer; the keyed fill only clips and leaves the pixels of zero texels alone.
//
// Working set of a line: the x87 stack holds, from the top, p, the last parameter tp, D, c = 1 - r and the u and
// v changes over the span in 1/16384 texels; EBX = the texture base halved with the column in BL and the row in
// BH; EBP = U and ESI = V (the coordinates rotated so that their fractions stand in the high halves); ECX and EDX =
// the group's u and v step words; EDI = the destination; the run cursor in the fill's global; the line's frame
// and EdgeTable addresses on the stack; the next steps (or a skip's offsets) in span_u_step and span_v_step. The
// tail entries take the run up from there.
#include <bit>
#include <cstdint>
#include <cstring>

#include "cpu/registration.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"
#include "pyrvane/rasterizer/span_tails.h"
#include "pyrvane/rasterizer/textured_lines.h"

namespace pyrvane {

using namespace recomp;

namespace {

// The group's parameter arithmetic, in the x87's doubles.
struct Perspective {
    double p, tp, d, c, du4, dv4;

    double int_float(CpuContext& ctx, uint32_t n) const { return read_f32(ctx, at::int_float_table + 4 * n); }

    // p moves on by `length` pixels: the parameter there.
    double advance(CpuContext& ctx, uint32_t length) {
        double len = int_float(ctx, length);
        p += len;
        d += c * len;
        return p / d;
    }
    // The steps of a group of `length` pixels that ends at the parameter t, stored as biased floats.
    void store_steps(CpuContext& ctx, double t, uint32_t length) {
        double step = (t - tp) * read_f32(ctx, at::reciprocal_table + 4 * length);
        store(ctx, t, step);
    }
    // A hidden run's offsets: the whole change up to t, undivided.
    void store_offsets(CpuContext& ctx, double t) { store(ctx, t, t - tp); }
    void store(CpuContext& ctx, double t, double step) {
        tp = t;
        write_f32(ctx, at::span_u_step, textured::biased(ctx, step * du4));
        write_f32(ctx, at::span_v_step, textured::biased(ctx, step * dv4));
    }

    static Perspective from_x87(CpuContext& ctx) {
        return {st(ctx, 0), st(ctx, 1), st(ctx, 2), st(ctx, 3), st(ctx, 4), st(ctx, 5)};
    }
};

// The step words of a group or a skip: the biased floats' whole numbers rotated by 18, so that the fraction stands
// in bits 18 to 31 and the whole texels' low byte in bits 0 to 7.
uint32_t loaded_step(CpuContext& ctx, uint32_t cell) { return std::rotl(textured::unbiased(read_f32(ctx, cell)), 18); }

struct Walk {
    uint32_t texture;  // EBX
    uint32_t u, v;     // EBP, ESI
    uint32_t su, sv;   // ECX, EDX
    uint32_t dest;     // EDI

    static Walk from_registers(CpuContext& ctx) { return {ctx.ebx, ctx.ebp, ctx.esi, ctx.ecx, ctx.edx, ctx.edi}; }
    void to_registers(CpuContext& ctx) const {
        ctx.ebx = texture;
        ctx.ebp = u;
        ctx.esi = v;
        ctx.ecx = su;
        ctx.edx = sv;
        ctx.edi = dest;
    }
    void load_steps(CpuContext& ctx) {
        su = loaded_step(ctx, at::span_u_step);
        sv = loaded_step(ctx, at::span_v_step);
    }
    // One step by the words (su, sv): each 32-bit word, and its texel index by the word's low byte and its carry.
    static void step(uint32_t& texture, uint32_t& u, uint32_t& v, uint32_t su, uint32_t sv) {
        uint32_t u2 = u + su, v2 = v + sv;
        uint32_t column = (texture + su + (u2 < u ? 1u : 0u)) & 0xFF;
        uint32_t row = ((texture >> 8) + sv + (v2 < v ? 1u : 0u)) & 0xFF;
        u = u2;
        v = v2;
        texture = (texture & 0xFFFF0000u) | (row << 8) | column;
    }
    void step() { step(texture, u, v, su, sv); }

    template <bool keyed>
    void draw(CpuContext& ctx, uint32_t count) {
        uint32_t bytes = 2 * count;
        if (guest_room(dest, bytes) == bytes) {
            uint8_t* out = guest_ptr(ctx, dest);
            const uint8_t* texels = guest_ptr(ctx, (texture << 1) & 0xFFFE0000u);
            uint32_t t = texture, uu = u, vv = v;
            for (uint32_t i = 0; i < count; ++i) {
                uint16_t texel;
                std::memcpy(&texel, texels + 2 * (t & 0xFFFF), 2);
                step(t, uu, vv, su, sv);
                if (!keyed || texel != 0) std::memcpy(out + 2 * i, &texel, 2);
            }
            texture = t, u = uu, v = vv;
        } else {
            for (uint32_t i = 0; i < count; ++i) {
                uint16_t texel = read16(ctx, texture << 1);
                step();
                if (!keyed || texel != 0) write16(ctx, dest + 2 * i, texel);
            }
        }
        dest += bytes;
    }
};

enum class Next { draw, skip, end };

template <bool keyed>
struct Fill {
    static constexpr uint32_t routine = keyed ? at::span_tex_keyed_perspective : at::span_tex_perspective;
    static constexpr uint32_t query = keyed ? at::span_buffer_clip : at::span_buffer_insert;
    static constexpr uint32_t cursor_global = keyed ? at::keyed_perspective_run_cursor : at::perspective_run_cursor;
    static constexpr SpanTail tail = keyed ? SpanTail::keyed_perspective_draw : SpanTail::perspective_draw;

    static uint32_t cursor(CpuContext& ctx) { return read32(ctx, cursor_global); }
    // The entry at the cursor; a cursor past the RunList reads as its end.
    static int32_t entry(CpuContext& ctx, uint32_t at_cursor) {
        return textured::in_run_list(at_cursor) ? read_i32(ctx, at_cursor) : 0;
    }
    // What follows the run at the cursor: after a draw run a skip, after a skip a draw run, or the line's end. A
    // list that breaks the alternation, or a skip wider than the tables, ends the line.
    static Next after(CpuContext& ctx, bool drawn) {
        int32_t e = entry(ctx, cursor(ctx) + 4);
        if (e == 0) return Next::end;
        if (drawn) return e > 0 && static_cast<uint32_t>(e) <= textured::kWidestSpan ? Next::skip : Next::end;
        return e < 0 ? Next::draw : Next::end;
    }

    // The tail of a draw run: `count` pixels with the loaded steps, then what follows the run.
    static Next tail_then(CpuContext& ctx, Walk& w, uint32_t count) {
        enter_span_tail_in_place(ctx, tail, count);
        w.draw<keyed>(ctx, count);
        Next next = after(ctx, true);
        if (next == Next::skip) write32(ctx, cursor_global, cursor(ctx) + 4);
        return next;
    }

    // A draw run of n pixels at the cursor, the steps of its first group already stored.
    static Next draw_run(CpuContext& ctx, Perspective& g, Walk& w, uint32_t n) {
        uint32_t end = w.dest + 2 * n;
        write32(ctx, at::span_run_end, end);
        uint32_t left = n;
        while (left >= 32) {
            w.load_steps(ctx);
            g.store_steps(ctx, g.advance(ctx, 16), 16);
            w.draw<keyed>(ctx, 16);
            left -= 16;
        }
        if (left >= 16) {
            w.load_steps(ctx);
            uint32_t last = left - 16;
            g.store_steps(ctx, g.advance(ctx, last), last);
            w.draw<keyed>(ctx, 16);
            left = last;
        }
        w.load_steps(ctx);
        if (after(ctx, true) == Next::skip) {
            uint32_t k = static_cast<uint32_t>(entry(ctx, cursor(ctx) + 4));
            g.store_offsets(ctx, g.advance(ctx, k));
        }
        return tail_then(ctx, w, left);
    }

    // A skip of k pixels at the cursor, its offsets stored: one offset step, then the first group's steps of the
    // draw run after it.
    static Next skip_run(CpuContext& ctx, Perspective& g, Walk& w, uint32_t k) {
        Next next = after(ctx, false);
        uint32_t n = next == Next::draw ? 0u - static_cast<uint32_t>(entry(ctx, cursor(ctx) + 4)) : 0;
        uint32_t m = n < 16 ? n : 16;
        double t = g.advance(ctx, m);
        w.load_steps(ctx);
        w.dest += 2 * k;
        w.step();
        g.store_steps(ctx, t, m);
        if (next == Next::draw) write32(ctx, cursor_global, cursor(ctx) + 4);
        return next;
    }

    static void walk(CpuContext& ctx, Perspective& g, Walk& w, Next next) {
        while (next != Next::end) {
            int32_t e = entry(ctx, cursor(ctx));
            next = next == Next::draw ? draw_run(ctx, g, w, 0u - static_cast<uint32_t>(e))
                                      : skip_run(ctx, g, w, static_cast<uint32_t>(e));
        }
        w.to_registers(ctx);
    }

    // One line: the query, the texture, the line's parameters and its runs.
    static void line(CpuContext& ctx, uint32_t cell, uint32_t frame_line, uint32_t return_to) {
        ctx.esi = cell;
        call(ctx, query, return_to);
        if (ctx.zf) return;
        if (!textured::texture_ready(ctx, return_to)) return;
        int32_t left_x = read_i32(ctx, cell);
        int32_t width = static_cast<int32_t>(read32(ctx, cell + at::edge_right_set) - static_cast<uint32_t>(left_x)) + 1;
        if (width < 1 || static_cast<uint32_t>(width) > textured::kWidestSpan) return;
        int32_t first = read_i32(ctx, at::run_list);
        if (first == 0 || (first > 0 && static_cast<uint32_t>(first) > textured::kWidestSpan)) return;

        uint32_t right = cell + at::edge_right_set;
        double ratio = static_cast<double>(read_f32(ctx, cell + at::edge_left_depth)) /
                       static_cast<double>(read_f32(ctx, right + at::edge_left_depth));
        uint32_t left_u = read32(ctx, cell + at::edge_left_u), left_v = read32(ctx, cell + at::edge_left_v);
        int32_t du4 = static_cast<int32_t>(read32(ctx, right + at::edge_left_u) - left_u) >> 2;
        int32_t dv4 = static_cast<int32_t>(read32(ctx, right + at::edge_left_v) - left_v) >> 2;
        write32(ctx, at::span_u_step, static_cast<uint32_t>(du4));
        write32(ctx, at::span_v_step, static_cast<uint32_t>(dv4));
        double zero = read_f32(ctx, at::span_float_zero);
        Perspective g{zero, zero, 0, read_f32(ctx, at::span_float_one) - ratio, static_cast<double>(du4),
                      static_cast<double>(dv4)};
        g.d = ratio * g.int_float(ctx, static_cast<uint32_t>(width));

        Walk w{textured::texel_register(ctx, left_u, left_v), std::rotl(left_u, 16), std::rotl(left_v, 16), 0, 0,
               frame_line + 2 * static_cast<uint32_t>(left_x)};
        write32(ctx, cursor_global, at::run_list);
        Next next;
        if (first > 0) {
            g.store_offsets(ctx, g.advance(ctx, static_cast<uint32_t>(first)));
            next = Next::skip;
        } else {
            uint32_t n = 0u - static_cast<uint32_t>(first);
            uint32_t m = n < 16 ? n : 16;
            g.store_steps(ctx, g.advance(ctx, m), m);
            next = Next::draw;
        }
        walk(ctx, g, w, next);
    }
};

template <bool keyed>
void perspective_fill(CpuContext& ctx, uint32_t return_to) {
    if (!textured::polygon_entry(ctx)) {
        return_cdecl_void(ctx);
        return;
    }
    auto line = [&](uint32_t cell, uint32_t frame_line) { Fill<keyed>::line(ctx, cell, frame_line, return_to); };
    textured::lines_from_stack(ctx, line, [&] { line(read32(ctx, ctx.esp + 4), read32(ctx, ctx.esp)); });
}

// A tail entry: `count` pixels from the registers, the line's other runs with the working set taken from the x87
// stack (and popped at the line's end), then the fill's remaining lines and its return.
template <bool keyed, uint32_t count>
void perspective_tail(CpuContext& ctx) {
    constexpr uint32_t address = span_tail_entry(Fill<keyed>::tail, count);
    enter(ctx, address);
    auto line = [&](uint32_t cell, uint32_t frame_line) { Fill<keyed>::line(ctx, cell, frame_line, address); };
    textured::lines_from_stack(ctx, line, [&] {
        Perspective g = Perspective::from_x87(ctx);
        for (int i = 0; i < 6; ++i) fpu_pop(ctx);
        Walk w = Walk::from_registers(ctx);
        Fill<keyed>::walk(ctx, g, w, Fill<keyed>::tail_then(ctx, w, count));
    });
}

// The tails' names: the entry of 16 pixels apart, since a run's tail is what its 16-pixel groups leave, 0 to 15
// pixels, and the fills never take that entry.
constexpr const char* tail_name(uint32_t count) {
    return count == 16 ? "perspective span tail of 16" : "perspective span tail";
}

template <bool keyed, uint32_t... counts>
struct PerspectiveTails {
    GuestRegistration entries[sizeof...(counts)] = {GuestRegistration(
        span_tail_entry(Fill<keyed>::tail, counts), perspective_tail<keyed, counts>, tail_name(counts))...};
};

const PerspectiveTails<false, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16> opaque_tails;
const PerspectiveTails<true, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16> keyed_tails;

}  // namespace

GUEST_FUNCTION(at::span_tex_perspective, span_tex_perspective) { perspective_fill<false>(ctx, here); }

GUEST_FUNCTION(at::span_tex_keyed_perspective, span_tex_keyed_perspective) { perspective_fill<true>(ctx, here); }

}  // namespace pyrvane
