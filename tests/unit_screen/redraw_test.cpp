// A frame of the unit screen: the page drawings, the unit view, the model-scene and map views, the parts over
// every page, and the network step.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "support/game_fixture_unit_screen.h"
#include "support/sprite_sets.h"

namespace recomp::test {
namespace {

using namespace unit_at;

// Drives the unit screen's redraw one frame at a time and checks what it draws for the number in
// page. A frame draws the page's content and the parts shared between pages, presents the result,
// and in a network game goes on to the network step. The tests look at call order and arguments,
// such as pixel addresses built from screen, pitch and two bytes per pixel. Values in memory such
// as model_turn, picture_frame, map_redraw and fps_frames carry over from one frame to the next,
// so the order of frames within a test matters.
constexpr uint32_t kRedraw = 0x4543a0, kRedrawEntry = 0x454390, kPanelPresent = 0x454f80, kSceneDraw = 0x4558f0,
                   kEndTextDraw = 0x4571f0, kProgressPageOpen = 0x4578c0;
constexpr uint32_t kPanelCopy = 0x43ccc0, kTextPageShow = 0x43ecf0, kOptionsB = 0x460ed0, kOptionsA = 0x460d30,
                   kCursorOffset = 0x45f010, kCursorDraw = 0x45f0f0, kDrawLines = 0x480d70, kDisplayEnd = 0x461880,
                   kPresent = 0x4618d0, kApplyD = 0x4051e0, kCameraSet = 0x403560, kBufferOp = 0x403460,
                   kSceneC = 0x407370, kSpriteDraw = 0x447760, kFontLayout = 0x439c60, kDarken = 0x463f00,
                   kDrawText = 0x439610,
                   kSceneActive = 0x4658a0, kOptionsFc = 0x4604f0, kSceneFrame = 0x4658b0, kFill = 0x44b1f0,
                   kScale = 0x463ea0, kDisplayMode = 0x461e80, kLocked = 0x461f00, kDisplayBegin = 0x4617b0,
                   kTransform = 0x406d70, kCellAt = 0x42f730, kStrtabSelect = 0x471090, kStrtabCurrent = 0x4710d0,
                   kOptionsF8 = 0x4604d0, kMapViewDraw = 0x418f40, kLimit = 0x47f2e0, kDrawPanel = 0x4810c0,
                   kSignalGet = 0x481a60, kSignalSet = 0x481a70, kOpC = 0x43b2e0, kUpdateC = 0x43b490,
                   kUpdateA = 0x43b320, kOpL = 0x43b960, kScriptRun = 0x43f6e0, kSetVariable = 0x4402a0,
                   kLocalPlayer = 0x436980, kScanC = 0x42fe30, kRedrawAll = 0x43c650;

// The defaults describe a quiet frame: the scene is active at full size, nothing is found under
// the mouse on the map, and no signal is pending. A test changes just the answers it is about.
class Redraw : public UnitScreenTest {
protected:
    Redraw() {
        put_page_table();
        put8(kind, 3);
        answer(kSceneActive, 1);
        answer(kOptionsFc, 2);
        answer(kOptionsF8, 0);
        answer(kTransform, 0);
        answer(kDrawPanel, 0);
        answer(kSignalGet, 0);
    }
    void put8(uint32_t address, uint8_t v) { write8(ctx, address, v); }
    // The record is emptied before each call, so counts after frame() belong to that one frame,
    // while counters in memory keep running.
    void frame(uint32_t p) {
        put32(page, p);
        forget_calls();
        EXPECT_EQ(call_cdecl(kRedraw, {}), 1u);
    }
    void mouse(int32_t x, int32_t y) {
        put32(mouse_x, static_cast<uint32_t>(x));
        put32(mouse_y, static_cast<uint32_t>(y));
    }
};

TEST_F(Redraw, EachPageTakesItsDrawing) {
    struct Case {
        uint32_t page;
        size_t panel_copies, text_pages;
    };
    answer(kSceneActive, 0);  // page 8 then only copies the panel
    double_translation(kEndTextDraw);
    // Page 1 writes its text into the panel and copies the panel once; page 5 writes straight to
    // the screen and copies none.
    for (Case c : {Case{0, 1, 0}, Case{1, 1, 1}, Case{3, 1, 0}, Case{4, 1, 0}, Case{5, 0, 1}, Case{7, 1, 0},
                   Case{8, 1, 0}, Case{9, 1, 0}, Case{11, 1, 0}}) {
        frame(c.page);
        EXPECT_EQ(count(kPanelCopy), c.panel_copies) << "page " << c.page;
        EXPECT_EQ(count(kTextPageShow), c.text_pages) << "page " << c.page;
        if (c.page == 1) {
            EXPECT_EQ(calls_to(kTextPageShow)[0].args[0], panel);
        }
        if (c.page == 5) {
            EXPECT_EQ(calls_to(kTextPageShow)[0].args[0], screen);
        }
        EXPECT_EQ(count(kEndTextDraw), c.page == 11 ? 1u : 0u);
    }
}

TEST_F(Redraw, TheModelScenePageHasNoSettingsBarOrCursor) {
    double_translation(kEndTextDraw);
    for (uint32_t p : {0u, 2u, 6u, 8u, 11u}) {
        frame(p);
        size_t expected = p == 8 ? 0 : 1;
        EXPECT_EQ(count(kOptionsB), expected) << p;
        EXPECT_EQ(count(kOptionsA), expected) << p;
        EXPECT_EQ(count(kCursorOffset), expected) << p;
        EXPECT_EQ(count(kCursorDraw), expected) << p;
        EXPECT_EQ(calls_to(kPresent).at(0).args[0], 1u);
    }
}

TEST_F(Redraw, NetworkGamesDrawTheChatLinesExceptOnTheGroupAndRefillPages) {
    put8(kind, 2);
    answer(kSceneActive, 0);
    for (uint32_t p : {0u, 1u, 2u, 5u, 6u, 9u}) {
        frame(p);
        auto lines = calls_to(kDrawLines);
        if (p == 2 || p == 5) {
            EXPECT_TRUE(lines.empty()) << p;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << p;
        // Page 0 has its own place for the lines, at 67, 360; the other pages tried here that show
        // them use 64, 430.
        EXPECT_EQ(lines[0].args[0], p == 0 ? 67u : 64u);
        EXPECT_EQ(lines[0].args[1], p == 0 ? 360u : 430u);
    }
    put8(kind, 1);
    frame(0);
    EXPECT_EQ(count(kDrawLines), 0u);
}

TEST_F(Redraw, TheTurningModelGetsItsAngleCameraAndSquare) {
    put32(model_shown, 1);
    put32(model_object, 9);
    // A counter of 3 gives an angle of -60, that is 3 times -20, and the frame leaves the counter
    // at 4.
    put32(model_turn, 3);
    put32(picture_handle, 0xFFFFFFFFu);
    frame(2);
    auto apply = calls_to(kApplyD);
    ASSERT_EQ(apply.size(), 1u);
    EXPECT_EQ(std::vector<uint32_t>(apply[0].args.begin(), apply[0].args.begin() + 4),
              (std::vector<uint32_t>{9, 0, 0, static_cast<uint32_t>(-60)}));
    EXPECT_EQ(read32(ctx, model_turn), 4u);
    UnitCall camera = calls_to(kCameraSet).at(0), target = calls_to(kBufferOp).at(0);
    EXPECT_EQ(std::vector<uint32_t>(camera.args.begin(), camera.args.begin() + 6),
              (std::vector<uint32_t>{0, static_cast<uint32_t>(-6000), 5000, 0, 0, 300}));
    EXPECT_EQ(std::vector<uint32_t>(target.args.begin(), target.args.begin() + 7),
              (std::vector<uint32_t>{screen, pitch, 90, 130, 200, 200, 200}));
    EXPECT_EQ(calls_to(kSceneC).at(0).args[0], 9u);
    EXPECT_EQ(calls_to(kLimit).at(0).args[0], 10u);
    EXPECT_EQ(calls_to(kLimit).at(0).args[1], 25u);
}

// The unit's animated picture: frame picture_frame / 2 of the set, its middle on the point (500, 200) by that
// frame's own width and height, each frame shown for two redraws and the counter wrapping when its half reaches the
// set's frame count. The set's real accessors read three frames of different sizes.
TEST_F(Redraw, AThreeFramePictureShowsEachFrameTwiceCentredByItsOwnSize) {
    constexpr uint32_t kSet = 0x06000000, kColours = 0x06100000;
    put32(picture_handle, 4);
    put32(picture_colours, 5);
    put_tracked(4, kSet);
    put_tracked(5, kColours);
    put32(picture_frame, 0);
    const std::vector<SpriteSetFrame> frames = {{40, 30, {}}, {22, 17, {}}, {61, 44, {}}};
    put_sprite_set(ctx, kSet, frames);
    // The counter runs from 0 to 5 and its halves give 0, 0, 1, 1, 2, 2; at 6 the half is 3, equal
    // to the frame count, so the seventh redraw is back at frame 0.
    const uint32_t shown[] = {0, 0, 1, 1, 2, 2, 0};
    for (size_t i = 0; i < std::size(shown); ++i) {
        frame(2);
        auto draw = calls_to(kSpriteDraw);
        ASSERT_EQ(draw.size(), 1u) << i;
        uint32_t f = shown[i], half_w = frames[f].width / 2, half_h = frames[f].height / 2;
        EXPECT_EQ(draw[0].args[0], kSet) << i;
        EXPECT_EQ(draw[0].args[1], f) << i;
        // This is the address of the frame's top left pixel, with two bytes per pixel. Frame 1 is
        // 22 by 17, so its halves are 11 and 8 and it starts at column 489, row 192; halves of odd
        // sizes round down.
        EXPECT_EQ(draw[0].args[2], screen + pitch * (200 - half_h) + 2 * (500 - half_w)) << i;
        EXPECT_EQ(draw[0].args[3], pitch) << i;
        EXPECT_EQ(draw[0].args[6], 255u) << i;
    }
    put32(picture_hidden, 1);
    frame(2);
    EXPECT_EQ(count(kSpriteDraw), 0u);
}

TEST_F(Redraw, HintsFollowTheRectanglesInTheirOrder) {
    put32(picture_handle, 0xFFFFFFFFu);
    // String 160 + n is the text of hint n, so the text drawn names the rectangle that was hit.
    for (uint32_t n = 0; n < 14; ++n) put_string(160 + n, "hint" + std::to_string(n));
    // Argument 1 of kDrawText is the address of the text; naming it here makes the record keep the
    // characters, which are compared below.
    world().text_arg[kDrawText] = 1;
    struct Case {
        int32_t x, y;
        int hint;  // -1: none
    };
    // Several points sit right at an edge: at x 350, y 106 gives hint 0 and 105 gives none, and at
    // y 100, x 64 gives hint 8 and 63 gives none.
    std::vector<Case> cases = {{350, 106, 0}, {350, 342, 5}, {350, 105, -1}, {350, 78, 6}, {172, 300, -1}, {100, 274, 13},
                               {100, 300, 9}, {200, 280, 10}, {250, 300, 11}, {300, 300, 12}, {64, 100, 8},
                               {63, 100, -1}, {400, 400, -1}};
    // The column at x 172 lies between hint 9, seen at x 100, and hint 10, seen at x 200, and must
    // stay without a hint over all 71 rows from 277 to 347.
    for (int32_t y = 277; y <= 347; ++y) cases.push_back({172, y, -1});
    for (const Case& c : cases) {
        mouse(c.x, c.y);
        frame(2);
        auto texts = calls_to(kDrawText);
        if (c.hint < 0) {
            EXPECT_TRUE(texts.empty()) << c.x << "," << c.y;
            continue;
        }
        ASSERT_EQ(texts.size(), 1u) << c.x << "," << c.y;
        EXPECT_EQ(texts[0].text, "hint" + std::to_string(c.hint)) << c.x << "," << c.y;
    }
}

TEST_F(Redraw, AWideHintIsMovedLeftOfTheEdge) {
    put32(picture_handle, 0xFFFFFFFFu);
    effect(kFontLayout, [](CpuContext& c) {
        write32(c, arg(c, 2), 100);
        return 1u;
    });
    for (int32_t x : {530, 531, 560}) {
        mouse(x, 300);  // hint 12 until x 313 is left, then 7 from 406
        mouse(x, 200);  // hint 7
        frame(2);
        auto text = calls_to(kDrawText);
        ASSERT_EQ(text.size(), 1u);
        // The text, 100 wide with 4 to spare, must end by 640. At x 531 the sum is 635, so the
        // text stays; at 560 it is 664, so the text moves to 640 - 104 = 536.
        uint32_t expected = x + 100 + 4 > 640 ? 536 : static_cast<uint32_t>(x);
        EXPECT_EQ(text[0].args[2], expected) << x;
        EXPECT_EQ(text[0].args[3], 195u);
        auto box = calls_to(kDarken);
        ASSERT_EQ(box.size(), 1u);
        // The darkened box starts 2 left of the text and is 4 wider than it, so a text at 536 gets
        // a box from 534 to 638.
        EXPECT_EQ(std::vector<uint32_t>(box[0].args.begin(), box[0].args.begin() + 6),
                  (std::vector<uint32_t>{screen, pitch, expected - 2, 183, 104, 15}));
    }
}

TEST_F(Redraw, AnEndedSceneIsPresentedBeforeTheClickIsSent) {
    put32(window, 0x1234);
    // A result of 0 from kSceneFrame means that the scene has ended. The redraw then sends the
    // window message 0x201, a left button press in Windows, and does so only after the picture has
    // been presented.
    answer(kSceneFrame, 0);
    frame(8);
    EXPECT_EQ(order_of({kPresent, send_message_slot}), (std::vector<uint32_t>{kPresent, send_message_slot}));
    auto click = calls_to(send_message_slot);
    ASSERT_EQ(click.size(), 1u);
    EXPECT_EQ(std::vector<uint32_t>(click[0].args.begin(), click[0].args.begin() + 4),
              (std::vector<uint32_t>{0x1234, 0x201, 0, 0}));
    answer(kSceneFrame, 1);
    frame(8);
    EXPECT_EQ(count(send_message_slot), 0u);
}

TEST_F(Redraw, TheFullSizeSceneIsClearedUnlessKeptAndUnlockedOnThe3dfxPath) {
    put_words(scene_x, {65, 57, 518, 306, 0});
    frame(8);
    auto fill = calls_to(kFill);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_EQ(std::vector<uint32_t>(fill[0].args.begin(), fill[0].args.begin() + 5),
              (std::vector<uint32_t>{screen + 2 * 65 + pitch * 57, 0, pitch, 2 * 518, 306}));
    put32(scene_keep, 1);
    answer(kDisplayMode, 3);
    answer(kLocked, 1);
    frame(8);
    EXPECT_EQ(count(kFill), 0u);
    // In mode 3 with the lock held, the first begin is ended before the scene frame runs, and a
    // second pair follows it for the rest of the frame.
    EXPECT_EQ(order_of({kDisplayBegin, kDisplayEnd, kSceneFrame}),
              (std::vector<uint32_t>{kDisplayBegin, kDisplayEnd, kSceneFrame, kDisplayBegin, kDisplayEnd}));
}

TEST_F(Redraw, TheHalfSizeSceneIsDoubledIntoThePanel) {
    answer(kOptionsFc, 1);
    put_words(scene_x, {0, 0, 640, 480, 1});
    frame(8);
    EXPECT_EQ(count(kFill), 1u);  // cleared whatever scene_keep holds
    auto scale = calls_to(kScale);
    ASSERT_EQ(scale.size(), 1u);
    // The source is the screen and the target the panel. The half-size picture is 320 by 240, and
    // its row length is given in bytes, 640.
    EXPECT_EQ(std::vector<uint32_t>(scale[0].args.begin(), scale[0].args.begin() + 6),
              (std::vector<uint32_t>{screen, panel, pitch, panel_pitch, 2 * 320, 240}));
    EXPECT_EQ(order_of({kSceneFrame, kScale, kPanelCopy}), (std::vector<uint32_t>{kSceneFrame, kScale, kPanelCopy}));
}

TEST_F(Redraw, TheMapPickRunsInsideTheViewOnly) {
    put32(selected, 0xFFFFFFFFu);
    uint32_t cell = 0x07000000;
    answer(kTransform, 0x07100000);
    // The object returned by kTransform holds the cell's coordinates in the bytes at 68 and 69,
    // and these go to kCellAt as 4 and 5.
    write8(ctx, 0x07100000 + 68, 4);
    write8(ctx, 0x07100000 + 69, 5);
    answer(kCellAt, cell);
    struct Case {
        int32_t x, y;
        bool picks;
    };
    // The view starts at 65, 57 and is 518 by 306, and its far edges count as inside: 65 + 518 =
    // 583 and 57 + 306 = 363 still pick, 584 and 364 do not.
    for (Case c : {Case{583, 100, true}, Case{300, 363, true}, Case{65, 57, true}, Case{64, 100, false},
                   Case{300, 56, false}, Case{584, 100, false}, Case{300, 364, false}}) {
        put32(hover_cell, 0x1111);
        mouse(c.x, c.y);
        frame(6);
        EXPECT_EQ(count(kTransform), c.picks ? 1u : 0u) << c.x << "," << c.y;
        EXPECT_EQ(read32(ctx, hover_cell), c.picks ? cell : 0u) << c.x << "," << c.y;
        if (c.picks) {
            EXPECT_EQ(calls_to(kTransform)[0].args[0], static_cast<uint32_t>(c.x - 65));
            EXPECT_EQ(calls_to(kCellAt)[0].args[0], 4u);
            EXPECT_EQ(calls_to(kCellAt)[0].args[1], 5u);
        }
    }
    answer(kTransform, 0);  // nothing under the mouse: the cell of the last frame stays
    put32(hover_cell, 0x1111);
    mouse(300, 200);
    frame(6);
    EXPECT_EQ(read32(ctx, hover_cell), 0x1111u);
}

TEST_F(Redraw, TheMapViewFollowsMapRedrawAndMarksTheCells) {
    uint32_t cell = 0x07000000;
    write8(ctx, cell + 9, 12);
    write8(ctx, cell + 10, 13);
    // With nothing found under the mouse, the hover_cell put in by hand below survives the frame
    // instead of being replaced by a pick.
    answer(kTransform, 0);
    mouse(300, 200);
    put32(hover_cell, cell);
    put32(selected, 3);
    write8(ctx, selected_cell, 20);
    write8(ctx, selected_cell + 1, 21);
    put32(view_dx, 40);
    put32(view_dy, static_cast<uint32_t>(-100));
    double_translation(kSceneDraw);
    answer(kStrtabCurrent, 2);

    // 1 asks for one drawing of the view with the offsets in view_dx and view_dy, and the frame
    // then sets the request back to 0.
    put32(map_redraw, 1);
    frame(6);
    auto draw = calls_to(kSceneDraw);
    ASSERT_EQ(draw.size(), 1u);
    EXPECT_EQ(draw[0].args[2], 40u);
    EXPECT_EQ(draw[0].args[3], static_cast<uint32_t>(-100));
    auto marks = calls_to(kMapViewDraw);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(std::vector<uint32_t>(marks[0].args.begin(), marks[0].args.begin() + 11),
              (std::vector<uint32_t>{screen, pitch, 12, 13, 20, 21, font_base, 65, 57, 518, 306}));
    EXPECT_EQ(read32(ctx, map_redraw), 0u);
    // Table 1 is needed during the frame, and table 2, which kStrtabCurrent reported, is selected
    // again afterwards.
    auto tables = calls_to(kStrtabSelect);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].args[0], 1u);
    EXPECT_EQ(tables[1].args[0], 2u);

    frame(6);  // 0 with the settings other than 1: the view every frame, held to the rate
    EXPECT_EQ(calls_to(kSceneDraw).at(0).args[2], 0u);
    EXPECT_EQ(count(kLimit), 1u);
    EXPECT_EQ(count(kMapViewDraw), 1u);
    // With setting 1 and no request pending the view is not drawn again, but the marks still are.
    answer(kOptionsF8, 1);
    frame(6);
    EXPECT_EQ(count(kSceneDraw), 0u);
    EXPECT_EQ(count(kMapViewDraw), 1u);

    put32(map_redraw, 2);  // skips one frame
    put32(hover_cell, 0);
    put32(selected, 0xFFFFFFFFu);
    frame(6);
    EXPECT_EQ(count(kSceneDraw) + count(kMapViewDraw), 0u);
    EXPECT_EQ(read32(ctx, map_redraw), 0u);
    frame(6);
    marks = calls_to(kMapViewDraw);
    ASSERT_EQ(marks.size(), 1u);
    // 255 stands for no cell, in both coordinates of the hovered and of the selected cell.
    EXPECT_EQ(std::vector<uint32_t>(marks[0].args.begin() + 2, marks[0].args.begin() + 6),
              (std::vector<uint32_t>{255, 255, 255, 255}));
}

TEST_F(Redraw, TheNetworkStepTakesOverAnEndedTurn) {
    put8(kind, 2);
    write8(ctx, side, 1);
    write8(ctx, turn_counter, 6);
    put32(turn_side, 3);
    put32(header_script, 0x0abc0000);
    answer(kSignalGet, 1);
    answer(kUpdateC, 0);
    answer(kUpdateA, 0);
    answer(kLocalPlayer, 1);
    // The effect really changes side, because the step switches to 3, the side in turn_side, and
    // must then go back to the 1 it started with.
    effect(kOpC, [](CpuContext& c) {
        write8(c, side, static_cast<uint8_t>(arg(c, 0)));
        return 1u;
    });
    answer(kScriptRun, 0);
    uint32_t reports = reports_during([&] { frame(0); });
    EXPECT_EQ(reports, 1u);  // the failed script run
    auto sides = calls_to(kOpC);
    ASSERT_EQ(sides.size(), 2u);
    EXPECT_EQ(sides[0].args[0], 3u);
    EXPECT_EQ(sides[1].args[0], 1u);
    EXPECT_EQ(read32(ctx, turn_side), 3u);
    EXPECT_EQ(calls_to(kSignalSet).at(0).args[0], 0u);
    auto vars = calls_to(kSetVariable);
    ASSERT_EQ(vars.size(), 2u);
    EXPECT_EQ(vars[1].args[0], uint32_t{'B'});
    EXPECT_EQ(vars[1].args[1], 6u);
    EXPECT_EQ(calls_to(kScriptRun).at(0).args[0], 0x0abc0000u);
    EXPECT_EQ(count(kOpL), 4u);
    // The failed script run is reported but does not keep the progress page from opening.
    EXPECT_EQ(count(kProgressPageOpen), 1u);
    EXPECT_EQ(order_of({kPresent, kSignalGet}), (std::vector<uint32_t>{kPresent, kSignalGet}));
}

TEST_F(Redraw, TheEntryRedrawsThePanelFirstAndThePresentShowsThePanelAlone) {
    double_translation(kRedraw);
    EXPECT_EQ(call_cdecl(kRedrawEntry, {}), 1u);
    EXPECT_EQ(order_of({kRedrawAll, kRedraw}), (std::vector<uint32_t>{kRedrawAll, kRedraw}));
    forget_calls();
    EXPECT_EQ(call_cdecl(kPanelPresent, {}), 1u);
    EXPECT_EQ(order_of({kDisplayBegin, kPanelCopy, kDisplayEnd, kPresent}),
              (std::vector<uint32_t>{kDisplayBegin, kPanelCopy, kDisplayEnd, kPresent}));
    EXPECT_EQ(calls_to(kPresent)[0].args[0], 0u);
}

TEST_F(Redraw, TheDeveloperOverlayMeasuresTheRateEveryTwentiethFrame) {
    put32(debug_overlay, 1);
    put_text(0x4ca814, "%.1f|%d|%d|%d|%d|%d|%d|%d");
    write_f64(ctx, 0x4b14c0, 0.001);
    write_f64(ctx, 0x4b14c8, 0.0);
    write_f64(ctx, 0x4b14d0, 20.0);
    write_f64(ctx, 0x510dc8, 1000.0);
    // The count stands at 19, so the next frame is the twentieth and takes the measurement.
    put32(fps_frames, 19);
    answer(tick_slot, 3000);
    effect(0x403b30, [](CpuContext& c) {  // engine_guarded_call_a
        for (uint32_t k = 0; k < 3; ++k) write32(c, arg(c, k), 1 + k);
        return 1u;
    });
    effect(0x403750, [](CpuContext& c) {  // camera_get_position
        for (uint32_t k = 0; k < 3; ++k) write32(c, arg(c, k), 4 + k);
        return 1u;
    });
    answer(0x4041a0, 7);
    world().text_arg[kDrawText] = 1;
    frame(0);
    EXPECT_EQ(read32(ctx, fps_frames), 0u);
    EXPECT_DOUBLE_EQ(read_f64(ctx, 0x510dd8), 10.0);  // 20 / ((3000 - 1000) x 0.001)
    EXPECT_DOUBLE_EQ(read_f64(ctx, 0x510dc8), 3000.0);
    auto text = calls_to(kDrawText).at(0);
    // The numbers run from 1 to 7 in the order of their sources: three from 0x403b30, three camera
    // values and the 7 from 0x4041a0.
    EXPECT_EQ(text.text, "10.0|1|2|3|4|5|6|7");
    EXPECT_EQ(std::vector<uint32_t>(text.args.begin() + 2, text.args.begin() + 10),
              (std::vector<uint32_t>{320, 70, 0, 0xffff, 0, 0, 0, 1}));
    frame(0);  // between measurements the frames are only counted
    EXPECT_EQ(read32(ctx, fps_frames), 1u);
    EXPECT_EQ(count(tick_slot), 0u);
    // The last tick equals the 3000 that the clock still answers, so the elapsed time is 0 and 666
    // is stored as the rate.
    write_f64(ctx, 0x510dc8, 3000.0);
    put32(fps_frames, 19);
    frame(0);  // no time passed: the rate of no time
    EXPECT_DOUBLE_EQ(read_f64(ctx, 0x510dd8), 666.0);
    put32(debug_overlay, 0);
    frame(0);
    EXPECT_EQ(count(kDrawText), 0u);
}

}  // namespace
}  // namespace recomp::test
