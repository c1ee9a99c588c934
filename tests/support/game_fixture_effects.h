// The test values of the effect table's data, laid down by lay_effects_data() (game_fixture_effects.cpp): the
// kind table, the scripted sources' two switch tables, the doubles the effect code and its neighbours read, and
// the model names. Shared by the effects tests and the effects benchmark.
#pragma once

#include <cstdint>

#include "cpu/context.h"
#include "support/game_fixture_shared_texts.h"

namespace recomp::test::effects_data {

// The kind table (0x420814, 78 entries): kinds 0 to 71 run the 72 handler blocks in address order, except that
// kinds 36 and 50 swap theirs (kind 50, effect_place's sprite, is the plain mover 0x41f495) and that the kinds
// whose spawners show what their effects do run a handler that does it:
// - the kinds whose effects the presentations wait for run the handlers the presentations need: the area rain's
//   falling models (25), the volley's sprites of spawn_shot_k49 (49, whose parameter is a sprite's size) and the
//   approaching effect's flight (52) the signalling mover 0x41f4c0, which moves on and signals at the end of its
//   life, and the single sprite of a removal at a low effect level (59) the slowing emitter 0x41f241;
// - the scripted sources' lasting models (life 255, which never ends) stand where the script placed them: kind 41,
//   whose spawner gives it a sideways speed of -5 or +5, the divided spinner 0x41e55a, which turns it by 512 / vx
//   one way or the other; the still ones of kinds 42 (turned to the script's heading), 54, 55 and 57 the plain
//   mover 0x41f495. None falls away, signals, clears the presentations' signal or spawns in every frame;
// - the sparks of kinds 10 and 58 (sprites of cell rows 4 and 0 that the sources send up, and kind 10 also the
//   bursts, rising or falling at the speed their spawners give) the spark mover 0x41f08c, which moves them by
//   their speed and counts their sprite's cell over their last frames, and spawns nothing: every presentation
//   waits for the table's counted effects to end, which sparks that spawn counted effects would hold up for as
//   long as a source stands;
// - the event effect's debris of kind 0 (models thrown with a random speed, which may be 0 sideways) the
//   spinning faller 0x41fe6c, which moves, turns and falls.
// The blocks of kinds 10, 41, 42, 55, 57 and 58 in the address order thus run no kind. Kinds 72 to 77 run 0x41f495,
// 0x41e971, 0x41f018, 0x41e9f8 (the splitter, so its kind-75 copies split again), 0x41e709 and 0x41f4c0.
inline constexpr uint32_t kKindTable = 0x420814;
uint32_t kind_block(uint32_t kind);
// The first kind whose entry is `block`; 0xff for the blocks of kinds 10, 25, 41, 42, 49, 52, 55, 57, 58 and 59 in
// the address order, which no kind runs.
uint8_t kind_of(uint32_t block);
// For a test of one of those blocks: routes the block's own kind (its place in the address order) to it in ctx's
// kind table, and answers that kind.
uint8_t route_own_kind(CpuContext& ctx, uint32_t block);

// The placing spawns (0x41e120): type 1 kind 41, 2 kind 54, 3 kind 55, 4 kind 57, 5 kind 42; type 0 (an unused
// slot) and 6, a type no source has, are refused. The emissions (0x41e300, index type - 1): type 1 kind 10, 2 kind
// 58, 3 none, 4 kind 10, 5 kind 58, 6 refused, 7 none. Every type a script places (1 to 5, and 7, which spawns
// nothing) thus spawns and emits; their blocks stand at made-up addresses in that rank order.
inline constexpr uint32_t kScriptedSpawnTable = 0x41e120, kScriptedEmitTable = 0x41e300;

// The doubles: a sprite cell's extent (0x4b1018, the shared value), the sinking emitter's threshold 8.0 (0x4b1230) and the
// homing steering factor -300.0 (0x4b1238: the pull is subtracted, so a negative factor steers towards the aim).
inline constexpr uint32_t kSpriteExtent = shared_texts::kSpriteExtent, kSinkThreshold = 0x4b1230,
                          kSteeringFactor = 0x4b1238;
inline constexpr double kSpriteExtentValue = shared_texts::kSpriteExtentValue, kSinkThresholdValue = 8.0,
                        kSteeringFactorValue = -300.0;

// The line spawners' data: the trail step factor 800.0 (0x4b12b8), the stack offset factor 400.0 (0x4b1270),
// the column step factor 3200.0 (0x4b12e0), the kind-1 model name "column1" (0x4c24c8), and the direction table
// (0x428bd4): direction 0 takes the block of y + 1 (0x428a29), 1 of x + 1 (0x428a3a), 2 of y - 1 (0x428a30),
// 3 of x - 1 (0x428a35).
inline constexpr uint32_t kTrailStep = 0x4b12b8, kStackOffset = 0x4b1270, kColumnStep = 0x4b12e0,
                          kColumnModel = 0x4c24c8, kDirectionTable = 0x428bd4;
inline constexpr double kTrailStepValue = 800.0, kStackOffsetValue = 400.0, kColumnStepValue = 3200.0;

// The texts: the shared empty name, the table's tag, and the model names with the handles the recording engine
// answers for them ("stage5" 105, "stage3" 103, "stage2" 102; "missing" is unknown).
inline constexpr uint32_t kEmptyName = 0x4fa524, kTableTag = 0x4c20d4;
inline constexpr uint32_t kStageFiveModel = 0x4c2210, kStageThreeModel = 0x4c2204, kStageTwoModel = 0x4c21f8;
inline constexpr const char* kTableTagText = "effects";

// The spawners' model names, each laid down as the text given here.
struct ModelName {
    uint32_t address;
    const char* text;
};
inline constexpr ModelName kSpawnerModels[] = {
    {0x4c24f8, "piece23"}, {0x4c253c, "model16a"}, {0x4c23e4, "model16b"}, {0x4c23c4, "debris39"},
    {0x4c25dc, "faller25"}, {0x4c24e8, "mark8"}, {0x4c25cc, "piece8"}, {0x4c255c, "lasting41"},
    {shared_texts::kLinkAModel, shared_texts::kLinkAModelText}, {0x4c2578, "lasting57"}, {0x4c2588, "lasting55"}, {0x4c2594, "lasting42"},
    {0x4c23f4, "ring13"},    {0x4c2404, "marker14"}, {0x4c244c, "ring37b"},  {0x4c23d4, "spark31"},
    {0x4c243c, "ring37a0"},  {0x4c242c, "ring37a1"}, {0x4c241c, "ring37a2"}, {0x4c2410, "ring37a3"},
    {0x4c2324, "chunk0"},    {0x4c22b4, "column17"}, {0x4c2314, "frag1"},    {0x4c2304, "frag2"},
    {0x4c22f4, "frag3"},     {0x4c22e4, "frag4"},    {0x4c22d8, "follow1"},  {0x4c22cc, "follow2"},
    {0x4c22c0, "follow3"},   {0x4c2388, "pieceA0"},  {0x4c2394, "pieceA1"},  {0x4c23a0, "pieceA2"},
    {0x4c2364, "pieceB0"},   {0x4c2370, "pieceB1"},  {0x4c237c, "pieceB2"},  {0x4c2340, "pieceC0"},
    {0x4c234c, "pieceC1"},   {0x4c2358, "pieceC2"},  {0x4c2334, "pieceD0"},
    // The shot spawners' models.
    {0x4c2478, "proj15"},    {0x4c246c, "eject11"},  {0x4c2484, "shell6"},   {0x4c24bc, "shell77"},
    {0x4c2490, "volley27"},  {0x4c249c, "pairB"},    {0x4c24ac, "pairA"},    {0x4c24d8, "line38"},
    {0x4c2504, "burst34"},   {0x4c2510, "cell72"},   {0x4c25a0, "debris19"}, {0x4c25ac, "flight52"},
};

// The cell spawners' tables: spawn_effect_b's lead names (0x421c0c) and single names (0x421c30) in block order
// (the five names cycle), its follower names (0x421c20): follower 1 the first name, 2 none, 3 the second, 4 the
// third; spawn_cell_effect_k18_k51's piece groups (0x42242c, by type - 50): type 50 the first group, 51 the
// one-piece group, 52 to 55 none, 56 the second group, 57 the third; its follower names (0x42244c): the first,
// the second, none, the third.
inline constexpr uint32_t kLeadNameTable = 0x421c0c, kFollowerNameTable = 0x421c20, kSingleNameTable = 0x421c30,
                          kPieceGroupTable = 0x42242c, kPieceFollowerTable = 0x42244c;
// The two-cell bursts' speeds: Sh 400.0 (0x4b1248), Sv 300.0 (0x4b1250), Sp 1000.0 (0x4b1258), Sh2 600.0
// (0x4b1260), and the fragments' chance threshold 5.0 (0x4b1268).
inline constexpr uint32_t kEffectSpeed = 0x4b1248, kClimbSpeed = 0x4b1250, kStartOffset = 0x4b1258,
                          kShotSpeed = 0x4b1260, kChanceThreshold = 0x4b1268;
inline constexpr double kEffectSpeedValue = 400.0, kClimbSpeedValue = 300.0, kStartOffsetValue = 1000.0,
                        kShotSpeedValue = 600.0, kChanceThresholdValue = 5.0;

// The name table of spawn_event_effect_k37a (0x4232d0): ring point 0 takes the block of the third name
// (0x4231bb), 1 the first (0x4231a5), 2 the fourth (0x4231c6), 3 the second (0x4231b0).
inline constexpr uint32_t kK37aNameTable = 0x4232d0;

// The shot spawners' factors (besides 0x4b1270, 0x4b12b8 and 0x4b12e0 above and the model choice's threshold
// 8.0 at 0x4b1230), their firing-node names "gun" (0x4c10d8) and "gun2" (0x4c0fac), and the spread selectors'
// table (0x426484): selector 0 takes the block 0x426261, 1 0x426205, 2 0x426275, 3 0x42621c, 4 0x426233 and
// 5 0x42624a.
struct Factor {
    uint32_t address;
    double value;
};
inline constexpr Factor kShotFactors[] = {
    {0x4b1278, -2400.0}, {0x4b1280, -2240.0}, {0x4b1288, 60.0},   {0x4b1290, -60.0},   {0x4b1298, 100.0},
    {0x4b12a0, 150.0},   {0x4b12a8, 80.0},    {0x4b12b0, -90.0},  {0x4b12c0, -960.0},  {0x4b12c8, 800.0},
    {0x4b12d0, 500.0},   {0x4b12d8, -300.0},  {0x4b12e8, 700.0},  {0x4b12f0, 200.0},   {0x4b12f8, 320.0},
    {0x4b1300, 1000.0},  {0x4b1308, 600.0},
};
inline constexpr uint32_t kGunNode = 0x4c10d8, kSecondGunNode = 0x4c0fac, kSpreadTable = 0x426484;
inline constexpr const char* kGunNodeText = "gun";
inline constexpr const char* kSecondGunNodeText = "gun2";
inline constexpr uint32_t kSpreadBlocks[6] = {0x426261, 0x426205, 0x426275, 0x42621c, 0x426233, 0x42624a};

// Lays all of it down in ctx's guest memory.
void lay_effects_data(CpuContext& ctx);

}  // namespace recomp::test::effects_data
