// Battles of the units' kinds: in a game against the computer, the computer's gunners, each armed with a weapon
// of its own, strike the player's units of several kinds at the end of a round; each strike spawns its weapon's
// effects, its impact's effects and the reactions of the struck kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "whole_run/synthetic_unit_kinds.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The battle's sixteen unit records (the four targets, then the twelve gunners), dumped from the entity table into
// NAME.bin of the run's output folder.
constexpr uint32_t kTargets = 4, kBattleUnits = 16, kPoints = 21, kStrength = 22, kCellX = 66, kCellY = 67,
                   kAnimSlot = 86;
std::string dump_battle_units(const std::string& name) {
    return " dump:" + name + ",@" + kEntityTablePointer + "," + hex_text(kBattleUnits * kEntitySize);
}
std::vector<uint8_t> read_dump(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The routines whose calls prove the road's steps, besides those of whole_run.h.
constexpr uint32_t kPresentInteraction = 0x40bd70;  // the presentation of a strike
constexpr uint32_t kEffectUpdate = 0x41e500, kEffectsDraw = 0x41e490;
constexpr uint32_t kEffectAlloc = 0x420950;

// A battle begins on the mission screen in its first round, whose end the computer's side sits out (a mission
// that is not of the list's kind begins its turn counter at 0); at the end of the second round each of the
// computer's gunners strikes the target beside it once, with the four points its weapon needs. Then the third
// round begins on the mission screen. The rules' draws are set as the mission screen opens (kSteadyDraws): the
// strikes' draws, and with them the picture they leave, are the same in every run.
std::string road_battle(size_t n) {
    return road_to_mission(kUnitKindBattles[n]) + kSteadyDraws + dump_battle_units("before") + " shot:battle" +
           road_end_turn() + " profile" + road_end_turn() + " expect:" + kTurnCounter + ",200,ff00" +
           dump_battle_units("after") + " shot:struck hits:400000 quit";
}

void expect_battle(const RunResult& r, const std::string& out, size_t n) {
    expect_road_ended(r);

    const std::vector<UnitKindEntry> entries = unit_kind_battle_entries(n);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kActionSequence], 1u) << "the computer's side did not act";
    EXPECT_GT(hits[kEffectAlloc], 0u);
    EXPECT_GT(hits[kEffectUpdate], hits[kEffectAlloc]) << "the effects were not moved on";
    EXPECT_GT(hits[kEffectsDraw], 0u);

    // A gunner that struck spent its four points where it stood; its weapon's shot and impact spawned their
    // effects.
    const std::vector<uint8_t> before = read_dump(out + "/before.bin"), after = read_dump(out + "/after.bin");
    ASSERT_EQ(before.size(), kBattleUnits * kEntitySize);
    ASSERT_EQ(after.size(), before.size());
    uint64_t struck = 0;
    for (uint32_t i = 0; i < entries.size(); ++i) {
        const UnitKindEntry& e = entries[i];
        const uint8_t* b = before.data() + kEntitySize * (kTargets + i);
        const uint8_t* a = after.data() + kEntitySize * (kTargets + i);
        SCOPED_TRACE("the gunner of entry " + std::to_string(e.entry));
        if (a[kPoints] != 0) continue;
        ++struck;
        EXPECT_EQ(a[kCellX], b[kCellX]);
        EXPECT_EQ(a[kCellY], b[kCellY]);
        // The presentation stops the striker's action animation when the strike is over, which also clears the
        // mark that the marking impact gives it: no gunner is left naming an animation slot.
        EXPECT_EQ(a[kAnimSlot], 0) << "the strike left the striker's animation slot byte set";
        if (e.branch_spawner != 0) {
            EXPECT_GT(hits[e.branch_spawner], 0u) << "its shot";
        }
        if (e.impact_spawner != 0) {
            EXPECT_GT(hits[e.impact_spawner], 0u) << "its impact";
        }
    }
    EXPECT_EQ(struck, entries.size()) << "every gunner strikes";
    EXPECT_EQ(hits[kStrikeRule], struck);
    EXPECT_EQ(hits[kPresentInteraction], struck);
    // The weapons do the least damage: every unit keeps its strength.
    for (uint32_t id = 0; id < kBattleUnits; ++id)
        EXPECT_EQ(after[kEntitySize * id + kStrength], before[kEntitySize * id + kStrength]) << "unit " << id;
}

// The first battle: the player's spore, bell, hive and dome, struck by the weapons of entries 12 to 23.
TEST_F(WholeRun, TheComputersGunnersStrikeThePlayersUnitsWithTheFirstTwelveWeapons) {
    RunResult r = run(road_battle(0), "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_battle(r, out_folder(), 0);
    expect_reference_picture(out_folder() + "/battle.png", "battle_first.png");
    expect_reference_picture(out_folder() + "/struck.png", "battle_first_struck.png");
}

// The second battle: the player's wall, dome, spore and bell, struck by the weapons of entries 24 to 39.
TEST_F(WholeRun, TheComputersGunnersStrikeThePlayersUnitsWithTheOtherWeapons) {
    RunResult r = run(road_battle(1), "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_battle(r, out_folder(), 1);
    expect_reference_picture(out_folder() + "/battle.png", "battle_second.png");
    // The impacts of these weapons place cell models on cells drawn from the game's own random numbers, at drawn
    // offsets, and leave sparks; every frame's effects draw from the same numbers. On frame time the round's timed
    // steps run the same frames in every run, and the whole picture, the 3D view too, is the same.
    expect_reference_picture(out_folder() + "/struck.png", "battle_second_struck.png");
}

}  // namespace
}  // namespace whole_run
