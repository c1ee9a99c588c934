// The settings strip's view resolution halved on the main menu: the unit screen's model scenes are then drawn at half
// size and enlarged two times into the screen's view.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The settings strip's icon of the view resolution (column 6, under the pointer when it is in the bottom rows).
constexpr const char* kViewResolutionIcon = "233,465";
// The settings block's view resolution (2 full size, 1 half size).
constexpr const char* kViewResolution = "5129fc";
// The base campaign map's place of code 51, a step of the campaign played as a model scene.
constexpr const char* kScenePlace = "320,205";
// The unit screen's opening-scene word; the model scene's words: open, playing, its kind.
constexpr const char* kOpeningScene = "510d48";
constexpr const char* kSceneActive = "514270";
constexpr const char* kSceneRunning = "514274";
constexpr const char* kSceneKind = "514284";
// The scene's time per millisecond (an f32 of the game's data): 0 holds the scene at its first pose, the other value is
// so large that the next frame ends the clip.
constexpr const char* kSceneTimeFactor = "4b157c";
constexpr const char* kStill = "0";
constexpr const char* kAtOnce = "49742400";
// The enlargement of a half-size picture two times.
constexpr uint32_t kScaleTwice = 0x463ea0;

// The base game's main menu: a click on the settings strip's view-resolution icon halves the view resolution. A new
// campaign then plays its opening scene and opens on the campaign's map; the map's place of code 51 plays its model
// scene (kind 1) in the unit screen's view, drawn at half size and enlarged two times: the road holds the scene at its
// first pose for a picture, then lets it end, and the map page comes back.
TEST_F(WholeRun, AHalvedViewResolutionDrawsTheUnitScreensModelSceneEnlarged) {
    std::string script =
        std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + expect_word(kViewResolution, 2) + " profile" +
        " move:" + kViewResolutionIcon + " frames:10 click:" + kViewResolutionIcon + " frames:10" +
        expect_word(kViewResolution, 1) + " move:20,20 frames:10 poke:" + kSceneTimeFactor + "," + kAtOnce +
        " click:" + kCampaignButton + until_word(kModeCurrent, 2) + until_word(kUnitPage, 6) + " frames:25" +
        expect_word(kOpeningScene, 0) + " poke:" + kSceneTimeFactor + "," + kStill + " move:" + kScenePlace +
        " frames:25 click:" + kScenePlace + until_word(kMapSelection, 51) + " frames:25 click:" + kScenePlace +
        until_word(kSceneRunning, 1) + expect_word(kSceneKind, 1) + " frames:10 move:320,20 frames:5 shot:half" +
        " hits:400000 poke:" + kSceneTimeFactor + "," + kAtOnce + until_word(kSceneActive, 0) +
        until_word(kUnitPage, 6) + " frames:25" + expect_word(kViewResolution, 1) + " quit";
    RunResult r = run(script);
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_road_ended(r);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_GE(hits[kScaleTwice], 1u) << "the half-size scene was not enlarged";
    expect_reference_picture(out_folder() + "/half.png", "unit_screen_half_view.png");
}

}  // namespace
}  // namespace whole_run
