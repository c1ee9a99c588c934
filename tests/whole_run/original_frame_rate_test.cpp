// The "Original" frame rate: a player who chooses it has the game pace its screens by its own frame limiter, the
// translation that the launcher's limiter stands in for at the other choices. The credits page paces its lines
// with it (20 frames a second), and its lines go on moving up. The runs keep the wall clock, as a player's.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

constexpr const char* kCreditsButton = "420,175";  // the main page's credits (record 5)
constexpr uint32_t kGameFrameLimiter = 0x47f2e0;
// The limiter's two rates, as the last call left them.
constexpr const char* kRateA = "522edc";
constexpr const char* kRateB = "522ee0";

std::string credits_road() {
    return std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + " click:" + kCreditsButton +
           until_page("f") + " profile frames:20" + expect_word(kRateA, 20) + expect_word(kRateB, 20) +
           " hits:400000 quit";
}

TEST_F(WholeRun, TheOriginalFrameRatePacesTheScreensByTheGamesOwnFrameLimiter) {
    RunResult r = run(credits_road(), "--mod=frame_limiter:Original", kHeadless, RunClock::wall);
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_road_ended(r);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    // On the wall clock the frames before the page's word shows are as many as the machine draws meanwhile: at
    // least the road's twenty.
    EXPECT_GE(hits[kGameFrameLimiter], 20u) << "the credits' frames paced by the game's own limiter";
}

TEST_F(WholeRun, AFrameRateOfThirtyPacesTheScreensWithoutTheGamesOwnFrameLimiter) {
    RunResult r = run(credits_road(), "--mod=frame_limiter:30", kHeadless, RunClock::wall);
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_road_ended(r);
    EXPECT_EQ(hit_counts(r.output).count(kGameFrameLimiter), 0u);
}

}  // namespace
}  // namespace whole_run
