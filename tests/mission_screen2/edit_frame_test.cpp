#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mod/guest_string.h"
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
    // The real terrain_type: an edit value past the last terrain (10) has no record, so no terrain line is
    // formatted; an edit value handed over wrong (another byte, 0) would find a record and format one.
    use_translation(kTerrainType);
    write8(ctx, ms::kCommandByte, 12);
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

// The texts drawn with bitmap_font_draw_text, each with its position, kept as the call finds them.
struct DrawnText {
    int32_t x, y;
    std::string text;
};
std::vector<DrawnText>& drawn_texts() {
    static std::vector<DrawnText> texts;
    return texts;
}
void draw_text_keeping_texts(CpuContext& ctx) {
    drawn_texts().push_back({arg_i32(ctx, 2), arg_i32(ctx, 3), read_guest_cstr(ctx, arg(ctx, 1))});
    return_cdecl(ctx, 1);
}

// The tool line over the view (y = view top 34 + 20) begins with the name of the terrain of the edit value: the
// name that the terrain's record holds after its class, move cost and third byte, never those bytes; an edit
// value with no terrain record shows the game's no-terrain text instead.
TEST_F(EditFrame, TheToolLineShowsTheNameOfTheEditValuesTerrain) {
    use_translation(kTerrainType);
    bind_host_import(sporewake::kWsprintfASlot, "user32.dll", "wsprintfA");
    register_function(screen_at::kBitmapFontDrawText, draw_text_keeping_texts);
    answer(screen_at::kEngineGuardedCallB, 37);
    // The eleven terrain records 0..10 (23 bytes each from 0x4feb80): class, move cost, third byte, name.
    struct Terrain {
        uint8_t terrain_class, move_cost, extra;
        const char* name;
    } terrains[11] = {{0, 1, 0, "Meadow"}, {1, 2, 9, "Birchwood"}, {2, 3, 0, "Scree"},    {3, 4, 1, "Fen"},
                      {4, 0xff, 2, "Chasm"}, {0, 1, 0, "Heath"},   {1, 5, 0, "Bracken"},  {2, 2, 7, "Shingle"},
                      {3, 6, 0, "Bog"},      {4, 3, 0, "Tor"},     {2, 8, 4, "Saltmarsh"}};
    for (uint32_t t = 0; t < 11; ++t) {
        uint32_t record = 0x4feb80 + 23 * t;
        write8(ctx, record + 0, terrains[t].terrain_class);
        write8(ctx, record + 1, terrains[t].move_cost);
        write8(ctx, record + 2, terrains[t].extra);
        put_text(record + 3, terrains[t].name);
    }
    put_text(0x4c1ce0, "[%s]");       // the terrain format
    put_text(0x4c1ccc, "(none)");     // the no-terrain text
    put_text(0x4c1c84, "%s %s #%d");  // the tool line: terrain part, tool title, engine value
    put_text(0x4fe278, "Cells");  // the tool title
    struct Case {
        uint8_t edit_value;
        const char* line;
    } cases[] = {{0, "[Meadow] Cells #37"}, {3, "[Fen] Cells #37"},       {4, "[Chasm] Cells #37"},
                 {7, "[Shingle] Cells #37"}, {10, "[Saltmarsh] Cells #37"}, {11, "(none) Cells #37"},
                 {0xff, "(none) Cells #37"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "edit value " << unsigned{c.edit_value});
        write8(ctx, ms::kCommandByte, c.edit_value);
        drawn_texts().clear();
        EXPECT_EQ(call_cdecl(kMain, {1}), 1u);
        std::vector<std::string> at_tool_line;
        for (const DrawnText& d : drawn_texts())
            if (d.x == 10 && d.y == 54) at_tool_line.push_back(d.text);
        EXPECT_EQ(at_tool_line, (std::vector<std::string>{c.line}));
    }
    drawn_texts().clear();
}

}  // namespace
}  // namespace recomp::test
