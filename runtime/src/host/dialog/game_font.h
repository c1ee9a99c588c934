// The game's own look for the question dialog: its bitmap fonts and dialog picture, read from the game's files
// by the game adaptations before the first question. Absent until then (and when they cannot be read); the
// dialog then uses its built-in look.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/mod/host_state.h"

namespace recomp {

struct Rgb8 {
    uint8_t r = 0, g = 0, b = 0;
};

// One character's bitmap: rows of `width` bytes, top row first (the last row may be shorter); bytes 1 and 2 are
// ink of the font's colour and second colour, anything else is transparent. A width of 0 reads as rows of one
// byte.
struct GameGlyph {
    std::vector<uint8_t> pixels;
    uint32_t width = 0;
    int32_t height = 0;
    int32_t x_offset = 0;  // subtracted from the pen position
    int32_t ascent = 0;    // how far the top row lies above the baseline
};

struct GameFont {
    std::vector<std::optional<GameGlyph>> glyphs;  // indexed by character code
    int32_t space_width = 0;
    int32_t spacing = 0;  // added after every character and after a space
    Rgb8 colour;
    Rgb8 second_colour;
};

// 32-bit ARGB pixels, row after row.
struct DialogPicture {
    std::vector<uint32_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct GameDialogStyle {
    std::array<GameFont, 3> fonts;  // title, text, buttons
    std::optional<DialogPicture> picture;
    int32_t area_x = 0, area_y = 0, area_width = 0, area_height = 0;  // the text area inside the picture
    int32_t title_line = 0;                                           // the title's y inside the picture
    Rgb8 selected_colour;                                             // label colour of the selected button
};

struct DialogStyleGroup {
    std::optional<GameDialogStyle> style;
};

inline std::optional<GameDialogStyle>& game_dialog_style(HostState& host) {
    return host.group<DialogStyleGroup>().style;
}

}  // namespace recomp
