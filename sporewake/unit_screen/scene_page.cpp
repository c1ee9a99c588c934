// The model-scene page (page 8): the choice at the screen's entry between a scene, the map page and the closing
// page; the windowed scene's notice; and the page's end on a key or a button.
#include "cpu/registration.h"
#include "sporewake/unit_screen/unit_screen.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

constexpr uint32_t kScenePicture = 0x4c16ec;
constexpr uint32_t kChooseByMission = kNone;
// The mission bytes with a meaning of their own here.
constexpr uint32_t kOpeningMission = 1, kClosingMission = 180, kFinalMission = 255;
constexpr uint32_t kOpeningMode = 0, kFinalMode = 1;
// The notice: string 0 centred at (320, 210).
constexpr uint32_t kNoticeX = 320, kNoticeY = 210, kNoticeColour = 0xffff, kNoticeShadow = 0x632c;
constexpr uint32_t kFinalWait = 4000, kCloseWait = 1000;

}  // namespace

// int __cdecl screen2_scene_open(int mode): -1 chooses by the mission byte (a full-screen scene, the map page or
// the closing page); another mode opens a windowed scene in that mode. 1 when done, 0 on a reported failure.
GUEST_FUNCTION(0x456fc0, screen2_scene_open) {
    uint32_t mode = arg(ctx, 0);
    write32(ctx, S::scene_keep, 0);
    if (mode == kChooseByMission) {
        uint32_t mission = read32(ctx, S::mission_byte);
        if (mission == kOpeningMission && read32(ctx, S::opening_scene) != 0) {
            write32(ctx, S::scene_keep, 1);
            mode = kOpeningMode;
        } else if (mission == kFinalMission) {
            write32(ctx, S::scene_keep, 1);
            mode = kFinalMode;
        } else {
            call_game(ctx, mission == kClosingMission ? kEndPageOpen : kMapPageOpen, here);
            return return_cdecl(ctx, 1);
        }
    }
    set_page(ctx, here, kSceneNoticeDraw, kScenePage);
    call_game(ctx, kPanelPictureLoad, here, {kScenePicture});
    if (run_screen_script(ctx, here) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    bool full_screen = read32(ctx, S::scene_keep) != 0;
    if (!full_screen) call_game(ctx, kRedrawEntry, here);
    write32(ctx, S::opening_scene, 0);
    call_game(ctx, kModelSceneReset, here);
    uint32_t x = full_screen ? 0 : kViewX, y = full_screen ? 0 : kViewY;
    uint32_t w = full_screen ? kScreenW : kViewW, h = full_screen ? kScreenH : kViewH;
    write32(ctx, S::scene_x, x);
    write32(ctx, S::scene_y, y);
    write32(ctx, S::scene_w, w);
    write32(ctx, S::scene_h, h);
    if (call_reported(ctx, kModelSceneOpen, here, {x, y, w, h, mode}) == 0) return return_cdecl(ctx, 0);
    if (call_reported(ctx, kModelSceneRequestEnd, here) == 0) return return_cdecl(ctx, 0);
    call_game(ctx, kRedrawEntry, here);
    return_cdecl(ctx, 1);
}

// void __cdecl screen2_scene_notice_draw(void): the panel draw callback of page 8. A windowed scene's panel is
// presented twice, then string 0 is written into the panel picture.
GUEST_FUNCTION(0x456f30, screen2_scene_notice_draw) {
    if (read32(ctx, S::scene_keep) != 0) return return_cdecl_void(ctx);
    call_game(ctx, kPanelPresent, here);
    call_game(ctx, kPanelPresent, here);
    uint32_t font0 = font(ctx, here, 0);
    uint32_t pixels = call_game(ctx, kPanelTextBuffer, here);
    call_game(ctx, kBitmapFontSetTarget, here, {font0, pixels, call_game(ctx, kPanelValueA60, here)});
    call_game(ctx, kClipSetXywh, here, {0, 0, kScreenW, kScreenH});
    uint32_t text = call_game(ctx, kStrtabGet, here, {0});
    call_game(ctx, kBitmapFontDrawText, here, {font0, text, kNoticeX, kNoticeY, 0, kNoticeColour, kNoticeShadow, 0, 0, 1});
    return_cdecl_void(ctx);
}

// int __cdecl screen2_scene_close(void): 1 when the scene was closed and the map page opened; 0 when the screen
// is to be left for the main menu (after the final scene) or the scene could not be closed.
GUEST_FUNCTION(0x457180, screen2_scene_close) {
    if (read32(ctx, S::mission_byte) == kFinalMission) {
        call_import(ctx, kSleepSlot, here, {kFinalWait});
        call_game(ctx, kMainMenuSetEntryFlag, here, {1});
        return return_cdecl(ctx, 0);
    }
    call_game(ctx, kEngineModeSet, here, {0});
    if (call_reported(ctx, kModelSceneClose, here) == 0) return return_cdecl(ctx, 0);
    call_import(ctx, kSleepSlot, here, {kCloseWait});
    call_game(ctx, kMapPageOpen, here);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::unit
