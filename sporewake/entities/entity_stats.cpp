// The statistics of one entity, from its record, its type, its Def67 entry and the items it holds: maximum
// points, strength and counter +25, the statistics bytes, the values of its Def67 entry, small item codes, the
// countdown in byte +58, and entity_reset_stats, which stores them in the record.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kOptionsSetF0 = 0x460450, kEntityNearItem8Holder = 0x46fad0;
constexpr uint32_t kMaxField25 = 0x475120, kMaxPoints = 0x475160, kMaxStrength = 0x475240,
                   kDef67ValueA = 0x4752a0, kRefundValue = 0x475320, kStat54 = 0x475490, kStat55 = 0x4754f0,
                   kCounter58Start = 0x475580;
// The one type whose points depend on the settings.
constexpr uint8_t kSettingsType = 50;
constexpr uint32_t kExperiencePerLevel = 12;

uint8_t type_byte(const CpuContext& ctx, uint32_t e, uint32_t field) {
    return read8(ctx, entity_type_record(ctx, e) + field);
}
uint8_t def67_byte(const CpuContext& ctx, uint32_t e, uint32_t field) {
    return read8(ctx, entity_def67_record(ctx, e) + field);
}
uint32_t level(const CpuContext& ctx, uint32_t e) { return read8(ctx, e + entity::kExperience) / kExperiencePerLevel; }

// The statistics byte by items, when the type leaves it to them: the first held item of the list decides.
struct ItemValue {
    uint32_t item;
    uint8_t value;
};
uint8_t by_items(const CpuContext& ctx, uint32_t e, const ItemValue (&list)[4]) {
    for (const ItemValue& iv : list)
        if (holds_item(ctx, e, iv.item)) return iv.value;
    return 0;
}

}  // namespace

// u8 __cdecl entity_max_field25(EntityRecord* e)
GUEST_FUNCTION(0x475120, entity_max_field25) {
    uint32_t e = arg(ctx, 0);
    if (type_byte(ctx, e, entity_type::kField25Limit) == 0xff) return return_cdecl(ctx, 255);
    uint32_t limit = level(ctx, e);
    return_cdecl(ctx, limit < 3 ? 3 : limit);
}

// u8 __cdecl entity_max_points(EntityRecord* e): worked in one byte that wraps.
GUEST_FUNCTION(0x475160, entity_max_points) {
    uint32_t e = arg(ctx, 0);
    uint8_t base = type_byte(ctx, e, entity_type::kBasePoints);
    uint8_t b = base;
    if (read8(ctx, e + entity::kType) == kSettingsType) {
        uint32_t setting = call_cdecl_at(ctx, kOptionsSetF0, here, {});
        if (setting == 0) {
            b = static_cast<uint8_t>(base - 1);
        } else if (setting == 1 || setting == 2) {
            b = base;
        } else {
            entity_report(ctx, here, 1733, kEntityStatsSource);
            b = 0;
        }
    }
    if (holds_item(ctx, e, 14)) ++b;
    if (call_cdecl_at(ctx, kEntityNearItem8Holder, here, {e}) != 0) ++b;
    if (holds_item(ctx, e, 13)) --b;
    uint8_t counter25 = read8(ctx, e + entity::kCounter25);
    if (counter25 == 0) {
        b = 1;
    } else if (counter25 == 1) {
        b = 2;
    } else if (read8(ctx, e + entity::kWaited) == 1) {
        ++b;
    }
    if (b >= 201) b = 0;
    uint8_t state = read8(ctx, e + entity::kState);
    if (state == 5 || state == 6) b = 0;
    return_cdecl(ctx, b);
}

// u8 __cdecl entity_max_strength(EntityRecord* e)
GUEST_FUNCTION(0x475240, entity_max_strength) {
    uint32_t e = arg(ctx, 0);
    uint32_t base = type_byte(ctx, e, entity_type::kBaseStrength);
    if (read8(ctx, e + entity::kSide) == kNeutralSide) return return_cdecl(ctx, base);
    uint32_t s = base + level(ctx, e);
    return_cdecl(ctx, s < 16 ? s : 15);
}

// int __cdecl entity_def67_value_a(EntityRecord* e)
GUEST_FUNCTION(0x4752a0, entity_def67_value_a) {
    uint32_t e = arg(ctx, 0);
    uint32_t v = def67_byte(ctx, e, def67::kValue57);
    return_cdecl(ctx, holds_item(ctx, e, 6) ? 2 * v : v);
}

// int __cdecl entity_def67_value(EntityRecord* e, int index)
GUEST_FUNCTION(0x4752e0, entity_def67_value) {
    uint32_t e = arg(ctx, 0), index = arg(ctx, 1);
    uint32_t v = read8(ctx, def67_record(index) + def67::kValue48);
    if (v < 100 && holds_item(ctx, e, 5)) v *= 2;
    return_cdecl(ctx, v < 100 ? v : 100);
}

// u8 __cdecl entity_refund_value(EntityRecord* e)
GUEST_FUNCTION(0x475320, entity_refund_value) {
    uint32_t e = arg(ctx, 0);
    return_cdecl(ctx, holds_item(ctx, e, 3) ? 1 : holds_item(ctx, e, 4) ? 2 : 0);
}

// u8 __cdecl entity_def67_value_b(EntityRecord* e)
GUEST_FUNCTION(0x475340, entity_def67_value_b) {
    uint32_t e = arg(ctx, 0);
    uint8_t v = def67_byte(ctx, e, def67::kValue58);
    if (v != 0xff && holds_item(ctx, e, 19)) v = static_cast<uint8_t>(2 * v);
    return_cdecl(ctx, v);
}

// u8 __cdecl entity_status_code(EntityRecord* e)
GUEST_FUNCTION(0x475380, entity_status_code) {
    uint32_t e = arg(ctx, 0);
    if (holds_item(ctx, e, 7) && read8(ctx, e + entity::kPoints) >= 1) return return_cdecl(ctx, 5);
    return_cdecl(ctx, type_byte(ctx, e, entity_type::kTypeClass) == 15 ? 7 : 0);
}

// u8 __cdecl entity_flag48_test(EntityRecord* e)
GUEST_FUNCTION(0x4753c0, entity_flag48_test) {
    uint32_t e = arg(ctx, 0);
    return_cdecl(ctx, holds_item(ctx, e, 16) ? 3 : holds_item(ctx, e, 15) ? 1 : 0);
}

// int __cdecl entity_can_act_def67(EntityRecord* e)
GUEST_FUNCTION(0x4753e0, entity_can_act_def67) {
    uint32_t e = arg(ctx, 0);
    bool can = read8(ctx, e + entity::kPoints) >= 2 && read8(ctx, e + entity::kCountdown64) == 0 &&
               read8(ctx, e + entity::kChangeProgress) != 0 && read8(ctx, e + entity::kState) != 1 &&
               (def67_byte(ctx, e, def67::kFlags) & 1) != 0;
    return_cdecl(ctx, can ? 1 : 0);
}

// int __cdecl entity_class_change_ready(EntityRecord* e)
GUEST_FUNCTION(0x475430, entity_class_change_ready) {
    uint32_t e = arg(ctx, 0);
    uint8_t own = read8(ctx, e + entity::kDef67Index);
    uint8_t target = def67_byte(ctx, e, def67::kChangeTo);
    if (target == own) return return_cdecl(ctx, 0);
    uint32_t next = def67_record(target);
    if (read8(ctx, e + entity::kChangeProgress) < read8(ctx, next + def67::kChangeRequirement))
        return return_cdecl(ctx, 0);
    return_cdecl(ctx, read8(ctx, next + def67::kChangeCost) <= read8(ctx, e + entity::kPoints) ? 1 : 0);
}

// u8 __cdecl entity_stat54(EntityRecord* e)
GUEST_FUNCTION(0x475490, entity_stat54) {
    uint32_t e = arg(ctx, 0);
    uint8_t v = type_byte(ctx, e, entity_type::kStat54Value);
    static constexpr ItemValue kByItems[4] = {{13, 6}, {11, 4}, {12, 5}, {10, 3}};
    return_cdecl(ctx, v != 0xff ? v : by_items(ctx, e, kByItems));
}

// u8 __cdecl entity_stat55(EntityRecord* e)
GUEST_FUNCTION(0x4754f0, entity_stat55) {
    uint32_t e = arg(ctx, 0);
    uint8_t v = type_byte(ctx, e, entity_type::kStat55Value);
    static constexpr ItemValue kByItems[4] = {{13, 4}, {11, 2}, {12, 0}, {10, 2}};
    return_cdecl(ctx, v != 0xff ? v : by_items(ctx, e, kByItems));
}

// u8 __cdecl entity_experience_rank(EntityRecord* e)
GUEST_FUNCTION(0x475550, entity_experience_rank) {
    uint8_t experience = read8(ctx, arg(ctx, 0) + entity::kExperience);
    return_cdecl(ctx, experience < 40 ? 0 : experience < 60 ? 1 : experience < 100 ? 2 : 3);
}

// u8 __cdecl entity_counter58_start(EntityRecord* e): item 18's flag counts when it is not 0.
GUEST_FUNCTION(0x475580, entity_counter58_start) {
    return_cdecl(ctx, read8(ctx, arg(ctx, 0) + entity::item(18)) != 0 ? 4 : 0);
}

// u8 __cdecl entity_counter58_get(EntityRecord* e)
GUEST_FUNCTION(0x475590, entity_counter58_get) {
    uint32_t e = arg(ctx, 0);
    return_cdecl(ctx, read8(ctx, e + entity::item(18)) != 0 ? read8(ctx, e + entity::kCounter58) : 0);
}

// void __cdecl entity_counter58_count_down(EntityRecord* e)
GUEST_FUNCTION(0x4755b0, entity_counter58_count_down) {
    uint32_t e = arg(ctx, 0);
    uint8_t counter = read8(ctx, e + entity::kCounter58);
    if (read8(ctx, e + entity::item(18)) != 0 && counter != 0) write8(ctx, e + entity::kCounter58, counter - 1);
    return_cdecl_void(ctx);
}

// void __cdecl entity_reset_stats(EntityRecord* e): the derived values stored anew, the turn bytes cleared.
GUEST_FUNCTION(0x4759e0, entity_reset_stats) {
    uint32_t e = arg(ctx, 0);
    auto stat = [&](uint32_t routine) { return static_cast<uint8_t>(call_cdecl_at(ctx, routine, here, {e})); };
    write8(ctx, e + entity::kCounter58, stat(kCounter58Start));
    write8(ctx, e + entity::kStrength, stat(kMaxStrength));
    write8(ctx, e + entity::kPoints, stat(kMaxPoints));
    write8(ctx, e + entity::kCounter25, stat(kMaxField25));
    write8(ctx, e + entity::kRefund, stat(kRefundValue));
    write8(ctx, e + entity::kStat54, stat(kStat54));
    write8(ctx, e + entity::kStat55, stat(kStat55));
    write8(ctx, e + entity::kState, 0);
    write8(ctx, e + entity::kChangeProgress, stat(kDef67ValueA));
    write8(ctx, e + entity::kCountdown62, 0);
    write8(ctx, e + entity::kCountdown64, 0);
    write8(ctx, e + entity::kActedMark, 0);
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake
