// Drawing a parsed text page into a 16-bit buffer, line by line from its first line, with its colour and font
// markup; limits on characters, words and lines let the text appear piece by piece, with a sound per new word.
#include "cpu/registration.h"
#include "sporewake/pages/page_state.h"
#include "sporewake/pages/text_page_record.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kWordSoundFailed = 0x4c446c;
constexpr uint32_t kNoLimit = 0xFFFFFFFFu;
// Handed to the glyph call in this order, as colours[0] to colours[3]. They are 5-6-5 values:
// 0x94b2 is red 18, green 37, blue 18.
constexpr uint16_t kGreySet[4] = {0x94b2, 0x528a, 0x0841, 0}, kRedSet[4] = {0xf800, 0x6000, 0x0800, 0};
constexpr uint8_t kSectionSign = 0xA7;

// A limit of 0 never stops the drawing, because the first count compared is already 1.
struct Limit {
    uint32_t value;
    uint32_t count = 0;
    // Counts one more; answers whether the limit is now reached.
    bool step() { return ++count == value && value != kNoLimit; }
};

}  // namespace

// int __cdecl text_page_draw(int page, u16* dest, int pitch, int char_limit, int word_limit, int line_limit)
GUEST_FUNCTION(0x43e0a0, text_page_draw) {
    uint32_t page = arg(ctx, 0), dest = arg(ctx, 1), pitch = arg(ctx, 2);
    Limit chars{arg(ctx, 3)}, words{arg(ctx, 4)}, lines{arg(ctx, 5)};
    if (page >= kTextPageCount) return return_cdecl(ctx, 1);  // the callers pass pages 0 to 2
    uint32_t record = text_page_at(page);
    call_cdecl_at(ctx, kBitmapFontSetTarget, here, {read32(ctx, record + kPageFont), dest, pitch});
    int32_t left = read_i32(ctx, record + kPageBoxX) + read_i32(ctx, kPageOriginX);
    int32_t top = read_i32(ctx, record + kPageBoxY) + read_i32(ctx, kPageOriginY);
    int32_t height = read_i32(ctx, record + kPageBoxHeight), bottom = top + height;
    call_cdecl_at(ctx, kClipSetXywh, here,
                  {static_cast<uint32_t>(left), static_cast<uint32_t>(top), read32(ctx, kPageWidth),
                   static_cast<uint32_t>(height)});
    uint32_t handle = read32(ctx, record + kPageTextHandle);
    uint32_t text = tracked_block(ctx, handle), size = tracked_size(ctx, handle);
    // Reads past the end give 0, so the markup code can look ahead from the last byte without a
    // check of its own.
    auto at = [&](uint32_t pos) -> uint8_t { return pos < size ? read8(ctx, text + pos) : 0; };
    // Colour markup changes this copy alone, so the next draw starts again from the record's
    // colours.
    uint16_t colours[4];
    for (uint32_t k = 0; k < 4; ++k) colours[k] = read16(ctx, record + kPageColours + 2 * k);
    uint32_t line = read32(ctx, record + kPageFirstLine);
    // Only the starts the parser counted are lines: the entries after them hold what earlier pages left.
    uint32_t line_count = read32(ctx, record + kPageLineCount);
    // The value for "no such line" can't equal a pos below size, so after the last line the loop
    // finds no more starts.
    auto line_start = [&](uint32_t l) -> uint32_t {
        return l < line_count && l < kPageLineStarts ? read16(ctx, record + kPageLineStart + 2 * l) : 0xFFFFFFFFu;
    };
    uint32_t pos = line_start(line);
    if (pos >= size) return return_cdecl(ctx, 1);

    uint32_t result = 1;
    {
        // The pen's x lives in guest memory because the glyph calls take its address; no width is
        // added to it here.
        GuestLocals locals(ctx, 12);
        uint32_t pen_x = locals.at, pen_y = locals.at + 4, glyph_word = locals.at + 8;
        write32(ctx, pen_x, static_cast<uint32_t>(left));
        write32(ctx, pen_y, static_cast<uint32_t>(top));
        auto font = [&] { return read32(ctx, record + kPageFont); };
        bool go_on = true;
        for (; go_on && pos < size; ++pos) {
            // This comes before the line-start test, so a '#' that begins a line has its pen put
            // back at the left edge.
            if (at(pos) == '#')
                write32(ctx, pen_x, static_cast<uint32_t>(left + read_i32(ctx, record + kPageTabX)));
            while (line_start(line) == pos) {
                write32(ctx, pen_x, static_cast<uint32_t>(left));
                int32_t y = read_i32(ctx, pen_y) +
                            static_cast<int32_t>(call_cdecl_at(ctx, kBitmapFontLineHeight, here, {font()}));
                write32(ctx, pen_y, static_cast<uint32_t>(y));
                // The pen moves down before the first line too. With height 40 and line height 12,
                // lines go at top + 12, 24 and 36, and 48 stops. The limits count a line as it
                // begins, so a line limit of 3 draws two lines. Each line start also counts as a
                // word.
                if (y >= bottom || lines.step() || words.step()) {
                    go_on = false;
                    break;
                }
                ++line;
            }
            if (!go_on) break;
            if (double_byte_language(ctx) &&
                call_cdecl_at(ctx, kDbcsGlyphLookup, here,
                              {static_cast<uint32_t>(at(pos)) << 8 | at(pos + 1), glyph_word}) != 0) {
                call_cdecl_at(ctx, kBitmapFontDrawDbcsGlyph, here,
                              {pen_x, read32(ctx, pen_y), font(), colours[0], read32(ctx, glyph_word)});
                // The loop's own step passes the second byte. These characters skip the character
                // count below.
                pos += 1;
                continue;
            }
            uint8_t b = at(pos);
            if (b < 32 || b == '@') continue;
            // Each branch leaves pos on the markup's last byte for the loop to step over: in
            // "{#1}" that is the '}'. The parser must skip the same bytes.
            if (b == '{') {
                pos += 1;
                uint8_t kind = at(pos);
                if (kind == '#') {
                    pos += 1;
                    uint8_t digit = at(pos);
                    if (digit == '0') {
                        for (uint32_t k = 0; k < 4; ++k) colours[k] = read16(ctx, record + kPageColours + 2 * k);
                    } else if (digit == '1' || digit == '2') {
                        for (uint32_t k = 0; k < 4; ++k) colours[k] = digit == '1' ? kGreySet[k] : kRedSet[k];
                    }
                    pos += 1;
                } else if (kind == '*') {
                    go_on = false;
                } else if (kind == kSectionSign) {
                    pos += 1;
                    // Stored in the record, so unlike the colours the new font outlasts this call.
                    // The font target has to be set again for it.
                    write32(ctx, record + kPageFont, call_cdecl_at(ctx, kBitmapFontGet, here, {at(pos) - uint32_t{'0'}}));
                    call_cdecl_at(ctx, kBitmapFontSetTarget, here, {font(), dest, pitch});
                    pos += 1;
                }
                continue;
            }
            call_cdecl_at(ctx, kBitmapFontDrawGlyph, here,
                          {pen_x, read32(ctx, pen_y), font(), b, colours[0], colours[1], colours[2], colours[3]});
            // Counted after drawing, so a limit of 5 shows five glyphs, blanks included.
            if (chars.step()) go_on = false;
            if (b == ' ') {
                ++words.count;
                if (words.value == kNoLimit) continue;
                if (words.count == words.value) {
                    go_on = false;
                } else if (static_cast<int32_t>(words.count) > read_i32(ctx, kTextPageWordsSounded)) {
                    if (call_cdecl_at(ctx, kSoundSamplePlay, here, {read32(ctx, kPageSamples + 8), 0}) == 0) {
                        page_report(ctx, here, kWordSoundFailed, 3044);
                        result = 0;
                        break;
                    }
                    write32(ctx, kTextPageWordsSounded, read32(ctx, kTextPageWordsSounded) + 1);
                }
            }
        }
    }
    return_cdecl(ctx, result);
}

// int __cdecl text_pages_draw_on_panel(void): the pages in use that are marked for the page panel.
GUEST_FUNCTION(0x43dfb0, text_pages_draw_on_panel) {
    for (uint32_t page = 0; page < kTextPageCount; ++page) {
        uint32_t record = text_page_at(page);
        // Both flags are needed: text_page_release clears only the in-use one.
        if (read32(ctx, record + kPageInUse) != 0 && read32(ctx, record + kPageOnPanel) != 0)
            call_cdecl_at(ctx, kTextPageDraw, here,
                          {page, page_buffer(ctx), page_buffer_pitch(ctx), kNoLimit, kNoLimit, kNoLimit});
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::text
