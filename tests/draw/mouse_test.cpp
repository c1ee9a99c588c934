// The mouse state and the game's cursor.
#include <gtest/gtest.h>

#include "support/draw_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kLoad = 0x45ed40, kUnload = 0x45ee60, kSelect = 0x45f030, kReset = 0x45f0c0, kDraw = 0x45f0f0,
                   kShow = 0x45f200, kUseSystem = 0x45f260, kSetVisible = 0x45f270, kSetTarget = 0x45f010,
                   kReadPosition = 0x45ef50, kMoveTo = 0x45ef90, kReadScreen = 0x45efb0, kMark = 0x45eed0,
                   kSetPosition = 0x45eef0, kX = 0x45ef10, kY = 0x45ef20, kDx = 0x45ef30, kDy = 0x45ef40,
                   kSetA = 0x45efc0, kSetB = 0x45efd0, kSetC = 0x45eff0, kGetA = 0x45efe0, kGetB = 0x45f000;
// kMouseX and kMouseY lie next to each other in POINT order, so GetCursorPos can write straight
// into them. The box at kBoxLeft is stored as left, right, top, bottom, unlike a Win32 RECT.
constexpr uint32_t kMouseX = 0x511af8, kMouseY = 0x511afc, kHeldA = 0x511b08, kHeldC = 0x511b0a,
                   kSprites = 0x511b0c, kFrame = 0x511b10, kColours = 0x511f18, kSystem = 0x511f1c,
                   kVisible = 0x511f20, kBoxLeft = 0x511f3c, kBoxBottom = 0x511f48;
constexpr uint32_t kOriginY = 0x512a4c, kOriginX = 0x512a50, kFullscreenWord = 0x512a5c;
// Entries are 74 bytes apart with the data pointer at offset 4. Handle 7 has its pointer at
// 0x50de50 + 518 + 4 = 0x50e05a.
constexpr uint32_t kTrackedTable = 0x50de50;
// The pitch is in bytes: 64 pixels of 16 bits make 128.
constexpr uint32_t kSet = 0x20010000, kColourTable = 0x20020000, kTarget = 0x20100000, kPitch = 128;
constexpr uint32_t kSpritesHandle = 7, kColoursHandle = 8;

// The cursor is drawn by guest code into a 64 x 64 target in guest memory, while files,
// allocations and Win32 cursor calls are doubles.
class Mouse : public DrawTest {
protected:
    Mouse() {
        import_double<0x5257e0>("GetCursorPos", 1);
        import_double<0x5257c0>("SetCursorPos", 2);
        import_double<0x525840>("ClipCursor", 1);
        // The handle 16 appears as "SetCursor 10" in the log, and the 0x55 returned by SetCursor
        // shows which functions hand its result on.
        import_double<0x5257c8>("LoadCursorA", 2, 16);
        import_double<0x5257bc>("SetCursor", 1, 0x55);
        game_double<0x4632b0>("data_path_fmt", 2, 0x7E600000);
        game_double<0x4472f0>("load_resource_file", 2);
        game_double<0x42b5f0>("bmp_load_palette", 4);
        game_double<0x463a60>("colour_table_build", 3);
        game_double<0x44b070>("tracked_free", 1);
        // The reported position is fixed at (100, 50). A SetCursorPos call does not move it, so a
        // later read shows these values again.
        plan(0x5257e0).effect = [](CpuContext& c) {
            write32(c, arg(c, 0), 100);
            write32(c, arg(c, 0) + 4, 50);
            return 1u;
        };
        put32(kTrackedTable + 74 * kSpritesHandle + 4, kSet);
        put32(kTrackedTable + 74 * kColoursHandle + 4, kColourTable);
        put32(kSprites, kSpritesHandle);
        put32(kColours, kColoursHandle);
        set_display(2, 1);
        // Entry v holds 0x100 + v, which is never 0. Sprite value 5 thus becomes 0x105, and
        // drawn() can tell a drawn pixel from the background.
        for (uint32_t v = 0; v < 256; ++v) write16(ctx, kColourTable + 2 * v, static_cast<uint16_t>(0x100 + v));
    }
    // A set of `count` frames of 3 x 3 with their hot spot in the middle, every pixel 5.
    void put_cursor_frames(uint32_t count) {
        std::vector<Frame> frames(count, Frame{3, 3, std::vector<uint8_t>(9, 5), 1, 1});
        put_sprite_set(kSet, frames);
    }
    int drawn() {
        int n = 0;
        // This counts non-zero pixels, so the target must be cleared between two drawings that are
        // counted separately.
        for (uint32_t i = 0; i < 64 * 64; ++i) n += read16(ctx, kTarget + 2 * i) != 0;
        return n;
    }
};

TEST_F(Mouse, ThePositionIsReadInPictureCoordinates) {
    struct Case {
        int32_t ox, oy, x, y;
    } cases[] = {{0, 0, 100, 50}, {10, 20, 90, 30}};
    for (const Case& c : cases) {
        put32(kOriginX, uint32_t(c.ox));
        put32(kOriginY, uint32_t(c.oy));
        // The origin is subtracted from the screen position: 100 - 10 = 90 and 50 - 20 = 30. The
        // call itself returns y.
        EXPECT_EQ(call_cdecl(kReadPosition, {}), uint32_t(c.y));
        EXPECT_EQ(call_cdecl(kX, {}), uint32_t(c.x));
        EXPECT_EQ(call_cdecl(kY, {}), uint32_t(c.y));
    }
    take_calls();
    // The given position goes to Windows as it stands, without adding the origin, and the mouse is
    // then read again. The double still says (100, 50), so the result is 50 - 20 = 30.
    EXPECT_EQ(call_cdecl(kMoveTo, {200, 100}), 30u);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"SetCursorPos c8 64", "GetCursorPos 511af8"}));
    // This read keeps screen coordinates: x is 100 although the origin is still 10.
    EXPECT_EQ(call_cdecl(kReadScreen, {}), 1u);
    EXPECT_EQ(read32(ctx, kMouseX), 100u);
}

TEST_F(Mouse, TheMarkAndTheFlags) {
    put32(kMouseX, 40);
    put32(kMouseY, 60);
    EXPECT_EQ(call_cdecl(kMark, {}), 40u);
    put32(kMouseX, 45);
    put32(kMouseY, 50);
    // Movement is measured from the mark: 45 - 40 = 5 and 50 - 60 = -10. kSetPosition then sends
    // the pointer back to the mark, (40, 60), after which the movement is 0.
    EXPECT_EQ(call_cdecl(kDx, {}), 5u);
    EXPECT_EQ(call_cdecl(kDy, {}), uint32_t(-10));
    EXPECT_EQ(call_cdecl(kSetPosition, {}), 1u);
    EXPECT_EQ(take_calls(), std::vector<std::string>{"SetCursorPos 28 3c"});
    EXPECT_EQ(call_cdecl(kDx, {}), 0u);
    call_cdecl(kSetA, {0x101});
    call_cdecl(kSetB, {0x2});
    call_cdecl(kSetC, {0x3});
    EXPECT_EQ(call_cdecl(kGetA, {}), 1u);
    EXPECT_EQ(call_cdecl(kGetB, {}), 2u);
    EXPECT_EQ(read8(ctx, kHeldC), 3u);
}

TEST_F(Mouse, SelectTakesTheLowByteAndRefusesFramesTheFileDoesNotHave) {
    put_cursor_frames(11);
    // 0x10A is cut to 0x0A, frame 10, which is the last of 11 frames.
    EXPECT_EQ(call_cdecl(kSelect, {0x10A}), 1u);
    EXPECT_EQ(read8(ctx, kFrame), 10u);
    put_cursor_frames(10);
    EXPECT_EQ(call_cdecl(kSelect, {10}), 0u) << "a frame equal to the count is one past the last";
    EXPECT_EQ(call_cdecl(kSelect, {11}), 0u);
    EXPECT_EQ(read8(ctx, kFrame), 10u);
    // 255 is accepted although the set has 10 frames. It stands for no picture: the draw below
    // succeeds and leaves no pixel.
    EXPECT_EQ(call_cdecl(kSelect, {255}), 1u);
    EXPECT_EQ(read8(ctx, kFrame), 255u);
    put32(kTarget - 4, 0);
    call_cdecl(kSetTarget, {kTarget, kPitch});
    put32(kVisible, 1);
    EXPECT_EQ(call_cdecl(kDraw, {}), 1u);
    EXPECT_EQ(drawn(), 0);
}

TEST_F(Mouse, TheSystemCursorModeShowsWindowsCursorsAndDrawsNothing) {
    put_cursor_frames(11);
    write8(ctx, kFrame, 1);
    call_cdecl(kUseSystem, {1});
    EXPECT_EQ(call_cdecl(kSelect, {10}), 1u);
    EXPECT_EQ(call_cdecl(kSelect, {0}), 1u);
    // 7f03 and 7f00 are the Windows cross and arrow. In this mode kSelect loads a system cursor
    // and leaves kFrame at 1.
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"LoadCursorA 0 7f03", "SetCursor 10", "LoadCursorA 0 7f00",
                                                      "SetCursor 10"}));
    EXPECT_EQ(read8(ctx, kFrame), 1u);
    call_cdecl(kSetTarget, {kTarget, kPitch});
    put32(kVisible, 1);
    EXPECT_EQ(call_cdecl(kDraw, {}), 0u);
    EXPECT_EQ(call_cdecl(kShow, {1}), 0x55u);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"LoadCursorA 0 7f03", "SetCursor 10"}));
    EXPECT_EQ(call_cdecl(kSetVisible, {0}), 0x55u);
    EXPECT_EQ(take_calls(), std::vector<std::string>{"SetCursor 0"});
    call_cdecl(kUseSystem, {0});
    put32(kVisible, 1);
    // With the game's own cursor in use, showing it means hiding the Windows cursor, hence
    // SetCursor with 0 and no load.
    EXPECT_EQ(call_cdecl(kShow, {1}), 0x55u);
    EXPECT_EQ(take_calls(), std::vector<std::string>{"SetCursor 0"});
}

TEST_F(Mouse, TheCursorIsDrawnAroundItsHotSpotAndCutToTheBox) {
    put_cursor_frames(2);
    call_cdecl(kUseSystem, {0});
    EXPECT_EQ(call_cdecl(kReset, {}), 0x55u);
    EXPECT_EQ(read32(ctx, kVisible), 1u);
    EXPECT_EQ(read8(ctx, kHeldA), 0u);
    put_words(kBoxLeft, {0, 64, 0, 64});  // left, right, top, bottom
    put32(kMouseX, 10);
    put32(kMouseY, 20);
    EXPECT_EQ(call_cdecl(kDraw, {}), 0u) << "no target yet";
    call_cdecl(kSetTarget, {kTarget, kPitch});
    EXPECT_EQ(call_cdecl(kDraw, {}), 1u);
    EXPECT_EQ(drawn(), 9);
    // The hot spot (1, 1) of the 3 x 3 frame falls on (10, 20), so the picture covers columns 9 to
    // 11 and rows 19 to 21. This and the next check read two opposite corners.
    EXPECT_EQ(read16(ctx, kTarget + 2 * 9 + 19 * kPitch), 0x105u);
    EXPECT_EQ(read16(ctx, kTarget + 2 * 11 + 21 * kPitch), 0x105u);
    EXPECT_EQ(read32(ctx, 0x50c230), kColourTable);
    // Cut to a box whose right edge is the hot column.
    fill_guest(ctx, kTarget, 0, 64 * kPitch);
    // The right edge is exclusive: of columns 9, 10 and 11 only 9 remains, which gives 3 pixels.
    put_words(kBoxLeft, {0, 10, 0, 64});
    EXPECT_EQ(call_cdecl(kDraw, {}), 1u);
    EXPECT_EQ(drawn(), 3);
    EXPECT_EQ(read32(ctx, 0x50c228), 10u);
    put32(kVisible, 0);
    EXPECT_EQ(call_cdecl(kDraw, {}), 0u);
}

TEST_F(Mouse, LoadClipsTheSystemCursorOnlyInFullScreen) {
    put_cursor_frames(2);
    for (uint32_t fullscreen : {0u, 1u}) {
        put32(kFullscreenWord, fullscreen);
        // The arguments come as left, top, right, bottom and are stored in the box's own order, so
        // 640 is found in its second word.
        EXPECT_EQ(call_cdecl(kLoad, {0, 0, 640, 480}), 1u);
        std::vector<DrawCall> clips = calls_named("ClipCursor");
        EXPECT_EQ(clips.size(), fullscreen);
        take_calls();
        EXPECT_EQ(read32(ctx, kBoxLeft + 4), 640u);
        EXPECT_EQ(read32(ctx, kBoxBottom), 480u);
        EXPECT_EQ(read32(ctx, kSystem), 0u);
        EXPECT_EQ(read8(ctx, kFrame), 0u);
    }
    struct Case {
        uint32_t failing;
        const char* line;
    } cases[] = {{0x4472f0, "0x90"}, {0x42b5f0, "0x9a"}};
    for (const Case& c : cases) {
        plan(c.failing).result = 0;
        std::vector<Report> reports = reports_of([&] { EXPECT_EQ(call_cdecl(kLoad, {0, 0, 640, 480}), 0u); });
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].words[0], c.line);
        // The step is made to work again so that the next case fails at its own step and not at
        // this one.
        plan(c.failing).result = 1;
    }
    take_calls();
    plan(0x44b070).result = 0;
    std::vector<Report> reports = reports_of([&] { EXPECT_EQ(call_cdecl(kUnload, {}), 1u); });
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].words[0], "0xcd");
    EXPECT_EQ(reports[1].words[0], "0xd3");
    // Unloading releases the cursor clip and then both handles. The second free is tried although
    // the first failed, and the result is still 1; the two reports are the sign of failure.
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"ClipCursor 511f50", "tracked_free 7", "tracked_free 8"}));
}

}  // namespace
}  // namespace recomp::test
