// A script whose first step is "frames" or "until" begins it as the game starts, not at the game's first poll: its
// deadline counts from there, and a game held in its start-up before it ever polls fails the step at its time
// (inside a file that never answers, say, the script's watchdog ends the run). Here the game's own start-up pause,
// a Sleep of 1.5 s before its menu loop, holds it before its first poll for longer than the step's second, on the
// wall clock as on frame time (where the Sleep passes at once by its length): the step has failed by the first
// poll, whoever of the poll and the watchdog looks first. Begun at the first poll, the step would have met its one
// frame there and the script would have gone on to its "quit".
#include <gtest/gtest.h>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

TEST_F(WholeRun, AScriptsFirstFramesStepCountsItsSecondsFromTheGamesStart) {
    for (const RunClock clock : {RunClock::wall, RunClock::frames}) {
        SCOPED_TRACE(clock == RunClock::wall ? "on the wall clock" : "on frame time");
        const RunResult r = run("frames:1,1 quit", "", kHeadless, clock);
        expect_no_reports(r);
        EXPECT_EQ(r.status, 3) << r.output;
        EXPECT_NE(r.output.find("expect failed: the game ran 0 of 1 frames in 1 seconds\n"), std::string::npos)
            << r.output;
        EXPECT_EQ(r.output.find("the script ended the run"), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace whole_run
