// The world tables: the record blocks of tables A to E, created once at start with the object framework and
// the world scene, the getters by 16-bit id, the counts and clears, the cell objects of table D and the header
// object.
#include "cpu/registration.h"
#include "sporewake/framework/framework_module.h"
#include "sporewake/world/world_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kObjfwInit = 0x485900, kObjfwShutdown = 0x487b13, kCheckDataFiles = 0x407e90,
                   kTableFInit = 0x405f70, kTableAInit = 0x405060, kEffectsCreate = 0x41de40,
                   kEffectsFree = 0x41de90;
constexpr uint32_t kSceneName = 0x4c0020;
constexpr unsigned kRegistrySceneSlot = 7;
// The report of a model name the engine does not have.
constexpr uint32_t kModelFormat = 0x4c0094, kModelText = 0x4c009c;
// Table D keeps its last record, table E its last record, beyond those they fill.
constexpr uint32_t kTableDFilled = 2500, kTableEFilled = 80;
constexpr uint8_t kTableEFree = 0xff;

struct Block {
    uint32_t handle, records, size, tag, line;
};
constexpr Block kBlocks[5] = {
    {kTableAHandle, kTableARecords, kTableASize * kTableARecordCount, 0x4bfffc, 286},
    {kTableBHandle, kTableBRecords, kTableBSize * kTableBRecordCount, 0x4bffdc, 300},
    {kTableCHandle, kTableCRecords, kTableCSize * kTableCRecordCount, 0x4bffbc, 312},
    {kTableDHandle, kTableDRecords, kTableDSize * kTableDRecordCount, 0x4bff9c, 324},
    {kTableEHandle, kTableERecords, kTableESize * kTableERecordCount, 0x4bff78, 336},
};
constexpr uint32_t kFreeLines[5] = {381, 387, 393, 399, 405};

// A counted table's record, for an id up to its count. An id equal to a full block's count would lie past the
// block, and is answered 0.
uint32_t counted_record(CpuContext& ctx, uint32_t records, uint32_t count, uint32_t size, uint32_t capacity) {
    int32_t id = static_cast<int32_t>(arg(ctx, 0) & 0xffff);
    if (id > read_i32(ctx, count) || static_cast<uint32_t>(id) >= capacity) return 0;
    return read32(ctx, records) + size * static_cast<uint32_t>(id);
}

void report_model(CpuContext& ctx, uint32_t return_to, uint32_t name) {
    call_cdecl_at(ctx, kWorldDebugReport, return_to, {kModelFormat, kModelText, name});
}

}  // namespace

std::vector<uint8_t> world_records(const CpuContext& ctx) {
    std::vector<uint8_t> out(kWorldBlockSize);
    copy_from_guest(ctx, out.data(), kWorldBlock, kWorldBlockSize);
    for (const Block& b : kBlocks) {
        const size_t at = out.size();
        out.resize(at + b.size);
        copy_from_guest(ctx, out.data() + at, read32(ctx, b.records), b.size);
    }
    return out;
}

void put_back_world_records(CpuContext& ctx, const std::vector<uint8_t>& records) {
    if (records.size() < kWorldBlockSize) return;
    copy_to_guest(ctx, kWorldBlock, records.data(), kWorldBlockSize);
    size_t at = kWorldBlockSize;
    for (const Block& b : kBlocks) {
        if (at + b.size > records.size()) return;
        copy_to_guest(ctx, read32(ctx, b.records), records.data() + at, b.size);
        at += b.size;
    }
}

// int __cdecl world_tables_create(void)
GUEST_FUNCTION(0x4046a0, world_tables_create) {
    if (call_cdecl_at(ctx, kObjfwInit, here, {}) == 0) {
        world_report(ctx, here, 244);
        return return_cdecl(ctx, 0);
    }
    if (call_cdecl_at(ctx, kCheckDataFiles, here, {}) == 0) {
        world_report(ctx, here, 254);
        return return_cdecl(ctx, 0);
    }
    {
        GuestLocals name(ctx, 8);
        slot_call(ctx, kStringConstruct, name.at, here, {kSceneName, 1});
        uint32_t registry = read32(ctx, kObjectRegistry);
        write32(ctx, kWorldScene, call_virtual(ctx, registry, kRegistrySceneSlot, here, {name.at}));
        slot_call(ctx, kStringDestruct, name.at, here);
    }
    call_cdecl_at(ctx, kTableFInit, here, {});
    write32(ctx, kSceneryHidden, 0);
    for (const Block& b : kBlocks) {
        if (call_cdecl_at(ctx, kWorldTrackedAlloc, here, {b.handle, b.size, b.tag}) == 0) {
            world_report(ctx, here, b.line);
            return return_cdecl(ctx, 0);
        }
        write32(ctx, b.records, read32(ctx, world_tracked_block(read32(ctx, b.handle))));
        if (b.handle == kTableAHandle) call_cdecl_at(ctx, kTableAInit, here, {});
    }
    if (call_cdecl_at(ctx, kEffectsCreate, here, {}) == 0) {
        world_report(ctx, here, 348);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl world_tables_free(void)
GUEST_FUNCTION(0x404980, world_tables_free) {
    call_cdecl_at(ctx, kObjfwShutdown, here, {});
    for (uint32_t i = 0; i < 5; ++i) {
        if (call_cdecl_at(ctx, kWorldTrackedFree, here, {read32(ctx, kBlocks[i].handle)}) == 0)
            world_report(ctx, here, kFreeLines[i]);
    }
    if (call_cdecl_at(ctx, kEffectsFree, here, {}) == 0) world_report(ctx, here, 411);
    return_cdecl(ctx, 1);
}

// TableARecord* __cdecl table_a_get(u16 id)
GUEST_FUNCTION(0x404bd0, table_a_get) {
    uint32_t id = arg(ctx, 0) & 0xffff;
    return_cdecl(ctx, id < kTableARecordCount ? read32(ctx, kTableARecords) + kTableASize * id : 0);
}

// TableERecord* __cdecl table_e_get(u16 id)
GUEST_FUNCTION(0x404c00, table_e_get) {
    uint32_t id = arg(ctx, 0) & 0xffff;
    if (id >= kTableERecordCount) {
        world_report(ctx, here, 647);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, read32(ctx, kTableERecords) + kTableESize * id);
}

// TableDRecord* __cdecl table_d_get(u16 id)
GUEST_FUNCTION(0x404c40, table_d_get) {
    return_cdecl(ctx, counted_record(ctx, kTableDRecords, kTableDCount, kTableDSize, kTableDRecordCount));
}

// TableBRecord* __cdecl table_b_get(u16 id)
GUEST_FUNCTION(0x404c70, table_b_get) {
    return_cdecl(ctx, counted_record(ctx, kTableBRecords, kTableBCount, kTableBSize, kTableBRecordCount));
}

// TableCRecord* __cdecl table_c_get(u16 id)
GUEST_FUNCTION(0x404ca0, table_c_get) {
    return_cdecl(ctx, counted_record(ctx, kTableCRecords, kTableCCount, kTableCSize, kTableCRecordCount));
}

// int __cdecl table_b_count(void)
GUEST_FUNCTION(0x407410, table_b_count) { return_cdecl(ctx, read32(ctx, kTableBCount)); }
// int __cdecl table_c_count(void)
GUEST_FUNCTION(0x407420, table_c_count) { return_cdecl(ctx, read32(ctx, kTableCCount)); }
// TableBRecord* __cdecl table_b_last_added(void)
GUEST_FUNCTION(0x404f70, table_b_last_added) { return_cdecl(ctx, read32(ctx, kLastTableBRecord)); }

// int __cdecl table_b_clear(void)
GUEST_FUNCTION(0x404a80, table_b_clear) {
    write32(ctx, kTableBCount, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl table_c_clear(void)
GUEST_FUNCTION(0x404a90, table_c_clear) {
    write32(ctx, kTableCCount, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl table_d_clear(void): records 0..2499 marked, the count 0.
GUEST_FUNCTION(0x404aa0, table_d_clear) {
    uint32_t records = read32(ctx, kTableDRecords);
    for (uint32_t i = 0; i < kTableDFilled; ++i) write32(ctx, records + kTableDSize * i + 0x40, 1);
    write32(ctx, kTableDCount, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl table_e_clear(void): records 0..79 free.
GUEST_FUNCTION(0x405040, table_e_clear) {
    uint32_t records = read32(ctx, kTableERecords);
    for (uint32_t i = 0; i < kTableEFilled; ++i) write8(ctx, records + kTableESize * i + 0x40, kTableEFree);
    return_cdecl(ctx, 1);
}

// int __cdecl header_object_clear(void)
GUEST_FUNCTION(0x404ad0, header_object_clear) {
    write32(ctx, kHeaderObjectPresent, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl table_d_add(const char* name, int x, int y, int z, int a, int b, int c, int cell_x, int cell_y,
// u16* out_id): the object of one map cell. A name the engine lacks still takes a record number.
GUEST_FUNCTION(0x404ae0, table_d_add) {
    uint32_t name = arg(ctx, 0), out_id = arg(ctx, 9);
    uint32_t n = read32(ctx, kTableDCount);
    if (static_cast<int32_t>(n) >= static_cast<int32_t>(kTableDFilled)) {
        world_report(ctx, here, 529);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, kTableDCount, n + 1);
    uint32_t model = call_cdecl_at(ctx, kEngineCallMarshalled, here, {name});
    if (model == kNoModel) {
        world_report(ctx, here, 557);
        report_model(ctx, here, name);
        return return_cdecl(ctx, 0);
    }
    uint32_t r = read32(ctx, kTableDRecords) + kTableDSize * n;
    write32(ctx, r + world_object::kX, arg(ctx, 1));
    write32(ctx, r + world_object::kY, arg(ctx, 2));
    write32(ctx, r + world_object::kZ, arg(ctx, 3));
    write16(ctx, r + world_object::kAngleA, static_cast<uint16_t>(arg(ctx, 4)));
    write16(ctx, r + world_object::kAngleB, static_cast<uint16_t>(arg(ctx, 5)));
    write16(ctx, r + world_object::kAngleC, static_cast<uint16_t>(arg(ctx, 6)));
    write32(ctx, r + world_object::kModel, model);
    write8(ctx, r + 0x44, static_cast<uint8_t>(arg(ctx, 7)));
    write8(ctx, r + 0x45, static_cast<uint8_t>(arg(ctx, 8)));
    write32(ctx, r + world_object::kZero, 0);
    write32(ctx, r + 0x40, 1);
    write16(ctx, out_id, static_cast<uint16_t>(n));
    return_cdecl(ctx, 1);
}

// int __cdecl header_object_set(const char* name, int x, int y, int z, int a, int b, int c)
GUEST_FUNCTION(0x404da0, header_object_set) {
    uint32_t name = arg(ctx, 0);
    uint32_t model = call_cdecl_at(ctx, kEngineCallMarshalled, here, {name});
    if (model == kNoModel) {
        report_model(ctx, here, name);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, kHeaderObject + world_object::kX, arg(ctx, 1));
    write32(ctx, kHeaderObject + world_object::kY, arg(ctx, 2));
    write32(ctx, kHeaderObject + world_object::kZ, arg(ctx, 3));
    write16(ctx, kHeaderObject + world_object::kAngleA, static_cast<uint16_t>(arg(ctx, 4)));
    write16(ctx, kHeaderObject + world_object::kAngleB, static_cast<uint16_t>(arg(ctx, 5)));
    write16(ctx, kHeaderObject + world_object::kAngleC, static_cast<uint16_t>(arg(ctx, 6)));
    write32(ctx, kHeaderObject + world_object::kModel, model);
    write32(ctx, kHeaderObject + world_object::kZero, 0);
    write32(ctx, kHeaderObjectPresent, 1);
    return_cdecl(ctx, 1);
}

// void __cdecl world_tables_refresh(void): the block pointers of tables A, B, D and C read again.
GUEST_FUNCTION(0x404cd0, world_tables_refresh) {
    for (uint32_t i : {0u, 1u, 3u, 2u})
        write32(ctx, kBlocks[i].records, read32(ctx, world_tracked_block(read32(ctx, kBlocks[i].handle))));
    return_cdecl_void(ctx);
}

}  // namespace sporewake
