// The page picture: the 8-bit BMP behind the page, turned into the page screen buffer in the display's format;
// the redraw of the whole page and its copy onto the display surface.
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/pages/page_state.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kBmpLoadPixels = 0x42b800, kDisplayPaletteInstall = 0x461c20, kCopyDwords = 0x44b170,
                   kCopyRectWords = 0x44b1b0, kConvertRect8to16 = 0x463b70;
constexpr uint32_t kDisplayPath = 0x512a78, kDisplayPitch = 0x512a9c;

// Pixels and palette of a picture file of data directory 0; answers 1 or reports the failed step's line.
uint32_t load_picture(CpuContext& ctx, uint32_t here, uint32_t name, uint32_t pixels_line, uint32_t palette_line) {
    uint32_t path = call_cdecl_at(ctx, kDataPathFmt, here, {0, name});
    if (call_cdecl_at(ctx, kBmpLoadPixels, here, {path, tracked_block(ctx, read32(ctx, kPagePictureHandle))}) == 0) {
        page_report(ctx, here, pixels_line);
        return 0;
    }
    path = call_cdecl_at(ctx, kDataPathFmt, here, {0, name});
    if (call_cdecl_at(ctx, kBmpLoadPalette, here, {path, kPagePalette, 0, 255}) == 0) {
        page_report(ctx, here, palette_line);
        return 0;
    }
    call_cdecl_at(ctx, kDisplayPaletteInstall, here, {kPagePalette});
    return 1;
}

uint32_t entry_word(CpuContext& ctx, uint32_t handle, uint32_t offset) {
    return read32(ctx, kTrackedTable + kTrackedEntrySize * handle + offset);
}

}  // namespace

// int __cdecl page_picture_load(const char* name): the page colour table is kept.
GUEST_FUNCTION(0x43ca50, page_picture_load) { return_cdecl(ctx, load_picture(ctx, here, arg(ctx, 0), 947, 957)); }

// int __cdecl panel_picture_load(const char* name): the same, and the page colour table built anew.
GUEST_FUNCTION(0x43caf0, panel_picture_load) {
    if (load_picture(ctx, here, arg(ctx, 0), 994, 1004) == 0) return return_cdecl(ctx, 0);
    if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, kPageColoursHandle)}) == 0) page_report(ctx, here, 1018);
    if (call_cdecl_at(ctx, kColourTableBuild, here,
                      {kPagePalette, kPageColoursHandle, read32(ctx, kDisplayPixelFormat)}) == 0)
        page_report(ctx, here, 1020);
    return_cdecl(ctx, 1);
}

// int __cdecl page_picture_draw(void): copied on the 8-bit paths, converted on the 16-bit ones.
GUEST_FUNCTION(0x43cbf0, page_picture_draw) {
    uint32_t path = read32(ctx, kDisplayPath);
    if (path >= 4) return return_cdecl(ctx, 1);
    uint32_t picture = read32(ctx, kPagePictureHandle), screen = read32(ctx, kPageScreenHandle);
    switch (jump_block(ctx, kPagePictureTable, path)) {
        case PagePictureBlock::copy:
            call_cdecl_at(ctx, kCopyDwords, here,
                          {tracked_block(ctx, picture), tracked_block(ctx, screen), tracked_size(ctx, screen)});
            break;
        case PagePictureBlock::convert:
        case PagePictureBlock::count:
            call_cdecl_at(ctx, kConvertRect8to16, here,
                          {tracked_block(ctx, picture), tracked_block(ctx, screen),
                           tracked_block(ctx, read32(ctx, kPageColoursHandle)), entry_word(ctx, picture, 20),
                           entry_word(ctx, screen, 20), entry_word(ctx, picture, 12), entry_word(ctx, picture, 16)});
            break;
    }
    return_cdecl(ctx, 1);
}

// int __cdecl panel_copy_rect(void): the page screen buffer onto the display surface, row by row.
GUEST_FUNCTION(0x43ccc0, panel_copy_rect) {
    uint32_t pitch = page_buffer_pitch(ctx);
    call_cdecl_at(ctx, kCopyRectWords, here,
                  {page_buffer(ctx), read32(ctx, kPageSurface), pitch, read32(ctx, kDisplayPitch), pitch,
                   read32(ctx, kPageHeight)});
    return_cdecl(ctx, 1);
}

// int __cdecl panel_redraw_all(void): picture, the screen's own drawing, labels, buttons and text pages.
GUEST_FUNCTION(0x43c650, panel_redraw_all) {
    call_cdecl_at(ctx, kPagePictureDraw, here);
    uint32_t callback = read32(ctx, kPageDrawCallback);
    if (callback != 0) call_cdecl_at(ctx, callback, here);
    select_panel_colours(ctx);
    call_cdecl_at(ctx, kPageAreasRenderAll, here);
    call_cdecl_at(ctx, kPageButtonsDrawAll, here);
    call_cdecl_at(ctx, kTextPagesDrawOnPanel, here);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::text
