// The weapons of the synthetic game's unit kinds and the battles in which they strike.
#include "whole_run/synthetic_unit_kinds.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "cpu/memory.h"
#include "support/game_fixture_action.h"
#include "support/game_fixture_rules.h"
#include "whole_run/scene_writer.h"
#include "whole_run/synthetic_model_mission.h"
#include "whole_run/synthetic_modules.h"

namespace whole_run {
namespace {

// Every entry reaches the whole map (1 to 8 cells), hits always with the least damage; it needs all four
// of a gunner's points, so that a gunner strikes once a turn.
constexpr int kLeastReach = 1, kGreatestReach = 8, kHitChance = 100, kDamage = 0, kPointsNeeded = 4;
// The gunners' type, and the base strength of the gunners' and the targets' types.
constexpr uint8_t kGunnerType = 9;
constexpr int kStrength = 90;
// The target scan of the entries: the enemies' scan.
constexpr uint8_t kEnemyScan = 3;

// The battles' places: the player's four targets on the ridge in the middle of the map, the computer's gunners
// on the twelve cells around them, each beside one of them (where it strikes without a walk first).
struct Place {
    uint32_t x, y;
};
constexpr Place kGunnerPlaces[] = {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {2, 2}, {5, 2},
                                   {2, 3}, {5, 3}, {2, 4}, {3, 4}, {4, 4}, {5, 4}};
constexpr size_t kBattleSize = std::size(kGunnerPlaces);

}  // namespace

const std::vector<UnitKindEntry>& unit_kind_entries() {
    // Each kind-switch block that spawns effects once (the rifle's volley of kind-69 sprites, block 0x40ce7d, is
    // the first units' own) and the block that spawns none but gives the outcome whose reactions differ, each
    // impact block in turn, each area pattern in turn.
    static const std::vector<UnitKindEntry> entries = [] {
        // Each branch with the effect spawner it calls first (0: none).
        constexpr std::pair<uint32_t, uint32_t> kBranches[] = {
            {0x40cc66, 0x424250}, {0x40ccc5, 0x429a80}, {0x40cd74, 0x420a50}, {0x40cda9, 0x4268b0},
            {0x40cdee, 0x425400}, {0x40ce35, 0x425810}, {0x40ced3, 0x4247c0}, {0x40cf20, 0x427810},
            {0x40cf65, 0x4264a0}, {0x40cff9, 0x427c80}, {0x40d02c, 0x427c80}, {0x40d077, 0x426070},
            {0x40d0fd, 0x426070}, {0x40d160, 0x425ca0}, {0x40d1a6, 0x426b70}, {0x40d1eb, 0x4247c0},
            {0x40d269, 0x4247c0}, {0x40d2d8, 0x428570}, {0x40d31e, 0x428200}, {0x40d364, 0x426f90},
            {0x40d3a9, 0x427410}, {0x40d3ee, 0x424d20}, {0x40d42c, 0x4247c0}, {0x40ccb4, 0}};
        // The impact that marks the striker (its byte +86, which makes its next shots leave from a node of its
        // model) goes with the second entry, whose branch spawns at the striker's cell: the synthetic units have
        // no model with nodes to shoot from.
        constexpr std::pair<uint32_t, uint32_t> kMarkingImpact = {0x40d65c, 0x4227c0};
        constexpr size_t kMarkingEntry = 1;
        // Each impact with the effect spawner it calls first (0: none, a change of the struck cells' terrain).
        constexpr std::pair<uint32_t, uint32_t> kImpacts[] = {
            {0x40d4fa, 0x429f40}, {0x40d52c, 0x429f40}, {0x40d55e, 0x429f40}, {0x40d590, 0x42af10},
            {0x40d5f8, 0x4294e0}, {0x40d63a, 0x429180}, {0x40d70b, 0x42a9d0}, {0x40d76a, 0x4227c0},
            {0x40d7ac, 0x422b80}, {0x40d803, 0x429a80}, {0x40d87d, 0x4228f0}, {0x40d8ad, 0x429a80},
            {0x40d927, 0},        {0x40d93d, 0}};
        constexpr uint8_t kEntries[] = {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                        24, 25, 26, 27, 29, 33, 34, 35, 36, 37, 38, 39};
        static_assert(std::size(kEntries) == std::size(kBranches));
        static const std::string names[] = {"GUN",    "FLARE",  "CHARGE", "SHELL", "BEAM",  "TRAIL", "LANCE", "SPRAY",
                                            "VOLLEY", "MORTAR", "HOWITZ", "SALVO", "BURST", "DART",  "RAY",   "TWIN",
                                            "SWEEP",  "PAIR",   "COIL",   "ARC",   "BOLT",  "FAN",   "SHOT",
                                            "GLARE"};
        std::vector<UnitKindEntry> list;
        for (size_t i = 0; i < std::size(kEntries); ++i) {
            const auto impact = i == kMarkingEntry ? kMarkingImpact
                                                   : kImpacts[(i < kMarkingEntry ? i : i - 1) % std::size(kImpacts)];
            list.push_back({kEntries[i], names[i].c_str(), kBranches[i].first, impact.first,
                            static_cast<uint8_t>(i % 13), kBranches[i].second, impact.second});
        }
        return list;
    }();
    return entries;
}

const std::vector<UnitKindTarget>& unit_kind_targets() {
    static const std::vector<UnitKindTarget> targets = {
        {4, "SPORE", 16, 0}, {5, "BELL", 12, 0}, {6, "HIVE", 13, 0}, {7, "DOME", 0, 3}, {8, "WALL", 0, 0}};
    return targets;
}

std::vector<std::string> unit_kind_definitions() {
    // R74: entry, name, least and greatest reach, hit chance, damage, flags (1: may act), four refill values,
    // points needed, class, category, stock use (255: none), counter limit, price, kind, alternate entry; R75:
    // entry, short text, the entry it changes to (itself), text page mark, stock needed, picture.
    std::vector<std::string> lines;
    for (const UnitKindEntry& e : unit_kind_entries()) {
        const std::string n = std::to_string(e.entry);
        lines.push_back("R74 " + n + " \"" + e.name + "\" " + std::to_string(kLeastReach) + " " +
                        std::to_string(kGreatestReach) + " " + std::to_string(kHitChance) + " " +
                        std::to_string(kDamage) + " 1 0 0 0 0 " + std::to_string(kPointsNeeded) +
                        " 0 0 255 3 0 0 " + n + " ;");
        lines.push_back("R75 " + n + " \"k" + n + "\" " + n + " \"#\" 0 0 ;");
    }
    // R77: type, name, model, marker; then the bytes +0, base points, base strength, the limit of byte +25 (255:
    // none), +4, +5, +6, class, kind, +122, the cells covered beside its own and the range value. The targets
    // stand still (no points) and wear the bastion's model; the gunners have a lancer's points and model.
    for (const UnitKindTarget& t : unit_kind_targets())
        lines.push_back("R77 " + std::to_string(t.type) + " \"" + t.name + "\" \"bastion\" \"B\" 0 0 " +
                        std::to_string(kStrength) + " 255 0 0 0 " + std::to_string(t.type_class) + " " +
                        std::to_string(t.kind) + " 0 0 10 ;");
    lines.push_back("R77 " + std::to_string(kGunnerType) + " \"GUNNER\" \"lancer\" \"L\" 0 " +
                    std::to_string(kPointsNeeded) + " " + std::to_string(kStrength) + " 255 0 0 0 0 0 0 0 20 ;");
    return lines;
}

void put_unit_kind_tables(recomp::CpuContext& ctx) {
    for (const UnitKindEntry& e : unit_kind_entries()) {
        write8(ctx, recomp::test::rules_data::kScanIndexTable + e.entry, kEnemyScan);
        write8(ctx, recomp::test::rules_data::kPatternIndexTable + e.entry, e.pattern);
        recomp::test::action_data::route_kind(ctx, e.entry, e.branch, e.impact);
    }
}

void add_gunner_animation(SyntheticGame& game) {
    // The gunners' framework model: the side name builder's type switch sends the gunners' type to a case whose
    // block names one of the object data files that the start-up's data-file check reads, as a unit type of the
    // game names its model. The file holds an object group of one model, a lancer's shape on the node "gun" (the
    // striders' gun), whose scene node is the scene's instance: the world's scene makes one for each gunner when
    // a battle is loaded.
    constexpr uint32_t kSideCases = 0x42d788, kSideBlocks = 0x42d71c, kGunnerSideCase = 3,
                       kGunnerModelName = 0x42d0fe;
    constexpr const char* kGunnerModel = "f42";
    // The action animation's name builder: the gunners' type takes a case of its type switch whose block names
    // one of the animation files, which holds a clip that swings the gun (as the striders' idle animation does).
    // The presentation of a strike starts it on the gunner's instance in a slot of table F, whose number the
    // gunner keeps while the strike lasts, and stops it when the strike is over; that stop clears the mark that
    // the marking impact gives its striker.
    constexpr uint32_t kActionCases = 0x42e4ec, kActionBlocks = 0x42e488, kGunnerActionCase = 2,
                       kGunnerActionName = 0x42e293, kGunnerActionNameText = 0x4c2af4;
    constexpr const char* kGunnerAction = "f9";
    ModuleImage& m = game.module("Sporewake.exe");
    m.put8(kSideCases + kGunnerType, kGunnerSideCase);
    m.put32(kSideBlocks + 4 * kGunnerSideCase, kGunnerModelName);
    m.put8(kActionCases + kGunnerType, kGunnerActionCase);
    m.put32(kActionBlocks + 4 * kGunnerActionCase, kGunnerActionName);
    put_new_text(m, kGunnerActionNameText, kGunnerAction);
    SceneWriter w;
    w.model_group(kGunnerModel, {{"gun", kStriderGunModel}}, {{"gun", "<root>", 0.0f, 0.0f, 0.0f}});
    game.replace_file(std::string("dir12/obj/") + kGunnerModel, std::move(w.bytes));
    game.replace_file(std::string("dir12/anm/") + kGunnerAction, gun_swing_clip(kGunnerAction));
}

std::vector<UnitKindEntry> unit_kind_battle_entries(size_t n) {
    const std::vector<UnitKindEntry>& all = unit_kind_entries();
    const size_t first = std::min(all.size(), n * kBattleSize), last = std::min(all.size(), first + kBattleSize);
    std::vector<UnitKindEntry> entries(all.begin() + static_cast<long>(first), all.begin() + static_cast<long>(last));
    // The gunners act in the order of their ids: those whose impacts change the ground around the struck cell,
    // where the other gunners stand, act last.
    std::stable_partition(entries.begin(), entries.end(), [](const UnitKindEntry& e) { return e.impact_spawner != 0; });
    return entries;
}

std::vector<SyntheticMission> with_unit_kind_missions(std::vector<SyntheticMission> missions) {
    for (size_t n = 0; n < std::size(kUnitKindBattles); ++n) {
        SyntheticMission m{kUnitKindBattles[n], 2, ""};
        // The player's four targets: the first battle's the spore, bell, hive and dome, the second's the wall,
        // dome, spore and bell.
        const std::vector<UnitKindTarget>& t = unit_kind_targets();
        const UnitKindTarget* targets[2][4] = {{&t[0], &t[1], &t[2], &t[3]}, {&t[4], &t[3], &t[0], &t[1]}};
        constexpr Place kTargetPlaces[] = {{3, 2}, {4, 2}, {3, 3}, {4, 3}};
        m.units.clear();
        for (size_t i = 0; i < 4; ++i)
            m.units.push_back({std::string(targets[n][i]->name) + " HOME", targets[n][i]->type, 0, kTargetPlaces[i].x,
                               kTargetPlaces[i].y, 1});
        const std::vector<UnitKindEntry> entries = unit_kind_battle_entries(n);
        for (size_t i = 0; i < entries.size(); ++i) {
            const uint32_t x = kGunnerPlaces[i].x, y = kGunnerPlaces[i].y;
            m.units.push_back({std::string("GUNNER ") + entries[i].name, kGunnerType, 0xff, x, y,
                               static_cast<uint8_t>(x < 4 ? 2 : 0),
                               entries[i].entry});
        }
        missions.push_back(std::move(m));
    }
    return missions;
}

}  // namespace whole_run
