// The command primitives that start the event presenters: plain wrappers passing the command's numbers on, and
// those that first test or prepare the map, create an entity, count cells or wait for the effects.
#include "cpu/registration.h"
#include "sporewake/script/script_state.h"

namespace sporewake::script {

using namespace recomp;

namespace {

constexpr uint32_t kPresentEventTailA = 0x415c70, kPresentEventH = 0x40ff30, kCameraPathDefine = 0x416ed0,
                   kPresentEventN = 0x410f10, kPresentEventO = 0x411150, kPresentEventP = 0x4112e0,
                   kPresentEventM = 0x410da0, kPresentEventD = 0x40f230, kPresentEventU = 0x412a00,
                   kPresentEventY = 0x413a40, kPresentEventZ = 0x414000, kPresentEventW = 0x413500,
                   kPresentEventV = 0x4131c0, kPresentEventT = 0x4125d0;
constexpr uint32_t kPresentEventAa = 0x414550, kPresentEventR = 0x411b00, kPresentEventL = 0x410a20,
                   kPresentEventS = 0x411fb0, kPresentEventX = 0x413560, kPresentEventAc = 0x414a70,
                   kPresentEventAd = 0x415110;
constexpr uint32_t kEntityRuleD = 0x479c60, kEntityRuleC = 0x479cf0, kRulesAreaCellsCheck = 0x46fba0,
                   kRandomIntB = 0x463870, kRunFrame = 0x40b6f0, kMapCellAt = 0x42f730,
                   kEffectsActiveCountFn = 0x42b4a0;
constexpr uint32_t kEmptyString = 0x4fa524, kActiveEffects = 0x4fe640, kTurnNumber = 0x509e1d;
constexpr uint32_t kCellEntity = 7, kCellKind = 11, kCellTerrain = 13;
constexpr uint32_t kNoId = 0xffff, kNoSide = 255;
constexpr uint8_t kSunkenTerrain = 4;
constexpr int32_t kWorldScale = 16, kHeightScale = 160, kLiftScale = 1600;

uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }
// Number k times a scale, wrapping as the game's multiplication does.
uint32_t scaled(const CpuContext& ctx, uint32_t k, int32_t scale) { return u(number(ctx, k)) * u(scale); }
uint32_t n(const CpuContext& ctx, uint32_t k) { return u(number(ctx, k)); }
uint32_t b(const CpuContext& ctx, uint32_t k) { return low8(n(ctx, k)); }

// A presenter's result of 0, reported.
uint32_t reported(CpuContext& ctx, uint32_t here, uint32_t result) {
    if (result == 0) script_report(ctx, here, 0);
    return result;
}
uint32_t cell_at(CpuContext& ctx, uint32_t here, uint32_t column, uint32_t row) {
    uint32_t cell = call_cdecl_at(ctx, kMapCellAt, here, {column, row});
    if (cell == 0) script_report(ctx, here, 0);
    return cell;
}
bool cell_takes_entity(CpuContext& ctx, uint32_t here, uint32_t column, uint32_t row) {
    return call_cdecl_at(ctx, kEntityRuleD, here, {column, row, kNoId}) != 0;
}
// A new entity of a type that takes its type's name, on the cell or beside it.
uint32_t create_entity(CpuContext& ctx, uint32_t here, uint32_t type, uint32_t column, uint32_t row) {
    GuestLocals id(ctx, 4);
    return call_cdecl_at(ctx, kEntityRuleC, here, {kNoSide, type, kEmptyString, 0, 0, column, row, 0, id.at});
}

}  // namespace

// --- Plain wrappers ----------------------------------------------------------------------------------------------

GUEST_FUNCTION(0x440d10, script_cmd_present_tail_a) {
    return_cdecl(ctx, reported(ctx, here, call_cdecl_at(ctx, kPresentEventTailA, here, {n(ctx, 0), n(ctx, 1)})));
}
GUEST_FUNCTION(0x440fc0, script_cmd_present_h) {
    return_cdecl(ctx, call_cdecl_at(ctx, kPresentEventH, here, {n(ctx, 0), n(ctx, 1), scaled(ctx, 2, kHeightScale)}));
}
GUEST_FUNCTION(0x440ff0, script_cmd_camera_path_define) {
    return_cdecl(ctx, call_cdecl_at(ctx, kCameraPathDefine, here, {n(ctx, 0), n(ctx, 1), n(ctx, 2), n(ctx, 3), n(ctx, 4)}));
}
GUEST_FUNCTION(0x441dd0, script_cmd_present_n) {
    return_cdecl(ctx, call_cdecl_at(ctx, kPresentEventN, here, {b(ctx, 0), b(ctx, 1)}));
}
GUEST_FUNCTION(0x441e10, script_cmd_present_o) {
    return_cdecl(ctx, call_cdecl_at(ctx, kPresentEventO, here, {b(ctx, 0), b(ctx, 1)}));
}
GUEST_FUNCTION(0x441ec0, script_cmd_present_p) {
    return_cdecl(ctx, call_cdecl_at(ctx, kPresentEventP, here, {b(ctx, 0), b(ctx, 1)}));
}
GUEST_FUNCTION(0x441f00, script_cmd_present_m) {
    return_cdecl(ctx, call_cdecl_at(ctx, kPresentEventM, here, {b(ctx, 0), b(ctx, 1)}));
}
// Numbers 0 to 5 and 7 to 9 in world units; number 6 goes on as it is.
GUEST_FUNCTION(0x441e50, script_cmd_present_d) {
    auto w = [&](uint32_t k) { return scaled(ctx, k, kWorldScale); };
    return_cdecl(ctx, call_cdecl_at(ctx, kPresentEventD, here,
                                    {w(0), w(1), w(2), w(3), w(4), w(5), n(ctx, 6), w(7), w(8), w(9)}));
}
GUEST_FUNCTION(0x4422b0, script_cmd_present_u) {
    return_cdecl(ctx, reported(ctx, here, call_cdecl_at(ctx, kPresentEventU, here, {b(ctx, 0), b(ctx, 1), n(ctx, 2), n(ctx, 3)})));
}
GUEST_FUNCTION(0x442310, script_cmd_present_y) {
    return_cdecl(ctx, reported(ctx, here, call_cdecl_at(ctx, kPresentEventY, here, {b(ctx, 0), b(ctx, 1)})));
}
GUEST_FUNCTION(0x442370, script_cmd_present_z) {
    return_cdecl(ctx, reported(ctx, here, call_cdecl_at(ctx, kPresentEventZ, here, {b(ctx, 0), b(ctx, 1), n(ctx, 2)})));
}
GUEST_FUNCTION(0x4424b0, script_cmd_present_w) {
    return_cdecl(ctx, reported(ctx, here, call_cdecl_at(ctx, kPresentEventW, here, {b(ctx, 0), b(ctx, 1)})));
}
GUEST_FUNCTION(0x4424f0, script_cmd_present_v) {
    return_cdecl(ctx, reported(ctx, here, call_cdecl_at(ctx, kPresentEventV, here, {b(ctx, 0), b(ctx, 1)})));
}
GUEST_FUNCTION(0x442590, script_cmd_present_t) {
    return_cdecl(ctx, reported(ctx, here, call_cdecl_at(ctx, kPresentEventT, here, {b(ctx, 0), b(ctx, 1), n(ctx, 2), n(ctx, 3)})));
}

// --- Primitives with steps of their own ----------------------------------------------------------------------

// Falling objects at number 4 random cells of the area, then frames until every effect has died (at least one).
GUEST_FUNCTION(0x441f60, script_cmd_present_aa_area) {
    for (int32_t i = 0; i < number(ctx, 4); ++i) {
        uint32_t row = call_cdecl_at(ctx, kRandomIntB, here, {n(ctx, 1), n(ctx, 3), 0, 0});
        uint32_t column = call_cdecl_at(ctx, kRandomIntB, here, {n(ctx, 0), n(ctx, 2), 0, 0});
        call_cdecl_at(ctx, kPresentEventAa, here, {column, row, b(ctx, 5), arg_text(0), scaled(ctx, 6, kWorldScale)});
    }
    do {
        call_cdecl_at(ctx, kRunFrame, here);
        enter_in_place(ctx, kEffectsActiveCountFn);
    } while (read32(ctx, kActiveEffects) != 0);
    return_cdecl(ctx, 0);
}

// A new entity on a free cell, then its lift presentation.
GUEST_FUNCTION(0x442030, script_cmd_spawn_r) {
    uint32_t column = b(ctx, 0), row = b(ctx, 1);
    if (!cell_takes_entity(ctx, here, column, row)) return return_cdecl(ctx, 0);
    create_entity(ctx, here, b(ctx, 3), column, row);
    return_cdecl(ctx, call_cdecl_at(ctx, kPresentEventR, here, {column, row, scaled(ctx, 2, kLiftScale)}));
}

// The presentation of an empty cell.
GUEST_FUNCTION(0x4420c0, script_cmd_present_l) {
    uint32_t column = b(ctx, 0), row = b(ctx, 1);
    uint32_t cell = cell_at(ctx, here, column, row);
    if (cell == 0 || read16(ctx, cell + kCellEntity) != kNoId) return return_cdecl(ctx, 0);
    return_cdecl(ctx, reported(ctx, here, call_cdecl_at(ctx, kPresentEventL, here, {column, row, u(-1), u(-1)})));
}

// A new entity on the target cell, presented coming from the source cell, whose ground then sinks. Both cells
// must be able to take an entity, or nothing happens.
GUEST_FUNCTION(0x442150, script_cmd_spawn_s) {
    uint32_t sc = b(ctx, 0), sr = b(ctx, 1), tc = b(ctx, 2), tr = b(ctx, 3);
    if (!cell_takes_entity(ctx, here, sc, sr) || !cell_takes_entity(ctx, here, tc, tr)) return return_cdecl(ctx, 0);
    uint32_t source = cell_at(ctx, here, sc, sr);
    if (source == 0) return return_cdecl(ctx, 0);
    reported(ctx, here, create_entity(ctx, here, b(ctx, 4), tc, tr));
    call_cdecl_at(ctx, kPresentEventS, here, {sc, sr, tc, tr});
    write8(ctx, source + kCellTerrain, kSunkenTerrain);
    return_cdecl(ctx, 1);
}

// A cell without an object kind takes number 5's before its presentation.
GUEST_FUNCTION(0x4423d0, script_cmd_present_x) {
    uint32_t cell = cell_at(ctx, here, b(ctx, 0), b(ctx, 1));
    if (cell == 0) return return_cdecl(ctx, 0);
    if (read8(ctx, cell + kCellKind) == 0) write8(ctx, cell + kCellKind, static_cast<uint8_t>(b(ctx, 5)));
    return_cdecl(ctx, reported(ctx, here, call_cdecl_at(ctx, kPresentEventX, here, {b(ctx, 0), b(ctx, 1), b(ctx, 2), b(ctx, 3), b(ctx, 4)})));
}

// The ground of the block sinks when more of its cells hold entities than number 3.
GUEST_FUNCTION(0x442650, script_cmd_present_ac) {
    int32_t held = static_cast<int32_t>(call_cdecl_at(ctx, kRulesAreaCellsCheck, here, {b(ctx, 0), b(ctx, 1)}));
    if (held <= number(ctx, 3)) return return_cdecl(ctx, 0);
    return_cdecl(ctx, reported(ctx, here, call_cdecl_at(ctx, kPresentEventAc, here, {b(ctx, 0), b(ctx, 1), n(ctx, 2), 0})));
}

// The ground of an object kind sinks in the turn number 2 names.
GUEST_FUNCTION(0x4426d0, script_cmd_present_ad) {
    if (static_cast<int32_t>(read8(ctx, kTurnNumber)) != number(ctx, 2)) return return_cdecl(ctx, 0);
    return_cdecl(ctx, reported(ctx, here, call_cdecl_at(ctx, kPresentEventAd, here, {b(ctx, 0), n(ctx, 1)})));
}

}  // namespace sporewake::script
