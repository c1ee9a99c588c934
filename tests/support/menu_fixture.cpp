/*
 * Builds the menu's surroundings in the constructor: one shared object holds a plan for each
 * doubled function address or import slot, and the log of the calls made. A doubled call finds its
 * plan by key, logs its arguments, then runs the plan's effect or takes its fixed result and
 * returns that to the menu. Registering a double replaces its whole plan, so effects and text
 * masks are set only after the double they belong to. Tests read the log back through call_names
 * and calls_named.
 */
#include "support/menu_fixture.h"

#include "support/byte_results.h"

namespace recomp::test {

// The recorders are plain functions, one per key, with no state of their own, so they reach the
// plans and the log through this one object. It outlives each fixture, and MenuTest's constructor
// empties it.
MenuDoubles& menu_doubles() {
    static MenuDoubles d;
    return d;
}

namespace {
// Each index has a slot of 0x200 bytes, so a text must fit in 511 characters and its terminator or
// it runs into the next slot. Indices 0 to 400 take up 0x7D000000 to 0x7D0321FF.
constexpr uint32_t kStringsBase = 0x7D000000, kStringSlot = 0x200;
constexpr uint32_t kStartupTextBuffer = 0x510780;
}  // namespace

MenuTest::MenuTest() {
    // Drops the plans and calls of the test before, among them a strtab_get effect that still
    // points at that test's fixture. It must come before the first double is registered: a
    // recorder whose plan is missing throws at plans.at.
    menu_doubles() = {};
    put_main_menu_data();
    bind_service(0x52584c, "user32.dll", "wsprintfA");

    // String tables.
    game_double<0x470b50>("strtab_load", 2);
    game_double<0x470fe0>("strtab_get", 1);
    // Writes the text into its slot anew at each call, so a test may change strings() at any time
    // before the menu asks. Index 3, for example, is answered with 0x7D000600. The index is
    // unsigned, so a negative one also counts as past 400 and gets 0.
    plan(0x470fe0).effect = [this](CpuContext& c) -> uint32_t {
        uint32_t index = arg(c, 0);
        if (index > 400) return 0;
        uint32_t at = kStringsBase + kStringSlot * index;
        auto found = strings_.find(index);
        write_guest_cstr(c, at, found == strings_.end() ? "" : found->second);
        return at;
    };
    game_double<0x471090>("strtab_select", 1);
    game_double<0x470e60>("strtab_copy", 2);
    game_double<0x470da0>("strtab_release", 1);
    game_double<0x45f290>("msglog_init", 1);
    game_double<0x417d30>("mission_unload");

    // Panel, records, script.
    game_double<0x43bf30>("panel_init", 1);
    game_double<0x43c280>("panel_release");
    game_double<0x43caf0>("panel_picture_load", 1);
    game_double<0x43c650>("panel_redraw_all");
    game_double<0x43ccc0>("panel_copy_rect");
    // The answer reads as -1 when taken as a signed number.
    game_double<0x43c500>("panel_redraw", 2, 0xFFFFFFFFu);
    game_double<0x43d550>("panel_script_text_a", 1);
    game_double<0x43d5c0>("panel_script_text_b", 1);
    game_double<0x43c6e0>("panel_op_a", 1);
    game_double<0x43c720>("panel_op_b", 1);
    game_double<0x43e5e0>("panel_op_e", 1);
    game_double<0x43e650>("panel_op_f", 1, 7);
    game_double<0x43d6c0>("panel_list_a", 1);
    game_double<0x43d6f0>("panel_list_b", 2);
    game_double<0x43d770>("panel_list_c", 3);
    game_double<0x43d7d0>("panel_list_d", 1, 0);
    game_double<0x43c450>("game_script_file_run", 1);
    game_double<0x43a720>("text_records_load", 1);
    game_double<0x43a7c0>("text_records_free");
    game_double<0x43aaf0>("text_record_select", 1);
    game_double<0x43abb0>("focus_next", 0, 0xFFFFFFFFu);
    game_double<0x43ac10>("focus_previous", 0, 0xFFFFFFFFu);
    game_double<0x43ac80>("text_record_box_helper_c", 3);
    game_double<0x43ecf0>("text_page_show", 3);
    game_double<0x43f130>("text_page_select");
    game_double<0x4392e0>("text_format", 5, 0);

    // Display, mouse, cursor, drawing.
    game_double<0x4617b0>("display_begin", 0, menu_at::surface);
    game_double<0x461880>("display_end");
    game_double<0x4618d0>("display_present", 2);
    game_double<0x4620e0>("display_present_alt");
    game_double<0x461d00>("display_fallback_update", 3, 0);
    game_double<0x461e20>("display_read_client_size");
    game_double<0x447b20>("clip_set_xywh", 4);
    game_double<0x45ef50>("mouse_read_position");
    game_double<0x45f0c0>("cursor_reset");
    game_double<0x45f0f0>("cursor_draw");
    game_double<0x45f030>("cursor_select", 1);
    game_double<0x45f270>("cursor_set_shape", 1);
    game_double<0x45f200>("cursor_show", 1);
    game_double<0x460d30>("options_draw_a", 3);
    game_double<0x460ed0>("options_draw_b", 2);
    game_double<0x460520>("options_mouse", 4, 0);
    game_double<0x463f00>("rect_halve_brightness", 6, 0x55);
    game_double<0x463d80>("draw_line", 8);
    game_double<0x439e20>("bitmap_font_get", 1);
    // Gives each font number an answer of its own that is not 0: number 2 gives 0x102.
    plan(0x439e20).effect = [](CpuContext& c) { return 0x100 + arg(c, 0); };
    game_double<0x439be0>("bitmap_font_set_target", 3);
    game_double<0x439c60>("bitmap_font_layout_text", 3);
    // The width goes to the address in the third argument, so a test can work out positions by
    // hand: a text of five characters is 40 wide.
    plan(0x439c60).effect = [](CpuContext& c) {  // eight pixels a character
        write32(c, arg(c, 2), 8 * guest_strlen(c, arg(c, 1)));
        return 1u;
    };
    game_double<0x439610>("bitmap_font_draw_text", 10);

    // Shell.
    game_double<0x4472f0>("load_resource_file", 2);
    // The answer 1 is only the return value; what the caller goes on to use is the 42 written
    // through its second argument.
    plan(0x4472f0).effect = [](CpuContext& c) {
        write32(c, arg(c, 1), 42);
        return 1u;
    };
    game_double<0x4632b0>("data_path_fmt", 2, kDataPathResult);
    game_double<0x463150>("data_path", 1, kDataPathResult);
    // Both path doubles answer this one address whatever they are asked for, so a test tells the
    // paths apart by the recorded arguments.
    put_text(kDataPathResult, "C:\\GAME\\DATA\\");
    game_double<0x44b070>("tracked_free", 1);
    game_double<0x47eea0>("classify_virtual_key", 3);
    game_double<0x47efa0>("classify_control_key", 3);
    game_double<0x453df0>("startup_text", 0, kStartupTextBuffer);
    put_text(kStartupTextBuffer, "");
    game_double<0x47f2e0>("limit_frame_rate", 2);
    game_double<0x42e690>("switch_mode");

    // CD music and files.
    game_double<0x42be50>("cd_stop");
    game_double<0x42bd80>("cd_open");
    game_double<0x42c040>("cd_track_op", 1);
    game_double<0x42bc10>("cd_play_track");
    game_double<0x42c130>("music_play_if_enabled", 3);
    game_double<0x4389e0>("data_file_open", 2);
    // The handle is handed back through the first argument, so a later file_read or CloseHandle
    // can be checked for 0x4444.
    plan(0x4389e0).effect = [](CpuContext& c) {
        write32(c, arg(c, 0), 0x4444);
        return 1u;
    };
    game_double<0x438bd0>("file_read", 3);

    // Network.
    game_double<0x434fa0>("net_shutdown");
    game_double<0x434bf0>("net_reset_tables");
    game_double<0x4365c0>("net_providers_enumerate");
    game_double<0x436600>("net_query_or_shutdown", 1);
    game_double<0x4367f0>("net_provider_name", 2);
    game_double<0x4366a0>("net_enum_sessions", 1, 0);
    game_double<0x4366c0>("net_session_entry_name", 2);
    game_double<0x436710>("net_local_name_get", 1);
    game_double<0x4368f0>("net_local_name_set", 1);
    game_double<0x436780>("net_player_op", 2, 0);
    game_double<0x435140>("net_enum_players");
    game_double<0x435b30>("net_send", 3);
    game_double<0x436a30>("net_player_version_get", 3, 0);

    // Progress record, entity store, the unit screen.
    game_double<0x43b6a0>("progress_op_f", 2);
    game_double<0x43b410>("progress_update_b");
    game_double<0x43aff0>("progress_slot", 1, 2500);
    game_double<0x43afc0>("progress_check_a", 0, al_result(30));  // a byte result: AL over other upper bytes
    game_double<0x43ad20>("progress_init");
    game_double<0x478600>("entity_store_clear");

    // The menu's later parts and the saved-games screen.
    game_double<0x44dbb0>("screen1_page");
    game_double<0x44c9e0>("screen1_list");
    game_double<0x44fdf0>("menu_roster_receive", 0, 0);
    game_double<0x450300>("menu_assign_network_sides");
    game_double<0x450950>("menu_campaign_start");
    game_double<0x44d690>("menu_mission_rows_show", 1);
    game_double<0x448770>("saved_games_set_mode", 1);

    // The engine's display entries, through their pointer words.
    game_double<menu_at::rend_activate>("rend_activate_display");
    game_double<menu_at::rend_deactivate>("rend_deactivate_display");
    // The two doubles stand at addresses picked for the tests; with these words set, a call
    // through either word lands in its recorder.
    put32(0x4f9f1c, menu_at::rend_activate);
    put32(0x4f84dc, menu_at::rend_deactivate);

    // Arguments that point at texts, often the caller's locals.
    for (auto [key, mask] : std::initializer_list<std::pair<uint32_t, uint32_t>>{
             {0x42c040, 1}, {0x4389e0, 2}, {0x439610, 2}, {0x439c60, 2}, {0x470e60, 2}, {0x43d6f0, 2},
             {0x45f290, 1}, {0x4368f0, 1}, {0x4392e0, 8}})
        plan(key).text_args = mask;

    // Windows services.
    import_double<0x5255c4>("Sleep", 1);
    // Imports are stdcall, so the recorder itself takes the arguments off the stack. The count
    // must therefore be exact: SetCursorPos with 2 removes eight bytes, and a wrong count would
    // leave the caller's stack shifted.
    import_double<0x5257c0>("SetCursorPos", 2);
    import_double<0x5255ec>("CloseHandle", 1);
}

// Names repeat as often as the calls were made, so a test can compare whole sequences, order
// included.
std::vector<std::string> MenuTest::call_names() const {
    std::vector<std::string> out;
    for (const MenuCall& c : menu_doubles().calls) out.push_back(c.name);
    return out;
}

// Answers copies in call order, which stay valid after forget_calls; a name that was never called
// gives an empty list.
std::vector<MenuCall> MenuTest::calls_named(const std::string& name) const {
    std::vector<MenuCall> out;
    for (const MenuCall& c : menu_doubles().calls)
        if (c.name == name) out.push_back(c);
    return out;
}

}  // namespace recomp::test
