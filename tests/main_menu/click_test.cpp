// The main menu's click dispatch: the page table, the main page's and the credits page's actions, the small
// handlers, list scrolling and the starts of text editing.
#include <gtest/gtest.h>

#include "support/menu_fixture.h"
#include "sporewake/main_menu/main_menu.h"

namespace recomp::test {
namespace {

using namespace menu_at;

// Page builders and row painters are replaced by doubles, so a click runs the dispatch itself
// while the menu state it leaves and the calls it makes can be read afterwards. The doubles draw
// nothing, so a test must check a page change by the builder's name in call_names().
class MainMenuClick : public MenuTest {
protected:
    MainMenuClick() {
        game_double<page_main>("menu_page_main");
        game_double<page_credits>("menu_page_credits");
        game_double<page_providers>("menu_page_providers");
        game_double<page_12>("menu_page_12");
        game_double<page_sessions>("menu_page_sessions");
        game_double<screen1_redraw>("screen1_redraw");
        game_double<provider_rows_show>("menu_provider_rows_show", 1);
        game_double<session_rows_show>("menu_session_rows_show", 1);
        // The word at this address is the click's second argument. The handler writes a number
        // there when the menu should be left, for instance 16 for the campaign's new game and 3
        // for quitting from the credits.
        request_ = 0x7C000000u;
    }
    // Stores the page first because the handler takes only the item and reads the page from
    // memory. The request word is filled with 0x5555 so that an untouched word can be told from
    // one set to zero, and calls made by the setup are forgotten so that call_names() lists this
    // click alone.
    uint32_t click(uint32_t page_number, uint32_t item) {
        put32(page, page_number);
        put32(request_, 0x5555);
        forget_calls();
        return call_cdecl(screen1_click, {item, request_});
    }
    uint32_t request() { return read32(ctx, request_); }
    uint32_t request_ = 0;
};

TEST_F(MainMenuClick, PagesOutsideTheTableDoNothing) {
    // 17 is the first number past the table, whose last page is 16, and 0xFFFFFFFF would pass a
    // signed upper-bound check as -1.
    for (uint32_t p : {17u, 0xFFFFFFFFu, 1000u}) {
        EXPECT_EQ(click(p, 0), 0u);
        EXPECT_TRUE(call_names().empty());
        EXPECT_EQ(request(), 0x5555u);
    }
    // Pages without a handler, and items outside a handler's range.
    for (uint32_t p : {9u, 14u, 16u}) EXPECT_EQ(click(p, 0), 0u);
    struct Case {
        uint32_t page, item;
    } outside[] = {{0, 6}, {0, 0xFFFFFFFFu}, {1, 8}, {5, 8}, {4, 12}, {10, 23}, {12, 12}, {15, 2}, {8, 1},
                   {2, 3},  {3, 3},           {7, 5}, {6, 2}, {11, 1}, {13, 1}};
    // Most of these items are one past the page's last: the main page has items 0 to 5, so 6 is
    // tried. A result of 0 proves little by itself, since valid clicks such as main page item 1
    // also return 0. The empty call list and the intact 0x5555 show that nothing ran.
    for (const Case& c : outside) {
        EXPECT_EQ(click(c.page, c.item), 0u) << c.page << " " << c.item;
        EXPECT_TRUE(call_names().empty()) << c.page << " " << c.item;
        EXPECT_EQ(request(), 0x5555u);
    }
}

TEST_F(MainMenuClick, MainPageActions) {
    struct Case {
        uint32_t item, result;
        std::vector<std::string> calls;
        uint32_t kind;
    } cases[] = {
        {1, 0, {"progress_init", "entity_store_clear", "net_reset_tables", "menu_page_providers"}, 2},
        {2, 0, {"progress_init", "entity_store_clear", "menu_page_12"}, 3},
        {3, 0, {"cursor_select", "screen1_redraw", "saved_games_set_mode", "switch_mode"}, 9},
        {4, 0,
         {"cursor_select", "cursor_set_shape", "screen1_redraw", "screen1_redraw", "saved_games_set_mode",
          "switch_mode"},
         9},
        {5, 1, {"menu_page_credits"}, 9},
    };
    for (const Case& c : cases) {
        // Kind 9 is stored by none of these actions, so items 3 to 5 must leave it, while item 1
        // stores 2 and item 2 stores 3. The other words also start at values that differ from the
        // expected ones, so each change is visible.
        write8(ctx, game_kind, 9);
        put32(requested, 0);
        put32(current, 7);
        put32(hovered, 3);
        EXPECT_EQ(click(0, c.item), c.result) << c.item;
        EXPECT_EQ(call_names(), c.calls) << c.item;
        EXPECT_EQ(read8(ctx, game_kind), c.kind) << c.item;
        EXPECT_EQ(request(), 0x5555u) << "no request word written";
        // Items 3 and 4 leave through a mode switch instead of a request word. They share the same
        // end state and differ in the mode passed on, 0 for item 3 and 2 for item 4. The current
        // and hovered words end at two different negative values, -1 and -2, so they must not be
        // merged into one constant.
        if (called("saved_games_set_mode")) {
            EXPECT_EQ(calls_named("saved_games_set_mode")[0].args[0], c.item == 3 ? 0u : 2u);
            EXPECT_EQ(read32(ctx, requested), 11u);
            EXPECT_EQ(calls_named("cursor_select")[0].args[0], 255u);
            EXPECT_EQ(read32(ctx, current), 0xFFFFFFFFu);
            EXPECT_EQ(read32(ctx, hovered), 0xFFFFFFFEu);
        }
    }
}

// The network game and the game against the computer store their kind as the progress record's kind setter would,
// once before the record is set up for it; the setter's own code does not run.
TEST_F(MainMenuClick, ANewGameStoresItsKindInPlaceOfTheKindSetter) {
    for (uint32_t item : {1u, 2u}) {
        ctx.in_place_counts.clear();
        ctx.function_call_counts.clear();
        // Tracing is on only for the click and both counters are emptied on each pass, so the
        // count of exactly one belongs to this item and not to the one before it.
        ctx.trace_calls = true;
        click(0, item);
        ctx.trace_calls = false;
        EXPECT_EQ(ctx.in_place_counts[0x43b730], 1u) << item;
        EXPECT_FALSE(ctx.function_call_counts.contains(0x43b730)) << item;
    }
}

TEST_F(MainMenuClick, CampaignRequestsTheNewGameOnlyWhenItWasPrepared) {
    for (bool prepared : {true, false}) {
        write8(ctx, game_kind, 3);
        // The double returns 1 in both runs and differs only in whether it stores kind 1. The
        // handler therefore has to decide on the kind byte: with 1 it writes request 16, and with
        // the old 3 it leaves the request alone. The click answers 1 either way.
        plan(0x450950).effect = [prepared](CpuContext& c) {
            if (prepared) write8(c, game_kind, 1);
            return 1u;
        };
        EXPECT_EQ(click(0, 0), 1u);
        EXPECT_EQ(call_names(), (std::vector<std::string>{"menu_campaign_start"}));
        EXPECT_EQ(request(), prepared ? 16u : 0x5555u);
        EXPECT_EQ(read8(ctx, game_kind), prepared ? 1u : 3u) << "a missing first mission changes nothing";
    }
}

TEST_F(MainMenuClick, CreditsAndTheSmallHandlers) {
    // Credits item 0 quits.
    EXPECT_EQ(click(15, 0), 1u);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"cd_stop"}));
    EXPECT_EQ(request(), 3u);
    // Item 1: the menu music again, then the main page; no request.
    put32(cd_state, 1);
    EXPECT_EQ(click(15, 1), 1u);
    // The order matters here: the playing track is stopped before the device is opened and the
    // menu tracks are started, and the main page is built last.
    EXPECT_EQ(call_names(), (std::vector<std::string>{"cd_stop", "cd_open", "cd_track_op", "cd_play_track",
                                                      "menu_page_main"}));
    EXPECT_EQ(calls_named("cd_track_op")[0].texts[0], main_menu_data::kMenuTracks);
    EXPECT_EQ(request(), 0x5555u);
    // The campaign choice's item 0.
    EXPECT_EQ(click(8, 0), 1u);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"menu_page_main"}));
    EXPECT_EQ(request(), 0x5555u);
    // The one-button handlers.
    EXPECT_EQ(click(11, 0), 0u);
    // These two change the page and still answer 0, whereas item 0 of the campaign choice builds
    // the main page and answers 1. The result is thus no sign of whether the page changed.
    EXPECT_EQ(call_names(), (std::vector<std::string>{"menu_page_sessions"}));
    EXPECT_EQ(click(13, 0), 0u);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"menu_page_main"}));
}

TEST_F(MainMenuClick, ListsScroll) {
    // This double is registered here rather than in the constructor, as page 10's rows are painted
    // only in this test.
    game_double<0x44d690>("menu_mission_rows_show", 1);
    struct Case {
        uint32_t page, item, top, count;
        uint32_t new_top;  // == top: nothing happens
        uint32_t top_word;
        std::string show;
    } cases[] = {
        {1, 5, 0, 20, 0, provider_top, "menu_provider_rows_show"},  // top 0: up does nothing
        {1, 5, 3, 20, 2, provider_top, "menu_provider_rows_show"},
        {1, 6, 3, 9, 4, provider_top, "menu_provider_rows_show"},
        {1, 6, 4, 9, 4, provider_top, "menu_provider_rows_show"},  // the last rows are on view
        {1, 6, 0, 4, 0, provider_top, "menu_provider_rows_show"},  // shorter than its rows
        {5, 5, 1, 9, 0, session_top, "menu_session_rows_show"},
        {5, 6, 0, 6, 1, session_top, "menu_session_rows_show"},
        {10, 10, 0, 25, 0, mission_top, "menu_mission_rows_show"},
        {10, 10, 20, 25, 10, mission_top, "menu_mission_rows_show"},  // the mission list moves by ten
        {10, 11, 10, 25, 20, mission_top, "menu_mission_rows_show"},
        {10, 11, 20, 25, 20, mission_top, "menu_mission_rows_show"},
        {10, 11, 0, 10, 0, mission_top, "menu_mission_rows_show"},
    };
    // Pages 1 and 5 move by one row and show five: with 9 rows, top 3 goes to 4, and 4 stays
    // because 4 + 5 reaches the end. Page 10 moves by ten: with 25 rows, 10 goes to 20, where a
    // short last page remains, and 20 stays because 20 + 10 is past 25.
    for (const Case& c : cases) {
        put32(c.top_word, c.top);
        plan(0x43d7d0).result = c.count;
        EXPECT_EQ(click(c.page, c.item), 0u);
        EXPECT_EQ(read32(ctx, c.top_word), c.new_top) << c.page << " " << c.item << " " << c.top;
        bool moved = c.new_top != c.top;
        // The rows are painted again only if the top changed. An assertion that ends the test is
        // used because the next step indexes the first such call.
        ASSERT_EQ(called(c.show), moved) << c.page << " " << c.item << " " << c.top;
        if (moved) {
            EXPECT_EQ(calls_named(c.show)[0].args[0], c.new_top);
        }
        // Scrolling down must know where the list ends, so only that direction calls panel_list_d.
        // Scrolling up compares the top with zero and needs no count.
        bool down = (c.page == 10 ? c.item == 11 : c.item == 6);
        if (down) {
            EXPECT_EQ(calls_named("panel_list_d")[0].args[0], c.page == 10 ? 0u : 1u);
        } else {
            EXPECT_FALSE(called("panel_list_d"));
        }
    }
}

TEST_F(MainMenuClick, EditingStarts) {
    struct Case {
        uint32_t page, item, record, width, length;
        std::string start, shown;
    } cases[] = {
        {3, 0, 0, 100, 20, "Host", "Host_"},
        {7, 0, 0, 100, 20, "Host", "Host_"},
        {4, 4, 4, 340, 63, "", "_"},
        {12, 2, 2, 160, 20, "Side", "Side_"},
    };
    for (const Case& c : cases) {
        // The text sits 0x14 bytes into the record. Each record gets its own word so that a
        // handler reading the wrong record would be noticed.
        put_text(record(c.record) + 0x14, c.record == 2 ? "Side" : c.record == 4 ? "Chat" : "Host");
        // These start at values the handler has to overwrite, so a forgotten reset cannot pass by
        // chance.
        put32(edit_active, 0);
        write8(ctx, 0x5057f4, 9);
        put32(0x505950, 1);
        EXPECT_EQ(click(c.page, c.item), 0u);
        EXPECT_EQ(call_names(), (std::vector<std::string>{"panel_op_f", "cursor_set_shape", "screen1_redraw"}));
        EXPECT_EQ(read32(ctx, edit_active), 1u);
        EXPECT_EQ(read8(ctx, 0x5057f4), 0u);
        EXPECT_EQ(read32(ctx, edit_max_width), c.width);
        EXPECT_EQ(read32(ctx, edit_max_length), c.length);
        EXPECT_EQ(read32(ctx, edit_font), 7u);
        EXPECT_EQ(read32(ctx, 0x505950), 0u);
        // The old text is saved even for the chat line, whose buffer starts empty: "Chat" is kept
        // here while the record shows just "_". The other fields continue from their text, so
        // "Host" becomes "Host_", and the underscore is in the record but not in the buffer.
        EXPECT_EQ(get_cstr(edit_saved), c.record == 2 ? "Side" : c.record == 4 ? "Chat" : "Host");
        EXPECT_EQ(get_cstr(edit_buffer), c.start);
        EXPECT_EQ(record_text(c.record), c.shown);
        EXPECT_EQ(calls_named("panel_op_f")[0].args[0], 1u);
        EXPECT_EQ(calls_named("cursor_set_shape")[0].args[0], 0u);
    }
}

TEST_F(MainMenuClick, ATableThatNamesNoActionStopsTheRun) {
    // The dispatch reads its targets from tables in game memory, so overwriting an entry reaches
    // the failure path. The item table is tried first on page 5; then page 0's entry in the page
    // table is replaced, which fails one level earlier and gives a different message.
    put32(0x44fc1c, 0x401000);
    put32(page, 5);
    EXPECT_FAILURE(call_cdecl(screen1_click, {0, request_}),
                   "the main menu's click tables name 0x00401000, which is no click action");
    put32(0x44fb7c, 0x401000);
    put32(page, 0);
    EXPECT_FAILURE(call_cdecl(screen1_click, {0, request_}),
                   "the main menu's page table names 0x00401000, which is no page handler");
}

TEST_F(MainMenuClick, DisplaySwitchAroundTheNetworkCalls) {
    game_double<0x461e80>("display_mode");
    game_double<0x7E200020>("FlipToGDISurface");
    plan(0x7E200020).stdcall = true;
    plan(0x7E200020).args = 1;
    // FlipToGDISurface is slot 10 of the DirectDraw interface, hence the ten zeros before it. The
    // method is stdcall with the object as its only argument, so the double must pop that argument
    // itself.
    std::initializer_list<uint32_t> slots = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7E200020};
    put_object(0x7C001000, 0x7C002000, slots);
    put32(0x4fec84, 0x7C001000);
    struct Case {
        uint32_t path;
        std::vector<std::string> before, after;
    } cases[] = {
        {3, {"display_mode", "display_present_alt", "rend_deactivate_display"},
         {"display_mode", "rend_activate_display"}},
        {1, {"display_mode", "FlipToGDISurface"}, {"display_mode"}},
    };
    for (const Case& c : cases) {
        // The answer of display_mode picks the path: 3 deactivates the renderer before the network
        // call and activates it after, while 1 flips to the GDI surface before and needs nothing
        // undone.
        plan(0x461e80).result = c.path;
        uint32_t esp = ctx.esp;
        forget_calls();
        sporewake::menu::network_display_before(ctx, 0x44dd00);
        EXPECT_EQ(call_names(), c.before);
        if (c.path == 1) {
            EXPECT_EQ(calls_named("FlipToGDISurface")[0].args[0], 0x7C001000u);
        }
        forget_calls();
        sporewake::menu::network_display_after(ctx, 0x44dd00);
        EXPECT_EQ(call_names(), c.after);
        // The stack pointer must be back where it was after the pair; a wrong pop around the
        // stdcall method would show here.
        EXPECT_EQ(ctx.esp, esp);
    }
}

}  // namespace
}  // namespace recomp::test
