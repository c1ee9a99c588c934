// Fixture for the main menu's second part: the first part's fixture, the second part's data, the translations
// that the first part's fixture doubles put back, and doubles for the neighbours the second part calls.
#pragma once

#include <cstdint>
#include <string>

#include "support/menu_fixture.h"
#include "support/game_fixture_main_menu2.h"

namespace recomp::test {

namespace menu2_at {
inline constexpr uint32_t page_host = 0x44d210, page_join = 0x44d2e0, page_search = 0x44d3b0,
                          screen1_page = 0x44dbb0, setup_draw_callback = 0x44dba0, missions_fill = 0x44d440,
                          mission_rows_show = 0x44d690, setup_show = 0x44d740, campaign_start = 0x450950,
                          mission_chosen = 0x44fce0, page_frame_draw = 0x450370, screen1_list = 0x44c9e0,
                          roster_receive = 0x44fdf0, send_setup = 0x450440, assign_sides = 0x450300,
                          screen6_init = 0x47bcf0, clear_first_word = 0x47bcd0, set_first_word = 0x47bce0;
inline constexpr uint32_t header = 0x4fced0, header_kind = 0x4fced0 + 0x222, side_count = 0x509d18 + 0x118,
                          own_side = 0x509d18 + 0x11a, edition = 0x509d18 + 0x1d1, misbox = 0x5125ac,
                          settings_name = 0x512a04, empty_string = 0x4fa524;
inline constexpr uint32_t progress_1e8 = 0x509d18 + 0x1e8, progress_1ec = 0x509d18 + 0x1ec,
                          progress_1f0 = 0x509d18 + 0x1f0, progress_1f4 = 0x509d18 + 0x1f4,
                          progress_1f8 = 0x509d18 + 0x1f8, progress_1fc = 0x509d18 + 0x1fc;
}  // namespace menu2_at

class Menu2Test : public MenuTest {
protected:
    Menu2Test();

    // Puts the translation registered at an address back in place of the double there.
    void translated(uint32_t address);
    // Text record i's active word and text.
    void put_record(uint32_t i, bool active, const std::string& text);
    bool active(uint32_t i) const { return read32(ctx, record(i)) != 0; }

    uint32_t count_a = 1;  // what progress_count_a answers
    double random_value = 7.9;  // what random_int leaves on the x87 stack
};

}  // namespace recomp::test
