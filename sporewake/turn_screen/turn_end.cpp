// The end of a turn: the next side, the round counter, the round and turn scripts with their variables, the
// decision of the mission, and the round's action sequence at the step of no side.
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/turn_screen/turn_screen_parts.h"

namespace sporewake::turn {

using namespace recomp;

namespace {

enum : uint32_t { kResultOver = 0, kResultMoves = 1, kResultOtherMachine = 2, kResultFirstRound = 3 };
constexpr uint32_t kRoundScript = 5, kTurnScript = 1, kOnlooker = 254, kOutcomeCodes = 5, kSides = 4;
constexpr uint32_t kPhaseOfNoSide = 2;

void all_sides_out(CpuContext& ctx, uint32_t here) {
    for (uint32_t side = 0; side < kSides; ++side) call_game(ctx, kProgressOpL, here, {side, kSideOut});
}

void set_variable(CpuContext& ctx, uint32_t here, char letter, uint32_t value) {
    call_game(ctx, kScriptSetVariable, here, {static_cast<uint32_t>(letter), value});
}

// The mission script's run; false after a report when it failed.
bool run_mission_script(CpuContext& ctx, uint32_t here) {
    uint32_t script = call_game(ctx, kMissionScriptFn, here);
    if (call_game(ctx, kScriptRun, here, {script}) != 0) return true;
    report(ctx, here, {});
    return false;
}

// The outcome codes decide: true when the mission is decided.
bool outcome_decides(CpuContext& ctx, uint32_t here) {
    for (uint32_t i = 0; i < kOutcomeCodes; ++i) {
        if (call_game(ctx, kProgressOpB, here, {i}) != 0) {
            all_sides_out(ctx, here);
            break;
        }
    }
    bool decided = false;
    for (uint32_t i = 0; i < kOutcomeCodes; ++i) {
        uint32_t side = i < kSides ? i : kNoSide;
        if (side != kNoSide && call_game(ctx, kProgressOpG, here, {side}) == 0) continue;
        uint32_t code = call_game(ctx, kProgressOpB, here, {i});
        if (code >= kTurnOutcomeTable.entries) {
            report(ctx, here, {});
            decided = true;
            continue;
        }
        uint32_t state = 0;
        switch (jump_block(ctx, kTurnOutcomeTable, code)) {
            case TurnOutcomeBlock::state2: state = 2; break;
            case TurnOutcomeBlock::state3: state = 3; break;
            case TurnOutcomeBlock::state4: state = 4; break;
            default: continue;
        }
        call_game(ctx, kProgressOpL, here, {i, state});
        decided = true;
    }
    return decided;
}

// Each side evaluated: true when a side's standing ends the mission.
bool standings_decide(CpuContext& ctx, uint32_t here) {
    evaluate_sides(ctx, here);
    bool decided = false;
    for (uint32_t side = 0; side < call_game(ctx, kProgressCountA, here); ++side) {
        uint32_t state = call_game(ctx, kProgressOpK, here, {side});
        if (state == 3 || state == 4) decided = true;
    }
    return decided;
}

uint32_t viewer_of(CpuContext& ctx, uint32_t here, uint32_t opening) {
    uint32_t index = game_kind(ctx) - 1u;
    if (index >= kTurnViewerTable.entries) return opening;
    switch (jump_block(ctx, kTurnViewerTable, index)) {
        case TurnViewerBlock::onlooker: return kOnlooker;
        case TurnViewerBlock::local_player: return call_game(ctx, kNetLocalPlayerValue, here);
        default: return opening;
    }
}

// The end-of-turn path up to the next side; false when the function is to answer 0.
bool end_of_turn(CpuContext& ctx, uint32_t here) {
    if (call_game(ctx, kProgressUpdateC, here) == 0) {
        if (turn_counter(ctx) == 0)
            call_game(ctx, kMisboxEntryB, here, {call_game(ctx, kProgressCountA, here)});
        call_game(ctx, kProgressAdvanceTurn, here);
        call_game(ctx, kRulesCellsKind4, here);
        call_game(ctx, kMapUpdateA, here);
        set_variable(ctx, here, 'A', kRoundScript);
        set_variable(ctx, here, 'B', turn_counter(ctx));
        if (!run_mission_script(ctx, here)) return false;
    }
    if (turn_counter(ctx) != 0) {
        call_game(ctx, kMisboxEntryC, here);
        set_variable(ctx, here, 'A', kTurnScript);
        set_variable(ctx, here, 'B', turn_counter(ctx));
        set_variable(ctx, here, 'C', current_side(ctx));
        if (!run_mission_script(ctx, here)) return false;
        bool by_outcome = call_game(ctx, kProgressCountA, here) == 1 || call_game(ctx, kProgressCheckC, here) != 0;
        if (by_outcome ? outcome_decides(ctx, here) : standings_decide(ctx, here)) return false;
    }
    if (call_game(ctx, kProgressUpdateA, here) == 0) {
        all_sides_out(ctx, here);
        return false;
    }
    return true;
}

}  // namespace

// int __cdecl turn_end_process(int opening): 0 the mission is over, 1 the next turn may begin, 2 the other
// machine's side moves, 3 the opening of a network game before its first round.
GUEST_FUNCTION(0x47d600, turn_end_process) {
    uint32_t opening = arg(ctx, 0);
    uint32_t result = kResultMoves;
    if (opening != 0) {
        if (call_game(ctx, kProgressUpdateB, here) == 0) {
            all_sides_out(ctx, here);
            return return_cdecl(ctx, kResultOver);
        }
        if (game_kind(ctx) == kNetworkGame && turn_counter(ctx) == 0) result = kResultFirstRound;
    } else if (!end_of_turn(ctx, here)) {
        return return_cdecl(ctx, kResultOver);
    }
    call_game(ctx, kMissionMapRefresh, here);
    if (current_side(ctx) == kNoSide) {
        write32(ctx, kPhase, kPhaseOfNoSide);
        uint32_t viewer = viewer_of(ctx, here, opening);
        if (turn_counter(ctx) != 0)
            call_reported(ctx, kRunActionSequence, here, {kNoSide, viewer, kScreen6Main});
        return return_cdecl(ctx, result);
    }
    if (game_kind(ctx) == kNetworkGame && current_side(ctx) != call_game(ctx, kNetLocalPlayerValue, here) &&
        result != kResultFirstRound)
        result = kResultOtherMachine;
    return_cdecl(ctx, result);
}

}  // namespace sporewake::turn
