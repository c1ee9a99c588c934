// What holds the frames of the main menu and the saved-games screen. Their frames end with the display's present
// of a copy: in the software build a blit of the back surface to the primary, after which the message poll holds
// the turn of the game's loop as a flip is held, where nothing else held it; in the 3dfx build the engine's buffer
// swap, which the pacing holds. Of these screens, the menu's credits page alone calls the frame limiter (20 frames
// a second), which holds its turns in either build. The runs keep the wall clock, as a player's.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The base game's main page: its load (record 3) and its credits (record 5); the saved-games screen's exit row.
constexpr const char* kMenuLoadItem = "390,135";
constexpr const char* kCreditsButton = "420,175";
constexpr const char* kSavedGamesExit = "300,303";
// The frames the road asks for on the main page, the saved-games screen and the credits page.
constexpr uint32_t kMainFrames = 40, kSavedFrames = 40, kCreditsFrames = 20;

// The main page, the saved-games screen opened from its load item and left by its exit row, the credits page.
std::string road_of_menus() {
    return std::string("move:20,20 frames:") + std::to_string(kMainFrames) + expect_word(kMenuPage, 0) +
           " move:" + kMenuLoadItem + " frames:6 click:" + kMenuLoadItem + until_word(kModeCurrent, 5) +
           " frames:" + std::to_string(kSavedFrames) + " move:" + kSavedGamesExit + " frames:6 click:" +
           kSavedGamesExit + until_word(kModeCurrent, 1) + until_page("0") + " click:" + kCreditsButton +
           until_page("f") + " frames:" + std::to_string(kCreditsFrames) + " quit";
}

// The lines of the output that begin with `start`.
size_t lines_starting(const std::string& output, const std::string& start) {
    size_t n = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) n += line.starts_with(start);
    return n;
}

// Every frame shown but the run's first prints "frame took" (RECOMP_TRACE=frames), whatever held it, and a change
// of the limits that the frame limiter paces by prints them once.
constexpr const char* kTraceFrames = " RECOMP_TRACE=frames";

TEST_F(WholeRun, TheSoftwareBuildsMenusAreHeldAtEachTurnTheyBlitAndTheCreditsPageByItsFrameLimiter) {
    RunResult r = run(road_of_menus(), "", std::string(kHeadless) + kTraceFrames, RunClock::wall);
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_road_ended(r);
    // Every turn of the main page and the saved-games screen is held; the credits page's turns are the frame
    // limiter's, which says its limits once, and are frames shown all the same. As in the 3dfx build, the frames
    // the road waits for a page or a mode are as many as the machine draws in that time, so the count is at least
    // the road's own frames.
    EXPECT_GE(lines_starting(r.output, "frame took "), kMainFrames + kSavedFrames + kCreditsFrames);
    EXPECT_EQ(lines_starting(r.output, "frame limits 20 to 20 a second"), 1u);
}

TEST_F(WholeRun, The3dfxBuildsMenusAreHeldByTheEnginesBufferSwap) {
    RunResult r = run(road_of_menus(), "--renderer=Glide --scale=1",
                      std::string(kHeadless) + " RECOMP_GLIDE=cpu" + kTraceFrames, RunClock::wall);
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_road_ended(r);
    // Every swap is held; the frames the road waits for a page or a mode are as many as the machine draws in that
    // time on the wall clock, so the count is at least the road's own frames.
    EXPECT_GE(lines_starting(r.output, "frame took "), kMainFrames + kSavedFrames + kCreditsFrames);
    EXPECT_EQ(lines_starting(r.output, "frame limits 20 to 20 a second"), 1u);
}

}  // namespace
}  // namespace whole_run
