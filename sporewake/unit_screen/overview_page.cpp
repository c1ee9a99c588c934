// The map overview page (page 10): the whole map seen from high above, with the head-up display over it.
#include "cpu/registration.h"
#include "sporewake/unit_screen/click.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

constexpr uint32_t kPage10Draw = 0x4566c0, kHudDraw = 0x417e70;
constexpr uint32_t kPage10 = 10;
// The mission's map size in cells, and the camera over its middle.
constexpr uint32_t kMissionMapHeight = 0x419a50, kMissionMapWidth = 0x419a60;
constexpr int64_t kCellUnits = 3200, kMargin = 2400, kEyeHeight = 146000, kEyeBack = 100;

void draw_scene(CpuContext& ctx, uint32_t here, uint32_t pixels, uint32_t pitch) {
    call_game(ctx, kEngineBufferOp, here, {pixels, pitch, kViewX, kViewY, kViewW, kViewH, 0});
    call_game(ctx, kSceneFromTables, here, {0});
    call_game(ctx, kEngineDrawFrame, here, {0});
    call_game(ctx, kHudDraw, here,
              {pixels, pitch, 0, kViewX, kViewY, kViewW, kViewH, kNone, kNone, font(ctx, here, 0), 1});
}

}  // namespace

// int __cdecl screen2_page10_open(void): 1, or 0 when the page's script failed.
GUEST_FUNCTION(0x4568d0, screen2_page10_open) {
    set_page(ctx, here, kPage10Draw, kPage10);
    if (run_screen_script(ctx, here) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    call_game(ctx, kPanelRedraw, here, {read32(ctx, kMouseX), read32(ctx, kMouseY)});
    call_game(ctx, kRedrawEntry, here);
    return_cdecl(ctx, 1);
}

// void __cdecl screen2_page10_draw(void): the panel's draw callback of the overview page.
GUEST_FUNCTION(0x4566c0, screen2_page10_draw) {
    int64_t cx = (static_cast<int32_t>(call_game(ctx, kMissionMapWidth, here)) * kCellUnits - kMargin) / 2;
    int64_t cy = (static_cast<int32_t>(call_game(ctx, kMissionMapHeight, here)) * kCellUnits - kMargin) / 2;
    call_game(ctx, kCameraSet, here,
              {static_cast<uint32_t>(cx), static_cast<uint32_t>(cy - kEyeBack), static_cast<uint32_t>(kEyeHeight),
               static_cast<uint32_t>(cx), static_cast<uint32_t>(cy), 0});
    uint32_t panel = call_game(ctx, kPanelTextBuffer, here);
    uint32_t panel_pitch = call_game(ctx, kPanelValueA60, here);
    if (read32(ctx, kDisplayPath) == k3dfxPath) {
        uint32_t bytes_per_pixel = call_game(ctx, kDisplayValueByIndex, here, {kBytesPerPixelIndex});
        // Each lock sets the display pitch, so it is read after the lock whose memory it describes.
        uint32_t display = call_game(ctx, kDisplayBegin, here);
        draw_scene(ctx, here, display, read32(ctx, kDisplayPitch));
        call_game(ctx, kDisplayEnd, here);
        uint32_t rendered = call_game(ctx, kDisplayBeginAlt, here);
        uint32_t rendered_pitch = read32(ctx, kDisplayPitch);
        call_game(ctx, kCopyRectWords, here,
                  {rendered + kViewY * rendered_pitch + kViewX * bytes_per_pixel,
                   panel + kViewY * panel_pitch + kViewX * bytes_per_pixel, rendered_pitch, panel_pitch,
                   kViewW * bytes_per_pixel, kViewH});
        call_game(ctx, kDisplayEndAlt, here);
    } else {
        draw_scene(ctx, here, panel, panel_pitch);
    }
    return_cdecl(ctx, 0);
}

}  // namespace sporewake::unit
