// The full per-pixel path sixteen pixels at a time (AVX-512), giving the same pixels as the one-pixel loop.
// Each lane of an attribute is its value after one add after another (step_sixteen); texels come from row windows
// where the mip level allows; every rule uses the one-pixel loop's single-precision operations in its order,
// and depth and colour are read and written once per sixteen pixels under a lane mask.
#include "host/glide_raster/raster_full_simd.h"

#include "host/glide_raster/texel_simd16.h"

#include "host/glide/pixel_rules.h"

namespace recomp {

#if defined(__x86_64__)
// The intrinsics' false warnings are off for this file's code of sixteen lanes (see texel_simd16.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
namespace {

using namespace texel_simd16;

struct V16 {
    __m512 r, g, b, a;
};

WIDE16 __m512 splat16(float v) { return _mm512_set1_ps(v); }

// A product the compiler may not fuse with a following add: the one-pixel loop rounds after each.
WIDE16 __m512 mul(__m512 a, __m512 b) { return _mm512_mul_round_ps(a, b, _MM_FROUND_CUR_DIRECTION); }

WIDE16 V16 unpack16(__m512i c) {
    const __m512i byte = _mm512_set1_epi32(255);
    return {_mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(c, 16), byte)),
            _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(c, 8), byte)),
            _mm512_cvtepi32_ps(_mm512_and_si512(c, byte)), _mm512_cvtepi32_ps(_mm512_srli_epi32(c, 24))};
}

// v < 0 gives 0, v > 255 gives 255, anything else (not-a-number and -0 too) stays.
WIDE16 __m512 limit255(__m512 v) {
    v = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(v, _mm512_setzero_ps(), _CMP_LT_OQ), v, _mm512_setzero_ps());
    return _mm512_mask_blend_ps(_mm512_cmp_ps_mask(v, splat16(255.0f), _CMP_GT_OQ), v, splat16(255.0f));
}

WIDE16 __m512 factor16(uint32_t factor, __m512 local, __m512 local_alpha, __m512 other_alpha, __m512 texel_alpha) {
    const __m512 k = splat16(255.0f);
    switch (factor) {
        case 0: return _mm512_setzero_ps();
        case 1: return _mm512_div_ps(local, k);
        case 2: return _mm512_div_ps(other_alpha, k);
        case 3: return _mm512_div_ps(local_alpha, k);
        case 4: return _mm512_div_ps(texel_alpha, k);
        case 9: return _mm512_div_ps(_mm512_sub_ps(k, local), k);
        case 10: return _mm512_div_ps(_mm512_sub_ps(k, other_alpha), k);
        case 11: return _mm512_div_ps(_mm512_sub_ps(k, local_alpha), k);
        case 12: return _mm512_div_ps(_mm512_sub_ps(k, texel_alpha), k);
        default: return splat16(1.0f);
    }
}

WIDE16 __m512 combine16(const CombineState& c, __m512 local, __m512 other, __m512 local_alpha, __m512 other_alpha,
                        __m512 texel_alpha) {
    __m512 f = factor16(c.factor, local, local_alpha, other_alpha, texel_alpha);
    __m512 v;
    const __m512 minus_local = _mm512_castsi512_ps(
        _mm512_xor_si512(_mm512_castps_si512(local), _mm512_set1_epi32(int32_t(0x80000000u))));
    switch (c.function) {
        case 0: v = _mm512_setzero_ps(); break;
        case 1: v = local; break;
        case 2: v = local_alpha; break;
        case 3: v = mul(other, f); break;
        case 4: v = _mm512_add_ps(mul(other, f), local); break;
        case 5: v = _mm512_add_ps(mul(other, f), local_alpha); break;
        case 6: v = mul(_mm512_sub_ps(other, local), f); break;
        case 7: v = _mm512_add_ps(mul(_mm512_sub_ps(other, local), f), local); break;
        case 8: v = _mm512_add_ps(mul(_mm512_sub_ps(other, local), f), local_alpha); break;
        case 9: v = mul(minus_local, f); break;
        case 16: v = _mm512_add_ps(mul(minus_local, f), local); break;
        case 17: v = _mm512_add_ps(mul(minus_local, f), local_alpha); break;
        default: v = local; break;
    }
    v = limit255(v);
    return c.invert ? _mm512_sub_ps(splat16(255.0f), v) : v;
}

// The 64 entries of a table in four vectors, looked up by lane indices 0 to 63 in registers.
struct Table64 {
    __m512 part[4];
};

WIDE16 Table64 load_table64(const float* t) {
    return {{_mm512_loadu_ps(t), _mm512_loadu_ps(t + 16), _mm512_loadu_ps(t + 32), _mm512_loadu_ps(t + 48)}};
}

WIDE16 __m512 lookup64(const Table64& t, __m512i i) {
    __m512 low = _mm512_permutex2var_ps(t.part[0], i, t.part[1]);
    __m512 high = _mm512_permutex2var_ps(t.part[2], i, t.part[3]);
    return _mm512_mask_blend_ps(_mm512_test_epi32_mask(i, _mm512_set1_epi32(32)), low, high);
}

// table_fog on sixteen lanes: the entry pair around w from the w of each entry, interpolated.
WIDE16 __m512 table_fog16(const Table64& entry_w, const Table64& table, __m512 w) {
    w = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(w, splat16(1.0f), _CMP_GE_OQ), splat16(1.0f), w);
    __m512i bits = _mm512_castps_si512(w);
    __m512i p = _mm512_sub_epi32(_mm512_srli_epi32(bits, 23), _mm512_set1_epi32(127));
    __m512 part = _mm512_castsi512_ps(
        _mm512_or_si512(_mm512_and_si512(bits, _mm512_set1_epi32(0x007FFFFF)), _mm512_set1_epi32(0x3F800000)));
    __m512i step = _mm512_setzero_si512();
    const __m512i one = _mm512_set1_epi32(1);
    step = _mm512_mask_add_epi32(step, _mm512_cmp_ps_mask(part, splat16(8.0f / 7.0f), _CMP_GE_OQ), step, one);
    step = _mm512_mask_add_epi32(step, _mm512_cmp_ps_mask(part, splat16(8.0f / 6.0f), _CMP_GE_OQ), step, one);
    step = _mm512_mask_add_epi32(step, _mm512_cmp_ps_mask(part, splat16(8.0f / 5.0f), _CMP_GE_OQ), step, one);
    __m512i i = _mm512_min_epi32(_mm512_add_epi32(_mm512_slli_epi32(p, 2), step), _mm512_set1_epi32(62));
    i = _mm512_mask_mov_epi32(i, _mm512_cmpeq_epi32_mask(bits, _mm512_set1_epi32(0x7F800000)),
                              _mm512_set1_epi32(62));
    __m512i i1 = _mm512_add_epi32(i, one);
    __m512 near = lookup64(entry_w, i), far = lookup64(entry_w, i1);
    __m512 t = _mm512_div_ps(_mm512_sub_ps(w, near), _mm512_sub_ps(far, near));
    t = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(t, _mm512_setzero_ps(), _CMP_LT_OQ), t, _mm512_setzero_ps());
    t = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(t, splat16(1.0f), _CMP_GT_OQ), t, splat16(1.0f));
    __m512 a = lookup64(table, i), b = lookup64(table, i1);
    return _mm512_add_ps(a, mul(_mm512_sub_ps(b, a), t));
}

WIDE16 __m512 blend_source16(uint32_t fn, __m512 dst, __m512 sa) {
    switch (fn) {
        case 0: case 7: return _mm512_setzero_ps();
        case 1: return sa;
        case 2: return _mm512_div_ps(dst, splat16(255.0f));
        case 5: return _mm512_sub_ps(splat16(1.0f), sa);
        case 6: return _mm512_sub_ps(splat16(1.0f), _mm512_div_ps(dst, splat16(255.0f)));
        default: return splat16(1.0f);
    }
}
WIDE16 __m512 blend_dest16(uint32_t fn, __m512 src, __m512 sa) {
    switch (fn) {
        case 0: case 7: return _mm512_setzero_ps();
        case 1: return sa;
        case 2: case 15: return _mm512_div_ps(src, splat16(255.0f));
        case 5: return _mm512_sub_ps(splat16(1.0f), sa);
        case 6: return _mm512_sub_ps(splat16(1.0f), _mm512_div_ps(src, splat16(255.0f)));
        default: return splat16(1.0f);
    }
}

// channel_byte on sixteen lanes: not above 0 gives 0, 255 and above give 255, else truncation.
WIDE16 __m512i byte16(__m512 v) {
    __m512i t = _mm512_maskz_mov_epi32(_mm512_cmp_ps_mask(v, _mm512_setzero_ps(), _CMP_GT_OQ), _mm512_cvttps_epi32(v));
    return _mm512_mask_mov_epi32(t, _mm512_cmp_ps_mask(v, splat16(255.0f), _CMP_GE_OQ), _mm512_set1_epi32(255));
}

// An attribute along a row. One that does not change (a step of 0 on a value that is not zero, whose sign the
// step could change) keeps its value and is never stepped.
struct Attribute {
    bool stepped;
    Steps16 steps;  // its start is the value at the next group (the value itself, for one not stepped)
};

WIDE16 void make_attribute(Attribute& a, const FullRowArgs& args, const float* attr, int k) {
    a.stepped = !(args.step[k] == 0.0f && attr[k] != 0.0f);
    make_steps16(a.steps, attr[k], args.step[k]);
}

// The attribute at the next sixteen pixels; the spare lanes of a partial group (n < 16) repeat the last pixel
// and are never stored.
WIDE16 __m512 attribute_lanes(Attribute& a, int n) {
    if (!a.stepped) return a.steps.start;
    __m512 v = step_sixteen(a.steps);
    if (n < 16) {
        const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        v = _mm512_permutexvar_ps(_mm512_min_epi32(iota, _mm512_set1_epi32(n - 1)), v);
    }
    return v;
}

// c moved towards the fog colour fc by f where 'on'.
WIDE16 __m512 fog_channel(__m512 c, __m512 fc, __m512 f, __mmask16 on) {
    return _mm512_mask_add_ps(c, on, c, mul(_mm512_sub_ps(fc, c), f));
}

WIDE16 __m512i blend_channel(const RenderState& rs, __m512 c, __m512 d, __m512 sa) {
    return byte16(_mm512_add_ps(mul(c, blend_source16(rs.blend_source, d, sa)),
                                mul(d, blend_dest16(rs.blend_dest, c, sa))));
}

WIDE16 __m512i pack16(__m512i r, __m512i g, __m512i b) {
    return _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi32(r, 16), _mm512_slli_epi32(g, 8)), b);
}

// An additive row (see full_row_16) along which t and w stay the same, as on a layer that faces the screen: the
// texel rows, their weight and the depth are those of the row's first pixel, and only s is stepped. The texels
// of both rows come from windows of 32 texels, loaded again only when a group's columns leave them.
template <bool Bilinear, bool ClampS, bool ClampT>
WIDE16 int32_t additive_row_one_t(const FullRowArgs& args, float* attr, int32_t x, int32_t end, uint32_t* colour,
                                  float* depth) {
    const RenderState& rs = *args.rs;
    const Sampler& s = *args.sampler;
    const int64_t texel_count = int64_t(s.width) * int64_t(s.height);
    const __m512 half = splat16(0.5f), k256 = splat16(256.0f), kx = splat16(s.kx);
    const __m512i wmax = _mm512_set1_epi32(s.width - 1), hmax = _mm512_set1_epi32(s.height - 1);
    const __m512i invalid = _mm512_set1_epi32(int32_t(0x80000000u)), rgb = _mm512_set1_epi32(0x00FFFFFF);
    const __m512i chroma = _mm512_set1_epi32(int32_t(rs.chroma_value & 0x00FFFFFF));
    const __m512 w = _mm512_div_ps(splat16(1.0f), splat16(attr[4]));
    const __m512 v = mul(mul(splat16(attr[6]), w), splat16(s.ky));

    // The texel rows: as sample16 finds them for every lane, worked out once.
    __m512i fy;
    int32_t row0, row1;
    if constexpr (Bilinear) {
        const __m512i V = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_sub_ps(v, half), k256));
        if (_mm512_cmpeq_epi32_mask(V, invalid)) return x;
        const __m512i y0 = _mm512_srai_epi32(V, 8);
        row0 = _mm_cvtsi128_si32(_mm512_castsi512_si128(wrap_or_clamp16(y0, hmax, ClampT)));
        row1 = _mm_cvtsi128_si32(_mm512_castsi512_si128(
            wrap_or_clamp16(_mm512_add_epi32(y0, _mm512_set1_epi32(1)), hmax, ClampT)));
        fy = _mm512_and_si512(V, _mm512_set1_epi32(255));
        fy = _mm512_or_si512(fy, _mm512_slli_epi32(fy, 16));
    } else {
        const __m512i V = _mm512_cvttps_epi32(_mm512_mul_ps(v, k256));
        if (_mm512_cmpeq_epi32_mask(V, invalid)) return x;
        row0 = row1 = _mm_cvtsi128_si32(_mm512_castsi512_si128(wrap_or_clamp16(_mm512_srai_epi32(V, 8), hmax, ClampT)));
        fy = _mm512_setzero_si512();
    }
    const int64_t at0 = int64_t(row0) * s.width, at1 = int64_t(row1) * s.width;
    const __m512i index0 = _mm512_set1_epi32(int32_t(at0)), index1 = _mm512_set1_epi32(int32_t(at1));

    Attribute as;
    make_attribute(as, args, attr, 5);
    Window window0{}, window1{};
    int32_t window_first = 0;
    bool have_window = false;
    for (; x < end; x += 16) {
        const int n = end - x < 16 ? end - x : 16;
        const __mmask16 active = __mmask16((1u << n) - 1);
        const __m512 group_s = as.steps.start;
        const __m512 sow = attribute_lanes(as, n);
        __mmask16 alive = active;
        if (rs.depth_mode != 0) alive &= compare16(rs.depth_function, w, _mm512_maskz_loadu_ps(active, depth + x));
        if (!alive) continue;

        const __m512 u = mul(mul(sow, w), kx);
        __m512i texel;
        if constexpr (Bilinear) {
            const __m512i U = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_sub_ps(u, half), k256));
            if (_mm512_cmpeq_epi32_mask(U, invalid)) {
                as.steps.start = group_s;
                break;
            }
            __m512i x0 = _mm512_srai_epi32(U, 8);
            const __m512i x1 = wrap_or_clamp16(_mm512_add_epi32(x0, _mm512_set1_epi32(1)), wmax, ClampS);
            x0 = wrap_or_clamp16(x0, wmax, ClampS);
            int32_t first;
            __m512i offset, right;
            __m512i c00, c10, c01, c11;
            bool windowed = have_window && in_window(x0, x1, window_first, offset, right);
            if (!windowed && column_window(x0, x1, first, offset, right)) {
                window0 = load_window(s.texels + at0 + first, texel_count - at0 - first);
                window1 = load_window(s.texels + at1 + first, texel_count - at1 - first);
                window_first = first;
                have_window = windowed = true;
            }
            if (windowed) {
                c00 = pick(window0, offset);
                c10 = pick(window0, right);
                c01 = pick(window1, offset);
                c11 = pick(window1, right);
            } else {
                c00 = gather16(s.texels, _mm512_add_epi32(index0, x0));
                c10 = gather16(s.texels, _mm512_add_epi32(index0, x1));
                c01 = gather16(s.texels, _mm512_add_epi32(index1, x0));
                c11 = gather16(s.texels, _mm512_add_epi32(index1, x1));
            }
            __m512i fx = _mm512_and_si512(U, _mm512_set1_epi32(255));
            fx = _mm512_or_si512(fx, _mm512_slli_epi32(fx, 16));
            texel = lerp16(lerp16(c00, c10, fx), lerp16(c01, c11, fx), fy);
        } else {
            const __m512i U = _mm512_cvttps_epi32(_mm512_mul_ps(u, k256));
            if (_mm512_cmpeq_epi32_mask(U, invalid)) {
                as.steps.start = group_s;
                break;
            }
            const __m512i tx = wrap_or_clamp16(_mm512_srai_epi32(U, 8), wmax, ClampS);
            int32_t first;
            __m512i offset, same;
            bool windowed = have_window && in_window(tx, tx, window_first, offset, same);
            if (!windowed && column_window(tx, tx, first, offset, same)) {
                window0 = load_window(s.texels + at0 + first, texel_count - at0 - first);
                window_first = first;
                have_window = windowed = true;
            }
            if (windowed) {
                texel = pick(window0, offset);
            } else {
                texel = gather16(s.texels, _mm512_add_epi32(index0, tx));
            }
        }
        if (rs.chroma_key) alive &= _mm512_cmpneq_epi32_mask(_mm512_and_si512(texel, rgb), chroma);
        const __m512i dst = _mm512_maskz_loadu_epi32(alive, colour + x);
        _mm512_mask_storeu_epi32(colour + x, alive, _mm512_and_si512(_mm512_adds_epu8(texel, dst), rgb));
        if (rs.depth_mask) _mm512_mask_storeu_ps(depth + x, alive, w);
    }
    attr[5] = _mm512_cvtss_f32(as.steps.start);
    return x < end ? x : end;
}

// Additive: the texel added to the frame (see additive_texel_rules); the iterated colour and alpha and the
// combine units play no part, and the channel sums of integers below 511 are exact in single precision, so
// the blend is a saturating byte add.
template <bool Bilinear, bool ClampS, bool ClampT, bool Additive = false>
[[gnu::target("avx512f,avx512bw,avx512dq,avx512vl")]] int32_t full_row_16(const FullRowArgs& args, float* attr,
                                                                          int32_t x, int32_t end,
                                                                          uint32_t* colour, float* depth) {
    const RenderState& rs = *args.rs;
    const Sampler& s = *args.sampler;
    const int64_t texel_count = int64_t(s.width) * int64_t(s.height);
    const V16 constant = unpack16(_mm512_set1_epi32(int32_t(rs.constant_colour)));
    const V16 fog_colour = unpack16(_mm512_set1_epi32(int32_t(rs.fog_colour)));
    const uint32_t fog = rs.fog_mode & 3;
    const bool replace = rs.blend_source == 4 && rs.blend_dest == 0;
    const CombineState& ac = rs.alpha_combine;
    const CombineState& cc = rs.colour_combine;
    const __m512 kx = splat16(s.kx), ky = splat16(s.ky), k255 = splat16(255.0f);
    const __m512i rgb = _mm512_set1_epi32(0x00FFFFFF);
    const __m512i chroma = _mm512_set1_epi32(int32_t(rs.chroma_value & 0x00FFFFFF));
    const __m512 alpha_reference = splat16(rs.alpha_reference);

    Attribute ar, ag, ab, aa, aw, as, atw;
    make_attribute(ar, args, attr, 0);
    make_attribute(ag, args, attr, 1);
    make_attribute(ab, args, attr, 2);
    make_attribute(aa, args, attr, 3);
    make_attribute(aw, args, attr, 4);
    make_attribute(as, args, attr, 5);
    make_attribute(atw, args, attr, 6);
    // Without a texture to sample the row is never handed over, so s and t, which only find texels, need not
    // be stepped: the attributes past the row's end are never used.
    if (!args.textured) as.stepped = atw.stepped = false;
    if constexpr (Additive) ar.stepped = ag.stepped = ab.stepped = aa.stepped = false;
    const bool flat_w = !aw.stepped;
    if constexpr (Additive)
        if (flat_w && !atw.stepped) return additive_row_one_t<Bilinear, ClampS, ClampT>(args, attr, x, end, colour, depth);
    const __m512 row_w = _mm512_div_ps(splat16(1.0f), splat16(attr[4]));

    Table64 entry_w{}, fog_table{};
    __m512 row_fog = _mm512_setzero_ps();
    if (fog == 2) {
        entry_w = load_table64(kFogTableW.data());
        fog_table = load_table64(args.fog->data());
        // Along a row of one w the fog amount is the same for every pixel.
        if (flat_w) row_fog = _mm512_div_ps(table_fog16(entry_w, fog_table, row_w), k255);
    }

    for (; x < end; x += 16) {
        const int n = end - x < 16 ? end - x : 16;
        const __mmask16 active = __mmask16((1u << n) - 1);
        const __m512 group_r = ar.steps.start, group_g = ag.steps.start, group_b = ab.steps.start,
                     group_a = aa.steps.start, group_w = aw.steps.start, group_s = as.steps.start,
                     group_t = atw.steps.start;
        V16 it;
        it.r = attribute_lanes(ar, n);
        it.g = attribute_lanes(ag, n);
        it.b = attribute_lanes(ab, n);
        it.a = attribute_lanes(aa, n);
        const __m512 sow = attribute_lanes(as, n), tow = attribute_lanes(atw, n);
        const __m512 w = flat_w ? row_w : _mm512_div_ps(splat16(1.0f), attribute_lanes(aw, n));
        // The depth buffer is read only for the test: a layer drawn without it never touches depth.
        __mmask16 alive = active;
        if (rs.depth_mode != 0) alive &= compare16(rs.depth_function, w, _mm512_maskz_loadu_ps(active, depth + x));
        if (!alive) continue;

        __m512i texel = _mm512_set1_epi32(-1);
        if (args.textured) {
            __m512 u = mul(mul(sow, w), kx);
            __m512 v = mul(mul(tow, w), ky);
            if (!sample16<Bilinear, ClampS, ClampT>(s, texel_count, u, v, texel)) {
                ar.steps.start = group_r, ag.steps.start = group_g, ab.steps.start = group_b;
                aa.steps.start = group_a, aw.steps.start = group_w, as.steps.start = group_s;
                atw.steps.start = group_t;
                break;
            }
        }
        if (rs.chroma_key) alive &= _mm512_cmpneq_epi32_mask(_mm512_and_si512(texel, rgb), chroma);
        if constexpr (Additive) {
            const __m512i dst = _mm512_maskz_loadu_epi32(alive, colour + x);
            _mm512_mask_storeu_epi32(colour + x, alive, _mm512_and_si512(_mm512_adds_epu8(texel, dst), rgb));
            if (rs.depth_mask) _mm512_mask_storeu_ps(depth + x, alive, w);
            continue;
        }
        const V16 tex = unpack16(texel);

        const __m512 local_alpha = ac.local == 1 ? constant.a : it.a;
        const __m512 other_alpha = ac.other == 1 ? tex.a : (ac.other == 2 ? constant.a : it.a);
        const __m512 alpha = combine16(ac, local_alpha, other_alpha, local_alpha, other_alpha, tex.a);
        alive &= compare16(rs.alpha_test, alpha, alpha_reference);
        if (!alive) continue;

        const V16 local = cc.local == 1 ? constant : it;
        const V16 other = cc.other == 1 ? tex : (cc.other == 2 ? constant : it);
        __m512 cr = combine16(cc, local.r, other.r, local.a, other.a, tex.a);
        __m512 cg = combine16(cc, local.g, other.g, local.a, other.a, tex.a);
        __m512 cb = combine16(cc, local.b, other.b, local.a, other.a, tex.a);
        if (fog == 1 || fog == 2) {
            const __m512 f = fog == 1 ? _mm512_div_ps(it.a, k255)
                                      : (flat_w ? row_fog : _mm512_div_ps(table_fog16(entry_w, fog_table, w), k255));
            const __mmask16 on = _mm512_cmp_ps_mask(f, _mm512_setzero_ps(), _CMP_GT_OQ);
            cr = fog_channel(cr, fog_colour.r, f, on);
            cg = fog_channel(cg, fog_colour.g, f, on);
            cb = fog_channel(cb, fog_colour.b, f, on);
        }

        if (rs.colour_mask) {
            __m512i packed;
            if (replace) {
                packed = pack16(byte16(cr), byte16(cg), byte16(cb));
            } else {
                const V16 dst = unpack16(_mm512_maskz_loadu_epi32(alive, colour + x));
                const __m512 sa = _mm512_div_ps(alpha, k255);
                packed = pack16(blend_channel(rs, cr, dst.r, sa), blend_channel(rs, cg, dst.g, sa),
                                blend_channel(rs, cb, dst.b, sa));
            }
            _mm512_mask_storeu_epi32(colour + x, alive, packed);
        }
        if (rs.depth_mask) _mm512_mask_storeu_ps(depth + x, alive, w);
    }
    // The attributes at x: the start of the group not drawn, or past the last one (never used then).
    attr[0] = _mm512_cvtss_f32(ar.steps.start);
    attr[1] = _mm512_cvtss_f32(ag.steps.start);
    attr[2] = _mm512_cvtss_f32(ab.steps.start);
    attr[3] = _mm512_cvtss_f32(aa.steps.start);
    attr[4] = _mm512_cvtss_f32(aw.steps.start);
    attr[5] = _mm512_cvtss_f32(as.steps.start);
    attr[6] = _mm512_cvtss_f32(atw.steps.start);
    return x < end ? x : end;
}

}  // namespace
#pragma GCC diagnostic pop

FullRowWideFn pick_full_row_16(bool bilinear, bool clamp_s, bool clamp_t) {
    static constexpr FullRowWideFn kRows[8] = {
        full_row_16<false, false, false>, full_row_16<false, true, false>, full_row_16<false, false, true>,
        full_row_16<false, true, true>,   full_row_16<true, false, false>, full_row_16<true, true, false>,
        full_row_16<true, false, true>,   full_row_16<true, true, true>,
    };
    return kRows[(bilinear ? 4 : 0) | (clamp_s ? 1 : 0) | (clamp_t ? 2 : 0)];
}

FullRowWideFn pick_additive_row_16(bool bilinear, bool clamp_s, bool clamp_t) {
    static constexpr FullRowWideFn kRows[8] = {
        full_row_16<false, false, false, true>, full_row_16<false, true, false, true>,
        full_row_16<false, false, true, true>,  full_row_16<false, true, true, true>,
        full_row_16<true, false, false, true>,  full_row_16<true, true, false, true>,
        full_row_16<true, false, true, true>,   full_row_16<true, true, true, true>,
    };
    return kRows[(bilinear ? 4 : 0) | (clamp_s ? 1 : 0) | (clamp_t ? 2 : 0)];
}

#else

FullRowWideFn pick_full_row_16(bool, bool, bool) { return nullptr; }
FullRowWideFn pick_additive_row_16(bool, bool, bool) { return nullptr; }

#endif

}  // namespace recomp
