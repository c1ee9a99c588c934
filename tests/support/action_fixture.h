// Fixture for the tests of action control: the game's data of game_fixture_action, recording doubles at the
// neighbours' addresses and import slots, and one list of the calls in the order they happened.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/mod/guest_string.h"
#include "support/game_fixture.h"
#include "support/game_fixture_action.h"

namespace recomp::test {

struct ActionCall {
    std::string name;
    std::vector<uint32_t> args;
    std::string text;  // the text at the plan's text argument, when it has one
};

// A double's name, argument count and answer; `effect`, when set, runs first and gives the answer.
struct ActionPlan {
    std::string name;
    unsigned args = 0;
    uint32_t result = 1;
    bool stdcall = false;
    int text_arg = -1;
    std::function<uint32_t(CpuContext&)> effect;
};

struct ActionDoubles {
    std::map<uint32_t, ActionPlan> plans;
    std::vector<ActionCall> calls;
};
ActionDoubles& action_doubles();

template <uint32_t Key>
void action_double(CpuContext& ctx) {
    ActionPlan& plan = action_doubles().plans.at(Key);
    ActionCall call{plan.name, {}, {}};
    for (unsigned i = 0; i < plan.args; ++i) call.args.push_back(arg(ctx, i));
    if (plan.text_arg >= 0) call.text = read_guest_bytes(ctx, arg(ctx, static_cast<unsigned>(plan.text_arg)));
    action_doubles().calls.push_back(call);
    uint32_t result = plan.effect ? plan.effect(ctx) : plan.result;
    if (plan.stdcall) return_stdcall(ctx, plan.args, result);
    else return_cdecl(ctx, result);
}

class ActionTest : public GameTest {
protected:
    ActionTest();

    template <uint32_t Address>
    ActionPlan& stand_in(const std::string& name, unsigned args = 0, uint32_t result = 1) {
        action_doubles().plans[Address] = ActionPlan{name, args, result, false, -1, nullptr};
        register_function(Address, action_double<Address>);
        return action_doubles().plans[Address];
    }
    template <uint32_t Slot>
    ActionPlan& import_stand_in(const std::string& name, unsigned args, uint32_t result = 1) {
        action_doubles().plans[Slot] = ActionPlan{name, args, result, true, -1, nullptr};
        bind_import(Slot, action_double<Slot>);
        return action_doubles().plans[Slot];
    }
    ActionPlan& plan(uint32_t key) { return action_doubles().plans.at(key); }

    std::vector<ActionCall>& calls() { return action_doubles().calls; }
    // The calls' names in order; a report shows as "report <line>".
    std::vector<std::string> names() const;
    std::vector<ActionCall> calls_named(const std::string& name) const;
    size_t count(const std::string& name) const { return calls_named(name).size(); }
    // The names, without those in `left_out`.
    std::vector<std::string> names_without(std::initializer_list<std::string> left_out) const;

    // The doubles of the per-frame step's neighbours (display, fonts, scene step, panels, frame limiter).
    void frame_neighbours();
    // The doubles of the presentation's neighbours, with run_frame and camera_move_to among them, and a map
    // of kMapW x kMapH cells, each with a placed object at (3200 x, 3200 y, 0) and no entity.
    // geometry_between_points answers the direction between the points it is handed (support/point_geometry.h).
    void presentation_neighbours();
    // entity_rule_d, the entity table's cell test (0x479c60), as a recording double that answers as the rule does
    // over this map: 1 for a cell on the map that holds no entity or the one of the id it is asked with, and whose
    // model state (+16) is neither 1 nor 2 (every terrain of the map admits entities); else 0.
    void enterable_cells();

    static constexpr uint32_t kMapW = 8, kMapH = 8, kCells = 0x21000000, kObjects = 0x22000000,
                              kEntities = 0x23000000, kPixels = 0x24000000, kPicture = 0x25000000;
    uint32_t cell(uint32_t x, uint32_t y) const { return kCells + 23 * (y * kMapW + x); }
    uint32_t object(uint32_t id) const { return kObjects + 70 * id; }
    uint32_t entity(uint32_t id) const { return kEntities + 91 * id; }
    // An entity record (live) on cell (x, y) with its type, side and kind (def67 index).
    uint32_t place_entity(uint32_t id, uint32_t x, uint32_t y, uint32_t type, uint32_t side, uint32_t kind = 0);
    void mark(uint32_t x, uint32_t y, uint8_t code) { write8(ctx, cell(x, y), code); }
    // The type record's bytes.
    void set_type(uint32_t type, uint8_t cls, uint8_t kind121, uint8_t size, uint8_t height = 0);
    uint32_t next_slot = 0;  // the sample loader's next slot number
};

}  // namespace recomp::test
