// The page builders on the road to a network or set-up game: the host's and the joining player's name pages
// (3 and 7), the search page (6) and the game set-up page (10) with its draw callback.
#include "cpu/registration.h"
#include "sporewake/main_menu/main_menu.h"

namespace sporewake::menu {

using namespace recomp;

namespace {

// Script variable A for the name pages and the search page; page 10 passes its own number.
constexpr uint32_t kNamePagesScript = 2, kSearchScript = 6, kSetupPage = 10;
// Page 10: the label of area 2 before a mission is chosen, and the records of the mission's text and of the
// second button, off until a mission is chosen.
constexpr uint32_t kMissionArea = 2, kNoMissionEntry = 134, kMissionTextRecord = 21, kSecondButton = 22;

void deactivate(CpuContext& ctx, uint32_t record, uint32_t here) {
    game_call(ctx, kTextRecordSelect, here, {record});
}

// Pages 3 and 7: the script's name page with the settings' player name in record 0.
uint32_t name_page(CpuContext& ctx, uint32_t page, uint32_t here) {
    set_draw_callback(ctx, 0);
    set_script_a(ctx, kNamePagesScript);
    if (run_menu_script(ctx, here) == 0) return 0;
    copy_text_cut(ctx, record_text(0), game_call(ctx, kSettingsPlayerName, here), kRecordTextRoom);
    game_call(ctx, kScreen1Redraw, here);
    write32(ctx, kPage, page);
    redraw_hover(ctx, here);
    return 1;
}

}  // namespace

// int __cdecl menu_page_host(void): page 3, the name of the player who creates a network game.
GUEST_FUNCTION(0x44d210, menu_page_host) { return_cdecl(ctx, name_page(ctx, 3, here)); }

// int __cdecl menu_page_join(void): page 7, the name of the player who joins one.
GUEST_FUNCTION(0x44d2e0, menu_page_join) { return_cdecl(ctx, name_page(ctx, 7, here)); }

// int __cdecl menu_page_search(void): page 6, shown while the network games are searched for again.
GUEST_FUNCTION(0x44d3b0, menu_page_search) {
    set_draw_callback(ctx, 0);
    set_script_a(ctx, kSearchScript);
    if (run_menu_script(ctx, here) == 0) return return_cdecl(ctx, 0);
    game_call(ctx, kScreen1Redraw, here);
    write32(ctx, kPage, 6);
    redraw_hover(ctx, here);
    return_cdecl(ctx, 1);
}

// void __cdecl setup_draw_callback(void): the frame of page 10's entry band, at every full panel redraw.
GUEST_FUNCTION(0x44dba0, setup_draw_callback) {
    game_call(ctx, kPageFrameDraw, here, {kSetupPage});
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl screen1_page(void): page 10, the game set-up page: the settings, the chosen mission's buttons and
// the mission list from its first row. The page number is set before the script runs.
GUEST_FUNCTION(0x44dbb0, screen1_page) {
    set_draw_callback(ctx, kSetupDrawCallback);
    set_script_a(ctx, kSetupPage);
    write32(ctx, kPage, kSetupPage);
    if (run_menu_script(ctx, here) == 0) return return_cdecl(ctx, 0);
    game_call(ctx, kPanelLabel, here, {kMissionArea, kNoMissionEntry});
    game_call(ctx, kSetupShow, here);
    if (read8(ctx, kProgressRecord) == 0) deactivate(ctx, kMissionTextRecord, here);
    else mark_record(ctx, kMissionTextRecord);
    deactivate(ctx, kSecondButton, here);
    game_call(ctx, kScreen1Redraw, here);
    game_call(ctx, kMissionsFill, here);
    game_call(ctx, kMissionRowsShow, here, {0});
    redraw_hover(ctx, here);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::menu
