// The software build's affine textured span fills: u and v step by a constant amount from pixel to pixel across
// each line, the steps worked out once per line from the span's ends. The opaque fill records its spans in the
// span buffer, the uncovered fill draws only where nothing is recorded (leaving out single-pixel gaps), the direct
// fill draws whole spans without asking, and the keyed fill only clips and leaves the pixels of zero texels alone.
//
// The fills keep the guest's working registers: EBX = the texture base halved, with the texel column in BL and the
// row in BH (the texel address is 2 EBX); EBP = U and ESI = V, the coordinates rotated so that their fractions
// stand in the high halves; ECX = the step word DU (its bits 8 to 15 the low byte of v's whole step); EDI = the
// destination; EDX = the RunList entry being worked; DV in affine_v_step; the line's frame and EdgeTable addresses
// on the stack. The tail entries take the run up from those registers.
#include <bit>
#include <cstdint>
#include <cstring>

#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"
#include "pyrvane/rasterizer/span_tails.h"
#include "pyrvane/rasterizer/textured_lines.h"

namespace pyrvane {

using namespace recomp;

namespace {

using textured::in_run_list;
using textured::kWidestSpan;
using textured::texture_ready;

enum class Affine { opaque, uncovered, direct, keyed };

struct AffineKind {
    uint32_t routine, query;
    SpanTail draw_tail, skip_tail;
    uint32_t pass;  // pixels drawn or leapt at once
};

constexpr AffineKind kind_of(Affine fill) {
    switch (fill) {
        case Affine::opaque:
            return {at::span_tex_affine, at::span_buffer_insert, SpanTail::affine_draw, SpanTail::affine_skip, 16};
        case Affine::uncovered:
            return {at::span_tex_affine_uncovered, at::span_buffer_uncovered, SpanTail::uncovered_affine_draw,
                    SpanTail::uncovered_affine_skip, 16};
        case Affine::direct:
            return {at::span_tex_affine_direct, 0, SpanTail::direct_affine_draw, SpanTail::direct_affine_draw, 16};
        case Affine::keyed:
            return {at::span_tex_keyed_affine, at::span_buffer_clip, SpanTail::keyed_affine_draw,
                    SpanTail::keyed_affine_skip, 8};
    }
    return {};
}

// The working registers of a line.
struct Walk {
    uint32_t texture;  // EBX
    uint32_t u, v;     // EBP, ESI
    uint32_t du, dv;   // ECX, affine_v_step
    uint32_t dest;     // EDI
    uint32_t cursor;   // EDX

    static Walk from_registers(CpuContext& ctx) {
        return {ctx.ebx, ctx.ebp, ctx.esi, ctx.ecx, read32(ctx, at::affine_v_step), ctx.edi, ctx.edx};
    }
    void to_registers(CpuContext& ctx) const {
        ctx.ebx = texture;
        ctx.ebp = u;
        ctx.esi = v;
        ctx.ecx = du;
        ctx.edi = dest;
        ctx.edx = cursor;
    }

    // One pixel step: each coordinate's 32-bit word takes the step, and its 8-bit texel index the whole part's
    // low byte and the word's carry.
    void step() {
        uint32_t u2 = u + du, v2 = v + dv;
        uint32_t column = (texture + du + (u2 < u ? 1u : 0u)) & 0xFF;
        uint32_t row = ((texture >> 8) + (du >> 8) + (v2 < v ? 1u : 0u)) & 0xFF;
        u = u2;
        v = v2;
        texture = (texture & 0xFFFF0000u) | (row << 8) | column;
    }
    uint32_t texel_address() const { return texture << 1; }

    // `count` steps at once in leaps of 2^shift pixels, as the skips make them: the step words rotated left by
    // `shift`, the v word taking DU's copy of v's whole low byte first, then single steps for the rest.
    void leap(uint32_t leaps, int shift) {
        uint32_t ru = std::rotl(du, shift), rv = std::rotl((dv & 0xFFFFFF00u) | ((du >> 8) & 0xFF), shift);
        for (uint32_t i = 0; i < leaps; ++i) {
            uint32_t u2 = u + ru, v2 = v + rv;
            uint32_t column = (texture + ru + (u2 < u ? 1u : 0u)) & 0xFF;
            uint32_t row = ((texture >> 8) + rv + (v2 < v ? 1u : 0u)) & 0xFF;
            u = u2;
            v = v2;
            texture = (texture & 0xFFFF0000u) | (row << 8) | column;
        }
    }
};

// `count` pixels from w.dest on, each the texel at the coordinates before its step; the keyed fill leaves the
// pixels of zero texels as they are. The stores fall as the guest's do (pairs, the odd pixel), which leaves the
// same frame as pixel by pixel.
template <bool keyed>
void draw_pixels(CpuContext& ctx, Walk& w, uint32_t count) {
    uint32_t bytes = 2 * count;
    if (guest_room(w.dest, bytes) == bytes) {
        uint8_t* out = guest_ptr(ctx, w.dest);
        const uint8_t* texels = guest_ptr(ctx, w.texel_address() & 0xFFFE0000u);
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t texel;
            std::memcpy(&texel, texels + 2 * (w.texture & 0xFFFF), 2);
            w.step();
            if (!keyed || texel != 0) std::memcpy(out + 2 * i, &texel, 2);
        }
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t texel = read16(ctx, w.texel_address());
            w.step();
            if (!keyed || texel != 0) write16(ctx, w.dest + 2 * i, texel);
        }
    }
    w.dest += bytes;
}

template <Affine fill>
void draw_tail(CpuContext& ctx, Walk& w, uint32_t count) {
    draw_pixels<fill == Affine::keyed>(ctx, w, count);
}

// The last `count` pixels of a hidden run: single steps, the destination at the run's end.
void skip_tail(CpuContext& ctx, Walk& w, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) w.step();
    w.dest = read32(ctx, at::span_run_end);
}

// A draw run of n pixels (the entry -n): the aligning pixel, the passes and the tail.
template <Affine fill>
void draw_run(CpuContext& ctx, Walk& w, uint32_t n) {
    constexpr bool keyed = fill == Affine::keyed;
    if (fill == Affine::uncovered && n == 1) {
        w.dest += 2;
        return;
    }
    if (!keyed && (w.dest & 3) != 0) {
        draw_pixels<false>(ctx, w, 1);
        --n;
    }
    write32(ctx, at::span_run_end, w.dest + 2 * n);
    enter_span_tail_in_place(ctx, kind_of(fill).draw_tail, n % kind_of(fill).pass);
    draw_tail<fill>(ctx, w, n);
}

// A skip run of k pixels (the entry k): leaps of a pass, then single steps.
template <Affine fill>
void skip_run(CpuContext& ctx, Walk& w, uint32_t k) {
    constexpr uint32_t pass = kind_of(fill).pass;
    write32(ctx, at::span_run_end, w.dest + 2 * k);
    w.leap(k / pass, pass == 16 ? 4 : 3);
    w.dest += 2 * pass * (k / pass);
    enter_span_tail_in_place(ctx, kind_of(fill).skip_tail, k % pass);
    skip_tail(ctx, w, k % pass);
}

// The runs of the line from the entry at the cursor to the 0 that ends it.
template <Affine fill>
void walk_runs(CpuContext& ctx, Walk& w) {
    for (; in_run_list(w.cursor); w.cursor += 4) {
        int32_t entry = read_i32(ctx, w.cursor);
        if (entry == 0) return;
        if (entry < 0)
            draw_run<fill>(ctx, w, 0u - static_cast<uint32_t>(entry));
        else
            skip_run<fill>(ctx, w, static_cast<uint32_t>(entry));
    }
}

// A step of `difference` over `divisor` pixels as the line set-up forms it: the quotient through the reciprocal
// table plus float_to_int_bias, rounded to a single-precision float (kept in `cell`), whose bits less the bias's
// are the step in units of 1/65536 texel, rotated so that the fraction stands in the high half.
uint32_t step_word(CpuContext& ctx, uint32_t cell, int32_t difference, uint32_t divisor) {
    write32(ctx, cell, static_cast<uint32_t>(difference));
    float stored = textured::biased(
        ctx, static_cast<double>(difference) * read_f32(ctx, at::reciprocal_table + 4 * divisor));
    write_f32(ctx, cell, stored);
    return std::rotl(textured::unbiased(stored), 16);
}

// The line's registers from its EdgeTable row, the steps over `divisor` pixels.
Walk line_walk(CpuContext& ctx, uint32_t cell, uint32_t frame_line, uint32_t divisor) {
    uint32_t left_u = read32(ctx, cell + at::edge_left_u), left_v = read32(ctx, cell + at::edge_left_v);
    uint32_t du = step_word(
        ctx, at::span_u_step,
        static_cast<int32_t>(read32(ctx, cell + at::edge_right_set + at::edge_left_u) - left_u), divisor);
    uint32_t dv = step_word(
        ctx, at::span_v_step,
        static_cast<int32_t>(read32(ctx, cell + at::edge_right_set + at::edge_left_v) - left_v), divisor);
    write32(ctx, at::affine_v_step, dv);
    Walk w{};
    w.texture = textured::texel_register(ctx, left_u, left_v);
    w.u = std::rotl(left_u, 16);
    w.v = std::rotl(left_v, 16);
    w.du = (du & 0xFFFF00FFu) | ((dv & 0xFF) << 8);
    w.dv = dv;
    w.dest = frame_line + 2 * read32(ctx, cell + at::edge_left_x);
    w.cursor = at::run_list;
    return w;
}

// One line of the fill, its frame and EdgeTable addresses pushed; nothing drawn when the line has no run.
template <Affine fill>
void fill_line(CpuContext& ctx, uint32_t cell, uint32_t frame_line, uint32_t return_to) {
    int32_t width = static_cast<int32_t>(read32(ctx, cell + at::edge_right_set) - read32(ctx, cell));
    if constexpr (fill == Affine::direct) {
        if (!texture_ready(ctx, return_to)) return;
        int32_t n = width + 1;
        write32(ctx, at::direct_span_length, static_cast<uint32_t>(n));
        if (n <= 0 || static_cast<uint32_t>(n) > kWidestSpan) return;
        Walk w = line_walk(ctx, cell, frame_line, static_cast<uint32_t>(n));
        uint32_t count = static_cast<uint32_t>(n);
        if ((w.dest & 3) != 0) {
            draw_pixels<false>(ctx, w, 1);
            --count;
        }
        write32(ctx, at::span_run_end, w.dest + 2 * count);
        enter_span_tail_in_place(ctx, SpanTail::direct_affine_draw, count % 16);
        draw_pixels<false>(ctx, w, count);
        w.to_registers(ctx);
    } else {
        ctx.esi = cell;
        call(ctx, kind_of(fill).query, return_to);
        if (ctx.zf) return;
        if (!texture_ready(ctx, return_to)) return;
        if (width < 0 || static_cast<uint32_t>(width) > kWidestSpan) return;
        Walk w = line_walk(ctx, cell, frame_line, static_cast<uint32_t>(width));
        walk_runs<fill>(ctx, w);
        w.to_registers(ctx);
    }
}

template <Affine fill>
void affine_fill(CpuContext& ctx, uint32_t return_to) {
    if (!textured::polygon_entry(ctx)) {
        return_cdecl_void(ctx);
        return;
    }
    auto line = [&](uint32_t cell, uint32_t frame_line) { fill_line<fill>(ctx, cell, frame_line, return_to); };
    textured::lines_from_stack(ctx, line, [&] { line(read32(ctx, ctx.esp + 4), read32(ctx, ctx.esp)); });
}

// A tail entry: the run's last `count` pixels drawn (or stepped over) from the registers, the line's other runs,
// then the fill's remaining lines and its return.
template <Affine fill, bool drawn, uint32_t count>
void affine_tail(CpuContext& ctx) {
    constexpr AffineKind kind = kind_of(fill);
    constexpr uint32_t address = span_tail_entry(drawn ? kind.draw_tail : kind.skip_tail, count);
    enter(ctx, address);
    auto line = [&](uint32_t cell, uint32_t frame_line) { fill_line<fill>(ctx, cell, frame_line, address); };
    textured::lines_from_stack(ctx, line, [&] {
        Walk w = Walk::from_registers(ctx);
        if (drawn)
            draw_tail<fill>(ctx, w, count);
        else
            skip_tail(ctx, w, count);
        if (fill != Affine::direct) {
            w.cursor += 4;
            walk_runs<fill>(ctx, w);
        }
        w.to_registers(ctx);
    });
}

template <Affine fill, bool drawn, uint32_t... counts>
struct AffineTails {
    static constexpr AffineKind kind = kind_of(fill);
    GuestRegistration entries[sizeof...(counts)] = {
        GuestRegistration(span_tail_entry(drawn ? kind.draw_tail : kind.skip_tail, counts),
                          affine_tail<fill, drawn, counts>, drawn ? "affine span draw tail" : "affine span skip tail")...};
};

#define RECOMP_TAILS_16 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
const AffineTails<Affine::opaque, true, RECOMP_TAILS_16> opaque_draw_tails;
const AffineTails<Affine::opaque, false, RECOMP_TAILS_16> opaque_skip_tails;
const AffineTails<Affine::uncovered, true, RECOMP_TAILS_16> uncovered_draw_tails;
const AffineTails<Affine::uncovered, false, RECOMP_TAILS_16> uncovered_skip_tails;
const AffineTails<Affine::direct, true, RECOMP_TAILS_16> direct_draw_tails;
const AffineTails<Affine::keyed, true, 0, 1, 2, 3, 4, 5, 6, 7> keyed_draw_tails;
const AffineTails<Affine::keyed, false, 0, 1, 2, 3, 4, 5, 6, 7> keyed_skip_tails;
#undef RECOMP_TAILS_16

}  // namespace

GUEST_FUNCTION(at::span_tex_affine, span_tex_affine) { affine_fill<Affine::opaque>(ctx, here); }

// A draw run of one pixel is left out, without a step.
GUEST_FUNCTION(at::span_tex_affine_uncovered, span_tex_affine_uncovered) {
    affine_fill<Affine::uncovered>(ctx, here);
}

// Whole spans without the span buffer; the texture is fetched at the first line, before anything else.
GUEST_FUNCTION(at::span_tex_affine_direct, span_tex_affine_direct) { affine_fill<Affine::direct>(ctx, here); }

GUEST_FUNCTION(at::span_tex_keyed_affine, span_tex_keyed_affine) { affine_fill<Affine::keyed>(ctx, here); }

}  // namespace pyrvane
