// The main menu's click dispatch: the page's handler from the game's page table, then the clicked record's
// action. The handlers and actions are blocks of one routine; the tables name them by address.
//
// The shared click patterns (list scrolling, the start of text editing, the saved-games screen) are here; the
// new-game actions are in setup_clicks.cpp and the network actions in network_clicks.cpp.
#include <string>

#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/main_menu/main_menu.h"

namespace sporewake::menu {

using namespace recomp;

namespace {

// The game's tables: handler by page, and action by item on the pages that use tables.
constexpr uint32_t kPageTable = 0x44fb7c, kLastPage = 16;
constexpr uint32_t kProviderItems = 0x44fbc0, kRosterItemIndex = 0x44fbf8, kRosterItems = 0x44fbe0,
                   kMainItems = 0x44fc04, kSessionItems = 0x44fc1c, kSetupItemIndex = 0x44fc74,
                   kSetupItems = 0x44fc3c, kSidesItems = 0x44fc9c;
constexpr int32_t kLastProviderItem = 7, kLastRosterItem = 11, kLastMainItem = 5, kLastSessionItem = 7,
                  kLastSetupItem = 22, kLastSidesItem = 11;

// Handlers.
constexpr uint32_t kMainHandler = 0x44e8a5, kProvidersHandler = 0x44dcef, kNetChoiceHandler = 0x44dda4,
                   kHostHandler = 0x44de53, kRosterHandler = 0x44e337, kSessionsHandler = 0x44e9aa,
                   kSearchHandler = 0x44eaaa, kJoinHandler = 0x44e15e, kSetupHandler = 0x44eb52,
                   kSidesHandler = 0x44f62b, kCreditsHandler = 0x44f56f, kCampaignChoiceHandler = 0x44e6f9,
                   kBackToSessionsHandler = 0x44eb31, kBackToMainHandler = 0x44f60a, kNoHandler = 0x44fb6d;

// Main-page actions.
constexpr uint32_t kCampaignAction = 0x44e8bc, kNetworkGameAction = 0x44e8de, kComputerGameAction = 0x44e924,
                   kLoadGameAction = 0x44e94a, kSavedGamesAction = 0x44e968, kCreditsAction = 0x44e995;

// Blocks of the set-up and network pages that are shared click patterns.
constexpr uint32_t kProvidersUp = 0x44dd43, kProvidersDown = 0x44dd6c, kSessionsUp = 0x44ea49,
                   kSessionsDown = 0x44ea72, kMissionsUp = 0x44ec5a, kMissionsDown = 0x44ec85;
constexpr uint32_t kPlayerLineAction = 0x44e356, kRosterSetupAction = 0x44e496, kRosterLeaveAction = 0x44e550,
                   kRosterStartAction = 0x44e5c0;
constexpr uint32_t kHostNameEdit = 0x44e059, kJoinNameEdit = 0x44e232, kChatEdit = 0x44e39e,
                   kSideNameEdit = 0x44f642;

constexpr uint32_t kMenuTracks = 0x4ca1e0, kMenuTracksSize = 12;
constexpr uint32_t kDisplay3dfx = 3, kFlipToGdiSurface = 10;
constexpr uint32_t kRequestQuit = 3, kRequestNewGame = 16, kRequestSavedGames = 11;
constexpr uint8_t kCampaignKind = 1, kNetworkKind = 2, kComputerKind = 3;

[[noreturn]] void no_action(uint32_t block) {
    fail("the main menu's click tables name " + hex8(block) + ", which is no click action");
}

// A block of the new-game or the network actions.
uint32_t page_action(CpuContext& ctx, uint32_t block, int32_t item, uint32_t request, uint32_t here) {
    uint32_t result = 0;
    if (setup_click(ctx, block, item, request, here, result)) return result;
    if (network_click(ctx, block, item, request, here, result)) return result;
    no_action(block);
}

// --- Shared click patterns ----------------------------------------------------------------------------------

struct ScrollList {
    uint32_t top_word, list_box, rows, step, show;
};
constexpr ScrollList kProviderList{kProviderTop, 1, 5, 1, kProviderRowsShow};
constexpr ScrollList kSessionList{kSessionTop, 1, 5, 1, kSessionRowsShow};
constexpr ScrollList kMissionList{kMissionTop, 0, 10, 10, kMissionRowsShow};

// Up: back by a step while the top is 1 or more. Down: on by a step while rows past the shown ones remain.
uint32_t scroll(CpuContext& ctx, const ScrollList& list, bool up, uint32_t here) {
    int32_t top = read_i32(ctx, list.top_word);
    if (up) {
        if (top < 1) return 0;
        top -= static_cast<int32_t>(list.step);
    } else {
        int32_t count = static_cast<int32_t>(game_call(ctx, kPanelListCount, here, {list.list_box}));
        if (top + static_cast<int32_t>(list.rows) >= count) return 0;
        top += static_cast<int32_t>(list.step);
    }
    write32(ctx, list.top_word, static_cast<uint32_t>(top));
    game_call(ctx, list.show, here, {static_cast<uint32_t>(top)});
    return 0;
}

// Starts editing a record's text: the editor's limits and font, the text kept for a cancel, the text to edit
// (the record's own, or an empty one) and the record showing it with the caret.
uint32_t start_edit(CpuContext& ctx, uint32_t record, uint32_t max_width, uint32_t max_length, bool from_record,
                    uint32_t here) {
    uint32_t text = record_text(record);
    write32(ctx, kTextEditActive, 1);
    write8(ctx, kTextEditByte, 0);
    write32(ctx, kTextEditMaxWidth, max_width);
    write32(ctx, kTextEditMaxLength, max_length);
    write32(ctx, kTextEditFont, game_call(ctx, kPanelFont, here, {1}));
    write32(ctx, kTextEditDigitsOnly, 0);
    copy_text(ctx, kTextEditSaved, text);
    if (from_record) {
        copy_text(ctx, kTextEditBuffer, text);
        append_text(ctx, text, kCaretText);
    } else {
        copy_text(ctx, kTextEditBuffer, kEmptyString);
        copy_text(ctx, text, kCaretText);
    }
    game_call(ctx, kCursorSetShape, here, {0});
    game_call(ctx, kScreen1Redraw, here);  // a failing redraw is only reported
    return 0;
}

// A new game of the given kind prepared in the progress record.
void prepare_game(CpuContext& ctx, uint8_t kind, uint32_t here) {
    enter_in_place(ctx, kProgressSetGameKind);
    write8(ctx, kGameKind, kind);
    game_call(ctx, kProgressInit, here);
    game_call(ctx, kEntityStoreClear, here);
}

// --- Handlers -----------------------------------------------------------------------------------------------

uint32_t main_action(CpuContext& ctx, uint32_t action, uint32_t request, uint32_t here) {
    switch (action) {
        case kCampaignAction: {
            // The campaign start changes nothing when the first mission's file is missing, and stores game kind 1
            // when it prepared the game: the kind is cleared to see which, and put back when there is no game to
            // start (then the turn screen is not requested).
            uint8_t kind = read8(ctx, kGameKind);
            write8(ctx, kGameKind, 0);
            game_call(ctx, kCampaignStart, here);
            if (read8(ctx, kGameKind) != kCampaignKind) {
                write8(ctx, kGameKind, kind);
                return 1;
            }
            write32(ctx, request, kRequestNewGame);
            return 1;
        }
        case kNetworkGameAction:
            prepare_game(ctx, kNetworkKind, here);
            game_call(ctx, kNetResetTables, here);  // a failure is only reported
            game_call(ctx, kPageProviders, here);
            return 0;
        case kComputerGameAction:
            prepare_game(ctx, kComputerKind, here);
            game_call(ctx, kPage12, here);
            return 0;
        case kLoadGameAction:
            game_call(ctx, kCursorSelect, here, {255});
            reset_records(ctx);
            game_call(ctx, kScreen1Redraw, here);
            return open_saved_games(ctx, 0, here);
        case kSavedGamesAction:
            game_call(ctx, kCursorSelect, here, {255});
            game_call(ctx, kCursorSetShape, here, {0});
            reset_records(ctx);
            game_call(ctx, kScreen1Redraw, here);
            game_call(ctx, kScreen1Redraw, here);
            return open_saved_games(ctx, 2, here);
        case kCreditsAction: game_call(ctx, kPageCredits, here); return 1;
        default: no_action(action);
    }
}

// A table action of the set-up and network pages: the shared patterns, else a block of the new-game or the
// network actions.
uint32_t table_action(CpuContext& ctx, uint32_t action, int32_t item, uint32_t request, uint32_t here) {
    switch (action) {
        case kProvidersUp: return scroll(ctx, kProviderList, true, here);
        case kProvidersDown: return scroll(ctx, kProviderList, false, here);
        case kSessionsUp: return scroll(ctx, kSessionList, true, here);
        case kSessionsDown: return scroll(ctx, kSessionList, false, here);
        case kMissionsUp: return scroll(ctx, kMissionList, true, here);
        case kMissionsDown: return scroll(ctx, kMissionList, false, here);
        case kChatEdit: return start_edit(ctx, 4, 340, 63, false, here);
        case kSideNameEdit: return start_edit(ctx, static_cast<uint32_t>(item), 160, 20, true, here);
        default: return page_action(ctx, action, item, request, here);
    }
}

// Pages 3 and 7: item 0 edits the name in record 0; items 1 and 2 are the network actions.
uint32_t name_page(CpuContext& ctx, uint32_t handler, int32_t item, uint32_t request, uint32_t here) {
    if (item == 0) return start_edit(ctx, 0, 100, 20, true, here);
    if (item == 1 || item == 2) return page_action(ctx, handler, item, request, here);
    return 0;
}

uint32_t dispatch(CpuContext& ctx, uint32_t handler, int32_t item, uint32_t request, uint32_t here) {
    uint32_t index = static_cast<uint32_t>(item);
    switch (handler) {
        case kMainHandler:
            if (item < 0 || item > kLastMainItem) return 0;
            return main_action(ctx, read32(ctx, kMainItems + 4 * index), request, here);
        case kProvidersHandler:
            if (item < 0 || item > kLastProviderItem) return 0;
            return table_action(ctx, read32(ctx, kProviderItems + 4 * index), item, request, here);
        case kRosterHandler:
            if (item < 0 || item > kLastRosterItem) return 0;
        {
            uint32_t target = read32(ctx, kRosterItems + 4 * read8(ctx, kRosterItemIndex + index));
            // The table's sixth target is the routine's common exit, whose address is the game's: every block
            // that is none of the page's five actions is taken as that exit.
            bool action = target == kChatEdit || target == kPlayerLineAction || target == kRosterSetupAction ||
                          target == kRosterLeaveAction || target == kRosterStartAction;
            return action ? table_action(ctx, target, item, request, here) : 0;
        }
        case kSessionsHandler:
            if (item < 0 || item > kLastSessionItem) return 0;
            return table_action(ctx, read32(ctx, kSessionItems + 4 * index), item, request, here);
        case kSetupHandler:
            if (item < 0 || item > kLastSetupItem) return 0;
            return table_action(ctx, read32(ctx, kSetupItems + 4 * read8(ctx, kSetupItemIndex + index)), item,
                                request, here);
        case kSidesHandler:
            if (item < 0 || item > kLastSidesItem) return 0;
            return table_action(ctx, read32(ctx, kSidesItems + 4 * index), item, request, here);
        case kNetChoiceHandler:
        case kSearchHandler: return page_action(ctx, handler, item, request, here);
        case kHostHandler:
        case kJoinHandler: return name_page(ctx, handler, item, request, here);
        case kCreditsHandler:
            if (item == 0) {
                game_call(ctx, kCdStop, here);
                write32(ctx, request, kRequestQuit);
                return 1;
            }
            if (item == 1) {
                restart_menu_music(ctx, kMenuTracks, kMenuTracksSize, here);
                game_call(ctx, kPageMain, here);
                return 1;
            }
            return 0;
        case kCampaignChoiceHandler:
            if (item == 0) {
                game_call(ctx, kPageMain, here);
                return 1;
            }
            if (item == 10 || item == 11) return page_action(ctx, handler, item, request, here);
            return 0;
        case kBackToSessionsHandler:
            if (item == 0) game_call(ctx, kPageSessions, here);
            return 0;
        case kBackToMainHandler:
            if (item == 0) game_call(ctx, kPageMain, here);
            return 0;
        case kNoHandler: return 0;
        default: fail("the main menu's page table names " + hex8(handler) + ", which is no page handler");
    }
}

}  // namespace

uint32_t open_saved_games(CpuContext& ctx, uint32_t mode, uint32_t here) {
    game_call(ctx, kSavedGamesSetMode, here, {mode});
    request_mode(ctx, kRequestSavedGames);
    game_call(ctx, kSwitchMode, here);
    return 0;
}

void network_display_before(CpuContext& ctx, uint32_t return_to) {
    if (game_call(ctx, kDisplayMode, return_to) == kDisplay3dfx) {
        game_call(ctx, kDisplayPresentAlt, return_to);
        game_call(ctx, read32(ctx, kRendDeactivateDisplay), return_to);
    } else {
        call_com(ctx, read32(ctx, kDirectDraw), kFlipToGdiSurface, return_to);
    }
}

void network_display_after(CpuContext& ctx, uint32_t return_to) {
    if (game_call(ctx, kDisplayMode, return_to) == kDisplay3dfx)
        game_call(ctx, read32(ctx, kRendActivateDisplay), return_to);
}

// int __cdecl screen1_click(int item, int* request): 1 when the click was handled (the request word, 3 or 16,
// written only with it), else 0.
GUEST_FUNCTION(0x44dcd0, screen1_click) {
    int32_t item = arg_i32(ctx, 0);
    uint32_t request = arg(ctx, 1);
    uint32_t page = read32(ctx, kPage);
    if (page > kLastPage) return return_cdecl(ctx, 0);
    return_cdecl(ctx, dispatch(ctx, read32(ctx, kPageTable + 4 * page), item, request, here));
}

}  // namespace sporewake::menu
