// The second part of the rules' tests: the rules fixture with recording doubles at the presenters, the world
// object calls, the script and the entity table's rules that the walk, the moves and the strikes call. Each
// double logs its call in map_log() and answers the result scripted for its address (1 unless set).
#pragma once

#include <map>

#include "support/rules_fixture.h"

namespace recomp::test {

inline constexpr uint32_t kChooseTargetFn = 0x4794b0, kRuleIFn = 0x479370, kTableAApplyDFn = 0x4051e0,
                          kTableAApplyPositionFn = 0x4050a0, kTableASetActiveFn = 0x405320,
                          kTableABuildObjectFn = 0x4055e0, kTableFValueCFn = 0x405d40, kEventTextOpenFn = 0x40e640,
                          kEventTextCloseFn = 0x40e9e0, kPresentEventAFn = 0x40ea30, kPresentEventBFn = 0x40ebb0,
                          kPresentEventCFn = 0x40edb0, kCameraMoveToFn = 0x40eee0, kLookAtCellFn = 0x453050,
                          kTacticalAtCellFn = 0x453150, kFocusUnitFn = 0x4529d0, kInteractionFn = 0x4702c0,
                          kEntityTurnFn = 0x46f210, kSetVariableFn = 0x4402a0, kScriptRunFn = 0x43f6e0,
                          kProgressOpJFn = 0x43b8d0, kPresentTailFFn = 0x416840, kPresentTailEFn = 0x4164f0,
                          kRemoveAtCellFn = 0x4779c0, kCellUpdateDFn = 0x431e30, kMarkCellsFn = 0x47a240,
                          kPresentEventQFn = 0x411460, kRuleBFn = 0x4798c0;
inline constexpr uint32_t kEngineModeWord = 0x4fa500, kSettingsWalkWord = 0x5129f4, kViewModeWord = 0x5106d8,
                          kCameraZWord = 0x4fa438, kMissionScriptWord = 0x4fd223;

struct Rules2Log {
    std::map<uint32_t, uint32_t> results;  // a double's answer by address; 1 where none is set
    std::map<uint32_t, uint32_t> engine_mode_seen;  // the engine mode word when a double ran, by address
};
inline Rules2Log& rules2_log() {
    static Rules2Log log;
    return log;
}

template <uint32_t Target, unsigned N>
void rules2_double(CpuContext& ctx) {
    MapCall call{Target, {}};
    for (unsigned i = 0; i < N; ++i) call.args.push_back(arg(ctx, i));
    map_log().calls.push_back(call);
    rules2_log().engine_mode_seen[Target] = read32(ctx, kEngineModeWord);
    auto found = rules2_log().results.find(Target);
    return_cdecl(ctx, found == rules2_log().results.end() ? 1 : found->second);
}

// entity_mark_cells of one-cell entities: value written into the given cell, or without a cell into every cell
// holding the id; a scripted 0 refuses.
inline void rules2_mark_cells(CpuContext& ctx) {
    map_log().calls.push_back({kMarkCellsFn, {arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)}});
    auto refused = rules2_log().results.find(kMarkCellsFn);
    if (refused != rules2_log().results.end() && refused->second == 0) return return_cdecl(ctx, 0);
    uint32_t id = arg(ctx, 0) & 0xffff, value = arg(ctx, 1) & 0xffff, c = arg(ctx, 2);
    if (c != 0) {
        write16(ctx, c + 7, static_cast<uint16_t>(value));
    } else {
        uint32_t cells = read32(ctx, 0x4feb6c);
        for (uint32_t i = 0; i < read32(ctx, 0x4feb70); ++i)
            if (read16(ctx, cells + 23 * i + 7) == id) write16(ctx, cells + 23 * i + 7, static_cast<uint16_t>(value));
    }
    return_cdecl(ctx, 1);
}

class Rules2Test : public RulesTest {
protected:
    Rules2Test() {
        rules2_log() = {};
        register_function(kChooseTargetFn, rules2_double<kChooseTargetFn, 4>);
        register_function(kRuleIFn, rules2_double<kRuleIFn, 2>);
        register_function(kTableAApplyDFn, rules2_double<kTableAApplyDFn, 4>);
        register_function(kTableAApplyPositionFn, rules2_double<kTableAApplyPositionFn, 4>);
        register_function(kTableASetActiveFn, rules2_double<kTableASetActiveFn, 2>);
        register_function(kTableABuildObjectFn, rules2_double<kTableABuildObjectFn, 3>);
        register_function(kTableFValueCFn, rules2_double<kTableFValueCFn, 1>);
        register_function(kEventTextOpenFn, rules2_double<kEventTextOpenFn, 2>);
        register_function(kEventTextCloseFn, rules2_double<kEventTextCloseFn, 0>);
        register_function(kPresentEventAFn, rules2_double<kPresentEventAFn, 7>);
        register_function(kPresentEventBFn, rules2_double<kPresentEventBFn, 3>);
        register_function(kPresentEventCFn, rules2_double<kPresentEventCFn, 1>);
        register_function(kCameraMoveToFn, rules2_double<kCameraMoveToFn, 6>);
        register_function(kLookAtCellFn, rules2_double<kLookAtCellFn, 2>);
        register_function(kTacticalAtCellFn, rules2_double<kTacticalAtCellFn, 2>);
        register_function(kFocusUnitFn, rules2_double<kFocusUnitFn, 6>);
        register_function(kInteractionFn, rules2_double<kInteractionFn, 2>);
        register_function(kEntityTurnFn, rules2_double<kEntityTurnFn, 3>);
        register_function(kSetVariableFn, rules2_double<kSetVariableFn, 2>);
        register_function(kScriptRunFn, rules2_double<kScriptRunFn, 1>);
        register_function(kProgressOpJFn, rules2_double<kProgressOpJFn, 1>);
        register_function(kPresentTailFFn, rules2_double<kPresentTailFFn, 2>);
        register_function(kPresentTailEFn, rules2_double<kPresentTailEFn, 5>);
        register_function(kRemoveAtCellFn, rules2_double<kRemoveAtCellFn, 2>);
        register_function(kCellUpdateDFn, rules2_double<kCellUpdateDFn, 0>);
        register_function(kMarkCellsFn, rules2_mark_cells);
        register_function(kPresentEventQFn, rules2_double<kPresentEventQFn, 4>);
        register_function(kRuleBFn, rules2_double<kRuleBFn, 1>);
    }
    void answer(uint32_t target, uint32_t result) { rules2_log().results[target] = result; }
    // The script variables set, as (letter, value) pairs in order.
    std::vector<std::vector<uint32_t>> variables() const { return calls_to(kSetVariableFn); }
};

}  // namespace recomp::test
