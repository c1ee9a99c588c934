// The software build's flat and translucent span fills over a synthetic EdgeTable and RunList: the line walk, the
// run shapes, the colour word, the uncovered fill's single-pixel gaps and the blend.
#include <map>
#include <vector>

#include "span_fill/span_fill_test.h"

namespace recomp::test {
namespace {

constexpr EngineBuild kSoftware = EngineBuild::software;
constexpr uint32_t kFrame = 0x00600000, kPitch = 1280;
constexpr uint16_t kUntouched = 0xEEEE;

// The query doubles: the RunList of each line as the test gives it (none: no run), and the cells asked.
std::map<uint32_t, std::vector<int32_t>> runs_of_line;
std::vector<uint32_t> asked;

void query_double(CpuContext& ctx) {
    uint32_t line = (ctx.esi - ::pyrvane::at::edge_table) / 4;
    asked.push_back(line);
    std::vector<int32_t> runs = runs_of_line.count(line) ? runs_of_line[line] : std::vector<int32_t>{};
    runs.push_back(0);
    for (uint32_t i = 0; i < runs.size(); ++i)
        write32(ctx, ::pyrvane::at::run_list + 4 * i, static_cast<uint32_t>(runs[i]));
    ctx.zf = runs.size() == 1;
    return_cdecl_void(ctx);
}

class FlatFills : public SpanFillTest {
protected:
    FlatFills() {
        runs_of_line.clear();
        asked.clear();
        register_function(soft::span_buffer_insert, query_double);
        register_function(soft::span_buffer_uncovered, query_double);
        register_function(soft::span_buffer_clip, query_double);
        put32(at::view_origin[kSoftware], kFrame);
        put32(at::view_pitch[kSoftware], kPitch);
        put32(at::view_height[kSoftware], 480);
        put32(at::engine_bits_per_pixel[kSoftware], 16);
        put32(at::frame_counters[kSoftware] + 8, 0);
        for (uint32_t line = 0; line < 8; ++line)
            for (uint32_t x = 0; x < 32; ++x) write16(ctx, pixel_at(line, x), kUntouched);
    }
    static uint32_t pixel_at(uint32_t line, uint32_t x) { return kFrame + kPitch * line + 2 * x; }
    uint16_t pixel(uint32_t line, uint32_t x) { return read16(ctx, pixel_at(line, x)); }
    // Lines [first, end) with the given left_x.
    void lines(int32_t first, int32_t end, uint32_t left_x = 0) {
        put32(soft::edge_first_line, static_cast<uint32_t>(first));
        put32(soft::edge_end_line, static_cast<uint32_t>(end));
        for (int32_t line = std::max(first, 0); line < std::min(end, 768); ++line)
            put32(soft::edge_table + 4 * static_cast<uint32_t>(line), left_x);
    }
    // The pixels of a line from x 0 as written (0 for kUntouched).
    std::vector<uint16_t> row(uint32_t line, uint32_t count) {
        std::vector<uint16_t> out;
        for (uint32_t x = 0; x < count; ++x) out.push_back(pixel(line, x) == kUntouched ? 0 : pixel(line, x));
        return out;
    }
    uint32_t rasterized() { return word(at::frame_counters[kSoftware] + 8); }
};

TEST_P(FlatFills, RunsAreAlignedThenWrittenTwoPixelsAWord) {
    put32(soft::current_colour, 0x1234);
    // Line 0 from x 1 (two bytes past a multiple of four): 1 pixel, skip 2, 3 pixels, skip 1, 4 pixels.
    lines(0, 1, 1);
    runs_of_line[0] = {-1, 2, -3, 1, -4};
    run(soft::span_fill_flat, {});
    EXPECT_EQ(row(0, 14), (std::vector<uint16_t>{0, 0x1234, 0, 0, 0x1234, 0x1234, 0x1234, 0, 0x1234, 0x1234, 0x1234,
                                                  0x1234, 0, 0}));
    EXPECT_EQ(word(soft::current_colour), 0x12341234u) << "the pixel pair is written back";
    EXPECT_EQ(rasterized(), 1u);
    EXPECT_EQ(asked, std::vector<uint32_t>{0});
}

TEST_P(FlatFills, TheLinesOfThePolygonAreWalkedWithinTheViewport) {
    put32(soft::current_colour, 0x0001);
    put32(at::view_height[kSoftware], 4);
    // Down to the viewport's last line (end = height): every line asked, the lines with runs drawn.
    lines(1, 4, 2);
    runs_of_line[1] = {-2};
    runs_of_line[3] = {1, -1};
    run(soft::span_fill_flat, {});
    EXPECT_EQ(asked, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(row(1, 5), (std::vector<uint16_t>{0, 0, 1, 1, 0}));
    EXPECT_EQ(row(2, 5), (std::vector<uint16_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(row(3, 5), (std::vector<uint16_t>{0, 0, 0, 1, 0}));
    EXPECT_EQ(word(soft::span_lines_left), 0u);

    // One line past the viewport, a negative first line, or no lines: nothing, but counted.
    asked.clear();
    for (auto [first, end] : {std::pair{1, 5}, std::pair{-1, 2}, std::pair{3, 3}, std::pair{0x7fff, -0x7fff}}) {
        lines(first, end);
        run(soft::span_fill_flat, {});
    }
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(rasterized(), 5u);
}

TEST_P(FlatFills, LinesPastTheTableAreNotAsked) {
    put32(at::view_height[kSoftware], 1000);
    lines(760, 800);
    run(soft::span_fill_flat, {});
    ASSERT_EQ(asked.size(), 8u);
    EXPECT_EQ(asked.back(), 767u);
}

TEST_P(FlatFills, AtFifteenBitsTheColourBecomesRgb555) {
    put32(at::engine_bits_per_pixel[kSoftware], 15);
    lines(0, 1);
    runs_of_line[0] = {-2};
    for (auto [colour, pair] : {std::pair{0xFFFFu, 0x7FFF7FFFu}, std::pair{0xF800u, 0x7C007C00u},
                                std::pair{0x07E0u, 0x03E003E0u}}) {
        put32(soft::current_colour, colour);
        run(soft::span_fill_flat, {});
        EXPECT_EQ(word(soft::current_colour), pair);
        EXPECT_EQ(word(pixel_at(0, 0)), pair);
    }
}

TEST_P(FlatFills, TheUncoveredFillLeavesOutSinglePixelRuns) {
    put32(soft::current_colour, 0x0005);
    lines(0, 1);
    runs_of_line[0] = {2, -1, 2, -2, 1, -1};
    run(soft::span_fill_flat_uncovered, {});
    EXPECT_EQ(row(0, 10), (std::vector<uint16_t>{0, 0, 0, 0, 0, 5, 5, 0, 0, 0}));
    EXPECT_EQ(asked, std::vector<uint32_t>{0});
}

TEST_P(FlatFills, TranslucentFillsAddHalfTheColourToHalfThePixel) {
    struct Case {
        uint32_t routine, colour, pair;
        uint16_t frame, blended;
    } cases[] = {{soft::span_fill_translucent_565, 0xFFFF, 0x7BEF7BEF, 0x0000, 0x7BEF},
                 {soft::span_fill_translucent_565, 0xFFFF, 0x7BEF7BEF, 0xFFFF, 0xF7DE},
                 {soft::span_fill_translucent_555, 0x7FFF, 0x3DEF3DEF, 0x7FFF, 0x7BDE},
                 {soft::span_fill_translucent_555, 0x7FFF, 0x3DEF3DEF, 0x0000, 0x3DEF}};
    lines(0, 1, 1);
    // From x 1: the alignment pixel, a pass of eight, three pairs and the odd pixel; a skip; one more pixel.
    runs_of_line[0] = {-16, 2, -1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        for (uint32_t x = 0; x < 32; ++x) write16(ctx, pixel_at(0, x), c.frame);
        put32(soft::current_colour, c.colour);
        run(c.routine, {});
        EXPECT_EQ(word(soft::current_colour), c.pair);
        for (uint32_t x = 0; x < 22; ++x) {
            bool drawn = (x >= 1 && x <= 16) || x == 19;
            EXPECT_EQ(pixel(0, x), drawn ? c.blended : c.frame) << x;
        }
        EXPECT_EQ(word(soft::span_run_end), pixel_at(0, 20)) << "the end of the last run";
    }
    EXPECT_EQ(asked.size(), 4u);
}

TEST_P(FlatFills, BlendedPixelsKeepTheirChannelsApart) {
    put32(soft::current_colour, 0xF81F);  // red and blue full: half is red 15, blue 15
    lines(0, 1);
    runs_of_line[0] = {-2};
    write16(ctx, pixel_at(0, 0), 0x07E0);  // green full
    write16(ctx, pixel_at(0, 1), 0x0821);  // the lowest bit of every channel
    run(soft::span_fill_translucent_565, {});
    EXPECT_EQ(pixel(0, 0), 0x7BEF);
    EXPECT_EQ(pixel(0, 1), 0x780F);
}

// The shaded fill over a ramp whose entry i is kRampColour + i.
constexpr uint32_t kRamp = 0x00700000;
constexpr uint16_t kRampColour = 0x4000;

class ShadedFill : public FlatFills {
protected:
    ShadedFill() {
        for (uint32_t i = 0; i < 256; ++i) write16(ctx, kRamp + 2 * i, static_cast<uint16_t>(kRampColour + i));
        put32(soft::current_shade_ramp, kRamp);
        put32(soft::current_colour, 0x1234);
    }
    // Line `line` alone, from left_x to right_x with the shade values at its ends.
    void shaded_line(uint32_t line, uint32_t left_x, uint32_t right_x, int32_t left_shade, int32_t right_shade) {
        lines(static_cast<int32_t>(line), static_cast<int32_t>(line) + 1, left_x);
        uint32_t cell = soft::edge_table + 4 * line;
        put32(cell + soft::edge_right_set, right_x);
        put32(cell + soft::edge_left_shade, static_cast<uint32_t>(left_shade));
        put32(cell + soft::edge_right_set + soft::edge_left_shade, static_cast<uint32_t>(right_shade));
    }
    // The ramp indices of a line's pixels from x 0 (-1 for a pixel not written).
    std::vector<int> indices(uint32_t line, uint32_t count) {
        std::vector<int> out;
        for (uint32_t x = 0; x < count; ++x)
            out.push_back(pixel(line, x) == kUntouched ? -1 : static_cast<int>(pixel(line, x)) - kRampColour);
        return out;
    }
};

TEST_P(ShadedFill, PixelsTakeTheRampEntryOfTheirShadeValue) {
    struct Case {
        const char* name;
        uint32_t left_x, right_x;
        int32_t left_shade, right_shade;
        std::vector<int32_t> runs;
        std::vector<int> expected;  // from x 0
        uint32_t run_end_x;
    } cases[] = {
        // Step 0x10000: entries 0 to 3, one step short of the right end.
        {"width 4", 0, 3, 0, 0x40000, {-4}, {0, 1, 2, 3, -1}, 4},
        // The same from x 1: the aligning pixel, a pair, the odd pixel.
        {"unaligned", 1, 4, 0, 0x40000, {-4}, {-1, 0, 1, 2, 3, -1}, 5},
        // A first skip of 5 steps the value by 5 steps.
        {"first skip", 0, 9, 0x20000, 0x20000 + 10 * 0x8000, {5, -5}, {-1, -1, -1, -1, -1, 4, 5, 5, 6, 6, -1}, 10},
        // Skips of eight and more, and a skip that ends the line.
        {"long skip", 0, 19, 0, 20 * 0x10000, {17, -2, 1}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                         -1, -1, -1, 17, 18, -1},
         20},
        // Falling shade: the step is truncated toward zero (-0x10000 / 3 = -0x5555).
        {"falling", 0, 2, 0x30000, 0x20000, {-3}, {3, 2, 2, -1}, 3},
        // A run of 10: the aligned pairs and passes of eight.
        {"ten", 0, 9, 0x10000, 0x10000 + 10 * 0x10000, {-10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t x = 0; x < 32; ++x) write16(ctx, pixel_at(0, x), kUntouched);
        shaded_line(0, c.left_x, c.right_x, c.left_shade, c.right_shade);
        runs_of_line[0] = c.runs;
        run(soft::span_fill_shaded, {});
        EXPECT_EQ(indices(0, static_cast<uint32_t>(c.expected.size())), c.expected);
        EXPECT_EQ(word(soft::span_run_end), pixel_at(0, c.run_end_x));
    }
    EXPECT_EQ(word(soft::current_colour), 0x1234u) << "the polygon colour is left alone";
    EXPECT_EQ(rasterized(), 6u);
}

TEST_P(ShadedFill, LinesAreWalkedAndAskedOfTheSpanBufferInsert) {
    put32(at::view_height[kSoftware], 4);
    shaded_line(1, 0, 1, 0x10000, 0x30000);
    shaded_line(2, 2, 3, 0x50000, 0x50000);
    lines(1, 3);
    put32(soft::edge_table + 4 * 2, 2);
    runs_of_line[2] = {-2};
    run(soft::span_fill_shaded, {});
    EXPECT_EQ(asked, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(indices(1, 4), (std::vector<int>{-1, -1, -1, -1})) << "a line without runs";
    EXPECT_EQ(indices(2, 5), (std::vector<int>{-1, -1, 5, 5, -1}));

    asked.clear();
    lines(1, 5);
    run(soft::span_fill_shaded, {});
    EXPECT_TRUE(asked.empty()) << "a line past the viewport drops the polygon";
    EXPECT_EQ(rasterized(), 2u);
}

TEST_P(ShadedFill, ShadeValuesOutsideTheRampTakeItsNearestEnd) {
    write16(ctx, kRamp - 2, 0xBAD0);
    write16(ctx, kRamp + 2 * 256, 0xBAD1);
    shaded_line(0, 0, 3, -0x20000, -0x20000);
    runs_of_line[0] = {-2};
    run(soft::span_fill_shaded, {});
    EXPECT_EQ(indices(0, 2), (std::vector<int>{0, 0}));
    shaded_line(0, 0, 3, 0x7fff0000, 0x7fff0000);
    run(soft::span_fill_shaded, {});
    EXPECT_EQ(indices(0, 2), (std::vector<int>{255, 255}));
    // A right end left of the left end is taken as one pixel wide.
    shaded_line(0, 5, 2, 0, 0x30000);
    runs_of_line[0] = {-1};
    run(soft::span_fill_shaded, {});
    EXPECT_EQ(pixel(0, 5), kRampColour);
}

// A translucent or shaded fill finishes each run where the entry of its tail table for the count left would (the
// game's fill jumps there), but draws or steps over those pixels in its own loop: the record of a run's calls
// (trace_calls) shows each such tail, as the table gives it, performed in place, and no table entry entered. Our
// tables, entry r of each at its own test address. The runs from x 1: 13 pixels (the aligning pixel, a pass of
// eight, tail 4); a skip of 11 (a leap of eight, skip tail 3); 3 pixels from x 25 (the aligning pixel, tail 2); a
// skip of 1 (skip tail 1); 1 pixel from x 29 (the aligning pixel, tail 0).
TEST_P(ShadedFill, TheTailOfEachRunsLastPixelsIsRecordedAsPerformedInPlace) {
    constexpr uint32_t kTailCode = 0x7E300000;
    const uint32_t tables[] = {soft::translucent_tail_table_565, soft::translucent_tail_table_555,
                               soft::shaded_tail_table, soft::shaded_skip_tail_table};
    auto entry = [&](uint32_t table, uint32_t count) {
        for (uint32_t t = 0; t < 4; ++t)
            if (tables[t] == table) return kTailCode + 0x1000 * t + 0x10 * count;
        return 0u;
    };
    for (uint32_t table : tables)
        for (uint32_t count = 0; count < 8; ++count) put32(table + 4 * count, entry(table, count));
    struct Case {
        uint32_t routine;
        std::vector<std::pair<uint32_t, uint32_t>> tails;  // (table, count), each performed once
    };
    const Case cases[] = {
        {soft::span_fill_translucent_565,
         {{soft::translucent_tail_table_565, 4}, {soft::translucent_tail_table_565, 2},
          {soft::translucent_tail_table_565, 0}}},
        {soft::span_fill_translucent_555,
         {{soft::translucent_tail_table_555, 4}, {soft::translucent_tail_table_555, 2},
          {soft::translucent_tail_table_555, 0}}},
        {soft::span_fill_shaded,
         {{soft::shaded_tail_table, 4}, {soft::shaded_skip_tail_table, 3}, {soft::shaded_tail_table, 2},
          {soft::shaded_skip_tail_table, 1}, {soft::shaded_tail_table, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "routine " << std::hex << c.routine);
        shaded_line(0, 1, 40, 0, 0x280000);
        runs_of_line[0] = {-13, 11, -3, 1, -1};
        ctx.function_call_counts.clear();
        ctx.in_place_counts.clear();
        ctx.trace_calls = true;
        run(c.routine, {});
        ctx.trace_calls = false;
        size_t in_place = 0, entered = 0;
        for (uint32_t table : tables)
            for (uint32_t count = 0; count < 8; ++count) {
                in_place += ctx.in_place_counts.count(entry(table, count));
                entered += ctx.function_call_counts.count(entry(table, count));
            }
        for (auto [table, count] : c.tails)
            EXPECT_EQ(ctx.in_place_counts.count(entry(table, count)), 1u) << "tail " << count << " of " << std::hex
                                                                           << table;
        EXPECT_EQ(in_place, c.tails.size());
        EXPECT_EQ(entered, 0u) << "a tail entry's own code does not run";
        EXPECT_EQ(ctx.function_call_counts.count(c.routine), 1u) << "the fill itself is entered";
    }
}

INSTANTIATE_TEST_SUITE_P(SoftwareBuild, ShadedFill, ::testing::Values(EngineBuild::software), engine_build_test_name);

INSTANTIATE_TEST_SUITE_P(SoftwareBuild, FlatFills, ::testing::Values(EngineBuild::software), engine_build_test_name);

}  // namespace
}  // namespace recomp::test
