// The game settings on the set-up page (page 10): seven values written from the menu's set-up words, shown or
// hidden by the game kind, the sides taking part and the switches already chosen.
#include "cpu/registration.h"
#include "sporewake/main_menu/main_menu.h"

namespace sporewake::menu {

using namespace recomp;

namespace {

// Fills the text records of the set-up page from the menu's set-up words, then settles which of
// them can be seen. menu_setup_show first reads the header of the mission in the progress record,
// so that take_mission_defaults has figures to copy, then writes all seven texts, and last shows
// or hides values together with their panel areas. The click actions share write_entry to change a
// record's text.
constexpr uint32_t kItoaSlot = 0x525610, kDecimal = 10;
constexpr uint32_t kEntryFixedOn = 130, kEntryFixedOff = 131, kEntryOff = 139, kEntryOn = 140;
constexpr uint8_t kNetworkGame = 2, kComputerGame4 = 4;
constexpr uint32_t kMissionTextRecord = 21, kMissionTextX = 210;

// A value record and the panel area beside it.
struct Value {
    uint32_t record, area;
};
// fixed_switch in setup_clicks.cpp repeats records 13 and 15 and areas 4 and 7 as plain numbers,
// so these pairs must agree with it.
constexpr Value kPoints{12, 3}, kValue1e8{13, 4}, kValue1f8{14, 6}, kValue1ec{15, 7}, kValue1f4{16, 8},
    kValue1fc{17, 9}, kValue1f0{18, 5};

void show(CpuContext& ctx, Value v, uint32_t here) {
    game_call(ctx, kPanelShowArea, here, {v.area});
    mark_record(ctx, v.record);
}
void hide(CpuContext& ctx, Value v, uint32_t here) {
    game_call(ctx, kPanelHideArea, here, {v.area});
    game_call(ctx, kTextRecordSelect, here, {v.record});
}

void write_number(CpuContext& ctx, Value v, uint32_t word, uint32_t here) {
    call_crt(ctx, kItoaSlot, here, {read32(ctx, word), record_text(v.record), kDecimal});
}
void write_switch(CpuContext& ctx, Value v, uint32_t word, uint32_t here) {
    write_entry(ctx, record_text(v.record), read32(ctx, word) != 0 ? kEntryOn : kEntryOff, here);
}

}  // namespace

// Takes the address of the text, not a record number. A missing entry leaves an empty text instead
// of the old one, and a long entry is cut to the record's room.
void write_entry(CpuContext& ctx, uint32_t record_text_at, uint32_t entry, uint32_t return_to) {
    uint32_t text = game_call(ctx, kStrtabGet, return_to, {entry});
    if (text == 0) write8(ctx, record_text_at, 0);
    else copy_text_cut(ctx, record_text_at, text, kRecordTextRoom);
}

// Needs the mission header already read. Each side has its own 32-bit points entry: side 2 reads 8
// bytes past kHeaderStartPoints.
void take_mission_defaults(CpuContext& ctx, uint32_t return_to) {
    uint32_t sides = read8(ctx, kSideCount);
    for (uint32_t side = 0; side < sides; ++side)
        game_call(ctx, kProgressSidePointsSet, return_to, {side, read32(ctx, kHeaderStartPoints + 4 * side)});
    write8(ctx, kProgress1ec, read8(ctx, kHeader21e));
    write32(ctx, kProgress1e8, read32(ctx, kHeader21a));
}

// int __cdecl menu_setup_show(void): answers the result of its final panel_redraw.
GUEST_FUNCTION(0x44d740, menu_setup_show) {
    // A first byte of 0 is an empty mission stem, so there is no header to read and no defaults to
    // take.
    if (read8(ctx, kProgressRecord) != 0) {
        {
            GuestLocals path(ctx, kMissionPathSize);
            mission_path(ctx, kProgressRecord, path.at, here);
            game_call(ctx, kMissionHeaderPeek, here, {path.at});
        }
        if (game_call(ctx, kProgressCountA, here) == 1 && read8(ctx, kGameKind) != kNetworkGame)
            take_mission_defaults(ctx, here);
    }
    write_entry(ctx, record_text(kValue1f8.record), read32(ctx, kSetupWord1f8) != 0 ? kEntryFixedOn : kEntryFixedOff,
                here);
    game_call(ctx, kProgressUpdateB, here);
    write_number(ctx, kPoints, kSetupPoints, here);
    write_number(ctx, kValue1e8, kSetupWord1e8, here);
    write_number(ctx, kValue1ec, kSetupByte1ec, here);
    write_switch(ctx, kValue1f4, kSetupWord1f4, here);
    write_number(ctx, kValue1fc, kSetupByte1fc, here);
    write_switch(ctx, kValue1f0, kSetupWord1f0, here);

    int32_t sides = static_cast<int32_t>(game_call(ctx, kProgressCountA, here));
    uint8_t game = read8(ctx, kGameKind);
    // No side at all is treated like one side: every value is hidden.
    if (sides < 2 && game != kNetworkGame) {
        for (Value v : {kPoints, kValue1f4, kValue1e8, kValue1ec, kValue1fc, kValue1f8, kValue1f0}) hide(ctx, v, here);
    } else {
        // This switch outranks the fixed one: while it is on, four values are hidden whatever
        // kSetupWord1f8 says.
        if (read32(ctx, kSetupWord1f0) != 0) {
            for (Value v : {kPoints, kValue1f4, kValue1e8, kValue1ec}) hide(ctx, v, here);
        } else {
            show(ctx, kPoints, here);
            show(ctx, kValue1f4, here);
            bool fixed = read32(ctx, kSetupWord1f8) != 0;
            for (Value v : {kValue1e8, kValue1ec}) fixed ? hide(ctx, v, here) : show(ctx, v, here);
        }
        show(ctx, kValue1f0, here);
        {
            GuestLocals position(ctx, 8);
            // The buffer takes two words, of which the second is y. Only x changes, to 210, and a
            // failed query leaves the record where it is.
            if (game_call(ctx, kTextRecordPosition, here, {kMissionTextRecord, position.at, position.at + 4}) != 0) {
                uint32_t y = read32(ctx, position.at + 4);
                game_call(ctx, kTextRecordMove, here, {kMissionTextRecord, kMissionTextX, y});
            }
        }
        // This comes after the shows above, so that for this kind the hiding has the last word.
        if (game == kComputerGame4) {
            hide(ctx, kValue1f4, here);
            hide(ctx, kValue1fc, here);
        }
    }
    return_cdecl(ctx, redraw_hover(ctx, here));
}

}  // namespace sporewake::menu
