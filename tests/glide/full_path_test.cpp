// The full per-pixel path's wide forms row by row against the one-pixel loop: where a texture coordinate
// saturates they hand the rest of the row over, and their short cuts for values that stay the same along a row
// (the alpha, the blend factors made of it, the table fog of one w) give the pixels every rule gives pixel by
// pixel.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/glide/pixel_rules.h"
#include "host/glide_raster/raster_full_simd.h"
#include "host/glide_raster/raster_setup.h"
#include "host/glide_raster/raster_simd.h"
#include "support/glide_fixture.h"

namespace recomp::test {
namespace {

enum { kR, kG, kB, kA, kOow, kSow, kTow };

// A row as the rasterizer hands it to the full path: its state, texture level, the attributes at its first
// pixel and their steps per pixel.
struct Row {
    RenderState rs;
    bool textured = true;
    std::array<float, 7> attr{};
    std::array<float, 7> step{};
};

// A 16 x 8 level of speckled texels, alphas among them 0, 255 and values in between.
const std::vector<uint32_t>& texels() {
    static const std::vector<uint32_t> t = [] {
        std::mt19937 rng(77);
        std::vector<uint32_t> v(16 * 8);
        const uint32_t palette[4] = {0xFF102030u, 0x00FFFFFFu, 0x80FF00FFu, 0x64A0B0C0u};
        for (uint32_t& texel : v) texel = rng() % 3 == 0 ? palette[rng() % 4] : rng();
        return v;
    }();
    return t;
}

Sampler sampler_of(const RenderState& rs) {
    Sampler s;
    s.texels = texels().data();
    s.width = 16;
    s.height = 8;
    s.kx = s.ky = 16.0f / 256.0f;
    s.clamp_s = rs.clamp_s;
    s.clamp_t = rs.clamp_t;
    return s;
}

// The one-pixel loop: every rule, pixel by pixel, stepping the attributes after each pixel.
void one_pixel(const Row& row, float* attr, int32_t x, int32_t end, uint32_t* colour, float* depth) {
    const RenderState& rs = row.rs;
    const Sampler s = sampler_of(rs);
    for (; x < end; ++x) {
        float w = 1.0f / attr[kOow];
        if (depth_passes(rs, w, depth[x])) {
            uint32_t texel = 0xFFFFFFFFu;
            if (row.textured) texel = sample(s, rs.bilinear, attr[kSow] * w * s.kx, attr[kTow] * w * s.ky);
            PixelInputs in{attr[kR], attr[kG], attr[kB], attr[kA], w, texel};
            if (shade_pixel(rs, in, &colour[x]) && rs.depth_mask) depth[x] = w;
        }
        for (int a = 0; a < 7; ++a) attr[a] += row.step[a];
    }
}

constexpr int32_t kBegin = 3, kEnd = 100;  // neither end on a group boundary

struct Drawn {
    std::vector<uint32_t> colour;
    std::vector<float> depth;
    std::array<float, 7> attr;  // the attributes at 'handed_over'
    int32_t handed_over;        // the first pixel the wide form left to the one-pixel loop
};

// A speckled picture and depth buffer under the row.
Drawn background() {
    std::mt19937 rng(5);
    Drawn d;
    d.colour.resize(kEnd + 8);
    d.depth.resize(kEnd + 8);
    std::uniform_real_distribution<float> stored_w(0.5f, 6.0f);
    for (uint32_t& c : d.colour) c = rng() & 0xFFFFFF;
    for (float& w : d.depth) w = stored_w(rng);
    return d;
}

// The row drawn by the one-pixel loop alone.
Drawn by_one_pixel(const Row& row) {
    Drawn d = background();
    d.attr = row.attr;
    d.handed_over = kBegin;
    one_pixel(row, d.attr.data(), kBegin, kEnd, d.colour.data(), d.depth.data());
    return d;
}

// Resets the widest drawing form when a test ends, however it ends.
struct WidestForm {
    explicit WidestForm(RasterWidth w) { raster_widest = w; }
    ~WidestForm() { raster_widest = RasterWidth::sixteen; }
};

// The row drawn by the wide form of that width up to where it stops ('partial' keeps what it drew alone),
// then by the one-pixel loop, as the rasterizer does.
Drawn by_wide_form(const Row& row, RasterWidth width, Drawn* partial = nullptr) {
    WidestForm form(width);
    const RenderState& rs = row.rs;
    FullRowWideFn wide = pick_full_row_wide(rs.bilinear, rs.clamp_s, rs.clamp_t);
    EXPECT_NE(wide, nullptr);
    std::array<float, 64> fog;
    for (int i = 0; i < 64; ++i) fog[i] = float(rs.fog_table[i]);
    const Sampler s = sampler_of(rs);
    FullRowArgs args{&rs, &s, row.textured, {}, &fog};
    for (int a = 0; a < 7; ++a) args.step[a] = row.step[a];
    Drawn d = background();
    d.attr = row.attr;
    d.handed_over = wide ? wide(args, d.attr.data(), kBegin, kEnd, d.colour.data(), d.depth.data()) : kBegin;
    if (partial) *partial = d;
    one_pixel(row, d.attr.data(), d.handed_over, kEnd, d.colour.data(), d.depth.data());
    return d;
}

std::vector<RasterWidth> wide_forms() {
    std::vector<RasterWidth> forms;
    for (RasterWidth w : {RasterWidth::eight, RasterWidth::sixteen})
        if (raster_width_available(w)) forms.push_back(w);
    return forms;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

// The pixels of the row where the two drawings differ, as text ("" when none does).
std::string differences(const Drawn& want, const Drawn& got) {
    std::string out;
    for (int32_t x = 0; x < int32_t(want.colour.size()); ++x)
        if (want.colour[x] != got.colour[x] || !same_bits(want.depth[x], got.depth[x]))
            out += " " + std::to_string(x);
    return out;
}

// Whether a texture coordinate of the pixel (u, v in texels) converts to a texel position only by saturating.
bool saturates(const Row& row, const float* attr) {
    const Sampler s = sampler_of(row.rs);
    float w = 1.0f / attr[kOow];
    float u = attr[kSow] * w * s.kx, v = attr[kTow] * w * s.ky;
    for (float c : {u, v}) {
        float at = row.rs.bilinear ? (c - 0.5f) * 256.0f : c * 256.0f;
        if (!(at > -2147483648.0f && at < 2147483648.0f)) return true;
    }
    return false;
}

// Every sampler kind, with colours, w and t running along the row, and s running so far that its texel
// position saturates partway across: the wide form stops at the group holding the first such pixel, hands
// over the attributes of that group's first pixel stepped one pixel at a time, and has drawn the row up to
// there as the one-pixel loop does; the one-pixel loop then finishes the row as it would alone.
TEST(GlideFullPath, WideFormsHandOverWhereATextureCoordinateSaturates) {
    const std::vector<RasterWidth> forms = wide_forms();
    if (forms.empty()) GTEST_SKIP() << "no wide forms on this processor";
    for (int kind = 0; kind < 8; ++kind)
        for (int variant = 0; variant < 4; ++variant) {
            Row row;
            RenderState& rs = row.rs;
            rs.bilinear = (kind & 4) != 0;
            rs.clamp_s = (kind & 1) != 0;
            rs.clamp_t = (kind & 2) != 0;
            rs.colour_combine = {3, 1, 0, 1, false};  // the texel by the iterated colour
            rs.alpha_combine = {3, 4, 0, 1, false};   // the texel's alpha by the iterated alpha
            rs.depth_mode = 3;
            rs.depth_function = 3;
            rs.depth_mask = true;
            if (variant & 1) rs.blend_source = 1, rs.blend_dest = 5;
            if (variant & 2) {
                rs.fog_mode = 2;
                for (int i = 0; i < 64; ++i) rs.fog_table[i] = uint8_t(i * 4 + 1);
                rs.fog_colour = 0x3070B0;
                rs.alpha_test = 4;
                rs.alpha_reference = 20.0f;
            }
            const float sign = variant == 3 ? -1.0f : 1.0f;  // saturating downwards as well
            row.attr = {10.0f, 200.0f, 30.0f, 250.0f, 0.9f, 10.0f, 5.0f};
            row.step = {2.3f, -1.7f, 0.9f, -2.1f, -0.004f, sign * 3e6f, 0.3f};

            const Drawn want = by_one_pixel(row);
            // The first pixel whose coordinate saturates, stepped as the loops step.
            std::array<float, 7> at = row.attr;
            int32_t first = kBegin;
            for (; first < kEnd && !saturates(row, at.data()); ++first)
                for (int a = 0; a < 7; ++a) at[a] += row.step[a];
            ASSERT_GT(first, kBegin + 16);
            ASSERT_LT(first, kEnd - 16);

            for (RasterWidth width : forms) {
                const int32_t group = width == RasterWidth::sixteen ? 16 : 8;
                const std::string label = "kind " + std::to_string(kind) + ", variant " + std::to_string(variant) +
                                          ", form " + std::to_string(group);
                Drawn partial;
                const Drawn got = by_wide_form(row, width, &partial);
                EXPECT_EQ(differences(want, got), "") << label;
                // Stopped at the group holding the first saturating pixel.
                EXPECT_EQ((partial.handed_over - kBegin) % group, 0) << label;
                EXPECT_LE(partial.handed_over, first) << label;
                EXPECT_GT(partial.handed_over + group, first) << label;
                // The attributes of that pixel, as the one-pixel loop steps them.
                std::array<float, 7> there = row.attr;
                for (int32_t x = kBegin; x < partial.handed_over; ++x)
                    for (int a = 0; a < 7; ++a) there[a] += row.step[a];
                for (int a = 0; a < 7; ++a)
                    EXPECT_TRUE(same_bits(partial.attr[a], there[a]))
                        << label << ", attribute " << a << ": " << partial.attr[a] << " for " << there[a];
                // Drawn up to there as the one-pixel loop draws it, nothing from there on.
                const Drawn untouched = background();
                for (int32_t x = 0; x < int32_t(want.colour.size()); ++x) {
                    const Drawn& expected = x < partial.handed_over ? want : untouched;
                    EXPECT_EQ(partial.colour[x], expected.colour[x]) << label << ", pixel " << x;
                    EXPECT_TRUE(same_bits(partial.depth[x], expected.depth[x])) << label << ", pixel " << x;
                }
            }
        }
}

// The row-constant short cuts: rows of one colour (every colour step 0) whose alpha, alpha test and blend
// factors of the alpha the wide forms work out once; alphas that only look constant (of the texel); rows of
// one colour constant by the state; and rows of one w whose table fog they work out once, at w below 1, on an
// entry, between entries and far beyond the table, with tables that fog nothing, some or everything; and rows
// drawn without sampling, whose s and t the wide forms need not step. Each against the one-pixel loop, with every
// sampler kind and with and without the depth test.
TEST(GlideFullPath, RowConstantShortCutsGiveTheOnePixelLoopsPixels) {
    const std::vector<RasterWidth> forms = wide_forms();
    if (forms.empty()) GTEST_SKIP() << "no wide forms on this processor";
    struct Case {
        std::string name;
        Row row;
    };
    std::vector<Case> cases;
    const std::array<float, 7> flat_step{0, 0, 0, 0, 0, 0.37f, 0.21f};
    const std::array<float, 7> running_step{1.3f, -2.1f, 0.7f, -1.9f, -0.003f, 0.37f, 0.21f};
    auto add = [&](const std::string& name, const RenderState& rs, std::array<float, 7> attr,
                   std::array<float, 7> step) {
        Case c{name, {}};
        c.row.rs = rs;
        c.row.attr = attr;
        c.row.step = step;
        // s and t start where the texture is, in proportion to w.
        c.row.attr[kSow] = 3.0f * attr[kOow];
        c.row.attr[kTow] = 20.0f * attr[kOow];
        c.row.step[kSow] = step[kSow] * attr[kOow];
        c.row.step[kTow] = step[kTow] * attr[kOow];
        cases.push_back(c);
    };

    // The alpha of a row of one colour, through every alpha test, below, on and above the reference, with the
    // blend by it.
    for (uint32_t test = 0; test < 8; ++test)
        for (float alpha : {60.0f, 100.0f, 180.0f}) {
            RenderState rs;
            rs.colour_combine = {3, 1, 0, 1, false};
            rs.alpha_combine = {1, 0, 0, 0, false};
            rs.alpha_test = test;
            rs.alpha_reference = 100.0f;
            rs.blend_source = 1, rs.blend_dest = 5;
            add("alpha test " + std::to_string(test) + " at " + std::to_string(int(alpha)), rs,
                {90, 140, 220, alpha, 0.5f}, flat_step);
        }
    // Every blend pair by the alpha of a row of one colour: factors of the alpha alone, and of the colours.
    for (uint32_t source = 0; source < 17; ++source)
        for (uint32_t dest = 0; dest < 17; ++dest) {
            RenderState rs;
            rs.colour_combine = {7, 3, 0, 1, false};
            rs.alpha_combine = {7, 11, 0, 2, false};
            rs.constant_colour = 0x5A30C090u;
            rs.blend_source = source, rs.blend_dest = dest;
            add("blend " + std::to_string(source) + "/" + std::to_string(dest), rs, {90, 140, 220, 77.0f, 0.5f},
                flat_step);
        }
    // Alphas of a row of one colour that still change with the texel: its alpha as the other value, or in
    // the factor.
    for (CombineState alpha : {CombineState{3, 8, 0, 1, false}, CombineState{4, 4, 0, 0, false},
                               CombineState{7, 12, 0, 2, false}, CombineState{8, 4, 1, 0, true}})
        for (uint32_t test : {4u, 7u}) {
            RenderState rs;
            rs.colour_combine = {3, 8, 0, 1, false};
            rs.alpha_combine = alpha;
            rs.alpha_test = test;
            rs.alpha_reference = 90.0f;
            rs.blend_source = 1, rs.blend_dest = 6;
            add("alpha of the texel " + std::to_string(alpha.function) + "/" + std::to_string(alpha.factor), rs,
                {90, 140, 220, 120.0f, 0.5f}, flat_step);
        }
    // An alpha made of the constant colour alone, on rows whose colour runs.
    for (uint32_t test : {1u, 6u, 7u})
        for (uint32_t constant : {0x40FFFFFFu, 0xC0000000u}) {
            RenderState rs;
            rs.colour_combine = {4, 2, 0, 1, false};
            rs.alpha_combine = {7, 1, 1, 2, false};
            rs.constant_colour = constant;
            rs.alpha_test = test;
            rs.alpha_reference = 128.0f;
            rs.blend_source = 5, rs.blend_dest = 1;
            add("constant alpha, test " + std::to_string(test), rs, {90, 140, 220, 120.0f, 0.5f}, running_step);
        }
    // Table fog along rows of one w, and along rows whose w runs.
    std::array<uint8_t, 64> ramp{}, none{}, far_only{};
    for (int i = 0; i < 64; ++i) {
        ramp[i] = uint8_t(i * 4 + 1);
        far_only[i] = uint8_t(i < 20 ? 0 : (i - 19) * 5);
    }
    for (const auto& [table_name, table] :
         {std::pair{"ramp", ramp}, std::pair{"none", none}, std::pair{"far only", far_only}})
        for (float oow : {2.0f, 1.0f, 0.4f, 1.0f / 3.7f, 1.0f / 48.0f, 1.0f / 1000.0f, 1e-30f})
            for (uint32_t mode : {2u, 0x102u})
                for (bool flat : {true, false}) {
                    RenderState rs;
                    rs.colour_combine = {4, 1, 0, 1, false};
                    rs.alpha_combine = {1, 0, 0, 0, false};
                    rs.fog_mode = mode;
                    rs.fog_table = table;
                    rs.fog_colour = 0x3070B0;
                    if (oow < 0.3f) rs.blend_source = 1, rs.blend_dest = 5;
                    std::array<float, 7> step = running_step;
                    if (flat) step[kOow] = 0.0f;
                    if (!flat) step[kOow] = -oow / 200.0f;
                    char w_text[32];
                    std::snprintf(w_text, sizeof w_text, "%g", double(1.0f / oow));
                    add(std::string("fog ") + table_name + " at w " + w_text +
                            (flat ? "" : " running"),
                        rs, {90, 140, 220, 120.0f, oow}, step);
                }
    // Rows drawn without sampling (rules that read no texel), s running far past a texel column: the wide
    // forms go the whole row.
    for (CombineState colour : {CombineState{3, 8, 1, 2, false}, CombineState{1, 0, 0, 0, false}})
        for (bool flat : {true, false}) {
            RenderState rs;
            rs.colour_combine = colour;
            rs.alpha_combine = {1, 0, 0, 0, false};
            rs.constant_colour = 0x80336699u;
            if (!flat) rs.blend_source = 4, rs.blend_dest = 4;
            add("unsampled " + std::to_string(colour.function) + (flat ? "" : " running"), rs,
                {90, 140, 220, 120.0f, 0.5f}, flat ? flat_step : running_step);
            cases.back().row.textured = false;
            cases.back().row.step[kSow] = 3e6f;
        }

    size_t compared = 0;
    for (const Case& base : cases)
        for (int kind = 0; kind < 8; ++kind)
            for (int depth_test = 0; depth_test < 2; ++depth_test) {
                Row row = base.row;
                row.rs.bilinear = (kind & 4) != 0;
                row.rs.clamp_s = (kind & 1) != 0;
                row.rs.clamp_t = (kind & 2) != 0;
                row.rs.depth_mode = depth_test ? 3 : 0;
                row.rs.depth_function = 6;
                row.rs.depth_mask = kind % 2 == 0;
                const Drawn want = by_one_pixel(row);
                for (RasterWidth width : forms) {
                    Drawn partial;
                    const Drawn got = by_wide_form(row, width, &partial);
                    const std::string label = base.name + ", kind " + std::to_string(kind) + ", depth test " +
                                              std::to_string(depth_test) + ", form " +
                                              (width == RasterWidth::sixteen ? "16" : "8");
                    EXPECT_EQ(partial.handed_over, kEnd) << label;  // nothing saturates
                    EXPECT_EQ(differences(want, got), "") << label;
                    ++compared;
                }
            }
    EXPECT_GT(compared, cases.size() * 16 - 1);
}

// Whole triangles on the full path whose s runs far past what converts to a texel column, with each sampler
// kind, Gouraud colours and perspective w: the rasterizer finishes each row from where the wide form stopped,
// and the picture and depths are those of one pixel at a time, in every form and on one and on eight threads.
class GlideFullPathPicture : public GlideTest {};

TEST_F(GlideFullPathPicture, RowsHandedOverAreFinishedWhereTheWideFormStopped) {
    std::vector<uint32_t> pictures[5];
    std::vector<float> depths[5];
    const uint64_t threads[5] = {1, 1, 8, 1, 8};
    const RasterWidth widths[5] = {RasterWidth::one_pixel, RasterWidth::sixteen, RasterWidth::sixteen,
                                   RasterWidth::eight, RasterWidth::eight};
    for (int run = 0; run < 5; ++run) {
        WidestForm form(widths[run]);
        open(1, threads[run]);
        std::mt19937 rng(31);
        for (uint32_t& p : state().colour_buffers[0]) p = rng() & 0xFFFFFF;
        std::fill(state().depth_buffer.begin(), state().depth_buffer.end(), 1e30f);
        auto tex = std::make_shared<DecodedTexture>();
        tex->levels.push_back({texels(), 16, 8});
        tex->t_scale = 0.5f;
        use_texture(tex);
        std::uniform_real_distribution<float> colour(0.0f, 255.0f), oow(0.2f, 1.0f), start(-100.0f, 100.0f);
        for (int kind = 0; kind < 8; ++kind)
            for (int q = 0; q < 8; ++q) {
                RenderState& r = rs();
                r = RenderState{};
                r.bilinear = (kind & 4) != 0;
                r.clamp_s = (kind & 1) != 0;
                r.clamp_t = (kind & 2) != 0;
                r.colour_combine = {3, 1, 0, 1, false};
                r.alpha_combine = {3, 4, 0, 1, false};
                r.depth_mode = 3;
                r.depth_function = 3;
                r.depth_mask = true;
                if (q % 2) r.blend_source = 1, r.blend_dest = 5;
                if (q % 4 >= 2) {
                    r.fog_mode = 2;
                    for (int i = 0; i < 64; ++i) r.fog_table[i] = uint8_t(i * 4 + 1);
                    r.fog_colour = 0x3070B0;
                }
                float x0 = float(kind % 4) * 160.0f + float(q % 2) * 80.0f, y0 = float(kind / 4) * 240.0f + float(q / 2) * 60.0f;
                TestVertex v[4] = {{x0, y0}, {x0 + 80, y0}, {x0 + 80, y0 + 60}, {x0, y0 + 60}};
                float s0 = start(rng), t0 = start(rng);
                // s runs to 2e8 (or -2e8) texture units across each row: far past a texel column.
                const float s1 = s0 + (q < 4 ? 2e8f : -2e8f);
                const float s[4] = {s0, s1, s1, s0}, t[4] = {t0, t0, t0 + 50.0f, t0 + 50.0f};
                for (int i = 0; i < 4; ++i) {
                    v[i].r = colour(rng), v[i].g = colour(rng), v[i].b = colour(rng), v[i].a = colour(rng);
                    v[i].oow = oow(rng);
                    v[i].sow = s[i] * v[i].oow;
                    v[i].tow = t[i] * v[i].oow;
                }
                triangle(v[0], v[1], v[2]);
                triangle(v[0], v[2], v[3]);
            }
        flush();
        pictures[run] = state().colour_buffers[0];
        depths[run] = state().depth_buffer;
    }
    for (int run = 1; run < 5; ++run) {
        size_t differ = 0;
        for (size_t i = 0; i < pictures[0].size(); ++i)
            differ += pictures[0][i] != pictures[run][i] || !same_bits(depths[0][i], depths[run][i]);
        EXPECT_EQ(differ, 0u) << "run " << run;
    }
}

}  // namespace
}  // namespace recomp::test
