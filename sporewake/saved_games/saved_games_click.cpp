// A click on the saved-games list: the name entry of a save, a load, a load that continues into the screen the
// game was saved from, and the exit row. And load_and_continue itself.
#include <string>

#include "cpu/failure.h"
#include "cpu/registration.h"
#include "host/video/player_note.h"
#include "sporewake/saved_games/saved_games.h"

namespace sporewake::saved {

using namespace recomp;

namespace {

// The click actions by use (0x449304, five entries, index saved_games_mode): the table names its blocks.
constexpr uint32_t kActionTable = 0x449304, kActionEntries = 5;
constexpr uint32_t kNameEntry = 0x449154, kLoad = 0x44925e, kContinueA = 0x44928e, kContinueB = 0x4492b7;

constexpr uint32_t kCursorMark = 0x4c4104;
constexpr uint32_t kEntryMaxWidth = 180, kEntryMaxLength = 128;
constexpr uint32_t kNextAfterLoad = 16, kNextExit = 10, kUseNoExit = 3;

// load_and_continue's requests by the screen the game was saved from and the screen under this one.
constexpr uint32_t kSavedFromMission = 3, kSavedFromUnits = 2;
constexpr uint32_t kBelowMenu = 1, kBelowMission = 3, kBelowResult = 4;

// The mode record's accessors: the request, the requested code and the previous mode.
constexpr uint32_t kModeRequest = 0x42e8f0, kModeRequested = 0x42e900, kModePreviousFn = 0x42e8b0;

uint32_t continue_code(uint32_t saved, uint32_t below) {
    if (saved == kSavedFromMission) {
        if (below == kBelowMenu) return 12;
        if (below == kBelowMission) return 13;
        if (below == kBelowResult) return 21;
    } else if (saved == kSavedFromUnits) {
        if (below == kBelowMenu) return 14;
        if (below == kBelowMission) return 15;
        if (below == kBelowResult) return 20;
    }
    return 0;
}

// The line editor started on the slot's label, with the cursor mark shown behind it.
void begin_name_entry(CpuContext& ctx, uint32_t slot, uint32_t return_to) {
    uint32_t label = slot_label(slot);
    if (read32(ctx, slot_record(slot)) == 0) game_call(ctx, kFormatLabel, return_to, {slot, kEmptyString, label});
    write32(ctx, kTextEditActive, 1);
    write32(ctx, kTextEditMaxWidth, kEntryMaxWidth);
    write32(ctx, kTextEditMaxLength, kEntryMaxLength);
    write32(ctx, kTextEditFont, game_call(ctx, kBitmapFontGet, return_to, {0}));
    write32(ctx, kTextEditDigitsOnly, 0);
    copy_text_cut(ctx, kTextEditSaved, label, kTextEditSize);
    copy_text_cut(ctx, kTextEditBuffer, label, kTextEditSize);
    uint32_t length = text_length(ctx, label, kLabelSize - 1);
    copy_text_cut(ctx, label + length, kCursorMark, kLabelSize - length);
}

void act(CpuContext& ctx, uint32_t next, uint32_t return_to) {
    uint32_t slot = read32(ctx, kSelectedSlot);
    if (slot >= kSlotCount) return;  // not a slot of the table
    bool used = read32(ctx, slot_record(slot)) != 0;
    uint32_t block = read32(ctx, kActionTable + 4 * read32(ctx, kMode));
    switch (block) {
        case kNameEntry: begin_name_entry(ctx, slot, return_to); break;
        case kLoad:
            if (!used) break;
            if (game_call(ctx, kLoadGame, return_to, {slot}) == 1)
                write32(ctx, next, kNextAfterLoad);
            else
                player_note(*ctx.host, not_loaded_note(ctx));
            break;
        case kContinueA:
        case kContinueB:
            if (!used) break;
            if (game_call(ctx, kLoadAndContinue, return_to, {slot}) != 0)
                write32(ctx, next, game_call(ctx, kModeRequested, return_to));
            else
                player_note(*ctx.host, not_loaded_note(ctx));
            break;
        default:
            fail("the saved-games click table at 0x449304 names " + std::to_string(block) +
                 ", which is no click action");
    }
}

}  // namespace

// void __cdecl screen5_click(int* next): the selected slot's action by the screen's use, or the exit row.
GUEST_FUNCTION(0x4490f0, screen5_click) {
    uint32_t next = arg(ctx, 0);
    if (read32(ctx, kSelectedSlot) != kNone) {
        game_call(ctx, kSoundSamplePlay, here, {read32(ctx, kClickSample), 0});
        if (read_i32(ctx, kHoverRow) < static_cast<int32_t>(kExitRow) && read32(ctx, kMode) < kActionEntries)
            act(ctx, next, here);
    }
    if (read32(ctx, kHoverRow) == kExitRow && read32(ctx, kMode) != kUseNoExit) write32(ctx, next, kNextExit);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl load_and_continue(int slot): loads the slot and requests the screen it was saved from, as the
// screen under the saved-games screen leads there. 1 when loaded, with or without a request.
GUEST_FUNCTION(0x448d50, load_and_continue) {
    uint32_t slot = arg(ctx, 0);
    game_call(ctx, kWorldListOp, here);
    uint32_t below = game_call(ctx, kModePreviousFn, here);
    if (game_call(ctx, kLoadGame, here, {slot}) == 0) return return_cdecl(ctx, 0);
    game_call(ctx, kMissionViewResetFocus, here);
    uint32_t code = continue_code(read32(ctx, kModePrevious), below);
    if (code != 0) game_call(ctx, kModeRequest, here, {code});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::saved
