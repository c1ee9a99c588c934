// The check of a run's reports that every whole run makes: which lines it takes for each report named, and when
// it fails; and the end of a whole-run test whose run's reports were not checked. The runs of the check are made
// up: their lines as a run prints them.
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

// A new report of a caller whose reports are named shows: a report named by its whole line takes no other line,
// so the new one is named by none; a report named by its caller alone takes it in, and shows it in its count.
TEST(GameReports, ANewReportOfANamedCallerShows) {
    RunResult r = run_printing({kLookup, kDraw, kOtherDraw, kDraw});
    EXPECT_NONFATAL_FAILURE(expect_reports(r, {kAnyLookup, {kDraw, 2, "a draw"}}), "1 x " + kOtherDraw);
    EXPECT_NONFATAL_FAILURE(expect_reports(r, {kAnyLookup, {"game error from 0x457770: ", 2, "the draws"}}),
                            "the draws");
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
    expect_reports(r, {{"game error from 0x457770: ", 2, "two draws"}});
}

TEST(GameReports, FailWhenTheReportsComeFirstInAnotherOrder) {
    RunResult r = run_printing({kDraw, kLookup, kDraw});
    const GameReport two_draws = {"game error from 0x457770: ", 2, "a draw"};
    EXPECT_NONFATAL_FAILURE(expect_reports(r, {kAnyLookup, two_draws}), "a lookup");
    expect_reports(r, {two_draws, kAnyLookup});
}

// A whole-run test fails at its end when the reports of one of its runs were not checked, naming the run and
// listing its reports; a run whose reports were checked passes. The run is a real one that quits at once.
TEST_F(WholeRun, ATestWhoseRunsReportsWereNotCheckedFailsAtItsEnd) {
    auto end_failures = [&] {
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            TearDown();
        }
        std::vector<std::string> messages;
        for (int i = 0; i < failures.size(); ++i) {
            EXPECT_TRUE(failures.GetTestPartResult(i).nonfatally_failed());
            messages.push_back(failures.GetTestPartResult(i).message());
        }
        return messages;
    };
    RunResult checked = run("quit");
    RunResult unchecked = run("quit");
    expect_road_ended(checked);
    expect_road_ended(unchecked);
    expect_no_reports(checked);
    const std::vector<std::string> messages = end_failures();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("the reports of run 2 of the test were not checked:\n  none\n"), std::string::npos)
        << messages[0];
    expect_no_reports(unchecked);
    EXPECT_EQ(end_failures(), std::vector<std::string>{});
}

// A run whose script holds a step that the program did not take as written fails, with the script's line: a step
// it does not know, which it passes over, and a leading step (errors:, watch:, clock:) after the first steps,
// which ends the run with status 3. A road that holds one does not run as its test says, whatever its other checks
// see. Real runs that quit; their scripts begin with the whole runs' own leading steps.
TEST_F(WholeRun, ARunWithAStepNotTakenAsWrittenFails) {
    const struct {
        const char* script;
        const char* line;  // the failure names it; none: the run passes
        int status;
    } cases[] = {
        {"frames:1 quit", nullptr, 0},
        {"frames:1 Quit quit", "  unknown script step: Quit\n", 0},
        {"frames:1 clock:frames quit", "  script step out of place: clock:frames (", 3},
        {"frames:1 errors:453e00 quit", "  script step out of place: errors:453e00 (", 3},
        {"watch:tools.dll frames:1 quit", "  script step out of place: watch:tools.dll (", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ::testing::TestPartResultArray failures;
        RunResult r;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            r = run(c.script);
        }
        expect_no_reports(r);
        EXPECT_EQ(r.status, c.status) << r.output;
        if (!c.line) {
            EXPECT_EQ(failures.size(), 0) << r.output;
            continue;
        }
        ASSERT_EQ(failures.size(), 1) << r.output;
        EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
        const std::string message = failures.GetTestPartResult(0).message();
        EXPECT_NE(message.find("the script's steps were not taken as written:\n"), std::string::npos) << message;
        EXPECT_NE(message.find(c.line), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace whole_run
