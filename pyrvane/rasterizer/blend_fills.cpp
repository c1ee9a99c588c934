// The software build's blending textured span fills, stepped like the affine fills. The additive fills add each
// texel to the frame pixel two pixels at a time in one 32-bit addition and repair the channels that overflowed by
// OR-ing a mask from AdditiveMaskTable, found by the carry vector of the sum; the saturating fills add the
// complemented texel one pixel at a time and clear, through SaturatedMaskTable, every channel that did not carry
// out, which takes the texel away from the frame and stops at zero. A zero texel adds nothing. The fills only clip
// against the span buffer.
//
// Working registers: EBX = the texture base halved with the column in BL and the row in BH; EBP = U and ESI = V
// (rotated, fractions in the high halves); EDI = the destination; the step words in blend_u_step and
// blend_v_step; the run cursor in the fill's global; the line's frame and EdgeTable addresses on the stack. The
// tail entries take the run up from there.
#include <bit>
#include <cstdint>

#include "cpu/registration.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"
#include "pyrvane/rasterizer/span_tails.h"
#include "pyrvane/rasterizer/textured_lines.h"

namespace pyrvane {

using namespace recomp;

namespace {

enum class Blend { additive_565, saturated_565, additive_555, saturated_555 };

struct BlendKind {
    uint32_t cursor;
    SpanTail draw_tail, skip_tail;
};

constexpr BlendKind kind_of(Blend blend) {
    switch (blend) {
        case Blend::additive_565:
            return {at::additive_565_run_cursor, SpanTail::additive_565_draw, SpanTail::additive_565_skip};
        case Blend::saturated_565:
            return {at::saturated_565_run_cursor, SpanTail::saturated_565_draw, SpanTail::saturated_565_skip};
        case Blend::additive_555:
            return {at::additive_555_run_cursor, SpanTail::additive_555_draw, SpanTail::additive_555_skip};
        case Blend::saturated_555:
            return {at::saturated_555_run_cursor, SpanTail::saturated_555_draw, SpanTail::saturated_555_skip};
    }
    return {};
}

constexpr bool additive(Blend blend) { return blend == Blend::additive_565 || blend == Blend::additive_555; }

// The carry vector of a sum: bit k set where a carry entered bit k.
constexpr uint32_t carries(uint32_t a, uint32_t b, uint32_t sum) { return a ^ b ^ sum; }

uint32_t additive_mask(CpuContext& ctx, uint32_t index) { return read32(ctx, at::additive_mask_table + 4 * index); }

// A single pixel p with a non-zero texel t: the low half of the repaired sum.
template <Blend blend>
uint16_t blend_pixel(CpuContext& ctx, uint32_t p, uint32_t t) {
    if constexpr (blend == Blend::additive_565) {
        uint32_t s = p + t, c = carries(p, t, s);
        return static_cast<uint16_t>(s | additive_mask(ctx, (c & 0x820) | ((c & 0x10820) >> 15)));
    } else if constexpr (blend == Blend::additive_555) {
        uint32_t s = p + t, m = carries(p, t, s) & 0x84208420u;
        if (m != 0) s |= additive_mask(ctx, ((m >> 5) | (m >> 20)) & 0xC63);
        return static_cast<uint16_t>(s);
    } else {
        uint32_t complement = t ^ 0xFFFF, s = p + complement;
        uint32_t carried = carries(p, complement, s) & (blend == Blend::saturated_565 ? 0x10820u : 0x8420u);
        return static_cast<uint16_t>(s & read16(ctx, at::saturated_mask_table + 2 * (carried >> 5)));
    }
}

// A pixel pair P (the first pixel in the low half) with the texels T: the repaired 32-bit sum. RGB565 feeds the
// carry out of bit 31 back into bit 0.
template <Blend blend>
uint32_t blend_pair(CpuContext& ctx, uint32_t p, uint32_t t) {
    uint32_t s = p + t;
    if constexpr (blend == Blend::additive_565) {
        if (s < p) s += 1;
        uint32_t c = carries(p, t, s);
        return s | additive_mask(ctx, (c & 0x821) | ((c & 0x08210821u) >> 15));
    } else {
        uint32_t m = carries(p, t, s) & 0x84208420u;
        if (m != 0) s |= additive_mask(ctx, ((m >> 5) | (m >> 20)) & 0xC63);
        return s;
    }
}

struct Walk {
    uint32_t texture;  // EBX
    uint32_t u, v;     // EBP, ESI
    uint32_t su, sv;   // blend_u_step, blend_v_step
    uint32_t dest;     // EDI

    static Walk from_registers(CpuContext& ctx) {
        return {ctx.ebx, ctx.ebp, ctx.esi, read32(ctx, at::blend_u_step), read32(ctx, at::blend_v_step), ctx.edi};
    }
    void to_registers(CpuContext& ctx) const {
        ctx.ebx = texture;
        ctx.ebp = u;
        ctx.esi = v;
        ctx.edi = dest;
    }
    void step_by(uint32_t ru, uint32_t rv) {
        uint32_t u2 = u + ru, v2 = v + rv;
        uint32_t column = (texture + ru + (u2 < u ? 1u : 0u)) & 0xFF;
        uint32_t row = ((texture >> 8) + rv + (v2 < v ? 1u : 0u)) & 0xFF;
        u = u2;
        v = v2;
        texture = (texture & 0xFFFF0000u) | (row << 8) | column;
    }
    void step() { step_by(su, sv); }
    // The texel at the coordinates, then a step.
    uint32_t next_texel(CpuContext& ctx) {
        uint32_t t = read16(ctx, texture << 1);
        step();
        return t;
    }

    template <Blend blend>
    void single(CpuContext& ctx) {
        uint32_t t = next_texel(ctx);
        if (t != 0) write16(ctx, dest, blend_pixel<blend>(ctx, read16(ctx, dest), t));
        dest += 2;
    }
    template <Blend blend>
    void pair(CpuContext& ctx) {
        uint32_t a = next_texel(ctx);
        uint32_t b = next_texel(ctx);
        if ((a | b) != 0) write32(ctx, dest, blend_pair<blend>(ctx, read32(ctx, dest), a | b << 16));
        dest += 4;
    }
    // `count` pixels as a tail draws them: the additive fills in pairs and an odd last pixel, the saturating
    // fills one by one.
    template <Blend blend>
    void draw(CpuContext& ctx, uint32_t count) {
        if constexpr (additive(blend)) {
            for (; count >= 2; count -= 2) pair<blend>(ctx);
            if (count != 0) single<blend>(ctx);
        } else {
            for (; count != 0; --count) single<blend>(ctx);
        }
    }
};

template <Blend blend>
struct Fill {
    static constexpr BlendKind kind = kind_of(blend);

    static uint32_t cursor(CpuContext& ctx) { return read32(ctx, kind.cursor); }

    static void draw_run(CpuContext& ctx, Walk& w, uint32_t n) {
        if (additive(blend) && (w.dest & 3) != 0) {
            w.single<blend>(ctx);
            --n;
        }
        write32(ctx, at::span_run_end, w.dest + 2 * n);
        enter_span_tail_in_place(ctx, kind.draw_tail, n % 8);
        w.draw<blend>(ctx, n);
    }
    static void skip_tail(CpuContext& ctx, Walk& w, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) w.step();
        w.dest = read32(ctx, at::span_run_end);
    }
    static void skip_run(CpuContext& ctx, Walk& w, uint32_t k) {
        write32(ctx, at::span_run_end, w.dest + 2 * k);
        uint32_t ru = std::rotl(w.su, 3), rv = std::rotl(w.sv, 3);
        for (uint32_t leap = 0; leap < k / 8; ++leap) w.step_by(ru, rv);
        w.dest += 16 * (k / 8);
        enter_span_tail_in_place(ctx, kind.skip_tail, k % 8);
        skip_tail(ctx, w, k % 8);
    }
    // The runs from the entry at the cursor to the line's end.
    static void walk(CpuContext& ctx, Walk& w) {
        for (uint32_t at_cursor = cursor(ctx); textured::in_run_list(at_cursor); at_cursor += 4) {
            write32(ctx, kind.cursor, at_cursor);
            int32_t entry = read_i32(ctx, at_cursor);
            if (entry == 0) break;
            if (entry < 0)
                draw_run(ctx, w, 0u - static_cast<uint32_t>(entry));
            else
                skip_run(ctx, w, static_cast<uint32_t>(entry));
        }
        w.to_registers(ctx);
    }

    static void line(CpuContext& ctx, uint32_t cell, uint32_t frame_line, uint32_t return_to) {
        ctx.esi = cell;
        call(ctx, at::span_buffer_clip, return_to);
        if (ctx.zf) return;
        if (!textured::texture_ready(ctx, return_to)) return;
        int32_t width = static_cast<int32_t>(read32(ctx, cell + at::edge_right_set) - read32(ctx, cell));
        if (width < 0 || static_cast<uint32_t>(width) > textured::kWidestSpan) return;
        uint32_t left_u = read32(ctx, cell + at::edge_left_u), left_v = read32(ctx, cell + at::edge_left_v);
        double reciprocal = read_f32(ctx, at::reciprocal_table + 4 * static_cast<uint32_t>(width));
        auto step_word = [&](uint32_t step_cell, uint32_t right, uint32_t left) {
            int32_t difference = static_cast<int32_t>(right - left);
            write32(ctx, step_cell, static_cast<uint32_t>(difference));
            float stored = textured::biased(ctx, static_cast<double>(difference) * reciprocal);
            write_f32(ctx, step_cell, stored);
            return std::rotl(textured::unbiased(stored), 16);
        };
        uint32_t right = cell + at::edge_right_set;
        Walk w{textured::texel_register(ctx, left_u, left_v),
               std::rotl(left_u, 16),
               std::rotl(left_v, 16),
               step_word(at::span_u_step, read32(ctx, right + at::edge_left_u), left_u),
               step_word(at::span_v_step, read32(ctx, right + at::edge_left_v), left_v),
               frame_line + 2 * read32(ctx, cell)};
        write32(ctx, at::blend_u_step, w.su);
        write32(ctx, at::blend_v_step, w.sv);
        write32(ctx, kind.cursor, at::run_list);
        walk(ctx, w);
    }
};

template <Blend blend>
void blend_fill(CpuContext& ctx, uint32_t return_to) {
    if (!textured::polygon_entry(ctx)) {
        return_cdecl_void(ctx);
        return;
    }
    auto line = [&](uint32_t cell, uint32_t frame_line) { Fill<blend>::line(ctx, cell, frame_line, return_to); };
    textured::lines_from_stack(ctx, line, [&] { line(read32(ctx, ctx.esp + 4), read32(ctx, ctx.esp)); });
}

// A tail entry: the run's last `count` pixels blended (or stepped over) from the registers, the line's other
// runs, then the fill's remaining lines and its return.
template <Blend blend, bool drawn, uint32_t count>
void blend_tail(CpuContext& ctx) {
    constexpr BlendKind kind = kind_of(blend);
    constexpr uint32_t address = span_tail_entry(drawn ? kind.draw_tail : kind.skip_tail, count);
    enter(ctx, address);
    auto line = [&](uint32_t cell, uint32_t frame_line) { Fill<blend>::line(ctx, cell, frame_line, address); };
    textured::lines_from_stack(ctx, line, [&] {
        Walk w = Walk::from_registers(ctx);
        if (drawn)
            w.draw<blend>(ctx, count);
        else
            Fill<blend>::skip_tail(ctx, w, count);
        write32(ctx, kind.cursor, Fill<blend>::cursor(ctx) + 4);
        Fill<blend>::walk(ctx, w);
    });
}

// The tails' names: those of the RGB555 fills apart, as the fills' own names are.
constexpr const char* tail_name(Blend blend, bool drawn) {
    bool rgb555 = blend == Blend::additive_555 || blend == Blend::saturated_555;
    if (rgb555) return drawn ? "RGB555 blend span draw tail" : "RGB555 blend span skip tail";
    return drawn ? "blend span draw tail" : "blend span skip tail";
}

template <Blend blend, bool drawn, uint32_t... counts>
struct BlendTails {
    static constexpr BlendKind kind = kind_of(blend);
    GuestRegistration entries[sizeof...(counts)] = {
        GuestRegistration(span_tail_entry(drawn ? kind.draw_tail : kind.skip_tail, counts),
                          blend_tail<blend, drawn, counts>, tail_name(blend, drawn))...};
};

#define RECOMP_TAILS_8 0, 1, 2, 3, 4, 5, 6, 7
const BlendTails<Blend::additive_565, true, RECOMP_TAILS_8> additive_565_draw_tails;
const BlendTails<Blend::additive_565, false, RECOMP_TAILS_8> additive_565_skip_tails;
const BlendTails<Blend::saturated_565, true, RECOMP_TAILS_8> saturated_565_draw_tails;
const BlendTails<Blend::saturated_565, false, RECOMP_TAILS_8> saturated_565_skip_tails;
const BlendTails<Blend::additive_555, true, RECOMP_TAILS_8> additive_555_draw_tails;
const BlendTails<Blend::additive_555, false, RECOMP_TAILS_8> additive_555_skip_tails;
const BlendTails<Blend::saturated_555, true, RECOMP_TAILS_8> saturated_555_draw_tails;
const BlendTails<Blend::saturated_555, false, RECOMP_TAILS_8> saturated_555_skip_tails;
#undef RECOMP_TAILS_8

}  // namespace

GUEST_FUNCTION(at::span_tex_additive_565, span_tex_additive_565) { blend_fill<Blend::additive_565>(ctx, here); }

GUEST_FUNCTION(at::span_tex_saturated_565, span_tex_saturated_565) { blend_fill<Blend::saturated_565>(ctx, here); }

GUEST_FUNCTION(at::span_tex_additive_555, span_tex_additive_555) { blend_fill<Blend::additive_555>(ctx, here); }

GUEST_FUNCTION(at::span_tex_saturated_555, span_tex_saturated_555) { blend_fill<Blend::saturated_555>(ctx, here); }

}  // namespace pyrvane
