// The click actions that prepare a new game: the campaign choice, the sides page (12) and the game set-up page
// (10) with its mission rows, its values and its start. Blocks of screen1_click, named by their addresses.
#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/main_menu/main_menu.h"

namespace sporewake::menu {

using namespace recomp;

namespace {

// Handles a click on the new-game pages: setup_click compares the action's address with the known
// blocks and runs the code for it. The choices travel through guest memory in three places: the
// state and text of the text records, the kSetup words that the set-up page edits, and the
// kProgress fields of the game to come. sides_start loads the set-up words from the progress
// record, the value and switch functions change them, and start writes them back, so the order of
// the pages matters. Only campaign_choice and start ask for a new game, by writing kRequestNewGame
// at request.
constexpr uint32_t kAtoiSlot = 0x5256c4, kItoaSlot = 0x525610, kDecimal = 10;
constexpr uint32_t kRequestNewGame = 16;
// back subtracts 1 from the kind to index its jump table, so the values must stay 1 to 4 without a
// gap.
constexpr uint8_t kCampaign = 1, kNetworkGame = 2, kComputerGame = 3, kComputerGame4 = 4;

// The campaign choice.
constexpr uint32_t kCampaignChoiceHandler = 0x44e6f9, kFirstMissionBase = 0x4c4280, kFirstMissionAddOn = 0x4c4288;

// The sides page.
constexpr uint32_t kSidesCount = 0x44f745, kSidesCountTable = 0x44fccc, kSidesKind = 0x44f8e1,
                   kSidesSavedGames = 0x44f994, kSidesStart = 0x44f9e3;
// Targets of the jump table at kSidesCountTable: sides_count compares the table's entry with them,
// and an entry that matches none leaves the records as they are.
constexpr uint32_t kSidesOne = 0x44f758, kSidesTwo = 0x44f77f, kSidesThree = 0x44f7a6, kSidesFour = 0x44f7cd;
constexpr uint32_t kSideRecords = 4, kKindRecord = 8, kStartRecord = 11, kCountArea = 7, kTwoSidesArea = 5,
                   kOneSideArea = 6;
constexpr uint32_t kEntryComputer4 = 91, kEntryComputer3 = 92, kEntryOneSide = 94, kEntrySides = 95;
constexpr uint32_t kDefaultSideName = 0x4ca42c, kSideNameSize = 20, kSavedGamesFromSides = 4;

// The set-up page.
constexpr uint32_t kMissionRow = 0x44eb71, kBack = 0x44ecbc, kBackTable = 0x44fc8c, kBackToRoster = 0x44ecd8,
                   kBackToMain = 0x44ecea, kMissionText = 0x44eebd, kStart = 0x44ed25;
constexpr uint32_t kValue12 = 0x44ef0e, kValue13 = 0x44efda, kValue14 = 0x44f071, kValue15 = 0x44f32a,
                   kValue16 = 0x44f224, kValue17 = 0x44f3bf, kValue18 = 0x44f456;
// Entry 123 in area 2 doubles as the sign that a mission row was clicked: mission_row sets it and
// start tests for it.
constexpr uint32_t kMissionArea = 2, kChosenMissionEntry = 123, kMissionTextRecord = 21, kMissionList = 0;
constexpr uint32_t kEntryFixedOn = 130, kEntryFixedOff = 131, kEntryOff = 139, kEntryOn = 140;
constexpr uint32_t kRowSize = 264;  // as the list's rows: the stem taken from it fits menu_mission_stem

void report_if_failed(CpuContext& ctx, uint32_t result, uint32_t here) {
    if (result == 0) report(ctx, here, {});
}

// --- The campaign choice ------------------------------------------------------------------------------------

uint32_t campaign_choice(CpuContext& ctx, int32_t item, uint32_t request, uint32_t here) {
    // Item 11 picks the add-on campaign, every other item number the base campaign.
    bool add_on = item == 11;
    uint32_t exists;
    {
        GuestLocals path(ctx, kMissionPathSize);
        mission_path(ctx, add_on ? kFirstMissionAddOn : kFirstMissionBase, path.at, here);
        exists = game_call(ctx, kDataFileExists, here, {path.at});
    }
    // Without the first mission's data file the choice ends here: no kind, edition or request is
    // written, yet the click still answers 1.
    if (exists == 0) return 1;
    uint32_t edition = add_on ? 2 : 1;
    enter_in_place(ctx, kUnitScreenWordSet);
    write32(ctx, kUnitScreenWord, add_on ? 0 : 1);
    enter_in_place(ctx, kProgressSetGameKind);
    write8(ctx, kGameKind, kCampaign);
    write8(ctx, kEdition, static_cast<uint8_t>(edition));
    game_call(ctx, kProgressInit, here);
    game_call(ctx, kEntityStoreClear, here);
    report_if_failed(ctx, game_call(ctx, kEntityStoreSetupDefaults, here, {edition}), here);
    game_call(ctx, kProgressOpC, here, {0});
    game_call(ctx, kProgressOpF, here, {0, 1});
    write32(ctx, request, kRequestNewGame);
    return 1;
}

// --- The sides page -----------------------------------------------------------------------------------------

void set_active(CpuContext& ctx, uint32_t record, bool on, uint32_t here) {
    // In spite of its name, kTextRecordSelect is the call that switches a record off.
    if (on) mark_record(ctx, record);
    else game_call(ctx, kTextRecordSelect, here, {record});
}

// Items 4 to 7 set how many side records are on, through the jump table and not through the item
// number itself: item 6 reads entry 2, and if that holds kSidesThree, records 0 to 2 go on and
// record 3 goes off. Any other item skips this step and only brings the rest of the page in line
// with the records.
uint32_t sides_count(CpuContext& ctx, int32_t item, uint32_t here) {
    uint32_t shown = 0;
    if (item >= 4 && item <= 7) {
        switch (read32(ctx, kSidesCountTable + 4 * static_cast<uint32_t>(item - 4))) {
            case kSidesOne: shown = 1; break;
            case kSidesTwo: shown = 2; break;
            case kSidesThree: shown = 3; break;
            case kSidesFour: shown = 4; break;
            default: break;  // straight to the count
        }
        if (shown != 0)
            for (uint32_t r = 0; r < kSideRecords; ++r) set_active(ctx, r, r < shown, here);
    }
    uint32_t count = 0;
    // The first word of a record is nonzero while the record is on, so the comparison adds 1 for
    // each side taking part.
    for (uint32_t r = 0; r < kSideRecords; ++r) count += read32(ctx, kTextRecords + kTextRecordSize * r) != 0;
    game_call(ctx, kPanelLabel, here, {kCountArea, count == 1 ? kEntryOneSide : kEntrySides});
    // With fewer than two sides the kind cannot be chosen: its record goes off and the kind falls
    // back to kComputerGame, even if it was kComputerGame4 before. With two or more, the kind and
    // its text stay as they were.
    if (count < 2) {
        game_call(ctx, kTextRecordSelect, here, {kKindRecord});
        write_entry(ctx, record_text(kKindRecord), kEntryComputer3, here);
        write8(ctx, kGameKind, kComputerGame);
        game_call(ctx, kPanelShowArea, here, {kOneSideArea});
        game_call(ctx, kPanelHideArea, here, {kTwoSidesArea});
    } else {
        mark_record(ctx, kKindRecord);
        game_call(ctx, kPanelShowArea, here, {kTwoSidesArea});
        game_call(ctx, kPanelHideArea, here, {kOneSideArea});
    }
    set_active(ctx, kStartRecord, count >= 1, here);
    game_call(ctx, kScreen1Redraw, here);
    return 0;
}

// Kind 3 becomes 4 and any other kind becomes 3, so repeated clicks alternate. The byte and the
// record's text change together.
uint32_t sides_kind(CpuContext& ctx, uint32_t here) {
    bool to_4 = read8(ctx, kGameKind) == kComputerGame;
    write8(ctx, kGameKind, to_4 ? kComputerGame4 : kComputerGame);
    write_entry(ctx, record_text(kKindRecord), to_4 ? kEntryComputer4 : kEntryComputer3, here);
    game_call(ctx, kScreen1Redraw, here);
    return 0;
}

// The sides taking part named (an empty name gets the game's default name, a long one is cut to the record's
// 20 bytes), the set-up words loaded, and the set-up page.
uint32_t sides_start(CpuContext& ctx, uint32_t here) {
    uint32_t sides = read8(ctx, kSideCount);
    for (uint32_t side = 0; side < sides; ++side) {
        if (read32(ctx, kTextRecords + kTextRecordSize * side) != 0) {
            // A result of 0 means there is no place for the name: the copy is skipped, but the
            // side is still entered as taking part.
            uint32_t name = game_call(ctx, kProgressOpD, here, {side});
            uint32_t text = record_text(side);
            if (name != 0) copy_text_cut(ctx, name, same_text(ctx, text, kEmptyString) ? kDefaultSideName : text,
                                         kSideNameSize);
            game_call(ctx, kProgressOpF, here, {side, 1});
        } else {
            game_call(ctx, kProgressOpF, here, {side, 0});
        }
    }
    // Both words are cleared in the progress record before setup_words_from_progress runs, so that
    // the set-up page starts from the cleared values.
    if (read8(ctx, kGameKind) == kComputerGame4) write32(ctx, kProgress1f4, 0);
    if (game_call(ctx, kProgressCountA, here) == 1 && read8(ctx, kGameKind) != kNetworkGame)
        write32(ctx, kProgress1f8, 0);
    report_if_failed(ctx, game_call(ctx, kProgressUpdateB, here), here);
    setup_words_from_progress(ctx, here);
    game_call(ctx, kScreen1Page, here);
    return 1;
}

// --- The set-up page ----------------------------------------------------------------------------------------

uint32_t mission_row(CpuContext& ctx, int32_t item, uint32_t here) {
    // The clicked item number is also the number of the row's text record. A row with empty text
    // holds no mission and is ignored.
    uint32_t record = static_cast<uint32_t>(item);
    uint32_t text = record_text(record);
    if (same_text(ctx, text, kEmptyString)) return 0;
    {
        GuestLocals row(ctx, kRowSize);
        // The first byte is cleared before the call, so the row reads as empty if nothing is
        // written to it; the last byte is cleared afterwards, so the text ends inside the buffer.
        write8(ctx, row.at, 0);
        // The list index is the first visible row plus the clicked record: with kMissionTop at 10,
        // record 3 asks for row 13.
        game_call(ctx, kPanelListRow, here, {kMissionList, read32(ctx, kMissionTop) + record, row.at});
        write8(ctx, row.at + kRowSize - 1, 0);
        game_call(ctx, kMissionTextHelperB, here, {row.at, kMissionStem});
    }
    game_call(ctx, kPanelLabel, here, {kMissionArea, kChosenMissionEntry});
    report_if_failed(ctx, game_call(ctx, kStrtabCopy, here, {kChosenMissionEntry, text}), here);
    // screen1_page switches this record off while the progress record has no mission, so a chosen
    // mission has to switch it on.
    mark_record(ctx, kMissionTextRecord);
    game_call(ctx, kMissionChosen, here);
    game_call(ctx, kScreen1Redraw, here);
    return 0;
}

// Returns to the page that the game kind came from. The list's top row is reset first, even for a
// kind outside 1 to 4, which is reported and leaves the page as it is.
uint32_t back(CpuContext& ctx, uint32_t here) {
    write32(ctx, kMissionTop, 0);
    uint8_t kind = read8(ctx, kGameKind);
    if (kind < 1 || kind > 4) {
        report(ctx, here, {});
        return 0;
    }
    // Kind 1 reads the first entry, kind 4 the fourth. The entry is a block address that is
    // matched here, never jumped to.
    uint32_t target = read32(ctx, kBackTable + 4 * (kind - 1u));
    if (target == kBackToRoster) game_call(ctx, kPageRoster, here);
    else if (target == kBackToMain) game_call(ctx, kPageMain, here);
    else fail("the set-up page's back table names " + hex8(target) + ", which is no back action");
    return 0;
}

// A value record's number: atoi of its text (0 for a text that is no number).
int32_t record_number(CpuContext& ctx, uint32_t record, uint32_t here) {
    return static_cast<int32_t>(call_crt(ctx, kAtoiSlot, here, {record_text(record)}));
}

// Steps a value on and wraps it to 0 once it has reached the limit. The current number comes from
// the record's text, not from the word, and both are then rewritten. With step 2 and limit 12 the
// clicks give 0, 2, 4 and so on to 12, then 0; with step 10 and limit 40 they give 0, 10, 20, 30,
// 40, 0.
uint32_t counted_value(CpuContext& ctx, uint32_t record, uint32_t word, int32_t step, int32_t limit,
                       uint32_t here) {
    int32_t n = record_number(ctx, record, here);
    int32_t value = n < limit ? n + step : 0;
    write32(ctx, word, static_cast<uint32_t>(value));
    call_crt(ctx, kItoaSlot, here, {static_cast<uint32_t>(value), record_text(record), kDecimal});
    game_call(ctx, kScreen1Redraw, here);
    return 0;
}

// Rounds to the nearest of 1000, 2000 and 3000, a halfway value going up: 1499 gives 1000, 1500
// gives 2000, 2500 gives 3000.
int32_t fixed_points(int32_t points) { return points < 1500 ? 1000 : points < 2500 ? 2000 : 3000; }

// With the fixed switch on, a click moves to the amount after the one fixed_points would give:
// 1000, 2000, 3000, then 1000 again. With it off, the points rise by 100 and go to 0 from 3000
// upwards.
uint32_t points_value(CpuContext& ctx, uint32_t here) {
    int32_t n = record_number(ctx, 12, here);
    int32_t value;
    if (read32(ctx, kSetupWord1f8) != 0) value = n < 1500 ? 2000 : n < 2500 ? 3000 : 1000;
    else value = n < 3000 ? n + 100 : 0;
    write32(ctx, kSetupPoints, static_cast<uint32_t>(value));
    call_crt(ctx, kItoaSlot, here, {static_cast<uint32_t>(value), record_text(12), kDecimal});
    game_call(ctx, kScreen1Redraw, here);
    return 0;
}

// A switch record: the text of `off` turns into `on` and the word to 1, any other text into `off` and 0.
// Answers the new word.
bool flip(CpuContext& ctx, uint32_t record, uint32_t word, uint32_t off, uint32_t on, uint32_t here) {
    uint32_t text = record_text(record);
    // The text shown decides the old state, not the word, so it must be compared before
    // write_entry replaces it. If the entry cannot be fetched, the switch counts as on and turns
    // off.
    uint32_t off_text = game_call(ctx, kStrtabGet, here, {off});
    bool turned_on = off_text != 0 && same_text(ctx, text, off_text);
    write_entry(ctx, text, turned_on ? on : off, here);
    write32(ctx, word, turned_on ? 1 : 0);
    return turned_on;
}

// The bare numbers are the records and areas of kValue1e8 (13, 4) and kValue1ec (15, 7) in
// setup_values.cpp, and must change along with them.
uint32_t fixed_switch(CpuContext& ctx, uint32_t here) {
    if (flip(ctx, 14, kSetupWord1f8, kEntryFixedOff, kEntryFixedOn, here)) {
        game_call(ctx, kTextRecordSelect, here, {13});
        game_call(ctx, kTextRecordSelect, here, {15});
        game_call(ctx, kPanelHideArea, here, {4});
        game_call(ctx, kPanelHideArea, here, {7});
        uint32_t sides = read8(ctx, kSideCount);
        for (uint32_t side = 0; side < sides; ++side)
            game_call(ctx, kProgressSidePointsSet, here, {side, read32(ctx, kSetupPointsFixed)});
        // The points are rounded before the values are shown again, so a free amount such as 1700
        // becomes 2000, one that points_value can step on from.
        write32(ctx, kSetupPoints, static_cast<uint32_t>(fixed_points(read_i32(ctx, kSetupPoints))));
    } else {
        mark_record(ctx, 13);
        mark_record(ctx, 15);
        game_call(ctx, kPanelShowArea, here, {4});
        game_call(ctx, kPanelShowArea, here, {7});
    }
    game_call(ctx, kSetupShow, here);
    game_call(ctx, kScreen1Redraw, here);
    return 0;
}

uint32_t switch_1f4(CpuContext& ctx, uint32_t here) {
    flip(ctx, 16, kSetupWord1f4, kEntryOff, kEntryOn, here);
    game_call(ctx, kSetupShow, here);
    game_call(ctx, kScreen1Redraw, here);
    return 0;
}

// Turning this switch off also puts the points back to 2000. The whole page is then built again,
// not just its values.
uint32_t switch_1f0(CpuContext& ctx, uint32_t here) {
    if (!flip(ctx, 18, kSetupWord1f0, kEntryOff, kEntryOn, here)) write32(ctx, kSetupPoints, 2000);
    game_call(ctx, kProgressNameSet, here);
    // mission_row adds this word to the clicked record, so it has to return to 0 along with the
    // rebuilt page, which shows its rows from the first.
    write32(ctx, kMissionTop, 0);
    game_call(ctx, kScreen1Page, here);
    game_call(ctx, kScreen1Redraw, here);
    return 0;
}

// Gives the same points to every side up to kSideCount, including sides that do not take part.
void all_side_points(CpuContext& ctx, uint32_t points, uint32_t here) {
    uint32_t sides = read8(ctx, kSideCount);
    for (uint32_t side = 0; side < sides; ++side) game_call(ctx, kProgressSidePointsSet, here, {side, points});
}

// The set-up written into the progress record (for two sides or more, or a network game), then the game
// started: a network game goes to the players page, a game against the computer to the turn screen.
uint32_t start(CpuContext& ctx, uint32_t request, uint32_t here) {
    write32(ctx, kMissionTop, 0);
    copy_text_cut(ctx, kProgressRecord, kMissionStem, kProgressStemSize);
    // One side in a game that is not a network game skips this block, so the progress record keeps
    // the values it already holds.
    if (game_call(ctx, kProgressCountA, here) >= 2 || read8(ctx, kGameKind) == kNetworkGame) {
        write32(ctx, kProgress1f8, read32(ctx, kSetupWord1f8));
        all_side_points(ctx, read32(ctx, kSetupPoints), here);
        // Only the low byte is kept, which is enough for the 0 to 4 that counted_value steps
        // through.
        write8(ctx, kProgress1ec, static_cast<uint8_t>(read32(ctx, kSetupByte1ec)));
        write32(ctx, kProgress1e8, read32(ctx, kSetupWord1e8));
        write8(ctx, kProgress1fc, static_cast<uint8_t>(read32(ctx, kSetupByte1fc)));
        write32(ctx, kProgress1f4, read32(ctx, kSetupWord1f4));
        write32(ctx, kProgress1f0, read32(ctx, kSetupWord1f0));
        // For a mission chosen by mission_row that also passes kProgressCheckC, the header's
        // values replace three of the settings just written: the points, 1ec and 1e8. It must
        // therefore follow the copies above; the other four settings stay as the player set them.
        if (game_call(ctx, kProgressCheckC, here) != 0 &&
            game_call(ctx, kPageListEntry, here, {kMissionArea}) == kChosenMissionEntry) {
            // The first points entry of the header goes to all sides, whereas
            // take_mission_defaults reads one entry for each side.
            all_side_points(ctx, read32(ctx, kHeaderStartPoints), here);
            write8(ctx, kProgress1ec, read8(ctx, kHeader21e));
            write32(ctx, kProgress1e8, read32(ctx, kHeader21a));
        }
    }
    uint8_t kind = read8(ctx, kGameKind);
    // A network game does not write the request: the set-up is sent after the progress record is
    // complete, and the answer is 0.
    if (kind == kNetworkGame) {
        game_call(ctx, kSendSetup, here);
        write32(ctx, kRosterFlag, 1);
        game_call(ctx, kPageRoster, here);
        return 0;
    }
    if (kind == kComputerGame || kind == kComputerGame4) {
        // The random number comes back as a real, which crt_ftol turns into an integer, so no
        // other call may come between the two.
        game_call(ctx, kRandomInt, here, {1, 20});
        int32_t number = crt_ftol(ctx, here);
        enter_in_place(ctx, kMisboxSetFlag);
        write32(ctx, kMisboxWord, static_cast<uint32_t>(number));
        write32(ctx, request, kRequestNewGame);
        return 1;
    }
    return 0;
}

}  // namespace

// Answers whether the action belongs to these pages. On false, result is left unwritten; on true,
// it holds the action's own answer, which may well be 0.
bool setup_click(CpuContext& ctx, uint32_t action, int32_t item, uint32_t request, uint32_t here,
                 uint32_t& result) {
    switch (action) {
        case kCampaignChoiceHandler: result = campaign_choice(ctx, item, request, here); return true;
        case kSidesCount: result = sides_count(ctx, item, here); return true;
        case kSidesKind: result = sides_kind(ctx, here); return true;
        case kSidesSavedGames:
            game_call(ctx, kCursorSelect, here, {255});
            reset_records(ctx);
            game_call(ctx, kScreen1Redraw, here);
            result = open_saved_games(ctx, kSavedGamesFromSides, here);
            return true;
        case kSidesStart: result = sides_start(ctx, here); return true;
        case kMissionRow: result = mission_row(ctx, item, here); return true;
        case kBack: result = back(ctx, here); return true;
        case kMissionText:
            report_if_failed(
                ctx, game_call(ctx, kTextPagesReadD, here, {kProgressRecord, 220, 120, 200, 500, 0, 66, 48}), here);
            result = 0;
            return true;
        case kValue12: result = points_value(ctx, here); return true;
        case kValue13: result = counted_value(ctx, 13, kSetupWord1e8, 2, 12, here); return true;
        case kValue15: result = counted_value(ctx, 15, kSetupByte1ec, 1, 4, here); return true;
        case kValue17: result = counted_value(ctx, 17, kSetupByte1fc, 10, 40, here); return true;
        case kValue14: result = fixed_switch(ctx, here); return true;
        case kValue16: result = switch_1f4(ctx, here); return true;
        case kValue18: result = switch_1f0(ctx, here); return true;
        case kStart: result = start(ctx, request, here); return true;
        default: return false;
    }
}

}  // namespace sporewake::menu
