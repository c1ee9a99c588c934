// The page screen's life: created when a menu-type screen starts, released when it ends, and rebuilt by
// running a script file whose commands define the page's labels, buttons, pictures and text pages.
#include "cpu/registration.h"
#include "sporewake/pages/button_table.h"
#include "sporewake/pages/page_state.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kSoundSampleLoad = 0x436b60, kSoundSampleFree = 0x4370d0, kTrackedSetShape = 0x44b110;
constexpr uint32_t kSampleSetting = 0x5129e4;
constexpr uint32_t kSampleFiles[3] = {0x4c1ac0, 0x4c1ab4, 0x4c4404};
// Runs parallel to kSampleFiles: entry k is the number reported when sample k fails to load, so
// both arrays must keep the same order and length.
constexpr uint32_t kSampleLines[3] = {146, 152, 158};
constexpr uint32_t kFont2File = 0x4c43e4, kFont3File = 0x4c43d8, kPanelPaletteFile = 0x4c439c;
constexpr uint32_t kPictureTag = 0x4c43bc, kScreenTag = 0x4c4384;
// One byte per pixel for the 8-bit picture: 640 * 480 = 307200 bytes.
constexpr uint32_t kPictureSize = 640 * 480;

}  // namespace

// int __cdecl panel_init(const char* picture_name): a failed step answers 0 and keeps what came before it.
GUEST_FUNCTION(0x43bf30, panel_init) {
    uint32_t picture_name = arg(ctx, 0);
    // Reports and sets the answer 0, but leaves panel_init only because each caller writes "return
    // stop(...)".
    auto stop = [&](uint32_t line) {
        page_report(ctx, here, line);
        return_cdecl(ctx, 0);
    };
    // The handles land in three consecutive words from kPageSamples; page_hover_update plays the
    // first, so the file order matters.
    for (uint32_t k = 0; k < 3; ++k) {
        uint32_t path = call_cdecl_at(ctx, kDataPathFmt, here, {8, kSampleFiles[k]});
        if (call_cdecl_at(ctx, kSoundSampleLoad, here,
                          {kPageSamples + 4 * k, path, 2, read32(ctx, kSampleSetting), 96}) == 0)
            return stop(kSampleLines[k]);
    }
    // List 0 is created sorted and list 1 unsorted, so list 1 keeps its strings in the order they
    // were added.
    if (call_cdecl_at(ctx, kPageListCreate, here, {0, 1}) == 0) return stop(170);
    if (call_cdecl_at(ctx, kPageListCreate, here, {1, 0}) == 0) return stop(178);
    // Fonts 0 and 1 are fetched rather than loaded here, which is why panel_release frees only
    // slots 2 and 3.
    write32(ctx, kPageFonts, call_cdecl_at(ctx, kBitmapFontGet, here, {0}));
    write32(ctx, kPageFonts + 4, call_cdecl_at(ctx, kBitmapFontGet, here, {1}));
    uint32_t path = call_cdecl_at(ctx, kDataPathFmt, here, {4, kFont2File});
    if (call_cdecl_at(ctx, kBitmapFontLoad, here, {kPageFonts + 8, path, 15, 5, 1}) == 0) return stop(210);
    path = call_cdecl_at(ctx, kDataPathFmt, here, {4, kFont3File});
    if (call_cdecl_at(ctx, kBitmapFontLoad, here, {kPageFonts + 12, path, 15, 5, 1}) == 0) return stop(218);
    // With a zero here panel_redraw_all skips the screen's own drawing, so no callback of an
    // earlier screen is run.
    write32(ctx, kPageDrawCallback, 0);
    if (call_cdecl_at(ctx, kTrackedAlloc, here, {kPagePictureHandle, kPictureSize, kPictureTag}) == 0) return stop(234);
    call_cdecl_at(ctx, kTrackedSetShape, here, {read32(ctx, kPagePictureHandle), 640, 480, 640});
    // Needs the picture block allocated above, since the pixels are read into it. A failure is
    // reported but does not stop the set-up.
    if (call_cdecl_at(ctx, kPagePictureLoad, here, {picture_name}) == 0) page_report(ctx, here, 244);
    uint32_t format = read32(ctx, kDisplayPixelFormat);
    // Has to follow the picture load, which fills kPagePalette; page_picture_load itself leaves
    // the colour table alone.
    call_cdecl_at(ctx, kColourTableBuild, here, {kPagePalette, kPageColoursHandle, format});
    path = call_cdecl_at(ctx, kDataPathFmt, here, {0, kPanelPaletteFile});
    if (call_cdecl_at(ctx, kBmpLoadPalette, here, {path, kPanelPalette, 0, 255}) == 0) page_report(ctx, here, 256);
    call_cdecl_at(ctx, kColourTableBuild, here, {kPanelPalette, kPanelColoursHandle, format});
    write32(ctx, kPageWidth, 640);
    write32(ctx, kPageHeight, 480);
    // Bytes per row: if the display call answers 2, the pitch is 1280 and the buffer size below is
    // 1280 * 480 = 614400.
    write32(ctx, kPagePitch, 640 * call_cdecl_at(ctx, kDisplayValueByIndex, here, {2}));
    uint32_t size = read32(ctx, kPagePitch) * read32(ctx, kPageHeight);
    if (call_cdecl_at(ctx, kTrackedAlloc, here, {kPageScreenHandle, size, kScreenTag}) == 0) return stop(275);
    call_cdecl_at(ctx, kTrackedSetShape, here,
                  {read32(ctx, kPageScreenHandle), read32(ctx, kPageWidth), read32(ctx, kPageHeight),
                   read32(ctx, kPagePitch)});
    // Comes last because it reads the picture, the page screen buffer and, on the converting
    // paths, the page colour table.
    call_cdecl_at(ctx, kPagePictureDraw, here);
    return_cdecl(ctx, 1);
}

// int __cdecl panel_release(void): every step is tried; failures are only reported.
GUEST_FUNCTION(0x43c280, panel_release) {
    // A zero answer from the release routine is reported under the given line and the next step
    // still runs, so one failure does not keep the later resources from being released.
    auto step = [&](uint32_t target, uint32_t value, uint32_t line) {
        if (call_cdecl_at(ctx, target, here, {value}) == 0) page_report(ctx, here, line);
    };
    step(kSoundSampleFree, read32(ctx, kPageSamples), 306);
    step(kSoundSampleFree, read32(ctx, kPageSamples + 4), 308);
    step(kSoundSampleFree, read32(ctx, kPageSamples + 8), 310);
    step(kTrackedFree, read32(ctx, kPageColoursHandle), 316);
    step(kTrackedFree, read32(ctx, kPanelColoursHandle), 318);
    // The lists are passed by index, not by handle; page_list_destroy looks up the window itself.
    step(kPageListDestroy, 0, 324);
    step(kPageListDestroy, 1, 326);
    step(kTrackedFree, read32(ctx, kPagePictureHandle), 334);
    step(kTrackedFree, read32(ctx, kPageScreenHandle), 338);
    step(kBitmapFontFree, read32(ctx, kPageFonts + 8), 344);
    step(kBitmapFontFree, read32(ctx, kPageFonts + 12), 346);
    return_cdecl(ctx, 1);
}

// int __cdecl game_script_file_run(const char* script_name): the page emptied, then the script builds it again.
GUEST_FUNCTION(0x43c450, game_script_file_run) {
    uint32_t name = arg(ctx, 0);
    // Emptying comes first because page_area_define refuses an area still in use, so a script
    // defining the same labels again would fail on them.
    call_cdecl_at(ctx, kButtonsClear, here);
    call_cdecl_at(ctx, kButtonsResetState, here);
    call_cdecl_at(ctx, kPageAreasClear, here);
    call_cdecl_at(ctx, kTextPagesHideAll, here);
    // The loader is given the address of the handle word; the run and free steps below read the
    // handle back from it.
    if (call_cdecl_at(ctx, kGameScriptLoad, here, {kPageScriptHandle, name}) == 0) {
        page_report(ctx, here, 399);
        return return_cdecl(ctx, 0);
    }
    if (call_cdecl_at(ctx, kGameScriptRun, here, {read32(ctx, kPageScriptHandle)}) == 0) {
        page_report(ctx, here, 409);
        return return_cdecl(ctx, 0);
    }
    // By now the script has run, so a 0 from here does not mean that the page was left unbuilt.
    if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, kPageScriptHandle)}) == 0) {
        page_report(ctx, here, 419);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::text
