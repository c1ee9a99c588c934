// The command primitives that start a piece of the game rules or a set of effects at a place of the map: they
// pass the command's numbers and texts on and, but for the scripted effects, leave the result alone.
#include "cpu/registration.h"
#include "sporewake/script/script_state.h"

namespace sporewake::script {

using namespace recomp;

namespace {

constexpr uint32_t kEntityRuleB = 0x4798c0, kRulesCellsEventScan = 0x46fc30, kRulesMapObjectsStep = 0x46ff20,
                   kRulesRandomCellEvent = 0x470790, kLogicRuleRandom = 0x46fc90, kEffectsSpawnScripted = 0x41df10;
constexpr uint32_t kCurrentSide = 0x509e32;
constexpr int32_t kCurrentSideWanted = -1;

uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }
uint32_t n(const CpuContext& ctx, uint32_t k) { return u(number(ctx, k)); }
uint32_t b(const CpuContext& ctx, uint32_t k) { return low8(n(ctx, k)); }

uint32_t rule_random(CpuContext& ctx, uint32_t here, uint32_t variant) {
    return call_cdecl_at(ctx, kLogicRuleRandom, here, {b(ctx, 0), b(ctx, 1), variant});
}

}  // namespace

// The entity pass for side number 0; -1 stands for the side whose turn it is.
GUEST_FUNCTION(0x441f40, script_cmd_entity_rule_b) {
    uint32_t side = number(ctx, 0) == kCurrentSideWanted ? read8(ctx, kCurrentSide) : n(ctx, 0);
    return_cdecl(ctx, call_cdecl_at(ctx, kEntityRuleB, here, {side}));
}
GUEST_FUNCTION(0x441ff0, script_cmd_cells_event_scan) {
    return_cdecl(ctx, call_cdecl_at(ctx, kRulesCellsEventScan, here, {b(ctx, 0), b(ctx, 1), n(ctx, 2)}));
}
GUEST_FUNCTION(0x442010, script_cmd_map_objects_step) {
    return_cdecl(ctx, call_cdecl_at(ctx, kRulesMapObjectsStep, here, {b(ctx, 0), arg_text(0)}));
}
GUEST_FUNCTION(0x442270, script_cmd_random_cell_event) {
    return_cdecl(ctx, call_cdecl_at(ctx, kRulesRandomCellEvent, here,
                                    {n(ctx, 0), n(ctx, 1), n(ctx, 2), n(ctx, 3), n(ctx, 4), n(ctx, 5)}));
}
GUEST_FUNCTION(0x442530, script_cmd_rule_random_0) { return_cdecl(ctx, rule_random(ctx, here, 0)); }
GUEST_FUNCTION(0x442550, script_cmd_rule_random_1) { return_cdecl(ctx, rule_random(ctx, here, 1)); }
GUEST_FUNCTION(0x442570, script_cmd_rule_random_2) { return_cdecl(ctx, rule_random(ctx, here, 2)); }

// A scripted set of effects; a failure is reported.
GUEST_FUNCTION(0x4425f0, script_cmd_effects_spawn) {
    uint32_t r = call_cdecl_at(ctx, kEffectsSpawnScripted, here,
                               {b(ctx, 0), b(ctx, 1), n(ctx, 2), n(ctx, 3), n(ctx, 4), b(ctx, 5), b(ctx, 6), n(ctx, 7)});
    if (r == 0) script_report(ctx, here, 0);
    return_cdecl(ctx, r);
}

}  // namespace sporewake::script
