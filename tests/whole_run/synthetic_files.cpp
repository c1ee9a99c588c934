// The synthetic game folder's data files.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/game_fixture_action2.h"
#include "whole_run/synthetic_modules.h"
#include "whole_run/synthetic_model_mission.h"
#include "whole_run/synthetic_rule_missions.h"
#include "whole_run/synthetic_unit_kinds.h"

namespace whole_run {
namespace {

// A game script of these lines, with the game's line ends and the end line.
template <typename Lines>
std::string script_of(const Lines& lines) {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text + ".#END\r\n";
}
std::string script(std::initializer_list<std::string_view> lines) { return script_of(lines); }
std::string script(const std::vector<std::string>& lines) { return script_of(lines); }
std::string script(std::initializer_list<std::string_view> lines, const std::vector<std::string>& more) {
    std::vector<std::string> all(lines.begin(), lines.end());
    all.insert(all.end(), more.begin(), more.end());
    return script_of(all);
}

void le16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void le32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// An 8-bit BMP file: the palette's colours (0xRRGGBB) and the pixels, top row first.
std::vector<uint8_t> bmp8(int32_t width, int32_t height, const std::vector<uint32_t>& palette,
                          const std::vector<uint8_t>& pixels) {
    const uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
    const uint32_t offset = 14 + 40 + 4 * 256, size = offset + stride * static_cast<uint32_t>(height);
    std::vector<uint8_t> b;
    le16(b, 0x4D42);
    le32(b, size);
    le32(b, 0);
    le32(b, offset);
    le32(b, 40);
    le32(b, static_cast<uint32_t>(width));
    le32(b, static_cast<uint32_t>(height));
    le16(b, 1);
    le16(b, 8);
    for (int i = 0; i < 6; ++i) le32(b, i == 4 ? 256 : 0);
    for (uint32_t i = 0; i < 256; ++i) le32(b, i < palette.size() ? palette[i] & 0xFFFFFF : 0);
    for (int32_t row = height - 1; row >= 0; --row) {
        for (uint32_t x = 0; x < stride; ++x)
            b.push_back(x < static_cast<uint32_t>(width) ? pixels[static_cast<size_t>(row * width) + x] : 0);
    }
    return b;
}

// A grey ramp over the 256 entries, with a few colours of our own at the start.
std::vector<uint32_t> synthetic_palette() {
    std::vector<uint32_t> p(256);
    for (uint32_t i = 0; i < 256; ++i) p[i] = i * 0x010101;
    p[1] = 0x2040a0;
    p[2] = 0xe0c040;
    p[3] = 0x40a060;
    return p;
}

// A small picture of one colour, read for its palette.
std::vector<uint8_t> palette_file(uint8_t colour) {
    return bmp8(4, 4, synthetic_palette(), std::vector<uint8_t>(16, colour));
}

// A 640 x 480 page picture of our own: bands of the palette's colours with a frame, different for each seed.
std::vector<uint8_t> page_picture(uint32_t seed) {
    std::vector<uint8_t> pixels(640 * 480);
    for (uint32_t y = 0; y < 480; ++y) {
        for (uint32_t x = 0; x < 640; ++x) {
            uint8_t v = static_cast<uint8_t>(16 + ((x / 40 + y / 30 + seed) % 8) * 24);
            if (x < 8 || y < 8 || x >= 632 || y >= 472) v = static_cast<uint8_t>(1 + seed % 3);
            pixels[y * 640 + x] = v;
        }
    }
    return bmp8(640, 480, synthetic_palette(), pixels);
}

// The mission page's picture of the landing, 120 x 80: a blue sea with a yellow shore and a green field, framed,
// whose corners hold palette index 0xFE, which the page draws as holes through which its view shows.
std::vector<uint8_t> landing_picture() {
    constexpr int32_t kW = 120, kH = 80, kCorner = 12;
    std::vector<uint8_t> pixels(kW * kH);
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            uint8_t v = x < 50 ? 1 : x < 62 ? 2 : 3;
            if (x < 3 || y < 3 || x >= kW - 3 || y >= kH - 3) v = 200;
            int32_t cx = x < kW / 2 ? x : kW - 1 - x, cy = y < kH / 2 ? y : kH - 1 - y;
            if (cx + cy < kCorner) v = 0xFE;
            pixels[static_cast<size_t>(y * kW + x)] = v;
        }
    }
    return bmp8(kW, kH, synthetic_palette(), pixels);
}

// A mono 16-bit PCM WAV file of a short rising tone.
std::vector<uint8_t> wav(uint32_t samples) {
    std::vector<uint8_t> b;
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    le32(b, 36 + 2 * samples);
    tag("WAVE");
    tag("fmt ");
    le32(b, 16);
    le16(b, 1);
    le16(b, 1);
    le32(b, 22050);
    le32(b, 44100);
    le16(b, 2);
    le16(b, 16);
    tag("data");
    le32(b, 2 * samples);
    for (uint32_t i = 0; i < samples; ++i) le16(b, static_cast<uint16_t>((i * 97) % 4096));
    return b;
}

// A sprite set as the game's picture builder writes it and its drawing code reads it: a 20-byte head (+0 255,
// +4 the frame count, +8 the file's size, +12 the frames' offset, +16 the pixels' offset), 36-byte frame records
// (+0 2, +4 width, +8 height, +16 the frame's pixel offset, +24 its pixel bytes, +28 and +32 the drawing offsets:
// the frame is drawn that far left of and above the given point) and the frames' 8-bit pixels, rows top first.
struct SpriteFrame {
    int32_t width = 0, height = 0, dx = 0, dy = 0;
    std::vector<uint8_t> pixels;  // width x height
};
std::vector<uint8_t> sprite_set(const std::vector<SpriteFrame>& frames) {
    constexpr uint32_t kHead = 20, kFrame = 36;
    const uint32_t count = static_cast<uint32_t>(frames.size()), pixels_at = kHead + kFrame * count;
    uint32_t pixel_bytes = 0;
    for (const SpriteFrame& f : frames) pixel_bytes += static_cast<uint32_t>(f.pixels.size());
    std::vector<uint8_t> b;
    le32(b, 255);
    le32(b, count);
    le32(b, pixels_at + pixel_bytes);
    le32(b, kHead);
    le32(b, pixels_at);
    uint32_t offset = 0;
    for (const SpriteFrame& f : frames) {
        le32(b, 2);
        le32(b, static_cast<uint32_t>(f.width));
        le32(b, static_cast<uint32_t>(f.height));
        le32(b, 0);
        le32(b, offset);
        le32(b, 0);
        le32(b, static_cast<uint32_t>(f.pixels.size()));
        le32(b, static_cast<uint32_t>(f.dx));
        le32(b, static_cast<uint32_t>(f.dy));
        offset += static_cast<uint32_t>(f.pixels.size());
    }
    for (const SpriteFrame& f : frames) b.insert(b.end(), f.pixels.begin(), f.pixels.end());
    return b;
}

// Our own 5 x 7 letters, digits and signs: '#' is ink. Lower-case letters take the capitals' shapes; a character
// without a shape is an open box.
struct Shape {
    char c;
    const char* rows[7];
};
constexpr Shape kShapes[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ### "}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {',', {"     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
    {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
    {'_', {"     ", "     ", "     ", "     ", "     ", "     ", "#####"}},
    {'(', {"   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "}},
    {')', {" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "}},
    {'\'', {"  #  ", "  #  ", " #   ", "     ", "     ", "     ", "     "}},
    {'"', {" # # ", " # # ", "     ", "     ", "     ", "     ", "     "}},
    {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
    {'=', {"     ", "     ", "#####", "     ", "#####", "     ", "     "}},
    {'*', {"     ", "# # #", " ### ", "#####", " ### ", "# # #", "     "}},
    {'%', {"##  #", "##  #", "   # ", "  #  ", " #   ", "#  ##", "#  ##"}},
    {';', {"     ", " ##  ", " ##  ", "     ", " ##  ", "  #  ", " #   "}},
    {'#', {" # # ", " # # ", "#####", " # # ", "#####", " # # ", " # # "}},
    {'<', {"   # ", "  #  ", " #   ", "#    ", " #   ", "  #  ", "   # "}},
    {'>', {" #   ", "  #  ", "   # ", "    #", "   # ", "  #  ", " #   "}},
};
constexpr const char* kBox[7] = {"#####", "#   #", "#   #", "#   #", "#   #", "#   #", "#####"};

// The synthetic game's four bitmap fonts, drawn from the 5 x 7 cells above: each glyph's columns and rows are
// repeated by the font's rule, its ink has the value 1 and a shadow of value 2 one pixel right and down.
struct FontLook {
    // Columns drawn twice; the rows of the cell that are drawn twice (the upright strokes between the bars of
    // rows 0, 3 and 6), or every row.
    bool wide;
    enum Rows { single, strokes_twice, all_twice } rows;
};
// The two fonts that the game spaces 12 pixels apart and draws its message log with 10 pixels between lines: the
// plain cell, 8 rows with the shadow, and a large one, its strokes and columns twice, 12 rows. The picture pages'
// two fonts, 15 pixels apart: a title font of every row and column twice, 15 rows, and a narrow one for labels
// too wide for a button's face in the large font, its strokes twice in the plain cell's columns, 12 rows.
constexpr FontLook kSmallFont{false, FontLook::single}, kLargeFont{true, FontLook::strokes_twice},
    kTitleFont{true, FontLook::all_twice}, kNarrowFont{false, FontLook::strokes_twice};

// A bitmap font file: frame n is the glyph of character 32 + n, from the space (which the text code spaces by
// the width the font is loaded with) to 126. A glyph is as wide as its ink and shadow (so the font is
// proportional), and its drawing offset puts its foot on the row above the line's y: the text code draws each
// glyph its height above the pen.
std::vector<uint8_t> font_file(const FontLook& look) {
    auto cell_rows = [&](int32_t r) {
        if (look.rows == FontLook::all_twice) return 2;
        if (look.rows == FontLook::strokes_twice && r != 0 && r != 3 && r != 6) return 2;
        return 1;
    };
    std::vector<int32_t> row_of;  // the cell row of each glyph row
    for (int32_t r = 0; r < 7; ++r)
        for (int32_t n = 0; n < cell_rows(r); ++n) row_of.push_back(r);
    const int32_t scale_x = look.wide ? 2 : 1, ink_rows = static_cast<int32_t>(row_of.size());
    std::vector<SpriteFrame> frames{SpriteFrame{1, 1, 0, 1, {0}}};
    for (int c = 33; c <= 126; ++c) {
        const char* const* rows = kBox;
        const int upper = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
        for (const Shape& s : kShapes)
            if (s.c == upper) rows = s.rows;
        int32_t first = 5, last = -1;  // the cell's inked columns
        for (int32_t r = 0; r < 7; ++r)
            for (int32_t x = 0; x < 5; ++x)
                if (rows[r][x] == '#') first = std::min(first, x), last = std::max(last, x);
        SpriteFrame f;
        f.width = (last - first + 1) * scale_x + 1;
        f.height = ink_rows + 1;
        f.dy = f.height;
        f.pixels.assign(static_cast<size_t>(f.width * f.height), 0);
        for (int32_t y = 0; y < ink_rows; ++y) {
            for (int32_t x = 0; x < f.width - 1; ++x) {
                if (rows[row_of[static_cast<size_t>(y)]][first + x / scale_x] != '#') continue;
                f.pixels[static_cast<size_t>(y * f.width + x)] = 1;
                uint8_t& shadow = f.pixels[static_cast<size_t>((y + 1) * f.width + x + 1)];
                if (shadow == 0) shadow = 2;
            }
        }
        frames.push_back(std::move(f));
    }
    return sprite_set(frames);
}

// The menu's button faces: a left cap, a right cap and a middle piece, then the same three in the hot look.
// Palette values: a light frame line round a blue face, a green face when hot.
std::vector<uint8_t> button_faces() {
    constexpr int32_t kHeight = 30, kCap = 12, kMiddle = 136;
    constexpr uint8_t kLine = 200, kFace = 1, kHotFace = 3;
    auto piece = [&](int32_t width, bool left, bool right, uint8_t face) {
        SpriteFrame f;
        f.width = width;
        f.height = kHeight;
        f.pixels.assign(static_cast<size_t>(width * kHeight), face);
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                bool edge = y < 2 || y >= kHeight - 2 || (left && x < 2) || (right && x >= width - 2);
                if (edge) f.pixels[static_cast<size_t>(y * width + x)] = kLine;
            }
        }
        return f;
    };
    std::vector<SpriteFrame> frames;
    for (uint8_t face : {kFace, kHotFace}) {
        frames.push_back(piece(kCap, true, false, face));
        frames.push_back(piece(kCap, false, true, face));
        frames.push_back(piece(kMiddle, false, false, face));
    }
    return sprite_set(frames);
}

// The mouse cursor's pictures: an arrow whose point is the hot point (frame 0), and the same arrow in the
// pressed look (frame 1). Palette values: a white edge round a yellow or green inside.
std::vector<uint8_t> cursor_arrows() {
    constexpr int32_t kWidth = 11, kHeight = 17;
    constexpr uint8_t kEdge = 255, kInside = 2, kPressedInside = 3;
    std::vector<SpriteFrame> frames;
    for (uint8_t inside : {kInside, kPressedInside}) {
        SpriteFrame f;
        f.width = kWidth;
        f.height = kHeight;
        f.pixels.assign(static_cast<size_t>(kWidth * kHeight), 0);
        for (int32_t y = 0; y < kHeight; ++y) {
            const int32_t last = y < kWidth ? y : (kHeight - 1 - y) * 2 / 3;  // the arrow's right edge on row y
            for (int32_t x = 0; x <= last && x < kWidth; ++x) {
                bool edge = x == 0 || x == last || y == kWidth - 1;
                f.pixels[static_cast<size_t>(y * kWidth + x)] = edge ? kEdge : inside;
            }
        }
        frames.push_back(std::move(f));
    }
    return sprite_set(frames);
}

// A set of `count` icons of width x height: frame n a face of palette value 16 + 8 n (a step of the grey ramp)
// inside a light frame line, with n + 1 short bars in its top left corner so that frames tell themselves apart.
std::vector<SpriteFrame> icon_frames(int32_t count, int32_t width, int32_t height) {
    std::vector<SpriteFrame> frames;
    for (int32_t n = 0; n < count; ++n) {
        SpriteFrame f;
        f.width = width;
        f.height = height;
        f.pixels.assign(static_cast<size_t>(width * height), static_cast<uint8_t>(16 + (8 * n) % 224));
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
                bool bar = y >= 3 && y < 6 && x >= 3 && x < 3 + 3 * (n % 8 + 1) && (x - 3) % 3 != 2;
                if (edge || bar) f.pixels[static_cast<size_t>(y * width + x)] = edge ? 230 : 2;
            }
        }
        frames.push_back(std::move(f));
    }
    return frames;
}
std::vector<uint8_t> icon_sprites(int32_t count, int32_t width, int32_t height) {
    return sprite_set(icon_frames(count, width, height));
}

// The group page's picture of a listed entry, which its blitter draws keyed by each frame's first pixel: six
// frames of 96 x 72 on the key 0, a green disc in a light ring whose yellow bar grows a step each frame.
std::vector<uint8_t> entry_picture() {
    constexpr int32_t kW = 96, kH = 72, kFrames = 6;
    std::vector<SpriteFrame> frames;
    for (int32_t n = 0; n < kFrames; ++n) {
        SpriteFrame f;
        f.width = kW;
        f.height = kH;
        f.pixels.assign(static_cast<size_t>(kW * kH), 0);
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                const int32_t dx = x - kW / 2, dy = y - kH / 2, d = dx * dx + dy * dy;
                uint8_t v = 0;
                if (d < 30 * 30) v = 3;
                else if (d < 34 * 34) v = 230;
                if (y >= 32 && y < 40 && x >= 18 && x < 18 + 10 * (n + 1)) v = 2;
                f.pixels[static_cast<size_t>(y * kW + x)] = v;
            }
        }
        frames.push_back(std::move(f));
    }
    return sprite_set(frames);
}

// The question box's background, frame 0 of its sprite set: a dark panel of 250 x 280 inside a light frame line,
// with a band behind the title line (rows 34 to 60) and a lighter field behind the text box (from (20, 80),
// 207 x 158). Palette values of the synthetic palette; the panel has no pixel of value 0, which would be a hole.
std::vector<uint8_t> question_background() {
    constexpr int32_t kW = 250, kH = 280;
    SpriteFrame f{kW, kH, 0, 0, std::vector<uint8_t>(static_cast<size_t>(kW * kH), 40)};
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            uint8_t v = 40;
            if (y >= 34 && y < 60) v = 1;
            if (x >= 20 && x < 227 && y >= 80 && y < 238) v = 64;
            if (x < 3 || y < 3 || x >= kW - 3 || y >= kH - 3) v = 200;
            f.pixels[static_cast<size_t>(y * kW + x)] = v;
        }
    }
    return sprite_set({f});
}

// The settings strip's sprites: frames 0 to 25 icons of the strip's 30 rows (frames 2 to 25 show the settings'
// values, each value its own frame), and frame 26 the cover laid over a control that can't be used there: a
// hatch of dark lines whose first pixel, 0 as every pixel between them, is the value its keyed blit leaves out.
std::vector<uint8_t> settings_strip_sprites() {
    constexpr int32_t kSize = 30;
    constexpr uint8_t kHatch = 24;
    std::vector<SpriteFrame> frames = icon_frames(26, kSize, kSize);
    SpriteFrame cover;
    cover.width = cover.height = kSize;
    cover.pixels.assign(static_cast<size_t>(kSize * kSize), 0);
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
            if ((x + y) % 4 == 2 || (x - y + kSize) % 4 == 2) cover.pixels[static_cast<size_t>(y * kSize + x)] = kHatch;
    frames.push_back(std::move(cover));
    return sprite_set(frames);
}

// The map overlay's marks (the head-up display's four sprite sets), drawn over the 3D views at the projected
// points of the map's objects: each frame is placed by its drawing offset, so a frame's offset is the point of
// the frame that lies on the object. Palette values of the synthetic palette: 1 blue, 2 yellow, 3 green, the
// others a grey ramp (255, whose colour the overlay's tables leave black, is not used).
constexpr uint8_t kMarkDark = 40, kMarkGrey = 140, kMarkLight = 230, kMarkBlue = 1, kMarkYellow = 2, kMarkGreen = 3;

SpriteFrame mark_frame(int32_t width, int32_t height, int32_t dx, int32_t dy) {
    SpriteFrame f;
    f.width = width;
    f.height = height;
    f.dx = dx;
    f.dy = dy;
    f.pixels.assign(static_cast<size_t>(width * height), 0);
    return f;
}
void mark_pixel(SpriteFrame& f, int32_t x, int32_t y, uint8_t v) { f.pixels[static_cast<size_t>(y * f.width + x)] = v; }
// A square of `size` pixels filled with `fill` inside a dark edge, centred on the object.
SpriteFrame mark_square(int32_t size, uint8_t fill) {
    SpriteFrame f = mark_frame(size, size, size / 2, size / 2);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
            mark_pixel(f, x, y, x == 0 || y == 0 || x == size - 1 || y == size - 1 ? kMarkDark : fill);
    return f;
}
// The corners of a box of width x height round the object, each two lines of `length` pixels.
SpriteFrame mark_corners(int32_t width, int32_t height, int32_t length, uint8_t v) {
    SpriteFrame f = mark_frame(width, height, width / 2, height / 2);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const bool edge_x = x == 0 || x == width - 1, edge_y = y == 0 || y == height - 1;
            const bool near_x = x < length || x >= width - length, near_y = y < length || y >= height - length;
            if ((edge_x && near_y) || (edge_y && near_x)) mark_pixel(f, x, y, v);
        }
    return f;
}
// A diamond of `size` pixels (odd) round the object, its edge in `v`.
SpriteFrame mark_diamond(int32_t size, uint8_t edge, uint8_t fill) {
    SpriteFrame f = mark_frame(size, size, size / 2, size / 2);
    const int32_t c = size / 2;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            const int32_t d = std::abs(x - c) + std::abs(y - c);
            if (d <= c) mark_pixel(f, x, y, d == c ? edge : fill);
        }
    return f;
}

// Set 0, the units' and the cells' marks: frames 0 to 15 a unit's strength gauge (the strength's number of
// green steps of 15), hanging above the unit; 17 to 26 the far view's kind icons; 43 to 47, 51 and 52 the marks
// of cells by their marks, diamonds on the cell's middle; 49, 50 and 54 a unit's condition badges, beside its
// gauge; 48 the corners round the cell under the pointer; the frames that nothing draws small squares.
std::vector<uint8_t> unit_mark_sprites() {
    std::vector<SpriteFrame> frames;
    for (int32_t n = 0; n < 55; ++n) {
        if (n <= 16) {
            SpriteFrame f = mark_frame(17, 4, 8, 30);
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 17; ++x)
                    mark_pixel(f, x, y, x == 0 || y == 0 || x == 16 || y == 3 ? kMarkDark : x <= n ? kMarkGreen : kMarkGrey);
            frames.push_back(std::move(f));
        } else if (n == 48) {
            frames.push_back(mark_corners(40, 28, 6, kMarkLight));
        } else if ((n >= 43 && n <= 47) || n == 51 || n == 52) {
            frames.push_back(mark_diamond(9, kMarkDark, n == 52 ? kMarkLight : kMarkYellow));
        } else if (n == 49 || n == 50 || n == 54) {
            SpriteFrame f = mark_square(6, n == 49 ? kMarkBlue : n == 50 ? kMarkYellow : kMarkLight);
            f.dx = -10;
            f.dy = 31;
            frames.push_back(std::move(f));
        } else {
            frames.push_back(mark_square(7, static_cast<uint8_t>(16 + 8 * (n % 24))));
        }
    }
    return sprite_set(frames);
}
// Set 1, the cells' marks (by a cell's mark, or its own marker frame): diamonds round the cell's middle.
std::vector<uint8_t> cell_mark_sprites() {
    std::vector<SpriteFrame> frames;
    for (int32_t n = 0; n < 22; ++n) frames.push_back(mark_diamond(13, n == 17 ? kMarkLight : kMarkYellow, 0));
    return sprite_set(frames);
}
// Set 2, the far view's dots and the unit screen's map marks: frames 0 to 3 the dots of the four sides, 4 that
// of a unit of no side, 5 the blink ring, 6 the other dot; 7 the mark of every place of the campaign's map; 8, 11
// and 14 the box round the selected place, 9, 12 and 15 the corners round the place under the pointer.
std::vector<uint8_t> map_mark_sprites() {
    std::vector<SpriteFrame> frames;
    const uint8_t sides[4] = {kMarkBlue, kMarkYellow, kMarkGreen, kMarkLight};
    for (uint8_t side : sides) frames.push_back(mark_square(5, side));
    frames.push_back(mark_square(5, kMarkGrey));
    frames.push_back(mark_corners(9, 9, 3, kMarkLight));
    frames.push_back(mark_square(5, kMarkDark));
    frames.push_back(mark_diamond(9, kMarkDark, kMarkYellow));
    for (int32_t n = 8; n < 16; ++n) {
        if (n % 3 == 2) {
            SpriteFrame f = mark_frame(17, 17, 8, 8);
            for (int32_t y = 0; y < 17; ++y)
                for (int32_t x = 0; x < 17; ++x)
                    if (x < 2 || y < 2 || x >= 15 || y >= 15) mark_pixel(f, x, y, kMarkGreen);
            frames.push_back(std::move(f));
        } else {
            frames.push_back(mark_corners(17, 17, 5, kMarkLight));
        }
    }
    return sprite_set(frames);
}
// Set 3, the order markers round a unit: frames 0 to 5 the six shapes, 6 to 11 the same lit (the one nearest
// the pointer), 12 to 17 the same for a blocked direction.
std::vector<uint8_t> order_mark_sprites() {
    std::vector<SpriteFrame> frames;
    for (uint8_t fill : {kMarkYellow, kMarkLight, kMarkGrey})
        for (int32_t shape = 0; shape < 6; ++shape) frames.push_back(mark_diamond(shape == 5 ? 7 : 11, kMarkDark, fill));
    return sprite_set(frames);
}

// A frame of the screens' elements, drawn with its origin at (dx, dy): a face of one palette value inside a frame
// line of another (no frame line for the value 0; a face of 0 is transparent, leaving the frame line alone).
SpriteFrame element(int32_t width, int32_t height, uint8_t face, uint8_t line, int32_t dx = 0, int32_t dy = 0) {
    SpriteFrame f{width, height, dx, dy, std::vector<uint8_t>(static_cast<size_t>(width * height), face)};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (line != 0 && (x == 0 || y == 0 || x == width - 1 || y == height - 1))
                f.pixels[static_cast<size_t>(y * width + x)] = line;
    return f;
}
// An arrow of width x height with its point at the middle of its right edge (or of its left edge), filled with
// one palette value.
SpriteFrame element_arrow(int32_t width, int32_t height, bool right, uint8_t face) {
    SpriteFrame f{width, height, 0, 0, std::vector<uint8_t>(static_cast<size_t>(width * height), 0)};
    const int32_t half = height / 2;
    for (int32_t y = 0; y < height; ++y) {
        const int32_t reach = width * (half - std::abs(y - half)) / half;
        for (int32_t x = 0; x < reach && x < width; ++x)
            f.pixels[static_cast<size_t>(y * width + (right ? x : width - 1 - x))] = face;
    }
    return f;
}

// The first of the screens' element sets, the units' cards and panels (palette values: 1 blue, 2 yellow, 3 green,
// 16 up a grey ramp): the stat rows' six kind icons (frames 0 to 5), the card's frame over the card's two
// pictures (7: a frame line, open inside), the pip gauge (8), the pips (9, 10, 18, 19), the status panel (11)
// with its kind frames drawn by their middles (12, 13, 26), the medals (14 to 16), the points badge (17), the
// mode icons (21 to 23) and the arrows (24, 25); frames 6 and 20 no code draws.
std::vector<uint8_t> unit_elements() {
    constexpr uint8_t kLine = 200, kDark = 40, kFace = 72;
    std::vector<SpriteFrame> frames;
    for (uint8_t n = 0; n < 6; ++n) frames.push_back(element(30, 26, static_cast<uint8_t>(kFace + 16 * n), kLine));
    frames.push_back(element(8, 8, kDark, 0));
    frames.push_back(element(80, 40, 0, kLine));      // 7
    frames.push_back(element(34, 52, kDark, kLine));  // 8: its columns of twelve pips 4 apart inside it
    frames.push_back(element(6, 2, 3, 0));            // 9
    frames.push_back(element(4, 2, 2, 0));            // 10
    frames.push_back(element(64, 24, kDark, kLine));  // 11
    frames.push_back(element(18, 18, 1, kLine, 9, 9));
    frames.push_back(element(18, 18, 3, kLine, 9, 9));
    for (int32_t n = 0; n < 3; ++n) frames.push_back(element(7, 6, 2, kLine));  // 14 to 16
    frames.push_back(element(22, 22, 1, kLine));                                // 17
    frames.push_back(element(7, 5, 230, 0));                                    // 18
    frames.push_back(element(4, 3, 3, 0));                                      // 19
    frames.push_back(element(4, 4, kDark, 0));                                  // 20
    for (uint8_t n = 0; n < 3; ++n) frames.push_back(element(10, 8, static_cast<uint8_t>(1 + n), kLine));
    frames.push_back(element_arrow(16, 10, false, 2));  // 24
    frames.push_back(element_arrow(16, 10, true, 2));   // 25
    frames.push_back(element(18, 18, 2, kLine, 9, 9));  // 26
    return sprite_set(frames);
}

// A set of `count` pictures of width x height drawn by the point (dx, dy): frame n a face of palette value
// 16 + 8 n inside a light frame line.
std::vector<uint8_t> element_pictures(int32_t count, int32_t width, int32_t height, int32_t dx, int32_t dy) {
    std::vector<SpriteFrame> frames;
    for (int32_t n = 0; n < count; ++n)
        frames.push_back(element(width, height, static_cast<uint8_t>(16 + (8 * n) % 224), 230, dx, dy));
    return sprite_set(frames);
}

// The executable's texts that name the event presentations' sounds (files of data directory 8).
constexpr uint32_t kEventSoundTexts[] = {
    0x4c1244, 0x4c1234, 0x4c1228, 0x4c1218, 0x4c120c, 0x4c1198, 0x4c1188, 0x4c1178, 0x4c1154, 0x4c1124,
    0x4c1134, 0x4c1144, 0x4c1100, 0x4c110c, 0x4c1118, 0x4c10dc, 0x4c10e8, 0x4c10f4, 0x4c130c, 0x4c1288,
    0x4c1294, 0x4c12dc, 0x4c12e8, 0x4c1278, 0x4c1268, 0x4c1330, 0x4c1340, 0x4c1350, 0x4c1368, 0x4c12fc,
    0x4c13b4, 0x4c13a8, 0x4c1378, 0x4c1384, 0x4c148c, 0x4c1430, 0x4c1420, 0x4c1508,
    0x4c14f8, 0x4c14b4, 0x4c1514, 0x4c1544, 0x4c1578, 0x4c15e4, 0x4c159c, 0x4c1630, 0x4c1620, 0x4c1640,
    0x4c166c,
};

}  // namespace

void add_action_sounds(SyntheticGame& game, std::string_view script_text) {
    size_t at = 0;
    while (at < script_text.size()) {
        size_t end = script_text.find('\n', at);
        if (end == std::string_view::npos) end = script_text.size();
        const std::string_view line = script_text.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with("R75 ")) continue;
        const size_t open = line.find('"'), close = open == std::string_view::npos ? open : line.find('"', open + 1);
        if (close == std::string_view::npos) continue;
        const std::string path = "dir8/" + std::string(line.substr(open + 1, close - open - 1)) + ".w";
        if (std::none_of(game.files.begin(), game.files.end(), [&](const GameFile& f) { return f.path == path; }))
            game.add_file(path, wav(160));
    }
}

void add_data_files(SyntheticGame& game) {
    // The two bitmap fonts, whose lines the game spaces 12 pixels apart.
    game.add_file("dir4/f0.fnt", font_file(kSmallFont));
    game.add_file("dir4/f1.fnt", font_file(kLargeFont));
    // The fonts of the game's questions (the title and the text in the first, the buttons in the second), the
    // question box's background and its palette.
    game.add_file("Libs/font_0.LIB", font_file(kSmallFont));
    game.add_file("Libs/font_1.LIB", font_file(kNarrowFont));
    game.add_file("Libs/loadsave.LIB", question_background());
    game.add_file("Graphics/loadsave.pal", palette_file(1));
    // The start-up script and the definitions script (data directory 5). The text at which a script ends is
    // also the end mark of the credits, so the scripts end with ".#END".
    // The start-up script defines the units' actions (command R74: entry, name, least and greatest reach in
    // cells, hit chance, damage, flags (1: may act), four refill values, points needed, class, category, stock
    // use (255: none), counter limit, price, kind, alternate entry; R75: entry, short text, the entry it changes
    // to (itself: none), text page mark, stock needed, picture) and the entity types (command R77: type, name,
    // model, marker; then the bytes +0, base points, base strength, the limit of byte +25 (255: none), +4, +5,
    // +6, class, kind, +122, the cells covered beside its own and the range value): a gun carriage that shoots
    // far, a runner that moves far and a bastion that cannot move (class 1), each with its action entry (3, 7,
    // 11: entries the map's target scan reads as strikes at enemies); then the weapons of the units' kinds and
    // the battles' types (synthetic_unit_kinds.cpp).
    const std::string start_script =
                  script({"# the start-up script of the synthetic game",
                          "R74 3 \"CANNON\" 1 6 100 4 1 0 0 0 0 1 0 0 255 3 0 0 3 ;",
                          "R75 3 \"can\" 3 \"#\" 0 0 ;",
                          "R74 7 \"RIFLE\" 1 2 100 2 1 0 0 0 0 1 0 0 255 3 0 0 7 ;",
                          "R75 7 \"rif\" 7 \"#\" 0 0 ;",
                          "R74 11 \"MORTAR\" 1 3 90 3 1 0 0 0 0 1 0 0 255 3 0 0 11 ;",
                          "R75 11 \"mor\" 11 \"#\" 0 0 ;",
                          "R77 1 \"LANCER\" \"lancer\" \"L\" 0 4 10 255 0 0 0 0 0 0 0 20 ;",
                          "R77 2 \"RUNNER\" \"runner\" \"R\" 0 12 6 255 0 0 0 0 0 0 0 2 ;",
                          "R77 3 \"BASTION\" \"bastion\" \"B\" 0 0 20 255 0 0 0 1 0 0 0 10 ;",
                          // the types of the records that the base campaign's group starts with: scouts
                          // and their leader
                          "R77 0 \"SCOUT\" \"runner\" \"S\" 0 10 8 255 0 0 0 0 0 0 0 2 ;",
                          "R77 23 \"LEADER\" \"lancer\" \"C\" 0 6 12 255 0 0 0 0 0 0 0 2 ;",
                          // the campaign's outposts, which stand still: a decoy of class 13, which a hit
                          // destroys unless its damage, drawn from 0 to 254, is low, worth 12 to the experience of
                          // the unit that destroys it, and a sentry with a limit of 4 to its byte +25, which hits
                          // lower
                          "R77 40 \"DECOY\" \"bastion\" \"K\" 0 0 4 255 0 0 0 13 0 12 0 10 ;",
                          "R77 41 \"SENTRY\" \"bastion\" \"N\" 0 0 10 4 0 0 0 0 0 0 0 10 ;",
                          // the items (command R76: entry, name, price, the full amounts of the six counters
                          // +26 to +31, category, picture, text page mark): in the categories of the base
                          // campaign's presentations (0 to 3), two with a page of the text-page file and one
                          // without ('#'); entry 4 is the ridge's own
                          "R76 1 \"PLATE\" 10 2 1 0 0 0 0 1 1 \"p\" ;",
                          "R76 2 \"LAMP\" 20 0 2 2 0 0 0 2 2 \"l\" ;",
                          "R76 3 \"CABLE\" 30 0 0 0 2 1 1 3 3 \"#\" ;"},
                         with_scripted_mission_definitions(
                             with_model_mission_definitions(with_rule_mission_definitions(unit_kind_definitions()))));
    game.add_file("dir5/start.txt", start_script);
    add_action_sounds(game, start_script);
    game.add_file("dir5/data.txt", "# the definitions of the synthetic game\r\n.#END\r\n");
    // The head-up display's four sprite sets (data directory 4) with their palettes (directory 0), and its
    // sound (directory 8).
    game.add_file("dir4/s0.spr", unit_mark_sprites());
    game.add_file("dir4/s1.spr", cell_mark_sprites());
    game.add_file("dir4/s2.spr", map_mark_sprites());
    game.add_file("dir4/s3.spr", order_mark_sprites());
    for (int r = 0; r < 4; ++r) game.add_file("dir0/p" + std::to_string(r) + ".bmp", palette_file(2));
    game.add_file("dir8/hud.wav", wav(256));
    // The five sprite sets of the screens' elements with their palettes: the cards and panels; the items'
    // icons, 16 pixels square on the grid of 18; the pictures of the cards' kinds, drawn to the left of their
    // point, and of their loads, drawn by their middles; the pictures of the items, drawn as the kinds' are.
    game.add_file("dir4/ui0.spr", unit_elements());
    game.add_file("dir4/ui1.spr", icon_sprites(12, 16, 16));
    game.add_file("dir4/ui2.spr", element_pictures(16, 20, 14, 20, 0));
    game.add_file("dir4/ui3.spr", element_pictures(16, 12, 10, 6, 5));
    game.add_file("dir4/ui4.spr", element_pictures(16, 20, 14, 20, 0));
    for (int n = 0; n < 5; ++n) game.add_file("dir0/ui" + std::to_string(n) + ".bmp", palette_file(1));
    // The settings strip's sprites and palette; the folder of saved settings (written at the first start).
    game.add_file("dir4/panel.spr", settings_strip_sprites());
    game.add_file("dir0/panel.bmp", palette_file(1));
    game.add_file("dir6/saves.txt", "saved games and settings\r\n");
    // The picture pages' sounds, fonts and palette.
    for (int n = 0; n < 3; ++n) game.add_file("dir8/pg" + std::to_string(n) + ".wav", wav(128));
    game.add_file("dir4/f2.fnt", font_file(kTitleFont));
    game.add_file("dir4/f3.fnt", font_file(kNarrowFont));
    game.add_file("dir0/pages.bmp", palette_file(1));
    // The main menu: its string table (the buttons' labels, and from entry 161 the credits' lines, each led by
    // its style character, up to the end mark), its page picture, its resource file and its button faces.
    game.add_file("dir5/en/menu.txt",
                  script({"A01 0 \"Main menu\" ;", "A01 10 \"CAMPAIGN\" ;", "A01 11 \"NETWORK\" ;",
                          "A01 12 \"SKIRMISH\" ;", "A01 13 \"LOAD\" ;", "A01 14 \"SAVED\" ;",
                          "A01 15 \"CREDITS\" ;", "A01 20 \"ENTER\" ;", "A01 30 \"QUIT\" ;",
                          "A01 31 \"BACK\" ;", "A01 40 \"PLAYER\" ;", "A01 41 \"START\" ;",
                          "A01 42 \"UP\" ;", "A01 43 \"DOWN\" ;", "A01 44 \"TWO SIDES\" ;", "A01 50 \"THE CREDITS\" ;",
                          "A01 51 \"THANKS\" ;", "A01 52 \"MORE\" ;", "A01 53 \"FOR TESTS\" ;",
                          "A01 54 \"MANY THANKS TO ALL\" ;",
                          "A01 161 \"0SYNTHETIC\" ;",
                          "A01 162 \"2A GAME MADE FOR TESTS\" ;",
                          "A01 163 \"1NOTHING HERE IS REAL\" ;", "A01 164 \"#END\" ;"}));
    game.add_file("dir0/menu.bmp", page_picture(0));
    game.add_file("dir0/main.bmp", page_picture(1));
    game.add_file("dir0/splash.bmp", page_picture(2));
    game.add_file("dir0/smenu.bmp", page_picture(3));
    game.add_file("dir0/credits.bmp", page_picture(4));
    // The menu's page script: game variable A names the page (7 the main page, 13 the splash page, 15 the
    // credits, 12 the sides of a game against the computer, 10 the game set-up page with its mission list, 0 the
    // connection types of a network game);
    // "c01" is its equality test, "I36" defines a button (number, font, label, first face, x, y, pieces, pressed
    // look) and "J41" a label without a face (number, font, label, x, y, width, height), here the mission list's
    // ten rows, whose label 49 the table doesn't hold: they start empty.
    game.add_file("dir5/menu.scr",
                  script({"# the pages of the main menu",
                          ">c01 _A 7 ;",
                          "I36 0 0 10 0 240 80 3 0 ;", "I36 1 0 11 0 240 120 3 0 ;", "I36 2 0 12 0 240 160 3 0 ;",
                          "I36 3 0 13 0 240 200 3 0 ;", "I36 4 0 14 0 240 240 3 0 ;", "I36 5 0 15 0 240 280 3 0 ;",
                          "*",
                          ">c01 _A 13 ;",
                          "I36 0 0 20 0 240 380 3 0 ;",
                          "*",
                          ">c01 _A 15 ;",
                          "I36 0 0 30 0 60 420 3 0 ;", "I36 1 0 31 0 420 420 3 0 ;",
                          // the credits' title, an area placed from the page's origin, buttons of the other
                          // looks (two framed ones, a face alone and a label) and a button whose label is too
                          // wide for the large font
                          "H31 0 12 640 468 ;", "H32 0 0 50 40 8 0 4 3 0 0 0 ;",
                          "I37 2 0 51 0 60 380 3 ;", "I39 3 0 52 0 60 340 3 ;", "I38 4 0 280 340 ;",
                          "J42 5 0 53 60 300 160 24 ;", "I36 6 0 54 0 240 420 3 0 ;",
                          // the page's picture read again, drawn into the page and the page copied to the screen
                          "H33 \"credits.bmp\" ;", "H34 ;", "H35 ;",
                          "*",
                          ">c01 _A 12 ;",
                          "I36 0 0 40 0 240 120 3 0 ;", "I36 1 0 40 0 240 160 3 0 ;", "I36 10 0 41 0 240 380 3 0 ;",
                          // the choice of two sides (item 5)
                          "I36 5 0 44 0 240 220 3 0 ;",
                          "*",
                          ">c01 _A 10 ;",
                          "J41 0 0 49 60 60 400 24 ;", "J41 1 0 49 60 88 400 24 ;", "J41 2 0 49 60 116 400 24 ;",
                          "J41 3 0 49 60 144 400 24 ;", "J41 4 0 49 60 172 400 24 ;", "J41 5 0 49 60 200 400 24 ;",
                          "J41 6 0 49 60 228 400 24 ;", "J41 7 0 49 60 256 400 24 ;", "J41 8 0 49 60 284 400 24 ;",
                          "J41 9 0 49 60 312 400 24 ;",
                          "I36 10 0 42 0 460 60 3 0 ;", "I36 11 0 43 0 460 284 3 0 ;",
                          "I36 19 0 31 0 60 420 3 0 ;", "I36 20 0 41 0 420 420 3 0 ;",
                          "*",
                          // 0 the connection types of a network game: the list's five rows (empty: the
                          // network services offer none) and its scrolling
                          ">c01 _A 0 ;",
                          "J41 0 0 49 60 60 400 24 ;", "J41 1 0 49 60 88 400 24 ;", "J41 2 0 49 60 116 400 24 ;",
                          "J41 3 0 49 60 144 400 24 ;", "J41 4 0 49 60 172 400 24 ;",
                          "I36 5 0 42 0 460 60 3 0 ;", "I36 6 0 43 0 460 172 3 0 ;",
                          "*"}));
    game.add_file("dir4/menu.res", "menu resources");
    game.add_file("dir4/menu.rec", button_faces());
    // The mouse cursor's sprites and palette.
    game.add_file("dir4/cursor.spr", cursor_arrows());
    game.add_file("dir0/cursor.bmp", palette_file(3));

    // The turn screen: its string table (the announcement's title of the first turn, 20, and of the later ones,
    // 12; the notices 22, 25 and 26), its background picture, second palette, graphics library and two sounds.
    game.add_file("dir5/en/turn.txt", script({"A01 12 \"TURN\" ;", "A01 20 \"FIRST TURN\" ;",
                                                "A01 22 \"MISSION OVER\" ;", "A01 25 \"MISSION WON\" ;",
                                                "A01 26 \"MISSION LOST\" ;"}));
    game.add_file("dir0/frame.bmp", page_picture(5));
    game.add_file("dir0/tp.bmp", palette_file(2));
    game.add_file("dir4/trn.res", "turn screen resources");
    game.add_file("dir8/turn0.wav", wav(200));
    game.add_file("dir8/turn1.wav", wav(300));
    // The sounds of the walks and the other event presentations: every sound the executable's texts name (the
    // actions' own sounds come with the scripts that define their entries).
    const ModuleImage& exe = game.module("Sporewake.exe");
    for (uint32_t text : kEventSoundTexts) {
        std::string name;
        for (uint32_t at = text - exe.base; at < exe.memory.size() && exe.memory[at] != 0; ++at)
            name += static_cast<char>(exe.memory[at]);
        game.add_file("dir8/" + name, wav(96));
    }

    // The mission result screen: its string table (the choices 10 to 13, the sides' states 14 to 19, the figures'
    // labels 20, 21 and 23, the page titles 24 and 25, the turn and mission lines 41 and 42, the best units'
    // title 43, the single player's points and count 45 and 46), the frame behind each row of figures, its
    // panel picture and its page script: variable A names the page (0 the results with the four choices: main
    // menu, continue, play again, saved games; 1 the question before the main menu; 2 the notice page).
    game.add_file("dir5/en/result.txt",
                  script({"A01 0 \"RESULTS\" ;", "A01 10 \"MENU\" ;", "A01 11 \"CONTINUE\" ;", "A01 12 \"AGAIN\" ;",
                          "A01 13 \"SAVED\" ;", "A01 14 \"PLAYING\" ;", "A01 15 \"HOLDING\" ;", "A01 16 \"WON\" ;",
                          "A01 17 \"LOST\" ;", "A01 18 \"OUT\" ;", "A01 19 \"GAVE UP\" ;", "A01 20 \"HITS\" ;",
                          "A01 21 \"LOSSES\" ;", "A01 23 \"SCORE\" ;", "A01 24 \"LEAVE?\" ;", "A01 25 \"YES\" ;",
                          "A01 26 \"NO\" ;", "A01 27 \"ON\" ;", "A01 41 \"TURN\" ;", "A01 42 \"MISSION\" ;",
                          "A01 43 \"BEST UNITS\" ;", "A01 45 \"POINTS\" ;", "A01 46 \"UNITS\" ;"}));
    game.add_file("dir4/result.spr", icon_sprites(1, 490, 44));
    game.add_file("dir0/result.bmp", page_picture(7));
    // The notice page's animation (eight frames of a growing bar, drawn centred on the page) and its palette.
    game.add_file("dir4/res.spr", icon_sprites(8, 120, 40));
    game.add_file("dir0/res.bmp", palette_file(2));
    game.add_file("dir5/result.scr",
                  script({"# the pages of the mission result screen", ">c01 _A 0 ;", "I36 0 0 10 0 60 420 3 0 ;",
                          "I36 1 0 11 0 240 420 3 0 ;", "I36 2 0 12 0 420 420 3 0 ;", "I36 3 0 13 0 420 380 3 0 ;", "*",
                          ">c01 _A 1 ;", "J41 4 0 24 240 200 160 24 ;", "I36 0 0 25 0 60 420 3 0 ;",
                          "I36 1 0 26 0 420 420 3 0 ;", "*", ">c01 _A 2 ;", "I36 0 0 27 0 420 420 3 0 ;", "*"}));

    // The group page's animated picture of an action entry (picture number 0, the start-up script's entries'):
    // six frames that the page shows two redraws each, centred on (500, 200), and their palette.
    game.add_file("dir4/act0.spr", entry_picture());
    game.add_file("dir0/act.bmp", palette_file(3));
    // The item entries' pictures (their picture numbers 1 to 3) and their palette.
    for (int n = 1; n <= 3; ++n) game.add_file("dir4/item" + std::to_string(n) + ".spr", entry_picture());
    game.add_file("dir0/item.bmp", palette_file(2));
    // The text-page file of the cells' entities, the entity types and the two definition tables: a page for each
    // item entry with a mark (its mark, then '1' for the item table), and the page of any other record.
    game.add_file("dir5/en/cells.txt", "{:p1}A PLATE THAT TAKES A BLOW.{*}\r\n{:l1}A LAMP FOR THE NIGHT.{*}\r\n"
                                       "{:**}NOTHING MORE IS KNOWN.{*}\r\n");

    // The unit screen: its two string tables (the second also names the campaign maps' places by their codes),
    // resource file and panel picture.
    game.add_file("dir5/en/unit0.txt", script({"A01 0 \"LOADING\" ;", "A01 1 \"UNITS\" ;", "A01 2 \"START\" ;",
                                                 "A01 3 \"MENU\" ;", "A01 4 \"MAP\" ;", "A01 5 \"ROW\" ;",
                                                 "A01 6 \"LEAVE\" ;", "A01 7 \"RECRUIT\" ;", "A01 30 \"TAKE\" ;",
                                                 "A01 31 \"BACK\" ;", "A01 32 \"ON\" ;", "A01 33 \"RAISE\" ;",
                                                 "A01 34 \"ACTIONS\" ;", "A01 35 \"ITEMS\" ;", "A01 36 \"PICTURE\" ;",
                                                 "A01 37 \"UNDO\" ;", "A01 38 \"PREVIOUS\" ;", "A01 39 \"NEXT\" ;",
                                                 "A01 40 \"ROSTER\" ;", "A01 41 \"SWITCH\" ;", "A01 42 \"BACK\" ;",
                                                 "A01 43 \" \" ;", "A01 44 \"BLADES\" ;", "A01 45 \"BOWS\" ;",
                                                 "A01 46 \"MOUNTS\" ;", "A01 47 \"ENGINES\" ;",
                                                 "A01 48 \"MAGES\" ;", "A01 92 \"P\" ;",
                                                 // the refill page's side points and unit store, which the page
                                                 // writes over these texts in place: room for six digits
                                                 "A01 155 \"00000000\" ;", "A01 156 \"00000000\" ;"}));
    // The unit screen's page script: variable A names the page (0 the progress page with its start, menu and
    // map buttons; 1 the mission page of a campaign with its way back to the map, its start and, at one place,
    // its ways on to the mission text's second part and back to the first, of which the page shows the one it
    // makes active; 10 the map overview with the start of the mission and the units (the game kind's step); 4
    // the roster page with its nine rows, its recruit button and its way back; 6 the campaign's map with its way
    // back to the main menu).
    game.add_file("dir5/unit.scr", script({"# the pages of the unit screen", ">c01 _A 0 ;",
                                           "I36 0 0 2 0 420 420 3 0 ;", "I36 1 0 3 0 60 420 3 0 ;",
                                           "I36 2 0 4 0 240 420 3 0 ;", "*", ">c01 _A 1 ;",
                                           "I36 0 0 4 0 60 420 3 0 ;", "I36 1 0 2 0 420 420 3 0 ;",
                                           "I36 2 0 32 0 240 420 3 0 ;", "I36 3 0 31 0 240 420 3 0 ;", "*",
                                           ">c01 _A 10 ;", "I36 0 0 2 0 420 420 3 0 ;",
                                           "I36 3 0 1 0 60 420 3 0 ;", "*", ">c01 _A 4 ;",
                                           // the roster's rows: labels over the bands between the lines that
                                           // the page draws under each row, the unit's name above its numbers
                                           "J41 0 0 5 130 71 240 29 ;", "J41 1 0 5 130 101 240 29 ;",
                                           "J41 2 0 5 130 131 240 29 ;", "J41 3 0 5 130 161 240 29 ;",
                                           "J41 4 0 5 130 191 240 29 ;", "J41 5 0 5 130 221 240 29 ;",
                                           "J41 6 0 5 130 251 240 29 ;", "J41 7 0 5 130 281 240 29 ;",
                                           "J41 8 0 5 130 311 240 29 ;", "I36 27 0 7 0 60 420 3 0 ;",
                                           "I36 29 0 6 0 420 420 3 0 ;", "*", ">c01 _A 6 ;",
                                           "I36 0 0 3 0 60 420 3 0 ;", "*",
                                           // 2 the group page: the chosen unit's name box (string 110) and its
                                           // buttons; 5 the refill page: its switch and its way back
                                           ">c01 _A 2 ;", "J41 3 0 110 240 20 160 24 ;",
                                           "I36 0 0 30 0 0 370 3 0 ;", "I36 1 0 31 0 160 370 3 0 ;",
                                           "I36 2 0 32 0 320 370 3 0 ;", "I36 5 0 33 0 480 370 3 0 ;",
                                           "I36 6 0 34 0 0 405 3 0 ;", "I36 7 0 35 0 160 405 3 0 ;",
                                           "I36 8 0 36 0 320 405 3 0 ;", "I36 18 0 37 0 480 405 3 0 ;",
                                           "I36 20 0 38 0 0 440 3 0 ;", "I36 21 0 39 0 160 440 3 0 ;",
                                           "I36 19 0 40 0 320 440 3 0 ;", "I36 17 0 6 0 480 440 3 0 ;", "*",
                                           ">c01 _A 5 ;", "I36 0 0 41 0 0 440 3 0 ;", "I36 1 0 42 0 480 440 3 0 ;",
                                           "*",
                                           // 9 the offer page: its five rows (text boxes over the
                                           // rows that the page draws) and its five categories' buttons, each in
                                           // its category's place
                                           ">c01 _A 9 ;", "J41 0 0 43 65 70 330 50 ;", "J41 1 0 43 65 130 330 50 ;",
                                           "J41 2 0 43 65 190 330 50 ;", "J41 3 0 43 65 250 330 50 ;",
                                           "J41 4 0 43 65 310 330 50 ;", "I36 5 0 44 0 410 71 3 0 ;",
                                           "I36 6 0 45 0 410 111 3 0 ;", "I36 7 0 46 0 410 151 3 0 ;",
                                           "I36 8 0 47 0 410 191 3 0 ;", "I36 9 0 48 0 410 231 3 0 ;", "*",
                                           // 11 the closing page: its way back to the main menu
                                           ">c01 _A 11 ;", "I36 0 0 6 0 420 420 3 0 ;", "*"}));
    game.add_file("dir5/en/unit1.txt", script({"A01 1 \"ROSTER\" ;", "A01 10 \"LOOKOUT\" ;", "A01 51 \"GROVE\" ;",
                                                 "A01 52 \"HARBOUR\" ;", "A01 53 \"BRIDGES\" ;"}));
    game.add_file("dir4/unit.res", "unit screen resources");
    // The sounds of the add-on campaign's mission page for the places of codes 52, 53 and 54 (the code + 50).
    game.add_file("dir14/mp102.wav", wav(140));
    game.add_file("dir14/mp103.wav", wav(140));
    game.add_file("dir14/mp104.wav", wav(140));
    game.add_file("dir0/unit.bmp", page_picture(6));
    game.add_file("dir0/fly.bmp", page_picture(8));
    // The unit screen's closing page: its picture and its sound.
    game.add_file("dir0/end.bmp", page_picture(9));
    game.add_file("dir14/end.wav", wav(180));

    // The mission screen: its string table and its two sounds of its own; the head-up display's buttons (frames
    // 0 to 39) and radar marks with their palettes; the unit panel's buttons and palette.
    game.add_file("dir5/en/msn.txt", script({"A01 1 \"MISSION\" ;", "A01 2 \"TURN\" ;"}));
    game.add_file("dir8/ms2.wav", wav(160));
    game.add_file("dir8/ms3.wav", wav(180));
    game.add_file("dir4/hud.spr", icon_sprites(40, 39, 29));
    game.add_file("dir0/hud.bmp", palette_file(1));
    game.add_file("dir4/rad.spr", icon_sprites(12, 7, 7));
    game.add_file("dir0/rad.bmp", palette_file(1));
    game.add_file("dir4/units.spr", icon_sprites(14, 28, 46));
    game.add_file("dir0/units.bmp", palette_file(1));

    // The saved-games screen: its string table (the exit row 0, an empty slot's text 1, the titles of the five
    // uses 10 to 13 and 18, the text of a slot without a file in use 4, 19; the password screen's prompts 14, 15
    // and 17 and its title 16), its click sound, its picture library (frame 0 the list's panel, which the
    // password screen draws too) and its palette.
    game.add_file("dir5/en/sv.txt", script({"A01 0 \"EXIT\" ;", "A01 1 \"EMPTY\" ;", "A01 10 \"LOAD GAME\" ;",
                                              "A01 11 \"SAVE GAME\" ;", "A01 12 \"LOAD\" ;", "A01 13 \"SAVE\" ;",
                                              "A01 14 \"CHOOSE A PASSWORD\" ;", "A01 15 \"ENTER THE PASSWORD\" ;",
                                              "A01 16 \"PASSWORD\" ;", "A01 17 \"WRONG PASSWORD\" ;",
                                              "A01 18 \"SIDES\" ;", "A01 19 \"NONE\" ;"}));
    game.add_file("dir8/sv.wav", wav(140));
    game.add_file("dir4/sv.spr", icon_sprites(1, 240, 280));
    game.add_file("dir0/sv.bmp", palette_file(1));

    // The loading picture.
    game.add_file("dir0/loading.bmp", page_picture(7));
    // The missions' text pages: section A0 is shown on the turn screen and the unit screen, A1 by the mission
    // script, B0 on the menu's set-up page; the default file serves a mission without a file of its own. The
    // unit screen's mission page shows C0 as the text's second part, with the picture its item 5 names (key 50),
    // placed at the corner of keys 51 and 52, with the caption of key 53 under it.
    for (const SyntheticMission& m : synthetic_missions()) {
        game.add_file("dir5/en/" + m.stem + ".txt",
                      "{:A0}HOLD THE RIDGE.{*}\r\n{:A1}THE RIDGE IN SIGHT.{*}\r\n"
                      "{:B0}A MISSION MADE FOR TESTS.{*}\r\n{:C0}THE LANDING LIES EAST.{*}\r\n"
                      "{:50}landing@{:51}350@{:52}110@{:53}THE LANDING@\r\n");
    }
    game.add_file("dir0/landing.bmp", landing_picture());
    game.add_file("dir5/en/mission.txt", "{:A0}NO BRIEFING.{*}\r\n{:B0}NO BRIEFING.{*}\r\n");
    // The event text pages that the map's events show as they happen (the file the executable's text at 0x4c1304
    // names), in group E: sections E0 to E9 as a unit uses the object ahead of it, EB and EC as a round's events
    // bring new entities.
    std::string events;
    for (char code : std::string("0123456789BC"))
        events += std::string("{:E") + code + "}THE EVENT " + code + " HAPPENS.{*}\r\n";
    game.add_file(std::string("dir5/en/") + recomp::test::action2_data::kEventPageFileText + ".txt", events);

    // The string tables 3 and 4 in English: game scripts whose command "A01" sets a string.
    // Table 3 holds the words of the announcements of a unit's ranks gained (3) and of its strength restored
    // (4), the settings strip's help texts (50 to 58, 53 unused), names the three records that the base
    // campaign's group starts with (60 to 62), and from 230 holds the lines of the unit screen's closing page,
    // each led by its kind (1 ruled, 2 plain, 3 light, 4 none), up to the marker that ends them. From 80 it names the four sides of a game of several sides, from 100 the
    // mission goals by their kinds, from 120 the mission screen's status lines (123 and 133 on the first turn, with
// or without units to place; the others when the acting side has no unit left) and the prompt under the turn
// screen's announcements and notices (125), from 140 the offers of the unit screen's offer page.
    game.add_file("dir5/en/text3.txt", script({"A01 1 \"Synthetic\" ;", "A01 3 \"RANKS GAINED\" ;",
                                                 "A01 4 \"GAINS\" ;",
                                                 "A01 50 \"SOUND SIDES\" ;", "A01 51 \"MUSIC\" ;",
                                                 "A01 52 \"EFFECTS\" ;", "A01 54 \"UNITS\" ;",
                                                 "A01 55 \"DETAIL\" ;", "A01 56 \"RULES\" ;",
                                                 "A01 57 \"VIEW SIZE\" ;", "A01 58 \"RULES LEVEL\" ;",
                                                 "A01 60 \"ASTER\" ;", "A01 61 \"BRAMBLE\" ;",
                                                 "A01 80 \"NORTH\" ;", "A01 81 \"SOUTH\" ;", "A01 82 \"EAST\" ;",
                                                 "A01 83 \"WEST\" ;", "A01 100 \"NO GOAL\" ;",
                                                 "A01 101 \"BREAK THE NORTH\" ;", "A01 102 \"BREAK THE SOUTH\" ;",
                                                 "A01 103 \"BREAK THE EAST\" ;", "A01 104 \"BREAK THE WEST\" ;",
                                                 "A01 105 \"HOLD YOUR SITES\" ;", "A01 106 \"STAND YOUR GROUND\" ;",
                                                 "A01 107 \"OUTLAST YOUR RIVAL\" ;",
                                                 "A01 120 \"YOUR SIDE IS OUT\" ;",
                                                 "A01 121 \"NO UNIT IS LEFT\" ;",
                                                 "A01 122 \"THE OTHERS PLAY ON\" ;",
                                                 "A01 123 \"PLACE YOUR UNITS\" ;",
                                                 "A01 125 \"PRESS A KEY\" ;",
                                                 "A01 130 \"YOUR SIDE IS OUT\" ;",
                                                 "A01 131 \"WAIT FOR THE OTHERS\" ;",
                                                 "A01 133 \"END THE TURN TO BEGIN\" ;",
                                                 "A01 140 \"PIKE\" ;", "A01 141 \"GUARD\" ;", "A01 142 \"WARDEN\" ;",
                                                 "A01 143 \"SCOUT\" ;", "A01 144 \"RANGER\" ;",
                                                 "A01 145 \"ARCHER\" ;", "A01 146 \"SNIPER\" ;",
                                                 "A01 147 \"LANCER\" ;", "A01 148 \"RIDER\" ;",
                                                 "A01 149 \"KNIGHT\" ;", "A01 150 \"RAM\" ;",
                                                 "A01 151 \"CATAPULT\" ;", "A01 152 \"BALLISTA\" ;",
                                                 "A01 153 \"SEER\" ;", "A01 155 \"ADEPT\" ;", "A01 156 \"SAGE\" ;",
                                                 "A01 157 \"MYSTIC\" ;", "A01 158 \"ORACLE\" ;",
                                                 "A01 159 \"WARLOCK\" ;", "A01 160 \"HUNTER\" ;",
                                                 "A01 161 \"SENTRY\" ;", "A01 162 \"CHAMPION\" ;",
                                                 "A01 163 \"TRACKER\" ;",
                                                 "A01 62 \"CINDER\" ;", "A01 230 \"1THE CAMPAIGN IS OVER\" ;",
                                                 "A01 231 \"4\" ;", "A01 232 \"2THE ISLAND IS HELD\" ;",
                                                 "A01 233 \"3A GAME MADE FOR TESTS\" ;", "A01 234 \"#END\" ;",
                                                 "A01 235 \"2NEVER SHOWN\" ;"}));
    // Table 4 also holds the missions' titles, under the numbers their file names carry.
    std::vector<std::string> table4{"A01 1 \"Table four\" ;"};
    for (const SyntheticMission& m : synthetic_missions())
        if (m.stem.starts_with("_C_")) table4.push_back("A01 " + m.stem.substr(3) + " \"" + m.title + "\" ;");
    game.add_file("dir5/en/text4.txt", script(table4));
}

}  // namespace whole_run
