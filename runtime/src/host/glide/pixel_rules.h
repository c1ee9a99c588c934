// The per-pixel rules both Glide drawers follow: combine units, comparisons, table fog, blending. Colour
// values are floats on the scale 0 to 255.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "host/glide/glide_types.h"

namespace recomp {

struct Rgba {
    float r, g, b, a;
};

inline Rgba unpack_argb(uint32_t c) {
    return {float((c >> 16) & 255), float((c >> 8) & 255), float(c & 255), float(c >> 24)};
}

// A float limited to 0..255 and truncated; not-a-number gives 0.
inline uint32_t channel_byte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return uint32_t(v);
}

[[gnu::always_inline]] inline float combine_factor(uint32_t factor, float local, float local_alpha, float other_alpha, float texel_alpha) {
    switch (factor) {
        case 0: return 0.0f;
        case 1: return local / 255.0f;
        case 2: return other_alpha / 255.0f;
        case 3: return local_alpha / 255.0f;
        case 4: return texel_alpha / 255.0f;
        case 9: return (255.0f - local) / 255.0f;
        case 10: return (255.0f - other_alpha) / 255.0f;
        case 11: return (255.0f - local_alpha) / 255.0f;
        case 12: return (255.0f - texel_alpha) / 255.0f;
        default: return 1.0f;
    }
}

// One channel of a combine unit: the result limited to 0..255, then inverted when asked.
[[gnu::always_inline]] inline float combine_channel(const CombineState& c, float local, float other, float local_alpha, float other_alpha,
                             float texel_alpha) {
    float f = combine_factor(c.factor, local, local_alpha, other_alpha, texel_alpha);
    float v;
    switch (c.function) {
        case 0: v = 0.0f; break;
        case 1: v = local; break;
        case 2: v = local_alpha; break;
        case 3: v = other * f; break;
        case 4: v = other * f + local; break;
        case 5: v = other * f + local_alpha; break;
        case 6: v = (other - local) * f; break;
        case 7: v = (other - local) * f + local; break;
        case 8: v = (other - local) * f + local_alpha; break;
        case 9: v = -local * f; break;
        case 16: v = -local * f + local; break;
        case 17: v = -local * f + local_alpha; break;
        default: v = local; break;
    }
    v = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
    return c.invert ? 255.0f - v : v;
}

// Glide's comparison functions, for the alpha and the depth test.
inline bool compare_passes(uint32_t function, float value, float reference) {
    switch (function) {
        case 0: return false;
        case 1: return value < reference;
        case 2: return value == reference;
        case 3: return value <= reference;
        case 4: return value > reference;
        case 5: return value != reference;
        case 6: return value >= reference;
        default: return true;
    }
}

// The w at fog-table entry k (0 to 64): four entries per power of two, at 8/8, 8/7, 8/6 and 8/5 of it.
extern const std::array<float, 65> kFogTableW;
inline float fog_table_w(uint32_t k) { return kFogTableW[k]; }

// The table fog value (0 to 255) at w, interpolated between the two entries around it.
inline float table_fog(const std::array<uint8_t, 64>& table, float w) {
    if (!(w >= 1.0f)) w = 1.0f;
    uint32_t i;
    uint32_t bits;
    std::memcpy(&bits, &w, 4);
    if (bits >= 0x7F800000u) {  // infinite
        i = 62;
    } else {
        // w = part x 2^p with part in [1, 2).
        int p = int(bits >> 23) - 127;
        uint32_t part_bits = (bits & 0x007FFFFFu) | 0x3F800000u;
        float part;
        std::memcpy(&part, &part_bits, 4);
        int step = (part >= 8.0f / 7.0f) + (part >= 8.0f / 6.0f) + (part >= 8.0f / 5.0f);
        int idx = 4 * p + step;
        i = idx > 62 ? 62 : uint32_t(idx);
    }
    float near = kFogTableW[i], far = kFogTableW[i + 1];
    float t = (w - near) / (far - near);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    float a = table[i], b = table[i + 1];
    return a + (b - a) * t;
}

// Blend factors for one channel; src and dst are the channel values 0..255, src_alpha 0..1.
inline float blend_source_factor(uint32_t fn, float dst, float src_alpha) {
    switch (fn) {
        case 0: case 7: return 0.0f;
        case 1: return src_alpha;
        case 2: return dst / 255.0f;
        case 5: return 1.0f - src_alpha;
        case 6: return 1.0f - dst / 255.0f;
        default: return 1.0f;
    }
}
inline float blend_dest_factor(uint32_t fn, float src, float src_alpha) {
    switch (fn) {
        case 0: case 7: return 0.0f;
        case 1: return src_alpha;
        case 2: case 15: return src / 255.0f;
        case 5: return 1.0f - src_alpha;
        case 6: return 1.0f - src / 255.0f;
        default: return 1.0f;
    }
}

// The inputs of one pixel after the depth test.
struct PixelInputs {
    float r, g, b, a;   // iterated colour and alpha
    float w;            // 1 / interpolated oow
    uint32_t texel;     // 0xAARRGGBB; 0xFFFFFFFF without a texture
};

// Chroma key, alpha unit, alpha test, colour unit, fog and the colour write onto *colour (0x00RRGGBB);
// false when the pixel is discarded (then neither colour nor depth may change).
inline bool shade_pixel(const RenderState& rs, const PixelInputs& in, uint32_t* colour) {
    Rgba tex = unpack_argb(in.texel);
    if (rs.chroma_key && (in.texel & 0xFFFFFF) == (rs.chroma_value & 0xFFFFFF)) return false;
    Rgba constant = unpack_argb(rs.constant_colour);

    // Alpha unit.
    const CombineState& ac = rs.alpha_combine;
    float local_alpha = ac.local == 1 ? constant.a : in.a;
    float other_alpha = ac.other == 1 ? tex.a : (ac.other == 2 ? constant.a : in.a);
    float alpha = combine_channel(ac, local_alpha, other_alpha, local_alpha, other_alpha, tex.a);
    if (!compare_passes(rs.alpha_test, alpha, rs.alpha_reference)) return false;

    // Colour unit.
    const CombineState& cc = rs.colour_combine;
    Rgba iterated{in.r, in.g, in.b, in.a};
    Rgba local = cc.local == 1 ? constant : iterated;
    Rgba other = cc.other == 1 ? tex : (cc.other == 2 ? constant : iterated);
    float c[3] = {combine_channel(cc, local.r, other.r, local.a, other.a, tex.a),
                  combine_channel(cc, local.g, other.g, local.a, other.a, tex.a),
                  combine_channel(cc, local.b, other.b, local.a, other.a, tex.a)};

    // Fog.
    uint32_t fog = rs.fog_mode & 3;
    float f = fog == 2 ? table_fog(rs.fog_table, in.w) / 255.0f : (fog == 1 ? in.a / 255.0f : 0.0f);
    if (f > 0.0f) {
        Rgba fc = unpack_argb(rs.fog_colour);
        c[0] += (fc.r - c[0]) * f;
        c[1] += (fc.g - c[1]) * f;
        c[2] += (fc.b - c[2]) * f;
    }

    if (!rs.colour_mask) return true;
    uint32_t out[3];
    if (rs.blend_source == 4 && rs.blend_dest == 0) {
        for (int k = 0; k < 3; ++k) out[k] = channel_byte(c[k]);
    } else {
        Rgba dst = unpack_argb(*colour);
        float d[3] = {dst.r, dst.g, dst.b};
        float sa = alpha / 255.0f;
        for (int k = 0; k < 3; ++k) {
            float v = c[k] * blend_source_factor(rs.blend_source, d[k], sa) +
                      d[k] * blend_dest_factor(rs.blend_dest, c[k], sa);
            out[k] = channel_byte(v);
        }
    }
    *colour = out[0] << 16 | out[1] << 8 | out[2];
    return true;
}

// Whether shade_pixel's colour write reads the pixel it writes over: blending. Otherwise the pixel's earlier
// colour does not matter to what the triangle leaves there.
inline bool reads_stored_colour(const RenderState& rs) {
    return rs.colour_mask && !(rs.blend_source == 4 && rs.blend_dest == 0);
}

// Whether shade_pixel's result can depend on the texel: the chroma key, a combine unit whose other input is the
// texture, or a factor made of the texel's alpha. Otherwise a drawer need not sample the texture at all.
inline bool reads_texel(const RenderState& rs) {
    const CombineState& ac = rs.alpha_combine;
    const CombineState& cc = rs.colour_combine;
    auto texel_alpha_factor = [](uint32_t factor) { return factor == 4 || factor == 12; };
    return rs.chroma_key || ac.other == 1 || cc.other == 1 || texel_alpha_factor(ac.factor) ||
           texel_alpha_factor(cc.factor);
}

// The depth test (true when depth_mode is 0).
inline bool depth_passes(const RenderState& rs, float w, float stored) {
    return rs.depth_mode == 0 || compare_passes(rs.depth_function, w, stored);
}

}  // namespace recomp
