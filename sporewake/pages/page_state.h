// The page screen's globals (the menu-type screens are one full-screen page: picture, labels, buttons, text
// pages and string lists) and the calls the page code shares.
#pragma once

#include "sporewake/text/text_module.h"

namespace sporewake::text {

inline constexpr uint32_t kPageOriginX = 0x509ff8, kPageOriginY = 0x509ffc, kPageRectW = 0x50a000,
                          kPageRectH = 0x50a004, kPageAreas = 0x50a008, kPageScriptHandle = 0x50aa48,
                          kPageSurface = 0x50aa4c, kPagePictureHandle = 0x50aa50, kPageScreenHandle = 0x50aa54,
                          kPageWidth = 0x50aa58, kPageHeight = 0x50aa5c, kPagePitch = 0x50aa60,
                          kPagePalette = 0x50aa64, kPanelPalette = 0x50ae68, kPageFonts = 0x50b26c,
                          kPageLists = 0x50b280, kPageColoursHandle = 0x50b28c, kPanelColoursHandle = 0x50b290,
                          kPageDrawCallback = 0x50b294, kPageSamples = 0x50b2a0;

// The page code's source file, passed by its reports with their line; the report messages are not known to us
// and pass as 0.
inline constexpr uint32_t kPageSourceFile = 0x4c4414;
inline void page_report(recomp::CpuContext& ctx, uint32_t here, uint32_t line) {
    report(ctx, here, {0, line, kPageSourceFile});
}
inline void page_report(recomp::CpuContext& ctx, uint32_t here, uint32_t message, uint32_t line) {
    report(ctx, here, {message, line, kPageSourceFile});
}

// The page screen buffer's address (read anew each time) and its pitch.
inline uint32_t page_buffer(recomp::CpuContext& ctx) { return tracked_block(ctx, read32(ctx, kPageScreenHandle)); }
inline uint32_t page_buffer_pitch(recomp::CpuContext& ctx) { return read32(ctx, kPagePitch); }

// Makes the panel's colour table the blitters' current colour table.
inline void select_panel_colours(recomp::CpuContext& ctx) {
    write32(ctx, kBlitColourTable, tracked_block(ctx, read32(ctx, kPanelColoursHandle)));
}

inline constexpr uint32_t kPagePictureLoad = 0x43ca50, kPagePictureDraw = 0x43cbf0, kPageAreasRenderAll = 0x43ca20,
                          kPageAreaRender = 0x43c940, kPageColourFromCode = 0x43e680,
                          kPageButtonsDrawAll = 0x43d4f0, kTextPagesDrawOnPanel = 0x43dfb0,
                          kPageListCreate = 0x43d610, kPageListDestroy = 0x43d680, kPageAreasClear = 0x43c6c0,
                          kTextPagesHideAll = 0x43e010;
inline constexpr uint32_t kStrtabGet = 0x470fe0;

}  // namespace sporewake::text
