/*
 * Drives the DirectDraw implementation as a guest program would: a method's address is read from
 * the object's vtable in guest memory and called with the arguments on the guest stack. Results
 * are then checked both in guest memory and in the host's DdrawState, whose maps are keyed by the
 * guest addresses of surfaces and palettes. Surfaces need a DirectDraw object first, and the
 * display mode in force when they are made decides their pixel size, 16 bits unless a test sets
 * another. Later tests hand bitmaps to draw_dib, whose picture takes the screen's place until a
 * flip.
 */
#include <gtest/gtest.h>

#include <random>

#include "host/ddraw/ddraw_state.h"
#include "host/mod/guest_heap.h"
#include "host/mod/service_registry.h"
#include "host/mod/messages.h"
#include "host/script/script_runner.h"
#include "support/guest_fixture.h"
#include "support/video_test_support.h"

namespace recomp::test {
namespace {

// COM slot offsets used below.
constexpr uint32_t kCreateClipper = 0x10, kCreatePalette = 0x14, kCreateSurface = 0x18, kEnumModes = 0x20,
                   kGetCaps = 0x2C, kSetDisplayMode = 0x54;
// Slots are byte offsets into a table of 4-byte addresses, so kLock, 0x64, is entry 25 counted
// from 0.
constexpr uint32_t kBlt = 0x14, kBltFast = 0x1C, kFlip = 0x2C, kGetAttached = 0x30, kGetPixelFormat = 0x54,
                   kLock = 0x64, kSetColorKey = 0x74, kSetPalette = 0x7C;
constexpr uint32_t kGetEntries = 0x10, kSetEntries = 0x18;

// Gives the tests their guest-side helpers. Descriptors and out parameters are allocated in guest
// memory, because the methods under test take guest addresses and not host pointers.
class DdrawTest : public GuestTest {
protected:
    // Two reads: the object's first word is the address of its vtable, and the word at the slot's
    // offset there is the method's address.
    uint32_t method(uint32_t object, uint32_t slot) { return read32(ctx, read32(ctx, object) + slot); }
    // Calls a method with the object put before the other arguments and returns eax. It also
    // checks on each call that the method removed its own arguments from the stack, so a wrong
    // argument count shows up at once.
    uint32_t com(uint32_t object, uint32_t slot, std::initializer_list<uint32_t> rest) {
        std::vector<uint32_t> args{object};
        args.insert(args.end(), rest);
        // call through the guest convention with the object as first argument
        ctx.esp -= static_cast<uint32_t>(4 * args.size());
        // The first argument goes to the lowest address, so the object lies directly above the
        // return address.
        for (size_t i = 0; i < args.size(); ++i) write32(ctx, ctx.esp + uint32_t(4 * i), args[i]);
        // This is esp as it was before the arguments were placed: with an object and three
        // arguments, 16 bytes up.
        uint32_t esp_expected = ctx.esp + static_cast<uint32_t>(4 * args.size());
        // Stands in for the return address, which the method pops together with its arguments.
        push32(ctx, 0);
        call_indirect(ctx, method(object, slot));
        EXPECT_EQ(ctx.esp, esp_expected) << "slot " << slot;
        return ctx.eax;
    }
    // Goes through the ddraw.dll import as a game does. Each call registers the import again and
    // so adds one entry to ctx.host_imports, which the vtable test counts on.
    uint32_t create_direct_draw() {
        uint32_t out = guest_alloc(ctx, 4);
        GuestFn create = resolve_host_import("ddraw.dll", "DirectDrawCreate");
        uint32_t service = add_service("ddraw.dll!DirectDrawCreate", create);
        EXPECT_EQ(call_stdcall(service, {0, out, 0}), 0u);
        return read32(ctx, out);
    }
    // Fills a 108-byte surface descriptor, in which height comes before width, and returns the new
    // object's address. Width and height stay 0 for a primary surface, whose size follows the
    // display mode.
    uint32_t create_surface(uint32_t dd, uint32_t caps, uint32_t flags, uint32_t width = 0, uint32_t height = 0) {
        uint32_t desc = guest_alloc(ctx, 108);
        // Cleared first, so that the fields not written below read as 0.
        fill_guest(ctx, desc, 0, 108);
        write32(ctx, desc + 4, flags);
        write32(ctx, desc + 8, height);
        write32(ctx, desc + 12, width);
        write32(ctx, desc + 104, caps);
        uint32_t out = guest_alloc(ctx, 4);
        EXPECT_EQ(com(dd, kCreateSurface, {desc, out, 0}), 0u);
        return read32(ctx, out);
    }
    // Locks the whole surface (no rectangle) and returns the pixel address the method wrote at
    // offset 36 of the descriptor.
    uint32_t lock_address(uint32_t surface) {
        uint32_t desc = guest_alloc(ctx, 108);
        com(surface, kLock, {0, desc, 0, 0});
        return read32(ctx, desc + 36);
    }
    // The live host state, not a copy. Inside create_surface the parameter of the same name hides
    // it.
    DdrawState& dd() { return ddraw_state(ctx); }
    // A screen and the surfaces a frame blits onto it: a primary surface (with a back buffer when flags asks for
    // one), a back surface of its size, a 32 x 16 sprite, and a DDBLTFX for colour fills (fill colour 0).
    struct Screen {
        // Tests unpack this by position with structured bindings, so the order of the members
        // matters.
        uint32_t primary, back, sprite, fx;
    };
    Screen screen_and_surfaces(uint32_t primary_flags) {
        uint32_t dd_object = create_direct_draw();
        // Braced initialisers run left to right, so the objects are created in the order of the
        // members.
        Screen s{create_surface(dd_object, 0x200, primary_flags), create_surface(dd_object, 0, 0, 640, 480),
                 create_surface(dd_object, 0, 0, 32, 16), guest_alloc(ctx, 100)};
        fill_guest(ctx, s.fx, 0, 100);
        return s;
    }
};

TEST_F(DdrawTest, ObjectsShareVtablesAndQueryInterfaceAnswersItself) {
    uint32_t a = create_direct_draw();
    // Counted after the first creation, when the vtables' services are already registered; the
    // second may add only its own DirectDrawCreate entry.
    size_t services = ctx.host_imports.size();
    uint32_t b = create_direct_draw();
    EXPECT_NE(a, b);
    EXPECT_EQ(read32(ctx, a), read32(ctx, b));
    EXPECT_EQ(ctx.host_imports.size(), services + 1) << "the second creation builds no vtable";
    uint32_t out = guest_alloc(ctx, 4);
    // QueryInterface is slot 0. It hands back the object itself, although no interface id was
    // written at 0x1234.
    EXPECT_EQ(com(a, 0x00, {0x1234, out}), 0u);
    EXPECT_EQ(read32(ctx, out), a);
    EXPECT_FAILURE(com(a, 0x30, {}), "the runtime doesn't have IDirectDraw method 0x30 yet");
    uint32_t clipper_out = guest_alloc(ctx, 4);
    EXPECT_EQ(com(a, kCreateClipper, {0, clipper_out, 0}), 0u);
    // The new clipper's first word must be the vtable address the host keeps for clippers.
    EXPECT_EQ(read32(ctx, read32(ctx, clipper_out)), dd().ddraw_vtables[kVtClipper]);
}

// Plays the guest's callback for the mode enumeration. Call n stores the mode's depth at 0x1000 +
// 4n and the caller's context value at 0x1100 + 4n; a nonzero word at 0x1200 makes it answer 0,
// which stops the enumeration. The counter must be 0 when an enumeration starts, as it indexes the
// answers too.
void record_mode(CpuContext& ctx) {
    static const uint32_t answers[] = {1, 1};
    uint32_t desc = arg(ctx, 0);
    uint32_t& calls = ctx.host_state().tick_repeats;  // borrowed as a counter for the test
    // The pixel format starts at offset 72 of the descriptor, and its bit count is 12 bytes into
    // that.
    write32(ctx, 0x1000 + 4 * calls, read32(ctx, desc + 72 + 12));
    write32(ctx, 0x1100 + 4 * calls, arg(ctx, 1));
    uint32_t answer = read32(ctx, 0x1200) ? 0 : answers[calls];
    ++calls;
    return_stdcall(ctx, 2, answer);
}

TEST_F(DdrawTest, EnumDisplayModesOffersEightThenSixteenBits) {
    uint32_t dd_object = create_direct_draw();
    // Gives the host function a guest address, which the enumeration can then call like guest
    // code.
    register_function(0x401000, record_mode);
    EXPECT_EQ(com(dd_object, kEnumModes, {0, 0, 0xC0DE, 0x401000}), 0u);
    EXPECT_EQ(ctx.host_state().tick_repeats, 2u);
    EXPECT_EQ(read32(ctx, 0x1000), 8u);
    EXPECT_EQ(read32(ctx, 0x1004), 16u);
    EXPECT_EQ(read32(ctx, 0x1100), 0xC0DEu);
    // Back to 0, so that the second enumeration is counted from its first call.
    ctx.host_state().tick_repeats = 0;
    write32(ctx, 0x1200, 1);  // the callback cancels at once
    com(dd_object, kEnumModes, {0, 0, 0, 0x401000});
    EXPECT_EQ(ctx.host_state().tick_repeats, 1u);
}

TEST_F(DdrawTest, GetCapsKeepsSizeAndBoundsTheClear) {
    uint32_t dd_object = create_direct_draw();
    uint32_t caps = guest_alloc(ctx, 0x200);
    // The 0xAA bytes mark whatever the method leaves alone.
    fill_guest(ctx, caps, 0xAA, 0x200);
    write32(ctx, caps, 0);
    com(dd_object, kGetCaps, {caps, 0});
    // With a size of 0 the size stays as it was and the word after it is still written, but the
    // clear doesn't touch byte 8.
    EXPECT_EQ(read32(ctx, caps), 0u);
    EXPECT_EQ(read32(ctx, caps + 4), 0x04000040u);
    EXPECT_EQ(read8(ctx, caps + 8), 0xAA);
    write32(ctx, caps, 0xFFFFFFFF);  // a hostile size clears no more than the largest DDCAPS
    com(dd_object, kGetCaps, {0, caps});
    // The limit is 0x17C bytes: 0x17B is the last one cleared, and the marker at 0x17C survives.
    EXPECT_EQ(read8(ctx, caps + 0x17B), 0);
    EXPECT_EQ(read8(ctx, caps + 0x17C), 0xAA);
}

TEST_F(DdrawTest, PrimaryWithBackBufferAndFlips) {
    uint32_t dd_object = create_direct_draw();
    uint32_t primary = create_surface(dd_object, 0x200, 0x21);
    // In heap order: the primary object, its pixels, the back buffer object, its pixels.
    const SurfaceRecord& p = dd().surfaces.at(primary);
    // The object takes 16 bytes and another 16 lie between neighbouring blocks, so the pixels
    // start 32 bytes after the object's address.
    EXPECT_EQ(p.pixels, primary + 16 + 16);
    EXPECT_EQ(p.attached, p.pixels + 640 * 480 * 2 + 16);
    uint32_t back_out = guest_alloc(ctx, 4);
    EXPECT_EQ(com(primary, kGetAttached, {0, back_out}), 0u);
    uint32_t back = read32(ctx, back_out);
    uint32_t first = lock_address(back);
    // A flip exchanges the pixel memory and not the objects: the same back buffer object locks to
    // another address after one flip and to its first address again after two.
    com(primary, kFlip, {0, 0});
    uint32_t second = lock_address(back);
    EXPECT_NE(first, second);
    com(primary, kFlip, {0, 0});
    EXPECT_EQ(lock_address(back), first);
    EXPECT_EQ(dd().flip_count, 2u);
    // The back buffer has no attached surface of its own: the call answers E_FAIL and clears the
    // out parameter, which still held the earlier result.
    EXPECT_EQ(com(back, kGetAttached, {0, back_out}), 0x80004005u);
    EXPECT_EQ(read32(ctx, back_out), 0u);
    // A surface method called on an object that is no surface.
    uint32_t lock_service = method(primary, kLock);
    uint32_t desc = guest_alloc(ctx, 108);
    char expected[40];
    snprintf(expected, sizeof expected, "no surface at 0x%x", dd_object);
    EXPECT_FAILURE(call_stdcall(lock_service, {dd_object, 0, desc, 0, 0}), expected);
}

// What the player sees change is a present, whichever way the game shows it: a flip, and a Blt or BltFast onto
// the primary surface (the software build's menus copy their back buffer onto the screen so, thousands of times a
// second, without ever flipping), a copy or a fill alike. A blit between other surfaces, or from the screen, shows
// nothing. The automation's frame count takes them all.
TEST_F(DdrawTest, EveryBlitOntoThePrimarySurfaceIsAPresentAndOthersAreNot) {
    const auto [primary, back, sprite, fx] = screen_and_surfaces(0);
    struct Blit {
        const char* what;
        // A from of 0 means a colour fill, which has no source surface.
        uint32_t onto, slot, from;
        // The count runs on through the table, so the three blits that show nothing leave it at 3.
        uint64_t presents;  // counted after it
    };
    const Blit blits[] = {
        {"the back buffer onto the screen (Blt)", primary, kBlt, back, 1},
        {"a sprite onto the screen (BltFast)", primary, kBltFast, sprite, 2},
        {"a fill of the screen", primary, kBlt, 0, 3},
        {"a sprite onto the back buffer", back, kBltFast, sprite, 3},
        {"the screen onto the back buffer", back, kBlt, primary, 3},
        {"a fill of the back buffer", back, kBlt, 0, 3},
    };
    for (const Blit& b : blits) {
        SCOPED_TRACE(b.what);
        // The two methods order their arguments differently: BltFast takes x, y, source, rectangle
        // and flags; Blt takes the target rectangle, source, source rectangle, flags and the
        // effects block.
        if (b.slot == kBltFast) EXPECT_EQ(com(b.onto, kBltFast, {0, 0, b.from, 0, 0}), 0u);
        else if (b.from != 0) EXPECT_EQ(com(b.onto, kBlt, {0, b.from, 0, 0, 0}), 0u);
        else EXPECT_EQ(com(b.onto, kBlt, {0, 0, 0, 0x400, fx}), 0u);
        EXPECT_EQ(frames_shown(ctx), b.presents);
    }
    EXPECT_EQ(dd().flip_count, 0u) << "a blit is no flip: the window's own presenting is unchanged";
    // Set by hand to show that the frame count is a sum: 3 blits and 2 flips make 5.
    dd().flip_count = 2;
    EXPECT_EQ(frames_shown(ctx), 5u);
}

// The software build's menus show each frame by a blit onto the primary surface and never flip: the message poll
// after such a frame holds the turn of the game's loop, once, where no flip held it. Each turn below begins with
// the poll that found no message; then the game's frame draws, and the polls after it run (one that finds a
// message, when one waits, and the one that finds none and begins the next turn). Each frame shown says its time
// on the trace, one line each, but the run's first: no frame was shown before it to count from.
TEST_F(DdrawTest, ATurnShownByABlitOntoTheScreenIsHeldOnceAndAFlippedOneByItsFlipAlone) {
    // The clock is in place before the DirectDraw object exists, because the first flip is timed
    // from that object's start.
    DrivenClock clock(MonoClock::time_point(std::chrono::seconds(5000)));
    const auto [primary, back, sprite, fx] = screen_and_surfaces(0x21);
    uint32_t peek = add_service("user32.dll!PeekMessageA", resolve_host_import("user32.dll", "PeekMessageA"));
    uint32_t msg = guest_alloc(ctx, 28);
    // Turns on the trace lines that are counted below.
    ctx.import_trace_filter = "frames";
    // The last argument, 1, removes the message found, so the next poll finds the queue empty.
    auto poll = [&] { call_stdcall(peek, {msg, 0, 0, 0, 1}); };
    poll();  // the loop's first turn

    enum Draw { screen_blt, screen_blt_fast, screen_fill, back_blt, flip };
    struct Turn {
        const char* what;
        std::vector<Draw> draws;
        bool message;  // a message waits after the frame
        // Several blits in one turn still make one frame, hence one line for the turn with three
        // of them.
        size_t shown;  // the frames the turn put on the trace
        // The period is 16,667,000 ns and the drawing uses up 4,000,000 of it, so a held turn
        // sleeps 12,667,000 ns in all, whether one poll or two follow the frame.
        Nanos slept;   // how long the turn was held, in all
    } turns[] = {
        {"the back surface onto the screen, the run's first frame", {screen_blt}, false, 0, Nanos(0)},
        {"the back surface onto the screen, and a message", {screen_blt}, true, 1, Nanos(16'667'000 - 4'000'000)},
        {"three blits onto the screen", {screen_blt, screen_blt_fast, screen_fill}, false, 1,
         Nanos(16'667'000 - 4'000'000)},
        {"blits onto the back surface only", {back_blt, back_blt}, false, 0, Nanos(0)},
        // The flip holds the turn one period after the last flip, the DirectDraw's start: long past.
        {"a blit onto the screen and a flip", {screen_blt, flip}, true, 1, Nanos(0)},
        {"nothing drawn", {}, false, 0, Nanos(0)},
    };
    // The turns run in order on one state: each starts from the empty poll that ended the turn
    // before, and the first frame of all is the one with no time to report.
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.what);
        // The sleeps are recorded for the whole run, so they are cleared to leave only this
        // turn's.
        test::FakeClock::sleeps.clear();
        clock.advance(std::chrono::milliseconds(4));  // the frame's drawing
        testing::internal::CaptureStdout();
        for (Draw d : t.draws) {
            if (d == screen_blt) com(primary, kBlt, {0, back, 0, 0, 0});
            if (d == screen_blt_fast) com(primary, kBltFast, {0, 0, sprite, 0, 0});
            if (d == screen_fill) com(primary, kBlt, {0, 0, 0, 0x400, fx});
            if (d == back_blt) com(back, kBltFast, {0, 0, sprite, 0, 0});
            if (d == flip) com(primary, kFlip, {0, 0});
        }
        if (t.message) {
            // With a message waiting, the first poll takes it and the second finds none; the hold
            // must happen once over the two.
            ctx.host_state().messages.push_back({WM_MOUSEMOVE, 0, 0x00500040});
            poll();
        }
        poll();
        const std::string out = testing::internal::GetCapturedStdout();
        size_t shown = 0;
        // Each search starts one character past the last match, so every line is counted once.
        for (size_t at = out.find("frame took "); at != std::string::npos; at = out.find("frame took ", at + 1))
            ++shown;
        EXPECT_EQ(shown, t.shown) << out;
        Nanos slept{0};
        // The sleeps are added up, so a hold made of several shorter sleeps counts the same as a
        // single one.
        for (Nanos s : test::FakeClock::sleeps) slept += s;
        EXPECT_EQ(slept, t.slept);
    }
}

TEST_F(DdrawTest, EightBitModeAndOffscreenSurfaces) {
    uint32_t dd_object = create_direct_draw();
    com(dd_object, kSetDisplayMode, {640, 480, 8, 0, 0});
    uint32_t primary = create_surface(dd_object, 0x200, 0);
    uint32_t desc = guest_alloc(ctx, 108);
    com(primary, kLock, {0, desc, 0, 0});
    // Offset 16 holds the bytes per row: 640 pixels of one byte here, and 32 pixels of two bytes,
    // 64, for the sprite below.
    EXPECT_EQ(read32(ctx, desc + 16), 640u);
    EXPECT_EQ(read32(ctx, desc + 72 + 12), 8u);
    // The format's flags mark the pixels as RGB and as 8-bit palette indexes.
    EXPECT_EQ(read32(ctx, desc + 72 + 4), 0x60u);
    com(dd_object, kSetDisplayMode, {640, 480, 24, 0, 0});
    // A request for 24 bits is taken as 16.
    EXPECT_EQ(dd().bits_per_pixel, 16u);
    uint32_t sprite = create_surface(dd_object, 0, 0, 32, 16);
    com(sprite, kLock, {0, desc, 0, 0});
    EXPECT_EQ(read32(ctx, desc + 16), 64u);
    uint32_t format = guest_alloc(ctx, 32);
    com(sprite, kGetPixelFormat, {format});
    // The red mask of RGB565: the top five bits.
    EXPECT_EQ(read32(ctx, format + 16), 0xF800u);
}

TEST_F(DdrawTest, ImpossibleSurfaceSizeIsRefusedNotWrapped) {
    uint32_t dd_object = create_direct_draw();
    uint32_t desc = guest_alloc(ctx, 108);
    fill_guest(ctx, desc, 0, 108);
    write32(ctx, desc + 8, 0x10000);   // height
    write32(ctx, desc + 12, 0x10000);  // width: 2^32 pixels of 2 bytes
    uint32_t out = guest_alloc(ctx, 4);
    // The size would be 2^33 bytes, which is 0 in 32-bit arithmetic, so an unchecked product would
    // pass for an empty surface.
    EXPECT_EQ(com(dd_object, kCreateSurface, {desc, out, 0}), DDERR_OUTOFMEMORY);
    EXPECT_EQ(read32(ctx, out), 0u);
}

TEST_F(DdrawTest, ColourFillsByDepthAndClipping) {
    uint32_t dd_object = create_direct_draw();
    uint32_t s16 = create_surface(dd_object, 0x200, 0);
    uint32_t fx = guest_alloc(ctx, 100);
    // Offset 80 of the effects block is the fill colour.
    write32(ctx, fx + 80, 0x1234);
    uint32_t rect = guest_alloc(ctx, 16);
    // Each value picks its own offset, giving left 600, top 400, right 700 and bottom 500.
    for (uint32_t v : {600u, 400u, 700u, 500u}) write32(ctx, rect + (v == 600 ? 0 : v == 400 ? 4 : v == 700 ? 8 : 12), v);
    com(s16, kBlt, {rect, 0, 0, 0x400, fx});
    const SurfaceRecord& r = dd().surfaces.at(s16);
    size_t filled = 0;
    for (uint32_t i = 0; i < 640 * 480; ++i) filled += read16(ctx, r.pixels + 2 * i) == 0x1234;
    // Only columns 600 to 639 and rows 400 to 479 lie on the 640 x 480 surface: 40 x 80 = 3200
    // pixels.
    EXPECT_EQ(filled, 40u * 80u);
    // A rectangle starting at a negative coordinate fills nothing.
    for (uint32_t v : {0xFFFFFFF0u, 0u, 10u, 10u}) {
        // Static, so that it keeps counting from one value to the next through left, top, right
        // and bottom. The rectangle becomes (-16, 0, 10, 10), and after four values the count is
        // at a multiple of 4 again.
        static int k = 0;
        write32(ctx, rect + 4 * (k++ % 4), v);
    }
    com(s16, kBlt, {rect, 0, 0, 0x400, fx});
    // Pixel 0 lies inside the part of the rectangle that is on the surface, so this tells skipping
    // from clipping.
    EXPECT_EQ(read16(ctx, r.pixels), 0u);
    com(dd_object, kSetDisplayMode, {640, 480, 8, 0, 0});
    uint32_t s8 = create_surface(dd_object, 0, 0, 4, 4);
    com(s8, kBlt, {0, 0, 0, 0x400, fx});
    // Byte 15 is the last of the 4 x 4 surface; at 8 bits only the low byte of 0x1234 is stored.
    EXPECT_EQ(read8(ctx, dd().surfaces.at(s8).pixels + 15), 0x34);
}

// The plain reference: pixel by pixel, exactly the rule, with 64-bit bounds.
void reference_blit(std::vector<uint16_t>& dst, uint32_t dw, uint32_t dh, uint64_t x, uint64_t y,
                    const std::vector<uint16_t>& src, uint32_t sw, uint32_t sh, GuestRect r, bool use_key,
                    uint16_t key) {
    // Must come before the loops: the differences there are unsigned, so an inverted rectangle
    // would wrap to a huge size.
    if (r.bottom <= r.top || r.right <= r.left) return;
    // In 64 bits a y of 0xFFFFFFF0 stays below the surface for every row; in 32 bits its 16th step
    // would wrap round to row 0.
    for (uint64_t i = 0; i < uint64_t(r.bottom) - r.top && r.top + i < sh && y + i < dh; ++i)
        for (uint64_t j = 0; j < uint64_t(r.right) - r.left && r.left + j < sw && x + j < dw; ++j) {
            uint16_t s = src[(r.top + i) * sw + r.left + j];
            // The key is compared with the source pixel, and a match leaves the target as it was.
            if (use_key && s == key) continue;
            dst[(y + i) * dw + x + j] = s;
        }
}

TEST_F(DdrawTest, BlitsAgreeWithAPlainReferenceOnRandomRectangles) {
    uint32_t dd_object = create_direct_draw();
    uint32_t screen = create_surface(dd_object, 0x200, 0);
    uint32_t sprite = create_surface(dd_object, 0, 0, 48, 40);
    SurfaceRecord& dst = dd().surfaces.at(screen);
    SurfaceRecord& src = dd().surfaces.at(sprite);
    // The fixed seed gives the same rectangles on each run.
    std::mt19937 rng(99);  // 32-bit results
    std::vector<uint16_t> sprite_pixels(48 * 40);
    // About one pixel in four gets the key colour, so that keyed and plain blits give different
    // pictures.
    for (auto& p : sprite_pixels) p = static_cast<uint16_t>(rng() % 4 == 0 ? 0xF81F : rng());
    copy_to_guest(ctx, src.pixels, sprite_pixels.data(), uint32_t(sprite_pixels.size() * 2));
    src.color_key = 0xF81F;
    std::vector<uint16_t> expected(640 * 480, 0);
    uint32_t rect = guest_alloc(ctx, 16);
    // Positions at and around the right edge, past it, and values that are negative when read as
    // signed. The ten entries match the rng() % 10 below.
    const uint32_t edges[] = {0, 1, 600, 620, 630, 639, 640, 700, 0xFFFFFFF0u, 0x80000000u};
    for (int n = 0; n < 300; ++n) {
        // The bounds run past the 48 x 40 sprite, up to 55 and 47, and are drawn independently, so
        // empty and inverted rectangles occur too.
        GuestRect r{uint32_t(rng() % 52), uint32_t(rng() % 44), uint32_t(rng() % 56), uint32_t(rng() % 48)};
        uint32_t x = rng() % 3 == 0 ? edges[rng() % 10] : rng() % 660;
        uint32_t y = rng() % 3 == 0 ? edges[rng() % 10] : rng() % 500;
        bool key = rng() & 1;
        write32(ctx, rect, r.left);
        write32(ctx, rect + 4, r.top);
        write32(ctx, rect + 8, r.right);
        write32(ctx, rect + 12, r.bottom);
        com(screen, kBltFast, {x, y, sprite, rect, key ? 1u : 0u});
        // The same blit goes into the host copy; both pictures build up over all 300 blits and are
        // compared once at the end.
        reference_blit(expected, 640, 480, x, y, sprite_pixels, 48, 40, r, key, 0xF81F);
    }
    std::vector<uint16_t> actual(640 * 480);
    copy_from_guest(ctx, actual.data(), dst.pixels, 640 * 480 * 2);
    EXPECT_EQ(actual, expected);
}

TEST_F(DdrawTest, SpriteAtTheCornerCopiesTheVisiblePart) {
    uint32_t dd_object = create_direct_draw();
    uint32_t screen = create_surface(dd_object, 0x200, 0);
    uint32_t sprite = create_surface(dd_object, 0, 0, 32, 32);
    fill_guest(ctx, dd().surfaces.at(sprite).pixels, 0x11, 32 * 32 * 2);
    // The first word after the screen's last pixel, which a copy running over the end would
    // change.
    uint32_t guard = dd().surfaces.at(screen).pixels + 640 * 480 * 2;
    write32(ctx, guard, 0xCAFEF00D);
    com(screen, kBltFast, {620, 470, sprite, 0, 0});
    size_t copied = 0;
    for (uint32_t i = 0; i < 640 * 480; ++i) copied += read16(ctx, dd().surfaces.at(screen).pixels + 2 * i) == 0x1111;
    // At (620, 470) only 20 columns and 10 rows of the 32 x 32 sprite are on the screen.
    EXPECT_EQ(copied, 20u * 10u);
    EXPECT_EQ(read32(ctx, guard), 0xCAFEF00Du);
}

TEST_F(DdrawTest, EightBitColourKeysCompareAsSixteenBitNumbers) {
    uint32_t dd_object = create_direct_draw();
    com(dd_object, kSetDisplayMode, {640, 480, 8, 0, 0});
    uint32_t a = create_surface(dd_object, 0, 0, 4, 1);
    uint32_t b = create_surface(dd_object, 0, 0, 4, 1);
    put_bytes(dd().surfaces.at(a).pixels, {255, 1, 255, 2});
    uint32_t key = guest_alloc(ctx, 8);
    // Pixel 255 equals 0x00FF but not 0x01FF. A key cut down to its low byte would match in both
    // rounds.
    for (uint32_t k : {0x00FFu, 0x01FFu}) {
        write32(ctx, key, k);
        com(a, kSetColorKey, {8, key});
        // Refilled with 9 each round, so that a skipped pixel shows as 9.
        fill_guest(ctx, dd().surfaces.at(b).pixels, 9, 4);
        com(b, kBltFast, {0, 0, a, 0, 1});
        EXPECT_EQ(get_bytes(dd().surfaces.at(b).pixels, 4),
                  k == 0xFF ? (std::vector<uint8_t>{9, 1, 9, 2}) : (std::vector<uint8_t>{255, 1, 255, 2}));
    }
}

TEST_F(DdrawTest, PalettesEntriesAndThePictureShown) {
    uint32_t dd_object = create_direct_draw();
    com(dd_object, kSetDisplayMode, {640, 480, 8, 0, 0});
    uint32_t primary = create_surface(dd_object, 0x200, 0x20);
    write8(ctx, dd().surfaces.at(primary).pixels, 200);
    auto picture = current_picture(ctx);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->words[0], rgb565(200, 200, 200)) << "no palette: grey levels";
    uint32_t out = guest_alloc(ctx, 4);
    com(dd_object, kCreatePalette, {0, 0, out, 0});
    uint32_t palette = read32(ctx, out);
    uint32_t entries = guest_alloc(ctx, 40);
    // The lowest byte of an entry is red: 0x00102030 is red 0x30, green 0x20, blue 0x10, and
    // adding k raises the red.
    for (uint32_t k = 0; k < 10; ++k) write32(ctx, entries + 4 * k, 0x00102030u + k);
    // Ten entries from 250 would run past 255, so only the first six are stored.
    com(palette, kSetEntries, {0, 250, 10, entries});
    EXPECT_EQ(dd().palettes.at(palette)[249], (Rgb{0, 0, 0}));
    EXPECT_EQ(dd().palettes.at(palette)[250], (Rgb{0x30, 0x20, 0x10}));
    EXPECT_EQ(dd().palettes.at(palette)[255], (Rgb{0x35, 0x20, 0x10}));
    uint32_t got = guest_alloc(ctx, 16);
    fill_guest(ctx, got, 0xEE, 16);
    com(palette, kGetEntries, {0, 255, 4, got});
    EXPECT_EQ(read32(ctx, got), 0x00102035u);
    // Reading four entries from 255 delivers one and leaves the rest of the buffer alone.
    EXPECT_EQ(read32(ctx, got + 4), 0xEEEEEEEEu);
    uint32_t back = dd().surfaces.at(primary).attached;
    // Set on the back buffer, yet the picture of the primary surface must use it.
    com(back, kSetPalette, {palette});
    write8(ctx, dd().surfaces.at(primary).pixels, 250);
    EXPECT_EQ(current_picture(ctx)->words[0], rgb565(0x30, 0x20, 0x10));
}

TEST_F(DdrawTest, ScreenPictureConvertsRgb565) {
    uint32_t dd_object = create_direct_draw();
    uint32_t primary = create_surface(dd_object, 0x200, 0);
    write16(ctx, dd().surfaces.at(primary).pixels, 0xF800);
    // 0x0841 is red 1, green 2 and blue 1, which widen to 8 each, while the full red of 31 before
    // it must reach 255.
    write16(ctx, dd().surfaces.at(primary).pixels + 2, 0x0841);
    auto picture = screen_picture(ctx);
    ASSERT_TRUE(picture);
    EXPECT_EQ(std::vector<uint8_t>(picture->rgb.begin(), picture->rgb.begin() + 6),
              (std::vector<uint8_t>{255, 0, 0, 8, 8, 8}));
}

class DibTest : public DdrawTest {
protected:
    // Builds a 40-byte bitmap header. A positive height means that the rows are stored bottom-up,
    // a negative one top-down.
    uint32_t header(int32_t width, int32_t height, uint16_t bits, uint32_t used) {
        uint32_t h = guest_alloc(ctx, 40 + 1024 + 4096 * 3 * 2);
        write32(ctx, h, 40);
        write32(ctx, h + 4, uint32_t(width));
        write32(ctx, h + 8, uint32_t(height));
        write16(ctx, h + 14, bits);
        write32(ctx, h + 32, used);
        return h;
    }
};

TEST_F(DibTest, BottomUpAndTopDownEightBit) {
    for (int32_t sign : {1, -1}) {
        uint32_t h = header(320, 200 * sign, 8, 16);
        // Colour table entries hold red in the third byte, unlike palette entries, which hold it
        // in the lowest.
        write32(ctx, h + 40 + 4 * 1, 0x00FF0000);  // entry 1: red
        uint32_t bits = h + 40 + 64;               // biClrUsed 16: bits follow 64 bytes after the header
        fill_guest(ctx, bits, 0, 320 * 200);
        write8(ctx, bits, 1);  // first stored row, first pixel
        // With 0 for the bits, the pixels are looked for behind the header and its colour table.
        ASSERT_TRUE(draw_dib(ctx, h, 0));
        const auto& picture = *dd().dib_picture;
        // The first stored row is the bottom one, 199, when the height is positive and the top one
        // when it is negative.
        uint32_t row = sign > 0 ? 199 : 0;
        EXPECT_EQ(picture[row * 640], rgb565(255, 0, 0)) << sign;
    }
    // Each bitmap drawn counts as a flip.
    EXPECT_EQ(dd().flip_count, 2u);
}

TEST_F(DibTest, RefusedShapesKeepThePreviousPicture) {
    uint32_t good = header(2, 2, 24, 0);
    ASSERT_TRUE(draw_dib(ctx, good, 0));
    // Each case breaks the rules in one way: a side of 4097 or of 0, or a depth of 16 or 32 bits.
    struct Case {
        int32_t w, h;
        uint16_t bits;
    } cases[] = {{4097, 10, 8}, {10, 0, 8}, {10, 10, 16}, {10, 10, 32}, {0, 10, 24}, {10, 4097, 24}};
    for (const Case& c : cases) EXPECT_FALSE(draw_dib(ctx, header(c.w, c.h, c.bits, 0), 0)) << c.w;
    // Still 1 from the good bitmap: a refused one counts no flip.
    EXPECT_EQ(dd().flip_count, 1u);
    EXPECT_TRUE(dd().dib_picture);
}

TEST_F(DibTest, LargeTwentyFourBitShowsItsTopLeftAndFlipEndsIt) {
    uint32_t h = guest_alloc(ctx, 40);
    write32(ctx, h, 40);
    write32(ctx, h + 4, 1024);
    write32(ctx, h + 8, uint32_t(-768));
    write16(ctx, h + 14, 24);
    uint32_t bits = guest_alloc(ctx, 1024 * 768 * 3);
    // Pixels are three bytes, blue first, so column 639 starts at byte 1917.
    put_bytes(bits + 3 * 639, {0x00, 0x00, 0xFF});  // last shown column of the first row: red
    put_bytes(bits + 3 * 640, {0xFF, 0xFF, 0xFF});  // first hidden column
    ASSERT_TRUE(draw_dib(ctx, h, bits));
    EXPECT_EQ((*dd().dib_picture)[639], rgb565(255, 0, 0));
    auto shown = current_picture(ctx);
    // 640 pixels of two bytes: the picture is as wide as the screen and not as the 1024-pixel
    // bitmap.
    EXPECT_EQ(shown->row_bytes, 1280u);
    uint32_t dd_object = create_direct_draw();
    uint32_t primary = create_surface(dd_object, 0x200, 0);
    // The flip drops the bitmap's picture, so that the surfaces show again.
    com(primary, kFlip, {0, 0});
    EXPECT_FALSE(dd().dib_picture);
}

}  // namespace
}  // namespace recomp::test
