// The unit screen's pages between the missions of a campaign, reached as the player reaches them from the
// campaign's map.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The base campaign map's place of code 10 (east of the map's middle) and the roster page's recruit button.
constexpr const char* kPresentationPlace = "335,209";
constexpr const char* kRecruitButton = "140,435";
// The unit screen's mission flag (recruits allowed) and chosen unit (none).
constexpr const char* kMissionFlag = "510c5e";
constexpr const char* kChosenUnit = "510a48";
// The flight over the presentation's mission, its camera path, the roster page's opener, list, update and
// drawing, and the click dispatch (the recruit button's click).
constexpr uint32_t kFlyover = 0x417510, kCameraPathFly = 0x417000, kRosterOpen = 0x45c0c0, kRosterFill = 0x459500,
                   kRosterUpdate = 0x459a10, kRosterDraw = 0x4595f0, kClick = 0x45a770;

// A new campaign of the base game up to its map page, after the opening scene.
std::string road_to_campaign_map() {
    return std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + " click:" + kCampaignButton +
           until_word(kModeCurrent, 2) + until_word(kUnitPage, 6) + " frames:25";
}

// The base campaign's map has a place of code 10, a presentation of the campaign's steps: a click selects it,
// a second click plays it. The presentation flies the camera over the mission that the name format makes of its
// number, then opens the roster page (page 4) of the current group with recruits allowed. A new campaign of the
// base game has no points yet, so the recruit button adds no unit: the nine rows stay empty.
TEST_F(WholeRun, ThePresentationPlaceFliesOverItsMissionAndOpensTheRosterPage) {
    std::string script = road_to_campaign_map() + " profile move:" + kPresentationPlace + " frames:25 click:" +
                         kPresentationPlace + until_word(kMapSelection, 10) + " frames:25 click:" +
                         kPresentationPlace + until_word(kUnitPage, 4) + " frames:50" +
                         expect_word(kMissionFlag, 1, 0xff) + expect_word(kChosenUnit, 0xffffffff) +
                         " click:" + kRecruitButton + " frames:25" + expect_word(kUnitPage, 4) +
                         " move:320,20 frames:10 shot:roster hits:400000 quit";
    RunResult r = run(script);
    SCOPED_TRACE(r.output);
    expect_clean_road(r);
    EXPECT_NE(r.output.find("the script ended the run"), std::string::npos);
    EXPECT_EQ(r.status, 0);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    for (uint32_t routine : {kFlyover, kCameraPathFly, kRosterOpen, kClick})
        EXPECT_EQ(hits[routine], 1u) << hex_text(routine);
    for (uint32_t routine : {kRosterFill, kRosterUpdate, kRosterDraw})
        EXPECT_GE(hits[routine], 1u) << hex_text(routine);
    expect_reference_picture(out_folder() + "/roster.png", "unit_screen_roster.png");
}

}  // namespace
}  // namespace whole_run
