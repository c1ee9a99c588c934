// The head-up display's button codes carried out by the mission screen: the saved-games screen, the automatic
// saves reloaded or written, every side's state settled, and the end of the acting side's turn by game kind.
#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/mission_screen/mission_screen_state.h"

namespace sporewake::mission_screen {

using namespace recomp;

namespace {

constexpr uint32_t kLoadGame = 0x448e60, kSwitchMode = 0x42e690, kScreen3Leave = 0x41a780,
                   kScreen3MainEntry = 0x41a960, kProgressCountA = 0x43b700,
                   kProgressCheckD = 0x43b530, kProgressOpE = 0x43b650, kProgressOpL = 0x43b960,
                   kEntityScanAll = 0x47bc60, kMissionGoalsCheck = 0x45fdb0, kTextDrawBox = 0x4758f0,
                   kNetSend = 0x435b30, kCursorShow = 0x45f200;
constexpr uint32_t kCursorShapeWord = 0x511f20, kSavedGamesUseWord = 0x50c76c, kDataDirsWord = 0x512fe4,
                   kTextinputWord = 0x524034;
constexpr uint32_t kOwnSideText = 0x4c208c;
constexpr uint32_t kRequestReload = 7, kRequestSavedGames = 11;
constexpr uint32_t kSideGaveUp = 5;
constexpr uint32_t kMessageSize = 538, kMessageClass = 4, kTurnOverKind = 31, kToEveryone = 0x223ee;

// The same bits as -2 and -1, which the input handler reads back as signed numbers.
constexpr uint32_t kDone = 0xfffffffeu, kNoAction = 0xffffffffu;
constexpr uint32_t kSidesSettled = 9, kToSavedGames = 11, kTurnEnds = 16, kToOwnSide = 17;

// The button codes: 9 blocks indexed by the code.
constexpr uint32_t kCodeTable = 0x41de04, kCodeEntries = 9;
enum : uint32_t {
    kSavedGamesBlock = 0x41da3c, kSavedGamesLoadBlock = 0x41da68, kReload33Block = 0x41da94,
    kReload31Block = 0x41da98, kReload32Block = 0x41da9c, kSave32Block = 0x41dad0, kSettleBlock = 0x41db08,
    kByKindBlock = 0x41dba6,
};
// The end of a turn by game kind: 4 blocks indexed by kind - 1.
constexpr uint32_t kKindTable = 0x41de2c, kKindEntries = 4;
enum : uint32_t { kLocalBlock = 0x41dc2e, kNetworkBlock = 0x41dd2e, kSharedBlock = 0x41dd61 };

// Never returns, so the switches that end in it need no result for an unlisted table entry.
[[noreturn]] void unknown_block(uint32_t table) {
    fail("the mission screen's transition table at " + hex8(table) + " jumps to an unknown block");
}

// cursor_set_shape (0) performed in place.
void hide_cursor(CpuContext& ctx, uint32_t here) {
    enter_in_place(ctx, 0x45f270);
    write32(ctx, kCursorShapeWord, 0);
    call_cdecl_at(ctx, kCursorShow, here, {0});
}
// The screen drawn whole twice with the cursor hidden, before another screen takes over.
void redraw_twice(CpuContext& ctx, uint32_t here) {
    for (int i = 0; i < 2; ++i) {
        hide_cursor(ctx, here);
        call_cdecl_at(ctx, kScreen3MainEntry, here);
    }
}
// saved_games_set_mode performed in place.
void saved_games_use(CpuContext& ctx, uint32_t use) {
    enter_in_place(ctx, 0x448770);
    write32(ctx, kSavedGamesUseWord, use);
}
uint32_t count_a(CpuContext& ctx, uint32_t here) { return call_cdecl_at(ctx, kProgressCountA, here); }
uint32_t check_c(CpuContext& ctx, uint32_t here) { return call_cdecl_at(ctx, kProgressCheckC, here); }
bool side_has_no_units(CpuContext& ctx, uint32_t here) {
    // In turn 0 the answer is false whatever the count, so a side without units is not given up
    // before the first turn has passed.
    return static_cast<int32_t>(call_cdecl_at(ctx, kEntityCountOfSide, here, {acting_side(ctx)})) < 1 &&
           turn_counter(ctx) != 0;
}
void set_side_state(CpuContext& ctx, uint32_t here, uint32_t side, uint32_t state) {
    call_cdecl_at(ctx, kProgressOpL, here, {side, state});
}

// The screen is redrawn while it is still the current one; then the use and the requested mode are
// stored, and the switch comes last. The answer kDone keeps the input handler from storing a
// request as well.
uint32_t open_saved_games(CpuContext& ctx, uint32_t here, uint32_t use) {
    redraw_twice(ctx, here);
    saved_games_use(ctx, use);
    request_mode(ctx, kRequestSavedGames);
    call_cdecl_at(ctx, kSwitchMode, here);
    return kDone;
}

uint32_t reload(CpuContext& ctx, uint32_t here, uint32_t slot) {
    // Loading comes before leaving: if it fails, the mission screen has not been left and no mode
    // is requested. The answer is kDone either way, so the caller cannot tell the two apart.
    if (call_cdecl_at(ctx, kLoadGame, here, {slot}) == 0) return kDone;
    call_cdecl_at(ctx, kScreen3Leave, here);
    request_mode(ctx, kRequestReload);
    call_cdecl_at(ctx, kSwitchMode, here);
    return kDone;
}

uint32_t settle_sides(CpuContext& ctx, uint32_t here) {
    // With a single side, or when check C already answers non-zero, all sides simply get state 5
    // and no goals are examined.
    if (count_a(ctx, here) == 1 || check_c(ctx, here) != 0) {
        for (uint32_t side = 0; side < count_a(ctx, here); ++side) set_side_state(ctx, here, side, kSideGaveUp);
        return kSidesSettled;
    }
    call_cdecl_at(ctx, kEntityScanAll, here, {acting_side(ctx)});
    // Check C is asked a second time because the entity scan comes in between; if it is non-zero
    // now, the sides keep their states.
    if (check_c(ctx, here) != 0) return kSidesSettled;
    for (uint32_t side = 0; side < count_a(ctx, here); ++side) {
        // State 5 is in place while the goals of this side are checked, and the answer then
        // replaces it. With three sides, the check of side 1 runs with side 0 settled and side 2
        // not yet touched.
        set_side_state(ctx, here, side, kSideGaveUp);
        set_side_state(ctx, here, side, call_cdecl_at(ctx, kMissionGoalsCheck, here, {side}));
    }
    return kSidesSettled;
}

// Compares two zero-terminated guest strings byte by byte. "ab" and "abc" differ at the third
// byte, 0 against 'c', so neither string is read past its end.
bool same_text(const CpuContext& ctx, uint32_t a, uint32_t b) {
    for (;; ++a, ++b) {
        uint8_t ca = read8(ctx, a), cb = read8(ctx, b);
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

// Three outcomes, tested in this order: a side without units gets state 5 and goes to the saved
// games; a side whose text equals kOwnSideText gets request 17 with no redraw; any other side goes
// to the saved games with its state unchanged. Both saved-games paths set use 3 before returning
// 11.
uint32_t end_turn_locally(CpuContext& ctx, uint32_t here) {
    if (side_has_no_units(ctx, here)) {
        redraw_twice(ctx, here);
        set_side_state(ctx, here, acting_side(ctx), kSideGaveUp);
        saved_games_use(ctx, 3);
        return kToSavedGames;
    }
    if (same_text(ctx, call_cdecl_at(ctx, kProgressOpE, here, {acting_side(ctx)}), kOwnSideText)) {
        enter_in_place(ctx, 0x462ed0);  // data_dirs_set_word, performed in place
        write32(ctx, kDataDirsWord, 0);
        return kToOwnSide;
    }
    redraw_twice(ctx, here);
    saved_games_use(ctx, 3);
    return kToSavedGames;
}

uint32_t end_turn_over_network(CpuContext& ctx, uint32_t here) {
    GuestLocals buffer(ctx, kMessageSize + 2);
    // Clears just the 538 bytes that are sent; the buffer's two extra bytes stay out of the
    // message.
    for (uint32_t i = 0; i < kMessageSize; ++i) write8(ctx, buffer.at + i, 0);
    write16(ctx, buffer.at, kMessageClass);
    write16(ctx, buffer.at + 6, kTurnOverKind);
    call_cdecl_at(ctx, kNetSend, here, {kToEveryone, buffer.at, kMessageSize});
    return kTurnEnds;
}

// Unlike the local ending, this one stays with the mission screen: a side without units is marked
// with state 5 before the two draws, and the answer is 16 in all cases.
uint32_t end_turn_shared(CpuContext& ctx, uint32_t here) {
    if (side_has_no_units(ctx, here)) set_side_state(ctx, here, acting_side(ctx), kSideGaveUp);
    hide_cursor(ctx, here);
    call_cdecl_at(ctx, kScreen3Main, here, {0});
    call_cdecl_at(ctx, kScreen3Main, here, {0});
    // Check D is asked only when check C answers non-zero, and in turn 0 the word is left alone.
    if (check_c(ctx, here) != 0 && call_cdecl_at(ctx, kProgressCheckD, here) == 0 && turn_counter(ctx) != 0) {
        write32(ctx, kTextinputWord, 1);  // textinput_word_set, performed in place
    }
    return kTurnEnds;
}

// Common start for all game kinds: the transition word is reset and two text boxes are drawn into
// the picture's pixels, whose address and pitch come from its tracked record at +4 and +20. Only
// then does the game kind choose the ending.
uint32_t end_turn(CpuContext& ctx, uint32_t here) {
    write16(ctx, kTransitionWord, 0xffff);
    uint32_t picture = read32(ctx, kPicture);
    uint32_t pixels = read32(ctx, tracked_record(picture) + 4), pitch = read32(ctx, tracked_record(picture) + 20);
    uint32_t strip = read32(ctx, kPanelStrip);
    call_cdecl_at(ctx, kTextDrawBox, here, {pixels, pitch, strip, 505, 405, 1});
    call_cdecl_at(ctx, kTextDrawBox, here, {pixels, pitch, strip, 60, 415, 0});
    // Kind 0 wraps to 0xffffffff and kind 5 gives 4; the unsigned test below catches both and
    // answers kDone, with the boxes already drawn.
    uint32_t index = game_kind(ctx) - 1;
    if (index >= kKindEntries) return kDone;
    switch (read32(ctx, kKindTable + 4 * index)) {
        case kLocalBlock: return end_turn_locally(ctx, here);
        case kNetworkBlock: return end_turn_over_network(ctx, here);
        case kSharedBlock: return end_turn_shared(ctx, here);
        default: unknown_block(kKindTable);
    }
}

}  // namespace

// int __cdecl screen3_transition(int code): carries out a head-up display button code 0..8. -1 for another code,
// -2 when the action is complete (the screen may have changed), else a screen request 9, 11, 16 or 17.
GUEST_FUNCTION(0x41da20, screen3_transition) {
    uint32_t code = arg(ctx, 0);
    // The code is unsigned, so -1 arrives as 0xffffffff and is refused like 9. This also keeps the
    // table read below inside its nine entries.
    if (code >= kCodeEntries) return return_cdecl(ctx, kNoAction);
    uint32_t result;
    switch (read32(ctx, kCodeTable + 4 * code)) {
        case kSavedGamesBlock: result = open_saved_games(ctx, here, 0); break;
        case kSavedGamesLoadBlock: result = open_saved_games(ctx, here, 1); break;
        case kReload33Block: result = reload(ctx, here, 33); break;
        case kReload31Block: result = reload(ctx, here, 31); break;
        case kReload32Block: result = reload(ctx, here, 32); break;
        case kSave32Block:
            // A failed save is reported, but the display is still redrawn and the action counts as
            // complete.
            if (call_cdecl_at(ctx, kSaveGame, here, {32}) == 0) report(ctx, here, {});
            call_cdecl_at(ctx, kMisauxDraw, here);
            result = kDone;
            break;
        case kSettleBlock: result = settle_sides(ctx, here); break;
        case kByKindBlock: result = end_turn(ctx, here); break;
        default: unknown_block(kCodeTable);
    }
    return_cdecl(ctx, result);
}

}  // namespace sporewake::mission_screen
