// Shared pieces of the text, font, button and page code: the neighbours they call, the tracked allocation table,
// the double-byte language test and the byte-wise text helpers over guest memory.
#pragma once

#include <cstdint>

#include "sporewake/shell/shell_module.h"

namespace sporewake::text {

// --- Neighbours ---------------------------------------------------------------------------------------------
inline constexpr uint32_t kTrackedAlloc = 0x44af30, kTrackedFree = 0x44b070, kDataPathFmt = 0x4632b0,
                          kDataPath = 0x463150, kLoadResourceFile = 0x4472f0, kDataFileOpen = 0x4389e0,
                          kFileSize = 0x438b90, kFileRead = 0x438bd0, kCloseFileHandle = 0x4041c0,
                          kStoredTextDecode = 0x438e30, kDataFileExists = 0x438980;
inline constexpr uint32_t kClipSetXywh = 0x447b20, kClipRect = 0x50c220, kBlitColourTable = 0x50c230,
                          kSpriteDrawClipped = 0x4475d0, kSpriteDrawClippedC = 0x447900, kPutPixel = 0x463c40,
                          kColourTableBuild = 0x463a60, kBmpLoadPalette = 0x42b5f0;
inline constexpr uint32_t kDisplayPixelFormat = 0x512aa0, kDisplayValueByIndex = 0x461e90;
inline constexpr uint32_t kSoundSamplePlay = 0x436ef0;
inline constexpr uint32_t kClassifyControlKey = 0x47efa0;
inline constexpr uint32_t kGameScriptLoad = 0x43f540, kGameScriptRun = 0x43f6e0, kScriptBlockFree = 0x43f6a0,
                          kGameScriptSetVariable = 0x4402a0;
inline constexpr uint32_t kEmptyString = 0x4fa524;

// C runtime and window services through the executable's import slots.
inline constexpr uint32_t kSprintfSlot = 0x5256c0;

// Our own translations, called through the table like any other.
inline constexpr uint32_t kBitmapFontLoad = 0x439440, kBitmapFontFree = 0x439550, kBitmapFontGet = 0x439e20,
                          kBitmapFontSetTarget = 0x439be0, kBitmapFontLineHeight = 0x439b80,
                          kBitmapFontDrawText = 0x439610, kBitmapFontDrawGlyph = 0x4399c0,
                          kBitmapFontDrawDbcsGlyph = 0x439890, kBitmapFontMeasureText = 0x439c60,
                          kBitmapFontCharWidth = 0x439b10, kBitmapFontDbcsWidth = 0x439b00;
inline constexpr uint32_t kDbcsGlyphLookup = 0x4807c0, kDbcsGlyphIndex = 0x480870;
inline constexpr uint32_t kStrtabSelect = 0x471090;
inline constexpr uint32_t kFontTextEntryKey = 0x4390d0;

// --- Tracked allocations --------------------------------------------------------------------------------------
inline constexpr uint32_t kTrackedTable = 0x50de50, kTrackedEntrySize = 74;

// The block address of a tracked handle (the entry's pointer word), read anew at each use.
inline uint32_t tracked_block(recomp::CpuContext& ctx, uint32_t handle) {
    return read32(ctx, kTrackedTable + kTrackedEntrySize * handle + 4);
}
// The entry's size word.
inline uint32_t tracked_size(recomp::CpuContext& ctx, uint32_t handle) {
    return read32(ctx, kTrackedTable + kTrackedEntrySize * handle + 8);
}

// --- The language --------------------------------------------------------------------------------------------
inline constexpr uint32_t kStartupText = 0x510780, kDoubleByteLanguage = 0x4c4144;

// Whether the start-up language is the double-byte one: the two texts equal up to and with their NUL. Asked
// anew at every use, as the game does.
bool double_byte_language(recomp::CpuContext& ctx);

// --- Texts ---------------------------------------------------------------------------------------------------
// strlen over guest memory.
uint32_t text_length(recomp::CpuContext& ctx, uint32_t text);
// strcmp(a, b) == 0 over guest memory.
bool texts_equal(recomp::CpuContext& ctx, uint32_t a, uint32_t b);
// The two-byte code of the pair at text: first byte x 256 + second byte.
inline uint32_t pair_code(recomp::CpuContext& ctx, uint32_t text) {
    return (static_cast<uint32_t>(read8(ctx, text)) << 8) | read8(ctx, text + 1);
}

}  // namespace sporewake::text
