// A side's password: a player who looked at the game against the computer (its choice gives every side the
// no-password text) and went back to the main menu starts the campaign; at the end of the campaign's first turn
// the side still has no password, so the game asks for one on the password screen (mode 8) over the frozen
// mission screen; the typed password goes into the side's field of the progress record and the game goes on to
// the saved-games screen in use 3, as a campaign's end of turn does.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The set-up page's back button; side 0's password field in the progress record and the password screen's
// purpose word.
constexpr const char* kSetUpBack = "140,432";
constexpr uint32_t kSideZeroPassword = 0x509e83;
constexpr const char* kPasswordPurpose = "512fe4";
// The password screen's set-up, its drawing and its input.
constexpr uint32_t kPasswordInit = 0x462440, kPasswordMain = 0x4627a0, kPasswordInput = 0x462a50;

TEST_F(WholeRun, TheCampaignAsksASideWithoutAPasswordForOneAtTheEndOfItsTurn) {
    std::string script = road_to_set_up() + " click:" + kSetUpBack + until_page("0") + road_campaign_item() +
                         expect_word(kGameKind, 0x201, 0xffff) + road_campaign_mission(52) +
                         " peek:" + hex_text(kSideZeroPassword) + " profile click:" + kEndTurnButton +
                         until_word(kModeCurrent, 8) + " frames:20" + expect_word(kPasswordPurpose, 0) +
                         " shot:ask type:KEY frames:10 shot:typed key:9" + until_word(kModeCurrent, 5) + " frames:20" +
                         expect_word(kSavedGamesUse, 3) + " hits:400000 peek:" + hex_text(kSideZeroPassword) + " quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_road_ended(r);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kPasswordInit], 1u);
    EXPECT_GT(hits[kPasswordMain], 0u);
    EXPECT_GT(hits[kPasswordInput], 0u);
    // The typed password with its terminator in side 0's field.
    std::map<uint32_t, uint32_t> words = peeked_words(r.output);
    EXPECT_EQ(words[kSideZeroPassword], 0x0059454bu);
    expect_reference_picture(out_folder() + "/ask.png", "password_ask.png");
    expect_reference_picture(out_folder() + "/typed.png", "password_typed.png");
}

}  // namespace
}  // namespace whole_run
