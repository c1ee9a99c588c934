// The add-on campaign played to its end: its second mission, whose first turn places the player's units, won
// after that turn, and the unit screen of the mission that follows it, the campaign's last, which opens on the
// closing page and leads back to the main menu.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "whole_run/campaign_roads.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The closing page's way back.
constexpr const char* kLeaveEndPage = "500,435";
// The closing page's text height (the rows of the display its lines may cover) and its sound's slot.
constexpr const char* kEndTextHeight = "5107e8";
constexpr uint32_t kEndSoundSlot = 0x510da8;
// The closing page's opener and its text's drawing.
constexpr uint32_t kEndPageOpen = 0x457430, kEndTextDraw = 0x4571f0;

// A new game of the add-on campaign: the unit screen opens on the campaign's map, whose place leads to the
// add-on's first mission (mission number 2), a mission of kind 1 whose first turn is one of play; it is won and
// continued with the add-on's second (number 3), a mission of kind 2: its mission screen opens on the turn that
// places the player's units (turn 0, no unit chosen), ended at once with the runner where the mission put it.
// The end of that turn begins the first turn of play, where the second mission is won in the same way. The
// continue then leads to the unit screen of the third (number 180), which opens on the closing page in place of
// a scene: its sound, and its lines of string table 3 revealed from the top down, a row more each frame, until
// they cover the whole display. The page's button leads back to the main menu, which opens on the credits.
TEST_F(WholeRun, TheCampaignsLastUnitScreenShowsTheClosingPageAfterItsSecondMissionIsWon) {
    std::string script =
        std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + road_campaign_item() +
        road_campaign_mission(52) + expect_word(kTurnCounter, 0x100, 0xff00) + win_and_continue("AB") +
        until_word(kUnitPage, 6) + " frames:125" + expect_word(kMissionByte, 3) + road_campaign_mission(53) +
        place_units_and_play("CD") + " profile" + win_and_continue("EF") + until_word(kUnitPage, 11) +
        until_word(kEndTextHeight, 480) + " frames:10" + expect_word(kMissionByte, 180) + " peek:" +
        hex_text(kEndSoundSlot) + " move:600,300 frames:10 shot:end hits:400000 move:" + kLeaveEndPage +
        " frames:10 click:" + kLeaveEndPage + until_word(kModeCurrent, 1) + until_word(kMenuPage, 15) + " quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_road_ended(r);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kEndPageOpen], 1u);
    // The text was drawn at every redraw from the page's opening until it covered the display, 470 of them.
    EXPECT_GE(hits[kEndTextDraw], 470u);
    EXPECT_NE(peeked_words(r.output)[kEndSoundSlot], 0u);
    expect_reference_picture(out_folder() + "/end.png", "campaign_end_page.png");
}

}  // namespace
}  // namespace whole_run
