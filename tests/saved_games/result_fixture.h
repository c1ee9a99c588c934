// Fixture for the mission result screen: the saved games' fixture with the progress record's own accessors
// translated, and doubles for the rest of the screen's neighbours.
#pragma once

#include "saved_games/saved_fixture.h"

namespace recomp::test {

namespace result_at {
inline constexpr uint32_t screen4_init = 0x45d3f0, screen4_main_entry = 0x45d7a0, screen4_main = 0x45d7b0,
                          screen4_input = 0x45d9d0, screen4_leave = 0x45d690, show_results = 0x45dc60,
                          show_quit = 0x45e5a0, show_notice = 0x45e620, screen4_click = 0x45e900,
                          draw_results = 0x45de20, draw_stat_row = 0x45e690, status_label = 0x45ea60,
                          draw_best_units = 0x45eb90, pick_best_units = 0x45eb10, clip_save = 0x45ed30;
inline constexpr uint32_t sprites = 0x511960, anim_sprites = 0x511964, anim_colours = 0x511968,
                          anim_tick = 0x51196c, page = 0x511978, best_ids = 0x511980, best_units = 0x511988;
inline constexpr uint32_t progress = 0x509d18, game_kind = progress + 0x1d0, side_count = progress + 0x118,
                          present = progress + 0x108, entries = progress + 0x230, names = progress + 0x11b,
                          own_side = progress + 0x11a;
inline constexpr uint32_t script_a = 0x50bf70, draw_callback = 0x50b294, selection = 0x509a30,
                          entity_table = 0x7B000000;
}  // namespace result_at

class ResultTest : public SavedTest {
protected:
    ResultTest();

    // Sides 0 to n - 1 in the record, those in `present` taking part, with the given totals and statuses.
    void sides(uint32_t n, std::initializer_list<uint32_t> present_sides);
    void side_total(uint32_t side, int32_t total);
    void side_status(uint32_t side, uint32_t status);
    uint32_t record_active(uint32_t i) const { return read32(ctx, 0x508bc0 + 119 * i); }
};

}  // namespace recomp::test
