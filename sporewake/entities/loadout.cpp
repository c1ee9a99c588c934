// An entity's loadout: the items it carries (one flag per Def42 item) and its Def67 entry. Adding an item or
// installing an entry tops the refill bytes up from the definition and charges 12 per unit to byte +24.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kRefillFromDef42 = 0x47a6e0, kRefillFromDef67 = 0x47a600, kEntityResetStats = 0x4759e0;
constexpr uint32_t kChargeByte = 24, kChargePerUnit = 12;

void clear_items(CpuContext& ctx, uint32_t e, uint32_t first, uint32_t last) {
    for (uint32_t k = first; k <= last; ++k) write8(ctx, e + entity::item(k), 0);
}

// The charge of `total` units topped up: taken from byte +24 (which wraps) and reported in full.
void charge(CpuContext& ctx, uint32_t e, int32_t total, uint32_t report) {
    uint32_t amount = kChargePerUnit * static_cast<uint32_t>(total);
    write8(ctx, e + kChargeByte, static_cast<uint8_t>(read8(ctx, e + kChargeByte) - amount));
    write32(ctx, report, amount);
}

}  // namespace

// int __cdecl entity_def42_toggle(EntityRecord* e, int item, int* report): removes a carried item, or adds one
// under its group's rule.
GUEST_FUNCTION(0x4755d0, entity_def42_toggle) {
    uint32_t e = arg(ctx, 0), report = arg(ctx, 2);
    int32_t item = arg_i32(ctx, 1);
    if (item < 0 || item >= static_cast<int32_t>(kDef42Count)) return return_cdecl(ctx, 0);
    uint32_t k = static_cast<uint32_t>(item);
    if (read8(ctx, e + entity::item(k)) != 0) {
        write8(ctx, e + entity::item(k), 0);
        return return_cdecl(ctx, 1);
    }
    if (k == 7) {
        write8(ctx, e + entity::item(1), 1);
    } else if (k >= 10 && k <= 13) {
        clear_items(ctx, e, 10, 13);
    } else if (k <= 1) {
        clear_items(ctx, e, 0, 1);
    } else if (k == 3 || k == 4) {
        clear_items(ctx, e, 3, 4);
    } else if (k == 15 || k == 16) {
        clear_items(ctx, e, 15, 16);
    }
    write8(ctx, e + entity::item(k), 1);
    int32_t total = static_cast<int32_t>(call_cdecl_at(ctx, kRefillFromDef42, here, {k, e, 1}));
    charge(ctx, e, total, report);
    call_cdecl_at(ctx, kEntityResetStats, here, {e});
    return_cdecl(ctx, 1);
}

// int __cdecl entity_def67_set(EntityRecord* e, int entry, int* report)
GUEST_FUNCTION(0x475680, entity_def67_set) {
    uint32_t e = arg(ctx, 0), report = arg(ctx, 2);
    int32_t entry = arg_i32(ctx, 1);
    if (entry < 0 || entry >= static_cast<int32_t>(kDef67Count)) return return_cdecl(ctx, 0);
    write8(ctx, e + entity::kDef67Index, static_cast<uint8_t>(entry));
    int32_t total =
        static_cast<int32_t>(call_cdecl_at(ctx, kRefillFromDef67, here, {static_cast<uint32_t>(entry), e, 1}));
    charge(ctx, e, total, report);
    call_cdecl_at(ctx, kEntityResetStats, here, {e});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
