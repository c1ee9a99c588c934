// The network road's clicks: connection types, host or join, the name pages, the network games, the search and
// the network players page.
#include <gtest/gtest.h>

#include "main_menu2/menu2_fixture.h"

namespace recomp::test {
namespace {

using namespace menu_at;
using namespace menu2_at;

// Drives screen1_click, which picks an action from the page number and the item clicked. The page
// routines are doubles, so the calls by name show where a click leads, and the messages sent are
// kept in a vector of their own.
class NetworkClicks : public Menu2Test {
protected:
    NetworkClicks() {
        bind_crt_import(0x5256c0, "msvcrt.dll", "sprintf");
        import_double<0x525590>("GetLocalTime", 1);
        plan(0x525590).effect = [](CpuContext& c) {
            const uint16_t fields[8] = {2026, 12, 4, 17, 9, 5, 59, 0};  // 09:05:59
            // Eight 16-bit fields in the order of SYSTEMTIME, with the hour fifth and the minute
            // sixth. Both are below ten, so a missing leading zero would show in the session name.
            for (uint32_t i = 0; i < 8; ++i) write16(c, arg(c, 0) + 2 * i, fields[i]);
            return 1u;
        };
        game_double<0x461e80>("display_mode", 0, 3);
        game_double<0x434c90>("net_query_dplay3", 1);
        game_double<0x435510>("net_sessions_refresh");
        game_double<0x434d20>("net_session_create", 2);
        // Bit 1 keeps the text of argument 1, the session name; the 16 for net_session_join below
        // is bit 4, for its argument 4.
        plan(0x434d20).text_args = 2;
        game_double<0x4351a0>("net_create_player", 1);
        plan(0x4351a0).text_args = 1;
        game_double<0x436620>("net_session_guid", 2);
        plan(0x436620).effect = [](CpuContext& c) {
            // Gives each session four words of its own: session 3 gets 0xD0 to 0xD3, so a wrong
            // row or a swapped word is noticed.
            for (uint32_t i = 0; i < 4; ++i) write32(c, arg(c, 1) + 4 * i, 0xA0 + 16 * arg(c, 0) + i);
            return arg(c, 1);
        };
        game_double<0x434e50>("net_session_join", 5);
        plan(0x434e50).text_args = 16;
        game_double<0x4355e0>("net_session_desc_read");
        game_double<0x436980>("net_local_player_value", 0, 1);
        game_double<0x480b50>("textinput_begin");
        game_double<0x4602e0>("settings_save");
        game_double<page_host>("menu_page_host");
        game_double<page_join>("menu_page_join");
        game_double<page_search>("menu_page_search");
        game_double<page_net_choice>("menu_page_net_choice");
        game_double<page_sessions>("menu_page_sessions");
        game_double<screen1_page>("screen1_page");
        game_double<assign_sides>("menu_assign_network_sides");
        plan(0x435b30).effect = [this](CpuContext& c) {  // net_send: subtype, number and target kept
            // The message is read at the time of the call, as the sender may reuse its buffer: a
            // 16-bit subtype at +6 and a number at +8.
            sent.push_back({read16(c, arg(c, 1) + 6), read32(c, arg(c, 1) + 8), arg(c, 0)});
            return 1u;
        };
        request_ = 0x7C000000u;
    }
    // Starts each click from a known state. The 0x5555 in the request word makes a write by the
    // click visible, and the calls and messages kept belong to this click alone.
    uint32_t click(uint32_t page_number, uint32_t item) {
        put32(page, page_number);
        put32(request_, 0x5555);
        forget_calls();
        sent.clear();
        return call_cdecl(screen1_click, {item, request_});
    }
    uint32_t request() { return read32(ctx, request_); }
    struct Sent {
        uint32_t subtype, number, target;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> sent;
    uint32_t request_ = 0;
};

TEST_F(NetworkClicks, ConnectionRows) {
    put32(provider_top, 1);
    put_words(provider_rows, {5, 6, 999, 7, 8, 9, 10, 11, 12, 13});
    // The row is the top plus the item: 1 + 1 is the 999 entry, which counts as blank, and 1 + 2
    // is the 7 expected in the query below.
    EXPECT_EQ(click(1, 1), 0u);  // row 2: blank
    EXPECT_TRUE(call_names().empty());
    click(1, 2);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"net_query_dplay3", "menu_page_net_choice"}));
    EXPECT_EQ(calls_named("net_query_dplay3")[0].args[0], 7u);
    // When the query fails the click ends there, and the next page is not opened.
    plan(0x434c90).result = 0;
    click(1, 0);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"net_query_dplay3"}));
    // A row past the table's ten entries does nothing.
    put32(provider_top, 5);
    // 5 + 7 is 12, beyond the last index of 9, so the table must not be read there.
    click(1, 7);
    EXPECT_TRUE(call_names().empty());
}

TEST_F(NetworkClicks, HostOrJoin) {
    click(2, 0);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"menu_page_host"}));
    click(2, 1);
    // The display is given up before the session refresh and taken back only after the sessions
    // page has been set up.
    EXPECT_EQ(call_names(),
              (std::vector<std::string>{"display_mode", "display_present_alt", "rend_deactivate_display",
                                        "net_sessions_refresh", "menu_page_sessions", "display_mode",
                                        "rend_activate_display"}));
    // A failed refresh ends on the main page instead of the sessions page.
    plan(0x435510).result = 0;
    click(2, 1);
    EXPECT_EQ(call_names().back(), "menu_page_main");
    click(2, 2);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"menu_page_main"}));
}

TEST_F(NetworkClicks, HostCreatesTheGame) {
    put_record(0, true, "Ada");
    write8(ctx, side_count, 3);
    EXPECT_EQ(click(3, 1), 0u);
    auto create = calls_named("net_session_create");
    ASSERT_EQ(create.size(), 1u);
    // The first argument is the side count put in above.
    EXPECT_EQ(create[0].args[0], 3u);
    // The session is named after the player and the local time in hours and minutes; the seconds
    // are left out.
    EXPECT_EQ(create[0].texts[1], "Ada 09:05");
    EXPECT_EQ(calls_named("net_create_player")[0].texts[0], "Ada");
    EXPECT_EQ(calls_named("progress_op_f")[0].args, (std::vector<uint32_t>{0, 1}));
    std::vector<std::string> numbered;
    for (const MenuCall& c : calls_named("strtab_copy")) numbered.push_back(std::to_string(c.args[0]) + c.texts[1]);
    // Strings 50 to 53 are given numbered player names, counted from 1.
    EXPECT_EQ(numbered, (std::vector<std::string>{"50Player 1", "51Player 2", "52Player 3", "53Player 4"}));
    EXPECT_EQ(call_names().back(), "screen1_page");
    // The session cannot be made: back to the main page. The player cannot be made: the page stays.
    plan(0x434d20).result = 0;
    click(3, 1);
    EXPECT_EQ(call_names().back(), "menu_page_main");
    // No player may be made for a session that does not exist.
    EXPECT_FALSE(called("net_create_player"));
    plan(0x434d20).result = 1;
    plan(0x4351a0).result = 0;
    click(3, 1);
    // Nothing is called after the failed player, so no page routine runs.
    EXPECT_EQ(call_names().back(), "net_create_player");
    click(3, 2);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"menu_page_main"}));
}

TEST_F(NetworkClicks, SessionRowsAndJoining) {
    plan(0x4366a0).result = 4;
    put32(session_top, 0);
    put_record(3, true, "Bo");
    // Items count from 0, so item 4 is outside a list of four. The sessions are still enumerated,
    // but no join follows.
    click(5, 4);  // the fifth row with four sessions listed
    EXPECT_EQ(call_names(), (std::vector<std::string>{"net_enum_sessions"}));
    click(5, 3);
    auto join = calls_named("net_session_join");
    ASSERT_EQ(join.size(), 1u);
    // The clicked row's session id is passed as four separate words, 0xD0 to 0xD3, ahead of the
    // name taken from record 3.
    EXPECT_EQ(join[0].args[0], 0xA0u + 48);
    EXPECT_EQ(join[0].args[3], 0xA3u + 48);
    EXPECT_EQ(join[0].texts[4], "Bo");
    EXPECT_EQ(call_names().back(), "menu_page_join");
    plan(0x434e50).result = 0;
    click(5, 0);
    EXPECT_EQ(call_names().back(), "menu_page_main");
}

TEST_F(NetworkClicks, SearchAndJoinPages) {
    strings()[3] = "Searching";
    plan(0x4366a0).result = 0;
    click(6, 0);
    // The message comes up and is held for a second before the search page is set again and the
    // sessions are enumerated.
    EXPECT_EQ(call_names(), (std::vector<std::string>{"strtab_get", "msglog_init", "Sleep", "menu_page_search",
                                                      "net_enum_sessions"}));
    EXPECT_EQ(calls_named("msglog_init")[0].texts[0], "Searching");
    EXPECT_EQ(calls_named("Sleep")[0].args[0], 1000u);
    EXPECT_EQ(calls_named("net_enum_sessions")[0].args[0], 1u);
    plan(0x4366a0).result = 2;
    click(6, 0);
    // With at least one session found the click goes on to the list; with none it stayed on the
    // search page.
    EXPECT_EQ(call_names().back(), "menu_page_sessions");
    click(6, 1);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"menu_page_net_choice"}));
    put_record(0, true, "Cy");
    click(7, 1);
    // Joining fills in the same four player names as hosting does.
    EXPECT_EQ(calls_named("strtab_copy").size(), 4u);
    EXPECT_EQ(call_names().back(), "menu_page_roster");
    plan(0x4351a0).result = 0;
    click(7, 1);
    // Here a failed player leads back to the main page, unlike on the host's name page, which
    // stays.
    EXPECT_EQ(call_names().back(), "menu_page_main");
    click(7, 2);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"menu_page_main"}));
}

TEST_F(NetworkClicks, PlayersPageActions) {
    put32(session_role, 1);
    click(4, 2);
    // With role 1 a click on a player's row sends two messages, 23 and then 3, to that row's
    // number alone.
    EXPECT_EQ(sent, (std::vector<Sent>{{23, 0, 2}, {3, 0, 2}}));
    click(4, 6);
    // Item 6 sends the same pair to 0x223ee in place of a single row, then leaves for the main
    // page.
    EXPECT_EQ(sent, (std::vector<Sent>{{23, 0, 0x223ee}, {3, 0, 0x223ee}}));
    EXPECT_EQ(call_names().back(), "menu_page_main");
    put32(session_role, 2);
    click(4, 6);
    // With role 2 the same item sends one message, subtype 24, and not the pair.
    EXPECT_EQ(sent, (std::vector<Sent>{{24, 0, 0x223ee}}));
    put_text(progress, "m12");
    click(4, 5);
    EXPECT_EQ(call_names().back(), "screen1_page");
    // The mission name is copied out of the progress data on the way to the page.
    EXPECT_EQ(get_cstr(mission_stem), "m12");
    // A target that is none of the page's actions is the common exit.
    put32(0x44fbe0 + 20, 0x44e6f0);
    EXPECT_EQ(click(4, 9), 0u);
    EXPECT_TRUE(call_names().empty());
}

TEST_F(NetworkClicks, HostStartsTheGame) {
    plan(0x436780).effect = [](CpuContext& c) {
        write_guest_cstr(c, arg(c, 1), "Dee");
        return 1u;
    };
    uint32_t request_at_read = 0;
    plan(0x4355e0).effect = [this, &request_at_read](CpuContext&) {
        // Notes the request word while the description is being read, to show that it was set
        // before that call and not at the end.
        request_at_read = read32(ctx, request_);
        return 0u;  // a failing read does not stop the start
    };
    // Turned into a whole number by cutting: 19.5 becomes 19, where rounding to the nearest would
    // give 20.
    random_value = 19.5;
    // This click returns 1, where the other clicks whose result is checked here return 0.
    EXPECT_EQ(click(4, 7), 1u);
    EXPECT_EQ(request(), 16u);
    EXPECT_EQ(request_at_read, 16u);
    // Subtype 21 carries the drawn number, the same 19 that is stored in misbox, so the receivers
    // and this machine work with one value.
    EXPECT_EQ(sent, (std::vector<Sent>{{3, 0, 0x223ee}, {21, 19, 0x223ee}}));
    EXPECT_EQ(read32(ctx, misbox), 19u);
    EXPECT_EQ(calls_named("Sleep")[0].args[0], 2000u);
    // The name returned by the double at 0x436780 replaces the "Ada" set by the fixture.
    EXPECT_EQ(get_cstr(settings_name), "Dee");
    EXPECT_EQ(calls_named("net_player_op")[0].args[0], 1u);
    std::vector<std::string> names = call_names();
    // Gives the position of a name's first call. A name that was not called gives the size of the
    // list, which is past every real position.
    auto at = [&names](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    // Sides are assigned before the description is read, and text input begins only after that.
    EXPECT_LT(at("menu_assign_network_sides"), at("net_session_desc_read"));
    EXPECT_LT(at("net_session_desc_read"), at("textinput_begin"));
    EXPECT_EQ(names.back(), "settings_save");
}

}  // namespace
}  // namespace recomp::test
