// The cell rules that mission scripts and the turn end set off: the entity count around a cell, an event at
// every cell of a range of object kinds, the random shift and the spreading of map objects, random state-2
// cell models over a rectangle and the release of the link-B models of kind 1.
#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/map/map_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kRulesSource = 0x4cc59c;
// The texts the random shift's reports pass in place of the common format.
constexpr uint32_t kSlotFreeText = 0x4c1318, kObjectText = 0x4c0dd0;
constexpr uint32_t kPresentEventAb = 0x4147d0, kPresentEventV = 0x4131c0, kPresentEventFocus = 0x414360,
                   kPresentEventAe = 0x4157b0, kPresentEventTailB = 0x415e90, kPresentEventTailC = 0x4160f0;
// The random shift's steps (0x46ff04) and the spreading's (0x470140), by the value drawn 0..3.
constexpr uint32_t kShiftStepTable = 0x46ff04, kSpreadStepTable = 0x470140;
struct Step {
    uint32_t block;
    int32_t dx, dy;
};
constexpr Step kShiftSteps[] = {{0x46fd24, 0, 1}, {0x46fd27, 0, -1}, {0x46fd2a, -1, 0}, {0x46fd2d, 1, 0}};
constexpr Step kSpreadSteps[] = {{0x46ffb0, 0, -1}, {0x46ffb3, 0, 1}, {0x46ffb6, -1, 0}, {0x46ffb9, 1, 0}};
constexpr uint8_t kJustMoved = 0xff, kVacatedTerrain = 1, kSettledTerrain = 2;
constexpr uint32_t kShiftTries = 20, kSpreadTries = 8, kSpreadTableBLimit = 140;
constexpr int32_t kSpreadHeight = 1600;
constexpr uint32_t kScatterDraws = 60, kEventParam = 50;
constexpr uint8_t kLinkBState = 4;

void rules_report(CpuContext& ctx, uint32_t return_to, uint32_t line, uint32_t text = kMapReportFormat) {
    call_cdecl_at(ctx, kMapDebugReport, return_to, {text, 0, line, kRulesSource});
}

uint32_t draw(CpuContext& ctx, uint32_t return_to, uint32_t base, uint32_t span, uint32_t line) {
    return call_cdecl_at(ctx, kRandomIntB, return_to, {base, span, line, kRulesSource});
}

// The neighbour that a drawn value 0..3 selects through a step table; a larger value keeps the cell itself.
template <size_t N>
void step_by_table(const CpuContext& ctx, uint32_t table, const Step (&steps)[N], uint32_t r, int32_t& x,
                   int32_t& y) {
    if (r > 3) return;
    uint32_t block = read32(ctx, table + 4 * r);
    for (const Step& s : steps) {
        if (s.block != block) continue;
        x += s.dx;
        y += s.dy;
        return;
    }
    fail("the step table at " + hex8(table) + " jumps to an unknown block");
}

// A cell can take an object: no entity, passable terrain, no object model and no object kind.
bool free_for_object(const CpuContext& ctx, uint32_t c) {
    return read16(ctx, c + cell::kEntityId) == kNoEntityId && cell_move_cost(ctx, c) != kImpassable &&
           read8(ctx, c + cell::kObjectModelSlot) == kNoSlot && read8(ctx, c + cell::kObjectKind) == 0;
}

// Frees a target cell's link-A model; false when the slot cannot be freed.
bool drop_link_a(CpuContext& ctx, uint32_t return_to, uint32_t c) {
    if (read8(ctx, c + cell::kModelAState) == kNoState) return true;
    if (call_cdecl_at(ctx, kTableEMark, return_to, {read8(ctx, c + cell::kModelASlot)}) == 0) return false;
    write8(ctx, c + cell::kModelASlot, 0);
    write8(ctx, c + cell::kModelAState, kNoState);
    write8(ctx, c + cell::kModelAKind, 0);
    return true;
}

void settle_moved_cells(CpuContext& ctx) {
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t c = map_cell(ctx, i);
        if (read8(ctx, c + cell::kTerrain) == kJustMoved) write8(ctx, c + cell::kTerrain, kSettledTerrain);
    }
}

uint32_t cell_at(CpuContext& ctx, uint32_t return_to, int32_t x, int32_t y) {
    return call_cdecl_at(ctx, kMapCellAt, return_to, {static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
}

}  // namespace

// int __cdecl rules_area_cells_check(int x, int y): the entities on the 3 x 3 block centred on the cell; 0 when
// a cell of the block lies outside the map.
GUEST_FUNCTION(0x46fba0, rules_area_cells_check) {
    int32_t x = arg_i32(ctx, 0), y = arg_i32(ctx, 1);
    uint32_t count = 0;
    for (int32_t cx = x - 1; cx <= x + 1; ++cx) {
        for (int32_t cy = y - 1; cy <= y + 1; ++cy) {
            uint32_t c = cell_at(ctx, here, cx, cy);
            if (c == 0) {
                rules_report(ctx, here, 7841);
                return return_cdecl(ctx, 0);
            }
            if (read16(ctx, c + cell::kEntityId) != kNoEntityId) ++count;
        }
    }
    return_cdecl(ctx, count);
}

// int __cdecl rules_cells_event_scan(int low, int high, int param)
GUEST_FUNCTION(0x46fc30, rules_cells_event_scan) {
    uint8_t low = static_cast<uint8_t>(arg(ctx, 0)), high = static_cast<uint8_t>(arg(ctx, 1));
    uint32_t param = arg(ctx, 2);
    for (int32_t i = 0; i < static_cast<int32_t>(map_cell_total(ctx)); ++i) {
        uint32_t c = map_cell(ctx, static_cast<uint32_t>(i));
        uint8_t kind = read8(ctx, c + cell::kObjectKind);
        if (kind >= low && kind <= high)
            call_cdecl_at(ctx, kPresentEventAb, here, {read8(ctx, c + cell::kX), read8(ctx, c + cell::kY), param});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl logic_rule_random(int low, int high, int show): every object of the kinds low..high moves once to
// a random free orthogonal neighbour, up to 20 tries each.
GUEST_FUNCTION(0x46fc90, logic_rule_random) {
    uint8_t low = static_cast<uint8_t>(arg(ctx, 0)), high = static_cast<uint8_t>(arg(ctx, 1));
    uint32_t show = arg(ctx, 2);
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t s = map_cell(ctx, i);
        uint8_t kind = read8(ctx, s + cell::kObjectKind);
        if (kind < low || kind > high || read8(ctx, s + cell::kTerrain) == kJustMoved) continue;
        for (uint32_t attempt = 0; attempt < kShiftTries; ++attempt) {
            int32_t x = read8(ctx, s + cell::kX), y = read8(ctx, s + cell::kY);
            uint32_t r = draw(ctx, here, 0, 4, 7961);
            step_by_table(ctx, kShiftStepTable, kShiftSteps, r, x, y);
            uint32_t c = cell_at(ctx, here, x, y);
            if (c == 0 || !free_for_object(ctx, c)) continue;
            if (!drop_link_a(ctx, here, c)) {
                rules_report(ctx, here, 8011, kSlotFreeText);
                return return_cdecl(ctx, 0);
            }
            uint32_t d1 = call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, s + cell::kObjectId)});
            if (d1 == 0) {
                rules_report(ctx, here, 8028, kObjectText);
                return return_cdecl(ctx, 0);
            }
            uint32_t d2 = call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, c + cell::kObjectId)});
            if (d2 == 0) {
                rules_report(ctx, here, 8040, kObjectText);
                return return_cdecl(ctx, 0);
            }
            write8(ctx, c + cell::kObjectKind, read8(ctx, s + cell::kObjectKind));
            write32(ctx, c + cell::kHeight, read32(ctx, s + cell::kHeight));
            write32(ctx, object_z_word(d2), read32(ctx, object_z_word(d1)));
            write32(ctx, object_z_word(d1), 0);
            write8(ctx, c + cell::kTerrain, kJustMoved);
            write32(ctx, s + cell::kHeight, 0);
            write8(ctx, s + cell::kObjectKind, 0);
            write8(ctx, s + cell::kTerrain, kVacatedTerrain);
            call_cdecl_at(ctx, kPresentEventFocus, here, {s, r});
            uint32_t cx = read8(ctx, c + cell::kX), cy = read8(ctx, c + cell::kY);
            if (show == 1) call_cdecl_at(ctx, kPresentEventV, here, {cx, cy});
            else if (show == 2) call_cdecl_at(ctx, kPresentEventAb, here, {cx, cy, kEventParam});
            break;
        }
    }
    settle_moved_cells(ctx);
    return_cdecl(ctx, 1);
}

// int __cdecl rules_map_objects_step(int kind, const char* model_name): every cell of the kind passes it on to a
// free orthogonal neighbour, up to eight tries each; the receiving cell gets a table B model at its object.
GUEST_FUNCTION(0x46ff20, rules_map_objects_step) {
    uint8_t kind = static_cast<uint8_t>(arg(ctx, 0));
    uint32_t model_name = arg(ctx, 1);
    if (read_i32(ctx, kMapTableBCount) > static_cast<int32_t>(kSpreadTableBLimit)) return return_cdecl(ctx, 1);
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t s = map_cell(ctx, i);
        if (read8(ctx, s + cell::kObjectKind) != kind || read8(ctx, s + cell::kTerrain) == kJustMoved) continue;
        for (uint32_t attempt = 0; attempt < kSpreadTries; ++attempt) {
            int32_t x = read8(ctx, s + cell::kX), y = read8(ctx, s + cell::kY);
            uint32_t r = draw(ctx, here, 0, 4, 8204);
            step_by_table(ctx, kSpreadStepTable, kSpreadSteps, r, x, y);
            uint32_t c = cell_at(ctx, here, x, y);
            if (c == 0 || !free_for_object(ctx, c)) continue;
            if (!drop_link_a(ctx, here, c)) {
                rules_report(ctx, here, 8254);
                return return_cdecl(ctx, 0);
            }
            uint32_t d = call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, c + cell::kObjectId)});
            if (d == 0) {
                rules_report(ctx, here, 8271);
                return return_cdecl(ctx, 0);
            }
            write8(ctx, c + cell::kTerrain, kJustMoved);
            write8(ctx, c + cell::kObjectKind, kind);
            if (call_cdecl_at(ctx, kTableBEngineUpdate, here,
                              {model_name, read32(ctx, d + table_d::kX), read32(ctx, d + table_d::kY),
                               read32(ctx, d + table_d::kZ), 0, 0, 0}) == 0)
                rules_report(ctx, here, 8286);
            write32(ctx, c + cell::kHeight, static_cast<uint32_t>(kSpreadHeight));
            write32(ctx, object_z_word(d), static_cast<uint32_t>(kSpreadHeight));
            break;
        }
    }
    settle_moved_cells(ctx);
    return_cdecl(ctx, 1);
}

// int __cdecl rules_random_cell_event(int x0, int y0, int w, int h, int a4, int a5): two presentations, then
// state-2 link-A models on up to 60 random free cells of the rectangle.
GUEST_FUNCTION(0x470790, rules_random_cell_event) {
    uint32_t x0 = arg(ctx, 0), y0 = arg(ctx, 1), w = arg(ctx, 2), h = arg(ctx, 3), a4 = arg(ctx, 4),
             a5 = arg(ctx, 5);
    call_cdecl_at(ctx, kPresentEventTailB, here, {a5});
    call_cdecl_at(ctx, kPresentEventTailC, here, {x0, y0, w, h, a4});
    for (uint32_t n = 0; n < kScatterDraws; ++n) {
        uint32_t x = draw(ctx, here, x0, w, 9040);
        uint32_t y = draw(ctx, here, y0, h, 9041);
        uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
        if (c == 0) {
            rules_report(ctx, here, 9047);
            return return_cdecl(ctx, 0);
        }
        if (read16(ctx, c + cell::kEntityId) == kNoEntityId && read8(ctx, c + cell::kModelAState) == kNoState)
            call_cdecl_at(ctx, kMapCellUpdateB, here, {x, y});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl rules_cells_kind4_event(int side): the link-B models of kind 1 released, an event at each cell.
// The side is not read.
GUEST_FUNCTION(0x470ab0, rules_cells_kind4_event) {
    uint32_t first = 1;
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t c = map_cell(ctx, i);
        if (read8(ctx, c + cell::kModelBState) != kLinkBState || read8(ctx, c + cell::kModelBKind) != 1) continue;
        if (call_cdecl_at(ctx, kTableEMark, here, {read8(ctx, c + cell::kModelBSlot)}) == 0)
            rules_report(ctx, here, 9282);
        write8(ctx, c + cell::kModelBState, kNoState);
        if (call_cdecl_at(ctx, kPresentEventAe, here, {read8(ctx, c + cell::kX), read8(ctx, c + cell::kY), first}) ==
            0)
            rules_report(ctx, here, 9292);
        first = 0;
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
