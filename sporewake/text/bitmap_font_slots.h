// The bitmap font slot record, shared by the font loading, the text drawing and the text entry.
#pragma once

#include "sporewake/text/text_module.h"

namespace sporewake::text {

inline constexpr uint32_t kFontSlots = 0x5056b0, kFontSlotSize = 28, kFontSlotCount = 10;
inline constexpr uint32_t kFontUsed = 0, kFontGlyphFile = 4, kFontSpaceWidth = 8, kFontSpacing = 12,
                          kFontTargetPixels = 16, kFontTargetPitch = 20, kFontLineHeight = 24;

inline uint32_t font_slot(uint32_t font) { return kFontSlots + kFontSlotSize * font; }

// The glyph file's frame record of glyph g (36 bytes; +4 width, +8 height, +28 and +32 the offsets).
inline uint32_t glyph_frame(recomp::CpuContext& ctx, uint32_t font, uint32_t g) {
    uint32_t file = tracked_block(ctx, read32(ctx, font_slot(font) + kFontGlyphFile));
    return file + read32(ctx, file + 12) + 36 * g;
}

}  // namespace sporewake::text
