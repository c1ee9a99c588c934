#include "host/glide_raster/raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <type_traits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "host/glide/glide_queue.h"
#include "host/glide/pixel_rules.h"
#include "host/glide_raster/raster_flat.h"
#include "host/glide_raster/raster_setup.h"
#include "host/glide_raster/raster_full_simd.h"
#include "host/glide_raster/raster_simd.h"
#include "host/pool/work_list.h"

namespace recomp {

uint32_t choose_mip_level(const DecodedTexture& tex, const HostVertex* v, double area) {
    uint32_t levels = uint32_t(tex.levels.size());
    if (levels <= 1) return 0;
    float s[3], t[3];
    for (int i = 0; i < 3; ++i) {
        s[i] = v[i].sow / v[i].oow;
        t[i] = v[i].tow / v[i].oow;
    }
    float a_tex = (s[1] - s[0]) * (t[2] - t[0]) - (t[1] - t[0]) * (s[2] - s[0]);
    // Texture coordinates span 0 to 256 along the longer side of level 0: m / 256 texels per unit both ways. The
    // ratio counts texels of level 0 per pixel by that, as the texel scales of the sampling do. It does not take the
    // texture's s and t scales (width and height over the longer side) in place of m / 256: their product counts
    // units of the coordinates rather than texels, and would pick a level two steps smaller (blurrier) for a 64 x 64
    // texture than its texels on the screen ask; the OpenGL drawer's mipmapping picks the level the texels ask.
    const TextureLevel& top = tex.levels[0];
    double per_unit = double(std::max(top.width, top.height)) / 256.0;
    double ratio = std::fabs(double(a_tex)) * per_unit * per_unit / std::fabs(area);
    if (!(ratio > 1.0)) return 0;
    double level = std::floor(0.5 * std::log2(ratio));
    if (!(level < double(levels - 1))) return levels - 1;
    return uint32_t(level);
}

std::vector<BandJob> cut_bands(uint64_t height, uint64_t threads) {
    const uint64_t count = std::min(kBandsPerThread * std::max<uint64_t>(threads, 1), height);
    std::vector<BandJob> bands;
    bands.reserve(count);
    for (uint64_t k = 0; k < count; ++k) {
        const uint64_t first = k * height / count, next = (k + 1) * height / count;
        bands.push_back({uint32_t(first), uint32_t(next - first)});
    }
    return bands;
}

namespace {

struct RasterJob {
    const TriangleQueue* queue;
    uint32_t* colour;
    float* depth;
    uint64_t width, height, scale;
    WorkList<BandJob> bands;
    std::vector<std::array<float, 64>> fog_tables;  // per batch, as floats
    BufferFill fill;
};

// Screen-space linear attributes of a triangle: value at the first covered pixel of a row, step per pixel.
enum Attr { kR, kG, kB, kA, kOow, kSow, kTow, kAttrCount };

struct Triangle {
    const Batch* batch;
    const RenderState* rs;
    double X[3], Y[3];
    double area;
    double sign, abs_area;
    double e[3];                // edge-function steps per pixel to the right, signed so inside is >= 0
    double d[3];                // weight steps per pixel to the right
    double value[kAttrCount][3];
    float step[kAttrCount];
    int32_t bx0, bx1, by0, by1;
    Sampler sampler;
    bool textured, fast;
    bool sampled;  // textured, and the rules read the texel
    bool flat;     // every pixel of a row may get the same colour (see flat_row)
    void (*fast_row)(const Triangle&, int32_t, int32_t, float*, uint32_t*, float*);
    FastRowWideFn fast_wide;
    FullRowWideFn full_wide;
    const std::array<float, 64>* fog_table;
};

using FastRowFn = void (*)(const Triangle&, int32_t, int32_t, float*, uint32_t*, float*);
FastRowFn pick_fast_row(bool bilinear, bool clamp_s, bool clamp_t);

bool is_fast(const Batch& b, bool textured) {
    const RenderState& rs = b.state;
    const CombineState& cc = rs.colour_combine;
    return textured && rs.blend_source == 4 && rs.blend_dest == 0 && cc.function == 3 && cc.factor == 8 &&
           cc.other == 1 && !cc.invert && rs.alpha_test == 7 && !rs.chroma_key && (rs.fog_mode & 3) == 0 &&
           rs.colour_mask;
}

// Set-up of one triangle for the band [y0, y1); false when it draws nothing there.
bool set_up(const RasterJob& job, const QueuedTriangle& qt, int32_t y0, int32_t y1, Triangle& t) {
    const Batch& batch = job.queue->batches[qt.batch];
    const RenderState& rs = batch.state;
    const HostVertex* v = qt.v;
    float fs = float(job.scale);
    float min_y = std::min({v[0].y, v[1].y, v[2].y}) * fs, max_y = std::max({v[0].y, v[1].y, v[2].y}) * fs;
    if (min_y >= float(y1) || max_y < float(y0)) return false;
    double sc = double(job.scale);
    for (int i = 0; i < 3; ++i) {
        t.X[i] = double(v[i].x) * sc;
        t.Y[i] = double(v[i].y) * sc;
    }
    t.area = (t.X[1] - t.X[0]) * (t.Y[2] - t.Y[0]) - (t.Y[1] - t.Y[0]) * (t.X[2] - t.X[0]);
    if (!triangle_accepted(t.area, rs.cull_mode)) return false;

    double min_x = std::min({t.X[0], t.X[1], t.X[2]}), max_x = std::max({t.X[0], t.X[1], t.X[2]});
    double min_yd = std::min({t.Y[0], t.Y[1], t.Y[2]}), max_yd = std::max({t.Y[0], t.Y[1], t.Y[2]});
    t.bx0 = saturate_i32(std::max({std::floor(min_x), double(rs.clip_min_x) * sc, 0.0}));
    t.bx1 = saturate_i32(std::min({std::ceil(max_x), double(rs.clip_max_x) * sc, double(job.width)}));
    t.by0 = saturate_i32(std::max({std::floor(min_yd), double(rs.clip_min_y) * sc, double(y0)}));
    t.by1 = saturate_i32(std::min({std::ceil(max_yd), double(rs.clip_max_y) * sc, double(y1)}));
    if (t.bx0 >= t.bx1 || t.by0 >= t.by1) return false;

    t.batch = &batch;
    t.rs = &rs;
    t.sign = t.area > 0.0 ? 1.0 : -1.0;
    t.abs_area = std::fabs(t.area);
    t.e[0] = t.sign * (t.Y[1] - t.Y[2]);
    t.e[1] = t.sign * (t.Y[2] - t.Y[0]);
    t.e[2] = t.sign * (t.Y[0] - t.Y[1]);
    for (int k = 0; k < 3; ++k) t.d[k] = t.e[k] / t.abs_area;

    const DecodedTexture* tex = batch.texture.get();
    t.textured = tex && !tex->levels.empty();
    if (t.textured) {
        uint32_t level = choose_mip_level(*tex, v, t.area);
        const TextureLevel& top = tex->levels[0];
        const TextureLevel& lv = tex->levels[level];
        float m = float(std::max(top.width, top.height));
        t.sampler.texels = lv.texels.data();
        t.sampler.width = int32_t(lv.width);
        t.sampler.height = int32_t(lv.height);
        t.sampler.kx = m / 256.0f * float(lv.width) / float(top.width);
        t.sampler.ky = m / 256.0f * float(lv.height) / float(top.height);
        t.sampler.clamp_s = rs.clamp_s;
        t.sampler.clamp_t = rs.clamp_t;
    }
    t.sampled = t.textured && reads_texel(rs);
    t.fast = is_fast(batch, t.textured);
    if (t.fast) {
        t.fast_row = pick_fast_row(rs.bilinear, rs.clamp_s, rs.clamp_t);
        t.fast_wide = pick_fast_row_wide(rs.bilinear, rs.clamp_s, rs.clamp_t);
    } else {
        t.full_wide = nullptr;
        if (raster_dedicated_paths && additive_texel_rules(rs, t.sampled))
            t.full_wide = pick_additive_row_wide(rs.bilinear, rs.clamp_s, rs.clamp_t);
        if (!t.full_wide) t.full_wide = pick_full_row_wide(rs.bilinear, rs.clamp_s, rs.clamp_t);
        t.fog_table = &job.fog_tables[qt.batch];
    }
    for (int i = 0; i < 3; ++i) {
        const float src[kAttrCount] = {v[i].r, v[i].g, v[i].b, v[i].a, v[i].oow, v[i].sow, v[i].tow};
        for (int a = 0; a < kAttrCount; ++a) t.value[a][i] = double(src[a]);
    }
    for (int a = 0; a < kAttrCount; ++a)
        t.step[a] = float(t.d[0] * t.value[a][0] + t.d[1] * t.value[a][1] + t.d[2] * t.value[a][2]);
    t.flat = !t.fast && raster_dedicated_paths && (flat_rows_wide() || !t.full_wide) &&
             flat_rules(rs, t.sampled) && t.step[kR] == 0.0f && t.step[kG] == 0.0f && t.step[kB] == 0.0f &&
             t.step[kA] == 0.0f;
    return true;
}

// The covered columns of row j, as absolute columns [begin, end); the attributes at begin. A weight is its
// edge function over the area; the column bounds divide the edge functions themselves, which are exact for
// coordinates on a fine grid, so a centre lying on an edge counts as inside for both triangles sharing it.
bool row_span(const Triangle& t, int32_t j, int32_t& begin, int32_t& end, float* attr, int attr_count) {
    double px = double(t.bx0) + 0.5, py = double(j) + 0.5;
    double e[3] = {t.sign * ((t.X[1] - px) * (t.Y[2] - py) - (t.Y[1] - py) * (t.X[2] - px)),
                   t.sign * ((t.X[2] - px) * (t.Y[0] - py) - (t.Y[2] - py) * (t.X[0] - px)),
                   t.sign * ((t.X[0] - px) * (t.Y[1] - py) - (t.Y[0] - py) * (t.X[1] - px))};
    double box = double(t.bx1 - t.bx0);
    double first = 0.0, last = box;
    for (int k = 0; k < 3; ++k) {
        double d = t.e[k];
        if (d > 0.0) {
            first = std::max(first, std::ceil(-e[k] / d));
        } else if (d < 0.0) {
            last = std::min(last, std::floor(e[k] / -d) + 1.0);
        } else if (e[k] < 0.0) {
            return false;
        }
    }
    if (!(first < last)) return false;
    int32_t c = int32_t(first);
    begin = t.bx0 + c;
    end = t.bx0 + int32_t(last);
    double wc[3];
    for (int k = 0; k < 3; ++k) wc[k] = std::max((e[k] + t.e[k] * double(c)) / t.abs_area, 0.0);
    for (int a = kAttrCount - attr_count; a < kAttrCount; ++a)
        attr[a] = float(wc[0] * t.value[a][0] + wc[1] * t.value[a][1] + wc[2] * t.value[a][2]);
    return true;
}

// Plain opaque textured pixels: the texel's colour replaces the pixel.
template <bool Bilinear, bool ClampS, bool ClampT>
void fast_row(const Triangle& t, int32_t begin, int32_t end, float* attr, uint32_t* colour, float* depth) {
    const RenderState& rs = *t.rs;
    const Sampler& s = t.sampler;
    float oow = attr[kOow], sow = attr[kSow], tow = attr[kTow];
    const float d_oow = t.step[kOow], d_sow = t.step[kSow], d_tow = t.step[kTow];
    const bool test = rs.depth_mode != 0, write_depth = rs.depth_mask;
    const float kx = s.kx, ky = s.ky;
    if (t.fast_wide) {
        FastRowState st{oow, sow, tow, d_oow, d_sow, d_tow, rs.depth_function, test, write_depth};
        begin = t.fast_wide(s, st, begin, end, colour, depth);
        oow = st.oow;
        sow = st.sow;
        tow = st.tow;
    }
    if (d_oow == 0.0f && !test && !write_depth) {
        const float w = 1.0f / oow;
        for (int32_t x = begin; x < end; ++x) {
            float u = sow * w * kx, v = tow * w * ky;
            uint32_t texel = Bilinear ? sample_bilinear<ClampS, ClampT>(s, u, v)
                                      : sample_point<ClampS, ClampT>(s, u, v);
            colour[x] = texel & 0x00FFFFFFu;
            sow += d_sow;
            tow += d_tow;
        }
        return;
    }
    for (int32_t x = begin; x < end; ++x) {
        float w = 1.0f / oow;
        if (!test || compare_passes(rs.depth_function, w, depth[x])) {
            float u = sow * w * kx, v = tow * w * ky;
            uint32_t texel = Bilinear ? sample_bilinear<ClampS, ClampT>(s, u, v)
                                      : sample_point<ClampS, ClampT>(s, u, v);
            colour[x] = texel & 0x00FFFFFFu;
            if (write_depth) depth[x] = w;
        }
        oow += d_oow;
        sow += d_sow;
        tow += d_tow;
    }
}

FastRowFn pick_fast_row(bool bilinear, bool clamp_s, bool clamp_t) {
    static constexpr FastRowFn kRows[8] = {
        fast_row<false, false, false>, fast_row<false, true, false>, fast_row<false, false, true>,
        fast_row<false, true, true>,   fast_row<true, false, false>, fast_row<true, true, false>,
        fast_row<true, false, true>,   fast_row<true, true, true>,
    };
    return kRows[(bilinear ? 4 : 0) | (clamp_s ? 1 : 0) | (clamp_t ? 2 : 0)];
}

// Every rule, pixel by pixel.
void full_row(const Triangle& t, int32_t begin, int32_t end, float* attr, uint32_t* colour, float* depth) {
    const RenderState& rs = *t.rs;
    const Sampler& s = t.sampler;
    const bool bilinear = rs.bilinear;
    if (t.full_wide) {
        FullRowArgs args{&rs, &s, t.sampled, {}, t.fog_table};
        for (int a = 0; a < kAttrCount; ++a) args.step[a] = t.step[a];
        begin = t.full_wide(args, attr, begin, end, colour, depth);
    }
    for (int32_t x = begin; x < end; ++x) {
        float w = 1.0f / attr[kOow];
        if (depth_passes(rs, w, depth[x])) {
            uint32_t texel = 0xFFFFFFFFu;
            if (t.sampled) {
                float u = attr[kSow] * w * s.kx, v = attr[kTow] * w * s.ky;
                texel = sample(s, bilinear, u, v);
            }
            PixelInputs in{attr[kR], attr[kG], attr[kB], attr[kA], w, texel};
            if (shade_pixel(rs, in, &colour[x]) && rs.depth_mask) depth[x] = w;
        }
        for (int a = 0; a < kAttrCount; ++a) attr[a] += t.step[a];
    }
}

// The rows of a flat triangle. The colour of a row's first pixel and of the others (whose iterated values have
// had a step of 0 added, which turns -0 into +0) are worked out once for the row, and again only when its
// iterated colour and alpha differ from the row before's, since the same inputs give the same colours. When the
// two agree only the depth test is left per pixel, and such rows are drawn several at a time; otherwise the full
// path draws the row.
void draw_flat_triangle_rows(const RasterJob& job, const Triangle& t, int32_t j0, int32_t j1) {
    const RenderState& rs = *t.rs;
    const FlatRow rules{0, rs.colour_mask, rs.depth_mask, rs.depth_mode != 0, rs.depth_function};
    FlatSpan pending[kFlatRowsTogether];
    int count = 0;
    float known[4] = {};
    bool have_known = false, one_colour = false, drawn = false;
    uint32_t colour_known = 0;
    for (int32_t j = j0; j < j1; ++j) {
        float attr[kAttrCount];
        int32_t begin, end;
        if (!row_span(t, j, begin, end, attr, kAttrCount)) continue;
        uint32_t* colour = job.colour + size_t(j) * job.width;
        float* depth = job.depth + size_t(j) * job.width;
        if (!have_known || std::memcmp(known, &attr[kR], sizeof known) != 0) {
            std::memcpy(known, &attr[kR], sizeof known);
            have_known = true;
            uint32_t first = 0, rest = 0;
            PixelInputs in{attr[kR], attr[kG], attr[kB], attr[kA], 1.0f, 0xFFFFFFFFu};
            const bool first_drawn = shade_pixel(rs, in, &first);
            in.r += t.step[kR];
            in.g += t.step[kG];
            in.b += t.step[kB];
            in.a += t.step[kA];
            const bool rest_drawn = shade_pixel(rs, in, &rest);
            one_colour = first_drawn == rest_drawn && first == rest;
            drawn = first_drawn;
            colour_known = first;
        }
        if (!one_colour) {
            full_row(t, begin, end, attr, colour, depth);
            continue;
        }
        if (!drawn) continue;  // the alpha test discards every pixel
        pending[count++] = FlatSpan{colour_known, attr[kOow], begin, end, colour, depth};
        if (count == kFlatRowsTogether) {
            draw_flat_rows(rules, t.step[kOow], pending, count);
            count = 0;
        }
    }
    if (count > 0) draw_flat_rows(rules, t.step[kOow], pending, count);
}

void draw_rows(const RasterJob& job, const Triangle& t, int32_t j0, int32_t j1) {
    if (t.flat && !t.fast) {
        draw_flat_triangle_rows(job, t, j0, j1);
        return;
    }
    const int used = t.fast ? 3 : kAttrCount;
    for (int32_t j = j0; j < j1; ++j) {
        float attr[kAttrCount];
        int32_t begin, end;
        if (!row_span(t, j, begin, end, attr, used)) continue;
        uint32_t* colour = job.colour + size_t(j) * job.width;
        float* depth = job.depth + size_t(j) * job.width;
        if (t.fast) {
            t.fast_row(t, begin, end, attr, colour, depth);
        } else {
            full_row(t, begin, end, attr, colour, depth);
        }
    }
}

// Fills count elements (4 bytes each) with value. Fills of large buffers bypass the cache: such a buffer is
// far bigger than it, and plain stores would first read every line they overwrite. A fill that stays in the
// cache is the processor's string store, which writes whole lines without reading them first.
template <typename T>
void fill_elements(T* at, size_t count, T value, bool stream) {
    static_assert(sizeof(T) == 4);
#if defined(__x86_64__)
    if (!stream) {
        uint32_t word;
        std::memcpy(&word, &value, sizeof word);
        asm volatile("rep stosl" : "+D"(at), "+c"(count) : "a"(word) : "memory");
        return;
    }
    __m128i v;
    if constexpr (std::is_same_v<T, float>)
        v = _mm_castps_si128(_mm_set1_ps(value));
    else
        v = _mm_set1_epi32(int32_t(value));
    // Four vectors a step, from a vector's edge.
    while (count > 0 && (reinterpret_cast<uintptr_t>(at) & 15) != 0) {
        *at++ = value;
        --count;
    }
    for (; count >= 16; count -= 16, at += 16) {
        __m128i* line = reinterpret_cast<__m128i*>(at);
        for (int k = 0; k < 4; ++k) _mm_stream_si128(line + k, v);
    }
    std::fill_n(at, count, value);
    _mm_sfence();  // the streamed stores reach other threads before the band counts as done
#else
    (void)stream;
    std::fill_n(at, count, value);
#endif
}

// The rows of the fill's box that fall among the colour rows [y0, y1), pasted over them.
void paste_box_rows(uint32_t* colour, const BufferFill& fill, uint64_t width, uint64_t y0, uint64_t y1) {
    const CursorBox* box = fill.box;
    if (!box || box->width == 0 || box->x >= width) return;
    const uint64_t rows = box->pixels.size() / box->width, n = std::min(box->width, width - box->x);
    for (uint64_t y = std::max(y0, box->y); y < y1 && y - box->y < rows; ++y)
        std::memcpy(colour + y * width + box->x, box->pixels.data() + (y - box->y) * box->width, n * sizeof(uint32_t));
}

// The colour rows [y0, y1) copied from the fill's picture, with its box pasted over the copy.
void copy_rows(uint32_t* colour, const BufferFill& fill, uint64_t width, uint64_t y0, uint64_t y1) {
    std::memcpy(colour + y0 * width, fill.colour_from + y0 * width, (y1 - y0) * width * sizeof(uint32_t));
    paste_box_rows(colour, fill, width, y0, y1);
}

// A colour pixel whose copy from the fill's picture waits (no pixel of the buffer has a top byte): a flush
// that copies a picture marks its rows so, draws, and copies the picture only into the pixels still marked,
// which its triangles did not write. Before the first triangle that blends with what it writes over, the
// marked pixels of the rows get their copy, so that it reads the copied picture.
constexpr uint32_t kCopyWaits = 0xFF000000u;

// The pixels of colour rows [y0, y1) still marked, copied from the fill's picture. The picture is read sixteen
// pixels at a time, only where one of the sixteen waits.
void copy_where_marked(const RasterJob& job, int32_t y0, int32_t y1) {
    const size_t first = size_t(y0) * job.width, count = size_t(y1 - y0) * job.width;
    uint32_t* to = job.colour + first;
    const uint32_t* from = job.fill.colour_from + first;
    for (size_t i = 0; i < count; i += 16) {
        const size_t n = std::min<size_t>(16, count - i);
        bool waits = false;
        for (size_t k = 0; k < n; ++k) waits |= to[i + k] == kCopyWaits;
        if (!waits) continue;
        for (size_t k = 0; k < n; ++k)
            if (to[i + k] == kCopyWaits) to[i + k] = from[i + k];
    }
}

// The copy of a waiting picture into the still-marked pixels of the rows [y0, y1): made before the first triangle
// that blends with what it writes over, else once the rows' triangles are drawn.
struct WaitingCopy {
    const RasterJob& job;
    int32_t y0, y1;
    bool done;
    void before(const Triangle& t) {
        if (!done && reads_stored_colour(*t.rs)) finish();
    }
    void finish() {
        if (done) return;
        copy_where_marked(job, y0, y1);
        done = true;
    }
};

// The rows [y0, y1) filled as the job asks, by plain stores: the triangles are drawn over them next. A copy of
// a picture only marks the rows (its box pasted), for copy_where_marked.
void fill_rows(const RasterJob& job, int32_t y0, int32_t y1) {
    const size_t first = size_t(y0) * job.width, count = size_t(y1 - y0) * job.width;
    if (job.fill.colour_from) {
        fill_elements(job.colour + first, count, kCopyWaits, false);
        paste_box_rows(job.colour, job.fill, job.width, uint64_t(y0), uint64_t(y1));
    } else if (job.fill.colour) {
        fill_elements(job.colour + first, count, job.fill.colour_value, false);
    }
    if (job.fill.depth) fill_elements(job.depth + first, count, job.fill.depth_value, false);
}

// Rows drawn together by every triangle of a band: their colour and depth stay in the core's own cache
// while one triangle after another passes over them.
constexpr uint64_t kStripBytes = 256 * 1024;

void draw_band(const RasterJob& job, const BandJob& band) {
    int32_t y0 = int32_t(band.first_row), y1 = int32_t(band.first_row + band.rows);
    int32_t strip = int32_t(std::clamp<uint64_t>(kStripBytes / (job.width * 8), 1, band.rows));
    // A copy that waits is done where the rows' triangles left it marked, or before the first that blends.
    const bool copy_waits = job.fill.colour_from != nullptr;
    if (strip >= int32_t(band.rows)) {
        fill_rows(job, y0, y1);
        WaitingCopy copy{job, y0, y1, !copy_waits};
        Triangle t;
        for (const QueuedTriangle& qt : job.queue->triangles)
            if (set_up(job, qt, y0, y1, t)) {
                copy.before(t);
                draw_rows(job, t, t.by0, t.by1);
            }
        copy.finish();
        return;
    }
    // Each triangle is set up once for the band and then drawn strip by strip, in queue order within
    // a strip. Every row is drawn by the same arithmetic whatever the strip, so the picture is the same.
    // The rows of each triangle are also kept apart, so that finding the triangles of a strip reads a small
    // array rather than every set-up record.
    thread_local std::vector<Triangle> set;
    thread_local std::vector<std::array<int32_t, 2>> rows;
    set.clear();
    rows.clear();
    {
        Triangle t;
        for (const QueuedTriangle& qt : job.queue->triangles)
            if (set_up(job, qt, y0, y1, t)) {
                set.push_back(t);
                rows.push_back({t.by0, t.by1});
            }
    }
    for (int32_t s0 = y0; s0 < y1; s0 += strip) {
        int32_t s1 = std::min(s0 + strip, y1);
        fill_rows(job, s0, s1);
        WaitingCopy copy{job, s0, s1, !copy_waits};
        for (size_t i = 0; i < set.size(); ++i) {
            int32_t j0 = std::max(rows[i][0], s0), j1 = std::min(rows[i][1], s1);
            if (j0 >= j1) continue;
            copy.before(set[i]);
            draw_rows(job, set[i], j0, j1);
        }
        copy.finish();
    }
}

void rasterize_bands(void* data) {
    RasterJob& job = *static_cast<RasterJob*>(data);
    BandJob band;
    while (job.bands.take(band)) draw_band(job, band);
}

struct ClearJob {
    uint32_t* colour;
    float* depth;
    BufferFill fill;
    uint64_t width;
    bool stream;
    WorkList<BandJob> bands;
};

void clear_bands(void* data) {
    ClearJob& job = *static_cast<ClearJob*>(data);
    BandJob band;
    while (job.bands.take(band)) {
        size_t first = size_t(band.first_row) * job.width, count = size_t(band.rows) * job.width;
        if (job.colour && job.fill.colour_from)
            copy_rows(job.colour, job.fill, job.width, band.first_row, band.first_row + band.rows);
        else if (job.colour && job.fill.colour)
            fill_elements(job.colour + first, count, job.fill.colour_value, job.stream);
        if (job.depth && job.fill.depth) fill_elements(job.depth + first, count, job.fill.depth_value, job.stream);
    }
}

// Below this many pixels a clear is quicker on the calling thread than handed out; from this many on, the
// cleared buffers are written past the cache.
constexpr uint64_t kPoolClearPixels = 256 * 1024;
constexpr uint64_t kStreamClearPixels = 1024 * 1024;

}  // namespace

void fill_on_processor(uint32_t* colour, float* depth, const BufferFill& fill, const JobPool& pool, uint64_t width,
                       uint64_t height) {
    if (!fill.colour && !fill.colour_from) colour = nullptr;
    if (!fill.depth) depth = nullptr;
    if ((!colour && !depth) || width == 0 || height == 0) return;
    uint64_t threads = width * height < kPoolClearPixels ? 1 : pool.workers + 1;
    bool stream = width * height >= kStreamClearPixels;
    ClearJob job{colour, depth, fill, width, stream, WorkList(cut_bands(height, threads))};
    if (threads == 1)
        clear_bands(&job);
    else
        job_pool_run(pool, &job, clear_bands);
}

void clear_on_processor(uint32_t* colour, uint32_t colour_value, float* depth, float depth_value,
                        const JobPool& pool, uint64_t width, uint64_t height) {
    BufferFill fill;
    fill.colour = colour != nullptr;
    fill.colour_value = colour_value;
    fill.depth = depth != nullptr;
    fill.depth_value = depth_value;
    fill_on_processor(colour, depth, fill, pool, width, height);
}

void draw_on_processor(TriangleQueue& queue, uint32_t* colour, float* depth, const JobPool& pool, uint64_t width,
                       uint64_t height, uint64_t scale, const BufferFill& fill) {
    const bool filled = fill.colour || fill.colour_from || fill.depth;
    if (queue.triangles.empty() && filled) {
        fill_on_processor(colour, depth, fill, pool, width, height);
    } else if (!queue.triangles.empty() && width > 0 && height > 0) {
        // A fill of a large buffer is spread over the pool whatever the count of triangles.
        const bool pooled =
            queue.triangles.size() > kPoolTriangleThreshold || (filled && width * height >= kPoolClearPixels);
        uint64_t threads = pooled ? pool.workers + 1 : 1;
        RasterJob job{&queue, colour, depth, width, height, scale, WorkList(cut_bands(height, threads)), {}, fill};
        job.fog_tables.resize(queue.batches.size());
        for (size_t b = 0; b < queue.batches.size(); ++b)
            for (int i = 0; i < 64; ++i) job.fog_tables[b][i] = float(queue.batches[b].state.fog_table[i]);
        if (threads == 1)
            rasterize_bands(&job);
        else
            job_pool_run(pool, &job, rasterize_bands);
    }
    queue.triangles.clear();
    queue.batches.clear();
}

}  // namespace recomp
