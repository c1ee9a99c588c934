// The credits page as the menu's page script lays it out: besides its two buttons and the credits' lines, a
// title in a text area placed from the page's origin, two framed buttons of the other looks, a face without a
// label, a label without a face, and a button whose label is too wide for its face in the large font and is
// defined again with the page's second font. Their records are the page's buttons 2 to 6, which the credits'
// handler leaves without an action.
#include <gtest/gtest.h>

#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

constexpr const char* kCreditsButton = "420,175";  // the main page's credits (record 5)
constexpr const char* kPageOriginY = "509ffc";
constexpr const char* kTitleInUse = "50a008";  // the first page area's record: in use, and its string
constexpr const char* kTitleString = "50a010";

TEST_F(WholeRun, TheCreditsPageShowsItsTitleAreaAndTheButtonsOfEveryLookItsScriptDefines) {
    const std::string script = std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + " click:" +
                               kCreditsButton + until_page("f") + " move:20,20 frames:10" +
                               expect_word(kPageOriginY, 12) + expect_word(kTitleInUse, 1) +
                               expect_word(kTitleString, 50) + " shot:credits quit";
    RunResult r = run(script);
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_road_ended(r);
    EXPECT_EQ(r.output.find("debug_report("), std::string::npos);
    // The credits' lines move up a pixel a frame, right-aligned at x 600 above y 400; on frame time the road's
    // frames leave them at the same height in every run.
    expect_reference_picture(out_folder() + "/credits.png", "credits_page.png");
}

}  // namespace
}  // namespace whole_run
