// The movement range of a unit: a wave-by-wave spread from its cell through the orthogonal neighbours that marks
// every reached cell with the points left on arrival, and the status range of free cells within the distance its
// status code gives.
#include <utility>

#include "cpu/registration.h"
#include "sporewake/map/map_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kEntityMaxPoints = 0x475160, kEntityStatusCode = 0x475380, kEntityRuleJ = 0x47a410,
                   kIntDistance = 0x44ae10, kMapStepInDirection = 0x4308c0,
                   kMapMarkStatusRange = 0x430ee0;
constexpr uint32_t kEntityTypes = 0x51c020, kEntityTypeSize = 126;
// EntityRecord and EntityTypeRecord fields read here.
constexpr uint32_t kPoints = 21, kStatusFlag = 40, kEntityX = 66, kEntityY = 67, kSide = 69, kType = 76,
                   kState79 = 79;
constexpr uint32_t kTypeClass = 7, kTypeSize = 123;
constexpr uint8_t kRangeMark = 10, kStatusMark = 60, kAbsentOccupant = 3, kNoSide = 0xff;
constexpr uint8_t kBlockingState = 1, kSidedBlockingState = 2, kSinkingState = 3, kWaterTerrain = 8;
constexpr uint8_t kSkippedClassA = 1, kSkippedClassB = 14, kStatusClass = 15;
constexpr int32_t kHeightUnit = 1600;

// The frontier lists live in the function's guest frame: a count, then 2000 entries of x, y (bytes) and the
// points left (16 bits).
constexpr uint32_t kFrameBytes = 16096, kListCapacity = 2000, kEntryBytes = 4;
// A list takes 4 + 2000 * 4 = 8004 bytes, so the two of them fill 16008 of the 16096 frame bytes.
constexpr uint32_t kListBytes = 4 + kListCapacity * kEntryBytes;

// A view of one list in guest memory that holds only its base address. put neither checks the
// capacity nor raises the count, so the caller does both.
struct FrontierList {
    uint32_t base;
    uint32_t count(const CpuContext& ctx) const { return read32(ctx, base); }
    void set_count(CpuContext& ctx, uint32_t n) const { write32(ctx, base, n); }
    uint32_t entry(uint32_t i) const { return base + 4 + kEntryBytes * i; }
    void put(CpuContext& ctx, uint32_t i, uint8_t x, uint8_t y, uint16_t value) const {
        write8(ctx, entry(i), x);
        write8(ctx, entry(i) + 1, y);
        write16(ctx, entry(i) + 2, value);
    }
};

uint32_t type_record(const CpuContext& ctx, uint32_t entity) {
    return kEntityTypes + kEntityTypeSize * read8(ctx, entity + kType);
}

}  // namespace

// int __cdecl map_area_scan_c(EntityRecord* unit, int pass_friendly, int* work, int unused)
GUEST_FUNCTION(0x430a40, map_area_scan_c) {
    uint32_t unit = arg(ctx, 0), work = arg(ctx, 2);
    bool pass_friendly = arg(ctx, 1) != 0;
    uint8_t type_class = read8(ctx, type_record(ctx, unit) + kTypeClass);
    // These two classes succeed without a spread: work stays unwritten and no cell is marked, not
    // even the unit's own.
    if (type_class == kSkippedClassA || type_class == kSkippedClassB) return return_cdecl(ctx, 1);

    GuestLocals frame(ctx, kFrameBytes);
    FrontierList current{frame.at}, next{frame.at + kListBytes};
    uint8_t ux = read8(ctx, unit + kEntityX), uy = read8(ctx, unit + kEntityY), side = read8(ctx, unit + kSide);
    bool wide = read8(ctx, type_record(ctx, unit) + kTypeSize) == 1;

    write32(ctx, work, 1);
    uint32_t start = call_cdecl_at(ctx, kMapCellAt, here, {ux, uy});
    // The id comes from the unit's own cell and later tells the cells the unit itself occupies
    // from those of other entities.
    uint16_t own_id = read16(ctx, start + cell::kEntityId);
    if (read8(ctx, start + cell::kModelAState) == kSinkingState) write32(ctx, work, 0);
    uint8_t points = read8(ctx, unit + kPoints);
    uint8_t max = static_cast<uint8_t>(call_cdecl_at(ctx, kEntityMaxPoints, here, {unit}));

    // The spread takes a nonzero kMoveLeft as already reached, so values left from an earlier
    // range must be cleared before the call. Writing the unit's points here also keeps the waves
    // from coming back to the start.
    write8(ctx, start + cell::kMoveLeft, points);
    write8(ctx, start + cell::kMark, kRangeMark);
    current.set_count(ctx, 1);
    current.put(ctx, 0, ux, uy, points);
    next.set_count(ctx, 0);

    GuestLocals out(ctx, 8);
    uint32_t out_x = out.at, out_y = out.at + 4;
    uint32_t waves = 0;
    // With 0 points no wave runs and only the unit's own cell is marked; the status range below is
    // still tried.
    while (points != 0) {
        next.set_count(ctx, 0);
        for (uint32_t i = 0; i < current.count(ctx); ++i) {
            uint32_t e = current.entry(i);
            uint8_t ex = read8(ctx, e), ey = read8(ctx, e + 1);
            uint16_t value = read16(ctx, e + 2);
            uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {ex, ey});
            for (uint32_t direction = 0; direction < 8; ++direction) {
                if (call_cdecl_at(ctx, kMapStepInDirection, here, {direction, ex, ey, out_x, out_y, 0}) == 0)
                    continue;
                uint32_t nx = read32(ctx, out_x), ny = read32(ctx, out_y);
                uint32_t n = call_cdecl_at(ctx, kMapCellAt, here, {nx, ny});
                if (n == 0) continue;

                // A cell that has points recorded is not entered again, so its first arrival
                // stands. One reached with exactly 0 left still looks new and may be listed twice,
                // but an entry of 0 can pay for no further step.
                bool candidate = read8(ctx, n + cell::kMoveLeft) == 0;
                uint16_t id = read16(ctx, n + cell::kEntityId);
                if (!candidate || id == kNoEntityId) {
                    write32(ctx, work, 0);
                } else {
                    uint32_t o = call_cdecl_at(ctx, kEntityById, here, {id});
                    // An occupant in this state counts as no occupant: the cell stays open
                    // whatever its side and whatever pass_friendly says.
                    if (o != 0 && read8(ctx, o + kState79) == kAbsentOccupant) {
                        write32(ctx, work, 0);
                    } else {
                        // Without pass_friendly an occupied cell is closed, until the test against
                        // own_id below opens the unit's own cells again.
                        if (!pass_friendly) candidate = false;
                        o = call_cdecl_at(ctx, kEntityById, here, {id});
                        // An id without an entity ends the scan with 0, and the marks written so
                        // far stay on the map.
                        if (o == 0) {
                            map_report(ctx, here, 3366);
                            return return_cdecl(ctx, 0);
                        }
                        if (read8(ctx, o + kSide) == side) {
                            write32(ctx, work, 1);
                            if (id == own_id) {
                                write32(ctx, work, 0);
                                candidate = true;
                            }
                        } else {
                            candidate = false;
                        }
                    }
                }
                // For a unit of size 1 this rule must also accept the cell. It gets own_id along
                // with the position and is asked only about cells still open.
                if (candidate && wide && call_cdecl_at(ctx, kEntityRuleJ, here, {nx, ny, own_id}) == 0)
                    candidate = false;
                if (!candidate) continue;
                uint8_t n_state = read8(ctx, n + cell::kModelAState);
                if (n_state == kBlockingState) continue;
                // State 2 stops every unit that has a side; only side 0xff passes.
                if (n_state == kSidedBlockingState && side != kNoSide) continue;

                uint8_t cost = cell_move_cost(ctx, n);
                if (read8(ctx, n + cell::kTerrain) == kWaterTerrain && read8(ctx, c + cell::kTerrain) == kWaterTerrain) {
                    // A step from water to water adds the unit's maximum and skips the height
                    // test. With a cell cost of 0 and a maximum of 6 the cost is 5, so the step
                    // needs all 6 points and leaves 0.
                    cost = static_cast<uint8_t>(cost + max - 1);
                } else {
                    if (cost == kImpassable) continue;
                    int32_t step = height_distance(read_i32(ctx, n + cell::kHeight), read_i32(ctx, c + cell::kHeight));
                    // The division drops the remainder: a distance of 3199 gives 1 and passes,
                    // 3200 gives 2 and is refused.
                    if (step / kHeightUnit >= 2) continue;
                }
                // Entering takes cost + 1 points. With cost 2, a value of 5 leaves 2 and a value
                // of 3 leaves 0, while 2 is refused, which keeps the subtraction below from
                // wrapping.
                if (value <= cost || cost == kImpassable) continue;
                uint8_t left = static_cast<uint8_t>(value - cost - 1);
                write8(ctx, n + cell::kMoveLeft, left);
                write8(ctx, n + cell::kMark, kRangeMark);
                uint32_t listed = next.count(ctx);
                // One more entry would run past the list's end, from the lower list into the count
                // of the other.
                if (listed >= kListCapacity) {
                    map_report(ctx, here, 3551);
                    return return_cdecl(ctx, 0);
                }
                next.put(ctx, listed, static_cast<uint8_t>(nx), static_cast<uint8_t>(ny), left);
                next.set_count(ctx, listed + 1);
            }
        }
        // Only the base addresses change places; the old list is emptied at the top of the next
        // wave.
        std::swap(current, next);
        if (current.count(ctx) == 0) break;
        // Every step takes at least one point, so after as many waves as the unit had points no
        // entry can go further.
        if (++waves >= points) break;
    }

    if (read8(ctx, unit + kStatusFlag) == 1 || type_class == kStatusClass) {
        uint8_t s = static_cast<uint8_t>(call_cdecl_at(ctx, kEntityStatusCode, here, {unit}));
        // This must follow the spread: the status range takes only cells with the plain mark, so
        // reached cells keep mark 10.
        if (s > 0) call_cdecl_at(ctx, kMapMarkStatusRange, here, {unit, 0});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl map_mark_status_range(EntityRecord* unit, int unused)
GUEST_FUNCTION(0x430ee0, map_mark_status_range) {
    uint32_t unit = arg(ctx, 0);
    uint8_t s = static_cast<uint8_t>(call_cdecl_at(ctx, kEntityStatusCode, here, {unit}));
    if (s == 0) return return_cdecl(ctx, 0);
    uint32_t ux = read8(ctx, unit + kEntityX), uy = read8(ctx, unit + kEntityY);
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t c = map_cell(ctx, i);
        if (read16(ctx, c + cell::kEntityId) != kNoEntityId) continue;
        uint8_t t = read8(ctx, c + cell::kTerrain);
        if (t != 0 && t != 1 && t != kWaterTerrain) continue;
        // Cells must already carry the plain mark to be taken; a cleared mark of 0 is passed over
        // as well.
        if (read8(ctx, c + cell::kMark) != kPlainMark) continue;
        uint8_t kind = read8(ctx, c + cell::kObjectKind);
        if (kind >= 80 && kind <= 89) continue;
        uint8_t state = read8(ctx, c + cell::kModelAState);
        // Unlike in the spread, state 2 excludes the cell here whatever the unit's side.
        if (state == kBlockingState || state == kSidedBlockingState) continue;
        int32_t d = static_cast<int32_t>(
            call_cdecl_at(ctx, kIntDistance, here, {ux, uy, read8(ctx, c + cell::kX), read8(ctx, c + cell::kY)}));
        // The limit is inclusive: a status code of 3 marks a cell at distance 3 but not one at 4.
        if (d <= s) write8(ctx, c + cell::kMark, kStatusMark);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
