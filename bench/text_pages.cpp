// Cost of the page screen's redraw and of one line of bitmap text, through the guest convention: a 16-bit page
// with 30 labels and 30 three-part buttons redrawn and copied to the display surface, and a 60-character text.
// The display's blitters are stand-ins here (simple clipped sprite copies), so the figures are those of the page
// code around them; each benchmark reports a checksum of the pixels it drew.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "host/mod/guest_heap.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;

// kClip is the rectangle that clip_set_xywh writes and blit reads: left, top, right, bottom, four
// bytes each. kColourTable holds the address of a table, not the table itself.
constexpr uint32_t kClip = 0x50c220, kColourTable = 0x50c230, kTracked = 0x50de50;
// The blocks are 1 MiB apart; the largest, a 1280 * 480 byte screen, takes 614,400 bytes.
constexpr uint32_t kSpriteSet = 0x28000000, kGlyphFile = 0x28100000, kPicture = 0x28200000, kScreen = 0x28300000,
                   kSurface = 0x28400000, kColours = 0x28500000, kStrings = 0x28600000;

// --- Stand-ins for the display's routines --------------------------------------------------------------------
void clip_set_xywh(CpuContext& ctx) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1);
    write32(ctx, kClip, x);
    write32(ctx, kClip + 4, y);
    // Width and height become exclusive edges: x 0 with width 640 stores 640, and the last column
    // drawn is 639.
    write32(ctx, kClip + 8, x + arg(ctx, 2));
    write32(ctx, kClip + 12, y + arg(ctx, 3));
    return_cdecl(ctx, 1);
}

// A frame into a 16-bit buffer, clipped; colour(value) answers the pixel or -1 for transparent.
template <typename Colour>
void blit(CpuContext& ctx, Colour colour) {
    uint32_t set = arg(ctx, 0), frame = arg(ctx, 1) & 0xff, pixels = arg(ctx, 2), pitch = arg(ctx, 3);
    // The position is signed, so a sprite may start left of or above the clip rectangle and still
    // show its remaining part.
    int32_t x = arg_i32(ctx, 4), y = arg_i32(ctx, 5);
    // Frame records are 36 bytes each, found through the offset at +12. With the 32 that
    // put_sprites stores there, frame 2 has its record at set + 104.
    uint32_t record = set + read32(ctx, set + 12) + 36 * frame;
    int32_t w = read_i32(ctx, record + 4), h = read_i32(ctx, record + 8);
    // Two offsets add up here: where the set's pixel data begins, and where this frame begins
    // within that data.
    uint32_t source = set + read32(ctx, set + 16) + read32(ctx, record + 16);
    int32_t left = read_i32(ctx, kClip), top = read_i32(ctx, kClip + 4), right = read_i32(ctx, kClip + 8),
            bottom = read_i32(ctx, kClip + 12);
    for (int32_t r = 0; r < h; ++r) {
        int32_t py = y + r;
        // With a clip rectangle that starts at zero or above, this test and the one for columns
        // also keep negative coordinates out of the unsigned address arithmetic below.
        if (py < top || py >= bottom) continue;
        for (int32_t c = 0; c < w; ++c) {
            int32_t px = x + c;
            if (px < left || px >= right) continue;
            // The answer is wider than a pixel so that -1 stays distinct from the colour 0xffff.
            int32_t value = colour(read8(ctx, source + static_cast<uint32_t>(r * w + c)));
            if (value >= 0)
                write16(ctx, pixels + static_cast<uint32_t>(py) * pitch + 2 * static_cast<uint32_t>(px),
                        static_cast<uint16_t>(value));
        }
    }
}
void sprite_draw_clipped(CpuContext& ctx) {
    // The table's address is read anew on each call, so a change of table takes effect with the
    // next sprite. Value 3 picks the 16-bit entry at table + 6.
    uint32_t table = read32(ctx, kColourTable);
    blit(ctx, [&](uint8_t v) { return v == 0 ? -1 : static_cast<int32_t>(read16(ctx, table + 2 * v)); });
    return_cdecl(ctx, 1);
}
void sprite_draw_clipped_c(CpuContext& ctx) {
    // Without the mask, a colour passed as 0xffffffff would turn into -1 and be taken for
    // transparent.
    uint32_t c1 = arg(ctx, 6) & 0xffff, c2 = arg(ctx, 7) & 0xffff;
    // Value 1 takes the first colour, 2 and everything from 5 up the second, and 0, 3 and 4 draw
    // nothing. Of the values 0 to 5 in the test sprites, half are therefore transparent.
    blit(ctx, [&](uint8_t v) { return v == 1 ? int32_t(c1) : v == 2 || v >= 5 ? int32_t(c2) : -1; });
    return_cdecl(ctx, 1);
}
void convert_rect_8to16(CpuContext& ctx) {
    // Both pitches are in bytes, while a destination pixel is two bytes wide. Nothing is clipped,
    // so the caller's rectangle must fit both buffers.
    uint32_t source = arg(ctx, 0), dest = arg(ctx, 1), colours = arg(ctx, 2), source_pitch = arg(ctx, 3),
             dest_pitch = arg(ctx, 4), w = arg(ctx, 5), h = arg(ctx, 6);
    for (uint32_t r = 0; r < h; ++r)
        for (uint32_t c = 0; c < w; ++c)
            write16(ctx, dest + r * dest_pitch + 2 * c, read16(ctx, colours + 2 * read8(ctx, source + r * source_pitch + c)));
    return_cdecl(ctx, 1);
}
void display_value(CpuContext& ctx) {
    // The remainder keeps any argument inside the table: 3 answers 480, 4 answers 640, and 9
    // answers 480 again.
    static const uint32_t values[] = {0, 0, 2, 480, 640, 0};
    return_cdecl(ctx, values[arg(ctx, 0) % 6]);
}

// A sprite library of `frames` frames of w x h pixels whose values cycle through 0 to 5.
void put_sprites(CpuContext& ctx, uint32_t set, uint32_t frames, int32_t w, int32_t h) {
    // The layout must agree with what blit reads: a 32-byte header, then the records, then the
    // pixels. Six frames put the pixel data at 32 + 216 = 248.
    write32(ctx, set + 4, frames);
    write32(ctx, set + 12, 32);
    write32(ctx, set + 16, 32 + 36 * frames);
    uint32_t data = set + 32 + 36 * frames;
    for (uint32_t n = 0; n < frames; ++n) {
        uint32_t record = set + 32 + 36 * n;
        write32(ctx, record + 4, static_cast<uint32_t>(w));
        write32(ctx, record + 8, static_cast<uint32_t>(h));
        // Counted from the start of the pixel data, not of the set: frame 2 of 20 x 24 pixels gets
        // 960.
        write32(ctx, record + 16, n * static_cast<uint32_t>(w * h));
        write32(ctx, record + 28, 0);
        write32(ctx, record + 32, static_cast<uint32_t>(h - 2));
        // Adding n shifts the cycle, so neighbouring frames differ: frame 4 begins 4, 5, 0, 1.
        for (int32_t i = 0; i < w * h; ++i) write8(ctx, data + n * static_cast<uint32_t>(w * h) + static_cast<uint32_t>(i), static_cast<uint8_t>((i + n) % 6));
    }
}

void tracked(CpuContext& ctx, uint32_t handle, uint32_t block, uint32_t size, uint32_t w, uint32_t h, uint32_t pitch) {
    // Entries are 74 bytes apart, which puts handle 2 at kTracked + 148.
    uint32_t entry = kTracked + 74 * handle;
    write32(ctx, entry, 1);
    write32(ctx, entry + 4, block);
    write32(ctx, entry + 8, size);
    write32(ctx, entry + 12, w);
    write32(ctx, entry + 16, h);
    write32(ctx, entry + 20, pitch);
}

// Each benchmark builds its own, outside the timed loop. The memory base, the function table and
// the stack pointer come first because the guest calls further down need all three.
struct Setup {
    GuestMemory memory;
    CpuContext ctx;
    Setup() {
        ctx.mem = memory.base();
        install_guest_functions(ctx, registered_guest_functions());
        ctx.esp = 0x00200000;
        ctx.guest_functions.insert(0x447b20, clip_set_xywh);
        ctx.guest_functions.insert(0x4475d0, sprite_draw_clipped);
        ctx.guest_functions.insert(0x447900, sprite_draw_clipped_c);
        ctx.guest_functions.insert(0x463b70, convert_rect_8to16);
        ctx.guest_functions.insert(0x461e90, display_value);

        write32(ctx, 0x512a78, 2);  // a 16-bit display path
        write32(ctx, 0x512aa0, 1);  // RGB565
        write32(ctx, 0x512a9c, 1280);
        for (uint32_t i = 0; i < 4; ++i) write32(ctx, 0x43ccac + 4 * i, i < 2 ? 0x7e000000 : 0x7e000010);

        // The font: slot 0, glyphs 8 x 12 with a shadow, space 4, spacing 1.
        put_sprites(ctx, kGlyphFile, 224, 8, 12);
        // The 224 glyphs take 8096 bytes of header and records and 21,504 of pixels, which fits
        // the size given here.
        tracked(ctx, 1, kGlyphFile, 0x10000, 0, 0, 0);
        write32(ctx, 0x5056b0, 1);
        write32(ctx, 0x5056b4, 1);
        write32(ctx, 0x5056b8, 4);
        write32(ctx, 0x5056bc, 1);
        write32(ctx, 0x5056c8, 12);

        // The page: picture, screen buffer, colour tables.
        tracked(ctx, 2, kPicture, 640 * 480, 640, 480, 640);
        tracked(ctx, 3, kScreen, 1280 * 480, 640, 480, 1280);
        tracked(ctx, 4, kColours, 512, 0, 0, 0);
        for (uint32_t i = 0; i < 640 * 480; ++i) write8(ctx, kPicture + i, static_cast<uint8_t>(i * 7));
        // 0x0841 adds 1 to red and blue and 2 to green, so entries 0 to 31 form a grey ramp up to
        // 0xffdf. Entry 32 overflows 16 bits and starts again at 0x0820.
        for (uint32_t i = 0; i < 256; ++i) write16(ctx, kColours + 2 * i, static_cast<uint16_t>(i * 0x0841));
        // 2 and 3 are the handles registered above for the picture and the screen buffer, as 4
        // below is that of the colours. The surface is given by its address instead.
        write32(ctx, 0x50aa50, 2);
        write32(ctx, 0x50aa54, 3);
        write32(ctx, 0x50aa58, 640);
        write32(ctx, 0x50aa5c, 480);
        write32(ctx, 0x50aa60, 1280);
        write32(ctx, 0x50b28c, 4);
        write32(ctx, 0x50b290, 4);
        write32(ctx, 0x50aa4c, kSurface);

        // The string table: texts 0 to 29.
        uint32_t table = 0x51432c;
        write32(ctx, table, 1);
        write32(ctx, table + 4, 4096);
        write32(ctx, table + 8, kStrings);
        write32(ctx, table + 16, kStrings);
        write32(ctx, 0x514328, 0);
        // One buffer serves all the labels in turn; the longest needs 16 bytes with its
        // terminator.
        uint32_t text = guest_alloc(ctx, 64);
        for (uint32_t i = 0; i < 30; ++i) {
            std::string label = "Label number " + std::to_string(i);
            copy_to_guest(ctx, text, label.c_str(), static_cast<uint32_t>(label.size() + 1));
            call_guest_cdecl(ctx, 0x470e60, {i, text});
        }

        // 30 labels and 30 three-part buttons of five pieces.
        for (uint32_t i = 0; i < 30; ++i) {
            uint32_t area = 0x50a008 + 36 * i;
            write32(ctx, area, 1);
            write32(ctx, area + 8, i);
            // Three columns 200 pixels apart, with rows 15 pixels apart; the last label starts at
            // row 435, still on the page.
            write32(ctx, area + 12, 200 * (i % 3));
            write32(ctx, area + 16, 15 * i);
            write16(ctx, area + 24, 0xffff);
            write16(ctx, area + 26, 0x632c);
        }
        put_sprites(ctx, kSpriteSet, 6, 20, 24);
        write32(ctx, 0x508bbc, kSpriteSet);
        write32(ctx, 0x50b26c, 0);
        call_guest_cdecl(ctx, 0x43a830, {});  // buttons_clear
        for (uint32_t i = 0; i < 30; ++i) {
            // Five pieces of 20 pixels make 100, the step between the two columns.
            call_guest_cdecl(ctx, 0x43cff0, {i, 0, i, 0, 400 + 100 * (i % 2), 16 * i, 5});
        }
        write32(ctx, 0x509a30, 7);  // one button hot
    }
    uint32_t checksum(uint32_t block, uint32_t bytes) {
        uint32_t sum = 0;
        // Each word covers two pixels. Multiplying by 31 makes the sum depend on their order, and
        // it wraps at 32 bits. The byte count must be a multiple of four, or the last read passes
        // the end.
        for (uint32_t i = 0; i < bytes; i += 4) sum = sum * 31 + read32(ctx, block + i);
        return sum;
    }
};

void BM_PageRedrawAndCopy(benchmark::State& state) {
    Setup s;
    for (auto _ : state) {
        // The redraw has to come before the copy, as the checksum is taken from the surface that
        // the copy fills.
        call_guest_cdecl(s.ctx, 0x43c650, {});  // panel_redraw_all
        call_guest_cdecl(s.ctx, 0x43ccc0, {});  // panel_copy_rect
    }
    state.counters["checksum"] = s.checksum(kSurface, 1280 * 480);
}
BENCHMARK(BM_PageRedrawAndCopy)->Unit(benchmark::kMicrosecond);

void BM_DrawText60(benchmark::State& state) {
    Setup s;
    call_guest_cdecl(s.ctx, 0x439be0, {0, kScreen, 1280});
    // Reaches clip_set_xywh by its guest address. blit drops whatever lies outside this rectangle,
    // so it is opened to the full screen before any text is drawn.
    call_guest_cdecl(s.ctx, 0x447b20, {0, 0, 640, 480});
    uint32_t text = guest_alloc(s.ctx, 64);
    const char* line = "The quick brown fox jumps over the lazy dog, again and again.";
    copy_to_guest(s.ctx, text, line, 61);
    for (auto _ : state) call_guest_cdecl(s.ctx, 0x439610, {0, text, 320, 200, 0, 0xffff, 0x632c, 0, 0, 1});
    // Covers rows 180 to 209 of the screen buffer; nothing in this loop copies to the surface.
    state.counters["checksum"] = s.checksum(kScreen + 180 * 1280, 1280 * 30);
}
BENCHMARK(BM_DrawText60)->Unit(benchmark::kMicrosecond);

}  // namespace
