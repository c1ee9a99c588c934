// A new game as a new player starts it: the main menu's campaign item, the campaign's map on the unit screen,
// the chosen mission's page, the mission, and a campaign's end of turn (saved, loaded and played on by the turn
// screen) up to the mission's loss on the result screen.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The result screen's question before it leaves for the main menu: its yes.
constexpr const char* kLeaveYes = "130,432";
// The progress record's side 0: its tally's losses (+0x08).
constexpr uint32_t kSideZeroLosses = 0x509f50;
// The routines whose calls prove the steps: the strikes of the computer's side and the script's count of the
// player's units.
constexpr uint32_t kStrikeRule = 0x46b450, kCountSide = 0x441a80;
// The unit of the mission: the player's runner, entity 0.
constexpr uint32_t kRunnerSoloId = 0;

// A new player's game on the add-on: the campaign item prepares a campaign (game kind 1, the add-on's edition 2)
// of the add-on's first mission and the turn screen leads to the unit screen, which opens on the campaign's map
// (the map page, its 3D view of the campaign map); a click on the map's one place selects it, a second click
// loads its mission (the add-on's first, "addon01") and shows its page (its text and its 3D view); the page's
// start leads to the mission screen with the player's one runner. The end of a campaign's turn saves the
// campaign (the saved-games screen in use 3: the first row named "AB") and goes back to the main menu; the
// saved campaigns item loads it (use 2) and the turn screen plays the round on: the computer's lancers and
// bastion strike the runner down, and the mission script, counting the player's units at the round's end,
// gives the player's side the outcome of a lost mission. The turn screen shows the mission over; a click leads
// to the result screen, whose other outcome scores the player's side as lost (state 4); its menu choice asks
// whether to leave, and the yes goes back to the main menu.
TEST_F(WholeRun, ANewGameOfTheCampaignIsLostWhenThePlayersLastUnitIsDestroyed) {
    // Each step that changes the screen waits for the word that shows it, then for as many of the new screen's
    // frames as it shows in the time the road gives it (the unit screen 25 a second, the mission screen 30, the
    // menus and the saved-games screen 20).
    std::string script = std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + road_campaign_item() +
                         expect_word(kGameKind, 0x201, 0xffff) + " move:" + kMapPlace +
                         " frames:25 shot:map click:" + kMapPlace + until_word(kMapSelection, 52) +
                         " frames:25 click:" + kMapPlace + until_word(kUnitPage, 1) + " frames:75" +
                         expect_word(kProgressStem, 0x6f646461) + expect_word("509d1c", 0x31306e) + " shot:briefing" +
                         road_briefing_start() + expect_word(kSelectedUnit, kRunnerSoloId, 0xffff) + " shot:start";
    script += road_save_campaign("AB") + road_saved_campaigns() + expect_word(kSavedGamesUse, 2) +
              " shot:load profile" + road_load_first_slot() + until_word(kTurnPhase, 3, kLongDeadline) + " frames:300";
    script += expect_word(kModeCurrent, 6) + expect_word(kTurnPhase, 3) + " peek:" +
              kEntityTablePointer + " peek:" + entity_word(kRunnerSoloId, 20) + " shot:over hits:400000 click:320,240" +
              until_word(kModeCurrent, 4) + " frames:60" + expect_word(kSideZeroState, 4) + " peek:" +
              hex_text(kSideZeroLosses) + " shot:lost click:" + kResultMenuChoice + " frames:40" +
              expect_word(kModeCurrent, 4) + " shot:leave click:" + kLeaveYes + until_word(kModeCurrent, 1) +
              until_word(kMenuPage, 0) + " quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_road_ended(r);

    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_GT(hits[kStrikeRule], 0u) << "the computer's side struck nothing";
    EXPECT_GT(hits[kCountSide], 0u) << "the script did not count the player's units";
    std::map<uint32_t, uint32_t> words = peeked_words(r.output);
    EXPECT_EQ(unit_state(words, kRunnerSoloId).strength, 0u) << "the runner was not destroyed";
    EXPECT_EQ(words[kSideZeroLosses], 1u) << "the side's tally does not count the lost runner";

    expect_reference_picture(out_folder() + "/map.png", "campaign_map.png");
    expect_reference_picture(out_folder() + "/briefing.png", "campaign_briefing.png");
    expect_reference_picture(out_folder() + "/start.png", "campaign_mission_screen.png");
    expect_reference_picture(out_folder() + "/load.png", "campaign_load.png");
    expect_reference_picture(out_folder() + "/over.png", "campaign_mission_lost.png");
    expect_reference_picture(out_folder() + "/lost.png", "mission_result_lost.png");
    expect_reference_picture(out_folder() + "/leave.png", "mission_result_leave.png");
}

}  // namespace
}  // namespace whole_run
