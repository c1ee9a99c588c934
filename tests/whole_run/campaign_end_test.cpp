// The add-on campaign played to its end: its second mission, whose first turn places the player's units, won
// after that turn, and the unit screen of the mission that follows it, the campaign's last, which opens on the
// closing page and leads back to the main menu.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "whole_run/campaign_roads.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The second mission's units (entity ids) and the places of its outposts in the first camera of its turn of play.
constexpr uint32_t kRunner = 0, kDecoy = 2, kSentry = 3;
constexpr const char* kDecoyPlace = "418,236";
constexpr const char* kSentryPlace = "365,150";
// The mission screen's message line, its first four letters: "RANK" of the ranks gained, "RUNN" of the runner's
// strength restored.
constexpr const char* kMessageLine = "4fcb54";
constexpr uint32_t kRanksMessage = 0x4b4e4152, kRunnerMessage = 0x4e4e5552;
// A unit's bytes: its points, strength, experience (whose twelfths are its ranks), the byte of the gains that
// the strike counts in twelfths, byte +25, which hits lower, and the points it holds back (255 once refunded).
constexpr uint32_t kPoints = 21, kStrength = 22, kExperience = 23, kGains = 24, kNerve = 25, kRefund = 88;
// The strike's announcement of the ranks a unit gained, the strike's lowering of byte +25, the restoration by the
// unit panel's button, the strength it adds and its announcement, the refund by another button.
constexpr uint32_t kRanksGained = 0x410190, kNerveLowered = 0x47b150, kRestoreOrder = 0x470890,
                   kStrengthAdded = 0x47b180, kStrengthShown = 0x40fbe0, kRefundOrder = 0x4785b0;

// A strike: the pointer is brought onto the place and left there for a few frames before the click, as a player
// does (the mission screen picks the cell under the pointer from the objects' places on screen, and a click that
// arrives with the pointer's move was at times taken on another cell), and the rules' draws are set just before
// it (kSteadyDraws), the same in every run: some of them change what the road checks (the decoy's certain damage
// is drawn from 0 to 254 and softened by a quarter in a campaign, and a low draw leaves its strength of 4
// standing).
std::string strike_at(const char* place) {
    return std::string(" move:") + place + " frames:5" + kSteadyDraws + " click:" + place;
}

std::string until_byte(uint32_t id, uint32_t offset, uint32_t value) {
    return " until:" + entity_word(id, offset) + "," + hex_text(value) + ",ff";
}

// The second mission's first turn of play, from its start: the runner strikes the decoy south of it, which the hit
// destroys (at the draws the road sets) and which is worth 12 (in a campaign, at the synthetic game's settings, four
// times as much to a unit without experience): its experience and gains become 48, four ranks, which the mission screen
// announces around the runner, with the message "RANKS GAINED 4". Each rank adds a point to the runner's greatest
// strength (6 + 4). Its second strike hits the sentry west of it, whose byte +25 (3) the damaging hit lowers by 2. The
// unit panel's button 2 (key 'E') restores the runner's strength with the restoration kit it carries, one point,
// announced around it with the message "RUNNER SOLO GAINS 1". Each strike costs the runner a point, and so does the
// restoration; button 5 (key 'F') gives it back the two points that its reserve kit holds back.
std::string road_outposts() {
    return std::string(" profile") + strike_at(kDecoyPlace) + until_word(kMessageLine, kRanksMessage) +
           " frames:20 shot:ranks" + until_byte(kRunner, kPoints, 11) + expect_entity_byte(kRunner, kExperience, 48) +
           expect_entity_byte(kRunner, kGains, 48) + expect_entity_byte(kDecoy, kStrength, 0) +
           expect_entity_byte(kRunner, kStrength, 6) + strike_at(kSentryPlace) + until_byte(kRunner, kPoints, 10) +
           expect_entity_byte(kSentry, kNerve, 1) + expect_entity_byte(kSentry, kStrength, 8, 0xfe) + " type:E" +
           until_word(kMessageLine, kRunnerMessage) + " frames:20 shot:restored" + until_byte(kRunner, kPoints, 9) +
           expect_entity_byte(kRunner, kStrength, 7) + expect_entity_byte(kRunner, kRefund, 2) + " type:F" +
           until_byte(kRunner, kPoints, 11) + expect_entity_byte(kRunner, kRefund, 0xff);
}

// The saved-games screen's slot 0, its label. The campaign is saved in slot 0 three times, with the names "AB",
// "CD" and "EF" typed: the name entry starts on the slot's label as it stands ("0_" and the name typed before),
// which the line editor edits (its delete stops at the label's '_'), so each name typed without deleting is
// added to the one before. The expectations cover the label's bytes up to its terminating zero.
constexpr uint32_t kSlotZeroLabel = 0x50c77c;
std::string expect_slot_zero_label(const std::string& label) {
    std::string steps;
    for (size_t at = 0; at <= label.size(); at += 4) {
        uint32_t word = 0, mask = 0;
        for (size_t i = 0; i < 4 && at + i <= label.size(); ++i) {
            const uint8_t byte = at + i < label.size() ? static_cast<uint8_t>(label[at + i]) : 0;
            word |= uint32_t{byte} << (8 * i);
            mask |= 0xffu << (8 * i);
        }
        steps += expect_word(hex_text(kSlotZeroLabel + static_cast<uint32_t>(at)).c_str(), word, mask);
    }
    return steps;
}

// The closing page's way back.
constexpr const char* kLeaveEndPage = "500,435";
// The closing page's text height (the rows of the display its lines may cover) and its sound's slot.
constexpr const char* kEndTextHeight = "5107e8";
constexpr uint32_t kEndSoundSlot = 0x510da8;
// The closing page's opener and its text's drawing; the main menu's builders of its credits page and of its main
// page.
constexpr uint32_t kEndPageOpen = 0x457430, kEndTextDraw = 0x4571f0, kCreditsPage = 0x44c050, kMainPage = 0x44c170;

// A new game of the add-on campaign: the unit screen opens on the campaign's map, whose place leads to the
// add-on's first mission (mission number 2), a mission of kind 1 whose first turn is one of play; it is won and
// continued with the add-on's second (number 3), a mission of kind 2: its mission screen opens on the turn that
// places the player's units (turn 0, no unit chosen), ended at once with the runner where the mission put it.
// The end of that turn begins the first turn of play, where the runner first strikes the mission's two outposts
// and restores its strength (road_outposts), then wins the second mission in the same way as the first. The
// continue then leads to the unit screen of the third (number 180), which opens on the closing page in place of
// a scene: its sound, and its lines of string table 3 revealed from the top down, a row more each frame, until
// they cover the whole display. The page's button leads back to the main menu, whose set-up builds the credits
// page (the unit screen asks for it); but the set-up also leaves the main page to be built by the first message
// the menu takes, and the release of the same click is that message: the main page is what the player sees.
TEST_F(WholeRun, TheCampaignsLastUnitScreenShowsTheClosingPageAfterItsSecondMissionIsWon) {
    std::string script =
        std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + road_campaign_item() +
        road_campaign_mission(52) + expect_word(kTurnCounter, 0x100, 0xff00) + win_and_continue("AB") +
        expect_slot_zero_label("0_AB") + until_word(kUnitPage, 6) + " frames:125" + expect_word(kMissionByte, 3) +
        road_campaign_mission(53) + place_units_and_play("CD") + expect_slot_zero_label("0_ABCD") + road_outposts() +
        win_and_continue("EF") + expect_slot_zero_label("0_ABCDEF") + until_word(kUnitPage, 11) +
        until_word(kEndTextHeight, 480) + " frames:10" + expect_word(kMissionByte, 180) + " peek:" +
        hex_text(kEndSoundSlot) + " move:600,300 frames:10 shot:end move:" + kLeaveEndPage +
        " frames:10 click:" + kLeaveEndPage + until_word(kModeCurrent, 1) + until_word(kMenuPage, 0) +
        " move:20,20 frames:20" + expect_word(kMenuPage, 0) + expect_word(kModeCurrent, 1) +
        " shot:menu hits:400000 quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_road_ended(r);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kEndPageOpen], 1u);
    // The text was drawn at every redraw from the page's opening until it covered the display, 470 of them, and
    // at each of the 31 frames of the covered page the road shows before its click takes effect (its three waits
    // of ten frames and the frame that takes the click), the same in every run on frame time.
    EXPECT_EQ(hits[kEndTextDraw], 501u);
    EXPECT_NE(peeked_words(r.output)[kEndSoundSlot], 0u);
    // Since the second mission's turn of play the menu was entered twice: by the save at the end of that turn,
    // whose set-up and first message each built the main page, and by the closing page's button, whose set-up
    // built the credits page and whose release built the main page.
    EXPECT_EQ(hits[kCreditsPage], 1u);
    EXPECT_EQ(hits[kMainPage], 3u);
    for (uint32_t routine : {kRanksGained, kNerveLowered, kRestoreOrder, kStrengthAdded, kStrengthShown, kRefundOrder})
        EXPECT_EQ(hits[routine], 1u) << hex_text(routine);
    expect_reference_picture(out_folder() + "/ranks.png", "campaign_ranks_gained.png");
    expect_reference_picture(out_folder() + "/restored.png", "campaign_strength_restored.png");
    expect_reference_picture(out_folder() + "/end.png", "campaign_end_page.png");
    expect_reference_picture(out_folder() + "/menu.png", "campaign_end_menu.png");
}

}  // namespace
}  // namespace whole_run
