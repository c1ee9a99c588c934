// The unit screen's mission page of a campaign: the second part of the mission's text with the picture, caption
// and frames that the text describes, and the way back to the first part; then the mission's end of turn on the
// saved-games screen, which notes the secondary button while it is held.
#include <gtest/gtest.h>

#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The mission page's button on to the second part of the text, in whose place the second part shows its button
// back to the first.
constexpr const char* kSecondPartButton = "320,435";
constexpr const char* kFirstPartButton = "320,435";
// The mission page's part of the text (0 the first, 1 the second); the width and height of the picture the page
// last drew; the mouse's secondary button as the screens note it (a byte).
constexpr const char* kMissionPart = "510bac";
constexpr const char* kPictureWidth = "514134";
constexpr const char* kPictureHeight = "514138";
constexpr const char* kSecondaryHeld = "511b09";
// The size of the synthetic mission text's picture of the landing.
constexpr uint32_t kLandingWidth = 120, kLandingHeight = 80;

// A new game of the add-on's campaign up to the page of its first mission (the map's one place, code 52). The
// page opens on the text's first part; its "ON" button shows the second part (section C0 of the mission's text
// file), which describes one item: the picture of the landing at (350, 110), drawn over the page's 3D view with
// its corners (palette index 0xFE) left out, framed twice and captioned under its middle. "BACK" returns to the
// first part, which describes no picture. The mission starts from the page; its end of turn leads to the
// saved-games screen (to save the campaign), where the secondary button pressed is noted as held until it is
// let go.
TEST_F(WholeRun, TheMissionPagesSecondPartShowsThePictureItsTextDescribes) {
    std::string script =
        std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + road_campaign_item() + " move:" + kMapPlace +
        " frames:25 click:" + kMapPlace + until_word(kMapSelection, 52) + " frames:25 click:" + kMapPlace +
        until_word(kUnitPage, 1) + " frames:75" + expect_word(kMissionPart, 0) + " move:" + kSecondPartButton +
        " frames:25 click:" + kSecondPartButton + until_word(kMissionPart, 1) + " frames:50" +
        expect_word(kUnitPage, 1) + expect_word(kPictureWidth, kLandingWidth) +
        expect_word(kPictureHeight, kLandingHeight) + " move:320,20 frames:10 shot:second move:" + kFirstPartButton +
        " frames:25 click:" + kFirstPartButton + until_word(kMissionPart, 0) + " frames:50" +
        expect_word(kUnitPage, 1) + road_briefing_start() +
        " click:" + kEndTurnButton + until_word(kModeCurrent, 5) + " frames:60" + expect_word(kSavedGamesUse, 3) +
        expect_word(kSecondaryHeld, 0, 0xff) + " rdown:320,300 frames:5" + expect_word(kSecondaryHeld, 1, 0xff) +
        " rup frames:5" + expect_word(kSecondaryHeld, 0, 0xff) + expect_word(kModeCurrent, 5) + " quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_road_ended(r);
    expect_reference_picture(out_folder() + "/second.png", "mission_page_second_part.png");
}

}  // namespace
}  // namespace whole_run
