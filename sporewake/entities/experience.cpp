// An entity's growing values: its score, its counter25, its strength, the rating that scales experience gains
// in the first game kind, the two experience gains, and the pick of entities in falling order of score.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kEntityMaxStrength = 0x475240, kEntityById = 0x477ae0, kOptionsSetF0 = 0x460450,
                   kProgressGameKind = 0x43b740, kEntityRating = 0x47afd0;
// The game's float constants: the rating of a gain of 1 by a very experienced entity, the factor of its other
// gains, and the bound that an experience value stays below.
constexpr uint32_t kRatingSingleValue = 0x4b1638, kRatingFactorHigh = 0x4b163c, kExperienceCap = 0x4b1640;
constexpr uint32_t kExperienceB = 24, kScore = 83;
constexpr uint8_t kCappedExperience = 144, kMaxByte = 255;
constexpr uint32_t kRatedGameKind = 1;
// Experience bands of the rating: below the first the gain is scaled up, up to the second it stands as it is.
constexpr uint32_t kLowExperience = 72, kHighExperience = 108;
constexpr uint8_t kPicked = 1;

double rating(CpuContext& ctx, uint32_t here, uint32_t e, uint32_t value) {
    call_cdecl_at(ctx, kEntityRating, here, {e, value});
    return fpu_pop(ctx);
}
// _ftol of a value: truncated toward zero.
uint8_t truncated(CpuContext& ctx, uint32_t here, double v) {
    fpu_push(ctx, v);
    return static_cast<uint8_t>(crt_ftol(ctx, here));
}

}  // namespace

// int __cdecl entity_add_field83(EntityRecord* e, u8 amount): the score, held at 255.
GUEST_FUNCTION(0x47af90, entity_add_field83) {
    uint32_t e = arg(ctx, 0), amount = arg(ctx, 1) & 0xff;
    uint32_t sum = read8(ctx, e + kScore) + amount;
    write8(ctx, e + kScore, static_cast<uint8_t>(sum > kMaxByte ? kMaxByte : sum));
    return_cdecl(ctx, 1);
}

// float __cdecl entity_rating(EntityRecord* e, u8 value): what an experience gain of value is worth to the
// entity; in the first game kind scaled by the settings word and the entity's experience.
GUEST_FUNCTION(0x47afd0, entity_rating) {
    uint32_t e = arg(ctx, 0), v = arg(ctx, 1) & 0xff;
    if ((call_cdecl_at(ctx, kProgressGameKind, here, {}) & 0xff) != kRatedGameKind)
        return return_cdecl_float(ctx, static_cast<double>(v));
    uint32_t settings = call_cdecl_at(ctx, kOptionsSetF0, here, {});
    int32_t m = settings == 0 ? 4 : settings == 1 ? 3 : settings == 2 ? 1 : 2;
    int32_t experience = read8(ctx, e + entity::kExperience);
    double value = static_cast<double>(static_cast<float>(v));
    if (experience < static_cast<int32_t>(kLowExperience)) {
        int32_t factor = m - (m * experience) / static_cast<int32_t>(kLowExperience);
        return return_cdecl_float(ctx, static_cast<double>(factor) * value);
    }
    if (experience <= static_cast<int32_t>(kHighExperience)) return return_cdecl_float(ctx, value);
    if (v == 1) return return_cdecl_float(ctx, static_cast<double>(read_f32(ctx, kRatingSingleValue)));
    return_cdecl_float(ctx, value * static_cast<double>(read_f32(ctx, kRatingFactorHigh)));
}

// int __cdecl entity_gain_experience_a(EntityRecord* e, int value): the rated gain goes into the second
// experience byte, unless the experience with it already reaches the cap.
GUEST_FUNCTION(0x47b090, entity_gain_experience_a) {
    uint32_t e = arg(ctx, 0), value = arg(ctx, 1);
    double r = rating(ctx, here, e, value);
    double cap = static_cast<double>(read_f32(ctx, kExperienceCap));
    if (static_cast<double>(read8(ctx, e + entity::kExperience)) + r >= cap) return return_cdecl(ctx, 1);
    double t = r + static_cast<double>(read8(ctx, e + kExperienceB));
    write8(ctx, e + kExperienceB, t < cap ? truncated(ctx, here, t) : kCappedExperience);
    return_cdecl(ctx, 1);
}

// int __cdecl entity_gain_experience_b(EntityRecord* e, int value): the rated gain added to the experience.
GUEST_FUNCTION(0x47b100, entity_gain_experience_b) {
    uint32_t e = arg(ctx, 0), value = arg(ctx, 1);
    double r = rating(ctx, here, e, value);
    double cap = static_cast<double>(read_f32(ctx, kExperienceCap));
    double t = static_cast<double>(read8(ctx, e + entity::kExperience)) + r;
    write8(ctx, e + entity::kExperience, t < cap ? truncated(ctx, here, t) : kCappedExperience);
    return_cdecl(ctx, 1);
}

// int __cdecl entity_field25_subtract(EntityRecord* e, u8 amount): counter25, held at 0.
GUEST_FUNCTION(0x47b150, entity_field25_subtract) {
    uint32_t e = arg(ctx, 0), amount = arg(ctx, 1) & 0xff;
    uint32_t counter = read8(ctx, e + entity::kCounter25);
    write8(ctx, e + entity::kCounter25, static_cast<uint8_t>(counter < amount ? 0 : counter - amount));
    return_cdecl(ctx, 1);
}

// int __cdecl entity_add_strength(EntityRecord* e, u8 amount): the strength, held at the entity's maximum (also
// when it stood above it).
GUEST_FUNCTION(0x47b180, entity_add_strength) {
    uint32_t e = arg(ctx, 0), amount = arg(ctx, 1) & 0xff;
    int32_t sum = static_cast<int32_t>(read8(ctx, e + entity::kStrength) + amount);
    if (sum < static_cast<int32_t>(call_cdecl_at(ctx, kEntityMaxStrength, here, {e}))) {
        write8(ctx, e + entity::kStrength, static_cast<uint8_t>(sum));
    } else {
        write8(ctx, e + entity::kStrength, static_cast<uint8_t>(call_cdecl_at(ctx, kEntityMaxStrength, here, {e})));
    }
    return_cdecl(ctx, 1);
}

// u16 __cdecl entity_find_max_field83(u8* limit): the unpicked entity of the highest score not above *limit
// (the lowest id of equals), marked as picked; *limit becomes its score. 0xffff and 0 when none has a score.
GUEST_FUNCTION(0x47b1e0, entity_find_max_field83) {
    uint32_t limit = arg(ctx, 0);
    uint8_t top = read8(ctx, limit);
    uint8_t best = 0;
    uint32_t found = kNoEntity;
    uint32_t table = read32(ctx, kEntityTablePtr);
    for (uint32_t id = 0; id < kEntityCount; ++id) {
        uint32_t e = table + kEntitySize * id;
        if (read8(ctx, e + entity::kStrength) == 0 || read8(ctx, e + entity::kVisibility) != 0) continue;
        uint8_t score = read8(ctx, e + kScore);
        if (score > top || score <= best) continue;
        best = score;
        found = id;
    }
    write8(ctx, limit, best);
    if (found != kNoEntity) {
        uint32_t e = call_cdecl_at(ctx, kEntityById, here, {found});
        if (e != 0) write8(ctx, e + entity::kVisibility, kPicked);
    }
    return_cdecl(ctx, found);
}

}  // namespace sporewake
