// The network players page's contents (page 4): the player lines, which buttons are active, the local player's
// marker, the status line with the chosen mission and what the game waits for, and the game settings.
#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/main_menu/main_menu.h"

namespace sporewake::menu {

using namespace recomp;

namespace {

// Rebuilds the players page from the session and the progress values each time screen1_list runs.
// It empties the lines and resets their records, lets player_lines fill the used slots, then sets
// the buttons, the marker, the status line and the settings. Texts reach the page through string
// table entries, some copied in and some overwritten in place. The role, the roster flag and
// players_ready are the shared conditions behind buttons and status.
constexpr uint32_t kNetPlayerEntry = 0x436730, kNetSessionGuidCheck = 0x436840, kNetLocalValueB = 0x4368b0,
                   kTextInputMessageFlag = 0x481a50, kItoaSlot = 0x525610, kDecimal = 10;
constexpr uint32_t kStrtabCurrent = 0x4710d0, kApplicationGuid = 0x4b16e0, kCurrentStringTable = 0x514328;
// Game texts: the version marker that is not shown, the brackets around a version, the status separator, and
// the text that stands for the points when the mission gives them.
constexpr uint32_t kNoVersionText = 0x4c35ac, kVersionOpen = 0x4ca40c, kVersionClose = 0x4ca408,
                   kStatusSeparator = 0x4c60c8, kMissionPointsText = 0x4c4884;
constexpr uint32_t kRawLineSize = 128, kLineSize = 152, kVersionSize = 20, kStatusSize = 512, kNumberSize = 16;
constexpr uint32_t kFirstLineEntry = 42, kStatusEntry = 57, kPlayerSlots = 4;
constexpr uint32_t kMarkerRecord = 4, kMarkerTop = 208, kRowHeight = 30, kFirstRowArea = 7, kStatusArea = 12;
constexpr uint32_t kWaitingTable = 3, kWaitVersions = 202, kWaitHost = 201, kWaitJoined = 200, kWaitMessage = 203;
constexpr uint32_t kCreated = 1, kJoined = 2;

bool players_ready(CpuContext& ctx, uint32_t here) { return game_call(ctx, kPlayersReady, here) != 0; }

void append_cut(CpuContext& ctx, uint32_t buffer, uint32_t size, uint32_t text) {
    // The size counts the terminator: a 20-byte buffer holding 17 characters has 3 bytes left, so
    // 2 more fit. A full buffer or a text address of 0 leaves the buffer unchanged.
    uint32_t length = guest_strlen(ctx, buffer);
    if (length + 1 < size && text != 0) copy_text_cut(ctx, buffer + length, text, size - length);
}

// A number written in place into a string entry, cut to the entry's own room (its text's length and its 0).
void write_in_place(CpuContext& ctx, uint32_t entry, uint32_t text, uint32_t here) {
    // The room is measured from the text standing there before it is overwritten: a
    // three-character text gives 4 bytes, so 1234 would become 123.
    uint32_t storage = game_call(ctx, kStrtabGet, here, {entry});
    if (storage != 0) copy_text_cut(ctx, storage, text, guest_strlen(ctx, storage) + 1);
}
void number_in_place(CpuContext& ctx, uint32_t entry, uint32_t value, uint32_t here) {
    // 16 bytes are enough for a 32-bit decimal, which needs at most 11 characters with its sign,
    // plus the terminator.
    GuestLocals digits(ctx, kNumberSize);
    call_crt(ctx, kItoaSlot, here, {value, digits.at, kDecimal});
    write_in_place(ctx, entry, digits.at, here);
}

void player_lines(CpuContext& ctx, uint32_t role, uint32_t here) {
    GuestLocals raw(ctx, kRawLineSize);
    GuestLocals line(ctx, kLineSize);
    GuestLocals version(ctx, kVersionSize);
    GuestLocals number(ctx, 4);
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot) {
        // A slot without a player keeps the empty line that screen1_list wrote beforehand.
        if (game_call(ctx, kNetPlayerEntry, here, {slot, raw.at}) == 0) continue;
        write8(ctx, raw.at + kRawLineSize - 1, 0);
        // The line has 24 bytes more than the raw text, which leaves room for a version and its
        // brackets; append_cut shortens whatever exceeds it.
        copy_text_cut(ctx, line.at, raw.at, kLineSize);
        write8(ctx, version.at, 0);
        // A failed query or a version number of 0 leaves the line as the plain player text.
        if (game_call(ctx, kNetPlayerVersionGet, here, {slot, number.at, version.at}) != 0 &&
            read32(ctx, number.at) != 0) {
            write8(ctx, version.at + kVersionSize - 1, 0);
            if (!same_text(ctx, version.at, kNoVersionText)) {
                append_cut(ctx, line.at, kLineSize, kVersionOpen);
                append_cut(ctx, line.at, kLineSize, version.at);
                append_cut(ctx, line.at, kLineSize, kVersionClose);
            }
        }
        game_call(ctx, kStrtabCopy, here, {kFirstLineEntry + slot, line.at});
        // Record and slot numbers coincide here. Only the creator gets the other players' lines
        // marked, and slot 0 is left out.
        if (role == kCreated && slot >= 1) mark_record(ctx, slot);
    }
}

// The waiting text of string table 3 behind the separator (none for `entry` 0), the current table kept.
void append_waiting(CpuContext& ctx, uint32_t status, uint32_t entry, uint32_t here) {
    enter_in_place(ctx, kStrtabCurrent);
    uint32_t remembered = read32(ctx, kCurrentStringTable);
    // Entries are looked up in the selected table, so the text has to be appended before the
    // earlier table is selected again.
    game_call(ctx, kStrtabSelect, here, {kWaitingTable});
    // The separator is added even for entry 0, so a status with no matching role ends in it.
    append_cut(ctx, status, kStatusSize, kStatusSeparator);
    if (entry != 0) append_cut(ctx, status, kStatusSize, game_call(ctx, kStrtabGet, here, {entry}));
    // 0xFFFFFFFF stands for no table to return to; table 3 then stays selected.
    if (remembered != 0xFFFFFFFFu) game_call(ctx, kStrtabSelect, here, {remembered});
}

void status_line(CpuContext& ctx, uint32_t role, uint32_t here) {
    GuestLocals status(ctx, kStatusSize);
    write8(ctx, status.at, 0);
    // With no mission and nothing to wait for, this stays false and the status entry keeps its
    // text.
    bool update = false;
    if (read8(ctx, kProgressRecord) != 0) {
        game_call(ctx, kMissionTitleText, here, {kProgressRecord, status.at});
        write8(ctx, status.at + kStatusSize - 1, 0);
        update = true;
    }
    game_call(ctx, kPanelColours, here, {kStatusArea, 1, 3, 0, 0});
    bool waiting = true;
    // The first condition that holds decides the text: versions come before the missing set-up,
    // and that before the text input's message. Only one waiting text is added.
    if (!players_ready(ctx, here)) {
        append_waiting(ctx, status.at, kWaitVersions, here);
    } else if (read32(ctx, kRosterFlag) == 0) {
        append_waiting(ctx, status.at, role == kCreated ? kWaitHost : role == kJoined ? kWaitJoined : 0, here);
    } else if (game_call(ctx, kTextInputMessageFlag, here) != 0) {
        append_waiting(ctx, status.at, kWaitMessage, here);
    } else {
        waiting = false;
    }
    if (waiting) {
        // Replaces the colours set above, which stay when nothing is awaited.
        game_call(ctx, kPanelColours, here, {kStatusArea, 6, 7, 0, 0});
        update = true;
    }
    if (update) {
        uint32_t shown = game_call(ctx, kMissionTextHelperA, here, {status.at});
        game_call(ctx, kStrtabCopy, here, {kStatusEntry, shown});
    }
}

// The settings' labels and numbers; answers the last panel operation's result.
uint32_t settings(CpuContext& ctx, uint32_t here) {
    bool s = read32(ctx, kProgress1f0) != 0, t = read32(ctx, kProgress1f8) != 0;
    bool u = read32(ctx, kProgress1f4) != 0;
    game_call(ctx, kPanelLabel, here, {14, t ? 153u : 154u});
    // The four areas are shown only when both s and t are off; either one hides them.
    for (uint32_t area = 18; area <= 21; ++area)
        game_call(ctx, !s && !t ? kPanelShowArea : kPanelHideArea, here, {area});
    // s overrides u: area 23 then gets label 153 whatever u holds.
    if (s) {
        game_call(ctx, kPanelLabel, here, {23, 153});
        game_call(ctx, kPanelLabel, here, {22, 39});
    } else {
        game_call(ctx, kPanelLabel, here, {22, 157});
        game_call(ctx, kPanelLabel, here, {23, u ? 153u : 154u});
    }
    // Entry 151 holds either the mission's text or the own side's number, so both cases write the
    // same entry.
    if (game_call(ctx, kProgressCheckC, here) != 0) write_in_place(ctx, 151, kMissionPointsText, here);
    else number_in_place(ctx, 151, game_call(ctx, kProgressSlot, here, {read8(ctx, kOwnSide)}), here);
    number_in_place(ctx, 59, read32(ctx, kProgress1e8), here);
    number_in_place(ctx, 156, read8(ctx, kProgress1ec), here);
    // Only the low byte counts, as in menu_send_setup. A value of 0 shows entry 154; any other is
    // written into entry 159 before the label is set to it.
    uint32_t v = game_call(ctx, kProgressCheckA, here) & 0xff;
    if (v != 0) {
        number_in_place(ctx, 159, v, here);
        return game_call(ctx, kPanelLabel, here, {25, 159});
    }
    return game_call(ctx, kPanelLabel, here, {25, 154});
}

}  // namespace

// int __cdecl screen1_list(void): everything on the network players page that the session and the agreed
// settings decide; answers the last panel operation's result.
GUEST_FUNCTION(0x44c9e0, screen1_list) {
    // The lines and records are reset first because player_lines only touches used slots; a player
    // who left would otherwise stay on the page.
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
        game_call(ctx, kStrtabCopy, here, {kFirstLineEntry + slot, kEmptyString});
    for (uint32_t record = 1; record <= 3; ++record) game_call(ctx, kTextRecordSelect, here, {record});
    uint32_t role = session_role(ctx);
    int32_t players = static_cast<int32_t>(game_call(ctx, kNetSessionGuidCheck, here,
                                                     {read32(ctx, kApplicationGuid), read32(ctx, kApplicationGuid + 4),
                                                      read32(ctx, kApplicationGuid + 8),
                                                      read32(ctx, kApplicationGuid + 12)}));
    int32_t slot = static_cast<int32_t>(game_call(ctx, kNetLocalValueB, here));
    player_lines(ctx, role, here);
    // This must follow player_lines and covers records 1 to 3 again, along with 11 and 6, for a
    // machine that joined.
    if (role == kJoined)
        for (uint32_t record : {1u, 2u, 3u, 11u, 6u}) game_call(ctx, kTextRecordSelect, here, {record});
    // Starting needs a second player, a chosen mission, the agreed set-up and ready players. The
    // cheap tests stand first, so players_ready is called only when they hold.
    bool start = role != kJoined && players > 1 && read8(ctx, kProgressRecord) != 0 &&
                 read32(ctx, kRosterFlag) != 0 && players_ready(ctx, here);
    if (start) mark_record(ctx, 11);
    else game_call(ctx, kTextRecordSelect, here, {11});
    // No mission is asked for here: with two ready players, the flag set and an empty stem, start
    // is false while this is true.
    bool waiting_over = role != kJoined && players != 1 && read32(ctx, kRosterFlag) != 0 && players_ready(ctx, here);
    if (waiting_over) game_call(ctx, kTextRecordSelect, here, {10});
    else mark_record(ctx, 10);
    // The marker's height follows the local slot: slot 0 gives 208 and slot 3 gives 208 + 90 =
    // 298. The sum is signed because the slot is.
    game_call(ctx, kTextRecordMove, here,
              {kMarkerRecord, 0xFFFFFFFFu, static_cast<uint32_t>(static_cast<int32_t>(kMarkerTop) +
                                                                  static_cast<int32_t>(kRowHeight) * slot)});
    game_call(ctx, kPanelHideArea, here, {static_cast<uint32_t>(static_cast<int32_t>(kFirstRowArea) + slot)});
    status_line(ctx, role, here);
    // settings runs last since its final panel call supplies this routine's answer.
    return_cdecl(ctx, settings(ctx, here));
}

}  // namespace sporewake::menu
