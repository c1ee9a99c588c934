// The action target marks: where a unit can use its current action entry, as free cells, cells, entities of any
// side, or enemy entities in five bands of the success value.
#include "cpu/registration.h"
#include "sporewake/map/map_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// Decides whether a unit's current action entry can be used, then walks cells or entity records
// and sets a mark on the cells that qualify. map_area_scan first refuses on the unit's own fields,
// may swap the entry for its alternate, and picks one of four scans through two tables in guest
// memory. The entity scans ask the rules for a success value, which the enemy scan turns into a
// band mark. The answer is 0 for a refused entry and 1 otherwise, even when nothing was marked.
constexpr uint32_t kMapCellSetMark = 0x42f790, kCellTargetable = 0x46a4e0, kSuccessValue = 0x46a270,
                   kEntityTurn = 0x46f210;
constexpr uint32_t kEntityTablePtr = 0x5229c4, kEntityCount = 200, kEntitySize = 91;
constexpr uint32_t kEntityTypes = 0x51c020, kEntityTypeSize = 126, kKind121 = 121, kTypeSize = 123;
constexpr uint32_t kDef67Table = 0x51b2c0, kDef67Size = 67, kNoStock = 57, kEntryKind = 59, kPointsNeeded = 60,
                   kAlternate = 63, kStockNeeded = 65;
constexpr uint32_t kPoints = 21, kStrength = 22, kNerve = 25, kStock = 61, kDef67Index = 63, kMishap = 64,
                   kTableIndex = 68, kSide = 69, kEntityX = 66, kEntityY = 67, kType = 76, kState79 = 79,
                   kSecondX = 81, kSecondY = 82;
constexpr uint8_t kPassiveEntry = 28, kLastEntry = 47, kBandEntry = 45, kAlternateKind = 1, kSecondCellKind = 6;
constexpr uint8_t kNoStockNeeded = 0xff, kLastPlayingSide = 4, kUntargetableA = 61, kUntargetableB = 35;
constexpr uint8_t kFreeMark = 36, kCellMark = 35, kEntityMark = 37;

// The scan an entry index selects: a byte table by index and an address table by that byte (game data). The
// four scan bodies begin at these blocks; the table's other blocks end the function without marking.
constexpr uint32_t kScanIndex = 0x4303a8, kScanBlocks = 0x43037c, kScanBlockCount = 11;
constexpr uint32_t kScanFreeCells = 0x42fff9, kScanCells = 0x430077, kScanEntities = 0x4300e4,
                   kScanEnemies = 0x430178;
// What the exits that are no scan answer: taken as 1, as a scan that found nothing.
constexpr uint32_t kNoScanResult = 1;

// Records are packed at 67 bytes, so index 2 with offset 59 lies 2 * 67 + 59 = 193 bytes after the
// table start.
uint32_t def67(uint32_t index, uint32_t offset) { return kDef67Table + kDef67Size * index + offset; }
uint32_t type_of(const CpuContext& ctx, uint32_t record) {
    return kEntityTypes + kEntityTypeSize * read8(ctx, record + kType);
}

// The success value of the entry against a record, or -1 when the rules give none.
int32_t success(CpuContext& ctx, uint32_t return_to, uint32_t unit, uint32_t record, uint32_t entry) {
    // The rules function takes two result addresses, four bytes apart; just the first result is
    // read back.
    GuestLocals out(ctx, 8);
    if (call_cdecl_at(ctx, kSuccessValue, return_to, {unit, record, entry, 1, 1, out.at, out.at + 4}) == 0)
        return -1;
    return read_i32(ctx, out.at);
}

// Upper bounds are inclusive: 20 gives 30, 21 gives 31, 90 gives 33 and 91 gives 34. The enemy
// scan filters to 1 to 253 before it calls this.
uint8_t band_mark(int32_t value) {
    if (value <= 20) return 30;
    if (value <= 50) return 31;
    if (value <= 70) return 32;
    if (value <= 90) return 33;
    return 34;
}

}  // namespace

// int __cdecl map_area_scan(EntityRecord* unit)
GUEST_FUNCTION(0x42ff30, map_area_scan) {
    uint32_t unit = arg(ctx, 0);
    if (read8(ctx, unit + kNerve) < 2) return return_cdecl(ctx, 0);
    uint8_t idx = read8(ctx, unit + kDef67Index);
    if (idx == kPassiveEntry) return return_cdecl(ctx, 1);
    uint32_t entry = idx;
    // With the mishap byte set or no stock left, an entry of kind 1 falls back to its alternate,
    // and other kinds are refused. From here on entry is what gets used for the costs and the
    // success value, while idx keeps the unit's own entry for choosing the scan and its special
    // cases.
    if (read8(ctx, unit + kMishap) != 0 || read8(ctx, unit + kStock) == 0) {
        if (read8(ctx, def67(idx, kEntryKind)) != kAlternateKind) return return_cdecl(ctx, 0);
        entry = read8(ctx, def67(idx, kAlternate));
    }
    if (read8(ctx, unit + kPoints) < read8(ctx, def67(entry, kPointsNeeded))) return return_cdecl(ctx, 0);
    // A 0xff in byte 57 of the entry skips the stock comparison, so such an entry passes even with
    // a stock of 0.
    if (read8(ctx, def67(entry, kNoStock)) != kNoStockNeeded &&
        read8(ctx, unit + kStock) < read8(ctx, def67(entry, kStockNeeded)))
        return return_cdecl(ctx, 0);
    // Must come before the byte table read below, which is meant for indexes 0 to 47.
    if (idx > kLastEntry) {
        map_report(ctx, here, 2556);
        return return_cdecl(ctx, 1);
    }
    uint8_t k = read8(ctx, kScanIndex + idx);
    // A byte of 11 or more gives block 0, which equals none of the four scan addresses, so control
    // falls through to the last return.
    uint32_t block = k < kScanBlockCount ? read32(ctx, kScanBlocks + 4 * k) : 0;

    if (block == kScanFreeCells || block == kScanCells) {
        bool free_only = block == kScanFreeCells;
        for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
            uint32_t c = map_cell(ctx, i);
            if (call_cdecl_at(ctx, kCellTargetable, here, {unit, c, idx}) == 0) continue;
            uint8_t t = read8(ctx, c + cell::kTerrain);
            // Terrain 0, 1, 6 and 8 can be marked; a cell of another terrain is passed over even
            // if the targetable check accepted it.
            if (t != 0 && t != 1 && t != 6 && t != 8) continue;
            if (free_only && (read8(ctx, c + cell::kModelAState) != kNoState ||
                              read16(ctx, c + cell::kEntityId) != kNoEntityId))
                continue;
            call_cdecl_at(ctx, kMapCellSetMark, here,
                          {read8(ctx, c + cell::kX), read8(ctx, c + cell::kY), free_only ? kFreeMark : kCellMark});
        }
        return return_cdecl(ctx, 1);
    }
    if (block == kScanEntities) {
        for (uint32_t i = 0; i < kEntityCount; ++i) {
            uint32_t r = read32(ctx, kEntityTablePtr) + kEntitySize * i;
            // Neither the side nor the acting unit itself is excluded in this scan. Strength 0
            // drops out first, so the type fields are read just for records in use.
            if (read8(ctx, r + kStrength) == 0 || read8(ctx, type_of(ctx, r) + kTypeSize) != 0 ||
                read8(ctx, r + kType) == kUntargetableA || read8(ctx, type_of(ctx, r) + kKind121) == 3)
                continue;
            int32_t value = success(ctx, here, unit, r, entry);
            // Values of 0 and below and of 254 and above get no mark; the -1 from success falls
            // out here too.
            if (value < 1 || value > 253) continue;
            call_cdecl_at(ctx, kMapCellSetMark, here, {read8(ctx, r + kEntityX), read8(ctx, r + kEntityY), kEntityMark});
        }
        return return_cdecl(ctx, 1);
    }
    if (block == kScanEnemies) {
        uint8_t side = read8(ctx, unit + kSide);
        bool second_cell = read8(ctx, def67(idx, kEntryKind)) == kSecondCellKind;
        for (uint32_t i = 0; i < kEntityCount; ++i) {
            uint32_t r = read32(ctx, kEntityTablePtr) + kEntitySize * i;
            if (read8(ctx, r + kStrength) == 0 || i == read8(ctx, unit + kTableIndex)) continue;
            uint8_t target_side = read8(ctx, r + kSide);
            if (target_side == side) continue;
            // While the progress check answers non-zero, sides 0 to 4 do not count as enemies of
            // each other. A target or unit with a higher side number is still considered.
            if (call_cdecl_at(ctx, kProgressCheckC, here, {}) != 0 && target_side <= kLastPlayingSide &&
                side <= kLastPlayingSide)
                continue;
            if (call_cdecl_at(ctx, kEntityTurn, here, {unit, r, 2}) == 0) continue;
            if (read8(ctx, r + kState79) != 0) continue;
            uint8_t type = read8(ctx, r + kType);
            if (type == kUntargetableA || type == kUntargetableB) continue;
            // The rules answer 0 (no value) and -1 alike: the record is skipped.
            GuestLocals out(ctx, 8);
            if (call_cdecl_at(ctx, kSuccessValue, here, {unit, r, entry, 1, 1, out.at, out.at + 4}) == 0) continue;
            int32_t value = read_i32(ctx, out.at);
            uint32_t t = type_of(ctx, r);
            // Entry 47 has limits of its own: a target of strength 4 or more, of type size 1 or of
            // kind 2 gets no mark, whatever its success value.
            if (idx == kLastEntry && (read8(ctx, r + kStrength) >= 4 || read8(ctx, t + kTypeSize) == 1 ||
                                      read8(ctx, t + kKind121) == 2))
                continue;
            if (idx == kBandEntry && read8(ctx, t + kKind121) == 3) continue;
            if (value < 1 || value > 253) continue;
            // An entry of kind 6 marks the target's second cell instead of its main one. The kind
            // comes from idx, so a swap to the alternate entry does not change this choice.
            uint32_t x = read8(ctx, r + (second_cell ? kSecondX : kEntityX));
            uint32_t y = read8(ctx, r + (second_cell ? kSecondY : kEntityY));
            call_cdecl_at(ctx, kMapCellSetMark, here, {x, y, band_mark(value)});
        }
        return return_cdecl(ctx, 1);
    }
    return_cdecl(ctx, kNoScanResult);
}

}  // namespace sporewake
