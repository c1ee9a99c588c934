// Where the question dialog's parts go in the 640 x 480 picture: the game's look (its dialog picture with the
// text area inside it), game fonts on a plain panel, or the built-in look.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/dialog/dialog_font.h"
#include "host/dialog/game_font.h"

namespace recomp {

struct DialogRect {
    float x = 0, y = 0, w = 0, h = 0;
    // x in [x, x + w), y in [y, y + h).
    bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct DialogLine {
    float x = 0, y = 0;
    std::string text;
};

struct DialogLayout {
    std::vector<DialogLine> lines;
    float title_x = 0, title_y = 0;
    std::string title;
    DialogRect panel, first_button, second_button;
    bool picture = false;  // the panel is the style's picture
};

struct DialogFonts {
    DialogFont title, text, button;
};

// The style's three game fonts, or the built-in font at scale 2 for the title and 1 for the rest.
DialogFonts dialog_fonts(const GameDialogStyle* style);

// The words of text (split at any white space) joined greedily into lines no wider than wrap_width; a word
// wider than that stands alone on its line. An empty text gives no lines.
std::vector<std::string> wrap_text(const DialogFont& font, std::string_view text, float wrap_width);

DialogLayout layout_dialog(std::string_view title, std::string_view text, const GameDialogStyle* style);

}  // namespace recomp
