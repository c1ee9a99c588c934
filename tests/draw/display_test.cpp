// The display surface manager: set-ups, locks, presentation, palette, activation, fog and getters.
#include <gtest/gtest.h>

#include "support/draw_fixture.h"

namespace recomp::test {
namespace {

using namespace draw_data;

// Guest addresses of the functions under test, which the tests call through call_cdecl. The Alt
// names form a second begin, end and present with rules of their own: kEndAlt leaves the pixel
// pointer in place where kEnd clears it.
constexpr uint32_t kInit = 0x461310, kCreateBuffer = 0x4616e0, kBegin = 0x4617b0, kEnd = 0x461880,
                   kPresent = 0x4618d0, kBeginAlt = 0x461f10, kEndAlt = 0x461fe0, kPresentAlt = 0x4620e0,
                   kSetPalette = 0x461c20, kActivateApp = 0x461d00, kReadOrigin = 0x461e20, kSetFog = 0x462030,
                   kShutdown = 0x4620a0, kValueByIndex = 0x461e90, kPitchFn = 0x461e60, kFormatFn = 0x461e70,
                   kModeFn = 0x461e80, kLockedFn = 0x461f00, kFrameCountFn = 0x4620d0;
// The surface manager's own words. They span 0x60 bytes from kUnscaled to the end of kLocked
// (0x512aa4 + 4 = 0x512a48 + 0x60), which is the range the refused-mode test compares. kOriginY
// lies before kOriginX, so the pair does not have the x, y order of a Win32 POINT.
constexpr uint32_t kUnscaled = 0x512a48, kOriginY = 0x512a4c, kOriginX = 0x512a50, kWidth = 0x512a54,
                   kHeight = 0x512a58, kFullscreen = 0x512a5c, kBpp = 0x512a60, kSwapCount = 0x512a64,
                   kFogRed = 0x512a68, kFogNear = 0x512a6c, kFogFar = 0x512a70, kPath = 0x512a78,
                   kModeClass = 0x512a7c, kBufferSlot = 0x512a80, kUsesBuffer = 0x512a84, kSourceLeft = 0x512a88,
                   kSourceTop = 0x512a8c, kSourceRight = 0x512a90, kSourceBottom = 0x512a94, kPixels = 0x512a98,
                   kPitch = 0x512a9c, kPixelFormat = 0x512aa0, kLocked = 0x512aa4;
// Words of the DirectDraw side, kept apart from the manager's own. After a lock, kBegin takes the
// pitch from kLockPitch, and kRecordFullscreen rather than kFullscreen decides whether kPresent
// may flip.
constexpr uint32_t kRecordPrimary = 0x4fec88, kRecordBack = 0x4fec8c, kRecordPalette = 0x4fec90,
                   kLockPitch = 0x4feca8, kRecordFullscreen = 0x4fed04, kRecordFormat = 0x4fed4c;
constexpr uint32_t kRunFlag = 0x523040, kWindow = 0x523038, kDc = 0x52303c;
constexpr uint32_t kRedraw = 0x7E400000, kPalette = 0x20003000, kLockedPixels = 0x20100000;

// The device, palette, engine and Win32 callees are replaced by doubles that log their calls, so a
// test checks the words the manager leaves in guest memory and the calls it made. take_calls hands
// over the log and empties it; tests use it to drop the set-up calls before the step they examine.
class Display : public DrawTest {
protected:
    Display() {
        // In these registrations the number after the name is how many arguments the log shows,
        // and a further number is the result. RealizePalette, for instance, logs one argument and
        // returns 0.
        game_double<0x47ed80>("probe_system_info");
        game_double<0x432cd0>("ddraw_create", 7);
        game_double<0x434340>("gdi_slot_create", 3);
        game_double<0x4333a0>("ddraw_create_offscreen_surface", 4);
        // The back lock and the slot lock return addresses 0x1000 apart, so a returned pointer
        // shows which of the two was used.
        game_double<0x4335d0>("ddraw_back_lock", 0, kLockedPixels);
        game_double<0x433550>("ddraw_slot_lock", 1, kLockedPixels + 0x1000);
        game_double<0x433640>("ddraw_slot_unlock", 1, 1);
        game_double<0x433340>("ddraw_flip");
        game_double<0x433900>("ddraw_restore_surfaces");
        game_double<0x4332d0>("ddraw_palette_create", 1, 0x7E500000);
        game_double<0x432c40>("ddraw_release_all");
        game_double<0x4345f0>("palette_create", 1);
        game_double<0x4347d0>("palette_select", 1);
        game_double<0x4347a0>("palette_set_entries", 3);
        game_double<kRedraw>("redraw");
        engine_double<0x4fa514>("rend_open_display", 1);
        engine_double<0x4fa4f8>("rend_swap_and_clear_depth", 5);
        engine_double<0x4fa478>("rend_set_fog", 5);
        engine_double<0x4fa420>("rend_begin_direct_draw", 2);
        engine_double<0x4fa08c>("rend_end_direct_draw");
        engine_double<0x4fa4d8>("rend_lock_back_buffer", 2);
        engine_double<0x4f84e4>("rend_unlock_back_buffer");
        engine_double<0x4fa41c>("rend_shutdown_display");
        import_double<0x52582c>("GetSystemMetrics", 1, 640);
        import_double<0x525804>("ClientToScreen", 2);
        import_double<0x525518>("BitBlt", 9);
        import_double<0x525550>("StretchBlt", 11);
        import_double<0x525520>("RealizePalette", 1, 0);
        // In Win32, metric 0 is the screen width and metric 1 the height. This effect answers the
        // height for any index but 0, and it follows the two variables, so a test can change the
        // screen size between set-ups.
        plan(0x52582c).effect = [](CpuContext& c) { return arg(c, 0) == 0 ? screen_width : screen_height; };
        // ddraw_create writes the client origin through its last two arguments.
        plan(0x432cd0).effect = [](CpuContext& c) {
            // Argument 5 is the address of kOriginX and argument 6 that of kOriginY, as the logged
            // call "... 512a50 512a4c" shows.
            write32(c, arg(c, 5), 0);
            write32(c, arg(c, 6), 0);
            return create_result;
        };
        // The doubled ddraw_create writes nothing but the origin, so the surfaces and the format
        // must be put into the record by hand before a set-up, lock or blit reads them.
        put32(kRecordPrimary, kPrimarySurface);
        put32(kRecordBack, kBackSurface);
        put32(kRecordFormat, 1);
        put32(kWindow, 0x1234);
        put32(kDc, 32);
        // These variables are static and outlive a test. Without the reset, a create_result of 0
        // left by the failure test would make later DirectDraw set-ups fail.
        screen_width = 640;
        screen_height = 480;
        create_result = 1;
    }
    uint32_t init(uint32_t mode, uint32_t fullscreen = 1) { return call_cdecl(kInit, {mode, fullscreen}); }

    // Static members can be read by the effects above without a capture.
    static inline uint32_t screen_width = 640, screen_height = 480, create_result = 1;
};

TEST_F(Display, ModesTwelveAndAboveAndRefusedModesReportLine243AndChangeNothing) {
    std::vector<uint8_t> pattern(0x60, 0xA5);
    // 0xFFFFFFFF would be -1 in a signed comparison and pass a plain "below 12" check, so it holds
    // the range check to unsigned values.
    for (uint32_t mode : {12u, 0xFFFFFFFFu, kModeRefused}) {
        // A non-zero pattern over the whole block makes any write show, even one that stores zero.
        put_bytes(0x512a48, pattern.data(), pattern.size());
        std::vector<Report> reports = reports_of([&] { EXPECT_EQ(init(mode), 0u) << mode; });
        ASSERT_EQ(reports.size(), 1u) << mode;
        EXPECT_EQ(reports[0].words[0], "0xf3") << mode;
        EXPECT_EQ(get_bytes(0x512a48, 0x60), pattern) << mode;
        // The system probe runs before the mode is checked, so it is logged even for a refused
        // mode; no device call may follow it.
        EXPECT_EQ(take_calls(), std::vector<std::string>{"probe_system_info"}) << mode;
    }
}

TEST_F(Display, TheSixteenBitDirectDrawSetUpKeepsPitch1280UntilTheFirstLock) {
    EXPECT_EQ(init(kModeD), 1u);
    // Logged arguments are in hexadecimal. The last two are the addresses of kOriginX and
    // kOriginY, which the set-up passes for the callee to fill.
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"probe_system_info",
                                                      "ddraw_create 5 1 1 14 14 512a50 512a4c"}));
    EXPECT_EQ(read32(ctx, kPath), 2u);
    // kBpp counts bytes per pixel: 640 pixels * 2 bytes give the provisional pitch of 1280 checked
    // next.
    EXPECT_EQ(read8(ctx, kBpp), 2u);
    EXPECT_EQ(read32(ctx, kPitch), 1280u);
    EXPECT_EQ(read32(ctx, kPixelFormat), 1u);
    EXPECT_EQ(read32(ctx, kModeClass), 7u);
    EXPECT_EQ(read32(ctx, kSwapCount), 0u);
    EXPECT_EQ(read32(ctx, kUsesBuffer), 0u);
    EXPECT_EQ(read32(ctx, kUnscaled), 1u);
    EXPECT_EQ(read32(ctx, kSourceLeft), 0u);
    EXPECT_EQ(read32(ctx, kSourceTop), 0u);
    EXPECT_EQ(read32(ctx, kSourceRight), 640u);
    EXPECT_EQ(read32(ctx, kSourceBottom), 480u);
    EXPECT_EQ(read32(ctx, kFullscreen), 1u);

    // The value differs from the provisional 1280, so the check after kBegin proves that the pitch
    // of the lock replaces it. Rows must therefore be stepped with the pitch read after the lock.
    put32(kLockPitch, 2560);
    EXPECT_EQ(call_cdecl(kBegin, {}), kLockedPixels);
    EXPECT_EQ(read32(ctx, kPitch), 2560u);
    EXPECT_EQ(read32(ctx, kLocked), 1u);
    EXPECT_EQ(call_cdecl(kEnd, {}), 1u);
    EXPECT_EQ(read32(ctx, kPixels), 0u);
    EXPECT_EQ(read32(ctx, kLocked), 0u);
    // The lock goes through ddraw_back_lock, but the release is the surface's own Unlock method,
    // not the ddraw_slot_unlock double.
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"ddraw_back_lock", "Unlock 7e300100 0"}));
}

TEST_F(Display, FailedDeviceStepsReportTheirLinesButTheEngineDoesNot) {
    create_result = 0;
    struct Case {
        uint32_t mode;
        size_t reports;
        const char* line;
    } cases[] = {{kModeC, 1, "0xa2"}, {kModeD, 1, "0xc3"}, {kModeE, 0, ""}};
    // create_result fails the two DirectDraw modes, and this fails the engine's display. The
    // engine case returns 0 without a report, so a caller must look at the result and not wait for
    // a report.
    engine_plan(0x4fa514).result = 0;
    for (const Case& c : cases) {
        std::vector<Report> reports = reports_of([&] { EXPECT_EQ(init(c.mode), 0u) << c.mode; });
        // The count is asserted first because the next check indexes the first report.
        ASSERT_EQ(reports.size(), c.reports) << c.mode;
        if (c.reports != 0) {
            EXPECT_EQ(reports[0].words[0], c.line) << c.mode;
        }
    }
}

TEST_F(Display, TheGdiBufferIsLargeEnoughForThePitchAndRowsTheFrameDraws) {
    // Set-up A on a 640 x 480 screen, on a larger screen (origin 80, 60), and set-up B (pitch 640 over 320 x 200).
    struct Case {
        // A larger screen centres the 640 x 480 picture: (800 - 640) / 2 = 80 and (600 - 480) / 2
        // = 60. The buffer keeps the size of the picture and does not grow with the screen.
        uint32_t mode, screen_w, screen_h, origin_x, origin_y;
        // The sizes are hexadecimal: 280 is 640, 1e0 is 480 and c8 is 200. Set-up B still asks for
        // 640 columns because its pitch is 640, although its picture is 320 wide; a buffer of 320
        // would be too narrow for its rows.
        const char* create;
    } cases[] = {{kModeA, 640, 480, 0, 0, "gdi_slot_create 512a80 280 1e0"},
                 {kModeA, 800, 600, 80, 60, "gdi_slot_create 512a80 280 1e0"},
                 {kModeB, 640, 480, 0, 0, "gdi_slot_create 512a80 280 c8"}};
    for (const Case& c : cases) {
        screen_width = c.screen_w;
        screen_height = c.screen_h;
        EXPECT_EQ(init(c.mode, 0), 1u);
        std::vector<std::string> calls = take_calls();
        EXPECT_EQ(calls.back(), c.create) << c.mode;
        EXPECT_EQ(read32(ctx, kOriginX), c.origin_x);
        EXPECT_EQ(read32(ctx, kOriginY), c.origin_y);
        EXPECT_EQ(read32(ctx, kPitch), 640u);
        EXPECT_EQ(read32(ctx, kUsesBuffer), 1u);
        EXPECT_EQ(read32(ctx, kPixelFormat), 0u);
    }
    plan(0x434340).result = 0;
    std::vector<Report> reports = reports_of([&] { EXPECT_EQ(init(kModeB), 0u); });
    // One failed buffer gives two reports, 0x13e and then 0x118. Called directly with path 2,
    // kCreateBuffer instead gives the single report 0x158.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].words[0], "0x13e");
    EXPECT_EQ(reports[1].words[0], "0x118");
    put32(kPath, 2);
    reports = reports_of([&] { EXPECT_EQ(call_cdecl(kCreateBuffer, {}), 0u); });
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].words[0], "0x158");
}

TEST_F(Display, TheEngineSetUpLocksThroughTheEngineAndAFailedLockGivesNoPixels) {
    EXPECT_EQ(init(kModeE), 1u);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"probe_system_info", "rend_open_display 1234"}));
    EXPECT_EQ(read32(ctx, kPath), 3u);
    EXPECT_EQ(read32(ctx, kPixelFormat), 1u);
    EXPECT_EQ(read32(ctx, kPitch), 1280u);
    // The engine returns the pixel pointer through its first argument and the pitch through its
    // second; the result tells success.
    engine_plan(0x4fa420).effect = [](CpuContext& c) {
        write32(c, arg(c, 0), 0x20200000);
        write32(c, arg(c, 1), 1280);
        return 1u;
    };
    EXPECT_EQ(call_cdecl(kBegin, {}), 0x20200000u);
    EXPECT_EQ(call_cdecl(kEnd, {}), 1u);
    EXPECT_EQ(read32(ctx, kPixels), 0u);
    // The alternative read lock keeps its pointer after the unlock.
    engine_plan(0x4fa4d8).effect = [](CpuContext& c) {
        write32(c, arg(c, 0), 0x20300000);
        return 1u;
    };
    EXPECT_EQ(call_cdecl(kBeginAlt, {}), 0x20300000u);
    EXPECT_EQ(call_cdecl(kEndAlt, {}), 1u);
    // The pointer outlives this unlock, so a non-zero kPixels does not prove that the surface is
    // locked; kLocked is 0 here.
    EXPECT_EQ(read32(ctx, kPixels), 0x20300000u);
    EXPECT_EQ(read32(ctx, kLocked), 0u);
    std::vector<std::string> calls = take_calls();
    EXPECT_EQ(calls[1], "rend_end_direct_draw");
    EXPECT_EQ(calls[3], "rend_unlock_back_buffer");
    // A failed lock: whatever the engine left in the word, no pixels.
    engine_plan(0x4fa420).effect = [](CpuContext& c) {
        // The word is filled although the call fails, which proves that kBegin goes by the result
        // and not by the pointer it finds.
        write32(c, arg(c, 0), 0x20400000);
        return 0u;
    };
    EXPECT_EQ(call_cdecl(kBegin, {}), 0u);
    EXPECT_EQ(read32(ctx, kPixels), 0u);
}

TEST_F(Display, PresentOnTheEnginePathPassesTheIntervalAndCountsOneSwap) {
    init(kModeE);
    take_calls();
    // The first argument changes nothing on this path: 1 and 0 lead to the same engine call, and
    // the second argument is passed on as the interval.
    EXPECT_EQ(call_cdecl(kPresent, {1, 7}), 1u);
    EXPECT_EQ(call_cdecl(kPresent, {0, 3}), 1u);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"rend_swap_and_clear_depth 7 0 0 0 0",
                                                      "rend_swap_and_clear_depth 3 0 0 0 0"}));
    EXPECT_EQ(read32(ctx, kSwapCount), 2u);
    EXPECT_EQ(call_cdecl(kFrameCountFn, {}), 2u);
}

TEST_F(Display, PresentAltMakesTheSwapCountEven) {
    init(kModeE);
    take_calls();
    // From 5 one swap brings the count to 6. The second call finds it even and swaps nothing, so a
    // single engine call is logged for two calls.
    put32(kSwapCount, 5);
    EXPECT_EQ(call_cdecl(kPresentAlt, {}), 1u);
    EXPECT_EQ(read32(ctx, kSwapCount), 6u);
    EXPECT_EQ(call_cdecl(kPresentAlt, {}), 1u);
    EXPECT_EQ(read32(ctx, kSwapCount), 6u);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"rend_swap_and_clear_depth 0 0 0 0 0"}));
    // On path 2 even an odd count is left alone, and the call still returns 1.
    put32(kPath, 2);
    put32(kSwapCount, 5);
    EXPECT_EQ(call_cdecl(kPresentAlt, {}), 1u);
    EXPECT_EQ(read32(ctx, kSwapCount), 5u);
    EXPECT_TRUE(take_calls().empty());
}

TEST_F(Display, PresentOnDirectDrawFlipsInFullScreenAndOtherwiseBlitsToTheOrigin) {
    init(kModeD);
    put32(kOriginX, 10);
    put32(kOriginY, 20);
    take_calls();
    // The set-up left kFullscreen at 1 for the whole test, so the blit in the second pair below
    // comes from this record word being 0.
    put32(kRecordFullscreen, 1);
    EXPECT_EQ(call_cdecl(kPresent, {0, 1}), 1u);
    EXPECT_EQ(take_calls(), std::vector<std::string>{"ddraw_flip"});
    // A flip needs full screen and no copy request. The pairs cover the other ways: a copy asked
    // for in full screen, and a window without such a request.
    for (auto [copy, fullscreen] : {std::pair{1u, 1u}, std::pair{0u, 0u}}) {
        put32(kRecordFullscreen, fullscreen);
        EXPECT_EQ(call_cdecl(kPresent, {copy, 1}), 1u);
        std::vector<DrawCall> blts = calls_named("Blt");
        ASSERT_EQ(blts.size(), 1u);
        // Argument 0 is the surface whose method is called, hence the destination; argument 2 is
        // the source and argument 4 the flags.
        EXPECT_EQ(blts[0].args[0], kPrimarySurface);
        EXPECT_EQ(blts[0].args[2], kBackSurface);
        EXPECT_EQ(blts[0].args[4], 0u);
        take_calls();
    }
    EXPECT_EQ(read32(ctx, kSwapCount), 0u);
}

TEST_F(Display, BeginWithAPathTheGameNeverSetsGivesNothingButLocks) {
    put32(kPath, 7);
    put32(kPixels, 0x1234);
    // On an unlisted path the result is 0, not the old 0x1234 that stays in kPixels, yet kLocked
    // becomes 1. A set lock flag therefore does not prove that there are pixels to draw on.
    EXPECT_EQ(call_cdecl(kBegin, {}), 0u);
    EXPECT_EQ(read32(ctx, kLocked), 1u);
    EXPECT_EQ(read32(ctx, kPixels), 0x1234u);
    EXPECT_EQ(call_cdecl(kLockedFn, {}), 1u);
}

TEST_F(Display, ThePaletteGoesOnlyToTheEightBitPaths) {
    for (uint32_t path : {2u, 3u}) {
        put32(kPath, path);
        EXPECT_EQ(call_cdecl(kSetPalette, {kPalette}), 0u);
        EXPECT_TRUE(take_calls().empty());
    }
    put32(kPath, 1);
    EXPECT_EQ(call_cdecl(kSetPalette, {kPalette}), 1u);
    // The value 20 is the device context 32 in hexadecimal. The palette object returned by
    // ddraw_palette_create, 7e500000, is the one set on the surface and kept in kRecordPalette.
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"palette_create 20003000", "palette_select 20",
                                                      "ddraw_palette_create 20003000",
                                                      "SetPalette 7e300000 7e500000", "RealizePalette 20"}));
    EXPECT_EQ(read32(ctx, kRecordPalette), 0x7E500000u);
    plan(0x4332d0).result = 0;
    std::vector<Report> reports = reports_of([&] { EXPECT_EQ(call_cdecl(kSetPalette, {kPalette}), 0u); });
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].words[0], "0x318");
}

TEST_F(Display, ActivateAppAnswersOnlyItsMessageAndRedrawsThe16BitPath) {
    put32(kPath, 2);
    put32(kRunFlag, 7);
    // 0x201 is a mouse button message. The handler returns 0 and leaves the run flag at 7, so it
    // is safe to offer it other messages.
    EXPECT_EQ(call_cdecl(kActivateApp, {0x201, 1, kRedraw}), 0u);
    EXPECT_EQ(read32(ctx, kRunFlag), 7u);
    EXPECT_TRUE(take_calls().empty());
    struct Case {
        // 0x1C is WM_ACTIVATEAPP, and wparam says whether the application becomes active. Surfaces
        // are restored either way, but the redraw callback runs only on activation. 0x1001C is
        // accepted as well, because only the low 16 bits of the message count.
        uint32_t msg, wparam;
        std::vector<std::string> calls;
    } cases[] = {{0x1C, 1, {"ddraw_restore_surfaces", "redraw"}},
                 {0x1C, 0, {"ddraw_restore_surfaces"}},
                 {0x1001C, 1, {"ddraw_restore_surfaces", "redraw"}}};
    for (const Case& c : cases) {
        EXPECT_EQ(call_cdecl(kActivateApp, {c.msg, c.wparam, kRedraw}), 1u);
        EXPECT_EQ(read32(ctx, kRunFlag), c.wparam);
        EXPECT_EQ(take_calls(), c.calls) << std::hex << c.msg;
    }
    // Path 1 puts the palette back on both surfaces and does not call the redraw function, even on
    // activation. The palette argument is 0 because this test has set none.
    put32(kPath, 1);
    EXPECT_EQ(call_cdecl(kActivateApp, {0x1C, 1, kRedraw}), 1u);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"ddraw_restore_surfaces", "SetPalette 7e300000 0",
                                                      "SetPalette 7e300100 0", "RealizePalette 20"}));
}

TEST_F(Display, TheOriginComesFromTheClientAreasScreenPosition) {
    plan(0x525804).effect = [](CpuContext& c) {
        // ClientToScreen changes a POINT in place, x first and y four bytes later. The origin
        // words lie the other way round, so the two values must be stored separately; the function
        // returns y.
        write32(c, arg(c, 1), 15);
        write32(c, arg(c, 1) + 4, 25);
        return 1u;
    };
    EXPECT_EQ(call_cdecl(kReadOrigin, {}), 25u);
    EXPECT_EQ(read32(ctx, kOriginX), 15u);
    EXPECT_EQ(read32(ctx, kOriginY), 25u);
}

TEST_F(Display, FogReachesTheEngineOnlyOnItsPath) {
    put32(kPath, 2);
    put32(kFogNear, 99);
    // The result is 1 on path 2 as well, so it does not tell whether the fog was applied; the
    // untouched 99 does.
    EXPECT_EQ(call_cdecl(kSetFog, {0x1FF, 2, 3, 100, 200}), 1u);
    EXPECT_EQ(read32(ctx, kFogNear), 99u);
    put32(kPath, 3);
    EXPECT_EQ(call_cdecl(kSetFog, {0x1FF, 2, 3, 100, 200}), 1u);
    // Colours are cut to a byte, 0x1FF to 0xFF, both in memory and in the engine call. The
    // distances stay whole words: 100 is 64 and 200 is c8 in the log.
    EXPECT_EQ(get_bytes(kFogRed, 3), (std::vector<uint8_t>{0xFF, 2, 3}));
    EXPECT_EQ(read32(ctx, kFogNear), 100u);
    EXPECT_EQ(read32(ctx, kFogFar), 200u);
    EXPECT_EQ(take_calls(), std::vector<std::string>{"rend_set_fog ff 2 3 64 c8"});
}

TEST_F(Display, ShutdownClosesOnlyTheDevicesOfPathsTwoAndThree) {
    struct Case {
        // Paths 0 and 1 make no device call here, yet shutdown still reports 1.
        uint32_t path;
        std::vector<std::string> calls;
    } cases[] = {{0, {}}, {1, {}}, {2, {"ddraw_release_all"}}, {3, {"rend_shutdown_display"}}};
    for (const Case& c : cases) {
        put32(kPath, c.path);
        EXPECT_EQ(call_cdecl(kShutdown, {}), 1u);
        EXPECT_EQ(take_calls(), c.calls) << c.path;
    }
}

TEST_F(Display, GettersAndTheValueTable) {
    init(kModeD, 1);
    // Index 2 gives the path, 3 the height, 4 the width and 5 the full-screen word. Index 6 is
    // outside the table and gives 0 with a report, so a 0 alone may also be a real value, as index
    // 5 shows below.
    EXPECT_EQ(call_cdecl(kValueByIndex, {2}), 2u);
    EXPECT_EQ(call_cdecl(kValueByIndex, {5}), 1u);
    EXPECT_EQ(call_cdecl(kValueByIndex, {3}), 480u);
    EXPECT_EQ(call_cdecl(kValueByIndex, {4}), 640u);
    EXPECT_EQ(call_cdecl(kPitchFn, {}), 1280u);
    EXPECT_EQ(call_cdecl(kFormatFn, {}), 1u);
    // The expected 2 is not kModeClass, which the same set-up leaves at 7.
    EXPECT_EQ(call_cdecl(kModeFn, {}), 2u);
    std::vector<Report> reports = reports_of([&] { EXPECT_EQ(call_cdecl(kValueByIndex, {6}), 0u); });
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].words[0], "0x3fa");
    // A second set-up with another mode and in a window changes both answers, which shows that the
    // table reads the current words.
    init(kModeC, 0);
    EXPECT_EQ(call_cdecl(kValueByIndex, {2}), 1u);
    EXPECT_EQ(call_cdecl(kValueByIndex, {5}), 0u);
}

}  // namespace
}  // namespace recomp::test
