/*
 * Lets the code under test call recording doubles instead of its neighbours and reads back what it
 * called. Each registration stores a plan in the shared action_doubles(); when the guest address
 * is called, action_double finds the plan by that address, logs the arguments and answers with the
 * plan's effect or fixed result. names(), calls_named() and names_without() are views of that log.
 * presentation_neighbours() also lays out the map, so it has to come before place_entity() and
 * before cells are marked, or it wipes what they wrote.
 */
#include "support/action_fixture.h"

#include <cmath>

#include "support/point_geometry.h"

namespace recomp::test {

// One object for the whole program, because action_double is a plain function without a fixture
// pointer and has to find its plan from the address alone.
ActionDoubles& action_doubles() {
    static ActionDoubles d;
    return d;
}

ActionTest::ActionTest() {
    // The doubles outlive a test, so the previous test's plans and log are dropped here. This has
    // to come before the first stand_in, whose plan it would otherwise erase.
    action_doubles() = {};
    action_data::put_action_data(ctx);
    stand_in<0x453e00>("report", 3);
}

std::vector<std::string> ActionTest::names() const {
    std::vector<std::string> out;
    // A report carries its line in the second argument: args {7, 412, 0} show as "report 412". A
    // plan named "report" therefore needs at least two arguments.
    for (const ActionCall& c : action_doubles().calls)
        out.push_back(c.name == "report" ? "report " + std::to_string(c.args[1]) : c.name);
    return out;
}

std::vector<ActionCall> ActionTest::calls_named(const std::string& name) const {
    std::vector<ActionCall> out;
    for (const ActionCall& c : action_doubles().calls)
        if (c.name == name) out.push_back(c);
    return out;
}

std::vector<std::string> ActionTest::names_without(std::initializer_list<std::string> left_out) const {
    std::vector<std::string> out;
    // The comparison is with the names as names() renders them, so leaving out a report takes
    // "report 412", not "report".
    for (const std::string& n : names()) {
        bool keep = true;
        for (const std::string& l : left_out)
            if (n == l) keep = false;
        if (keep) out.push_back(n);
    }
    return out;
}

void ActionTest::frame_neighbours() {
    // Import doubles return as stdcall and take their arguments off the stack, so the 5 must match
    // the real function. The answer 0 means that no message is waiting.
    import_stand_in<0x525858>("PeekMessageA", 5, 0);
    stand_in<0x42c130>("music_play_if_enabled", 3);
    stand_in<0x45f030>("cursor_select", 1);
    stand_in<0x47f2e0>("limit_frame_rate", 2);
    stand_in<0x4617b0>("display_begin", 0, kPixels);
    stand_in<0x417e10>("scene_frame_step", 8);
    stand_in<0x4604f0>("options_value_fc", 0, 0);
    stand_in<0x461e90>("display_value_by_index", 1, 2);
    stand_in<0x463ea0>("scale_rect_2x", 6);
    // The answer depends on the index, so a font can be recognised in later calls: index 3 gives
    // 23.
    stand_in<0x439e20>("bitmap_font_get", 1).effect = [](CpuContext& c) { return 20 + arg(c, 0); };
    stand_in<0x439be0>("bitmap_font_set_target", 3);
    stand_in<0x447b20>("clip_set_xywh", 4);
    stand_in<0x439610>("bitmap_font_draw_text", 10).text_arg = 1;
    stand_in<0x43ecf0>("text_page_show", 3);
    stand_in<0x41d6b0>("screen3_status_panel", 0);
    stand_in<0x460ed0>("options_draw_b", 2);
    stand_in<0x460d30>("options_draw_a", 3);
    stand_in<0x461880>("display_end", 0);
    stand_in<0x4618d0>("display_present", 2);
    // These doubles return as cdecl, so the count only decides how many arguments are logged.
    // Without an effect they answer 1 and touch no guest memory.
    stand_in<0x44af30>("tracked_alloc", 3);
    stand_in<0x44b070>("tracked_free", 1);
    stand_in<0x44b110>("tracked_set_dims", 4);
}

// Neither x and y nor id is checked: x = 8, y = 0 would address the cell of (0, 1), and
// entity_by_id finds only ids below 200. Placing an id a second time leaves the first cell still
// naming it.
uint32_t ActionTest::place_entity(uint32_t id, uint32_t x, uint32_t y, uint32_t type, uint32_t side, uint32_t kind) {
    uint32_t e = entity(id);
    fill_guest(ctx, e, 0, 91);
    write_guest_cstr(ctx, e, "Ork" + std::to_string(id));
    // Must not be 0: the entity_by_id double treats a record with 0 here as absent. A test can
    // clear this byte to make the entity disappear.
    write8(ctx, e + 22, 10);
    write8(ctx, e + 63, static_cast<uint8_t>(kind));
    write8(ctx, e + 66, static_cast<uint8_t>(x));
    write8(ctx, e + 67, static_cast<uint8_t>(y));
    write8(ctx, e + 69, static_cast<uint8_t>(side));
    write8(ctx, e + 75, static_cast<uint8_t>(id + 1));
    write8(ctx, e + 76, static_cast<uint8_t>(type));
    write16(ctx, cell(x, y) + 7, static_cast<uint16_t>(id));
    return e;
}

void ActionTest::set_type(uint32_t type, uint8_t cls, uint8_t kind121, uint8_t size, uint8_t height) {
    // Type records are 126 bytes apart, so type 2 starts at 0x51c020 + 252 = 0x51c11c. Only four
    // bytes change; the rest of the record stays as it was.
    uint32_t t = 0x51c020 + 126 * type;
    write8(ctx, t + 7, cls);
    write8(ctx, t + 121, kind121);
    write8(ctx, t + 123, size);
    write8(ctx, t + 124, height);
}

void ActionTest::enterable_cells() {
    // The lambda keeps `this` for cell(), so the double may be called only while this fixture
    // lives. It reads the cell at each call and so follows later changes to the map.
    stand_in<0x479c60>("entity_rule_d", 3).effect = [this](CpuContext& c) {
        uint32_t x = arg(c, 0) & 0xFF, y = arg(c, 1) & 0xFF, id = arg(c, 2) & 0xFFFF;
        // Has to come before the reads, since cell() would turn an outside position into another
        // cell's address or one past the map. A coordinate of -1 is masked to 255 and refused
        // here.
        if (x >= kMapW || y >= kMapH) return 0u;
        uint32_t holder = read16(c, cell(x, y) + 7);
        uint8_t state = read8(c, cell(x, y) + 16);
        return (holder == 0xFFFF || holder == id) && state != 1 && state != 2 ? 1u : 0u;
    };
}

void ActionTest::presentation_neighbours() {
    // The map and its placed objects.
    write32(ctx, 0x4feb6c, kCells);
    write32(ctx, 0x4feb70, kMapW * kMapH);
    for (uint32_t y = 0; y < kMapH; ++y) {
        for (uint32_t x = 0; x < kMapW; ++x) {
            // Cell and object share one row-by-row number: (3, 2) is 2 * 8 + 3 = 19, with its
            // object at (9600, 6400, 0).
            uint32_t c = cell(x, y), id = y * kMapW + x;
            fill_guest(ctx, c, 0, 23);
            write8(ctx, c, 1);
            write16(ctx, c + 5, static_cast<uint16_t>(id));
            write16(ctx, c + 7, 0xFFFF);
            write8(ctx, c + 9, static_cast<uint8_t>(x));
            write8(ctx, c + 10, static_cast<uint8_t>(y));
            // Neither 1 nor 2, so a fresh cell passes the state test in enterable_cells().
            write8(ctx, c + 16, 0xFF);
            write32(ctx, object(id) + 16, 3200 * x);
            write32(ctx, object(id) + 20, 3200 * y);
            write32(ctx, object(id) + 24, 0);
        }
    }
    stand_in<0x42f730>("map_cell_at", 2).effect = [this](CpuContext& c) {
        uint32_t x = arg(c, 0) & 0xFF, y = arg(c, 1) & 0xFF;
        return x < kMapW && y < kMapH ? cell(x, y) : 0u;
    };
    stand_in<0x404c40>("table_d_get", 1).effect = [this](CpuContext& c) {
        uint32_t id = arg(c, 0) & 0xFFFF;
        return id < kMapW * kMapH ? object(id) : 0u;
    };
    stand_in<0x477ae0>("entity_by_id", 1).effect = [this](CpuContext& c) {
        uint32_t id = arg(c, 0) & 0xFFFF;
        // The bound is tested first, so the "no entity" id 0xFFFF answers 0 without a read far
        // beyond the records.
        return id < 200 && read8(c, entity(id) + 22) != 0 ? entity(id) : 0u;
    };
    // run_frame counts the fade counter down, as it does in view mode 0.
    stand_in<0x40b6f0>("run_frame", 0).effect = [](CpuContext& c) {
        write32(c, 0x4fc0a0, read32(c, 0x4fc0a0) - 1);
        return 1u;
    };
    stand_in<0x40eee0>("camera_move_to", 6);
    stand_in<0x403780>("camera_get", 6);
    stand_in<0x403560>("camera_set", 6);
    stand_in<0x471090>("strtab_select", 1);
    stand_in<0x470fe0>("strtab_get", 1).effect = [](CpuContext& c) {
        // Each index has its own 16 bytes, so several strings stay valid together: index 5 puts
        // "s5" at 0x26000050.
        uint32_t at = 0x26000000 + 16 * arg(c, 0);
        write_guest_cstr(c, at, "s" + std::to_string(arg(c, 0)));
        return at;
    };
    stand_in<0x4055e0>("table_a_build_object", 3);
    stand_in<0x44ae10>("int_distance", 4).effect = [](CpuContext& c) {
        // Squares are taken in double, where int would overflow from a difference of 46341. The
        // root is cut, not rounded: (0, 0) to (3200, 3200) gives 4525.
        double dx = arg_i32(c, 0) - arg_i32(c, 2), dy = arg_i32(c, 1) - arg_i32(c, 3);
        return static_cast<uint32_t>(std::sqrt(dx * dx + dy * dy));
    };
    stand_in<0x405460>("table_f_value", 1, 0);
    stand_in<0x477990>("entity_get_byte86", 1).effect = [](CpuContext& c) { return uint32_t(read8(c, arg(c, 0) + 86)); };
    stand_in<0x4054d0>("table_f_value_b", 1);
    stand_in<0x405d40>("table_f_value_c", 1);
    stand_in<0x4632b0>("data_path_fmt", 2).text_arg = 1;
    // The log keeps the bare name, since action_double reads the text before it runs the effect.
    // The path goes to one fixed buffer, so the next call overwrites it: "a.wav" becomes
    // "d8/a.wav".
    plan(0x4632b0).effect = [](CpuContext& c) {
        write_guest_cstr(c, 0x513f3b, "d8/" + read_guest_bytes(c, arg(c, 1)));
        return 0x513f3bu;
    };
    stand_in<0x4176c0>("sample_load", 5).text_arg = 1;
    plan(0x4176c0).effect = [this](CpuContext& c) {
        // The slot number is handed back through the pointer in the first argument: 0 for a test's
        // first load, then 1, 2 and so on. The 1 in eax is a separate result.
        write32(c, arg(c, 0), next_slot++);
        return 1u;
    };
    stand_in<0x417710>("sample_play", 2);
    stand_in<0x417750>("sample_free", 1);
    stand_in<0x4638e0>("random_int", 2).effect = [](CpuContext& c) {
        // The result travels on the x87 stack, and the 0 is only what eax holds. It is 5.0
        // whatever bounds are asked for, which keeps tests repeatable.
        fpu_push(c, 5.0);
        return 0u;
    };
    stand_in<0x436980>("net_local_player_value", 0, 0);
    stand_in<point_geometry::kGeometryBetweenPoints>("geometry_between_points", 10).effect = point_geometry::direction;
    // Derived from the third argument, so a test can tell which value was passed: 3200 gives 4000.
    stand_in<0x453730>("misaux_entity_value", 6).effect = [](CpuContext& c) { return arg(c, 2) + 800; };
    stand_in<0x403960>("engine_transform_point", 2, 0);
    stand_in<0x453050>("mission_view_look_at_cell", 2);
    stand_in<0x4529d0>("mission_view_focus_unit", 6);
    stand_in<0x4798c0>("entity_rule_b", 1);
    stand_in<0x479cf0>("entity_rule_c", 9);
    stand_in<0x46f210>("logic_entity_turn", 3);
    stand_in<0x405320>("table_a_set_active", 2);
    stand_in<0x42f840>("map_cell_update_a", 4);
    stand_in<0x42fa70>("map_cell_update_b", 2);
    stand_in<0x42fb90>("map_cell_update_c", 2);
    // Spawners.
    stand_in<0x420d80>("spawn_effect_a", 5);
    // The spawners have no effect: a test sees a spawn only as a logged call with its arguments,
    // and no effect object appears in guest memory.
    stand_in<0x4216d0>("spawn_effect_b", 2);
    stand_in<0x4227c0>("spawn_effect_c", 2);
    stand_in<0x423ad0>("spawn_effect_e", 3);
    stand_in<0x429a80>("spawn_effect_h", 3);
    stand_in<0x42a9d0>("spawn_effect_i", 4);
    stand_in<0x42b1d0>("spawn_effect_j", 2);
    stand_in<0x429700>("spawn_cell_effect_k3", 3);
    stand_in<0x4295d0>("spawn_cell_effect_k5a", 2);
    stand_in<0x4298d0>("spawn_cell_effect_k5b", 2);
    stand_in<0x42af10>("spawn_cell_effect_k8", 2);
    stand_in<0x422b80>("spawn_cell_effect_k13", 3);
    stand_in<0x420b80>("spawn_cell_effect_k17_k43", 2);
    stand_in<0x421c50>("spawn_cell_effect_k18_k51", 2);
    stand_in<0x42acf0>("spawn_cell_effect_k20", 2);
    stand_in<0x4294e0>("spawn_cell_effect_k24", 2);
    stand_in<0x4228f0>("spawn_cell_effect_k36_k44", 3);
    stand_in<0x420a50>("spawn_cell_effect_k47", 2);
    stand_in<0x429f40>("spawn_cell_effect_k50", 4);
    stand_in<0x429180>("spawn_cell_effect_k72", 4);
    stand_in<0x429c30>("spawn_cell_effect_k75", 3);
    stand_in<0x421360>("spawn_shot_a", 5);
    stand_in<0x424250>("spawn_shot_b", 7);
    stand_in<0x426f90>("spawn_shot_c", 4);
    stand_in<0x427410>("spawn_shot_d", 4);
    stand_in<0x427810>("spawn_shot_e", 4);
    stand_in<0x426070>("spawn_shot_k0", 6);
    stand_in<0x425810>("spawn_shot_k6a", 6);
    stand_in<0x425ca0>("spawn_shot_k6b", 5);
    stand_in<0x424d20>("spawn_shot_k11_multi", 4);
    stand_in<0x4247c0>("spawn_shot_k15_k11", 7);
    stand_in<0x4268b0>("spawn_shot_k22", 4);
    stand_in<0x425400>("spawn_shot_k32", 6);
    stand_in<0x427c80>("spawn_shot_k49", 5);
    stand_in<0x4264a0>("spawn_shot_k61", 5);
    stand_in<0x428570>("spawn_shot_k63_k64", 5);
    stand_in<0x423d80>("spawn_shot_k69", 7);
    stand_in<0x428200>("spawn_shot_k70_k71", 5);
    stand_in<0x426b70>("spawn_shot_k77", 4);
    // wsprintfA is the runtime's own.
    bind_host_import(0x52584c, "user32.dll", "wsprintfA");
}

}  // namespace recomp::test
