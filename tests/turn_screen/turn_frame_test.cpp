// One frame of the turn screen: the phase texts, the network step, the scenes, the border and the present.
#include <gtest/gtest.h>

#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "support/game_fixture_turn_screen.h"

namespace recomp::test {
namespace {

using namespace turn_at;

// The tests call kMain and kBorder directly. kNetReceive and kReadyBar are replaced by doubles in
// the fixture's constructor, so the tests see only that they were called and with which arguments.
constexpr uint32_t kMain = 0x47c2c0, kBorder = 0x47d090, kNetReceive = 0x47de90, kReadyBar = 0x47da00;
constexpr uint32_t kCopy = 0x44b1b0, kDrawText = 0x439610, kFontTarget = 0x439be0, kDisplayBegin = 0x4617b0,
                   kDisplayEnd = 0x461880, kPresent = 0x4618d0, kSceneStep = 0x417e10, kHudDraw = 0x417e70,
                   kChatLines = 0x480cb0, kStrtabSelect = 0x471090, kStrtabCurrent = 0x4710d0;
// The results of these calls steer the frame. Most of the tests choose a branch by answering one
// of them differently and then counting calls or reading the drawn texts.
constexpr uint32_t kCountA = 0x43b700, kCheckC = 0x43b1f0, kOpD = 0x43b600, kOpK = 0x43b930,
                   kCountOfSide = 0x477bf0, kHandOverGet = 0x4822f0, kChatOpen = 0x481a10, kSideOut = 0x481a30,
                   kSidesClearedGet = 0x481a40, kSidesClearedSet = 0x481a90, kRemoveSide = 0x47bc60,
                   kSendProgress = 0x482290, kFormatStatus = 0x481ab0, kRuleB = 0x4798c0, kLocalPlayer = 0x436980,
                   kPreviousSide = 0x43b2d0, kClear79 = 0x482210, kSet79 = 0x482230, kRoundStep = 0x43b1e0,
                   kPagesRead = 0x43eab0, kMisboxDraw = 0x45fa00, kTitleText = 0x419ba0, kTextHelper = 0x419ce0;

// Sets up a quiet hot start: two sides present, nobody out, chat closed, no hand-over. A test then
// changes only the answers its case depends on. Answers and guest memory persist across
// run_frame_in_phase, which drops just the recorded calls, so a later frame in the same test still
// sees earlier settings.
class Frame : public TurnScreenTest {
protected:
    Frame() {
        put_turn_data();
        double_translation(kNetReceive);
        double_translation(kReadyBar);
        // The arguments are kind, turn and side, so the default is kind 3, turn 4, side 1. Kind 2
        // is the network game, which is why the network tests call put_progress again.
        put_progress(3, 4, 1);
        answer(kCountA, 2);
        answer(kCheckC, 0);
        answer(kHandOverGet, 0);
        answer(kChatOpen, 0);
        answer(kSideOut, 0);
        answer(kSidesClearedGet, 0);
        // Returns the address of a side's name, using only the low byte of the argument: side 1
        // gives 0x0e300020, which holds "SideB". Names are 0x20 bytes apart, so a longer one would
        // run into its neighbour.
        effect(kOpD, [](CpuContext& c) { return 0x0e300000 + 0x20 * (arg(c, 0) & 0xff); });
        for (uint32_t s = 0; s < 4; ++s) put_text(0x0e300000 + 0x20 * s, std::string("Side") + char('A' + s));
        // Side 255 lands at 0x0e301fe0, far past the four real names, so a frame for that side
        // still finds readable text.
        put_text(0x0e300000 + 0x20 * 255, "Nobody");
        // Hands its first argument back, so text routed through this helper arrives unchanged.
        effect(kTextHelper, [](CpuContext& c) { return arg(c, 0); });
        for (auto [n, t] : std::initializer_list<std::pair<uint32_t, const char*>>{
                 {2, "has no units"}, {12, "Turn"}, {20, "First turn"}, {22, "net notice"}, {25, "notice"},
                 {26, "campaign over"}, {125, "press a key"}, {126, "two"}, {127, "one"}, {128, "side"},
                 {129, "now"}, {132, "handed over"}, {193, "cleared"}, {196, "out"}, {197, "network"}})
            put_string(n, t);
    }
    // The texts drawn, in order.
    std::vector<std::string> drawn() const {
        std::vector<std::string> out;
        for (const TurnCall& c : calls_to(kDrawText)) out.push_back(c.text);
        return out;
    }
    // Argument 3 of the draw call is the y position. The tests identify a line of text by its
    // height, and an empty result means that the line was not drawn.
    std::vector<TurnCall> drawn_at_y(uint32_t y) const {
        std::vector<TurnCall> out;
        for (const TurnCall& c : calls_to(kDrawText))
            if (c.args[3] == y) out.push_back(c);
        return out;
    }
    // Forgetting the calls first makes the counts and positions belong to this frame alone. The
    // frame has to return 1 whatever the phase, including the frames that only post a click.
    void run_frame_in_phase(uint32_t p) {
        forget_calls();
        put32(phase, p);
        EXPECT_EQ(call_cdecl(kMain, {}), 1u);
    }
};

TEST_F(Frame, TheBorderBandsIgnoreTheViewRectangle) {
    for (uint32_t v : {0u, 7u}) {
        forget_calls();
        // With v = 7 the rectangle becomes 7, 14, 21, 28. The expected copies are the same as for
        // a zero rectangle, which shows that the bands are fixed.
        for (uint32_t i = 0; i < 4; ++i) put32(view_rect + 4 * i, v * (i + 1));
        EXPECT_EQ(call_cdecl(kBorder, {screen}), 1u);
        auto copies = calls_to(kCopy);
        ASSERT_EQ(copies.size(), 4u);
        // The copy arguments are source, target, source pitch, target pitch, bytes per row and
        // rows. The bands frame an opening: 34 + 340 + 106 rows make 480, and the side bands cover
        // bytes 0 to 119 and 1160 to 1279 of a 1280-byte row. Offsets use b in the picture but d
        // on the screen, because the two pitches are separate values.
        const uint32_t p = kBackgroundPixels, b = 1280, d = display_pitch;
        const std::array<uint32_t, 6> want[4] = {{p, screen, b, d, b, 34},
                                                 {p + 374 * b, screen + 374 * d, b, d, b, 106},
                                                 {p + 34 * b, screen + 34 * d, b, d, 120, 340},
                                                 {p + 34 * b + 1160, screen + 34 * d + 1160, b, d, 120, 340}};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 6; ++k) EXPECT_EQ(copies[i].args[k], want[i][k]) << i << " " << k;
        auto bar = calls_to(kReadyBar);
        ASSERT_EQ(bar.size(), 1u);
        EXPECT_EQ(bar[0].args[0], 1u);
        EXPECT_EQ(bar[0].args[1], screen);
        EXPECT_EQ(bar[0].args[2], display_pitch);
    }
}

TEST_F(Frame, AFrameCopiesThePictureDrawsTwoBordersAndPresentsOnce) {
    run_frame_in_phase(5);
    EXPECT_EQ(count(kPresent), 1u);
    EXPECT_EQ(calls_to(kPresent)[0].args[0], 1u);
    EXPECT_EQ(count(kReadyBar), 2u);
    // The present falls between two begin/end pairs, never inside one. The second pair belongs to
    // work done after the picture is shown, so the list has five entries although there is one
    // present.
    EXPECT_EQ(order_of({kDisplayBegin, kDisplayEnd, kPresent}),
              (std::vector<uint32_t>{kDisplayBegin, kDisplayEnd, kPresent, kDisplayBegin, kDisplayEnd}));
    auto copy = calls_to(kCopy).at(0);
    EXPECT_EQ((std::array<uint32_t, 6>{copy.args[0], copy.args[1], copy.args[2], copy.args[3], copy.args[4], copy.args[5]}),
              (std::array<uint32_t, 6>{kBackgroundPixels, screen, 1280, display_pitch, 1280, 480}));
    // The fonts draw into the background picture first, then into the screen.
    auto targets = calls_to(kFontTarget);
    // Two fonts times two targets give four calls. The size is asserted before indexing, so a
    // missing call stops the test instead of reading past the end.
    ASSERT_EQ(targets.size(), 4u);
    EXPECT_EQ(targets[0].args[1], kBackgroundPixels);
    EXPECT_EQ(targets[1].args[0], font_base + 1);
    EXPECT_EQ(targets[3].args[1], screen);
    EXPECT_EQ(count(kSceneStep), 0u);
}

TEST_F(Frame, OnlyTheNetworkGameReceivesAndDrawsTheHeaderAndChat) {
    for (uint8_t kind : {1, 3, 4}) {
        put_progress(kind, 4, 1);
        // These phases take different paths through the frame, and none may touch the network
        // outside kind 2. Phase 2 is left to the end of the test, where it is checked for the
        // network game.
        for (uint32_t p : {0u, 1u, 3u, 5u, 9u}) {
            run_frame_in_phase(p);
            EXPECT_EQ(count(kNetReceive), 0u);
            EXPECT_EQ(count(kChatLines), 0u);
            for (const std::string& t : drawn()) EXPECT_NE(t, "network");
        }
    }
    put_progress(2, 4, 1);
    run_frame_in_phase(3);
    EXPECT_EQ(count(kNetReceive), 1u);
    EXPECT_EQ(count(kChatLines), 1u);
    auto header = drawn_at_y(22);
    // Both header texts share y 22: the label, then the turn number, here "#4" for turn 4.
    ASSERT_EQ(header.size(), 2u);
    EXPECT_EQ(header[0].text, "network");
    EXPECT_EQ(header[1].text, "#4");
    EXPECT_EQ(header[1].args[2], 560u);
    // The counter's place is wiped by a copy inside the background picture.
    auto copy = calls_to(kCopy).at(0);
    // At two bytes a pixel, target byte 1060 is pixel 530 and 120 bytes are 60 pixels. The wiped
    // strip therefore spans 530 to 589 around the counter's x of 560. Without it, a new number
    // would be drawn over the old one, since the header goes into the picture that is kept between
    // frames.
    EXPECT_EQ(copy.args[0], kBackgroundPixels + 6 * 1280 + 900);
    EXPECT_EQ(copy.args[1], kBackgroundPixels + 6 * 1280 + 1060);
    EXPECT_EQ(copy.args[4], 120u);
    EXPECT_EQ(copy.args[5], 16u);
    // Phase 2 takes no message in that frame.
    run_frame_in_phase(2);
    EXPECT_EQ(count(kNetReceive), 0u);
}

TEST_F(Frame, TheHandlerMovingToPhase2DrawsTheHeaderInThatFrame) {
    put_progress(2, 4, 1);
    // The double changes the phase in the middle of the frame, as a received message can. The
    // scene count below holds only if the phase is read again after the receive; a value kept from
    // before would still be 1.
    effect(kNetReceive, [](CpuContext& c) {
        write32(c, phase, 2);
        return 1u;
    });
    run_frame_in_phase(1);
    EXPECT_EQ(drawn_at_y(22).size(), 2u);
    EXPECT_EQ(count(kSceneStep), 1u);  // the scene of phase 2
}

TEST_F(Frame, AFailedReplayClearsEverySideOnce) {
    put_progress(2, 4, 1);
    answer(kNetReceive, 0);
    // The number of removals follows the count of present sides: three calls for 3, none for 0.
    // The flag is set once and the progress is sent last in both cases.
    for (uint32_t present : {3u, 0u}) {
        answer(kCountA, present);
        run_frame_in_phase(5);
        ASSERT_EQ(count(kSidesClearedSet), 1u);
        EXPECT_EQ(calls_to(kSidesClearedSet)[0].args[0], 1u);
        EXPECT_EQ(count(kRemoveSide), present);
        EXPECT_EQ(order_of({kRemoveSide, kSendProgress}).back(), kSendProgress);
    }
}

TEST_F(Frame, ThePhase3CaptionTakesTheSidesColour) {
    struct Case {
        uint8_t side;
        // Sides 0 to 2 have their own colours; 3 and 255 fall back to 0xFFFF, so a side number
        // outside the coloured ones is still drawn.
        uint32_t colour;
    } cases[] = {{0, 0xF986}, {1, 0x849F}, {2, 0xFFE6}, {3, 0xFFFF}, {255, 0xFFFF}};
    for (const Case& c : cases) {
        put_progress(3, 4, c.side);
        run_frame_in_phase(3);
        auto caption = drawn_at_y(54);
        ASSERT_EQ(caption.size(), 1u) << int(c.side);
        EXPECT_EQ(caption[0].args[5], c.colour) << int(c.side);
        EXPECT_EQ(caption[0].args[6], 0u);
        EXPECT_EQ(caption[0].args[9], 1u);
    }
    // Only the last case's calls remain here, side 255. The shown number is the side plus one in
    // more than a byte: 255 gives 256, not 0.
    EXPECT_EQ(drawn_at_y(54)[0].text, "now Nobody side 256");
}

TEST_F(Frame, ThePhase3SceneDrawsTheViewHudTitleAndStatus) {
    // Four different values, so that a swapped pair shows up in the scene arguments below.
    put_words(view_rect, {61, 35, 500, 300});
    effect(kTitleText, [](CpuContext& c) {
        write_guest_cstr(c, arg(c, 1), "Mission");
        return 1u;
    });
    answer(kSideOut, 1);
    run_frame_in_phase(3);
    auto scene = calls_to(kSceneStep).at(0);
    EXPECT_EQ((std::array<uint32_t, 8>{scene.args[0], scene.args[1], scene.args[2], scene.args[3], scene.args[4],
                                       scene.args[5], scene.args[6], scene.args[7]}),
              (std::array<uint32_t, 8>{screen, display_pitch, 61, 35, 500, 300, 1, 1}));
    auto hud = calls_to(kHudDraw).at(0);
    EXPECT_EQ(hud.args[7], 0xFFFFFFFFu);
    EXPECT_EQ(hud.args[9], font_base);
    EXPECT_EQ(count(kClear79), 1u);  // the side is out, whatever the kind
    EXPECT_EQ(count(kRuleB), 0u);
    EXPECT_EQ(drawn_at_y(75).at(0).text, "out");
    auto title = drawn_at_y(370).at(0);
    EXPECT_EQ(title.text, "Mission");
    EXPECT_EQ(title.args[2], 580u);
    EXPECT_EQ(title.args[9], 2u);
    // Without the side out: the local player's entities, and the sides-cleared line.
    answer(kSideOut, 0);
    answer(kSidesClearedGet, 1);
    answer(kLocalPlayer, 2);
    run_frame_in_phase(3);
    // The progress still names side 1, so the 2 can only have come from kLocalPlayer.
    EXPECT_EQ(calls_to(kRuleB).at(0).args[0], 2u);
    EXPECT_EQ(drawn_at_y(75).at(0).text, "cleared");
    answer(kSidesClearedGet, 0);
    run_frame_in_phase(3);
    EXPECT_TRUE(drawn_at_y(75).empty());
}

TEST_F(Frame, TheFirstNetworkRoundShowsTheMissionPageOrBox) {
    put_progress(2, 0, 1);
    // On turn 0 of the network game the round step decides between the two displays: 1 reads the
    // mission pages, 0 draws the box.
    answer(kRoundStep, 1);
    run_frame_in_phase(3);
    EXPECT_EQ(calls_to(kPagesRead).at(0).args[0], progress);
    EXPECT_EQ(count(kMisboxDraw), 0u);
    answer(kRoundStep, 0);
    run_frame_in_phase(3);
    EXPECT_EQ(count(kPagesRead), 0u);
    EXPECT_EQ(calls_to(kMisboxDraw).at(0).args[2], 100u);
}

TEST_F(Frame, ThePhase2SceneChoosesTheViewersEntities) {
    struct Case {
        uint8_t kind;
        uint32_t check, side_out;
        uint32_t clears, sets, rule_side;
    } cases[] = {{2, 1, 1, 1, 0, 99}, {2, 1, 0, 0, 0, 6}, {3, 1, 0, 0, 1, 99}, {3, 0, 0, 0, 0, 2}};
    answer(kLocalPlayer, 6);
    // The upper bits are there to be dropped: 0x102 must reach the rule as 2, not 258. The
    // progress side is 255, so it cannot be mistaken for either source.
    answer(kPreviousSide, 0x102);  // the side byte in al
    for (const Case& c : cases) {
        put_progress(c.kind, 4, 255);
        answer(kCheckC, c.check);
        answer(kSideOut, c.side_out);
        run_frame_in_phase(2);
        EXPECT_EQ(count(kClear79), c.clears);
        EXPECT_EQ(count(kSet79), c.sets);
        auto rule = calls_to(kRuleB);
        ASSERT_EQ(rule.size(), c.rule_side == 99 ? 0u : 1u);
        if (!rule.empty()) { EXPECT_EQ(rule[0].args[0], c.rule_side); }
        EXPECT_EQ(count(kSceneStep), 1u);
        EXPECT_EQ(count(kHudDraw), 0u);
    }
}

// --- The phase texts -------------------------------------------------------------------------------------------

TEST_F(Frame, TheNoticeTextDependsOnTheKind) {
    struct Case {
        uint8_t kind;
        uint32_t state;
        std::string text;
    } cases[] = {{1, 5, "campaign over"}, {1, 1, "notice"}, {2, 5, "net notice"}, {4, 1, "net notice"}};
    for (const Case& c : cases) {
        put_progress(c.kind, 4, 1);
        answer(kOpK, c.state);
        run_frame_in_phase(0);
        auto texts = drawn_at_y(200);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.text);
        EXPECT_EQ(drawn_at_y(220).at(0).text, "press a key");
        EXPECT_EQ(calls_to(kStrtabSelect).at(0).args[0], 0u);
    }
}

// With nothing to announce, the frame posts a left-button press (0x201) to its own window and
// stops before any drawing. The input side treats that message like a player's click.
TEST_F(Frame, TheAnnouncementWithOneSideAndNoRoundStepOnlyClicks) {
    answer(kCountA, 1);
    answer(kCheckC, 0);
    put32(window, 0x1234);
    run_frame_in_phase(1);
    auto clicks = calls_to(send_message_slot);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ((std::array<uint32_t, 4>{clicks[0].args[0], clicks[0].args[1], clicks[0].args[2], clicks[0].args[3]}),
              (std::array<uint32_t, 4>{0x1234, 0x201, 0, 0}));
    EXPECT_EQ(count(kDrawText), 0u);
    EXPECT_EQ(count(kPresent), 0u);
    EXPECT_EQ(count(kDisplayBegin), 0u);
}

TEST_F(Frame, TheAnnouncementNamesTheTurnAndSide) {
    put_progress(3, 4, 1);
    run_frame_in_phase(1);
    EXPECT_EQ(drawn_at_y(190).at(0).text, "Turn 4");
    // The number shown is the side plus one, so side 1 reads as 2.
    EXPECT_EQ(drawn_at_y(160).at(0).text, "SideB|side|2");
    EXPECT_EQ(count(kPresent), 1u);
    put_progress(1, 0, 1);
    run_frame_in_phase(1);
    EXPECT_EQ(drawn_at_y(190).at(0).text, "First turn");
    EXPECT_TRUE(drawn_at_y(160).empty());
    put_progress(4, 4, 1);
    answer(kHandOverGet, 1);
    run_frame_in_phase(1);
    EXPECT_EQ(drawn_at_y(160).at(0).text, "handed over");
}

TEST_F(Frame, TheAnnouncementListsSidesWithoutEntitiesAfterTheFirstRound) {
    // Only side 1 reports no entities, so at most one line can be listed.
    effect(kCountOfSide, [](CpuContext& c) { return arg(c, 0) == 1 ? 0u : 4u; });
    struct Case {
        uint8_t kind, turn;
        uint32_t present;
        size_t listed;
    } cases[] = {{4, 4, 2, 1}, {3, 4, 2, 1}, {3, 4, 1, 0}, {1, 4, 2, 0}, {4, 0, 2, 0}};
    for (const Case& c : cases) {
        put_progress(c.kind, c.turn, 0);
        answer(kCountA, c.present);
        // Needed for the case with one side: a check of 0 there would take the path that only
        // clicks, and the empty list would prove nothing.
        answer(kCheckC, 1);
        run_frame_in_phase(1);
        auto listed = drawn_at_y(260);
        ASSERT_EQ(listed.size(), c.listed) << int(c.kind) << " " << int(c.turn);
        if (c.listed) { EXPECT_EQ(listed[0].text, "SideB|side|2|has no units"); }
    }
}

TEST_F(Frame, TheFirstNetworkAnnouncementDrawsThenClicks) {
    put_progress(2, 0, 1);
    answer(kCheckC, 1);
    run_frame_in_phase(1);
    EXPECT_FALSE(drawn_at_y(190).empty());
    EXPECT_EQ(count(send_message_slot), 1u);
    // The click must come after the text; the frame then ends without a present or a receive.
    EXPECT_EQ(order_of({kDrawText, send_message_slot}).back(), send_message_slot);
    EXPECT_EQ(count(kPresent), 0u);
    EXPECT_EQ(count(kNetReceive), 0u);
}

TEST_F(Frame, TheEntryPromptsShowTheChatLineOnlyInTheNetworkGame) {
    effect(kFormatStatus, [](CpuContext& c) {
        std::string chat(600, 'x');  // longer than the status buffer
        write_guest_cstr(c, arg(c, 0), chat);
        return 1u;
    });
    put_progress(3, 4, 1);
    run_frame_in_phase(2);
    EXPECT_EQ(drawn_at_y(200).at(0).text, "one: ");
    run_frame_in_phase(4);
    EXPECT_EQ(drawn_at_y(200).at(0).text, "two side: ");
    EXPECT_EQ(count(kFormatStatus), 0u);
    put_progress(2, 4, 1);
    run_frame_in_phase(4);
    // Of the 600 characters 255 survive, after the full prompt. The cut applies to the chat text
    // alone, not to the joined line.
    EXPECT_EQ(drawn_at_y(200).at(0).text, "two side: " + std::string(255, 'x'));
}

TEST_F(Frame, TheStringTableComesBackAfterEachDrawing) {
    // Drawing selects other tables, so the frame has to put back the one that was current, here 4.
    // Only the last selection is checked, as that is the one later code inherits.
    answer(kStrtabCurrent, 4);
    for (uint32_t p : {1u, 2u, 4u}) {
        run_frame_in_phase(p);
        auto selects = calls_to(kStrtabSelect);
        ASSERT_FALSE(selects.empty());
        EXPECT_EQ(selects.back().args[0], 4u) << p;
    }
}

}  // namespace
}  // namespace recomp::test
