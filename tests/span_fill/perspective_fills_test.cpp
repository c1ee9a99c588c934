// The software build's perspective-correct textured span fills over a synthetic EdgeTable, RunList and texture:
// the groups of sixteen and their steps, the skips' offsets, the colour key, the texture use and the tail entries.
#include "pyrvane/rasterizer/span_tails.h"
#include "span_fill/textured_fill_test.h"

namespace recomp::test {
namespace {

using ::pyrvane::SpanTail;
using ::pyrvane::span_tail_entry;

class PerspectiveFills : public TexturedFills {
protected:
    std::vector<uint16_t> row(uint32_t line, size_t count) {
        std::vector<uint16_t> out;
        for (uint32_t x = 0; x < count; ++x) out.push_back(pixel(line, x));
        return out;
    }
    // The texels of the given columns in one row, kTexUntouched for -1.
    static std::vector<uint16_t> texels(const std::vector<int>& columns, uint32_t texel_row) {
        std::vector<uint16_t> out;
        for (int c : columns) out.push_back(c < 0 ? kTexUntouched : texel_at(static_cast<uint32_t>(c), texel_row));
        return out;
    }
};

struct PerspectiveCase {
    const char* name;
    uint32_t routine;
    int32_t left_x, right_x, left_u, right_u;
    float left_depth, right_depth;
    std::vector<int32_t> runs;
    std::vector<int> columns;  // the texel column shown at each x from 0 (row 5), -1 where the pixel stays
    uint32_t u_step_units;     // span_u_step's whole number afterwards
};

std::vector<int> counting(int from, int count, int before = 0) {
    std::vector<int> out(static_cast<size_t>(before), -1);
    for (int k = 0; k < count; ++k) out.push_back(from + k);
    out.push_back(-1);
    return out;
}

TEST_P(PerspectiveFills, GroupsOfSixteenStepByTheParameterAtTheirEnds) {
    const uint32_t opaque = soft::span_tex_perspective, keyed = soft::span_tex_keyed_perspective;
    const PerspectiveCase cases[] = {
        // The first pixel shows the left end's whole texel, modulo 256.
        {"one pixel", opaque, 0, 3, (300 << 16) + 0x8000, (304 << 16) + 0x8000, 1.0f, 1.0f, {-1}, {44, -1},
         16384},
        // Equal depths: linear steps. Forty pixels are two groups and a tail of eight, from x 1 as from x 0.
        {"linear", opaque, 0, 39, 0, 40 << 16, 2.0f, 2.0f, {-40}, counting(0, 40), 16384},
        {"linear unaligned", opaque, 1, 40, 0, 40 << 16, 2.0f, 2.0f, {-40}, counting(0, 40, 1), 16384},
        {"keyed linear", keyed, 1, 40, 0, 40 << 16, 2.0f, 2.0f, {-40}, counting(0, 40, 1), 16384},
        // Depth ratio one half over 32 pixels: the first 16 cover two thirds of the 24 texels, one a pixel; the
        // 17th pixel gets a step of its own, from t(16) = 2/3 to t(17) = 17 / 24.5: 10,700 / 16384 texel.
        {"seventeen", opaque, 0, 31, 0, 24 << 16, 0.5f, 1.0f, {-17}, counting(0, 17), 10700},
        {"keyed seventeen", keyed, 0, 31, 0, 24 << 16, 0.5f, 1.0f, {-17}, counting(0, 17), 10700},
        // A first skip of 16 is one offset step of two thirds of the span's 24 texels; the draw after it steps
        // from t(16) to t(18) = 0.72 over two pixels.
        {"first skip", opaque, 0, 31, 0, 24 << 16, 0.5f, 1.0f, {16, -2}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                                        -1, -1, -1, -1, -1, 16, 16, -1},
         10486},
        // Runs after a skip: the tail's offsets for the skip, then the next group from the skip's end.
        {"draw skip draw", opaque, 0, 15, 0, 16 << 16, 1.0f, 1.0f, {-3, 2, -4}, {0, 1, 2, -1, -1, 5, 6, 7, 8, -1},
         16384},
    };
    for (const PerspectiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        clear_frame();
        lines(0, 1);
        span(0, c.left_x, c.right_x, c.left_u, c.right_u, 5 << 16, 5 << 16);
        span_depths(0, c.left_depth, c.right_depth);
        log_().runs_of_line[0] = c.runs;
        run(c.routine, kMarkedRegisters);
        EXPECT_EQ(row(0, c.columns.size()), texels(c.columns, 5));
        EXPECT_EQ(word(soft::span_u_step), 0x4B400000u + c.u_step_units);
    }
}

TEST_P(PerspectiveFills, RowsAndColumnsWrap) {
    lines(0, 1);
    span(0, 0, 7, 252 << 16, 260 << 16, 2 << 16, 18 << 16);
    span_depths(0, 1.0f, 1.0f);
    log_().runs_of_line[0] = {-8};
    run(soft::span_tex_perspective, {});
    for (uint32_t x = 0; x < 8; ++x) EXPECT_EQ(pixel(0, x), texel_at((252 + x) & 0xFF, 2 + 2 * x)) << x;
    EXPECT_EQ(word(soft::span_run_end), pixel_at(0, 8));
    EXPECT_EQ(word(soft::perspective_run_cursor), soft::run_list);
}

TEST_P(PerspectiveFills, TheKeyedFillLeavesZeroTexelsAndStepsOverThem) {
    lines(0, 1);
    span(0, 0, 4, 0xC1 << 16, 0xC6 << 16, 0xA5 << 16, 0xA5 << 16);
    span_depths(0, 1.0f, 1.0f);
    write16(ctx, kTexture + 2 * (256 * 0xA5 + 0xC2), 0x0001);
    write16(ctx, kTexture + 2 * (256 * 0xA5 + 0xC4), 0x8000);
    log_().runs_of_line[0] = {-5};
    run(soft::span_tex_keyed_perspective, {});
    EXPECT_EQ(row(0, 6),
              (std::vector<uint16_t>{0x0002, 0x0001, kTexUntouched, 0x8000, texel_at(0xC5, 0xA5), kTexUntouched}));
}

TEST_P(PerspectiveFills, TheTextureIsFetchedAtTheFirstLineWithSomethingToDraw) {
    for (uint32_t routine : {soft::span_tex_perspective, soft::span_tex_keyed_perspective}) {
        SCOPED_TRACE(routine);
        log_().texture_uses.clear();
        lines(0, 5);
        for (uint32_t line = 0; line < 5; ++line) {
            span(line, 0, 3, 0, 4 << 16, 0, 0);
            span_depths(line, 1.0f, 1.0f);
        }
        log_().runs_of_line.clear();
        log_().runs_of_line[3] = {-2};
        log_().runs_of_line[4] = {1, -1};
        run(routine, {});
        EXPECT_EQ(log_().texture_uses, std::vector<uint32_t>{2}) << "once, at the fourth line";
        EXPECT_EQ(row(3, 3), (std::vector<uint16_t>{texel_at(0, 0), texel_at(1, 0), kTexUntouched}));
        EXPECT_EQ(row(4, 3), (std::vector<uint16_t>{kTexUntouched, texel_at(1, 0), kTexUntouched}));
    }
    // Outside the viewport or without lines: nothing asked, still counted.
    log_().asked.clear();
    for (auto [first, end] : {std::pair{0, 0}, std::pair{-1, 1}, std::pair{0, 481}}) {
        lines(first, end);
        run(soft::span_tex_perspective, {});
    }
    EXPECT_TRUE(log_().asked.empty());
    EXPECT_EQ(rasterized(), 5u);
}

TEST_P(PerspectiveFills, BrokenRunListsAndWideSpansEndTheLine) {
    lines(0, 3);
    for (uint32_t line = 0; line < 3; ++line) span_depths(line, 1.0f, 1.0f);
    span(0, 0, 1023, 0, 1024 << 16, 0, 0);  // 1,024 pixels: past the tables
    span(1, 0, 15, 0, 16 << 16, 0, 0);
    span(2, 0, 15, 0, 16 << 16, 0, 0);
    log_().runs_of_line[0] = {-2};
    log_().runs_of_line[1] = {-2, -2, -2};  // a draw where a skip belongs
    log_().runs_of_line[2] = {2000, -1};    // a skip past the tables
    run(soft::span_tex_perspective, {});
    EXPECT_EQ(row(0, 2), (std::vector<uint16_t>{kTexUntouched, kTexUntouched}));
    EXPECT_EQ(row(1, 3), (std::vector<uint16_t>{texel_at(0, 0), texel_at(1, 0), kTexUntouched}));
    EXPECT_EQ(pixel(2, 0), kTexUntouched);
}

// A tail entry reached with the fill's registers and x87 working set finishes the run, the line's other runs and
// the fill, and leaves the x87 stack as the fill found it.
TEST_P(PerspectiveFills, ATailEntryFinishesTheFillFromItsRegisters) {
    lines(0, 1);
    span(0, 0, 7, 0, 8 << 16, 3 << 16, 3 << 16);
    put32(soft::run_list, static_cast<uint32_t>(-2));
    put32(soft::run_list + 4, 3);
    put32(soft::run_list + 8, static_cast<uint32_t>(-1));
    put32(soft::run_list + 12, 0);
    put32(soft::perspective_run_cursor, soft::run_list);
    put32(soft::span_lines_left, 1);
    put32(soft::span_texture_base, kTexture);
    put32(soft::span_u_step, 0x4B400000u + 3 * 16384);  // the skip's offsets: three texels in u
    put32(soft::span_v_step, 0x4B400000u);
    // p = 5 (past the skip), tp = 5/8, D = 8, c = 0, eight texels in u over the span, none in v.
    uint32_t top = ctx.fpu_top;
    for (double v : {0.0, 8.0 * 16384, 0.0, 8.0, 5.0 / 8, 5.0}) fpu_push(ctx, v);
    uint32_t esp = ctx.esp;
    push32(ctx, 0x08765430);
    push32(ctx, soft::edge_table);
    push32(ctx, kTexFrame);
    ctx.ebx = (kTexture >> 1 & 0xFFFF0000u) | (3 << 8);
    ctx.ebp = 0;
    ctx.esi = 3;
    ctx.ecx = 1;  // one texel a pixel in u
    ctx.edx = 0;
    ctx.edi = kTexFrame;
    call_indirect(ctx, span_tail_entry(SpanTail::perspective_draw, 2));
    EXPECT_EQ(ctx.esp, esp);
    EXPECT_EQ(ctx.fpu_top, top);
    EXPECT_EQ(row(0, 7), (std::vector<uint16_t>{texel_at(0, 3), texel_at(1, 3), kTexUntouched, kTexUntouched,
                                                kTexUntouched, texel_at(5, 3), kTexUntouched}));
    EXPECT_EQ(word(soft::span_lines_left), 0u);
}

INSTANTIATE_TEST_SUITE_P(SoftwareBuild, PerspectiveFills, ::testing::Values(EngineBuild::software),
                         engine_build_test_name);

}  // namespace
}  // namespace recomp::test
