// Fixture for the shot spawners between two units: the effects fixture with a map, a shooter on cell (2, 2) and a
// target cell (5, 2) whose object the test places, the shooter's table A record and model object, doubles of the
// tools library's string (built from a text, released) and of model_point_transform, which knows the nodes the
// test names.
#pragma once

#include <map>
#include <string>

#include "support/effects_fixture.h"
#include "support/game_fixture_effects.h"

namespace recomp::test {

struct ShotWorld {
    std::map<std::string, std::array<int32_t, 3>> nodes;  // model_point_transform: node name -> world position
    int strings_built = 0, strings_released = 0, strings_live = 0;
    std::vector<uint32_t> string_flags;
};
ShotWorld& shot_world();

class ShotsTest : public EffectsTest {
protected:
    ShotsTest();

    static constexpr uint32_t kShooterX = 2, kShooterY = 2, kTargetX = 5, kTargetY = 2;
    static constexpr int32_t kSourceX = 6400, kSourceY = 6400, kSourceZ = 100;
    // The shooter's type height 5: entity_type_value_80 = 1200; the target's 10: 1600.
    static constexpr int32_t kShooterHeight = 1200, kTargetHeight = 1600;
    static constexpr uint32_t kShooterEntity = 3, kTargetEntity = 4, kModelObject = 0x02400000;
    static constexpr uint8_t kShooterTableA = 9;

    // The target cell's object at the shooter's object plus (dx, dy, dz), with or without a unit.
    void target_at(int32_t dx, int32_t dy, int32_t dz = 0, bool unit = true);
    // Fire from the model's node: byte +86 of the shooter set.
    void use_node(bool on);
    void node(const std::string& name, int32_t x, int32_t y, int32_t z) { shot_world().nodes[name] = {x, y, z}; }
    // The table and the logs cleared, the fractions dropped.
    void clear();
    int32_t model_handle(const char* text) { return static_cast<int32_t>(effects_world().models.at(text)); }
    // The effects in use, in table order.
    std::vector<uint32_t> made();
    // The indexes of the effects of one kind.
    std::vector<uint32_t> of_kind(uint8_t kind);
    // The f64 factor laid down at `address`.
    double factor(uint32_t address) { return read_f64(ctx, address); }

    uint32_t shooter_ = 0;
};

// EffectRecord fields.
namespace field {
inline constexpr uint32_t kModel = 0x0c, kX = 0x14, kY = 0x18, kZ = 0x1c, kA = 0x24, kB = 0x26, kC = 0x28,
                          kKind = 0x44, kLife = 0x45, kVx = 0x48, kVy = 0x4c, kVz = 0x50, kParam = 0x54, kDelay = 0x55,
                          kClass = 0x56;
}

}  // namespace recomp::test
