// The fixture of the textured span fills: a synthetic EdgeTable, RunLists that a query double hands out line by
// line, a 256 x 256 texture whose every texel is known, and a texture_cache_use double that counts its calls.
#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "span_fill/span_fill_test.h"

namespace recomp::test {

inline constexpr uint32_t kTexFrame = 0x00600000, kTexPitch = 1280;
inline constexpr uint32_t kTexture = 0x00840000;  // on a 128 KB boundary
inline constexpr uint16_t kTexUntouched = 0xEEEE;

// The texel at (column, row): unique, and 0 only at (0xC3, 0xA5).
inline uint16_t texel_at(uint32_t column, uint32_t row) {
    return static_cast<uint16_t>(((row & 0xFF) << 8 | (column & 0xFF)) ^ 0xA5C3);
}

struct TexturedFillLog {
    std::map<uint32_t, std::vector<int32_t>> runs_of_line;
    std::vector<uint32_t> asked;           // lines asked of the span buffer
    std::vector<uint32_t> texture_uses;    // span_lines_left at each texture_cache_use
    uint32_t texture_answer = kTexture;
};
TexturedFillLog& textured_log();

void textured_query_double(CpuContext& ctx);
void texture_cache_use_double(CpuContext& ctx);

class TexturedFills : public SpanFillTest {
protected:
    TexturedFills();
    static uint32_t pixel_at(uint32_t line, uint32_t x) { return kTexFrame + kTexPitch * line + 2 * x; }
    uint16_t pixel(uint32_t line, uint32_t x) { return read16(ctx, pixel_at(line, x)); }
    void clear_frame();
    // Lines [first, end).
    void lines(int32_t first, int32_t end) {
        put32(soft::edge_first_line, static_cast<uint32_t>(first));
        put32(soft::edge_end_line, static_cast<uint32_t>(end));
    }
    // One line's span: ends and the 16.16 texture coordinates at them.
    void span(uint32_t line, int32_t left_x, int32_t right_x, int32_t left_u, int32_t right_u, int32_t left_v,
              int32_t right_v);
    void span_depths(uint32_t line, float left, float right);
    // The texel of pixel k of a line whose u and v start at (u, v) and step by (su, sv) per pixel, all 16.16.
    static uint16_t stepped_texel(int64_t u, int64_t su, int64_t v, int64_t sv, int64_t k) {
        return texel_at(static_cast<uint32_t>((u + k * su) >> 16), static_cast<uint32_t>((v + k * sv) >> 16));
    }
    uint32_t rasterized() { return word(at::frame_counters[EngineBuild::software] + 8); }
    TexturedFillLog& log_() { return textured_log(); }
};

}  // namespace recomp::test
