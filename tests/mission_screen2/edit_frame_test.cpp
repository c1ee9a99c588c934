#include <gtest/gtest.h>

#include "sporewake/mission_screen/mission_screen_state.h"
#include "support/game_fixture_mission_screen.h"

namespace recomp::test {
namespace {

namespace ms = sporewake::mission_screen;
constexpr uint32_t kMain = 0x41a980, kFillRectWords = 0x44b1f0, kTerrainType = 0x42f690, kMsglogDrawLine = 0x45f530;
constexpr uint32_t kPictureHandle = 5, kPicturePitch = 1280, kWsprintf = 0x7e5a0000;

class EditFrame : public MissionScreenTest {
protected:
    EditFrame() {
        put_picture_block(kPictureHandle, kScreenPicturePixels, 640, 480, kPicturePitch);
        put32(ms::kPicture, kPictureHandle);
        put_progress(1, 3, 0);
        record_calls<kFillRectWords>();
        record_calls<kTerrainType>();
        record_calls<kMsglogDrawLine>();
        // The draw values of the edit tools 0..6: 0, 1, 2, 3, 4, 5, 2 (blocks in ascending order).
        put_words(0x41b6c4, {0x41b600, 0x41b610, 0x41b620, 0x41b630, 0x41b640, 0x41b650, 0x41b620});
        put32(ms::kCommandMode, 1);
    }
};

TEST_F(EditFrame, TheEditModeFillsThePictureAndDrawsByItsTool) {
    answer(screen_at::kOptionsValueF8, 1);  // even so, the scene goes onto the surface
    struct Case {
        uint32_t tool, draw;
        bool scene;
    };
    for (const Case& c : {Case{0, 1, false}, Case{2, 0, true}, Case{6, 0, true}, Case{7, 1, true}, Case{7, 0, false}}) {
        world().calls.clear();
        put32(ms::kCommandState, c.tool);
        EXPECT_EQ(call_cdecl(kMain, {c.draw}), 1u);
        auto fill = calls_to(kFillRectWords).at(0).args;
        EXPECT_EQ((std::vector<uint32_t>{fill[0], fill[1], fill[2], fill[3], fill[4]}),
                  (std::vector<uint32_t>{kScreenPicturePixels, 0x2222, kPicturePitch, kPicturePitch, 480}));
        auto scene = calls_to(screen_at::kSceneFrameStep);
        ASSERT_EQ(scene.size(), c.scene ? 1u : 0u) << c.tool;
        if (c.scene) {
            EXPECT_EQ(scene[0].args[0], kScreenSurface);
        }
    }
}

TEST_F(EditFrame, StatusLinesAndHelpTextsOverTheView) {
    answer(kTerrainType, 0);
    put_text(0x4c1ccc, "no terrain");
    EXPECT_EQ(call_cdecl(kMain, {1}), 1u);
    auto formats = calls_to(kWsprintf);
    ASSERT_GE(formats.size(), 3u);
    EXPECT_EQ(formats[0].args[1], 0x4c1d24u);
    EXPECT_EQ(formats[1].args[1], 0x4c1cf8u);
    EXPECT_EQ(formats[2].args[1], 0x4c1c84u);
    EXPECT_EQ(formats[2].args[3], 0x4fe278u);
    bool help_a = false, help_b = false;
    for (const ScreenCall& t : calls_to(screen_at::kBitmapFontDrawText)) {
        if (t.args[1] == 0x4c1c54u && t.args[2] == 630 && t.args[3] == 455 && t.args[9] == 2) help_a = true;
        if (t.args[1] == 0x4c1c30u && t.args[2] == 630 && t.args[3] == 470 && t.args[9] == 2) help_b = true;
    }
    EXPECT_TRUE(help_a);
    EXPECT_TRUE(help_b);
    // The message log under the view: font 0, at x 10 and the view's top + 30, light grey on no shadow, left
    // aligned; every one of its eight arguments.
    auto log = calls_to(kMsglogDrawLine).at(0).args;
    ASSERT_GE(log.size(), 8u);
    EXPECT_EQ((std::vector<uint32_t>(log.begin(), log.begin() + 8)),
              (std::vector<uint32_t>{kScreenFontBase + 0, 10, 64, 0x9cd3, 0, 0, 0, 0}));
    // Outside the edit mode none of it.
    put32(ms::kCommandMode, 0);
    world().calls.clear();
    EXPECT_EQ(call_cdecl(kMain, {1}), 1u);
    EXPECT_EQ(count(kFillRectWords) + count(kMsglogDrawLine), 0u);
}

}  // namespace
}  // namespace recomp::test
