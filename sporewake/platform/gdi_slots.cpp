// The GDI side of the display: 11 slots of 8-bit top-down DIB sections, each in a memory device context of its
// own, and the one logical palette with the DIB colour table built beside it.
#include "cpu/registration.h"
#include "sporewake/platform/platform_module.h"

namespace sporewake::platform {

using namespace recomp;

namespace {

// The slots: 32-byte records.
constexpr uint32_t kSlots = 0x4ff6f0, kSlotSize = 32, kLastSlot = 10;
constexpr uint32_t kUsed = 0, kBits = 4, kSize = 8, kWidth = 12, kHeight = 16, kDc = 20, kBitmap = 24,
                   kPrevious = 28;
constexpr uint32_t slot(uint32_t index) { return kSlots + kSlotSize * index; }
constexpr uint32_t kSlotFree = 0x434530;

// The palette globals.
constexpr uint32_t kPaletteHandle = 0x4feeb8, kPalettePrevious = 0x4feebc, kLogicalPalette = 0x4feec0,
                   kDibColourTable = 0x4ff2ec;
constexpr uint32_t kSourceFile = 0x4c3514, kNoSectionText = 0x4c3500, kNoSelectText = 0x4c34f0;

constexpr uint32_t kDeleteDcSlot = 0x525500, kCreateDibSectionSlot = 0x525504, kCreateCompatibleDcSlot = 0x525508,
                   kSelectPaletteSlot = 0x52550c, kCreatePaletteSlot = 0x525510,
                   kGetSystemPaletteEntriesSlot = 0x525514, kSetDibColorTableSlot = 0x52551c,
                   kRealizePaletteSlot = 0x525520;

constexpr uint32_t kInfoHeaderSize = 40, kColours = 256;
constexpr uint8_t PC_NOCOLLAPSE = 4;
constexpr uint32_t GDI_ERROR = 0xFFFFFFFFu;

bool slot_index_ok(int32_t index) { return index >= 0 && index <= static_cast<int32_t>(kLastSlot); }

}  // namespace

// int __cdecl gdi_slot_create(int* slot_out, int width, int height): an 8-bit top-down DIB section in a memory
// device context of its own, in the first free slot.
GUEST_FUNCTION(0x434340, gdi_slot_create) {
    uint32_t slot_out = arg(ctx, 0), width = arg(ctx, 1), height = arg(ctx, 2);
    uint32_t index = 0;
    while (index <= kLastSlot && read32(ctx, slot(index) + kUsed) != 0) ++index;
    if (index > kLastSlot) return return_cdecl(ctx, 0);
    write32(ctx, slot_out, index);
    uint32_t s = slot(index), result = 0;
    {
        GuestLocals info(ctx, kInfoHeaderSize + 4 * kColours);
        fill_guest(ctx, info.at, 0, kInfoHeaderSize);
        write32(ctx, info.at, kInfoHeaderSize);
        write32(ctx, info.at + 4, width);
        write32(ctx, info.at + 8, 0u - height);  // top-down
        write16(ctx, info.at + 12, 1);
        write16(ctx, info.at + 14, 8);
        for (uint32_t i = 0; i < kColours; ++i) {
            uint32_t quad = info.at + kInfoHeaderSize + 4 * i;
            write8(ctx, quad, static_cast<uint8_t>(i));
            write8(ctx, quad + 1, static_cast<uint8_t>(i));
            write8(ctx, quad + 2, 0);
            write8(ctx, quad + 3, 0);
        }
        write32(ctx, s + kUsed, 0);
        uint32_t dc = call_import(ctx, kCreateCompatibleDcSlot, here, {0});
        write32(ctx, s + kDc, dc);
        if (dc != 0) {
            uint32_t bitmap = call_import(ctx, kCreateDibSectionSlot, here, {dc, info.at, 0, s + kBits, 0, 0});
            write32(ctx, s + kBitmap, bitmap);
            if (bitmap == 0) {
                report(ctx, here, {kNoSectionText, 180, kSourceFile});
                call_import(ctx, kDeleteDcSlot, here, {dc});
            } else {
                uint32_t previous = call_import(ctx, kSelectObjectSlot, here, {dc, bitmap});
                write32(ctx, s + kPrevious, previous);
                if (previous == 0) {
                    report(ctx, here, {kNoSelectText, 193, kSourceFile});
                    call_import(ctx, kDeleteObjectSlot, here, {bitmap});
                    call_import(ctx, kDeleteDcSlot, here, {dc});
                } else {
                    write32(ctx, s + kUsed, 1);
                    write32(ctx, s + kHeight, height);
                    write32(ctx, s + kWidth, width);
                    write32(ctx, s + kSize, width * height);
                    result = 1;
                }
            }
        }
    }
    return_cdecl(ctx, result);
}

// int __cdecl gdi_slot_free(int index): a failed step leaves the slot used.
GUEST_FUNCTION(0x434530, gdi_slot_free) {
    int32_t index = arg_i32(ctx, 0);
    if (!slot_index_ok(index)) return return_cdecl(ctx, 0);
    uint32_t s = slot(static_cast<uint32_t>(index));
    if (read32(ctx, s + kUsed) == 0) return return_cdecl(ctx, 0);
    uint32_t dc = read32(ctx, s + kDc);
    if (call_import(ctx, kDeleteDcSlot, here, {dc}) == 0) return return_cdecl(ctx, 0);
    if (call_import(ctx, kSelectObjectSlot, here, {dc, read32(ctx, s + kPrevious)}) == 0)
        return return_cdecl(ctx, 0);
    if (call_import(ctx, kDeleteObjectSlot, here, {read32(ctx, s + kBitmap)}) == 0) return return_cdecl(ctx, 0);
    write32(ctx, s + kUsed, 0);
    return_cdecl(ctx, 1);
}

// void __cdecl gdi_slots_free_all(void)
GUEST_FUNCTION(0x4345a0, gdi_slots_free_all) {
    for (uint32_t i = 0; i <= kLastSlot; ++i)
        if (read32(ctx, slot(i) + kUsed) != 0) call_cdecl_at(ctx, kSlotFree, here, {i});
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl gdi_slots_clear(void): frees the slots' words only.
GUEST_FUNCTION(0x4345d0, gdi_slots_clear) {
    for (uint32_t i = 0; i <= kLastSlot; ++i) write32(ctx, slot(i) + kUsed, 0);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl palette_create(const LOGPALETTE* record): colours 1 to 254 of the record, black and white at the
// ends, the system's ten colours at each end asked for, then the palette made and selected into the window's
// device context.
GUEST_FUNCTION(0x4345f0, palette_create) {
    uint32_t record = arg(ctx, 0);
    write16(ctx, kLogicalPalette, 0x300);
    write16(ctx, kLogicalPalette + 2, kColours);
    for (uint32_t i = 1; i < kColours - 1; ++i) {
        uint8_t red = read8(ctx, record + 4 + 4 * i), green = read8(ctx, record + 5 + 4 * i),
                blue = read8(ctx, record + 6 + 4 * i);
        uint32_t entry = kLogicalPalette + 4 + 4 * i, quad = kDibColourTable + 4 * i;
        write8(ctx, entry, red);
        write8(ctx, entry + 1, green);
        write8(ctx, entry + 2, blue);
        write8(ctx, entry + 3, PC_NOCOLLAPSE);
        write8(ctx, quad, blue);
        write8(ctx, quad + 1, green);
        write8(ctx, quad + 2, red);
        write8(ctx, quad + 3, 0);
    }
    write32(ctx, kLogicalPalette + 4, 0);
    write32(ctx, kDibColourTable, 0);
    write32(ctx, kLogicalPalette + 4 + 4 * 255, 0x00FFFFFF);
    write32(ctx, kDibColourTable + 4 * 255, 0x00FFFFFF);
    uint32_t dc = read32(ctx, kMainDcHandle);
    call_import(ctx, kGetSystemPaletteEntriesSlot, here, {dc, 0, 10, kLogicalPalette + 4});
    call_import(ctx, kGetSystemPaletteEntriesSlot, here, {dc, 246, 10, kLogicalPalette + 4 + 4 * 246});
    uint32_t palette = call_import(ctx, kCreatePaletteSlot, here, {kLogicalPalette});
    write32(ctx, kPaletteHandle, palette);
    if (palette == 0) return return_cdecl(ctx, 0);
    uint32_t previous = call_import(ctx, kSelectPaletteSlot, here, {dc, palette, 0});
    write32(ctx, kPalettePrevious, previous);
    return_cdecl(ctx, previous != 0 ? 1 : 0);
}

// int __cdecl palette_release(void): the palette handle keeps its value.
GUEST_FUNCTION(0x434770, palette_release) {
    if (call_import(ctx, kDeleteObjectSlot, here, {read32(ctx, kPaletteHandle)}) == 0) return return_cdecl(ctx, 0);
    uint32_t r = call_import(ctx, kSelectPaletteSlot, here,
                             {read32(ctx, kMainDcHandle), read32(ctx, kPalettePrevious), 0});
    return_cdecl(ctx, r != 0 ? 1 : 0);
}

// int __cdecl palette_set_entries(int index, ...): colours 0 to 254 of the DIB colour table into the slot's
// bitmap. An index outside the slots is refused with 0.
GUEST_FUNCTION(0x4347a0, palette_set_entries) {
    int32_t index = arg_i32(ctx, 0);
    if (!slot_index_ok(index)) return return_cdecl(ctx, 0);
    uint32_t dc = read32(ctx, slot(static_cast<uint32_t>(index)) + kDc);
    uint32_t r = call_import(ctx, kSetDibColorTableSlot, here, {dc, 0, 255, kDibColourTable});
    return_cdecl(ctx, r != 0 ? 1 : 0);
}

// int __cdecl palette_select(HDC dc)
GUEST_FUNCTION(0x4347d0, palette_select) {
    uint32_t dc = arg(ctx, 0);
    if (call_import(ctx, kSelectPaletteSlot, here, {dc, read32(ctx, kPaletteHandle), 0}) == 0)
        return return_cdecl(ctx, 0);
    uint32_t r = call_import(ctx, kRealizePaletteSlot, here, {dc});
    return_cdecl(ctx, r == GDI_ERROR ? 0 : 1);
}

}  // namespace sporewake::platform
