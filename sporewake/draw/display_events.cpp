// The display's palette hand-over, its answer to the application being activated, the window origin, the
// engine's fog, the shutdown and the getters through which the rest of the game reads the display.
#include "cpu/registration.h"
#include "sporewake/draw/draw_module.h"
#include "sporewake/jump_tables.h"
#include "sporewake/platform/ddraw_record.h"

namespace sporewake::draw {

using namespace recomp;

namespace {

namespace dd = platform::ddraw;

// Position of SetPalette in the surface's COM method table, counted from 0.
constexpr uint32_t kSurfaceSetPalette = 31;
constexpr uint32_t WM_ACTIVATEAPP = 0x1C, SM_CXSCREEN = 0, SM_CYSCREEN = 1, BLACKNESS = 0x42;

// palette_set_entries(buffer_slot), with the two further words the game pushes.
void set_buffer_palette(CpuContext& ctx, uint32_t return_to) {
    // The slot number is read afresh on each call, so the off-screen buffer must exist before a
    // palette is handed over.
    call_cdecl_at(ctx, kPaletteSetEntries, return_to, {read32(ctx, kBufferSlot), 0, 255});
}

}  // namespace

// int __cdecl display_set_palette(const Palette* palette): paths 0 and 1 only.
GUEST_FUNCTION(0x461c20, display_set_palette) {
    uint32_t palette = arg(ctx, 0);
    uint32_t path = read32(ctx, kPath);
    uint32_t dc = read32(ctx, kMainDcHandle);
    if (path == kPathGdi) {
        // The order matters: the palette must be created before it can be selected, and
        // RealizePalette acts on whatever palette is selected into the device context, so it comes
        // last. The buffer's colours are set in between, so that they match before the next
        // presentation.
        call_cdecl_at(ctx, kPaletteCreate, here, {palette});
        call_cdecl_at(ctx, kPaletteSelect, here, {dc});
        set_buffer_palette(ctx, here);
        call_import(ctx, kRealizePaletteSlot, here, {dc});
        return return_cdecl(ctx, 1);
    }
    if (path == kPathDirectDraw8) {
        call_cdecl_at(ctx, kPaletteCreate, here, {palette});
        call_cdecl_at(ctx, kPaletteSelect, here, {dc});
        uint32_t object = call_cdecl_at(ctx, kDdrawPaletteCreate, here, {palette});
        // Stored before the check, so a failed creation leaves 0 in the record and not the earlier
        // object. The palette created and selected in the two calls above stays selected in that
        // case.
        write32(ctx, dd::kPalette, object);
        if (object == 0) {
            report(ctx, here, {792});
            return return_cdecl(ctx, 0);
        }
        call_com(ctx, read32(ctx, dd::kPrimary), kSurfaceSetPalette, here, {object});
        call_import(ctx, kRealizePaletteSlot, here, {dc});
        return return_cdecl(ctx, 1);
    }
    // Paths 2 and 3 have no palette to set; the 0 tells the caller that nothing was done.
    return_cdecl(ctx, 0);
}

// int __cdecl display_activate_app(unsigned msg, unsigned wparam, void (*redraw)(void)): only the low 16 bits
// of msg are compared.
GUEST_FUNCTION(0x461d00, display_activate_app) {
    uint32_t msg = arg(ctx, 0), wparam = arg(ctx, 1), redraw = arg(ctx, 2);
    // A msg of 0x1001C passes as well, since its upper half is masked off. Other messages answer 0
    // and change no state, while a handled one answers 1 on every path, even on path 3, where only
    // kAppActive is stored.
    if ((msg & 0xFFFF) != WM_ACTIVATEAPP) return return_cdecl(ctx, 0);
    // Windows sends a non-zero wparam on activation and 0 on deactivation. Paths 0 and 1 below do
    // the same work for both.
    write32(ctx, kAppActive, wparam);
    uint32_t path = read32(ctx, kPath);
    uint32_t dc = read32(ctx, kMainDcHandle);
    if (path == kPathGdi) {
        uint32_t height = call_import(ctx, kGetSystemMetricsSlot, here, {SM_CYSCREEN});
        uint32_t width = call_import(ctx, kGetSystemMetricsSlot, here, {SM_CXSCREEN});
        // Blackens the full screen, not just the picture. BLACKNESS reads no source, so the source
        // device context may be 0.
        call_import(ctx, kBitBltSlot, here, {dc, 0, 0, width, height, 0, 0, 0, BLACKNESS});
        set_buffer_palette(ctx, here);
        call_cdecl_at(ctx, kPaletteSelect, here, {dc});
        call_import(ctx, kRealizePaletteSlot, here, {dc});
    } else if (path == kPathDirectDraw8) {
        // A lost surface refuses further calls until it is restored, so this has to come before
        // the palette is attached again.
        call_cdecl_at(ctx, kDdrawRestoreSurfaces, here);
        // The object that display_set_palette stored. It goes to the primary and the back surface
        // here, each only if it exists.
        uint32_t palette = read32(ctx, dd::kPalette);
        uint32_t primary = read32(ctx, dd::kPrimary);
        if (primary != 0) call_com(ctx, primary, kSurfaceSetPalette, here, {palette});
        uint32_t back = read32(ctx, dd::kBack);
        if (back != 0) call_com(ctx, back, kSurfaceSetPalette, here, {palette});
        call_import(ctx, kRealizePaletteSlot, here, {dc});
    } else if (path == kPathDirectDraw16) {
        call_cdecl_at(ctx, kDdrawRestoreSurfaces, here);
        // Restoring a surface does not bring back its pixels, so the caller's routine has to paint
        // them again. It is a guest address called without arguments, and is skipped on
        // deactivation or when 0.
        if (wparam != 0 && redraw != 0) call_cdecl_at(ctx, redraw, here);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl display_read_client_origin(void): the window client's screen position becomes the origin.
GUEST_FUNCTION(0x461e20, display_read_client_origin) {
    int32_t x, y;
    {
        GuestLocals point(ctx, 8);
        // Point 0, 0 is the client area's top left corner; ClientToScreen replaces it in place
        // with screen coordinates. They are copied out to x and y before the guest locals go away
        // at the end of the block.
        write32(ctx, point.at, 0);
        write32(ctx, point.at + 4, 0);
        call_import(ctx, kClientToScreenSlot, here, {read32(ctx, kMainWindowHandle), point.at});
        x = read_i32(ctx, point.at);
        y = read_i32(ctx, point.at + 4);
    }
    write32(ctx, kOriginX, static_cast<uint32_t>(x));
    write32(ctx, kOriginY, static_cast<uint32_t>(y));
    // The answer is the y coordinate, so 0 is an ordinary position and not a failure; x has to be
    // read from kOriginX.
    return_cdecl(ctx, static_cast<uint32_t>(y));
}

// int __cdecl display_set_fog(int red, int green, int blue, int near, int far): path 3 only.
GUEST_FUNCTION(0x462030, display_set_fog) {
    if (read32(ctx, kPath) != kPath3dfx) return return_cdecl(ctx, 1);
    // Only the low byte of each colour counts, so 300 becomes 44. The stored bytes and the engine
    // get the same masked values, while the distances pass through unchanged.
    uint32_t red = arg(ctx, 0) & 0xFF, green = arg(ctx, 1) & 0xFF, blue = arg(ctx, 2) & 0xFF;
    uint32_t near_distance = arg(ctx, 3), far_distance = arg(ctx, 4);
    write8(ctx, kFogRed, static_cast<uint8_t>(red));
    write8(ctx, kFogGreen, static_cast<uint8_t>(green));
    write8(ctx, kFogBlue, static_cast<uint8_t>(blue));
    write32(ctx, kFogNear, near_distance);
    write32(ctx, kFogFar, far_distance);
    call_engine(ctx, kRendSetFog, here, {red, green, blue, near_distance, far_distance});
    return_cdecl(ctx, 1);
}

// int __cdecl display_shutdown(void): closes the device of paths 2 and 3; DisplayState stays.
GUEST_FUNCTION(0x4620a0, display_shutdown) {
    // kPath keeps its value, so a second call would reach the same closing routine again.
    uint32_t path = read32(ctx, kPath);
    if (path == kPathDirectDraw16) call_cdecl_at(ctx, kDdrawReleaseAll, here);
    else if (path == kPath3dfx) call_engine(ctx, kRendShutdownDisplay, here);
    return_cdecl(ctx, 1);
}

// int __cdecl display_value_by_index(unsigned index)
GUEST_FUNCTION(0x461e90, display_value_by_index) {
    uint32_t index = arg(ctx, 0);
    // The comparison is unsigned, so -1 is refused too. The 0 answered then is also a valid value,
    // for instance an origin of 0, and cannot serve as an error test.
    if (index >= kDisplayValueTable.entries) {
        report(ctx, here, {1018});
        return return_cdecl(ctx, 0);
    }
    uint32_t value = 0;
    // The jump table, not the order of the cases, decides which index gives which value.
    // cursor_load depends on index 5, clipping the mouse when the answer is 1.
    switch (jump_block(ctx, kDisplayValueTable, index)) {
        case DisplayValueBlock::origin_y: value = read32(ctx, kOriginY); break;
        case DisplayValueBlock::origin_x: value = read32(ctx, kOriginX); break;
        // Read as one byte because write_setup stores one; a 32-bit read would mix in the
        // neighbouring bytes.
        case DisplayValueBlock::bytes_per_pixel: value = read8(ctx, kBytesPerPixel); break;
        case DisplayValueBlock::height: value = read32(ctx, kHeight); break;
        case DisplayValueBlock::width: value = read32(ctx, kWidth); break;
        case DisplayValueBlock::fullscreen: value = read32(ctx, kFullscreen); break;
        case DisplayValueBlock::count: break;
    }
    return_cdecl(ctx, value);
}

// In bytes. A DirectDraw or engine lock may change it, so drawing code should ask after
// display_begin and not keep an earlier answer.
GUEST_FUNCTION(0x461e60, display_pitch) { return_cdecl(ctx, read32(ctx, kPitch)); }
GUEST_FUNCTION(0x461e70, display_pixel_format) { return_cdecl(ctx, read32(ctx, kPixelFormat)); }
// Answers the display path, 0 to 3 after a successful display_init, and not the mode number that
// was passed to it.
GUEST_FUNCTION(0x461e80, display_mode) { return_cdecl(ctx, read32(ctx, kPath)); }
// Says that a lock was begun, not that it yielded pixels.
GUEST_FUNCTION(0x461f00, display_is_locked) { return_cdecl(ctx, read32(ctx, kLocked)); }
// Counts engine swaps since display_init; display_present does not advance it on paths 0 to 2.
GUEST_FUNCTION(0x4620d0, display_frame_count) { return_cdecl(ctx, read32(ctx, kSwapCount)); }

}  // namespace sporewake::draw
