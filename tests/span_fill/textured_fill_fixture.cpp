/*
 * Isolates the textured span fills from the span buffer and the texture cache by registering
 * doubles at those routines' addresses and filling guest memory with a known texture and frame. A
 * test describes a line with span and span_depths, puts its runs into the shared log and runs a
 * fill, which calls back into the doubles; they answer from the log and note each call there. The
 * log is a single static object, so the constructor resets it before each test.
 */
#include "span_fill/textured_fill_test.h"

namespace recomp::test {

TexturedFillLog& textured_log() {
    static TexturedFillLog log;
    return log;
}

void textured_query_double(CpuContext& ctx) {
    TexturedFillLog& log = textured_log();
    uint32_t line = (ctx.esi - soft::edge_table) / 4;
    log.asked.push_back(line);
    // Looking with count first keeps operator[] from adding an entry for a line the test never
    // described.
    std::vector<int32_t> runs = log.runs_of_line.count(line) ? log.runs_of_line[line] : std::vector<int32_t>{};
    runs.push_back(0);
    for (uint32_t i = 0; i < runs.size(); ++i) write32(ctx, soft::run_list + 4 * i, static_cast<uint32_t>(runs[i]));
    // Only the terminating zero is in the list, so the zero flag reports that the line has no
    // runs.
    ctx.zf = runs.size() == 1;
    return_cdecl_void(ctx);
}

void texture_cache_use_double(CpuContext& ctx) {
    TexturedFillLog& log = textured_log();
    log.texture_uses.push_back(read32(ctx, soft::span_lines_left));
    write32(ctx, soft::span_texture_base, log.texture_answer);
    ctx.ebx = log.texture_answer;
    return_cdecl_void(ctx);
}

TexturedFills::TexturedFills() {
    textured_log() = TexturedFillLog{};
    register_function(soft::span_buffer_insert, textured_query_double);
    register_function(soft::span_buffer_uncovered, textured_query_double);
    register_function(soft::span_buffer_clip, textured_query_double);
    register_function(soft::texture_cache_use, texture_cache_use_double);
    put32(at::view_origin[EngineBuild::software], kTexFrame);
    put32(at::view_pitch[EngineBuild::software], kTexPitch);
    put32(at::view_height[EngineBuild::software], 480);
    put32(at::engine_bits_per_pixel[EngineBuild::software], 16);
    put32(at::frame_counters[EngineBuild::software] + 8, 0);
    run(soft::build_reciprocal_tables, {});
    for (uint32_t row = 0; row < 256; ++row)
        for (uint32_t column = 0; column < 256; ++column)
            write16(ctx, kTexture + 2 * (256 * row + column), texel_at(column, row));
    clear_frame();
}

void TexturedFills::clear_frame() {
    for (uint32_t line = 0; line < 8; ++line)
        for (uint32_t x = 0; x < 128; ++x) write16(ctx, pixel_at(line, x), kTexUntouched);
}

void TexturedFills::span(uint32_t line, int32_t left_x, int32_t right_x, int32_t left_u, int32_t right_u,
                         int32_t left_v, int32_t right_v) {
    // Each field is an array of its own with one 4-byte cell per line, and the right end repeats
    // the layout edge_right_set further on. right_x is inclusive: ends 0 and 28 make 29 pixels.
    uint32_t cell = soft::edge_table + 4 * line;
    put32(cell, static_cast<uint32_t>(left_x));
    put32(cell + soft::edge_left_u, static_cast<uint32_t>(left_u));
    put32(cell + soft::edge_left_v, static_cast<uint32_t>(left_v));
    put32(cell + soft::edge_right_set, static_cast<uint32_t>(right_x));
    put32(cell + soft::edge_right_set + soft::edge_left_u, static_cast<uint32_t>(right_u));
    put32(cell + soft::edge_right_set + soft::edge_left_v, static_cast<uint32_t>(right_v));
}

void TexturedFills::span_depths(uint32_t line, float left, float right) {
    uint32_t cell = soft::edge_table + 4 * line;
    write_f32(ctx, cell + soft::edge_left_depth, left);
    write_f32(ctx, cell + soft::edge_right_set + soft::edge_left_depth, right);
}

}  // namespace recomp::test
