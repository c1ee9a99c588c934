// The main menu's page builders: each sets the panel's draw callback and picture, tells the menu script which
// page it builds (script variable A), runs the script, adjusts the records it made and redraws.
#include "cpu/registration.h"
#include "sporewake/main_menu/main_menu.h"

namespace sporewake::menu {

using namespace recomp;

namespace {

// The menu script's file (data directory 5) and the pages' pictures.
constexpr uint32_t kMenuScriptName = 0x4ca320, kScriptDataDirectory = 5;
constexpr uint32_t kMainPicture = 0x4ca380, kPanelPicture = 0x4ca210, kSplashPicture = 0x4ca33c,
                   kSplashMenuPicture = 0x4ca330, kCreditsPicture = 0x4ca35c;
// The credits page's CD track list (a 2-byte text).
constexpr uint32_t kCreditsTracks = 0x4bfa98, kCreditsTracksSize = 2;
constexpr uint32_t kSetCursorPosSlot = 0x5257c0;
constexpr uint32_t kJoinedSession = 2;
constexpr uint32_t kVersionLineEntry = 4, kLocalNameEntry = 41;
constexpr uint32_t kSplashWaitMs = 1500, kCursorHomeX = 320, kCursorHomeY = 430;
constexpr uint32_t kCreditsStartY = 410;

void deactivate(CpuContext& ctx, uint32_t record, uint32_t here) {
    game_call(ctx, kTextRecordSelect, here, {record});
}

// The system pointer to its home below the page's buttons, read back, and the hover updated there.
void cursor_home(CpuContext& ctx, uint32_t here) {
    enter_in_place(ctx, kMouseMoveTo);
    call_import(ctx, kSetCursorPosSlot, here, {kCursorHomeX, kCursorHomeY});
    game_call(ctx, kMouseReadPosition, here);
    redraw_hover(ctx, here);
}

}  // namespace

uint32_t run_menu_script(CpuContext& ctx, uint32_t here) {
    uint32_t path = game_call(ctx, kDataPathFmt, here, {kScriptDataDirectory, kMenuScriptName});
    return game_call(ctx, kGameScriptFileRun, here, {path});
}

// int __cdecl menu_page_credits(void): page 15, the credits text scrolling over its picture, with its music.
GUEST_FUNCTION(0x44c050, menu_page_credits) {
    restart_menu_music(ctx, kCreditsTracks, kCreditsTracksSize, here);
    write32(ctx, kCreditsY, kCreditsStartY);
    write32(ctx, kCreditsDelay, 0);
    write32(ctx, kShowSplash, 0);
    set_draw_callback(ctx, 0);
    write32(ctx, kPage, 15);
    set_script_a(ctx, 15);
    game_call(ctx, kPanelPictureLoad, here, {kCreditsPicture});
    if (run_menu_script(ctx, here) == 0) return return_cdecl(ctx, 0);
    if (read32(ctx, kEntryFlag) != 0) deactivate(ctx, 1, here);
    game_call(ctx, kScreen1Redraw, here);
    cursor_home(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl menu_page_main(void): page 0. Closes any network session first; when the session survives, the
// credits page is shown instead.
GUEST_FUNCTION(0x44c170, menu_page_main) {
    game_call(ctx, kNetShutdown, here);
    game_call(ctx, kNetResetTables, here);
    if (read32(ctx, kNetConnectedWord) != 0) {
        write32(ctx, kEntryFlag, 1);
        return return_cdecl(ctx, game_call(ctx, kPageCredits, here));
    }
    write32(ctx, kRosterFlag, 1);
    write32(ctx, kTextInputMessageWord, 0);
    copy_text(ctx, kProgressRecord, kEmptyString);
    write32(ctx, kPage, 0);
    write8(ctx, kMissionStem, 0);
    game_call(ctx, kPanelPictureLoad, here, {kMainPicture});
    set_draw_callback(ctx, 0);
    {
        GuestLocals version_line(ctx, 512);
        game_call(ctx, kStartupOptionsApply, here, {version_line.at});
        game_call(ctx, kStrtabCopy, here, {kVersionLineEntry, version_line.at});
    }
    set_script_a(ctx, 7);
    if (run_menu_script(ctx, here) == 0) return return_cdecl(ctx, 0);
    if (read32(ctx, kAddOnFlag) != 1) {
        deactivate(ctx, 1, here);
        deactivate(ctx, 2, here);
        deactivate(ctx, 4, here);
        game_call(ctx, kTextRecordMove, here, {3, 310, 120});
        game_call(ctx, kTextRecordMove, here, {5, 340, 160});
    }
    game_call(ctx, kScreen1Redraw, here);
    redraw_hover(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl menu_page_12(void): page 12, the sides of a game against the computer.
GUEST_FUNCTION(0x44c330, menu_page_12) {
    game_call(ctx, kPanelPictureLoad, here, {kPanelPicture});
    write32(ctx, kPage, 12);
    set_script_a(ctx, 12);
    set_draw_callback(ctx, kDebugReport);  // the empty report hook: nothing to draw
    if (run_menu_script(ctx, here) == 0) return return_cdecl(ctx, 0);
    for (uint32_t record : {1u, 2u, 3u, 8u}) deactivate(ctx, record, here);
    game_call(ctx, kPanelShowArea, here, {6});
    game_call(ctx, kPanelHideArea, here, {5});
    game_call(ctx, kScreen1Redraw, here);
    redraw_hover(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl menu_page_providers(void): page 1, the connection types.
GUEST_FUNCTION(0x44c580, menu_page_providers) {
    set_draw_callback(ctx, 0);
    game_call(ctx, kPanelPictureLoad, here, {kPanelPicture});
    set_script_a(ctx, 0);
    if (run_menu_script(ctx, here) == 0) return return_cdecl(ctx, 0);
    game_call(ctx, kProvidersFill, here);
    game_call(ctx, kProviderRowsShow, here, {read32(ctx, kProviderTop)});
    game_call(ctx, kScreen1Redraw, here);
    write32(ctx, kPage, 1);
    return_cdecl(ctx, 1);
}

// int __cdecl menu_page_sessions(void): page 5, the network games found.
GUEST_FUNCTION(0x44c740, menu_page_sessions) {
    set_draw_callback(ctx, 0);
    set_script_a(ctx, 5);
    if (run_menu_script(ctx, here) == 0) return return_cdecl(ctx, 0);
    game_call(ctx, kScreen1Redraw, here);
    game_call(ctx, kSessionsFill, here);
    game_call(ctx, kSessionRowsShow, here, {read32(ctx, kSessionTop)});
    write32(ctx, kPage, 5);
    redraw_hover(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl menu_page_net_choice(void): page 2, host or join.
GUEST_FUNCTION(0x44c820, menu_page_net_choice) {
    set_script_a(ctx, 1);
    set_draw_callback(ctx, 0);
    if (run_menu_script(ctx, here) == 0) return return_cdecl(ctx, 0);
    game_call(ctx, kScreen1Redraw, here);
    write32(ctx, kPage, 2);
    redraw_hover(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl menu_page_roster(void): page 4, the network players. While a session is active, a machine that
// joined it takes side 0's player name as its own name.
GUEST_FUNCTION(0x44c8b0, menu_page_roster) {
    set_draw_callback(ctx, 0);
    {
        GuestLocals name(ctx, 512);
        game_call(ctx, kNetLocalNameGet, here, {name.at});
        if (session_active(ctx) && session_role(ctx) == kJoinedSession &&
            game_call(ctx, kNetPlayerOp, here, {0, name.at}) != 0)
            game_call(ctx, kNetLocalNameSet, here, {name.at});
        game_call(ctx, kStrtabCopy, here, {kLocalNameEntry, name.at});
    }
    game_call(ctx, kNetEnumPlayers, here);
    set_script_a(ctx, 3);
    if (run_menu_script(ctx, here) == 0) return return_cdecl(ctx, 0);
    game_call(ctx, kScreen1List, here);
    game_call(ctx, kScreen1Redraw, here);
    write32(ctx, kPage, 4);
    redraw_hover(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl splash_draw_callback(void): darkens the band under the splash page's button.
GUEST_FUNCTION(0x44bc70, splash_draw_callback) {
    uint32_t pixels = read32(ctx, kTrackedBlocks + kTrackedEntrySize * read32(ctx, kPanelPictureHandle));
    uint32_t pitch = read32(ctx, kPanelPicturePitch);
    return_cdecl(ctx, game_call(ctx, kRectHalveBrightness, here, {pixels, pitch, 265, 421, 116, 20}));
}

// int __cdecl menu_page_splash(void): page 13. Shows the splash picture for a drawn frame and 1.5 seconds, then
// the page's own picture and its one button.
GUEST_FUNCTION(0x44bca0, menu_page_splash) {
    set_draw_callback(ctx, kSplashDrawCallback);
    write32(ctx, kShowSplash, 0);
    write32(ctx, kPage, 13);
    set_script_a(ctx, 13);
    game_call(ctx, kPanelPictureLoad, here, {kSplashPicture});
    game_call(ctx, kPanelRedrawAll, here);
    deactivate(ctx, 0, here);
    game_call(ctx, kCursorSetShape, here, {0});
    game_call(ctx, kScreen1Main, here);
    call_import(ctx, kSleepSlot, here, {kSplashWaitMs});
    game_call(ctx, kCursorSetShape, here, {1});
    game_call(ctx, kPanelPictureLoad, here, {kSplashMenuPicture});
    if (run_menu_script(ctx, here) == 0) return return_cdecl(ctx, 0);
    deactivate(ctx, 0, here);
    mark_record(ctx, 0);
    cursor_home(ctx, here);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::menu
