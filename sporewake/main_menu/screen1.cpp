// The main menu's screen (mode 1): its start, per-frame step, full redraw and leave, and the two setters that
// WinMain and the unit screen call before the menu starts.
#include "cpu/registration.h"
#include "sporewake/main_menu/main_menu.h"

namespace sporewake::menu {

using namespace recomp;

// The menu's data texts: string table, panel set-up, resource and text-record files, the CD track list.
constexpr uint32_t kStringTableName = 0x4ca270, kPanelSetupName = 0x4ca210, kResourceFileName = 0x4ca1f8,
                   kTextRecordFileName = 0x4ca1ec, kMenuTracks = 0x4ca1e0, kMenuTracksSize = 12;
constexpr uint32_t kMenuDataDirectory = 4;
constexpr uint32_t kCreatedSession = 1;

void restart_menu_music(CpuContext& ctx, uint32_t tracks, uint32_t size, uint32_t return_to) {
    enter_in_place(ctx, kCdDeviceState);
    uint32_t state = read32(ctx, kCdDeviceWord);
    if (state == 1 || state == 2) game_call(ctx, kCdStop, return_to);
    if (game_call(ctx, kCdOpen, return_to) == 0) return;
    GuestLocals list(ctx, size);
    for (uint32_t i = 0; i < size; ++i) write8(ctx, list.at + i, read8(ctx, tracks + i));
    game_call(ctx, kCdTrackOp, return_to, {list.at});
    game_call(ctx, kCdPlayTrack, return_to);
}

void setup_words_from_progress(CpuContext& ctx, uint32_t here) {
    uint32_t points = game_call(ctx, kProgressSlot, here, {read8(ctx, kOwnSide)});
    write32(ctx, kSetupPoints, points);
    write32(ctx, kSetupPointsFixed, points);
    write32(ctx, kSetupWord1e8, read32(ctx, kProgress1e8));
    write32(ctx, kSetupByte1ec, read8(ctx, kProgress1ec));
    write32(ctx, kSetupWord1f8, read32(ctx, kProgress1f8));
    write32(ctx, kSetupWord1f4, read32(ctx, kProgress1f0) == 0 ? read32(ctx, kProgress1f4) : 0);
    write32(ctx, kSetupByte1fc, game_call(ctx, kProgressCheckA, here) & 0xff);
    write32(ctx, kSetupWord1f0, read32(ctx, kProgress1f0));
}

bool same_text(CpuContext& ctx, uint32_t a, uint32_t b) {
    for (uint32_t i = 0;; ++i) {
        uint8_t x = read8(ctx, a + i);
        if (x != read8(ctx, b + i)) return false;
        if (x == 0) return true;
    }
}

namespace {

// The first page, chosen by the entry flags: lobby start, splash, credits, main.
void first_page(CpuContext& ctx, uint32_t here) {
    if (read32(ctx, kNetReturn) != 0) {
        write32(ctx, kNetReturn, 0);
        write32(ctx, kShowSplash, 0);
        write32(ctx, kEntryFlag, 0);
        if (read32(ctx, kDisplayPath) == 3) game_call(ctx, read32(ctx, kRendActivateDisplay), here);
        if (session_role(ctx) == kCreatedSession) {
            game_call(ctx, kProgressOpF, here, {0, 1});
            game_call(ctx, kProgressUpdateB, here);
            setup_words_from_progress(ctx, here);
            game_call(ctx, kScreen1Page, here);
        } else {
            game_call(ctx, kPageRoster, here);
        }
    } else if (read32(ctx, kShowSplash) != 0) {
        game_call(ctx, kPageSplash, here);
    } else if (read32(ctx, kEntryFlag) != 0) {
        game_call(ctx, kPageCredits, here);
    } else {
        game_call(ctx, kPageMain, here);
    }
}

// random_seed_words(low, high) performed in place.
void seed_random(CpuContext& ctx, uint32_t low, uint32_t high) {
    enter_in_place(ctx, kRandomSeedWords);
    write32(ctx, kRandomLow, low);
    write32(ctx, kRandomHigh, high);
    write32(ctx, kRandomSecondLow, 0);
    write32(ctx, kRandomSecondHigh, 0);
}

}  // namespace

// int __cdecl screen1_init(void): 1 when the menu is ready, 0 when the string table, the panel or the resource
// file failed to load (what loaded before stays loaded).
GUEST_FUNCTION(0x44b220, screen1_init) {
    if (game_call(ctx, kStrtabLoad, here, {0, kStringTableName}) == 0) return return_cdecl(ctx, 0);
    if (read32(ctx, kShowSplash) == 0) game_call(ctx, kMsglogInit, here, {game_call(ctx, kStrtabGet, here, {0})});
    game_call(ctx, kMissionUnload, here);
    if (game_call(ctx, kPanelInit, here, {kPanelSetupName}) == 0) return return_cdecl(ctx, 0);
    uint32_t resource = game_call(ctx, kDataPathFmt, here, {kMenuDataDirectory, kResourceFileName});
    if (game_call(ctx, kLoadResourceFile, here, {resource, kResourceHandle}) == 0) return return_cdecl(ctx, 0);
    game_call(ctx, kTextRecordsLoad, here,
              {game_call(ctx, kDataPathFmt, here, {kMenuDataDirectory, kTextRecordFileName})});

    write32(ctx, kMissionTop, 0);
    write32(ctx, kSessionTop, 0);
    write32(ctx, kProviderTop, 0);
    enter_in_place(ctx, kUnitScreenWordSet);
    write32(ctx, kUnitScreenWord, 0);
    seed_random(ctx, 0, 0x3ff00000);  // 1.0
    write32(ctx, kPending, 1);
    game_call(ctx, kCursorReset, here);
    restart_menu_music(ctx, kMenuTracks, kMenuTracksSize, here);
    game_call(ctx, kStrtabSelect, here, {0});
    first_page(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl screen1_leave(void): frees what the start loaded; failures are ignored.
GUEST_FUNCTION(0x44b4e0, screen1_leave) {
    game_call(ctx, kTrackedFree, here, {read32(ctx, kResourceHandle)});
    game_call(ctx, kTextRecordsFree, here);
    game_call(ctx, kPanelRelease, here);
    game_call(ctx, kStrtabRelease, here, {0});
    return_cdecl(ctx, 1);
}

// int __cdecl screen1_redraw(void): the whole screen at once.
GUEST_FUNCTION(0x44b580, screen1_redraw) {
    uint32_t surface = game_call(ctx, kDisplayBegin, here);
    enter_in_place(ctx, kPanelSetTarget);
    write32(ctx, kPanelTargetWord, surface);
    game_call(ctx, kPanelRedrawAll, here);
    game_call(ctx, kPanelCopyRect, here);
    game_call(ctx, kClipSetXywh, here, {0, 0, 640, 480});
    set_cursor_target(ctx, surface, read32(ctx, kDisplayPitch));
    game_call(ctx, kCursorDraw, here);
    game_call(ctx, kDisplayEnd, here);
    game_call(ctx, kDisplayPresent, here, {1, 1});
    return_cdecl(ctx, 1);
}

// int __cdecl screen1_main(void): the per-frame step.
GUEST_FUNCTION(0x44b5e0, screen1_main) {
    int32_t page = read_i32(ctx, kPage);
    if (page == 4 && game_call(ctx, kRosterReceive, here) != 0) return return_cdecl(ctx, 1);
    if (page == 5) {
        uint32_t before = game_call(ctx, kNetEnumSessions, here, {0});
        game_call(ctx, kSessionsFill, here);
        uint32_t after = game_call(ctx, kNetEnumSessions, here, {0});
        if (before != after) game_call(ctx, kSessionRowsShow, here, {read32(ctx, kSessionTop)});
    }
    uint32_t surface = game_call(ctx, kDisplayBegin, here);
    enter_in_place(ctx, kPanelSetTarget);
    write32(ctx, kPanelTargetWord, surface);
    game_call(ctx, kPanelCopyRect, here);
    if (page == 15) game_call(ctx, kCreditsDraw, here, {surface, read32(ctx, kDisplayPitch)});
    game_call(ctx, kOptionsDrawB, here, {surface, read32(ctx, kDisplayPitch)});
    uint32_t font = game_call(ctx, kBitmapFontGet, here, {0});
    game_call(ctx, kOptionsDrawA, here, {surface, read32(ctx, kDisplayPitch), font});
    game_call(ctx, kTextPageShow, here, {surface, read32(ctx, kDisplayPitch), 1});
    set_cursor_target(ctx, surface, read32(ctx, kDisplayPitch));
    game_call(ctx, kCursorDraw, here);
    game_call(ctx, kDisplayEnd, here);
    game_call(ctx, kDisplayPresent, here, {1, 1});
    return_cdecl(ctx, 1);
}

// void __cdecl main_menu_set_word(void): the next start shows the splash page.
GUEST_FUNCTION(0x44bc50, main_menu_set_word) {
    write32(ctx, kShowSplash, 1);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl main_menu_set_entry_flag(int value): nonzero makes the next start (without splash) show the
// credits page.
GUEST_FUNCTION(0x44bc60, main_menu_set_entry_flag) {
    uint32_t value = arg(ctx, 0);
    write32(ctx, kEntryFlag, value);
    return_cdecl(ctx, value);
}

}  // namespace sporewake::menu
