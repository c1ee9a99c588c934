// A mission given up, and the result screen's continue. The continue copies the mission header's next mission
// over the progress record's mission, whatever the way the mission ended and whatever the game's kind.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The head-up display's button of left row 8, which gives the mission up (the give-up question is answered by
// the script: give up).
constexpr const char* kGiveUpButton = "30,328";
// The mission header's next mission (its first four bytes) and the progress record's mission's second word.
constexpr const char* kNextMission = "4fced0";
constexpr const char* kProgressStemSecond = "509d1c";
// The turn screen's load of a mission whose name is the empty text makes a new empty mission.
constexpr uint32_t kMissionCreateNew = 0x4198e0;

// From the mission screen of a game against the computer: the mission given up, the result screen showing side
// 0 given up (state 5) and, as its page script makes it in this game's kind, offering to continue; the continue
// leads to the turn screen and the unit screen's progress page.
std::string road_give_up_and_continue(const std::string& before) {
    return " move:" + std::string(kGiveUpButton) + " frames:15 click:" + kGiveUpButton +
           until_word(kModeCurrent, 4) + " frames:30" + expect_word(kSideZeroState, 5) + before + " move:" +
           kContinueChoice + " frames:20 profile click:" + kContinueChoice + until_word(kModeCurrent, 2) +
           until_word(kUnitPage, 0) + " frames:50 hits:400000";
}

// The first mission of the list ("_C_101") names its follower ("_C_102"): the continue makes it the progress
// record's mission, which the turn screen reads and the progress page shows with its own text file.
TEST_F(WholeRun, AGivenUpMissionsContinueGoesOnToTheMissionItNames) {
    const auto [first, second] = stem_words("_C_101");
    const auto [next_first, next_second] = stem_words("_C_102");
    std::string script = road_to_mission_screen() + expect_word(kNextMission, next_first) +
                         road_give_up_and_continue(expect_word(kProgressStem, first) +
                                                   expect_word(kProgressStemSecond, second)) +
                         expect_word(kProgressStem, next_first) + expect_word(kProgressStemSecond, next_second) +
                         " quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_road_ended(r);
    EXPECT_EQ(hit_counts(r.output)[kMissionCreateNew], 0u);
    // The sides page's callback on the road to the mission; nothing else.
    expect_reports(r, {sides_page_callback()});
}

// A mission whose header names no next mission ("_C_102"): the continue empties the progress record's mission
// name (the empty text copied over it, the rest of the old name behind), the turn screen's load of the empty name
// makes a new empty mission, and the unit screen's progress page reports at every draw that the mission's text
// file (dir5\en\.txt) cannot be read.
TEST_F(WholeRun, AGivenUpMissionsContinueOverAnEmptyNextMissionEmptiesTheNameAndTheProgressPageFindsNoText) {
    const auto [first, second] = stem_words("_C_102");
    std::string script = road_to_mission("_C_102") + expect_word(kNextMission, 0, 0xff) +
                         road_give_up_and_continue(expect_word(kProgressStem, first)) +
                         expect_word(kProgressStem, first & 0xffffff00u) + expect_word(kProgressStemSecond, second) +
                         " quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_road_ended(r);
    EXPECT_EQ(hit_counts(r.output)[kMissionCreateNew], 1u);

    // The sides page's callback on the road to the mission; nothing is reported before the continue, and after it
    // each draw of the progress page over the empty name reports its missing text file (dir5\en\.txt).
    const std::vector<GameReport> page = missing_text_page_reports(2);
    expect_reports(r, joined({sides_page_callback()}, page));
    // Each draw makes the page's three reports in turn: the missing file's, the failed parse's and the draw's.
    const std::string callers[] = {"game error from 0x43d820: ", "game error from 0x43eab0: ",
                                   "game error from 0x457770: "};
    const std::vector<std::string>& lines = r.reports->lines;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ((lines.size() - 1) % std::size(callers), 0u);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].starts_with(callers[(i - 1) % std::size(callers)])) << i << ": " << lines[i];
}

}  // namespace
}  // namespace whole_run
