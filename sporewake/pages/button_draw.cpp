// Drawing one button, in its normal look or highlighted while it is the hot button, and the pointer hover, hit
// test and keyboard focus over the table.
#include <cmath>

#include "cpu/registration.h"
#include "sporewake/pages/button_table.h"

namespace sporewake::text {

using namespace recomp;

namespace {

// While this word is non-zero, the focus walk and the pointer tracking both answer -1 and leave
// the hot button as it is.
constexpr uint32_t kEntryActive = 0x5057f0;
constexpr uint32_t kStyleThreePart = 3, kStylePicture = 4, kStyleLabel = 6;

void draw_frame(CpuContext& ctx, uint32_t here, uint32_t frame, uint32_t buffer, uint32_t pitch, int32_t x, int32_t y) {
    // Only the low eight bits of the frame number are passed on, while button_frame_width takes
    // the full number, so the two agree for frames 0 to 255.
    call_cdecl_at(ctx, kSpriteDrawClipped, here,
                  {read32(ctx, kButtonsSprites), frame & 0xff, buffer, pitch, static_cast<uint32_t>(x),
                   static_cast<uint32_t>(y)});
}

// The label with its font pointed at the buffer; answers what the text drawing answered.
uint32_t draw_label(CpuContext& ctx, uint32_t here, uint32_t b, uint32_t buffer, uint32_t pitch, int32_t extra_dy,
                    uint32_t colour_field) {
    uint32_t font = read32(ctx, b + kButtonFontSlot);
    call_cdecl_at(ctx, kBitmapFontSetTarget, here, {font, buffer, pitch});
    // The label offset is relative to the button's corner: a button at x 200 with a text offset of
    // 53 has its label at x 253. Moving the button therefore moves the label too.
    int32_t x = read_i32(ctx, b + kButtonX) + read_i32(ctx, b + kButtonTextDx);
    int32_t y = read_i32(ctx, b + kButtonY) + read_i32(ctx, b + kButtonTextDy) + extra_dy;
    return call_cdecl_at(ctx, kBitmapFontDrawText, here,
                         {font, b + kButtonLabel, static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0,
                          read16(ctx, b + colour_field), read16(ctx, b + kButtonColour2),
                          read16(ctx, b + kButtonColour3), read16(ctx, b + kButtonColour4),
                          read8(ctx, b + kButtonTextAlign)});
}

void clip_to_button(CpuContext& ctx, uint32_t here, uint32_t b) {
    call_cdecl_at(ctx, kClipSetXywh, here,
                  {read32(ctx, b + kButtonX), read32(ctx, b + kButtonY), read32(ctx, b + kButtonWidth),
                   read32(ctx, b + kButtonHeight)});
}

bool holds(CpuContext& ctx, uint32_t b, int32_t px, int32_t py) {
    int32_t x = read_i32(ctx, b + kButtonX), y = read_i32(ctx, b + kButtonY);
    uint32_t width = read32(ctx, b + kButtonWidth), height = read32(ctx, b + kButtonHeight);
    switch (read8(ctx, b + kButtonHitShape)) {
        case 0:
            // Both edges count, so x 10 with width 20 accepts 10 to 30. Where two buttons share an
            // edge, buttons_hit_test picks the lower number.
            return x <= px && px <= x + static_cast<int32_t>(width) && y <= py && py <= y + static_cast<int32_t>(height);
        case 1: {
            // The circle's radius is half the width; the height only places the centre. A 40 by 20
            // button at (0, 0) has centre (20, 10) and radius 20, so (20, 30) still hits although
            // it lies below the rectangle.
            int32_t dx = px - (x + static_cast<int32_t>(width >> 1)), dy = py - (y + static_cast<int32_t>(height >> 1));
            // The unsigned cast keeps the square right for negative offsets, since -3 still gives
            // 9, and avoids signed overflow.
            uint32_t ux = static_cast<uint32_t>(dx), uy = static_cast<uint32_t>(dy);
            uint32_t square = ux * ux + uy * uy;  // formed in 32 bits and taken unsigned
            return std::sqrt(static_cast<double>(square)) <= static_cast<double>(width >> 1);
        }
        // A button with any other shape can't be hit by the pointer, but the focus walk still
        // reaches it.
        default: return false;
    }
}

// The next enabled button from the hot one, walking by step (+1 or -1) over 0 to 30; -1 when none other is.
int32_t focus_walk(CpuContext& ctx, int32_t step) {
    if (read32(ctx, kEntryActive) != 0) return -1;
    int32_t hot = read_i32(ctx, kButtonsHot), count = static_cast<int32_t>(kButtonCount);
    // Read as signed, both -1 (no hot button) and -2 (set by buttons_reset_state) count as none
    // hot.
    bool none_hot = hot < 0 || hot >= count;
    // Adding count keeps the remainder from going negative: stepping back from 0 gives (0 - 1 +
    // 31) % 31 = 30. With none hot the walk starts at 0 going forward or 30 going back.
    int32_t i = none_hot ? (step > 0 ? 0 : count - 1) : (hot + step + count) % count;
    // The visit limit ends the walk when no button is hot, as there is then no starting number to
    // come back to.
    for (int32_t visited = 0; visited < count; ++visited, i = (i + step + count) % count) {
        if (!none_hot && i == hot) return -1;
        if (read32(ctx, button_at(static_cast<uint32_t>(i)) + kButtonEnabled) != 0) {
            // Only the hot number moves here. Nothing is redrawn and kButtonsHighlighted keeps the
            // old button until a call such as buttons_set_highlight.
            write32(ctx, kButtonsHot, static_cast<uint32_t>(i));
            return i;
        }
    }
    return -1;
}

}  // namespace

// int __cdecl button_draw(int i, void* buffer, int pitch)
GUEST_FUNCTION(0x43a030, button_draw) {
    uint32_t i = arg(ctx, 0), buffer = arg(ctx, 1), pitch = arg(ctx, 2);
    // The comparison is unsigned, so -1 is refused here as well.
    if (i >= kButtonCount) {
        button_report(ctx, here, 247);
        return return_cdecl(ctx, 0);
    }
    uint32_t b = button_at(i);
    // A disabled button counts as success: nothing is drawn and the answer is still 1.
    if (read32(ctx, b + kButtonEnabled) == 0) return return_cdecl(ctx, 1);
    // The look follows kButtonsHot, not kButtonsHighlighted, so a caller has to store the new hot
    // number before it redraws.
    bool hot = read32(ctx, kButtonsHot) == i;
    uint32_t f = read32(ctx, b + kButtonFirstFrame);
    int32_t x = read_i32(ctx, b + kButtonX), y = read_i32(ctx, b + kButtonY);
    switch (read8(ctx, b + kButtonStyle)) {
        case kStyleThreePart: {
            clip_to_button(ctx, here, b);
            // Each look has three frames in the order left end, right end, middle. With first
            // frame 10, the hot look draws 13, then 15 for the middles, then 14.
            uint32_t look = hot ? 3 : 0;
            int32_t pen = x;
            draw_frame(ctx, here, f + look, buffer, pitch, pen, y);
            pen += button_frame_width(ctx, f + look);
            uint32_t pieces = read8(ctx, b + kButtonPieces);
            // The piece count includes both ends: 5 pieces give three middles, and 2 or fewer give
            // none.
            for (uint32_t k = 2; k < pieces; ++k) {
                draw_frame(ctx, here, f + look + 2, buffer, pitch, pen, y);
                pen += button_frame_width(ctx, f + look + 2);
            }
            draw_frame(ctx, here, f + look + 1, buffer, pitch, pen, y);
            bool pressed = read32(ctx, b + kButtonPressedLook) != 0;
            uint32_t line = !hot ? 453 : pressed ? 380 : 404;
            // Only a hot button with the pressed look gets the hot text colour and a label 2
            // lower; any other keeps its normal label.
            uint32_t drawn = hot && pressed ? draw_label(ctx, here, b, buffer, pitch, 2, kButtonHotTextColour)
                                            : draw_label(ctx, here, b, buffer, pitch, 0, kButtonTextColour);
            if (drawn == 0) button_report(ctx, here, line);
            break;
        }
        case kStylePicture:
            clip_to_button(ctx, here, b);
            draw_frame(ctx, here, f + (hot ? 1 : 0), buffer, pitch, x, y);
            break;
        case kStyleLabel: {
            uint32_t left = call_cdecl_at(ctx, kDisplayValueByIndex, here, {1});
            uint32_t top = call_cdecl_at(ctx, kDisplayValueByIndex, here, {0});
            uint32_t width = call_cdecl_at(ctx, kDisplayValueByIndex, here, {4});
            uint32_t height = call_cdecl_at(ctx, kDisplayValueByIndex, here, {3});
            // The clip comes from the display values instead of the button's rectangle, so the
            // label may reach outside the button.
            call_cdecl_at(ctx, kClipSetXywh, here, {left, top, width, height});
            uint32_t drawn =
                draw_label(ctx, here, b, buffer, pitch, 15, hot ? kButtonHotTextColour : kButtonTextColour);
            if (drawn == 0) button_report(ctx, here, hot ? 507 : 542);
            break;
        }
        // Other styles, including the 2 that a reset record holds, draw nothing and still answer
        // 1.
        default: break;
    }
    return_cdecl(ctx, 1);
}

// int __cdecl buttons_hit_test(int px, int py): the lowest-numbered live button that holds the point, or -1.
GUEST_FUNCTION(0x43a650, buttons_hit_test) {
    int32_t px = arg_i32(ctx, 0), py = arg_i32(ctx, 1);
    for (uint32_t i = 0; i < kButtonCount; ++i) {
        uint32_t b = button_at(i);
        if (read32(ctx, b + kButtonEnabled) == 1 && holds(ctx, b, px, py)) return return_cdecl(ctx, i);
    }
    return_cdecl(ctx, 0xFFFFFFFFu);
}

// int __cdecl buttons_track_pointer(int px, int py, void* buffer, int pitch, int* entered): redraws the buttons
// whose look changes; *entered = 1 when the pointer came onto another button.
GUEST_FUNCTION(0x43a8b0, buttons_track_pointer) {
    uint32_t px = arg(ctx, 0), py = arg(ctx, 1), buffer = arg(ctx, 2), pitch = arg(ctx, 3), entered = arg(ctx, 4);
    if (read32(ctx, kEntryActive) != 0) return return_cdecl(ctx, 0xFFFFFFFFu);
    // Cleared before the buffer check, so a null buffer still leaves 0 here, while the return
    // above leaves it unwritten.
    write32(ctx, entered, 0);
    if (buffer == 0) return return_cdecl(ctx, 0xFFFFFFFFu);
    uint32_t hot = call_cdecl_at(ctx, kButtonsHitTest, here, {px, py});
    // Stored before any redraw, so that the old button is drawn in its normal look and the new one
    // highlighted.
    write32(ctx, kButtonsHot, hot);
    uint32_t highlighted = read32(ctx, kButtonsHighlighted);
    if (hot == 0xFFFFFFFFu) {
        if (highlighted != 0xFFFFFFFFu) {
            call_cdecl_at(ctx, kButtonDraw, here, {highlighted, buffer, pitch});
            write32(ctx, kButtonsHighlighted, 0xFFFFFFFFu);
        }
        return return_cdecl(ctx, 0xFFFFFFFFu);
    }
    // No redraw while the pointer stays on one button; entered remains 0.
    if (hot == highlighted) return return_cdecl(ctx, hot);
    if (highlighted != 0xFFFFFFFFu) call_cdecl_at(ctx, kButtonDraw, here, {highlighted, buffer, pitch});
    call_cdecl_at(ctx, kButtonDraw, here, {hot, buffer, pitch});
    write32(ctx, kButtonsHighlighted, hot);
    write32(ctx, entered, 1);
    return_cdecl(ctx, hot);
}

// int __cdecl buttons_set_highlight(int i, void* buffer, int pitch)
GUEST_FUNCTION(0x43a970, buttons_set_highlight) {
    uint32_t i = arg(ctx, 0), buffer = arg(ctx, 1), pitch = arg(ctx, 2);
    if (buffer == 0) {
        button_report(ctx, here, 839);
        return return_cdecl(ctx, 0);
    }
    uint32_t highlighted = read32(ctx, kButtonsHighlighted);
    // Both draws use kButtonsHot as it was on entry, so button i appears highlighted only if it is
    // already hot, as after a focus walk.
    if (highlighted != 0xFFFFFFFFu) call_cdecl_at(ctx, kButtonDraw, here, {highlighted, buffer, pitch});
    uint32_t result = call_cdecl_at(ctx, kButtonDraw, here, {i, buffer, pitch});
    write32(ctx, kButtonsHighlighted, i);
    write32(ctx, kButtonsHot, i);
    return_cdecl(ctx, result);
}

// int __cdecl buttons_focus_next(void)
GUEST_FUNCTION(0x43abb0, buttons_focus_next) { return_cdecl(ctx, static_cast<uint32_t>(focus_walk(ctx, 1))); }

// int __cdecl buttons_focus_previous(void)
GUEST_FUNCTION(0x43ac10, buttons_focus_previous) { return_cdecl(ctx, static_cast<uint32_t>(focus_walk(ctx, -1))); }

// int __cdecl buttons_hot_index(void)
GUEST_FUNCTION(0x43ac70, buttons_hot_index) { return_cdecl(ctx, read32(ctx, kButtonsHot)); }

}  // namespace sporewake::text
