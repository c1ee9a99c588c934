// The new-game clicks: the campaign choice, the sides page and the game set-up page.
#include <gtest/gtest.h>

#include "main_menu2/menu2_fixture.h"

namespace recomp::test {
namespace {

using namespace menu_at;
using namespace menu2_at;

// Sends clicks to screen1_click and checks the record texts, set-up words, calls and requested
// screen that follow. click() selects the page, puts 0x5555 in the request word, clears the call
// log and passes the item number with the word's address; a request that still reads 0x5555 was
// not written. Page 8 is the campaign choice, page 10 the game set-up and page 12 the sides page.
// Several clicks decide by the text a record shows, so the strings seeded in the constructor are
// inputs as well as expected results. State carries over between clicks in one test.
class SetupClicks : public Menu2Test {
protected:
    SetupClicks() {
        game_double<0x448770>("saved_games_set_mode", 1);
        // Rebuilding a page is only recorded here, so the records keep what the click itself
        // wrote.
        game_double<screen1_page>("screen1_page");
        strings()[91] = "Kind 4";
        strings()[92] = "Kind 3";
        strings()[94] = "One side";
        strings()[95] = "Sides";
        strings()[130] = "Fixed";
        strings()[131] = "Free";
        strings()[139] = "Off";
        strings()[140] = "On";
        request_ = 0x7C000000u;
    }
    uint32_t click(uint32_t page_number, uint32_t item) {
        put32(page, page_number);
        put32(request_, 0x5555);
        forget_calls();
        return call_cdecl(screen1_click, {item, request_});
    }
    uint32_t request() { return read32(ctx, request_); }
    std::vector<uint32_t> first_args(const std::string& name) {
        std::vector<uint32_t> out;
        for (const MenuCall& c : calls_named(name)) out.push_back(c.args[0]);
        return out;
    }
    uint32_t request_ = 0;
};

// The new value is worked out from the text shown in the record, and text that is not a number
// counts as 0. The limit is tested before the step: 11 becomes 13 although 12 is the limit, and 35
// becomes 45 although 40 is, while a value at the limit goes to 0.
TEST_F(SetupClicks, CountedValueRecords) {
    struct Case {
        uint32_t item, fixed;
        std::string before, after;
        uint32_t word;
    } cases[] = {
        {12, 1, "1499", "2000", setup_points}, {12, 1, "1500", "3000", setup_points},
        {12, 1, "2499", "3000", setup_points}, {12, 1, "2500", "1000", setup_points},
        {12, 0, "2900", "3000", setup_points}, {12, 0, "3000", "0", setup_points},
        {12, 0, "-250", "-150", setup_points}, {12, 0, "many", "100", setup_points},
        {12, 1, "many", "2000", setup_points}, {13, 0, "11", "13", setup_1e8},
        {13, 0, "12", "0", setup_1e8},         {13, 0, "x", "2", setup_1e8},
        {15, 0, "3", "4", setup_1ec},          {15, 0, "4", "0", setup_1ec},
        {15, 0, "", "1", setup_1ec},           {17, 0, "35", "45", setup_1fc},
        {17, 0, "40", "0", setup_1fc},         {17, 0, "?", "10", setup_1fc},
    };
    for (const Case& c : cases) {
        put32(setup_1f8, c.fixed);
        put_record(c.item, true, c.before);
        EXPECT_EQ(click(10, c.item), 0u);
        EXPECT_EQ(record_text(c.item), c.after) << c.item << " " << c.before;
        // Read as a signed number because the points can be negative: -250 steps to -150.
        EXPECT_EQ(read_i32(ctx, c.word), std::stoi(c.after)) << c.item << " " << c.before;
        EXPECT_EQ(call_names(), (std::vector<std::string>{"screen1_redraw"}));
        EXPECT_EQ(request(), 0x5555u);
    }
}

TEST_F(SetupClicks, FixedPointsSwitch) {
    write8(ctx, side_count, 3);
    put32(setup_points_fixed, 1800);
    struct Case {
        std::string before, after;
        // Switching to "Fixed" rounds the points to the nearest thousand, while switching to
        // "Free" leaves 1700 alone. A text that is neither of the two also gives "Free".
        uint32_t word, points_before, points_after;
    } cases[] = {{"Free", "Fixed", 1, 1499, 1000}, {"Free", "Fixed", 1, 2499, 2000}, {"Free", "Fixed", 1, 2500, 3000},
                 {"Fixed", "Free", 0, 1700, 1700}, {"other", "Free", 0, 1700, 1700}};
    for (const Case& c : cases) {
        put_record(14, true, c.before);
        put32(setup_points, c.points_before);
        EXPECT_EQ(click(10, 14), 0u);
        EXPECT_EQ(record_text(14), c.after);
        EXPECT_EQ(read32(ctx, setup_1f8), c.word);
        EXPECT_EQ(read32(ctx, setup_points), c.points_after);
        EXPECT_EQ(call_names().back(), "screen1_redraw");
        EXPECT_EQ(call_names()[call_names().size() - 2], "menu_setup_show");
        if (c.word == 1) {
            EXPECT_EQ(first_args("text_record_select"), (std::vector<uint32_t>{13, 15}));
            EXPECT_EQ(first_args("panel_op_b"), (std::vector<uint32_t>{4, 7}));
            auto sets = calls_named("progress_side_points_set");
            ASSERT_EQ(sets.size(), 3u);
            // The sides get the 1800 from setup_points_fixed, not the rounded setup_points, with
            // one call for each of the three sides.
            EXPECT_EQ(sets[2].args, (std::vector<uint32_t>{2, 1800}));
        } else {
            EXPECT_TRUE(active(13));
            EXPECT_TRUE(active(15));
            EXPECT_EQ(first_args("panel_op_a"), (std::vector<uint32_t>{4, 7}));
            EXPECT_FALSE(called("progress_side_points_set"));
        }
    }
}

TEST_F(SetupClicks, OnOffSwitches) {
    put_record(16, true, "Off");
    click(10, 16);
    EXPECT_EQ(record_text(16), "On");
    EXPECT_EQ(read32(ctx, setup_1f4), 1u);
    EXPECT_EQ(call_names(),
              (std::vector<std::string>{"strtab_get", "strtab_get", "menu_setup_show", "screen1_redraw"}));
    // The second click reads the "On" that the first one wrote, so the two must run in this order.
    click(10, 16);
    EXPECT_EQ(record_text(16), "Off");
    EXPECT_EQ(read32(ctx, setup_1f4), 0u);
    // Record 18 also empties the mission and rebuilds the page; turning it off sets 2000 points.
    put32(mission_top, 20);
    put32(setup_points, 700);
    put_record(18, true, "Off");
    click(10, 18);
    EXPECT_EQ(read32(ctx, setup_1f0), 1u);
    // Turning the switch on keeps the 700 points; turning it off below is what replaces them.
    EXPECT_EQ(read32(ctx, setup_points), 700u);
    EXPECT_EQ(read32(ctx, mission_top), 0u);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"strtab_get", "strtab_get", "progress_name_set", "screen1_page",
                                                      "screen1_redraw"}));
    click(10, 18);
    EXPECT_EQ(read32(ctx, setup_1f0), 0u);
    EXPECT_EQ(read32(ctx, setup_points), 2000u);
}

TEST_F(SetupClicks, MissionRows) {
    std::vector<std::string> rows = {"m0", "m1", "m2", "#12345_Title"};
    plan(0x43d770).effect = [&rows](CpuContext& c) {
        uint32_t row = arg(c, 1);
        if (row >= rows.size()) return 0u;
        write_guest_cstr(c, arg(c, 2), rows[row]);
        return 1u;
    };
    plan(0x419cf0).effect = [](CpuContext& c) {
        write_guest_cstr(c, arg(c, 1), read_guest_cstr(c, arg(c, 0)));
        return 1u;
    };
    // The list is scrolled by two, so a click on record 1 picks row 2 + 1 = 3, the row with the
    // longer name.
    put32(mission_top, 2);
    put_record(1, true, "Title");
    put_record(21, false, "text");
    EXPECT_EQ(click(10, 1), 0u);
    EXPECT_EQ(calls_named("panel_list_c")[0].args[1], 3u);
    // The stem keeps the row's full name, while text entry 123 gets the plain title.
    EXPECT_EQ(get_cstr(mission_stem), "#12345_Title");
    EXPECT_EQ(calls_named("panel_op_c")[0].args, (std::vector<uint32_t>{2, 123}));
    EXPECT_EQ(calls_named("strtab_copy")[0].args[0], 123u);
    EXPECT_EQ(calls_named("strtab_copy")[0].texts[1], "Title");
    EXPECT_TRUE(active(21));
    EXPECT_EQ(call_names().back(), "screen1_redraw");
    EXPECT_TRUE(called("menu_mission_chosen"));
    // A row showing the empty text does nothing.
    put_record(5, true, "");
    EXPECT_EQ(click(10, 5), 0u);
    // Even the redraw is left out.
    EXPECT_TRUE(call_names().empty());
}

TEST_F(SetupClicks, BackByGameKindAndTheMissionText) {
    struct Case {
        uint8_t kind;
        std::vector<std::string> calls;
    } cases[] = {{1, {"menu_page_main"}}, {2, {"menu_page_roster"}}, {4, {"menu_page_main"}}, {0, {}}, {5, {}}};
    for (const Case& c : cases) {
        write8(ctx, game_kind, c.kind);
        put32(mission_top, 30);
        EXPECT_EQ(click(10, 19), 0u);
        EXPECT_EQ(call_names(), c.calls) << int(c.kind);
        // The scroll position goes back to 0 also for kinds 0 and 5, which open no page.
        EXPECT_EQ(read32(ctx, mission_top), 0u);
    }
    put_text(progress, "m03");
    click(10, 21);
    auto reads = calls_named("text_pages_read_d");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].args, (std::vector<uint32_t>{progress, 220, 120, 200, 500, 0, 66, 48}));
}

TEST_F(SetupClicks, StartOfAGameAgainstTheComputer) {
    // One side in kind 3: no set-up word written, the number drawn, the turn screen requested.
    put_text(mission_stem, "m05");
    put32(setup_1f8, 1);
    put32(setup_points, 2200);
    // A value that differs from setup_1f8, so that a copy of the set-up word would show.
    put32(progress_1f8, 77);
    write8(ctx, game_kind, 3);
    count_a = 1;
    random_value = 13.9;
    EXPECT_EQ(click(10, 20), 1u);
    EXPECT_EQ(request(), 16u);
    // The fraction is dropped, not rounded: 13.9 gives 13.
    EXPECT_EQ(read32(ctx, misbox), 13u);
    EXPECT_EQ(calls_named("random_int")[0].args, (std::vector<uint32_t>{1, 20}));
    EXPECT_EQ(read32(ctx, progress_1f8), 77u);
    EXPECT_FALSE(called("progress_side_points_set"));
    EXPECT_EQ(get_cstr(progress), "m05");
    // Two sides: the set-up words written into the record.
    write8(ctx, side_count, 2);
    count_a = 2;
    put32(setup_1e8, 8);
    // The record keeps the low byte, so 0x102 is stored as 2.
    put32(setup_1ec, 0x102);
    put32(setup_1fc, 30);
    put32(setup_1f4, 1);
    put32(setup_1f0, 0);
    write8(ctx, game_kind, 4);
    EXPECT_EQ(click(10, 20), 1u);
    EXPECT_EQ(read32(ctx, progress_1f8), 1u);
    EXPECT_EQ(read32(ctx, progress_1e8), 8u);
    EXPECT_EQ(read8(ctx, progress_1ec), 2u);
    EXPECT_EQ(read8(ctx, progress_1fc), 30u);
    EXPECT_EQ(read32(ctx, progress_1f4), 1u);
    auto sets = calls_named("progress_side_points_set");
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[1].args, (std::vector<uint32_t>{1, 2200}));
}

TEST_F(SetupClicks, StartWithTheChosenMissionsValuesAndOfANetworkGame) {
    write8(ctx, side_count, 2);
    count_a = 2;
    put32(setup_points, 2200);
    // The 9s would show if a side took one of the other three words.
    put_words(header + 0x20a, {1234, 9, 9, 9});
    put32(header + 0x21a, 55);
    put32(header + 0x21e, 0x166);
    plan(0x43b1f0).result = 1;  // progress_check_c
    plan(0x43e6f0).result = 123;
    write8(ctx, game_kind, 2);
    EXPECT_EQ(click(10, 20), 0u);
    EXPECT_EQ(request(), 0x5555u);
    auto sets = calls_named("progress_side_points_set");
    ASSERT_EQ(sets.size(), 4u);
    // Two sides produce four calls, and in the last one side 1 gets 1234, the first word of the
    // header's points.
    EXPECT_EQ(sets[3].args, (std::vector<uint32_t>{1, 1234}));
    EXPECT_EQ(read32(ctx, progress_1e8), 55u);
    // The low byte of 0x166.
    EXPECT_EQ(read8(ctx, progress_1ec), 0x66u);
    EXPECT_EQ(read32(ctx, roster_flag), 1u);
    std::vector<std::string> names = call_names();
    // A network game returns 0 and leaves the request alone; it goes to the roster page, after the
    // set-up has been sent.
    EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
              (std::vector<std::string>{"menu_send_setup", "menu_page_roster"}));
    // Another kind starts nothing.
    write8(ctx, game_kind, 1);
    EXPECT_EQ(click(10, 20), 0u);
    EXPECT_EQ(request(), 0x5555u);
    EXPECT_FALSE(called("random_int"));
}

TEST_F(SetupClicks, SidesPageCount) {
    struct Case {
        uint32_t item;
        bool before[4];
        uint32_t count, label;
    } cases[] = {
        {4, {false, true, true, true}, 1, 94}, {5, {false, false, false, false}, 2, 95},
        {7, {false, false, false, false}, 4, 95}, {11, {false, false, false, false}, 0, 95},
        {11, {true, false, true, false}, 2, 95},
    };
    for (const Case& c : cases) {
        for (uint32_t r = 0; r < 4; ++r) put_record(r, c.before[r], "");
        put_record(8, true, "switch");
        put_record(11, true, "start");
        // Set again for each case because fewer than two sides bring the kind down to 3.
        write8(ctx, game_kind, 4);
        EXPECT_EQ(click(12, c.item), 0u);
        uint32_t count = 0;
        for (uint32_t r = 0; r < 4; ++r) count += active(r);
        EXPECT_EQ(count, c.count) << c.item;
        EXPECT_EQ(calls_named("panel_op_c")[0].args, (std::vector<uint32_t>{7, c.label}));
        // Record 11 stays on with one side and goes off with none, unlike record 8, which needs
        // two.
        EXPECT_EQ(active(11), c.count >= 1);
        if (c.count < 2) {
            EXPECT_FALSE(active(8));
            EXPECT_EQ(record_text(8), "Kind 3");
            EXPECT_EQ(read8(ctx, game_kind), 3u);
            EXPECT_EQ(first_args("panel_op_a"), (std::vector<uint32_t>{6}));
            EXPECT_EQ(first_args("panel_op_b"), (std::vector<uint32_t>{5}));
        } else {
            EXPECT_TRUE(active(8));
            EXPECT_EQ(read8(ctx, game_kind), 4u);
            EXPECT_EQ(first_args("panel_op_a"), (std::vector<uint32_t>{5}));
        }
        EXPECT_EQ(call_names().back(), "screen1_redraw");
    }
}

TEST_F(SetupClicks, SidesPageKindSwitchAndSavedGames) {
    write8(ctx, game_kind, 3);
    click(12, 8);
    EXPECT_EQ(read8(ctx, game_kind), 4u);
    EXPECT_EQ(record_text(8), "Kind 4");
    click(12, 8);
    EXPECT_EQ(read8(ctx, game_kind), 3u);
    EXPECT_EQ(record_text(8), "Kind 3");
    EXPECT_EQ(click(12, 9), 0u);
    // The page is redrawn before the mode is switched, and the saved games' mode is set before
    // that switch too.
    EXPECT_EQ(call_names(), (std::vector<std::string>{"cursor_select", "screen1_redraw", "saved_games_set_mode",
                                                      "switch_mode"}));
    EXPECT_EQ(calls_named("saved_games_set_mode")[0].args[0], 4u);
    EXPECT_EQ(read32(ctx, requested), 11u);
}

TEST_F(SetupClicks, SidesPageStart) {
    write8(ctx, side_count, 4);
    put_record(0, true, "Anna");
    // Each side is a different case: a normal name, an empty one that becomes "Commander", an
    // inactive record that marks its side absent, and a name too long for its field.
    put_record(1, true, "");
    put_record(2, false, "Bert");
    put_record(3, true, std::string(40, 'L'));
    put32(progress_1f4, 5);
    put32(progress_1f8, 6);
    write8(ctx, game_kind, 4);
    count_a = 1;
    EXPECT_EQ(click(12, 10), 1u);
    // The click returns 1 here without asking for a screen; it rebuilds the page instead.
    EXPECT_EQ(request(), 0x5555u);
    EXPECT_EQ(get_cstr(0x509d18 + 0x11b), "Anna");
    EXPECT_EQ(get_cstr(0x509d18 + 0x11b + 20), "Commander");
    // The name fields are 20 bytes apart, so side 3 starts at +60. 19 characters and the
    // terminator fill one, and a longer name would run into the next.
    EXPECT_EQ(get_cstr(0x509d18 + 0x11b + 60), std::string(19, 'L'));
    std::vector<std::vector<uint32_t>> present;
    for (const MenuCall& c : calls_named("progress_op_f")) present.push_back(c.args);
    EXPECT_EQ(present, (std::vector<std::vector<uint32_t>>{{0, 1}, {1, 1}, {2, 0}, {3, 1}}));
    EXPECT_EQ(read32(ctx, progress_1f4), 0u);
    EXPECT_EQ(read32(ctx, progress_1f8), 0u);
    std::vector<std::string> names = call_names();
    EXPECT_EQ(names.back(), "screen1_page");
    EXPECT_TRUE(called("progress_update_b"));
    EXPECT_TRUE(called("progress_slot"));
}

// A chosen campaign stores game kind 1 as the progress record's kind setter would (its own code does not run); a
// missing first mission stores nothing.
TEST_F(SetupClicks, TheCampaignChoiceStoresItsKindInPlaceOfTheKindSetter) {
    for (uint32_t exists : {1u, 0u}) {
        plan(0x438980).result = exists;
        ctx.in_place_counts.clear();
        ctx.function_call_counts.clear();
        // Tracing is on for the click alone, so the counts hold nothing from the set-up of the
        // test.
        ctx.trace_calls = true;
        click(8, 10);
        ctx.trace_calls = false;
        // exists doubles as the expected count: one store when the mission is there, none when it
        // is missing.
        EXPECT_EQ(ctx.in_place_counts[0x43b730], exists);
        EXPECT_FALSE(ctx.function_call_counts.contains(0x43b730));
    }
}

TEST_F(SetupClicks, CampaignChoice) {
    struct Case {
        uint32_t item, edition, unit_word, stem;
    } cases[] = {{10, 1, 1, 0x4c4280}, {11, 2, 0, 0x4c4288}};
    for (const Case& c : cases) {
        plan(0x438980).result = 1;
        // 9 is a kind that neither campaign stores, so it shows whether the click wrote game_kind.
        write8(ctx, game_kind, 9);
        EXPECT_EQ(click(8, c.item), 1u);
        EXPECT_EQ(request(), 16u);
        EXPECT_EQ(calls_named("data_path_fmt")[0].args, (std::vector<uint32_t>{9, c.stem}));
        EXPECT_EQ(read8(ctx, game_kind), 1u);
        EXPECT_EQ(read8(ctx, edition), c.edition);
        EXPECT_EQ(read32(ctx, unit_screen_word), c.unit_word);
        EXPECT_EQ(calls_named("entity_store_setup_defaults")[0].args[0], c.edition);
        plan(0x438980).result = 0;
        write8(ctx, game_kind, 9);
        // With the first mission missing the click still returns 1, so the request word and the
        // kind are what tell the two outcomes apart.
        EXPECT_EQ(click(8, c.item), 1u);
        EXPECT_EQ(request(), 0x5555u);
        EXPECT_EQ(read8(ctx, game_kind), 9u);
    }
}

}  // namespace
}  // namespace recomp::test
