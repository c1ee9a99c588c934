// The pieces that the action sequence and its actions share: entity and definition fields, the neighbours they
// call, the walks over the entity table and the map.
#pragma once

#include <cstdint>

#include "sporewake/action/action_module.h"

namespace sporewake::action::sequence {

// The source-file text of the sequence's reports.
inline constexpr uint32_t kSourceText = 0x4c0b38;
inline void report(recomp::CpuContext& ctx, uint32_t return_to, uint32_t line) {
    report_check(ctx, return_to, 0, line, kSourceText);
}

// The entity table: 200 records of 91 bytes from the pointer at 0x5229c4.
inline constexpr uint32_t kEntityTable = 0x5229c4, kEntityCount = 200, kEntitySize = 91;
inline uint32_t entity_at(recomp::CpuContext& ctx, uint32_t index) {
    return read32(ctx, kEntityTable) + kEntitySize * index;
}

namespace field {
inline constexpr uint32_t kPoints = 21, kStrength = 22, kStat54 = 54, kStat55 = 55, kMark = 57, kByte62 = 62,
                          kDef67 = 63, kState = 65, kX = 66, kY = 67, kSide = 69, kDirection = 70, kMode = 71,
                          kParam = 72, kNextMode = 73, kNextParam = 74, kType = 76, kGroup = 78;
}
inline constexpr uint8_t kActed = 3;
namespace def {
inline constexpr uint32_t kPassClass = 47, kSpecialKind = 50, kStepCost = 60;
}
namespace map {
inline constexpr uint32_t kObjectKind = 11, kValue = 12, kTerrain = 13;
}

inline uint32_t points(recomp::CpuContext& ctx, uint32_t e) { return read8(ctx, e + field::kPoints); }
inline void set_points(recomp::CpuContext& ctx, uint32_t e, uint32_t v) {
    write8(ctx, e + field::kPoints, static_cast<uint8_t>(v));
}
inline uint32_t strength(recomp::CpuContext& ctx, uint32_t e) { return read8(ctx, e + field::kStrength); }
inline uint32_t byte_of(recomp::CpuContext& ctx, uint32_t record, uint32_t f) { return read8(ctx, record + f); }
inline uint32_t def67_of(recomp::CpuContext& ctx, uint32_t e) { return def67::of(read8(ctx, e + field::kDef67)); }
inline uint32_t kind121_of(recomp::CpuContext& ctx, uint32_t e) {
    return read8(ctx, type_of(ctx, e) + entity_type::kKind121);
}

// Neighbours.
inline constexpr uint32_t kMapMarksReset = 0x42ee90, kMapAreaScan = 0x42ff30, kMapAreaScanB = 0x4305e0,
                          kMapAreaScanC = 0x430a40, kMapEntitiesScan = 0x42fe90, kMapStepInDirection = 0x4308c0;
inline constexpr uint32_t kLogicStateMachineA = 0x46b450, kLogicStateMachineB = 0x46cca0,
                          kLogicStateMachineC = 0x46e220, kLogicFixedPoint = 0x46a760,
                          kRulesEntityInteraction = 0x4702c0, kRulesEntityScriptAction = 0x46ef50;
inline constexpr uint32_t kEntityDef67ValueB = 0x475340, kEntityStat54 = 0x475490, kEntityStat55 = 0x4754f0,
                          kEntityRuleH = 0x478500, kEntityGroupRestoreValues = 0x47a810,
                          kEntityRemoveAtCell = 0x4779c0, kEntityRuleDistance = 0x47a8e0,
                          kEntityTurnToDirection = 0x4792a0, kMapCodeViaTable = 0x47b600;
inline constexpr uint32_t kRandomIntB = 0x463870, kPresentEventL = 0x410a20;

// The map's cells, walked the way the game walks them: the count is read again after every cell.
inline uint32_t map_cells(recomp::CpuContext& ctx) { return read_inlined(ctx, kMapCellsFn, kMapCells); }
inline uint32_t map_count(recomp::CpuContext& ctx) { return read_inlined(ctx, kMapAuxFn, kMapCellCount); }

// The neighbour of (x, y) in a direction, when it lies on the map.
struct Step {
    bool on_map;
    uint32_t x, y;
};
inline Step step_in_direction(recomp::CpuContext& ctx, uint32_t return_to, uint32_t direction, uint32_t x, uint32_t y) {
    recomp::GuestLocals out(ctx, 8);
    uint32_t ok = call_cdecl_at(ctx, kMapStepInDirection, return_to, {direction, x, y, out.at, out.at + 4, 1});
    return {ok != 0, read32(ctx, out.at), read32(ctx, out.at + 4)};
}

}  // namespace sporewake::action::sequence
