// The shared steps of the interface drawing.
#include "sporewake/text/ui_drawing.h"

namespace sporewake::text {

using namespace recomp;

void ui_full_clip(CpuContext& ctx, uint32_t here) { call_cdecl_at(ctx, kClipSetXywh, here, {0, 0, 640, 480}); }

// Passes on the buffer and pitch words as they stand now, which ui_set_target writes; a later
// change of target reaches the font only through another call.
void ui_font_target(CpuContext& ctx, uint32_t font, uint32_t here) {
    call_cdecl_at(ctx, kBitmapFontSetTarget, here, {font, read32(ctx, kUiTargetBuffer), read32(ctx, kUiTargetPitch)});
}

// Neither binds a colour table nor checks the frame against the set's count: callers bind the
// slot's table first and keep the frame in range.
void ui_sprite(CpuContext& ctx, int slot, uint32_t frame, int32_t x, int32_t y, uint32_t here) {
    call_cdecl_at(ctx, kSpriteDrawClipped, here,
                  {ui_set(ctx, slot), frame, read32(ctx, kUiTargetBuffer), read32(ctx, kUiTargetPitch),
                   static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
}

void ui_sprite_at_origin(CpuContext& ctx, int slot, uint32_t frame, int32_t x, int32_t y, uint32_t here) {
    // The origin word is read unsigned and cast, so an origin stored as a negative number moves
    // the sprite right instead of wrapping. With x = 100 and an origin x of 12, the left edge is
    // 88.
    int32_t left = x - static_cast<int32_t>(ui_frame_word(ctx, slot, frame, 0x1c));
    int32_t top = y - static_cast<int32_t>(ui_frame_word(ctx, slot, frame, 0x20));
    ui_sprite(ctx, slot, frame, left, top, here);
}

void ui_text(CpuContext& ctx, uint32_t font, uint32_t text, int32_t x, int32_t y, uint32_t colour, uint32_t shadow,
             uint32_t alignment, uint32_t here) {
    call_cdecl_at(ctx, kBitmapFontDrawText, here,
                  {font, text, static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0, colour, shadow, 0, 0, alignment});
}

void format_cut(CpuContext& ctx, uint32_t dst, uint32_t size, uint32_t format, std::initializer_list<uint32_t> values,
                uint32_t here) {
    sporewake::format_text_cut(ctx, here, dst, size, format, values);
}

// line_ is a member initialiser because its guest address must exist before the body formats into
// it.
UiLine::UiLine(CpuContext& ctx, uint32_t format, std::initializer_list<uint32_t> values, uint32_t here)
    : line_(ctx, kUiLineSize) {
    format_cut(ctx, line_.at, kUiLineSize, format, values, here);
}

}  // namespace sporewake::text
