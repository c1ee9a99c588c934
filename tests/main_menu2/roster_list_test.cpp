// The network players page's contents (screen1_list).
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "main_menu2/menu2_fixture.h"

namespace recomp::test {
namespace {

using namespace menu_at;
using namespace menu2_at;

// Runs screen1_list against scripted network calls and checks the texts, records and panel calls
// it leaves behind. The doubles read players, versions, player_count and local_slot_value at call
// time, so a test fills those first and then calls list(). list() empties the call log before the
// run; copied() and calls_args() then read that log, while entry() reads string entries rewritten
// in guest memory. Records and string entries last through a test, so a second run starts from
// what the first one left.
class RosterList : public Menu2Test {
protected:
    RosterList() {
        game_double<0x436730>("net_player_entry", 2);
        // Gives the slot's number counted from 1 and its name, so slot 2 with "Guest" yields "3
        // Guest". A slot missing from the map returns 0 and leaves the buffer unwritten.
        plan(0x436730).effect = [this](CpuContext& c) -> uint32_t {
            auto found = players.find(arg(c, 0));
            if (found == players.end()) return 0;
            write_guest_cstr(c, arg(c, 1), std::to_string(arg(c, 0) + 1) + " " + found->second);
            return 1;
        };
        plan(0x436a30).effect = [this](CpuContext& c) -> uint32_t {
            auto found = versions.find(arg(c, 0));
            if (found == versions.end()) return 0;
            write32(c, arg(c, 1), found->second.first);
            write_guest_cstr(c, arg(c, 2), found->second.second);
            return 1;
        };
        game_double<0x436840>("net_session_guid_check", 4);
        plan(0x436840).effect = [this](CpuContext&) { return player_count; };
        game_double<0x4368b0>("net_local_value_b");
        plan(0x4368b0).effect = [this](CpuContext&) { return local_slot_value; };
        game_double<0x481a50>("textinput_message_flag", 0, 0);
        game_double<0x4508e0>("menu_players_ready", 0, 1);
        put_text(0x4c35ac, "none");
        put_text(0x4ca40c, " (");
        put_text(0x4ca408, ")");
        put_text(0x4c60c8, " - ");
        put_text(0x4c4884, "Map");
        put_words(0x4b16e0, {0x11111111, 0x22222222, 0x33333333, 0x44444444});
        put32(0x514328, 0);
        // The length of each seeded text is the room a number gets when it is written in place:
        // four characters in entry 151, two in entries 59, 156 and 159.
        strings()[151] = "0000";
        strings()[59] = "00";
        strings()[156] = "00";
        strings()[159] = "00";
        strings()[200] = "wait host";
        strings()[201] = "wait set-up";
        strings()[202] = "wait versions";
        strings()[203] = "wait message";
        plan(0x470fe0).effect = [this](CpuContext& c) -> uint32_t {  // entries keep what is written in place
            uint32_t index = arg(c, 0);
            if (index > 400) return 0;
            // Each entry has 0x200 bytes of its own, so entry 151 lies at 0x7D012E00. It is seeded
            // on the first request; later requests find the written number still there, until a
            // test clears `written`.
            uint32_t at = 0x7D000000 + 0x200 * index;
            if (written.insert(index).second) write_guest_cstr(c, at, strings()[index]);
            return at;
        };
        // Active from the start, so a record found inactive later was turned off by the run.
        for (uint32_t r = 0; r < 12; ++r) put_record(r, true, "");
    }
    // The last copy wins, and "(unset)" tells an entry that was not copied from one that was given
    // an empty text.
    std::string copied(uint32_t entry) {
        std::string text = "(unset)";
        for (const MenuCall& c : calls_named("strtab_copy"))
            if (c.args[0] == entry) text = c.texts[1];
        return text;
    }
    std::string entry(uint32_t index) { return get_cstr(0x7D000000 + 0x200 * index); }
    std::vector<std::vector<uint32_t>> calls_args(const std::string& name) {
        std::vector<std::vector<uint32_t>> out;
        for (const MenuCall& c : calls_named(name)) out.push_back(c.args);
        return out;
    }
    uint32_t list() {
        forget_calls();
        return call_cdecl(screen1_list, {});
    }

    std::map<uint32_t, std::string> players;
    std::map<uint32_t, std::pair<uint32_t, std::string>> versions;
    std::set<uint32_t> written;
    uint32_t player_count = 0xFFFFFFFFu, local_slot_value = 0xFFFFFFFFu;
};

TEST_F(RosterList, HostWithPlayersInSlots0And2) {
    put32(session_role, 1);
    players = {{0, "Host"}, {2, "Guest"}};
    versions = {{0, {150, "1.50"}}, {2, {0, "1.20"}}};
    player_count = 2;
    local_slot_value = 0;
    put_text(progress, "m04");
    put32(roster_flag, 1);
    list();
    EXPECT_EQ(copied(42), "1 Host (1.50)");
    EXPECT_EQ(copied(43), "");
    EXPECT_EQ(copied(44), "3 Guest");  // version number 0: no version text
    EXPECT_EQ(copied(45), "");
    // On the host, records 1 to 3 follow the slots of the same number: off for the empty slots 1
    // and 3, on for slot 2.
    EXPECT_FALSE(active(1));
    EXPECT_TRUE(active(2));
    EXPECT_FALSE(active(3));
    EXPECT_TRUE(active(11));
    EXPECT_FALSE(active(10));
    EXPECT_EQ(calls_named("net_session_guid_check")[0].args,
              (std::vector<uint32_t>{0x11111111, 0x22222222, 0x33333333, 0x44444444}));
    // The last argument is 178, 208 or 238 for role 0, 1 or 2, and the first panel_op_b argument
    // goes 6, 7, 8 in step with it.
    EXPECT_EQ(calls_named("text_record_box_helper_c")[0].args, (std::vector<uint32_t>{4, 0xFFFFFFFFu, 208}));
    EXPECT_EQ(calls_named("panel_op_b")[0].args[0], 7u);
    EXPECT_EQ(copied(57), "m04");
    EXPECT_EQ(calls_args("panel_op_d"), (std::vector<std::vector<uint32_t>>{{12, 1, 3, 0, 0}}));
}

TEST_F(RosterList, VersionTextsThatAreNotShown) {
    put32(session_role, 1);
    players = {{0, "A"}, {1, "B"}};
    // Slot 0 has a version number other than 0 and still gets no suffix: the text "none" hides it
    // too.
    versions = {{0, {150, "none"}}, {1, {150, "1.50"}}};
    list();
    EXPECT_EQ(copied(42), "1 A");
    EXPECT_EQ(copied(43), "2 B (1.50)");
}

TEST_F(RosterList, JoinedPlayersGetNoButtons) {
    put32(session_role, 2);
    players = {{0, "Host"}, {1, "Me"}, {3, "Other"}};
    player_count = 3;
    local_slot_value = 1;
    put_text(progress, "m04");
    put32(roster_flag, 1);
    list();
    for (uint32_t r : {1u, 2u, 3u, 6u, 11u}) EXPECT_FALSE(active(r)) << r;
    EXPECT_TRUE(active(10));
    EXPECT_EQ(calls_named("text_record_box_helper_c")[0].args[2], 238u);
    EXPECT_EQ(calls_named("panel_op_b")[0].args[0], 8u);
}

TEST_F(RosterList, WithoutASession) {
    put32(session_role, 0);
    put32(roster_flag, 0);
    list();
    for (uint32_t slot = 42; slot <= 45; ++slot) EXPECT_EQ(copied(slot), "");
    EXPECT_FALSE(active(11));
    EXPECT_TRUE(active(10));
    EXPECT_EQ(calls_named("text_record_box_helper_c")[0].args[2], 178u);
    EXPECT_EQ(calls_named("panel_op_b")[0].args[0], 6u);
    // The roster flag is off with role 0: the separator alone, and the waiting colours.
    EXPECT_EQ(copied(57), " - ");
    EXPECT_EQ(calls_args("panel_op_d").back(), (std::vector<uint32_t>{12, 6, 7, 0, 0}));
}

// Each waiting case puts one condition out of place, so no order of precedence is tested. With the
// roster flag at 0 the role picks the text: "wait set-up" for role 1, "wait host" for role 2.
TEST_F(RosterList, WaitingTexts) {
    struct Case {
        uint32_t role, ready, roster, message;
        std::string status;
    } cases[] = {
        {1, 0, 1, 0, "m04 - wait versions"}, {1, 1, 0, 0, "m04 - wait set-up"}, {2, 1, 0, 0, "m04 - wait host"},
        {1, 1, 1, 1, "m04 - wait message"},  {1, 1, 1, 0, "m04"},
    };
    put_text(progress, "m04");
    for (const Case& c : cases) {
        put32(session_role, c.role);
        plan(0x4508e0).result = c.ready;
        put32(roster_flag, c.roster);
        plan(0x481a50).result = c.message;
        list();
        EXPECT_EQ(copied(57), c.status) << c.status;
        auto selects = calls_args("strtab_select");
        if (c.status != "m04") EXPECT_EQ(selects, (std::vector<std::vector<uint32_t>>{{3}, {0}}));
        else EXPECT_TRUE(selects.empty());
    }
    // An empty stem with nothing awaited leaves entry 57 alone.
    put_text(progress, "");
    // Relies on the last case above, which left the players ready, the roster flag on and no
    // message pending.
    list();
    EXPECT_EQ(copied(57), "(unset)");
}

TEST_F(RosterList, SettingsLabelsAndNumbers) {
    struct Case {
        uint32_t s, t, u;
        // Pairs of panel_op_c arguments, compared in call order. The first pair follows t: {14,
        // 153} for 1, {14, 154} for 0. With s at 1, panel 22 takes text 39 instead of 157 and
        // comes after panel 23.
        std::vector<std::vector<uint32_t>> labels;
        bool shown;
    } cases[] = {
        {1, 1, 0, {{14, 153}, {23, 153}, {22, 39}, {25, 159}}, false},
        {1, 0, 0, {{14, 154}, {23, 153}, {22, 39}, {25, 159}}, false},
        {0, 1, 1, {{14, 153}, {22, 157}, {23, 153}, {25, 159}}, false},
        {0, 0, 0, {{14, 154}, {22, 157}, {23, 154}, {25, 159}}, true},
    };
    put32(roster_flag, 1);
    for (const Case& c : cases) {
        put32(progress_1f0, c.s);
        put32(progress_1f8, c.t);
        put32(progress_1f4, c.u);
        list();
        EXPECT_EQ(calls_args("panel_op_c"), c.labels);
        std::vector<uint32_t> areas;
        for (const MenuCall& call : calls_named(c.shown ? "panel_op_a" : "panel_op_b"))
            if (call.args[0] >= 18) areas.push_back(call.args[0]);
        EXPECT_EQ(areas, (std::vector<uint32_t>{18, 19, 20, 21}));
    }
    // The numbers, each cut to its entry's room: the points (2500 fits "0000"), +0x1e8, +0x1ec, the check byte.
    written.clear();
    put32(progress_1e8, 12345);
    write8(ctx, progress_1ec, 7);
    list();
    EXPECT_EQ(entry(151), "2500");
    // 12345 loses its tail in a two-character entry, while the 7 below is written without padding.
    EXPECT_EQ(entry(59), "12");
    EXPECT_EQ(entry(156), "7");
    EXPECT_EQ(entry(159), "30");
    // The mission's points text, and no check byte.
    plan(0x43b1f0).result = 1;
    // The low byte of 0x100 is 0, so a test of the whole word would still find a value here. The
    // last label changes from 159 to 154.
    plan(0x43afc0).result = 0x100;
    written.clear();
    list();
    EXPECT_EQ(entry(151), "Map");
    EXPECT_EQ(calls_args("panel_op_c").back(), (std::vector<uint32_t>{25, 154}));
}

}  // namespace
}  // namespace recomp::test
