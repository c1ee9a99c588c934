// The dialog's two kinds of font: the game's bitmap fonts, when they could be read, or SDL's built-in 8 x 8 text
// font, scaled. Coordinates are pixels of the 640 x 480 picture. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/dialog/dialog_ops.h"
#include "host/dialog/game_font.h"
#include "host/video/video_state.h"

namespace recomp {

struct DialogFont {
    bool game = false;              // the game font rather than the built-in one
    float scale = 1.0f;             // the built-in font's scale, 1 or 2
    const GameFont* font = nullptr;  // set when game is true
};

// One horizontal run of equal ink pixels of one glyph row.
struct GlyphRun {
    int32_t x = 0, y = 0, length = 0;
    uint8_t colour_index = 1;  // 1 or 2
};

struct FontMetrics {
    int32_t ascent = 0, descent = 0;
};

// The code points of UTF-8 text; every invalid sequence gives U+FFFD.
std::u32string decode_utf8(std::string_view text);
std::string encode_utf8(std::u32string_view text);

// U+0020 to U+007E as their bytes, anything else as '?'.
std::string to_debug_text(std::string_view text);
// Codes for a game font: up to U+00FF as Latin-1, anything else as '?'.
std::vector<uint8_t> collect_text_chars(std::string_view text);

FontMetrics game_font_metrics(const GameFont& font);
// 8 x scale for the built-in font; ascent + descent for a game font.
float font_height(const DialogFont& font);

float measure_text(const DialogFont& font, std::string_view text);
float measure_text(const DialogFont& font, std::u32string_view text);

std::vector<GlyphRun> layout_glyphs(const GameFont& font, std::string_view text, int32_t pen_x, int32_t baseline);

// The steps that draw text with its top-left corner at (x, y).
void push_text(std::vector<DialogOp>& ops, const DialogFont& font, std::string_view text, Rgb8 colour, float x,
               float y);
void draw_text_run(const VideoState& video, const DialogFont& font, std::string_view text, Rgb8 colour, float x,
                   float y);

// A float as a 32-bit integer toward zero: NaN gives 0, values beyond the range saturate.
int32_t to_i32(float value);

}  // namespace recomp
