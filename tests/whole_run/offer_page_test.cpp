// A game against the computer for two sides: the unit screen's map overview leads to the roster page of the
// side's group, whose recruit button opens the offer page, since such a game rolls a die for each unit it adds;
// the player looks through a category's offers and buys one, which joins the side's group.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

constexpr const char* kTwoSidesButton = "320,235";  // the sides page's record 5
// The map overview's units button (the game kind's step), the roster page's recruit button; the offer page's
// button of category 3 and its second row.
constexpr const char* kUnitsButton = "140,435";
constexpr const char* kRecruitButton = "140,435";
constexpr const char* kEnginesButton = "490,206";
constexpr const char* kSecondOfferRow = "230,155";
// The progress record's die roll for added units (+0x1f8); the unit screen's offer category and the offer codes
// of its five rows; the first record of the entity store's group 0 (the first side's): its name's first four
// letters, and the words that begin with its byte +84 (its die at +85) and +88 (its value in tens at +90).
constexpr const char* kDieRoll = "509f10";
constexpr const char* kCategory = "510ba8";
constexpr uint32_t kCodes = 0x510a14;
constexpr const char* kFirstRecordName = "51f2a0";
constexpr uint32_t kFirstRecord = 0x51f2a0;
// "CATA", the name of the offer of code 31 (string 151 of table 3), and its price: the body's 290 with the
// prices of its action entry 8 and its item 11 (0 in the synthetic game), in tens.
constexpr uint32_t kBoughtName = 0x41544143, kBoughtValue = 29;
// The offer page's opener, its drawing and a row's drawing, the offer records' builder.
constexpr uint32_t kOfferOpen = 0x456640, kOfferDraw = 0x455fd0, kRowDraw = 0x455c00, kOfferBuild = 0x476260;
// The die of a bought unit is a draw of the game's first generator, which the program seeds from the clock at its
// start and the pages before draw from. The road sets its state (a double) to 694 before the buy: the next draw
// is 694 x 75 mod 1021 = 1000, and the die, random_int(1, 6), 1 + 1000 / 1024 x 6 truncated, is 6, the die's
// highest face. The draw tells the die's sides: a die of 5 sides would give 1 + 1000 / 1024 x 5 = 5.9, so 5, and
// one of 7 to 10 sides 7 to 10 (1 + 1000 / 1024 x 7 = 7.8).
constexpr const char* kDieDraw = " poke:514070,0 poke:514074,4085b000";
constexpr uint32_t kDie = 6;

std::string expect_codes(std::initializer_list<uint32_t> codes) {
    std::string steps;
    uint32_t at = kCodes;
    for (uint32_t code : codes) {
        steps += expect_word(hex_text(at).c_str(), code);
        at += 4;
    }
    return steps;
}

TEST_F(WholeRun, TwoSidesRecruitAUnitFromTheOfferPage) {
    std::string script =
        road_to_sides_page() + " click:" + kTwoSidesButton + " frames:10 click:" + kSidesStartButton +
        until_page("a") + road_first_row() + " click:" + kSetUpStart + until_word(kModeCurrent, 6) +
        " frames:60 key:13" + until_word(kModeCurrent, 2) + " frames:50" + expect_word(kDieRoll, 1) + " click:" +
        kUnitsMapButton + until_word(kUnitPage, 10) + " frames:30 click:" + kUnitsButton + until_word(kUnitPage, 4) +
        " frames:30" + expect_word(kFirstRecordName, 0, 0xff) + " profile click:" + kRecruitButton +
        until_word(kUnitPage, 9) + " frames:30" + expect_word(kCategory, 1) + expect_codes({10, 11, 12, 13, 14}) +
        " click:" + kEnginesButton + " frames:30" + expect_word(kCategory, 3) +
        expect_codes({30, 31, 32, 33, 35}) + " move:320,20 frames:10 shot:offers" + kDieDraw + " click:" +
        kSecondOfferRow + until_word(kUnitPage, 4) + " frames:30 move:320,20 frames:10 shot:bought" +
        expect_word(kFirstRecordName, kBoughtName) + expect_word(kCategory, 3) + " peek:" +
        hex_text(kFirstRecord + 84) + " peek:" + hex_text(kFirstRecord + 88) + " hits:400000 quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback(2)});
    expect_road_ended(r);
    std::map<uint32_t, uint32_t> words = peeked_words(r.output);
    // The bought unit keeps a tenth of its price, and the die of a game of several sides.
    EXPECT_EQ((words[kFirstRecord + 88] >> 16) & 0xff, kBoughtValue);
    EXPECT_EQ((words[kFirstRecord + 84] >> 8) & 0xff, kDie);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kOfferOpen], 1u);
    // The page is drawn as it opens and as the category changes, not at every frame: two categories of five
    // offers were drawn, each offer with its row; the buy builds the chosen one again.
    EXPECT_EQ(hits[kOfferDraw], 2u);
    EXPECT_EQ(hits[kRowDraw], 10u);
    EXPECT_EQ(hits[kOfferBuild], 11u);
    // The offers of category 3, every price within the side's points (all white), beside the category's
    // place; then the roster page with the bought unit.
    expect_reference_picture(out_folder() + "/offers.png", "offer_page.png");
    expect_reference_picture(out_folder() + "/bought.png", "offer_page_bought.png");
}

}  // namespace
}  // namespace whole_run
