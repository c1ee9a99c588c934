// The DirectDraw surfaces between set-up and shutdown: flipping, locks of the back surface and of the 11
// off-screen surface slots, restoring lost surfaces, handing the screen to GDI, and DirectDraw palettes made
// from the game's palette records. Every lock leaves its description in the record's lock_desc.
#include "cpu/registration.h"
#include "sporewake/platform/ddraw_record.h"
#include "sporewake/platform/platform_module.h"

namespace sporewake::platform {

using namespace recomp;

namespace {

using namespace ddraw;

constexpr uint32_t kCreateFailedText = 0x4c2f50, kBadSlotText = 0x4c3008, kFreeSlotText = 0x4c3018,
                   kNoDisplayText = 0x4c3034, kLockFailedText = 0x4c302c;
constexpr uint32_t DDSD_CAPS_HEIGHT_WIDTH = 0x7, DDSCAPS_OFFSCREEN_SYSTEMMEMORY = 0x840;
constexpr uint32_t DDLOCK_WAIT = 1, DDPCAPS_8BIT = 4;
constexpr uint32_t kPaletteEntries = 256;

bool slot_index_ok(int32_t index) { return index >= 0 && index <= static_cast<int32_t>(kLastSlot); }

// Locks surface into lock_desc: its pixels, or 0 after a report with the line given.
uint32_t lock_into_desc(CpuContext& ctx, uint32_t return_to, uint32_t surface, uint32_t line) {
    write32(ctx, kLockDesc, kDescSize);
    uint32_t r = call_com(ctx, surface, kSurfaceLock, return_to, {0, kLockDesc, DDLOCK_WAIT, 0});
    if (r != 0) {
        report(ctx, return_to, {kLockFailedText, line, kSourceFile});
        return 0;
    }
    return read32(ctx, kLockDesc + kDescSurface);
}

}  // namespace

// HRESULT __cdecl ddraw_flip(void): a lost primary is restored once, without a second flip.
GUEST_FUNCTION(0x433340, ddraw_flip) {
    uint32_t primary = read32(ctx, kPrimary);
    uint32_t r;
    do {
        r = call_com(ctx, primary, kSurfaceFlip, here, {0, 0});
    } while (r == DDERR_WASSTILLDRAWING);
    if (r == DDERR_SURFACELOST) r = call_com(ctx, primary, kSurfaceRestore, here);
    return_cdecl(ctx, r);
}

// void __cdecl ddraw_surface_slots_clear(void): frees the slots' words only; releases nothing.
GUEST_FUNCTION(0x433380, ddraw_surface_slots_clear) {
    for (uint32_t i = 0; i <= kLastSlot; ++i) write32(ctx, slot(i) + kSlotUsed, 0);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl ddraw_create_offscreen_surface(int* slot_out, int width, int height): a system-memory surface
// in the first free slot. The index goes out before the surface exists.
GUEST_FUNCTION(0x4333a0, ddraw_create_offscreen_surface) {
    uint32_t slot_out = arg(ctx, 0), width = arg(ctx, 1), height = arg(ctx, 2);
    uint32_t index = 0;
    while (index <= kLastSlot && read32(ctx, slot(index) + kSlotUsed) != 0) ++index;
    if (index > kLastSlot) return return_cdecl(ctx, 0);
    write32(ctx, slot_out, index);
    uint32_t result = 0;
    {
        GuestLocals desc(ctx, kDescSize + 4);
        uint32_t surface_out = desc.at + kDescSize;
        fill_guest(ctx, desc.at, 0, kDescSize);
        write32(ctx, desc.at, kDescSize);
        write32(ctx, desc.at + kDescFlags, DDSD_CAPS_HEIGHT_WIDTH);
        write32(ctx, desc.at + kDescHeight, height);
        write32(ctx, desc.at + kDescWidth, width);
        write32(ctx, desc.at + kDescCaps, DDSCAPS_OFFSCREEN_SYSTEMMEMORY);
        uint32_t r = call_com(ctx, read32(ctx, kDd2), kDdCreateSurface, here, {desc.at, surface_out, 0});
        if (r != 0) {
            report(ctx, here, {kCreateFailedText, 727, kSourceFile});
        } else {
            uint32_t s = slot(index);
            write32(ctx, s + kSlotUsed, 1);
            write32(ctx, s + kSlotSurface, read32(ctx, surface_out));
            write32(ctx, s + kSlotWidth, width);
            write32(ctx, s + kSlotHeight, height);
            result = 1;
        }
    }
    return_cdecl(ctx, result);
}

// int __cdecl ddraw_slot_free(int index): releases a used slot's surface. The surface word keeps its value.
GUEST_FUNCTION(0x4334a0, ddraw_slot_free) {
    int32_t index = arg_i32(ctx, 0);
    if (!slot_index_ok(index)) {
        report(ctx, here, {kBadSlotText, 767, kSourceFile});
        return return_cdecl(ctx, 0);
    }
    uint32_t s = slot(static_cast<uint32_t>(index));
    if (read32(ctx, s + kSlotUsed) != 1) {
        report(ctx, here, {kFreeSlotText, 772, kSourceFile});
        return return_cdecl(ctx, 0);
    }
    uint32_t surface = read32(ctx, s + kSlotSurface);
    if (surface != 0) {
        call_com(ctx, surface, kRelease, here);
        write32(ctx, s + kSlotUsed, 0);
    }
    return_cdecl(ctx, 1);
}

// void __cdecl ddraw_slots_free_all(void)
GUEST_FUNCTION(0x433520, ddraw_slots_free_all) {
    for (uint32_t i = 0; i <= kLastSlot; ++i)
        if (read32(ctx, slot(i) + kSlotUsed) != 0) call_cdecl_at(ctx, kSlotFree, here, {i});
    return_cdecl(ctx, ctx.eax);
}

// void* __cdecl ddraw_slot_lock(int index): the slot's pixels, or 0. An index outside the slots is refused
// with the lock's report.
GUEST_FUNCTION(0x433550, ddraw_slot_lock) {
    int32_t index = arg_i32(ctx, 0);
    if (read32(ctx, kPrimary) == 0) {
        report(ctx, here, {kNoDisplayText, 879, kSourceFile});
        return return_cdecl(ctx, 0);
    }
    if (!slot_index_ok(index)) {
        report(ctx, here, {kLockFailedText, 886, kSourceFile});
        return return_cdecl(ctx, 0);
    }
    uint32_t surface = read32(ctx, slot(static_cast<uint32_t>(index)) + kSlotSurface);
    return_cdecl(ctx, lock_into_desc(ctx, here, surface, 886));
}

// void* __cdecl ddraw_back_lock(void)
GUEST_FUNCTION(0x4335d0, ddraw_back_lock) { return_cdecl(ctx, lock_into_desc(ctx, here, read32(ctx, kBack), 932)); }

// int __cdecl ddraw_slot_unlock(int index): 1, the unlock's result not looked at; 0 for an index outside the
// slots, which unlocks nothing.
GUEST_FUNCTION(0x433640, ddraw_slot_unlock) {
    int32_t index = arg_i32(ctx, 0);
    if (!slot_index_ok(index)) return return_cdecl(ctx, 0);
    call_com(ctx, read32(ctx, slot(static_cast<uint32_t>(index)) + kSlotSurface), kSurfaceUnlock, here, {0});
    return_cdecl(ctx, 1);
}

// void __cdecl ddraw_restore_surfaces(void): the primary, the back surface and every held slot's surface.
GUEST_FUNCTION(0x433900, ddraw_restore_surfaces) {
    for (uint32_t field : {kPrimary, kBack}) {
        uint32_t surface = read32(ctx, field);
        if (surface != 0) call_com(ctx, surface, kSurfaceRestore, here);
    }
    for (uint32_t i = 0; i <= kLastSlot; ++i) {
        uint32_t s = slot(i), surface = read32(ctx, s + kSlotSurface);
        if (read32(ctx, s + kSlotUsed) != 0 && surface != 0) call_com(ctx, surface, kSurfaceRestore, here);
    }
    return_cdecl(ctx, ctx.eax);
}

// HRESULT __cdecl ddraw_flip_to_gdi(void)
GUEST_FUNCTION(0x433a70, ddraw_flip_to_gdi) {
    return_cdecl(ctx, call_com(ctx, read32(ctx, kDd2), kDdFlipToGdi, here));
}

// IDirectDrawPalette* __cdecl ddraw_palette_create(const LOGPALETTE* record): the record's 256 colours with
// flags 0, or 0 when DirectDraw refuses.
GUEST_FUNCTION(0x4332d0, ddraw_palette_create) {
    uint32_t record = arg(ctx, 0);
    uint32_t palette = 0;
    {
        GuestLocals entries(ctx, 4 * kPaletteEntries + 4);
        uint32_t palette_out = entries.at + 4 * kPaletteEntries;
        for (uint32_t i = 0; i < kPaletteEntries; ++i) {
            uint32_t from = record + 4 + 4 * i, to = entries.at + 4 * i;
            for (uint32_t c = 0; c < 3; ++c) write8(ctx, to + c, read8(ctx, from + c));
            write8(ctx, to + 3, 0);
        }
        uint32_t r = call_com(ctx, read32(ctx, kDd2), kDdCreatePalette, here,
                              {DDPCAPS_8BIT, entries.at, palette_out, 0});
        if (r == 0) palette = read32(ctx, palette_out);
    }
    return_cdecl(ctx, palette);
}

}  // namespace sporewake::platform
