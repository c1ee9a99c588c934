// The entity table: 200 records of 91 bytes in one tracked block, found by id (the record's index). Its life
// (open, close, the mission file's image), the lookups, the animation-slot byte and the removal of entities.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kTagText = 0x4ccbcc;
// The voice globals that the table resets when it opens.
constexpr uint32_t kVoiceSlot = 0x518350, kVoiceCounters = 0x518354, kVoiceCounterCount = 4;
constexpr uint32_t kFileRead = 0x438bd0, kFileWrite = 0x438bf0, kMapCellAt = 0x42f730, kMapCellSetMark = 0x42f790,
                   kProgressU8_261 = 0x43b280, kProgressEntry = 0x43ba00, kEntityObjectRelease = 0x405350,
                   kEntityMarkCells = 0x47a240, kEntityVoiceRelease = 0x47b5c0, kEntityTableOpen = 0x477750,
                   kSideActionCountersRestore = 0x4784b0, kEntityRemoveAtCell = 0x4779c0;
constexpr uint32_t kCellEntityId = 7;
// A side's progress entry: its loss count.
constexpr uint32_t kLossCount = 36;

uint32_t table(const CpuContext& ctx) { return read32(ctx, kEntityTablePtr); }
uint32_t record_of(const CpuContext& ctx, uint32_t id) { return table(ctx) + kEntitySize * id; }
bool in_use(const CpuContext& ctx, uint32_t record) { return read8(ctx, record + entity::kStrength) != 0; }

}  // namespace

uint32_t entity_voice_slot(const CpuContext& ctx) { return read32(ctx, kVoiceSlot); }
void set_entity_voice_slot(CpuContext& ctx, uint32_t sample) { write32(ctx, kVoiceSlot, sample); }

// int __cdecl entity_table_open(void)
GUEST_FUNCTION(0x477750, entity_table_open) {
    if (call_cdecl_at(ctx, kTrackedAlloc, here, {kEntityTableHandle, kEntityTableBytes, kTagText}) == 0) {
        entity_report(ctx, here, 118);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, kVoiceSlot, kNoEntityVoice);
    for (uint32_t i = 0; i < kVoiceCounterCount; ++i) write32(ctx, kVoiceCounters + 4 * i, 0);
    uint32_t block = read32(ctx, tracked_block_word(read32(ctx, kEntityTableHandle)));
    write32(ctx, kEntityTablePtr, block);
    for (uint32_t offset = 0; offset < kEntityTableBytes; offset += 4) write32(ctx, block + offset, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl entity_table_close(void)
GUEST_FUNCTION(0x4777d0, entity_table_close) {
    if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, kEntityTableHandle)}) == 0) entity_report(ctx, here, 182);
    write32(ctx, kEntityTablePtr, 0);
    if (call_cdecl_at(ctx, kEntityVoiceRelease, here, {}) == 0) entity_report(ctx, here, 193);
    return_cdecl(ctx, 1);
}

// int __cdecl entity_table_read(HANDLE file): the entity piece of a mission file.
GUEST_FUNCTION(0x479150, entity_table_read) {
    uint32_t file = arg(ctx, 0);
    if (call_cdecl_at(ctx, kEntityTableOpen, here, {}) == 0) {
        entity_report(ctx, here, 2647);
        return return_cdecl(ctx, 0);
    }
    if (call_cdecl_at(ctx, kFileRead, here, {file, table(ctx), kEntityTableBytes}) == 0) {
        entity_report(ctx, here, 2657);
        return return_cdecl(ctx, 0);
    }
    for (uint32_t id = 0; id < kEntityCount; ++id) {
        uint32_t record = record_of(ctx, id);
        if (in_use(ctx, record)) write8(ctx, record + entity::kAnimSlot, 0);  // no animation runs after a load
    }
    call_cdecl_at(ctx, kSideActionCountersRestore, here, {});
    return_cdecl(ctx, 1);
}

// int __cdecl entity_table_write(HANDLE file)
GUEST_FUNCTION(0x4791e0, entity_table_write) {
    uint32_t file = arg(ctx, 0);
    if (call_cdecl_at(ctx, kFileWrite, here, {file, table(ctx), kEntityTableBytes}) == 0) {
        entity_report(ctx, here, 2706);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// void __cdecl side_action_counters_restore(void): each side's counter rises to the highest action number of
// its records that have acted. Neutral records (side 0xff) have no counter and are passed over.
GUEST_FUNCTION(0x4784b0, side_action_counters_restore) {
    if (table(ctx) == 0) return return_cdecl_void(ctx);
    for (uint32_t id = 0; id < kEntityCount; ++id) {
        uint32_t record = record_of(ctx, id);
        if (!in_use(ctx, record) || read8(ctx, record + entity::kState) != 1) continue;
        uint32_t side = read8(ctx, record + entity::kSide);
        if (side >= kSideCount) continue;
        uint32_t counter = kSideActionCounters + 4 * side;
        int32_t number = read8(ctx, record + entity::kActionNumber);
        if (number >= read_i32(ctx, counter)) write32(ctx, counter, static_cast<uint32_t>(number));
    }
    return_cdecl_void(ctx);
}

// EntityRecord* __cdecl entity_table_base(void)
GUEST_FUNCTION(0x477ad0, entity_table_base) { return_cdecl(ctx, table(ctx)); }

// EntityRecord* __cdecl entity_by_id(int id)
GUEST_FUNCTION(0x477ae0, entity_by_id) {
    uint32_t id = arg(ctx, 0);
    if (id == kNoEntity) {
        entity_report(ctx, here, 516);
        return return_cdecl(ctx, 0);
    }
    if (static_cast<int32_t>(id) < 0 || id >= kEntityCount) {
        entity_report(ctx, here, 522);
        return return_cdecl(ctx, 0);
    }
    uint32_t record = record_of(ctx, id);
    if (!in_use(ctx, record)) {
        entity_report(ctx, here, 528);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, record);
}

// void __cdecl entity_set_byte86(EntityRecord* e, int value)
GUEST_FUNCTION(0x477970, entity_set_byte86) {
    write8(ctx, arg(ctx, 0) + entity::kAnimSlot, static_cast<uint8_t>(arg(ctx, 1)));
    return_cdecl_void(ctx);
}

// void __cdecl entity_clear_byte86(EntityRecord* e)
GUEST_FUNCTION(0x477980, entity_clear_byte86) {
    write8(ctx, arg(ctx, 0) + entity::kAnimSlot, 0);
    return_cdecl_void(ctx);
}

// u8 __cdecl entity_get_byte86(EntityRecord* e)
GUEST_FUNCTION(0x477990, entity_get_byte86) {
    uint32_t record = arg(ctx, 0);
    if (record == 0) {
        entity_report(ctx, here, 394);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, read8(ctx, record + entity::kAnimSlot));
}

// int __cdecl entity_class_change(EntityRecord* e): the entity takes the Def67 entry its own entry changes to.
GUEST_FUNCTION(0x47a8c0, entity_class_change) {
    uint32_t record = arg(ctx, 0);
    uint8_t change_to = read8(ctx, entity_def67_record(ctx, record) + def67::kChangeTo);
    write8(ctx, record + entity::kDef67Index, change_to);
    return_cdecl(ctx, 1);
}

// int __cdecl entity_remove_at_cell(int x, int y)
GUEST_FUNCTION(0x4779c0, entity_remove_at_cell) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1);
    uint32_t cell = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (cell == 0) {
        entity_report(ctx, here, 423);
        return return_cdecl(ctx, 0);
    }
    uint32_t id = read16(ctx, cell + kCellEntityId);
    if (id == kNoEntity) {
        entity_report(ctx, here, 429);
        return return_cdecl(ctx, 0);
    }
    uint32_t record = record_of(ctx, id);
    // A removal counts as a loss of the entity's side; only sides 0..3 have a progress entry to count in.
    if (read8(ctx, record + entity::kRank77) >= 2 && (call_cdecl_at(ctx, kProgressU8_261, here, {}) & 0xff) != 0) {
        uint32_t side = read8(ctx, record + entity::kSide);
        if (side < kSideCount) {
            uint32_t entry = call_cdecl_at(ctx, kProgressEntry, here, {side});
            write8(ctx, entry + kLossCount, static_cast<uint8_t>(read8(ctx, entry + kLossCount) + 1));
        }
    }
    if (call_cdecl_at(ctx, kEntityObjectRelease, here, {record}) == 0) {
        entity_report(ctx, here, 460);
        return return_cdecl(ctx, 0);
    }
    if (call_cdecl_at(ctx, kEntityMarkCells, here, {id, kNoEntity, 0}) == 0) {
        entity_report(ctx, here, 470);
        return return_cdecl(ctx, 0);
    }
    write8(ctx, record + entity::kStrength, 0);
    return_cdecl(ctx, 1);
}

// void __cdecl entity_remove_side(int side): side 0xff takes the neutral entities, -1 none.
GUEST_FUNCTION(0x47bc60, entity_remove_side) {
    uint32_t side = arg(ctx, 0);
    for (uint32_t id = 0; id < kEntityCount; ++id) {
        uint32_t record = record_of(ctx, id);
        if (!in_use(ctx, record) || read8(ctx, record + entity::kSide) != side) continue;
        uint32_t x = read8(ctx, record + entity::kX), y = read8(ctx, record + entity::kY);
        call_cdecl_at(ctx, kMapCellSetMark, here, {x, y, 1});
        if (call_cdecl_at(ctx, kEntityRemoveAtCell, here, {x, y}) == 0) entity_report(ctx, here, 6789);
    }
    return_cdecl_void(ctx);
}

}  // namespace sporewake
