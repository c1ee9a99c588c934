// The direct move of an entity to a cell beyond its walking range: presented, the covered cells re-marked, a
// set-off cell model on arrival, the side's visibility renewed, the world object placed and the mission script
// run with the move as its event. It costs no points and leaves the direction alone.
#include "cpu/registration.h"
#include "sporewake/rules/rules_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kPresentEventQ = 0x411460, kEntityMarkCells = 0x47a240,
                   kRulesEntityInteraction = 0x4702c0, kEntityRuleB = 0x4798c0, kTableAApplyPosition = 0x4050a0,
                   kGameScriptSetVariable = 0x4402a0, kGameScriptRun = 0x43f6e0;
constexpr uint32_t kMissionScript = 0x4fd223;
constexpr uint32_t kStrength = 22, kX = 66, kY = 67, kSide = 69, kTableAId = 75;
constexpr uint8_t kLeftMark = 1, kModelSetOff = 2, kNoModel = 0xff;
constexpr uint32_t kPresented = 1, kRaise = 160, kMoveEvent = 2;

}  // namespace

// int __cdecl rules_entity_script_action(int x1, int y1, int x2, int y2, int present): 1 when done (also when
// the entity is destroyed on arrival), 0 after a failed check. A start or arrival cell off the map is refused
// as a start cell without an entity.
GUEST_FUNCTION(0x46ef50, rules_entity_script_action) {
    uint32_t x1 = arg(ctx, 0), y1 = arg(ctx, 1), x2 = arg(ctx, 2), y2 = arg(ctx, 3), present = arg(ctx, 4);
    auto fail = [&](uint32_t line) {
        rules_report_line(ctx, here, line);
        return_cdecl(ctx, 0);
    };
    uint32_t t = call_cdecl_at(ctx, kMapCellAt, here, {x2, y2});
    uint32_t s = call_cdecl_at(ctx, kMapCellAt, here, {x1, y1});
    if (s == 0 || t == 0 || read16(ctx, s + cell::kEntityId) == kNoEntityId) return fail(6593);
    uint32_t id = read16(ctx, s + cell::kEntityId);
    uint32_t e = call_cdecl_at(ctx, kEntityById, here, {id});
    if (e == 0) return fail(6601);
    write8(ctx, s + cell::kMark, kLeftMark);
    if ((present & 0xff) == kPresented && call_cdecl_at(ctx, kPresentEventQ, here, {x1, y1, x2, y2}) == 0)
        rules_report_line(ctx, here, 6625);
    if (call_cdecl_at(ctx, kEntityMarkCells, here, {id, kNoEntityId, 0}) == 0) return fail(6637);
    if (call_cdecl_at(ctx, kEntityMarkCells, here, {id, id, t}) == 0) return fail(6647);
    write8(ctx, e + kX, read8(ctx, t + cell::kX));
    write8(ctx, e + kY, read8(ctx, t + cell::kY));
    if (read8(ctx, t + cell::kModelAState) == kModelSetOff) {
        uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {read8(ctx, e + kX), read8(ctx, e + kY)});
        if (c == 0) return fail(6674);
        if (call_cdecl_at(ctx, kTableEMark, here, {read8(ctx, c + cell::kModelASlot)}) == 0) return fail(6684);
        write8(ctx, c + cell::kModelAState, kNoModel);
        write8(ctx, c + cell::kModelAKind, 0);
        if (call_cdecl_at(ctx, kRulesEntityInteraction, here, {read8(ctx, c + cell::kX), read8(ctx, c + cell::kY)}) == 0)
            return fail(6697);
        if (read8(ctx, e + kStrength) == 0) return return_cdecl(ctx, 1);
    }
    if (call_cdecl_at(ctx, kEntityRuleB, here, {read8(ctx, e + kSide)}) == 0) rules_report_line(ctx, here, 6729);
    uint32_t anchor = call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, t + cell::kObjectId)});
    call_cdecl_at(ctx, kTableAApplyPosition, here,
                  {read8(ctx, e + kTableAId), read32(ctx, anchor + table_d::kX), read32(ctx, anchor + table_d::kY),
                   read32(ctx, anchor + table_d::kZ) + kRaise});
    const uint32_t values[4] = {kMoveEvent, read8(ctx, e + kX), read8(ctx, e + kY), read8(ctx, t + cell::kObjectKind)};
    for (uint32_t k = 0; k < 4; ++k) call_cdecl_at(ctx, kGameScriptSetVariable, here, {'A' + k, values[k]});
    enter_in_place(ctx, 0x419a40);  // mission_script, performed in place
    if (call_cdecl_at(ctx, kGameScriptRun, here, {read32(ctx, kMissionScript)}) == 0) return fail(6765);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
