// The map overlay: its walk, its labels, the cell and unit markers and the order direction markers.
#include <gtest/gtest.h>

#include "mission/mission_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kHudDraw = 0x417e70;
// The view's corner is (60, 34) and its size 520 by 340. Labels are expected in view coordinates,
// sprites in screen coordinates with this corner added.
constexpr uint32_t kPixels = 0x30000000, kPitch = 1280, kLeft = 60, kTop = 34, kWidth = 520, kHeight = 340,
                   kFont = 8;
// Game variables the tests write directly. The walk steps kCounter itself on each draw, so a test
// sets it one below the value it wants used; kBlink is read as it stands.
constexpr uint32_t kCounter = 0x4fe264, kBlink = 0x523068, kCameraZ = 0x4fa438, kOrderShown = 0x4fa528,
                   kCurrentSide = 0x509e32, kTableBCount = 0x4fa7b4;
constexpr uint32_t kNone = 0xffffffff;

class HudDraw : public MissionTest {
protected:
    HudDraw() {
        make_map(4, 4);
        put_sprite_sets();
        // A height of 1000 gives the near view with cell markers. Tests that need another branch
        // overwrite it: -1 turns the cell markers off and 96000 gives the far view.
        put32(kCameraZ, 1000);
    }
    // The defaults draw markers without labels and without a cursor. Label modes are 1 for the
    // kind, 2 for the height, 3 for the terrain and 4 for the entity.
    uint32_t draw(uint32_t label_mode = 0, uint32_t cursor_column = kNone, uint32_t cursor_row = kNone,
                  uint32_t show_marks = 1) {
        return call_cdecl(kHudDraw, {kPixels, kPitch, label_mode, kLeft, kTop, kWidth, kHeight, cursor_column,
                                     cursor_row, kFont, show_marks});
    }
    // An object at world (1000, 2000): view (100, 200).
    void place_at(uint32_t column, uint32_t row, uint8_t mark, int32_t z = 0, uint32_t id = 1) {
        // The position does not depend on the column and row, so several cells placed this way
        // share one point on the screen. A test that must tell cells apart by place calls place()
        // with its own coordinates.
        place(column, row, id, 1000, 2000, z, mark);
    }
    // Frame f of record r placed by its anchors (f, 100 + f) at the view corner plus (100, 200).
    static Drawn at_view(int record, uint32_t f) {
        // The anchors are subtracted from the target point. Frame 20 lands at x = 60 + 100 - 20 =
        // 140 and y = 34 + 200 - 120 = 114.
        return {record, f, static_cast<int32_t>(kLeft + 100 - f), static_cast<int32_t>(kTop + 200 - (100 + f))};
    }
};

TEST_F(HudDraw, AMapWithoutMarksDrawsNothingButAdvancesTheCounter) {
    // The counter is a single byte, so stepping it from 255 gives 0, and the second draw makes it
    // 1.
    write8(ctx, kCounter, 255);
    EXPECT_EQ(draw(), 1u);
    EXPECT_EQ(read8(ctx, kCounter), 0);
    EXPECT_TRUE(drawn().empty());
    EXPECT_TRUE(labels().empty());
    // The clip rectangle and the font target are set up even when the walk finds nothing to draw.
    auto clip = calls_to(mission_at::kClip).at(0);
    EXPECT_EQ((std::vector<uint32_t>{clip.args[0], clip.args[1], clip.args[2], clip.args[3]}),
              (std::vector<uint32_t>{kLeft, kTop, kWidth, kHeight}));
    auto target = calls_to(mission_at::kFontTarget).at(0);
    EXPECT_EQ((std::vector<uint32_t>{target.args[0], target.args[1], target.args[2]}),
              (std::vector<uint32_t>{kFont, kPixels, kPitch}));
    EXPECT_EQ(draw(), 1u);
    EXPECT_EQ(read8(ctx, kCounter), 1);
}

TEST_F(HudDraw, BelowHeightZeroNoCellMarkersButLabelsAndOrderMarkers) {
    put32(kCameraZ, static_cast<uint32_t>(-1));
    place_at(1, 1, 11);  // primary 20 when marks are shown
    EXPECT_EQ(draw(), 1u);
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(draw(3), 1u);
    EXPECT_EQ(labels().size(), 1u);
    // Calls pile up in this log, and drawn() and labels() report what is in it. Without clearing
    // it the next count would include earlier draws.
    world().calls.clear();
    put32(kOrderShown, 1);
    EXPECT_EQ(draw(), 1u);
    EXPECT_EQ(drawn().size(), 10u);  // the centre and the nine passes, no cell markers
}

TEST_F(HudDraw, HeightLabelsDivideTowardZero) {
    struct Case {
        int32_t z;
        const char* text;
    };
    // One label unit is 160 of height. -319 / 160 is cut to -1 where rounding down would give -2,
    // and 159 gives 0.
    for (Case c : {Case{-319, "-1"}, Case{159, "0"}, Case{160, "1"}, Case{-160, "-1"}, Case{3200, "20"}}) {
        world().calls.clear();
        place_at(2, 1, 1, c.z);
        EXPECT_EQ(draw(2), 1u);
        auto l = labels();
        ASSERT_EQ(l.size(), 1u);
        EXPECT_EQ(l[0].text, c.text) << c.z;
        // At the projected point itself, centred.
        EXPECT_EQ(l[0].x, 100);
        EXPECT_EQ(l[0].y, 200);
        EXPECT_EQ(l[0].alignment, 1u);
        EXPECT_EQ(l[0].shadow, 0u);
    }
}

TEST_F(HudDraw, LabelColoursByTerrainFollowTheGamesTable) {
    struct Case {
        uint8_t terrain;
        uint32_t colour;
        const char* text;
    };
    // The fixture's table runs backwards: terrain t takes case 11 - t.
    for (Case c : {Case{10, 0x8c60, "-"}, Case{9, 0xb5b6, "-"}, Case{8, 0xc800, "#"}, Case{7, 0x94a0, "t4"},
                   Case{4, 0x664c, "t7"}, Case{3, 0x0640, "4"}, Case{1, 0xce59, "t10"}, Case{0, 0xce59, "t11"},
                   Case{11, 0xce59, "hi"}, Case{200, 0xce59, "hi"}}) {
        world().calls.clear();
        place_at(0, 0, 1);
        write8(ctx, cell(0, 0) + 13, c.terrain);
        EXPECT_EQ(draw(3), 1u);
        auto l = labels();
        ASSERT_EQ(l.size(), 1u);
        EXPECT_EQ(l[0].text, c.text) << int(c.terrain);
        EXPECT_EQ(l[0].colour, c.colour) << int(c.terrain);
    }
}

TEST_F(HudDraw, KindAndEntityLabels) {
    place_at(0, 0, 1);
    place_at(1, 0, 1, 0, 2);
    // Only the second cell gets a kind and an entity. The first shows a dash in both modes, which
    // is how a missing value is labelled.
    write8(ctx, cell(1, 0) + 11, 9);
    write16(ctx, cell(1, 0) + 7, 5);
    EXPECT_EQ(draw(1), 1u);
    ASSERT_EQ(labels().size(), 2u);
    EXPECT_EQ(labels()[0].text, "-");
    EXPECT_EQ(labels()[1].text, "9");
    world().calls.clear();
    EXPECT_EQ(draw(4), 1u);
    EXPECT_EQ(labels()[0].text, "-");
    EXPECT_EQ(labels()[1].text, "5");
    // Only the low byte of the mode counts: 0x100 draws markers, not labels.
    world().calls.clear();
    // Entity 5 was never set up with put_unit. The word becomes 0xffff before markers are drawn,
    // and the walk then runs through with 1.
    write16(ctx, cell(1, 0) + 7, 0xffff);
    EXPECT_EQ(draw(0x100), 1u);
    EXPECT_TRUE(labels().empty());
}

TEST_F(HudDraw, MarkTwoBlinksAndTheCursorColourWins) {
    place_at(0, 0, 2);
    place_at(1, 0, 2, 0, 2);
    for (uint8_t counter : {0, 1, 2, 3}) {
        world().calls.clear();
        write8(ctx, kCounter, counter);  // advanced by the call
        EXPECT_EQ(draw(3, 1, 0), 1u);
        auto l = labels();
        ASSERT_EQ(l.size(), 2u);
        // The colour follows the counter after its step: a start of 0 is used as 1, which is odd
        // and gives 0xffff, and a start of 1 is used as 2 and gives 0.
        EXPECT_EQ(l[0].colour, (counter + 1) % 2 == 1 ? 0xffffu : 0x0000u);
        // The cell under the cursor has mark 2 as well, yet keeps one colour for all four
        // counters.
        EXPECT_EQ(l[1].colour, 0xffe0u);
    }
}

TEST_F(HudDraw, LabelsAreDrawnWhereTheProjectionIsNotVisibleAndTableBIndexesOnlyWhereItIs) {
    // World x of -500 projects to view x -50, left of the view. The cell's label is still expected
    // there.
    place(0, 0, 1, -500, 2000, 0, 1);
    uint32_t b = world().table_b;
    for (int32_t i = 0; i < 3; ++i) {
        // Records of table B are 66 bytes apart with the position at +16 and +20. The three get
        // world x 0, -10 and 800, so the middle one projects just outside the view at -1 and its
        // index 1 is missing from the labels.
        put32(b + 66 * i + 16, static_cast<uint32_t>(i == 1 ? -10 : 400 * i));
        put32(b + 66 * i + 20, 300);
    }
    put32(kTableBCount, 3);
    EXPECT_EQ(draw(3), 1u);
    auto l = labels();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].x, -50);
    EXPECT_EQ(l[1].text, "0");
    EXPECT_EQ(l[2].text, "2");
    EXPECT_EQ(l[2].x, 80);
    EXPECT_EQ(l[2].y, 30);
    // Index labels have a colour and shadow of their own and alignment 0; cell labels are centred
    // with shadow 0.
    EXPECT_EQ(l[2].colour, 0x9cd3u);
    EXPECT_EQ(l[2].shadow, 0x2965u);
    EXPECT_EQ(l[2].alignment, 0u);
    // Other modes draw no index labels.
    world().calls.clear();
    EXPECT_EQ(draw(2), 1u);
    EXPECT_EQ(labels().size(), 1u);
}

TEST_F(HudDraw, AMissingObjectStopsTheWalkWithZero) {
    place_at(0, 0, 11);
    place_at(2, 0, 11);
    // Object 3000 does not exist. The walk goes along the row, so (0, 0) is already drawn when it
    // stops here, and (2, 0) is not reached despite its valid object.
    write16(ctx, cell(1, 0) + 5, 3000);
    write8(ctx, cell(1, 0), 4);
    EXPECT_EQ(draw(), 0u);
    EXPECT_EQ(drawn(), (std::vector<Drawn>{at_view(1, 20)}));  // the cell before it only
}

TEST_F(HudDraw, PlayerUnitInNearViewShowsItsStrength) {
    struct Case {
        uint8_t strength;
        uint8_t side;
        uint32_t frame;  // kNone: nothing drawn
    };
    write8(ctx, kCurrentSide, 1);
    // The frame is the strength, capped at 15: 20 and 16 both show frame 15, 9 shows frame 9. The
    // last unit belongs to side 2 while side 1 is current, and shows nothing.
    for (Case c : {Case{20, 1, 15}, Case{16, 1, 15}, Case{9, 1, 9}, Case{20, 2, kNone}}) {
        world().calls.clear();
        place_at(1, 1, 16);  // a mark without an action
        uint32_t u = put_unit(4, 1, 1, c.side, c.strength);
        write8(ctx, u + 21, 3);
        EXPECT_EQ(draw(), 1u);
        if (c.frame == kNone)
            EXPECT_TRUE(drawn().empty());
        else
            EXPECT_EQ(drawn(), (std::vector<Drawn>{at_view(0, c.frame)})) << int(c.strength);
    }
}

TEST_F(HudDraw, UnitStateBytesAndSelection) {
    write8(ctx, kCurrentSide, 0);
    place_at(1, 1, 16);
    uint32_t u = put_unit(4, 1, 1, 0, 5);
    write8(ctx, u + 21, 1);
    // Nonzero state bytes take the place of the strength: the unit has strength 5, but frame 49 is
    // drawn alone, and frame 50 once +65 is 0 and +64 is 2.
    write8(ctx, u + 65, 1);
    EXPECT_EQ(draw(), 1u);
    EXPECT_EQ(drawn(), (std::vector<Drawn>{at_view(0, 49)}));
    world().calls.clear();
    write8(ctx, u + 65, 0);
    write8(ctx, u + 64, 2);
    EXPECT_EQ(draw(), 1u);
    EXPECT_EQ(drawn(), (std::vector<Drawn>{at_view(0, 50)}));
    // Another side's unit: only the selection frame.
    world().calls.clear();
    // Byte +69 is the unit's side. Byte +64 still holds 2 from the step before, but its frame 50
    // no longer appears now that the side differs from the current one.
    write8(ctx, u + 69, 3);
    write8(ctx, u + 65, 5);
    EXPECT_EQ(draw(), 1u);
    EXPECT_EQ(drawn(), (std::vector<Drawn>{at_view(0, 54)}));
    // A cell naming a unit whose own cell is another: no strength frame there.
    world().calls.clear();
    write8(ctx, u + 69, 0);
    write8(ctx, u + 65, 0);
    write8(ctx, u + 64, 0);
    write8(ctx, u + 66, 2);
    EXPECT_EQ(draw(), 1u);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(HudDraw, SecondaryBlinkAlternatesEveryHundredMilliseconds) {
    write8(ctx, kCurrentSide, 0);
    place_at(1, 1, 5);  // action 5: secondary 51
    uint32_t u = put_unit(4, 1, 1, 0, 20);
    write8(ctx, u + 21, 1);
    // At blink 0 frame 52 stands alone. At blink 1 the mark's own frame 51 comes first and the
    // unit's strength follows, 20 capped to 15.
    write8(ctx, kBlink, 0);
    EXPECT_EQ(draw(), 1u);
    EXPECT_EQ(drawn(), (std::vector<Drawn>{at_view(0, 52)}));
    world().calls.clear();
    write8(ctx, kBlink, 1);
    EXPECT_EQ(draw(), 1u);
    EXPECT_EQ(drawn(), (std::vector<Drawn>{at_view(0, 51), at_view(0, 15)}));
}

TEST_F(HudDraw, MarkSwitchChoosesFramesOnlyWithCellMarksShown) {
    struct Case {
        uint8_t mark;
        std::vector<Drawn> frames;
    };
    const Case cases[] = {
        {2, {at_view(1, 17)}},   {1, {}},  // action 1 needs the cursor on a site
        {4, {at_view(1, 33)}},   {5, {at_view(0, 51)}}, {9, {at_view(0, 46)}}, {11, {at_view(1, 20)}},
        {14, {at_view(1, 18)}},  {15, {at_view(0, 17)}}, {16, {}},  {100, {}}, {101, {}},
    };
    for (const Case& c : cases) {
        world().calls.clear();
        place_at(1, 1, c.mark);
        // Byte 12 is itself the frame number for mark 4, which is why that case expects frame 33.
        // The cursor test below gets frame 40 from mark 3 in the same way.
        write8(ctx, cell(1, 1) + 12, 33);
        EXPECT_EQ(draw(), 1u);
        EXPECT_EQ(drawn(), c.frames) << int(c.mark);
        world().calls.clear();
        EXPECT_EQ(draw(0, kNone, kNone, 0), 1u);
        EXPECT_TRUE(drawn().empty()) << int(c.mark);
    }
    // The colour table of the frame's own set goes first.
    world().calls.clear();
    place_at(1, 1, 11);
    EXPECT_EQ(draw(), 1u);
    // Mark 11 draws from record 1, so record 1's colour table must be the first one set.
    EXPECT_EQ(calls_to(mission_at::kSetColours).at(0).args[0], world().colour_tables[1]);
}

TEST_F(HudDraw, CursorOnASiteLetsTheSiteActionsChoose) {
    place_at(0, 0, 10);  // the cursor's cell: a site (action 10 gives secondary 47)
    // Mark 1 draws nothing without a cursor, as in the switch test. With the cursor on a site it
    // gives frame 17.
    place_at(1, 1, 1, 0, 2);
    place_at(2, 2, 3, 0, 3);
    write8(ctx, cell(2, 2) + 12, 40);
    write8(ctx, kBlink, 1);
    EXPECT_EQ(draw(0, 0, 0), 1u);
    // The order is that of the walk: the site's 47 and the cursor's 48 on (0, 0), then 17 for (1,
    // 1), then 40 for (2, 2), taken from its byte 12.
    EXPECT_EQ(drawn(), (std::vector<Drawn>{at_view(0, 47), at_view(0, 48), at_view(1, 17), at_view(1, 40)}));
}

TEST_F(HudDraw, CursorFollowsAUnitToItsOwnCellButNotFromMark35) {
    place_at(1, 1, 16);
    place(2, 1, 2, 2000, 2000, 0, 16);  // view (200, 200)
    put_unit(4, 1, 1, 0, 5);
    write16(ctx, cell(2, 1) + 7, 4);  // the unit covers (2, 1) too
    const Drawn on_own_cell = at_view(0, 48);
    const Drawn on_covered_cell{0, 48, static_cast<int32_t>(kLeft + 200 - 48), static_cast<int32_t>(kTop + 200 - 148)};
    // The cursor is on (2, 1), but the frame is expected at the point of (1, 1), the own cell of
    // the unit named there.
    EXPECT_EQ(draw(0, 2, 1), 1u);
    EXPECT_EQ(drawn(), (std::vector<Drawn>{on_own_cell}));
    world().calls.clear();
    // With mark 35 on the cell under the cursor the frame stays there: x = 60 + 200 - 48 = 212
    // instead of 112.
    write8(ctx, cell(2, 1), 35);
    EXPECT_EQ(draw(0, 2, 1), 1u);
    EXPECT_EQ(drawn(), (std::vector<Drawn>{on_covered_cell}));
}

TEST_F(HudDraw, FarViewIconsAndSideDots) {
    put32(kCameraZ, 96000);
    place_at(0, 0, 16);
    write8(ctx, cell(0, 0) + 11, 85);
    EXPECT_EQ(draw(), 1u);
    EXPECT_EQ(drawn(), (std::vector<Drawn>{at_view(0, 22)}));
    struct Case {
        uint8_t side;
        std::vector<Drawn> frames;
    };
    // The dots come from record 2. Side 0 shows frame 3, side 2 frame 1 and side 0xff frame 4;
    // side 7 has no dot.
    Case cases[] = {{0xff, {at_view(2, 4)}}, {0, {at_view(2, 3)}}, {2, {at_view(2, 1)}}, {7, {}}};
    for (const Case& c : cases) {
        world().calls.clear();
        // The kind must go back to 0 here, since the 85 set above would draw its icon, frame 22.
        write8(ctx, cell(0, 0) + 11, 0);
        put_unit(6, 0, 0, c.side, 3);
        EXPECT_EQ(draw(), 1u);
        EXPECT_EQ(drawn(), c.frames) << int(c.side);
    }
    // Byte +79 = 1: frame 6 at the anchors of frame 4; marks 80 to 94 blink frame 5.
    world().calls.clear();
    // The unit still has side 7 from the last case, which drew no dot, so this byte brings up
    // frame 6 whatever the side is.
    write8(ctx, unit(6) + 79, 1);
    write8(ctx, cell(0, 0), 80);
    write8(ctx, kCounter, 0);  // 1 after the step
    EXPECT_EQ(draw(), 1u);
    // at_view would use frame 6's own anchors. Building the value for frame 4 and then changing
    // only the number keeps the place at x = 60 + 100 - 4 = 156.
    Drawn six = at_view(2, 4);
    six.frame = 6;
    EXPECT_EQ(drawn(), (std::vector<Drawn>{six, at_view(2, 5)}));
}

TEST_F(HudDraw, AUnitThatCannotBeFoundOrHasNoStrengthStopsTheWalk) {
    place_at(0, 0, 11);
    write16(ctx, cell(0, 0) + 7, 150);  // no such unit
    place_at(1, 0, 11, 0, 2);
    EXPECT_EQ(draw(), 0u);
    // The cell's own marker is drawn before its unit is looked up, so frame 20 appears once for
    // the failing cell and not for (1, 0) after it.
    EXPECT_EQ(drawn(), (std::vector<Drawn>{at_view(1, 20)}));  // the primary before the lookup
}

// --- Order direction markers -----------------------------------------------------------------------------------

class OrderMarkers : public HudDraw {
protected:
    OrderMarkers() {
        put32(kOrderShown, 1);
        // The unit's column and row. On the 4 by 4 map (1, 1) has all eight neighbours, so no
        // direction meets an edge unless a test moves the unit.
        put32(0x5162e0, 1);
        put32(0x5162e4, 1);
        for (uint32_t d = 0; d < 9; ++d) {
            // Each direction has a 64-byte record with its position at +16 and +20. Direction d
            // projects to view x 100 + 10 * d and view y 200.
            put32(0x4fa52c + 64 * d + 16, 1000 + 100 * d);
            put32(0x4fa52c + 64 * d + 20, 2000);
        }
    }
    // Frame f at direction d's place, by the anchors of `anchors`.
    static Drawn marker(uint32_t d, uint32_t f, uint32_t anchors) {
        // Frame and anchors are separate because a marker is placed by the anchors of shape + 6
        // even when it shows the plain frame. Direction 0 then keeps its place at x = 60 + 100 - 6
        // = 154 when it is highlighted.
        return {3, f, static_cast<int32_t>(kLeft + 100 + 10 * d - anchors),
                static_cast<int32_t>(kTop + 200 - (100 + anchors))};
    }
};

TEST_F(OrderMarkers, NineMarkersAroundTheUnitWithTheNearestHighlighted) {
    world().nearest_index = 3;
    world().nearest_distance = 40;
    put32(0x511af8, 200);
    put32(0x511afc, 100);
    EXPECT_EQ(draw(), 1u);
    auto nearest = calls_to(0x406ca0).at(0);
    // The pointer is handed over relative to the view's corner: 200 - 60 = 140 and 100 - 34 = 66.
    EXPECT_EQ(static_cast<int32_t>(nearest.args[0]), 140);
    EXPECT_EQ(static_cast<int32_t>(nearest.args[1]), 66);
    EXPECT_EQ(nearest.args[2], 600u);
    EXPECT_EQ(nearest.args[3], 600u);
    // The centre marker comes first. It stands at direction 8's point, view x 180, but uses the
    // anchors of its own frame 5.
    std::vector<Drawn> expected{{3, 5, static_cast<int32_t>(kLeft + 180 - 5), static_cast<int32_t>(kTop + 200 - 105)}};
    for (uint32_t d = 0; d < 8; ++d) {
        // Five shapes serve the eight directions, so 5, 6 and 7 reuse shapes 0, 1 and 2. The
        // nearest adds 6: direction 3 shows frame 9.
        uint32_t shape = d % 5;
        expected.push_back(marker(d, d == 3 ? shape + 6 : shape, shape + 6));
    }
    // The ninth pass draws frame 5 again at the same point as the centre marker, this time by the
    // anchors of frame 11.
    expected.push_back(marker(8, 5, 11));
    EXPECT_EQ(drawn(), expected);
    EXPECT_EQ(calls_to(mission_at::kSetColours).at(0).args[0], world().colour_tables[3]);
}

TEST_F(OrderMarkers, BlockedDirectionsBlinkAndTheMapEdgeDoesNotBlock) {
    // The unit stands at (3, 1) on the east edge: directions 1 to 3 lead off the map.
    put32(0x5162e0, 3);
    put32(0x5162e4, 1);
    write8(ctx, cell(3, 0) + 11, 10);  // direction 0 holds an object of kind 10
    write8(ctx, cell(3, 2) + 16, 2);   // direction 4 is closed
    put_unit(9, 2, 1, 0, 3);           // direction 6 holds a unit
    write16(ctx, cell(2, 0) + 7, 9);   // and so does direction 7, the nearest
    write8(ctx, cell(2, 2) + 11, 71);  // direction 5: a kind above 70 does not block
    world().nearest_index = 7;
    world().nearest_distance = 5;
    for (uint8_t blink : {0, 1}) {
        world().calls.clear();
        write8(ctx, kBlink, blink);
        EXPECT_EQ(draw(), 1u);
        std::vector<Drawn> frames = drawn();
        std::vector<uint32_t> got;
        for (size_t i = 1; i < frames.size(); ++i) got.push_back(frames[i].frame);
        // Blocked directions vanish at blink 0 and show shape + 12 at blink 1: 12, 16 and 13 for
        // directions 0, 4 and 6. Direction 7 is blocked too, but as the nearest it shows 2 + 6 = 8
        // in that phase.
        std::vector<uint32_t> want = blink ? std::vector<uint32_t>{0 + 12, 1, 2, 3, 4 + 12, 0, 1 + 12, 2 + 6, 5}
                                           : std::vector<uint32_t>{1, 2, 3, 0, 5};
        EXPECT_EQ(got, want) << int(blink);
    }
    // Far from the pointer, the nearest blocked direction is highlighted all the same.
    world().calls.clear();
    // At distance 5 the blocked nearest direction was missing at blink 0; at 21 it is drawn in the
    // same phase.
    world().nearest_distance = 21;
    write8(ctx, kBlink, 0);
    EXPECT_EQ(draw(), 1u);
    EXPECT_EQ(drawn().at(5).frame, 2u + 6);  // after the centre and directions 1, 2, 3 and 5
}

TEST_F(OrderMarkers, PlacementIsKeptInsideTheViewWithTheGamesComparisons) {
    struct Case {
        int32_t world_x, world_y;
        int32_t x, y;  // where direction 0 lands (shape 0, anchors of frame 6: 6, 106)
    };
    // view x = world x / 10; placement x = 60 + view x - 6, y = 34 + view y - 106.
    for (Case c : {Case{1000, 2000, 154, 128}, Case{-2000, 2000, 571, 128}, Case{-100, 2000, 56, 128},
                   Case{6000, 2000, 571, 128}, Case{1000, -2000, 154, 365}, Case{1000, 1000, 154, 30},
                   Case{1000, 5000, 154, 365}}) {
        world().calls.clear();
        put32(0x4fa52c + 16, static_cast<uint32_t>(c.world_x));
        put32(0x4fa52c + 20, static_cast<uint32_t>(c.world_y));
        // Keeps the highlight off direction 0, which is the one measured.
        world().nearest_index = 1;
        EXPECT_EQ(draw(), 1u);
        Drawn d0 = drawn().at(1);
        EXPECT_EQ(d0.x, c.x) << c.world_x << "," << c.world_y;
        EXPECT_EQ(d0.y, c.y) << c.world_x << "," << c.world_y;
    }
}

}  // namespace
}  // namespace recomp::test
