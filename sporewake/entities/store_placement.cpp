// Entities between the map and the entity store: a stored record deployed onto a cell as a new entity, and the
// entities of a side (or of one cell) collected back into their store group. Both go through the unit orders,
// which a networked game sends to the other players before they are applied.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kUnitOrderA = 0x472780, kUnitOrderB = 0x472920, kMapCellAt = 0x42f730, kMapWidth = 0x42f670,
                   kMapHeight = 0x42f680, kEntityById = 0x477ae0, kEntityResetStats = 0x4759e0,
                   kSideVisibilityRefresh = 0x4798c0, kStoreAdd = 0x478c10, kStoreRemove = 0x478b70,
                   kStoreCollectCell = 0x478f20, kProgressU8_280 = 0x43b310, kProgressU8_282 = 0x43b2c0;
constexpr uint32_t kStore = 0x51f2a0, kGroupBytes = 2821, kLastSlot = 30;
constexpr uint32_t kCellEntityId = 7, kCellX = 9, kCellY = 10;

// The groups 0..N, as the store's own add and remove accept them.
bool group_in_play(CpuContext& ctx, uint32_t here, int32_t group) {
    int32_t n = static_cast<int32_t>(call_cdecl_at(ctx, kProgressU8_280, here, {}) & 0xff);
    return group >= 0 && group <= n;
}

}  // namespace

// int __cdecl entity_store_deploy(int group, int slot, int x, int y, int direction): the stored record made a new
// entity on (x, y), renewed, seen or not by the side whose turn it is, and taken out of the store. A slot
// outside 0..30 is refused, and so is an order on a cell that was taken or that left none on it.
GUEST_FUNCTION(0x478d10, entity_store_deploy) {
    int32_t group = arg_i32(ctx, 0), slot = arg_i32(ctx, 1);
    uint32_t x = arg(ctx, 2), y = arg(ctx, 3), direction = arg(ctx, 4);
    if (!group_in_play(ctx, here, group)) {
        entity_report(ctx, here, 2287);
        return return_cdecl(ctx, 0);
    }
    if (slot < 0 || slot > static_cast<int32_t>(kLastSlot)) {
        entity_report(ctx, here, 2293);
        return return_cdecl(ctx, 0);
    }
    uint32_t record = kStore + kGroupBytes * static_cast<uint32_t>(group) + kEntitySize * static_cast<uint32_t>(slot);
    uint32_t before = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    uint32_t taken_before = before == 0 ? kNoEntity : read16(ctx, before + kCellEntityId);
    if (call_cdecl_at(ctx, kUnitOrderA, here, {x, y, record, direction}) == 0) {
        entity_report(ctx, here, 2303);
        return return_cdecl(ctx, 0);
    }
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (c == 0) {
        entity_report(ctx, here, 2315);
        return return_cdecl(ctx, 0);
    }
    // The order answers 1 also when it inserted nothing (a taken cell, a failed step): the record then stays in
    // the store.
    uint32_t e = call_cdecl_at(ctx, kEntityById, here, {read16(ctx, c + kCellEntityId)});
    if (e == 0 || taken_before != kNoEntity) {
        entity_report(ctx, here, 2315);
        return return_cdecl(ctx, 0);
    }
    call_cdecl_at(ctx, kEntityResetStats, here, {e});
    call_cdecl_at(ctx, kSideVisibilityRefresh, here, {call_cdecl_at(ctx, kProgressU8_282, here, {}) & 0xff});
    if (call_cdecl_at(ctx, kStoreRemove, here, {static_cast<uint32_t>(group), static_cast<uint32_t>(slot)}) == 0) {
        entity_report(ctx, here, 2349);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl entity_store_collect_map(int side): every entity of the side, row by row, renewed and collected into
// the group of the side's number. The first refused collection ends the scan.
GUEST_FUNCTION(0x478e50, entity_store_collect_map) {
    uint32_t side = arg(ctx, 0);
    uint32_t height = call_cdecl_at(ctx, kMapHeight, here, {});
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t width = call_cdecl_at(ctx, kMapWidth, here, {});
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
            if (c == 0) {
                entity_report(ctx, here, 2390);
                return return_cdecl(ctx, 0);
            }
            uint32_t id = read16(ctx, c + kCellEntityId);
            if (id == kNoEntity) continue;
            uint32_t e = call_cdecl_at(ctx, kEntityById, here, {id});
            if (e == 0 || read8(ctx, e + entity::kSide) != side) continue;
            call_cdecl_at(ctx, kEntityResetStats, here, {e});
            if (call_cdecl_at(ctx, kStoreCollectCell, here, {side, x, y}) == 0) {
                entity_report(ctx, here, 2428);
                return return_cdecl(ctx, 0);
            }
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl entity_store_collect_cell(int group, int x, int y): the entity on the cell copied into the group and
// taken off the map. An entity of rank 0, or one whose group is full, stays on the map: 1.
GUEST_FUNCTION(0x478f20, entity_store_collect_cell) {
    int32_t group = arg_i32(ctx, 0);
    uint32_t x = arg(ctx, 1), y = arg(ctx, 2);
    if (!group_in_play(ctx, here, group)) {
        entity_report(ctx, here, 2465);
        return return_cdecl(ctx, 0);
    }
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (c == 0) {
        entity_report(ctx, here, 2477);
        return return_cdecl(ctx, 0);
    }
    uint32_t id = read16(ctx, c + kCellEntityId);
    if (id == kNoEntity) {
        entity_report(ctx, here, 2487);
        return return_cdecl(ctx, 0);
    }
    uint32_t e = call_cdecl_at(ctx, kEntityById, here, {id});
    if (e == 0) {
        entity_report(ctx, here, 2499);
        return return_cdecl(ctx, 0);
    }
    if (read8(ctx, e + entity::kRank77) == 0) return return_cdecl(ctx, 1);
    if (call_cdecl_at(ctx, kStoreAdd, here, {static_cast<uint32_t>(group), e}) == 0) return return_cdecl(ctx, 1);
    if (call_cdecl_at(ctx, kUnitOrderB, here, {read8(ctx, c + kCellX), read8(ctx, c + kCellY)}) == 0) {
        entity_report(ctx, here, 2521);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
