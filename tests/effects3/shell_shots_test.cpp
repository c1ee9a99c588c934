// The single shells of kinds 6, 77 and 22.
#include "effects3/shots_fixture.h"

namespace recomp::test {
namespace {

using namespace field;
// Runs three shell spawners through the same checks, with the table kShells holding what differs
// between them. Each test loops over that table, fires from the shooter's cell at the target cell
// and reads back the effects by kind. The done flag ends at 1 when the target is too close for a
// shell and at 0 when one flies. Since clear() keeps the map, a target placed before the loop
// serves all three kinds.
constexpr uint32_t kK6b = 0x425ca0, kK77 = 0x426b70, kK22 = 0x4268b0;

struct ShellKind {
    uint32_t address;
    uint8_t kind;
    int32_t raise;  // above the shooter's raised object
    // Added to kVz once for every two units of life: life 3 adds it once, life 8 four times.
    int32_t lift_unit;
    // A sprite shell carries no model (kModel is -1) and ignores the firing node.
    bool sprite;
};
constexpr ShellKind kShells[] = {{kK6b, 6, 160, 40, false}, {kK77, 77, 160, 40, false}, {kK22, 22, 0, 80, true}};

class ShellShotsTest : public ShotsTest {
protected:
    uint32_t fire(uint32_t address) { return call_cdecl(address, {kShooterX, kShooterY, kTargetX, kTargetY}); }
};

TEST_F(ShellShotsTest, LifeAndLiftFollowTheDistance) {
    struct Case {
        int32_t dx;
        int life;  // 0: no shell
        int halves;
    };
    for (const ShellKind& k : kShells) {
        // Life fits the distance / 800 rounded down, less 2: 2399 gives 0, 2400 gives 1 and 8000
        // gives 8. The halves are life / 2 rounded down.
        for (Case c : {Case{2399, 0, 0}, Case{2400, 1, 0}, Case{3199, 1, 0}, Case{3200, 2, 1}, Case{4000, 3, 1},
                       Case{4799, 3, 1}, Case{8000, 8, 4}}) {
            clear();
            put32(0x4fe63c, 0x55);
            target_at(c.dx, 0);
            ASSERT_EQ(fire(k.address), 1u);
            EXPECT_EQ(done_flag(), c.life == 0 ? 1u : 0u) << c.dx;
            auto shells = of_kind(k.kind);
            ASSERT_EQ(shells.size(), c.life == 0 ? 0u : 1u) << int(k.kind) << " " << c.dx;
            EXPECT_EQ(of_kind(50).size(), k.kind == 77 ? 1u : 0u);
            EXPECT_TRUE(draws().empty());
            // Without a shell the list is empty, so shells[0] below must not be reached.
            if (c.life == 0) continue;
            uint32_t s = shells[0];
            int32_t pz = kSourceZ + kShooterHeight + k.raise, tz = kSourceZ + kTargetHeight;
            // For kind 6 at 3200, pz is 1460 and tz is 1700, so vz = 240 / 3200 x 800 = 60; one
            // lift of 40 then makes kVz 100.
            int32_t vz = static_cast<int32_t>(static_cast<double>(tz - pz) / c.dx * 800);
            EXPECT_EQ(field8(s, kLife), c.life);
            EXPECT_EQ(field32(s, kVx), 800);
            EXPECT_EQ(field32(s, kVy), 0);
            EXPECT_EQ(field32(s, kVz), vz + k.lift_unit * c.halves) << c.dx;
            EXPECT_EQ(field32(s, kX), kSourceX + 800);
            // The shell starts one step along its path, and that step leaves out the lift: 1460 +
            // 60 = 1520 in the same example.
            EXPECT_EQ(field32(s, kZ), pz + vz);
            EXPECT_EQ(field8(s, kClass), k.sprite ? 2 : 0);
            EXPECT_EQ(field8(s, kParam), k.sprite ? 15 : 0);
            if (k.sprite) {
                EXPECT_EQ(field16(s, kA), 3);
                EXPECT_EQ(field32(s, kModel), -1);
            } else {
                EXPECT_EQ(field16(s, kC), 1024);  // heading toward +x
                EXPECT_EQ(field32(s, kModel), model_handle(k.kind == 6 ? "shell6" : "shell77"));
            }
        }
    }
}

TEST_F(ShellShotsTest, Kind77FlashesAtTheMuzzleEvenWithoutAShell) {
    // Distance 1000 is below the 2400 a shell needs, so the flash at height 100 + 1200 + 160 =
    // 1460 is all that appears.
    target_at(1000, 0);
    ASSERT_EQ(fire(kK77), 1u);
    auto flash = of_kind(50);
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(field32(flash[0], kX), kSourceX);
    EXPECT_EQ(field32(flash[0], kZ), kSourceZ + kShooterHeight + 160);
    EXPECT_EQ(field16(flash[0], kA), 4);
    EXPECT_EQ(field8(flash[0], kParam), 20);
    EXPECT_EQ(field8(flash[0], kLife), 8);
}

TEST_F(ShellShotsTest, ATargetCellWithoutAUnitIsAimedAtItsObject) {
    target_at(4000, 0, 0, false);
    for (const ShellKind& k : kShells) {
        clear();
        ASSERT_EQ(fire(k.address), 1u);
        // Neither the shooter's nor a type height is added here: the aim is the object's own z of
        // 100.
        EXPECT_EQ(calls_named("geometry_between_points").at(0).arg_i(5), kSourceZ);
    }
}

TEST_F(ShellShotsTest, OnlyTheModelShellsFireFromTheNode) {
    use_node(true);
    node("gun", 5000, 6400, 3000);
    for (const ShellKind& k : kShells) {
        clear();
        target_at(4000, 0);
        ASSERT_EQ(fire(k.address), 1u);
        auto g = calls_named("geometry_between_points").at(0);
        EXPECT_EQ(g.arg_i(0), k.sprite ? kSourceX : 5000);
        // The name string is built just for the shells that look up a node, and it has to be
        // released again before the call returns.
        EXPECT_EQ(shot_world().strings_built, k.sprite ? 0 : 1);
        EXPECT_EQ(shot_world().strings_live, 0);
        // The distance is measured from the moved point: 5400 gives life 4.
        EXPECT_EQ(field8(of_kind(k.kind).at(0), kLife), k.sprite ? 3 : 4);
    }
}

TEST_F(ShellShotsTest, AMissingAnchorAnswersZero) {
    for (const ShellKind& k : kShells) {
        clear();
        // 0xffff in the object slot means no object, even though the cell still names a valid
        // unit.
        put_cell(kTargetX, kTargetY, 0xffff, kTargetEntity);
        EXPECT_EQ(fire(k.address), 0u);
        EXPECT_EQ(done_flag(), 0x55u);
        EXPECT_TRUE(made().empty());
        put_cell(kTargetX, kTargetY, 2, 99);  // a unit entity_by_id refuses
        EXPECT_EQ(fire(k.address), 0u);
        EXPECT_TRUE(made().empty());
    }
}

}  // namespace
}  // namespace recomp::test
