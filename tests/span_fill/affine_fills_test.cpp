// The software build's affine textured span fills over a synthetic EdgeTable, RunList and texture: the texel of
// every pixel, the skips, the uncovered and direct variants, the colour key, the texture use and the tail entries.
#include "pyrvane/rasterizer/span_tails.h"
#include "span_fill/textured_fill_test.h"

#include "loader/module_hooks.h"

namespace recomp::test {
namespace {

using ::pyrvane::SpanTail;
using ::pyrvane::span_tail_entry;

class AffineFills : public TexturedFills {
protected:
    // The pixels of line 0 from x 0: the texel of step index k at each, or kTexUntouched (-1 in `steps`).
    std::vector<uint16_t> expected(const std::vector<int>& steps, int64_t u, int64_t su, int64_t v, int64_t sv) {
        std::vector<uint16_t> out;
        for (int k : steps) out.push_back(k < 0 ? kTexUntouched : stepped_texel(u, su, v, sv, k));
        return out;
    }
    std::vector<uint16_t> row(uint32_t line, size_t count) {
        std::vector<uint16_t> out;
        for (uint32_t x = 0; x < count; ++x) out.push_back(pixel(line, x));
        return out;
    }
};

struct AffineCase {
    const char* name;
    uint32_t routine;
    int32_t left_x, right_x, left_u, right_u, left_v, right_v;
    std::vector<int32_t> runs;
    std::vector<int> steps;  // the step index of each pixel from x 0, -1 where the pixel stays
    int64_t su, sv;          // the steps per pixel, 16.16
};

TEST_P(AffineFills, EachPixelShowsTheTexelOfItsStep) {
    const uint32_t opaque = soft::span_tex_affine, uncovered = soft::span_tex_affine_uncovered,
                   keyed = soft::span_tex_keyed_affine, direct = soft::span_tex_affine_direct;
    std::vector<int> forty(43, -1);
    forty[40] = 40, forty[41] = 41, forty[42] = 42;
    const AffineCase cases[] = {
        // The first pixel shows the left end's whole texel, modulo 256, with no step before it.
        {"one pixel", opaque, 0, 4, (300 << 16) + 0x8000, (304 << 16) + 0x8000, 7 << 16, 7 << 16, {-1},
         {0, -1}, 0x10000, 0},
        // From x 1: the aligning pixel, then pairs; u and v cross 255 and 0.
        {"wrapping", opaque, 1, 8, 253 << 16, 260 << 16, 2 << 16, -5 << 16, {-7}, {-1, 0, 1, 2, 3, 4, 5, 6, -1},
         0x10000, -0x10000},
        // Quarter texels: a pass of sixteen and a tail of three.
        {"fractions", opaque, 0, 20, 10 << 16, (10 << 16) + 20 * 0x14000, 3 << 16, (3 << 16) + 20 * 0x8000, {-19},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, -1}, 0x14000, 0x8000},
        // A skip of 40: two leaps of sixteen and eight single steps.
        {"skip of forty", opaque, 0, 60, 0, 60 * 0x14000, 0, 60 * 0x4000, {40, -3}, forty, 0x14000, 0x4000},
        // Draw and skip runs in any order.
        {"runs", opaque, 0, 9, 0, 9 << 16, 0, 9 << 16, {-2, -1, 3, -2, 1}, {0, 1, 2, -1, -1, -1, 6, 7, -1}, 0x10000,
         0x10000},
        // A one-pixel gap is left undrawn and not stepped: later runs are one step behind.
        {"uncovered gap", uncovered, 0, 9, 0, 9 << 16, 0, 0, {3, -1, 2, -4}, {-1, -1, -1, -1, -1, -1, 5, 6, 7, 8, -1},
         0x10000, 0},
        {"uncovered run", uncovered, 1, 9, 0, 8 << 16, 0, 0, {-2, 1, -3}, {-1, 0, 1, -1, 3, 4, 5, -1}, 0x10000, 0},
        // The keyed fill's skips leap eight at a time.
        {"keyed skip", keyed, 0, 40, 0, 40 * 0x14000, 0, 0, {19, -2}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                                  -1, -1, -1, -1, -1, -1, -1, 19, 20, -1},
         0x14000, 0},
        // The direct fill draws the whole span; its divisor is the pixel count.
        {"direct", direct, 1, 4, 0, 8 << 16, 0, 0, {}, {-1, 0, 1, 2, 3, -1}, 0x20000, 0},
        {"direct one pixel", direct, 2, 2, 5 << 16, 9 << 16, 1 << 16, 1 << 16, {}, {-1, -1, 0, -1}, 0x40000, 0},
    };
    for (const AffineCase& c : cases) {
        SCOPED_TRACE(c.name);
        clear_frame();
        lines(0, 1);
        span(0, c.left_x, c.right_x, c.left_u, c.right_u, c.left_v, c.right_v);
        log_().runs_of_line[0] = c.runs;
        run(c.routine, kMarkedRegisters);
        std::vector<int> steps = c.steps;
        EXPECT_EQ(row(0, steps.size()), expected(steps, c.left_u, c.su, c.left_v, c.sv));
    }
}

TEST_P(AffineFills, RunsEndAtTheRunEndAndTheStepsAreKept) {
    lines(0, 1);
    span(0, 0, 60, 0, 60 * 0x14000, 0, 60 * 0x4000);
    log_().runs_of_line[0] = {40, -3};
    run(soft::span_tex_affine, {});
    EXPECT_EQ(word(soft::span_run_end), pixel_at(0, 43));
    EXPECT_EQ(word(soft::span_u_step), 0x4B400000u + 0x14000u) << "the biased float of the u step";
    EXPECT_EQ(word(soft::span_v_step), 0x4B400000u + 0x4000u);
    EXPECT_EQ(word(soft::affine_v_step), 0x40000000u);
    EXPECT_EQ(log_().asked, std::vector<uint32_t>{0});

    // The skip ends the line: the destination reaches the run's end.
    log_().runs_of_line[0] = {-1, 40};
    run(soft::span_tex_affine, {});
    EXPECT_EQ(word(soft::span_run_end), pixel_at(0, 41));
}

TEST_P(AffineFills, TheKeyedFillLeavesZeroTexelsAndStepsOverThem) {
    // Row 0xA5 from column 0xC1: 0xA5C1 ^ 0xA5C3 = 2, then 0x0001, the key 0 at 0xC3, 0x8000, a plain texel.
    for (uint32_t routine : {soft::span_tex_keyed_affine}) {
        SCOPED_TRACE(routine);
        clear_frame();
        lines(0, 1);
        span(0, 0, 4, 0xC1 << 16, 0xC5 << 16, 0xA5 << 16, 0xA5 << 16);
        span_depths(0, 1.0f, 1.0f);
        write16(ctx, kTexture + 2 * (256 * 0xA5 + 0xC2), 0x0001);
        write16(ctx, kTexture + 2 * (256 * 0xA5 + 0xC4), 0x8000);
        log_().runs_of_line[0] = {-5};
        run(routine, {});
        EXPECT_EQ(row(0, 6), (std::vector<uint16_t>{0x0002, 0x0001, kTexUntouched, 0x8000, texel_at(0xC5, 0xA5),
                                                    kTexUntouched}));
    }
}

TEST_P(AffineFills, TheTextureIsFetchedAtTheFirstLineWithSomethingToDraw) {
    for (uint32_t routine : {soft::span_tex_affine, soft::span_tex_affine_uncovered, soft::span_tex_keyed_affine}) {
        SCOPED_TRACE(routine);
        log_().texture_uses.clear();
        lines(0, 5);
        for (uint32_t line = 0; line < 5; ++line) span(line, 0, 3, 0, 3 << 16, 0, 0);
        log_().runs_of_line.clear();
        log_().runs_of_line[3] = {-2};
        log_().runs_of_line[4] = {-2};
        run(routine, {});
        EXPECT_EQ(log_().texture_uses, std::vector<uint32_t>{2}) << "once, at the fourth line";
        EXPECT_EQ(word(soft::span_texture_base), kTexture);
    }
    // A texture not to be had skips the line; the next line asks again.
    log_().texture_uses.clear();
    log_().texture_answer = 0;
    clear_frame();
    run(soft::span_tex_affine, {});
    EXPECT_EQ(log_().texture_uses, (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(pixel(3, 0), kTexUntouched);

    // The direct fill fetches at the first line, before anything else.
    log_().texture_uses.clear();
    log_().texture_answer = kTexture;
    log_().asked.clear();
    run(soft::span_tex_affine_direct, {});
    EXPECT_EQ(log_().texture_uses, std::vector<uint32_t>{5});
    EXPECT_TRUE(log_().asked.empty()) << "the direct fill asks no span buffer";
    EXPECT_EQ(pixel(0, 0), texel_at(0, 0));
}

TEST_P(AffineFills, PolygonsOutsideTheViewportOrWithoutLinesDrawNothing) {
    span(0, 0, 3, 0, 3 << 16, 0, 0);
    log_().runs_of_line[0] = {-2};
    for (uint32_t routine : {soft::span_tex_affine, soft::span_tex_affine_uncovered, soft::span_tex_affine_direct,
                             soft::span_tex_keyed_affine}) {
        for (auto [first, end] : {std::pair{0, 0}, std::pair{-1, 1}, std::pair{0, 481}}) {
            lines(first, end);
            run(routine, {});
        }
    }
    EXPECT_EQ(pixel(0, 0), kTexUntouched);
    EXPECT_TRUE(log_().asked.empty());
    EXPECT_EQ(rasterized(), 12u);
}

TEST_P(AffineFills, LinesWiderThanTheReciprocalTableAreRefused) {
    lines(0, 2);
    span(0, 0, 1024, 0, 1024 << 16, 0, 0);
    span(1, 0, 1023, 0, 1023 << 16, 0, 0);
    log_().runs_of_line[0] = {-2};
    log_().runs_of_line[1] = {-2};
    run(soft::span_tex_affine, {});
    EXPECT_EQ(pixel(0, 0), kTexUntouched);
    EXPECT_EQ(pixel(1, 1), texel_at(1, 0));
    clear_frame();
    span(1, 0, 1022, 0, 1023 << 16, 0, 0);  // 1,023 pixels: the widest
    run(soft::span_tex_affine_direct, {});
    EXPECT_EQ(pixel(0, 0), kTexUntouched);
    EXPECT_EQ(pixel(1, 0), texel_at(0, 0));
    EXPECT_EQ(word(soft::direct_span_length), 1023u);
}

// A tail entry reached with the fill's registers finishes the run, the line's other runs, the remaining lines,
// and returns as the fill does.
TEST_P(AffineFills, ATailEntryFinishesTheFillFromItsRegisters) {
    lines(0, 2);
    span(0, 0, 9, 4 << 16, 13 << 16, 6 << 16, 6 << 16);
    span(1, 0, 3, 0, 3 << 16, 0, 0);
    log_().runs_of_line[1] = {-2};
    put32(soft::run_list, static_cast<uint32_t>(-3));
    put32(soft::run_list + 4, 2);
    put32(soft::run_list + 8, static_cast<uint32_t>(-1));
    put32(soft::run_list + 12, 0);
    put32(soft::span_lines_left, 2);
    put32(soft::span_texture_base, kTexture);
    put32(soft::affine_v_step, 0);
    uint32_t esp = ctx.esp;
    push32(ctx, 0x08765430);
    push32(ctx, soft::edge_table);  // the line's EdgeTable row
    push32(ctx, kTexFrame);         // and frame line
    ctx.ebx = (kTexture >> 1 & 0xFFFF0000u) | (6 << 8) | 4;
    ctx.ebp = 4;            // u = 4.0 rotated
    ctx.esi = 6;            // v = 6.0 rotated
    ctx.ecx = 1;            // one texel a pixel in u
    ctx.edi = kTexFrame;    // the run's first pixel
    ctx.edx = soft::run_list;
    put32(soft::span_run_end, kTexFrame + 6);
    call_indirect(ctx, span_tail_entry(SpanTail::affine_draw, 3));
    EXPECT_EQ(ctx.esp, esp);
    EXPECT_EQ(row(0, 7), (std::vector<uint16_t>{texel_at(4, 6), texel_at(5, 6), texel_at(6, 6), kTexUntouched,
                                                kTexUntouched, texel_at(9, 6), kTexUntouched}));
    EXPECT_EQ(row(1, 3), (std::vector<uint16_t>{texel_at(0, 0), texel_at(1, 0), kTexUntouched}));
    EXPECT_EQ(log_().asked, std::vector<uint32_t>{1});
    EXPECT_EQ(word(soft::span_lines_left), 0u);
}

TEST_P(AffineFills, TailTablesThatHoldOtherEntriesStopTheEngineAtLoad) {
    recomp::RunningModule engine{"pyrvane.dll", {}, 0x16000000, 0, false};
    run_module_loaded_hooks(ctx, engine);  // the fixture's tables pass
    put32(0x16015180 + 4 * 3, 0x16009b10);
    EXPECT_FAILURE(::pyrvane::check_span_tail_tables(ctx),
                   "the software engine's AffineTailTable at 0x16015180 holds 0x16009b10 for 3 pixels, not "
                   "0x16009ae8: this copy of the engine is not the one these span fills were made for");
    EXPECT_FAILURE(run_module_loaded_hooks(ctx, engine),
                   "the software engine's AffineTailTable at 0x16015180 holds 0x16009b10 for 3 pixels, not "
                   "0x16009ae8: this copy of the engine is not the one these span fills were made for");
    recomp::RunningModule other{"holmrik.dll", {}, 0x15000000, 0, false};
    run_module_loaded_hooks(ctx, other);
}

INSTANTIATE_TEST_SUITE_P(SoftwareBuild, AffineFills, ::testing::Values(EngineBuild::software),
                         engine_build_test_name);

}  // namespace
}  // namespace recomp::test
