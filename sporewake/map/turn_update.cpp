// The turn update of the cell models: once a turn a link B of kind 2 becomes kind 1, a link A in state 1 is made
// again one kind lower until it ends, and a link A in state 3 counts its kind down and ends at 1.
#include "cpu/registration.h"
#include "sporewake/map/map_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint8_t kStateA = 1, kStateC = 3, kStateLinkB = 4;

}  // namespace

// void __cdecl map_update_a(void): link B before link A on each cell. A state-3 link whose slot table_e_get
// refuses counts its kind down without a record to follow.
GUEST_FUNCTION(0x42ed60, map_update_a) {
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t c = map_cell(ctx, i);
        uint32_t x = read8(ctx, c + cell::kX), y = read8(ctx, c + cell::kY);
        if (read8(ctx, c + cell::kModelBState) == kStateLinkB && read8(ctx, c + cell::kModelBKind) == 2) {
            if (call_cdecl_at(ctx, kTableEMark, here, {read8(ctx, c + cell::kModelBSlot)}) == 0)
                map_report(ctx, here, 305);
            call_cdecl_at(ctx, kMapCellUpdateE, here, {x, y, 1});
        }
        uint8_t state = read8(ctx, c + cell::kModelAState);
        uint8_t kind = read8(ctx, c + cell::kModelAKind);
        if (state == kStateA) {
            if (call_cdecl_at(ctx, kTableEMark, here, {read8(ctx, c + cell::kModelASlot)}) == 0) {
                map_report(ctx, here, 332);
                continue;
            }
            if (kind < 2) {
                write8(ctx, c + cell::kModelAState, kNoState);
                write8(ctx, c + cell::kModelAKind, 0);
            } else {
                call_cdecl_at(ctx, kMapCellUpdateA, here,
                              {x, y, static_cast<uint32_t>(kind - 1), read32(ctx, c + cell::kHeight)});
            }
        } else if (state == kStateC) {
            if (kind == 1) {
                if (call_cdecl_at(ctx, kTableEMark, here, {read8(ctx, c + cell::kModelASlot)}) == 0)
                    map_report(ctx, here, 375);
                write8(ctx, c + cell::kModelAState, kNoState);
                write8(ctx, c + cell::kModelAKind, 0);
            } else {
                write8(ctx, c + cell::kModelAKind, static_cast<uint8_t>(kind - 1));
                uint32_t record = call_cdecl_at(ctx, kTableEGet, here, {read8(ctx, c + cell::kModelASlot)});
                if (record != 0) write8(ctx, record + kTableEKind, static_cast<uint8_t>(read8(ctx, record + kTableEKind) - 1));
            }
        }
    }
    return_cdecl_void(ctx);
}

}  // namespace sporewake
