// The unit screen's pages between the missions of a campaign, reached as the player reaches them from the
// campaign's map.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The base campaign map's place of code 10 (east of the map's middle) and the roster page's recruit button and
// first row; the group page's buttons: the actions' and the items' refill lists and the way back to the map; the
// refill page's first row, its switch between the two lists and its way back to the group page.
constexpr const char* kPresentationPlace = "335,209";
constexpr const char* kRecruitButton = "140,435";
constexpr const char* kFirstRosterRow = "200,85";
constexpr const char* kActionsButton = "80,420";
constexpr const char* kItemsButton = "240,420";
constexpr const char* kLeaveGroupButton = "560,455";
constexpr const char* kFirstRefillRow = "240,85";
constexpr const char* kSwitchButton = "80,455";
constexpr const char* kRefillBackButton = "560,455";
// The unit screen's mission flag (recruits allowed), chosen unit, refill list shown (1 the actions, 2 the items)
// with the entry chosen in each, and the unit's model shown (1) and picture.
constexpr const char* kMissionFlag = "510c5e";
constexpr const char* kChosenUnit = "510a48";
constexpr const char* kListMode = "510a44";
constexpr const char* kListActions = "510a3c";
constexpr const char* kListItems = "510a40";
constexpr const char* kModelShown = "510a94";
constexpr const char* kPictureHandle = "510a98";
// The first four letters of the group's fourth record, a recruit's ("Unit 4").
constexpr const char* kFourthUnitName = "51f3b1";
constexpr uint32_t kRecruitName = 0x74696e55;
// The first action entry the start-up script defines (the refill list's first row).
constexpr uint32_t kFirstActionEntry = 3;
// The flight over the presentation's mission, its camera path, the roster page's opener, list, update and
// drawing, and the click dispatch (the recruit button's click).
constexpr uint32_t kFlyover = 0x417510, kCameraPathFly = 0x417000, kRosterOpen = 0x45c0c0, kRosterFill = 0x459500,
                   kRosterUpdate = 0x459a10, kRosterDraw = 0x4595f0, kClick = 0x45a770;
// The group page's opener, update, drawing and the unit model's making and removal; the two lists' entry
// updates; the refill page's opener and drawing; the release of the listed entry's picture.
constexpr uint32_t kGroupOpen = 0x45bf20, kGroupUpdate = 0x458270, kGroupDraw = 0x458550, kModelCreate = 0x458170,
                   kModelRemove = 0x458210, kActionsEntryUpdate = 0x457da0, kItemsEntryUpdate = 0x457b00,
                   kRefillOpen = 0x45a170, kRefillDraw = 0x459ca0, kPictureRelease = 0x4584b0;
// The sprite set's readers of a frame's height and of the frames' count, which the entry's picture uses.
constexpr uint32_t kSpriteFrameHeight = 0x4461e0, kSpriteSetCount = 0x4461a0;

// A new campaign of the base game up to its map page, after the opening scene.
std::string road_to_campaign_map() {
    return std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + " click:" + kCampaignButton +
           until_word(kModeCurrent, 2) + until_word(kUnitPage, 6) + " frames:25";
}

// A click on the unit screen that opens the page of that number, some frames of it, and the pointer moved out
// of the way before a picture.
std::string click_to_page(const char* at, uint32_t page) {
    return std::string(" click:") + at + until_word(kUnitPage, page) + " frames:50 move:320,20 frames:10";
}

// From a new campaign's map, the presentation's roster (below), its first row's group page, the refill page that
// `button` opens on list `list` (1 the action entries, 2 the item entries), and that page's way back to the
// group page with no entry of the list listed (its word `listed` -1).
std::string road_to_refill_way_back(const char* button, uint32_t list, const char* listed) {
    return road_to_campaign_map() + " move:" + kPresentationPlace + " frames:25 click:" + kPresentationPlace +
           until_word(kMapSelection, 10) + " frames:25 click:" + kPresentationPlace + until_word(kUnitPage, 4) +
           " frames:50" + click_to_page(kFirstRosterRow, 2) + expect_word(kChosenUnit, 0) +
           click_to_page(button, 5) + expect_word(kListMode, list) + click_to_page(kRefillBackButton, 2) +
           expect_word(kListMode, list) + expect_word(listed, 0xffffffff);
}

// The base campaign's map has a place of code 10, a presentation of the campaign's steps: a click selects it,
// a second click plays it. The presentation flies the camera over the mission that the name format makes of its
// number, then opens the roster page (page 4) of the current group with recruits allowed. A new campaign of the
// base game starts with the group's three records and 100 points, enough for the recruit button to add a fourth.
// The roster's first row opens the group page (page 2) on that unit, whose model the page makes; the actions
// button opens the refill page (page 5) on the action entries, whose first row goes back to the group page with
// that entry listed; the items button opens the refill page on the item entries, its switch turns to the other
// list and back, and its way back returns to the group page with no item listed; the group page's way out
// removes the unit's model, releases the entry's picture and leads to the campaign's map.
TEST_F(WholeRun, ThePresentationPlaceOpensTheRosterPageWhoseUnitsOpenTheGroupAndRefillPages) {
    std::string script = road_to_campaign_map() + " profile move:" + kPresentationPlace + " frames:25 click:" +
                         kPresentationPlace + until_word(kMapSelection, 10) + " frames:25 click:" +
                         kPresentationPlace + until_word(kUnitPage, 4) + " frames:50" +
                         expect_word(kMissionFlag, 1, 0xff) + expect_word(kChosenUnit, 0xffffffff) +
                         " click:" + kRecruitButton + " frames:25" + expect_word(kUnitPage, 4) +
                         expect_word(kFourthUnitName, kRecruitName) +
                         " move:320,20 frames:10 shot:roster" + click_to_page(kFirstRosterRow, 2) +
                         expect_word(kChosenUnit, 0) + expect_word(kModelShown, 1) + " shot:group" +
                         click_to_page(kActionsButton, 5) + expect_word(kListMode, 1) + " shot:refill" +
                         click_to_page(kFirstRefillRow, 2) + expect_word(kListActions, kFirstActionEntry) +
                         click_to_page(kItemsButton, 5) + expect_word(kListMode, 2) + " click:" + kSwitchButton +
                         " frames:10" + expect_word(kListMode, 1) + " click:" + kSwitchButton + " frames:10" +
                         expect_word(kListMode, 2) + click_to_page(kRefillBackButton, 2) +
                         expect_word(kListItems, 0xffffffff) + click_to_page(kLeaveGroupButton, 6) +
                         expect_word(kModelShown, 0) + expect_word(kPictureHandle, 0xffffffff) + " hits:400000 quit";
    RunResult r = run(script);
    SCOPED_TRACE(r.output);
    expect_road_ended(r);
    // The reports of the road. The refill page's way back is its row action with an item before the rows, the one
    // action of the page that leads back to the group page, which lists no entry (index -1, as the row chooser
    // gives for such an item whatever the data). The group page then reads record -1 of the item table, the words
    // before the table (the user interface's sprite set handles): the refill figure of the entry's update and of
    // the page's drawing refuses the index (line 4750 of the entity table) whatever the data. The picture that the
    // record's byte names (a handle's low byte) is no file of the synthetic game folder, which holds the pictures
    // of its items' numbers only (1 to 3); the data-file check lets it through (it answers 1 for a missing file):
    // its load fails (line 1882 of the file services), and the drawing reports it.
    const std::string no_item = "game error from 0x47a6e0: %s %s %d %s | 0x0 | 0x128e | entities.c |";
    expect_reports(r, {{no_item, 2, "the refill figure of item -1, refused in the entry's update and the drawing"},
                       {"game error from 0x4472f0: @4c0538 | 0x75a |", 1,
                        "the load of the picture that item -1's byte names, which is no file (line 1882)"},
                       {"game error from 0x458550: ", 1, "the group page's drawing: its picture did not load"}});
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    for (uint32_t routine : {kFlyover, kCameraPathFly, kRosterOpen, kItemsEntryUpdate})
        EXPECT_EQ(hits[routine], 1u) << hex_text(routine);
    // The entry's picture is released before the action entry's picture is loaded, when the items' list names a
    // picture that the game folder does not hold, and on the way out.
    EXPECT_EQ(hits[kPictureRelease], 3u);
    // The group page opens three times (from the roster and twice from the refill page), its unit model with it;
    // the refill page four times (from the group page twice, and by each switch).
    for (uint32_t routine : {kGroupOpen, kModelCreate, kModelRemove}) EXPECT_EQ(hits[routine], 3u) << hex_text(routine);
    for (uint32_t routine : {kRefillOpen, kRefillDraw}) EXPECT_EQ(hits[routine], 4u) << hex_text(routine);
    for (uint32_t routine : {kRosterFill, kRosterUpdate, kRosterDraw, kClick, kGroupUpdate, kGroupDraw,
                             kActionsEntryUpdate})
        EXPECT_GE(hits[routine], 1u) << hex_text(routine);
    expect_reference_picture(out_folder() + "/roster.png", "unit_screen_roster.png");
    expect_reference_picture(out_folder() + "/group.png", "unit_screen_group.png");
    expect_reference_picture(out_folder() + "/refill.png", "unit_screen_refill.png");
    // The listed action entry's animated picture, drawn on the group page: its frames' sizes and count read from
    // its sprite set.
    for (uint32_t reader : {kSpriteFrameHeight, kSpriteSetCount}) EXPECT_GE(hits[reader], 1u) << hex_text(reader);
}

// The refill page's way back from the action entries: the group page's actions button opens the refill page on
// them (list 1), and its way back returns to the group page with no action entry listed, which the group page
// then shows as entry -1 of the action table.
TEST_F(WholeRun, TheRefillPagesWayBackFromTheActionEntriesListsNoEntry) {
    std::string script = road_to_refill_way_back(kActionsButton, 1, kListActions) +
                         click_to_page(kLeaveGroupButton, 6) + expect_word(kModelShown, 0) + " hits:400000 quit";
    RunResult r = run(script);
    SCOPED_TRACE(r.output);
    expect_road_ended(r);
    // The game's own reports of the road. The way back is the refill page's row action with an item before the
    // rows, which lists entry -1 whatever entries the data defines (the base campaign's data defines action
    // entries 3, 7 and 11 of class 0, in this presentation's class range: the refill page's first row lists entry
    // 3 in the road above). The group page's entry update and its drawing ask for the refill that entry -1 would give, which
    // the table's refill figure refuses (line 4677 of the entity table).
    const std::string no_action = "game error from 0x47a600: %s %s %d %s | 0x0 | 0x1245 | entities.c |";
    expect_reports(r, {{no_action, 2, "the refill figure of action entry -1, refused in the entry's update and the "
                                      "drawing"}});
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    // The group page opens twice (from the roster and from the refill page), the refill page once.
    EXPECT_EQ(hits[kGroupOpen], 2u);
    EXPECT_EQ(hits[kRefillOpen], 1u);
    // The picture that entry -1's byte names (the byte before the table, 0 in a new game) is picture 0, the one
    // the defined entries name and the page already shows: it is released once, on the way out, besides the
    // release before the first entry's picture is loaded.
    EXPECT_EQ(hits[kPictureRelease], 2u);
}

// The word before the item table (0x517bb0, records of 42 bytes): the tracked handle of the user interface's sprite
// set 5, the last of the interface's globals; and the name of the listed entry's picture, which the group page
// keeps.
constexpr const char* kSpriteSetFive = "517ba8";
constexpr const char* kEntryPictureName = "510a9c";

// The refill page's way back from the item entries, in both engine builds: the group page's items button opens the
// refill page on them (list 2), and its way back returns to the group page with no item listed (entry -1, as the
// row chooser gives for the item before the rows whatever the data). The group page's entry update and its drawing
// ask for the refill of item -1, which the item table's refill figure refuses (line 4750 of the entity table). The
// drawing names the entry's picture by the format of the items' pictures with the record's byte +34: record -1's
// byte +34 lies 8 bytes before the table, the low byte of sprite set 5's handle word, so the picture named is
// "dir4\itemN.spr" with N that handle (33 in both builds). The game holds pictures for its items' numbers only (1 to
// 3 here): the data-file check answers 1 for the missing file too, whose load then finds no size (line 1882 of the
// file services), and the drawing reports the failed load.
TEST_F(WholeRun, TheRefillPagesWayBackFromTheItemEntriesListsNoItemAndNamesAPictureByAHandle) {
    std::string script = road_to_refill_way_back(kItemsButton, 2, kListItems) + " peek:" + kSpriteSetFive +
                         " dump:picture," + kEntryPictureName + ",40" + click_to_page(kLeaveGroupButton, 6) + " quit";
    const std::pair<const char*, std::pair<std::string, std::string>> builds[] = {
        {"the software build", {"", kHeadless}},
        {"the 3dfx build", {"--renderer=Glide --scale=1", std::string(kHeadless) + " RECOMP_GLIDE=cpu"}},
    };
    for (const auto& [build, run_with] : builds) {
        SCOPED_TRACE(build);
        RunResult r = run(script, run_with.first, run_with.second);
        SCOPED_TRACE(r.output);
        expect_road_ended(r);
        const std::string no_item = "game error from 0x47a6e0: %s %s %d %s | 0x0 | 0x128e | entities.c |";
        expect_reports(r, {{no_item, 2, "the refill figure of item -1, refused in the entry's update and the drawing"},
                           {"game error from 0x4472f0: @4c0538 | 0x75a |", 1,
                            "the load of dir4\\itemN.spr, N sprite set 5's handle (line 1882)"},
                           {"game error from 0x458550: ", 1, "the group page's drawing: its picture did not load"}});
        const uint32_t handle = peeked_words(r.output).at(0x517ba8);
        ASSERT_LT(handle, 101u) << "a tracked handle";
        const std::string picture = "dir4\\item" + std::to_string(handle) + ".spr";
        std::ifstream dumped(out_folder() + "/picture.bin", std::ios::binary);
        std::string name(std::istreambuf_iterator<char>(dumped), {});
        EXPECT_EQ(name.substr(0, name.find('\0')), picture);
        EXPECT_FALSE(std::filesystem::exists(game_folder() + "/dir4/item" + std::to_string(handle) + ".spr"));
    }
}

}  // namespace
}  // namespace whole_run
