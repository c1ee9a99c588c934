// Fixture of the presenters' and the sequence's tests: the action tests' doubles and map, the data of
// game_fixture_action2, and the further neighbours these functions call.
#pragma once

#include <array>

#include "support/action_fixture.h"
#include "support/game_fixture_action2.h"

namespace recomp::test {

class PresenterTest : public ActionTest {
protected:
    // direction_between_points is no double: the rules' own runs over the rules' constants.
    PresenterTest();

    // Table B records that table_b_find_near answers, in table order: the first within the limits wins.
    static constexpr uint32_t kTableB = 0x27000000;
    uint32_t table_b(uint32_t i) const { return kTableB + 66 * i; }
    uint32_t table_b_count = 0;
    uint32_t add_table_b(int32_t x, int32_t y, int32_t z);

    // The camera that camera_get answers.
    std::array<int32_t, 6> camera{11, 22, 33, 44, 55, 66};
    // Frames that run_frame has drawn.
    uint32_t frames() const { return static_cast<uint32_t>(count("run_frame")); }
    // The doubles of the action sequence's neighbours: map scans, rules and entity operations. Directions
    // 0..7 step by kDirections within the map.
    void sequence_neighbours();
    void step_neighbour();
    static constexpr int kDirections[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    // An entity of the sequence: points, strength and mode set, its definition kind `def` with pass class,
    // special kind and step cost.
    uint32_t actor(uint32_t id, uint32_t x, uint32_t y, uint32_t side, uint8_t points, uint8_t mode = 0,
                   uint8_t def = 1);
    void set_def(uint8_t def, uint8_t pass_class, uint8_t special, uint8_t step_cost);
    // The doubles of the presenters' further neighbours: the table A object of every entity stands at
    // kModel, the engine's turn answers the vector unchanged, engine_map_span the angles between the points it is
    // handed (support/point_geometry.h), effects and the event sample record.
    void presenter_neighbours();
    static constexpr int32_t kModel[3] = {6400, 9600, 320};

    // The random draw that random_int_b answers.
    uint32_t draw = 5;

    // The six arguments of the n-th call named `name`, as signed values.
    std::array<int32_t, 6> six(const std::string& name, size_t n) const;
};

}  // namespace recomp::test
