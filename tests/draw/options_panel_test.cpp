// The options panel: hit test, mouse buttons, icons with covers and the help text.
#include <gtest/gtest.h>

#include "support/draw_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kHitTest = 0x460700, kMouse = 0x460520, kDrawB = 0x460ed0, kDrawA = 0x460d30;
constexpr uint32_t kMouseX = 0x511af8, kMouseY = 0x511afc;
// The ten words from kStereo to kView are adjacent, and the fixture fills them with one put_words.
// Two of them, at 0x5129e0 and 0x5129e8, have no name here and start as 0.
constexpr uint32_t kStereo = 0x5129d8, kMusic = 0x5129dc, kEffect = 0x5129e4, kUnit = 0x5129ec,
                   kRulesLevel = 0x5129f0, kRulesSwitch = 0x5129f4, kDetail = 0x5129f8, kView = 0x5129fc;
constexpr uint32_t kColourHandle = 0x5129b8, kSpritesHandle = 0x5129bc, kHidden = 0x5129cc, kHover = 0x5129d0;
constexpr uint32_t kTrackedTable = 0x50de50, kSet = 0x20010000, kColourTable = 0x20020000;
constexpr uint32_t kOut = 0x20030000, kPixels = 0x20100000, kPitch = 1280;
constexpr uint32_t kPath = 0x512a78, kModeCurrent = 0x4fea54, kStrtabCurrent = 0x514328;
constexpr uint32_t kHelpTexts = 0x20005000;

// The functions that change a setting are doubles, so a click is checked by which one is called
// and with what argument; the settings themselves stay as the test put them. Drawing and text
// calls are logged in the same way.
class OptionsPanel : public DrawTest {
protected:
    OptionsPanel() {
        game_double<0x460990>("toggle_stereo");
        game_double<0x460a10>("step_music", 1);
        game_double<0x460b10>("step_effect", 1);
        game_double<0x460c30>("step_unit", 1);
        game_double<0x460820>("step_detail", 1);
        game_double<0x460740>("toggle_rules_switch");
        game_double<0x460900>("step_view", 1);
        game_double<0x460780>("step_rules_level", 1);
        game_double<0x4475d0>("draw", 7);
        game_double<0x447760>("draw_b", 7);
        game_double<0x437540>("sound_enabled", 0, 1);
        game_double<0x439be0>("font_target", 3);
        game_double<0x471090>("strtab_select", 1);
        game_double<0x470fe0>("strtab_get", 1);
        game_double<0x439c60>("font_layout", 3);
        game_double<0x463f00>("rect_darken", 6);
        game_double<0x439610>("font_draw", 10);
        // Help text n lies at kHelpTexts + 0x100 * (n - 50); its width is 6 pixels a character.
        plan(0x470fe0).effect = [](CpuContext& c) { return kHelpTexts + 0x100 * (arg(c, 0) - 50); };
        plan(0x439c60).effect = [](CpuContext& c) {
            // The width goes out through the third argument. "help50" has 6 characters and so
            // measures 36 pixels, which the help test uses for its band.
            write32(c, arg(c, 2), 6 * static_cast<uint32_t>(read_guest_cstr_length(c, arg(c, 1))));
            return 1u;
        };
        for (uint32_t n = 50; n <= 58; ++n) put_text(kHelpTexts + 0x100 * (n - 50), "help" + std::to_string(n));
        // Table entries are 74 bytes apart with the pointer at offset 4, so handles 5 and 6 lead
        // to the sprite set and the colour table.
        put32(kTrackedTable + 74 * 5 + 4, kSet);
        put32(kTrackedTable + 74 * 6 + 4, kColourTable);
        put32(kSpritesHandle, 5);
        put32(kColourHandle, 6);
        // In order, this gives stereo 1, music 25000, effect and unit -512, rules level 0, rules
        // switch 1, and 2 for both detail and view. These values select the frames expected in the
        // strip test.
        put_words(kStereo, {1, 25000, 0, uint32_t(-512), 0, uint32_t(-512), 0, 1, 2, 2});
        put32(kPath, 2);
        put32(kModeCurrent, 1);
        put32(kStrtabCurrent, 1);
        set_display(2, 1, 2);
    }
    static size_t read_guest_cstr_length(CpuContext& c, uint32_t at) {
        size_t n = 0;
        while (read8(c, at + static_cast<uint32_t>(n)) != 0) ++n;
        return n;
    }
    void pointer(int32_t x, int32_t y) {
        put32(kMouseX, uint32_t(x));
        put32(kMouseY, uint32_t(y));
    }
    // The frames and x of the plain draws, and the x of the covers, in order.
    std::vector<std::string> draws() {
        std::vector<std::string> out;
        for (const DrawCall& c : draw_doubles().calls) {
            // Argument 1 is the frame and argument 4 is x, so "6@10" means frame 6 at column 10.
            // Going through the log once keeps icons and covers in the order they were drawn.
            if (c.name == "draw") out.push_back(std::to_string(c.args[1]) + "@" + std::to_string(c.args[4]));
            if (c.name == "draw_b")
                out.push_back("cover" + std::to_string(c.args[1]) + "@" + std::to_string(c.args[4]));
        }
        // The whole log is emptied, including calls that were not turned into text.
        draw_doubles().calls.clear();
        return out;
    }
};

TEST_F(OptionsPanel, HitTestColumns) {
    struct Case {
        // Inside the strip the column is (x - 6) / 35: 40 gives 0, 41 gives 1 and 286 gives 8. The
        // limits are x 11 to 629 and rows from 450. At x = -5 the division -11 / 35 would round to
        // 0, so the left limit must be checked separately.
        int32_t x, y, column;
    } cases[] = {{11, 460, 0}, {40, 460, 0}, {41, 460, 1}, {285, 460, 7}, {286, 460, 8},   {629, 479, 17},
                 {10, 460, -1}, {630, 460, -1}, {100, 449, -1}, {100, 450, 2}, {-5, 460, -1}};
    for (const Case& c : cases) {
        pointer(c.x, c.y);
        EXPECT_EQ(static_cast<int32_t>(call_cdecl(kHitTest, {})), c.column) << c.x << "," << c.y;
    }
}

TEST_F(OptionsPanel, ButtonsStepTheControlUnderThePointerAndReportItsCode) {
    struct Case {
        // 0x201 and 0x204 are the left and right button going down, passed to the stepping
        // functions as 0 and 1. Only the low 16 bits count, so 0x10201 is a left press too. Button
        // up (0x202) and mouse move (0x200) do nothing.
        uint32_t message;
        int32_t x, y;
        int32_t code;
        std::vector<std::string> calls;
    } cases[] = {
        {0x201, 50, 460, 1, {"step_music 0"}},
        {0x204, 50, 460, 1, {"step_music 1"}},
        {0x10201, 260, 470, 7, {"step_rules_level 0"}},
        {0x201, 20, 460, 0, {"toggle_stereo"}},
        {0x204, 190, 460, 5, {"toggle_rules_switch"}},
        {0x201, 155, 460, 4, {"step_detail 0"}},
        {0x201, 300, 460, -1, {}},
        {0x201, 50, 449, -1, {}},
        {0x202, 50, 460, -1, {}},
        {0x200, 50, 460, -1, {}},
    };
    for (const Case& c : cases) {
        pointer(c.x, c.y);
        // The old value 0x55 proves that the handler writes -1 itself when nothing was hit. The
        // result is 0 in both situations, so the code must be read from kOut.
        put32(kOut, 0x55);
        EXPECT_EQ(call_cdecl(kMouse, {c.message, 0, 0, kOut}), 0u);
        EXPECT_EQ(read_i32(ctx, kOut), c.code) << std::hex << c.message << std::dec << " " << c.x;
        EXPECT_EQ(take_calls(), c.calls) << std::hex << c.message << std::dec << " " << c.x;
    }
}

TEST_F(OptionsPanel, TheStripIsDrawnFromRow450InItsOrderWithCovers) {
    pointer(300, 449);
    call_cdecl(kDrawB, {kPixels, kPitch});
    EXPECT_TRUE(draws().empty());
    pointer(300, 450);
    call_cdecl(kDrawB, {kPixels, kPitch});
    // Icons stand at 10 + 35 * column, but they are not drawn from left to right: the one at 115
    // comes after the one at 220.
    EXPECT_EQ(draws(), (std::vector<std::string>{"6@10", "4@45", "10@80", "13@150", "15@185", "18@220", "21@115",
                                                 "23@255"}));
    EXPECT_EQ(read32(ctx, 0x50c230), kColourTable);
    EXPECT_EQ(read32(ctx, 0x50c228), 640u);
    EXPECT_EQ(read32(ctx, 0x50c22c), 480u);
    // No sound set up, the engine display and the mission screen: every cover.
    plan(0x437540).result = 0;
    // The sound, display path and screen conditions are set together, so the list below shows
    // their joint effect. A cover directly follows its icon and thus lies over it; the icons at 10
    // and 185 have none.
    put32(kPath, 3);
    put32(kModeCurrent, 3);
    call_cdecl(kDrawB, {kPixels, kPitch});
    EXPECT_EQ(draws(), (std::vector<std::string>{"6@10", "4@45", "cover26@45", "10@80", "cover26@80", "13@150",
                                                 "cover26@150", "15@185", "18@220", "cover26@220", "21@115",
                                                 "cover26@115", "23@255", "cover26@255"}));
    put32(kHidden, 1);
    call_cdecl(kDrawB, {kPixels, kPitch});
    EXPECT_TRUE(draws().empty());
}

TEST_F(OptionsPanel, UnlistedValuesKeepTheFrameDrawnBefore) {
    pointer(0, 460);
    put32(kStereo, 5);
    // 12345 matches no listed music value, so no new frame is chosen and the last one is used
    // again. The order of drawing therefore matters: a changed stereo icon also changes this one.
    put32(kMusic, 12345);
    call_cdecl(kDrawB, {kPixels, kPitch});
    std::vector<std::string> d = draws();
    EXPECT_EQ(d[0], "6@10") << "an unlisted stereo sign draws frame 6";
    EXPECT_EQ(d[1], "6@45") << "the music icon takes the stereo icon's frame";
    // A value of -1 selects frame 7 for stereo, and the music icon, still unlisted, follows from 6
    // to 7.
    put32(kStereo, uint32_t(-1));
    call_cdecl(kDrawB, {kPixels, kPitch});
    d = draws();
    EXPECT_EQ(d[1], "7@45");
}

TEST_F(OptionsPanel, HelpTextsByColumnAndTheRightEdge) {
    struct Case {
        int32_t x;
        // The numbers skip 53: column 2 has text 52 and column 3 has text 54, so the number cannot
        // be had by adding 50 to the column.
        uint32_t number;
    } cases[] = {{20, 50}, {50, 51}, {90, 52}, {120, 54}, {155, 55}, {190, 56}, {225, 57}, {260, 58}};
    for (const Case& c : cases) {
        pointer(c.x, 460);
        call_cdecl(kDrawA, {kPixels, kPitch, 2});
        std::vector<DrawCall> gets = calls_named("strtab_get");
        ASSERT_EQ(gets.size(), 1u);
        EXPECT_EQ(gets[0].args[0], c.number);
        std::vector<DrawCall> texts = calls_named("font_draw");
        ASSERT_EQ(texts.size(), 1u);
        int32_t column = (c.x - 6) / 35;
        // The text starts 2 pixels inside its band, which begins at 10 + 35 * column. At x = 120
        // the column is 114 / 35 = 3, the band starts at 115 and the text at 117.
        EXPECT_EQ(texts[0].args[2], uint32_t(12 + 35 * column));
        EXPECT_EQ(texts[0].args[3], 445u);
        EXPECT_EQ(get_cstr(texts[0].args[1]), "help" + std::to_string(c.number));
        EXPECT_EQ((std::vector<uint32_t>(texts[0].args.begin() + 4, texts[0].args.end())),
                  (std::vector<uint32_t>{0, 0xFFFF, 0x632C, 0, 0, 0}));
        std::vector<DrawCall> darkens = calls_named("rect_darken");
        ASSERT_EQ(darkens.size(), 2u);
        // The band is 4 pixels wider than the text: 6 characters * 6 + 4 = 40.
        EXPECT_EQ(darkens[0].args, (std::vector<uint32_t>{kPixels, kPitch, uint32_t(10 + 35 * column), 433,
                                                           6 * 6 + 4, 15}));
        take_calls();
    }
    // A text too wide for the right edge ends its band at column 638; one over 127 characters is cut.
    put_text(kHelpTexts + 0x100 * 8, std::string(200, 'w'));
    pointer(260, 460);
    call_cdecl(kDrawA, {kPixels, kPitch, 2});
    std::vector<DrawCall> texts = calls_named("font_draw");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(get_cstr(texts[0].args[1]).size(), 127u);
    // The cut text is 127 * 6 = 762 pixels wide, so it starts at 636 - 762 = -126, left of the
    // screen. The start is not limited to 0; the cast compares it in its unsigned form.
    EXPECT_EQ(texts[0].args[2], uint32_t(636 - 6 * 127));
    take_calls();
    // Columns without a control and no column at all.
    pointer(400, 460);
    call_cdecl(kDrawA, {kPixels, kPitch, 2});
    // The pointer's column is stored even without a control there: (400 - 6) / 35 = 11. The string
    // table is still selected twice, but no text is drawn.
    EXPECT_EQ(read32(ctx, kHover), 11u);
    EXPECT_TRUE(calls_named("font_draw").empty());
    EXPECT_EQ(calls_named("strtab_select").size(), 2u);
    take_calls();
    pointer(400, 449);
    call_cdecl(kDrawA, {kPixels, kPitch, 2});
    // One row above the strip nothing is called, not even the string table selection.
    EXPECT_TRUE(take_calls().empty());
}

}  // namespace
}  // namespace recomp::test
