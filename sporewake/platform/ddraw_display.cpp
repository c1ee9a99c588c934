// The DirectDraw display set-up: the DirectDraw objects, cooperative level, display mode, primary and back
// surfaces, the clipper and the pixel formats, all kept in the DirectDraw record; their release; and the texts
// of DirectDraw results.
#include "cpu/failure.h"
#include "cpu/jump_table.h"
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/platform/ddraw_record.h"
#include "sporewake/platform/platform_module.h"

namespace sporewake::platform {

using namespace recomp;

namespace {

using namespace ddraw;

constexpr uint32_t kDirectDrawCreateSlot = 0x5254e0, kDirectDrawCreateClipperSlot = 0x5254dc;
constexpr uint32_t kDirectDraw2Id = 0x4b3bd8;
constexpr uint32_t kReportFormat = 0x4c2f70, kBadModeText = 0x4c2f1c;
// The messages of the failing steps.
constexpr uint32_t kCreateText = 0x4c2fd8, kLevelText = 0x4c2fc4, kQueryText = 0x4c2fb4, kModeText = 0x4c2f60,
                   kSurfaceText = 0x4c2f50, kAttachedText = 0x4c2f3c, kFormatText = 0x4c2f2c,
                   kClipperCreateText = 0x4c329c, kHWndText = 0x4c3294, kSetClipperText = 0x4c3288;
// The mode switch (0x4332ac, entry mode - 1) and its eight blocks.
constexpr uint32_t kModeTable = 0x4332ac, kModes = 8;
// A display mode as the switch sees it: the guest address its table entry jumps to, used here only
// as a key, and the size and depth that go with it.
struct ModeBlock {
    uint32_t block, width, height, bits;
};
// Looked up by block address and not by position, so the order here is free; which mode number
// means which size is decided by the table in guest memory.
constexpr ModeBlock kModeBlocks[] = {{0x432cef, 640, 480, 16}, {0x432cfb, 640, 480, 8},  {0x432d0c, 640, 400, 16},
                                     {0x432d18, 600, 400, 8},  {0x432d29, 320, 200, 16}, {0x432d35, 320, 200, 8},
                                     {0x432d46, 320, 240, 8},  {0x432d57, 320, 240, 16}};

constexpr uint32_t DDSCL_NORMAL = 0x8, DDSCL_FULLSCREEN_EXCLUSIVE = 0x13;
constexpr uint32_t DDSD_CAPS = 0x1, DDSD_CAPS_BACKBUFFERCOUNT = 0x21, DDSD_CAPS_HEIGHT_WIDTH = 0x7;
// The combined values are sums of single caps: 0x208 is primary plus complex (0x8), 0x218 adds
// flip (0x10), 0x4040 is video memory (0x4000) plus off-screen plain (0x40), and 0x4800 masks both
// memory kinds.
constexpr uint32_t DDSCAPS_BACKBUFFER = 0x4, DDSCAPS_PRIMARYSURFACE = 0x200, DDSCAPS_PRIMARY_COMPLEX = 0x208,
                   DDSCAPS_PRIMARY_FLIP_COMPLEX = 0x218, DDSCAPS_MODEX = 0x200000, DDSCAPS_VIDEO_OFFSCREEN = 0x4040,
                   DDSCAPS_VIDEO_BITS = 0x4800, DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr uint32_t DDPF_RGB = 0x40;

// Texts of the DirectDraw results.
struct ResultText {
    uint32_t result, text;
};
// Success (0) is listed too, so it counts as a known result.
constexpr ResultText kResultTexts[] = {
    {0x80004001, 0x4c327c}, {0x80004005, 0x4c3274}, {0x8007000E, 0x4c3264}, {0x80070057, 0x4c3254},
    {0x88760005, 0x4c3240}, {0x88760028, 0x4c321c}, {0x8876005F, 0x4c3204}, {0x88760064, 0x4c31f4},
    {0x88760078, 0x4c31e4}, {0x88760082, 0x4c31d4}, {0x88760091, 0x4c31bc}, {0x887600B4, 0x4c31a8},
    {0x887600D4, 0x4c318c}, {0x887600E1, 0x4c3178}, {0x887600E6, 0x4c3164}, {0x887600FF, 0x4c3140},
    {0x88760154, 0x4c3128}, {0x8876017C, 0x4c3114}, {0x887601C2, 0x4c3104}, {0x8876021C, 0x4c30f0},
    {0x88760249, 0x4c307c}, {0x8876024A, 0x4c304c}, {0x8876024E, 0x4c3054}, {0x00000000, 0x4c3068}};
// First of the run of results that goes through the jump table; the text is picked by the block
// the table gives, not directly by the result.
constexpr uint32_t kSwitchedResults = 0x88760232;
constexpr uint32_t kSwitchedTexts[] = {0x4c30d4, 0x4c30bc, 0x4c30ac, 0x4c308c};
constexpr uint32_t kUnknownFormat = 0x4c306c, kUnknownLocalSize = 52;

// The end of every failed step: everything released, the result's text, the report, and the game window gone.
uint32_t set_up_failed(CpuContext& ctx, uint32_t return_to, uint32_t result, uint32_t line, uint32_t message) {
    // The DirectDraw objects go first, while the window that the cooperative level and the clipper
    // refer to still exists. The text must be in kErrorText before the report reads it.
    call_cdecl_at(ctx, kReleaseAll, return_to);
    call_cdecl_at(ctx, kErrorTextOf, return_to, {result, kErrorText});
    report(ctx, return_to, {kReportFormat, message, kErrorText, line, kSourceFile});
    call_import(ctx, kDestroyWindowSlot, return_to, {read32(ctx, kMainWindowHandle)});
    return 0;
}

// Clearing the word after the release makes a repeated call do nothing, so a partly finished
// set-up can be torn down with the same code as a complete one.
void release_field(CpuContext& ctx, uint32_t return_to, uint32_t field) {
    uint32_t object = read32(ctx, field);
    if (object == 0) return;
    call_com(ctx, object, kRelease, return_to);
    write32(ctx, field, 0);
}

// A zeroed surface description on the stack with its size set.
void clear_desc(CpuContext& ctx, uint32_t desc) {
    // DirectDraw checks the size in the first word and refuses a description without it; the
    // zeroes keep stack leftovers out of the other fields.
    fill_guest(ctx, desc, 0, kDescSize);
    write32(ctx, desc, kDescSize);
}

}  // namespace

// DirectDrawRecord* __cdecl ddraw_record(void)
GUEST_FUNCTION(0x432c30, ddraw_record) { return_cdecl(ctx, kRecord); }

// int __cdecl ddraw_is_fullscreen(void)
GUEST_FUNCTION(0x433950, ddraw_is_fullscreen) { return_cdecl(ctx, read32(ctx, kFullscreen)); }

// int __cdecl ddraw_create(int mode, int fullscreen, int back_buffer, int, int, int* origin_x, int* origin_y)
GUEST_FUNCTION(0x432cd0, ddraw_create) {
    uint32_t mode = arg(ctx, 0), fullscreen = arg(ctx, 1), back_buffer = arg(ctx, 2);
    uint32_t origin_x = arg(ctx, 5), origin_y = arg(ctx, 6);
    // Unsigned, so one comparison rejects both ends: mode 0 wraps to 0xFFFFFFFF, and mode 9 gives
    // 8, which is above 7.
    if (mode - 1 > kModes - 1) {
        report(ctx, here, {kBadModeText});
        return return_cdecl(ctx, 0);
    }
    // Mode 1 reads the word at 0x4332ac, mode 8 the one at 0x4332c8.
    uint32_t block = read32(ctx, kModeTable + 4 * (mode - 1));
    const ModeBlock* chosen = nullptr;
    for (const ModeBlock& m : kModeBlocks)
        if (m.block == block) chosen = &m;
    if (chosen == nullptr) fail("the display-mode table at 0x4332ac jumps to an unknown block");
    uint32_t width = chosen->width, height = chosen->height, bits = chosen->bits;

    // Stored before the first DirectDraw call because the release after a failed step reads
    // kFullscreen to decide about the back surface.
    write32(ctx, kFullscreen, fullscreen);
    write32(ctx, kBackBuffer, back_buffer);
    uint32_t window = read32(ctx, kMainWindowHandle);
    // Completes the guest return with 0 as well, so a failing step has nothing left to do but
    // leave.
    auto failed = [&](uint32_t result, uint32_t line, uint32_t message) {
        return_cdecl(ctx, set_up_failed(ctx, here, result, line, message));
    };

    uint32_t r = call_import(ctx, kDirectDrawCreateSlot, here, {0, kDd, 0});
    if (r != 0) return failed(r, 190, kCreateText);
    uint32_t dd = read32(ctx, kDd);
    // Has to precede the mode change and the flip chain, both of which need the exclusive level.
    r = call_com(ctx, dd, kDdSetCooperativeLevel, here,
                 {window, fullscreen != 0 ? DDSCL_FULLSCREEN_EXCLUSIVE : DDSCL_NORMAL});
    if (r != 0) return failed(r, 205, kLevelText);
    // The second interface is needed for the five-argument SetDisplayMode below, which adds a
    // refresh rate and flags; zero for both leaves the rate to the driver.
    r = call_com(ctx, dd, kQueryInterface, here, {kDirectDraw2Id, kDd2});
    if (r != 0) return failed(r, 213, kQueryText);
    uint32_t dd2 = read32(ctx, kDd2);

    {
        GuestLocals point(ctx, 8);
        if (fullscreen != 0) {
            r = call_com(ctx, dd2, kDdSetDisplayMode, here, {width, height, bits, 0, 0});
            if (r != 0) return failed(r, 227, kModeText);
            write32(ctx, origin_x, 0);
            write32(ctx, origin_y, 0);
        } else {
            // In a window the primary surface is the whole desktop, so the caller gets the screen
            // position of the client area's corner: a client area starting at (100, 80) gives
            // origin 100, 80. The display mode is left alone.
            write32(ctx, point.at, 0);
            write32(ctx, point.at + 4, 0);
            call_import(ctx, kClientToScreenSlot, here, {window, point.at});
            write32(ctx, origin_x, read32(ctx, point.at));
            write32(ctx, origin_y, read32(ctx, point.at + 4));
        }
    }

    {
        GuestLocals desc(ctx, kDescSize);
        clear_desc(ctx, desc.at);
        uint32_t caps = DDSCAPS_PRIMARYSURFACE;
        // Only full screen with a back buffer builds a flip chain, with one back buffer created
        // along with the primary. In a window the primary is plain, and its back surface is made
        // separately further down.
        if (fullscreen != 0 && back_buffer != 0) {
            write32(ctx, desc.at + kDescFlags, DDSD_CAPS_BACKBUFFERCOUNT);
            write32(ctx, desc.at + kDescBackBufferCount, 1);
            caps = DDSCAPS_PRIMARY_FLIP_COMPLEX;
        } else {
            write32(ctx, desc.at + kDescFlags, DDSD_CAPS);
            if (fullscreen != 0) caps = DDSCAPS_PRIMARY_COMPLEX;
        }
        // Decided by width alone: 600x400 and the 320-wide modes get the flag, 640x400 does not.
        // Full-screen 320x200 with a back buffer ends up with caps 0x200218.
        if (width < 640) caps |= DDSCAPS_MODEX;
        write32(ctx, desc.at + kDescCaps, caps);
        r = call_com(ctx, dd2, kDdCreateSurface, here, {desc.at, kPrimary, 0});
        if (r != 0) return failed(r, 399, kSurfaceText);
    }

    if (back_buffer != 0) {
        if (fullscreen != 0) {
            // The back buffer already exists in the primary's chain, so it is fetched and not
            // created.
            GuestLocals caps(ctx, 4);
            write32(ctx, caps.at, DDSCAPS_BACKBUFFER);
            r = call_com(ctx, read32(ctx, kPrimary), kSurfaceGetAttached, here, {caps.at, kBack});
            if (r != 0) return failed(r, 419, kAttachedText);
        } else {
            GuestLocals desc(ctx, kDescSize);
            clear_desc(ctx, desc.at);
            write32(ctx, desc.at + kDescFlags, DDSD_CAPS_HEIGHT_WIDTH);
            write32(ctx, desc.at + kDescHeight, height);
            write32(ctx, desc.at + kDescWidth, width);
            write32(ctx, desc.at + kDescCaps, DDSCAPS_VIDEO_OFFSCREEN);
            r = call_com(ctx, dd2, kDdCreateSurface, here, {desc.at, kBack, 0});
            // Only a lack of video memory is retried; other errors go straight to the failure
            // path. The caps change from 0x4040 to 0x840: still off-screen plain, but in system
            // memory.
            if (r == DDERR_OUTOFVIDEOMEMORY) {  // once more in system memory
                uint32_t caps = read32(ctx, desc.at + kDescCaps);
                write32(ctx, desc.at + kDescCaps, (caps & ~DDSCAPS_VIDEO_BITS) | DDSCAPS_SYSTEMMEMORY);
                r = call_com(ctx, dd2, kDdCreateSurface, here, {desc.at, kBack, 0});
            }
            if (r != 0) return failed(r, 464, kSurfaceText);
        }
    }

    // Needs the primary surface, to which the clipper is attached. A failure there has already
    // released, reported and destroyed the window, so only the 0 is passed on.
    if (call_cdecl_at(ctx, kClipperCreate, here) == 0) return return_cdecl(ctx, 0);

    // GetPixelFormat expects the size to be filled in beforehand.
    write32(ctx, kPrimaryFormat, kFormatSize);
    r = call_com(ctx, read32(ctx, kPrimary), kSurfaceGetPixelFormat, here, {kPrimaryFormat});
    if (r != 0) return failed(r, 482, kFormatText);
    // 1 means 16-bit 5-6-5 (red mask 0xF800), 2 means 5-5-5 (0x7C00), and 0 anything else, such as
    // an 8-bit palette mode, whose flags are not exactly DDPF_RGB. In a window this describes the
    // desktop's format, whatever depth the chosen mode names.
    write32(ctx, kPixelFormat, 0);
    if (read32(ctx, kPrimaryFormat + kFormatFlags) == DDPF_RGB &&
        read32(ctx, kPrimaryFormat + kFormatBitCount) == 16) {
        uint32_t red = read32(ctx, kPrimaryFormat + kFormatRedMask);
        if (red == 0xF800) write32(ctx, kPixelFormat, 1);
        if (red == 0x7C00) write32(ctx, kPixelFormat, 2);
    }
    if (back_buffer != 0) {
        write32(ctx, kBackFormat, kFormatSize);
        r = call_com(ctx, read32(ctx, kBack), kSurfaceGetPixelFormat, here, {kBackFormat});
        if (r != 0) return failed(r, 509, kFormatText);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl ddraw_clipper_create(void): a clipper on the game window, set on the primary surface.
GUEST_FUNCTION(0x433960, ddraw_clipper_create) {
    auto failed = [&](uint32_t result, uint32_t line, uint32_t message) {
        return_cdecl(ctx, set_up_failed(ctx, here, result, line, message));
    };
    // A clipper made by this call belongs to no DirectDraw object, so releasing those does not
    // free it; ddraw_clipper_release has to.
    uint32_t r = call_import(ctx, kDirectDrawCreateClipperSlot, here, {0, kClipper, 0});
    if (r != 0) return failed(r, 1172, kClipperCreateText);
    uint32_t clipper = read32(ctx, kClipper);
    // With a window set, the clipper follows that window's visible region by itself, and no clip
    // list has to be kept up.
    r = call_com(ctx, clipper, kClipperSetHWnd, here, {0, read32(ctx, kMainWindowHandle)});
    if (r != 0) return failed(r, 1176, kHWndText);
    r = call_com(ctx, read32(ctx, kPrimary), kSurfaceSetClipper, here, {clipper});
    if (r != 0) return failed(r, 1180, kSetClipperText);
    return_cdecl(ctx, 1);
}

// void __cdecl ddraw_clipper_release(void)
GUEST_FUNCTION(0x433a50, ddraw_clipper_release) {
    release_field(ctx, here, kClipper);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl ddraw_release_all(void): nothing without a DirectDraw object. In full screen the back surface
// belongs to the primary's flip chain and keeps its word.
GUEST_FUNCTION(0x432c40, ddraw_release_all) {
    // This word guards the whole teardown, the clipper included. It is cleared near the end, so a
    // second call returns here.
    if (read32(ctx, kDd) == 0) return return_cdecl(ctx, ctx.eax);
    // Surfaces and palette are released before the interfaces that created them.
    release_field(ctx, here, kPrimary);
    if (read32(ctx, kFullscreen) == 0) release_field(ctx, here, kBack);
    release_field(ctx, here, kPalette);
    release_field(ctx, here, kDd2);
    release_field(ctx, here, kDd);
    call_cdecl_at(ctx, kClipperRelease, here);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl ddraw_error_text(HRESULT result, char* out): 1 for a listed result; any other is formatted.
GUEST_FUNCTION(0x433660, ddraw_error_text) {
    uint32_t result = arg(ctx, 0), out = arg(ctx, 1);
    for (const ResultText& t : kResultTexts) {
        if (t.result == result) {
            copy_text(ctx, out, t.text);
            return return_cdecl(ctx, 1);
        }
    }
    // Unsigned again: a result below the run wraps to a huge index and falls through to the
    // formatted text, while 0x88760233 gives index 1.
    if (result - kSwitchedResults < kDirectDrawErrorTable.entries) {
        DirectDrawErrorBlock block = jump_block(ctx, kDirectDrawErrorTable, result - kSwitchedResults);
        copy_text(ctx, out, kSwitchedTexts[static_cast<uint32_t>(block)]);
        return return_cdecl(ctx, 1);
    }
    {
        // The unknown result's number is formatted locally and then copied, so out holds a usable
        // text even when the answer is 0; set_up_failed relies on that and ignores the answer.
        GuestLocals text(ctx, kUnknownLocalSize);
        call_crt(ctx, kSprintfSlot, here, {text.at, kUnknownFormat, result});
        copy_text(ctx, out, text.at);
    }
    return_cdecl(ctx, 0);
}

}  // namespace sporewake::platform
