// The offer page and the map overview page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mod/guest_string.h"
#include "support/game_fixture_unit_screen2.h"

namespace recomp::test {
namespace {

using namespace unit2_at;

// Runs the openers and drawing routines of the offer page and the overview page with their calls
// answered and recorded. The offer page picks its codes and its outline's place through two tables
// that the constructor writes into guest memory, builds an offer for each code and hands it to the
// details routine, which some tests leave as a double and others translate to see prices and
// separators. The points of the side decide whether there are offers and which are affordable. The
// overview tests follow the buffer drawn into, its pitch and the copy that one display path adds.
constexpr uint32_t kPage9Open = 0x456640, kPage9Draw = 0x455fd0, kDetails = 0x455c00, kPage10Open = 0x4568d0,
                   kPage10Draw = 0x4566c0;
constexpr uint32_t kOfferBuild = 0x476260, kMark = 0x43ab30, kUnmark = 0x43aaf0, kSidePoints = 0x43aff0,
                   kLine = 0x463d80, kDrawText = 0x439610, kCentred = 0x474bd0, kViewRender = 0x455a40,
                   kRedrawEntry = 0x454390, kCameraSet = 0x403560, kHud = 0x417e70, kBufferOp = 0x403460,
                   kCopyRect = 0x44b1b0, kScriptRun = 0x43c450, kCallback = 0x43e5d0;
constexpr uint32_t kCategory = 0x510ba8, kCodeTable = 0x456624, kPlaceTable = 0x456610, kAddOn = 0x509a40;
constexpr uint32_t kCodeBlocks[5] = {0x4561d0, 0x456277, 0x456347, 0x4563f2, 0x4564c2};
constexpr uint32_t kPlaceBlocks[5] = {0x456031, 0x456038, 0x45603f, 0x456046, 0x45604d};

class OfferPage : public UnitScreen2Test {
protected:
    OfferPage() {
        use_translation(kPage9Draw);
        double_translation(kViewRender);
        put_text(0x4ca868, "%s");
        put_text(0x4c11cc, "%d");
        world().text_arg[kDrawText] = 1;
        world().text_arg[kCentred] = 3;
        write8(ctx, unit_at::side, 0);
        answer(kSidePoints, 1000);
        // category c uses code block c and place c
        for (uint32_t c = 0; c < 5; ++c) {
            // The loop must stop at five entries: the place table ends at 0x456610 + 20 =
            // 0x456624, where the code table begins, so a sixth place would overwrite the code
            // entry of category 0.
            put32(kCodeTable + 4 * c, kCodeBlocks[c]);
            put32(kPlaceTable + 4 * c, kPlaceBlocks[c]);
        }
    }
    std::vector<uint32_t> codes_built() {
        std::vector<uint32_t> codes;
        for (const UnitCall& c : calls_to(kOfferBuild)) codes.push_back(c.args[1]);
        return codes;
    }
    // Gives the last thing done to record n: 1 for marked, 0 for unmarked, -1 for neither. Later
    // calls overwrite earlier ones, so a button marked and then unmarked counts as unmarked.
    int state(uint32_t n) {
        int s = -1;
        for (const UnitCall& c : world().calls)
            if ((c.address == kMark || c.address == kUnmark) && c.args[0] == n) s = c.address == kMark;
        return s;
    }
};

TEST_F(OfferPage, CodesOfEachCategoryWithAndWithoutTheAddOn) {
    // The add-on appends one code to categories 0 to 3 and none to category 4; in category 3 the
    // added code is 35, not 34. Category 4 comes first and fills all five rows, so the shorter
    // lists after it also show that leftover rows are cleared.
    struct Case {
        uint32_t category, add_on;
        std::vector<uint32_t> codes;
    } cases[] = {
        {4, 0, {40, 41, 42, 43, 44}}, {4, 1, {40, 41, 42, 43, 44}}, {0, 0, {0, 1, 2}},
        {0, 1, {0, 1, 2, 3}},         {2, 0, {20, 21, 22}},         {2, 1, {20, 21, 22, 23}},
        {1, 0, {10, 11, 12, 13}},     {1, 1, {10, 11, 12, 13, 14}}, {3, 0, {30, 31, 32, 33}},
        {3, 1, {30, 31, 32, 33, 35}},
    };
    std::vector<uint32_t> has_next;  // price, has_next and row follow x, y and the record's 23 words
    // Pushing before the row check makes the list's size minus one the expected row. This holds
    // because the list is emptied ahead of each draw.
    effect(kDetails, [&has_next](CpuContext& x) {
        has_next.push_back(arg(x, 2 + 23 + 1));
        EXPECT_EQ(arg(x, 2 + 23 + 2), has_next.size() - 1);
        return 0u;
    });
    for (const Case& c : cases) {
        put32(kCategory, c.category);
        put32(kAddOn, c.add_on);
        has_next.clear();
        forget_calls();
        call_cdecl(kPage9Draw, {});
        EXPECT_EQ(codes_built(), c.codes) << c.category << "/" << c.add_on;
        EXPECT_EQ(count(kDetails), c.codes.size());
        // Rows past the last code must hold all ones: category 0 without the add-on gives 0, 1, 2
        // and two such words.
        for (uint32_t row = 0; row < 5; ++row)
            EXPECT_EQ(read32(ctx, page9_codes + 4 * row), row < c.codes.size() ? c.codes[row] : 0xFFFFFFFFu);
        auto last = calls_to(kDetails).back();
        EXPECT_EQ(last.args[0], 65u);
        // Rows stand 60 apart from y 85 on, so the last of three is at 205 and the last of five at
        // 325.
        EXPECT_EQ(last.args[1], 85u + 60 * (c.codes.size() - 1));
        // Each offer announces a following one except the last: three codes give 1, 1, 0.
        std::vector<uint32_t> expected(c.codes.size(), 1);
        expected.back() = 0;
        EXPECT_EQ(has_next, expected);
    }
    answer(kSidePoints, 0xFFFFFFFFu);  // no side: no offers
    forget_calls();
    call_cdecl(kPage9Draw, {});
    EXPECT_EQ(count(kOfferBuild), 0u);
}

TEST_F(OfferPage, OutlineAtTheCategorysPlace) {
    for (uint32_t c = 0; c < 5; ++c) {
        put32(kCategory, c);
        forget_calls();
        call_cdecl(kPage9Draw, {});
        auto lines = calls_to(kLine);
        // The count is exactly six because the details routine is a double here; when translated,
        // it adds separator lines of its own.
        ASSERT_EQ(lines.size(), 6u);
        // Category 2 gives y = 146: the upper line runs 88 down from 58 to 146, the lower one 174
        // from 186 to 360, which leaves a gap of 40 at the category's place. The lower end is 360
        // for all five, since y cancels out of y + 40 + 320 - y.
        uint32_t y = 66 + 40 * c;
        EXPECT_EQ((std::vector<uint32_t>(lines[0].args.begin() + 1, lines[0].args.begin() + 6)),
                  (std::vector<uint32_t>{400, 58, 3, y - 58, 0x632c}));
        EXPECT_EQ((std::vector<uint32_t>(lines[3].args.begin() + 1, lines[3].args.begin() + 6)),
                  (std::vector<uint32_t>{401, y + 40, 3, 320 - y, 0x2945}));
        EXPECT_EQ((std::vector<uint32_t>(lines[4].args.begin() + 1, lines[4].args.begin() + 6)),
                  (std::vector<uint32_t>{400, y, 1, 180, 0x632c}));
    }
    // The value 7 lies beyond both five-entry tables, so it has to be turned away before it is
    // used as an index.
    put32(kCategory, 7);  // a stray category: no outline, no offers
    forget_calls();
    call_cdecl(kPage9Draw, {});
    EXPECT_EQ(count(kLine) + count(kOfferBuild), 0u);
}

TEST_F(OfferPage, PricesInWholeTensAgainstThePoints) {
    use_translation(kDetails);
    put32(kCategory, 0);
    put32(kAddOn, 0);
    // The price is cut to whole tens before it is compared: 129 counts as 120, so 120 points pay
    // for it and 119 do not. A price of -5 shows as 0 and is met by 0 points, and equal amounts
    // such as 50 and 50 suffice.
    struct Case {
        int32_t price, points;
        std::string shown;
        bool affordable;
    } cases[] = {{129, 120, "120", true}, {129, 119, "120", false}, {-5, 0, "0", true}, {50, 50, "50", true}};
    for (const Case& c : cases) {
        answer(kSidePoints, static_cast<uint32_t>(c.points));
        // The effect writes the name through argument 0 and the price through argument 2. It holds
        // the case by reference, so it is registered anew in each round.
        effect(kOfferBuild, [&c](CpuContext& x) {
            write_guest_cstr(x, arg(x, 0), "Scout");
            write32(x, arg(x, 2), static_cast<uint32_t>(c.price));
            return 1u;
        });
        forget_calls();
        call_cdecl(kPage9Draw, {});
        std::vector<UnitCall> prices;
        // Price texts are told from the others by their x: the offer's left edge at 65 plus 330.
        for (const UnitCall& t : calls_to(kDrawText))
            if (t.args[2] == 65 + 330) prices.push_back(t);
        ASSERT_EQ(prices.size(), 3u);
        EXPECT_EQ(prices[0].text, c.shown);
        EXPECT_EQ(prices[0].args[5], c.affordable ? 0xffffu : 0xf800u);
        EXPECT_EQ(prices[0].args[6], c.affordable ? 0x632cu : 0x6000u);
        EXPECT_EQ(prices[0].args[9], 2u);
        // The row number is also the button's record number. An offer out of reach is actively
        // unmarked, hence 0 and not -1.
        EXPECT_EQ(state(0), c.affordable ? 1 : 0);
        EXPECT_EQ(calls_to(kCentred).at(0).text, "Scout");
    }
    // separators under rows 0 and 1, none under the last
    size_t separators = 0;
    // The record still holds the last case's draw. Three offers leave two gaps, and four lines at
    // x 100 make two lines to a gap.
    for (const UnitCall& l : calls_to(kLine))
        if (l.args[1] == 100) ++separators;
    EXPECT_EQ(separators, 4u);
}

// The offers and the prices go by the points of the current side, the progress record's, each side answered with
// points of its own: a side with points of 0 or more is offered the category's units, one whose points are below 0
// and no side at all (255, which has no points) nothing; a price of 129, shown as 120, is affordable (white and
// clickable) when the current side's points are 120 or more, whatever the other sides hold.
TEST_F(OfferPage, OffersAndPricesGoByThePointsOfTheCurrentSide) {
    use_translation(kDetails);
    put32(kCategory, 0);
    put32(kAddOn, 0);  // the category's three offers
    // The points differ by side, so an answer taken for the wrong side changes the outcome: side 0
    // has 40 and cannot pay 120, although side 1 holds 500. A side outside 0 to 3 gets all ones,
    // so 0xff fails whether it arrives as 255 or as -1.
    effect(kSidePoints, [](CpuContext& x) {
        constexpr int32_t kPoints[4] = {40, 500, -7, 120};
        const int32_t side = arg_i32(x, 0);
        return side >= 0 && side < 4 ? static_cast<uint32_t>(kPoints[side]) : 0xFFFFFFFFu;
    });
    effect(kOfferBuild, [](CpuContext& x) {
        write_guest_cstr(x, arg(x, 0), "Scout");
        write32(x, arg(x, 2), 129);
        return 1u;
    });
    struct Case {
        uint8_t side;
        size_t offers;
        bool affordable;
    } cases[] = {{1, 3, true}, {3, 3, true}, {0, 3, false}, {2, 0, false}, {0xff, 0, false}};
    for (const Case& c : cases) {
        write8(ctx, unit_at::side, c.side);
        forget_calls();
        call_cdecl(kPage9Draw, {});
        EXPECT_EQ(codes_built().size(), c.offers) << "side " << int(c.side);
        std::vector<UnitCall> prices;
        for (const UnitCall& t : calls_to(kDrawText))
            if (t.args[2] == 65 + 330) prices.push_back(t);
        ASSERT_EQ(prices.size(), c.offers) << "side " << int(c.side);
        // With no offers this loop does not run, so the affordable flag of sides 2 and 0xff is not
        // checked.
        for (uint32_t row = 0; row < c.offers; ++row) {
            EXPECT_EQ(prices[row].text, "120");
            EXPECT_EQ(prices[row].args[5], c.affordable ? 0xffffu : 0xf800u) << "side " << int(c.side);
            EXPECT_EQ(state(row), c.affordable ? 1 : 0) << "side " << int(c.side) << " row " << row;
        }
    }
}

TEST_F(OfferPage, OpenersOfBothPages) {
    use_translation(kPage9Open);
    use_translation(kPage10Open);
    double_translation(kRedrawEntry);
    EXPECT_EQ(call_cdecl(kPage9Open, {}), 1u);
    EXPECT_EQ(read32(ctx, unit_at::page), 9u);
    EXPECT_EQ(calls_to(kCallback).at(0).args[0], kPage9Draw);
    EXPECT_EQ(call_cdecl(kPage10Open, {}), 1u);
    EXPECT_EQ(read32(ctx, unit_at::variable_a), 10u);
    // The record is not cleared between the two openers, so the second callback sits at index 1
    // and the redraw count below covers both.
    EXPECT_EQ(calls_to(kCallback).at(1).args[0], kPage10Draw);
    EXPECT_EQ(count(kRedrawEntry), 2u);
    answer(kScriptRun, 0);
    forget_calls();
    EXPECT_EQ(call_cdecl(kPage10Open, {}), 0u);
    EXPECT_EQ(count(kRedrawEntry), 0u);
}

TEST_F(OfferPage, OverviewCameraAndBothPaths) {
    use_translation(kPage10Draw);
    write32(ctx, 0x4fced0 + 0x35b, 1);
    write32(ctx, 0x4fced0 + 0x357, 1);
    call_cdecl(kPage10Draw, {});
    auto camera = calls_to(kCameraSet).at(0);
    EXPECT_EQ((std::vector<uint32_t>(camera.args.begin(), camera.args.begin() + 6)),
              (std::vector<uint32_t>{400, 300, 146000, 400, 400, 0}));
    EXPECT_EQ(calls_to(kBufferOp).at(0).args[0], unit_at::panel);
    EXPECT_EQ(calls_to(kHud).at(0).args[0], unit_at::panel);
    EXPECT_EQ(count(kCopyRect), 0u);

    write32(ctx, 0x4fced0 + 0x35b, 4);
    // On path 3 the map is drawn into the screen's memory and needs one copy to reach the panel;
    // the draw above went straight into the panel and copied nothing.
    put32(unit_at::display_path, 3);
    forget_calls();
    call_cdecl(kPage10Draw, {});
    // The camera's x is half of what remains of 3200 per unit after taking off 2400: 1 gives 800 /
    // 2 = 400 as above, 4 gives 10400 / 2 = 5200.
    EXPECT_EQ(calls_to(kCameraSet).at(0).args[0], (4u * 3200 - 2400) / 2);
    EXPECT_EQ(calls_to(kHud).at(0).args[0], unit_at::screen);
    auto hud = calls_to(kHud).at(0);
    EXPECT_EQ((std::vector<uint32_t>(hud.args.begin() + 1, hud.args.begin() + 11)),
              (std::vector<uint32_t>{unit_at::pitch, 0, 65, 57, 518, 306, 0xFFFFFFFFu, 0xFFFFFFFFu, unit_at::font_base,
                                     1}));
    EXPECT_EQ(count(kCopyRect), 1u);
}

// The overview, as the list pages' backdrop, draws into the first lock's memory with that lock's pitch and copies
// from the second lock's memory with the second lock's pitch, whatever the pitch word held before.
TEST_F(OfferPage, TheOverviewUsesEachLockedMemoryWithThePitchItsLockReported) {
    use_translation(kPage10Draw);
    constexpr uint32_t kDisplayBegin = 0x4617b0, kDisplayBeginAlt = 0x461f10, kRendered = 0x05000000;
    put32(unit_at::display_path, 3);
    // Three different pitches, 1280 beforehand and 2048 and 3072 from the locks, let a recorded
    // argument tell when the word was read.
    put32(unit_at::display_pitch_word, 1280);
    effect(kDisplayBegin, [](CpuContext& c) {
        write32(c, unit_at::display_pitch_word, 2048);
        return unit_at::screen;
    });
    effect(kDisplayBeginAlt, [](CpuContext& c) {
        write32(c, unit_at::display_pitch_word, 3072);
        return kRendered;
    });
    call_cdecl(kPage10Draw, {});
    auto op = calls_to(kBufferOp).at(0);
    EXPECT_EQ(op.args[0], unit_at::screen);
    EXPECT_EQ(op.args[1], 2048u);
    auto hud = calls_to(kHud).at(0);
    EXPECT_EQ(hud.args[0], unit_at::screen);
    EXPECT_EQ(hud.args[1], 2048u);
    auto copy = calls_to(kCopyRect);
    ASSERT_EQ(copy.size(), 1u);
    // The source starts at row 57, column 65 with two bytes to a pixel: 57 * 3072 + 130 = 175234.
    // With the first lock's pitch the offset would be 116866, a different place in the picture.
    EXPECT_EQ(copy[0].args[0], kRendered + 57 * 3072 + 65 * 2);
    EXPECT_EQ(copy[0].args[2], 3072u);
    EXPECT_EQ(copy[0].args[1], unit_at::panel + 57 * unit_at::panel_pitch + 65 * 2);
    EXPECT_EQ(copy[0].args[3], unit_at::panel_pitch);
}

}  // namespace
}  // namespace recomp::test
