// The progress page: its buttons by the state of the game, its numbers, and the text page or the box.
#include <gtest/gtest.h>

#include <string>

#include "support/game_fixture_unit_screen2.h"

namespace recomp::test {
namespace {

// Runs the progress page's opener and then its drawing routine, with the calls they make answered
// and recorded. The opener marks or unmarks the buttons and copies the side's name and numbers
// into text records; the drawing routine shows either the text page or the box. Both work from the
// same answers and guest memory, so a test sets the state of the game once and checks the two in
// turn.
constexpr uint32_t kOpen = 0x4578c0, kDraw = 0x457770;
constexpr uint32_t kCountA = 0x43b700, kCheckC = 0x43b1f0, kMark = 0x43ab30, kUnmark = 0x43aaf0,
                   kCountOfSide = 0x477bf0, kUsedCount = 0x478960, kLocalPlayer = 0x436980, kStrtabCopy = 0x470e60,
                   kSidePoints = 0x43aff0, kScriptRun = 0x43c450, kReadD = 0x43eab0, kPageShow = 0x43ecf0,
                   kPageSelect = 0x43f130, kMisbox = 0x45fa00, kViewRender = 0x455a40, kRedrawEntry = 0x454390,
                   kCallback = 0x43e5d0;
constexpr uint32_t kNumberFormat = 0x4c11cc, kTurnSide = 0x510dac, kScanValue = 0x510a30;

class ProgressPage : public UnitScreen2Test {
protected:
    ProgressPage() {
        use_translation(kOpen);
        use_translation(kDraw);
        double_translation(kViewRender);
        double_translation(kRedrawEntry);
        put_text(kNumberFormat, "%d");
        write8(ctx, unit_at::side, 2);
        world().text_arg[kStrtabCopy] = 1;
    }
    // Whether record n was last marked (1), unmarked (0) or neither (-1).
    int button(uint32_t n) {
        int state = -1;
        for (const UnitCall& c : world().calls)
            if ((c.address == kMark || c.address == kUnmark) && c.args[0] == n) state = c.address == kMark;
        return state;
    }
    std::string string_copied(uint32_t n) const {
        for (const UnitCall& c : calls_to(kStrtabCopy))
            if (c.args[0] == n) return c.text;
        return "<none>";
    }
};

TEST_F(ProgressPage, ButtonThreeAndTheTextPageWithOneSideLeft) {
    // Button 3 is marked when the count is 1 and the check answers 0; with a count of 2 the check
    // is not even called. The text page appears in that same case, or when the word at progress +
    // 0x1f0 is not zero: a count of 2 with 5 there shows the text page while button 3 stays
    // unmarked.
    struct Case {
        uint32_t count_a, check_c, option_f0;
        int button3;
        bool text_page;
        size_t check_calls;
    } cases[] = {{1, 0, 0, 1, true, 1}, {1, 1, 0, 0, false, 1}, {2, 0, 0, 0, false, 0}, {2, 0, 5, 0, true, 0}};
    for (const Case& c : cases) {
        answer(kCountA, c.count_a);
        answer(kCheckC, c.check_c);
        put32(unit_at::progress + 0x1f0, c.option_f0);
        forget_calls();
        EXPECT_EQ(call_cdecl(kOpen, {}), 1u);
        EXPECT_EQ(button(3), c.button3);
        EXPECT_EQ(count(kCheckC), c.check_calls);
        // Clearing the record here makes the counts below those of the drawing routine alone.
        forget_calls();
        call_cdecl(kDraw, {});
        EXPECT_EQ(count(kReadD), c.text_page ? 1u : 0u);
        EXPECT_EQ(count(kMisbox), c.text_page ? 0u : 1u);
        if (c.text_page) {
            auto read = calls_to(kReadD).at(0);
            EXPECT_EQ((std::vector<uint32_t>(read.args.begin(), read.args.begin() + 8)),
                      (std::vector<uint32_t>{unit_at::progress, 190, 107, 387, 199, 1, 65, 48}));
            EXPECT_EQ(order_of({kReadD, kPageShow, kPageSelect}),
                      (std::vector<uint32_t>{kReadD, kPageShow, kPageSelect}));
            EXPECT_EQ(calls_to(kPageShow)[0].args[0], unit_at::panel);
        } else {
            auto box = calls_to(kMisbox).at(0);
            EXPECT_EQ((std::vector<uint32_t>(box.args.begin(), box.args.begin() + 4)),
                      (std::vector<uint32_t>{unit_at::panel, unit_at::panel_pitch, 190, 119}));
        }
    }
}

TEST_F(ProgressPage, ButtonTwoFollowsTheSidesUnits) {
    // Units on the map are enough to mark button 2, whoever's turn it is. With units just in
    // store, kind 1 marks it regardless of the turn, while kind 2 needs the local player to be the
    // turn side: turn 1 with local 1 marks it, turn 1 with local 0 does not.
    struct Case {
        uint32_t on_map, in_store;
        uint8_t kind;
        uint32_t turn_side, local;
        int button2;
    } cases[] = {{3, 0, 1, 0, 0, 1}, {0, 0, 1, 0, 0, 0}, {0, 4, 1, 0, 1, 1},
                 {0, 4, 2, 1, 1, 1}, {0, 4, 2, 1, 0, 0}, {2, 0, 2, 1, 0, 1}};
    for (const Case& c : cases) {
        answer(kCountOfSide, c.on_map);
        answer(kUsedCount, c.in_store);
        write8(ctx, unit_at::kind, c.kind);
        put32(kTurnSide, c.turn_side);
        answer(kLocalPlayer, c.local);
        forget_calls();
        call_cdecl(kOpen, {});
        EXPECT_EQ(button(2), c.button2) << c.on_map << " " << c.in_store << " " << int(c.kind);
        // The count is asked for side 2, the current side set in the constructor, and not for the
        // turn side or the local player.
        EXPECT_EQ(calls_to(kCountOfSide).at(0).args[0], 2u);
    }
}

TEST_F(ProgressPage, FillsTheSidesTextsAndRedraws) {
    // The numbers all differ, so a value copied into the wrong text record cannot pass.
    put32(kScanValue, 12);
    answer(kSidePoints, 345);
    answer(kUsedCount, 7);
    // The name comes back as a pointer into the progress record, and the text placed there is what
    // record 14 must receive.
    answer(0x43b600, unit_at::progress + 0x11b + 40);
    put_text(unit_at::progress + 0x11b + 40, "Blue");
    EXPECT_EQ(call_cdecl(kOpen, {}), 1u);
    EXPECT_EQ(calls_to(kCallback).at(0).args[0], kDraw);
    EXPECT_EQ(read32(ctx, unit_at::page), 0u);
    EXPECT_EQ(string_copied(14), "Blue");
    EXPECT_EQ(string_copied(21), "12");
    EXPECT_EQ(string_copied(84), "345");
    EXPECT_EQ(string_copied(90), "7");
    EXPECT_EQ(order_of({kRedrawEntry, 0x43c500}), (std::vector<uint32_t>{kRedrawEntry, 0x43c500}));

    answer(kScriptRun, 0);  // the script fails: the page is set, nothing else
    forget_calls();
    EXPECT_EQ(call_cdecl(kOpen, {}), 0u);
    // The callback is registered ahead of the script, so it is still recorded when the script
    // fails, while the texts come after it and are left out.
    EXPECT_EQ(count(kCallback), 1u);
    EXPECT_EQ(count(kStrtabCopy), 0u);
}

}  // namespace
}  // namespace recomp::test
