// The entities of sides that take no part in the game being played, taken off the map once a mission file is
// read; every entity that stays gets its full values.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kProgressOpG = 0x43b6e0, kProgressCountA = 0x43b700, kProgressCheckC = 0x43b1f0,
                   kEntityResetStats = 0x4759e0, kEntityRemoveAtCell = 0x4779c0;
constexpr uint32_t kKind121 = 121;
constexpr uint8_t kStaysKind = 2;
constexpr uint32_t kAbsentRemovalText = 0x4ccc68, kNeutralRemovalText = 0x4c0bbc;

// The removal call gets the cell's coordinates, not the record, so it relies on the entity's
// stored x and y being current. An answer of 0 is only reported, with the caller's text and line
// number, and the caller's loop goes on.
void remove(CpuContext& ctx, uint32_t e, uint32_t expression, uint32_t line, uint32_t return_to) {
    if (call_cdecl_at(ctx, kEntityRemoveAtCell, return_to, {read8(ctx, e + entity::kX), read8(ctx, e + entity::kY)}) == 0)
        call_cdecl_at(ctx, kDebugReportHook, return_to, {kEntityReportFormat, expression, line, kEntityTableSource});
}

}  // namespace

// void __cdecl entity_table_prepare_sides(void)
GUEST_FUNCTION(0x4783d0, entity_table_prepare_sides) {
    uint32_t table = read32(ctx, kEntityTablePtr);
    for (uint32_t i = 0; i < kEntityCount; ++i) {
        uint32_t e = table + kEntitySize * i;
        // A strength of 0 skips the slot before its side is read, so it is neither reset nor
        // removed.
        if (read8(ctx, e + entity::kStrength) == 0) continue;
        uint8_t side = read8(ctx, e + entity::kSide);
        bool present = call_cdecl_at(ctx, kProgressOpG, here, {side}) != 0;
        if (present) {
            call_cdecl_at(ctx, kEntityResetStats, here, {e});
        } else if (side != kNeutralSide) {
            // An absent side's entity still stays when its type record holds 2 at byte 121.
            if (read8(ctx, entity_type_record(ctx, e) + kKind121) == kStaysKind)
                call_cdecl_at(ctx, kEntityResetStats, here, {e});
            else
                remove(ctx, e, kAbsentRemovalText, 1530, here);
        } else if (static_cast<int32_t>(call_cdecl_at(ctx, kProgressCountA, here, {})) > 1 &&
                   call_cdecl_at(ctx, kProgressCheckC, here, {}) == 0) {
            remove(ctx, e, kNeutralRemovalText, 1504, here);
        } else {
            call_cdecl_at(ctx, kEntityResetStats, here, {e});
        }
    }
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake
