// The software build's additive and saturating textured span fills over a synthetic EdgeTable, RunList, texture
// and the blend tables built from the fixture's module words: the channel arithmetic, the pairs, the skips, the
// texture use and the tail entries.
#include "pyrvane/rasterizer/span_tails.h"
#include "span_fill/textured_fill_test.h"

namespace recomp::test {
namespace {

using ::pyrvane::SpanTail;
using ::pyrvane::span_tail_entry;

constexpr uint32_t kTexelColumn = 0x10, kTexelRow = 0x20;

class BlendFills : public TexturedFills {
protected:
    BlendFills() { lines(0, 1); }
    // Line 0 from `left_x`, every pixel on the one texel (kTexelColumn, kTexelRow), which holds `texel`.
    void one_texel_line(int32_t left_x, uint16_t texel) {
        span(0, left_x, left_x + 20, kTexelColumn << 16, kTexelColumn << 16, kTexelRow << 16, kTexelRow << 16);
        write16(ctx, kTexture + 2 * (256 * kTexelRow + kTexelColumn), texel);
    }
    void frame(uint32_t from, std::vector<uint16_t> pixels) {
        for (uint32_t i = 0; i < pixels.size(); ++i) write16(ctx, pixel_at(0, from + i), pixels[i]);
    }
    std::vector<uint16_t> row(uint32_t from, size_t count) {
        std::vector<uint16_t> out;
        for (uint32_t x = from; x < from + count; ++x) out.push_back(pixel(0, x));
        return out;
    }
    void tables(bool rgb555) { run(rgb555 ? soft::build_add_tables_555 : soft::build_add_tables_565, {}); }
};

struct BlendCase {
    const char* name;
    uint32_t routine;
    bool rgb555;
    int32_t left_x;
    uint16_t texel;
    std::vector<int32_t> runs;
    std::vector<uint16_t> before, after;  // the frame from x 0
};

TEST_P(BlendFills, ChannelsAddAndSaturate) {
    const uint32_t add565 = soft::span_tex_additive_565, add555 = soft::span_tex_additive_555,
                   sat565 = soft::span_tex_saturated_565, sat555 = soft::span_tex_saturated_555;
    const BlendCase cases[] = {
        // One pixel: red 31 + 1 stays 31, blue and green as they were.
        {"565 single", add565, false, 1, 0x0800, {-1}, {0, 0xF812, 0}, {0, 0xF812, 0}},
        {"565 sum", add565, false, 1, 0x0861, {-1}, {0, 0x1234, 0}, {0, 0x1A95, 0}},
        // A pair: the low pixel's red overflow adds 1 to the high pixel's blue, the high one's to the low one's.
        // From x 1: the aligning pixel alone, a pair, the last pixel alone.
        {"565 pairs", add565, false, 1, 0x0800, {-4}, {0, 0xF800, 0xF800, 0xF800, 0xF800, 0},
         {0, 0xF800, 0xF801, 0xF801, 0xF800, 0}},
        {"565 low overflow", add565, false, 0, 0x0800, {-2}, {0xF800, 0x0000}, {0xF800, 0x0801}},
        // RGB555: the red overflow lands in bit 15; nothing crosses into the other pixel.
        {"555 overflow", add555, true, 0, 0x0400, {-2}, {0x7C00, 0x0001}, {0xFC00, 0x0401}},
        {"555 sum", add555, true, 1, 0x0421, {-3}, {0, 0x1084, 0x1084, 0x1084}, {0, 0x14A5, 0x14A5, 0x14A5}},
        // Saturating: each channel less the texel's, one less where the channel below did not carry, 0 at least.
        {"565 saturate", sat565, false, 1, 0x0821, {-2}, {0, 0x8410, 0x0001, 0}, {0, 0x7BEE, 0x0000, 0}},
        {"555 saturate", sat555, true, 1, 0x0421, {-2}, {0, 0x4210, 0x7FFF, 0}, {0, 0x3DEE, 0x7BDD, 0}},
        // A zero texel leaves the pixel as it was.
        {"565 zero", add565, false, 0, 0x0000, {-3}, {0xF800, 0xFFFF, 0x1234}, {0xF800, 0xFFFF, 0x1234}},
        {"555 zero", add555, true, 0, 0x0000, {-2}, {0x7C00, 0x7FFF}, {0x7C00, 0x7FFF}},
        {"saturate zero", sat565, false, 0, 0x0000, {-2}, {0x8410, 0x0001}, {0x8410, 0x0001}},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        tables(c.rgb555);
        one_texel_line(c.left_x, c.texel);
        frame(0, c.before);
        log_().runs_of_line[0] = c.runs;
        run(c.routine, kMarkedRegisters);
        EXPECT_EQ(row(0, c.after.size()), c.after);
    }
}

TEST_P(BlendFills, ThePairOfAZeroTexelTakesOnlyItsNeighboursCarry) {
    tables(false);
    span(0, 0, 1, 0, 1 << 16, 0, 0);  // texels (0, 0) and (1, 0)
    write16(ctx, kTexture, 0x0000);
    write16(ctx, kTexture + 2, 0x0800);
    frame(0, {0x0010, 0xF800});
    log_().runs_of_line[0] = {-2};
    run(soft::span_tex_additive_565, {});
    EXPECT_EQ(row(0, 2), (std::vector<uint16_t>{0x0011, 0xF800}));

    tables(true);
    frame(0, {0x0010, 0x7C00});
    write16(ctx, kTexture + 2, 0x0400);
    run(soft::span_tex_additive_555, {});
    EXPECT_EQ(row(0, 2), (std::vector<uint16_t>{0x0010, 0xFC00}));
}

TEST_P(BlendFills, Rgb555SumsWithoutOverflowTakeNoMask) {
    tables(true);
    put32(soft::additive_mask_table, 0x55555555);  // entry 0: never read when nothing overflowed
    one_texel_line(0, 0x0421);
    frame(0, {0x1084, 0x1084});
    log_().runs_of_line[0] = {-2};
    run(soft::span_tex_additive_555, {});
    EXPECT_EQ(row(0, 2), (std::vector<uint16_t>{0x14A5, 0x14A5}));
}

// Over a black frame the additive fills show the texels themselves: the coordinates, the skips' leaps of eight.
TEST_P(BlendFills, SkipsLeapEightPixelsAtATime) {
    for (uint32_t routine : {soft::span_tex_additive_565, soft::span_tex_additive_555}) {
        SCOPED_TRACE(routine);
        tables(routine == soft::span_tex_additive_555);
        clear_frame();
        for (uint32_t x = 0; x < 64; ++x) write16(ctx, pixel_at(0, x), 0);
        span(0, 0, 40, 0, 40 * 0x14000, 2 << 16, (2 << 16) + 40 * 0x4000);
        log_().runs_of_line[0] = {19, -3, 9, -1};
        run(routine, {});
        for (uint32_t x = 0; x < 34; ++x) {
            bool drawn = (x >= 19 && x < 22) || x == 31;
            uint16_t expected = drawn ? stepped_texel(0, 0x14000, 2 << 16, 0x4000, x) : 0;
            EXPECT_EQ(pixel(0, x), expected) << x;
        }
        EXPECT_EQ(word(soft::span_run_end), pixel_at(0, 32));
        EXPECT_EQ(word(soft::blend_u_step), 0x40000001u);
        EXPECT_EQ(word(soft::blend_v_step), 0x40000000u);
    }
}

TEST_P(BlendFills, TheTextureIsFetchedAtTheFirstLineWithSomethingToDraw) {
    tables(false);
    for (uint32_t routine : {soft::span_tex_additive_565, soft::span_tex_saturated_565, soft::span_tex_additive_555,
                             soft::span_tex_saturated_555}) {
        SCOPED_TRACE(routine);
        log_().texture_uses.clear();
        log_().asked.clear();
        lines(0, 5);
        for (uint32_t line = 0; line < 5; ++line) span(line, 0, 3, 0, 3 << 16, 0, 0);
        log_().runs_of_line.clear();
        log_().runs_of_line[3] = {-2};
        run(routine, {});
        EXPECT_EQ(log_().texture_uses, std::vector<uint32_t>{2}) << "once, at the fourth line";
        EXPECT_EQ(log_().asked, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
        // Outside the viewport or without lines: nothing asked.
        log_().asked.clear();
        for (auto [first, end] : {std::pair{0, 0}, std::pair{-1, 1}, std::pair{0, 481}}) {
            lines(first, end);
            run(routine, {});
        }
        EXPECT_TRUE(log_().asked.empty());
    }
    EXPECT_EQ(rasterized(), 16u);
}

// A tail entry reached with the fill's registers finishes the run, the line's other runs and the fill.
TEST_P(BlendFills, ATailEntryFinishesTheFillFromItsRegisters) {
    tables(false);
    lines(0, 1);
    for (uint32_t x = 0; x < 8; ++x) write16(ctx, pixel_at(0, x), 0);
    put32(soft::run_list, static_cast<uint32_t>(-3));
    put32(soft::run_list + 4, 2);
    put32(soft::run_list + 8, static_cast<uint32_t>(-1));
    put32(soft::run_list + 12, 0);
    put32(soft::additive_565_run_cursor, soft::run_list);
    put32(soft::span_lines_left, 1);
    put32(soft::span_texture_base, kTexture);
    put32(soft::blend_u_step, 1);  // one texel a pixel in u
    put32(soft::blend_v_step, 0);
    uint32_t esp = ctx.esp;
    push32(ctx, 0x08765430);
    push32(ctx, soft::edge_table);
    push32(ctx, kTexFrame);
    ctx.ebx = (kTexture >> 1 & 0xFFFF0000u) | (4 << 8) | 2;
    ctx.ebp = 2;
    ctx.esi = 4;
    ctx.edi = kTexFrame;
    call_indirect(ctx, span_tail_entry(SpanTail::additive_565_draw, 3));
    EXPECT_EQ(ctx.esp, esp);
    EXPECT_EQ(row(0, 7), (std::vector<uint16_t>{texel_at(2, 4), texel_at(3, 4), texel_at(4, 4), 0, 0,
                                                texel_at(7, 4), 0}));
    EXPECT_EQ(word(soft::additive_565_run_cursor), soft::run_list + 12);
}

INSTANTIATE_TEST_SUITE_P(SoftwareBuild, BlendFills, ::testing::Values(EngineBuild::software), engine_build_test_name);

}  // namespace
}  // namespace recomp::test
