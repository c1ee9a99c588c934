// Whole picture files: an 8-bit BMP file drawn straight into a 16-bit buffer through a colour table of its own
// palette, and a rectangle of a 16-bit screen buffer saved, shrunk or kept, as a numbered 24-bit BMP file.
#include <algorithm>
#include <cmath>

#include "cpu/registration.h"
#include "sporewake/draw/draw_module.h"

namespace sporewake::draw {

using namespace recomp;

namespace {

constexpr uint32_t kScreenshotCounter = 0x514130, kLastPictureWidth = 0x514134, kLastPictureHeight = 0x514138;
constexpr uint32_t kDrawBlockTag = 0x4cb3ac, kSaveBlockTag = 0x4cb3a0, kSaveNameFormat = 0x4cb394;
constexpr uint32_t kBmpReadHeader = 0x42b500, kBmpLoadPixels = 0x42b800, kTrackedSetDims = 0x44b110;
constexpr uint32_t kConvertRect8to16 = 0x463b70, kConvertRect8to16Keyed = 0x463bc0;
constexpr uint32_t kCreateFileASlot = 0x5255d4, kWriteFileSlot = 0x5255b4;
constexpr uint32_t kScreenWidth = 640, kScreenHeight = 480;
constexpr int32_t kNoKey = -1, kSaveMode = -1;
// Headers of a saved picture.
constexpr uint32_t kFileHeaderSize = 14, kInfoHeaderSize = 40, kHeadersSize = 54;
constexpr uint32_t kNameBufferSize = 1024;  // all that wsprintfA writes

uint32_t fail(CpuContext& ctx, uint32_t return_to) {
    report(ctx, return_to, {});
    return 0;
}

uint32_t record_word(const CpuContext& ctx, uint32_t handle, uint32_t offset) {
    return read32(ctx, platform::kTrackedTable + platform::kTrackedRecordSize * handle + offset);
}

// The bytes bmp_load_pixels writes for a picture of these header sizes: width x height, or 0 for a size it
// refuses (not positive, or a work block past 31 bits).
uint32_t pixel_bytes(uint32_t width_word, uint32_t height_word) {
    int64_t width = static_cast<int32_t>(width_word), height = static_cast<int32_t>(height_word);
    if (width <= 0 || height <= 0 || (width + 4) * height > 0x7FFFFFFF) return 0;
    return static_cast<uint32_t>(width * height);
}

uint32_t draw_file(CpuContext& ctx, uint32_t here, uint32_t path, uint32_t dst, uint32_t dst_pitch, int32_t x,
                   int32_t y, int32_t key) {
    GuestLocals locals(ctx, 16 + kHeadersSize + 1028);
    uint32_t file_word = locals.at, size_word = locals.at + 4, block_word = locals.at + 8, table_word = locals.at + 12;
    uint32_t file_header = locals.at + 16, info_header = file_header + kFileHeaderSize,
             palette = file_header + kHeadersSize;
    if (call_cdecl_at(ctx, platform::kDataFileOpen, here, {file_word, path}) == 0) return fail(ctx, here);
    uint32_t file = read32(ctx, file_word);
    if (call_cdecl_at(ctx, platform::kFileSize, here, {file, size_word}) == 0) {
        // The file is closed also when its size cannot be read, so that a failed draw keeps no handle.
        enter_in_place(ctx, kCloseFileHandle);
        call_import(ctx, kCloseHandleSlot, here, {file});
        return fail(ctx, here);
    }
    enter_in_place(ctx, kCloseFileHandle);
    if (call_import(ctx, kCloseHandleSlot, here, {file}) == 0) return fail(ctx, here);
    // The headers come first: the reader writes width x height bytes whatever the file holds, so the block takes
    // the file's size or that, the larger. A short or run-length coded file then draws with zeros where its data
    // ends instead of writing past the block.
    if (call_cdecl_at(ctx, kBmpReadHeader, here, {path, file_header, info_header}) == 0) return fail(ctx, here);
    uint32_t width = read32(ctx, info_header + 4), height = read32(ctx, info_header + 8);
    uint32_t block_size = std::max(read32(ctx, size_word), pixel_bytes(width, height));
    if (call_cdecl_at(ctx, kTrackedAlloc, here, {block_word, block_size, kDrawBlockTag}) == 0)
        return fail(ctx, here);
    uint32_t block_handle = read32(ctx, block_word);
    uint32_t block = tracked_block(ctx, block_handle);
    // A failure from here on gives back the pixel block, and the colour table when its builder took one (it does
    // so also when it refuses the display's format).
    constexpr uint32_t kNoTable = 0xFFFFFFFFu;
    write32(ctx, table_word, kNoTable);
    auto fail_holding = [&] {
        fail(ctx, here);
        if (read32(ctx, table_word) != kNoTable) call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, table_word)});
        call_cdecl_at(ctx, kTrackedFree, here, {block_handle});
        return 0u;
    };
    if (call_cdecl_at(ctx, kBmpLoadPixels, here, {path, block}) == 0) return fail_holding();
    call_cdecl_at(ctx, kTrackedSetDims, here, {block_handle, width, height, width});
    write32(ctx, kLastPictureWidth, width);
    write32(ctx, kLastPictureHeight, height);
    if (call_cdecl_at(ctx, kBmpLoadPalette, here, {path, palette, 0, 255}) == 0) return fail_holding();
    if (call_cdecl_at(ctx, kColourTableBuild, here, {palette, table_word, read32(ctx, kPixelFormat)}) == 0)
        return fail_holding();
    uint32_t table_handle = read32(ctx, table_word);

    // The left and top edges: a picture placed partly left of or above the buffer loses those columns and rows.
    uint32_t source = block;
    int64_t visible_width = static_cast<int32_t>(width), visible_height = static_cast<int32_t>(height);
    if (x < 0) {
        visible_width += x;
        source += static_cast<uint32_t>(-static_cast<int64_t>(x));
        x = 0;
    }
    if (y < 0) {
        visible_height += y;
        source += static_cast<uint32_t>(-static_cast<int64_t>(y)) * width;
        y = 0;
    }
    // The right and bottom screen edges, as the game cuts them: the last column and row stay undrawn. A picture
    // that starts past them draws nothing.
    if (x >= static_cast<int32_t>(kScreenWidth) || y >= static_cast<int32_t>(kScreenHeight)) visible_width = 0;
    constexpr int64_t kLastRow = kScreenHeight - 1, kLastColumn = kScreenWidth - 1;
    if (y + visible_height > kLastRow) visible_height = kLastRow - y;
    if (x + visible_width > kLastColumn) visible_width = kLastColumn - x;
    if (visible_width > 0 && visible_height > 0) {
        call_cdecl_at(ctx, kTrackedSetDims, here,
                      {block_handle, static_cast<uint32_t>(visible_width), static_cast<uint32_t>(visible_height),
                       0xFFFFFFFFu});
        uint32_t draw_width = record_word(ctx, block_handle, 12), draw_height = record_word(ctx, block_handle, 16),
                 pitch = record_word(ctx, block_handle, 20);
        uint32_t start = dst + static_cast<uint32_t>(x) * display_bytes_per_pixel(ctx, here) +
                         static_cast<uint32_t>(y) * dst_pitch;
        uint32_t table = tracked_block(ctx, table_handle);
        if (key == kNoKey) {
            call_cdecl_at(ctx, kConvertRect8to16, here,
                          {source, start, table, pitch, dst_pitch, draw_width, draw_height});
        } else {
            call_cdecl_at(ctx, kConvertRect8to16Keyed, here,
                          {source, start, table, pitch, dst_pitch, draw_width, draw_height,
                           static_cast<uint32_t>(key) & 0xFF});
        }
    }
    if (call_cdecl_at(ctx, kTrackedFree, here, {block_handle}) == 0) return fail(ctx, here);
    if (call_cdecl_at(ctx, kTrackedFree, here, {table_handle}) == 0) return fail(ctx, here);
    return 1;
}

void put_u16(CpuContext& ctx, uint32_t at, uint32_t v) { write16(ctx, at, static_cast<uint16_t>(v)); }

uint32_t save_rect(CpuContext& ctx, uint32_t here, uint32_t name_arg, int32_t x, int32_t y, int32_t width,
                   int32_t height, uint32_t pitch, uint32_t base, double scale) {
    write32(ctx, kScreenshotCounter, read32(ctx, kScreenshotCounter) + 1);
    // A factor above 1 (or below 0) would place pixels past the block, and a rectangle too large for one block
    // cannot be taken: both are refused.
    if (!(scale >= 0.0 && scale <= 1.0)) return fail(ctx, here);
    if (width < 0 || height < 0 || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3 > 0x7FFFFFFFu)
        return fail(ctx, here);
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x > 639) x = 639;
    if (y > 479) y = 479;
    GuestLocals locals(ctx, 4 + 4 + kHeadersSize + 2 + kNameBufferSize);
    uint32_t block_word = locals.at, written_word = locals.at + 4, headers = locals.at + 8,
             name = headers + kHeadersSize + 2;
    uint32_t block_size = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 3;
    if (call_cdecl_at(ctx, kTrackedAlloc, here, {block_word, block_size, kSaveBlockTag}) == 0) return fail(ctx, here);
    uint32_t block_handle = read32(ctx, block_word);
    uint32_t block = tracked_block(ctx, block_handle);
    uint32_t format = read32(ctx, kPixelFormat);
    int32_t row_width = static_cast<int32_t>(static_cast<double>(width) * scale);
    double row_acc = 0.0, col_acc = 0.0;
    for (int32_t r = 0; r < height; ++r) {
        uint32_t row = static_cast<uint32_t>(y + height - 1 - r);
        col_acc = 0.0;
        for (int32_t c = 0; c < width; ++c, col_acc += scale) {
            uint32_t p = read16(ctx, base + 2 * (static_cast<uint32_t>(x + c) + row * pitch));
            uint8_t blue, green, red;
            if (format == 1) {
                blue = static_cast<uint8_t>((p & 0x1F) << 3);
                green = static_cast<uint8_t>((p >> 3) & 0xFC);
                red = static_cast<uint8_t>(((p >> 11) & 0x1F) << 3);
            } else if (format == 2) {
                blue = static_cast<uint8_t>((p & 0x1F) << 3);
                green = static_cast<uint8_t>((p >> 2) & 0xF8);
                red = static_cast<uint8_t>(((p >> 10) & 0x1F) << 3);
            } else {
                continue;
            }
            uint32_t index = static_cast<uint32_t>(static_cast<int32_t>(row_acc) * row_width +
                                                   static_cast<int32_t>(col_acc));
            write8(ctx, block + 3 * index, blue);
            write8(ctx, block + 3 * index + 1, green);
            write8(ctx, block + 3 * index + 2, red);
        }
        row_acc += scale;
    }
    fill_guest(ctx, headers, 0, kHeadersSize);
    put_u16(ctx, headers, 0x4D42);
    write32(ctx, headers + 2, kHeadersSize);  // the game's value: the headers' size, not the file's
    write32(ctx, headers + 10, kHeadersSize);
    write32(ctx, headers + 14, kInfoHeaderSize);
    write32(ctx, headers + 18, static_cast<uint32_t>(static_cast<int32_t>(col_acc)));
    write32(ctx, headers + 22, static_cast<uint32_t>(static_cast<int32_t>(row_acc)));
    put_u16(ctx, headers + 26, 1);
    put_u16(ctx, headers + 28, 24);

    push_args(ctx, {name, kSaveNameFormat, name_arg, read32(ctx, kScreenshotCounter)});
    call(ctx, import_target(ctx, kWsprintfASlot), here);
    ctx.esp += 16;
    // A failure from here on gives back the pixel block, and closes the file once it is open: a save that cannot
    // be written (a full disk, a read-only folder) keeps neither a tracked record nor a handle.
    auto fail_holding = [&](uint32_t open_file) {
        fail(ctx, here);
        if (open_file != platform::kInvalidHandle) call_import(ctx, kCloseHandleSlot, here, {open_file});
        call_cdecl_at(ctx, kTrackedFree, here, {block_handle});
        return 0u;
    };
    uint32_t file = call_import(ctx, kCreateFileASlot, here, {name, 0xC0000000u, 0, 0, 4, 0x80, 0});
    if (file == platform::kInvalidHandle) return fail_holding(file);
    uint32_t info_size = kInfoHeaderSize + 4 * read32(ctx, headers + 46);
    const uint32_t parts[][2] = {{headers, kFileHeaderSize},
                                 {headers + kFileHeaderSize, info_size},
                                 {block, record_word(ctx, block_handle, platform::kTrackedSize)}};
    for (const auto& part : parts) {
        if (call_import(ctx, kWriteFileSlot, here, {file, part[0], part[1], written_word, 0}) == 0)
            return fail_holding(file);
    }
    if (call_import(ctx, kCloseHandleSlot, here, {file}) == 0) return fail_holding(platform::kInvalidHandle);
    if (call_cdecl_at(ctx, kTrackedFree, here, {block_handle}) == 0) return fail(ctx, here);
    return 1;
}

}  // namespace

// int __cdecl bmp_file_draw(const char* path, u16* dst, int dst_pitch, int x, int y, int key): key -1 draws
// every pixel, any other key leaves the pixels of its low byte transparent.
GUEST_FUNCTION(0x4643e0, bmp_file_draw) {
    return_cdecl(ctx, draw_file(ctx, here, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg_i32(ctx, 3), arg_i32(ctx, 4),
                                arg_i32(ctx, 5)));
}

// int __cdecl screen_rect_save_bmp(name_arg, x, y, width, height, pitch, base, int mode, double scale): mode -1
// saves the rectangle; any other mode only sets the picture counter.
GUEST_FUNCTION(0x463f90, screen_rect_save_bmp) {
    int32_t mode = arg_i32(ctx, 7);
    if (mode != kSaveMode) {
        write32(ctx, kScreenshotCounter, static_cast<uint32_t>(mode));
        return return_cdecl(ctx, 1);
    }
    return_cdecl(ctx, save_rect(ctx, here, arg(ctx, 0), arg_i32(ctx, 1), arg_i32(ctx, 2), arg_i32(ctx, 3),
                                arg_i32(ctx, 4), arg(ctx, 5), arg(ctx, 6), arg_f64(ctx, 8)));
}

// int __cdecl last_picture_width(void), last_picture_height(void)
GUEST_FUNCTION(0x4647c0, last_picture_width) { return_cdecl(ctx, read32(ctx, kLastPictureWidth)); }
GUEST_FUNCTION(0x4647d0, last_picture_height) { return_cdecl(ctx, read32(ctx, kLastPictureHeight)); }

}  // namespace sporewake::draw
