// The game's picture drawing over a picture file: bmp_file_draw reads the file through the game's BMP reader and
// draws it into a 640 x 480 picture of 16-bit pixels at a place and with a key the input chooses. Whatever the
// file holds, nothing is written outside the picture or the reader's blocks (guarded guest blocks), every
// tracked block goes back whether the draw succeeds or fails, and no file stays open. The seeds are 8-bit
// pictures of our own making and a 24-bit picture of the game's own writer (which the draw refuses).
//
// Input: a byte choosing the place and the display's pixel format, a byte for the key (255: none), then the file.
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cpu/guest_calls.h"
#include "host/kernel32/files.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "game_guest.h"
#include "support.h"

namespace {

using namespace recomp;

constexpr uint32_t kDraw = 0x4643e0, kSave = 0x463f90;
constexpr uint32_t kTrackedTable = 0x50de50, kRecordSize = 74;
constexpr uint32_t kBytesPerPixel = 0x512a60, kPixelFormat = 0x512aa0, kSaveNameFormat = 0x4cb394,
                   kScreenshotCounter = 0x514130;
constexpr uint32_t kPath = 0x10000, kSaveName = 0x10100;
constexpr uint32_t kWidth = 640, kHeight = 480, kPitch = 2 * kWidth;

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
                           {0x5255b4, "kernel32.dll", "WriteFile"}, {0x5255bc, "kernel32.dll", "GetFileSize"},
                           {0x5255cc, "kernel32.dll", "SetFilePointer"}, {0x5255ec, "kernel32.dll", "CloseHandle"},
                           {0x52584c, "user32.dll", "wsprintfA"}});
    ctx.guest_functions.insert(0x461e90, fuzz::display_value);
    write8(ctx, kBytesPerPixel, 2);
    write_guest_cstr(ctx, kPath, "picture.bmp");
    guest = new Guest{ctx, guest_alloc(ctx, kPitch * kHeight)};
    return *guest;
}

// An 8-bit picture of our own making: the headers, a grey palette and the rows (or run-length data).
std::vector<uint8_t> bmp8(int32_t width, int32_t height, uint32_t compression, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out(54 + 1024, 0);
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&out[at], &v, 2); };
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<uint32_t>(out.size() + data.size()));
    put32(10, 54 + 1024);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    put16(26, 1);
    put16(28, 8);
    put32(30, compression);
    for (uint32_t i = 0; i < 256; ++i) out[54 + 4 * i] = out[55 + 4 * i] = out[56 + 4 * i] = static_cast<uint8_t>(i);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

void make_seeds(const std::filesystem::path& folder) {
    auto rows = [](int32_t width, int32_t height) {
        std::vector<uint8_t> d;
        int32_t stride = (width + 3) / 4 * 4;
        for (int32_t r = 0; r < height; ++r)
            for (int32_t c = 0; c < stride; ++c) d.push_back(static_cast<uint8_t>(r * 7 + c));
        return d;
    };
    // A 24-bit picture of the game's own writer: a 20 x 10 rectangle of a 16-bit screen, saved whole.
    CpuContext& ctx = game().ctx;
    write_guest_cstr(ctx, kSaveNameFormat, "shot%s%d.bmp");
    write_guest_cstr(ctx, kSaveName, "_");
    write32(ctx, kPixelFormat, 1);
    for (uint32_t i = 0; i < kPitch * 16; i += 2) write16(ctx, game().picture + i, static_cast<uint16_t>(i * 37));
    FUZZ_CHECK(call_guest_cdecl(ctx, kSave, {kSaveName, 0, 0, 20, 10, kWidth, game().picture, 0xFFFFFFFFu, 0,
                                             0x3ff00000}) == 1);
    std::filesystem::path shot = fuzz::scratch_folder() / ("shot_" + std::to_string(read32(ctx, kScreenshotCounter)) + ".bmp");
    struct Seed {
        const char* name;
        uint8_t place, key;
        std::vector<uint8_t> file;
    };
    std::vector<Seed> seeds = {
        {"plain_100x50", 0x00, 0xFF, bmp8(100, 50, 0, rows(100, 50))},
        {"plain_13x3_keyed_left", 0x0a, 0x07, bmp8(13, 3, 0, rows(13, 3))},
        {"rle8_runs_bottom_right", 0x15, 0xFF, bmp8(4, 3, 1, {2, 9, 0, 3, 1, 2, 3, 0, 0, 4, 7, 0, 1})},
        {"short_file_555", 0x21, 0xFF, bmp8(100, 50, 0, rows(10, 3))},
        {"whole_screen", 0x00, 0x00, bmp8(640, 480, 0, {})},
    };
    std::ifstream in(shot, std::ios::binary);
    seeds.push_back({"game_saved_24bit", 0x00, 0xFF, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
    FUZZ_CHECK(seeds.back().file.size() > 54);
    for (const Seed& s : seeds) {
        std::vector<uint8_t> input = {s.place, s.key};
        input.insert(input.end(), s.file.begin(), s.file.end());
        fuzz::write_file(folder / s.name, input.data(), input.size());
    }
}
FUZZ_SEEDS(make_seeds);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // A picture of more than 16 million pixels takes a block of that size and has it written: too much for a
    // run of millions of inputs. Pictures too large for the heap's whole range are still drawn (and refused).
    if (size >= 2 + 26) {
        int32_t width = 0, height = 0;
        std::memcpy(&width, data + 2 + 18, 4);
        std::memcpy(&height, data + 2 + 22, 4);
        uint64_t area = width > 0 && height > 0 ? uint64_t(width) * uint64_t(height) : 0;
        if (area > (1u << 24) && area < 0x40000000u) return 0;
    }
    Guest& guest = game();
    CpuContext& ctx = guest.ctx;
    const uint32_t top = fuzz::begin_input(ctx);
    fuzz::write_file(fuzz::scratch_folder() / "picture.bmp", data + 2, size - 2);
    // Bits 0 to 3 of the first byte: the place, at a corner, in the middle or partly outside; bits 4 and 5: the
    // pixel format (RGB565, RGB555, or one the colour table refuses).
    static const int32_t kPlaces[16][2] = {{0, 0},     {320, 240}, {-50, -20}, {600, 450}, {639, 479}, {640, 0},
                                           {0, 480},   {-99, 10},  {10, -49},  {-100, -50}, {-5, 0},  {630, 470},
                                           {1, 1},     {-1000000, 5}, {5, 1000000}, {2147483600, 0}};
    const int32_t x = kPlaces[data[0] & 15][0], y = kPlaces[data[0] & 15][1];
    write32(ctx, kPixelFormat, std::array<uint32_t, 4>{1, 2, 0, 1}[(data[0] >> 4) & 3]);
    const uint32_t key = data[1] == 0xFF ? 0xFFFFFFFFu : data[1];
    const size_t held = guest_heap_held_blocks(ctx);
    uint32_t esp = ctx.esp;
    uint32_t drawn = call_guest_cdecl(ctx, kDraw, {kPath, guest.picture, kPitch, static_cast<uint32_t>(x),
                                                   static_cast<uint32_t>(y), key});
    FUZZ_CHECK(ctx.esp == esp);
    FUZZ_CHECK(drawn == 0 || drawn == 1);
    FUZZ_CHECK(ctx.host->group<FileTable>().files.empty());
    for (uint32_t h = 0; h <= 100; ++h) FUZZ_CHECK(read32(ctx, kTrackedTable + kRecordSize * h) == 0);
    FUZZ_CHECK(guest_heap_held_blocks(ctx) == held);
    fuzz::end_input(ctx, top);
    return 0;
}
