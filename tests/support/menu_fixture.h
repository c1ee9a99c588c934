// Fixture for the main menu's tests: the menu's data with its test values, wsprintfA of the runtime behind the
// executable's import slot, and a recording double at every neighbour the menu calls, each call kept in order.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/mod/guest_string.h"
#include "support/game_fixture_main_menu.h"
#include "support/shell_fixture.h"

namespace recomp::test {

struct MenuCall {
    std::string name;
    std::vector<uint32_t> args;
    std::vector<std::string> texts;  // by argument: the text it pointed at during the call, for text arguments
};

// A double's name, argument count, convention and answer; `effect`, when set, runs and gives the answer.
struct MenuPlan {
    std::string name;
    unsigned args = 0;
    bool stdcall = false;
    uint32_t result = 1;
    std::function<uint32_t(CpuContext&)> effect;
    uint32_t text_args = 0;  // bit n: argument n points at a text, kept with the call
};

struct MenuDoubles {
    std::map<uint32_t, MenuPlan> plans;  // by the address or import slot it stands at
    std::vector<MenuCall> calls;
};
MenuDoubles& menu_doubles();

template <uint32_t Key>
void menu_recorder(CpuContext& ctx) {
    MenuPlan& plan = menu_doubles().plans.at(Key);
    MenuCall call{plan.name, {}, {}};
    for (unsigned i = 0; i < plan.args; ++i) {
        call.args.push_back(arg(ctx, i));
        call.texts.push_back((plan.text_args >> i & 1) != 0 ? read_guest_cstr(ctx, arg(ctx, i)) : std::string());
    }
    menu_doubles().calls.push_back(call);
    uint32_t result = plan.effect ? plan.effect(ctx) : plan.result;
    if (plan.stdcall) return_stdcall(ctx, plan.args, result);
    else return_cdecl(ctx, result);
}

// Addresses the tests use.
namespace menu_at {
inline constexpr uint32_t screen1_init = 0x44b220, screen1_leave = 0x44b4e0, screen1_redraw = 0x44b580,
                          screen1_main = 0x44b5e0, set_word = 0x44bc50, set_entry_flag = 0x44bc60,
                          screen1_input = 0x44b710, screen1_click = 0x44dcd0, page_main = 0x44c170,
                          page_providers = 0x44c580, page_net_choice = 0x44c820, page_roster = 0x44c8b0,
                          page_sessions = 0x44c740, page_12 = 0x44c330, page_splash = 0x44bca0,
                          page_credits = 0x44c050, splash_callback = 0x44bc70, providers_fill = 0x44c410,
                          provider_rows_show = 0x44c4e0, sessions_fill = 0x44c620, session_rows_show = 0x44c6a0,
                          startup_options_apply = 0x450540, set_net_return = 0x450530,
                          players_ready = 0x4508e0, credits_draw = 0x44bd90;
// The menu's words.
inline constexpr uint32_t resource_handle = 0x50fb88, mission_stem = 0x50fb90, provider_rows = 0x50fdd0,
                          page = 0x50fdf8, show_splash = 0x50fdfc, entry_flag = 0x50fe00, net_return = 0x50fe04,
                          pending = 0x50fe08, credits_y = 0x50fe1c, credits_delay = 0x50fe20,
                          mission_top = 0x50fe28, session_top = 0x50fe2c, provider_top = 0x50fe30,
                          roster_flag = 0x4ca1c8;
inline constexpr uint32_t setup_points = 0x50fdc0, setup_points_fixed = 0x50fd90, setup_1e8 = 0x50fe38,
                          setup_1ec = 0x50fdc4, setup_1f8 = 0x50fe34, setup_1f4 = 0x50fd98, setup_1fc = 0x50fd94,
                          setup_1f0 = 0x50fb8c;
// Neighbours' words.
inline constexpr uint32_t text_records = 0x508bc0, hovered = 0x509a30, current = 0x509a34,
                          edit_active = 0x5057f0, edit_saved = 0x5058ae, edit_buffer = 0x50580c,
                          edit_max_width = 0x505800, edit_max_length = 0x505804, edit_font = 0x505808,
                          progress = 0x509d18, game_kind = 0x509d18 + 0x1d0, add_on = 0x509a40,
                          session_role = 0x504614, session_active = 0x504608, local_slot = 0x5043ec,
                          provider_count = 0x5043e0, cd_state = 0x4fe670, display_path = 0x512a78,
                          pitch = 0x512a9c, pixel_format = 0x512aa0, run_flag = 0x523040,
                          display_record = 0x4fed04, mouse_x = 0x511af8, mouse_y = 0x511afc,
                          left_button = 0x511b08, right_button = 0x511b09, version_number = 0x522ed0,
                          version_text = 0x523078, text_input_message = 0x524004, text_input = 0x523fec,
                          script_a = 0x50bf70, draw_callback = 0x50b294, unit_screen_word = 0x510d48,
                          requested = 0x4fea50;
inline constexpr uint32_t surface = 0x21000000;  // what display_begin answers
inline constexpr uint32_t rend_activate = 0x7E200000, rend_deactivate = 0x7E200010;
}  // namespace menu_at

class MenuTest : public ShellTest {
protected:
    MenuTest();

    template <uint32_t Address>
    void game_double(const std::string& name, unsigned args = 0, uint32_t result = 1) {
        menu_doubles().plans[Address] = MenuPlan{name, args, false, result, nullptr};
        register_function(Address, menu_recorder<Address>);
    }
    template <uint32_t Slot>
    void import_double(const std::string& name, unsigned args = 0, uint32_t result = 1) {
        menu_doubles().plans[Slot] = MenuPlan{name, args, true, result, nullptr};
        bind_import(Slot, menu_recorder<Slot>);
    }
    MenuPlan& plan(uint32_t key) { return menu_doubles().plans.at(key); }

    std::vector<std::string> call_names() const;
    std::vector<MenuCall> calls_named(const std::string& name) const;
    bool called(const std::string& name) const { return !calls_named(name).empty(); }
    void forget_calls() { menu_doubles().calls.clear(); }

    // The string table that strtab_get answers from: entries that a test sets, others empty; 0 past 400.
    std::map<uint32_t, std::string>& strings() { return strings_; }
    // Text record i's words and text.
    uint32_t record(uint32_t i) const { return menu_at::text_records + 119 * i; }
    std::string record_text(uint32_t i) const { return get_cstr(record(i) + 0x14); }

private:
    std::map<uint32_t, std::string> strings_;
};

}  // namespace recomp::test
