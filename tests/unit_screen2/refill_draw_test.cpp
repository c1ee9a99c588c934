// The refill page's drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_fixture_unit_screen2.h"

namespace recomp::test {
namespace {

using namespace unit2_at;

// Runs the translated drawing at kDraw against doubles and checks the sprites, texts and lines it
// asked for. The list mode in guest memory picks which table is walked, and the double on that
// table's next function decides how many entries are found. Both have to be in place before the
// draw, and calls pile up until forget_calls, so counts after a second draw need it.
constexpr uint32_t kDraw = 0x459ca0;
constexpr uint32_t kDef42Next = 0x47a000, kDef67Next = 0x47a120, kSpriteA = 0x474080, kSpriteB = 0x474150,
                   kDrawText = 0x439610, kLine = 0x463d80, kRefill42 = 0x47a6e0, kRefill67 = 0x47a600,
                   kViewRender = 0x455a40;
constexpr uint32_t kListMode = 0x510a44, kChosen = 0x510a48;

class RefillDraw : public UnitScreen2Test {
protected:
    RefillDraw() {
        use_translation(kDraw);
        double_translation(kViewRender);
        put_text(0x4c12f4, "%s%d");
        world().text_arg[kDrawText] = 1;
        write8(ctx, unit_at::side, 0);
        put32(kChosen, 1);
    }
    // Argument 0 is the previous index and argument 4 the address that receives the next one. The
    // compare is signed because a walk begins at -1: with 3 entries it yields 0, 1 and 2, then
    // returns 0 and writes nothing.
    void walker(uint32_t address, uint32_t entries) {
        effect(address, [entries](CpuContext& c) -> uint32_t {
            int32_t start = static_cast<int32_t>(arg(c, 0));
            if (start + 1 >= static_cast<int32_t>(entries)) return 0;
            write32(c, arg(c, 4), static_cast<uint32_t>(start + 1));
            return 1;
        });
    }
};

TEST_F(RefillDraw, EntriesInTwoColumns) {
    put32(kListMode, 2);
    walker(kDef42Next, 3);
    for (uint32_t i = 0; i < 3; ++i) {
        write8(ctx, def42 + 42 * i + 32, static_cast<uint8_t>(10 + i));
        write8(ctx, def42 + 42 * i + 34, static_cast<uint8_t>(20 + i));
    }
    answer(kRefill42, 4);
    call_cdecl(kDraw, {});
    auto sprites = calls_to(kSpriteA);
    ASSERT_EQ(sprites.size(), 3u);
    // Entries go left to right, then down, 250 apart across and 35 apart down. Entry 1's sprite is
    // due at 330 + 30 = 360 and 99 - 19 = 80.
    uint32_t places[3][2] = {{80, 99}, {330, 99}, {80, 134}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sprites[i].args[0], places[i][0] + 30);
        EXPECT_EQ(sprites[i].args[1], places[i][1] - 19);
        EXPECT_EQ(sprites[i].args[2], 20u + i);
    }
    auto texts = calls_to(kDrawText);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[2].text, "11");
    EXPECT_EQ(texts[2].args[2], 330u + 60);
    EXPECT_EQ(texts[3].text, "4");
    EXPECT_EQ(texts[3].args[2], 330u + 120);
    EXPECT_EQ(texts[3].args[5], 0xa4b0u);
    auto refill = calls_to(kRefill42).at(1);
    EXPECT_EQ((std::vector<uint32_t>{refill.args[0], refill.args[1], refill.args[2]}),
              (std::vector<uint32_t>{1, unit_at(1), 0}));
    auto lines = calls_to(kLine);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ((std::vector<uint32_t>(lines[4].args.begin() + 1, lines[4].args.begin() + 6)),
              (std::vector<uint32_t>{137, 122, 1, 180, 0x3186}));
    EXPECT_EQ((std::vector<uint32_t>(lines[5].args.begin() + 1, lines[5].args.begin() + 6)),
              (std::vector<uint32_t>{137, 107, 3, 30, 0x3186}));
}

TEST_F(RefillDraw, NothingButTheViewWithoutEntriesOrList) {
    put32(kListMode, 1);
    answer(kDef67Next, 0);
    call_cdecl(kDraw, {});
    EXPECT_EQ(count(kViewRender), 1u);
    EXPECT_EQ(count(kSpriteB) + count(kDrawText) + count(kLine), 0u);
    put32(kListMode, 0);
    forget_calls();
    call_cdecl(kDraw, {});
    EXPECT_EQ(count(kViewRender), 1u);
    EXPECT_EQ(count(kDef67Next) + count(kDef42Next), 0u);
}

TEST_F(RefillDraw, RowsStopAtThePanelsFoot) {
    put32(kListMode, 1);
    walker(kDef67Next, 50);
    call_cdecl(kDraw, {});
    EXPECT_EQ(count(kSpriteB), 22u);  // the rows the page's text boxes have
    for (const UnitCall& l : calls_to(kLine)) {
        // Direction 1 runs right and 3 runs down; across its direction a line is one pixel thick.
        // The ends are exclusive, so 640 and 480 themselves still fit.
        uint32_t end_x = l.args[1] + (l.args[3] == 1 ? l.args[4] : 1);
        uint32_t end_y = l.args[2] + (l.args[3] == 3 ? l.args[4] : 1);
        EXPECT_LE(end_x, 640u);
        EXPECT_LE(end_y, 480u);
    }
}

}  // namespace
}  // namespace recomp::test
