// The mission result screen's start, frame, messages and leave.
#include "saved_games/result_fixture.h"

namespace recomp::test {
namespace {

// Replaces the pages, the click and the unit picking with doubles, which leaves the screen's own
// start, frame, input and leave code under test. Tests read the outcome from the recorded calls
// and from the word at next.
class ResultScreen : public ResultTest {
protected:
    ResultScreen() {
        game_double<0x45eb10>("screen4_pick_best_units");
        game_double<0x45dc60>("screen4_show_results");
        game_double<0x45e620>("screen4_show_notice_page");
        game_double<0x45e900>("screen4_click", 2, 0xFFFFFFFFu);
        // By default a click writes 16 through its second argument and returns 0xFFFFFFFF, so a 16
        // in next shows that the input code passed the click's code on.
        plan(0x45e900).effect = [](CpuContext& c) {
            write32(c, arg(c, 1), 16);
            return 0xFFFFFFFFu;
        };
        game_double<0x45d7a0>("screen4_main_entry");
        // The base fixture runs this accessor as translated code; a double in its place lets a
        // test choose the counter through the plan's result.
        game_double<0x43b160>("progress_op_b", 1, 0);
        put32(next, 0);
    }
    uint32_t input(uint32_t msg, uint32_t wparam = 0, uint32_t lparam = 0) {
        return call_cdecl(result_at::screen4_input, {msg, next, wparam, lparam});
    }
    void key_class(uint8_t value) {
        // Both classifying routines get the same plan, so the class does not depend on which of
        // them the input code asks. The class byte goes out through the third argument.
        for (uint32_t classify : {0x47eea0u, 0x47efa0u})
            plan(classify).effect = [value](CpuContext& c) {
                write8(c, arg(c, 2), value);
                return 1u;
            };
    }
    static constexpr uint32_t next = 0x7C900000;
};

// The notice page needs both kind 1 and a counter that is not 0: kind 1 with 0 and kind 2 with 3
// both start on the results page.
TEST_F(ResultScreen, FirstPageByKindAndCounter11) {
    struct Case {
        uint8_t kind;
        uint32_t counter;
        const char* page;
    } cases[] = {{1, 0, "screen4_show_results"}, {1, 3, "screen4_show_notice_page"}, {2, 3, "screen4_show_results"},
                 {4, 0, "screen4_show_results"}};
    for (const Case& c : cases) {
        forget_calls();
        write8(ctx, result_at::game_kind, c.kind);
        plan(0x43b160).result = c.counter;
        EXPECT_EQ(call_cdecl(result_at::screen4_init, {}), 1u);
        EXPECT_TRUE(called(c.page)) << int(c.kind) << " " << c.counter;
        EXPECT_EQ(called("entity_store_collect_map"), c.kind == 1);
    }
}

TEST_F(ResultScreen, StartInOrder) {
    write8(ctx, result_at::game_kind, 2);
    put32(0x4fe670, 1);
    EXPECT_EQ(call_cdecl(result_at::screen4_init, {}), 1u);
    std::vector<std::string> names = call_names();
    std::vector<std::string> expected{"strtab_load", "strtab_get", "msglog_init", "screen4_pick_best_units",
                                      "progress_setup_screen4", "panel_init", "data_path_fmt", "load_resource_file",
                                      "data_path_fmt", "text_records_load", "data_path", "data_path",
                                      "load_resource_file", "bmp_load_palette", "colour_table_build",
                                      "screen4_show_results", "mission_unload", "cd_stop", "cd_open", "cd_track_op",
                                      "cd_play_track", "cursor_reset"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(calls_named("cd_track_op")[0].texts[0], "7,8");
    EXPECT_EQ(read32(ctx, result_at::sprites), 42u);
    // 61 is the handle that the colour_table_build double of SavedTest writes.
    EXPECT_EQ(read32(ctx, result_at::anim_colours), 61u);
    EXPECT_EQ(read32(ctx, result_at::anim_tick), 0u);
}

TEST_F(ResultScreen, LeaveAfterAFailedAnimationFreesOnlyWhatThisVisitGot) {
    // 17 stands for handles left from an earlier visit. The start has to overwrite them, or the
    // leave below would free blocks this visit never got.
    for (uint32_t word : {result_at::sprites, result_at::anim_sprites, result_at::anim_colours}) put32(word, 17);
    int loads = 0;
    plan(0x4472f0).effect = [&loads](CpuContext& c) {
        // The first load is the panel's sprites and gets handle 42; the second returns 0 without
        // writing a handle.
        if (++loads == 2) return 0u;  // the animation is missing
        write32(c, arg(c, 1), 42);
        return 1u;
    };
    // SavedTest's effect would write 61 and return 1, so it has to go for the planned 0 to count.
    plan(0x463a60).effect = nullptr;  // and so is its colour table
    plan(0x463a60).result = 0;
    EXPECT_EQ(call_cdecl(result_at::screen4_init, {}), 1u);
    EXPECT_EQ(read32(ctx, result_at::anim_sprites), 0xFFFFFFFFu);
    // Drops the start's calls, so that the list below holds the leave's alone.
    forget_calls();
    EXPECT_EQ(call_cdecl(result_at::screen4_leave, {}), 1u);
    ASSERT_EQ(calls_named("tracked_free").size(), 1u);
    EXPECT_EQ(calls_named("tracked_free")[0].args[0], 42u);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"sequence_text_release", "tracked_free", "text_records_free",
                                                      "panel_release", "strtab_release"}));
}

TEST_F(ResultScreen, AMissingPanelSetFailsTheStart) {
    for (uint32_t word : {result_at::sprites, result_at::anim_sprites, result_at::anim_colours}) put32(word, 17);
    // The start stops with 0 here, and the old 17s must still not reach tracked_free.
    plan(0x43bf30).result = 0;
    EXPECT_EQ(call_cdecl(result_at::screen4_init, {}), 0u);
    forget_calls();
    call_cdecl(result_at::screen4_leave, {});
    EXPECT_FALSE(called("tracked_free"));
}

TEST_F(ResultScreen, AnimationShowsEachFrameForTwoTicks) {
    // A sprite set of three frames of 40 x 20 behind tracked handle 50.
    uint32_t set = 0x7B800000;
    // Tracked records are 74 bytes apart and hold their block's address at offset 4.
    put32(0x50de50 + 74 * 50 + 4, set);
    put32(set + 4, 3);
    // The frame records begin 32 bytes into the set, 36 bytes each, with the width at offset 4 and
    // the height at 8.
    put32(set + 12, 32);
    for (uint32_t f = 0; f < 3; ++f) {
        put32(set + 32 + 36 * f + 4, 40);
        put32(set + 32 + 36 * f + 8, 20);
    }
    put32(result_at::anim_sprites, 50);
    put32(result_at::page, 2);
    // The surface's row length in bytes: 640 pixels of two bytes.
    put32(0x512a9c, 1280);
    std::vector<uint32_t> frames;
    for (int i = 0; i < 7; ++i) {
        forget_calls();
        call_cdecl(result_at::screen4_main, {});
        auto drawn = calls_named("sprite_draw_clipped_b");
        ASSERT_EQ(drawn.size(), 1u);
        frames.push_back(drawn[0].args[1]);
        // The frame is centred on pixel (320, 180), so its corner is half of 40 x 20 up and left:
        // 300 * 2 + 170 * 1280 = 218200 bytes into the surface.
        EXPECT_EQ(drawn[0].args[2], menu_at::surface + (320 - 20) * 2 + (180 - 10) * 1280);
    }
    // Seven calls cover three frames of two ticks and the wrap: the seventh is back at frame 0.
    EXPECT_EQ(frames, (std::vector<uint32_t>{0, 0, 1, 1, 2, 2, 0}));
    // The same handle is still set, so it is the page number that keeps the animation from being
    // drawn.
    put32(result_at::page, 0);
    forget_calls();
    call_cdecl(result_at::screen4_main, {});
    EXPECT_FALSE(called("sprite_draw_clipped_b"));
}

TEST_F(ResultScreen, KeysAndButtons) {
    // The selected record is what a press or the class 2 key hands to the click.
    put32(result_at::selection, 2);
    // Class 1 leaves with 4 in next, class 2 clicks, 3 and 4 move the focus, and class 5 is the
    // one row that returns 0.
    struct Case {
        uint8_t key_class;
        uint32_t result, next;
        const char* callee;
    } cases[] = {
        {1, 1, 4, ""}, {2, 1, 16, "screen4_click"}, {3, 1, 0, "focus_previous"}, {4, 1, 0, "focus_next"},
        {5, 0, 0, ""}, {0, 1, 0, ""},               {12, 1, 0, ""},              {0x80, 1, 0, ""},
    };
    for (const Case& c : cases) {
        forget_calls();
        put32(next, 0);
        key_class(c.key_class);
        EXPECT_EQ(input(0x100, 'a'), c.result) << int(c.key_class);
        EXPECT_EQ(read32(ctx, next), c.next) << int(c.key_class);
        if (*c.callee) {
            EXPECT_TRUE(called(c.callee)) << int(c.key_class);
        }
    }
    forget_calls();
    put32(next, 0);
    EXPECT_EQ(input(0x203), 1u);  // the double click acts as a press
    EXPECT_EQ(read32(ctx, next), 16u);
    EXPECT_EQ(calls_named("screen4_click")[0].args[0], 2u);
    // With no record selected a press is still taken, returning 1, but makes no click and leaves
    // next at 0.
    put32(result_at::selection, 0xFFFFFFFFu);
    forget_calls();
    put32(next, 0);
    EXPECT_EQ(input(0x201), 1u);
    EXPECT_FALSE(called("screen4_click"));
    EXPECT_EQ(read32(ctx, next), 0u);
    EXPECT_EQ(input(0x202), 1u);
    EXPECT_EQ(calls_named("mouse_set_flag_a").back().args[0], 0u);
    EXPECT_EQ(input(0x47), 0u);
    EXPECT_TRUE(called("screen4_main_entry"));
    EXPECT_EQ(input(0x400), 0u);
}

TEST_F(ResultScreen, AClickThatReturns0LeavesNextAt0) {
    put32(result_at::selection, 1);
    // The click writes 4 but returns 0, so a code counts only along with a result other than 0;
    // next must read 0 afterwards.
    plan(0x45e900).effect = [](CpuContext& c) {
        write32(c, arg(c, 1), 4);
        return 0u;
    };
    EXPECT_EQ(input(0x201), 1u);
    EXPECT_EQ(read32(ctx, next), 0u);
}

TEST_F(ResultScreen, ClipCursorIsSavedInTheMouseState) {
    // Binds the service itself to the import slot instead of a double.
    bind_service(0x525844, "user32.dll", "GetClipCursor");
    EXPECT_EQ(call_cdecl(result_at::clip_save, {}), 1u);
    // A Win32 RECT holds left, top, right and bottom, so offsets 8 and 12 are the right and bottom
    // edges of a 640 x 480 screen.
    EXPECT_EQ(read32(ctx, 0x511f50 + 8), 640u);
    EXPECT_EQ(read32(ctx, 0x511f50 + 12), 480u);
}

}  // namespace
}  // namespace recomp::test
