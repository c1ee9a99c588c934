// The campaign maps' places whose mission step is a model scene of its own: each opens the unit screen's
// model-scene page on the scene of its mode, in the view of the panel, and gives the map page back when the scene
// ends. Each scene's directory set names other models for the hull and the turret of the scene's archives, so
// that its picture shows which scene plays.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "whole_run/campaign_roads.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The model scene's words: open, playing, its phase counter and its kind; the scene's time per millisecond (an
// f32 of the game's data), and its value that ends a clip at the next frame.
constexpr const char* kSceneActive = "514270";
constexpr const char* kSceneRunning = "514274";
constexpr const char* kScenePhase = "514280";
constexpr const char* kSceneKind = "514284";
constexpr const char* kSceneTimeFactor = "4b157c";
constexpr const char* kFastScene = "49742400";
// The unit screen's full-screen scene word (0: the scene plays in the panel's view).
constexpr const char* kSceneKeep = "510dc0";
// The screen's scene page opener and closer, the mission step, and the model scene's open, start and close.
constexpr uint32_t kScenePageOpen = 0x456fc0, kScenePageClose = 0x457180, kMissionStep = 0x45c7d0,
                   kSceneOpen = 0x4653e0, kSceneStart = 0x465b70, kSceneClose = 0x465c00;

// A place of a campaign's map and the scene its step plays.
struct StepPlace {
    const char* at;     // where the map page shows it
    uint32_t code;      // its object's code
    uint32_t mode;      // the scene's mode (its kind)
    const char* shot;   // the picture of the scene's first frame
};
// The map page picks the marked place nearest to the pointer across the view. The base campaign map's place of
// code 1, west of the place of code 51; the add-on campaign map's places of codes 4 and 11 as the map page of
// mission number 3 shows them, east of the place of code 53.
constexpr StepPlace kBasePlace = {"310,205", 1, 2, "step_scene_2"};
// The base campaign map's places of codes 58 and 55, north of the places of codes 10 and 51 (as the add-on map's
// of codes 4 and 11 are north of those of codes 52 and 53).
constexpr StepPlace kCodedPlaces[] = {{"370,205", 58, 14, "step_scene_14"}, {"350,205", 55, 15, "step_scene_15"}};
constexpr StepPlace kAddOnPlaces[] = {{"370,205", 4, 3, "step_scene_3"}, {"350,205", 11, 7, "step_scene_7"}};

// The place chosen on the map page (a click selects it, a second plays its step): the scene of its mode opens in
// the panel's view (page 8) with its clock standing still for a picture of its first frame; then the clock runs so
// fast that the next frame ends the clip, the phase loader finds no second phase, and the screen closes the scene
// and opens the map page again.
std::string play_step_scene(const StepPlace& p, uint32_t mission_byte) {
    return std::string(" poke:") + kSceneTimeFactor + ",0 move:" + p.at + " frames:25 click:" + p.at +
           until_word(kMapSelection, p.code) + " frames:25 click:" + p.at + until_word(kSceneRunning, 1) +
           " frames:10" + expect_word(kUnitPage, 8) + expect_word(kSceneKind, p.mode) + expect_word(kSceneKeep, 0) +
           expect_word(kMissionByte, mission_byte) + " move:320,20 frames:10 shot:" + p.shot + " poke:" +
           kSceneTimeFactor + "," + kFastScene + until_word(kSceneActive, 0) + until_word(kUnitPage, 6) +
           " frames:25" + expect_word(kSceneRunning, 0) + expect_word(kSceneKind, p.mode) +
           expect_word(kScenePhase, 1) + expect_word(kMissionByte, mission_byte);
}

void expect_scenes_played(const RunResult& r, uint64_t step_scenes) {
    expect_road_ended(r);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    // Counted from the map page on: the steps' scenes alone, each opened and closed by the screen.
    for (uint32_t routine : {kScenePageOpen, kScenePageClose, kSceneOpen, kSceneStart, kSceneClose})
        EXPECT_EQ(hits[routine], step_scenes) << hex_text(routine);
    EXPECT_EQ(hits[kMissionStep], step_scenes) << "each place's step, taken once";
}

// A new campaign of the base game: its opening scene is played to its end at once, and the map page of mission
// number 1 offers the place of code 1, whose step plays the scene of mode 2.
TEST_F(WholeRun, TheBaseCampaignMapsPlaceOfCode1PlaysTheSceneOfMode2) {
    std::string script = std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + " poke:" +
                         kSceneTimeFactor + "," + kFastScene + " click:" + kCampaignButton +
                         until_word(kModeCurrent, 2) + until_word(kUnitPage, 6) + " frames:25" +
                         expect_word(kMissionByte, 1) + " profile" + play_step_scene(kBasePlace, 1) +
                         " hits:400000 quit";
    RunResult r = run(script);
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_scenes_played(r, 1);
    expect_reference_picture(out_folder() + "/step_scene_2.png", "step_scene_2.png");
}

// The unit screen's typed code made on the map page: the code entry's open key (the escape key's character) and
// the camera key (page up), which moves the mission number on by one, and the map's marks with it.
std::string type_camera_code(uint32_t mission_byte) {
    return " key:27 frames:5 key:33" + until_word(kMissionByte, mission_byte) + " frames:25";
}

// The base campaign's map page with the typed code: mission number 5 marks the place of code 58, whose step plays
// the scene of mode 14; mission number 6 the place of code 55, whose step plays the scene of mode 15.
TEST_F(WholeRun, TheBaseCampaignMapsPlacesOfCodes58And55PlayTheScenesOfModes14And15) {
    std::string script = std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + " poke:" +
                         kSceneTimeFactor + "," + kFastScene + " click:" + kCampaignButton +
                         until_word(kModeCurrent, 2) + until_word(kUnitPage, 6) + " frames:25" +
                         expect_word(kMissionByte, 1) + " profile";
    for (uint32_t n = 2; n <= 5; ++n) script += type_camera_code(n);
    script += play_step_scene(kCodedPlaces[0], 5) + type_camera_code(6) + play_step_scene(kCodedPlaces[1], 6);
    script += " hits:400000 quit";
    RunResult r = run(script);
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_scenes_played(r, 2);
    for (const StepPlace& p : kCodedPlaces)
        expect_reference_picture(out_folder() + "/" + p.shot + ".png", std::string(p.shot) + ".png");
}

// A new game of the add-on campaign: its first mission is won and continued with the unit screen of mission
// number 3, whose map marks the places of codes 4 and 11 beside those of the campaign's missions. Each plays the
// scene of its mode, mode 3 and mode 7, and gives the map back.
TEST_F(WholeRun, TheAddOnCampaignMapsPlacesOfCodes4And11PlayTheScenesOfModes3And7) {
    std::string script = std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + road_campaign_item() +
                         road_campaign_mission(52) + expect_word(kTurnCounter, 0x100, 0xff00) +
                         win_and_continue("AB") + until_word(kUnitPage, 6) + " frames:125" +
                         expect_word(kMissionByte, 3) + " profile";
    for (const StepPlace& p : kAddOnPlaces) script += play_step_scene(p, 3);
    script += " hits:400000 quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_scenes_played(r, 2);
    for (const StepPlace& p : kAddOnPlaces)
        expect_reference_picture(out_folder() + "/" + p.shot + ".png", std::string(p.shot) + ".png");
}

}  // namespace
}  // namespace whole_run
