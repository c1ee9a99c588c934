// The start of the turn screen and the two first-word setters.
#include <gtest/gtest.h>

#include "main_menu2/menu2_fixture.h"

namespace recomp::test {
namespace {

using namespace menu_at;
using namespace menu2_at;

constexpr uint32_t kTurnState = 0x5229d0;
// The handles are indexes into the table of 74-byte block records, and the constants below are the
// addresses those records give. All differ, so an argument shows which buffer was passed and
// whether as handle or as address.
constexpr uint32_t kBackgroundHandle = 7, kPictureHandle = 8, kColoursHandle = 9;
constexpr uint32_t kBackgroundBlock = 0x23000000, kPictureBlock = 0x23800000, kColoursBlock = 0x23900000;

class TurnStart : public Menu2Test {
protected:
    TurnStart() {
        translated(screen6_init);
        game_double<0x45f3b0>("msglog_clear");
        game_double<0x461e90>("display_value_by_index", 1);
        // The lambda reads the array at the time of the call, so a test can change a display value
        // after the constructor has run.
        plan(0x461e90).effect = [this](CpuContext& c) { return display[arg(c, 0)]; };
        game_double<0x44af30>("tracked_alloc", 3);
        // The handle is chosen by size alone: 307200 bytes, one per pixel of a 640 by 480 picture,
        // gives the picture's handle and any other size the background's. A screen of one byte per
        // pixel asks for 307200 bytes twice and so gets the picture's handle both times.
        plan(0x44af30).effect = [](CpuContext& c) {
            write32(c, arg(c, 0), arg(c, 1) == 307200 ? kPictureHandle : kBackgroundHandle);
            return 1u;
        };
        game_double<0x44b110>("tracked_set_info", 4);
        game_double<0x42b5f0>("bmp_load_palette", 4);
        game_double<0x42b800>("bmp_load_pixels", 2);
        game_double<0x463a60>("colour_table_build", 3);
        plan(0x463a60).effect = [](CpuContext& c) {
            write32(c, arg(c, 1), kColoursHandle);
            return 1u;
        };
        game_double<0x463b30>("convert_row_8to16", 4);
        game_double<0x47f2c0>("frame_limiter_reset");
        game_double<0x436b60>("sound_sample_load", 5);
        game_double<0x417bd0>("mission_file_load", 1);
        game_double<0x453320>("mission_view_reset");
        game_double<0x4822f0>("mission_return_flag_get", 0, 0);
        game_double<0x47ea90>("load_fullscreen_picture", 0, 0);
        game_double<0x47dc60>("turn_begin");
        game_double<0x473a00>("mission_view_set_word", 1);
        // The routine turns the handles into addresses through these records, so all three must be
        // filled before it runs.
        put32(0x50de54 + 74 * kBackgroundHandle, kBackgroundBlock);
        put32(0x50de54 + 74 * kPictureHandle, kPictureBlock);
        put32(0x50de54 + 74 * kColoursHandle, kColoursBlock);
        put32(pixel_format, 1);
        // This word must come back as the fourth argument of sound_sample_load.
        put32(0x5129e4, 0xFFFFF000u);
    }
    // By index, 2 holds the bytes per pixel, 3 the height and 4 the width.
    uint32_t display[6] = {0, 0, 2, 480, 640, 0};
};

TEST_F(TurnStart, StepsOfANewGame) {
    write8(ctx, game_kind, 3);
    // Phase 5 is a marker: turn_begin is only a double here, so the routine itself must leave the
    // 5 alone on this path.
    put32(kTurnState + 4, 5);
    EXPECT_EQ(call_cdecl(screen6_init, {}), 1u);
    // The order carries the data flow: the background, its palette and the colour table must exist
    // before the picture is converted into it, and the picture's block is freed only after that
    // conversion. The mission is loaded once graphics and sounds are ready.
    EXPECT_EQ(call_names(),
              (std::vector<std::string>{
                  "strtab_load", "msglog_clear", "display_value_by_index", "display_value_by_index",
                  "display_value_by_index", "tracked_alloc", "tracked_set_info", "data_path_fmt", "bmp_load_palette",
                  "colour_table_build", "tracked_alloc", "data_path_fmt", "bmp_load_pixels", "convert_row_8to16",
                  "tracked_free", "data_path_fmt", "load_resource_file", "data_path_fmt", "bmp_load_palette",
                  "frame_limiter_reset", "colour_table_build", "data_path_fmt", "sound_sample_load", "data_path_fmt",
                  "sound_sample_load", "mission_file_load", "cursor_set_shape", "mission_view_reset", "cursor_reset",
                  "mission_return_flag_get", "turn_begin", "mission_view_set_word"}));
    EXPECT_EQ(calls_named("mission_file_load")[0].args[0], 3u);
    EXPECT_EQ(calls_named("tracked_alloc")[0].args[1], 2u * 640 * 480);
    // A row takes 640 pixels * 2 bytes = 1280 bytes.
    EXPECT_EQ(calls_named("tracked_set_info")[0].args, (std::vector<uint32_t>{kBackgroundHandle, 1280, 480, 1280}));
    // The count is in pixels, not bytes: 307200 source bytes become 614400 bytes in the
    // background.
    EXPECT_EQ(calls_named("convert_row_8to16")[0].args,
              (std::vector<uint32_t>{kPictureBlock, kBackgroundBlock, kColoursBlock, 307200}));
    EXPECT_EQ(calls_named("tracked_free")[0].args[0], kPictureHandle);
    EXPECT_EQ(calls_named("sound_sample_load")[1].args,
              (std::vector<uint32_t>{kTurnState + 0x444, 0x513f3b, 2, 0xFFFFF000u, 0xFFFFFFFFu}));
    // Two groups of four words lie back to back, at 0x0c and at 0x1c, and differ only in their
    // first two values.
    for (uint32_t i = 0; i < 4; ++i) {
        static constexpr uint32_t kFirst[4] = {0, 0, 520, 340}, kSecond[4] = {60, 34, 520, 340};
        EXPECT_EQ(read32(ctx, kTurnState + 0x0c + 4 * i), kFirst[i]);
        EXPECT_EQ(read32(ctx, kTurnState + 0x1c + 4 * i), kSecond[i]);
    }
    EXPECT_EQ(read32(ctx, kTurnState + 4), 5u);  // the phase is turn_begin's
    EXPECT_EQ(read32(ctx, kTurnState + 0x448), 0u);
    EXPECT_EQ(calls_named("mission_view_set_word")[0].args[0], 1u);
}

TEST_F(TurnStart, ACampaignLoadsWithMode0AndAReturnShowsThePicture) {
    write8(ctx, game_kind, 1);
    // The return flag sends the start down its other branch: the full-screen picture is shown in
    // place of turn_begin, and the phase goes from 5 to 0.
    plan(0x4822f0).result = 1;
    put32(kTurnState + 4, 5);
    EXPECT_EQ(call_cdecl(screen6_init, {}), 1u);
    EXPECT_EQ(calls_named("mission_file_load")[0].args[0], 0u);
    EXPECT_FALSE(called("turn_begin"));
    EXPECT_TRUE(called("load_fullscreen_picture"));
    EXPECT_EQ(read32(ctx, kTurnState + 4), 0u);
}

TEST_F(TurnStart, OneBytePerPixelConvertsNoMoreThanTheBufferHolds) {
    display[2] = 1;
    EXPECT_EQ(call_cdecl(screen6_init, {}), 1u);
    EXPECT_EQ(calls_named("tracked_alloc")[0].args[1], 640u * 480);
    // The conversion writes two bytes per pixel, so a buffer of 307200 bytes has room for 153600.
    // Converting all 307200 pixels would run past its end.
    EXPECT_EQ(calls_named("convert_row_8to16")[0].args[3], 640u * 480 / 2);
}

TEST_F(TurnStart, FailingStepsEndTheStart) {
    struct Case {
        // Each case names the step that fails, and that step must also be the last call made.
        uint32_t address;
        std::string last;
    } cases[] = {{0x470b50, "strtab_load"},       {0x42b800, "bmp_load_pixels"}, {0x4472f0, "load_resource_file"},
                 {0x436b60, "sound_sample_load"}, {0x417bd0, "mission_file_load"}, {0x47dc60, "turn_begin"}};
    for (const Case& c : cases) {
        uint32_t saved = plan(c.address).result;
        // The effect is set aside together with the result, since an effect returns a value of its
        // own. Both are put back below so that the next case fails at its own step alone.
        auto effect = plan(c.address).effect;
        plan(c.address).result = 0;
        plan(c.address).effect = nullptr;
        forget_calls();
        EXPECT_EQ(call_cdecl(screen6_init, {}), 0u) << c.last;
        EXPECT_EQ(call_names().back(), c.last);
        plan(c.address).result = saved;
        plan(c.address).effect = effect;
    }
    // A failing free or second colour table is only reported.
    plan(0x44b070).result = 0;
    forget_calls();
    EXPECT_EQ(call_cdecl(screen6_init, {}), 1u);
}

TEST_F(TurnStart, FirstWordSetters) {
    // Starting from 7 shows that the setter stores 1 and does not merely leave a value that was
    // there.
    put32(kTurnState, 7);
    call_cdecl(set_first_word, {});
    EXPECT_EQ(read32(ctx, kTurnState), 1u);
    call_cdecl(clear_first_word, {});
    EXPECT_EQ(read32(ctx, kTurnState), 0u);
}

// A new game of each kind, started by its click, leaves the menu with next code 16; the window procedure clears
// the first word and requests 16, and the mode switch starts the turn screen.
class NewGameRoad : public TurnStart {
protected:
    NewGameRoad() {
        put_shell2_data();
        // The switch's jump table starts at code 4, so code 16 uses entry 12, which lies 48 bytes
        // into it.
        put32(0x42e868 + 4 * (16 - 4), 0x42e710);  // the mode switch's code 16: the turn screen's block
        translated(0x42e690);  // switch_mode
        translated(0x44a510);  // game_window_proc
        translated(campaign_start);
        game_double<0x44b4e0>("screen1_leave");
        game_double<0x44b710>("screen1_input", 4);
        // This stands in for the hit test: it hands the item chosen by the test straight to the
        // click routine, so that the click's own code still decides what happens.
        plan(0x44b710).effect = [this](CpuContext& c) {  // the click reaches screen1_click
            call_cdecl_at(c, 0x44dcd0, 0x44b710, {clicked_item, arg(c, 1)});
            return 2u;
        };
        game_double<screen1_page>("screen1_page");
        game_double<0x448770>("saved_games_set_mode", 1);
        game_double<0x436980>("net_local_player_value", 0, 0);
        game_double<0x4355e0>("net_session_desc_read");
        game_double<0x480b50>("textinput_begin");
        game_double<0x4602e0>("settings_save");
        game_double<assign_sides>("menu_assign_network_sides");
        import_double<0x52583c>("DefWindowProcA", 4, 0);
        plan(0x438980).result = 1;  // the first mission's file exists
    }
    // Read when the input double runs, so it must be set before the window procedure is called.
    uint32_t clicked_item = 0;
};

TEST_F(NewGameRoad, EveryKindReachesTheTurnScreen) {
    // The first case starts as kind 0 and goes through the campaign start, which stores kind 1 and
    // so gives load mode 0. Kinds 2, 3 and 4 load with mode 3.
    struct Case {
        uint32_t page_number, item;
        uint8_t kind;
        uint32_t load_mode;
    } cases[] = {{0, 0, 0, 0}, {10, 20, 3, 3}, {10, 20, 4, 3}, {4, 7, 2, 3}};
    for (const Case& c : cases) {
        // The three words are reset in each round to values other than those expected, so that a
        // round cannot pass on what the last one left.
        put32(0x4fea50, 0);
        put32(0x4fea54, 1);
        put32(kTurnState, 1);
        put32(page, c.page_number);
        write8(ctx, game_kind, c.kind);
        clicked_item = c.item;
        forget_calls();
        // A single message drives the whole road: the click, leaving the menu, the request for
        // code 16 and the start of the turn screen all happen within this call.
        call_stdcall(0x44a510, {0x104, 0x202, 0, 0});
        EXPECT_EQ(read32(ctx, 0x4fea50), 16u) << c.page_number << " " << int(c.kind);
        EXPECT_EQ(read32(ctx, 0x4fea54), 6u);
        EXPECT_EQ(read32(ctx, kTurnState), 0u);
        EXPECT_TRUE(called("screen1_leave"));
        // The exact count matters: the mission must be loaded once per click, and the next line
        // reads that one call.
        ASSERT_EQ(calls_named("mission_file_load").size(), 1u);
        EXPECT_EQ(calls_named("mission_file_load")[0].args[0], c.load_mode);
        EXPECT_TRUE(called("turn_begin"));
    }
}

}  // namespace
}  // namespace recomp::test
