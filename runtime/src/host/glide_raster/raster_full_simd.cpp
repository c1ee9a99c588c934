#include "host/glide_raster/raster_full_simd.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "host/glide_raster/texel_simd.h"

#include "host/glide/pixel_rules.h"
#include "host/glide_raster/raster_simd.h"

namespace recomp {
#if defined(__x86_64__)
namespace {

#define WIDE RASTER_WIDE
using namespace texel_simd;

struct V4 {
    __m256 r, g, b, a;
};

WIDE __m256 splat(float v) { return _mm256_set1_ps(v); }
WIDE __m256 select(__m256 mask, __m256 yes, __m256 no) { return _mm256_blendv_ps(no, yes, mask); }

WIDE V4 unpack8(__m256i c) {
    const __m256i byte = _mm256_set1_epi32(255);
    return {_mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(c, 16), byte)),
            _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(c, 8), byte)),
            _mm256_cvtepi32_ps(_mm256_and_si256(c, byte)), _mm256_cvtepi32_ps(_mm256_srli_epi32(c, 24))};
}

// v < 0 gives 0, v > 255 gives 255, anything else (not-a-number too) stays.
WIDE __m256 limit255(__m256 v) {
    v = select(_mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_LT_OQ), _mm256_setzero_ps(), v);
    return select(_mm256_cmp_ps(v, splat(255.0f), _CMP_GT_OQ), splat(255.0f), v);
}

WIDE __m256 factor8(uint32_t factor, __m256 local, __m256 local_alpha, __m256 other_alpha, __m256 texel_alpha) {
    const __m256 k = splat(255.0f);
    switch (factor) {
        case 0: return _mm256_setzero_ps();
        case 1: return _mm256_div_ps(local, k);
        case 2: return _mm256_div_ps(other_alpha, k);
        case 3: return _mm256_div_ps(local_alpha, k);
        case 4: return _mm256_div_ps(texel_alpha, k);
        case 9: return _mm256_div_ps(_mm256_sub_ps(k, local), k);
        case 10: return _mm256_div_ps(_mm256_sub_ps(k, other_alpha), k);
        case 11: return _mm256_div_ps(_mm256_sub_ps(k, local_alpha), k);
        case 12: return _mm256_div_ps(_mm256_sub_ps(k, texel_alpha), k);
        default: return splat(1.0f);
    }
}

WIDE __m256 combine8(const CombineState& c, __m256 local, __m256 other, __m256 local_alpha, __m256 other_alpha,
                     __m256 texel_alpha) {
    __m256 f = factor8(c.factor, local, local_alpha, other_alpha, texel_alpha);
    __m256 v;
    __m256 minus_local = _mm256_xor_ps(local, splat(-0.0f));
    switch (c.function) {
        case 0: v = _mm256_setzero_ps(); break;
        case 1: v = local; break;
        case 2: v = local_alpha; break;
        case 3: v = _mm256_mul_ps(other, f); break;
        case 4: v = _mm256_add_ps(_mm256_mul_ps(other, f), local); break;
        case 5: v = _mm256_add_ps(_mm256_mul_ps(other, f), local_alpha); break;
        case 6: v = _mm256_mul_ps(_mm256_sub_ps(other, local), f); break;
        case 7: v = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(other, local), f), local); break;
        case 8: v = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(other, local), f), local_alpha); break;
        case 9: v = _mm256_mul_ps(minus_local, f); break;
        case 16: v = _mm256_add_ps(_mm256_mul_ps(minus_local, f), local); break;
        case 17: v = _mm256_add_ps(_mm256_mul_ps(minus_local, f), local_alpha); break;
        default: v = local; break;
    }
    v = limit255(v);
    return c.invert ? _mm256_sub_ps(splat(255.0f), v) : v;
}

WIDE __m256 compare8(uint32_t fn, __m256 value, __m256 reference) {
    switch (fn) {
        case 0: return _mm256_setzero_ps();
        case 1: return _mm256_cmp_ps(value, reference, _CMP_LT_OQ);
        case 2: return _mm256_cmp_ps(value, reference, _CMP_EQ_OQ);
        case 3: return _mm256_cmp_ps(value, reference, _CMP_LE_OQ);
        case 4: return _mm256_cmp_ps(value, reference, _CMP_GT_OQ);
        case 5: return _mm256_cmp_ps(value, reference, _CMP_NEQ_UQ);
        case 6: return _mm256_cmp_ps(value, reference, _CMP_GE_OQ);
        default: return _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    }
}

WIDE __m256 table_fog8(const std::array<float, 64>& table, __m256 w) {
    w = select(_mm256_cmp_ps(w, splat(1.0f), _CMP_GE_OQ), w, splat(1.0f));
    __m256i bits = _mm256_castps_si256(w);
    __m256i p = _mm256_sub_epi32(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(127));
    __m256 part = _mm256_castsi256_ps(
        _mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi32(0x007FFFFF)), _mm256_set1_epi32(0x3F800000)));
    __m256i step = _mm256_setzero_si256();
    step = _mm256_sub_epi32(step, _mm256_castps_si256(_mm256_cmp_ps(part, splat(8.0f / 7.0f), _CMP_GE_OQ)));
    step = _mm256_sub_epi32(step, _mm256_castps_si256(_mm256_cmp_ps(part, splat(8.0f / 6.0f), _CMP_GE_OQ)));
    step = _mm256_sub_epi32(step, _mm256_castps_si256(_mm256_cmp_ps(part, splat(8.0f / 5.0f), _CMP_GE_OQ)));
    __m256i i = _mm256_min_epi32(_mm256_add_epi32(_mm256_slli_epi32(p, 2), step), _mm256_set1_epi32(62));
    __m256i infinite = _mm256_cmpeq_epi32(bits, _mm256_set1_epi32(0x7F800000));
    i = _mm256_blendv_epi8(i, _mm256_set1_epi32(62), infinite);
    __m256i i1 = _mm256_add_epi32(i, _mm256_set1_epi32(1));
    __m256 near = _mm256_i32gather_ps(kFogTableW.data(), i, 4), far = _mm256_i32gather_ps(kFogTableW.data(), i1, 4);
    __m256 t = _mm256_div_ps(_mm256_sub_ps(w, near), _mm256_sub_ps(far, near));
    t = select(_mm256_cmp_ps(t, _mm256_setzero_ps(), _CMP_LT_OQ), _mm256_setzero_ps(), t);
    t = select(_mm256_cmp_ps(t, splat(1.0f), _CMP_GT_OQ), splat(1.0f), t);
    __m256 a = _mm256_i32gather_ps(table.data(), i, 4), b = _mm256_i32gather_ps(table.data(), i1, 4);
    return _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), t));
}

WIDE __m256 blend_source8(uint32_t fn, __m256 dst, __m256 sa) {
    switch (fn) {
        case 0: case 7: return _mm256_setzero_ps();
        case 1: return sa;
        case 2: return _mm256_div_ps(dst, splat(255.0f));
        case 5: return _mm256_sub_ps(splat(1.0f), sa);
        case 6: return _mm256_sub_ps(splat(1.0f), _mm256_div_ps(dst, splat(255.0f)));
        default: return splat(1.0f);
    }
}
WIDE __m256 blend_dest8(uint32_t fn, __m256 src, __m256 sa) {
    switch (fn) {
        case 0: case 7: return _mm256_setzero_ps();
        case 1: return sa;
        case 2: case 15: return _mm256_div_ps(src, splat(255.0f));
        case 5: return _mm256_sub_ps(splat(1.0f), sa);
        case 6: return _mm256_sub_ps(splat(1.0f), _mm256_div_ps(src, splat(255.0f)));
        default: return splat(1.0f);
    }
}

// channel_byte on eight lanes: not above 0 gives 0, 255 and above give 255, else truncation.
WIDE __m256i byte8(__m256 v) {
    __m256i t = _mm256_cvttps_epi32(v);
    __m256i zero = _mm256_setzero_si256();
    t = _mm256_blendv_epi8(zero, t, _mm256_castps_si256(_mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_GT_OQ)));
    return _mm256_blendv_epi8(t, _mm256_set1_epi32(255),
                              _mm256_castps_si256(_mm256_cmp_ps(v, splat(255.0f), _CMP_GE_OQ)));
}

// The texels at (u, v); false when a coordinate saturates (the one-pixel loop handles those).
template <bool Bilinear, bool ClampS, bool ClampT>
WIDE bool sample8(const Sampler& s, __m256 u, __m256 v, __m256i& texel) {
    const __m256i invalid = _mm256_set1_epi32(int32_t(0x80000000u));
    const __m256i wmax = _mm256_set1_epi32(s.width - 1), hmax = _mm256_set1_epi32(s.height - 1);
    const __m256i width = _mm256_set1_epi32(s.width);
    const __m256 k256 = splat(256.0f);
    if constexpr (Bilinear) {
        __m256i U = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(u, splat(0.5f)), k256));
        __m256i V = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(v, splat(0.5f)), k256));
        if (!_mm256_testz_si256(_mm256_or_si256(_mm256_cmpeq_epi32(U, invalid), _mm256_cmpeq_epi32(V, invalid)),
                                _mm256_set1_epi32(-1)))
            return false;
        __m256i x0 = _mm256_srai_epi32(U, 8), y0 = _mm256_srai_epi32(V, 8), one = _mm256_set1_epi32(1);
        __m256i x1 = wrap_or_clamp8(_mm256_add_epi32(x0, one), wmax, ClampS);
        __m256i y1 = wrap_or_clamp8(_mm256_add_epi32(y0, one), hmax, ClampT);
        x0 = wrap_or_clamp8(x0, wmax, ClampS);
        y0 = wrap_or_clamp8(y0, hmax, ClampT);
        __m256i row0 = _mm256_mullo_epi32(y0, width), row1 = _mm256_mullo_epi32(y1, width);
        __m256i c00, c10, c01, c11;
        gather_four(s.texels, row0, row1, x0, x1, c00, c10, c01, c11);
        texel = blend_four(U, V, c00, c10, c01, c11);
    } else {
        __m256i U = _mm256_cvttps_epi32(_mm256_mul_ps(u, k256));
        __m256i V = _mm256_cvttps_epi32(_mm256_mul_ps(v, k256));
        if (!_mm256_testz_si256(_mm256_or_si256(_mm256_cmpeq_epi32(U, invalid), _mm256_cmpeq_epi32(V, invalid)),
                                _mm256_set1_epi32(-1)))
            return false;
        __m256i tx = wrap_or_clamp8(_mm256_srai_epi32(U, 8), wmax, ClampS);
        __m256i ty = wrap_or_clamp8(_mm256_srai_epi32(V, 8), hmax, ClampT);
        texel = gather(s.texels, _mm256_add_epi32(_mm256_mullo_epi32(ty, width), tx));
    }
    return true;
}

template <bool Bilinear, bool ClampS, bool ClampT>
[[gnu::target("avx2")]] int32_t full_row_wide(const FullRowArgs& args, float* attr, int32_t x, int32_t end,
                                              uint32_t* colour, float* depth) {
    const RenderState& rs = *args.rs;
    const V4 constant = unpack8(_mm256_set1_epi32(int32_t(rs.constant_colour)));
    const V4 fog_colour = unpack8(_mm256_set1_epi32(int32_t(rs.fog_colour)));
    const uint32_t fog = rs.fog_mode & 3;
    const bool replace = rs.blend_source == 4 && rs.blend_dest == 0;
    const CombineState& ac = rs.alpha_combine;
    const CombineState& cc = rs.colour_combine;
    const __m256 all = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    alignas(32) float lanes[7][8];
    // An attribute that does not change along the row (a step of 0 on a value that is not zero, whose sign the
    // step could change) keeps its value in all eight lanes; only the others are stepped pixel by pixel.
    int stepped[7], stepped_count = 0;
    for (int a = 0; a < 7; ++a) {
        if (args.step[a] == 0.0f && attr[a] != 0.0f) {
            for (int k = 0; k < 8; ++k) lanes[a][k] = attr[a];
        } else {
            stepped[stepped_count++] = a;
        }
    }
    const bool flat_w = args.step[4] == 0.0f && attr[4] != 0.0f;
    const __m256 row_w = _mm256_div_ps(splat(1.0f), splat(attr[4]));
    for (; x < end; x += 8) {
        // The last group may be partial: its spare lanes repeat the last pixel and are never stored.
        const int n = end - x < 8 ? end - x : 8;
        float next[7];
        for (int a = 0; a < 7; ++a) next[a] = attr[a];
        for (int k = 0; k < n; ++k)
            for (int i = 0; i < stepped_count; ++i) {
                int a = stepped[i];
                lanes[a][k] = next[a];
                next[a] += args.step[a];
            }
        for (int k = n; k < 8; ++k)
            for (int i = 0; i < stepped_count; ++i) lanes[stepped[i]][k] = lanes[stepped[i]][n - 1];
        const __m256i in_row = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        V4 it{_mm256_load_ps(lanes[0]), _mm256_load_ps(lanes[1]), _mm256_load_ps(lanes[2]), _mm256_load_ps(lanes[3])};
        __m256 w = flat_w ? row_w : _mm256_div_ps(splat(1.0f), _mm256_load_ps(lanes[4]));
        __m256 stored_depth = n == 8 ? _mm256_loadu_ps(depth + x) : _mm256_maskload_ps(depth + x, in_row);
        __m256 alive = rs.depth_mode != 0 ? compare8(rs.depth_function, w, stored_depth) : all;
        alive = _mm256_and_ps(alive, _mm256_castsi256_ps(in_row));

        __m256i texel = _mm256_set1_epi32(-1);
        if (args.textured) {
            const Sampler& s = *args.sampler;
            __m256 u = _mm256_mul_ps(_mm256_mul_ps(_mm256_load_ps(lanes[5]), w), splat(s.kx));
            __m256 v = _mm256_mul_ps(_mm256_mul_ps(_mm256_load_ps(lanes[6]), w), splat(s.ky));
            if (!sample8<Bilinear, ClampS, ClampT>(s, u, v, texel)) return x;
        }
        if (rs.chroma_key) {
            __m256i rgb = _mm256_and_si256(texel, _mm256_set1_epi32(0x00FFFFFF));
            __m256i keyed = _mm256_cmpeq_epi32(rgb, _mm256_set1_epi32(int32_t(rs.chroma_value & 0x00FFFFFF)));
            alive = _mm256_andnot_ps(_mm256_castsi256_ps(keyed), alive);
        }
        V4 tex = unpack8(texel);

        __m256 local_alpha = ac.local == 1 ? constant.a : it.a;
        __m256 other_alpha = ac.other == 1 ? tex.a : (ac.other == 2 ? constant.a : it.a);
        __m256 alpha = combine8(ac, local_alpha, other_alpha, local_alpha, other_alpha, tex.a);
        alive = _mm256_and_ps(alive, compare8(rs.alpha_test, alpha, splat(rs.alpha_reference)));

        const V4& local = cc.local == 1 ? constant : it;
        const V4& other = cc.other == 1 ? tex : (cc.other == 2 ? constant : it);
        __m256 c[3] = {combine8(cc, local.r, other.r, local.a, other.a, tex.a),
                       combine8(cc, local.g, other.g, local.a, other.a, tex.a),
                       combine8(cc, local.b, other.b, local.a, other.a, tex.a)};
        if (fog == 1 || fog == 2) {
            __m256 f = fog == 2 ? _mm256_div_ps(table_fog8(*args.fog, w), splat(255.0f))
                                : _mm256_div_ps(it.a, splat(255.0f));
            __m256 on = _mm256_cmp_ps(f, _mm256_setzero_ps(), _CMP_GT_OQ);
            const __m256 fc[3] = {fog_colour.r, fog_colour.g, fog_colour.b};
            for (int k = 0; k < 3; ++k)
                c[k] = select(on, _mm256_add_ps(c[k], _mm256_mul_ps(_mm256_sub_ps(fc[k], c[k]), f)), c[k]);
        }

        int alive_bits = _mm256_movemask_ps(alive);
        if (rs.colour_mask && alive_bits) {
            __m256i* out = reinterpret_cast<__m256i*>(colour + x);
            __m256i old = n == 8 ? _mm256_loadu_si256(out) : _mm256_maskload_epi32(reinterpret_cast<int*>(colour + x), in_row);
            __m256i bytes[3];
            if (replace) {
                for (int k = 0; k < 3; ++k) bytes[k] = byte8(c[k]);
            } else {
                V4 dst = unpack8(old);
                const __m256 d[3] = {dst.r, dst.g, dst.b};
                __m256 sa = _mm256_div_ps(alpha, splat(255.0f));
                for (int k = 0; k < 3; ++k) {
                    __m256 v = _mm256_add_ps(_mm256_mul_ps(c[k], blend_source8(rs.blend_source, d[k], sa)),
                                             _mm256_mul_ps(d[k], blend_dest8(rs.blend_dest, c[k], sa)));
                    bytes[k] = byte8(v);
                }
            }
            __m256i packed = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(bytes[0], 16), _mm256_slli_epi32(bytes[1], 8)),
                                             bytes[2]);
            if (n == 8)
                _mm256_storeu_si256(out, _mm256_blendv_epi8(old, packed, _mm256_castps_si256(alive)));
            else
                _mm256_maskstore_epi32(reinterpret_cast<int*>(colour + x), _mm256_castps_si256(alive), packed);
        }
        if (rs.depth_mask && alive_bits) {
            if (n == 8)
                _mm256_storeu_ps(depth + x, select(alive, w, stored_depth));
            else
                _mm256_maskstore_ps(depth + x, _mm256_castps_si256(alive), w);
        }
        for (int a = 0; a < 7; ++a) attr[a] = next[a];
    }
    return end;
}

}  // namespace

FullRowWideFn pick_full_row_wide(bool bilinear, bool clamp_s, bool clamp_t) {
    if (raster_widest == RasterWidth::sixteen && raster_width_available(RasterWidth::sixteen))
        return pick_full_row_16(bilinear, clamp_s, clamp_t);
    if (raster_widest == RasterWidth::one_pixel || !raster_width_available(RasterWidth::eight)) return nullptr;
    static constexpr FullRowWideFn kRows[8] = {
        full_row_wide<false, false, false>, full_row_wide<false, true, false>, full_row_wide<false, false, true>,
        full_row_wide<false, true, true>,   full_row_wide<true, false, false>, full_row_wide<true, true, false>,
        full_row_wide<true, false, true>,   full_row_wide<true, true, true>,
    };
    return kRows[(bilinear ? 4 : 0) | (clamp_s ? 1 : 0) | (clamp_t ? 2 : 0)];
}

#else

FullRowWideFn pick_full_row_wide(bool, bool, bool) { return nullptr; }

#endif

}  // namespace recomp
