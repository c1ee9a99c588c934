/*
 * Turns a title and a question text into positions in the 640 x 480 picture. layout_dialog picks
 * the fonts, wraps the text, and then takes one of two ways: inside the style's picture the
 * content is centred in the text area, otherwise a plain panel grows with the number of lines.
 * Both stack downwards, so the buttons' place follows from the line count. Sums are kept in double
 * and narrowed to float when stored; no state outlives a call.
 */
#include "host/dialog/dialog_layout.h"

#include <algorithm>
#include <cmath>

namespace recomp {
namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

float floor_f(double v) { return float(std::floor(v)); }

// The positions stay 0 until layout_dialog fills them in.
DialogLayout with_lines(std::string_view title, std::vector<std::string> wrapped) {
    DialogLayout layout;
    layout.title = std::string(title);
    for (std::string& text : wrapped) layout.lines.push_back(DialogLine{0, 0, std::move(text)});
    return layout;
}

}  // namespace

DialogFonts dialog_fonts(const GameDialogStyle* style) {
    if (!style) return DialogFonts{{false, 2.0f, nullptr}, {false, 1.0f, nullptr}, {false, 1.0f, nullptr}};
    // The fonts point into style, so they must not be used after it is gone.
    return DialogFonts{{true, 1.0f, &style->fonts[0]}, {true, 1.0f, &style->fonts[1]}, {true, 1.0f, &style->fonts[2]}};
}

std::vector<std::string> wrap_text(const DialogFont& font, std::string_view text, float wrap_width) {
    const std::u32string codes = decode_utf8(text);
    const double space = measure_text(font, std::u32string_view(U" "));
    std::vector<std::string> lines;
    std::u32string line;
    double line_width = 0;
    size_t i = 0;
    while (i < codes.size()) {
        while (i < codes.size() && is_white_space(codes[i])) ++i;
        const size_t start = i;
        while (i < codes.size() && !is_white_space(codes[i])) ++i;
        // Only white space was left, so no further word follows.
        if (start == i) break;
        const std::u32string_view word(codes.data() + start, i - start);
        const double word_width = measure_text(font, word);
        // Widths add up character by character, so the joined line measures as the sum of its parts.
        if (!line.empty() && float(line_width + space + word_width) > wrap_width) {
            // With a limit of 420 and a space of 8, a word of 100 joins a line of 300 (408) but
            // breaks a line of 320 (428).
            lines.push_back(encode_utf8(line));
            line.clear();
            line_width = 0;
        }
        if (line.empty()) {
            line.assign(word);
            line_width = word_width;
        } else {
            line += U' ';
            line += word;
            line_width += space + word_width;
        }
    }
    if (!line.empty()) lines.push_back(encode_utf8(line));
    return lines;
}

DialogLayout layout_dialog(std::string_view title, std::string_view text, const GameDialogStyle* style) {
    const DialogFonts fonts = dialog_fonts(style);
    const float title_width = measure_text(fonts.title, title);

    if (style && style->picture) {
        const DialogPicture& picture = *style->picture;
        // Leaves 6 pixels on each side of the area. The 64-bit step keeps the subtraction from
        // overflowing; a negative result puts each word on its own line.
        const float wrap = float(int64_t(style->area_width) - 12);
        DialogLayout layout = with_lines(title, wrap_text(fonts.text, text, wrap));
        layout.picture = true;
        layout.panel = DialogRect{floor_f((640.0 - picture.width) / 2), floor_f((480.0 - picture.height) / 2),
                                  float(picture.width), float(picture.height)};
        const double left = double(layout.panel.x) + style->area_x;
        const double top = double(layout.panel.y) + style->area_y;
        const double centre = left + double(style->area_width) / 2;
        const double line_height = double(font_height(fonts.text)) + 3;
        const double button_height = double(font_height(fonts.button)) + 8;
        const double n = double(layout.lines.size());
        // What two buttons, the lines and a gap of 10 leave over. An area 200 high with buttons of
        // 20 and three lines of 16 leaves 102, so the text starts 51 down; text that is too tall
        // starts at the top and runs over the bottom.
        const double free = double(style->area_height) - (2 * button_height + n * line_height + 10);
        double y = top + std::floor(std::max(free / 2, 0.0));
        for (DialogLine& line : layout.lines) {
            line.x = floor_f(centre - measure_text(fonts.text, line.text) / 2.0);
            line.y = float(y);
            y += line_height;
        }
        const float button_x = float(left + 6), button_w = float(int64_t(style->area_width) - 12);
        // By now y is just below the last line; the second button touches the first.
        layout.first_button = DialogRect{button_x, float(y + 10), button_w, float(button_height)};
        layout.second_button = DialogRect{button_x, float(y + 10 + button_height), button_w, float(button_height)};
        layout.title_x = floor_f(centre - title_width / 2.0);
        // title_line is the middle of the title, so half the font's height is taken off.
        layout.title_y = float(double(layout.panel.y) + style->title_line -
                               std::floor(double(font_height(fonts.title)) / 2));
        return layout;
    }

    DialogLayout layout = with_lines(title, wrap_text(fonts.text, text, 420.0f));
    const double line_height = style ? double(font_height(fonts.text)) + 3 : 12.0;
    const double title_height = style ? double(font_height(fonts.title)) : 16.0;
    const double n = double(layout.lines.size());
    // The 112 is 20 above and 20 below the title, 20 above the buttons, 32 for them and 20 below.
    // Two built-in lines give 24 + 16 + 112 = 152, so the panel starts at 164 and the buttons at
    // 264.
    const double panel_height = n * line_height + title_height + 112;
    layout.panel = DialogRect{90, floor_f((480 - panel_height) / 2), 460, float(panel_height)};
    // A long title keeps the text's left margin and runs over to the right.
    layout.title_x = std::max(floor_f(320 - title_width / 2.0), 110.0f);
    layout.title_y = layout.panel.y + 20;
    const double first_top = double(layout.panel.y) + 20 + title_height + 20;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        layout.lines[i].x = 110;
        layout.lines[i].y = float(first_top + double(i) * line_height);
    }
    const float buttons_y = float(first_top + n * line_height + 20);
    layout.first_button = DialogRect{140, buttons_y, 160, 32};
    layout.second_button = DialogRect{340, buttons_y, 160, 32};
    return layout;
}

}  // namespace recomp
