/*
 * Sets up guest memory and the function table for the menu's second part: its data, the translated
 * code of the routines under test, and doubles for the neighbours they call. Several doubles
 * answer from the fixture's members at the time of the call, so a test can change count_a or
 * random_value after construction and still be heard. Other doubles read and write guest memory,
 * mostly text records, so that the routines see the results of their own calls. A test that needs
 * a further routine's real code calls translated() after this constructor has run, since a double
 * may sit at the same address.
 */
#include "main_menu2/menu2_fixture.h"

#include "cpu/registration.h"

namespace recomp::test {

Menu2Test::Menu2Test() {
    put_main_menu2_data();
    for (uint32_t address : {menu2_at::screen1_page, menu2_at::mission_rows_show, menu2_at::campaign_start,
                             menu2_at::screen1_list, menu2_at::roster_receive, menu2_at::assign_sides})
        translated(address);
    bind_crt_import(0x525610, "msvcrt.dll", "_itoa");
    bind_crt_import(0x5256c4, "msvcrt.dll", "atoi");

    plan(0x43aaf0).effect = [this](CpuContext& c) {  // text_record_select: the record inactive
        // An index of 30 or more writes nothing but still answers 1.
        if (arg(c, 0) < 30) write32(c, record(arg(c, 0)), 0);
        return 1u;
    };
    game_double<0x461300>("settings_player_name", 0, menu2_at::settings_name);
    game_double<0x43c760>("panel_op_c", 2);
    game_double<0x43c8b0>("panel_op_d", 5);
    game_double<0x43e6f0>("page_list_entry", 1, 134);
    game_double<0x43eab0>("text_pages_read_d", 8);
    game_double<0x43acd0>("text_record_position", 3);
    plan(0x43acd0).effect = [this](CpuContext& c) {
        uint32_t i = arg(c, 0);
        // An inactive record answers 0 and leaves both output words as they were; an active one
        // hands out its words at +4 and +8.
        if (read32(c, record(i)) == 0) return 0u;
        write32(c, arg(c, 1), read32(c, record(i) + 4));
        write32(c, arg(c, 2), read32(c, record(i) + 8));
        return 1u;
    };
    game_double<0x43b700>("progress_count_a");
    plan(0x43b700).effect = [this](CpuContext&) { return count_a; };
    game_double<0x43b0a0>("progress_side_points_set", 2);
    game_double<0x43b1f0>("progress_check_c", 0, 0);
    game_double<0x43b2e0>("progress_op_c", 1);
    game_double<0x43b600>("progress_op_d", 1);
    // Four entries of 20 bytes each: index 3 gives the first address plus 60, and index 4 or above
    // gives 0.
    plan(0x43b600).effect = [](CpuContext& c) { return arg(c, 0) < 4 ? 0x509d18 + 0x11b + 20 * arg(c, 0) : 0u; };
    game_double<0x43bf00>("progress_name_set");
    game_double<0x43b5c0>("progress_side_name_set", 2);
    game_double<0x43be80>("progress_file_check", 0, 1);
    game_double<0x478710>("entity_store_setup_defaults", 1);
    game_double<0x438980>("data_file_exists", 1);
    game_double<0x438eb0>("cd_path", 1);
    plan(0x438eb0).effect = [](CpuContext& c) {
        write_guest_cstr(c, arg(c, 0), "D:\\");
        return 1u;
    };
    game_double<0x419520>("mission_header_peek", 1);
    game_double<0x419ba0>("mission_title_text", 2);
    plan(0x419ba0).effect = [](CpuContext& c) {
        // The title is the first argument's text unchanged, so tests can foretell a row's title
        // from the name passed in.
        write_guest_cstr(c, arg(c, 1), read_guest_cstr(c, arg(c, 0)));
        return 1u;
    };
    game_double<0x419ce0>("mission_text_helper_a", 1);
    // Returns an address inside the caller's text, not a copy: "#12345_Hidden prefix" is entered
    // seven characters on, at "Hidden prefix".
    plan(0x419ce0).effect = [](CpuContext& c) { return arg(c, 0) + (read8(c, arg(c, 0)) == '#' ? 7u : 0u); };
    game_double<0x419cf0>("mission_text_helper_b", 2);
    game_double<0x4638e0>("random_int", 2);
    plan(0x4638e0).effect = [this](CpuContext& c) {
        // The number travels on the x87 stack and the 0 returned is not the result. The caller has
        // to pop the value, and a fraction such as 7.9 shows how it is turned into a whole number.
        fpu_push(c, random_value);
        return 0u;
    };
    game_double<0x44fce0>("menu_mission_chosen");
    game_double<0x450440>("menu_send_setup");
    game_double<0x44d740>("menu_setup_show");
    game_double<0x44d440>("menu_missions_fill");
    game_double<0x44c8b0>("menu_page_roster");
    game_double<0x44c170>("menu_page_main");
    game_double<0x44c580>("menu_page_providers");
    game_double<0x44c330>("menu_page_12");
    game_double<0x44b580>("screen1_redraw");
    // Each mask has one bit per argument, so 1 keeps the text that argument 0 points to at the
    // time of the call.
    for (auto [key, mask] :
         std::initializer_list<std::pair<uint32_t, uint32_t>>{{0x419520, 1}, {0x438980, 1}, {0x419ba0, 1}})
        plan(key).text_args = mask;
    put_text(menu2_at::settings_name, "Ada");
}

// Searches the registered translations by address. An address with no entry changes nothing and
// gives no error, so a mistyped one leaves the double in place.
void Menu2Test::translated(uint32_t address) {
    for (const GuestFunctionEntry& f : registered_guest_functions())
        if (f.address == address) register_function(address, f.fn);
}

// The active word is the record's first, and the text starts 0x14 bytes in.
void Menu2Test::put_record(uint32_t i, bool on, const std::string& text) {
    put32(record(i), on ? 1 : 0);
    put_text(record(i) + 0x14, text);
}

}  // namespace recomp::test
