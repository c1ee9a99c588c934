// The set-up page's settings (menu_setup_show) and the new-game routines: the campaign start, a chosen mission's
// start values and the entry band's frame.
#include <gtest/gtest.h>

#include "main_menu2/menu2_fixture.h"

namespace recomp::test {
namespace {

using namespace menu_at;
using namespace menu2_at;

class SetupValues : public Menu2Test {
protected:
    // The values differ from one another so that a setting written into the wrong record shows up
    // as a wrong text.
    SetupValues() {
        translated(setup_show);
        translated(mission_chosen);
        translated(page_frame_draw);
        strings()[130] = "Fixed";
        strings()[131] = "Free";
        strings()[139] = "Off";
        strings()[140] = "On";
        put32(setup_points, 2500);
        put32(setup_1e8, 6);
        put32(setup_1ec, 3);
        put32(setup_1fc, 20);
        put32(setup_1f4, 1);
        put32(setup_1f0, 0);
        put32(setup_1f8, 0);
        for (uint32_t r = 12; r <= 21; ++r) put_record(r, true, "");
        // The record's first coordinate, 100, differs from the 210 it is later moved to, while the
        // second, 300, must be passed on unchanged.
        put32(record(21) + 4, 100);
        put32(record(21) + 8, 300);
    }
    // The areas hidden and shown, and the records made inactive, in order.
    std::vector<uint32_t> first_args(const std::string& name) {
        std::vector<uint32_t> out;
        for (const MenuCall& c : calls_named(name)) out.push_back(c.args[0]);
        return out;
    }
    // Sets the two inputs that choose the layout, the game kind and the number of sides, and
    // clears the call log right before the call, so a test sees the calls of this one run.
    // Switches and texts must be set beforehand.
    void show(uint8_t kind, uint32_t sides) {
        write8(ctx, game_kind, kind);
        count_a = sides;
        forget_calls();
        call_cdecl(setup_show, {});
    }
};

TEST_F(SetupValues, ValuesAreWrittenIntoTheirRecords) {
    show(2, 2);
    EXPECT_EQ(record_text(12), "2500");
    EXPECT_EQ(record_text(13), "6");
    EXPECT_EQ(record_text(14), "Free");
    EXPECT_EQ(record_text(15), "3");
    EXPECT_EQ(record_text(16), "On");
    EXPECT_EQ(record_text(17), "20");
    EXPECT_EQ(record_text(18), "Off");
    // All three switches flip between the two shows, so records 14, 16 and 18 must each change to
    // the other text of their pair.
    put32(setup_1f8, 1);
    put32(setup_1f4, 0);
    put32(setup_1f0, 1);
    // Points are written as a signed number: the stored word 0xFFFFFFFB must come out as "-5".
    put32(setup_points, static_cast<uint32_t>(-5));
    show(2, 2);
    EXPECT_EQ(record_text(14), "Fixed");
    EXPECT_EQ(record_text(16), "Off");
    EXPECT_EQ(record_text(18), "On");
    EXPECT_EQ(record_text(12), "-5");
    EXPECT_TRUE(called("progress_update_b"));
    EXPECT_EQ(call_names().back(), "panel_redraw");
}

TEST_F(SetupValues, OneSideOutsideNetworkGamesHidesAllSeven) {
    // With one side, kinds 1, 3 and 4 give the same result: seven areas and seven records are
    // switched off in a fixed order, none is shown, and record 21 is not moved.
    for (uint8_t kind : {1, 3, 4}) {
        put32(setup_1f0, 0);
        show(kind, 1);
        EXPECT_EQ(first_args("panel_op_b"), (std::vector<uint32_t>{3, 8, 4, 7, 9, 6, 5})) << int(kind);
        EXPECT_EQ(first_args("text_record_select"), (std::vector<uint32_t>{12, 16, 13, 15, 17, 14, 18}));
        EXPECT_FALSE(called("panel_op_a"));
        EXPECT_FALSE(called("text_record_box_helper_c"));
    }
}

// Kind 2 takes this layout even with one side, while kinds 3 and 4 are given two or more here.
// Switch 1f0 hides areas 3, 8, 4 and 7 whatever 1f8 says; 1f8 alone hides 4 and 7. Area 5 is shown
// in all six cases.
TEST_F(SetupValues, NetworkGamesFollowTheSwitches) {
    struct Case {
        uint8_t kind;
        uint32_t sides, switch_1f0, switch_1f8;
        std::vector<uint32_t> hidden, shown;
    } cases[] = {
        {2, 1, 0, 0, {}, {3, 8, 4, 7, 5}},
        {2, 1, 0, 1, {4, 7}, {3, 8, 5}},
        {2, 1, 1, 0, {3, 8, 4, 7}, {5}},
        {3, 2, 1, 1, {3, 8, 4, 7}, {5}},
        {4, 3, 0, 0, {8, 9}, {3, 8, 4, 7, 5}},
        {4, 2, 1, 0, {3, 8, 4, 7, 8, 9}, {5}},
    };
    // Kind 4 hides areas 8 and 9 on top of what the switches hide. With 1f0 set, area 8 is
    // therefore hidden twice, and with both switches clear it is in the hidden and the shown list.
    // The two lists are compared apart, so the order between a hide and a show is not checked.
    for (const Case& c : cases) {
        put32(setup_1f0, c.switch_1f0);
        put32(setup_1f8, c.switch_1f8);
        show(c.kind, c.sides);
        // The kind is a uint8_t, which a stream would print as a character, hence the cast to int.
        EXPECT_EQ(first_args("panel_op_b"), c.hidden) << int(c.kind) << " " << c.switch_1f0 << c.switch_1f8;
        EXPECT_EQ(first_args("panel_op_a"), c.shown) << int(c.kind) << " " << c.switch_1f0 << c.switch_1f8;
        auto moves = calls_named("text_record_box_helper_c");
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].args, (std::vector<uint32_t>{21, 210, 300}));
    }
}

TEST_F(SetupValues, AChosenMissionGivesItsStartValuesToOneSide) {
    put_text(progress, "m07");
    put_words(header + 0x20a, {1100, 1200, 1300, 1400});
    put32(header + 0x21a, 77);
    put32(header + 0x21e, 0x1234);
    // The header holds four point values but there are three sides, so the values for sides 0 to 2
    // are taken and 1400 is left out.
    write8(ctx, side_count, 3);
    show(3, 1);
    auto peeks = calls_named("mission_header_peek");
    ASSERT_EQ(peeks.size(), 1u);
    EXPECT_EQ(peeks[0].texts[0], "C:\\GAME\\DATA\\.msn");  // the path buffer of the data_path_fmt double
    auto sets = calls_named("progress_side_points_set");
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[2].args, (std::vector<uint32_t>{2, 1300}));
    // Of the header's 0x1234 only the low byte, 0x34, is kept, as the target is one byte wide.
    EXPECT_EQ(read8(ctx, progress_1ec), 0x34u);
    EXPECT_EQ(read32(ctx, progress_1e8), 77u);
    // A network game, or two sides, keeps its points; an empty stem reads no header.
    for (auto [kind, sides] : {std::pair<uint8_t, uint32_t>{2, 1}, {3, 2}}) {
        show(kind, sides);
        EXPECT_FALSE(called("progress_side_points_set"));
    }
    // With no stem there is no header to read, even in the layout of kind 3 and one side that
    // would otherwise take the start values.
    put_text(progress, "");
    show(3, 1);
    EXPECT_FALSE(called("mission_header_peek"));
    EXPECT_FALSE(called("progress_side_points_set"));
}

TEST_F(SetupValues, MissionChosen) {
    // This routine takes its stem from the buffer at 0x50fb90, not from the progress text that
    // menu_setup_show uses.
    put_text(0x50fb90, "m09");
    put_words(header + 0x20a, {900, 901, 902, 903});
    put32(header + 0x21a, 5);
    put32(header + 0x21e, 6);
    // With no side the points loop makes no call, which is why the list below holds no
    // progress_side_points_set.
    write8(ctx, side_count, 0);
    write8(ctx, game_kind, 3);
    count_a = 1;
    plan(0x419520).result = 0;  // a failed read is only reported
    EXPECT_EQ(call_cdecl(mission_chosen, {}), 0xFFFFFFFFu);
    // The values reach the progress data although the peek reported failure: the header words
    // stored above are read whatever its result.
    EXPECT_EQ(call_names(), (std::vector<std::string>{"data_path_fmt", "mission_header_peek", "progress_count_a",
                                                "panel_redraw"}));
    EXPECT_EQ(calls_named("data_path_fmt")[0].args[0], 9u);
    EXPECT_EQ(read32(ctx, progress_1e8), 5u);  // taken also with no side
    EXPECT_EQ(read8(ctx, progress_1ec), 6u);
    // An empty stem skips the path, the header and the count, and leaves just the redraw.
    put_text(0x50fb90, "");
    forget_calls();
    call_cdecl(mission_chosen, {});
    EXPECT_EQ(call_names(), (std::vector<std::string>{"panel_redraw"}));
}

TEST_F(SetupValues, CampaignStartByEdition) {
    struct Case {
        uint32_t add_on;
        const char* stem;
        uint32_t edition, unit_word;
    } cases[] = {{0, "base01", 1, 1}, {1, "addon01", 2, 0}};
    for (const Case& c : cases) {
        put32(add_on, c.add_on);
        // Kind 9 is never what the campaign start writes, so it shows both the store of 1 on
        // success and the lack of a store on failure.
        write8(ctx, game_kind, 9);
        plan(0x438980).result = 1;
        forget_calls();
        call_cdecl(campaign_start, {});
        // The second argument is the address of the format's stem text, which differs by edition:
        // 0x4c4288 with the add-on and 0x4c4280 without.
        EXPECT_EQ(calls_named("data_path_fmt")[0].args[1], c.add_on ? 0x4c4288u : 0x4c4280u);
        // The check for the file comes before the first change of state, which is what lets a
        // missing mission leave everything as it was.
        EXPECT_EQ(call_names(),
                  (std::vector<std::string>{"data_path_fmt", "data_file_exists", "progress_init", "entity_store_clear",
                                            "entity_store_setup_defaults", "progress_op_c", "progress_op_f"}));
        EXPECT_EQ(read8(ctx, game_kind), 1u);
        EXPECT_EQ(read8(ctx, edition), c.edition);
        EXPECT_EQ(read32(ctx, unit_screen_word), c.unit_word);
        EXPECT_EQ(calls_named("entity_store_setup_defaults")[0].args[0], c.edition);
        EXPECT_EQ(calls_named("progress_op_f")[0].args, (std::vector<uint32_t>{0, 1}));
        // A missing first mission changes nothing.
        write8(ctx, game_kind, 9);
        plan(0x438980).result = 0;
        forget_calls();
        call_cdecl(campaign_start, {});
        // After a failed check the routine stops at once: neither the progress data nor the entity
        // store is touched, and the kind stays 9.
        EXPECT_EQ(call_names(), (std::vector<std::string>{"data_path_fmt", "data_file_exists"}));
        EXPECT_EQ(read8(ctx, game_kind), 9u);
    }
}

// The campaign's start stores game kind 1 as the progress record's kind setter would (its own code does not run);
// a missing first mission stores nothing.
TEST_F(SetupValues, CampaignStartStoresItsKindInPlaceOfTheKindSetter) {
    // The value serves twice, as the result of the file check and as the number of in-place stores
    // expected: 1 with the file, 0 without.
    for (uint32_t exists : {1u, 0u}) {
        plan(0x438980).result = exists;
        // Both counters are cleared in each round, or the second would still see the store counted
        // in the first.
        ctx.in_place_counts.clear();
        ctx.function_call_counts.clear();
        ctx.trace_calls = true;
        call_cdecl(campaign_start, {});
        ctx.trace_calls = false;
        EXPECT_EQ(ctx.in_place_counts[0x43b730], exists);
        EXPECT_FALSE(ctx.function_call_counts.contains(0x43b730));
    }
}

TEST_F(SetupValues, FrameOfPage10) {
    constexpr uint32_t kPanelHandle = 5, kPixels = 0x22000000;
    put32(0x50aa54, kPanelHandle);
    // The panel's handle picks a record of 74 bytes, here at offset 74 * 5 = 370, and its first
    // word is the address of the pixels. The frame code has to follow this path to get kPixels.
    put32(0x50de54 + 74 * kPanelHandle, kPixels);
    put32(0x50aa60, 1280);
    put32(pixel_format, 2);
    call_cdecl(page_frame_draw, {0x1234560A});  // only the low byte counts
    auto halve = calls_named("rect_halve_brightness");
    ASSERT_EQ(halve.size(), 1u);
    EXPECT_EQ(halve[0].args, (std::vector<uint32_t>{kPixels, 1280, 60, 65, 510, 23}));
    auto lines = calls_named("draw_line");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].args, (std::vector<uint32_t>{kPixels, 60, 85, 1, 510, 0x3186, 1280, 2}));
    EXPECT_EQ(lines[1].args, (std::vector<uint32_t>{kPixels, 60, 86, 1, 510, 0x18e3, 1280, 2}));
    EXPECT_EQ(lines[2].args, (std::vector<uint32_t>{kPixels, 60, 64, 1, 510, 0, 1280, 2}));
    forget_calls();
    call_cdecl(page_frame_draw, {2});
    // Page 2 has a narrower band, starting at 100 and 415 wide, yet its lines still start at 60.
    EXPECT_EQ(calls_named("rect_halve_brightness")[0].args, (std::vector<uint32_t>{kPixels, 1280, 100, 65, 415, 23}));
    EXPECT_EQ(calls_named("draw_line")[2].args[1], 60u);
    forget_calls();
    // Page 3 has no frame, so nothing at all may be drawn.
    call_cdecl(page_frame_draw, {3});
    EXPECT_TRUE(call_names().empty());
}

}  // namespace
}  // namespace recomp::test
