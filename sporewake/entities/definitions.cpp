// The two definition tables that the start-up script fills: 21 items (Def42) and 50 entries of which every
// entity has one (Def67). Their clearing at start, the unit screen's browsing within a category range, the
// refills of an entity's six counter bytes and an entity's equipment value.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kDef42NameSize = 30, kDef67NameSize = 36;
// Def67 entries from this index on are never answered by the forward search.
constexpr int32_t kDef67ForwardLimit = 20;

// A name counts when it differs from the game's empty string.
bool named(const CpuContext& ctx, uint32_t name) {
    for (uint32_t i = 0;; ++i) {
        uint8_t a = read8(ctx, name + i), b = read8(ctx, kEmptyString + i);
        if (a != b) return true;
        if (a == 0) return false;
    }
}

struct Table {
    uint32_t base, size;
    int32_t count;
    uint32_t name, category;
};
constexpr Table kDef42{kDef42Table, kDef42Size, static_cast<int32_t>(kDef42Count), def42::kName, def42::kCategory};
constexpr Table kDef67{kDef67Table, kDef67Size, static_cast<int32_t>(kDef67Count), def67::kName, def67::kCategory};

bool qualifies(const CpuContext& ctx, const Table& t, int32_t i, int32_t low, int32_t high) {
    uint32_t entry = t.base + t.size * static_cast<uint32_t>(i);
    int32_t category = read8(ctx, entry + t.category);
    return named(ctx, entry + t.name) && low <= category && category <= high;
}

// The search of (index, low, high, ignored, out), forwards (step 1) or backwards (step -1). Candidates outside
// the table end the search, whatever the start index. Answers eax.
void search(CpuContext& ctx, const Table& t, int32_t step, int32_t limit) {
    int32_t index = arg_i32(ctx, 0), low = arg_i32(ctx, 1), high = arg_i32(ctx, 2);
    uint32_t out = arg(ctx, 4);
    int32_t i = index + step;
    if (step < 0 && i >= t.count) i = t.count - 1;
    for (; i >= 0 && i < t.count; i += step) {
        if (i < limit && qualifies(ctx, t, i, low, high)) {
            write32(ctx, out, static_cast<uint32_t>(i));
            return return_cdecl(ctx, 1);
        }
    }
    return_cdecl(ctx, 0);
}

// A refill pair: the entity's counter byte and the entry's value for it.
struct Pair {
    uint32_t entity_byte, entry_byte;
};

int32_t refill(CpuContext& ctx, uint32_t entry, uint32_t e, bool apply, const Pair* pairs, size_t count) {
    int32_t total = 0;
    for (size_t k = 0; k < count; ++k) {
        uint8_t have = read8(ctx, e + pairs[k].entity_byte), limit = read8(ctx, entry + pairs[k].entry_byte);
        if (have >= limit) continue;
        total += limit - have;
        if (apply) write8(ctx, e + pairs[k].entity_byte, limit);
    }
    return total;
}

}  // namespace

// void __cdecl def42_table_clear(void)
GUEST_FUNCTION(0x477b70, def42_table_clear) {
    for (uint32_t i = 0; i < kDef42Count; ++i) {
        write8(ctx, def42_record(i) + def42::kUsed, 0);
        copy_text_cut(ctx, def42_record(i) + def42::kName, kEmptyString, kDef42NameSize);
    }
    return_cdecl_void(ctx);
}

// void __cdecl def67_table_clear(void)
GUEST_FUNCTION(0x477bb0, def67_table_clear) {
    for (uint32_t i = 0; i < kDef67Count; ++i) {
        write8(ctx, def67_record(i) + def67::kUsed, 0);
        copy_text_cut(ctx, def67_record(i) + def67::kName, kEmptyString, kDef67NameSize);
    }
    return_cdecl_void(ctx);
}

// int __cdecl def42_next_defined(int index, int low, int high, int, u32* out)
GUEST_FUNCTION(0x47a000, def42_next_defined) { search(ctx, kDef42, 1, kDef42.count); }
// int __cdecl def42_prev_defined(int index, int low, int high, int, u32* out)
GUEST_FUNCTION(0x47a090, def42_prev_defined) { search(ctx, kDef42, -1, kDef42.count); }
// int __cdecl def67_next_defined(int index, int low, int high, int, u32* out)
GUEST_FUNCTION(0x47a120, def67_next_defined) { search(ctx, kDef67, 1, kDef67ForwardLimit); }
// int __cdecl def67_prev_defined(int index, int low, int high, int, u32* out)
GUEST_FUNCTION(0x47a1b0, def67_prev_defined) { search(ctx, kDef67, -1, kDef67.count); }

// int __cdecl entity_refill_from_def67(int index, EntityRecord* e, int apply)
GUEST_FUNCTION(0x47a600, entity_refill_from_def67) {
    uint32_t index = arg(ctx, 0), e = arg(ctx, 1);
    bool apply = arg(ctx, 2) != 0;
    if (index >= kDef67Count) {
        entity_report(ctx, here, 4677);
        return return_cdecl(ctx, 0xFFFFFFFFu);
    }
    static constexpr Pair kPairs[] = {{27, def67::kRefillLimits},
                                      {28, def67::kRefillLimits + 1},
                                      {29, def67::kRefillLimits + 2},
                                      {26, def67::kRefillLimits + 3}};
    return_cdecl(ctx, static_cast<uint32_t>(refill(ctx, def67_record(index), e, apply, kPairs, 4)));
}

// int __cdecl entity_refill_from_def42(int index, EntityRecord* e, int apply)
GUEST_FUNCTION(0x47a6e0, entity_refill_from_def42) {
    uint32_t index = arg(ctx, 0), e = arg(ctx, 1);
    bool apply = arg(ctx, 2) != 0;
    if (index >= kDef42Count) {
        entity_report(ctx, here, 4750);
        return return_cdecl(ctx, 0xFFFFFFFFu);
    }
    // The entry's limits +35..+40 are for the counters +26..+31; the refill takes them in this order.
    static constexpr Pair kPairs[] = {{27, 36}, {28, 37}, {29, 38}, {26, 35}, {31, 40}, {30, 39}};
    return_cdecl(ctx, static_cast<uint32_t>(refill(ctx, def42_record(index), e, apply, kPairs, 6)));
}

// int __cdecl entity_equipment_value(EntityRecord* e)
GUEST_FUNCTION(0x4776e0, entity_equipment_value) {
    uint32_t e = arg(ctx, 0);
    int32_t sum = read8(ctx, entity_def67_record(ctx, e) + def67::kPrice);
    for (uint32_t i = 0; i < kDef42Count; ++i)
        if (holds_item(ctx, e, i)) sum += read8(ctx, def42_record(i) + def42::kPrice);
    // Item 7 takes the price of item 1 off, held or not.
    if (holds_item(ctx, e, 7)) sum -= read8(ctx, def42_record(1) + def42::kPrice);
    return_cdecl(ctx, static_cast<uint32_t>((sum + 50) / 10));
}

}  // namespace sporewake
