// The game's text pages over a text file: the parse of a section (or the whole file) into lines that fit the
// page's box, the section lookup and the section's first field, the drawing into a 640 x 480 picture with the
// limits on characters, words and lines, and the release. The font is a real bitmap font of our sprite-set
// writer, loaded by the game. Whatever the file holds, nothing is written outside the picture, the field's
// buffer or the text's block (guarded guest blocks), the page's block goes back with the release, and no file
// stays open.
//
// Input: the two section letters ('#' for the whole file), a byte of choices (bit 0 the double-byte language,
// bits 1 to 7 the limit of the drawing), then the text file.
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

constexpr uint32_t kParse = 0x43d820, kFindSection = 0x43dda0, kSectionField = 0x43de90, kRelease = 0x43e530,
                   kDraw = 0x43e0a0, kFontLoad = 0x439440, kMarkedText = 0x438e30;
constexpr uint32_t kPages = 0x50a440, kPageSize = 513, kPage = 2;
constexpr uint32_t kTrackedTable = 0x50de50, kRecordSize = 74;
constexpr uint32_t kGlobalFont0 = 0x5057e8, kGlobalFont1 = 0x5057ec, kPageOriginX = 0x509ff8, kPageOriginY = 0x509ffc,
                   kPageWidth = 0x50aa58, kWordsSounded = 0x50b298;
constexpr uint32_t kBytesPerPixel = 0x512a60, kPixelFormat = 0x512aa0, kStartupText = 0x510780,
                   kDoubleByteLanguage = 0x4c4144;
constexpr uint32_t kTemplate = 0x10000, kHeightOut = 0x10400, kPosOut = 0x10404, kFontWord = 0x10408,
                   kFontPath = 0x10500, kPlain = 0x20000;
constexpr uint32_t kWidth = 640, kHeight = 480, kPitch = 2 * kWidth, kFieldRoom = 200;

void answer_one(CpuContext& ctx) { return_cdecl(ctx, 1); }

struct Guest {
    CpuContext& ctx;
    uint32_t picture;
};

Guest& game() {
    static GuestMemory memory;
    static CpuContext ctx;
    static Guest* guest = nullptr;
    if (guest != nullptr) return *guest;
    fuzz::open_game_guest(ctx, memory,
                          {{0x5255d4, "kernel32.dll", "CreateFileA"}, {0x5255d0, "kernel32.dll", "ReadFile"},
                           {0x5255bc, "kernel32.dll", "GetFileSize"}, {0x5255ec, "kernel32.dll", "CloseHandle"}});
    ctx.guest_functions.insert(0x461e90, fuzz::display_value);
    ctx.guest_functions.insert(0x436ef0, answer_one);  // the word sound
    write8(ctx, kBytesPerPixel, 2);
    write32(ctx, kPixelFormat, 1);
    write_guest_cstr(ctx, kDoubleByteLanguage, "dbcs");
    // A font of 223 glyphs, 1 to 7 wide and 1 to 11 high, as both global fonts.
    std::vector<mods::SpriteFrameImage> glyphs;
    for (int32_t g = 0; g < 223; ++g) {
        int32_t w = 1 + g % 7, h = 1 + g % 11;
        glyphs.push_back({w, h, 0, h - 1, std::vector<uint8_t>(static_cast<size_t>(w * h), static_cast<uint8_t>(1 + g % 4))});
    }
    std::vector<uint8_t> font = mods::write_sprite_set(glyphs);
    fuzz::write_file(fuzz::scratch_folder() / "font.lib", font.data(), font.size());
    write_guest_cstr(ctx, kFontPath, "font.lib");
    FUZZ_CHECK(call_guest_cdecl(ctx, kFontLoad, {kFontWord, kFontPath, 12, 4, 1}) == 1);
    write32(ctx, kGlobalFont0, read32(ctx, kFontWord));
    write32(ctx, kGlobalFont1, read32(ctx, kFontWord));
    // The page template: a box of 200 x 300 at (100, 50), the font, four colours, the file and a tab at 100.
    fill_guest(ctx, kTemplate, 0, kPageSize);
    const uint32_t box[5] = {100, 50, 200, 300, read32(ctx, kFontWord)};
    for (uint32_t i = 0; i < 5; ++i) write32(ctx, kTemplate + 8 + 4 * i, box[i]);
    for (uint32_t k = 0; k < 4; ++k) write16(ctx, kTemplate + 0x1c + 2 * k, static_cast<uint16_t>(0xffff - 0x1111 * k));
    write_guest_cstr(ctx, kTemplate + 0x24, "text.lcl");
    write32(ctx, kTemplate + 0x1fd, 100);
    write32(ctx, kPageOriginX, 0);
    write32(ctx, kPageOriginY, 0);
    write32(ctx, kPageWidth, 200);
    guest = new Guest{ctx, guest_alloc(ctx, kPitch * kHeight)};
    return *guest;
}

// A text file as the game stores it: marked and coded by the game's own coder.
std::vector<uint8_t> marked(const std::string& text) {
    CpuContext& ctx = game().ctx;
    write_guest_cstr(ctx, kPlain + 1, text);
    write32(ctx, kHeightOut, static_cast<uint32_t>(text.size()));
    call_guest_cdecl(ctx, kMarkedText, {kPlain, 0, 0xff, kHeightOut});
    std::vector<uint8_t> out(read32(ctx, kHeightOut));
    copy_from_guest(ctx, out.data(), kPlain, static_cast<uint32_t>(out.size()));
    return out;
}

void make_seeds(const std::filesystem::path& folder) {
    struct Seed {
        const char* name;
        char a, b;
        uint8_t choice;
        std::string text;
    };
    const std::string long_field = "{:CD}" + std::string(220, 'q');
    const Seed seeds[] = {
        {"whole_file", '#', '#', 0xfe, "aaa bb cc dd eee ffff gg h iiiiiiiiiiiiiiiiiiiiiiiiiiiiii jj"},
        {"section", 'A', 'B', 0x06, "intro{:AB}\r\nxy@z{*}more{:CD}name|rest"},
        {"markup", 'A', 'B', 0xfe, "{:AB}a{#2}bc{#1}d{#0}e{\xa7" "1}fg#tab@next{*}"},
        {"long_field", 'C', 'D', 0x10, long_field},
        {"missing_section", 'X', 'Y', 0x00, "{:AB}x"},
        {"double_byte", '#', '#', 0xff, "\x82\xa0\x82\xa2 \x88\x9f\x88\xa0 ab"},
        {"many_lines", '#', '#', 0xfe, [] {
             std::string t;
             for (int i = 0; i < 150; ++i) t += "x@";
             return t;
         }()},
    };
    for (const Seed& s : seeds) {
        for (bool code : {false, true}) {
            std::vector<uint8_t> input = {static_cast<uint8_t>(s.a), static_cast<uint8_t>(s.b), s.choice};
            std::vector<uint8_t> file = code ? marked(s.text) : std::vector<uint8_t>(s.text.begin(), s.text.end());
            input.insert(input.end(), file.begin(), file.end());
            fuzz::write_file(folder / (std::string(code ? "marked_" : "plain_") + s.name), input.data(), input.size());
        }
    }
}
FUZZ_SEEDS(make_seeds);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    Guest& guest = game();
    CpuContext& ctx = guest.ctx;
    const uint32_t top = fuzz::begin_input(ctx);
    const uint8_t a = data[0], b = data[1], choice = data[2];
    fuzz::write_file(fuzz::scratch_folder() / "text.lcl", data + 3, size - 3);
    write_guest_cstr(ctx, kStartupText, (choice & 1) != 0 ? "dbcs" : "english");
    // The drawing's limits: none, or a count of characters, words or lines.
    const uint32_t limit = choice >> 1, none = 0xFFFFFFFFu;
    const uint32_t chars = limit >= 96 ? none : limit % 32 == 0 ? none : limit;
    const uint32_t words = limit < 32 || limit >= 96 ? none : limit - 32 + 1;
    const uint32_t lines = limit < 64 || limit >= 96 ? none : limit - 64 + 1;
    const size_t held = guest_heap_held_blocks(ctx);
    const uint32_t field = guest_alloc(ctx, kFieldRoom);
    const uint32_t page = kPages + kPageSize * kPage;
    uint32_t esp = ctx.esp;

    write32(ctx, kWordsSounded, 0);
    uint32_t parsed = call_guest_cdecl(ctx, kParse, {kPage, kTemplate, kHeightOut, a, b});
    FUZZ_CHECK(ctx.esp == esp);
    FUZZ_CHECK(ctx.host->group<FileTable>().files.empty());
    FUZZ_CHECK(parsed == read32(ctx, page));
    if (parsed == 1) {
        uint32_t line_count = read32(ctx, page + 0x1f9);
        FUZZ_CHECK(line_count >= 1 && line_count <= 100);
        // The lookups of the parsed section and of the whole file's first section letters.
        for (auto [x, y] : {std::pair<uint32_t, uint32_t>{a, b}, {data[3 % size], data[4 % size]}}) {
            if (call_guest_cdecl(ctx, kFindSection, {kPage, kPosOut, x, y}) == 1)
                FUZZ_CHECK(read32(ctx, kPosOut) >= 5 && read32(ctx, kPosOut) <= size - 3 + 5);
            if (call_guest_cdecl(ctx, kSectionField, {kPage, x, y, field}) == 1)
                FUZZ_CHECK(guest_strlen(ctx, field) < kFieldRoom);
        }
        FUZZ_CHECK(call_guest_cdecl(ctx, kDraw, {kPage, guest.picture, kPitch, chars, words, lines}) <= 1);
        FUZZ_CHECK(ctx.esp == esp);
        FUZZ_CHECK(call_guest_cdecl(ctx, kRelease, {kPage}) == 1);
    }
    FUZZ_CHECK(read32(ctx, page) == 0);
    for (uint32_t h = 1; h <= 100; ++h) FUZZ_CHECK(read32(ctx, kTrackedTable + kRecordSize * h) == 0);
    guest_free(ctx, field);
    FUZZ_CHECK(guest_heap_held_blocks(ctx) == held);
    fuzz::end_input(ctx, top);
    return 0;
}
