// The closing page (page 11): its picture, script and sound, and the end text revealed from the top down over
// the display, one pixel row more on every redraw.
#include <string>

#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/unit_screen/unit_screen.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

constexpr uint32_t kEndPicture = 0x4ca928, kSoundNameFormat = 0x4ca91c, kEndMarker = 0x4c4868;
constexpr uint32_t kSoundDirectory = 14, kSampleKind = 2;
constexpr uint32_t kTextBufferSize = 1024;  // wsprintfA stores at most this much
// The reveal: its starting and full height.
constexpr uint32_t kRevealStart = 10, kRevealFull = 480;
// The end text: string table 3 from string 230 on, one line per string, until the end marker; strtab_get gives
// no string past 400.
constexpr uint32_t kEndTable = 3, kFirstLine = 230, kLastString = 400;
constexpr uint32_t kLineX = 30, kFirstLineY = 30, kWideStep = 30, kStep = 22;
constexpr uint32_t kLastRuledRow = 399;

// The line kinds (0x457410, one entry per first character "0" to "4"), named by their blocks.
constexpr uint32_t kLineKinds = 0x457410, kKindCount = 5;
constexpr uint32_t kBright = 0x457305, kRuled = 0x45733a, kPlain = 0x457387, kLight = 0x4573a3, kNothing = 0x4573c7;
// Font slots and colours of the kinds.
constexpr uint32_t kBrightSlot = 2, kTextSlot = 1;
constexpr uint32_t kBrightColour = 0xfff9, kBrightShadow = 0x632c, kPlainColour = 0x94b2, kPlainShadow = 0x3186,
                   kLightColour = 0xd69a, kLightShadow = 0x5acb, kRuleColour = 0x632c;
constexpr uint32_t kRightwards = 1;

void draw_line_text(CpuContext& ctx, uint32_t here, uint32_t slot, uint32_t text, uint32_t y, uint32_t colour,
                    uint32_t shadow) {
    call_game(ctx, kBitmapFontDrawText, here, {slot, text, kLineX, y, 0, colour, shadow, 0, 0, 0});
}

// Draws a line of the kind at `block`. Answers false when the block is none of the kinds.
bool draw_line(CpuContext& ctx, uint32_t here, uint32_t block, uint32_t text, uint32_t y, uint32_t pixels,
               uint32_t pitch) {
    switch (block) {
        case kRuled: {
            GuestLocals width(ctx, 4);
            write32(ctx, width.at, 0);
            call_game(ctx, kBitmapFontLayoutText, here, {kTextSlot, text, width.at});
            int64_t rule_row = static_cast<int64_t>(static_cast<int32_t>(y)) + 1;
            if (rule_row >= 1 && rule_row <= kLastRuledRow) {
                uint32_t format = call_game(ctx, kDisplayValueA0, here);
                call_game(ctx, kImageDrawLine, here,
                          {pixels, kLineX, y + 1, kRightwards, read32(ctx, width.at), kRuleColour, pitch, format});
            }
            draw_line_text(ctx, here, kTextSlot, text, y, kPlainColour, kPlainShadow);  // the text as a plain line
            return true;
        }
        case kBright: draw_line_text(ctx, here, kBrightSlot, text, y, kBrightColour, kBrightShadow); return true;
        case kPlain: draw_line_text(ctx, here, kTextSlot, text, y, kPlainColour, kPlainShadow); return true;
        case kLight: draw_line_text(ctx, here, kTextSlot, text, y, kLightColour, kLightShadow); return true;
        case kNothing: return true;
        default: return false;
    }
}

// The end text's lines. Answers a table entry naming a block of other code, or 0.
uint32_t draw_end_text(CpuContext& ctx, uint32_t here, uint32_t pixels, uint32_t pitch) {
    StringTableScope table(ctx, here, kEndTable);
    uint32_t height = read32(ctx, kEndTextHeight);
    if (height != kRevealFull) write32(ctx, kEndTextHeight, ++height);
    call_game(ctx, kClipSetXywh, here, {0, 0, kScreenW, height});
    call_game(ctx, kBitmapFontSetTarget, here, {font(ctx, here, 0), pixels, pitch});
    call_game(ctx, kBitmapFontSetTarget, here, {font(ctx, here, 1), pixels, pitch});
    std::string marker = read_guest_cstr(ctx, kEndMarker);
    GuestLocals line(ctx, kTextBufferSize);
    uint32_t y = kFirstLineY;
    for (uint32_t index = kFirstLine; index <= kLastString; ++index) {
        uint32_t string = call_game(ctx, kStrtabGet, here, {index});
        if (string == 0) break;  // never format a missing string
        call_crt(ctx, kWsprintfASlot, here, {line.at, kOneTextFormat, string});
        if (read_guest_cstr(ctx, line.at) == marker) break;
        uint8_t kind = read8(ctx, line.at);
        if (kind >= '0' && kind < '0' + kKindCount) {
            uint32_t block = read32(ctx, kLineKinds + 4 * (kind - '0'));
            if (!draw_line(ctx, here, block, line.at + 1, y, pixels, pitch)) return block;
        }
        y += kind == '2' ? kWideStep : kStep;
    }
    return 0;
}

}  // namespace

// int __cdecl screen2_end_page_open(void): 1 when the page is open with its sound playing, 0 on a reported
// failure.
GUEST_FUNCTION(0x457430, screen2_end_page_open) {
    set_page(ctx, here, 0, kEndPage);
    if (run_screen_script(ctx, here) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    call_game(ctx, kPanelPictureLoad, here, {kEndPicture});
    call_game(ctx, kRedrawEntry, here);
    {
        GuestLocals name(ctx, kTextBufferSize);
        call_crt(ctx, kWsprintfASlot, here, {name.at, kSoundNameFormat, call_game(ctx, kDataPath, here, {kSoundDirectory})});
        uint32_t volume = call_game(ctx, kOptionsValueE4, here);
        if (call_reported(ctx, kSoundSampleLoad, here, {S::end_sound_slot, name.at, kSampleKind, volume, kNone}) == 0)
            return return_cdecl(ctx, 0);
    }
    if (call_reported(ctx, kSoundSamplePlay, here, {read32(ctx, S::end_sound_slot), 0}) == 0) return return_cdecl(ctx, 0);
    write32(ctx, kEndTextHeight, kRevealStart);
    uint32_t x = call_game(ctx, kMouseXFn, here);
    call_game(ctx, kPanelRedraw, here, {x, call_game(ctx, kMouseYFn, here)});
    return_cdecl(ctx, 1);
}

// int __cdecl screen2_end_text_draw(void* pixels, int pitch): the end text over the picture, clipped to the
// revealed height. Always 1.
GUEST_FUNCTION(0x4571f0, screen2_end_text_draw) {
    uint32_t jump = draw_end_text(ctx, here, arg(ctx, 0), arg(ctx, 1));
    if (jump != 0) return call_indirect(ctx, jump);  // a block of other code: it ends the call
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::unit
