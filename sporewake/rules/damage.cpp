// Damage to an entity: the drawn damage, the nerve draws, the protection by facing, the softening of some game
// kinds, and the strength lowered.
#include "cpu/registration.h"
#include "sporewake/rules/rules_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// Builds the damage up in one byte and in a fixed order: a draw based on the amount, extra draws
// for low nerve, a draw for protection taken off, then a quarter off if softened. The undamaged
// type and the fixed amount leave before any draw. Each path returns 1; the outcome is in the
// strength and in dealt, and an entity at strength 0 is left to the caller.
constexpr uint32_t kOptionsSetF0 = 0x460450, kProgressCountA = 0x43b700, kProgressCheckCFn = 0x43b1f0;
constexpr uint32_t kGameKind = 0x509ee8;
constexpr uint32_t kStrength = 22, kNerve = 25, kProtection = 54, kRearProtection = 55, kDirection = 70, kType = 76;
constexpr uint8_t kUndamagedType = 35, kSoftenedKind = 2;
constexpr uint32_t kFixedDamage = 0xfe;

uint32_t draw(CpuContext& ctx, uint32_t return_to, uint32_t low, uint32_t span, uint32_t line) {
    return call_cdecl_at(ctx, kRandomIntB, return_to, {low, span, line, kRulesSourceText});
}

}  // namespace

// int __cdecl rules_entity_take_damage(EntityRecord* e, int amount, int attack_direction, u8* dealt)
GUEST_FUNCTION(0x46c960, rules_entity_take_damage) {
    uint32_t e = arg(ctx, 0), amount = arg(ctx, 1), dealt = arg(ctx, 3);
    uint8_t attack = static_cast<uint8_t>(arg(ctx, 2));
    if (read8(ctx, e + kType) == kUndamagedType) {
        write8(ctx, dealt, 0);
        return return_cdecl(ctx, 1);
    }
    uint8_t strength = read8(ctx, e + kStrength);
    // Strength 5 becomes 3, while 2 and 1 become 0; dealt is 2 even when only 1 was left.
    if (amount == kFixedDamage) {
        write8(ctx, e + kStrength, strength <= 2 ? 0 : static_cast<uint8_t>(strength - 2));
        write8(ctx, dealt, 2);
        return return_cdecl(ctx, 1);
    }
    uint8_t v = static_cast<uint8_t>(amount);
    // Half of the amount's low byte, rounded up: 30 gives 15, and 1000 counts as 232 and gives
    // 116.
    uint32_t half = static_cast<uint8_t>(v + 1) / 2u;
    // A damage setting outside 0..2 draws nothing: the damage starts at 0.
    uint8_t d = 0;
    uint32_t setting = call_cdecl_at(ctx, kOptionsSetF0, here, {});
    if (setting <= 2) d = static_cast<uint8_t>(draw(ctx, here, half, v + setting, 3181 + setting));
    else rules_report_line(ctx, here, 3184);

    uint8_t nerve = read8(ctx, e + kNerve);
    if (nerve == 0) {
        // The span uses the full amount, so 1000 gives 1001 here although the first draw saw 232.
        d = static_cast<uint8_t>(d + draw(ctx, here, 0, amount + 1, 3200));
        d = static_cast<uint8_t>(d + draw(ctx, here, 0, amount + 1, 3201));
    } else if (nerve == 1) {
        d = static_cast<uint8_t>(d + draw(ctx, here, 0, amount + 1, 3195));
    }

    uint32_t facing = read8(ctx, e + kDirection);
    uint32_t b = call_cdecl_at(ctx, kLogicByteSwitchB, here, {facing});
    uint32_t a = call_cdecl_at(ctx, kLogicByteSwitchA, here, {facing});
    // The area damage passes 0xff, which counts as rear only if the direction or a switch result
    // is 0xff too.
    bool rear = attack == static_cast<uint8_t>(b) || attack == facing || attack == static_cast<uint8_t>(a);
    uint8_t p = read8(ctx, e + (rear ? kRearProtection : kProtection));
    uint32_t r = 0;
    if (p != 0) {
        r = draw(ctx, here, p / 2u, p, rear ? 3234 : 3283);
        // There is one redraw at most, and its result stands whatever it is.
        if (static_cast<uint8_t>(r) < p / 2u) r = draw(ctx, here, p / 2u, p, rear ? 3240 : 3289);
    }
    d = d < static_cast<uint8_t>(r) ? 0 : static_cast<uint8_t>(d - static_cast<uint8_t>(r));

    bool softened = static_cast<int32_t>(call_cdecl_at(ctx, kProgressCountA, here, {})) > 1 ||
                    read8(ctx, kGameKind) == kSoftenedKind;
    // Rounds down: 10 becomes 7, and 1 becomes 0.
    if (softened && call_cdecl_at(ctx, kProgressCheckCFn, here, {}) == 0) d = static_cast<uint8_t>(3u * d / 4u);

    write8(ctx, e + kStrength, d < strength ? static_cast<uint8_t>(strength - d) : 0);
    // Not capped at the strength that was left: strength 3 and damage 20 give strength 0 and dealt
    // 20.
    write8(ctx, dealt, d);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
