// The mission of the striders: their entity type, the name builders' cases that give its framework objects'
// names, and the two data files that hold those objects.
#include "whole_run/synthetic_model_mission.h"

#include <cstring>
#include <utility>

#include "support/game_fixture_rules2.h"
#include "whole_run/scene_writer.h"
#include "whole_run/synthetic_modules.h"

namespace whole_run {
namespace {

constexpr uint8_t kPlayer = 0, kComputer = 0xff, kLancer = 1, kRunner = 2;
// The striders' action entry: a shock that strikes at an enemy and hurts everything on the cells around it.
constexpr uint8_t kShock = 40;

// The name builders' type switches (a byte of case number per type, the case addresses): the side builder's
// case 2 names the model's object file, the idle builder's case 1 the idle animation's file, the action
// builder's case 1 the animation a strider plays when it acts (its idle clip again).
void put_strider_names(ModuleImage& m) {
    constexpr uint32_t kSideCases = 0x42d788, kSideBlocks = 0x42d71c, kSideModelName = 0x42d0f4;
    constexpr uint32_t kIdleCases = 0x42e0a4, kIdleBlocks = 0x42e03c, kIdleName = 0x42de4f;
    m.put8(kSideCases + kStriderType, 2);
    m.put32(kSideBlocks + 4 * 2, kSideModelName);
    m.put8(kIdleCases + kStriderType, 1);
    m.put32(kIdleBlocks + 4 * 1, kIdleName);
    constexpr uint32_t kActionCases = 0x42e4ec, kActionBlocks = 0x42e488, kActionName = 0x42e289,
                       kActionNameText = 0x4c2b00;
    m.put8(kActionCases + kStriderType, 1);
    m.put32(kActionBlocks + 4 * 1, kActionName);
    put_new_text(m, kActionNameText, kStriderIdle);
}

// The strider's model: an object group (registered class F5) of two models of the missions' resources, a
// runner's body carrying a lancer's gun (each drawn by its node's matrix), with the hierarchy that lifts the gun
// onto the body; the group's scene node is the scene's instance (NodeKind0).
std::vector<uint8_t> strider_model() {
    SceneWriter w;
    w.model_group(kStriderModel, {{"body", kStriderBodyModel}, {"gun", kStriderGunModel}},
                  {{"body", "<root>", 0.0f, 0.0f, 0.0f}, {"gun", "body", 0.0f, 0.0f, 12.0f}});
    return w.bytes;
}

}  // namespace

std::vector<uint8_t> gun_swing_clip(const std::string& clip_name) {
    const float h = 0.70710678f;
    const float t = kStriderIdleLength;
    SceneWriter w;
    w.word(1);
    w.name("ClassF3");
    w.word16(1);
    w.word(1);
    w.real(t / 2);
    w.name("swing");
    w.word16(0);
    w.word(1);
    w.track("RotTrack", "RotKey", "sweep", "gun", "rotation",
            {{0.0f, {0.0f, 0.0f, 0.0f, 1.0f}}, {t / 3, {0.0f, 0.0f, h, h}}, {2 * t / 3, {0.0f, 0.0f, h, h}},
             {t, {0.0f, 0.0f, 0.0f, 1.0f}}});
    w.word16(1);
    w.hierarchy({{"origin", "<root>", 0.0f, 0.0f, 0.0f}});
    w.named("AnimatedNode", clip_name, 2);
    return w.bytes;
}

namespace {

void put_f32(ModuleImage& m, uint32_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    m.put32(at, bits);
}
void put_f64(ModuleImage& m, uint32_t at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    m.put32(at, static_cast<uint32_t>(bits));
    m.put32(at + 4, static_cast<uint32_t>(bits >> 32));
}

// The glue's factors between the world and the framework models: a framework unit is 32 world units (as the
// model nodes hand their positions to the engine), the engine's 2.14 rotations scaled to 1; the fixed turns as degrees times pi / 180 (the turn about Z of a node aimed at a
// point a quarter, the view's turns a quarter back about X and none about Y); an aim shorter than a thousandth
// falls back to a turn about X.
void put_framework_factors(ModuleImage& m) {
    put_f32(m, 0x4b1334, 1.0f / 32.0f);
    put_f32(m, 0x4b1330, 32.0f);
    put_f32(m, 0x4b1348, 1.0f / 16384.0f);
    put_f64(m, 0x4b1320, 3.14159265358979323846);
    put_f64(m, 0x4b1358, 1.0 / 180.0);
    put_f64(m, 0x4b1350, 90.0);
    put_f64(m, 0x4b1370, -90.0);
    put_f64(m, 0x4b1378, 0.0);
    put_f64(m, 0x4b1368, 0.0);
    put_f64(m, 0x4b1328, 0.001);
    put_f32(m, 0x4b1360, 0.0f);
}

// The framework's texts for the objects an instance keeps by name: the folder's name and the type it is made
// as (a scene node), the join of a kept object's two names and the classes of the float and matrix parameters;
// the two names of the float parameter that every entity object keeps: the model's node it resolves in (the
// strider's body) and that node's channel (one of the model channels' names), so that it resolves and takes
// its value.
void put_named_object_texts(ModuleImage& m) {
    const std::pair<uint32_t, const char*> texts[] = {
        {0x4f7864, "folder"},         {0x4f7d20, "SceneNode"},       {0x4f78bc, ":"},
        {0x4f7870, "FloatParameter"}, {0x4f78a0, "MatrixParameter"}, {0x4c0384, "body"},
        {0x4c038c, "visibility"},
    };
    for (auto [address, text] : texts) put_new_text(m, address, text);
}

// The shock's tables: the map's scan marks enemies as its targets (scan 3), its area is the ring of the target
// cell with the cell itself (the rules' pattern A, the first of the area table), and its presentation is the
// cannon's volley of kind-69 sprites (the kind switch's eighth branch).
void put_shock_tables(ModuleImage& m) {
    constexpr uint32_t kScanIndex = 0x4303a8, kPatternIndex = 0x46b420, kKindBranchIndex = 0x40e5a4;
    constexpr uint8_t kEnemyScan = 3, kRingPattern = 0, kVolleyBranch = 7;
    m.put8(kScanIndex + kShock, kEnemyScan);
    m.put8(kPatternIndex + kShock, kRingPattern);
    m.put8(kKindBranchIndex + kShock - 2, kVolleyBranch);
}

// The strike's aiming categories, as the rules' fixture lays them: the striders' type takes the block that aims
// by height when the target is near in height and otherwise through the view matrix of the striker's aimed part
// (for the shock); every other type keeps the block the fixture gives it. The aimed part is the strider's gun,
// turned in the frame of the body it hangs from by a matrix parameter that names the body's rotation.
void put_aiming_tables(ModuleImage& m) {
    namespace rules2 = recomp::test::rules2_data;
    constexpr uint32_t kAimPartName = 0x4cc660, kViewParameterName = 0x4c282c;
    m.may_replace(rules2::kAimIndexTable + kStriderType, 1, "the striders' aiming, the rules fixture's");
    m.put8(rules2::kAimIndexTable + kStriderType, rules2::kAimByEntry);
    put_new_text(m, kAimPartName, "gun");
    put_new_text(m, kViewParameterName, "rotation");
}

// The glue objects that an entity's timed animation registers with the scene under the glue's name: their base's
// table and their own, laid out as the object client's handlers (deleting destructor, the notice that their
// binding goes and whether they take an event, both answered by returns_one, the delivery).
void put_glue_object_tables(ModuleImage& m) {
    constexpr uint32_t kBaseTable = 0x4b13a4, kTable = 0x4b138c, kReturnsOne = 0x42c490;
    constexpr uint32_t kBaseDelete = 0x42c410, kDelete = 0x42c430, kHandle = 0x42c4a0;
    m.put_words(kBaseTable, {kBaseDelete, kReturnsOne, kReturnsOne});
    m.put_words(kTable, {kDelete, kReturnsOne, kReturnsOne, kHandle});
}

}  // namespace

std::vector<SyntheticMission> with_model_mission(std::vector<SyntheticMission> missions) {
    // The player's two striders, each with the shock; three cells north of the first the computer's lancer on its
    // hill, and beside the lancer on the hill the computer's strider (no strike can aim at a strider, but the
    // shock's ring reaches it); on the ridge two cells east of the second, the computer's runner.
    missions.push_back({kModelMission, 2, "", 0,
                        {{"STRIDER ONE", kStriderType, kPlayer, 2, 3, 2, kShock},
                         {"STRIDER TWO", kStriderType, kPlayer, 2, 4, 2, kShock},
                         {"LANCER AWAY", kLancer, kComputer, 2, 0, 5},
                         {"STRIDER AWAY", kStriderType, kComputer, 1, 0, 5},
                         {"RUNNER AWAY", kRunner, kComputer, 4, 4, 5}}});
    // The lancer stands on its hill, far above the striders' cells.
    missions.back().raised_cells = kLancerHillCells;
    missions.back().scene = kHillScene;
    return missions;
}

std::vector<std::string> with_model_mission_definitions(std::vector<std::string> lines) {
    // A runner's points and strength, the runner's engine model (drawn when its framework model is missing).
    // The shock (R74: reach 1 to 6, a sure hit of 60, one point needed; R75: its short text and picture): its
    // least draw of damage, on the ring or at the centre, is more than the lancer's strength and its greatest still
    // fits the damage byte.
    lines.push_back("R74 " + std::to_string(kShock) + " \"SHOCK\" 1 6 100 60 1 0 0 0 0 1 0 0 255 3 0 0 " +
                    std::to_string(kShock) + " ;");
    lines.push_back("R75 " + std::to_string(kShock) + " \"sho\" " + std::to_string(kShock) + " \"#\" 0 0 ;");
    lines.push_back("R77 " + std::to_string(kStriderType) + " \"STRIDER\" \"runner\" \"D\" 0 12 6 255 0 0 0 0 0 0 0 2 ;");
    return lines;
}

void add_model_mission(SyntheticGame& game) {
    put_strider_names(game.module("Sporewake.exe"));
    put_framework_factors(game.module("Sporewake.exe"));
    put_named_object_texts(game.module("Sporewake.exe"));
    put_shock_tables(game.module("Sporewake.exe"));
    put_glue_object_tables(game.module("Sporewake.exe"));
    put_aiming_tables(game.module("Sporewake.exe"));
    game.replace_file(std::string("dir12/obj/") + kStriderModel, strider_model());
    game.replace_file(std::string("dir12/anm/") + kStriderIdle, gun_swing_clip(kStriderIdle));
}

}  // namespace whole_run
