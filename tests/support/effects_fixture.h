// Fixture for the tests of the effect table and its spawners: the data of game_fixture_effects, an effect table
// of its own, a random_int double that replays scripted fractions and logs each draw's (base, width), a
// recording engine (model look-ups, object drawing, the sprite queue as the draw log, turns and aims), recording
// doubles of every spawner, and the anchors the spawners read (map cells, placed objects, entities, types).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/game_fixture.h"
#include "support/game_fixture_effects.h"

namespace recomp::test {

struct EffectsCall {
    std::string name;
    std::vector<uint32_t> args;
    int32_t arg_i(size_t n) const { return static_cast<int32_t>(args.at(n)); }
};

// One queued sprite of effects_draw: engine_set_view_params (x, y, z, row, column, unused, size).
struct SpriteDraw {
    int32_t x, y, z;
    uint32_t row, column, unused, size;
    bool operator==(const SpriteDraw&) const = default;
};

// A double's name, argument count and answer; `effect`, when set, runs first and gives the answer.
struct EffectsPlan {
    std::string name;
    unsigned args = 0;
    uint32_t result = 1;
    std::function<uint32_t(CpuContext&)> effect;
};

struct EffectsWorld {
    std::map<uint32_t, EffectsPlan> plans;
    std::vector<EffectsCall> calls;          // every double's call, in order (random draws not included)
    std::deque<double> fractions;            // what random_int replays; 0 once they run out
    std::vector<std::pair<int32_t, int32_t>> draws;  // each draw's (base, width)
    std::vector<SpriteDraw> sprites;         // the draw log
    std::map<std::string, uint32_t> models;  // the engine's resources by name
    std::map<uint32_t, uint32_t> entities;   // entity_by_id: id -> record
    std::map<uint32_t, std::array<int32_t, 3>> objects;  // table_a_apply_b: table A id -> position
};
EffectsWorld& effects_world();

template <uint32_t Key>
void effects_double(CpuContext& ctx) {
    EffectsPlan& plan = effects_world().plans.at(Key);
    EffectsCall call{plan.name, {}};
    for (unsigned i = 0; i < plan.args; ++i) call.args.push_back(arg(ctx, i));
    effects_world().calls.push_back(call);
    uint32_t result = plan.effect ? plan.effect(ctx) : plan.result;
    return_cdecl(ctx, result);
}

class EffectsTest : public GameTest {
protected:
    EffectsTest();

    // The table's block and record addresses.
    static constexpr uint32_t kTableHandle = 7, kTable = 0x02000000;
    static constexpr uint32_t record(uint32_t index) { return kTable + 88 * index; }

    template <uint32_t Address>
    EffectsPlan& stand_in(const std::string& name, unsigned args = 0, uint32_t result = 1) {
        if (!translations_.contains(Address)) translations_[Address] = ctx.guest_functions.find(Address);
        effects_world().plans[Address] = EffectsPlan{name, args, result, nullptr};
        register_function(Address, effects_double<Address>);
        return effects_world().plans[Address];
    }
    EffectsPlan& plan(uint32_t address) { return effects_world().plans.at(address); }
    // The translation at a stood-in address back in place (the spawner under test instead of its double).
    void translated(uint32_t address) { register_function(address, translations_.at(address)); }

    // --- what the doubles saw ---
    std::vector<EffectsCall>& calls() { return effects_world().calls; }
    std::vector<EffectsCall> calls_named(const std::string& name) const;
    size_t count(const std::string& name) const { return calls_named(name).size(); }
    std::vector<std::string> names() const;
    std::vector<std::pair<int32_t, int32_t>>& draws() { return effects_world().draws; }
    std::vector<SpriteDraw>& sprites() { return effects_world().sprites; }
    void forget() {
        calls().clear();
        draws().clear();
        sprites().clear();
    }

    // --- random_int ---
    void fractions(std::initializer_list<double> us) {
        effects_world().fractions.insert(effects_world().fractions.end(), us.begin(), us.end());
    }

    // --- the table ---
    // A kind that runs `block`: the first of the kind table's, or for a block that no kind of it runs, the block's
    // own kind routed to it.
    uint8_t kind_running(uint32_t block) {
        const uint8_t kind = effects_data::kind_of(block);
        return kind != 0xff ? kind : effects_data::route_own_kind(ctx, block);
    }
    // A record in use made directly (kind, life, render class, position, velocity, param, delay).
    struct Made {
        uint8_t kind = 0, life = 10, render_class = 2, param = 0, delay = 0;
        int32_t x = 0, y = 0, z = 1000, vx = 0, vy = 0, vz = 0;
        int16_t a = 0, b = 0, c = 0;
        int32_t model = -1;
    };
    void make(uint32_t index, const Made& m);
    void fill_table(uint32_t first = 0, uint32_t last = 449);  // records first..last in use (sprites)
    uint32_t in_use(uint32_t index) { return read32(ctx, record(index)); }
    int32_t field32(uint32_t index, uint32_t offset) { return read_i32(ctx, record(index) + offset); }
    int16_t field16(uint32_t index, uint32_t offset) { return static_cast<int16_t>(read16(ctx, record(index) + offset)); }
    uint8_t field8(uint32_t index, uint32_t offset) { return read8(ctx, record(index) + offset); }
    uint32_t used_count();

    // effect_alloc with its 15 arguments.
    uint32_t alloc(uint32_t name, uint32_t render_class, int32_t x, int32_t y, int32_t z, int32_t a, int32_t b,
                   int32_t c, uint32_t kind, uint32_t life, int32_t vx, int32_t vy, int32_t vz, uint32_t param,
                   uint32_t delay);
    // effect_update (index, record).
    uint32_t update(uint32_t index) { return call_cdecl(0x41e500, {index, record(index)}); }
    uint32_t update_all() { return call_cdecl(0x41e3d0, {}); }
    uint32_t done_flag() { return read32(ctx, 0x4fe63c); }
    uint32_t active_count() { return read32(ctx, 0x4fe640); }

    // --- anchors of the spawners ---
    // A map of width x height cells, none with an object or a unit.
    void put_map(uint32_t width, uint32_t height);
    static constexpr uint32_t kCells = 0x02100000, kObjects = 0x02200000, kEntities = 0x02300000;
    uint32_t cell(uint32_t x, uint32_t y) const { return kCells + (y * map_width_ + x) * 23; }
    void put_cell(uint32_t x, uint32_t y, uint16_t object, uint16_t entity);
    void put_object(uint16_t id, int32_t x, int32_t y, int32_t z);       // a TableDRecord
    uint32_t put_entity(uint8_t id, uint8_t table_a, uint8_t type);     // an EntityRecord, found by entity_by_id
    void put_entity_type(uint8_t type, uint8_t size, uint8_t height, const char* model);
    void put_table_a_position(uint8_t id, int32_t x, int32_t y, int32_t z);  // what table_a_apply_b answers

private:
    uint32_t map_width_ = 0;
    std::map<uint32_t, GuestFn> translations_;  // what stood at the stood-in addresses
};

}  // namespace recomp::test
