// A unit's changes on the unit screen's group page between the missions of a campaign, taken and then undone as
// the player does it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The base campaign map's place of code 10 and the roster page's first row; the group page's buttons: take the
// listed entry, undo the unit's changes, open the refill page on the actions; the refill page's first row.
constexpr const char* kPresentationPlace = "335,209";
constexpr const char* kFirstRosterRow = "200,85";
constexpr const char* kTakeButton = "80,385";
constexpr const char* kUndoButton = "560,420";
constexpr const char* kActionsButton = "80,420";
constexpr const char* kFirstRefillRow = "240,85";
// The unit screen's chosen unit and the action entry listed; the first side's points in the progress record; the
// action entry of the first record of the first side's group (its byte 63, the low byte of the word there).
constexpr const char* kChosenUnit = "510a48";
constexpr const char* kListActions = "510a3c";
constexpr const char* kSideZeroPoints = "509eec";
constexpr const char* kFirstUnitAction = "51f2df";
// The first action entry the start-up script defines (the refill list's first row).
constexpr uint32_t kFirstActionEntry = 3;
// A new campaign of the base game starts with 100 points.
constexpr uint32_t kStartingPoints = 100;
// The group page's opener, the take and undo actions' reach: the points given back for the unit's present
// entry, the new entry applied to the unit, and the progress record restored from its copy.
constexpr uint32_t kGroupOpen = 0x45bf20, kSidePointsAdd = 0x43b010, kApplyEntry = 0x475680,
                   kProgressRestore = 0x43bd40;

// A new campaign of the base game up to its map page, after the opening scene.
std::string road_to_campaign_map() {
    return std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + " click:" + kCampaignButton +
           until_word(kModeCurrent, 2) + until_word(kUnitPage, 6) + " frames:25";
}

// A click on the unit screen that opens the page of that number, and some frames of it.
std::string click_to_page(const char* at, uint32_t page) {
    return std::string(" click:") + at + until_word(kUnitPage, page) + " frames:50";
}

// The presentation place leads to the roster page, whose first row opens the group page on that unit; the
// actions button and the refill page's first row list the first action entry. The group page's take button
// gives the side the points of the unit's present entry back (the first record has none, whose points are 0) and
// applies the listed entry to the unit; its undo button (shown once a change was taken) puts the unit's record
// and the progress record back as the group page found them, and opens the page again.
TEST_F(WholeRun, TheGroupPageTakesAnEntryForTheUnitAndUndoesIt) {
    std::string script = road_to_campaign_map() + " move:" + kPresentationPlace + " frames:25 click:" +
                         kPresentationPlace + until_word(kMapSelection, 10) + " frames:25 click:" +
                         kPresentationPlace + until_word(kUnitPage, 4) + " frames:50" +
                         expect_word(kSideZeroPoints, kStartingPoints) + click_to_page(kFirstRosterRow, 2) +
                         expect_word(kChosenUnit, 0) + click_to_page(kActionsButton, 5) +
                         click_to_page(kFirstRefillRow, 2) + expect_word(kListActions, kFirstActionEntry) +
                         expect_word(kFirstUnitAction, 0, 0xff) + " profile click:" + kTakeButton + " frames:50" +
                         expect_word(kFirstUnitAction, kFirstActionEntry, 0xff) + " click:" +
                         kUndoButton + " frames:50" + expect_word(kUnitPage, 2) +
                         expect_word(kSideZeroPoints, kStartingPoints) +
                         expect_word(kFirstUnitAction, 0, 0xff) + " hits:400000 quit";
    RunResult r = run(script);
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_road_ended(r);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    for (uint32_t routine : {kSidePointsAdd, kProgressRestore}) EXPECT_EQ(hits[routine], 1u) << hex_text(routine);
    EXPECT_EQ(hits[kApplyEntry], 1u) << "the take; the undo brings the progress record back";
    // Opened again by the undo.
    EXPECT_EQ(hits[kGroupOpen], 1u);
}

}  // namespace
}  // namespace whole_run
