/*
 * Installs the doubles and guest data that the presenter and sequence tests run against. The
 * constructor sets up what each test gets, and a test adds sequence_neighbours or
 * presenter_neighbours, which both bring in step_neighbour, for the wider set. The effects work on
 * guest memory and on members such as camera, draw and table_b_count at the time of the call, so a
 * test may change these after the doubles are in place. The remaining helpers write the entity,
 * definition and table B records a test starts from, and six reads the recorded calls back.
 */
#include "support/presenter_fixture.h"

#include <cstdlib>

#include "support/point_geometry.h"

namespace recomp::test {

PresenterTest::PresenterTest() {
    action2_data::put_action2_data(ctx);
    // direction_between_points runs as it is, over the rules' constants.
    put_rules_data();
    presentation_neighbours();
    // Each of the six arguments is a pointer that receives one camera value.
    stand_in<0x403780>("camera_get", 6).effect = [this](CpuContext& c) {
        for (uint32_t i = 0; i < 6; ++i) write32(c, arg(c, i), static_cast<uint32_t>(camera[i]));
        return 1u;
    };
    stand_in<0x406960>("table_e_mark", 1);
    // Byte 76 of the entity picks a 126-byte type record from 0x51c020, and that record's byte 124
    // is multiplied by 160: a byte of 3 answers 480.
    stand_in<0x47ad70>("entity_type_value_160", 1).effect = [](CpuContext& c) {
        return 160u * read8(c, 0x51c020 + 126 * read8(c, arg(c, 0) + 76) + 124);
    };
    stand_in<0x406f20>("table_b_find_near", 7).effect = [this](CpuContext& c) {
        int32_t x = arg_i32(c, 0), y = arg_i32(c, 1), z = arg_i32(c, 2);
        for (uint32_t i = 0; i < table_b_count; ++i) {
            uint32_t r = table_b(i);
            // The limits are exclusive: with a limit of 10 a difference of 9 matches and 10 does
            // not, and a limit of 0 matches nothing.
            if (std::abs(x - read_i32(c, r + 16)) < arg_i32(c, 3) && std::abs(y - read_i32(c, r + 20)) < arg_i32(c, 4) &&
                std::abs(z - read_i32(c, r + 24)) < arg_i32(c, 5)) {
                // The index is written only on a match; otherwise the caller's variable keeps its
                // old value and the answer is 0.
                write32(c, arg(c, 6), i);
                return r;
            }
        }
        return 0u;
    };
}

// The stepped cell is written even when it lies off the map, and only the answer tells the two
// apart: direction 7 from (0, 0) writes -1 and -1 and answers 0. The direction wraps at 8, so 9
// steps like 1.
void PresenterTest::step_neighbour() {
    stand_in<0x4308c0>("map_step_in_direction", 6, 0).effect = [](CpuContext& c) {
        uint32_t d = arg(c, 0) & 7;
        int x = static_cast<int>(arg(c, 1) & 0xFF) + kDirections[d][0];
        int y = static_cast<int>(arg(c, 2) & 0xFF) + kDirections[d][1];
        write32(c, arg(c, 3), static_cast<uint32_t>(x));
        write32(c, arg(c, 4), static_cast<uint32_t>(y));
        return x >= 0 && y >= 0 && x < static_cast<int>(kMapW) && y < static_cast<int>(kMapH) ? 1u : 0u;
    };
}

// Points the guest's entity table at kEntities and clears 200 records of 91 bytes, so call this
// before placing entities with actor; records already there would be wiped.
void PresenterTest::sequence_neighbours() {
    write32(ctx, 0x5229c4, kEntities);
    fill_guest(ctx, kEntities, 0, 91 * 200);
    stand_in<0x42ee90>("map_marks_reset", 0);
    stand_in<0x42ff30>("map_area_scan", 1);
    stand_in<0x42fe90>("map_entities_scan", 1);
    step_neighbour();
    stand_in<0x4305e0>("map_area_scan_b", 6).effect = [](CpuContext& c) {
        write32(c, arg(c, 4), 0);
        write32(c, arg(c, 5), 1);
        return 1u;
    };
    stand_in<0x430a40>("map_area_scan_c", 4);
    stand_in<0x46b450>("logic_state_machine_a", 5);
    stand_in<0x46cca0>("logic_state_machine_b", 1);
    stand_in<0x46e220>("logic_state_machine_c", 8).effect = [](CpuContext& c) {
        write32(c, arg(c, 4), 3);
        return 1u;
    };
    stand_in<0x4702c0>("rules_entity_interaction", 2);
    stand_in<0x46ef50>("rules_entity_script_action", 5);
    stand_in<0x475340>("entity_def67_value_b", 1);
    stand_in<0x475490>("entity_stat54", 1, 54);
    stand_in<0x4754f0>("entity_stat55", 1, 55);
    stand_in<0x478500>("entity_rule_h", 1);
    stand_in<0x47a810>("entity_group_restore_values", 1);
    stand_in<0x4779c0>("entity_remove_at_cell", 2);
    stand_in<0x47a8e0>("entity_rule_distance", 3, 255);
    stand_in<0x4792a0>("entity_turn_to_direction", 4);
    stand_in<0x47b600>("map_code_via_table", 1, 0);
    // The draw member is read at each call, so a test can change it between two draws.
    stand_in<0x463870>("random_int_b", 4).effect = [this](CpuContext&) { return draw; };
    stand_in<0x410a20>("present_event_l", 4);
}

void PresenterTest::presenter_neighbours() {
    step_neighbour();
    stand_in<0x40e980>("event_sample_play", 0);
    stand_in<0x405100>("table_a_apply_b", 4).effect = [](CpuContext& c) {
        for (uint32_t i = 0; i < 3; ++i) write32(c, arg(c, 1 + i), static_cast<uint32_t>(kModel[i]));
        return 1u;
    };
    stand_in<0x4050a0>("table_a_apply_position", 4);
    stand_in<0x4039a0>("engine_map_point3s", 3).effect = [](CpuContext& c) {
        for (uint32_t i = 0; i < 3; ++i) write32(c, arg(c, 2) + 4 * i, read32(c, arg(c, 0) + 4 * i));
        return 1u;
    };
    stand_in<0x422d40>("spawn_effect_d", 2);
    stand_in<0x423030>("spawn_event_effect_k37a", 2);
    stand_in<0x4232e0>("spawn_event_effect_k37b", 2);
    stand_in<0x43b1f0>("progress_check_c", 0, 0);
    stand_in<0x407e30>("table_c_op", 6);
    stand_in<0x423770>("spawn_event_effect_k10c", 2);
    stand_in<0x43e740>("text_pages_read_a", 8);
    stand_in<0x43f130>("text_page_select", 0);
    // A null entity has a value of its own, 2400, and its record is not read. Otherwise a type
    // byte of 3 answers 800 + 80 * 3 = 1040.
    stand_in<0x47ad30>("entity_type_value_80", 1).effect = [](CpuContext& c) {
        return arg(c, 0) == 0 ? 2400u : 800u + 80u * read8(c, 0x51c020 + 126 * read8(c, arg(c, 0) + 76) + 124);
    };
    stand_in<point_geometry::kEngineDirectionAngles>("engine_map_span", 9).effect = point_geometry::span_angles;
    stand_in<0x479370>("entity_rule_i", 2);
    stand_in<0x4051e0>("table_a_apply_d", 4);
    stand_in<0x423670>("spawn_event_effect_k10b", 3);
    stand_in<0x422460>("spawn_event_effect_k0", 3);
    stand_in<0x422610>("spawn_event_effect_k29", 3);
    stand_in<0x404e30>("table_b_add", 7).text_arg = 0;
    stand_in<0x4234c0>("spawn_event_effect_k10a", 3);
    stand_in<0x428bf0>("spawn_effect_f", 5);
    stand_in<0x42ab40>("spawn_event_effect_k34", 3);
    stand_in<0x428990>("spawn_event_effect_k1_k0", 4);
    stand_in<0x423ad0>("spawn_effect_e", 3);
    stand_in<0x422f00>("spawn_event_effect_k67", 2);
    stand_in<0x43b8d0>("progress_op_j", 1);
    // Unlike the double for this routine in sequence_neighbours, this one changes the map. The
    // bounds are tested before the cell is read, and a cell off the map or holding 0xFFFF answers
    // 0 with nothing written.
    stand_in<0x4779c0>("entity_remove_at_cell", 2).effect = [this](CpuContext& c) {
        uint32_t x = arg(c, 0) & 0xFF, y = arg(c, 1) & 0xFF;
        if (x >= kMapW || y >= kMapH || read16(c, cell(x, y) + 7) == 0xFFFF) return 0u;
        uint32_t id = read16(c, cell(x, y) + 7);
        // Sweeps the whole map for the id, so an entity that covers several cells leaves none of
        // them behind.
        for (uint32_t i = 0; i < kMapW * kMapH; ++i)
            if (read16(c, kCells + 23 * i + 7) == id) write16(c, kCells + 23 * i + 7, 0xFFFF);
        write8(c, entity(id) + 22, 0);
        return 1u;
    };
    // Moves a one-cell entity; refused for a cell off the map or taken.
    stand_in<0x47ad90>("entity_move_to_cell", 4).effect = [this](CpuContext& c) {
        uint32_t x = arg(c, 0) & 0xFF, y = arg(c, 1) & 0xFF, nx = arg(c, 2) & 0xFF, ny = arg(c, 3) & 0xFF;
        if (x >= kMapW || y >= kMapH || nx >= kMapW || ny >= kMapH) return 0u;
        uint32_t id = read16(c, cell(x, y) + 7);
        // A move onto the entity's own cell is refused as well, since that cell is taken by the
        // entity itself.
        if (id == 0xFFFF || read16(c, cell(nx, ny) + 7) != 0xFFFF) return 0u;
        // The two cells and the entity's own position in bytes 66 and 67 change together, so that
        // a lookup by cell and one by entity agree.
        write16(c, cell(x, y) + 7, 0xFFFF);
        write16(c, cell(nx, ny) + 7, static_cast<uint16_t>(id));
        write8(c, entity(id) + 66, static_cast<uint8_t>(nx));
        write8(c, entity(id) + 67, static_cast<uint8_t>(ny));
        return 1u;
    };
    // Reads the same three guest variables that unit_selection_set writes, so a set is seen by the
    // next get. The first is 16 bits wide, and only two bytes are written through its pointer.
    stand_in<0x471f70>("unit_selection_get", 3).effect = [](CpuContext& c) {
        write16(c, arg(c, 0), read16(c, 0x5162f8));
        write32(c, arg(c, 1), read32(c, 0x5162fc));
        write32(c, arg(c, 2), read32(c, 0x516300));
        return 0u;
    };
    stand_in<0x471fa0>("unit_selection_set", 3).effect = [](CpuContext& c) {
        write16(c, 0x5162f8, static_cast<uint16_t>(arg(c, 0)));
        write32(c, 0x5162fc, arg(c, 1));
        write32(c, 0x516300, arg(c, 2));
        return 0u;
    };
    write16(ctx, 0x5162f8, 0xFFFF);
    stand_in<0x4792a0>("entity_turn_to_direction", 4);
    // Only computes an address, 66 bytes per index with the index cut to 16 bits: index 2 answers
    // 0x28000084. No record is filled in here.
    stand_in<0x404c00>("table_e_get", 1).effect = [](CpuContext& c) { return 0x28000000u + 66u * (arg(c, 0) & 0xFFFF); };
}

uint32_t PresenterTest::actor(uint32_t id, uint32_t x, uint32_t y, uint32_t side, uint8_t points, uint8_t mode,
                              uint8_t def) {
    uint32_t e = place_entity(id, x, y, 0, side, def);
    write8(ctx, e + 21, points);
    write8(ctx, e + 71, mode);
    return e;
}

// Writes into the shared 67-byte definition record, so the change reaches every entity of that
// kind: kind 2 lies at 0x51b346.
void PresenterTest::set_def(uint8_t def, uint8_t pass_class, uint8_t special, uint8_t step_cost) {
    uint32_t d = 0x51b2c0 + 67 * def;
    write8(ctx, d + 47, pass_class);
    write8(ctx, d + 50, special);
    write8(ctx, d + 60, step_cost);
}

// Raising table_b_count is what makes the record visible to table_b_find_near, and the order of
// adding decides which of two near records is found. Offsets 16, 20 and 24 are the ones that
// search compares.
uint32_t PresenterTest::add_table_b(int32_t x, int32_t y, int32_t z) {
    uint32_t r = table_b(table_b_count++);
    fill_guest(ctx, r, 0, 66);
    write32(ctx, r + 16, static_cast<uint32_t>(x));
    write32(ctx, r + 20, static_cast<uint32_t>(y));
    write32(ctx, r + 24, static_cast<uint32_t>(z));
    return r;
}

// Counts n from 0. A call that was not made gives six zeros, the same as a call with zero
// arguments, so check the number of calls where zeros could be expected.
std::array<int32_t, 6> PresenterTest::six(const std::string& name, size_t n) const {
    std::vector<ActionCall> all = calls_named(name);
    std::array<int32_t, 6> out{};
    if (n < all.size())
        for (size_t i = 0; i < 6 && i < all[n].args.size(); ++i) out[i] = static_cast<int32_t>(all[n].args[i]);
    return out;
}

}  // namespace recomp::test
