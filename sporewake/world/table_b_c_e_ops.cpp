// Operations on tables B, C and E: table B's models found again from their codes after a load, removing and
// finding table B records, moving all of table C, and taking and giving back table E records.
#include "cpu/registration.h"
#include "sporewake/world/world_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kTableBModelFromCode = 0x407540, kMissionHeaderText841 = 0x419ad0;
constexpr uint32_t kWsprintfASlot = 0x52584c;
// The two name formats of a code: one for the low bytes 100..129 (the high byte only), one for the rest (the
// letter, the high byte, the low byte and the mission's resource set); the report of a table E model.
constexpr uint32_t kSpecialNameFormat = 0x4c04b8, kCodeNameFormat = 0x4c04a8, kTableEModelFormat = 0x4c03ec;
constexpr uint32_t kLetterL = 76, kLetterl = 108;
constexpr uint8_t kNoCode = 0xff, kTableEFree = 0xff;
constexpr uint32_t kTableEHandedOut = 80, kTableELast = 80;
// wsprintfA writes at most 1024 characters and the terminator.
constexpr uint32_t kNameRoom = 1028;

namespace record {
constexpr uint32_t kCodeLow = 0x40, kCodeHigh = 0x41, kKind = 0x40, kParameter = 0x41, kValues = 0x20;
}

uint32_t table_b_record(const CpuContext& ctx, uint32_t i) { return read32(ctx, kTableBRecords) + kTableBSize * i; }
uint32_t table_e_record(const CpuContext& ctx, uint32_t i) { return read32(ctx, kTableERecords) + kTableESize * i; }

uint32_t magnitude(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

}  // namespace

// int __cdecl table_b_resolve_models(void): records without a code keep their handle.
GUEST_FUNCTION(0x404d30, table_b_resolve_models) {
    int32_t count = read_i32(ctx, kTableBCount);
    bool failed = false;
    {
        GuestLocals handle(ctx, 4);
        for (int32_t i = 0; i < count && !failed; ++i) {
            uint32_t r = table_b_record(ctx, static_cast<uint32_t>(i));
            uint32_t code = read8(ctx, r + record::kCodeLow) | read8(ctx, r + record::kCodeHigh) << 8;
            if (call_cdecl_at(ctx, kTableBModelFromCode, here, {kLetterL, code, handle.at}) == 0) {
                failed = true;
            } else if (read8(ctx, r + record::kCodeLow) != kNoCode) {
                write32(ctx, r + world_object::kModel, read32(ctx, handle.at));
            }
        }
    }
    if (failed) world_report(ctx, here, 781);
    return_cdecl(ctx, failed ? 0 : 1);
}

// int __cdecl table_b_model_from_code(int letter, int code, u32* handle)
GUEST_FUNCTION(0x407540, table_b_model_from_code) {
    uint32_t letter = arg(ctx, 0) & 0xff, low = arg(ctx, 1) & 0xff, high = (arg(ctx, 1) >> 8) & 0xff,
             out = arg(ctx, 2);
    if (low == kNoCode) return return_cdecl(ctx, 1);
    if (letter != kLetterL && letter != kLetterl) {
        world_report(ctx, here, 4455);
        return return_cdecl(ctx, 0);
    }
    uint32_t model = 0;
    {
        GuestLocals name(ctx, kNameRoom);
        uint32_t wsprintf = import_target(ctx, kWsprintfASlot);
        if (low >= 100 && low <= 129) {
            call_cdecl_at(ctx, wsprintf, here, {name.at, kSpecialNameFormat, high});
        } else {
            uint32_t resource_set = call_cdecl_at(ctx, kMissionHeaderText841, here, {});
            call_cdecl_at(ctx, wsprintf, here, {name.at, kCodeNameFormat, letter, high, low, resource_set});
        }
        model = call_cdecl_at(ctx, kEngineCallMarshalled, here, {name.at});
    }
    write32(ctx, out, model);
    if (model == kNoModel) {
        world_report(ctx, here, 4440);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl table_b_remove(int id): the records after it move up one place, in order.
GUEST_FUNCTION(0x406c30, table_b_remove) {
    int32_t id = arg_i32(ctx, 0), count = read_i32(ctx, kTableBCount);
    if (count == 0 || id < 0 || id >= count) return return_cdecl(ctx, 0);
    for (int32_t k = id; k < count - 1; ++k) {
        uint32_t to = table_b_record(ctx, static_cast<uint32_t>(k));
        for (uint32_t i = 0; i < kTableBSize; ++i) write8(ctx, to + i, read8(ctx, to + kTableBSize + i));
    }
    write32(ctx, kTableBCount, static_cast<uint32_t>(count - 1));
    return_cdecl(ctx, 1);
}

// TableBRecord* __cdecl table_b_find_near(int x, int y, int z, int lx, int ly, int lz, int* index): the nearest
// record inside the box, by the sum of the distances on the three axes; the lowest index wins ties.
GUEST_FUNCTION(0x406f20, table_b_find_near) {
    int32_t p[3] = {arg_i32(ctx, 0), arg_i32(ctx, 1), arg_i32(ctx, 2)};
    int32_t limit[3] = {arg_i32(ctx, 3), arg_i32(ctx, 4), arg_i32(ctx, 5)};
    uint32_t out = arg(ctx, 6);
    int32_t count = read_i32(ctx, kTableBCount);
    uint32_t best = 0xFFFFFFFFu, result = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t r = table_b_record(ctx, static_cast<uint32_t>(i));
        uint32_t d = 0;
        bool inside = true;
        for (uint32_t axis = 0; axis < 3 && inside; ++axis) {
            int32_t delta = static_cast<int32_t>(static_cast<uint32_t>(p[axis]) -
                                                 read32(ctx, r + world_object::kX + 4 * axis));
            // The absolute value as the game takes it: -2^31 stays negative and so lies inside any box.
            int32_t size = delta < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(delta)) : delta;
            inside = size < limit[axis];
            d += magnitude(delta);
        }
        if (!inside || d >= best) continue;
        best = d;
        result = r;
        write32(ctx, out, static_cast<uint32_t>(i));
    }
    return_cdecl(ctx, result);
}

// int __cdecl table_c_move_all(int dx, int dy, int dz, int da, int db, int dc)
GUEST_FUNCTION(0x407e30, table_c_move_all) {
    int32_t count = read_i32(ctx, kTableCCount);
    uint32_t base = read32(ctx, kTableCRecords);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t r = base + kTableCSize * static_cast<uint32_t>(i);
        for (uint32_t axis = 0; axis < 3; ++axis) {
            uint32_t at = r + world_object::kX + 4 * axis;
            write32(ctx, at, read32(ctx, at) + arg(ctx, axis));
            uint32_t angle = r + world_object::kAngleA + 2 * axis;
            write16(ctx, angle, static_cast<uint16_t>(read16(ctx, angle) + arg(ctx, 3 + axis)));
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl table_e_add(const char* name, int x, int y, int z, nine values, int kind, int parameter): the
// index of the record taken among 0..79, or -1.
GUEST_FUNCTION(0x4069c0, table_e_add) {
    uint32_t name = arg(ctx, 0);
    uint32_t free = kTableEHandedOut;
    for (uint32_t i = 0; i < kTableEHandedOut && free == kTableEHandedOut; ++i)
        if (read8(ctx, table_e_record(ctx, i) + record::kKind) == kTableEFree) free = i;
    if (free == kTableEHandedOut) return return_cdecl(ctx, 0xFFFFFFFFu);
    uint32_t model = call_cdecl_at(ctx, kEngineCallMarshalled, here, {name});
    if (model == kNoModel) {
        call_cdecl_at(ctx, kWorldDebugReport, here, {kTableEModelFormat, name});
        return return_cdecl(ctx, 0xFFFFFFFFu);
    }
    uint32_t r = table_e_record(ctx, free);
    write32(ctx, r + world_object::kX, arg(ctx, 1));
    write32(ctx, r + world_object::kY, arg(ctx, 2));
    write32(ctx, r + world_object::kZ, arg(ctx, 3));
    for (uint32_t v = 0; v < 9; ++v) write16(ctx, r + record::kValues + 2 * v, static_cast<uint16_t>(arg(ctx, 4 + v)));
    write32(ctx, r + world_object::kModel, model);
    write32(ctx, r + world_object::kRadius, 0);
    write32(ctx, r + world_object::kZero, 0);
    write8(ctx, r + record::kKind, static_cast<uint8_t>(arg(ctx, 13)));
    write8(ctx, r + record::kParameter, static_cast<uint8_t>(arg(ctx, 14)));
    return_cdecl(ctx, free);
}

// int __cdecl table_e_release(int id): records 0..80.
GUEST_FUNCTION(0x406960, table_e_release) {
    int32_t id = arg_i32(ctx, 0);
    if (id < 0 || id > static_cast<int32_t>(kTableELast)) {
        world_report(ctx, here, id == 255 ? 2953 : 2957);
        return return_cdecl(ctx, 0);
    }
    write8(ctx, table_e_record(ctx, static_cast<uint32_t>(id)) + record::kKind, kTableEFree);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
