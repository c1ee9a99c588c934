/*
 * Checks video helpers that need no display: placing a 4:3 picture and the mouse in a window,
 * preparing pixels, repairing text, looking up library functions, and the headless paths. Most
 * cases pass plain values or buffers and compare the result. The function table tests go through a
 * fake lookup that works with two globals, which each test sets before it loads the table. The
 * headless tests set an environment variable for their own scope.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/guest_fixture.h"
#include "host/video/gl_functions.h"
#include "host/video/message_box.h"
#include "host/video/picture_source.h"
#include "host/video/sdl_api.h"
#include "host/video/video_output.h"
#include "support/video_test_support.h"

namespace recomp {
namespace {

// Whole-number division decides the edges: 1281 x 960 leaves one spare column, and 1 / 2 puts the
// picture at x 0. A 640 x 1000 window gives 640 x 480 at y (1000 - 480) / 2 = 260. The width stays
// at least 1 even for a 0 x 0 window, while the height may reach 0.
TEST(Letterbox, FourThreeAreaCentred) {
    struct Case {
        int w, h;
        Letterbox area;
    } cases[] = {{1280, 960, {0, 0, 1280, 960}}, {1281, 960, {0, 0, 1280, 960}}, {1280, 961, {0, 0, 1280, 960}},
                 {1600, 900, {200, 0, 1200, 900}}, {640, 1000, {0, 260, 640, 480}}, {0, 0, {0, 0, 1, 0}},
                 {1, 1, {0, 0, 1, 0}}};
    for (const Case& c : cases) {
        Letterbox got = letterbox(c.w, c.h);
        EXPECT_EQ(got.x, c.area.x) << c.w << "x" << c.h;
        EXPECT_EQ(got.y, c.area.y) << c.w << "x" << c.h;
        EXPECT_EQ(got.width, c.area.width) << c.w << "x" << c.h;
        EXPECT_EQ(got.height, c.area.height) << c.w << "x" << c.h;
    }
}

TEST(MouseMapping, WideWindowScalesMotionIntoThePicture) {
    SDL_Event e{};
    e.type = SDL_EVENT_MOUSE_MOTION;
    e.motion.x = 800;
    e.motion.y = 450;
    e.motion.xrel = 15;
    e.motion.yrel = -9;
    // The picture is 1200 x 900 at x 200, so the factor is 640 / 1200: 800 - 200 becomes 320.
    // Relative motion is scaled without the offset: 15 becomes 8.
    map_mouse_event_to_picture(e, 1600, 900);
    EXPECT_FLOAT_EQ(e.motion.x, 320.0f);
    EXPECT_FLOAT_EQ(e.motion.y, 240.0f);
    EXPECT_FLOAT_EQ(e.motion.xrel, 8.0f);
    EXPECT_FLOAT_EQ(e.motion.yrel, -4.8f);

    SDL_Event b{};
    b.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
    b.button.x = 200;
    b.button.y = 0;
    map_mouse_event_to_picture(b, 1600, 900);
    EXPECT_FLOAT_EQ(b.button.x, 0.0f);
    EXPECT_FLOAT_EQ(b.button.y, 0.0f);
}

TEST(FitPicture, ExactPictureIsUsedInPlace) {
    std::vector<uint16_t> pixels(640 * 480, 0x1234);
    std::vector<uint8_t> scratch;
    PictureView source{pixels.data(), 640, 480, 1280, pixels.size() * 2};
    PictureView shown = fit_picture(source, 640, 480, 2, true, scratch);
    // The view points at the caller's own pixels, so it is valid only as long as they are.
    EXPECT_EQ(shown.pixels, pixels.data());
    EXPECT_TRUE(scratch.empty());
}

TEST(FitPicture, SmallerSurfaceIsPaddedNotOverread) {
    // A 320 x 200 surface whose bytes end exactly at its last pixel.
    std::vector<uint16_t> pixels(320 * 200);
    // A pixel holds its column plus 1, never 0, which tells copied pixels from the zero padding.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint16_t(i % 320 + 1);
    std::vector<uint8_t> scratch;
    PictureView source{pixels.data(), 320, 200, 640, pixels.size() * 2};
    PictureView shown = fit_picture(source, 640, 480, 2, false, scratch);
    ASSERT_EQ(shown.pixels, scratch.data());
    ASSERT_EQ(scratch.size(), 640u * 480 * 2);
    EXPECT_EQ(shown.row_bytes, 1280u);
    auto at = [&](int x, int y) {
        uint16_t v;
        std::memcpy(&v, scratch.data() + (y * 640 + x) * 2, 2);
        return v;
    };
    EXPECT_EQ(at(0, 0), 1);
    EXPECT_EQ(at(319, 199), 320);
    EXPECT_EQ(at(320, 0), 0);
    EXPECT_EQ(at(0, 200), 0);
}

TEST(FitPicture, WiderSurfaceNeedsTightRowsForOpenGl) {
    std::vector<uint16_t> pixels(800 * 600, 7);
    std::vector<uint8_t> scratch;
    PictureView source{pixels.data(), 800, 600, 1600, pixels.size() * 2};
    // Without tight rows the 1600-byte rows may stay as they are; with them a row must be 640 * 2
    // = 1280 bytes, which takes a copy.
    EXPECT_EQ(fit_picture(source, 640, 480, 2, false, scratch).pixels, pixels.data());
    PictureView tight = fit_picture(source, 640, 480, 2, true, scratch);
    EXPECT_EQ(tight.pixels, scratch.data());
    EXPECT_EQ(tight.row_bytes, 1280u);
}

TEST(FitPicture, ShortBufferIsNotReadPastItsEnd) {
    // Claims 640 x 480 but holds only 10 rows.
    std::vector<uint16_t> pixels(640 * 10, 0xFFFF);
    std::vector<uint8_t> scratch;
    PictureView source{pixels.data(), 640, 480, 1280, pixels.size() * 2};
    PictureView shown = fit_picture(source, 640, 480, 2, true, scratch);
    EXPECT_EQ(shown.pixels, scratch.data());
    // Row 9 is the last one held. The view's byte count, not its claimed height, limits the copy,
    // and the rest is zero.
    EXPECT_EQ(scratch[1280 * 9], 0xFF);
    EXPECT_EQ(scratch[1280 * 10], 0);
}

TEST(Utf8, InvalidSequencesAreReplaced) {
    EXPECT_EQ(utf8_lossy("Mesa \xC3\xA9", 7), "Mesa \xC3\xA9");
    // The literal is split because the hex escape would otherwise take the b as another digit.
    EXPECT_EQ(utf8_lossy("a\xFF" "b", 3), "a\xEF\xBF\xBD" "b");
    // A cut-off sequence of two bytes gives one replacement character, not two.
    EXPECT_EQ(utf8_lossy("a\xE2\x82", 3), "a\xEF\xBF\xBD");
    EXPECT_EQ(utf8_lossy("\xE2\x82" "c", 3), "\xEF\xBF\xBD" "c");
}

std::vector<std::string> looked_up;
const char* missing_name = nullptr;
// Any non-null address counts as found; nothing here calls through it.
void* fake_gl_lookup(const char* name) {
    looked_up.push_back(name);
    static int anything;
    if (missing_name && std::strcmp(name, missing_name) == 0) return nullptr;
    return &anything;
}

TEST(GlFunctionTable, MissingEntryStopsTheLookup) {
    looked_up.clear();
    missing_name = "glBlitFramebuffer";
    testing::internal::CaptureStderr();
    auto table = load_gl_functions(fake_gl_lookup);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(std::holds_alternative<std::string>(table));
    EXPECT_EQ(std::get<std::string>(table), "this OpenGL has no glBlitFramebuffer");
    EXPECT_EQ(err, "this OpenGL has no glBlitFramebuffer\n");
    ASSERT_FALSE(looked_up.empty());
    EXPECT_EQ(looked_up.back(), "glBlitFramebuffer");
    // The missing name is the 26th asked for, so a name added before it in the table changes this
    // count.
    EXPECT_EQ(looked_up.size(), 26u);
}

TEST(GlFunctionTable, AllFiftySixInOrder) {
    looked_up.clear();
    // The global outlives the test that set it; a name left in it would make this lookup fail too.
    missing_name = nullptr;
    auto table = load_gl_functions(fake_gl_lookup);
    EXPECT_TRUE(std::holds_alternative<GlFunctions>(table));
    ASSERT_EQ(looked_up.size(), size_t(kGlFunctionCount));
    EXPECT_EQ(looked_up.front(), "glViewport");
    EXPECT_EQ(looked_up.back(), "glGetError");
}

TEST(SdlLookup, MissingEntryPointStopsTheRun) {
    // A null path gives a handle to the running program itself, so the lookup fails on the name
    // and not on the handle.
    void* self = ::dlopen(nullptr, RTLD_NOW);
    EXPECT_FAILURE(sdl_entry<void (*)()>(self, "SDL_NoSuchFunction"), "this SDL3 has no SDL_NoSuchFunction");
}

TEST(OpenVideo, SoftwareRenderers) {
    // Matching ignores case and finds the word inside a longer name.
    EXPECT_TRUE(is_software_renderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(is_software_renderer("Mesa SWRAST"));
    EXPECT_TRUE(is_software_renderer("softpipe"));
    EXPECT_TRUE(is_software_renderer("Some Software Rasterizer"));
    EXPECT_FALSE(is_software_renderer("AMD Radeon RX 6600 (radeonsi, navi23)"));
    EXPECT_FALSE(is_software_renderer(""));
}

TEST(OpenVideo, HeadlessEvenWhenEmpty) {
    test::ScopedEnv headless("RECOMP_HEADLESS", "");
    EXPECT_EQ(open_video("Title", {}), nullptr);
    CpuContext ctx;
    open_output_window(ctx);
    // The output stays null, and update_window has to accept that.
    EXPECT_EQ(video_output(ctx.host_state()), nullptr);
    update_window(ctx);  // nothing to do without an output
}

}  // namespace
}  // namespace recomp

namespace recomp {
namespace {

// The line break after the text is added by show_message_box.
TEST(MessageBox, HeadlessOnlyPrintsTheLine) {
    test::ScopedEnv headless("RECOMP_HEADLESS", "1");
    testing::internal::CaptureStderr();
    show_message_box("Title", "Something went wrong");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Something went wrong\n");
}

}  // namespace
}  // namespace recomp
