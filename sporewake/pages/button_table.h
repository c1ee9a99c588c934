// The button table of the menu-type screens: its globals and the layout of a ButtonRecord (packed, 119 bytes).
#pragma once

#include "sporewake/text/text_module.h"

namespace sporewake::text {

inline constexpr uint32_t kButtonsSpritesHandle = 0x508bb8, kButtonsSprites = 0x508bbc, kButtonTable = 0x508bc0,
                          kButtonsHot = 0x509a30, kButtonsHighlighted = 0x509a34, kButtonsWorkHandle = 0x509a38;
// Buttons 0 to 30: number 30 takes part in every operation.
inline constexpr uint32_t kButtonRecordSize = 119, kButtonCount = 31;

inline constexpr uint32_t kButtonEnabled = 0x00, kButtonX = 0x04, kButtonY = 0x08, kButtonWidth = 0x0c,
                          kButtonHeight = 0x10, kButtonLabel = 0x14, kButtonFontSlot = 0x54,
                          kButtonTextColour = 0x58, kButtonColour2 = 0x5a, kButtonColour3 = 0x5c,
                          kButtonColour4 = 0x5e, kButtonHotTextColour = 0x60, kButtonHitShape = 0x62,
                          kButtonStyle = 0x63, kButtonFirstFrame = 0x64, kButtonPieces = 0x68,
                          kButtonPressedLook = 0x69, kButtonSinglePiece = 0x6d, kButtonTextAlign = 0x6e,
                          kButtonTextDx = 0x6f, kButtonTextDy = 0x73;
inline constexpr uint32_t kButtonLabelRoom = 64;

inline constexpr uint32_t kButtonDraw = 0x43a030, kButtonsHitTest = 0x43a650, kButtonFaceWidth = 0x43a9d0,
                          kButtonFirstFrameWidth = 0x43aaa0, kButtonsClear = 0x43a830,
                          kButtonsResetState = 0x43aad0;

inline uint32_t button_at(uint32_t i) { return kButtonTable + kButtonRecordSize * i; }

// The width of frame n of the button sprite library (frame record +4).
inline int32_t button_frame_width(recomp::CpuContext& ctx, uint32_t frame) {
    uint32_t set = read32(ctx, kButtonsSprites);
    return read_i32(ctx, set + read32(ctx, set + 12) + 36 * frame + 4);
}
inline int32_t button_frame_height(recomp::CpuContext& ctx, uint32_t frame) {
    uint32_t set = read32(ctx, kButtonsSprites);
    return read_i32(ctx, set + read32(ctx, set + 12) + 36 * frame + 8);
}

// The button code's reports pass their line with a null message and file text: the texts are not known to us.
inline void button_report(recomp::CpuContext& ctx, uint32_t here, uint32_t line) { report(ctx, here, {0, line, 0}); }

}  // namespace sporewake::text
