// The condition keywords and their primitives, and the small variable, counter, random, report and CD-playlist
// primitives of the same family.
//
// A variable operand outside 0 to 27 (an absent one is -1) and a side outside 0 to 3 would address words beside
// the banks and the tallies: such a primitive reports, touches nothing and answers false.
#include "cpu/registration.h"
#include "sporewake/script/script_state.h"

namespace sporewake::script {

using namespace recomp;

namespace {

constexpr uint32_t kProgressCounter = 0x43b160, kProgressCounterSet = 0x43b180, kProgressCounterAdd = 0x43b1a0,
                   kProgressTurnNumber = 0x43b280, kProgressTally = 0x43ba00,
                   kCellEntityField78Equals = 0x478110, kRandomIntB = 0x463870, kCdTrackOp = 0x42c040;
constexpr uint32_t kTallyRemovals = 0x24, kSides = 4, kReportedVars = 15;

enum class Compare { equal, less, greater };

bool compare(int32_t a, int32_t b, Compare how) {
    switch (how) {
        case Compare::equal: return a == b;
        case Compare::less: return a < b;
        case Compare::greater: return a > b;
    }
    return false;
}

// A bank word named by variable operand 0 against number 0; false, after a report, without a variable.
uint32_t bank_compare(CpuContext& ctx, uint32_t return_to, uint32_t bank, Compare how) {
    int32_t v = var_operand(ctx, 0);
    if (!is_variable(v)) {
        script_report(ctx, return_to, static_cast<uint32_t>(v));
        return 0;
    }
    return compare(read_i32(ctx, bank + 4 * static_cast<uint32_t>(v)), number(ctx, 0), how) ? 1 : 0;
}

// The first script variable of a command, or 0 after a report when variable operand 0 names none.
uint32_t first_variable(CpuContext& ctx, uint32_t return_to) {
    int32_t v = var_operand(ctx, 0);
    if (is_variable(v)) return script_var(v);
    script_report(ctx, return_to, static_cast<uint32_t>(v));
    return 0;
}

// The conditions in compare order: keyword text, primitive, and the compare that the dispatcher carries inline
// (none for the primitives it calls).
struct Condition {
    uint32_t keyword, primitive, bank;
    Compare how;
    bool inlined;
};
constexpr Condition kConditions[] = {
    {0x4c58c0, 0x4408b0, kGameVars, Compare::equal, true},
    {0x4c58b0, 0x4408d0, kGameVars, Compare::less, true},
    {0x4c589c, 0x4408f0, kGameVars, Compare::greater, true},
    {0x4c5890, 0x440910, kScriptVars, Compare::equal, true},
    {0x4c5884, 0x440970, 0, Compare::equal, false},  // script_cond_vars_equal
    {0x4c5870, 0x4409a0, 0, Compare::equal, false},  // script_cond_turn_between
    {0x4c5864, 0x440930, kScriptVars, Compare::less, true},
    {0x4c5854, 0x440950, kScriptVars, Compare::greater, true},
    {0x4c5840, 0x4407b0, 0, Compare::equal, false},  // script_cond_progress_equals
    {0x4c5834, 0x440a20, 0, Compare::equal, false},  // script_cond_cell_side
    {0x4c5824, 0x440c70, 0, Compare::equal, false},  // script_cond_cell_free
    {0x4c5818, 0x4409e0, 0, Compare::equal, false},  // script_cond_tally_removals
    {0x4c580c, 0x440b40, 0, Compare::equal, false},  // script_cond_cell_side_class3
    {0x4c57fc, 0x440a00, 0, Compare::equal, false},  // script_cond_cell_entity
};

}  // namespace

// int __cdecl game_script_condition(const char* keyword, int* value)
GUEST_FUNCTION(0x444820, game_script_condition) {
    uint32_t keyword = arg(ctx, 0), value_at = arg(ctx, 1);
    for (const Condition& c : kConditions) {
        if (!texts_equal(ctx, keyword, c.keyword)) continue;
        if (c.inlined) enter_in_place(ctx, c.primitive);  // the primitive's compare, performed in place
        uint32_t value = c.inlined ? bank_compare(ctx, here, c.bank, c.how)
                                   : call_cdecl_at(ctx, c.primitive, here, {});
        write32(ctx, value_at, value);
        return return_cdecl(ctx, 1);
    }
    return_cdecl(ctx, 0);
}

// int __cdecl script_cond_game_var_equals(void)
GUEST_FUNCTION(0x4408b0, script_cond_game_var_equals) {
    return_cdecl(ctx, bank_compare(ctx, here, kGameVars, Compare::equal));
}
// int __cdecl script_cond_game_var_less(void)
GUEST_FUNCTION(0x4408d0, script_cond_game_var_less) {
    return_cdecl(ctx, bank_compare(ctx, here, kGameVars, Compare::less));
}
// int __cdecl script_cond_game_var_greater(void)
GUEST_FUNCTION(0x4408f0, script_cond_game_var_greater) {
    return_cdecl(ctx, bank_compare(ctx, here, kGameVars, Compare::greater));
}
// int __cdecl script_cond_var_equals(void)
GUEST_FUNCTION(0x440910, script_cond_var_equals) {
    return_cdecl(ctx, bank_compare(ctx, here, kScriptVars, Compare::equal));
}
// int __cdecl script_cond_var_less(void)
GUEST_FUNCTION(0x440930, script_cond_var_less) {
    return_cdecl(ctx, bank_compare(ctx, here, kScriptVars, Compare::less));
}
// int __cdecl script_cond_var_greater(void)
GUEST_FUNCTION(0x440950, script_cond_var_greater) {
    return_cdecl(ctx, bank_compare(ctx, here, kScriptVars, Compare::greater));
}

// int __cdecl script_cond_vars_equal(void): the variables of operands 0 and 1 hold the same value.
GUEST_FUNCTION(0x440970, script_cond_vars_equal) {
    int32_t v = var_operand(ctx, 0), w = var_operand(ctx, 1);
    if (!is_variable(v) || !is_variable(w)) {
        script_report(ctx, here, static_cast<uint32_t>(is_variable(v) ? w : v));
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, read32(ctx, script_var(v)) == read32(ctx, script_var(w)) ? 1 : 0);
}

// int __cdecl script_cond_turn_between(void): number 0 <= turn number <= number 1.
GUEST_FUNCTION(0x4409a0, script_cond_turn_between) {
    int32_t turn = low8(call_cdecl_at(ctx, kProgressTurnNumber, here, {}));
    return_cdecl(ctx, turn >= number(ctx, 0) && turn <= number(ctx, 1) ? 1 : 0);
}

// int __cdecl script_cond_progress_equals(void): mission counter number 0 equals number 1.
GUEST_FUNCTION(0x4407b0, script_cond_progress_equals) {
    uint32_t counter = call_cdecl_at(ctx, kProgressCounter, here, {static_cast<uint32_t>(number(ctx, 0))});
    return_cdecl(ctx, static_cast<int32_t>(counter) == number(ctx, 1) ? 1 : 0);
}

// int __cdecl script_cond_tally_removals(void): the tally of side number 0 counted a removal.
GUEST_FUNCTION(0x4409e0, script_cond_tally_removals) {
    uint32_t side = static_cast<uint32_t>(number(ctx, 0));
    if (side >= kSides) {
        script_report(ctx, here, side);
        return return_cdecl(ctx, 0);
    }
    uint32_t tally = call_cdecl_at(ctx, kProgressTally, here, {side});
    return_cdecl(ctx, read8(ctx, tally + kTallyRemovals) != 0 ? 1 : 0);
}

// int __cdecl script_cond_cell_entity(void): the cell (number 1, number 2) holds a living entity of group
// number 0.
GUEST_FUNCTION(0x440a00, script_cond_cell_entity) {
    uint32_t value = static_cast<uint32_t>(number(ctx, 0)), x = static_cast<uint32_t>(number(ctx, 1)),
             y = static_cast<uint32_t>(number(ctx, 2));
    return_cdecl(ctx, call_cdecl_at(ctx, kCellEntityField78Equals, here, {value, x, y}));
}

// void __cdecl script_cmd_var_set(void): first variable := number 0.
GUEST_FUNCTION(0x440730, script_cmd_var_set) {
    if (uint32_t v = first_variable(ctx, here)) write32(ctx, v, static_cast<uint32_t>(number(ctx, 0)));
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_var_copy(void): first variable := the script variable whose index is number 1.
GUEST_FUNCTION(0x440750, script_cmd_var_copy) {
    int32_t source = number(ctx, 1);
    uint32_t v = first_variable(ctx, here);
    if (v != 0 && !is_variable(source)) {
        script_report(ctx, here, static_cast<uint32_t>(source));
        v = 0;
    }
    if (v != 0) write32(ctx, v, read32(ctx, script_var(source)));
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_counter_set(void): mission counter number 0 := number 1.
GUEST_FUNCTION(0x440770, script_cmd_counter_set) {
    call_cdecl_at(ctx, kProgressCounterSet, here,
                  {static_cast<uint32_t>(number(ctx, 0)), static_cast<uint32_t>(number(ctx, 1))});
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_counter_add(void): mission counter number 0 += number 1.
GUEST_FUNCTION(0x440790, script_cmd_counter_add) {
    call_cdecl_at(ctx, kProgressCounterAdd, here,
                  {static_cast<uint32_t>(number(ctx, 0)), static_cast<uint32_t>(number(ctx, 1))});
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_var_random(void): first variable := a random number from 0 to number 0 - 1.
GUEST_FUNCTION(0x4407d0, script_cmd_var_random) {
    if (uint32_t v = first_variable(ctx, here)) {
        uint32_t drawn = call_cdecl_at(ctx, kRandomIntB, here, {0, static_cast<uint32_t>(number(ctx, 0)), 0, 0});
        write32(ctx, v, drawn);
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_vars_report(void): script variables 0 to 14 to the report hook.
GUEST_FUNCTION(0x440800, script_cmd_vars_report) {
    for (uint32_t i = kReportedVars; i-- > 0;) push32(ctx, read32(ctx, kScriptVars + 4 * i));
    push32(ctx, kReportFormat);
    push32(ctx, here);
    enter_in_place(ctx, kDebugReport);
    ctx.esp += 4 + 4 * (kReportedVars + 1);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_text_report(void): text 0 to the report hook.
GUEST_FUNCTION(0x440880, script_cmd_text_report) {
    report(ctx, here, {kReportFormat, arg_text(0)});
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_cd_track(void): the CD playlist from text 0.
GUEST_FUNCTION(0x4408a0, script_cmd_cd_track) {
    call_cdecl_at(ctx, kCdTrackOp, here, {arg_text(0)});
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake::script
