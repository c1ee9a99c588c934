// The routines that prepare a new game: the campaign from the main page, the start values of a mission chosen on
// the set-up page, and the frame of the set-up page's entry band.
#include "cpu/registration.h"
#include "sporewake/main_menu/main_menu.h"

namespace sporewake::menu {

using namespace recomp;

namespace {

constexpr uint32_t kFirstMissionBase = 0x4c4280, kFirstMissionAddOn = 0x4c4288;
constexpr uint8_t kCampaign = 1, kNetworkGame = 2;

// The band of a page's entries: its left edge and width, by page.
struct Band {
    uint32_t x, width;
};
constexpr uint32_t kBandY = 65, kBandHeight = 23, kLineRight = 1;
constexpr uint32_t kLowerLineY = 85, kLowerLineColour = 0x3186, kBottomLineY = 86, kBottomLineColour = 0x18e3,
                   kTopLineX = 60, kTopLineY = 64, kTopLineLength = 510, kTopLineColour = 0;

}  // namespace

void mission_path(CpuContext& ctx, uint32_t stem, uint32_t buffer, uint32_t return_to) {
    uint32_t directory = game_call(ctx, kDataPathFmt, return_to, {kMissionDataDirectory, stem});
    call_cdecl_at(ctx, import_target(ctx, kWsprintfASlot), return_to, {buffer, kMissionPathFormat, directory});
}

// void __cdecl menu_campaign_start(void): a campaign of the base game or of the add-on, as the add-on flag
// chooses; nothing changes when the first mission's file is missing.
GUEST_FUNCTION(0x450950, menu_campaign_start) {
    bool add_on = read32(ctx, kAddOnFlag) != 0;
    uint32_t stem = add_on ? kFirstMissionAddOn : kFirstMissionBase;
    uint32_t edition = add_on ? 2 : 1;
    uint32_t exists;
    {
        GuestLocals path(ctx, kMissionPathSize);
        mission_path(ctx, stem, path.at, here);
        exists = game_call(ctx, kDataFileExists, here, {path.at});
    }
    if (exists == 0) return return_cdecl(ctx, 0);
    enter_in_place(ctx, kUnitScreenWordSet);
    write32(ctx, kUnitScreenWord, add_on ? 0 : 1);
    enter_in_place(ctx, kProgressSetGameKind);
    write8(ctx, kGameKind, kCampaign);
    write8(ctx, kEdition, static_cast<uint8_t>(edition));
    game_call(ctx, kProgressInit, here);
    game_call(ctx, kEntityStoreClear, here);
    if (game_call(ctx, kEntityStoreSetupDefaults, here, {edition}) == 0) report(ctx, here, {});
    game_call(ctx, kProgressOpC, here, {0});
    return_cdecl(ctx, game_call(ctx, kProgressOpF, here, {0, 1}));
}

// int __cdecl menu_mission_chosen(void): the chosen mission's header read and, for a game of one present side
// that is no network game, its start values taken; answers panel_redraw's result.
GUEST_FUNCTION(0x44fce0, menu_mission_chosen) {
    if (!same_text(ctx, kMissionStem, kEmptyString)) {
        uint32_t read;
        {
            GuestLocals path(ctx, kMissionPathSize);
            mission_path(ctx, kMissionStem, path.at, here);
            read = game_call(ctx, kMissionHeaderPeek, here, {path.at});
        }
        if (read == 0) report(ctx, here, {});
        if (game_call(ctx, kProgressCountA, here) == 1 && read8(ctx, kGameKind) != kNetworkGame)
            take_mission_defaults(ctx, here);
    }
    return_cdecl(ctx, redraw_hover(ctx, here));
}

// void __cdecl menu_page_frame_draw(int page): the darkened band of a page's entries and its three lines, drawn
// into the panel picture. Pages 10 and 2 have a band; another page draws nothing.
GUEST_FUNCTION(0x450370, menu_page_frame_draw) {
    uint8_t page = static_cast<uint8_t>(arg(ctx, 0));
    Band band{};
    if (page == 10) band = {60, 510};
    else if (page == 2) band = {100, 415};
    else return return_cdecl(ctx, 0);
    uint32_t pixels = read32(ctx, kTrackedBlocks + kTrackedEntrySize * read32(ctx, kPanelPictureHandle));
    uint32_t pitch = read32(ctx, kPanelPicturePitch);
    uint32_t format = read32(ctx, kPixelFormat);
    game_call(ctx, kRectHalveBrightness, here, {pixels, pitch, band.x, kBandY, band.width, kBandHeight});
    game_call(ctx, kDrawLine, here,
              {pixels, band.x, kLowerLineY, kLineRight, band.width, kLowerLineColour, pitch, format});
    game_call(ctx, kDrawLine, here,
              {pixels, band.x, kBottomLineY, kLineRight, band.width, kBottomLineColour, pitch, format});
    return_cdecl(ctx, game_call(ctx, kDrawLine, here,
                                {pixels, kTopLineX, kTopLineY, kLineRight, kTopLineLength, kTopLineColour, pitch,
                                 format}));
}

}  // namespace sporewake::menu
