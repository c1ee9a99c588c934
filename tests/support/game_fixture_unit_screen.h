// Fixture for the unit screen's translations: a recording double at every neighbour the screen calls (each call
// kept in order with its arguments, and the text of a chosen argument) but the sprite set's accessors, which only
// read the set and run as they are; the real wsprintfA and sprintf behind the executable's import slots; and the
// test values of the screen's data: the mission-name switch's case table and texts, the switch tables of the
// frame, the input and the closing page, and the typed codes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/game_fixture.h"
#include "support/recording_doubles.h"

namespace recomp::test {

namespace unit_at {
// The mission-name switch: its case table (entry code - 51), the exit and the case blocks (case n, 1 to 77).
inline constexpr uint32_t text_cases = 0x45c538, text_exit = 0x45c52d;
uint32_t text_case_block(uint32_t n);
// The mission-name texts: the three shared ones and the 74 slots 8 bytes apart (slot 0 the highest).
inline constexpr uint32_t shared_text1 = 0x4c4280, shared_text19 = 0x4c0470, shared_text38 = 0x4c4288;
inline constexpr uint32_t name_slot(uint32_t k) { return 0x4cadbc - 8 * k; }

// The state block's fields.
inline constexpr uint32_t scan_value = 0x510a30, page = 0x510a38, list_def67 = 0x510a3c, list_def42 = 0x510a40,
                          list_mode = 0x510a44, chosen_entity = 0x510a48, model_object = 0x510a4c,
                          model_turn = 0x510a50, picture_hidden = 0x510a54, model_shown = 0x510a94,
                          picture_handle = 0x510a98, picture_frame = 0x510ba0, picture_colours = 0x510ba4,
                          page9_category = 0x510ba8, mission_part = 0x510bac, roster_first = 0x510bb0,
                          resource_handle = 0x510bb4, camera_x = 0x510bb8, camera_y = 0x510bbc, camera_z = 0x510bc0,
                          camera_a = 0x510bc4, camera_b = 0x510bc8, camera_c = 0x510bcc, hover_cell = 0x510bd4,
                          selected = 0x510c3c, selected_cell = 0x510c40, view_dx = 0x510c44, view_dy = 0x510c48,
                          map_redraw = 0x510c4c, view_turn = 0x510c50, mission_byte = 0x510c58,
                          class_low = 0x510c5c, class_high = 0x510c5d, mission_flag = 0x510c5e,
                          view_turn_step = 0x510d28, backdrop_camera = 0x510d2c, page_digit = 0x510d44,
                          opening_scene = 0x510d48, end_sound_slot = 0x510da8, turn_side = 0x510dac,
                          scene_x = 0x510db0, scene_y = 0x510db4, scene_w = 0x510db8, scene_h = 0x510dbc,
                          scene_keep = 0x510dc0, fps_frames = 0x510dd0, debug_overlay = 0x510de0,
                          code_entry = 0x510df0, code_buffer = 0x510df4;
inline constexpr uint32_t end_text_height = 0x5107e8, mission_sample_slot = 0x5107ec;
// Records of other code.
inline constexpr uint32_t progress = 0x509d18, turn_counter = progress + 0x105, side = progress + 0x11a,
                          kind = progress + 0x1d0, choice = progress + 0x1d1;
inline constexpr uint32_t header_mission_byte = 0x4fced0 + 0x223, header_script = 0x4fced0 + 0x353;
inline constexpr uint32_t variable_a = 0x50bf70;
inline constexpr uint32_t mouse_x = 0x511af8, mouse_y = 0x511afc, mark_x = 0x511b00, mark_y = 0x511b04,
                          left_button = 0x511b08, right_button = 0x511b09;
inline constexpr uint32_t focused = 0x509a30, editing = 0x5057f0, run_flag = 0x523040, pointer_warp = 0x523044,
                          window = 0x523038, display_path = 0x512a78, display_pitch_word = 0x512a9c;
inline constexpr uint32_t tracked(uint32_t handle) { return 0x50de50 + 74 * handle; }
// Import slots.
inline constexpr uint32_t wsprintf_slot = 0x52584c, sprintf_slot = 0x5256c0, send_message_slot = 0x525820,
                          sleep_slot = 0x5255c4, tick_slot = 0x525588;

// What the doubles answer: the display, the panel picture, the fonts, the string texts.
inline constexpr uint32_t screen = 0x03000000, pitch = 1280, panel = 0x03400000, panel_pitch = 1280,
                          font_base = 7;
inline constexpr uint32_t strings = 0x0e100000;  // strtab_get (n) answers strings + 0x100 x n
inline constexpr uint32_t one_text_format = 0x4c12b4;  // laid down as "%s"

// The switch tables, laid down with our own block addresses where the code picks blocks by the table's own
// entries: the page table (pages 1 to 8).
inline constexpr uint32_t page_table = 0x454f5c;
inline constexpr uint32_t page_text = 0x454e00, page_unit = 0x454e10, page_default = 0x454e20,
                          page_direct = 0x454e30, page_map = 0x454e40, page_scene = 0x454e50;
// The key switch and the button switch, named by the game's blocks.
inline constexpr uint32_t key_index = 0x455854, key_actions = 0x455824, button_actions = 0x4558d0;
inline constexpr uint32_t key_text_entry = 0x4551d0, key_activate = 0x4551fc, key_next = 0x4554f9,
                          key_previous = 0x4554f2, key_open_code = 0x45526a, key_append = 0x4552a3,
                          key_mark_cell = 0x4552e7, key_side_points = 0x45534c, key_mark_group = 0x4553ba,
                          key_camera = 0x455425, key_report = 0x455148, key_nothing = 0x455813;
inline constexpr uint32_t code_start = 0x4ca864, code_append = 0x4ca860, code_word = 0x4ca85c;
// The step switch and the preset switch.
inline constexpr uint32_t step_index = 0x45cf8c, step_cases = 0x45cf2c, preset_index = 0x45d38c,
                          preset_cases = 0x45d354;
// The closing page's line kinds and its end marker.
inline constexpr uint32_t line_kinds = 0x457410, end_marker = 0x4c4868;
inline constexpr uint32_t line_bright = 0x457305, line_ruled = 0x45733a, line_plain = 0x457387,
                          line_light = 0x4573a3, line_none = 0x4573c7;
}  // namespace unit_at

using UnitCall = RecordedCall;
using UnitWorld = RecordingWorld;
UnitWorld& unit_world();

class UnitScreenTest : public GameTest {
protected:
    UnitScreenTest();

    UnitWorld& world() { return unit_world(); }
    std::vector<UnitCall> calls_to(uint32_t address) const { return unit_world().calls_to(address); }
    size_t count(uint32_t address) const { return calls_to(address).size(); }
    // The addresses of the recorded calls to any of the given addresses, in order.
    std::vector<uint32_t> order_of(std::initializer_list<uint32_t> addresses) const {
        return unit_world().order_of(addresses);
    }
    void answer(uint32_t address, uint32_t value) { world().results[address] = value; }
    void effect(uint32_t address, std::function<uint32_t(CpuContext&)> fn) { world().effects[address] = std::move(fn); }
    void forget_calls() { world().calls.clear(); }
    // Puts a recording double at one of the unit screen's own translations.
    void double_translation(uint32_t address);
    // Calls reported through the empty report hook while f runs.
    uint32_t reports_during(const std::function<void()>& f);

    // The case table in the game's order as our test value: codes 51 to 127 name the cases 1 to 77 in turn,
    // codes 128 and 129 the exit. The shared texts read "alpha", "bravo" and "charlie"; slot k reads "m" and k.
    void put_mission_names();
    static std::string slot_text(uint32_t k) { return "m" + std::to_string(k); }
    // The page table: pages 1, 2, 6, 8 their drawings, 5 the direct text page, 3, 4, 7 the default.
    void put_page_table();
    // The key switch, the button switch and the codes of GameTest::put_unit_screen_input_tables.
    void put_input_tables();

public:
    static constexpr uint8_t kClassOf[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

protected:
    // String n of the string table (what strtab_get answers for n).
    void put_string(uint32_t n, const std::string& text);
    uint32_t string_at(uint32_t n) const { return unit_at::strings + 0x100 * n; }
    // A tracked block: its record's block address.
    void put_tracked(uint32_t handle, uint32_t block);

private:
    std::shared_ptr<std::map<uint32_t, GuestFn>> own_doubles_;
};

}  // namespace recomp::test
