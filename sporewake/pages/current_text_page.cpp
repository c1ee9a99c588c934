// The current text page: at most one text page shown over a screen, opened by four readers, framed in one of
// four styles, revealed piece by piece, closed with the player's choice, and a queue of five pages to come.
#include "cpu/registration.h"
#include "sporewake/pages/text_page_record.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kActive = 0x50b2b0, kTemplate = 0x50b2b4, kTextHeight = 0x50b4b8, kShadeBox = 0x50b4bc,
                   kStyle = 0x50b4c0, kRevealChars = 0x50b4c4, kRevealWords = 0x50b4c8, kRevealLines = 0x50b4cc,
                   kRevealFrames = 0x50b4d0, kCaption = 0x50b4d4, kChoice = 0x50b554;
constexpr uint32_t kQueue = 0x50b558, kQueueEntrySize = 152, kQueueCount = 5;
constexpr uint32_t kQueuePending = 0x00, kQueueName = 0x04, kQueueX = 0x84, kQueueY = 0x88, kQueueWidth = 0x8c,
                   kQueueHeight = 0x90, kQueueSectionA = 0x94, kQueueSectionB = 0x95, kQueueStyle = 0x96;
constexpr uint32_t kNameRoom = 128, kCaptionRoom = 128;

constexpr uint32_t kSourceFile = 0x4c4654;
constexpr uint32_t kReadFailed = 0x4c4640, kBadSlot = 0x4c3008, kDrawFailed = 0x4c46a4, kReleaseFailed = 0x4c46d0,
                   kScriptFailed = 0x4c18cc, kQueuedFailed = 0x4c46b8;
constexpr uint32_t kPathFormat = 0x4c4688, kTextFolder = 0x4c469c, kPathFormatD = 0x4c4000,
                   kDefaultFormatD = 0x4c3fac;
constexpr uint32_t kWsprintfASlot = 0x52584c;
constexpr uint32_t kMissionScript = 0x4fd223;
constexpr uint32_t kTextPageReadA = 0x43e740, kTextPageClose = 0x43f130, kRectTint = 0x43f2b0,
                   kRectDarken = 0x43f430, kRectOutline = 0x43f4c0;
constexpr uint32_t kStyleTable = 0x43f100, kFrameCaptionGreen = 0x43ed47, kFrameRedBlue = 0x43ee2b,
                   kFrameCaptionBlue = 0x43eec2, kFrameShade = 0x43efbe;
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kPathRoom = 1024;  // what wsprintfA can write

void failed(CpuContext& ctx, uint32_t here, uint32_t message, uint32_t line) {
    report(ctx, here, {message, line, kSourceFile});
}

// What a reader sets after a successful parse (kNone for -1; `keep` leaves a field as it was).
struct Reveal {
    uint32_t chars, words, lines, frames;
};
constexpr Reveal kAllAtOnce{kNone, kNone, kNone, kNone}, kByLine{kNone, kNone, 1, kNone},
                 kByWord{kNone, 1, kNone, 1};

// The common part of the four readers: close a shown page, fill the template and parse into page 2. `path`
// builds the template's path into a buffer of kPathRoom bytes. Answers the parse's result.
template <typename Path>
uint32_t open_page(CpuContext& ctx, uint32_t here, uint32_t name, uint32_t section_a, uint32_t section_b, Path path) {
    if (read32(ctx, kActive) != 0) call_cdecl_at(ctx, kTextPageClose, here);
    write32(ctx, kTemplate + kPageBoxX, arg(ctx, 1));
    write32(ctx, kTemplate + kPageBoxY, arg(ctx, 2));
    write32(ctx, kTemplate + kPageBoxWidth, arg(ctx, 3));
    write32(ctx, kTemplate + kPageBoxHeight, arg(ctx, 4));
    write32(ctx, kTemplate + kPageFont, call_cdecl_at(ctx, kBitmapFontGet, here, {0}));
    const uint16_t colours[4] = {0xffff, 0x632c, 0, 0};
    for (uint32_t k = 0; k < 4; ++k) write16(ctx, kTemplate + kPageColours + 2 * k, colours[k]);
    write32(ctx, kTemplate + kPageTabX, 100);
    {
        GuestLocals buffer(ctx, kPathRoom);
        path(buffer.at, name);
        copy_text_cut(ctx, kTemplate + kPagePath, buffer.at, kPagePathRoom);
    }
    return call_cdecl_at(ctx, kTextPageParse, here, {2, kTemplate, kTextHeight, section_a, section_b});
}

// Readers a, b and c: "<data dir 5 text folder>", the language and the name through the game's format.
auto text_file_path(CpuContext& ctx, uint32_t here) {
    return [&ctx, here](uint32_t buffer, uint32_t name) {
        uint32_t folder = call_cdecl_at(ctx, kDataPathFmt, here, {5, kTextFolder});
        call_cdecl_at(ctx, import_target(ctx, kWsprintfASlot), here, {buffer, kPathFormat, folder, kStartupText, name});
    };
}

void shown(CpuContext& ctx, uint8_t style, const Reveal& reveal) {
    write8(ctx, kStyle, style);
    write32(ctx, kRevealChars, reveal.chars);
    write32(ctx, kRevealWords, reveal.words);
    write32(ctx, kRevealLines, reveal.lines);
    write32(ctx, kRevealFrames, reveal.frames);
}
void set_caption(CpuContext& ctx, uint32_t caption) { copy_text_cut(ctx, kCaption, caption, kCaptionRoom); }

uint32_t queue_at(uint32_t slot) { return kQueue + kQueueEntrySize * slot; }

}  // namespace

// int __cdecl text_pages_read_a(const char* name, int x, int y, int width, int height, char a, char b, u8 style):
// one more line per frame.
GUEST_FUNCTION(0x43e740, text_pages_read_a) {
    if (open_page(ctx, here, arg(ctx, 0), arg(ctx, 5), arg(ctx, 6), text_file_path(ctx, here)) == 0) {
        failed(ctx, here, kReadFailed, 205);
        return return_cdecl(ctx, 0);
    }
    shown(ctx, static_cast<uint8_t>(arg(ctx, 7)), kByLine);
    write32(ctx, kActive, 1);
    return_cdecl(ctx, 1);
}

// int __cdecl text_pages_read_b(name, x, y, width, height, char a, char b, const char* caption): a missing
// section falls back to the section "**".
GUEST_FUNCTION(0x43e850, text_pages_read_b) {
    if (open_page(ctx, here, arg(ctx, 0), arg(ctx, 5), arg(ctx, 6), text_file_path(ctx, here)) == 0 &&
        call_cdecl_at(ctx, kTextPageParse, here, {2, kTemplate, kTextHeight, '*', '*'}) == 0)
        return return_cdecl(ctx, 0);
    shown(ctx, 2, kAllAtOnce);
    set_caption(ctx, arg(ctx, 7));
    write32(ctx, kActive, 1);
    return_cdecl(ctx, 1);
}

// int __cdecl text_pages_read_c(name, x, y, width, height, char a, char b, const char* caption, int choice):
// one more word per frame; closing it hands the choice to the mission script.
GUEST_FUNCTION(0x43e980, text_pages_read_c) {
    if (open_page(ctx, here, arg(ctx, 0), arg(ctx, 5), arg(ctx, 6), text_file_path(ctx, here)) == 0)
        return return_cdecl(ctx, 0);
    shown(ctx, 3, kByWord);
    write32(ctx, kShadeBox, 0);
    set_caption(ctx, arg(ctx, 7));
    write32(ctx, kChoice, arg(ctx, 8));
    write32(ctx, kActive, 1);
    return_cdecl(ctx, 1);
}

// int __cdecl text_pages_read_d(name, x, y, width, height, int shade, char a, char b): the language's default
// text file when the named one is missing.
GUEST_FUNCTION(0x43eab0, text_pages_read_d) {
    uint32_t shade = arg(ctx, 5);
    auto path = [&](uint32_t buffer, uint32_t name) {
        uint32_t folder = call_cdecl_at(ctx, kDataPath, here, {5, kStartupText});
        call_cdecl_at(ctx, import_target(ctx, kWsprintfASlot), here, {buffer, kPathFormatD, folder, kStartupText, name});
        if (call_cdecl_at(ctx, kDataFileExists, here, {buffer}) == 0) {
            folder = call_cdecl_at(ctx, kDataPath, here, {5, kStartupText});
            call_crt(ctx, kSprintfSlot, here, {buffer, kDefaultFormatD, folder, kStartupText});
        }
    };
    if (open_page(ctx, here, arg(ctx, 0), arg(ctx, 6), arg(ctx, 7), path) == 0) {
        failed(ctx, here, kReadFailed, 507);
        return return_cdecl(ctx, 0);
    }
    shown(ctx, 1, shade != 0 ? kAllAtOnce : kByWord);
    write32(ctx, kShadeBox, shade);
    write32(ctx, kActive, 1);
    return_cdecl(ctx, 1);
}

// int __cdecl text_page_queue_add(int slot, const char* name, int x, int y, int width, int height, char a,
//                                 char b, u8 style)
GUEST_FUNCTION(0x43ec20, text_page_queue_add) {
    uint32_t slot = arg(ctx, 0);
    if (slot >= kQueueCount) {
        failed(ctx, here, kBadSlot, 577);
        return return_cdecl(ctx, 0);
    }
    uint32_t q = queue_at(slot);
    copy_text_cut(ctx, q + kQueueName, arg(ctx, 1), kNameRoom);
    write32(ctx, q + kQueueX, arg(ctx, 2));
    write32(ctx, q + kQueueY, arg(ctx, 3));
    write32(ctx, q + kQueueWidth, arg(ctx, 4));
    write32(ctx, q + kQueueHeight, arg(ctx, 5));
    write8(ctx, q + kQueueSectionA, static_cast<uint8_t>(arg(ctx, 6)));
    write8(ctx, q + kQueueSectionB, static_cast<uint8_t>(arg(ctx, 7)));
    write8(ctx, q + kQueueStyle, static_cast<uint8_t>(arg(ctx, 8)));
    write32(ctx, q + kQueuePending, 1);
    return_cdecl(ctx, 1);
}

namespace {

void rect(CpuContext& ctx, uint32_t here, uint32_t routine, uint32_t dest, uint32_t pitch, int32_t x, int32_t y,
          int32_t w, int32_t h, uint32_t colour) {
    call_cdecl_at(ctx, routine, here,
                  {dest, pitch, static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(w),
                   static_cast<uint32_t>(h), colour});
}

void draw_caption(CpuContext& ctx, uint32_t here, uint32_t dest, uint32_t pitch, int32_t x, int32_t y) {
    uint32_t font = call_cdecl_at(ctx, kBitmapFontGet, here, {1});
    call_cdecl_at(ctx, kBitmapFontSetTarget, here, {font, dest, pitch});
    call_cdecl_at(ctx, kBitmapFontDrawText, here,
                  {font, kCaption, static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0, 0xffff, 0x632c, 0, 0, 0});
}

// The frame of the page's style; the style picks the frame routine through the game's table.
void draw_frame(CpuContext& ctx, uint32_t here, uint32_t dest, uint32_t pitch) {
    uint32_t routine = read32(ctx, kStyleTable + 4 * read8(ctx, kStyle));
    int32_t x = read_i32(ctx, kTemplate + kPageBoxX), y = read_i32(ctx, kTemplate + kPageBoxY);
    int32_t w = read_i32(ctx, kTemplate + kPageBoxWidth), h = read_i32(ctx, kTemplate + kPageBoxHeight);
    int32_t th = read_i32(ctx, kTextHeight);
    bool captioned = !texts_equal(ctx, kCaption, kEmptyString);
    switch (routine) {
        case kFrameCaptionGreen:
            if (!captioned) break;
            rect(ctx, here, kRectTint, dest, pitch, x - 6, y - 24, w + 6, th + 20, 'G');
            rect(ctx, here, kRectOutline, dest, pitch, x - 5, y - 24, w + 4, th + 19, 0x0320);
            draw_caption(ctx, here, dest, pitch, x, y - 8);
            break;
        case kFrameRedBlue:
            rect(ctx, here, kRectTint, dest, pitch, x - 6, y - 3, w + 6, 20, 'R');
            rect(ctx, here, kRectTint, dest, pitch, x - 6, y + 16, w + 6, th - 20, 'B');
            rect(ctx, here, kRectOutline, dest, pitch, x - 6, y - 4, w + 6, th, 0xc800);
            break;
        case kFrameCaptionBlue:
            if (!captioned) break;
            rect(ctx, here, kRectTint, dest, pitch, x - 6, y - 2, w + 6, th - 6, 'B');
            rect(ctx, here, kRectOutline, dest, pitch, x - 6, y - 2, w + 6, th - 6, 0x0013);
            draw_caption(ctx, here, dest, pitch, x - 5, y - 5);
            break;
        case kFrameShade:
            if (read32(ctx, kShadeBox) != 0) {
                call_cdecl_at(ctx, kRectDarken, here,
                              {dest, pitch, static_cast<uint32_t>(x - 6), static_cast<uint32_t>(y + 16),
                               static_cast<uint32_t>(w + 6), static_cast<uint32_t>(h)});
            } else {
                rect(ctx, here, kRectTint, dest, pitch, x - 6, y - 4, w + 2, th - 4, 'R');
                rect(ctx, here, kRectOutline, dest, pitch, x - 6, y - 4, w + 2, th - 4, 0x6000);
            }
            break;
        default: break;  // a table entry that is no frame routine draws no frame
    }
}

void raise(CpuContext& ctx, uint32_t word, uint32_t cap) {
    uint32_t v = read32(ctx, word);
    if (v != kNone && static_cast<int32_t>(v) + 1 < static_cast<int32_t>(cap)) write32(ctx, word, v + 1);
}

}  // namespace

// int __cdecl text_page_show(u16* dest, int pitch, int with_frame): once per frame.
GUEST_FUNCTION(0x43ecf0, text_page_show) {
    uint32_t dest = arg(ctx, 0), pitch = arg(ctx, 1), with_frame = arg(ctx, 2);
    call_cdecl_at(ctx, kClipSetXywh, here, {0, 0, 640, 480});
    if (read32(ctx, kActive) == 0) return return_cdecl(ctx, 1);
    if (with_frame != 0 && read8(ctx, kStyle) <= 3) draw_frame(ctx, here, dest, pitch);
    if (call_cdecl_at(ctx, kTextPageDraw, here,
                      {2, dest, pitch, read32(ctx, kRevealChars), read32(ctx, kRevealWords),
                       read32(ctx, kRevealLines)}) == 0)
        failed(ctx, here, kDrawFailed, 919);
    raise(ctx, kRevealFrames, 5000);
    raise(ctx, kRevealChars, 50000);
    raise(ctx, kRevealWords, 5000);
    raise(ctx, kRevealLines, 5000);
    return_cdecl(ctx, 1);
}

// int __cdecl text_page_close(void): a style-3 page hands its choice to the mission script; the first page
// waiting in the queue opens next.
GUEST_FUNCTION(0x43f130, text_page_close) {
    if (read32(ctx, kActive) == 0) return return_cdecl(ctx, 0);
    if (call_cdecl_at(ctx, kTextPageRelease, here, {2}) == 0) {
        failed(ctx, here, kReleaseFailed, 1024);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, kActive, 0);
    uint32_t choice = read32(ctx, kChoice);
    if (read8(ctx, kStyle) == 3 && choice != kNone) {
        call_cdecl_at(ctx, kGameScriptSetVariable, here, {'A', choice});
        if (call_cdecl_at(ctx, kGameScriptRun, here, {read32(ctx, kMissionScript)}) == 0)
            failed(ctx, here, kScriptFailed, 1060);
    }
    for (uint32_t slot = 0; slot < kQueueCount; ++slot) {
        uint32_t q = queue_at(slot);
        if (read32(ctx, q + kQueuePending) == 0) continue;
        write32(ctx, q + kQueuePending, 0);
        uint32_t result = call_cdecl_at(ctx, kTextPageReadA, here,
                                        {q + kQueueName, read32(ctx, q + kQueueX), read32(ctx, q + kQueueY),
                                         read32(ctx, q + kQueueWidth), read32(ctx, q + kQueueHeight),
                                         read8(ctx, q + kQueueSectionA), read8(ctx, q + kQueueSectionB),
                                         read8(ctx, q + kQueueStyle)});
        if (result == 0) failed(ctx, here, kQueuedFailed, 1095);
        return return_cdecl(ctx, result);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl text_page_reset(void): the page and the queue thrown away; no script runs.
GUEST_FUNCTION(0x43f250, text_page_reset) {
    if (read32(ctx, kActive) != 0 && call_cdecl_at(ctx, kTextPageRelease, here, {2}) == 0)
        failed(ctx, here, kReleaseFailed, 1138);
    write32(ctx, kActive, 0);
    for (uint32_t slot = 0; slot < kQueueCount; ++slot) write32(ctx, queue_at(slot) + kQueuePending, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl text_page_is_active(void)
GUEST_FUNCTION(0x43e730, text_page_is_active) { return_cdecl(ctx, read32(ctx, kActive)); }

// int __cdecl text_page_index(void): the record of the current text page.
GUEST_FUNCTION(0x43ece0, text_page_index) { return_cdecl(ctx, 2); }

}  // namespace sporewake::text
