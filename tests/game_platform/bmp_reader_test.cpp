// The BMP reader on files of the test's own making, read through the file wrappers and the runtime's files.
#include <gtest/gtest.h>

#include <cstring>

#include "game_platform/platform_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kReadHeader = 0x42b500, kLoadPalette = 0x42b5f0, kLoadPixels = 0x42b800;
// Guest addresses for the routines' arguments, spaced so that no buffer reaches the next: the
// palette needs 4 + 256 * 4 = 1028 bytes and has 4096.
constexpr uint32_t kPath = 0x20001000, kFileHeader = 0x20001100, kInfoHeader = 0x20001200, kPalette = 0x20002000,
                   kPixels = 0x20003000;

// The defaults describe a 4 x 2 picture with 8 bits per pixel and no compression. Its rows are 4
// bytes wide and need no padding, so 8 data bytes fill it exactly.
struct Bmp {
    int32_t width = 4, height = 2;
    uint16_t bits = 8;
    uint32_t compression = 0;
    char type[2] = {'B', 'M'};
    std::vector<uint8_t> data;  // what follows the colour table

    std::vector<uint8_t> bytes() const {
        // 14 bytes of file header, 40 of info header and 256 colours of 4 bytes. The vector starts
        // zeroed, so header fields not set below read as 0.
        std::vector<uint8_t> out(54 + 1024);
        // memcpy is used because some fields are unaligned, such as the 32-bit size at offset 2.
        auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&out[at], &v, 2); };
        auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
        out[0] = static_cast<uint8_t>(type[0]);
        out[1] = static_cast<uint8_t>(type[1]);
        put32(2, static_cast<uint32_t>(out.size() + data.size()));
        // The full colour table is written whatever the bit count says, so the pixels start at
        // 1078 in every file made here.
        put32(10, 54 + 1024);
        put32(14, 40);
        // The cast keeps the bit pattern, so a negative width or height reaches the reader as a
        // negative number.
        put32(18, static_cast<uint32_t>(width));
        put32(22, static_cast<uint32_t>(height));
        put16(26, 1);
        put16(28, bits);
        put32(30, compression);
        // The three channels differ in nearly every entry, so a swapped channel shows: entry 200
        // is stored as 200, 55, 100. The fourth byte stays 0.
        for (uint32_t i = 0; i < 256; ++i) {  // blue i, green 255 - i, red i / 2
            out[54 + 4 * i] = static_cast<uint8_t>(i);
            out[55 + 4 * i] = static_cast<uint8_t>(255 - i);
            out[56 + 4 * i] = static_cast<uint8_t>(i / 2);
        }
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
};

class BmpReader : public PlatformTest {
protected:
    // The path lies in guest memory, where the routines read it; a test can overwrite it to name
    // another file.
    BmpReader() {
        bind_file_services();
        put_text(kPath, "pic.bmp");
    }
    void write_bmp(const Bmp& bmp) { make_file("pic.bmp", bmp.bytes()); }
    // Loads the pixels into a buffer laid with 0xEE (guard bytes behind the picture included).
    uint32_t load_pixels(const Bmp& bmp, std::vector<uint8_t>* out, size_t guard = 16) {
        write_bmp(bmp);
        // A negative side counts as 0 here; cast directly to size_t it would ask for an enormous
        // buffer.
        size_t size = static_cast<size_t>(std::max(bmp.width, 0)) * static_cast<size_t>(std::max(bmp.height, 0));
        // 0xEE marks bytes that the reader did not write, which tells an untouched pixel from one
        // written as 0. For the default picture that is 8 pixels and 16 guard bytes.
        fill_guest(ctx, kPixels, 0xEE, static_cast<uint32_t>(size + guard));
        uint32_t result = call_cdecl(kLoadPixels, {kPath, kPixels});
        *out = get_bytes(kPixels, size + guard);
        return result;
    }
    // Builds the expected buffer: the rows in output order, top row first, followed by the
    // untouched guard bytes.
    std::vector<uint8_t> rows(std::initializer_list<std::vector<uint8_t>> rows_top_down, size_t guard = 16) {
        std::vector<uint8_t> out;
        for (const auto& r : rows_top_down) out.insert(out.end(), r.begin(), r.end());
        out.insert(out.end(), guard, 0xEE);
        return out;
    }
};

TEST_F(BmpReader, HeadersAreCopiedAndOnlyMBIsRefused) {
    Bmp bmp;
    write_bmp(bmp);
    EXPECT_EQ(call_cdecl(kReadHeader, {kPath, kFileHeader, kInfoHeader}), 1u);
    std::vector<uint8_t> file = bmp.bytes();
    EXPECT_EQ(get_bytes(kFileHeader, 14), std::vector<uint8_t>(file.begin(), file.begin() + 14));
    // Offset 4 of the info header is the width, so this shows that the second header was read from
    // behind the 14 bytes of the first.
    EXPECT_EQ(read32(ctx, kInfoHeader + 4), 4u);
    struct Case {
        char a, b;
        uint32_t result;
    } cases[] = {{'B', 'M', 1}, {'M', 'B', 0}, {'X', 'Y', 1}, {0, 0, 1}};
    // The three routines are run on the same file because they give the same answer to its two
    // type bytes.
    for (const Case& c : cases) {
        bmp.type[0] = c.a;
        bmp.type[1] = c.b;
        write_bmp(bmp);
        EXPECT_EQ(call_cdecl(kReadHeader, {kPath, kFileHeader, kInfoHeader}), c.result) << c.a << c.b;
        EXPECT_EQ(call_cdecl(kLoadPalette, {kPath, kPalette, 0, 255}), c.result) << c.a << c.b;
        std::vector<uint8_t> pixels;
        // The first two calls need no pixels; the load does, and load_pixels writes the file again
        // with these 8 bytes.
        bmp.data.assign(8, 1);
        EXPECT_EQ(load_pixels(bmp, &pixels), c.result) << c.a << c.b;
    }
    // Counts the files left open after both accepted and refused headers, so each way out has to
    // close its file.
    EXPECT_EQ(open_files(), 0u);
}

TEST_F(BmpReader, PaletteEntriesTurnIntoRedGreenBlueWithNoCollapse) {
    Bmp bmp;
    write_bmp(bmp);
    // 1028 bytes are the 4-byte head and 256 entries; 0x77 shows which of them the call leaves
    // alone.
    fill_guest(ctx, kPalette, 0x77, 1028);
    EXPECT_EQ(call_cdecl(kLoadPalette, {kPath, kPalette, 1, 200}), 1u);
    // The head of a Windows LOGPALETTE: version 0x300, then the number of entries. It says 256
    // even though this call fills just entries 1 to 200.
    EXPECT_EQ(read16(ctx, kPalette), 0x300);
    EXPECT_EQ(read16(ctx, kPalette + 2), 256);
    // Entry 0 lies before the range and keeps 0x77. Entry 1 is blue 1, green 254, red 0 in the
    // file and becomes 0, 254, 1; the 4 behind it is PC_NOCOLLAPSE.
    EXPECT_EQ(get_bytes(kPalette + 4, 8), (std::vector<uint8_t>{0x77, 0x77, 0x77, 0x77, 0, 254, 1, 4}));
    // The last index is included: entry 200 is converted and entry 201 is not.
    EXPECT_EQ(get_bytes(kPalette + 4 + 4 * 200, 8), (std::vector<uint8_t>{100, 55, 200, 4, 0x77, 0x77, 0x77, 0x77}));

    fill_guest(ctx, kPalette, 0x77, 1028);
    EXPECT_EQ(call_cdecl(kLoadPalette, {kPath, kPalette, 9, 3}), 1u) << "first above last touches no entry";
    // Both head words read as one little-endian value: 0x0300 in the low half and 256, or 0x0100,
    // in the high half. The head is written even when the range is empty.
    EXPECT_EQ(read32(ctx, kPalette), 0x01000300u);
    EXPECT_EQ(get_bytes(kPalette + 4, 1024), std::vector<uint8_t>(1024, 0x77));
}

TEST_F(BmpReader, BitCountsThatThePaletteAndThePixelsRefuse) {
    // The two routines check the bit count separately: of these values the palette refuses 24,
    // while the pixels accept nothing but 8.
    struct Case {
        uint16_t bits;
        uint32_t palette, pixels;
    } cases[] = {{8, 1, 1}, {4, 1, 0}, {24, 0, 0}, {1, 1, 0}, {16, 1, 0}};
    for (const Case& c : cases) {
        Bmp bmp;
        bmp.bits = c.bits;
        bmp.data.assign(8, 3);
        write_bmp(bmp);
        EXPECT_EQ(call_cdecl(kLoadPalette, {kPath, kPalette, 0, 255}), c.palette) << c.bits;
        std::vector<uint8_t> pixels;
        EXPECT_EQ(load_pixels(bmp, &pixels), c.pixels) << c.bits;
        if (c.pixels == 0) {
            // A refusal comes before any pixel is written, so the 8 picture bytes keep their
            // filling along with the 16 guard bytes.
            EXPECT_EQ(pixels, std::vector<uint8_t>(8 + 16, 0xEE)) << c.bits;
        }
    }
}

TEST_F(BmpReader, PlainRowsArePaddedInTheFileAndNotInTheOutput) {
    Bmp bmp;
    bmp.width = 13;
    bmp.height = 3;
    // Each pixel value encodes its place, 16 * row + x, so the last one of the top row is 16 * 2 +
    // 12 = 44. The three padding bytes are 0xFF, a value no pixel has.
    for (uint8_t row = 0; row < 3; ++row)  // bottom row first, 16 bytes each
        for (uint8_t x = 0; x < 16; ++x) bmp.data.push_back(x < 13 ? static_cast<uint8_t>(16 * row + x) : 0xFF);
    std::vector<uint8_t> pixels;
    EXPECT_EQ(load_pixels(bmp, &pixels), 1u);
    std::vector<uint8_t> expected;
    // The file stores the bottom row first and the output begins with the top one, so the rows are
    // expected in reverse.
    for (int row = 2; row >= 0; --row)
        for (uint8_t x = 0; x < 13; ++x) expected.push_back(static_cast<uint8_t>(16 * row + x));
    expected.insert(expected.end(), 16, 0xEE);
    EXPECT_EQ(pixels, expected);
    EXPECT_EQ(heap_doubles().allocated, (std::vector<uint32_t>{17 * 3})) << "(width + 4) x height";
    // The one work block is given back before the routine returns.
    EXPECT_EQ(heap_doubles().freed.size(), 1u);
    EXPECT_EQ(get_cstr(0x50de50 + 24), "@4c266c");
    EXPECT_EQ(open_files(), 0u);
}

TEST_F(BmpReader, AShortFileLeavesZerosInTheMissingRows) {
    Bmp bmp;
    bmp.data = {1, 2, 3, 4};  // the bottom row only
    std::vector<uint8_t> pixels;
    EXPECT_EQ(load_pixels(bmp, &pixels), 1u);
    // The missing top row is 0 and not 0xEE, so the whole picture is written out even when the
    // file ends early, and the call still succeeds.
    EXPECT_EQ(pixels, rows({{0, 0, 0, 0}, {1, 2, 3, 4}}));
}

TEST_F(BmpReader, Rle8RunsLiteralsDeltasAndEnds) {
    // Each stream is for a 4 x 2 picture and starts at the bottom left. In the delta case, 1 1
    // writes a 1 at x 0, 0 2 2 1 moves from x 1 to x 3 and one row up, and 1 3 writes the 3 in the
    // last column of the top row.
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        std::vector<uint8_t> top_down;
    } cases[] = {
        {"runs and end of line", {2, 7, 2, 8, 0, 0, 4, 9, 0, 1}, {9, 9, 9, 9, 7, 7, 8, 8}},
        {"odd literal skips a pad byte", {0, 3, 1, 2, 3, 0xAA, 1, 5, 0, 1}, {0xEE, 0xEE, 0xEE, 0xEE, 1, 2, 3, 5}},
        {"even literal has no pad", {0, 4, 1, 2, 3, 4, 0, 0, 0, 4, 5, 6, 7, 8, 0, 1}, {5, 6, 7, 8, 1, 2, 3, 4}},
        {"delta moves right and up", {1, 1, 0, 2, 2, 1, 1, 3, 0, 1}, {0xEE, 0xEE, 0xEE, 3, 1, 0xEE, 0xEE, 0xEE}},
        {"end of picture stops early", {1, 4, 0, 1, 4, 5}, {0xEE, 0xEE, 0xEE, 0xEE, 4, 0xEE, 0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        Bmp bmp;
        // Compression 1 is BI_RLE8: a count and a value, or a 0 followed by a code, where 0 ends
        // the line, 1 ends the picture, 2 moves the position and 3 or more announces that many
        // literal bytes.
        bmp.compression = 1;
        bmp.data = c.stream;
        std::vector<uint8_t> pixels;
        EXPECT_EQ(load_pixels(bmp, &pixels), 1u) << c.name;
        // Pixels that the stream passes over keep 0xEE, unlike the missing rows of an uncompressed
        // file, which become 0.
        std::vector<uint8_t> expected = c.top_down;
        expected.insert(expected.end(), 16, 0xEE);
        EXPECT_EQ(pixels, expected) << c.name;
    }
}

TEST_F(BmpReader, EndOfLineOnTheTopRowReportsAndStops) {
    Bmp bmp;
    bmp.compression = 1;
    // The first 0 0 moves from the bottom row to the top one. The second comes when no row is left
    // above, which gives the one report; the rows already decoded stay and the result is still 1.
    bmp.data = {4, 1, 0, 0, 4, 2, 0, 0, 0, 1};
    std::vector<uint8_t> pixels;
    std::vector<Report> reports = reports_of([&] { EXPECT_EQ(load_pixels(bmp, &pixels), 1u); });
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(pixels, rows({{2, 2, 2, 2}, {1, 1, 1, 1}}));
}

TEST_F(BmpReader, Rle8WritesStayInsideThePicture) {
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
    } cases[] = {
        {"a run past the row's end", {200, 5, 0, 0, 9, 6, 0, 1}},
        {"a literal past the row's end", {0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 1}},
        {"a delta below the bottom row", {0, 2, 0, 0, 0, 2, 1, 1, 3, 3, 0, 1}},
        {"a delta above the top row", {0, 2, 0, 5, 3, 3, 0, 1}},
        {"no end code", {1, 1, 1, 1, 1, 1}},
        {"a literal longer than the file", {0, 250, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        Bmp bmp;
        bmp.compression = 1;
        bmp.data = c.stream;
        std::vector<uint8_t> pixels;
        // A wider guard than usual, since a run of 200 or a literal of 250 would reach far behind
        // an 8-byte picture.
        EXPECT_EQ(load_pixels(bmp, &pixels, 64), 1u) << c.name;
        // The comparison starts behind the 8 picture bytes: what a damaged stream leaves inside
        // the picture is not laid down, while the bytes after it must be untouched.
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 8, pixels.end()), std::vector<uint8_t>(64, 0xEE)) << c.name;
        EXPECT_EQ(heap_doubles().freed.size(), heap_doubles().allocated.size()) << c.name;
    }
}

TEST_F(BmpReader, SizesWithoutARoomyWorkBlockAreRefused) {
    struct Case {
        // The last two sizes are positive but overflow the work block's size, (width + 4) x
        // height, in 32 bits: 0x80000003 * 2 wraps to 6, and 0x10004 * 0x10000 wraps to 0x40000.
        int32_t width, height;
    } cases[] = {{0, 4}, {4, 0}, {-4, 4}, {4, -4}, {0x7FFFFFFF, 2}, {0x10000, 0x10000}};
    for (const Case& c : cases) {
        Bmp bmp;
        bmp.width = c.width;
        bmp.height = c.height;
        bmp.data.assign(16, 1);
        write_bmp(bmp);
        // load_pixels is not used here because it sizes its own buffer from the picture, which
        // would be about 4 GB for 0x7FFFFFFF x 2.
        fill_guest(ctx, kPixels, 0xEE, 16);
        EXPECT_EQ(call_cdecl(kLoadPixels, {kPath, kPixels}), 0u) << c.width << "x" << c.height;
        EXPECT_EQ(get_bytes(kPixels, 16), std::vector<uint8_t>(16, 0xEE));
    }
    // The sizes are refused before the heap is asked for anything, so there is no block to give
    // back.
    EXPECT_TRUE(heap_doubles().allocated.empty());
    EXPECT_EQ(open_files(), 0u);
}

TEST_F(BmpReader, AnotherCompressionDecodesNothingAndSucceeds) {
    Bmp bmp;
    // 2 is BI_RLE4, which does not belong to an 8-bit picture. The call answers 1 without touching
    // the buffer, so a result of 1 does not prove that pixels were written.
    bmp.compression = 2;
    bmp.data.assign(8, 5);
    std::vector<uint8_t> pixels;
    EXPECT_EQ(load_pixels(bmp, &pixels), 1u);
    EXPECT_EQ(pixels, std::vector<uint8_t>(8 + 16, 0xEE));
}

TEST_F(BmpReader, AMissingFileFailsEveryRoutine) {
    put_text(kPath, "none.bmp");
    // The data-file open answers 1; the first read of the invalid handle fails.
    std::vector<Report> reports = reports_of([&] {
        EXPECT_EQ(call_cdecl(kReadHeader, {kPath, kFileHeader, kInfoHeader}), 0u);
        EXPECT_EQ(call_cdecl(kLoadPalette, {kPath, kPalette, 0, 255}), 0u);
        EXPECT_EQ(call_cdecl(kLoadPixels, {kPath, kPixels}), 0u);
    });
    // One report for each of the three calls.
    EXPECT_EQ(reports.size(), 3u);
    EXPECT_EQ(open_files(), 0u);
}

TEST_F(BmpReader, AFailedWorkBlockFailsThePixels) {
    Bmp bmp;
    bmp.data.assign(8, 5);
    heap_doubles().fail = true;
    std::vector<uint8_t> pixels;
    EXPECT_EQ(load_pixels(bmp, &pixels), 0u);
    // The file is already open when the block is requested, so this failure has to close it on the
    // way out.
    EXPECT_EQ(open_files(), 0u);
}

}  // namespace
}  // namespace recomp::test
