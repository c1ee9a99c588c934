#include "host/glide/pixel_rules.h"

namespace recomp {

float table_fog(const std::array<uint8_t, 64>& table, float w) {
    if (!(w >= 1.0f)) w = 1.0f;
    uint32_t i;
    if (std::isinf(w)) {
        i = 62;
    } else {
        int e = 0;
        float part = std::frexp(w, &e) * 2.0f;  // 1 to below 2
        int p = e - 1;
        int step = (part >= 8.0f / 7.0f) + (part >= 8.0f / 6.0f) + (part >= 8.0f / 5.0f);
        long idx = 4L * p + step;
        i = idx < 0 ? 0 : (idx > 62 ? 62 : uint32_t(idx));
    }
    float near = fog_table_w(i), far = fog_table_w(i + 1);
    float t = (w - near) / (far - near);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    float a = table[i], b = table[i + 1];
    return a + (b - a) * t;
}

bool shade_pixel(const RenderState& rs, const PixelInputs& in, uint32_t* colour) {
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

}  // namespace recomp
