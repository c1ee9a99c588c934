// The map page, and the helpers around the selected map object.
#include <gtest/gtest.h>

#include <vector>

#include "host/mod/guest_string.h"
#include "support/game_fixture_unit_screen.h"

namespace recomp::test {
namespace {

using namespace unit_at;

// Runs the map page and the functions around the selected object at their program addresses, then
// compares the recorded calls, their arguments and the memory left behind. MapPage sets up the
// progress text, two fixed names, the mouse and a selection, and its open() empties the call
// record before each run. The Selection tests use the bare fixture and put doubles in place of the
// functions that a caller chooses between. Both groups depend on the word at selected, where
// 0xFFFFFFFF means that no object is selected.
constexpr uint32_t kStep = 0x45c7d0, kLettered = 0x45c680, kSelectPage = 0x45c750, kSelectionShow = 0x45c6d0,
                   kMapPageOpen = 0x457590, kMapPageDraw = 0x457570, kRedrawEntry = 0x454390, kSceneDraw = 0x4558f0;
constexpr uint32_t kPageSelect = 0x43f130, kReadC = 0x43e980, kOpE = 0x43e5e0, kRecordMark = 0x43ab30,
                   kLimiterReset = 0x47f2c0, kUnload = 0x417d30, kFileLoad = 0x417bd0, kFog = 0x462030,
                   kHeaderSet = 0x419b20, kCameraSet = 0x403560, kDrawCallback = 0x43e5d0, kPictureLoad = 0x43caf0,
                   kScriptRun = 0x43c450, kDataPathFmt = 0x4632b0, kRecordUnmark = 0x43aaf0, kPanelRedraw = 0x43c500,
                   kMouseX = 0x45ef10, kMouseY = 0x45ef20, kPathScan = 0x431420, kOptionsF8 = 0x4604d0;

// The two drawing functions are replaced by doubles, so opening the page records a call to
// kRedrawEntry instead of drawing a frame. The selection of 4 keeps kRecordUnmark out of the calls
// until a test clears it.
class MapPage : public UnitScreenTest {
protected:
    MapPage() {
        double_translation(kRedrawEntry);
        double_translation(kSceneDraw);
        put_text(progress, "current");
        put_text(0x4ca948, "first");
        put_text(0x4ca950, "second");
        answer(kMouseX, 123);
        answer(kMouseY, 45);
        put32(selected, 4);
    }
    uint32_t open() {
        forget_calls();
        return call_cdecl(kMapPageOpen, {});
    }
};

TEST_F(MapPage, OpeningLoadsTheMissionAndSetsThePageUp) {
    // The value is wider than a byte to tell two uses apart: kHeaderSet is compared on the low
    // byte, 0xab, while kPathScan must get all of 0x1ab.
    put32(mission_byte, 0x1ab);
    put_words(camera_x, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(open(), 1u);
    EXPECT_EQ(order_of({kLimiterReset, kUnload, kFileLoad, kFog, kHeaderSet, kCameraSet, kDrawCallback, kPictureLoad,
                        kScriptRun, kRedrawEntry, kPanelRedraw, kPathScan}),
              (std::vector<uint32_t>{kLimiterReset, kUnload, kFileLoad, kFog, kHeaderSet, kCameraSet, kDrawCallback,
                                     kPictureLoad, kScriptRun, kRedrawEntry, kPanelRedraw, kPathScan}));
    EXPECT_EQ(calls_to(kFileLoad)[0].args[0], 3u);
    auto fog = calls_to(kFog)[0];
    EXPECT_EQ(std::vector<uint32_t>(fog.args.begin(), fog.args.begin() + 5),
              (std::vector<uint32_t>{0, 0, 0, 640000, 1440000}));
    EXPECT_EQ(calls_to(kHeaderSet)[0].args[0] & 0xff, 0xabu);
    EXPECT_EQ(calls_to(kPathScan)[0].args[0], 0x1abu);  // handed whole
    auto cam = calls_to(kCameraSet)[0];
    EXPECT_EQ(std::vector<uint32_t>(cam.args.begin(), cam.args.begin() + 6), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(calls_to(kDrawCallback)[0].args[0], kMapPageDraw);
    EXPECT_EQ(read32(ctx, page), 6u);
    EXPECT_EQ(read32(ctx, variable_a), 6u);
    EXPECT_EQ(calls_to(kPictureLoad)[0].args[0], 0x4ca784u);
    EXPECT_EQ(calls_to(kDataPathFmt)[0].args[0], 5u);
    EXPECT_EQ(calls_to(kDataPathFmt)[0].args[1], 0x4ca894u);
    EXPECT_EQ(calls_to(kPanelRedraw)[0].args[0], 123u);
    EXPECT_EQ(calls_to(kPanelRedraw)[0].args[1], 45u);
    EXPECT_EQ(count(kRecordUnmark), 0u);
    // Without a selection the opening also calls kRecordUnmark with 1, the same number that
    // kSelectionShow passes to kRecordMark once an object is shown.
    put32(selected, 0xFFFFFFFFu);
    open();
    EXPECT_EQ(calls_to(kRecordUnmark).at(0).args[0], 1u);
}

TEST_F(MapPage, TheChoiceByteNamesAFixedMission) {
    struct Case {
        uint8_t choice;
        std::string name;
    };
    for (const Case& c : {Case{0, "current"}, Case{1, "first"}, Case{2, "second"}, Case{3, "current"}}) {
        // Choices 1 and 2 overwrite this text before the load, so it is put back for each case;
        // otherwise the case with choice 3 would find "second" instead of "current".
        put_text(progress, "current");
        write8(ctx, choice, c.choice);
        std::string at_load;
        // The name is read at the moment of the load, which proves that the choice was applied
        // before kFileLoad ran and not just by the end of the opening.
        effect(kFileLoad, [&](CpuContext& cx) {
            at_load = get_cstr(progress);
            (void)cx;
            return 1u;
        });
        open();
        EXPECT_EQ(at_load, c.name) << int{c.choice};
    }
}

TEST_F(MapPage, FailuresAreReportedAndKeepWhatWasDone) {
    struct Case {
        uint32_t failing;
        size_t callbacks;
    };
    // The count tells how far the opening got: kUnload and kFileLoad come before the draw callback
    // is set, so a failure there leaves it unset, while a failure in kScriptRun or kPathScan
    // leaves the callback in place.
    for (Case c : {Case{kUnload, 0}, Case{kFileLoad, 0}, Case{kScriptRun, 1}, Case{kPathScan, 1}}) {
        answer(c.failing, 0);
        uint32_t result = 1;
        EXPECT_EQ(reports_during([&] { result = open(); }), 1u);
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(count(kDrawCallback), c.callbacks);
        answer(c.failing, 1);
    }
}

TEST_F(MapPage, TheDrawCallbackDrawsTheViewOnlyWhenTheSettingsAsk) {
    for (uint32_t setting : {0u, 1u, 2u}) {
        forget_calls();
        answer(kOptionsF8, setting);
        call_cdecl(kMapPageDraw, {});
        EXPECT_EQ(count(kSceneDraw), setting == 1 ? 1u : 0u);
    }
    auto draw = calls_to(kSceneDraw);
    EXPECT_TRUE(draw.empty());
}


using Selection = UnitScreenTest;

TEST_F(Selection, LetteredPagesAreReadForTheObjects10To21) {
    // The neighbours of the range and a negative code are refused with 0 before any read.
    for (int32_t code : {9, 22, -1}) {
        EXPECT_EQ(call_cdecl(kLettered, {static_cast<uint32_t>(code), 1}), 0u) << code;
        EXPECT_EQ(count(kReadC), 0u);
    }
    EXPECT_EQ(call_cdecl(kLettered, {21, 3}), 1u);
    auto read = calls_to(kReadC).at(0);
    // Object 21 is 11 above the first one, 10, so its letter is 'A' + 11 = 'L', and the second
    // argument 3 becomes the digit '3'.
    EXPECT_EQ(std::vector<uint32_t>(read.args.begin(), read.args.begin() + 9),
              (std::vector<uint32_t>{0x4cadc4, 39, 80, 600, 63, 'L', '3', 0x4cadd0, 0xFFFFFFFFu}));
    forget_calls();
    answer(kReadC, 0);
    EXPECT_EQ(call_cdecl(kLettered, {10, 0}), 0u);
    EXPECT_EQ(calls_to(kReadC).at(0).args[5], uint32_t{'A'});
    EXPECT_EQ(calls_to(kReadC).at(0).args[6], uint32_t{'0'});
}

TEST_F(Selection, SelectingAPageGoesOnByTheObject) {
    double_translation(kStep);
    double_translation(kMapPageOpen);
    double_translation(kSelectionShow);
    put32(selected, 5);
    EXPECT_EQ(call_cdecl(kSelectPage, {10}), 1u);
    EXPECT_EQ(read32(ctx, selected), 11u);
    EXPECT_EQ(calls_to(kStep).at(0).args[0], 11u);
    forget_calls();
    EXPECT_EQ(call_cdecl(kSelectPage, {15}), 1u);
    EXPECT_EQ(order_of({kMapPageOpen, kSelectionShow}), (std::vector<uint32_t>{kMapPageOpen, kSelectionShow}));
    EXPECT_EQ(calls_to(kSelectionShow)[0].args[0], 11u);
    answer(kSelectionShow, 0);
    EXPECT_EQ(call_cdecl(kSelectPage, {21}), 0u);
    forget_calls();
    // Codes outside 10 to 21 still count as success: kPageSelect runs once for each of the three,
    // but no step is taken and no map page opens.
    for (uint32_t code : {9u, 22u, 0xFFFFFFFFu}) EXPECT_EQ(call_cdecl(kSelectPage, {code}), 1u);
    EXPECT_EQ(count(kStep) + count(kMapPageOpen), 0u);
    EXPECT_EQ(count(kPageSelect), 3u);
}

TEST_F(Selection, ShowingASelectionMakesTheGoButtonUsable) {
    double_translation(kRedrawEntry);
    uint32_t result = 1;
    EXPECT_EQ(reports_during([&] { result = call_cdecl(kSelectionShow, {0xFFFFFFFFu}); }), 1u);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(count(kRecordMark), 0u);
    // Offsets other than 0 go in, so the zeros read below must have been written by
    // kSelectionShow. With map_redraw at 1 the next frame of the map page draws the view.
    put_words(view_dx, {5, 6, 0});
    EXPECT_EQ(call_cdecl(kSelectionShow, {0}), 1u);
    EXPECT_EQ(calls_to(kRecordMark).at(0).args[0], 1u);
    EXPECT_EQ(calls_to(kOpE).at(0).args[0], 1u);
    EXPECT_EQ(read32(ctx, view_dx), 0u);
    EXPECT_EQ(read32(ctx, view_dy), 0u);
    EXPECT_EQ(read32(ctx, map_redraw), 1u);
    EXPECT_EQ(count(kRedrawEntry), 1u);
}

}  // namespace
}  // namespace recomp::test
