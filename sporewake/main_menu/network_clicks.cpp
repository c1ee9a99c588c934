// The click actions on the road of a network game: connection types (page 1), host or join (2), the host's name
// (3), the network games (5), the search (6), the joining player's name (7) and the network players (4), with
// the game messages they send. Blocks of screen1_click, named by their addresses.
#include "cpu/registration.h"
#include "sporewake/main_menu/main_menu.h"

namespace sporewake::menu {

using namespace recomp;

namespace {

// Turns a click on a network page into calls of the game's own routines, with network_click
// choosing the handler by block address. The host's road runs from net_choice through create_game
// to the set-up page; the joining road runs from the sessions page through session_row and
// join_player to the players page. A session has to be created or joined before kNetCreatePlayer
// is called for it. Results travel through guest memory, and handlers answer 0 except start, which
// answers 1 and fills the caller's request.
constexpr uint32_t kNetQueryDplay3 = 0x434c90, kNetSessionsRefresh = 0x435510, kNetSessionCreate = 0x434d20,
                   kNetCreatePlayer = 0x4351a0, kNetSessionGuid = 0x436620, kNetSessionJoin = 0x434e50,
                   kNetSessionDescRead = 0x4355e0, kNetLocalPlayerValue = 0x436980, kTextInputBegin = 0x480b50;
constexpr uint32_t kGetLocalTimeSlot = 0x525590, kSprintfSlot = 0x5256c0;
constexpr uint32_t kSessionNameFormat = 0x4ca4e0, kNumberedFormat = 0x4ca484;
constexpr uint32_t kSettingsName = 0x512a04, kSettingsNameRoom = 0x48;
constexpr uint32_t kTextSize = 512, kSystemTimeSize = 16, kHourAt = 8, kMinuteAt = 10, kGuidSize = 16;
constexpr uint32_t kFirstNumberedEntry = 50, kSearchingEntry = 3, kSearchWaitMs = 1000, kStartWaitMs = 2000;
constexpr uint32_t kRequestNewGame = 16;

// The blocks.
constexpr uint32_t kProviderRow = 0x44dd06, kNetChoiceHandler = 0x44dda4, kHostHandler = 0x44de53,
                   kSessionRow = 0x44e9c1, kSearchHandler = 0x44eaaa, kJoinHandler = 0x44e15e,
                   kPlayerLine = 0x44e356, kGameSetup = 0x44e496, kLeave = 0x44e550, kStart = 0x44e5c0;

// Game messages: kind 4 with the subtype at +6 and, for the start, the number at +8.
constexpr uint16_t kGameMessage = 4, kRefresh = 3, kStartSubtype = 21, kHostLeft = 23, kPlayerLeft = 24;
// The number begins right behind the 16-bit subtype (6 + 2 = 8), so send can write the subtype
// without touching a number stored before.
constexpr uint32_t kSubtypeAt = 6, kNumberAt = 8;

// Only 0 counts as failure, and the caller carries on afterwards; a step that must stop on failure
// tests the result itself.
void report_if_failed(CpuContext& ctx, uint32_t result, uint32_t here) {
    if (result == 0) report(ctx, here, {});
}

// A game message of that subtype to a slot or to all; the message's other bytes are zeros (or, for the start,
// the number already written).
void send(CpuContext& ctx, uint32_t message, uint16_t subtype, uint32_t target, uint32_t here) {
    // Only bytes 0-1 and 6-7 are written, so one zeroed buffer serves several messages in a row.
    write16(ctx, message, kGameMessage);
    write16(ctx, message + kSubtypeAt, subtype);
    game_call(ctx, kNetSend, here, {target, message, kNetMessageSize});
}

// String entries 50 to 53: the player lines numbered 1 to 4 before anybody's line arrives.
void numbered_strings(CpuContext& ctx, uint32_t here) {
    GuestLocals text(ctx, kTextSize);
    for (uint32_t n = 1; n <= 4; ++n) {
        call_cdecl_at(ctx, import_target(ctx, kWsprintfASlot), here, {text.at, kNumberedFormat, n});
        // n counts from 1, hence the - 1: n = 1 fills entry 50 and n = 4 entry 53. A failed entry
        // is reported and the loop goes on.
        report_if_failed(ctx, game_call(ctx, kStrtabCopy, here, {kFirstNumberedEntry - 1 + n, text.at}), here);
    }
}

uint32_t provider_row(CpuContext& ctx, int32_t item, uint32_t here) {
    // The clicked row is relative to the scrolled list: with top 3 and item 2 the index is 5, read
    // 20 bytes into the table. The signed sum lets the next test refuse a negative index.
    int32_t index = item + read_i32(ctx, kProviderTop);
    if (index < 0 || index >= static_cast<int32_t>(kProviderRowCount)) return 0;
    uint32_t id = read32(ctx, kProviderRows + 4 * static_cast<uint32_t>(index));
    if (id == kNoProvider) return 0;
    // When the query fails the page stays as it is, so another provider can be clicked.
    if (game_call(ctx, kNetQueryDplay3, here, {id}) != 0) game_call(ctx, kPageNetChoice, here);
    return 0;
}

uint32_t net_choice(CpuContext& ctx, int32_t item, uint32_t here) {
    if (item == 0) {
        game_call(ctx, kPageHost, here);
    } else if (item == 1) {
        // Each path below must reach network_display_after once: behind the sessions page on
        // success, but ahead of the main page on failure.
        network_display_before(ctx, here);
        if (game_call(ctx, kNetSessionsRefresh, here) != 0) {
            game_call(ctx, kPageSessions, here);
            network_display_after(ctx, here);
        } else {
            network_display_after(ctx, here);
            game_call(ctx, kPageMain, here);
        }
    } else if (item == 2) {
        game_call(ctx, kPageMain, here);
    }
    return 0;
}

// The host's game: the session named after the player and the time, its player, and the set-up page.
void create_game(CpuContext& ctx, uint32_t here) {
    // The same record text goes into the session's name and later names the host's player.
    uint32_t name_text = record_text(0);
    {
        GuestLocals session(ctx, kTextSize);
        {
            GuestLocals time(ctx, kSystemTimeSize);
            // GetLocalTime fills a SYSTEMTIME of 16-bit fields with the hour at byte 8 and the
            // minute at byte 10; at 14:05 the format receives 14 and 5.
            call_import(ctx, kGetLocalTimeSlot, here, {time.at});
            call_crt(ctx, kSprintfSlot, here,
                     {session.at, kSessionNameFormat, name_text, read16(ctx, time.at + kHourAt),
                      read16(ctx, time.at + kMinuteAt)});
        }
        network_display_before(ctx, here);
        // A refused session ends here, before any player exists or any progress value has changed;
        // the display call is still paired on this path.
        if (game_call(ctx, kNetSessionCreate, here, {read8(ctx, kSideCount), session.at}) == 0) {
            network_display_after(ctx, here);
            game_call(ctx, kPageMain, here);
            return;
        }
    }
    network_display_after(ctx, here);
    if (game_call(ctx, kNetCreatePlayer, here, {name_text}) == 0) {
        report(ctx, here, {});
        return;
    }
    // Side 0 is set to 1, the same call menu_assign_network_sides makes for a used side.
    game_call(ctx, kProgressOpF, here, {0, 1});
    report_if_failed(ctx, game_call(ctx, kProgressUpdateB, here), here);
    // The set-up words are derived from the progress, so they come after its update; kGameSetup
    // keeps the same order.
    setup_words_from_progress(ctx, here);
    numbered_strings(ctx, here);
    game_call(ctx, kScreen1Page, here);
}

uint32_t session_row(CpuContext& ctx, int32_t item, uint32_t here) {
    int32_t index = read_i32(ctx, kSessionTop) + item;
    // The count must exceed the index: with top 2 and item 1 the index is 3, so at least 4
    // sessions are needed. Otherwise the click is ignored.
    if (static_cast<int32_t>(game_call(ctx, kNetEnumSessions, here, {0})) < index + 1) return 0;
    uint32_t joined;
    {
        GuestLocals guid(ctx, kGuidSize);
        game_call(ctx, kNetSessionGuid, here, {static_cast<uint32_t>(index), guid.at});
        // The GUID is passed by value as four words. The text belongs to the visible row, so it is
        // looked up by item without the scroll offset.
        joined = game_call(ctx, kNetSessionJoin, here,
                           {read32(ctx, guid.at), read32(ctx, guid.at + 4), read32(ctx, guid.at + 8),
                            read32(ctx, guid.at + 12), record_text(static_cast<uint32_t>(item))});
    }
    game_call(ctx, joined != 0 ? kPageJoin : kPageMain, here);
    return 0;
}

uint32_t search(CpuContext& ctx, int32_t item, uint32_t here) {
    if (item == 0) {
        report_if_failed(ctx, game_call(ctx, kMsglogInit, here, {game_call(ctx, kStrtabGet, here, {kSearchingEntry})}),
                         here);
        call_import(ctx, kSleepSlot, here, {kSearchWaitMs});
        // The search page is set first and remains when the enumeration finds no session; one or
        // more replace it with the sessions page.
        game_call(ctx, kPageSearch, here);
        if (static_cast<int32_t>(game_call(ctx, kNetEnumSessions, here, {1})) >= 1) game_call(ctx, kPageSessions, here);
    } else if (item == 1) {
        game_call(ctx, kPageNetChoice, here);
    }
    return 0;
}

uint32_t join_player(CpuContext& ctx, uint32_t here) {
    // Unlike the host, who stays on the page after a failure, a joining player is sent back to the
    // main page.
    if (game_call(ctx, kNetCreatePlayer, here, {record_text(0)}) == 0) {
        report(ctx, here, {});
        game_call(ctx, kPageMain, here);
        return 0;
    }
    numbered_strings(ctx, here);
    game_call(ctx, kPageRoster, here);
    return 0;
}

// The host starts the game for everybody: the start number drawn and sent, the sides given, the turn screen
// requested (before the session description is read, whose failure does not stop the start), and the own
// player's name kept in the settings.
uint32_t start(CpuContext& ctx, uint32_t message, uint32_t request, uint32_t here) {
    send(ctx, message, kRefresh, kNetAllPlayers, here);
    // The pause lies between the refresh message and the new enumeration, on which the sides given
    // below depend.
    call_import(ctx, kSleepSlot, here, {kStartWaitMs});
    game_call(ctx, kNetEnumPlayers, here);
    game_call(ctx, kRandomInt, here, {1, 20});
    // _ftol takes its operand from the floating-point stack, where the random routine left it, so
    // no other call may come between the two.
    uint32_t number = static_cast<uint32_t>(crt_ftol(ctx, here));
    write32(ctx, message + kNumberAt, number);
    enter_in_place(ctx, kMisboxSetFlag);
    // The host keeps the number it sends, and start_received writes the received one to the same
    // word, so the machines agree on it.
    write32(ctx, kMisboxWord, number);
    send(ctx, message, kStartSubtype, kNetAllPlayers, here);
    game_call(ctx, kAssignNetworkSides, here);
    write32(ctx, request, kRequestNewGame);
    report_if_failed(ctx, game_call(ctx, kNetSessionDescRead, here), here);
    game_call(ctx, kTextInputBegin, here);
    GuestLocals name(ctx, kTextSize);
    // An empty text stands ready in case the fetch writes nothing; the last byte is set to 0
    // afterwards so that the copy always finds an end.
    write8(ctx, name.at, 0);
    report_if_failed(ctx, game_call(ctx, kNetPlayerOp, here, {game_call(ctx, kNetLocalPlayerValue, here), name.at}),
                     here);
    write8(ctx, name.at + kTextSize - 1, 0);
    copy_text_cut(ctx, kSettingsName, name.at, kSettingsNameRoom);
    report_if_failed(ctx, game_call(ctx, kSettingsSave, here), here);
    return 1;
}

uint32_t roster_action(CpuContext& ctx, uint32_t block, int32_t item, uint32_t request, uint32_t here) {
    GuestLocals message(ctx, kNetMessageSize);
    // send relies on this clearing, because the whole message size goes out and not just the
    // fields it writes.
    fill_guest(ctx, message.at, 0, kNetMessageSize);
    switch (block) {
        case kPlayerLine:
            // The clicked line's number is itself the target. That one player gets the subtype
            // which all players get when the host leaves.
            send(ctx, message.at, kHostLeft, static_cast<uint32_t>(item), here);
            send(ctx, message.at, kRefresh, static_cast<uint32_t>(item), here);
            return 0;
        case kGameSetup:
            report_if_failed(ctx, game_call(ctx, kProgressUpdateB, here), here);
            setup_words_from_progress(ctx, here);
            game_call(ctx, kScreen1Page, here);
            // menu_mission_chosen reads the mission's header by this stem, so it has to match the
            // progress record.
            copy_text_cut(ctx, kMissionStem, kProgressRecord, kProgressStemSize);
            return 0;
        case kLeave: {
            // The role is read once, before the main page is called, and decides both messages.
            bool host = session_role(ctx) == 1;
            send(ctx, message.at, host ? kHostLeft : kPlayerLeft, kNetAllPlayers, here);
            if (host) send(ctx, message.at, kRefresh, kNetAllPlayers, here);
            game_call(ctx, kPageMain, here);
            return 0;
        }
        // Only kStart gets here, since network_click passes four blocks. A block added there
        // without its own case would start the game.
        default: return start(ctx, message.at, request, here);
    }
}

}  // namespace

// Answers whether the block belongs to the network pages; result is written only when the answer
// is true. Items a handler doesn't know change nothing and give 0.
bool network_click(CpuContext& ctx, uint32_t block, int32_t item, uint32_t request, uint32_t here,
                   uint32_t& result) {
    switch (block) {
        case kProviderRow: result = provider_row(ctx, item, here); return true;
        case kNetChoiceHandler: result = net_choice(ctx, item, here); return true;
        case kHostHandler:
            if (item == 1) create_game(ctx, here);
            else if (item == 2) game_call(ctx, kPageMain, here);
            result = 0;
            return true;
        case kSessionRow: result = session_row(ctx, item, here); return true;
        case kSearchHandler: result = search(ctx, item, here); return true;
        case kJoinHandler:
            result = 0;
            if (item == 1) result = join_player(ctx, here);
            else if (item == 2) game_call(ctx, kPageMain, here);
            return true;
        case kPlayerLine:
        case kGameSetup:
        case kLeave:
        case kStart: result = roster_action(ctx, block, item, request, here); return true;
        default: return false;
    }
}

}  // namespace sporewake::menu
