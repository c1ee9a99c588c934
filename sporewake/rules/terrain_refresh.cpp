// The refresh of a side's entities that stand on terrain of class 6 (nerve lowered, points refilled, shown at
// the cell), and the forwarding of an event to its presenter with the two cell pairs swapped.
#include "cpu/registration.h"
#include "sporewake/rules/rules_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kEntityMaxPoints = 0x475160, kPresentEventF = 0x40f8f0, kPresentEventL = 0x410a20;
constexpr uint32_t kNoEntityText = 0x4c0b74, kRefreshShownText = 0x4cc87c, kEventLText = 0x4cc6fc;
constexpr uint32_t kPoints = 21, kNerve = 25, kSide = 69;
constexpr uint8_t kRefreshClass = 6, kNoSide = 0xff, kNerveLoss = 2;

}  // namespace

// int __cdecl logic_rule_b(int side): 1, or 0 when a cell's entity has no record.
GUEST_FUNCTION(0x4706a0, logic_rule_b) {
    uint32_t side = arg(ctx, 0);
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t c = map_cell(ctx, i);
        uint16_t id = read16(ctx, c + cell::kEntityId);
        if (id == kNoEntityId || read8(ctx, cell_terrain_record(ctx, c) + terrain::kClass) != kRefreshClass) continue;
        uint32_t e = call_cdecl_at(ctx, kEntityById, here, {id});
        if (e == 0) {
            rules_report_line(ctx, here, 8922, kNoEntityText);
            return return_cdecl(ctx, 0);
        }
        uint8_t entity_side = read8(ctx, e + kSide);
        if (entity_side == kNoSide || entity_side != side) continue;
        uint8_t nerve = read8(ctx, e + kNerve);
        write8(ctx, e + kNerve, nerve < kNerveLoss + 1 ? 0 : static_cast<uint8_t>(nerve - kNerveLoss));
        write8(ctx, e + kPoints, static_cast<uint8_t>(call_cdecl_at(ctx, kEntityMaxPoints, here, {e})));
        if (call_cdecl_at(ctx, kPresentEventF, here, {read8(ctx, c + cell::kX), read8(ctx, c + cell::kY)}) == 0)
            rules_report_line(ctx, here, 8967, kRefreshShownText);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl rules_present_event_l(int a1, int a2, int a3, int a4): present_event_l(a3, a4, a1, a2); 0 when it
// failed.
GUEST_FUNCTION(0x46d170, rules_present_event_l) {
    uint32_t a1 = arg(ctx, 0), a2 = arg(ctx, 1), a3 = arg(ctx, 2), a4 = arg(ctx, 3);
    if (call_cdecl_at(ctx, kPresentEventL, here, {a3, a4, a1, a2}) == 0) {
        rules_report_line(ctx, here, 3987, kEventLText);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
