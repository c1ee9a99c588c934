// Drawing a BMP file into a 16-bit buffer, and saving a screen rectangle as a 24-bit BMP file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "cpu/registration.h"
#include "support/draw_fixture.h"
#include "host/mod/guest_string.h"

namespace recomp::test {
namespace {

// The tests call the game's picture drawer and screen saver by guest address, with file access and
// the BMP reader replaced by doubles, so a picture's size, pixels and palette are whatever a test
// plans. Drawing is judged by the arguments that reach the converters or, with the real converters
// registered, by the pixels in guest memory. Saving is judged by the bytes that the write double
// collects in one static record. Tests that loop over cases have to restore the plans they changed
// and call take_calls, because plans and recorded calls carry over from one case to the next.
constexpr uint32_t kDrawFile = 0x4643e0, kSave = 0x463f90, kWidthFn = 0x4647c0, kHeightFn = 0x4647d0;
// The drawing buffer needs 640 x 480 x 2 = 0x96000 bytes, which end well before the screen that is
// saved from at kBase.
constexpr uint32_t kPath = 0x20005000, kDst = 0x20100000, kBase = 0x20400000, kNameFormat = 0x4cb394;
// The table of tracked blocks has 101 records of 74 bytes. A record whose first word is zero is
// free, which is how the tests look for blocks not given back.
constexpr uint32_t kCounter = 0x514130, kTrackedTable = 0x50de50;

// What the file doubles received. It is static so that their effects and the test reach the same
// record; the fixture clears it because it outlives a test.
struct SavedFile {
    std::string name;
    std::vector<uint8_t> bytes;
    // Counts files really opened: a planned create failure replaces the effect that counts, so it
    // adds nothing here.
    int creates = 0;
};
SavedFile& saved() {
    static SavedFile f;
    return f;
}

class PictureFiles : public DrawTest {
protected:
    PictureFiles() {
        saved() = {};
        // Two bytes per pixel in format 1, which is RGB565; format 2 is RGB555.
        set_display(2, 1);
        game_double<0x4389e0>("data_file_open", 2);
        game_double<0x438b90>("file_size", 2);
        plan(0x438b90).effect = [](CpuContext& c) {
            // 1,078 bytes are the two headers, 14 and 40, and 256 colours of 4 bytes; the 100 x 50
            // pixels follow at one byte each.
            write32(c, arg(c, 1), 1078 + 100 * 50);
            return 1u;
        };
        import_double<0x5255ec>("CloseHandle", 1);
        game_double<0x42b800>("bmp_load_pixels", 2);
        game_double<0x42b500>("bmp_read_header", 3);
        plan(0x42b500).effect = [](CpuContext& c) {
            // Width and height sit at offsets 4 and 8, as in the Windows BITMAPINFOHEADER.
            write32(c, arg(c, 2) + 4, 100);
            write32(c, arg(c, 2) + 8, 50);
            return 1u;
        };
        game_double<0x42b5f0>("bmp_load_palette", 4);
        game_double<0x463b70>("convert_rect_8to16", 7);
        game_double<0x463bc0>("convert_rect_8to16_keyed", 8);
        // Saving: the name through the real wsprintfA, the file through doubles that keep the bytes.
        bind_service(0x52584c, "user32.dll", "wsprintfA");
        put_text(kNameFormat, "shot_%d_%d.bmp");
        import_double<0x5255d4>("CreateFileA", 7, 0x140);
        plan(0x5255d4).effect = [](CpuContext& c) {
            // The name is copied during the call, so later changes to the guest's buffer cannot
            // alter it.
            saved().name = read_guest_cstr(c, arg(c, 0));
            saved().bytes.clear();
            ++saved().creates;
            return 0x140u;
        };
        import_double<0x5255b4>("WriteFile", 5);
        // Bytes are appended in the order of the writes, so the record ends up as the whole file:
        // 14 bytes of file header, 40 of info header, then the pixels from offset 54.
        plan(0x5255b4).effect = [](CpuContext& c) {
            uint32_t at = arg(c, 1), n = arg(c, 2);
            for (uint32_t i = 0; i < n; ++i) saved().bytes.push_back(read8(c, at + i));
            write32(c, arg(c, 3), n);
            return 1u;
        };
    }
    // Copied byte by byte because offsets such as 2, 10 and 18 are not aligned for a 32-bit read.
    // The record must hold at least at + 4 bytes; nothing here checks it.
    static uint32_t word(size_t at) {
        uint32_t v;
        std::memcpy(&v, saved().bytes.data() + at, 4);
        return v;
    }
    // The pitch counts pixels, not bytes. A mode of -1 saves under the next number, while 7 just
    // sets the counter.
    uint32_t save(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t pitch, int32_t mode, double scale) {
        // A double takes two 32-bit stack slots in a cdecl call, the low word first, so its bytes
        // are split in memory order.
        uint32_t s[2];
        std::memcpy(s, &scale, 8);
        return call_cdecl(kSave, {9, x, y, w, h, pitch, kBase, static_cast<uint32_t>(mode), s[0], s[1]});
    }
};

TEST_F(PictureFiles, APictureIsCutAtTheRightAndBottomEdges) {
    // On the 640 x 480 screen a cut picture ends before the last column and row: from x = 600 it
    // gets 639 - 600 = 39 columns, from y = 450 it gets 479 - 450 = 29 rows. At (-10, -5) the
    // source starts 5 rows of 100 and 10 columns in, at 510, and 90 x 45 pixels remain.
    struct Case {
        int32_t x, y;
        uint32_t source_offset, dst_offset, width, height;
    } cases[] = {
        {600, 450, 0, 600 * 2 + 450 * 1280, 39, 29},
        {10, 20, 0, 10 * 2 + 20 * 1280, 100, 50},
        {-10, -5, 10 + 5 * 100, 0, 90, 45},  // left and top: clipped, nothing before the buffer
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call_cdecl(kDrawFile, {kPath, kDst, 1280, static_cast<uint32_t>(c.x), static_cast<uint32_t>(c.y),
                                         0xFFFFFFFFu}),
                  1u);
        auto convert = calls_named("convert_rect_8to16");
        ASSERT_EQ(convert.size(), 1u);
        // The drawer allocates the pixel block itself, so its address is learned from what it
        // handed to the pixel reader.
        uint32_t block = calls_named("bmp_load_pixels")[0].args[1];
        EXPECT_EQ(convert[0].args[0], block + c.source_offset) << c.x;
        EXPECT_EQ(convert[0].args[1], kDst + c.dst_offset) << c.x;
        EXPECT_EQ(convert[0].args[3], 100u) << c.x;  // rows keep their full source length
        EXPECT_EQ(convert[0].args[4], 1280u);
        EXPECT_EQ(convert[0].args[5], c.width) << c.x;
        EXPECT_EQ(convert[0].args[6], c.height) << c.x;
        // The size routines give the picture's own size, also when less of it was drawn.
        EXPECT_EQ(call_cdecl(kWidthFn, {}), 100u);
        EXPECT_EQ(call_cdecl(kHeightFn, {}), 50u);
        // A finished draw leaves no tracked block behind.
        for (uint32_t h = 0; h < 101; ++h) EXPECT_EQ(read32(ctx, kTrackedTable + 74 * h), 0u);
        // Empties the record of calls; otherwise the next case would find two conversions.
        take_calls();
    }
}

TEST_F(PictureFiles, APictureWhollyOutsideDrawsNothing) {
    // At -100 the picture's last column is at -1, and 640 is the first column past the screen.
    // Drawing nothing still counts as success.
    for (int32_t x : {-100, 640, 700}) {
        EXPECT_EQ(call_cdecl(kDrawFile, {kPath, kDst, 1280, static_cast<uint32_t>(x), 0, 0xFFFFFFFFu}), 1u);
        EXPECT_TRUE(calls_named("convert_rect_8to16").empty()) << x;
        take_calls();
    }
}

TEST_F(PictureFiles, AKeyOtherThanMinusOneDrawsKeyed) {
    EXPECT_EQ(call_cdecl(kDrawFile, {kPath, kDst, 1280, 0, 0, 0xFFFFFFFEu}), 1u);
    auto keyed = calls_named("convert_rect_8to16_keyed");
    ASSERT_EQ(keyed.size(), 1u);
    // The converter gets the low byte of the key, since source pixels are 8-bit indexes.
    EXPECT_EQ(keyed[0].args[7], 0xFEu);
    EXPECT_TRUE(calls_named("convert_rect_8to16").empty());
}

// Drawing through the real colour table and converters: the file's pixels and palette come from the reader's
// doubles, made up so that every index of the 100 x 50 picture maps to a colour of its own.
class PictureDrawing : public PictureFiles {
protected:
    PictureDrawing() {
        // The base fixture has already put doubles at these two addresses, so the real functions
        // have to be registered after it has run.
        for (uint32_t address : {0x463b70u, 0x463bc0u}) {
            for (const GuestFunctionEntry& e : registered_guest_functions())
                if (e.address == address) register_function(address, e.fn);
        }
        // The pixels are written without gaps, 100 bytes a row, the same source pitch that the
        // converter is given.
        plan(0x42b800).effect = [](CpuContext& c) {
            for (uint32_t row = 0; row < 50; ++row)
                for (uint32_t col = 0; col < 100; ++col) write8(c, arg(c, 1) + 100 * row + col, index(col, row));
            return 1u;
        };
        plan(0x42b5f0).effect = [](CpuContext& c) {
            for (uint32_t i = 0; i < 256; ++i) {
                // The colours follow a 4-byte head, in entries of 4 bytes with red, green and blue
                // first, the layout of a Windows LOGPALETTE.
                write8(c, arg(c, 1) + 4 + 4 * i, red(i));
                write8(c, arg(c, 1) + 5 + 4 * i, green(i));
                write8(c, arg(c, 1) + 6 + 4 * i, blue(i));
            }
            return 1u;
        };
        for (uint32_t i = 0; i < 640 * 480; ++i) write16(ctx, kDst + 2 * i, kUntouched);
    }
    // No palette colour may pack to this value, or a drawn pixel would pass for an untouched one.
    // In RGB555 it has red 22 and green 18; red 22 needs an index from 176 to 183, and those have
    // green 9.
    static constexpr uint16_t kUntouched = 0x5A5A;
    // The sum wraps at 256: the last pixel, column 99 of row 49, gives 99 + 343 = 442 and so index
    // 186.
    static uint8_t index(uint32_t col, uint32_t row) { return static_cast<uint8_t>((col + 7 * row) & 0xFF); }
    static uint8_t red(uint32_t i) { return static_cast<uint8_t>(i); }
    static uint8_t green(uint32_t i) { return static_cast<uint8_t>(255 - i); }
    // 37 is odd, so i * 37 gives a different byte for each of the 256 indexes.
    static uint8_t blue(uint32_t i) { return static_cast<uint8_t>(i * 37); }
    uint16_t at(uint32_t x, uint32_t y) const { return read16(ctx, kDst + 2 * x + 1280 * y); }
};

TEST_F(PictureDrawing, TheColourTableFollowsTheDisplaysPixelFormat) {
    struct Case {
        uint32_t format;
        uint16_t (*pack)(uint32_t i);
    } cases[] = {
        {1,
         [](uint32_t i) {
             // Index 64 has red 64, green 191 and blue 64, which become 8, 47 and 8 and pack to
             // 0x45E8.
             return static_cast<uint16_t>(((red(i) >> 3) << 11) | ((green(i) >> 2) << 5) | (blue(i) >> 3));
         }},
        {2,
         [](uint32_t i) {
             // Green has five bits here and red sits one bit lower, so index 64 packs to 0x22E8.
             return static_cast<uint16_t>(((red(i) >> 3) << 10) | ((green(i) >> 3) << 5) | (blue(i) >> 3));
         }},
    };
    for (const Case& c : cases) {
        set_display(2, c.format);
        EXPECT_EQ(call_cdecl(kDrawFile, {kPath, kDst, 1280, 10, 20, 0xFFFFFFFFu}), 1u);
        for (uint32_t row : {0u, 1u, 25u, 49u}) {
            for (uint32_t col : {0u, 3u, 64u, 99u}) {
                uint8_t i = index(col, row);
                uint16_t expected = i == 255 ? 0 : c.pack(i);  // entry 255 of the table is always black
                EXPECT_EQ(at(10 + col, 20 + row), expected) << c.format << " " << col << "," << row;
            }
        }
        // The picture covers columns 10 to 109 and rows 20 to 69; these three pixels lie just
        // outside its left, right and bottom edges.
        EXPECT_EQ(at(9, 20), kUntouched);
        EXPECT_EQ(at(110, 20), kUntouched);
        EXPECT_EQ(at(10, 70), kUntouched);
        take_calls();
    }
}

TEST_F(PictureDrawing, AKeyedPictureSkipsThePixelsOfItsKey) {
    set_display(2, 2);
    // Key -2: the pixels of index 0xFE are skipped, every other one is drawn; the key's high bytes are ignored.
    for (uint32_t key : {0xFFFFFFFEu, 0x123456FEu}) {
        // Refilled for each key, because the pixels drawn with the first key would otherwise count
        // as drawn with the second.
        for (uint32_t i = 0; i < 640 * 480; ++i) write16(ctx, kDst + 2 * i, kUntouched);
        EXPECT_EQ(call_cdecl(kDrawFile, {kPath, kDst, 1280, 0, 0, key}), 1u);
        uint32_t skipped = 0, drawn = 0;
        for (uint32_t row = 0; row < 50; ++row) {
            for (uint32_t col = 0; col < 100; ++col) {
                if (index(col, row) == 0xFE) {
                    EXPECT_EQ(at(col, row), kUntouched) << col << "," << row;
                    ++skipped;
                } else if (at(col, row) != kUntouched) {
                    ++drawn;
                }
            }
        }
        EXPECT_EQ(skipped, 14u) << std::hex << key;  // col + 7 row = 254 once in each of rows 23 to 36
        EXPECT_EQ(drawn, 100u * 50u - 14u) << std::hex << key;
        take_calls();
    }
}

TEST_F(PictureFiles, EveryFailingStepOfTheDrawerReportsAndGivesZero) {
    struct Case {
        const char* step;
        std::function<void()> fail;
    } cases[] = {
        {"open", [&] { plan(0x4389e0).result = 0; }},
        {"size", [&] { plan(0x438b90).effect = [](CpuContext&) { return 0u; }; }},
        {"close", [&] { plan(0x5255ec).result = 0; }},
        {"block", [&] { heap_doubles().fail = true; }},
        {"pixels", [&] { plan(0x42b800).result = 0; }},
        {"header", [&] { plan(0x42b500).effect = [](CpuContext&) { return 0u; }; }},
        {"palette", [&] { plan(0x42b5f0).result = 0; }},
        {"colour table", [&] { set_display(1, 0); }},  // an 8-bit display: no table for it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        c.fail();
        // Starts as 1, so the 0 checked below must have come from the call.
        uint32_t result = 1;
        std::vector<Report> reports = reports_of([&] {
            result = call_cdecl(kDrawFile, {kPath, kDst, 1280, 10, 20, 0xFFFFFFFFu});
        });
        EXPECT_EQ(result, 0u);
        // The routines that the drawer calls may report as well, so its own reports are picked out
        // by its address.
        uint32_t own = 0;
        for (const Report& r : reports) own += r.return_address == kDrawFile ? 1 : 0;
        EXPECT_EQ(own, 1u) << "one report of the drawer itself";
        EXPECT_TRUE(calls_named("convert_rect_8to16").empty());
        EXPECT_TRUE(calls_named("convert_rect_8to16_keyed").empty());
        // The next case starts from a working set-up again.
        take_calls();
        plan(0x4389e0).result = 1;
        plan(0x438b90).effect = [](CpuContext& c2) {
            write32(c2, arg(c2, 1), 1078 + 100 * 50);
            return 1u;
        };
        plan(0x5255ec).result = 1;
        heap_doubles().fail = false;
        plan(0x42b800).result = 1;
        plan(0x42b500).effect = [](CpuContext& c2) {
            write32(c2, arg(c2, 2) + 4, 100);
            write32(c2, arg(c2, 2) + 8, 50);
            return 1u;
        };
        plan(0x42b5f0).result = 1;
        set_display(2, 1);
        for (uint32_t h = 0; h < 101; ++h) put32(kTrackedTable + 74 * h, 0);  // no record kept from the failure
    }
    // The releases at the end are checked too.
    game_double<0x44b070>("tracked_free", 1, 0);
    // tracked_free now fails for the rest of the test, which is why this part comes after the
    // loop.
    uint32_t result = 1;
    std::vector<Report> reports =
        reports_of([&] { result = call_cdecl(kDrawFile, {kPath, kDst, 1280, 10, 20, 0xFFFFFFFFu}); });
    EXPECT_EQ(result, 0u);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].return_address, kDrawFile);
    EXPECT_EQ(calls_named("convert_rect_8to16").size(), 1u) << "the picture was drawn before the release failed";
    EXPECT_EQ(calls_named("tracked_free").size(), 1u) << "the first failed release ends the routine";
}

TEST_F(PictureFiles, EveryFailingStepOfTheSaverReportsAndGivesZero) {
    // An 8 x 8 screen, saved below with a pitch of 8, so its rows follow each other directly.
    for (uint32_t i = 0; i < 8 * 8; ++i) write16(ctx, kBase + 2 * i, 0x1234);
    struct Case {
        const char* step;
        std::function<void()> fail;
        int creates;
        // Write calls up to and including the failing one: file header, info header, pixels. The
        // planned failures know a write by its length: 40 bytes for the info header, 8 x 8 x 3 =
        // 192 for the pixels.
        size_t writes;
    } cases[] = {
        {"block", [&] { heap_doubles().fail = true; }, 0, 0},
        {"create", [&] { plan(0x5255d4).effect = [](CpuContext&) { return 0xFFFFFFFFu; }; }, 0, 0},
        {"file header", [&] { plan(0x5255b4).effect = [](CpuContext&) { return 0u; }; }, 1, 1},
        {"info header", [&] { plan(0x5255b4).effect = [](CpuContext& c) { return arg(c, 2) == 40 ? 0u : 1u; }; }, 1, 2},
        {"pixels",
         [&] { plan(0x5255b4).effect = [](CpuContext& c) { return arg(c, 2) == 8 * 8 * 3 ? 0u : 1u; }; }, 1, 3},
        {"close", [&] { plan(0x5255ec).result = 0; }, 1, 3},
        {"release", [&] { game_double<0x44b070>("tracked_free", 1, 0); }, 1, 3},
    };
    // The order of the cases matters: "release" replaces tracked_free for good and so has to be
    // the last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // The create count is checked for each case, so it starts again from zero.
        saved() = {};
        c.fail();
        uint32_t result = 1;
        std::vector<Report> reports = reports_of([&] { result = save(0, 0, 8, 8, 8, -1, 1.0); });
        EXPECT_EQ(result, 0u);
        uint32_t own = 0;
        for (const Report& r : reports) own += r.return_address == kSave ? 1 : 0;
        EXPECT_EQ(own, 1u) << "one report of the saver itself";
        EXPECT_EQ(saved().creates, c.creates);
        EXPECT_EQ(calls_named("WriteFile").size(), c.writes);
        take_calls();
        heap_doubles().fail = false;
        // The failing plans replaced the recording effects, so these are set up again in full.
        plan(0x5255d4).effect = [](CpuContext& c2) {
            saved().name = read_guest_cstr(c2, arg(c2, 0));
            saved().bytes.clear();
            ++saved().creates;
            return 0x140u;
        };
        plan(0x5255b4).effect = [](CpuContext& c2) {
            uint32_t at = arg(c2, 1), n = arg(c2, 2);
            for (uint32_t i = 0; i < n; ++i) saved().bytes.push_back(read8(c2, at + i));
            write32(c2, arg(c2, 3), n);
            return 1u;
        };
        plan(0x5255ec).result = 1;
    }
}

TEST_F(PictureFiles, ARgb555ScreenIsSavedWithFiveBitsPerColour) {
    set_display(2, 2);
    // Row 0 of the 4 x 1 rectangle; bit 15 is no colour in RGB555.
    const uint16_t pixels[4] = {0x7C00, 0x03E0, 0x001F, 0x8421};
    for (uint32_t c = 0; c < 4; ++c) write16(ctx, kBase + 2 * c, pixels[c]);
    EXPECT_EQ(save(0, 0, 4, 1, 640, -1, 1.0), 1u);
    // Four pixels of 3 bytes make a row of 12, already a multiple of 4, so the row needs no
    // padding.
    ASSERT_EQ(saved().bytes.size(), 54u + 12u);
    const uint8_t expected[4][3] = {{0, 0, 0xF8}, {0, 0xF8, 0}, {0xF8, 0, 0}, {0x08, 0x08, 0x08}};  // blue, green, red
    for (uint32_t c = 0; c < 4; ++c)
        for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(saved().bytes[54 + 3 * c + k], expected[c][k]) << c << " " << k;
    // The same pixels read as RGB565 give other bytes: the format word decides.
    set_display(2, 1);
    EXPECT_EQ(save(0, 0, 4, 1, 640, -1, 1.0), 1u);
    // 0x03E0 holds 31 in the six green bits, and 31 x 4 = 0x7C. In the next check 0x7C00 holds 15
    // in the five red bits, and 15 x 8 = 0x78.
    EXPECT_EQ(saved().bytes[54 + 3 * 1 + 1], 0x7Cu) << "green of 0x03e0 in RGB565";
    EXPECT_EQ(saved().bytes[54 + 3 * 0 + 2], 0x78u) << "red of 0x7c00 in RGB565";
}

TEST_F(PictureFiles, AnotherPixelFormatSkipsEveryPixelButKeepsTheSize) {
    // The block the saver takes: whatever it holds stays in the file where no pixel was written.
    for (uint32_t i = 0; i < 4 * 3; ++i) write16(ctx, kBase + 2 * i, 0xFFFF);
    for (uint32_t format : {0u, 3u}) {
        set_display(2, format);
        saved() = {};
        // The heap double tells the address it will give next, so the block can be filled before
        // the saver takes it.
        uint32_t block = heap_doubles().next_block;
        for (uint32_t i = 0; i < 36; ++i) write8(ctx, block + i, 0xA7);
        EXPECT_EQ(save(0, 0, 4, 3, 4, -1, 1.0), 1u) << format;
        ASSERT_EQ(saved().bytes.size(), 54u + 36u);
        EXPECT_EQ(word(18), 4u) << "the column count advances over skipped pixels";
        EXPECT_EQ(word(22), 3u);
        for (uint32_t i = 0; i < 36; ++i) EXPECT_EQ(saved().bytes[54 + i], 0xA7u) << format << " " << i;
    }
}

// The size of the tracked block at `block` as its record gives it, or 0 when no record holds it.
uint32_t tracked_size_of(const CpuContext& c, uint32_t block) {
    // In a record, offset 4 holds the block's address and offset 8 its size. The first word is
    // tested too, so a free record with an old address is not taken for a match.
    for (uint32_t h = 0; h < 101; ++h) {
        uint32_t record = kTrackedTable + 74 * h;
        if (read32(c, record) != 0 && read32(c, record + 4) == block) return read32(c, record + 8);
    }
    return 0;
}

TEST_F(PictureFiles, ThePixelBlockHoldsWhatTheReaderWritesWhateverTheFileSize) {
    // The reader writes width x height bytes also when the file holds fewer (a short or run-length coded file).
    struct Case {
        // The block gets the larger of the file's size and width x height: 1178 grows to 5000,
        // while 1078 + 5200 = 6278 stays. A width of -100 gives no pixel count, so the file's size
        // is used.
        uint32_t file_size;
        int32_t width, height;
        uint32_t block_size;
    } cases[] = {
        {1178, 100, 50, 5000},  // 1,078 bytes of headers and colours and 100 of pixels: 3,900 bytes short
        {0x40, 100, 50, 5000},
        {1078 + 5200, 100, 50, 6278},  // a longer file keeps its own size
        {1178, -100, 50, 1178},        // sizes the reader refuses: the file's size, and the reader fails
    };
    for (const Case& c : cases) {
        uint32_t file_size = c.file_size, width = static_cast<uint32_t>(c.width),
                 height = static_cast<uint32_t>(c.height), seen = 0;
        plan(0x438b90).effect = [file_size](CpuContext& g) {
            write32(g, arg(g, 1), file_size);
            return 1u;
        };
        plan(0x42b500).effect = [width, height](CpuContext& g) {
            write32(g, arg(g, 2) + 4, width);
            write32(g, arg(g, 2) + 8, height);
            return 1u;
        };
        bool refused = c.width <= 0;
        // The size is looked up while the reader runs, because the drawer has given the block back
        // by the time it returns. seen belongs to one pass of the loop, so it starts at 0 for each
        // case.
        plan(0x42b800).effect = [&seen, refused](CpuContext& g) {
            seen = tracked_size_of(g, arg(g, 1));
            return refused ? 0u : 1u;
        };
        EXPECT_EQ(call_cdecl(kDrawFile, {kPath, kDst, 1280, 0, 0, 0xFFFFFFFFu}), refused ? 0u : 1u) << c.file_size;
        EXPECT_EQ(seen, c.block_size) << c.file_size;
        take_calls();
    }
}

TEST_F(PictureFiles, AFailedDrawGivesBackWhatItTook) {
    // Each failing step after the pixel block was taken; an 8-bit display (format 0) makes the colour table's
    // builder take its block and then refuse.
    struct Case {
        const char* step;
        uint32_t failing_double, format;
    } cases[] = {
        {"pixels", 0x42b800, 1},
        {"palette", 0x42b5f0, 1},
        {"colour table", 0, 0},
    };
    for (const Case& c : cases) {
        set_display(2, c.format);
        // The colour table case has no double to fail; its display format alone makes the draw
        // fail.
        if (c.failing_double != 0) plan(c.failing_double).result = 0;
        // More failed draws than the table has records: none may keep one.
        for (int i = 0; i < 120; ++i)
            ASSERT_EQ(call_cdecl(kDrawFile, {kPath, kDst, 1280, 0, 0, 0xFFFFFFFFu}), 0u) << c.step;
        // 120 failed draws against 101 records: one block kept by each would have filled the
        // table.
        uint32_t taken = 0;
        for (uint32_t h = 0; h < 101; ++h) taken += read32(ctx, kTrackedTable + 74 * h) != 0 ? 1 : 0;
        EXPECT_EQ(taken, 0u) << c.step;
        if (c.failing_double != 0) plan(c.failing_double).result = 1;
        set_display(2, 1);
        EXPECT_EQ(call_cdecl(kDrawFile, {kPath, kDst, 1280, 0, 0, 0xFFFFFFFFu}), 1u) << c.step;
        take_calls();
    }
}

// A save that cannot be written and a picture whose size cannot be read: more failures than the tracked table
// has records keep none of them, and every file opened is closed again.
TEST_F(PictureFiles, AFailedSaveOrSizeReadGivesBackWhatItTook) {
    struct Case {
        const char* step;
        std::function<void()> fail;
        bool drawing;
        // Zero when the create fails, since there is no file to close. A close that fails is still
        // one call, and it is not tried again.
        size_t closes;  // of each failed call
    } cases[] = {
        {"create", [&] { plan(0x5255d4).effect = [](CpuContext&) { return 0xFFFFFFFFu; }; }, false, 0},
        {"file header", [&] { plan(0x5255b4).effect = [](CpuContext&) { return 0u; }; }, false, 1},
        {"pixels", [&] { plan(0x5255b4).effect = [](CpuContext& c) { return arg(c, 2) == 8 * 8 * 3 ? 0u : 1u; }; },
         false, 1},
        {"close", [&] { plan(0x5255ec).result = 0; }, false, 1},
        {"picture size", [&] { plan(0x438b90).effect = [](CpuContext&) { return 0u; }; }, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        c.fail();
        for (int i = 0; i < 120; ++i) {
            // One loop serves both routines; the picture size case goes through the drawer, the
            // others through the saver.
            uint32_t result = c.drawing ? call_cdecl(kDrawFile, {kPath, kDst, 1280, 0, 0, 0xFFFFFFFFu})
                                        : save(0, 0, 8, 8, 8, -1, 1.0);
            ASSERT_EQ(result, 0u);
        }
        uint32_t taken = 0;
        for (uint32_t h = 0; h < 101; ++h) taken += read32(ctx, kTrackedTable + 74 * h) != 0 ? 1 : 0;
        EXPECT_EQ(taken, 0u);
        EXPECT_EQ(calls_named("CloseHandle").size(), 120 * c.closes);
        take_calls();
        // The saved bytes are not looked at in this test, so these plain effects are enough: a
        // handle, and a write that reports its full length.
        plan(0x5255d4).effect = [](CpuContext&) { return 0x140u; };
        plan(0x5255b4).effect = [](CpuContext& c2) {
            write32(c2, arg(c2, 3), arg(c2, 2));
            return 1u;
        };
        plan(0x5255ec).result = 1;
        plan(0x438b90).effect = [](CpuContext& c2) {
            write32(c2, arg(c2, 1), 1078 + 100 * 50);
            return 1u;
        };
        // Both routines are tried after each case, so a failure must leave neither of them
        // blocked.
        EXPECT_EQ(save(0, 0, 8, 8, 8, -1, 1.0), 1u) << "a save works again";
        EXPECT_EQ(call_cdecl(kDrawFile, {kPath, kDst, 1280, 0, 0, 0xFFFFFFFFu}), 1u) << "a draw works again";
        take_calls();
    }
}

TEST_F(PictureFiles, AHalfSizeSaveKeepsTheLastOfEachTwoByTwoSources) {
    // Source pixel (col, row) of the 640-wide buffer holds an RGB565 value made from both coordinates.
    for (uint32_t row = 34; row < 374; ++row)
        for (uint32_t col = 60; col < 580; ++col)
            write16(ctx, kBase + 2 * (col + row * 640), static_cast<uint16_t>(((col & 31)) | ((row & 63) << 5)));
    // The counter goes up before it is used, so the first name carries 1.
    put32(kCounter, 0);
    EXPECT_EQ(save(60, 34, 520, 340, 640, -1, 0.5), 1u);
    EXPECT_EQ(saved().name, "shot_9_1.bmp");
    // The write keeps the length of the full rectangle, 530,400 bytes of pixels, although the
    // header gives 260 x 170, whose pixels fill the first 132,600.
    ASSERT_EQ(saved().bytes.size(), 54u + 520u * 340u * 3u);
    EXPECT_EQ(saved().bytes[0], 'B');
    EXPECT_EQ(saved().bytes[1], 'M');
    EXPECT_EQ(word(2), 54u);  // the game's bfSize: the headers only
    EXPECT_EQ(word(10), 54u);
    EXPECT_EQ(word(14), 40u);
    EXPECT_EQ(word(18), 260u);
    EXPECT_EQ(word(22), 170u);
    // The bit count is a 16-bit field at offset 28; the mask drops the two bytes of the next
    // field.
    EXPECT_EQ(word(28) & 0xFFFF, 24u);
    // Output row r (bottom-up) and column c take source column 60 + 2c + 1 and row 373 - (2r + 1).
    for (uint32_t r : {0u, 1u, 84u, 169u}) {
        for (uint32_t c : {0u, 1u, 130u, 259u}) {
            // Output (0, 0) takes column 61 of row 372, and the last, (169, 259), takes column 579
            // of row 34. Of each two by two sources the right column and the upper row are kept.
            uint32_t col = 60 + 2 * c + 1, row = 373 - (2 * r + 1);
            size_t at = 54 + 3 * (r * 260 + c);
            // Column 61 has 29 in its low five bits, so blue is 29 x 8 = 232. Row 372 has 52 in
            // its low six, so green is 52 x 4 = 208.
            EXPECT_EQ(saved().bytes[at], static_cast<uint8_t>((col & 31) << 3)) << r << "," << c;
            EXPECT_EQ(saved().bytes[at + 1], static_cast<uint8_t>(((row & 63) << 5) >> 3 & 0xFC)) << r << "," << c;
        }
    }
}

TEST_F(PictureFiles, AModeSetsTheCounterAndTheNextSaveCountsOn) {
    // With a mode other than -1 the call sets the counter and returns before the scale of 0 or the
    // empty rectangle matters.
    EXPECT_EQ(save(0, 0, 0, 0, 0, 7, 0.0), 1u);
    EXPECT_EQ(read32(ctx, kCounter), 7u);
    EXPECT_EQ(saved().creates, 0);
    EXPECT_EQ(save(0, 0, 4, 2, 640, -1, 1.0), 1u);
    // The counter was set to 7, so the next save carries 8.
    EXPECT_EQ(saved().name, "shot_9_8.bmp");
    EXPECT_EQ(word(18), 4u);
    EXPECT_EQ(word(22), 2u);
}

TEST_F(PictureFiles, AScaleAboveOneIsRefused) {
    // A negative scale is refused like one above 1, and in each case before a file is created.
    for (double scale : {1.5, 2.0, -0.5}) {
        EXPECT_EQ(save(0, 0, 8, 8, 640, -1, scale), 0u) << scale;
        EXPECT_EQ(saved().creates, 0) << scale;
    }
}

}  // namespace
}  // namespace recomp::test
