/*
 * Turns UTF-8 text into drawing steps for the dialog, and measures it by the same rules so that
 * callers can place it. Text is decoded to code points, then reduced either to printable ASCII for
 * the built-in font or to Latin-1 codes for a game font. Game glyphs are cut into horizontal runs
 * of one ink, which push_text clips to the picture and emits as fills one pixel high. Positions
 * are added up in 64 bits and saturated to 32, so extreme input cannot overflow them.
 */
#include "host/dialog/dialog_font.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace recomp {
namespace {

int32_t saturate(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The default range fits most continuation bytes; decode_utf8 narrows it for the byte after
// certain lead bytes.
bool continuation(uint8_t byte, uint8_t low = 0x80, uint8_t high = 0xBF) { return byte >= low && byte <= high; }

char debug_char(char32_t c) { return c >= 0x20 && c <= 0x7E ? char(c) : '?'; }
uint8_t latin1_code(char32_t c) { return c <= 0xFF ? uint8_t(c) : uint8_t('?'); }

// Gives one code per code point, so the length is kept; a character above U+00FF becomes a
// question mark.
std::vector<uint8_t> game_codes(std::u32string_view text) {
    std::vector<uint8_t> codes(text.size());
    std::transform(text.begin(), text.end(), codes.begin(), latin1_code);
    return codes;
}

// Answers null both for a code past the end of the table and for a gap in it. The pointer refers
// into the font, which must outlive its use.
const GameGlyph* glyph_of(const GameFont& font, uint8_t code) {
    if (code >= font.glyphs.size() || !font.glyphs[code]) return nullptr;
    return &*font.glyphs[code];
}

// Must advance exactly as glyph_runs does, or centred text would be off. The spacing after the
// last character counts too: two glyphs of width 7 with spacing 1 measure 16. A code without a
// glyph adds nothing.
float game_width(const GameFont& font, const std::vector<uint8_t>& codes) {
    int64_t width = 0;
    for (uint8_t code : codes) {
        if (code == 32) {
            width += int64_t(font.space_width) + font.spacing;
        } else if (const GameGlyph* glyph = glyph_of(font, code)) {
            width += int64_t(glyph->width) + font.spacing;
        }
    }
    return float(width);
}

std::vector<GlyphRun> glyph_runs(const GameFont& font, const std::vector<uint8_t>& codes, int32_t pen_x,
                                 int32_t baseline) {
    std::vector<GlyphRun> runs;
    int64_t pen = pen_x;
    for (uint8_t code : codes) {
        // Code 32 is handled before the glyph lookup, so a space moves the pen and draws nothing
        // even if the font holds a glyph for it.
        if (code == 32) {
            pen += int64_t(font.space_width) + font.spacing;
            continue;
        }
        const GameGlyph* glyph = glyph_of(font, code);
        if (!glyph) continue;
        // A row length of 0 would keep the loop below from advancing, so a glyph of width 0 is
        // read as rows of one pixel.
        const size_t row_length = glyph->width == 0 ? 1 : glyph->width;
        const std::vector<uint8_t>& pixels = glyph->pixels;
        // The offset moves the ink left of the pen without changing the advance. The ascent counts
        // rows above the baseline: baseline 20 and ascent 12 put the first row at 8.
        const int64_t left = pen - glyph->x_offset;
        const int64_t top = int64_t(baseline) - glyph->ascent;
        for (size_t start = 0, r = 0; start < pixels.size(); start += row_length, ++r) {
            // The last row may be shorter when the pixel count is not a multiple of the width.
            const size_t end = std::min(pixels.size(), start + row_length);
            size_t c = start;
            while (c < end) {
                const uint8_t value = pixels[c];
                size_t n = 1;
                while (c + n < end && pixels[c + n] == value) ++n;
                // Values other than 1 and 2 are see-through and end a run. The row 0 1 1 2 0 gives
                // a run of length 2 at column 1 and one of length 1 at column 3.
                if (value == 1 || value == 2) {
                    runs.push_back(GlyphRun{saturate(left + int64_t(c - start)), saturate(top + int64_t(r)),
                                            saturate(int64_t(n)), value});
                }
                c += n;
            }
        }
        pen += int64_t(font.spacing) + glyph->width;
    }
    return runs;
}

}  // namespace

// Each lead byte supplies the top bits and each following byte six more: C3 A9 starts with 3 and
// becomes 3 * 64 + 0x29 = U+00E9.
std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const uint8_t lead = bytes[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // A stray continuation byte or an impossible lead such as C0 or F5 leaves need at 0, which
        // costs one byte and gives one U+FFFD.
        size_t need = 0;
        uint8_t low = 0x80, high = 0xBF;
        char32_t value = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            value = lead & 0x0F;
            // The narrowed second byte keeps out sequences that are well-formed in shape but
            // invalid: overlong forms after E0 and F0, surrogates after ED, and values above
            // U+10FFFF after F4.
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            value = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        size_t taken = 1;
        bool good = need > 0;
        for (size_t k = 0; good && k < need; ++k) {
            // The byte that breaks a sequence is not consumed and is read again as a lead. E2 82
            // 41 therefore gives U+FFFD and then the letter A, and a text cut off at its end gives
            // one U+FFFD.
            if (i + taken >= n || !continuation(bytes[i + taken], k == 0 ? low : 0x80, k == 0 ? high : 0xBF)) {
                good = false;
                break;
            }
            value = (value << 6) | (bytes[i + taken] & 0x3F);
            ++taken;
        }
        out.push_back(good ? value : U'\uFFFD');
        i += taken;
    }
    return out;
}

// Reverses decode_utf8 for valid code points: U+00E9 is split into 3 and 0x29 and written as C3
// A9. Surrogates are not filtered out here.
std::string encode_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string to_debug_text(std::string_view text) {
    std::u32string codes = decode_utf8(text);
    std::string out(codes.size(), '?');
    std::transform(codes.begin(), codes.end(), out.begin(), debug_char);
    return out;
}

std::vector<uint8_t> collect_text_chars(std::string_view text) { return game_codes(decode_utf8(text)); }

// Takes the largest extent above and below the baseline over the glyphs present. The first glyph
// seeds both values, because starting from 0 would lose a negative one: height 10 with ascent 12
// gives a descent of -2. A font without glyphs gives 0 and 0.
FontMetrics game_font_metrics(const GameFont& font) {
    bool any = false;
    int64_t ascent = 0, descent = 0;
    for (const auto& glyph : font.glyphs) {
        if (!glyph) continue;
        const int64_t below = int64_t(glyph->height) - glyph->ascent;
        ascent = any ? std::max<int64_t>(ascent, glyph->ascent) : glyph->ascent;
        descent = any ? std::max(descent, below) : below;
        any = true;
    }
    return FontMetrics{saturate(ascent), saturate(descent)};
}

// The game flag and the pointer are both checked, here and in measure_text and push_text, so a
// game font with a null pointer falls back to the built-in one in all three.
float font_height(const DialogFont& font) {
    if (!font.game || !font.font) return 8.0f * font.scale;
    FontMetrics m = game_font_metrics(*font.font);
    return float(int64_t(m.ascent) + m.descent);
}

float measure_text(const DialogFont& font, std::u32string_view text) {
    if (!font.game || !font.font) return 8.0f * font.scale * float(text.size());
    return game_width(*font.font, game_codes(text));
}

float measure_text(const DialogFont& font, std::string_view text) { return measure_text(font, decode_utf8(text)); }

std::vector<GlyphRun> layout_glyphs(const GameFont& font, std::string_view text, int32_t pen_x, int32_t baseline) {
    return glyph_runs(font, collect_text_chars(text), pen_x, baseline);
}

int32_t to_i32(float value) {
    if (std::isnan(value)) return 0;
    // As a float, 2147483647 rounds to 2147483648, so this test catches the first value that does
    // not fit. Converting an out-of-range float to an integer is undefined, which is why the
    // limits come before the cast.
    if (value >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

void push_text(std::vector<DialogOp>& ops, const DialogFont& font, std::string_view text, Rgb8 colour, float x,
               float y) {
    // Infinite or NaN positions must go before the arithmetic below, which turns positions into
    // indices.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    const std::u32string codes = decode_utf8(text);
    if (codes.empty()) return;

    if (!font.game || !font.font) {
        const float scale = font.scale;
        const double advance = 8.0 * double(scale);
        if (double(y) + advance <= 0.0 || y >= kPictureHeight) return;
        // Only the characters that reach into the picture.
        const double first = x >= 0 ? 0.0 : std::floor(-double(x) / advance);
        // With x = -20 and an advance of 8, the first character kept is floor(2.5) = 2 and the end
        // is ceil(660 / 8) = 83. Both are then limited to the text's length, and text starting
        // right of the picture leaves an empty range.
        const double end = std::ceil((double(kPictureWidth) - x) / advance);
        const size_t from = size_t(std::min(first, double(codes.size())));
        const size_t to = size_t(std::clamp(end, double(from), double(codes.size())));
        if (from >= to) return;
        DialogOp op;
        op.kind = DialogOp::debug_text;
        // The position is given in units of the scale, which travels in op.w, and is moved on by
        // the characters left out. At scale 2 and x = -40 two characters are dropped, so the text
        // starts at (-40 + 32) / 2 = -4.
        op.x = float((double(x) + advance * double(from)) / scale);
        op.y = y / scale;
        op.w = scale;
        op.r = colour.r;
        op.g = colour.g;
        op.b = colour.b;
        op.text.resize(to - from);
        std::transform(codes.begin() + ptrdiff_t(from), codes.begin() + ptrdiff_t(to), op.text.begin(), debug_char);
        ops.push_back(std::move(op));
        return;
    }

    const GameFont& game = *font.font;
    const FontMetrics metrics = game_font_metrics(game);
    // The y given is the top of the line, so the baseline lies one full ascent lower and the
    // tallest glyph touches y.
    const float baseline = y + float(metrics.ascent);
    // No run has colour index 0, so the first visible run sets a colour. After that a colour step
    // is added just when the index changes: 1 is the caller's colour, 2 the font's own second
    // colour.
    int current = 0;
    for (const GlyphRun& run : glyph_runs(game, game_codes(codes), to_i32(x), to_i32(baseline))) {
        if (run.y < 0 || run.y >= int32_t(kPictureHeight)) continue;
        // Clips in 64 bits, since a saturated x plus the run's length could overflow 32.
        const int64_t left = std::max<int64_t>(run.x, 0);
        const int64_t right = std::min<int64_t>(int64_t(run.x) + run.length, int64_t(kPictureWidth));
        if (left >= right) continue;
        if (run.colour_index != current) {
            current = run.colour_index;
            push_colour(ops, current == 1 ? colour : game.second_colour);
        }
        DialogOp op;
        op.kind = DialogOp::fill;
        op.x = float(left);
        op.y = float(run.y);
        op.w = float(right - left);
        op.h = 1.0f;
        ops.push_back(std::move(op));
    }
}

void draw_text_run(const VideoState& video, const DialogFont& font, std::string_view text, Rgb8 colour, float x,
                   float y) {
    std::vector<DialogOp> ops;
    push_text(ops, font, text, colour, x, y);
    run_dialog_ops(video, ops, nullptr);
}

}  // namespace recomp
