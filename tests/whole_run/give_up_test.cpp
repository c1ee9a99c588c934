// A mission given up, and the result screen's continue. The continue copies the mission header's next mission
// over the progress record's mission, whatever the way the mission ended and whatever the game's kind; a game
// against the computer plays a mission whose header names no next mission, so the copy is that empty text.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The head-up display's button of left row 8, which gives the mission up (the give-up question is answered by
// the script: give up).
constexpr const char* kGiveUpButton = "30,328";
// The mission header's next mission (its first four bytes).
constexpr const char* kNextMission = "4fced0";
// The progress record's mission, the stem "_C_101" (its first four bytes), and the same with its first byte
// zeroed: the empty text copied over it, the rest of the old name behind.
constexpr uint32_t kStemBefore = 0x315f435f, kStemAfterContinue = 0x315f4300;
// The turn screen's load of a mission whose name is the empty text makes a new empty mission.
constexpr uint32_t kMissionCreateNew = 0x4198e0;

// A game against the computer on the first mission of the list, given up on its mission screen: the result screen
// shows side 0 given up (state 5) and, as its page script makes it in this game's kind, offers to continue. The
// continue leads to the turn screen with the progress record's mission name emptied, whose load of the empty name
// makes a new empty mission, and the unit screen's progress page, which reports at every draw that the mission's
// text file cannot be read.
TEST_F(WholeRun, AGivenUpMissionsContinueEmptiesTheMissionNameAndTheProgressPageFindsNoText) {
    std::string script = road_to_mission_screen() + expect_word(kProgressStem, kStemBefore) +
                         expect_word(kNextMission, 0, 0xff) + " move:" + kGiveUpButton + " frames:15 click:" +
                         kGiveUpButton + until_word(kModeCurrent, 4) + " frames:30" + expect_word(kSideZeroState, 5) +
                         expect_word(kProgressStem, kStemBefore) + " move:" + kContinueChoice +
                         " frames:20 profile click:" + kContinueChoice + until_word(kModeCurrent, 2) +
                         until_word(kUnitPage, 0) + " frames:50 hits:400000" +
                         expect_word(kProgressStem, kStemAfterContinue) + " quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_road_ended(r);
    EXPECT_EQ(hit_counts(r.output)[kMissionCreateNew], 1u);

    // The sides page's callback on the road to the mission; nothing is reported before the continue, and after it
    // each draw of the progress page over the empty name reports its missing text file (dir5\en\.txt).
    const std::vector<GameReport> page = missing_text_page_reports(2);
    expect_reports(r, joined({sides_page_callback()}, page));
    // Each draw makes the page's three reports in turn.
    const std::vector<std::string>& lines = r.reports->lines;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ((lines.size() - 1) % page.size(), 0u);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].starts_with(page[(i - 1) % page.size()].line)) << i << ": " << lines[i];
}

}  // namespace
}  // namespace whole_run
