// Drawing a BMP file into a 16-bit buffer, and saving a screen rectangle as a 24-bit BMP file.
#include <gtest/gtest.h>

#include <cstring>

#include "draw_fixture.h"
#include "host/mod/guest_string.h"

namespace recomp::test {
namespace {

constexpr uint32_t kDrawFile = 0x4643e0, kSave = 0x463f90, kWidthFn = 0x4647c0, kHeightFn = 0x4647d0;
constexpr uint32_t kPath = 0x20005000, kDst = 0x20100000, kBase = 0x20400000, kNameFormat = 0x4cb394;
constexpr uint32_t kCounter = 0x514130, kTrackedTable = 0x50de50;

struct SavedFile {
    std::string name;
    std::vector<uint8_t> bytes;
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
        set_display(2, 1);
        game_double<0x4389e0>("data_file_open", 2);
        game_double<0x438b90>("file_size", 2);
        plan(0x438b90).effect = [](CpuContext& c) {
            write32(c, arg(c, 1), 1078 + 100 * 50);
            return 1u;
        };
        import_double<0x5255ec>("CloseHandle", 1);
        game_double<0x42b800>("bmp_load_pixels", 2);
        game_double<0x42b500>("bmp_read_header", 3);
        plan(0x42b500).effect = [](CpuContext& c) {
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
            saved().name = read_guest_cstr(c, arg(c, 0));
            saved().bytes.clear();
            ++saved().creates;
            return 0x140u;
        };
        import_double<0x5255b4>("WriteFile", 5);
        plan(0x5255b4).effect = [](CpuContext& c) {
            uint32_t at = arg(c, 1), n = arg(c, 2);
            for (uint32_t i = 0; i < n; ++i) saved().bytes.push_back(read8(c, at + i));
            write32(c, arg(c, 3), n);
            return 1u;
        };
    }
    static uint32_t word(size_t at) {
        uint32_t v;
        std::memcpy(&v, saved().bytes.data() + at, 4);
        return v;
    }
    uint32_t save(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t pitch, int32_t mode, double scale) {
        uint32_t s[2];
        std::memcpy(s, &scale, 8);
        return call_cdecl(kSave, {9, x, y, w, h, pitch, kBase, static_cast<uint32_t>(mode), s[0], s[1]});
    }
};

TEST_F(PictureFiles, APictureIsCutAtTheRightAndBottomEdges) {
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
        uint32_t block = calls_named("bmp_load_pixels")[0].args[1];
        EXPECT_EQ(convert[0].args[0], block + c.source_offset) << c.x;
        EXPECT_EQ(convert[0].args[1], kDst + c.dst_offset) << c.x;
        EXPECT_EQ(convert[0].args[3], 100u) << c.x;  // rows keep their full source length
        EXPECT_EQ(convert[0].args[4], 1280u);
        EXPECT_EQ(convert[0].args[5], c.width) << c.x;
        EXPECT_EQ(convert[0].args[6], c.height) << c.x;
        EXPECT_EQ(call_cdecl(kWidthFn, {}), 100u);
        EXPECT_EQ(call_cdecl(kHeightFn, {}), 50u);
        for (uint32_t h = 0; h < 101; ++h) EXPECT_EQ(read32(ctx, kTrackedTable + 74 * h), 0u);
        take_calls();
    }
}

TEST_F(PictureFiles, APictureWhollyOutsideDrawsNothing) {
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
    EXPECT_EQ(keyed[0].args[7], 0xFEu);
    EXPECT_TRUE(calls_named("convert_rect_8to16").empty());
}

// The size of the tracked block at `block` as its record gives it, or 0 when no record holds it.
uint32_t tracked_size_of(const CpuContext& c, uint32_t block) {
    for (uint32_t h = 0; h < 101; ++h) {
        uint32_t record = kTrackedTable + 74 * h;
        if (read32(c, record) != 0 && read32(c, record + 4) == block) return read32(c, record + 8);
    }
    return 0;
}

TEST_F(PictureFiles, ThePixelBlockHoldsWhatTheReaderWritesWhateverTheFileSize) {
    // The reader writes width x height bytes also when the file holds fewer (a short or run-length coded file).
    struct Case {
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
        if (c.failing_double != 0) plan(c.failing_double).result = 0;
        // More failed draws than the table has records: none may keep one.
        for (int i = 0; i < 120; ++i)
            ASSERT_EQ(call_cdecl(kDrawFile, {kPath, kDst, 1280, 0, 0, 0xFFFFFFFFu}), 0u) << c.step;
        uint32_t taken = 0;
        for (uint32_t h = 0; h < 101; ++h) taken += read32(ctx, kTrackedTable + 74 * h) != 0 ? 1 : 0;
        EXPECT_EQ(taken, 0u) << c.step;
        if (c.failing_double != 0) plan(c.failing_double).result = 1;
        set_display(2, 1);
        EXPECT_EQ(call_cdecl(kDrawFile, {kPath, kDst, 1280, 0, 0, 0xFFFFFFFFu}), 1u) << c.step;
        take_calls();
    }
}

TEST_F(PictureFiles, AHalfSizeSaveKeepsTheLastOfEachTwoByTwoSources) {
    // Source pixel (col, row) of the 640-wide buffer holds an RGB565 value made from both coordinates.
    for (uint32_t row = 34; row < 374; ++row)
        for (uint32_t col = 60; col < 580; ++col)
            write16(ctx, kBase + 2 * (col + row * 640), static_cast<uint16_t>(((col & 31)) | ((row & 63) << 5)));
    put32(kCounter, 0);
    EXPECT_EQ(save(60, 34, 520, 340, 640, -1, 0.5), 1u);
    EXPECT_EQ(saved().name, "shot_9_1.bmp");
    ASSERT_EQ(saved().bytes.size(), 54u + 520u * 340u * 3u);
    EXPECT_EQ(saved().bytes[0], 'B');
    EXPECT_EQ(saved().bytes[1], 'M');
    EXPECT_EQ(word(2), 54u);  // the game's bfSize: the headers only
    EXPECT_EQ(word(10), 54u);
    EXPECT_EQ(word(14), 40u);
    EXPECT_EQ(word(18), 260u);
    EXPECT_EQ(word(22), 170u);
    EXPECT_EQ(word(28) & 0xFFFF, 24u);
    // Output row r (bottom-up) and column c take source column 60 + 2c + 1 and row 373 - (2r + 1).
    for (uint32_t r : {0u, 1u, 84u, 169u}) {
        for (uint32_t c : {0u, 1u, 130u, 259u}) {
            uint32_t col = 60 + 2 * c + 1, row = 373 - (2 * r + 1);
            size_t at = 54 + 3 * (r * 260 + c);
            EXPECT_EQ(saved().bytes[at], static_cast<uint8_t>((col & 31) << 3)) << r << "," << c;
            EXPECT_EQ(saved().bytes[at + 1], static_cast<uint8_t>(((row & 63) << 5) >> 3 & 0xFC)) << r << "," << c;
        }
    }
}

TEST_F(PictureFiles, AModeSetsTheCounterAndTheNextSaveCountsOn) {
    EXPECT_EQ(save(0, 0, 0, 0, 0, 7, 0.0), 1u);
    EXPECT_EQ(read32(ctx, kCounter), 7u);
    EXPECT_EQ(saved().creates, 0);
    EXPECT_EQ(save(0, 0, 4, 2, 640, -1, 1.0), 1u);
    EXPECT_EQ(saved().name, "shot_9_8.bmp");
    EXPECT_EQ(word(18), 4u);
    EXPECT_EQ(word(22), 2u);
}

TEST_F(PictureFiles, AScaleAboveOneIsRefused) {
    for (double scale : {1.5, 2.0, -0.5}) {
        EXPECT_EQ(save(0, 0, 8, 8, 640, -1, scale), 0u) << scale;
        EXPECT_EQ(saved().creates, 0) << scale;
    }
}

}  // namespace
}  // namespace recomp::test
