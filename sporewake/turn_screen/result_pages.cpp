// The mission result screen's three pages, built by its page script with the page number in script variable A,
// and the click that turns a chosen record into a page, a request for the next screen or a change of the game.
#include "cpu/jump_table.h"
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/turn_screen/result_screen.h"

namespace sporewake::result {

using namespace recomp;

namespace {

// Game data: the results page's panel picture and the page script of data directory 5.
constexpr uint32_t kResultsPicture = 0x4caef8, kPageScript = 0x4caee8, kScriptDirectory = 5;
constexpr uint32_t kResultsPage = 0, kQuitPage = 1, kNoticePage = 2;
constexpr uint32_t kCampaign = 1, kGameKinds = 4, kStatuses = 6;
constexpr uint32_t kAreaTwo = 2, kStatusFourLabel = 15;
constexpr uint32_t kNextMenu = 4, kNextTurnScreen = 16, kRequestSavedGames = 11;
constexpr uint32_t kChoices = 4;
constexpr uint32_t kHandled = 1, kHandledWithCode = 0xFFFFFFFFu, kNotHandled = 0;

void select_record(CpuContext& ctx, uint32_t i, uint32_t here) { game_call(ctx, kTextRecordSelect, here, {i}); }

bool run_page_script(CpuContext& ctx, uint32_t page, uint32_t here) {
    write32(ctx, kPage, page);
    write32(ctx, kScriptA, page);
    uint32_t path = game_call(ctx, kDataPathFmt, here, {kScriptDirectory, kPageScript});
    return game_call(ctx, kGameScriptFileRun, here, {path}) != 0;
}

void redraw(CpuContext& ctx, uint32_t here) {
    game_call(ctx, kScreen4MainEntry, here);
    uint32_t x = game_call(ctx, kMouseXFn, here);
    uint32_t y = game_call(ctx, kMouseYFn, here);
    game_call(ctx, kPanelRedraw, here, {x, y});
}

// The choices of a single-player game by side 0's status; false for the two statuses that end the set-up early.
bool single_player_choices(CpuContext& ctx, uint32_t here) {
    mark_record(ctx, 3);
    uint32_t status = game_call(ctx, kProgressOpK, here, {0});
    if (status >= kStatuses) return true;
    switch (jump_block(ctx, kResultStatusTable, status)) {
        case ResultStatusBlock::status0: return false;
        case ResultStatusBlock::status1:
            mark_record(ctx, 1);
            select_record(ctx, 2, here);
            return false;
        case ResultStatusBlock::status2:
            mark_record(ctx, 1);
            select_record(ctx, 2, here);
            return true;
        case ResultStatusBlock::status3:
            select_record(ctx, 1, here);
            mark_record(ctx, 2);
            return true;
        case ResultStatusBlock::status4:
            game_call(ctx, kPanelOpC, here, {kAreaTwo, kStatusFourLabel});
            select_record(ctx, 1, here);
            select_record(ctx, 2, here);
            return true;
        case ResultStatusBlock::status5:
            game_call(ctx, kPanelOpB, here, {kAreaTwo});
            select_record(ctx, 1, here);
            select_record(ctx, 2, here);
            return true;
        case ResultStatusBlock::count: break;
    }
    return true;
}

uint32_t show_page(CpuContext& ctx, uint32_t page, uint32_t here) {
    set_draw_callback(ctx, 0);
    if (!run_page_script(ctx, page, here)) return 0;
    redraw(ctx, here);
    return 1;
}

uint32_t choose(CpuContext& ctx, uint32_t record, uint32_t code, uint32_t here) {
    if (record >= kChoices) return kNotHandled;
    switch (jump_block(ctx, kResultChoiceTable, record)) {
        case ResultChoiceBlock::main_menu:
            if (read8(ctx, kGameKind) == kCampaign) {
                game_call(ctx, kShowQuitPage, here);
                return kHandled;
            }
            write32(ctx, code, kNextMenu);
            return kHandledWithCode;
        case ResultChoiceBlock::continue_next:
            game_call(ctx, kProgressOpC, here, {0});
            copy_text_cut(ctx, kProgress, kMissionHeader, kTextFieldSize);
            write32(ctx, code, kNextTurnScreen);
            return kHandledWithCode;
        case ResultChoiceBlock::play_again:
            game_call(ctx, kProgressOpC, here, {0});
            game_call(ctx, kEntityStoreCopyGroup, here, {1, 0});
            game_call(ctx, kProgressEntriesUpdate, here);
            write32(ctx, code, kNextTurnScreen);
            return kHandledWithCode;
        case ResultChoiceBlock::saved_games:
            game_call(ctx, kCursorSelect, here, {255});
            game_call(ctx, kScreen4MainEntry, here);
            game_call(ctx, kScreen4MainEntry, here);
            game_call(ctx, kSavedGamesSetMode, here, {0});
            request_mode(ctx, kRequestSavedGames);
            game_call(ctx, kSwitchMode, here);
            return kHandled;
        case ResultChoiceBlock::count: break;
    }
    return kNotHandled;
}

}  // namespace

// int __cdecl screen4_show_results(void): page 0 with the results drawn by its callback and the choices the
// game's kind and side 0's status allow; 0 when the script failed or the status ends the set-up early.
GUEST_FUNCTION(0x45dc60, screen4_show_results) {
    set_draw_callback(ctx, kDrawResults);
    game_call(ctx, kPanelPictureLoad, here, {kResultsPicture});
    if (!run_page_script(ctx, kResultsPage, here)) return return_cdecl(ctx, 0);
    mark_record(ctx, 0);
    select_record(ctx, 3, here);
    uint32_t kind = read8(ctx, kGameKind);
    if (kind >= 1 && kind <= kGameKinds &&
        jump_block(ctx, kResultKindTable, kind - 1) == ResultKindBlock::single_player &&
        !single_player_choices(ctx, here))
        return return_cdecl(ctx, 0);
    redraw(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl screen4_show_quit_page(void)
GUEST_FUNCTION(0x45e5a0, screen4_show_quit_page) { return_cdecl(ctx, show_page(ctx, kQuitPage, here)); }

// int __cdecl screen4_show_notice_page(void)
GUEST_FUNCTION(0x45e620, screen4_show_notice_page) { return_cdecl(ctx, show_page(ctx, kNoticePage, here)); }

// int __cdecl screen4_click(int record, int* code): 0 not handled, 1 handled without a code, -1 handled with
// perhaps a code.
GUEST_FUNCTION(0x45e900, screen4_click) {
    uint32_t record = arg(ctx, 0), code = arg(ctx, 1);
    switch (read32(ctx, kPage)) {
        case kResultsPage: break;
        case kQuitPage:
            if (record == 0) {
                write32(ctx, code, kNextMenu);
                return return_cdecl(ctx, kHandledWithCode);
            }
            if (record == 1) {
                game_call(ctx, kShowResults, here);
                return return_cdecl(ctx, kHandledWithCode);
            }
            break;
        case kNoticePage:
            if (record == 0) {
                game_call(ctx, kShowResults, here);
                return return_cdecl(ctx, kHandledWithCode);
            }
            break;
        default: return return_cdecl(ctx, kNotHandled);
    }
    return_cdecl(ctx, choose(ctx, record, code, here));
}

}  // namespace sporewake::result
