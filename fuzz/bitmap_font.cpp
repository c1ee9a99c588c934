// The game's bitmap fonts over a glyph file: the load into a font slot, then every byte measured and drawn as
// text (in the double-byte language too) into a 160 x 120 picture that is a guarded guest block and the clip
// rectangle, and the free. The first byte of the input chooses the language, the alignment and the pen's place;
// the rest is the glyph file. Whatever the file holds, nothing is written outside the picture, the loaded file's
// block goes back with the font, and no file stays open.
#include <cstdint>
#include <string>
#include <vector>

#include "cpu/guest_calls.h"
#include "host/kernel32/files.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "mods/sprite_set.h"
#include "game_guest.h"
#include "support.h"

namespace {

using namespace recomp;

constexpr uint32_t kSlotsClear = 0x4395f0, kFontLoad = 0x439440, kFontFree = 0x439550, kSetTarget = 0x439be0, kDrawText = 0x439610,
                   kMeasure = 0x439c60, kCharWidth = 0x439b10, kLineHeight = 0x439b80;
constexpr uint32_t kDisplayValue = 0x461e90;
constexpr uint32_t kFontSlots = 0x5056b0, kFontSlotSize = 28, kTrackedTable = 0x50de50, kRecordSize = 74;
constexpr uint32_t kClipLeft = 0x50c220, kBytesPerPixel = 0x512a60, kPixelFormat = 0x512aa0;
constexpr uint32_t kStartupText = 0x510780, kDoubleByteLanguage = 0x4c4144;
constexpr uint32_t kPath = 0x10000, kFontWord = 0x10100, kWidthWord = 0x10104, kText = 0x10200;
constexpr uint32_t kWidth = 160, kHeight = 120, kPitch = 2 * kWidth;

CpuContext& game() {
    static GuestMemory memory;
    static CpuContext ctx;
    static bool ready = false;
    if (!ready) {
        ready = true;
        fuzz::open_game_guest(ctx, memory,
                              {{0x5255d4, "kernel32.dll", "CreateFileA"}, {0x5255d0, "kernel32.dll", "ReadFile"},
                               {0x5255bc, "kernel32.dll", "GetFileSize"}, {0x5255ec, "kernel32.dll", "CloseHandle"}});
        ctx.guest_functions.insert(kDisplayValue, fuzz::display_value);
        write_guest_cstr(ctx, kPath, "font.lib");
        write_guest_cstr(ctx, kDoubleByteLanguage, "dbcs");
        write8(ctx, kBytesPerPixel, 2);
        write32(ctx, kPixelFormat, 1);
        // The whole picture is the clip rectangle.
        write32(ctx, kClipLeft, 0);
        write32(ctx, kClipLeft + 4, 0);
        write32(ctx, kClipLeft + 8, kWidth);
        write32(ctx, kClipLeft + 12, kHeight);
    }
    return ctx;
}

// A glyph file of our sprite-set writer: `count` glyphs from 33 on, glyph g of width 1 + g % 7 and height
// 1 + g % 5, its pixels the four colour classes and transparent in turn.
std::vector<uint8_t> glyph_file(int32_t count, int32_t anchor_x, int32_t anchor_y) {
    std::vector<mods::SpriteFrameImage> frames;
    for (int32_t g = 0; g < count; ++g) {
        int32_t w = 1 + g % 7, h = 1 + g % 5;
        std::vector<uint8_t> pixels(static_cast<size_t>(w * h));
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i + static_cast<size_t>(g)) % 5);
        frames.push_back({w, h, anchor_x, anchor_y, pixels});
    }
    return mods::write_sprite_set(frames);
}

void make_seeds(const std::filesystem::path& folder) {
    struct Seed {
        const char* name;
        uint8_t choice;
        int32_t count, anchor_x, anchor_y;
    };
    for (const Seed& s : {Seed{"plain_94", 0x00, 94, 0, 0}, Seed{"dbcs_223", 0x11, 223, 1, 11},
                          Seed{"edges_10", 0x2e, 10, -3, 20}, Seed{"empty", 0x00, 0, 0, 0}}) {
        std::vector<uint8_t> bytes = {s.choice};
        std::vector<uint8_t> file = glyph_file(s.count, s.anchor_x, s.anchor_y);
        bytes.insert(bytes.end(), file.begin(), file.end());
        fuzz::write_file(folder / s.name, bytes.data(), bytes.size());
    }
}
FUZZ_SEEDS(make_seeds);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    CpuContext& ctx = game();
    const uint32_t top = fuzz::begin_input(ctx);
    const uint8_t choice = data[0];
    fuzz::write_file(fuzz::scratch_folder() / "font.lib", data + 1, size - 1);
    // Bit 0: the double-byte language. Bits 1 to 3: the pen at one of the picture's corners, its middle or
    // outside. Bits 4 and 5: the alignment (left, centred, right).
    write_guest_cstr(ctx, kStartupText, (choice & 1) != 0 ? "dbcs" : "english");
    static const int32_t kPens[8][2] = {{0, 12},   {80, 60},  {-5, -5},   {155, 115},
                                        {159, 0},  {0, 119},  {200, 100}, {100, 300}};
    const int32_t pen_x = kPens[(choice >> 1) & 7][0], pen_y = kPens[(choice >> 1) & 7][1];
    const uint32_t align = (choice >> 4) & 3;

    // A failed load keeps its slot marked used, as the game's does: every input starts with free slots.
    call_guest_cdecl(ctx, kSlotsClear, {});
    const size_t held = guest_heap_held_blocks(ctx);
    const uint32_t picture = guest_alloc(ctx, kPitch * kHeight);
    uint32_t esp = ctx.esp;
    uint32_t loaded = call_guest_cdecl(ctx, kFontLoad, {kFontWord, kPath, 12, 4, 1});
    FUZZ_CHECK(ctx.esp == esp);
    FUZZ_CHECK(ctx.host->group<FileTable>().files.empty());
    uint32_t font = read32(ctx, kFontWord);
    if (loaded == 1) {
        FUZZ_CHECK(font < 10);
        FUZZ_CHECK(call_guest_cdecl(ctx, kSetTarget, {font, picture, kPitch}) == 1);
        // Every byte once, in one text; then the glyph pairs of the file's first bytes as double-byte codes.
        std::string every;
        for (int c = 1; c < 256; ++c) every.push_back(static_cast<char>(c));
        std::string pairs(reinterpret_cast<const char*>(data + 1), std::min<size_t>(size - 1, 64));
        for (const std::string& text : {every, pairs}) {
            write_guest_cstr(ctx, kText, text);
            FUZZ_CHECK(call_guest_cdecl(ctx, kDrawText,
                                        {font, kText, static_cast<uint32_t>(pen_x), static_cast<uint32_t>(pen_y), 0,
                                         0xFFFF, 0x1234, 0x5678, 0x9ABC, align}) == 1);
            FUZZ_CHECK(ctx.esp == esp);
            FUZZ_CHECK(call_guest_cdecl(ctx, kMeasure, {font, kText, kWidthWord}) == 1);
        }
        for (uint32_t c = 0; c < 256; ++c) call_guest_cdecl(ctx, kCharWidth, {font, c});
        call_guest_cdecl(ctx, kLineHeight, {font});
        FUZZ_CHECK(call_guest_cdecl(ctx, kFontFree, {font}) == 1);
        FUZZ_CHECK(ctx.esp == esp);
    }
    // No tracked block stays taken, and a freed font's slot is free.
    if (loaded == 1) FUZZ_CHECK(read32(ctx, kFontSlots + kFontSlotSize * font) == 0);
    for (uint32_t h = 0; h <= 100; ++h) FUZZ_CHECK(read32(ctx, kTrackedTable + kRecordSize * h) == 0);
    guest_free(ctx, picture);
    FUZZ_CHECK(guest_heap_held_blocks(ctx) == held);
    fuzz::end_input(ctx, top);
    return 0;
}
