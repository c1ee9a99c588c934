// The check of a run's reports that every whole run makes: which lines it takes for each report named, and when
// it fails. The runs here are made up: their lines as a run prints them.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

RunResult run_printing(const std::vector<std::string>& lines) {
    RunResult r;
    r.reports->lines = lines;
    return r;
}

const std::string kLookup = "game error from 0x477ae0: %s %s %d %s | 0x0 | 0x204 | entities.c | 0x5";
const std::string kDraw = "game error from 0x457770:  |  |  |  | 0x114";
const std::string kOtherDraw = "game error from 0x457770:  |  |  | 0x0 | 0x2";
const GameReport kAnyLookup = {"game error from 0x477ae0: ", 1, "a lookup"};
const GameReport kThreeDraws = {"game error from 0x457770: ", 3, "a draw"};

TEST(GameReports, ARunWithoutReportsPassesTheCheckOfNone) {
    RunResult r = run_printing({});
    expect_no_reports(r);
    EXPECT_TRUE(r.reports->checked);
}

// Each line is taken by the report whose named beginning is the longest that begins it: lines that go on with
// other words of the stack are one report, counted together.
TEST(GameReports, NamedBeginningsTakeTheirLinesAndCountThemTogether) {
    RunResult r = run_printing({kLookup, kDraw, kOtherDraw, kDraw});
    expect_reports(r, {kAnyLookup, kThreeDraws});
    expect_reports(r, {{"game error from 0x477ae0: %s %s %d %s | 0x0 | 0x204 |", 1, "the lookup of line 516"},
                       {"game error from 0x4", 3, "the others"}});
}

TEST(GameReports, FailWhenALineIsNamedByNoReport) {
    RunResult r = run_printing({kLookup, kDraw});
    EXPECT_NONFATAL_FAILURE(expect_reports(r, {kAnyLookup}), kDraw);
}

TEST(GameReports, FailWhenANamedReportDoesNotCome) {
    RunResult r = run_printing({kLookup});
    EXPECT_NONFATAL_FAILURE(expect_reports(r, {kAnyLookup, kThreeDraws}), "a draw");
    EXPECT_NONFATAL_FAILURE(expect_no_reports(r), "none");
}

TEST(GameReports, FailWhenAReportComesAnotherNumberOfTimes) {
    RunResult r = run_printing({kDraw, kDraw});
    EXPECT_NONFATAL_FAILURE(expect_reports(r, {{"game error from 0x457770: ", 1, "a draw"}}), "2 x ");
    EXPECT_NONFATAL_FAILURE(expect_reports(r, {{"game error from 0x457770: ", 3, "a draw"}}), "2 x ");
}

TEST(GameReports, FailWhenTheReportsComeFirstInAnotherOrder) {
    RunResult r = run_printing({kDraw, kLookup, kDraw});
    const GameReport two_draws = {"game error from 0x457770: ", 2, "a draw"};
    EXPECT_NONFATAL_FAILURE(expect_reports(r, {kAnyLookup, two_draws}), "a lookup");
    expect_reports(r, {two_draws, kAnyLookup});
}

}  // namespace
}  // namespace whole_run
