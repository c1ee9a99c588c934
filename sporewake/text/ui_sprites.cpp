// The five interface sprite sets of the unit screen, each with its palette and a 16-bit colour table, and the
// drawing target of the interface drawing.
#include "cpu/registration.h"
#include "sporewake/text/text_module.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kTargetBuffer = 0x516768, kTargetPitch = 0x51676c;
// The texts that this file's reports pass are not known to us: its reports pass a null message and a null file
// text with their line.
constexpr uint32_t kSourceFile = 0;

// One slot: its sprite file and set word, its palette file, record and colour-table word, and the report lines
// of its two loads.
struct UiSlot {
    uint32_t sprite_file, set_word, palette_file, palette, colour_table_word, set_line, palette_line;
};
constexpr UiSlot kSlots[5] = {
    {0x4ccb40, 0x517b98, 0x4ccafc, 0x516770, 0x516b74, 124, 134},
    {0x4ccaf4, 0x517b9c, 0x4ccaec, 0x516b78, 0x516f7c, 150, 160},
    {0x4ccadc, 0x517ba0, 0x4ccacc, 0x516f80, 0x517384, 176, 186},
    {0x4ccac0, 0x517ba4, 0x4ccab4, 0x517790, 0x517b94, 202, 212},
    {0x4ccaa8, 0x517ba8, 0x4cca9c, 0x517388, 0x51778c, 228, 238},
};
constexpr uint32_t kSetNotLoaded = 0, kPaletteNotLoaded = 0, kFreeFailed = 0x4bfbe8;

// A handle word that no load has filled: freeing passes it over, so that a partial load never frees another
// owner's block (handle 0 is a valid handle).
constexpr uint32_t kNoBlock = 0xFFFFFFFFu;

}  // namespace

// int __cdecl ui_sprites_load(void): each set with its palette and colour table, in slot order; the first failure
// answers 0 and leaves what was loaded before it.
GUEST_FUNCTION(0x473a20, ui_sprites_load) {
    for (const UiSlot& slot : kSlots) {
        write32(ctx, slot.set_word, kNoBlock);
        write32(ctx, slot.colour_table_word, kNoBlock);
    }
    for (const UiSlot& slot : kSlots) {
        uint32_t path = call_cdecl_at(ctx, kDataPathFmt, here, {4, slot.sprite_file});
        if (call_cdecl_at(ctx, kLoadResourceFile, here, {path, slot.set_word}) == 0) {
            report(ctx, here, {kSetNotLoaded, slot.set_line, kSourceFile});
            return return_cdecl(ctx, 0);
        }
        path = call_cdecl_at(ctx, kDataPathFmt, here, {0, slot.palette_file});
        if (call_cdecl_at(ctx, kBmpLoadPalette, here, {path, slot.palette, 0, 255}) == 0) {
            report(ctx, here, {kPaletteNotLoaded, slot.palette_line, kSourceFile});
            return return_cdecl(ctx, 0);
        }
        call_cdecl_at(ctx, kColourTableBuild, here,
                      {slot.palette, slot.colour_table_word, read32(ctx, kDisplayPixelFormat)});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl ui_sprites_free(void): the five sets, then the five colour tables; a refused block is reported and
// the next one freed all the same; a word that no load filled is passed over.
GUEST_FUNCTION(0x473d10, ui_sprites_free) {
    auto free_block = [&](uint32_t word, uint32_t line) {
        uint32_t handle = read32(ctx, word);
        if (handle == kNoBlock) return;
        if (call_cdecl_at(ctx, kTrackedFree, here, {handle}) == 0) report(ctx, here, {kFreeFailed, line, kSourceFile});
    };
    for (uint32_t i = 0; i < 5; ++i) free_block(kSlots[i].set_word, 271 + i);
    for (uint32_t i = 0; i < 5; ++i) free_block(kSlots[i].colour_table_word, 281 + i);
    return_cdecl(ctx, 1);
}

// int __cdecl ui_set_target(void* buffer, int pitch)
GUEST_FUNCTION(0x475100, ui_set_target) {
    write32(ctx, kTargetBuffer, arg(ctx, 0));
    write32(ctx, kTargetPitch, arg(ctx, 1));
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::text
