// The turn state's phase accessors and its part of a saved game: the whole 1100-byte record, written and read
// as it is.
#include "cpu/registration.h"
#include "sporewake/turn_screen/turn_screen_parts.h"

namespace sporewake::turn {

using namespace recomp;

// int __cdecl turn_state_set_phase(int phase): answers the phase.
GUEST_FUNCTION(0x47dbc0, turn_state_set_phase) {
    write32(ctx, kPhase, arg(ctx, 0));
    return_cdecl(ctx, arg(ctx, 0));
}

// int __cdecl turn_state_get_phase(void)
GUEST_FUNCTION(0x47dbd0, turn_state_get_phase) { return_cdecl(ctx, read32(ctx, kPhase)); }

// int __cdecl turn_state_write(HANDLE file): 1, or 0 after a report when the write failed.
GUEST_FUNCTION(0x47dbe0, turn_state_write) {
    if (call_game(ctx, kFileWrite, here, {arg(ctx, 0), kTurnState, kTurnStateSize}) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl turn_state_read(HANDLE file): 1, or 0 after a report when the read failed.
GUEST_FUNCTION(0x47dc20, turn_state_read) {
    if (call_game(ctx, kFileRead, here, {arg(ctx, 0), kTurnState, kTurnStateSize}) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::turn
