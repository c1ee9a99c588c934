// The turn order: whose move it is, the next side that can act, the game turn count, and whether the sides
// compete.
#include "cpu/registration.h"
#include "sporewake/progress/progress_record.h"

namespace sporewake::progress {

using namespace recomp;

namespace {

constexpr uint8_t kTurnWrap = 200;

// A side can act: present, not out of the mission, and, while the sides compete after game turn 0, with an
// entity left.
bool can_act(CpuContext& ctx, uint32_t side, uint32_t return_to) {
    if (side >= kSides) return false;
    if (read32(ctx, side_present(side)) == 0) return false;
    if (read32(ctx, tally(side) + kState) == kStateOut) return false;
    if (call_cdecl_at(ctx, kSidesCompete, return_to, {}) == 0) return true;
    if (read8(ctx, kTurnNumber) == 0) return true;
    return call_cdecl_at(ctx, kEntityCountOfSide, return_to, {side}) != 0;
}

// Whether a side after the current one can act in this game turn.
bool later_side_can_act(CpuContext& ctx, uint32_t return_to) {
    uint8_t current = read8(ctx, kCurrentSide);
    uint32_t slots = read8(ctx, kSideSlots);
    for (uint32_t side = current + 1u; side < slots; ++side)
        if (can_act(ctx, side, return_to)) return true;
    return false;
}

}  // namespace

// u8 __cdecl progress_current_side(void)
GUEST_FUNCTION(0x43b2c0, progress_current_side) { return_cdecl_al(ctx, read8(ctx, kCurrentSide)); }

// u8 __cdecl progress_previous_side(void)
GUEST_FUNCTION(0x43b2d0, progress_previous_side) { return_cdecl_al(ctx, read8(ctx, kPreviousSide)); }

// int __cdecl progress_set_current_side(int value): 0 to 4 or 255.
GUEST_FUNCTION(0x43b2e0, progress_set_current_side) {
    int32_t value = arg_i32(ctx, 0);
    if (!((value >= 0 && value <= 4) || value == 255)) return return_cdecl(ctx, 0);
    write8(ctx, kCurrentSide, static_cast<uint8_t>(value));
    return_cdecl(ctx, 1);
}

// u8 __cdecl progress_turn_number(void)
GUEST_FUNCTION(0x43b280, progress_turn_number) { return_cdecl_al(ctx, read8(ctx, kTurnNumber)); }

// u8 __cdecl progress_set_turn_number(int value)
GUEST_FUNCTION(0x43b290, progress_set_turn_number) {
    uint8_t value = low8(arg(ctx, 0));
    write8(ctx, kTurnNumber, value);
    return_cdecl_al(ctx, value);
}

// u8 __cdecl progress_advance_turn(void): back to 0 at 200; AL the incremented value before the wrap.
GUEST_FUNCTION(0x43b2a0, progress_advance_turn) {
    uint8_t next = static_cast<uint8_t>(read8(ctx, kTurnNumber) + 1);
    write8(ctx, kTurnNumber, next == kTurnWrap ? 0 : next);
    return_cdecl_al(ctx, next);
}

// int __cdecl progress_first_side(void): the first side that can act becomes current.
GUEST_FUNCTION(0x43b410, progress_first_side) {
    write8(ctx, kCurrentSide, 0);
    uint8_t slots = read8(ctx, kSideSlots);
    if (slots == 0) return return_cdecl(ctx, 0);
    for (;;) {
        uint8_t side = read8(ctx, kCurrentSide);
        if (can_act(ctx, side, here)) return return_cdecl(ctx, 1);
        write8(ctx, kCurrentSide, static_cast<uint8_t>(side + 1));
        if (static_cast<uint8_t>(side + 1) == slots) return return_cdecl(ctx, 0);
    }
}

// int __cdecl progress_next_side(void): the move to the next side that can act, or the end of the game turn.
GUEST_FUNCTION(0x43b320, progress_next_side) {
    uint8_t current = read8(ctx, kCurrentSide);
    write8(ctx, kPreviousSide, current);
    if (current == kNoSide) {
        if (call_cdecl_at(ctx, kFirstSide, here, {}) == 0) write8(ctx, kCurrentSide, kNoSide);
        return return_cdecl(ctx, 1);
    }
    int32_t last = static_cast<int32_t>(read8(ctx, kSideSlots)) - 1;
    while (static_cast<int32_t>(read8(ctx, kCurrentSide)) < last) {
        uint8_t side = static_cast<uint8_t>(read8(ctx, kCurrentSide) + 1);
        write8(ctx, kCurrentSide, side);
        if (can_act(ctx, side, here)) return return_cdecl(ctx, 1);
    }
    // The end of the game turn.
    if (read32(ctx, kOptionC) != 0) {
        write8(ctx, kCurrentSide, kNoSide);
        return return_cdecl(ctx, 1);
    }
    if (call_cdecl_at(ctx, kFirstSide, here, {}) != 0) return return_cdecl(ctx, 1);
    report(ctx, here, {kReportFormat, 0, 0, 0});
    return_cdecl(ctx, 0);
}

// int __cdecl progress_turn_continues(void)
GUEST_FUNCTION(0x43b490, progress_turn_continues) {
    if (read8(ctx, kCurrentSide) == kNoSide) return return_cdecl(ctx, 0);
    if (later_side_can_act(ctx, here)) return return_cdecl(ctx, 1);
    return_cdecl(ctx, read32(ctx, kOptionC) != 0 ? 1 : 0);
}

// int __cdecl progress_later_side_can_act(void)
GUEST_FUNCTION(0x43b530, progress_later_side_can_act) {
    if (read8(ctx, kCurrentSide) == kNoSide) return return_cdecl(ctx, 0);
    return_cdecl(ctx, later_side_can_act(ctx, here) ? 1 : 0);
}

// int __cdecl progress_sides_compete(void)
GUEST_FUNCTION(0x43b1f0, progress_sides_compete) {
    if (read32(ctx, kOptionC) == 0) return return_cdecl(ctx, 0);
    uint8_t kind = read8(ctx, kGameKind);
    if (kind == 2 || kind == 4) return return_cdecl(ctx, 1);
    if (kind == 3) return return_cdecl(ctx, call_cdecl_at(ctx, kSidesInPlay, here, {}) >= 2 ? 1 : 0);
    return_cdecl(ctx, 0);
}

// u8 __cdecl progress_option_f_effective(void): 0 in a game of one side in play that is not a network game and
// where the sides do not compete.
GUEST_FUNCTION(0x43afc0, progress_option_f_effective) {
    uint8_t option_f = read8(ctx, kOptionF);
    if (call_cdecl_at(ctx, kSidesInPlay, here, {}) == 1 && read8(ctx, kGameKind) != 2 &&
        call_cdecl_at(ctx, kSidesCompete, here, {}) == 0)
        option_f = 0;
    return_cdecl_al(ctx, option_f);
}

}  // namespace sporewake::progress
