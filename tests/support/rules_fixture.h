// The rules' tests: the map fixture with units in its entity block, the rules' data laid down, and doubles at
// the entity table's rules that the map and the rules call. The footprint rule (entity_rule_j) is the entity
// table's own: it only reads the map, so the tests run it over the cells they lay down.
#pragma once

#include <cstdint>

#include "support/map_fixture.h"
#include "support/game_fixture_rules.h"

namespace recomp::test {

inline constexpr uint32_t kEntityMaxPointsFn = 0x475160, kEntityStatusCodeFn = 0x475380,
                          kEntityRuleDFn = 0x479c60;

struct RulesLog {
    uint32_t max_points = 0;    // what entity_max_points answers
    uint32_t status_code = 0;   // what entity_status_code answers
};
RulesLog& rules_log();

class RulesTest : public MapTest {
protected:
    RulesTest();

    // Entity id's record, in use, on cell (x, y) (its id written into the cell).
    uint32_t entity(uint32_t id) const { return kEntities + 91 * id; }
    uint32_t place_unit(uint32_t id, uint32_t x, uint32_t y, uint8_t side, uint8_t type, uint8_t points);
    uint32_t type_record(uint8_t type) const { return 0x51c020 + 126u * type; }
    // A map of columns x rows with every cell at height 0.
    void make_flat_map(uint32_t columns, uint32_t rows);
    // Terrain t's move cost.
    void set_terrain_cost(uint8_t t, uint8_t cost);
    // Every cell of the map to terrain t.
    void fill_terrain(uint8_t t);
    std::vector<uint32_t> report_lines() const;
};

}  // namespace recomp::test
