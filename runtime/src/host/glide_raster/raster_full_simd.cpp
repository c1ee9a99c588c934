// The full per-pixel path eight pixels at a time (AVX2), giving the same pixels as the one-pixel loop, and its
// form for additive textured rows.
// Attributes are stepped in registers one pixel after another; texels come from row windows where the mip level
// allows; every rule uses the one-pixel loop's single-precision operations in its order, and depth and colour
// are read and written once per eight pixels under a lane mask.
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

// The processor's maximum and minimum answer their second operand unless the first is greater (smaller):
// with the bound first, they replace only values beyond it, and not-a-number and -0 stay as they are.
WIDE __m256 at_least(__m256 bound, __m256 v) { return _mm256_max_ps(bound, v); }
WIDE __m256 at_most(__m256 bound, __m256 v) { return _mm256_min_ps(bound, v); }

// v < 0 gives 0, v > 255 gives 255, anything else (not-a-number and -0 too) stays.
WIDE __m256 limit255(__m256 v) { return at_most(splat(255.0f), at_least(_mm256_setzero_ps(), v)); }

// Colour values of three channels, or an alpha with a colour, as the units work on them.
struct V3 {
    __m256 r, g, b;
};

WIDE V3 splat3(__m256 v) { return {v, v, v}; }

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

// Arithmetic on one channel or on three alike.
WIDE __m256 add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
WIDE __m256 sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
WIDE __m256 mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
WIDE __m256 neg(__m256 a) { return _mm256_xor_ps(a, splat(-0.0f)); }
WIDE V3 add(const V3& a, const V3& b) { return {add(a.r, b.r), add(a.g, b.g), add(a.b, b.b)}; }
WIDE V3 sub(const V3& a, const V3& b) { return {sub(a.r, b.r), sub(a.g, b.g), sub(a.b, b.b)}; }
WIDE V3 mul(const V3& a, const V3& b) { return {mul(a.r, b.r), mul(a.g, b.g), mul(a.b, b.b)}; }
WIDE V3 neg(const V3& a) { return {neg(a.r), neg(a.g), neg(a.b)}; }
WIDE void set_all(__m256& to, __m256 v) { to = v; }
WIDE void set_all(V3& to, __m256 v) { to = splat3(v); }

// One combine function on the channels of 'local' and 'other' (one vector, or three with a shared local
// alpha) by the factor f: the function is looked at once for all of them.
template <typename Channels>
WIDE Channels combine_function(uint32_t function, const Channels& local, const Channels& other, const Channels& f,
                               __m256 local_alpha) {
    Channels alpha, zero;
    set_all(alpha, local_alpha);
    set_all(zero, _mm256_setzero_ps());
    switch (function) {
        case 0: return zero;
        case 1: return local;
        case 2: return alpha;
        case 3: return mul(other, f);
        case 4: return add(mul(other, f), local);
        case 5: return add(mul(other, f), alpha);
        case 6: return mul(sub(other, local), f);
        case 7: return add(mul(sub(other, local), f), local);
        case 8: return add(mul(sub(other, local), f), alpha);
        case 9: return mul(neg(local), f);
        case 16: return add(mul(neg(local), f), local);
        case 17: return add(mul(neg(local), f), alpha);
        default: return local;
    }
}

// The alpha unit on one channel.
WIDE __m256 combine_alpha(const CombineState& c, __m256 local, __m256 other, __m256 texel_alpha) {
    const __m256 f = factor8(c.factor, local, local, other, texel_alpha);
    __m256 v = limit255(combine_function<__m256>(c.function, local, other, f, local));
    return c.invert ? _mm256_sub_ps(splat(255.0f), v) : v;
}

// The colour unit on three channels, 'local' and 'other' with their alphas.
WIDE V3 combine_colour(const CombineState& c, const V4& local, const V4& other, __m256 texel_alpha) {
    const __m256 k = splat(255.0f);
    const V3 l{local.r, local.g, local.b}, o{other.r, other.g, other.b};
    V3 f;
    // Only two factors differ between the channels.
    if (c.factor == 1)
        f = {_mm256_div_ps(l.r, k), _mm256_div_ps(l.g, k), _mm256_div_ps(l.b, k)};
    else if (c.factor == 9)
        f = {_mm256_div_ps(_mm256_sub_ps(k, l.r), k), _mm256_div_ps(_mm256_sub_ps(k, l.g), k),
             _mm256_div_ps(_mm256_sub_ps(k, l.b), k)};
    else
        f = splat3(factor8(c.factor, l.r, local.a, other.a, texel_alpha));
    V3 v = combine_function<V3>(c.function, l, o, f, local.a);
    v = {limit255(v.r), limit255(v.g), limit255(v.b)};
    if (c.invert) v = {_mm256_sub_ps(k, v.r), _mm256_sub_ps(k, v.g), _mm256_sub_ps(k, v.b)};
    return v;
}

// table_fog on eight lanes: the entry pair around w, interpolated. Along a row w runs one way, so the entries
// of a group mostly lie within eight of the smaller end's: then the pairs come from two loads of each table
// picked apart in registers, and from gathers otherwise.
WIDE __m256 table_fog8(const float* table, __m256 w) {
    w = _mm256_max_ps(w, splat(1.0f));  // below 1 and not-a-number give 1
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
    // Entries 'first' to first + 8 (first at most 55, so that the tables of 64 are not passed).
    const int32_t left = _mm256_cvtsi256_si32(i), right = lane7(i);
    int32_t first = left < right ? left : right;
    first = first < 55 ? first : 55;
    const __m256i offset = _mm256_sub_epi32(i, _mm256_set1_epi32(first));
    __m256 near, far, a, b;
    if (_mm256_testz_si256(offset, _mm256_set1_epi32(~7))) {
        const float* entry_w = kFogTableW.data() + first;
        near = _mm256_permutevar8x32_ps(_mm256_loadu_ps(entry_w), offset);
        far = _mm256_permutevar8x32_ps(_mm256_loadu_ps(entry_w + 1), offset);
        a = _mm256_permutevar8x32_ps(_mm256_loadu_ps(table + first), offset);
        b = _mm256_permutevar8x32_ps(_mm256_loadu_ps(table + first + 1), offset);
    } else {
        const __m256i i1 = _mm256_add_epi32(i, _mm256_set1_epi32(1));
        near = _mm256_i32gather_ps(kFogTableW.data(), i, 4);
        far = _mm256_i32gather_ps(kFogTableW.data(), i1, 4);
        a = _mm256_i32gather_ps(table, i, 4);
        b = _mm256_i32gather_ps(table, i1, 4);
    }
    __m256 t = _mm256_div_ps(_mm256_sub_ps(w, near), _mm256_sub_ps(far, near));
    t = at_most(splat(1.0f), at_least(_mm256_setzero_ps(), t));
    return _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), t));
}

// The blend factors of the three channels, src and dst the channel values 0..255, sa the source alpha 0..1.
WIDE V3 blend_factors(uint32_t fn, bool dest, const V3& src, const V3& dst, __m256 sa) {
    const __m256 k = splat(255.0f), one = splat(1.0f);
    // The source factor looks at the destination's colour and the destination factor at the source's.
    const V3& colour = dest ? src : dst;
    if (dest && fn == 15) fn = 2;
    switch (fn) {
        case 0: case 7: return splat3(_mm256_setzero_ps());
        case 1: return splat3(sa);
        case 2: return {_mm256_div_ps(colour.r, k), _mm256_div_ps(colour.g, k), _mm256_div_ps(colour.b, k)};
        case 5: return splat3(_mm256_sub_ps(one, sa));
        case 6:
            return {_mm256_sub_ps(one, _mm256_div_ps(colour.r, k)), _mm256_sub_ps(one, _mm256_div_ps(colour.g, k)),
                    _mm256_sub_ps(one, _mm256_div_ps(colour.b, k))};
        default: return splat3(one);
    }
}

// channel_byte on eight lanes: not above 0 (not-a-number too) gives 0, 255 and above give 255, else
// truncation. The maximum answers 0 for not-a-number, the second operand.
WIDE __m256i byte8(__m256 v) {
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), splat(255.0f)));
}

WIDE __m256i pack8(__m256i r, __m256i g, __m256i b) {
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(r, 16), _mm256_slli_epi32(g, 8)), b);
}

// c moved towards the fog colour fc by f.
WIDE __m256 fog_channel(__m256 c, __m256 fc, __m256 f) {
    return _mm256_add_ps(c, _mm256_mul_ps(_mm256_sub_ps(fc, c), f));
}

// Stores v at the lanes of 'keep' (all eight with one plain store).
WIDE void store_lanes(uint32_t* at, __m256i keep, __m256i v) {
    if (_mm256_movemask_ps(_mm256_castsi256_ps(keep)) == 0xFF)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v);
    else
        _mm256_maskstore_epi32(reinterpret_cast<int*>(at), keep, v);
}

// w and the texture coordinates stepped along a row, with the current group's values; w is worked out once when
// oow stays along the row.
struct RowWst {
    Stepped8 oow, sow, tow;
    bool flat_w;
    __m256 row_w, group_o, group_s, group_t;
};

WIDE RowWst row_wst(const float* attr, const float* step) {
    RowWst a{stepped8(attr[4], step[4]),
             stepped8(attr[5], step[5]),
             stepped8(attr[6], step[6]),
             constant_along_row(attr[4], step[4]),
             _mm256_div_ps(splat(1.0f), splat(attr[4])),
             {},
             {},
             {}};
    a.group_o = a.oow.v;
    a.group_s = a.sow.v;
    a.group_t = a.tow.v;
    return a;
}

// A group's w, its lanes within the row, and those of them that pass the depth test.
struct GroupStart {
    __m256 w;
    __m256i in_row;
    __m256 alive;
};

// The next group, of n pixels: w, s and t stepped on to it. The depth buffer is read only for the test: a layer
// drawn without it never touches depth.
WIDE GroupStart next_group(RowWst& a, int n, bool depth_test, uint32_t depth_function, const float* depth) {
    if (!a.flat_w) a.group_o = take8(a.oow, n);
    a.group_s = take8(a.sow, n);
    a.group_t = take8(a.tow, n);
    GroupStart g;
    g.w = a.flat_w ? a.row_w : _mm256_div_ps(splat(1.0f), a.group_o);
    g.in_row = n == 8 ? _mm256_set1_epi32(-1) : first_lanes(n);
    g.alive = _mm256_castsi256_ps(g.in_row);
    if (depth_test) {
        const __m256 stored = n == 8 ? _mm256_loadu_ps(depth) : _mm256_maskload_ps(depth, g.in_row);
        g.alive = _mm256_and_ps(g.alive, compare8(depth_function, g.w, stored));
    }
    return g;
}

template <bool Bilinear, bool ClampS, bool ClampT>
[[gnu::target("avx2")]] int32_t full_row_wide(const FullRowArgs& args, float* attr, int32_t x, int32_t end,
                                              uint32_t* colour, float* depth) {
    // The state is copied: the colour and depth stores could otherwise change it, as far as the compiler
    // knows, and it would read it again for every group.
    const RenderState& rs = *args.rs;
    const Level8 level = level8(*args.sampler);
    const bool textured = args.textured;
    const V4 constant = unpack8(_mm256_set1_epi32(int32_t(rs.constant_colour)));
    const V4 fog_colour = unpack8(_mm256_set1_epi32(int32_t(rs.fog_colour)));
    const uint32_t fog = rs.fog_mode & 3;
    const bool replace = rs.blend_source == 4 && rs.blend_dest == 0;
    const uint32_t blend_source = rs.blend_source, blend_dest = rs.blend_dest;
    const uint32_t depth_function = rs.depth_function, alpha_test = rs.alpha_test;
    const bool depth_test = rs.depth_mode != 0, depth_write = rs.depth_mask, colour_write = rs.colour_mask;
    const bool chroma_key = rs.chroma_key;
    const CombineState ac = rs.alpha_combine, cc = rs.colour_combine;
    const __m256 k255 = splat(255.0f);
    const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i chroma = _mm256_set1_epi32(int32_t(rs.chroma_value & 0x00FFFFFF));
    const __m256 alpha_reference = splat(rs.alpha_reference);

    // The attributes in registers, eight pixels to a vector. The four colour values are stepped together
    // unless all four stay constant along the row, and w is worked out once when oow stays.
    Stepped8 r = stepped8(attr[0], args.step[0]), g = stepped8(attr[1], args.step[1]);
    Stepped8 b = stepped8(attr[2], args.step[2]), a = stepped8(attr[3], args.step[3]);
    RowWst wst = row_wst(attr, args.step);
    bool flat_colour = true;
    for (int k = 0; k < 4; ++k) flat_colour = flat_colour && constant_along_row(attr[k], args.step[k]);
    const bool flat_w = wst.flat_w;
    const __m256 row_w = wst.row_w;
    // Along a row of one w the fog amount is the same for every pixel.
    const __m256 row_fog = fog == 2 && flat_w ? _mm256_div_ps(table_fog8(args.fog->data(), row_w), k255)
                                              : _mm256_setzero_ps();

    // Along a row of one fog amount above 0, every pixel is fogged.
    const bool fog_everywhere = fog == 2 && flat_w && _mm256_movemask_ps(_mm256_cmp_ps(row_fog, _mm256_setzero_ps(),
                                                                                       _CMP_GT_OQ)) == 0xFF;

    V4 it{r.v, g.v, b.v, a.v};
    // The alpha unit gives the same alpha all along a row whose colour is constant when it does not look at
    // the texel: then the alpha test, the source alpha of the blend and the blend factors made of it are
    // worked out once. A row failing the alpha test draws nothing.
    const bool alpha_of_row = (flat_colour || (ac.local == 1 && ac.other == 2)) && ac.other != 1 &&
                              ac.factor != 4 && ac.factor != 12;
    __m256 row_alpha = _mm256_setzero_ps(), row_sa = _mm256_setzero_ps();
    if (alpha_of_row) {
        const __m256 local_alpha = ac.local == 1 ? constant.a : it.a;
        const __m256 other_alpha = ac.other == 2 ? constant.a : it.a;
        row_alpha = combine_alpha(ac, local_alpha, other_alpha, _mm256_setzero_ps());
        if (_mm256_movemask_ps(compare8(alpha_test, row_alpha, alpha_reference)) != 0xFF) return end;
        row_sa = _mm256_div_ps(row_alpha, k255);
    }
    auto of_alpha_only = [](uint32_t fn) { return fn != 2 && fn != 6 && fn != 15; };
    const bool source_of_row = alpha_of_row && of_alpha_only(blend_source);
    const bool dest_of_row = alpha_of_row && of_alpha_only(blend_dest);
    const V3 no_colour{};
    const V3 row_fs = source_of_row ? blend_factors(blend_source, false, no_colour, no_colour, row_sa) : no_colour;
    const V3 row_fd = dest_of_row ? blend_factors(blend_dest, true, no_colour, no_colour, row_sa) : no_colour;

    for (; x < end; x += 8) {
        // The last group may be partial: its spare lanes repeat the last pixel and are never stored.
        const int n = end - x < 8 ? end - x : 8;
        if (!flat_colour) it = {take8(r, n), take8(g, n), take8(b, n), take8(a, n)};
        const GroupStart group = next_group(wst, n, depth_test, depth_function, depth + x);
        const __m256 w = group.w;
        const __m256i in_row = group.in_row;
        __m256 alive = group.alive;
        if (_mm256_movemask_ps(alive) == 0) continue;

        __m256i texel = _mm256_set1_epi32(-1);
        if (textured && !sample8<Bilinear, ClampS, ClampT>(level, _mm256_mul_ps(wst.group_s, w),
                                                            _mm256_mul_ps(wst.group_t, w), texel))
            break;
        if (chroma_key)
            alive = _mm256_andnot_ps(
                _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(texel, rgb), chroma)), alive);
        const V4 tex = unpack8(texel);

        __m256 alpha = row_alpha;
        if (!alpha_of_row) {
            const __m256 local_alpha = ac.local == 1 ? constant.a : it.a;
            const __m256 other_alpha = ac.other == 1 ? tex.a : (ac.other == 2 ? constant.a : it.a);
            alpha = combine_alpha(ac, local_alpha, other_alpha, tex.a);
            if (alpha_test != 7) {
                alive = _mm256_and_ps(alive, compare8(alpha_test, alpha, alpha_reference));
                if (_mm256_movemask_ps(alive) == 0) continue;
            }
        }

        V4 local = it, other = it;
        if (cc.local == 1) local = constant;
        if (cc.other == 1) other = tex;
        if (cc.other == 2) other = constant;
        V3 c = combine_colour(cc, local, other, tex.a);
        if (fog == 1 || fog == 2) {
            const __m256 f = fog == 1 ? _mm256_div_ps(it.a, k255)
                                      : (flat_w ? row_fog : _mm256_div_ps(table_fog8(args.fog->data(), w), k255));
            if (fog_everywhere) {
                c = {fog_channel(c.r, fog_colour.r, f), fog_channel(c.g, fog_colour.g, f),
                     fog_channel(c.b, fog_colour.b, f)};
            } else {
                const __m256 on = _mm256_cmp_ps(f, _mm256_setzero_ps(), _CMP_GT_OQ);
                c = {select(on, fog_channel(c.r, fog_colour.r, f), c.r), select(on, fog_channel(c.g, fog_colour.g, f), c.g),
                     select(on, fog_channel(c.b, fog_colour.b, f), c.b)};
            }
        }

        const __m256i keep = _mm256_castps_si256(alive);
        if (colour_write) {
            __m256i packed;
            if (replace) {
                packed = pack8(byte8(c.r), byte8(c.g), byte8(c.b));
            } else {
                const __m256i old = n == 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colour + x))
                                           : _mm256_maskload_epi32(reinterpret_cast<const int*>(colour + x), in_row);
                const V4 dst4 = unpack8(old);
                const V3 dst{dst4.r, dst4.g, dst4.b};
                const __m256 sa = alpha_of_row ? row_sa : _mm256_div_ps(alpha, k255);
                const V3 fs = source_of_row ? row_fs : blend_factors(blend_source, false, c, dst, sa);
                const V3 fd = dest_of_row ? row_fd : blend_factors(blend_dest, true, c, dst, sa);
                const V3 v = add(mul(c, fs), mul(dst, fd));
                packed = pack8(byte8(v.r), byte8(v.g), byte8(v.b));
            }
            store_lanes(colour + x, keep, packed);
        }
        if (depth_write) store_lanes(reinterpret_cast<uint32_t*>(depth + x), keep, _mm256_castps_si256(w));
    }
    // The attributes at x: lane 0 of the group not drawn, or past the last one (never used then).
    if (x < end) {
        const __m256 lanes[7] = {it.r, it.g, it.b, it.a, wst.group_o, wst.group_s, wst.group_t};
        for (int k = 0; k < 7; ++k) attr[k] = _mm256_cvtss_f32(lanes[k]);
        return x;
    }
    return end;
}

// Additive rows (see additive_texel_rules): the texel added to the frame. The iterated colour and alpha and the
// combine units play no part, and the channel sums of integers below 511 are exact in single precision, so the
// blend is a saturating byte add. Only w, s and t are stepped: the colours handed back where the row stops are
// its first pixel's, which none of its pixels depend on.
template <bool Bilinear, bool ClampS, bool ClampT>
[[gnu::target("avx2")]] int32_t additive_row_wide(const FullRowArgs& args, float* attr, int32_t x, int32_t end,
                                                  uint32_t* colour, float* depth) {
    const RenderState& rs = *args.rs;
    const Level8 level = level8(*args.sampler);
    const uint32_t depth_function = rs.depth_function;
    const bool depth_test = rs.depth_mode != 0, depth_write = rs.depth_mask, chroma_key = rs.chroma_key;
    const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i chroma = _mm256_set1_epi32(int32_t(rs.chroma_value & 0x00FFFFFF));
    RowWst wst = row_wst(attr, args.step);
    for (; x < end; x += 8) {
        const int n = end - x < 8 ? end - x : 8;
        const GroupStart group = next_group(wst, n, depth_test, depth_function, depth + x);
        const __m256 w = group.w;
        const __m256i in_row = group.in_row;
        __m256 alive = group.alive;
        if (_mm256_movemask_ps(alive) == 0) continue;
        __m256i texel;
        if (!sample8<Bilinear, ClampS, ClampT>(level, _mm256_mul_ps(wst.group_s, w), _mm256_mul_ps(wst.group_t, w),
                                               texel))
            break;
        if (chroma_key)
            alive = _mm256_andnot_ps(
                _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(texel, rgb), chroma)), alive);
        const __m256i keep = _mm256_castps_si256(alive);
        const __m256i old = n == 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colour + x))
                                   : _mm256_maskload_epi32(reinterpret_cast<const int*>(colour + x), in_row);
        store_lanes(colour + x, keep, _mm256_and_si256(_mm256_adds_epu8(texel, old), rgb));
        if (depth_write) store_lanes(reinterpret_cast<uint32_t*>(depth + x), keep, _mm256_castps_si256(w));
    }
    if (x < end) {
        attr[4] = _mm256_cvtss_f32(wst.group_o);
        attr[5] = _mm256_cvtss_f32(wst.group_s);
        attr[6] = _mm256_cvtss_f32(wst.group_t);
        return x;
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

FullRowWideFn pick_additive_row_wide(bool bilinear, bool clamp_s, bool clamp_t) {
    if (raster_widest == RasterWidth::sixteen && raster_width_available(RasterWidth::sixteen))
        return pick_additive_row_16(bilinear, clamp_s, clamp_t);
    if (raster_widest == RasterWidth::one_pixel || !raster_width_available(RasterWidth::eight)) return nullptr;
    static constexpr FullRowWideFn kRows[8] = {
        additive_row_wide<false, false, false>, additive_row_wide<false, true, false>,
        additive_row_wide<false, false, true>,  additive_row_wide<false, true, true>,
        additive_row_wide<true, false, false>,  additive_row_wide<true, true, false>,
        additive_row_wide<true, false, true>,   additive_row_wide<true, true, true>,
    };
    return kRows[(bilinear ? 4 : 0) | (clamp_s ? 1 : 0) | (clamp_t ? 2 : 0)];
}

#else

FullRowWideFn pick_full_row_wide(bool, bool, bool) { return nullptr; }
FullRowWideFn pick_additive_row_wide(bool, bool, bool) { return nullptr; }

#endif

}  // namespace recomp
