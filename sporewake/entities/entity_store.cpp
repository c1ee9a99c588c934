// The entity store: five groups (numbered like the sides) of 31 record slots that keep entities between
// missions. Slots 0..29 hold a group's records, packed from slot 0; slot 30 is a spare that stays free. A saved
// game holds the first 5460 bytes of the store.
//
// Only five groups exist: a group index outside 0..4 (a saved progress record may name any number of groups) is
// refused by every routine, so nothing reaches past the store.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kStore = kEntityStore, kGroupBytes = kEntityStoreGroupBytes, kGroups = kEntityStoreGroups, kSlots = 30,
                   kSpareSlot = 30;
constexpr uint32_t kSavedBytes = 5460;
constexpr uint32_t kNameFormat = 0x4ccc8c;
constexpr uint32_t kSprintfSlot = 0x5256c0;
constexpr uint32_t kRandomInt = 0x4638e0, kFileRead = 0x438bd0, kFileWrite = 0x438bf0, kStrtabCurrent = 0x4710d0,
                   kStrtabSelect = 0x471090, kStrtabGet = 0x470fe0, kEntityResetStats = 0x4759e0,
                   kProgressU8_280 = 0x43b310, kProgressU8_464 = 0x43b740, kProgress488 = 0x43b0d0,
                   kProgress504 = 0x43b270, kProgressCountA = 0x43b700, kStoreClear = 0x478600,
                   kStoreAddGenerated = 0x4789b0;
// The default records' names: strings 60..62 of string table 3.
constexpr uint32_t kDefaultsStringTable = 3, kDefaultsFirstString = 60;
// Room for a formatted name before it is cut to the name field.
constexpr uint32_t kNameRoom = 256;
// The experience of a generated record is this many times the game's step.
constexpr uint32_t kExperienceStep = 12;
constexpr uint8_t kMarkedExperience = 120;

constexpr uint32_t slot_address(uint32_t group, uint32_t slot) {
    return kStore + kGroupBytes * group + kEntitySize * slot;
}
bool slot_used(const CpuContext& ctx, uint32_t group, uint32_t slot) {
    return read8(ctx, slot_address(group, slot) + entity::kStrength) != 0;
}
void copy_bytes(CpuContext& ctx, uint32_t dst, uint32_t src, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) write8(ctx, dst + i, read8(ctx, src + i));
}
void fill_bytes(CpuContext& ctx, uint32_t dst, uint32_t count, uint8_t v) {
    for (uint32_t i = 0; i < count; ++i) write8(ctx, dst + i, v);
}
bool existing_group(int32_t group) { return group >= 0 && group < static_cast<int32_t>(kGroups); }
// Adding, removing and generating accept the groups 0..N that exist.
bool group_in_play(CpuContext& ctx, uint32_t here, int32_t group) {
    int32_t n = static_cast<int32_t>(call_cdecl_at(ctx, kProgressU8_280, here, {}) & 0xff);
    return existing_group(group) && group <= n;
}
// The first free slot among 0..29, or kSlots.
uint32_t first_free_slot(const CpuContext& ctx, uint32_t group) {
    uint32_t slot = 0;
    while (slot < kSlots && slot_used(ctx, group, slot)) ++slot;
    return slot;
}
// The used or free slots of one of the groups 0..N-1.
uint32_t count_slots(CpuContext& ctx, uint32_t here, int32_t group, bool used) {
    int32_t n = static_cast<int32_t>(call_cdecl_at(ctx, kProgressU8_280, here, {}) & 0xff);
    if (!existing_group(group) || group > n - 1) return 0;
    uint32_t count = 0;
    for (uint32_t slot = 0; slot < kSlots; ++slot)
        if (slot_used(ctx, static_cast<uint32_t>(group), slot) == used) ++count;
    return count;
}
// random_int(1, 6) truncated: a die roll.
uint8_t roll_die(CpuContext& ctx, uint32_t here) {
    call_cdecl_at(ctx, kRandomInt, here, {1, 6});
    return static_cast<uint8_t>(crt_ftol(ctx, here));
}

}  // namespace

// void __cdecl entity_store_clear(void): slots 0..29 of every group; the spare slots keep their bytes.
GUEST_FUNCTION(0x478600, entity_store_clear) {
    for (uint32_t group = 0; group < kGroups; ++group) fill_bytes(ctx, slot_address(group, 0), kSlots * kEntitySize, 0);
    return_cdecl_void(ctx);
}

// void __cdecl entity_store_sort(int group): by experience, highest first; a stable bubble sort that moves
// records only past records in use.
GUEST_FUNCTION(0x478630, entity_store_sort) {
    int32_t group = arg_i32(ctx, 0);
    if (!existing_group(group)) return return_cdecl_void(ctx);
    uint32_t g = static_cast<uint32_t>(group);
    {
        GuestLocals held(ctx, kEntitySize);
        for (uint32_t pass = kSlots; pass >= 1; --pass) {
            for (uint32_t i = 1; i <= pass; ++i) {
                uint32_t a = slot_address(g, i - 1), b = slot_address(g, i);
                if (!slot_used(ctx, g, i - 1) || !slot_used(ctx, g, i)) continue;
                if (read8(ctx, a + entity::kExperience) >= read8(ctx, b + entity::kExperience)) continue;
                copy_bytes(ctx, held.at, a, kEntitySize);
                copy_bytes(ctx, a, b, kEntitySize);
                copy_bytes(ctx, b, held.at, kEntitySize);
            }
        }
    }
    return_cdecl_void(ctx);
}

// void __cdecl entity_store_mark_group(int group)
GUEST_FUNCTION(0x4786e0, entity_store_mark_group) {
    int32_t group = arg_i32(ctx, 0);
    if (existing_group(group)) {
        for (uint32_t slot = 0; slot < kSlots; ++slot)
            if (slot_used(ctx, static_cast<uint32_t>(group), slot))
                write8(ctx, slot_address(static_cast<uint32_t>(group), slot) + 24, kMarkedExperience);
    }
    return_cdecl_void(ctx);
}

// int __cdecl entity_store_setup_defaults(int mode): mode 2 keeps the store empty; mode 1 gives group 0 its
// three starting records.
GUEST_FUNCTION(0x478710, entity_store_setup_defaults) {
    if (arg(ctx, 0) == 2) return return_cdecl(ctx, 1);
    static constexpr uint32_t kLines[3] = {1819, 1824, 1829};
    for (uint32_t line : kLines) {
        if (call_cdecl_at(ctx, kStoreAddGenerated, here, {0}) == 0) {
            entity_report(ctx, here, line);
            return return_cdecl(ctx, 0);
        }
    }
    uint32_t previous = call_cdecl_at(ctx, kStrtabCurrent, here, {});
    call_cdecl_at(ctx, kStrtabSelect, here, {kDefaultsStringTable});
    for (uint32_t slot = 0; slot < 3; ++slot) {
        // A name the string table cannot give leaves the generated name; a longer one is cut to the field.
        uint32_t text = call_cdecl_at(ctx, kStrtabGet, here, {kDefaultsFirstString + slot});
        if (text != 0) copy_text_cut(ctx, slot_address(0, slot) + entity::kName, text, entity::kNameSize);
    }
    struct Bytes {
        uint32_t slot, offset;
        uint8_t value;
    };
    static constexpr Bytes kDefaults[] = {
        {0, 23, 17}, {0, 24, 0},  {0, 27, 1},  {0, 31, 2},  {0, 76, 23}, {0, 77, 2}, {0, 85, 10},
        {1, 23, 12}, {1, 24, 0},  {1, 30, 2},  {1, 48, 1},  {1, 85, 3},
        {2, 23, 12}, {2, 24, 12}, {2, 28, 1},  {2, 85, 4},
    };
    for (const Bytes& b : kDefaults) write8(ctx, slot_address(0, b.slot) + b.offset, b.value);
    if (previous != 0xFFFFFFFFu) call_cdecl_at(ctx, kStrtabSelect, here, {previous});
    return_cdecl(ctx, 1);
}

// int __cdecl entity_store_free_count(int group)
GUEST_FUNCTION(0x4788c0, entity_store_free_count) {
    return_cdecl(ctx, count_slots(ctx, here, arg_i32(ctx, 0), false));
}

// int __cdecl entity_store_copy_group(int from, int to): slots 0..29. Answers 0 for a group that does not exist.
GUEST_FUNCTION(0x478910, entity_store_copy_group) {
    int32_t from = arg_i32(ctx, 0), to = arg_i32(ctx, 1);
    if (!existing_group(from) || !existing_group(to)) return return_cdecl(ctx, 0);
    copy_bytes(ctx, slot_address(static_cast<uint32_t>(to), 0), slot_address(static_cast<uint32_t>(from), 0),
               kSlots * kEntitySize);
    return_cdecl(ctx, 1);
}

// int __cdecl entity_store_used_count(int group)
GUEST_FUNCTION(0x478960, entity_store_used_count) {
    return_cdecl(ctx, count_slots(ctx, here, arg_i32(ctx, 0), true));
}

// int __cdecl entity_store_add_generated(int group): a new record of the group's side and type in its first
// free slot, numbered by that slot.
GUEST_FUNCTION(0x4789b0, entity_store_add_generated) {
    int32_t group = arg_i32(ctx, 0);
    if (!group_in_play(ctx, here, group)) return return_cdecl(ctx, 0);
    uint32_t g = static_cast<uint32_t>(group);
    uint32_t slot = first_free_slot(ctx, g);
    if (slot == kSlots) return return_cdecl(ctx, 0);
    uint32_t kind = call_cdecl_at(ctx, kProgressU8_464, here, {}) & 0xff;
    int8_t level = 0;
    if (kind == 2 || kind == 3 || kind == 4) {
        level = static_cast<int8_t>(call_cdecl_at(ctx, kProgress488, here, {}));
    } else if (kind != 1) {
        call_cdecl_at(ctx, kDebugReportHook, here, {});
        return return_cdecl(ctx, 0);
    }
    uint32_t e = slot_address(g, slot);
    write8(ctx, e + entity::kType, static_cast<uint8_t>(g));
    {
        GuestLocals name(ctx, kNameRoom);
        call_crt(ctx, kSprintfSlot, here, {name.at, kNameFormat, slot + 1});
        copy_text_cut(ctx, e + entity::kName, name.at, entity::kNameSize);
    }
    uint8_t experience = static_cast<uint8_t>(kExperienceStep * static_cast<uint32_t>(level));
    write8(ctx, e + entity::kExperience, experience);
    write8(ctx, e + 24, experience);
    fill_bytes(ctx, e + entity::kSupplies, 6, 0);
    write8(ctx, e + 56, 0);
    write8(ctx, e + entity::kSide, static_cast<uint8_t>(g));
    write8(ctx, e + entity::kDef67Index, 0);
    fill_bytes(ctx, e + entity::kItemFlags, kDef42Count, 0);
    write8(ctx, e + entity::kRank77, 1);
    write8(ctx, e + 90, static_cast<uint8_t>((read8(ctx, def67_record(0) + def67::kPrice) + 50) / 10));
    write8(ctx, e + 85, roll_die(ctx, here));
    call_cdecl_at(ctx, kEntityResetStats, here, {e});
    return_cdecl(ctx, 1);
}

// int __cdecl entity_store_remove(int group, int slot): the slots above move down over it.
GUEST_FUNCTION(0x478b70, entity_store_remove) {
    int32_t group = arg_i32(ctx, 0), slot = arg_i32(ctx, 1);
    if (!group_in_play(ctx, here, group)) {
        entity_report(ctx, here, 2162);
        return return_cdecl(ctx, 0);
    }
    if (slot < 0 || slot > static_cast<int32_t>(kSpareSlot)) {
        entity_report(ctx, here, 2168);
        return return_cdecl(ctx, 0);
    }
    uint32_t g = static_cast<uint32_t>(group);
    for (uint32_t k = static_cast<uint32_t>(slot); k < kSpareSlot; ++k)
        copy_bytes(ctx, slot_address(g, k), slot_address(g, k + 1), kEntitySize);
    write8(ctx, slot_address(g, kSpareSlot) + entity::kStrength, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl entity_store_add(int group, const EntityRecord* record)
GUEST_FUNCTION(0x478c10, entity_store_add) {
    int32_t group = arg_i32(ctx, 0);
    uint32_t record = arg(ctx, 1);
    if (!group_in_play(ctx, here, group)) {
        entity_report(ctx, here, 2215);
        return return_cdecl(ctx, 0);
    }
    uint32_t g = static_cast<uint32_t>(group);
    uint32_t slot = first_free_slot(ctx, g);
    if (slot == kSlots) {
        entity_report(ctx, here, 2237);
        return return_cdecl(ctx, 0);
    }
    uint32_t e = slot_address(g, slot);
    copy_bytes(ctx, e, record, kEntitySize);
    bool several_sides = call_cdecl_at(ctx, kProgressCountA, here, {}) >= 2 ||
                         (call_cdecl_at(ctx, kProgressU8_464, here, {}) & 0xff) == 2;
    if (several_sides && call_cdecl_at(ctx, kProgress504, here, {}) != 0) write8(ctx, e + 85, roll_die(ctx, here));
    return_cdecl(ctx, 1);
}

// int __cdecl entity_store_write(HANDLE file): the saved game's image.
GUEST_FUNCTION(0x479220, entity_store_write) {
    if (call_cdecl_at(ctx, kFileWrite, here, {arg(ctx, 0), kStore, kSavedBytes}) == 0) {
        entity_report(ctx, here, 2739);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl entity_store_read(HANDLE file)
GUEST_FUNCTION(0x479260, entity_store_read) {
    uint32_t file = arg(ctx, 0);
    call_cdecl_at(ctx, kStoreClear, here, {});
    if (call_cdecl_at(ctx, kFileRead, here, {file, kStore, kSavedBytes}) == 0) {
        entity_report(ctx, here, 2778);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
