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
