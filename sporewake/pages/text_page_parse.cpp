// Text pages: a text file of the localised data directory read whole, one section of it chosen and broken into
// lines that fit a box; the section lookup, the release and the page panel's flags.
#include "cpu/registration.h"
#include "sporewake/pages/page_state.h"
#include "sporewake/pages/text_page_record.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kSourceFile = 0x4c4414, kTextTag = 0x4c458c;
constexpr uint32_t kBadPage = 0x4c4578, kPageInUseText = 0x4c45a8, kOpenFailed = 0x4c26f0, kSizeFailed = 0x4c0538,
                   kNoMemory = 0x4bf090, kReadFailed = 0x4c0510, kFreeFailed = 0x4bfbe8, kNotInUse = 0x4c45bc,
                   kFieldTooLong = 0x4c45d0, kPanelBadPage = 0x4c45e0, kPanelNotInUse = 0x4c4610,
                   kReleaseNotInUse = 0x4c4628;
constexpr uint32_t kFieldRoom = 200;
constexpr uint8_t kSectionSign = 0xA7;

void page_refusal(CpuContext& ctx, uint32_t here, uint32_t message, uint32_t line) {
    report(ctx, here, {message, line, kSourceFile});
}

// A page's text: its block and length; bytes past the end read as 0.
struct PageText {
    CpuContext& ctx;
    uint32_t block, size;
    uint8_t at(uint32_t pos) const { return pos < size ? read8(ctx, block + pos) : 0; }
};

PageText text_of(CpuContext& ctx, uint32_t record) {
    uint32_t handle = read32(ctx, record + kPageTextHandle);
    return {ctx, tracked_block(ctx, handle), tracked_size(ctx, handle)};
}

// The offset of the marker "{:" a b, or -1. The letters are signed characters and the text's bytes are read as
// 0..255, so a letter from 0x80 up is negative and names no section.
int32_t find_section(const PageText& text, int8_t a, int8_t b) {
    for (uint32_t p = 0; p < text.size; ++p) {
        if (text.at(p) == '{' && text.at(p + 1) == ':' && text.at(p + 2) == a && text.at(p + 3) == b)
            return static_cast<int32_t>(p);
    }
    return -1;
}

bool page_checked(CpuContext& ctx, uint32_t here, uint32_t page, uint32_t bad_message, uint32_t bad_line,
                  uint32_t unused_message, uint32_t unused_line) {
    if (page >= kTextPageCount) {
        page_refusal(ctx, here, bad_message, bad_line);
        return false;
    }
    if (read32(ctx, text_page_at(page) + kPageInUse) == 0) {
        page_refusal(ctx, here, unused_message, unused_line);
        return false;
    }
    return true;
}

// The line breaker. Lines begin at recorded offsets; a break point is the byte after a blank that follows a
// printable byte, or after a double-byte character. Bounded where the game's loop is not: at most 100 line
// starts (the record's room, and each within the first 65536 bytes), and a word with no break point since its
// line began is broken where it overflows.
class LineBreaker {
public:
    LineBreaker(CpuContext& ctx, uint32_t here, uint32_t record, const PageText& text)
        : ctx_(ctx), here_(here), record_(record), text_(text) {}

    // Lays out from pos, where line n - 1 begins (its start recorded); answers the line count.
    uint32_t run(uint32_t pos, uint32_t n) {
        n_ = n;
        last_start_ = pos;
        uint32_t box = read32(ctx_, record_ + kPageBoxWidth) - 8;
        uint32_t w = 0, brk = 0;
        GuestLocals glyph_word(ctx_, 4);
        while (pos < text_.size && !full_) {
            if (double_byte_language(ctx_) &&
                call_cdecl_at(ctx_, kDbcsGlyphLookup, here_,
                              {static_cast<uint32_t>(text_.at(pos)) << 8 | text_.at(pos + 1), glyph_word.at}) != 0) {
                uint32_t dbcs = call_cdecl_at(ctx_, kBitmapFontDbcsWidth, here_);
                if (w + dbcs > box) {
                    pos = break_point(brk, pos);
                    new_line(pos);
                    w = 0;
                } else {
                    w += dbcs;
                }
                pos += 2;
                brk = pos;
                continue;
            }
            uint8_t c = text_.at(pos);
            if (c < 33 && c != 13 && pos > 0 && text_.at(pos - 1) >= 33) brk = pos + 1;
            if (c == '{' && text_.at(pos + 1) == '*') {
                record_start(pos);
                break;
            }
            if (c == '@') {
                brk = pos;
                w = 0;
                new_line(pos);
                pos += 1;
                c = text_.at(pos);
            }
            if (c >= 32 && !full_) {
                if (c == '{') {
                    pos += 1;
                    if (text_.at(pos) == '#') {
                        pos += 2;
                    } else if (text_.at(pos) == kSectionSign) {
                        pos += 1;
                        write32(ctx_, record_ + kPageFont,
                                call_cdecl_at(ctx_, kBitmapFontGet, here_, {text_.at(pos) - uint32_t{'0'}}));
                        pos += 1;
                    }
                } else {
                    uint32_t a = call_cdecl_at(ctx_, kBitmapFontCharWidth, here_, {read32(ctx_, record_ + kPageFont), c});
                    if (w + a > box) {
                        pos = break_point(brk, pos);
                        new_line(pos);
                        w = 0;
                    } else {
                        w += a;
                    }
                }
            }
            pos += 1;
        }
        return n_;
    }

private:
    // Where the new line begins: the break point, or the overflowing byte when the line has none.
    uint32_t break_point(uint32_t brk, uint32_t pos) const { return brk > last_start_ ? brk : pos; }
    void record_start(uint32_t pos) {
        if (n_ < kPageLineStarts && pos < 0x10000) write16(ctx_, record_ + kPageLineStart + 2 * n_, static_cast<uint16_t>(pos));
    }
    void new_line(uint32_t pos) {
        if (n_ >= kPageLineStarts || pos >= 0x10000) {
            full_ = true;
            return;
        }
        record_start(pos);
        last_start_ = pos;
        ++n_;
    }

    CpuContext& ctx_;
    uint32_t here_, record_;
    const PageText& text_;
    uint32_t n_ = 1, last_start_ = 0;
    bool full_ = false;
};

}  // namespace

// int __cdecl text_page_parse(int page, const TextPageRecord* template, int* height_out, char a, char b)
GUEST_FUNCTION(0x43d820, text_page_parse) {
    uint32_t page = arg(ctx, 0), templ = arg(ctx, 1), height_out = arg(ctx, 2);
    int8_t section_a = static_cast<int8_t>(arg(ctx, 3)), section_b = static_cast<int8_t>(arg(ctx, 4));
    if (page >= kTextPageCount) {
        page_refusal(ctx, here, kBadPage, 2000);
        return return_cdecl(ctx, 0);
    }
    uint32_t record = text_page_at(page);
    if (read32(ctx, record + kPageInUse) != 0) {
        page_refusal(ctx, here, kPageInUseText, 2006);
        return return_cdecl(ctx, 0);
    }
    for (uint32_t field : {kPageBoxX, kPageBoxY, kPageBoxWidth, kPageBoxHeight, kPageFont, kPageTabX})
        write32(ctx, record + field, read32(ctx, templ + field));
    for (uint32_t k = 0; k < 4; ++k) write16(ctx, record + kPageColours + 2 * k, read16(ctx, templ + kPageColours + 2 * k));
    copy_text_cut(ctx, record + kPagePath, templ + kPagePath, kPagePathRoom);
    write32(ctx, record + kPageFirstLine, 0);

    uint32_t result = 0;
    {
        GuestLocals locals(ctx, 8);
        uint32_t file_word = locals.at, size_word = locals.at + 4;
        if (call_cdecl_at(ctx, kDataFileOpen, here, {file_word, record + kPagePath}) == 0) {
            page_refusal(ctx, here, kOpenFailed, 2036);
            return return_cdecl(ctx, 0);
        }
        write32(ctx, kTextPageWordsSounded, 0);
        uint32_t file = read32(ctx, file_word);
        // The failures after the open close the file, and a failed read gives the block back.
        auto fail = [&](uint32_t message, uint32_t line) {
            page_refusal(ctx, here, message, line);
            call_cdecl_at(ctx, kCloseFileHandle, here, {file});
        };
        if (call_cdecl_at(ctx, kFileSize, here, {file, size_word}) == 0) {
            fail(kSizeFailed, 2054);
            return return_cdecl(ctx, 0);
        }
        if (call_cdecl_at(ctx, kTrackedAlloc, here, {record + kPageTextHandle, read32(ctx, size_word), kTextTag}) == 0) {
            fail(kNoMemory, 2064);
            return return_cdecl(ctx, 0);
        }
        uint32_t handle = read32(ctx, record + kPageTextHandle), block = tracked_block(ctx, handle);
        if (call_cdecl_at(ctx, kFileRead, here, {file, block, read32(ctx, size_word)}) == 0) {
            fail(kReadFailed, 2074);
            call_cdecl_at(ctx, kTrackedFree, here, {handle});
            return return_cdecl(ctx, 0);
        }
        // An empty file has no marker byte: the decoder would take the block's stale first byte for one and leave
        // a length of 0xFFFFFFFF.
        if (read32(ctx, size_word) > 0) call_cdecl_at(ctx, kStoredTextDecode, here, {block, 1, 255, size_word});
        call_cdecl_at(ctx, kCloseFileHandle, here, {file});

        PageText text{ctx, block, read32(ctx, size_word)};
        write16(ctx, record + kPageLineStart, 0);
        LineBreaker breaker(ctx, here, record, text);
        uint32_t pos = 0, n = 1;
        bool found = true;
        if (section_a != '#') {
            int32_t p = find_section(text, section_a, section_b);
            if (p < 0) {
                found = false;
            } else {
                write32(ctx, record + kPageFirstLine, 1);
                pos = static_cast<uint32_t>(p) + 5;
                write16(ctx, record + kPageLineStart + 2, static_cast<uint16_t>(pos));
                n = 2;
            }
        }
        if (!found) {
            if (call_cdecl_at(ctx, kTrackedFree, here, {handle}) == 0) page_refusal(ctx, here, kFreeFailed, 2145);
        } else {
            n = breaker.run(pos, n);
            write32(ctx, record + kPageInUse, 1);
            write32(ctx, record + kPageLineCount, n);
            uint32_t line_height = call_cdecl_at(ctx, kBitmapFontLineHeight, here, {read32(ctx, record + kPageFont)});
            write32(ctx, height_out, line_height * n);
            result = 1;
        }
    }
    return_cdecl(ctx, result);
}

// int __cdecl text_page_find_section(int page, int* pos_out, char a, char b)
GUEST_FUNCTION(0x43dda0, text_page_find_section) {
    uint32_t page = arg(ctx, 0), pos_out = arg(ctx, 1);
    int8_t a = static_cast<int8_t>(arg(ctx, 2)), b = static_cast<int8_t>(arg(ctx, 3));
    if (!page_checked(ctx, here, page, kBadPage, 2422, kNotInUse, 2428)) return return_cdecl(ctx, 0);
    write32(ctx, pos_out, 0xFFFFFFFFu);
    if (a == '#') return return_cdecl(ctx, 0);
    int32_t p = find_section(text_of(ctx, text_page_at(page)), a, b);
    if (p < 0) return return_cdecl(ctx, 0);
    write32(ctx, pos_out, static_cast<uint32_t>(p) + 5);
    return_cdecl(ctx, 1);
}

// int __cdecl text_page_section_field(int page, char a, char b, char* out): the section's first field, up to a
// '@', '|' or '#' (or the end of the text); 200 bytes or more are refused.
GUEST_FUNCTION(0x43de90, text_page_section_field) {
    uint32_t page = arg(ctx, 0), a = arg(ctx, 1), b = arg(ctx, 2), out = arg(ctx, 3);
    if (!page_checked(ctx, here, page, kBadPage, 2504, kNotInUse, 2510)) return return_cdecl(ctx, 0);
    uint32_t result = 0;
    {
        GuestLocals locals(ctx, kFieldRoom + 4);
        uint32_t field = locals.at, pos_word = locals.at + kFieldRoom;
        if (call_cdecl_at(ctx, kTextPageFindSection, here, {page, pos_word, a, b}) != 0) {
            PageText text = text_of(ctx, text_page_at(page));
            uint32_t pos = read32(ctx, pos_word), n = 0;
            bool too_long = false;
            for (;; ++n) {
                uint8_t c = text.at(pos + n);
                if (c == '@' || c == '|' || c == '#' || pos + n >= text.size) break;
                if (n == kFieldRoom - 1) {
                    too_long = true;
                    break;
                }
                write8(ctx, field + n, c);
            }
            if (too_long) {
                page_refusal(ctx, here, kFieldTooLong, 2557);
            } else {
                write8(ctx, field + n, 0);
                copy_text(ctx, out, field);
                result = 1;
            }
        }
    }
    return_cdecl(ctx, result);
}

// int __cdecl text_page_release(int page): the page is free before its block goes back.
GUEST_FUNCTION(0x43e530, text_page_release) {
    uint32_t page = arg(ctx, 0);
    if (!page_checked(ctx, here, page, kPanelBadPage, 3092, kReleaseNotInUse, 3098)) return return_cdecl(ctx, 0);
    uint32_t record = text_page_at(page);
    write32(ctx, record + kPageInUse, 0);
    if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, record + kPageTextHandle)}) == 0) {
        page_refusal(ctx, here, kFreeFailed, 3114);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl text_page_show_on_panel(int page)
GUEST_FUNCTION(0x43e030, text_page_show_on_panel) {
    uint32_t page = arg(ctx, 0);
    if (!page_checked(ctx, here, page, kPanelBadPage, 2647, kPanelNotInUse, 2653)) return return_cdecl(ctx, 0);
    write32(ctx, text_page_at(page) + kPageOnPanel, 1);
    return_cdecl(ctx, 1);
}

// int __cdecl text_pages_hide_all(void)
GUEST_FUNCTION(0x43e010, text_pages_hide_all) {
    for (uint32_t page = 0; page < kTextPageCount; ++page) write32(ctx, text_page_at(page) + kPageOnPanel, 0);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::text
