// The effects fixture: the table, the doubles and the anchors of effects_fixture.h.
#include "support/effects_fixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/mod/guest_string.h"
#include "support/point_geometry.h"

namespace recomp::test {
namespace {

constexpr uint32_t kFtolSlot = 0x5256d0;
// Angles count 4096 steps to a full turn, so 1024 is a quarter turn.
constexpr double kStepsPerTurn = 4096.0;

// random_int (base, width): base + width x the next scripted fraction on the x87 stack.
void random_double(CpuContext& ctx) {
    int32_t base = arg_i32(ctx, 0), width = arg_i32(ctx, 1);
    EffectsWorld& w = effects_world();
    // The draw is logged before a fraction is taken, so draws made after the script runs out are
    // still seen.
    w.draws.emplace_back(base, width);
    double u = 0.0;
    if (!w.fractions.empty()) {
        u = w.fractions.front();
        w.fractions.pop_front();
    }
    // The value is pushed unrounded: base 10, width 20 and fraction 0.25 give 15.0. With no
    // fraction left the result is exactly base.
    fpu_push(ctx, base + width * u);
    return_cdecl(ctx, 0);
}

// engine_set_view_params: the draw log.
void sprite_double(CpuContext& ctx) {
    effects_world().sprites.push_back(SpriteDraw{arg_i32(ctx, 0), arg_i32(ctx, 1), arg_i32(ctx, 2), arg(ctx, 3),
                                                 arg(ctx, 4), arg(ctx, 5), arg(ctx, 6)});
    return_cdecl(ctx, 1);
}

}  // namespace

EffectsWorld& effects_world() {
    static EffectsWorld world;
    return world;
}

EffectsTest::EffectsTest() {
    // The world is a static shared by all tests in the process; without this reset, calls,
    // scripted fractions and entities would leak from one test into the next.
    effects_world() = EffectsWorld{};
    effects_data::lay_effects_data(ctx);
    bind_crt_import(kFtolSlot, "msvcrt.dll", "_ftol");
    // The table: its handle's tracked entry points at a block of 451 records, all free.
    put32(0x4fe638, kTableHandle);
    // Handle entries are 74 bytes apart, so handle 7 has its block pointer at 0x50de54 + 518 =
    // 0x50e05a.
    put32(0x50de54 + 74 * kTableHandle, kTable);
    fill_guest(ctx, kTable, 0, 88 * 451);

    // These two are registered directly and not through stand_in, so they have no plan and never
    // show up in calls(); their traces are draws() and sprites().
    register_function(0x4638e0, random_double);
    register_function(0x4040a0, sprite_double);
    effects_world().models = {{"stage5", 105}, {"stage3", 103}, {"stage2", 102}, {"rock", 7}, {"spark", 9}};
    uint32_t handle = 200;
    // Spawner models get handles from 200 upwards, clear of the fixed ones above. The counter
    // moves on even when a text is already in the map, in which case the later handle wins.
    for (const auto& m : effects_data::kSpawnerModels) effects_world().models[m.text] = handle++;
    // The recording engine.
    stand_in<0x4038f0>("engine_find_resource", 1).effect = [](CpuContext& c) {
        auto& models = effects_world().models;
        auto it = models.find(read_guest_cstr(c, arg(c, 0)));
        // An unknown name answers 0xFFFFFFFF, which is -1 as a signed model handle, the same value
        // Made uses by default.
        return it == models.end() ? 0xFFFFFFFFu : it->second;
    };
    stand_in<0x403cc0>("engine_draw_object", 1);
    // The vector turned about z by the third angle.
    stand_in<0x4039a0>("engine_map_point3s", 3).effect = [](CpuContext& c) {
        uint32_t v = arg(c, 0), angles = arg(c, 1), out = arg(c, 2);
        // The third angle is a signed 16-bit value at offset 4. With 1024 there, the turn is pi/2
        // and the vector (100, 0, 5) comes out as (0, 100, 5).
        double turn = static_cast<int16_t>(read16(c, angles + 4)) * 2 * std::numbers::pi / kStepsPerTurn;
        // Both coordinates are read before the first write, so the result stays right when the
        // output is the same memory as the input.
        double x = read_i32(c, v), y = read_i32(c, v + 4);
        write32(c, out, static_cast<uint32_t>(static_cast<int32_t>(std::lround(x * std::cos(turn) - y * std::sin(turn)))));
        write32(c, out + 4, static_cast<uint32_t>(static_cast<int32_t>(std::lround(x * std::sin(turn) + y * std::cos(turn)))));
        write32(c, out + 8, read32(c, v + 8));
        return 1u;
    };
    // The geometry of the points handed over.
    stand_in<point_geometry::kEngineDirectionAngles>("engine_map_span", 9).effect = point_geometry::span_angles;
    stand_in<point_geometry::kGeometryBetweenPoints>("geometry_between_points", 10).effect = point_geometry::direction;
    stand_in<0x477ae0>("entity_by_id", 1).effect = [](CpuContext& c) {
        auto& e = effects_world().entities;
        // An id that put_entity has not entered answers 0, a null record.
        auto it = e.find(arg(c, 0));
        return it == e.end() ? 0u : it->second;
    };
    stand_in<0x405100>("table_a_apply_b", 4).effect = [](CpuContext& c) {
        auto& o = effects_world().objects;
        auto it = o.find(arg(c, 0));
        // For an id without a position the three output words are left untouched and the answer is
        // 0, so a caller that ignores the answer sees whatever was there before.
        if (it == o.end()) return 0u;
        for (unsigned k = 0; k < 3; ++k) write32(c, arg(c, 1 + k), static_cast<uint32_t>(it->second[k]));
        return 1u;
    };
    stand_in<0x461e80>("display_mode", 0, 0);
    stand_in<0x4604d0>("options_value_f8", 0, 0);
    stand_in<0x4370d0>("sound_sample_free", 1);
    stand_in<0x44af30>("tracked_alloc", 3).effect = [](CpuContext& c) {
        // Every allocation is answered with the one prepared handle, so a caller that allocates
        // the table ends up at kTable. The block is not cleared here.
        write32(c, arg(c, 0), kTableHandle);
        return 1u;
    };
    stand_in<0x44b070>("tracked_free", 1);
    // The spawners.
    stand_in<0x42a9d0>("spawn_effect_i", 4);
    // The number is how many arguments are logged. These doubles return as cdecl, so it does not
    // affect the guest stack, but an argument beyond it is missing from the log. A test puts the
    // real spawner back with translated().
    stand_in<0x42b300>("spawn_effect_k", 3);
    stand_in<0x42a5e0>("spawn_followup_k10", 3);
    stand_in<0x42a410>("spawn_followup_k16a", 4);
    stand_in<0x42a480>("spawn_followup_k16b", 4);
    stand_in<0x42a7a0>("spawn_followup_k19", 4);
    stand_in<0x428e30>("spawn_followup_k23a", 5);
    stand_in<0x428ed0>("spawn_followup_k23b", 5);
    stand_in<0x42b150>("spawn_followup_k25", 3);
    stand_in<0x429430>("spawn_followup_k33", 5);
    stand_in<0x429390>("spawn_followup_k40", 4);
    stand_in<0x42a660>("spawn_followup_k58", 3);
    stand_in<0x428f70>("spawn_followup_k72", 5);
    stand_in<0x42a4c0>("spawn_scripted_k41", 3);
    stand_in<0x42a760>("spawn_scripted_k42", 4);
    stand_in<0x42a520>("spawn_scripted_k54", 3);
    stand_in<0x42a5a0>("spawn_scripted_k55", 3);
    stand_in<0x42a560>("spawn_scripted_k57", 3);
    stand_in<0x42add0>("spawn_followup_k20", 5);
}

std::vector<EffectsCall> EffectsTest::calls_named(const std::string& name) const {
    std::vector<EffectsCall> out;
    for (const auto& c : effects_world().calls)
        if (c.name == name) out.push_back(c);
    return out;
}

std::vector<std::string> EffectsTest::names() const {
    std::vector<std::string> out;
    for (const auto& c : effects_world().calls) out.push_back(c.name);
    return out;
}

// Writes the record straight into guest memory without going through alloc, so the counter behind
// active_count() does not change. Fields not listed here keep their earlier contents, which are
// zero after the constructor unless something has written to them.
void EffectsTest::make(uint32_t index, const Made& m) {
    uint32_t r = record(index);
    put32(r + 0x00, 1);
    put32(r + 0x0c, static_cast<uint32_t>(m.model));
    put32(r + 0x14, static_cast<uint32_t>(m.x));
    put32(r + 0x18, static_cast<uint32_t>(m.y));
    put32(r + 0x1c, static_cast<uint32_t>(m.z));
    write16(ctx, r + 0x24, static_cast<uint16_t>(m.a));
    write16(ctx, r + 0x26, static_cast<uint16_t>(m.b));
    write16(ctx, r + 0x28, static_cast<uint16_t>(m.c));
    write8(ctx, r + 0x44, m.kind);
    write8(ctx, r + 0x45, m.life);
    put32(r + 0x48, static_cast<uint32_t>(m.vx));
    put32(r + 0x4c, static_cast<uint32_t>(m.vy));
    put32(r + 0x50, static_cast<uint32_t>(m.vz));
    write8(ctx, r + 0x54, m.param);
    write8(ctx, r + 0x55, m.delay);
    write8(ctx, r + 0x56, m.render_class);
}

// Both ends are included; the defaults 0 and 449 fill exactly the records that used_count looks
// at.
void EffectsTest::fill_table(uint32_t first, uint32_t last) {
    for (uint32_t i = first; i <= last; ++i) make(i, Made{.kind = 200, .life = 255});
}

uint32_t EffectsTest::used_count() {
    uint32_t n = 0;
    // Any nonzero first word counts as one used record. The block has room for 451 records, but
    // the last one is not examined.
    for (uint32_t i = 0; i < 450; ++i) n += in_use(i) != 0;
    return n;
}

uint32_t EffectsTest::alloc(uint32_t name, uint32_t render_class, int32_t x, int32_t y, int32_t z, int32_t a,
                            int32_t b, int32_t c, uint32_t kind, uint32_t life, int32_t vx, int32_t vy, int32_t vz,
                            uint32_t param, uint32_t delay) {
    // Signed values are passed as their 32-bit pattern, so -1 reaches the guest as 0xFFFFFFFF.
    auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
    return call_cdecl(0x420950, {name, render_class, u(x), u(y), u(z), u(a), u(b), u(c), kind, life, u(vx), u(vy),
                                 u(vz), param, delay});
}

void EffectsTest::put_map(uint32_t width, uint32_t height) {
    // Must be set before the loop below, because cell() computes addresses from it. With width 10,
    // cell (3, 2) is number 23 and starts at kCells + 529.
    map_width_ = width;
    put32(0x4feb6c, kCells);
    put32(0x4feb78, width);
    put32(0x4feb74, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) put_cell(x, y, 0xffff, 0xffff);
    // put_object writes to this block but does not set the pointer, so guest code finds placed
    // objects only after put_map.
    put32(0x4fa820, kObjects);
    put32(0x4fa7b0, 2500);
}

void EffectsTest::put_cell(uint32_t x, uint32_t y, uint16_t object, uint16_t entity) {
    uint32_t c = cell(x, y);
    // Clears the whole 23-byte cell first, so a second call for the same cell drops anything else
    // a test stored there. The width must already be set by put_map; while it is 0, all rows fall
    // on the same addresses.
    fill_guest(ctx, c, 0, 23);
    write16(ctx, c + 5, object);
    write16(ctx, c + 7, entity);
}

void EffectsTest::put_object(uint16_t id, int32_t x, int32_t y, int32_t z) {
    // Records are 70 bytes apart, so id 3 starts at kObjects + 210. Only the position is written.
    uint32_t o = kObjects + 70u * id;
    put32(o + 0x10, static_cast<uint32_t>(x));
    put32(o + 0x14, static_cast<uint32_t>(y));
    put32(o + 0x18, static_cast<uint32_t>(z));
}

uint32_t EffectsTest::put_entity(uint8_t id, uint8_t table_a, uint8_t type) {
    uint32_t e = kEntities + 91u * id;
    write8(ctx, e + 22, 1);
    write8(ctx, e + 75, table_a);
    write8(ctx, e + 76, type);
    // The id is entered in the lookup used by the entity_by_id double; without this the record
    // would exist in guest memory but not be found. Id 2 lies at kEntities + 182.
    effects_world().entities[id] = e;
    return e;
}

void EffectsTest::put_entity_type(uint8_t type, uint8_t size, uint8_t height, const char* model) {
    uint32_t t = 0x51c020 + 126u * type;
    // The text starts at 108 and the size byte is at 123, so a name of up to 14 characters and its
    // terminator fit. The size and height are written afterwards and would cut into a longer one.
    write_guest_cstr(ctx, t + 108, model);
    write8(ctx, t + 123, size);
    write8(ctx, t + 124, height);
}

void EffectsTest::put_table_a_position(uint8_t id, int32_t x, int32_t y, int32_t z) {
    // Nothing goes to guest memory; the position is handed out by the table_a_apply_b double. A
    // second call for the same id replaces the first.
    effects_world().objects[id] = {x, y, z};
}

}  // namespace recomp::test
