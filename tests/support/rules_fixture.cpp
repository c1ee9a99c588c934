/*
 * Provides the rules tests with their map, units and three replaced entity routines. The
 * replacements answer from rules_log and from the guest's map variables, which the helpers here
 * fill in, so a map must be made before units or terrain are placed on it.
 */
#include "support/rules_fixture.h"

#include "cpu/memory.h"

namespace recomp::test {
namespace {

void max_points(CpuContext& ctx) { return_cdecl(ctx, rules_log().max_points); }
void status_code(CpuContext& ctx) { return_cdecl(ctx, rules_log().status_code); }
// entity_rule_d as the entity table has it: a cell inside the map, free or held by id, passable, without a
// blocking model.
void rule_d(CpuContext& ctx) {
    uint32_t x = arg(ctx, 0) & 0xff, y = arg(ctx, 1) & 0xff, id = arg(ctx, 2) & 0xffff;
    if (x >= read32(ctx, 0x4feb78) || y >= read32(ctx, 0x4feb74)) return return_cdecl(ctx, 0);
    // Cells are 23 bytes each, row by row: with 10 columns, cell (3, 2) is number 23, at offset
    // 529.
    uint32_t c = read32(ctx, 0x4feb6c) + 23 * (y * read32(ctx, 0x4feb78) + x);
    uint32_t holder = read16(ctx, c + 7);
    uint8_t cost = read8(ctx, 0x4feb80 + 23 * read8(ctx, c + 13) + 1);
    uint8_t state = read8(ctx, c + 16);
    bool ok = (holder == 0xffff || holder == id) && cost != 0xff && state != 1 && state != 2;
    return_cdecl(ctx, ok ? 1 : 0);
}

}  // namespace

RulesLog& rules_log() {
    static RulesLog log;
    return log;
}

RulesTest::RulesTest() {
    // The log is one static object shared by all tests in the program, so it is emptied before
    // each.
    rules_log() = {};
    put_rules_data();
    register_function(kEntityMaxPointsFn, max_points);
    register_function(kEntityStatusCodeFn, status_code);
    register_function(kEntityRuleDFn, rule_d);
}

// Clears the whole 91-byte record first. Only the new cell is written, so placing the same id
// again elsewhere leaves its old cell still held.
uint32_t RulesTest::place_unit(uint32_t id, uint32_t x, uint32_t y, uint8_t side, uint8_t type, uint8_t points) {
    uint32_t e = entity(id);
    for (uint32_t i = 0; i < 91; ++i) write8(ctx, e + i, 0);
    write8(ctx, e + 21, points);
    write8(ctx, e + 22, 5);
    write8(ctx, e + 66, static_cast<uint8_t>(x));
    write8(ctx, e + 67, static_cast<uint8_t>(y));
    write8(ctx, e + 69, side);
    write8(ctx, e + 76, type);
    write16(ctx, cell(x, y) + 7, static_cast<uint16_t>(id));
    return e;
}

void RulesTest::make_flat_map(uint32_t columns, uint32_t rows) {
    make_map(columns, rows);
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < columns; ++x) set_height(x, y, 0);
}

// A cost of 0xff makes rule_d refuse the cells of this terrain.
void RulesTest::set_terrain_cost(uint8_t t, uint8_t cost) { write8(ctx, 0x4feb80 + 23u * t + 1, cost); }

void RulesTest::fill_terrain(uint8_t t) {
    for (uint32_t i = 0; i < read32(ctx, 0x4feb70); ++i) write8(ctx, read32(ctx, 0x4feb6c) + 23 * i + 13, t);
}

std::vector<uint32_t> RulesTest::report_lines() const {
    std::vector<uint32_t> lines;
    for (const auto& args : calls_to(kDebugReportFn)) lines.push_back(args[2]);
    return lines;
}

}  // namespace recomp::test
