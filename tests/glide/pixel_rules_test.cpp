/*
 * Checks the arithmetic that turns one pixel's inputs and a render state into a stored colour. The
 * early tests pin the building blocks with hand-computed tables: combine factors and functions,
 * comparisons, fog and blending. shade_pixel is then run with these rules together, returning
 * whether the pixel was kept and updating the colour through a pointer. A sweep over many states
 * finally holds reads_texel to what shade_pixel does, because a drawer that trusts a wrong false
 * would draw a different picture.
 */
#include "host/glide/pixel_rules.h"

#include <gtest/gtest.h>

namespace recomp {
namespace {

// Factors 8 to 12 are one minus factors 0 to 4: factor 1 is 100/255, so factor 9 is 155/255. The
// numbers 5, 13 and 99 give one.
TEST(GlidePixelRules, CombineFactors) {
    // local 100, local alpha 50, other alpha 200, texel alpha 255
    const struct {
        uint32_t factor;
        float value;
    } cases[] = {{0, 0.0f},           {1, 100 / 255.0f},  {2, 200 / 255.0f}, {3, 50 / 255.0f},
                 {4, 1.0f},           {5, 1.0f},          {8, 1.0f},         {9, 155 / 255.0f},
                 {10, 55 / 255.0f},   {11, 205 / 255.0f}, {12, 0.0f},        {13, 1.0f},
                 {99, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(combine_factor(c.factor, 100, 50, 200, 255), c.value) << c.factor;
}

// Results are limited to 0..255 before inversion. Function 4 adds 200 x 1 + 100 = 300, which is
// limited to 255 and inverts to 0; function 7 gives (200 - 100) x 1 + 100 = 200.
TEST(GlidePixelRules, CombineFunctions) {
    // local 100, other 200, local alpha 50, other alpha 255, factor one (8)
    const struct {
        uint32_t function;
        float value;
    } cases[] = {{0, 0},   {1, 100}, {2, 50},  {3, 200}, {4, 255}, {5, 250}, {6, 100}, {7, 200},
                 {8, 150}, {9, 0},   {10, 100}, {15, 100}, {16, 0}, {17, 0},  {18, 100}};
    for (const auto& c : cases) {
        CombineState s{c.function, 8, 0, 0, false};
        EXPECT_FLOAT_EQ(combine_channel(s, 100, 200, 50, 255, 0), c.value) << c.function;
        s.invert = true;
        EXPECT_FLOAT_EQ(combine_channel(s, 100, 200, 50, 255, 0), 255 - c.value) << c.function;
    }
    // Factor zero with function 16: -local x 0 + local.
    EXPECT_FLOAT_EQ(combine_channel({16, 0, 0, 0, false}, 100, 200, 50, 255, 0), 100);
}

TEST(GlidePixelRules, Comparisons) {
    // Below 8 the function number is a set of bits: 1 passes less, 2 equal, 4 greater. So 6 passes
    // equal or greater, 5 everything but equal, and 8 passes like 7.
    const bool expected[9][3] = {
        // value < ref, ==, >
        {false, false, false}, {true, false, false}, {false, true, false}, {true, true, false},
        {false, false, true},  {true, false, true},  {false, true, true},  {true, true, true},
        {true, true, true},
    };
    for (uint32_t fn = 0; fn < 9; ++fn) {
        EXPECT_EQ(compare_passes(fn, 1, 2), expected[fn][0]) << fn;
        EXPECT_EQ(compare_passes(fn, 2, 2), expected[fn][1]) << fn;
        EXPECT_EQ(compare_passes(fn, 3, 2), expected[fn][2]) << fn;
    }
}

TEST(GlidePixelRules, TableFog) {
    std::array<uint8_t, 64> table{};
    // Four per entry keeps the last one, 252, inside a byte and makes a result easy to trace back
    // to its index.
    for (int i = 0; i < 64; ++i) table[i] = uint8_t(i * 4);
    EXPECT_EQ(fog_table_w(0), 1.0f);
    // The table positions checked in this test fit 2^(3 + i/4) / (8 - i%4) with whole-number
    // division: entry 8 gives 32/8 = 4, entry 9 gives 32/7 and entry 63 gives 262144/5.
    EXPECT_FLOAT_EQ(fog_table_w(63), 52428.8f);
    EXPECT_FLOAT_EQ(table_fog(table, 0.25f), 0.0f);  // raised to 1
    EXPECT_FLOAT_EQ(table_fog(table, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(table_fog(table, 4.0f), 32.0f);  // entry 8
    EXPECT_FLOAT_EQ(table_fog(table, fog_table_w(9)), 36.0f);
    // Half-way between entries 8 (w 4) and 9 (w 32/7).
    float mid = (4.0f + 32.0f / 7.0f) / 2;
    // Between entries the fog is interpolated, here (32 + 36) / 2 = 34. The tolerance allows for
    // rounding in the midpoint.
    EXPECT_NEAR(table_fog(table, mid), 34.0f, 1e-4);
    EXPECT_FLOAT_EQ(table_fog(table, 1e30f), 252.0f);
    // Past the last position the last entry holds. Interpolating towards infinity would give no
    // usable number.
    EXPECT_FLOAT_EQ(table_fog(table, INFINITY), 252.0f);
}

// Functions 2 and 6 use the opposite side's colour: the source factor takes 100, the destination
// factor 200. Function 15 splits, with one for the source and 200/255 for the destination.
TEST(GlidePixelRules, BlendFactors) {
    // src channel 200, dst channel 100, src alpha 0.25
    const struct {
        uint32_t fn;
        float source, dest;
    } cases[] = {{0, 0, 0},         {1, 0.25f, 0.25f},  {2, 100 / 255.0f, 200 / 255.0f},  {3, 1, 1}, {4, 1, 1},
                 {5, 0.75f, 0.75f}, {6, 155 / 255.0f, 55 / 255.0f}, {7, 0, 0}, {8, 1, 1}, {14, 1, 1},
                 {15, 1, 200 / 255.0f}, {16, 1, 1}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(blend_source_factor(c.fn, 100, 0.25f), c.source) << c.fn;
        EXPECT_FLOAT_EQ(blend_dest_factor(c.fn, 200, 0.25f), c.dest) << c.fn;
    }
}

// One pixel through shade_pixel: iterated (r, g, b, a), w, texel, stored colour -> stored colour after.
struct ShadeCase {
    const char* what;
    RenderState rs;
    PixelInputs in;
    uint32_t stored;
    // The expected return value. It is about discarding, not writing: with the colour mask off the
    // pixel is kept although the stored colour stays as it was.
    bool kept;
    uint32_t result;
};

// Builds a table row's state from the defaults, so a row names just the settings it changes. The
// lambdas must not capture, or they would not convert to a plain function pointer.
RenderState with(void (*f)(RenderState&)) {
    RenderState rs;
    f(rs);
    return rs;
}

TEST(GlidePixelRules, ShadeTable) {
    // As a colour this is 0x6496C8, the result where no rule interferes. The texel is opaque
    // white, which is what an untextured pixel supplies, so a white chroma key discards it. Its
    // alpha of 128 equals the alpha test reference: function 4 (greater) fails and 6 (greater or
    // equal) passes.
    const PixelInputs grey{100, 150, 200, 128, 1.0f, 0xFFFFFFFFu};
    const ShadeCase cases[] = {
        {"iterated colour", RenderState{}, grey, 0, true, 0x6496C8},
        {"texture times one, untextured", with([](RenderState& r) { r.colour_combine = {3, 8, 0, 1, false}; }),
         grey, 0, true, 0xFFFFFF},
        {"texture times one", with([](RenderState& r) { r.colour_combine = {3, 8, 0, 1, false}; }),
         {0, 0, 0, 0, 1, 0x80102030u}, 0, true, 0x102030},
        {"constant", with([](RenderState& r) { r.colour_combine = {1, 0, 1, 0, false}; r.constant_colour = 0x11223344; }),
         grey, 0, true, 0x223344},
        {"chroma discards white untextured",
         with([](RenderState& r) { r.chroma_key = true; r.chroma_value = 0xFFFFFF; }), grey, 0x010203, false, 0x010203},
        {"chroma ignores the texel alpha",
         with([](RenderState& r) { r.chroma_key = true; r.chroma_value = 0x00102030; }),
         {0, 0, 0, 0, 1, 0x00102030u}, 7, false, 7},
        {"alpha test fails", with([](RenderState& r) { r.alpha_test = 4; r.alpha_reference = 128; }), grey, 9, false, 9},
        {"alpha test passes", with([](RenderState& r) { r.alpha_test = 6; r.alpha_reference = 128; }), grey, 9, true,
         0x6496C8},
        {"blend by source alpha",
         with([](RenderState& r) { r.blend_source = 1; r.blend_dest = 5; r.colour_combine = {1, 0, 1, 0, false};
                                   // The constant's alpha 0x80 must reach the blend through the
                                   // alpha combine: 255 x 128/255 + 0 x 127/255 = 128, hence 0x80
                                   // in red.
                                   r.constant_colour = 0x80FF0000; r.alpha_combine = {1, 0, 1, 0, false}; }),
         grey, 0, true, 0x800000},
        {"additive", with([](RenderState& r) { r.blend_source = 4; r.blend_dest = 4; }), grey, 0x808080, true,
         0xE4FFFF},
        {"colour mask off", with([](RenderState& r) { r.colour_mask = false; }), grey, 0x123456, true, 0x123456},
        {"fog by iterated alpha", with([](RenderState& r) { r.fog_mode = 1; r.fog_colour = 0xFFFFFF; }),
         {0, 0, 0, 255, 1, 0xFFFFFFFFu}, 0, true, 0xFFFFFF},
        {"table fog with a high flag bit",
         with([](RenderState& r) { r.fog_mode = 0x102; r.fog_table.fill(255); r.fog_colour = 0x0000FF; }), grey, 0,
         true, 0x0000FF},
        {"fog mode 3 is no fog", with([](RenderState& r) { r.fog_mode = 3; r.fog_table.fill(255); }), grey, 0, true,
         0x6496C8},
        {"result limited then inverted", with([](RenderState& r) { r.colour_combine = {4, 8, 0, 0, true}; }), grey, 0,
         true, 0x370000},
    };
    for (const ShadeCase& c : cases) {
        // shade_pixel writes through the pointer, so each row works on a copy. For a discarded
        // pixel the copy must come back unchanged.
        uint32_t colour = c.stored;
        EXPECT_EQ(shade_pixel(c.rs, c.in, &colour), c.kept) << c.what;
        EXPECT_EQ(colour, c.result) << c.what;
    }
}

// A drawer skips the texture where reads_texel says the rules do not read it: over the combine units' inputs and
// factors, the chroma key and an alpha test, every state it answers false for shades two unlike texels alike.
TEST(GlidePixelRules, ATexelTheRulesDoNotReadChangesNoPixel) {
    const uint32_t factors[] = {0, 1, 2, 3, 4, 8, 9, 10, 11, 12};
    const uint32_t functions[] = {1, 3, 7};
    // The last pair differs in alpha alone and has the chroma key's colour, so it exposes a state
    // that reads the texel just through its alpha, as factors 4 and 12 do.
    const uint32_t texels[][2] = {
        {0x00000000u, 0xFFFFFFFFu}, {0x80102030u, 0x10F0E0D0u}, {0xFF405060u, 0x00405060u}};
    const PixelInputs base{100, 150, 200, 90, 1.0f, 0};
    uint64_t skipped = 0;
    for (bool chroma : {false, true})
        for (uint32_t other = 0; other < 3; ++other)
            for (uint32_t alpha_other = 0; alpha_other < 3; ++alpha_other)
                for (uint32_t factor : factors)
                    for (uint32_t alpha_factor : factors)
                        for (uint32_t function : functions) {
                            RenderState rs;
                            rs.chroma_key = chroma;
                            rs.chroma_value = 0x405060;
                            rs.colour_combine = {function, factor, 1, other, false};
                            rs.alpha_combine = {function, alpha_factor, 0, alpha_other, false};
                            rs.constant_colour = 0x7F336699u;
                            // The alpha test and the alpha blend below make a texel that leaks
                            // into the combined alpha visible, either in the return value or in
                            // the colour.
                            rs.alpha_test = 4;
                            rs.alpha_reference = 60;
                            rs.blend_source = 1;
                            rs.blend_dest = 5;
                            // A true answer is passed over here, since reading a texel needlessly
                            // changes no pixel. Only a wrong false would.
                            if (reads_texel(rs)) continue;
                            ++skipped;
                            for (const auto& pair : texels) {
                                PixelInputs a = base, b = base;
                                a.texel = pair[0];
                                b.texel = pair[1];
                                uint32_t colour_a = 0x204060, colour_b = 0x204060;
                                EXPECT_EQ(shade_pixel(rs, a, &colour_a), shade_pixel(rs, b, &colour_b));
                                EXPECT_EQ(colour_a, colour_b) << "function " << function << ", factors " << factor
                                                              << " and " << alpha_factor;
                            }
                        }
    // If reads_texel answered true throughout, the loop would compare nothing and still pass.
    EXPECT_GT(skipped, 0u);
    // And where the texel shows, it is read.
    RenderState rs;
    rs.colour_combine = {3, 8, 0, 1, false};
    EXPECT_TRUE(reads_texel(rs));
    rs = RenderState{};
    rs.chroma_key = true;
    EXPECT_TRUE(reads_texel(rs));
    rs = RenderState{};
    // The alpha combine takes the constant as its input, but factor 4 scales it by the texel's
    // alpha, so the texel still counts.
    rs.alpha_combine = {3, 4, 0, 2, false};
    EXPECT_TRUE(reads_texel(rs));
    rs = RenderState{};
    rs.colour_combine = {3, 8, 1, 2, false};  // the constant colour alone
    EXPECT_FALSE(reads_texel(rs));
}

TEST(GlidePixelRules, DepthTestOnlyWithADepthMode) {
    RenderState rs;
    EXPECT_TRUE(depth_passes(rs, 5, 1));
    // With the mode set, the first depth must be the smaller one: 5 against 1 fails and 1 against
    // 5 passes. Infinity as the second depth lets even 1e30 through.
    rs.depth_mode = 1;
    EXPECT_FALSE(depth_passes(rs, 5, 1));
    EXPECT_TRUE(depth_passes(rs, 1, 5));
    EXPECT_TRUE(depth_passes(rs, 1e30f, INFINITY));
}

}  // namespace
}  // namespace recomp
