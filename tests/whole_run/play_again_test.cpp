// A won mission played again: the result screen's "again" takes the mission's figures back out of side 0's
// totals (its hits, losses, losses to the enemy and score, as if the mission had not been played), puts the
// side's units back as they were stored at the mission's start and goes on to the turn screen, where the same
// mission begins anew with its own figures at 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

constexpr const char* kAgainButton = "500,432";
// Side 0's tally: the mission's figures and their totals (hits, losses, losses to the enemy, score).
constexpr uint32_t kTally = 0x509f48;
constexpr uint32_t kMissionField[] = {0x00, 0x08, 0x10, 0x18};
constexpr uint32_t kTotalField[] = {0x04, 0x0c, 0x14, 0x1c};
// The routine that takes the mission back out of the totals.
constexpr uint32_t kWithdraw = 0x43bbd0;

// Every value a "peek" of the address printed, in order.
std::vector<uint32_t> peeks_of(const std::string& output, uint32_t address) {
    std::vector<uint32_t> values;
    const std::string prefix = "peek " + hex_text(address) + " = 0x";
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0) values.push_back(static_cast<uint32_t>(std::stoul(line.substr(prefix.size()), nullptr, 16)));
    return values;
}

std::string peek_tally() {
    std::string steps;
    for (uint32_t offset = 0; offset < 0x20; offset += 4) steps += " peek:" + hex_text(kTally + offset);
    return steps;
}

TEST_F(WholeRun, PlayingAWonMissionAgainTakesItsFiguresOutOfTheSidesTotals) {
    std::string script = road_to_mission_screen() + road_move_and_strike() + road_close_page() + road_end_turn();
    script += std::string(" expect:") + kModeCurrent + ",3 expect:" + kTurnCounter + ",200,ff00" + road_turn_screen() +
              " until:" + kTurnPhase + ",3,ffffffff," + kLongDeadline + " frames:300";
    script += std::string(" expect:") + kModeCurrent + ",6 click:320,240 until:" + kModeCurrent + ",4 frames:60" +
              expect_word(kSideZeroState, 3) + peek_tally() + " profile click:" + kAgainButton +
              until_word(kModeCurrent, 6) + " hits:400000" + peek_tally() + " quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_road_ended(r);
    EXPECT_EQ(hit_counts(r.output)[kWithdraw], 1u);
    for (size_t i = 0; i < std::size(kMissionField); ++i) {
        const std::vector<uint32_t> mission = peeks_of(r.output, kTally + kMissionField[i]);
        const std::vector<uint32_t> total = peeks_of(r.output, kTally + kTotalField[i]);
        ASSERT_EQ(mission.size(), 2u);
        ASSERT_EQ(total.size(), 2u);
        // The total loses the mission's figure; the mission, begun anew, counts from 0.
        EXPECT_EQ(total[1], total[0] - mission[0]) << "field " << kTotalField[i];
        EXPECT_EQ(mission[1], 0u) << "field " << kMissionField[i];
    }
    // The first mission of the game: nothing is left in the totals.
    for (uint32_t offset : kTotalField) EXPECT_EQ(peeks_of(r.output, kTally + offset).back(), 0u) << offset;
}

}  // namespace
}  // namespace whole_run
