// The preparation steps and small pieces that the interface drawing of the unit screen and the status block
// shares: the drawing target, the five sprite slots, colour tables, the full-screen clip, the font target,
// sprites by their corner or origin, and texts drawn or formatted into a line of their own.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "sporewake/text/text_module.h"

namespace sporewake::text {

inline constexpr uint32_t kUiTargetBuffer = 0x516768, kUiTargetPitch = 0x51676c;
inline constexpr uint32_t kRgb565Pack = 0x463c10, kCopyRectWords = 0x44b1b0;

// Interface sprite slots 1 to 5: the word of the set's tracked handle and of its colour table's.
struct UiSlotWords {
    uint32_t set, colour_table;
};
inline constexpr UiSlotWords kUiSlotWords[6] = {
    {0, 0}, {0x517b98, 0x516b74}, {0x517b9c, 0x516f7c}, {0x517ba0, 0x517384}, {0x517ba4, 0x517b94}, {0x517ba8, 0x51778c},
};

// The block address of slot n's sprite set, taken anew at each use.
inline uint32_t ui_set(recomp::CpuContext& ctx, int slot) {
    return tracked_block(ctx, read32(ctx, kUiSlotWords[slot].set));
}
// The number of frames of slot n's set.
inline uint32_t ui_frame_count(recomp::CpuContext& ctx, int slot) { return read32(ctx, ui_set(ctx, slot) + 4); }
// A word of frame f's record (+4 width, +8 height, +0x1c origin x, +0x20 origin y) in slot n's set.
inline uint32_t ui_frame_word(recomp::CpuContext& ctx, int slot, uint32_t frame, uint32_t offset) {
    uint32_t set = ui_set(ctx, slot);
    return read32(ctx, set + read32(ctx, set + 12) + 36 * frame + offset);
}

// Makes slot n's colour table the blitter's.
inline void bind_colour_table(recomp::CpuContext& ctx, int slot) {
    write32(ctx, kBlitColourTable, tracked_block(ctx, read32(ctx, kUiSlotWords[slot].colour_table)));
}
// clip_set_xywh(0, 0, 640, 480).
void ui_full_clip(recomp::CpuContext& ctx, uint32_t here);
// bitmap_font_set_target(font, target buffer, target pitch).
void ui_font_target(recomp::CpuContext& ctx, uint32_t font, uint32_t here);
// A frame of slot n with its top-left corner at (x, y).
void ui_sprite(recomp::CpuContext& ctx, int slot, uint32_t frame, int32_t x, int32_t y, uint32_t here);
// The same with the frame's origin at (x, y).
void ui_sprite_at_origin(recomp::CpuContext& ctx, int slot, uint32_t frame, int32_t x, int32_t y, uint32_t here);
// bitmap_font_draw_text(font, text, x, y, 0, colour, shadow, 0, 0, alignment).
void ui_text(recomp::CpuContext& ctx, uint32_t font, uint32_t text, int32_t x, int32_t y, uint32_t colour,
             uint32_t shadow, uint32_t alignment, uint32_t here);

// wsprintfA(format, values...) into `dst`, a field of `size` bytes: formatted in room of its own (all that
// wsprintfA writes) and cut to the field, always with its NUL.
void format_cut(recomp::CpuContext& ctx, uint32_t dst, uint32_t size, uint32_t format,
                std::initializer_list<uint32_t> values, uint32_t here);

// The interface's number texts are 20-byte locals: wsprintfA writes into room of its own and the text is cut to
// 19 characters, so that no format or value runs past the line.
inline constexpr uint32_t kUiLineSize = 20;
class UiLine {
public:
    UiLine(recomp::CpuContext& ctx, uint32_t format, std::initializer_list<uint32_t> values, uint32_t here);
    uint32_t at() const { return line_.at; }

private:
    recomp::GuestLocals line_;
};

}  // namespace sporewake::text
