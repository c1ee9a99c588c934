// The map page (page 6): the mission named by the progress record loaded afresh, its fog and camera, the page's
// picture and script, and its draw callback.
#include "cpu/registration.h"
#include "sporewake/unit_screen/unit_screen.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

// The fixed mission names that the progress record's choice byte 1 or 2 puts in place of its text.
constexpr uint32_t kFirstChoiceName = 0x4ca948, kSecondChoiceName = 0x4ca950;
constexpr uint32_t kMapPicture = 0x4ca784;
constexpr uint32_t kMissionLoadMode = 3;
constexpr uint32_t kFogNear = 640000, kFogFar = 1440000;
constexpr uint32_t kGoButton = 1;

}  // namespace

// int __cdecl screen2_map_page_open(void): 1 when the page is open, 0 on a reported failure (what was done
// before it stays).
GUEST_FUNCTION(0x457590, screen2_map_page_open) {
    call_game(ctx, kFrameLimiterReset, here);
    if (call_reported(ctx, kMissionUnload, here) == 0) return return_cdecl(ctx, 0);
    switch (read8(ctx, kMissionChoice)) {
        case 1: copy_text_cut(ctx, kProgress, kFirstChoiceName, kProgressTextSize); break;
        case 2: copy_text_cut(ctx, kProgress, kSecondChoiceName, kProgressTextSize); break;
        default: break;
    }
    if (call_reported(ctx, kMissionFileLoad, here, {kMissionLoadMode}) == 0) return return_cdecl(ctx, 0);
    call_game(ctx, kDisplaySetFog, here, {0, 0, 0, kFogNear, kFogFar});
    uint32_t mission_byte = read32(ctx, S::mission_byte);
    call_game(ctx, kMissionHeaderSetU8547, here, {mission_byte});  // it keeps the low byte
    set_screen_camera(ctx, here);
    set_page(ctx, here, kMapPageDraw, kMapPage);
    call_game(ctx, kPanelPictureLoad, here, {kMapPicture});
    if (run_screen_script(ctx, here) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    if (read32(ctx, S::selected) == kNone) call_game(ctx, kTextRecordUnmark, here, {kGoButton});
    call_game(ctx, kRedrawEntry, here);
    uint32_t x = call_game(ctx, kMouseXFn, here);
    call_game(ctx, kPanelRedraw, here, {x, call_game(ctx, kMouseYFn, here)});
    if (call_reported(ctx, kMapPathScan, here, {read32(ctx, S::mission_byte)}) == 0) return return_cdecl(ctx, 0);
    return_cdecl(ctx, 1);
}

// void __cdecl screen2_map_page_draw(void): the panel draw callback of page 6; the 3D view goes into the panel
// picture when the settings draw it there.
GUEST_FUNCTION(0x457570, screen2_map_page_draw) {
    if (call_game(ctx, kOptionsValueF8, here) == 1) call_game(ctx, kSceneDraw, here, {0, 0, 0, 0});
    return_cdecl_void(ctx);
}

}  // namespace sporewake::unit
