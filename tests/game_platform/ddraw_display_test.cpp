// The DirectDraw set-up, its release and the result texts, against recording doubles and the runtime's
// DirectDraw services.
#include <gtest/gtest.h>

#include <algorithm>

#include "game_platform/ddraw_doubles.h"
#include "host/mod/service_registry.h"

namespace recomp::test {
namespace {

// Entry points of the routines under test, as addresses in the recompiled program. The tests reach
// them through call_cdecl, so arguments are plain 32-bit words.
constexpr uint32_t kCreate = 0x432cd0, kReleaseAll = 0x432c40, kErrorText = 0x433660, kRecordFn = 0x432c30,
                   kIsFullscreen = 0x433950;
// Globals the set-up fills. The two format records are 32 bytes each and adjoin: 0x4fed0c + 32 =
// 0x4fed2c, and 0x4fed2c + 32 = 0x4fed4c, where the pixel format word begins. A format written
// with a wrong size would spill into its neighbour.
constexpr uint32_t kDd = 0x4fec80, kDd2 = 0x4fec84, kPrimary = 0x4fec88, kBack = 0x4fec8c, kPalette = 0x4fec90,
                   kClipper = 0x4fec94, kFullscreen = 0x4fed04, kBackBuffer = 0x4fed08, kPrimaryFormat = 0x4fed0c,
                   kBackFormat = 0x4fed2c, kPixelFormat = 0x4fed4c, kErrorBuffer = 0x4fed50;
constexpr uint32_t kOriginX = 0x20001000, kOriginY = 0x20001004, kOut = 0x20001100;
constexpr uint32_t DDERR_OUTOFVIDEOMEMORY = 0x8876017C, DDERR_GENERIC = 0x80004005;

class DirectDrawSetUp : public DirectDrawDoubles {
protected:
    // Both origin words are seeded with 0xEEEE first, so a test that reads 0, or 12 and 34, knows
    // that the set-up wrote them and is not seeing old memory.
    uint32_t create(uint32_t mode, uint32_t fullscreen, uint32_t back_buffer) {
        put32(kOriginX, 0xEEEE);
        put32(kOriginY, 0xEEEE);
        return call_cdecl(kCreate, {mode, fullscreen, back_buffer, 20, 20, kOriginX, kOriginY});
    }
};

// The mode is checked before anything else happens. The seeds 0x11 and 0x22 survive, so a refused
// call does not even store its full-screen and back-buffer arguments.
TEST_F(DirectDrawSetUp, ModesOutsideOneToEightCallNothing) {
    put32(kFullscreen, 0x11);
    put32(kBackBuffer, 0x22);
    // 0 and 9 are the neighbours of the valid range. 0xFFFFFFFF is -1 when read as signed, so it
    // would slip past a signed check of the upper bound alone.
    for (uint32_t mode : {0u, 9u, 0xFFFFFFFFu}) {
        std::vector<Report> reports = reports_of([&] { EXPECT_EQ(create(mode, 1, 1), 0u) << mode; });
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].words[0], "@4c2f1c");
        EXPECT_TRUE(take_calls().empty()) << "no DirectDraw call, the window kept";
        EXPECT_EQ(read32(ctx, kFullscreen), 0x11u);
        EXPECT_EQ(read32(ctx, kBackBuffer), 0x22u);
    }
}

// The whole windowed path, then its release. The recorded list fixes the order of calls as well as
// their arguments, so moving a step in the set-up fails here even when the end state is the same.
TEST_F(DirectDrawSetUp, WindowedWithABackSurface) {
    EXPECT_EQ(create(1, 0, 1), 1u);
    // Level 0x8 is DDSCL_NORMAL. The primary is described by caps alone (flags 0x1, caps 0x200),
    // while the back surface is a separate off-screen one in video memory (0x40 + 0x4000) with its
    // own width and height.
    EXPECT_EQ(take_calls(),
              (std::vector<std::string>{"DirectDrawCreate", "dd SetCooperativeLevel 0x7777 0x8", "dd QueryInterface",
                                        "ClientToScreen 0x7777", "dd2 CreateSurface flags=0x1 caps=0x200",
                                        "dd2 CreateSurface flags=0x7 caps=0x4040 640x480", "DirectDrawCreateClipper",
                                        "clipper SetHWnd 0x7777", "surface0 SetClipper clipper",
                                        "surface0 GetPixelFormat", "surface1 GetPixelFormat"}));
    // 12 and 34 are what the ClientToScreen double stores, so the origin words hold the window's
    // client corner on the screen.
    EXPECT_EQ(read32(ctx, kOriginX), 12u);
    EXPECT_EQ(read32(ctx, kOriginY), 34u);
    EXPECT_EQ(read32(ctx, kDd), kDdObject);
    EXPECT_EQ(read32(ctx, kDd2), kDd2Object);
    EXPECT_EQ(read32(ctx, kPrimary), kFirstSurface);
    EXPECT_EQ(read32(ctx, kBack), kFirstSurface + kSurfaceStep);
    EXPECT_EQ(read32(ctx, kClipper), kClipperObject);
    EXPECT_EQ(read32(ctx, kPixelFormat), 1u);
    // Offset 16 of a DDPIXELFORMAT is the red mask, so this shows that the back surface's format
    // was read into its own record as well as the primary's.
    EXPECT_EQ(read32(ctx, kBackFormat + 16), 0xF800u);
    EXPECT_EQ(call_cdecl(kIsFullscreen, {}), 0u);
    // The routine returns the address of the block that starts with the DirectDraw pointer, not
    // the pointer held there.
    EXPECT_EQ(call_cdecl(kRecordFn, {}), kDd);

    put32(kPalette, kPaletteObject);
    put_words(kPaletteObject, {read32(ctx, kFirstSurface)});  // the palette answers Release like a surface
    // Release runs twice and the list below still has one Release per object: the first run clears
    // the words, and the second finds nothing to do. Both runs return the same value.
    EXPECT_EQ(call_cdecl(kReleaseAll, {}), call_cdecl(kReleaseAll, {}));
    // The palette appears as "?" because its address lies below the first surface and object_name
    // has no name for it. The clipper goes last, after both DirectDraw interfaces.
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"surface0 Release", "surface1 Release", "? Release",
                                                      "dd2 Release", "dd Release", "clipper Release"}));
    for (uint32_t field : {kDd, kDd2, kPrimary, kBack, kPalette, kClipper}) EXPECT_EQ(read32(ctx, field), 0u);
}

// Full screen asks for level 0x13 (full screen, exclusive, reboot allowed) and one primary with a
// back-buffer count of 1. The back surface is then fetched from that flip chain instead of being
// created. Caps 0x218 are primary, flip and complex; the modes with 0x200218 add DDSCAPS_MODEX.
TEST_F(DirectDrawSetUp, FullScreenModesSetTheirDisplayAndTheBackSurfaceIsAttached) {
    struct Case {
        uint32_t mode;
        const char* display;
        const char* caps;
    } cases[] = {{1, "640x480x8", "0x218"},     {2, "640x400x16", "0x218"},   {3, "600x400x8", "0x200218"},
                 {4, "320x200x16", "0x200218"}, {5, "640x480x16", "0x218"},   {6, "320x200x8", "0x200218"},
                 {7, "320x240x8", "0x200218"},  {8, "320x240x16", "0x200218"}};
    for (const Case& c : cases) {
        // A new script also restarts the surface numbers, so the primary is surface0 in each pass.
        // Nothing is released between passes, and the count of 11 calls shows that the set-up does
        // not release the earlier objects by itself.
        dd_script() = {};
        put32(kBack, 0);
        EXPECT_EQ(create(c.mode, 1, 1), 1u) << c.mode;
        std::vector<std::string> calls = take_calls();
        // An assertion and not an expectation, since the lines below index into the list and would
        // read past a shorter one.
        ASSERT_EQ(calls.size(), 11u) << c.mode;
        EXPECT_EQ(calls[1], "dd SetCooperativeLevel 0x7777 0x13");
        EXPECT_EQ(calls[3], std::string("dd2 SetDisplayMode ") + c.display);
        EXPECT_EQ(calls[4], std::string("dd2 CreateSurface flags=0x21 caps=") + c.caps + " count=1");
        EXPECT_EQ(calls[5], "surface0 GetAttachedSurface caps=0x4");
        EXPECT_EQ(read32(ctx, kOriginX), 0u);
        EXPECT_EQ(read32(ctx, kOriginY), 0u);
    }
    // The attached surface gets no Release of its own: it belongs to the flip chain and goes with
    // the primary.
    call_cdecl(kReleaseAll, {});
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"surface0 Release", "dd2 Release", "dd Release",
                                                      "clipper Release"}));
    EXPECT_EQ(read32(ctx, kBack), kFirstSurface + kSurfaceStep) << "the flip chain's back surface keeps its word";
}

// Without a back surface the full-screen primary keeps the complex cap but loses the flip cap and
// the count: 0x208 instead of 0x218. Mode 6 keeps the Mode X cap even in a window, which gives
// 0x200200.
TEST_F(DirectDrawSetUp, PrimaryCapsWithoutABackSurface) {
    EXPECT_EQ(create(2, 1, 0), 1u);
    std::vector<std::string> calls = take_calls();
    EXPECT_EQ(calls[4], "dd2 CreateSurface flags=0x1 caps=0x208");
    EXPECT_EQ(calls.size(), 9u) << "no back surface and no second format";
    EXPECT_EQ(create(6, 0, 0), 1u);
    EXPECT_EQ(take_calls()[4], "dd2 CreateSurface flags=0x1 caps=0x200200");
}

// The first scripted answer goes to the primary and the second to the back surface. Once the queue
// is empty the double answers 0, so the retry in system memory (0x800 in place of 0x4000)
// succeeds.
TEST_F(DirectDrawSetUp, AWindowedBackSurfaceOutOfVideoMemoryIsRetriedOnceInSystemMemory) {
    dd_script().answers["CreateSurface"] = {0, DDERR_OUTOFVIDEOMEMORY};
    EXPECT_EQ(create(1, 0, 1), 1u);
    std::vector<std::string> calls = take_calls();
    EXPECT_EQ(calls[5], "dd2 CreateSurface flags=0x7 caps=0x4040 640x480");
    EXPECT_EQ(calls[6], "dd2 CreateSurface flags=0x7 caps=0x840 640x480");

    dd_script() = {};
    // With a third answer the retry fails too, and there is no further attempt. The third word of
    // the report, @4c3114, is the text that ResultTexts expects for 0x8876017C.
    dd_script().answers["CreateSurface"] = {0, DDERR_OUTOFVIDEOMEMORY, DDERR_OUTOFVIDEOMEMORY};
    std::vector<Report> reports = reports_of([&] { EXPECT_EQ(create(1, 0, 1), 0u); });
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].words, (std::vector<std::string>{"@4c2f70", "@4c2f50", "@4c3114", "0x1d0", "@4c2fec"}));
    EXPECT_EQ(take_calls().back(), "DestroyWindow 0x7777");

    dd_script() = {};
    // The fallback depends on the exact result: a general failure must end the set-up without an
    // attempt in system memory.
    dd_script().answers["CreateSurface"] = {0, DDERR_GENERIC};
    EXPECT_EQ(create(1, 0, 1), 0u);
    calls = take_calls();
    auto system_memory = [](const std::string& c) { return c.find("caps=0x840") != std::string::npos; };
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), system_memory), 0) << "any other result is final";
}

// One row per step that can fail. Each must give one report with the step's own message and source
// line, clear the DirectDraw and clipper words, and make DestroyWindow the last call, after the
// releases.
TEST_F(DirectDrawSetUp, EveryFailingStepReleasesReportsItsLineAndDestroysTheWindow) {
    struct Case {
        const char* method;
        uint32_t skip;  // successful calls of the method before the failing one
        uint32_t fullscreen;
        const char* message;
        const char* line;
    } cases[] = {{"DirectDrawCreate", 0, 1, "DirectDrawCreate", "0xbe"},
                 {"SetCooperativeLevel", 0, 1, "@4c2fc4", "0xcd"},
                 {"QueryInterface", 0, 1, "@4c2fb4", "0xd5"},
                 {"SetDisplayMode", 0, 1, "@4c2f60", "0xe3"},
                 {"CreateSurface", 0, 1, "@4c2f50", "0x18f"},
                 {"GetAttachedSurface", 0, 1, "@4c2f3c", "0x1a3"},
                 {"DirectDrawCreateClipper", 0, 1, "@4c329c", "0x494"},
                 {"SetHWnd", 0, 1, "@4c3294", "0x498"},
                 {"SetClipper", 0, 1, "@4c3288", "0x49c"},
                 {"GetPixelFormat", 0, 0, "@4c2f2c", "0x1e2"},
                 {"GetPixelFormat", 1, 0, "@4c2f2c", "0x1fd"}};
    for (const Case& c : cases) {
        dd_script() = {};
        // Successful answers come before the failing one: with skip 1 the queue is {0,
        // 0x80004005}, so the primary's GetPixelFormat passes and the back surface's fails.
        for (uint32_t i = 0; i < c.skip; ++i) dd_script().answers[c.method].push_back(0);
        dd_script().answers[c.method].push_back(DDERR_GENERIC);
        std::vector<Report> reports = reports_of([&] { EXPECT_EQ(create(1, c.fullscreen, 1), 0u) << c.method; });
        ASSERT_EQ(reports.size(), 1u) << c.method;
        EXPECT_EQ(reports[0].words,
                  (std::vector<std::string>{"@4c2f70", c.message, "@4c3274", c.line, "@4c2fec"})) << c.method;
        // Each row fails with the same result, so the third word is the same throughout. The error
        // buffer still holds that text after the report.
        EXPECT_EQ(get_cstr(kErrorBuffer), "@4c3274");
        std::vector<std::string> calls = take_calls();
        EXPECT_EQ(calls.back(), "DestroyWindow 0x7777") << c.method;
        EXPECT_EQ(read32(ctx, kDd), 0u) << c.method;
        EXPECT_EQ(read32(ctx, kClipper), 0u) << c.method;
    }
}

// Only 16-bit formats whose flags are exactly 0x40 (DDPF_RGB) are recognised: red mask 0xF800
// gives 1 and 0x7C00 gives 2. Extra flag bits, as in 0x41 or 0x60, another depth or another mask
// give 0, and the set-up still succeeds.
TEST_F(DirectDrawSetUp, PixelFormatsFromThePrimarysFormat) {
    struct Case {
        uint32_t flags, bits, red, expected;
    } cases[] = {{0x40, 16, 0xF800, 1}, {0x40, 16, 0x7C00, 2}, {0x40, 16, 0x1F, 0},
                 {0x60, 16, 0xF800, 0}, {0x40, 8, 0xF800, 0},  {0x41, 16, 0xF800, 0}};
    for (const Case& c : cases) {
        dd_script() = {};
        dd_script().format_flags = c.flags;
        dd_script().format_bits = c.bits;
        dd_script().format_red = c.red;
        // The seed 9 is no valid outcome, so an expected 0 proves that the word was written.
        put32(kPixelFormat, 9);
        EXPECT_EQ(create(1, 0, 0), 1u);
        EXPECT_EQ(read32(ctx, kPixelFormat), c.expected) << std::hex << c.flags << " " << c.red;
        // The record's first word is its size, which has to be 32 before GetPixelFormat is called.
        EXPECT_EQ(read32(ctx, kPrimaryFormat), 32u);
    }
}

// The DirectDraw pointer guards the whole release: while it is 0, neither the primary nor the
// clipper is released, and the clipper's word stays.
TEST_F(DirectDrawSetUp, ReleaseWithoutTheDirectDrawObjectLeavesTheClipper) {
    put32(kClipper, kClipperObject);
    put32(kPrimary, kFirstSurface);
    call_cdecl(kReleaseAll, {});
    EXPECT_TRUE(take_calls().empty());
    EXPECT_EQ(read32(ctx, kClipper), kClipperObject);
}

// Known results return 1 and copy a fixed text, others return 0 and format the number. 0x88760231
// and 0x88760236 lie just outside the run 0x88760232 to 0x88760235, which pins both of its ends.
TEST_F(DirectDrawSetUp, ResultTexts) {
    struct Case {
        uint32_t result;
        const char* text;
        uint32_t known;
    } cases[] = {{0, "ok", 1},
                 {0x80004001, "@4c327c", 1},
                 {0x8876017C, "@4c3114", 1},
                 {0x8876024E, "@4c3054", 1},
                 {0x88760232, "@4c30d4", 1},
                 {0x88760233, "@4c30bc", 1},
                 {0x88760234, "@4c30ac", 1},
                 {0x88760235, "@4c308c", 1},
                 {0x88760236, "DD error 88760236", 0},
                 {0x88760231, "DD error 88760231", 0},
                 {0x12345678, "DD error 12345678", 0}};
    for (const Case& c : cases) {
        // The old text is longer than the new ones, so a copy without its terminating zero would
        // show as leftover characters.
        put_text(kOut, "old text that is long");
        EXPECT_EQ(call_cdecl(kErrorText, {c.result, kOut}), c.known) << std::hex << c.result;
        EXPECT_EQ(get_cstr(kOut), c.text) << std::hex << c.result;
    }
}

// --- against the runtime's DirectDraw ---

class DirectDrawUnderTheRuntime : public PlatformTest {
protected:
    // The same import addresses that DirectDrawDoubles binds to recorders are bound to the
    // runtime's services here, so the set-up runs unchanged against another implementation.
    DirectDrawUnderTheRuntime() {
        bind_service(0x5254e0, "ddraw.dll", "DirectDrawCreate");
        bind_service(0x5254dc, "ddraw.dll", "DirectDrawCreateClipper");
        bind_service(0x525804, "user32.dll", "ClientToScreen");
        bind_service(0x525800, "user32.dll", "DestroyWindow");
        bind_crt_import(0x5256c0, "msvcrt.dll", "sprintf");
    }
};

TEST_F(DirectDrawUnderTheRuntime, SixteenBitPrimariesGiveRgb565AndEightBitOnesNothing) {
    // The game's two modes: a window's primary takes the display's format (16 bits), the full screen's its mode's,
    // 8 bits in mode 1 and 16 in mode 5.
    struct Case {
        uint32_t mode, fullscreen, expected;
    } cases[] = {{5, 0, 1}, {1, 1, 0}, {5, 1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(call_cdecl(kCreate, {c.mode, c.fullscreen, 1, 20, 20, kOriginX, kOriginY}), 1u) << c.mode;
        EXPECT_EQ(read32(ctx, kPixelFormat), c.expected) << c.mode;
        EXPECT_NE(read32(ctx, kBack), 0u);
        // Released within the loop, so that the next mode starts with the DirectDraw word at 0.
        call_cdecl(kReleaseAll, {});
        EXPECT_EQ(read32(ctx, kDd), 0u);
    }
}

}  // namespace
}  // namespace recomp::test
