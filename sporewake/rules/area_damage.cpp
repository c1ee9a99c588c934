// Area damage: an action centred on one cell damages every entity in its area, chain entities spread it to
// their neighbours pass by pass, destroyed entities are booked, the action is presented and they are removed.
#include "cpu/registration.h"
#include "sporewake/rules/rules_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// Cell marks drive the whole run. The loop visits cells that hold an entity and whose mark lies in
// 0x50..0x59, damages the entity through rules_entity_take_damage and overwrites the mark with the
// outcome. Chain-class entities mark their ring and ask for another pass, so the loop ends after
// the first pass that meets none. Removal comes last, after the presentation, and goes by
// kDestroyedMark. A failed lookup or damage call inside the loop returns 0 at once: damage already
// dealt stays, and neither presentation nor removal runs.
constexpr uint32_t kMissionViewFocusUnit = 0x4529d0, kMarkEffectArea = 0x46aa10, kTableAGet = 0x404bd0,
                   kEntityRuleI = 0x479370, kMapCellSetAreaMark = 0x42f7d0, kTakeDamage = 0x46c960,
                   kProgressOpJ = 0x43b8d0, kProgressOpI = 0x43b860, kPresentInteraction = 0x40bd70,
                   kEntityRemoveAtCell = 0x4779c0;
constexpr uint32_t kEntityTypes = 0x51c020, kEntityTypeSize = 126, kTypeClass = 7;
constexpr uint32_t kStrength = 22, kNerve = 25, kTableAId = 75, kType = 76;
constexpr uint32_t kAreaKind = 0x24, kDefaultAmount = 30, kChainAmount = 1000, kNoFacing = 0xff;
constexpr uint8_t kChainClass = 12, kShieldState = 3, kUnlimitedNerve = 0xff, kDestroyed = 0xff;
constexpr uint8_t kReachedFirst = 0x50, kReachedLast = 0x59, kChainMark = 0x53, kUnharmed = 0x5b, kDamaged = 0x5c,
                  kDestroyedMark = 0x5d;

struct Offset {
    int32_t dx, dy;
};
constexpr Offset kChainRing[8] = {{-1, 0}, {-1, -1}, {-1, 1}, {0, -1}, {1, -1}, {1, 1}, {1, 0}, {0, 1}};

}  // namespace

// int __cdecl rules_entity_interaction(int x, int y)
GUEST_FUNCTION(0x4702c0, rules_entity_interaction) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1);
    if (call_cdecl_at(ctx, kMapCellAt, here, {x, y}) == 0) {
        rules_report_line(ctx, here, 8517);
        return return_cdecl(ctx, 0);
    }
    call_cdecl_at(ctx, kMissionViewFocusUnit, here, {x, y, 5, 2, 0, 1});
    call_cdecl_at(ctx, kMarkEffectArea, here, {kAreaKind, x, y, 0, 0, 0});

    GuestLocals damage(ctx, 4);
    bool chained = true;
    for (uint32_t pass = 0; chained; ++pass) {
        chained = false;
        for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
            uint32_t c = map_cell(ctx, i);
            uint8_t mark = read8(ctx, c + cell::kMark);
            if (mark < kReachedFirst || mark > kReachedLast || read16(ctx, c + cell::kEntityId) == kNoEntityId)
                continue;
            uint32_t again = call_cdecl_at(ctx, kMapCellAt, here, {read8(ctx, c + cell::kX), read8(ctx, c + cell::kY)});
            if (again == 0) {
                rules_report_line(ctx, here, 8584);
                return return_cdecl(ctx, 0);
            }
            uint32_t e = call_cdecl_at(ctx, kEntityById, here, {read16(ctx, again + cell::kEntityId)});
            if (e == 0) {
                rules_report_line(ctx, here, 8590);
                return return_cdecl(ctx, 0);
            }
            if (call_cdecl_at(ctx, kTableAGet, here, {read8(ctx, e + kTableAId)}) == 0) {
                rules_report_line(ctx, here, 8596);
                return return_cdecl(ctx, 0);
            }
            if (call_cdecl_at(ctx, kEntityRuleI, here, {e, 0}) == 0) rules_report_line(ctx, here, 8614);

            uint32_t amount = read8(ctx, c + cell::kModelAState) == kShieldState ? 0 : kDefaultAmount;
            uint8_t type_class = read8(ctx, kEntityTypes + kEntityTypeSize * read8(ctx, e + kType) + kTypeClass);
            if (type_class == kChainClass) {
                // The pass number replaces the nerve before the damage call, which adds two extra
                // draws at nerve 0 and one at nerve 1. Chain entities met in the first two passes
                // therefore get extra damage draws, later ones none.
                write8(ctx, e + kNerve, static_cast<uint8_t>(pass));
                // Replaces the shield's 0 as well, so kShieldState does not spare a chain entity.
                amount = kChainAmount;
                uint32_t cx = read8(ctx, c + cell::kX), cy = read8(ctx, c + cell::kY);
                uint32_t height = read32(ctx, c + cell::kHeight);
                // A marked neighbour stored after this cell is met later in the same pass, one
                // stored before it in the next. The coordinates go out unchecked: cx 0 with dx -1
                // is passed as 0xffffffff, the int -1.
                for (const Offset& o : kChainRing)
                    call_cdecl_at(ctx, kMapCellSetAreaMark, here, {cx + o.dx, cy + o.dy, height, kChainMark});
                chained = true;
            }
            // 0x5b lies outside the reached range, so the cell is not visited again unless it is
            // marked anew. The outcome below replaces this mark only when damage was dealt.
            write8(ctx, c + cell::kMark, kUnharmed);
            write8(ctx, damage.at, 0);
            if (call_cdecl_at(ctx, kTakeDamage, here, {e, amount, kNoFacing, damage.at}) == 0) {
                rules_report_line(ctx, here, 8703);
                return return_cdecl(ctx, 0);
            }
            uint8_t dealt = read8(ctx, damage.at);
            write8(ctx, c + cell::kMoveLeft, dealt);
            if (dealt != 0) write8(ctx, c + cell::kMark, read8(ctx, e + kStrength) == 0 ? kDestroyedMark : kDamaged);

            if (read8(ctx, e + kStrength) == 0) {
                // The zero is overwritten while the entity still stands on the map, so from here
                // on the cell mark, not the strength, tells that it is destroyed.
                write8(ctx, e + kStrength, kDestroyed);
                call_cdecl_at(ctx, kProgressOpJ, here, {e});
                call_cdecl_at(ctx, kProgressOpI, here, {e});
            } else {
                uint8_t nerve = read8(ctx, e + kNerve);
                if (nerve == kUnlimitedNerve) continue;
                // Being damaged costs 2 nerve and being reached unharmed costs 1, stopping at 0: 5
                // becomes 3 or 4, and 1 becomes 0 either way.
                if (read8(ctx, c + cell::kMark) == kDamaged) nerve = nerve < 2 ? 0 : static_cast<uint8_t>(nerve - 2);
                else if (nerve != 0) --nerve;
                write8(ctx, e + kNerve, nerve);
            }
        }
    }

    // Runs while the marks, the dealt amounts and the destroyed entities are still in place. A
    // failure is only reported, and the removal follows regardless.
    if (call_cdecl_at(ctx, kPresentInteraction, here, {x, y, x, y, 0, 0xffffffff}) == 0)
        rules_report_line(ctx, here, 8837);
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t c = map_cell(ctx, i);
        if (read8(ctx, c + cell::kMark) != kDestroyedMark || read16(ctx, c + cell::kEntityId) == kNoEntityId) continue;
        if (call_cdecl_at(ctx, kEntityRemoveAtCell, here, {read8(ctx, c + cell::kX), read8(ctx, c + cell::kY)}) == 0) {
            rules_report_line(ctx, here, 8864);
            return return_cdecl(ctx, 0);
        }
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
