// The striders' mission: its units wear framework models, whose scene instances the world's scene makes when
// the mission is loaded, placed where the units stand, each with the float parameter of its facing; the scene
// feed plays the strider's idle animation on the first of them (the mission's stem is the player name that
// makes the feed prefer the striders' type), and when the animation has run its length, plays it again. In the
// second turn the first strider strikes at the computer's lancer on a hill far above it: its model aims its gun
// through the view matrix of a parameter made under its instance (and given back when the strike is over), and
// plays the strider's action animation, whose glue object the scene's event reaches and which starts the clip;
// the shock destroys the lancer and the computer's strider beside it on the hill, whose object gives its node and
// float parameter back. The second strider, selected next, strikes at the computer's runner on the ridge, its model
// turned to aim at it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "whole_run/synthetic_model_mission.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// Table A: the word holding its records' address, a record's size and its fields (the activity byte followed
// by the kept model handle, the scene instance, the float parameter).
constexpr const char* kTableARecords = "4fa804";
constexpr uint32_t kTableASize = 77, kActive = 0x40, kInstance = 0x45, kParameter = 0x49, kX = 0x10, kY = 0x14;
// Table F's slot 1 (the feed's first idle animation): in use, the table A record, the frames left, the entity.
constexpr uint32_t kSlot1 = 0x4fa830 + 76;
constexpr uint32_t kInUse = 0, kRecord = 8, kFramesLeft = 0x0c, kEntity = 0x10;
// The entity's byte of its running animation's slot.
constexpr uint32_t kAnimSlot = 86;
// The routines that prove the animation's rounds: its release by the feed, the clip's rewind at its start.
constexpr uint32_t kTableFRelease = 0x406000, kPlaybackRewind = 0x4a0e1a;
// The node switch that the release turns off: the instance's scale word, which its model nodes read.
constexpr uint32_t kSwitchSet = 0x49fc49;
// The float parameter's value, which an entity's object is given once its parameter resolves.
constexpr uint32_t kFloatParameterValue = 0x495904;
// The second strider in the camera of the first one's strike, and the computer's runner in the second strider's.
constexpr const char* kStriderTwoInTurnTwo = "367,216";
constexpr const char* kRunnerInTurnTwo = "296,282";
// The computer's lancer on its hill in the camera of the second turn; the routines of the strike's aim: the
// striker's place read from its model's node, the node turned towards a target near its height.
constexpr const char* kLancerInTurnTwo = "182,124";
constexpr uint32_t kNodePosition = 0x42c820, kNodeAim = 0x42cac0;
// The lancer stands on a hill far above the striker: the strike aims the striker's gun through its view, the
// matrix parameter named after the body the gun hangs from, made under the striker's instance and written.
constexpr uint32_t kViewMatrixUpdate = 0x42cd80, kCreateMatrixParameter = 0x495c99, kMatrixParameterValue = 0x495a53;
// The units struck by the shock (the lancer and, beside it, the computer's strider, then the runner; their strength
// byte), and the routines of their end: the removal from their cells, the float parameter given back by the
// strider's node (and the view matrix parameter by the strike that made it).
constexpr uint32_t kLancerId = 2, kStriderAwayId = 3, kRunnerAwayId = 4, kStrength = 22;
constexpr uint32_t kRemoveAtCell = 0x4779c0, kReleaseNamed = 0x4960f5;
// The striker's action animation: the glue object registered with the scene for its timed playback, the glue
// object's delivery of the scene's event, the play the delivery asks of the clip's control.
constexpr uint32_t kGlueObjectCreate = 0x42c5d0, kGlueObjectHandle = 0x42c4a0, kPlaybackPlay = 0x4a0db8;

std::string table_a_word(uint32_t record, uint32_t offset) {
    return std::string("@") + kTableARecords + "+" + hex_text(kTableASize * record + offset);
}

TEST_F(WholeRun, TheStridersOfTheMissionStandInTheirFrameworkModelsAndPlayTheirIdleAnimation) {
    const std::string slot1 = hex_text(kSlot1);
    std::string steps = " profile " + road_to_mission(kModelMission);
    // The five units' records: the two striders', the lancer's, the computer's strider's and its runner's, claimed
    // in the order of the entities.
    steps += std::string(" peek:") + kTableARecords + " peek:" + kEntityTablePointer;
    for (uint32_t id = 0; id < 5; ++id) {
        steps += expect_entity_byte(id, 75, id);
        steps += " peek:" + table_a_word(id, kInstance) + " peek:" + table_a_word(id, kParameter) +
                 " peek:" + table_a_word(id, kX) + " peek:" + table_a_word(id, kY);
        steps += " expect:" + table_a_word(id, kActive) + ",1,ff";
    }
    // The first idle animation starts on the first strider once the slot's first countdown has run out.
    steps += " until:" + slot1 + ",1" + expect_entity_byte(0, kAnimSlot, 1) + " shot:striders peek:" +
             hex_text(kSlot1 + kRecord) +
             " peek:" + hex_text(kSlot1 + kEntity) + " peek:" + hex_text(kSlot1 + kFramesLeft);
    // It runs its length in frames; then the feed gives the slot up and starts it again on the same strider.
    steps += " frames:" + std::to_string(static_cast<int>(kStriderIdleLength) * 2 + 30) + " until:" + slot1 + ",1" +
             expect_entity_byte(0, kAnimSlot, 1);
    // The player ends the turn: the computer's side acts by its orders, and the next turn begins, the first
    // strider selected; it strikes at the lancer on its hill, aiming its gun through the view.
    steps += road_end_turn() + expect_word(kSelectedUnit, 0, 0xffff) + " click:" + kLancerInTurnTwo + " frames:300";
    // The shock's ring reached the computer's strider beside the lancer on the hill: both are gone, and the
    // strider's object record has given its node and float parameter back.
    steps += expect_entity_byte(kLancerId, kStrength, 0) + expect_entity_byte(kStriderAwayId, kStrength, 0) +
             " expect:" + table_a_word(kStriderAwayId, kActive) + ",0,ff expect:" +
             table_a_word(kStriderAwayId, kInstance) + ",0 expect:" + table_a_word(kStriderAwayId, kParameter) +
             ",0";
    // The player selects the second strider (the camera turns to it in the frames that follow); it strikes at the
    // computer's runner on the ridge beside it, turning its model to aim at it, and the shock destroys the runner.
    steps += std::string(" click:") + kStriderTwoInTurnTwo + " until:" + kSelectedUnit + ",1,ffff frames:60 click:" +
             kRunnerInTurnTwo + " until:" + entity_word(kRunnerAwayId, kStrength) + ",0,ff hits:400000 quit";
    RunResult r = run(steps, "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_clean_road(r);
    expect_road_ended(r);

    const std::map<uint32_t, uint32_t> words = peeked_words(r.output);
    const uint32_t records = words.at(static_cast<uint32_t>(std::stoul(kTableARecords, nullptr, 16)));
    const uint32_t entities = words.at(static_cast<uint32_t>(std::stoul(kEntityTablePointer, nullptr, 16)));
    for (uint32_t id = 0; id < 5; ++id) {
        SCOPED_TRACE("unit " + std::to_string(id));
        const uint32_t record = records + kTableASize * id;
        const bool strider = id != kLancerId && id != kRunnerAwayId;
        EXPECT_EQ(words.at(record + kInstance) != 0, strider) << "only a strider's type names a framework model";
        EXPECT_EQ(words.at(record + kParameter) != 0, strider) << "an instance keeps the float parameter";
    }
    // The striders stand on cells (2, 3) and (2, 4).
    EXPECT_EQ(words.at(records + kX), 2 * 3200u);
    EXPECT_EQ(words.at(records + kY), 3 * 3200u);
    EXPECT_EQ(words.at(records + kTableASize + kY), 4 * 3200u);
    EXPECT_EQ(words.at(kSlot1 + kRecord), records) << "the animation plays on the first strider's object";
    EXPECT_EQ(words.at(kSlot1 + kEntity), entities) << "the animation plays on the first strider";
    EXPECT_GT(words.at(kSlot1 + kFramesLeft), 0u);

    // The striders in their models on their cells, the computer's runner on the ridge (the lancer's hill, on the
    // map's first row, is out of this view).
    expect_reference_picture(out_folder() + "/striders.png", "model_mission_striders.png");

    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_GE(hits[kTableFRelease], 1u) << "the feed did not give the finished animation up";
    EXPECT_GE(hits[kSwitchSet], 1u) << "the release did not switch the strider's node off";
    EXPECT_GE(hits[kPlaybackRewind], 2u) << "the animation did not start again";
    EXPECT_GE(hits[kFloatParameterValue], 2u) << "the striders' float parameters were not resolved";
    EXPECT_EQ(hits[kRemoveAtCell], 3u) << "the shocks destroy the lancer, the strider beside it and the runner";
    EXPECT_EQ(hits[kReleaseNamed], 2u)
        << "the destroyed strider's float parameter and the strike's view matrix parameter given back";
    // Each of the two strikes plays its striker's action animation: its glue object registered, the scene's event
    // delivered to it, the play it asks.
    EXPECT_EQ(hits[kGlueObjectCreate], 2u) << "the striker's action animation registered no glue object";
    EXPECT_EQ(hits[kGlueObjectHandle], 2u) << "the scene delivered no event to the glue object";
    EXPECT_EQ(hits[kPlaybackPlay], 2u) << "the striker's action animation was not played";
    EXPECT_GE(hits[kStrikeRule], 2u) << "the striders did not strike";
    EXPECT_GE(hits[kNodePosition], 1u) << "the strike did not read the striker's place from its model";
    // The second strike alone turns its striker's model to aim; the first alone aims through the view, once, at the
    // matrix parameter its striker's instance is given then.
    EXPECT_EQ(hits[kNodeAim], 1u) << "the second striker's model was not turned to aim at the runner";
    EXPECT_EQ(hits[kViewMatrixUpdate], 1u) << "the strike at the lancer on its hill did not aim through the view";
    EXPECT_EQ(hits[kCreateMatrixParameter], 1u) << "the striker's instance was given no view matrix parameter";
    EXPECT_EQ(hits[kMatrixParameterValue], 1u) << "the gun's view matrix was not written into its parameter";
}

// The striders' walk, ordered by a drag: the cell menu of the target cell opened with the button, the pointer
// dragged far from the menu's options and let go.
constexpr const char* kCellNorthOfStriderOne = "262,188";
constexpr const char* kFarFromTheMenu = "200,240";
// The cell menu's choice of the walk's presentation (1 near an option, 2 far from every option: the walk is shown
// with the camera panned along its steps), and table F's slot 1: its frames left and its name.
constexpr const char* kMenuNear = "5162f4";
constexpr uint32_t kName = 0x18;
// The walk, the move order that runs it, the start of the walker's own animation at the walk's start and the stop
// of the walker's animation at its end.
constexpr uint32_t kWalk = 0x46e220, kMoveOrder = 0x472d40, kAnimationStart = 0x4055e0, kAnimationStop = 0x405d40;

// The feed's idle animation taken up by a walking strider, in both engine builds. In the second turn the first strider,
// selected, plays the feed's idle animation in table F's slot 1, and a drag orders its walk north to cell (2, 2), the
// pointer let go far from the cell menu's options, so that the walk is shown panned. At the walk's start the walker's
// own animation start releases the idle animation (its earlier slot) and asks for the walk animation's name (selector
// 0, which the synthetic game's table of the animation start sends to glue_build_name_a). The builder's type switch is
// game data, and the synthetic game's sends the striders' type to the builder's failure block: it builds no name, so
// the strider is left without an animation while the walk's panned steps draw their frames. The reports below follow
// from that choice of the synthetic data: a data set whose striders walk with an animation of their own gives none of
// them. The feed goes on in those frames: when slot 1's frames run out within the walk (the strider let go with two of
// them left), the feed starts the idle animation again on the first entity of the striders' type, the walking strider,
// which plays none. The walk's end stops the walker's animation: the feed's slot, whose name the feed never writes (an
// idle start fills in the slot's attachment, record, entity, length and frames, not its name), so the name is empty and
// the global object list holds no object of it (line 5729 of the object lists); the stop reports it (line 2257 of table
// F) and fails, the walk reports its failed end (line 6305 of the rules) after the strider has walked, and the move
// order reports its failed walk. The strider keeps the idle animation. Let go with 60 frames left, more than the walk
// lasts, the strider walks the same way and its walk ends before the feed takes it up again: nothing reports. (The
// feed's other slots, 2, 4 and 5, pick an entity at random each frame that they are free; one that picks the walker
// within its walk ends the walk the same way.)
TEST_F(WholeRun, AStriderWalkingWithoutAWalkAnimationIsTakenUpByTheIdleAnimationAndItsWalkEndsWithAFailedStop) {
    const std::string slot1 = hex_text(kSlot1);
    const std::string frames_left = hex_text(kSlot1 + kFramesLeft);
    // The reports of a walker that the feed takes up, free for it only as the synthetic striders walk without an
    // animation.
    const std::vector<GameReport> taken_up = {
        sides_page_callback(),
        {"game error from 0x409670: %s %s %d %s |  | 0x1661 |", 1,
         "the global object list holds no object of the feed's slot's empty name (line 5729)"},
        {"game error from 0x405d40: %s %s %d %s | 0x0 | 0x8d1 |", 1,
         "the stop of the walker's animation: the name's object is not removed (line 2257)"},
        {"game error from 0x46e220: %s %s %d %s | 0x0 | 0x18a1 |", 1,
         "the walk's end: the walker's animation was not stopped (line 6305)"},
        {"game error from 0x472d40: ", 1, "the move order: its walk failed"}};
    struct Case {
        uint32_t frames_left;  // of slot 1 when the strider is let go
        bool taken_up;         // by the feed within the walk
    } const cases[] = {{2, true}, {60, false}};
    const std::pair<const char*, std::pair<std::string, std::string>> builds[] = {
        {"the software build", {"--addon", kHeadless}},
        {"the 3dfx build", {"--addon --renderer=Glide --scale=1", std::string(kHeadless) + " RECOMP_GLIDE=cpu"}},
    };
    for (const Case& c : cases) {
        std::string steps = road_to_mission(kModelMission) + road_end_turn() +
                            expect_word(kSelectedUnit, 0, 0xffff) + " until:" + slot1 + ",1" +
                            expect_entity_byte(0, kAnimSlot, 1) + expect_entity_byte(0, 66, 2) +
                            expect_entity_byte(0, 67, 3);
        steps += std::string(" down:") + kCellNorthOfStriderOne + " frames:10 move:" + kFarFromTheMenu +
                 " frames:5 until:" + frames_left + "," + hex_text(c.frames_left) + " up frames:20";
        steps += expect_word(kMenuNear, 2, 0xff) + expect_entity_byte(0, 66, 2) + expect_entity_byte(0, 67, 2);
        if (c.taken_up)
            steps += expect_entity_byte(0, kAnimSlot, 1) + " expect:" + slot1 + ",1 peek:" + kEntityTablePointer +
                     " peek:" + hex_text(kSlot1 + kEntity) + " expect:" + hex_text(kSlot1 + kName) + ",0,ff";
        steps += " hits:400000 quit";
        for (const auto& [build, run_with] : builds) {
            SCOPED_TRACE(std::string(build) + ", let go with " + std::to_string(c.frames_left) + " frames left");
            RunResult r = run(steps, run_with.first, run_with.second);
            SCOPED_TRACE(r.output);
            expect_reports(r, c.taken_up ? taken_up : std::vector<GameReport>{sides_page_callback()});
            expect_clean_road(r);
            expect_road_ended(r);
            if (c.taken_up) {
                const std::map<uint32_t, uint32_t> words = peeked_words(r.output);
                EXPECT_EQ(words.at(kSlot1 + kEntity),
                          words.at(static_cast<uint32_t>(std::stoul(kEntityTablePointer, nullptr, 16))))
                    << "the feed's animation plays on the first strider";
            }
            std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
            EXPECT_EQ(hits[kMoveOrder], 1u);
            EXPECT_EQ(hits[kWalk], 1u);
            EXPECT_EQ(hits[kAnimationStart], 1u) << "the walker's own animation, at the walk's start";
            EXPECT_EQ(hits[kAnimationStop], 1u) << "the walker's animation stopped at the walk's end";
        }
    }
}

}  // namespace
}  // namespace whole_run
