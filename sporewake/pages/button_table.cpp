// The button table: its life with the screen, the definition of a button from a template, the accessors the
// screens use and the two width rules of a sprite face.
#include "cpu/registration.h"
#include "sporewake/pages/button_table.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kWorkTag = 0x4c4240, kWorkSize = 5000;

void reset_record(CpuContext& ctx, uint32_t i) {
    uint32_t b = button_at(i);
    write32(ctx, b + kButtonEnabled, 0);
    write8(ctx, b + kButtonStyle, 2);
    write32(ctx, b + kButtonFirstFrame, 0xFFFFFFFFu);
    write8(ctx, b + kButtonSinglePiece, 0);
}

int32_t face_width(CpuContext& ctx, uint32_t i) {
    uint32_t b = button_at(i), f = read32(ctx, b + kButtonFirstFrame);
    if (read8(ctx, b + kButtonSinglePiece) != 0) return button_frame_width(ctx, f);
    int32_t width = button_frame_width(ctx, f) + button_frame_width(ctx, f + 1);
    uint32_t pieces = read8(ctx, b + kButtonPieces);
    if (pieces >= 3) width += static_cast<int32_t>(pieces - 2) * button_frame_width(ctx, f + 2);
    return width;
}

bool live_number(CpuContext& ctx, uint32_t i) {
    return i < kButtonCount && read32(ctx, button_at(i) + kButtonEnabled) != 0;
}

}  // namespace

// int __cdecl buttons_load(const char* path)
GUEST_FUNCTION(0x43a720, buttons_load) {
    uint32_t path = arg(ctx, 0);
    write32(ctx, kButtonsHot, 0xFFFFFFFFu);
    write32(ctx, kButtonsHighlighted, 0xFFFFFFFFu);
    call_cdecl_at(ctx, kButtonsClear, here);
    call_cdecl_at(ctx, kButtonsResetState, here);
    if (call_cdecl_at(ctx, kTrackedAlloc, here, {kButtonsWorkHandle, kWorkSize, kWorkTag}) == 0) {
        button_report(ctx, here, 654);
        return return_cdecl(ctx, 0);
    }
    if (call_cdecl_at(ctx, kLoadResourceFile, here, {path, kButtonsSpritesHandle}) == 0) {
        button_report(ctx, here, 664);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, kButtonsSprites, tracked_block(ctx, read32(ctx, kButtonsSpritesHandle)));
    return_cdecl(ctx, 1);
}

// int __cdecl buttons_free(void)
GUEST_FUNCTION(0x43a7c0, buttons_free) {
    call_cdecl_at(ctx, kButtonsClear, here);
    if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, kButtonsWorkHandle)}) == 0) {
        button_report(ctx, here, 694);
        return return_cdecl(ctx, 0);
    }
    if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, kButtonsSpritesHandle)}) == 0) {
        button_report(ctx, here, 700);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// void __cdecl buttons_clear(void): every record to its reset state; the hot button keeps its number.
GUEST_FUNCTION(0x43a830, buttons_clear) {
    for (uint32_t i = 0; i < kButtonCount; ++i) reset_record(ctx, i);
    write32(ctx, kButtonsHighlighted, 0xFFFFFFFFu);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl buttons_reset_state(void): nothing highlighted, the hot button not yet known (-2).
GUEST_FUNCTION(0x43aad0, buttons_reset_state) {
    write32(ctx, kButtonsHighlighted, 0xFFFFFFFFu);
    write32(ctx, kButtonsHot, 0xFFFFFFFEu);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl button_define(int i, const ButtonRecord* t): a label longer than the record's 63 characters is cut.
GUEST_FUNCTION(0x439e40, button_define) {
    uint32_t i = arg(ctx, 0), t = arg(ctx, 1);
    if (i >= kButtonCount) {
        button_report(ctx, here, 134);
        return return_cdecl(ctx, 0);
    }
    uint32_t b = button_at(i);
    if (read32(ctx, b + kButtonEnabled) == 1) {
        button_report(ctx, here, 144);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, b + kButtonEnabled, 1);
    write32(ctx, b + kButtonX, read32(ctx, t + kButtonX));
    write32(ctx, b + kButtonY, read32(ctx, t + kButtonY));
    write8(ctx, b + kButtonStyle, read8(ctx, t + kButtonStyle));
    write8(ctx, b + kButtonHitShape, read8(ctx, t + kButtonHitShape));
    copy_text_cut(ctx, b + kButtonLabel, t + kButtonLabel, kButtonLabelRoom);
    write32(ctx, b + kButtonFontSlot, read32(ctx, t + kButtonFontSlot));
    write8(ctx, b + kButtonPieces, read8(ctx, t + kButtonPieces));
    write32(ctx, b + kButtonPressedLook, read32(ctx, t + kButtonPressedLook));
    write8(ctx, b + kButtonSinglePiece, read8(ctx, t + kButtonSinglePiece));
    uint32_t first_frame = read32(ctx, t + kButtonFirstFrame);
    if (first_frame == 0xFFFFFFFFu) {
        write32(ctx, b + kButtonWidth, read32(ctx, t + kButtonWidth));
        write32(ctx, b + kButtonHeight, read32(ctx, t + kButtonHeight));
    } else {
        write32(ctx, b + kButtonFirstFrame, first_frame);
        write32(ctx, b + kButtonWidth, call_cdecl_at(ctx, kButtonFaceWidth, here, {i}));
        write32(ctx, b + kButtonHeight, static_cast<uint32_t>(button_frame_height(ctx, first_frame)));
    }
    for (uint32_t field : {kButtonHotTextColour, kButtonTextColour, kButtonColour2, kButtonColour3, kButtonColour4})
        write16(ctx, b + field, read16(ctx, t + field));
    write8(ctx, b + kButtonTextAlign, read8(ctx, t + kButtonTextAlign));
    // Offsets derived from the face need one: a label-only button keeps an offset of -1 as 0.
    bool has_face = read32(ctx, b + kButtonFirstFrame) != 0xFFFFFFFFu;
    int32_t dx = read_i32(ctx, t + kButtonTextDx);
    if (dx == -1) dx = has_face ? static_cast<int32_t>(call_cdecl_at(ctx, kButtonFaceWidth, here, {i})) / 2 + 3 : 0;
    write32(ctx, b + kButtonTextDx, static_cast<uint32_t>(dx));
    int32_t dy = read_i32(ctx, t + kButtonTextDy);
    if (dy == -1) dy = has_face ? static_cast<int32_t>(call_cdecl_at(ctx, kButtonFirstFrameWidth, here, {i})) - 10 : 0;
    write32(ctx, b + kButtonTextDy, static_cast<uint32_t>(dy));
    return_cdecl(ctx, 1);
}

// int __cdecl button_reset(int i)
GUEST_FUNCTION(0x43a860, button_reset) {
    uint32_t i = arg(ctx, 0);
    if (i >= kButtonCount) return return_cdecl(ctx, 0);
    reset_record(ctx, i);
    return_cdecl(ctx, 1);
}

// void __cdecl button_remove(int i): hidden; no longer hot or highlighted. The face stays until a redraw.
GUEST_FUNCTION(0x43aaf0, button_remove) {
    uint32_t i = arg(ctx, 0);
    if (i < kButtonCount) write32(ctx, button_at(i) + kButtonEnabled, 0);
    if (read32(ctx, kButtonsHighlighted) == i) write32(ctx, kButtonsHighlighted, 0xFFFFFFFFu);
    if (read32(ctx, kButtonsHot) == i) write32(ctx, kButtonsHot, 0xFFFFFFFFu);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl button_enable(int i)
GUEST_FUNCTION(0x43ab30, button_enable) {
    uint32_t i = arg(ctx, 0);
    if (i < kButtonCount) write32(ctx, button_at(i) + kButtonEnabled, 1);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl button_is_enabled(int i)
GUEST_FUNCTION(0x43ab50, button_is_enabled) {
    uint32_t i = arg(ctx, 0);
    return_cdecl(ctx, i < kButtonCount ? read32(ctx, button_at(i) + kButtonEnabled) : 0);
}

// char* __cdecl button_label(int i)
GUEST_FUNCTION(0x43ab70, button_label) { return_cdecl(ctx, button_at(arg(ctx, 0)) + kButtonLabel); }

// int __cdecl button_style(int i)
GUEST_FUNCTION(0x43ab90, button_style) {
    uint32_t i = arg(ctx, 0);
    return_cdecl(ctx, i < kButtonCount ? read8(ctx, button_at(i) + kButtonStyle) : 0);
}

// int __cdecl button_set_position(int i, int x, int y): a negative coordinate is left as it is.
GUEST_FUNCTION(0x43ac80, button_set_position) {
    uint32_t i = arg(ctx, 0);
    int32_t x = arg_i32(ctx, 1), y = arg_i32(ctx, 2);
    if (!live_number(ctx, i)) return return_cdecl(ctx, 0);
    if (x >= 0) write32(ctx, button_at(i) + kButtonX, static_cast<uint32_t>(x));
    if (y >= 0) write32(ctx, button_at(i) + kButtonY, static_cast<uint32_t>(y));
    return_cdecl(ctx, 1);
}

// int __cdecl button_position(int i, int* x_out, int* y_out)
GUEST_FUNCTION(0x43acd0, button_position) {
    uint32_t i = arg(ctx, 0);
    if (!live_number(ctx, i)) return return_cdecl(ctx, 0);
    write32(ctx, arg(ctx, 1), read32(ctx, button_at(i) + kButtonX));
    write32(ctx, arg(ctx, 2), read32(ctx, button_at(i) + kButtonY));
    return_cdecl(ctx, 1);
}

// int __cdecl button_face_width(int i)
GUEST_FUNCTION(0x43a9d0, button_face_width) {
    uint32_t i = arg(ctx, 0);
    return_cdecl(ctx, i < kButtonCount ? static_cast<uint32_t>(face_width(ctx, i)) : 0);
}

// int __cdecl button_first_frame_width(int i)
GUEST_FUNCTION(0x43aaa0, button_first_frame_width) {
    uint32_t i = arg(ctx, 0);
    return_cdecl(ctx, i < kButtonCount ? static_cast<uint32_t>(button_frame_width(
                                             ctx, read32(ctx, button_at(i) + kButtonFirstFrame)))
                                       : 0);
}

}  // namespace sporewake::text
