// Fixture for the mission screen's translations: recording doubles at every neighbour it calls (display,
// pictures, samples, saves, text, the view, head-up display and unit panel), a settable clock behind
// GetTickCount, and the screen's game data laid down with test values.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "support/game_fixture.h"

namespace recomp::test {

struct ScreenCall {
    uint32_t address;
    std::array<uint32_t, 12> args;
};

struct MissionScreenWorld {
    std::vector<ScreenCall> calls;
    std::map<uint32_t, uint32_t> results;  // what a recording double answers, by address (default 1)
    uint32_t tick = 5000;                   // what GetTickCount answers
    uint32_t failing_sample_format = 0;     // sound_sample_load fails for the sample of this name format
    uint32_t next_handle = 40;              // the handles tracked_alloc hands out
};
MissionScreenWorld& mission_screen_world();
// What every recording double does: the call with its first twelve stack words, and the answer set for it.
void record_screen_call(CpuContext& ctx, uint32_t address);
uint32_t screen_result_of(uint32_t address);
template <uint32_t A>
void screen_recorder(CpuContext& ctx) {
    record_screen_call(ctx, A);
    return_cdecl(ctx, screen_result_of(A));
}

class MissionScreenTest : public GameTest {
protected:
    MissionScreenTest();

    MissionScreenWorld& world() { return mission_screen_world(); }
    std::vector<ScreenCall> calls_to(uint32_t address) const;
    size_t count(uint32_t address) const { return calls_to(address).size(); }
    // The addresses of the recorded calls to any of the given addresses, in order.
    std::vector<uint32_t> order_of(std::initializer_list<uint32_t> addresses) const;
    void answer(uint32_t address, uint32_t value) { world().results[address] = value; }

    // screen3_main becomes a recording double: the frames the set-up draws are counted, not drawn.
    void record_frames();
    // The translation at this address runs again in place of its recording double.
    void use_translation(uint32_t address);
    template <uint32_t A>
    void record_calls() { register_function(A, screen_recorder<A>); }
    // The progress record's fields the screen reads.
    void put_progress(uint8_t kind, uint8_t turn, uint8_t side);
    // A held picture block of tracked handle `handle`: its pointer and shape words.
    void put_picture_block(uint32_t handle, uint32_t pixels, uint32_t width, uint32_t rows, uint32_t pitch);
};

// The mission view's world: a map of cells, placed objects, units and an engine camera, with recording doubles
// at the neighbours the view, the camera placements and the head-up display call. The view's own translations
// (0x450a80..0x453cf0) run as they are.
struct ViewCamera {
    int32_t position[3] = {0, 0, 0};
    int32_t target[3] = {0, 0, 0};
};
struct MissionViewWorld {
    ViewCamera camera;
    uint32_t width = 0, height = 0;  // the map's size in cells
    uint32_t table_d_count = 0;      // placed objects 0 .. count - 1 exist
    std::vector<uint32_t> hits;      // table B/C records that the collision test answers as hits
    bool hit_everything = false;
    double d1 = 0.0, d2 = 0.0;       // the direction factors geometry_between_points gives
    int32_t heading = 0;             // the camera heading engine_map_span gives
};
MissionViewWorld& mission_view_world();

class MissionViewTest : public GameTest {
protected:
    MissionViewTest();

    MissionScreenWorld& world() { return mission_screen_world(); }
    MissionViewWorld& view() { return mission_view_world(); }
    std::vector<ScreenCall> calls_to(uint32_t address) const;
    size_t count(uint32_t address) const { return calls_to(address).size(); }
    void answer(uint32_t address, uint32_t value) { world().results[address] = value; }
    // A recording double in place of the translation at A (answer 1 unless set).
    template <uint32_t A>
    void record_calls() { register_function(A, screen_recorder<A>); }

    // A map of width x height cells (heights 0, no object, no unit) and the mission header's size and camera
    // height limit.
    void put_map(uint32_t width, uint32_t height, int32_t camera_limit);
    uint32_t cell_at(uint32_t x, uint32_t y) const;
    // A placed object `id` at a world position on cell (x, y), and a unit `id` of type `type` on the same cell
    // facing `direction` (0 north (0, -1), then clockwise: 2 is (1, 0), 1 is (1, -1), 3 is (1, 1)).
    void put_object(uint32_t id, uint32_t x, uint32_t y, int32_t wx, int32_t wy, int32_t wz);
    void put_unit(uint32_t id, uint32_t x, uint32_t y, uint8_t direction, uint8_t type);
    void put_type_height(uint8_t type, uint8_t height);
    void select(uint32_t unit, uint32_t x, uint32_t y);
};

// The game functions that the two fixtures and their tests bind doubles at, look up in the recorded calls or
// call, typed where each one's translation is registered and named as it is: never the mission screen's or the
// view's own constants for them, so that a caller that calls a wrong address fails.
namespace screen_at {
// The game shell: tracked allocations, data paths, the unit panel set-up and the frame limiter.
inline constexpr uint32_t kTrackedAlloc = 0x44af30, kTrackedFree = 0x44b070, kTrackedSetWords = 0x44b110,
                          kCopyRectWords = 0x44b1b0, kDataPathFmt = 0x4632b0, kUnitPanelSetup = 0x4632e0,
                          kGameFrameLimiter = 0x47f2e0;
// The platform: the BMP reader and the sound samples.
inline constexpr uint32_t kBmpLoadPalette = 0x42b5f0, kBmpLoadPixels = 0x42b800, kSoundSampleLoad = 0x436b60,
                          kSoundSamplePlay = 0x436ef0, kSoundSampleSet = 0x436fd0, kSoundSampleFree = 0x4370d0;
// Drawing and input: the mouse and cursor, the message log, the settings and their panel, the display.
inline constexpr uint32_t kMouseReadPosition = 0x45ef50, kCursorSelect = 0x45f030, kCursorReset = 0x45f0c0,
                          kCursorDraw = 0x45f0f0, kCursorShow = 0x45f200, kMsglogClear = 0x45f3b0,
                          kOptionsValueF8 = 0x4604d0, kOptionsDrawA = 0x460d30, kOptionsDrawB = 0x460ed0,
                          kDisplayBegin = 0x4617b0, kDisplayEnd = 0x461880, kDisplayPresent = 0x4618d0,
                          kDisplayValueByIndex = 0x461e90, kColourTableBuild = 0x463a60, kConvertRow8to16 = 0x463b30;
// Text: the bitmap fonts, the string tables, the status block and the chat lines.
inline constexpr uint32_t kBitmapFontDrawText = 0x439610, kBitmapFontSetTarget = 0x439be0, kBitmapFontGet = 0x439e20,
                          kStrtabLoad = 0x470b50, kStrtabRelease = 0x470da0, kStrtabGet = 0x470fe0,
                          kStrtabSelect = 0x471090, kEntityStatusBlockDraw = 0x4756d0, kBottomStripRestore = 0x4758f0,
                          kTextinputDrawLines = 0x480d70, kNetmsgProcess = 0x4810c0, kTextinputStatusGet = 0x481ab0;
// The text pages.
inline constexpr uint32_t kTextPagesReadD = 0x43eab0, kTextPageShow = 0x43ecf0, kTextPageClose = 0x43f130,
                          kTextPageReset = 0x43f250;
// The world tables.
inline constexpr uint32_t kTableDGet = 0x404c40, kTableBGet = 0x404c70, kTableCGet = 0x404ca0,
                          kFillRecord64Table = 0x406aa0, kRecord64Pick = 0x406ca0;
// The entity table and its checks.
inline constexpr uint32_t kEntityMaxPoints = 0x475160, kEntityCanActDef67 = 0x4753e0,
                          kEntityClassChangeReady = 0x475430, kEntityInsert = 0x477830, kEntityRemoveAtCell = 0x4779c0,
                          kEntityById = 0x477ae0, kEntityCountOfSide = 0x477bf0,
                          kEntityFirstOfSideWithPoints = 0x477ce0, kEntityNextOfSideWithPoints = 0x477d40,
                          kEntityNearestOfSideWithPoints = 0x477ec0, kEntityStartAction = 0x478500,
                          kEntitySetState7ClearPoints = 0x478570, kEntityRefundPoints = 0x4785b0,
                          kEntityStoreUsedCount = 0x478960, kEntityTurnToDirection = 0x4792a0,
                          kEntityCellAheadKind = 0x47a530, kEntityDirectionToNearest = 0x47a8e0,
                          kEntityDirectionStep = 0x47abd0, kEntityAdvanceClear = 0x47b250, kEntityCellUsable = 0x47b410,
                          kMapCellKind16Is2 = 0x47b480, kEntityCanRestoreStrength = 0x47b4c0,
                          kEntityVoicePlay = 0x47b660;
// The map.
inline constexpr uint32_t kMapMarksReset = 0x42ee90, kMapCellAt = 0x42f730, kMapAreaScan = 0x42ff30,
                          kMapTracePath = 0x4305e0, kMapStepInDirection = 0x4308c0, kMapAreaScanC = 0x430a40,
                          kCellTextShow = 0x432ab0;
// The game rules.
inline constexpr uint32_t kRulesResolveStrike = 0x46b450, kLogicStateMachineB = 0x46cca0,
                          kGeometryBetweenPoints = 0x46d400, kRulesActOnCellAhead = 0x46dc60,
                          kLogicStateMachineC = 0x46e220, kRulesEntityScriptAction = 0x46ef50, kLogicRuleB = 0x4706a0,
                          kRulesEntityRestoreStrength = 0x470890;
// The engine binding: the camera block and the engine call wrappers.
inline constexpr uint32_t kViewStateRestore = 0x403510, kCameraSet = 0x403560, kCameraRotateBy = 0x403600,
                          kCameraGet = 0x403780, kCameraMoveBy = 0x4037d0, kEngineRotateVector = 0x4039a0,
                          kEngineGuardedCallA = 0x403b30, kEngineGuardedCallB = 0x403bb0,
                          kEngineGuardedCallH = 0x403e90, kEngineGuardedCallK = 0x403ff0;
// The presentation toolkit.
inline constexpr uint32_t kCameraMoveTo = 0x40eee0;
// The progress record.
inline constexpr uint32_t kProgressOptionFEffective = 0x43afc0, kProgressSidesCompete = 0x43b1f0;
// The mission's head-up display and scene frame.
inline constexpr uint32_t kSceneFrameStep = 0x417e10, kHudDraw = 0x417e70;
// The mission screen.
inline constexpr uint32_t kScreen3Main = 0x41a980, kScreen3SetValueA = 0x41d6a0, kScreen3StatusPanel = 0x41d6b0,
                          kMissionGoalsDraw = 0x45fa00;
// The mission view, its head-up display, the unit panel and the unit orders.
inline constexpr uint32_t kMisauxInit = 0x450a80, kMisauxRelease = 0x450ca0, kMissionViewSetTactical = 0x450f60,
                          kMissionViewSetUnitFocus = 0x4510a0, kMissionViewSetClose = 0x451150,
                          kHudDrawInfoText = 0x451770, kMisauxDraw = 0x451d50, kHudRadarDraw = 0x451e50,
                          kMissionViewStartCamera = 0x452420, kMissionViewFocusUnit = 0x4529d0,
                          kMissionViewCloseAtCell = 0x452e90, kMissionViewCellVisible = 0x453050,
                          kMissionViewTacticalAtCell = 0x453150, kMissionViewReset = 0x453320,
                          kMissionViewReapply = 0x4533d0, kMissionViewSetOverview = 0x453410,
                          kMissionViewClamp = 0x453420, kMissionViewSegmentBlocked = 0x453490,
                          kMissionViewAdjustPosition = 0x453510, kMissionViewFloorHeight = 0x453730,
                          kMisauxGetD4 = 0x4538e0, kMisuiInit = 0x4710e0, kMisuiRelease = 0x471240,
                          kMisuiButtonPress = 0x471310, kMisuiSelectNextUnit = 0x471e00, kMisuiDrawInfoText = 0x471fc0,
                          kUnitOrderDeploy = 0x472780, kUnitOrderDeployApply = 0x472890, kUnitOrderCollect = 0x472920,
                          kUnitOrderSelect = 0x472990, kUnitOrderRelease = 0x472b10, kUnitOrderMove = 0x472d40,
                          kUnitOrderScriptAction = 0x472f10, kUnitOrderAttack = 0x473080, kUnitOrderButton = 0x473250,
                          kUnitOrderTurn = 0x4735d0;
// The saved games.
inline constexpr uint32_t kSavedGameDiscardSlot32 = 0x448a50, kSaveGame = 0x448ad0;
// The effects.
inline constexpr uint32_t kSpawnEffectD = 0x422d40;
}  // namespace screen_at

// Neighbours of the view and the head-up display that the view world records (answer 1 unless set; the option
// record count and progress_check_c answer 0, net_local_player_value 2).
inline constexpr uint32_t kViewLoadResourceFile = 0x4472f0, kViewSpriteDrawClipped = 0x4475d0,
                          kViewClipSetXywh = 0x447b20, kViewRecord64Count = 0x406c10, kViewProgressCountA = 0x43b700,
                          kViewOptionsSetF0 = 0x460450, kViewEntityFirstOfSide = 0x477c20,
                          kViewEntityScanAll = 0x47bc60, kViewNetLocalPlayerValue = 0x436980,
                          kViewNetDestroyPlayer = 0x4353f0, kViewMissionGoalsCheck = 0x45fdb0,
                          kViewProgressOpL = 0x43b960, kViewFirstFlag79Clear = 0x477df0,
                          kViewNextFlag79Clear = 0x477e30, kViewEngineMapSpan = 0x403aa0,
                          kViewEntityTableWord = 0x5229c4;
// net_send's recording (both fixtures): args 0..2 as passed, then the message's class (+0), kind (+6), sender
// word (+8) and the number of its other non-zero bytes.
inline constexpr uint32_t kNetSendAddress = 0x435b30, kNetMessageSize = 538;
inline constexpr uint32_t kSetCursorPosCall = 0x7e5a0020, kSleepCall = 0x7e5a0030;  // how the imports are recorded

// Test addresses of the view world's records.
inline constexpr uint32_t kViewCells = 0x02100000, kViewTableD = 0x02200000, kViewEntities = 0x02300000,
                          kViewTableB = 0x02400000, kViewTableC = 0x02500000;
// The game's switch tables as this fixture lays them down (put_mission_screen_switch_tables):
// - view quadrants 0..3 reach the placements (+x, +y), (+x, -y), (-x, -y), (-x, +y);
inline constexpr uint32_t kViewQuadrantBlocks[4] = {0x452c33, 0x452c6c, 0x452c9f, 0x452d02};
// - the head-up display's buttons: left column rows 0..8 carry the actions 8, 7, 6, 5, 11, 15, 16, none, 9; the
//   right column 1, 3, 4, 2, 12, 14, 13, none, 10; action n's availability is the n-th rule in address order
//   (frames 10, 4, 2, 8, 6, 16, 12, 26, 24, 28, 20, 14, 18, 22, 33, 35);
inline constexpr uint32_t kHudLeftActions[9] = {8, 7, 6, 5, 11, 15, 16, 0, 9};
inline constexpr uint32_t kHudRightActions[9] = {1, 3, 4, 2, 12, 14, 13, 0, 10};
inline constexpr int32_t kHudActionFrames[17] = {-1, 10, 4, 2, 8, 6, 16, 12, 26, 24, 28, 20, 14, 18, 22, 33, 35};
// - keys 0x10 and 0x11 turn the view left and right, keys 0x12..0x21 carry the actions below, others none;
inline constexpr uint32_t kHudKeyActions[16] = {8, 7, 16, 10, 12, 9, 13, 14, 15, 1, 2, 3, 4, 5, 6, 11};
inline constexpr uint8_t kHudTurnLeftKey = 0x10, kHudTurnRightKey = 0x11, kHudFirstActionKey = 0x12;
// - the info line: action n's string is the n-th block's (30, 25, 24, 29, 28, 35, 38, 36, 34, 31, 27, 26, 37,
//   cursor mode 33 / 32, 39, 46);
inline constexpr uint32_t kHudInfoStrings[17] = {0, 30, 25, 24, 29, 28, 35, 38, 36, 34, 31, 27, 26, 37, 0, 39, 46};
inline constexpr uint32_t kHudCursorModeAction = 14;
// - the dispatcher: 1 cursor mode, 2 text pages, 3..6 hand the button over (codes 4, 3, 8, 7), 7 code 6, 8 code
//   5, 9 give up, 10 code 2, 11 next selection, 12 next unit, 13 overview, 14 tactical, 15 close, 16 unit focus;
// - the transitions: codes 0 saved games, 1 settle the sides, 2 saved games to load, 3, 4, 5 reload slots 33, 31,
//   32, 6 save slot 32, 7 and 8 end the turn by kind (1 locally, 2 over the network, 3 and 4 shared).
enum : uint32_t { kCodeSavedGames = 0, kCodeSettle = 1, kCodeSavedGamesLoad = 2, kCodeReload33 = 3,
                  kCodeReload31 = 4, kCodeReload32 = 5, kCodeSave32 = 6, kCodeEndTurn = 7 };

// Lays down the mission screen's and the head-up display's switch tables with the assignment above.
void put_mission_screen_switch_tables(CpuContext& ctx);
// Lays down the unit panel's switch tables: the grid cell of each button code 1..8 (codes 4 and 6 have none),
// each code's availability rule, the key actions (keys 'D' to 'I' actions 0 to 5, the others up to 'W' none),
// each code's info text and each code's order (the action that goes with the button's availability rule).
void put_unit_panel_switch_tables(CpuContext& ctx);

// Test values of the screen's game data.
inline constexpr uint32_t kScreenSurface = 0x03000000, kScreenDisplayPitch = 2048;
inline constexpr uint32_t kScreenPicturePixels = 0x02000000;
inline constexpr uint32_t kScreenTimerLabel = 0x0e100000;  // what strtab_get answers
inline constexpr uint32_t kScreenFontBase = 7;             // bitmap_font_get (n) answers 7 + n
// The frame-rate doubles at 0x4b1200, 0x4b1208, 0x4b1210: scale, the "same tick" elapsed value, numerator.
inline constexpr double kScreenRateScale = 1.0, kScreenRateSameTick = 0.0, kScreenRateNumerator = 20000.0;

}  // namespace recomp::test
