// The display surface manager: display_init's five set-ups, the off-screen buffer, and the frame's lock, unlock
// and presentation on the four display paths (GDI bitmap, 8-bit and 16-bit DirectDraw, the 3D build's buffers).
#include "cpu/registration.h"
#include "sporewake/draw/draw_module.h"
#include "sporewake/jump_tables.h"
#include "sporewake/platform/ddraw_record.h"

namespace sporewake::draw {

using namespace recomp;

namespace {

namespace dd = platform::ddraw;

// GDI slots: the bits pointer and the memory device context of slot n.
constexpr uint32_t kGdiSlotBits = 0x4ff6f4, kGdiSlotDc = 0x4ff704, kGdiSlotSize = 32;
// The DirectDraw lock fills this word, so it holds the surface's pitch only after a lock has been
// made; lock_target copies it to kPitch for that reason.
constexpr uint32_t kLockPitch = 0x4feca8;  // lPitch of DirectDrawRecord's lock_desc
// Positions in the surface's COM method table, counted from 0 with QueryInterface, AddRef and
// Release first; call_com picks the method by this number.
constexpr uint32_t kSurfaceBlt = 5, kSurfaceBltFast = 7;
constexpr uint32_t SM_CXSCREEN = 0, SM_CYSCREEN = 1, SRCCOPY = 0xCC0020, DDBLT_WAIT = 0x10, DDBLTFAST_WAIT = 0x10;

// One row of start values for the display state. pitch is in bytes and need not equal width times
// bytes_per_pixel: set-up B has rows of 320 pixels at 1 byte but a pitch of 640. uses_buffer
// decides whether display_init goes on to display_create_buffer, and later which branch the lock,
// the unlock and the presentation take.
struct Setup {
    uint32_t path, width, height, bytes_per_pixel, pitch, uses_buffer, mode_class;
};
// Set-ups A to E.
constexpr Setup kSetups[5] = {{kPathGdi, 640, 480, 1, 640, 1, 5},
                              {kPathGdi, 320, 200, 1, 640, 1, 0},
                              {kPathDirectDraw8, 640, 480, 1, 640, 0, 5},
                              {kPathDirectDraw16, 640, 480, 2, 1280, 0, 7},
                              {kPath3dfx, 640, 480, 2, 1280, 0, 7}};

// Puts the whole geometry back to a known start, so nothing of an earlier set-up's origin or
// source rectangle survives. display_init must call it before the set-up's own steps, since those
// store a centred origin or hand out the addresses of origin and source words, which the zeros
// written here would wipe out. The pixel format, lock flag, pixel pointer and swap count are left
// to display_init.
void write_setup(CpuContext& ctx, const Setup& s) {
    write32(ctx, kUnscaled, 1);
    write32(ctx, kPath, s.path);
    write32(ctx, kWidth, s.width);
    write32(ctx, kHeight, s.height);
    // The pixel size is kept as a single byte, so readers must use read8; the words around it are
    // 32 bits wide.
    write8(ctx, kBytesPerPixel, static_cast<uint8_t>(s.bytes_per_pixel));
    write32(ctx, kPitch, s.pitch);
    write32(ctx, kOriginX, 0);
    write32(ctx, kOriginY, 0);
    write32(ctx, kUsesBuffer, s.uses_buffer);
    write32(ctx, kModeClass, s.mode_class);
    // The source rectangle starts as the full frame, with right and bottom exclusive: 0, 0, 640,
    // 480 for set-up A and 0, 0, 320, 200 for set-up B.
    write32(ctx, kSourceLeft, 0);
    write32(ctx, kSourceTop, 0);
    write32(ctx, kSourceRight, s.width);
    write32(ctx, kSourceBottom, s.height);
}

// Slots lie 32 bytes apart, so slot 2 has its bits pointer at 0x4ff6f4 + 64 = 0x4ff734 and its
// device context 16 bytes further on. The number is not range-checked; callers pass the one held
// in kBufferSlot.
uint32_t gdi_slot_bits(const CpuContext& ctx, uint32_t slot) { return read32(ctx, kGdiSlotBits + kGdiSlotSize * slot); }
uint32_t gdi_slot_dc(const CpuContext& ctx, uint32_t slot) { return read32(ctx, kGdiSlotDc + kGdiSlotSize * slot); }
uint32_t ddraw_slot_surface(const CpuContext& ctx, uint32_t slot) {
    return read32(ctx, dd::slot(slot) + dd::kSlotSurface);
}

// Writes a Windows RECT of 16 bytes into guest memory. The third and fourth values are the right
// and bottom edges, not a width and a height.
void put_rect(CpuContext& ctx, uint32_t at, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
    write32(ctx, at, left);
    write32(ctx, at + 4, top);
    write32(ctx, at + 8, right);
    write32(ctx, at + 12, bottom);
}

// display_begin and display_begin_alt: the alternative locks the engine's back buffer for reading.
uint32_t lock_target(CpuContext& ctx, uint32_t return_to, const recomp::JumpTable<DisplayLockBlock>& table,
                     uint32_t engine_lock) {
    // The flag goes up before the path is looked at, so it reads 1 even when no pixels could be
    // had. Callers must judge success by the returned pointer and still pair the call with an
    // unlock.
    write32(ctx, kLocked, 1);
    uint32_t path = read32(ctx, kPath);
    // An unknown path answers 0 but leaves kPixels as it was.
    if (path >= table.entries) return 0;
    switch (jump_block(ctx, table, path)) {
        case DisplayLockBlock::gdi:
            // A GDI bitmap's bits are plain memory, so there is nothing to lock, and kPitch keeps
            // the value from write_setup.
            write32(ctx, kPixels, gdi_slot_bits(ctx, read32(ctx, kBufferSlot)));
            break;
        case DisplayLockBlock::direct_draw: {
            // Without an off-screen buffer the frame is drawn straight into the back surface;
            // otherwise the buffer's own slot is locked.
            uint32_t pixels = read32(ctx, kUsesBuffer) == 0
                                  ? call_cdecl_at(ctx, kDdrawBackLock, return_to)
                                  : call_cdecl_at(ctx, kDdrawSlotLock, return_to, {read32(ctx, kBufferSlot)});
            // Must follow the lock call, which supplies the pitch. A driver may pad its rows, so
            // drawing code has to step by kPitch and not by width times pixel size.
            write32(ctx, kPitch, read32(ctx, kLockPitch));
            write32(ctx, kPixels, pixels);
            break;
        }
        case DisplayLockBlock::engine: {
            // The game leaves the pixel word unset; a failed lock counts as no pixels here.
            GuestLocals word(ctx, 4);
            write32(ctx, word.at, 0);
            // The engine receives two guest addresses, the temporary word for the pixel pointer
            // and kPitch itself, so the pitch is updated in place. The pointer has to be read back
            // while the temporary word still exists, before this block closes.
            uint32_t ok = call_engine(ctx, engine_lock, return_to, {word.at, kPitch});
            write32(ctx, kPixels, ok != 0 ? read32(ctx, word.at) : 0);
            break;
        }
        case DisplayLockBlock::count: break;
    }
    return read32(ctx, kPixels);
}

// display_end and display_end_alt.
uint32_t unlock_target(CpuContext& ctx, uint32_t return_to, bool clear_pixels, uint32_t engine_unlock) {
    // Lowered before the surface is released and whatever the release answers, so a failing unlock
    // does not leave the display marked as locked.
    write32(ctx, kLocked, 0);
    // display_end drops the pointer so that a later reader finds 0 instead of an address into an
    // unlocked surface. display_end_alt skips this, and its callers must not take a non-zero
    // kPixels as a sign that the surface is still locked.
    if (clear_pixels) write32(ctx, kPixels, 0);
    // Read as signed, so the test below sends negative values out together with path 0, the GDI
    // bitmap, which has nothing to unlock.
    int32_t path = read_i32(ctx, kPath);
    if (path <= 0) return 1;
    if (path == kPathDirectDraw8 || path == kPathDirectDraw16) {
        if (read32(ctx, kUsesBuffer) == 0) {
            // The back-surface unlock (0x433620): its result is not looked at.
            call_com(ctx, read32(ctx, dd::kBack), dd::kSurfaceUnlock, return_to, {0});
            return 1;
        }
        // The one branch whose own result reaches the caller; the others answer 1.
        return call_cdecl_at(ctx, kDdrawSlotUnlock, return_to, {read32(ctx, kBufferSlot)});
    }
    if (path == kPath3dfx) call_engine(ctx, engine_unlock, return_to);
    return 1;
}

}  // namespace

// int __cdecl display_init(unsigned mode, int fullscreen)
GUEST_FUNCTION(0x461310, display_init) {
    uint32_t mode = arg(ctx, 0), fullscreen = arg(ctx, 1);
    call_cdecl_at(ctx, kProbeSystemInfo, here);
    // Starting from refused lets a mode beyond the index table and a mode the table itself rejects
    // share one exit, before any display state has been written.
    DisplaySetupBlock block = DisplaySetupBlock::refused;
    if (mode < kDisplaySetupIndexSize)
        block = jump_block(ctx, kDisplaySetupTable, read8(ctx, kDisplaySetupIndex + mode));
    if (block == DisplaySetupBlock::refused) {
        report(ctx, here, {243});
        return return_cdecl(ctx, 0);
    }
    // The block's number doubles as the row in kSetups, so the enum's order and the table's rows
    // must be kept in step. refused has no row and must be gone by this point. A failure further
    // down leaves the new path and geometry in place.
    write_setup(ctx, kSetups[static_cast<uint32_t>(block)]);
    switch (block) {
        case DisplaySetupBlock::setup_a: {
            int32_t cx = static_cast<int32_t>(call_import(ctx, kGetSystemMetricsSlot, here, {SM_CXSCREEN}));
            int32_t cy = static_cast<int32_t>(call_import(ctx, kGetSystemMetricsSlot, here, {SM_CYSCREEN}));
            // Centres a 640 x 480 picture on the desktop. A 1024 x 768 screen gives 512 - 320 =
            // 192 and 384 - 240 = 144. The arithmetic is signed because a screen smaller than the
            // picture gives a negative origin: 512 pixels across gives 256 - 320 = -64.
            write32(ctx, kOriginX, static_cast<uint32_t>(cx / 2 - 320));
            write32(ctx, kOriginY, static_cast<uint32_t>(cy / 2 - 240));
            write32(ctx, kPixelFormat, 0);
            break;
        }
        case DisplaySetupBlock::setup_b: write32(ctx, kPixelFormat, 0); break;
        case DisplaySetupBlock::setup_c:
        case DisplaySetupBlock::setup_d: {
            bool c = block == DisplaySetupBlock::setup_c;
            // These are addresses of state words, not values. Set-up C hands over the source
            // rectangle's corner and set-up D the origin.
            uint32_t x_out = c ? kSourceLeft : kOriginX, y_out = c ? kSourceTop : kOriginY;
            uint32_t ok = call_cdecl_at(ctx, kDdrawCreate, here, {c ? 1u : 5u, fullscreen, 1, 20, 20, x_out, y_out});
            if (ok == 0) {
                report(ctx, here, {c ? 162u : 195u});
                return return_cdecl(ctx, 0);
            }
            // Taken from the DirectDraw record only after creation has succeeded, unlike the other
            // set-ups, which store a fixed number.
            write32(ctx, kPixelFormat, read32(ctx, dd::kPixelFormat));
            break;
        }
        case DisplaySetupBlock::setup_e:
            write32(ctx, kPixelFormat, 1);
            if (call_engine(ctx, kRendOpenDisplay, here, {read32(ctx, kMainWindowHandle)}) == 0)
                return return_cdecl(ctx, 0);
            break;
        case DisplaySetupBlock::refused:
        case DisplaySetupBlock::count: break;
    }
    write32(ctx, kLocked, 0);
    write32(ctx, kPixels, 0);
    write32(ctx, kFullscreen, fullscreen);
    write32(ctx, kSwapCount, 0);
    // Comes last because display_create_buffer works from the path, pitch, height, origin and
    // source words stored above. When it fails there are two reports, its own and then 280.
    if (read32(ctx, kUsesBuffer) == 1 && call_cdecl_at(ctx, kDisplayCreateBuffer, here) == 0) {
        report(ctx, here, {280});
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl display_create_buffer(void). The GDI buffer is made at least as large as the frame draws into it
// (pitch by height): set-up B declares a pitch of 640 over 320 x 200, and set-up A keeps a 640-byte pitch and
// 480 rows whatever the origin, so a buffer of the source size alone would be overrun.
GUEST_FUNCTION(0x4616e0, display_create_buffer) {
    uint32_t path = read32(ctx, kPath);
    if (path == kPathGdi) {
        // With set-up A on a 1024 x 768 screen this gives 640 - 192 = 448 by 480 - 144 = 336, and
        // the two comparisons below raise it to 640 x 480. Set-up B starts at 320 x 200 and
        // becomes 640 x 200.
        int32_t width = read_i32(ctx, kSourceRight) - read_i32(ctx, kOriginX);
        int32_t height = read_i32(ctx, kSourceBottom) - read_i32(ctx, kOriginY);
        uint32_t bpp = read8(ctx, kBytesPerPixel);
        // Turns the pitch from bytes into pixels. A pixel size of 0 would divide by zero, so the
        // source width then stands alone.
        int32_t drawn_width = bpp != 0 ? read_i32(ctx, kPitch) / static_cast<int32_t>(bpp) : 0;
        int32_t drawn_height = read_i32(ctx, kHeight);
        if (width < drawn_width) width = drawn_width;
        if (height < drawn_height) height = drawn_height;
        // kBufferSlot is passed by address here, whereas the lock and the presentation pass the
        // number stored in it.
        if (call_cdecl_at(ctx, kGdiSlotCreate, here,
                          {kBufferSlot, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) == 0) {
            report(ctx, here, {318});
            return return_cdecl(ctx, 0);
        }
    } else if (path == kPathDirectDraw8) {
        uint32_t width = read32(ctx, kSourceRight) - read32(ctx, kSourceLeft);
        uint32_t height = read32(ctx, kSourceBottom) - read32(ctx, kSourceTop);
        if (call_cdecl_at(ctx, kDdrawCreateOffscreen, here, {kBufferSlot, width, height, 0x4000}) == 0) {
            report(ctx, here, {332});
            return return_cdecl(ctx, 0);
        }
    } else if (path == kPathDirectDraw16) {
        // This path has no off-screen buffer and is refused. The 3D path matches no branch and
        // answers 1 without creating anything.
        report(ctx, here, {344});
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// void* __cdecl display_begin(void)
GUEST_FUNCTION(0x4617b0, display_begin) {
    return_cdecl(ctx, lock_target(ctx, here, kDisplayLockTable, kRendBeginDirectDraw));
}

// void* __cdecl display_begin_alt(void): path 3 locks the engine's back buffer for reading.
GUEST_FUNCTION(0x461f10, display_begin_alt) {
    return_cdecl(ctx, lock_target(ctx, here, kDisplayLockAltTable, kRendLockBackBuffer));
}

// int __cdecl display_end(void)
GUEST_FUNCTION(0x461880, display_end) { return_cdecl(ctx, unlock_target(ctx, here, true, kRendEndDirectDraw)); }

// int __cdecl display_end_alt(void): keeps the locked pointer in pixels.
GUEST_FUNCTION(0x461fe0, display_end_alt) {
    return_cdecl(ctx, unlock_target(ctx, here, false, kRendUnlockBackBuffer));
}

// int __cdecl display_present(int copy, int swap_interval). The results of the copies are not looked at.
GUEST_FUNCTION(0x4618d0, display_present) {
    uint32_t copy = arg(ctx, 0), swap_interval = arg(ctx, 1);
    uint32_t path = read32(ctx, kPath);
    if (path == kPath3dfx) {
        // Path 3 ignores copy, and of the arguments only swap_interval reaches the engine. The
        // count kept here is what display_present_alt tests for oddness.
        call_engine(ctx, kRendSwapAndClearDepth, here, {swap_interval, 0, 0, 0, 0});
        write32(ctx, kSwapCount, read32(ctx, kSwapCount) + 1);
        return return_cdecl(ctx, 1);
    }
    uint32_t ox = read32(ctx, kOriginX), oy = read32(ctx, kOriginY);
    uint32_t width = read32(ctx, kWidth), height = read32(ctx, kHeight);
    uint32_t primary = read32(ctx, dd::kPrimary);
    {
        // Room for two RECTs of 16 bytes, destination first. The enclosing block ends their life
        // before return_cdecl runs.
        GuestLocals rects(ctx, 32);
        uint32_t dest = rects.at, source = rects.at + 16;
        if (read32(ctx, kUsesBuffer) == 0) {
            // Flipping needs both a caller that did not ask for a copy and the DirectDraw record's
            // own fullscreen flag, which is a different word from kFullscreen. Otherwise the back
            // surface is copied to the primary one at the origin: with an origin of 100, 50 the
            // destination is 100, 50, 740, 530.
            if (copy == 0 && read32(ctx, dd::kFullscreen) != 0) {
                call_cdecl_at(ctx, kDdrawFlip, here);
            } else {
                put_rect(ctx, dest, ox, oy, ox + width, oy + height);
                put_rect(ctx, source, 0, 0, 640, 480);
                call_com(ctx, primary, kSurfaceBlt, here, {dest, read32(ctx, dd::kBack), source, 0, 0});
            }
        } else {
            // write_setup stores 1 here, so the stretching branches run only once something has
            // stored 0. A value other than 0 or 1, or a path other than 0 and 1, copies nothing
            // and still answers 1.
            uint32_t unscaled = read32(ctx, kUnscaled), slot = read32(ctx, kBufferSlot);
            uint32_t sl = read32(ctx, kSourceLeft), st = read32(ctx, kSourceTop);
            uint32_t sr = read32(ctx, kSourceRight), sb = read32(ctx, kSourceBottom);
            uint32_t dc = read32(ctx, kMainDcHandle);
            put_rect(ctx, source, sl, st, sr, sb);
            if (unscaled == 1 && path == kPathGdi) {
                call_import(ctx, kBitBltSlot, here,
                            {dc, ox, oy, width - ox, height - oy, gdi_slot_dc(ctx, slot), sl, st, SRCCOPY});
            } else if (unscaled == 1 && path == kPathDirectDraw8) {
                // BltFast takes a destination point and a source rectangle and cannot scale, which
                // is why the scaled case below goes through Blt.
                call_com(ctx, primary, kSurfaceBltFast, here,
                         {ox, oy, ddraw_slot_surface(ctx, slot), source, DDBLTFAST_WAIT});
            } else if (unscaled == 0 && path == kPathGdi) {
                // StretchBlt wants the source as a corner and a size, hence the differences of the
                // edges.
                call_import(ctx, kStretchBltSlot, here,
                            {dc, ox, oy, width - ox, height - oy, gdi_slot_dc(ctx, slot), sl, st, sr - sl, sb - st,
                             SRCCOPY});
            } else if (unscaled == 0 && path == kPathDirectDraw8) {
                put_rect(ctx, dest, ox, oy, width, height);
                call_com(ctx, primary, kSurfaceBlt, here, {dest, ddraw_slot_surface(ctx, slot), source, DDBLT_WAIT, 0});
            }
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl display_present_alt(void): on path 3, one more swap when their number is odd.
GUEST_FUNCTION(0x4620e0, display_present_alt) {
    // Leaves the count even: 7 becomes 8 after one swap, and a second call then does nothing.
    if (read32(ctx, kPath) == kPath3dfx && (read32(ctx, kSwapCount) & 1) != 0) {
        call_engine(ctx, kRendSwapAndClearDepth, here, {0, 0, 0, 0, 0});
        write32(ctx, kSwapCount, read32(ctx, kSwapCount) + 1);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::draw
