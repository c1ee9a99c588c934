// The unit panel's, the orders' and the cell clicks' world: the view world of the mission screen's fixture with a
// map and units, recording doubles at every neighbour the panel, the orders, the clicks, the input handler and
// the goals call, a net_send that keeps whole messages, and the panel's switch tables laid down with this file's
// assignment of codes to blocks.
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "sporewake/mission_screen/mission_screen_state.h"
#include "sporewake/mission_view/unit_panel_state.h"
#include "support/game_fixture_mission_screen.h"

namespace recomp::test {

namespace mv = sporewake::mission_view;
namespace ms = sporewake::mission_screen;

// The panel's tables as laid down here:
// - codes 1, 2, 3, 5, 7, 8 sit at the grid cells (0,0), (1,0), (0,1), (2,0), (1,1), (2,1); 4 and 6 have none;
// - availability: code 1 can-act (frame 2), 2 cell-ahead check (4), 3 Def67 limit (6), 5 reserve (8), 7 not yet
//   acted (10), 8 the cell ahead (12); 4 and 6 none;
// - keys 'D', 'E', 'F', 'G', 'H', 'I' name the codes 1, 2, 5, 7, 8, 3, every other key 'D'..'W' none;
// - info strings: codes 1, 2, 3, 5, 7, 8 show the strings 40, 41, 42, 43, 44, 45;
// - button actions: code 1 rule h, 2 refund, 3 restore strength, 4 Def67 switch, 5 state 7, 6 spawn events,
//   7 rule h, 8 refund.
inline constexpr uint32_t kPanelSpriteSet = 0x04a00000, kPanelColourTable = 0x04b00000;
inline constexpr uint32_t kPanelSpritesHandle = 72, kPanelColoursHandle = 73;
inline constexpr uint32_t kPanelTarget = 0x03100000, kPanelPitch = 1280;

struct PanelWorld {
    std::vector<std::vector<uint8_t>> messages;    // every message net_send was given, whole
    std::map<uint32_t, std::deque<uint32_t>> sequences;  // answers taken in turn before the fixed answer
    uint32_t option = 8, option_distance = 0;     // what records_transform_a writes
    int32_t move_cost = 0;                         // what map_area_scan_b writes as the cost
    std::vector<uint32_t> file_bytes;              // what file_write wrote, byte by byte
};
PanelWorld& panel_world();

class PanelTest : public MissionViewTest {
protected:
    PanelTest();

    PanelWorld& panel() { return panel_world(); }
    // The translation at this address runs again in place of its recording double.
    void use_translation(uint32_t address);
    // Answers taken in turn by the recording double at the address (then its fixed answer).
    void answer_in_turn(uint32_t address, std::initializer_list<uint32_t> values);
    // A unit `id` of side `side` with `points` on cell (x, y).
    uint32_t put_side_unit(uint32_t id, uint32_t x, uint32_t y, uint8_t side, uint8_t points);
    uint32_t unit_record(uint32_t id) const { return kViewEntities + 91 * id; }
    void put_acting(uint8_t kind, uint8_t turn, uint8_t side);
    void put_lock(uint32_t value) {
        put32(mv::kProgressWordA, 0);
        put32(mv::kProgressWordB, value);
    }
    void put_mouse(int32_t x, int32_t y) {
        put32(mv::kMouseX, static_cast<uint32_t>(x));
        put32(mv::kMouseY, static_cast<uint32_t>(y));
    }
    std::vector<uint32_t> frames_drawn() const;
    // The addresses of the recorded calls to any of the given addresses, in order.
    std::vector<uint32_t> order_of(std::initializer_list<uint32_t> addresses) const;
};

}  // namespace recomp::test
