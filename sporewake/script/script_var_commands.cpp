// The command primitives that compute with the script variables: arithmetic, the queries that store a game
// value in a variable, and the jump to a label.
//
// A command whose variable operand names no variable (an absent one is -1) reports and changes nothing.
#include "cpu/registration.h"
#include "sporewake/script/script_state.h"

namespace sporewake::script {

using namespace recomp;

namespace {

constexpr uint32_t kEntityCountOfSide = 0x477bf0, kEntityCountInRect = 0x478000,
                   kEntityCountInRectByField78 = 0x4780a0, kEntityCountByField78 = 0x47a890, kMapCellAt = 0x42f730;
constexpr uint32_t kTurnNumber = 0x509e1d, kCurrentSide = 0x509e32;
constexpr uint32_t kCellHeight = 1, kCellObjectKind = 11, kCellTerrain = 13;
constexpr int32_t kHeightStep = 160;
constexpr uint32_t kLabelBufferSize = 104;

uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

// The script variable of variable operand k, or 0 after a report.
uint32_t operand_variable(CpuContext& ctx, uint32_t return_to, uint32_t k) {
    int32_t v = var_operand(ctx, k);
    if (is_variable(v)) return script_var(v);
    script_report(ctx, return_to, u(v));
    return 0;
}

// first variable op= operand, in 32-bit two's complement.
void add_to_first(CpuContext& ctx, uint32_t return_to, uint32_t amount, bool subtract) {
    if (uint32_t v = operand_variable(ctx, return_to, 0))
        write32(ctx, v, subtract ? read32(ctx, v) - amount : read32(ctx, v) + amount);
}

// first variable := the value of a counting callee with the given arguments.
void count_into_first(CpuContext& ctx, uint32_t return_to, uint32_t callee, std::initializer_list<uint32_t> args) {
    if (uint32_t v = operand_variable(ctx, return_to, 0)) write32(ctx, v, call_cdecl_at(ctx, callee, return_to, args));
}

// The map cell at (number 0, number 1), or 0 after a report.
uint32_t numbered_cell(CpuContext& ctx, uint32_t return_to) {
    uint32_t cell = call_cdecl_at(ctx, kMapCellAt, return_to, {low8(u(number(ctx, 0))), low8(u(number(ctx, 1)))});
    if (cell == 0) script_report(ctx, return_to, 0);
    return cell;
}

}  // namespace

// void __cdecl script_cmd_var_add(void)
GUEST_FUNCTION(0x440d60, script_cmd_var_add) {
    add_to_first(ctx, here, u(number(ctx, 0)), false);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_var_add_var(void): the second variable is read before the first is written.
GUEST_FUNCTION(0x440d80, script_cmd_var_add_var) {
    if (uint32_t w = operand_variable(ctx, here, 1)) add_to_first(ctx, here, read32(ctx, w), false);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_var_sub(void)
GUEST_FUNCTION(0x440db0, script_cmd_var_sub) {
    add_to_first(ctx, here, u(number(ctx, 0)), true);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_var_sub_var(void)
GUEST_FUNCTION(0x440dd0, script_cmd_var_sub_var) {
    if (uint32_t w = operand_variable(ctx, here, 1)) add_to_first(ctx, here, read32(ctx, w), true);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_var_count_side(void)
GUEST_FUNCTION(0x441a80, script_cmd_var_count_side) {
    count_into_first(ctx, here, kEntityCountOfSide, {u(number(ctx, 0))});
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_var_count_rect(void)
GUEST_FUNCTION(0x442930, script_cmd_var_count_rect) {
    count_into_first(ctx, here, kEntityCountInRect,
                     {u(number(ctx, 0)), u(number(ctx, 1)), u(number(ctx, 2)), u(number(ctx, 3)), u(number(ctx, 4))});
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_var_count_group_rect(void)
GUEST_FUNCTION(0x442970, script_cmd_var_count_group_rect) {
    count_into_first(ctx, here, kEntityCountInRectByField78,
                     {u(number(ctx, 0)), u(number(ctx, 1)), u(number(ctx, 2)), u(number(ctx, 3)), u(number(ctx, 4))});
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_var_count_group(void): the group is the low byte of number 0.
GUEST_FUNCTION(0x4429b0, script_cmd_var_count_group) {
    count_into_first(ctx, here, kEntityCountByField78, {low8(u(number(ctx, 0)))});
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_var_turn_number(void)
GUEST_FUNCTION(0x442830, script_cmd_var_turn_number) {
    if (uint32_t v = operand_variable(ctx, here, 0)) write32(ctx, v, read8(ctx, kTurnNumber));
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_var_current_side(void)
GUEST_FUNCTION(0x4429d0, script_cmd_var_current_side) {
    if (uint32_t v = operand_variable(ctx, here, 0)) write32(ctx, v, read8(ctx, kCurrentSide));
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_var_cell_height(void): the cell's height / 160, truncated toward zero.
GUEST_FUNCTION(0x442850, script_cmd_var_cell_height) {
    if (uint32_t cell = numbered_cell(ctx, here))
        if (uint32_t v = operand_variable(ctx, here, 0))
            write32(ctx, v, u(read_i32(ctx, cell + kCellHeight) / kHeightStep));
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_var_cell_kind(void)
GUEST_FUNCTION(0x4429f0, script_cmd_var_cell_kind) {
    if (uint32_t cell = numbered_cell(ctx, here))
        if (uint32_t v = operand_variable(ctx, here, 0)) write32(ctx, v, read8(ctx, cell + kCellObjectKind));
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_var_cell_terrain(void)
GUEST_FUNCTION(0x442ac0, script_cmd_var_cell_terrain) {
    if (uint32_t cell = numbered_cell(ctx, here))
        if (uint32_t v = operand_variable(ctx, here, 0)) write32(ctx, v, read8(ctx, cell + kCellTerrain));
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl script_cmd_goto_label(int handle, int* position): on to the line after ":<text 0>", searched from
// the start of the script.
GUEST_FUNCTION(0x440e00, script_cmd_goto_label) {
    uint32_t handle = arg(ctx, 0), pos = arg(ctx, 1);
    GuestLocals locals(ctx, kLabelBufferSize + 4);
    const uint32_t kind = locals.at, label = locals.at + 4;
    ScriptBlock block;
    bool known = script_block(ctx, static_cast<int32_t>(handle), block);
    write32(ctx, pos, 0);
    for (;;) {
        if (call_cdecl_at(ctx, kSkipBlanks, here, {handle, pos}) == 0) break;
        if (!known || script_char(ctx, block, read_i32(ctx, pos)) != ':') {
            if (call_cdecl_at(ctx, kSkipLine, here, {handle, pos}) == 0) break;
            continue;
        }
        write32(ctx, pos, read32(ctx, pos) + 1);
        if (call_cdecl_at(ctx, kReadToken, here, {handle, pos, label, kind}) == 0) break;
        if (!texts_equal(ctx, label, arg_text(0), kTextSize)) continue;
        if (call_cdecl_at(ctx, kSkipLine, here, {handle, pos}) == 0) break;
        return return_cdecl(ctx, 1);
    }
    script_report(ctx, here, 0);
    return_cdecl(ctx, 0);
}

}  // namespace sporewake::script
