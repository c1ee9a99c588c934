// A flipped 8-bit DirectDraw surface shown in a real window in its palette colours. Skipped without a display,
// SDL3 or OpenGL 3.3; on a display, a window that does not open, or an OpenGL that ours fails on, fails.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cpu/kit.h"
#include "host/ddraw/ddraw_state.h"
#include "host/mod/guest_heap.h"
#include "host/mod/service_registry.h"
#include "host/video/present_gl.h"
#include "host/video/sdl_api.h"
#include "host/video/video_output.h"
#include "sys/guest_memory.h"
#include "support/held_display.h"
#include "support/video_test_support.h"

namespace recomp {
namespace {

using test::ScopedEnv;

class DdrawWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        if (!sdl_library()) GTEST_SKIP() << "no SDL3 library";
        if (std::string why = test::hold_display(); !why.empty()) FAIL() << why;
        ctx.mem = memory.base();
        testing::internal::CaptureStdout();
        VideoOpening opening = open_video_output("DirectDraw test", std::vector<uint8_t>(16384, 0x80));
        std::string out = testing::internal::GetCapturedStdout();
        const bool has_gl = opening.video && opening.video->gl;
        video_output(ctx.host_state()) = std::move(opening.video);
        if (auto no = test::no_gl_output(has_gl, opening.setback, opening.line, out)) {
            if (no->skip) GTEST_SKIP() << no->message;
            FAIL() << no->message;
        }
    }
    void TearDown() override { test::close_video(video_output(ctx.host_state())); }
    // Calls a COM method of object at slot with the rest of the arguments, through the guest convention.
    uint32_t com(uint32_t object, uint32_t slot, std::initializer_list<uint32_t> rest) {
        std::vector<uint32_t> args{object};
        args.insert(args.end(), rest);
        ctx.esp -= static_cast<uint32_t>(4 * args.size());
        for (size_t i = 0; i < args.size(); ++i) write32(ctx, ctx.esp + uint32_t(4 * i), args[i]);
        push32(ctx, 0);
        call_indirect(ctx, read32(ctx, read32(ctx, object) + slot));
        return ctx.eax;
    }

    GuestMemory memory;
    CpuContext ctx;
    ScopedEnv headless{"RECOMP_HEADLESS", std::nullopt};
    ScopedEnv no_vsync{"RECOMP_NO_VSYNC", ""};
    ScopedEnv fullscreen{"RECOMP_FULLSCREEN", std::nullopt};
    ScopedEnv glide{"RECOMP_GLIDE", "gpu"};
};

TEST_F(DdrawWindowTest, FlippedEightBitSurfaceShowsInItsPaletteColours) {
    uint32_t out = guest_alloc(ctx, 4);
    uint32_t create = add_host_service(ctx, "ddraw.dll!DirectDrawCreate", resolve_host_import("ddraw.dll", "DirectDrawCreate"));
    call_guest_stdcall(ctx, create, {0, out, 0});
    uint32_t dd = read32(ctx, out);
    com(dd, 0x54, {640, 480, 8, 0, 0});  // SetDisplayMode
    uint32_t desc = guest_alloc(ctx, 108);
    write32(ctx, desc + 4, 0x21);
    write32(ctx, desc + 104, 0x200);
    com(dd, 0x18, {desc, out, 0});  // CreateSurface: primary with a back buffer
    uint32_t primary = read32(ctx, out);
    uint32_t entries = guest_alloc(ctx, 1024);
    write32(ctx, entries + 4 * 1, 0x000000FF);  // entry 1: red
    write32(ctx, entries + 4 * 2, 0x00FF0000);  // entry 2: blue
    com(dd, 0x14, {0, entries, out, 0});        // CreatePalette
    com(primary, 0x7C, {read32(ctx, out)});     // SetPalette
    // Draw into the back buffer: left half index 1, right half index 2; then flip it to the front.
    uint32_t back = ddraw_state(ctx).surfaces.at(primary).attached;
    uint32_t lock_desc = guest_alloc(ctx, 108);
    com(back, 0x64, {0, lock_desc, 0, 0});
    uint32_t pixels = read32(ctx, lock_desc + 36);
    for (uint32_t y = 0; y < 480; ++y) {
        fill_guest(ctx, pixels + y * 640, 1, 320);
        fill_guest(ctx, pixels + y * 640 + 320, 2, 320);
    }
    com(primary, 0x2C, {0, 0});  // Flip: paces and presents
    auto shot = read_window_picture(*video_output(ctx.host_state()));
    ASSERT_TRUE(shot);
    auto at = [&](int x, int y) {
        const uint8_t* p = shot->rgb.data() + (size_t(y) * shot->width + x) * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(shot->width / 4, shot->height / 2), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(at(3 * shot->width / 4, shot->height / 2), (std::array<int, 3>{0, 0, 255}));
}

}  // namespace
}  // namespace recomp
