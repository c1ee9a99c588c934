// The mission screen's controls as a player uses them, in the first turn of the synthetic game's first mission
// against the computer: the head-up display's buttons and keys, the view modes and the camera steered by the
// right button (dragged, alone or with the left button held, and clicked), the radar, the unit panel, the cell
// menu and the settings strip; and the computer's units under each kind of standing order.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "whole_run/synthetic_order_missions.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The mission view's words: the view mode (0 overview, 1 close, 2 unit focus, 4 tactical), the view quadrant,
// the radar's scale, the cursor mode, the next-unit cycle, and the cameras' stored places.
constexpr const char* kViewMode = "5106d8";
constexpr const char* kQuadrant = "510700";
constexpr const char* kRadarScale = "5106dc";
constexpr const char* kCursorMode = "5106cc";
constexpr const char* kNextUnitCycle = "50fe70";
constexpr const char* kCloseTarget = "5106f4";       // x, then y and z
constexpr const char* kFocusHeight = "510710";       // the unit focus's camera: its height
constexpr const char* kFocusTarget = "510714";       // and its target's x
constexpr const char* kTacticalPosition = "51072c";  // x, y

// The routines whose calls prove the controls.
constexpr uint32_t kDragByMouse = 0x452500;       // mission_view_drag_by_mouse
constexpr uint32_t kQuarterTurn = 0x452960;       // mission_view_turn
constexpr uint32_t kSetClose = 0x451150;          // mission_view_set_close
constexpr uint32_t kCloseAtCell = 0x452e90;       // mission_view_close_at_cell
constexpr uint32_t kFocusNextUnit = 0x453cf0;     // hud_focus_next_unit
constexpr uint32_t kRadarClick = 0x452390;        // mission_view_step_click
constexpr uint32_t kHudRelease = 0x450ea0;        // hud_button_release
constexpr uint32_t kFloorHeight = 0x453730;       // mission_view_floor_height
constexpr uint32_t kPanelButton = 0x473250;       // unit_order_button
constexpr uint32_t kPanelPress = 0x471310;        // misui_button_press
constexpr uint32_t kPanelHover = 0x4723e0;        // misui_panel_hover_draw
constexpr uint32_t kUnitTurn = 0x4735d0;          // unit_order_turn

// The unit panel's words: the cell menu's mode (0 none, 2 the selected unit's own cell) and the option under the
// pointer, the button the pointer is over (its frame) and the lit one; and the bytes of a unit's record.
constexpr const char* kMenuMode = "516310";
constexpr const char* kMenuOption = "516314";
constexpr const char* kPanelHitFrame = "516740";
constexpr const char* kPanelLitFrame = "51674c";
constexpr uint32_t kPointsByte = 21, kActionStateByte = 57, kDirectionByte = 70;
// The lancer on cell (1, 1) in the mission's first view, a point towards its cell menu's option 7, and the unit
// panel's first button (column 0, row 0 of its grid at x 404, y 382).
constexpr const char* kLancerOneOnScreen = "320,233";
constexpr const char* kTowardsOption = "300,222";
constexpr const char* kFirstPanelButton = "419,406";

// The head-up display's buttons, in the middle of their rows (the left column at x 11, the right at x 594, rows
// 31 pixels apart from y 66): their actions are the synthetic game's assignment.
constexpr const char* kCloseButton = "30,236";        // left, row 5: the close view
constexpr const char* kNextSelectButton = "30,205";   // left, row 4: the next unit selected
constexpr const char* kCursorButton = "610,81";       // right, row 0: the cursor mode
constexpr const char* kTextPagesButton = "610,174";   // right, row 3: the mission's text pages
constexpr const char* kFocusNextButton = "610,205";   // right, row 4: the view on the next unit
constexpr const char* kTacticalButton = "610,236";    // right, row 5: the tactical view
constexpr const char* kOverviewButton = "610,267";    // right, row 6: the overview
// The keys' virtual codes: F2 and F3 turn the view a quarter either way, F8 looks at the next unit, F10 to F12
// choose the overview, the tactical and the close view; the space bar switches the close view and the unit focus.
constexpr uint32_t kF2 = 113, kF3 = 114, kF8 = 119, kF10 = 121, kF11 = 122, kF12 = 123, kSpace = 32, kEnter = 13;

// A drag of the right button between two points, the pointer then moved once more: the view swallows the
// pointer's first move after a drag (the one its own warp of the pointer makes), and a click reads the pointer
// where the last move it took left it.
std::string drag(const char* from, const char* to, const std::string& steps_before_release = "") {
    return std::string(" rdown:") + from + " frames:5 move:" + to + " frames:5" + steps_before_release +
           " rup frames:5 move:321,201 frames:25";
}
std::string click_button(const char* at, uint32_t frames = 30) {
    return std::string(" click:") + at + " frames:" + std::to_string(frames);
}
std::string key(uint32_t vk) { return " key:" + std::to_string(vk) + " frames:30"; }
std::string view_is(uint32_t mode) { return std::string(" until:") + kViewMode + "," + hex_text(mode) + " frames:30"; }
std::string expect_at(const char* at, uint32_t value) { return expect_word(at, value); }

// The view steered by each of its controls. The mission starts in the unit focus on the lancer. The close-view
// button puts the camera in the lancer's own place ("close": the lancer on the map's north row faces north, its
// eye at its type's height of 3200 above the ground, so the view looks out over the sea to the horizon, the map
// below its lowest line); a drag of the right button turns its gaze. The space bar goes
// back to the unit focus, where a drag with the left button held (pressed below the view, where it picks
// nothing) lowers the camera and turns it round its target. A plain right click on the view's left half turns the
// view a quarter; clicks on the radar's left and right halves zoom it in and out ("turned": the unit focus from
// the next quarter, the radar at the larger scale). The tactical view's button, then a drag that moves its camera
// over the map ("tactical"); the overview's button ("overview"). The keys turn the view both ways and choose each
// view; the button and the key of the next unit look at the computer's units one after the other, round to the
// first again; the next selection's button selects the runner; the cursor mode is switched on and off; the
// mission's text pages are opened and closed with the Enter key. The camera's walks and every view are the same
// in each run (nothing here draws from the rules), so the pictures are compared whole.
TEST_F(WholeRun, TheViewIsSteeredByTheHeadUpDisplaysButtonsItsKeysAndTheMouse) {
    std::string s = road_to_mission_screen() + " profile" + expect_at(kViewMode, 2) + expect_at(kQuadrant, 0) +
                    expect_at(kRadarScale, 40);
    s += click_button(kCloseButton) + view_is(1) + expect_at(kCloseTarget, 0xc80) + " shot:close";
    s += drag("320,200", "340,230") + expect_at(kCloseTarget, 0xb8b);
    s += key(kSpace) + view_is(2) + expect_at(kFocusHeight, 0x4b00) + expect_at(kFocusTarget, 0xc80);
    s += std::string(" down:300,378 frames:5") + drag("300,378", "310,398", " up frames:5") +
         expect_at(kFocusHeight, 0x4600) + expect_at(kFocusTarget, 0xa46);
    s += " rclick:200,200 frames:60" + expect_at(kQuadrant, 1);
    s += " click:520,420 frames:10" + expect_at(kRadarScale, 35) + " click:570,420 frames:10 click:570,420 frames:10" +
         expect_at(kRadarScale, 45) + " shot:turned";
    s += click_button(kTacticalButton, 60) + view_is(4) + expect_at(kTacticalPosition, 0xc80) +
         drag("320,200", "330,210") + expect_at(kTacticalPosition, 0x1838) + " shot:tactical";
    s += click_button(kOverviewButton, 60) + view_is(0) + " shot:overview";
    s += key(kF2) + expect_at(kQuadrant, 2) + key(kF3) + key(kF3) + expect_at(kQuadrant, 0);
    s += key(kF11) + view_is(4) + key(kF12) + view_is(1) + key(kSpace) + view_is(2) + key(kF10) + view_is(0);
    s += expect_at(kNextUnitCycle, 0xffff) + click_button(kFocusNextButton) + expect_at(kNextUnitCycle, 3);
    s += key(kF8) + expect_at(kNextUnitCycle, 4) + key(kF8) + expect_at(kNextUnitCycle, 5) + key(kF8) +
         expect_at(kNextUnitCycle, 3);
    s += click_button(kNextSelectButton) + expect_word(kSelectedUnit, kRunnerOneId, 0xffff);
    s += click_button(kCursorButton, 10) + expect_at(kCursorMode, 1) + click_button(kCursorButton, 10) +
         expect_at(kCursorMode, 0);
    s += click_button(kTextPagesButton) + expect_at(kTextPageShown, 1) + key(kEnter) + expect_at(kTextPageShown, 0);
    s += expect_word(kModeCurrent, 3) + " hits:400000 quit";
    RunResult r = run(s, "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_road_ended(r);

    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kDragByMouse], 3u) << "the drags of the close, the unit focus and the tactical view";
    EXPECT_EQ(hits[kHudRelease], 4u) << "the right button let go after each drag and the click";
    EXPECT_EQ(hits[kQuarterTurn], 4u) << "the right click and the keys' quarter turns";
    EXPECT_EQ(hits[kFloorHeight], 1u) << "the unit focus's drag";
    EXPECT_EQ(hits[kSetClose], 2u) << "the button and the key of the close view";
    EXPECT_EQ(hits[kCloseAtCell], 2u) << "each close view from the selected unit's cell";
    EXPECT_EQ(hits[kFocusNextUnit], 4u) << "the next unit's button and key";
    // Every press of the left button on the mission screen asks the radar first: the twelve of the road (eight
    // buttons, the unit focus's drag and three on the radar).
    EXPECT_EQ(hits[kRadarClick], 12u);
    expect_reference_picture(out_folder() + "/close.png", "mission_controls_close.png");
    expect_reference_picture(out_folder() + "/turned.png", "mission_controls_turned.png");
    expect_reference_picture(out_folder() + "/tactical.png", "mission_controls_tactical.png");
    expect_reference_picture(out_folder() + "/overview.png", "mission_controls_overview.png");
}

// The unit panel and the cell menus. In the cursor mode a click on the runner shows what its cell holds and
// selects nothing (the lancer stays selected). A click on the selected lancer opens the menu of its own cell;
// the pointer moved towards one of the menu's options with the button held picks it as the button is let go, and
// the lancer turns that way ("faced"), keeping its points. Over the unit panel the pointer lights the button it
// rests on; a click on the panel's first button gives the lancer's order (its points spent, its action done),
// and the selection moves on to the runner, whose panel shows ("panel").
TEST_F(WholeRun, TheUnitPanelsButtonsAndTheCellMenusGiveTheSelectedUnitItsOrders) {
    std::string s = road_to_mission_screen() + " profile" + expect_entity_byte(kLancerOneId, kDirectionByte, 3) +
                    expect_entity_byte(kLancerOneId, kPointsByte, 4);
    s += click_button(kCursorButton, 10) + " click:" + kRunnerOne + " frames:30" +
         expect_word(kSelectedUnit, kLancerOneId, 0xffff) + click_button(kCursorButton, 10);
    s += std::string(" down:") + kLancerOneOnScreen + " frames:10" + expect_at(kMenuMode, 2) + " move:" +
         kTowardsOption + " frames:10" + expect_at(kMenuOption, 7) + " up frames:30" + expect_at(kMenuMode, 0) +
         expect_word(kSelectedUnit, kLancerOneId, 0xffff) + expect_entity_byte(kLancerOneId, kDirectionByte, 7) +
         expect_entity_byte(kLancerOneId, kPointsByte, 4) + " shot:faced";
    s += std::string(" move:") + kFirstPanelButton + " frames:10" + expect_at(kPanelHitFrame, 2) +
         expect_at(kPanelLitFrame, 2);
    s += std::string(" click:") + kFirstPanelButton + " frames:60" + expect_word(kSelectedUnit, kRunnerOneId, 0xffff) +
         expect_entity_byte(kLancerOneId, kPointsByte, 0) + expect_entity_byte(kLancerOneId, kActionStateByte, 3) +
         " shot:panel" + expect_word(kModeCurrent, 3) + " hits:400000 quit";
    RunResult r = run(s, "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_clean_road(r);
    EXPECT_EQ(r.status, 0);

    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kUnitTurn], 1u) << "the lancer's turn from its cell menu";
    EXPECT_EQ(hits[kPanelPress], 1u);
    EXPECT_EQ(hits[kPanelButton], 1u);
    EXPECT_GT(hits[kPanelHover], 0u);
    expect_reference_picture(out_folder() + "/faced.png", "mission_controls_faced.png");
    expect_reference_picture(out_folder() + "/panel.png", "mission_controls_panel.png");
}

// The settings strip under the mission screen's bottom edge (columns 35 pixels wide from x 6, from y 450): the
// left button steps a setting forward, the right one back. The sounds' side swaps, the units' volume goes up and
// back down, the rules' switch goes off, the 3D view's resolution halves, and the rules' level, which the mission
// screen keeps as the mission began, stays. The strip shows each setting's icon by its value, the rules' level
// under its cover, and the help text of the icon under the pointer ("strip").
TEST_F(WholeRun, TheSettingsStripUnderTheMissionScreensEdgeStepsTheSettings) {
    constexpr const char* kStereoSign = "5129d8";
    constexpr const char* kUnitVolume = "5129ec";
    constexpr const char* kRulesLevel = "5129f0";
    constexpr const char* kRulesSwitch = "5129f4";
    constexpr const char* kViewResolution = "5129fc";
    constexpr uint32_t kStepRulesLevel = 0x460780;  // options_step_rules_level
    std::string s = road_to_mission_screen() + " profile" + expect_at(kStereoSign, 1) +
                    expect_at(kUnitVolume, 0xfffffe00) + expect_at(kRulesLevel, 0) + expect_at(kRulesSwitch, 1) +
                    expect_at(kViewResolution, 2) + " move:23,465 frames:10";
    s += " click:23,465 frames:10" + expect_at(kStereoSign, 0xffffffff);
    s += " click:128,465 frames:10" + expect_at(kUnitVolume, 0) + " rclick:128,465 frames:10" +
         expect_at(kUnitVolume, 0xfffffe00);
    s += " click:198,465 frames:10" + expect_at(kRulesSwitch, 0);
    s += " click:233,465 frames:10" + expect_at(kViewResolution, 1);
    s += " click:268,465 frames:10 rclick:268,465 frames:10" + expect_at(kRulesLevel, 0) + " shot:strip";
    s += expect_word(kModeCurrent, 3) + " hits:400000 quit";
    RunResult r = run(s, "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_clean_road(r);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(hit_counts(r.output)[kStepRulesLevel], 2u) << "the rules' level was not asked to step";
    expect_reference_picture(out_folder() + "/strip.png", "mission_settings_strip.png");
}

// The computer's units under each kind of standing order, on their mission, which the mission list does not offer.
// The mission begins in its first round, whose end the computer's side sits out ("orders": the player's units in the
// west, the computer's in the east); at the end of the second round the computer's side acts. The runner shut in the
// south-east corner cannot step and holds (its order's count goes down to 0, its points spent where it stands); the
// one in the north-east corner sees the player's units and alerts its group, which takes its next order; the
// follower looks for its group; the advancing units look for free enemies to engage, the lancer, woken by the
// player's sight at the mission's start, under its next order, the same. What the strikes do is the rules' draw and
// is not checked.
TEST_F(WholeRun, TheComputersUnitsCarryOutTheirStandingOrdersOfEachKind) {
    constexpr uint32_t kWaits = 3, kAlerts = 4, kLancerAdvances = 7, kModeByte = 71, kParamByte = 72, kCellX = 66,
                       kCellY = 67;
    constexpr uint32_t kWaitCountdown = 0x40a6e0;     // action_wait_countdown
    constexpr uint32_t kGroupAlert = 0x40b250;        // action_group_alert
    constexpr uint32_t kGroupRestore = 0x47a810;      // entity_group_restore_values
    constexpr uint32_t kGroupExists = 0x40b210;       // entity_group_exists
    constexpr uint32_t kHostileFree = 0x40b040;       // target_is_hostile_free
    std::string s = road_to_mission(kOrdersMission) + expect_entity_byte(kWaits, kModeByte, 2) +
                    expect_entity_byte(kWaits, kParamByte, 1) + expect_entity_byte(kAlerts, kModeByte, 3) +
                    " shot:orders" + road_end_turn() + " profile" + road_end_turn() + expect_word(kModeCurrent, 3) +
                    expect_entity_byte(kWaits, kParamByte, 0) + expect_entity_byte(kWaits, kPointsByte, 0) +
                    expect_entity_byte(kWaits, kCellX, 7) + expect_entity_byte(kWaits, kCellY, 5) +
                    expect_entity_byte(kAlerts, kModeByte, 0) + expect_entity_byte(kLancerAdvances, kModeByte, 6) +
                    " hits:400000 quit";
    RunResult r = run(s, "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_clean_road(r);
    EXPECT_EQ(r.status, 0);

    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kActionSequence], 1u) << "the computer's side did not act";
    EXPECT_EQ(hits[kWaitCountdown], 1u) << "the holding runner's count of one sequence";
    EXPECT_EQ(hits[kGroupAlert], 1u) << "the alerting runner's alert, after which it takes its next order";
    EXPECT_GE(hits[kGroupRestore], 1u) << "the alert did not reach the group";
    EXPECT_GE(hits[kGroupExists], 1u);
    EXPECT_GT(hits[kHostileFree], 0u);
    expect_reference_picture(out_folder() + "/orders.png", "mission_orders.png");
}

}  // namespace
}  // namespace whole_run
