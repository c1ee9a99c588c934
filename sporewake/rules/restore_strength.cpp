// Strength restoration by a unit order: the entity in front of the actor gains when it is hurt and may receive,
// otherwise the actor itself; the gain is shown at the cell of the entity that gained.
#include <cstdlib>

#include "cpu/registration.h"
#include "sporewake/rules/rules_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kEntityFlag48Test = 0x4753c0, kEntityMaxStrength = 0x475240, kEntityAddStrength = 0x47b180,
                   kMapStep = 0x4308c0, kPresentEventG = 0x40fbe0;
constexpr uint32_t kPoints = 21, kStrength = 22, kX = 66, kY = 67, kSide = 69, kDirection = 70;
constexpr uint8_t kLastPlayingSide = 3;
constexpr uint32_t kDiagonals = 1;

}  // namespace

// int __cdecl rules_entity_restore_strength(EntityRecord* actor): 1 when a gain was applied, else 0.
GUEST_FUNCTION(0x470890, rules_entity_restore_strength) {
    uint32_t actor = arg(ctx, 0);
    auto call = [&](uint32_t target, std::initializer_list<uint32_t> a) { return call_cdecl_at(ctx, target, here, a); };
    auto fail = [&](uint32_t line) {
        rules_report_line(ctx, here, line);
        return_cdecl(ctx, 0);
    };
    if (actor == 0) return fail(9087);
    if (read8(ctx, actor + kPoints) == 0) return return_cdecl(ctx, 0);
    uint32_t amount = call(kEntityFlag48Test, {actor});
    // The gain of one entity, shown at its cell with the strength it gained.
    auto gain = [&](uint32_t e, uint32_t line) {
        uint8_t old = read8(ctx, e + kStrength);
        call(kEntityAddStrength, {e, amount});
        int32_t gained = static_cast<int32_t>(read8(ctx, e + kStrength)) - old;
        if (call(kPresentEventG, {read8(ctx, e + kX), read8(ctx, e + kY), static_cast<uint32_t>(std::abs(gained))}) == 0)
            rules_report_line(ctx, here, line);
        return_cdecl(ctx, 1);
    };

    GuestLocals next(ctx, 8);
    if (call(kMapStep, {read8(ctx, actor + kDirection), read8(ctx, actor + kX), read8(ctx, actor + kY), next.at,
                        next.at + 4, kDiagonals}) != 0) {
        uint32_t c = call(kMapCellAt, {read32(ctx, next.at), read32(ctx, next.at + 4)});
        if (c == 0) return fail(9143);
        uint16_t id = read16(ctx, c + cell::kEntityId);
        if (id != kNoEntityId) {
            uint32_t receiver = call(kEntityById, {id});
            if (receiver == 0) return fail(9163);
            bool hurt = read8(ctx, receiver + kStrength) != call(kEntityMaxStrength, {receiver});
            auto may_receive = [&] {
                return call(kProgressCheckC, {}) == 0 ? read8(ctx, receiver + kSide) == read8(ctx, actor + kSide)
                                                      : read8(ctx, receiver + kSide) <= kLastPlayingSide;
            };
            if (hurt && may_receive()) return gain(receiver, 9203);
        }
    }
    if (read8(ctx, actor + kStrength) == call(kEntityMaxStrength, {actor})) return return_cdecl(ctx, 0);
    gain(actor, 9227);
}

}  // namespace sporewake
