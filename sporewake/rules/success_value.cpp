// The success value of an action entry against a target entity, and whether an entity can aim its entry at a
// cell.
#include <cmath>
#include <cstdlib>

#include "cpu/registration.h"
#include "sporewake/rules/rules_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// Two guest functions answer whether, and how well, an entity's entry reaches something on the
// map. Both turn byte coordinates into map cells, take a whole-cell distance, correct it for width
// and height, and compare it with the reach bytes of the entry's table record. Only then do they
// call the line-of-fire routine, which leaves a code in a guest local. The scoring function
// subtracts that code from its value, while the cell test accepts only a code of 0. They correct
// for height differently, so their distances are not interchangeable.
constexpr uint32_t kEntityDef67Value = 0x4752e0, kEntityTypeValue80 = 0x47ad30, kMapCodeViaTable = 0x47b600,
                   kLineOfFire = 0x46c460;
// The table's guest address, the stride between its records, and the offset of a byte within a
// record.
constexpr uint32_t kEntityTypes = 0x51c020, kEntityTypeSize = 126, kTypeSize = 123;
constexpr uint32_t kDef67Table = 0x51b2c0, kDef67Size = 67, kLeastReach = 46, kGreatestReach = 47, kEntryKind = 59;
constexpr uint32_t kEntityX = 66, kEntityY = 67, kSide = 69, kTraceSelector = 71, kEntityType = 76,
                   kSecondX = 81, kSecondY = 82;
constexpr uint8_t kNoSide = 0xff, kOffsetTraces = 9, kSecondCellKind = 6, kWideSize = 1;
constexpr uint8_t kUntargetableA = 61, kUntargetableB = 35;
constexpr int32_t kHeightPerCell = 2400, kLift = 3200;

// The straight-line distance in whole cells, as int_distance computes it.
int32_t cell_distance(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2) {
    // Unsigned subtraction may wrap, but the square comes out right: 3 - 5 wraps, yet its square
    // is 4.
    uint32_t dx = x1 - x2, dy = y1 - y2;
    int32_t squares = static_cast<int32_t>(dx * dx + dy * dy);
    // The cast drops the fraction, so a diagonal neighbour (root of 2) is at distance 1, and
    // offsets 2 and 3 (root of 13) give 3.
    return static_cast<int32_t>(std::sqrt(static_cast<double>(squares)));
}

bool is_wide(const CpuContext& ctx, uint32_t entity) {
    return read8(ctx, kEntityTypes + kEntityTypeSize * read8(ctx, entity + kEntityType) + kTypeSize) == kWideSize;
}

uint32_t entry_byte(const CpuContext& ctx, uint32_t entry, uint32_t offset) {
    return read8(ctx, kDef67Table + kDef67Size * entry + offset);
}

}  // namespace

// int __cdecl rules_success_value(EntityRecord* actor, EntityRecord* target, int entry, int unused,
// int with_line, int* value, int* distance)
GUEST_FUNCTION(0x46a270, rules_success_value) {
    // A return of 1 means the value was worked out, not that it is above 0. A return of 0 covers
    // both out of reach and a failed line call.
    uint32_t actor = arg(ctx, 0), target = arg(ctx, 1), entry = arg(ctx, 2);
    bool with_line = arg(ctx, 4) != 0;
    uint32_t value_out = arg(ctx, 5), distance_out = arg(ctx, 6);

    uint32_t a = call_cdecl_at(ctx, kMapCellAt, here, {read8(ctx, actor + kEntityX), read8(ctx, actor + kEntityY)});
    uint32_t b = call_cdecl_at(ctx, kMapCellAt, here, {read8(ctx, target + kEntityX), read8(ctx, target + kEntityY)});
    // For this kind the target's second coordinate pair replaces the first, so distance, height
    // and line all use that cell.
    if (entry_byte(ctx, entry, kEntryKind) == kSecondCellKind)
        b = call_cdecl_at(ctx, kMapCellAt, here, {read8(ctx, target + kSecondX), read8(ctx, target + kSecondY)});
    int32_t d = cell_distance(read8(ctx, a + cell::kX), read8(ctx, a + cell::kY), read8(ctx, b + cell::kX),
                              read8(ctx, b + cell::kY));
    // Two wide entities on neighbouring cells reach -1, which the reach test refuses because the
    // least reach is an unsigned byte.
    if (is_wide(ctx, actor)) --d;
    if (is_wide(ctx, target)) --d;
    int32_t ha = read_i32(ctx, a + cell::kHeight), hb = read_i32(ctx, b + cell::kHeight);
    int32_t step_height = height_distance(ha, hb);
    // Height counts only when the distance, already reduced for width, is exactly 1. A difference
    // of 4800 gives 4800 / 2400 + 1 = 3.
    if (step_height > kHeightPerCell && d == 1) d = step_height / kHeightPerCell + 1;
    // Written before the reach test, so the caller gets the distance even when the entry is
    // refused.
    write32(ctx, distance_out, static_cast<uint32_t>(d));

    int32_t least = static_cast<int32_t>(entry_byte(ctx, entry, kLeastReach));
    int32_t greatest = static_cast<int32_t>(entry_byte(ctx, entry, kGreatestReach));
    // An entry without reach (greatest 0) would divide by zero below: it reaches nothing.
    if (d < least || d > greatest || greatest == 0) {
        write32(ctx, value_out, 0);
        return return_cdecl(ctx, 0);
    }
    int32_t v = static_cast<int32_t>(call_cdecl_at(ctx, kEntityDef67Value, here, {actor, entry}));
    // Integer division rounds the loss per cell down: with v 41 and greatest 6 it is 60 / 6 = 10,
    // so distance 3 gives 70.
    int32_t step = (101 - v) / greatest;
    int32_t value = 100 - d * step;
    if (!with_line) {
        write32(ctx, value_out, static_cast<uint32_t>(value));
        return return_cdecl(ctx, 1);
    }

    int32_t lift = call_cdecl_at(ctx, kMapCodeViaTable, here, {entry}) != 0 ? kLift : 0;
    uint32_t mode = read8(ctx, actor + kSide) != kNoSide || read8(ctx, actor + kTraceSelector) == kOffsetTraces;
    int32_t za = ha + static_cast<int32_t>(call_cdecl_at(ctx, kEntityTypeValue80, here, {actor})) + lift;
    int32_t zb = hb + static_cast<int32_t>(call_cdecl_at(ctx, kEntityTypeValue80, here, {target})) + lift;
    GuestLocals code(ctx, 4);
    if (call_cdecl_at(ctx, kLineOfFire, here,
                      {read8(ctx, a + cell::kX), read8(ctx, a + cell::kY), static_cast<uint32_t>(za),
                       read8(ctx, b + cell::kX), read8(ctx, b + cell::kY), static_cast<uint32_t>(zb), mode,
                       code.at}) == 0) {
        // The distance is already written here, but the value is left untouched.
        rules_report_line(ctx, here, 264);
        return return_cdecl(ctx, 0);
    }
    int32_t line = read_i32(ctx, code.at);
    // Clamped at 0: 70 less a code of 25 gives 45, while a code of 80 gives 0, still with a return
    // of 1.
    write32(ctx, value_out, value >= line ? static_cast<uint32_t>(value - line) : 0);
    return_cdecl(ctx, 1);
}

// int __cdecl rules_cell_targetable(EntityRecord* actor, MapCell* cell, int entry)
GUEST_FUNCTION(0x46a4e0, rules_cell_targetable) {
    uint32_t actor = arg(ctx, 0), c = arg(ctx, 1), entry = arg(ctx, 2);
    uint16_t id = read16(ctx, c + cell::kEntityId);
    // A cell without an entity skips the type test and can still be aimed at.
    if (id != kNoEntityId) {
        uint32_t e = call_cdecl_at(ctx, kEntityById, here, {id});
        if (e == 0) {
            rules_report_line(ctx, here, 351);
            return return_cdecl(ctx, 0);
        }
        uint8_t type = read8(ctx, e + kEntityType);
        if (type == kUntargetableA || type == kUntargetableB) return return_cdecl(ctx, 0);
    }
    uint32_t ax = read8(ctx, actor + kEntityX), ay = read8(ctx, actor + kEntityY);
    int32_t d = cell_distance(ax, ay, read8(ctx, c + cell::kX), read8(ctx, c + cell::kY));
    if (is_wide(ctx, actor)) --d;
    uint32_t a = call_cdecl_at(ctx, kMapCellAt, here, {ax, ay});
    if (a == 0) {
        rules_report_line(ctx, here, 417);
        return return_cdecl(ctx, 0);
    }
    int32_t ha = read_i32(ctx, a + cell::kHeight), hc = read_i32(ctx, c + cell::kHeight);
    int32_t diff = height_distance(ha, hc);
    // Only a higher target cell adds distance, and at any range: distance 3 with a rise of 5000
    // becomes 5. Aiming downwards costs nothing.
    if (diff > kHeightPerCell && ha < hc) d += diff / kHeightPerCell;
    // Only the greatest reach is tested; the entry's least reach plays no part here.
    if (d > static_cast<int32_t>(entry_byte(ctx, entry, kGreatestReach))) return return_cdecl(ctx, 0);
    uint32_t mode = read8(ctx, actor + kSide) != kNoSide ? 1 : 0;
    int32_t za = ha + static_cast<int32_t>(call_cdecl_at(ctx, kEntityTypeValue80, here, {actor}));
    GuestLocals code(ctx, 4);
    // The line ends at the cell's bare height, with no entity value or lift added.
    if (call_cdecl_at(ctx, kLineOfFire, here,
                      {read8(ctx, a + cell::kX), read8(ctx, a + cell::kY), static_cast<uint32_t>(za),
                       read8(ctx, c + cell::kX), read8(ctx, c + cell::kY), static_cast<uint32_t>(hc), mode,
                       code.at}) == 0) {
        rules_report_line(ctx, here, 503);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, read32(ctx, code.at) == 0 ? 1 : 0);
}

}  // namespace sporewake
