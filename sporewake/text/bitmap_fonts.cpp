// The ten bitmap font slots (glyph files held whole in tracked blocks), the two global fonts and the ten work
// slots that the game clears at start and frees at shutdown.
#include "cpu/registration.h"
#include "sporewake/text/bitmap_font_slots.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kGlobalFont0 = 0x5057e8, kGlobalFont1 = 0x5057ec;
constexpr uint32_t kWorkSlots = 0x505958, kWorkSlotSize = 1172;
constexpr uint32_t kFont0File = 0x4c41cc, kFont1File = 0x4c41b0;
constexpr uint32_t kSourceFile = 0x4c40bc;
constexpr uint32_t kFileNotLoaded = 0x4c1788, kFreeBadFont = 0x4c4118, kFreeUnused = 0x4c4128,
                   kFreeFailed = 0x4bfbe8, kTargetBadFont = 0x4c417c, kTargetUnused = 0x4c41a0,
                   kFontsNotLoaded = 0x4c41bc, kWorkBadSlot = 0x4c40d8, kWorkUnused = 0x4c40e8;

void report_expression(CpuContext& ctx, uint32_t here, uint32_t expression, uint32_t line) {
    report(ctx, here, {kReportFormat, expression, line, kSourceFile});
}
void report_message(CpuContext& ctx, uint32_t here, uint32_t message, uint32_t line) {
    report(ctx, here, {message, line, kSourceFile});
}

}  // namespace

// void __cdecl bitmap_font_slots_clear(void)
GUEST_FUNCTION(0x4395f0, bitmap_font_slots_clear) {
    for (uint32_t n = 0; n < kFontSlotCount; ++n) write32(ctx, font_slot(n) + kFontUsed, 0);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl bitmap_font_load(int* font_out, const char* path, int line_height, int space_width, int spacing):
// the first free slot; a full table answers 0 without a report.
GUEST_FUNCTION(0x439440, bitmap_font_load) {
    uint32_t font_out = arg(ctx, 0), path = arg(ctx, 1), line_height = arg(ctx, 2), space_width = arg(ctx, 3),
             spacing = arg(ctx, 4);
    uint32_t n = 0;
    while (n < kFontSlotCount && read32(ctx, font_slot(n) + kFontUsed) != 0) ++n;
    if (n == kFontSlotCount) return return_cdecl(ctx, 0);
    write32(ctx, font_out, n);
    uint32_t slot = font_slot(n);
    write32(ctx, slot + kFontUsed, 1);
    write32(ctx, slot + kFontLineHeight, line_height);
    write32(ctx, slot + kFontSpaceWidth, space_width);
    write32(ctx, slot + kFontSpacing, spacing);
    if (call_cdecl_at(ctx, kLoadResourceFile, here, {path, slot + kFontGlyphFile}) == 0) {
        report_message(ctx, here, kFileNotLoaded, 936);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl bitmap_font_free(int font)
GUEST_FUNCTION(0x439550, bitmap_font_free) {
    uint32_t font = arg(ctx, 0);
    if (font >= kFontSlotCount) {
        report_expression(ctx, here, kFreeBadFont, 967);
        return return_cdecl(ctx, 0);
    }
    uint32_t slot = font_slot(font);
    if (read32(ctx, slot + kFontUsed) == 0) {
        report_expression(ctx, here, kFreeUnused, 977);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, slot + kFontUsed, 0);
    if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, slot + kFontGlyphFile)}) == 0) {
        report_message(ctx, here, kFreeFailed, 993);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl bitmap_fonts_load(void): fonts 0 and 1 of data directory 4.
GUEST_FUNCTION(0x439d60, bitmap_fonts_load) {
    uint32_t path = call_cdecl_at(ctx, kDataPathFmt, here, {4, kFont0File});
    if (call_cdecl_at(ctx, kBitmapFontLoad, here, {kGlobalFont0, path, 12, 4, 1}) == 0) {
        report_message(ctx, here, kFontsNotLoaded, 1625);
        return return_cdecl(ctx, 0);
    }
    path = call_cdecl_at(ctx, kDataPathFmt, here, {4, kFont1File});
    if (call_cdecl_at(ctx, kBitmapFontLoad, here, {kGlobalFont1, path, 12, 4, 1}) == 0) {
        report_message(ctx, here, kFontsNotLoaded, 1635);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl bitmap_fonts_free(void)
GUEST_FUNCTION(0x439df0, bitmap_fonts_free) {
    call_cdecl_at(ctx, kBitmapFontFree, here, {read32(ctx, kGlobalFont0)});
    call_cdecl_at(ctx, kBitmapFontFree, here, {read32(ctx, kGlobalFont1)});
    return_cdecl(ctx, 1);
}

// int __cdecl bitmap_font_get(int n): font 0 or 1, -1 for any other n.
GUEST_FUNCTION(0x439e20, bitmap_font_get) {
    uint32_t n = arg(ctx, 0);
    uint32_t font = n == 0 ? read32(ctx, kGlobalFont0) : n == 1 ? read32(ctx, kGlobalFont1) : 0xFFFFFFFFu;
    return_cdecl(ctx, font);
}

// int __cdecl bitmap_font_set_target(int font, void* pixels, int pitch)
GUEST_FUNCTION(0x439be0, bitmap_font_set_target) {
    uint32_t font = arg(ctx, 0), pixels = arg(ctx, 1), pitch = arg(ctx, 2);
    if (font >= kFontSlotCount) {
        report_expression(ctx, here, kTargetBadFont, 1493);
        return return_cdecl(ctx, 0);
    }
    uint32_t slot = font_slot(font);
    if (read32(ctx, slot + kFontUsed) == 0) {
        report_expression(ctx, here, kTargetUnused, 1503);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, slot + kFontTargetPixels, pixels);
    write32(ctx, slot + kFontTargetPitch, pitch);
    return_cdecl(ctx, 1);
}

// int __cdecl bitmap_font_line_height(int font): 12 in the double-byte language. A font outside the table
// answers 0 (the game would read past the slots).
GUEST_FUNCTION(0x439b80, bitmap_font_line_height) {
    uint32_t font = arg(ctx, 0);
    if (double_byte_language(ctx)) return return_cdecl(ctx, 12);
    return_cdecl(ctx, font < kFontSlotCount ? read32(ctx, font_slot(font) + kFontLineHeight) : 0);
}

// void __cdecl font_work_slots_clear(void)
GUEST_FUNCTION(0x4390b0, font_work_slots_clear) {
    for (uint32_t n = 0; n < kFontSlotCount; ++n) write32(ctx, kWorkSlots + kWorkSlotSize * n, 0);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl font_work_slot_free(int slot)
GUEST_FUNCTION(0x438ff0, font_work_slot_free) {
    uint32_t n = arg(ctx, 0);
    if (n >= kFontSlotCount) {
        report_expression(ctx, here, kWorkBadSlot, 209);
        return return_cdecl(ctx, 0);
    }
    uint32_t slot = kWorkSlots + kWorkSlotSize * n;
    if (read32(ctx, slot) == 0) {
        report_expression(ctx, here, kWorkUnused, 219);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, slot, 0);
    call_crt(ctx, kFreeSlot, here, {read32(ctx, slot + 4)});
    return_cdecl(ctx, 1);
}

// void __cdecl font_work_slots_free_all(void)
GUEST_FUNCTION(0x439080, font_work_slots_free_all) {
    for (uint32_t n = 0; n < kFontSlotCount; ++n) {
        if (read32(ctx, kWorkSlots + kWorkSlotSize * n) != 0) call_cdecl_at(ctx, 0x438ff0, here, {n});
    }
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake::text
