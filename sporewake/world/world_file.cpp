// The world tables' piece of a mission file: writing and reading it back, the rebuild of what depends on the
// engine and the map (table B models, the entities' objects, the cell effects, the scenery), and the switch
// that hides the scenery.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"
#include "sporewake/world/world_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kFileRead = 0x438bd0, kFileWrite = 0x438bf0, kWorldBlockSizeFn = 0x407400, kTableBGet = 0x404c70,
                   kTableDGet = 0x404c40, kWorldTablesRefresh = 0x404cd0, kTableBResolveModels = 0x404d30,
                   kRebuildEntityObjects = 0x407aa0, kReplayCellStates = 0x4079d0, kLoadTextTable = 0x407640,
                   kHeaderObjectClear = 0x404ad0, kMissionHeaderText841 = 0x419ad0, kMissionHeaderText580 = 0x419ae0,
                   kDataPathFmt = 0x4632b0, kTableAInit = 0x405060, kEntityTableBase = 0x477ad0,
                   kEntityUpdateCellObject = 0x479ae0, kTableEClear = 0x405040, kMapCellUpdateA = 0x42f840,
                   kMapCellUpdateB = 0x42fa70, kMapCellUpdateC = 0x42fb90, kMapCellUpdateD = 0x431e30,
                   kMapCellUpdateE = 0x42fcb0;
constexpr uint32_t kWsprintfASlot = 0x52584c;
constexpr uint32_t kSceneryNameFormat = 0x4c058c, kSceneryDirectory = 10;

// The piece: the block of world globals, then table B's and table D's stored slots.
constexpr uint32_t kStoredTableB = 150 * kTableBSize, kStoredTableD = 2500 * kTableDSize;
static_assert(kWorldBlockSize == 724);

// The map cells replayed into table E.
constexpr uint32_t kMapCells = 0x4feb6c, kMapCellCount = 0x4feb70, kMapCellSize = 23;
namespace cell {
constexpr uint32_t kHeight = 1, kX = 9, kY = 10, kStateA = 14, kKindA = 16, kStateE = 18, kKindE = 19;
}
constexpr uint8_t kNoEffect = 255;

// The scenery name is formatted into room for what wsprintfA may write, and must fit the game's name buffer.
constexpr uint32_t kSceneryNameSize = 264, kFormatRoom = 1028;

uint32_t table_slot0(CpuContext& ctx, uint32_t getter, uint32_t here) { return call_cdecl_at(ctx, getter, here, {0}); }

bool counts_in_range(const CpuContext& ctx) {
    return world_counts_hold(read_i32(ctx, kTableBCount), read_i32(ctx, kTableCCount), read_i32(ctx, kTableDCount));
}

uint32_t text_length(const CpuContext& ctx, uint32_t text, uint32_t limit) {
    uint32_t n = 0;
    while (n < limit && read8(ctx, text + n) != 0) ++n;
    return n;
}

}  // namespace

// int __cdecl world_block_size(void)
GUEST_FUNCTION(0x407400, world_block_size) { return_cdecl(ctx, kWorldBlockSize); }

// int __cdecl world_write(HANDLE file): the block, table B's and table D's stored slots.
GUEST_FUNCTION(0x407b20, world_write) {
    uint32_t file = arg(ctx, 0);
    if (call_cdecl_at(ctx, kFileWrite, here, {file, kWorldBlock, kWorldBlockSize}) == 0) {
        world_report(ctx, here, 4885);
        return return_cdecl(ctx, 0);
    }
    if (call_cdecl_at(ctx, kFileWrite, here, {file, table_slot0(ctx, kTableBGet, here), kStoredTableB}) == 0) {
        world_report(ctx, here, 4895);
        return return_cdecl(ctx, 0);
    }
    if (call_cdecl_at(ctx, kFileWrite, here, {file, table_slot0(ctx, kTableDGet, here), kStoredTableD}) == 0) {
        world_report(ctx, here, 4905);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl table_b_write(HANDLE file)
GUEST_FUNCTION(0x407bd0, table_b_write) {
    uint32_t file = arg(ctx, 0);
    if (call_cdecl_at(ctx, kFileWrite, here, {file, table_slot0(ctx, kTableBGet, here), kStoredTableB}) == 0) {
        world_report(ctx, here, 4936);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl table_b_read(HANDLE file): the slots only; the count and the handles stay as they are.
GUEST_FUNCTION(0x407c20, table_b_read) {
    uint32_t file = arg(ctx, 0);
    if (call_cdecl_at(ctx, kFileRead, here, {file, table_slot0(ctx, kTableBGet, here), kStoredTableB}) == 0) {
        world_report(ctx, here, 4967);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl world_load(HANDLE file): the piece read back and the world rebuilt from it. A block whose counts
// the tables cannot hold fails the load; its counts are then emptied so that nothing walks past the blocks.
GUEST_FUNCTION(0x407c70, world_load) {
    uint32_t file = arg(ctx, 0);
    write32(ctx, kSceneryHidden, 0);
    uint32_t block_size = call_cdecl_at(ctx, kWorldBlockSizeFn, here, {});
    if (call_cdecl_at(ctx, kFileRead, here, {file, kWorldBlock, block_size}) == 0) {
        world_report(ctx, here, 5006);
        return return_cdecl(ctx, 0);
    }
    if (!counts_in_range(ctx)) {
        for (uint32_t count : {kTableBCount, kTableCCount, kTableDCount}) write32(ctx, count, 0);
        world_report(ctx, here, 5006);
        return return_cdecl(ctx, 0);
    }
    call_cdecl_at(ctx, kWorldTablesRefresh, here, {});
    if (call_cdecl_at(ctx, kFileRead, here, {file, table_slot0(ctx, kTableBGet, here), kStoredTableB}) == 0) {
        world_report(ctx, here, 5022);
        return return_cdecl(ctx, 0);
    }
    if (call_cdecl_at(ctx, kFileRead, here, {file, table_slot0(ctx, kTableDGet, here), kStoredTableD}) == 0) {
        world_report(ctx, here, 5032);
        return return_cdecl(ctx, 0);
    }
    if (call_cdecl_at(ctx, kTableBResolveModels, here, {}) == 0) {
        world_report(ctx, here, 5042);
        return return_cdecl(ctx, 0);
    }
    if (call_cdecl_at(ctx, kRebuildEntityObjects, here, {}) == 0) {
        world_report(ctx, here, 5052);
        return return_cdecl(ctx, 0);
    }
    if (call_cdecl_at(ctx, kReplayCellStates, here, {}) == 0) {
        world_report(ctx, here, 5062);
        return return_cdecl(ctx, 0);
    }
    uint32_t path = 0;
    {
        GuestLocals name(ctx, kFormatRoom);
        uint32_t resource_set = call_cdecl_at(ctx, kMissionHeaderText841, here, {});
        uint32_t scene_name = call_cdecl_at(ctx, kMissionHeaderText580, here, {});
        call_cdecl_at(ctx, import_target(ctx, kWsprintfASlot), here,
                      {name.at, kSceneryNameFormat, resource_set, scene_name});
        // A name longer than the game's buffer names no scenery file.
        if (text_length(ctx, name.at, kFormatRoom) < kSceneryNameSize)
            path = call_cdecl_at(ctx, kDataPathFmt, here, {kSceneryDirectory, name.at});
    }
    if (path == 0 || call_cdecl_at(ctx, kLoadTextTable, here, {path}) == 0) {
        world_report(ctx, here, 5076);
        return return_cdecl(ctx, 0);
    }
    call_cdecl_at(ctx, kHeaderObjectClear, here, {});
    return_cdecl(ctx, 1);
}

// int __cdecl world_rebuild_entity_objects(void): every entity in use made anew on its cell.
GUEST_FUNCTION(0x407aa0, world_rebuild_entity_objects) {
    call_cdecl_at(ctx, kTableAInit, here, {});
    uint32_t base = call_cdecl_at(ctx, kEntityTableBase, here, {});
    for (uint32_t i = 0; i < kEntityCount; ++i) {
        uint32_t e = base + kEntitySize * i;
        if (read8(ctx, e + entity::kStrength) == 0) continue;
        if (call_cdecl_at(ctx, kEntityUpdateCellObject, here, {e}) == 0) {
            world_report(ctx, here, 4826);
            return return_cdecl(ctx, 0);
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl world_replay_cell_states(void): table E taken again from the effect states the cells keep.
GUEST_FUNCTION(0x4079d0, world_replay_cell_states) {
    call_cdecl_at(ctx, kTableEClear, here, {});
    uint32_t cells = read32(ctx, kMapCells);
    int32_t count = read_i32(ctx, kMapCellCount);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t c = cells + kMapCellSize * static_cast<uint32_t>(i);
        uint32_t x = read8(ctx, c + cell::kX), y = read8(ctx, c + cell::kY);
        if (read8(ctx, c + cell::kKindE) != kNoEffect)
            call_cdecl_at(ctx, kMapCellUpdateE, here, {x, y, read8(ctx, c + cell::kStateE)});
        switch (read8(ctx, c + cell::kKindA)) {
        case 1:
            call_cdecl_at(ctx, kMapCellUpdateA, here,
                          {x, y, read8(ctx, c + cell::kStateA), read32(ctx, c + cell::kHeight)});
            break;
        case 2:
            call_cdecl_at(ctx, kMapCellUpdateB, here, {x, y});
            break;
        case 3:
            write8(ctx, c + cell::kStateA, 0);
            write8(ctx, c + cell::kKindA, kNoEffect);
            call_cdecl_at(ctx, kMapCellUpdateC, here, {x, y});
            break;
        default:
            break;
        }
    }
    call_cdecl_at(ctx, kMapCellUpdateD, here, {});
    return_cdecl(ctx, 1);
}

// int __cdecl scenery_hidden_toggle(void)
GUEST_FUNCTION(0x407b00, scenery_hidden_toggle) {
    uint32_t hidden = read32(ctx, kSceneryHidden) == 0 ? 1 : 0;
    write32(ctx, kSceneryHidden, hidden);
    return_cdecl(ctx, hidden);
}

}  // namespace sporewake
