// The BMP reader: the two headers, the colour table as a logical palette, and the 8-bit pixels (plain or RLE8)
// as a top-down block of one byte per pixel. Each routine opens the file by path and closes it again.
#include <cstdint>

#include "cpu/registration.h"
#include "sporewake/platform/platform_module.h"

namespace sporewake::platform {

using namespace recomp;

namespace {

constexpr uint32_t kWorkTag = 0x4c266c;

// The file: a 14-byte file header, a 40-byte info header, then 256 colours of 4 bytes (blue, green, red, -).
constexpr uint32_t kFileHeaderSize = 14, kInfoHeaderSize = 40, kColourTableSize = 1024;
constexpr uint32_t kType = 0, kOffBits = 10;                                     // file header
constexpr uint32_t kWidth = 4, kHeight = 8, kBitCount = 14, kCompression = 16;  // info header
// The one type the reader refuses: "MB".
constexpr uint16_t kRefusedType = 0x424D;
constexpr uint32_t kPaletteVersion = 0x300, kPaletteEntries = 256;
constexpr uint8_t PC_NOCOLLAPSE = 4;

// The open file and the two headers in locals; each routine's common first steps. The headers start zeroed,
// so a read that delivers nothing leaves no stray values.
class BmpFile {
public:
    BmpFile(CpuContext& ctx, uint32_t return_to)
        : ctx_(ctx), return_to_(return_to), locals_(ctx, 4 + kFileHeaderSize + 2 + kInfoHeaderSize) {
        fill_guest(ctx, locals_.at, 0, 4 + kFileHeaderSize + 2 + kInfoHeaderSize);
    }
    uint32_t file_header() const { return locals_.at + 4; }
    uint32_t info_header() const { return locals_.at + 4 + kFileHeaderSize + 2; }
    uint32_t handle() const { return read32(ctx_, locals_.at); }

    bool open(uint32_t path) {
        open_ = call_cdecl_at(ctx_, kDataFileOpen, return_to_, {locals_.at, path}) != 0;
        return open_;
    }
    bool read(uint32_t to, uint32_t count) {
        return call_cdecl_at(ctx_, kFileRead, return_to_, {handle(), to, count}) != 0;
    }
    bool type_passes(uint32_t file_header_at) const { return read16(ctx_, file_header_at + kType) != kRefusedType; }
    void close() {
        if (open_) call_cdecl_at(ctx_, kCloseFileHandle, return_to_, {handle()});
        open_ = false;
    }
    // Open, both headers, the type test.
    bool open_with_headers(uint32_t path) {
        return open(path) && read(file_header(), kFileHeaderSize) && type_passes(file_header()) &&
               read(info_header(), kInfoHeaderSize);
    }
    int32_t width() const { return read_i32(ctx_, info_header() + kWidth); }
    int32_t height() const { return read_i32(ctx_, info_header() + kHeight); }
    uint16_t bit_count() const { return read16(ctx_, info_header() + kBitCount); }
    uint32_t compression() const { return read32(ctx_, info_header() + kCompression); }
    uint32_t off_bits() const { return read32(ctx_, file_header() + kOffBits); }

private:
    CpuContext& ctx_;
    uint32_t return_to_;
    GuestLocals locals_;
    bool open_ = false;
};

// Copies biHeight rows of biWidth bytes, bottom row first in the work block, each padded to 4 bytes.
void decode_plain(CpuContext& ctx, uint32_t work, uint32_t pixels, uint32_t width, uint32_t height) {
    uint32_t stride = (width + 3) & ~3u;
    for (uint32_t row = 0; row < height; ++row)
        for (uint32_t x = 0; x < width; ++x)
            write8(ctx, pixels + row * width + x, read8(ctx, work + (height - 1 - row) * stride + x));
}

// The RLE8 stream of the work block. Pixels that fall outside the picture are dropped, and the stream ends at
// the end of the block as at an end-of-picture code. Answers false when an end of line came on the top row.
bool decode_rle8(CpuContext& ctx, uint32_t work, uint32_t work_size, uint32_t pixels, int64_t width,
                 int64_t height) {
    uint32_t at = 0;
    int64_t x = 0, y = height - 1;
    auto take = [&](uint8_t& byte) {
        if (at >= work_size) return false;
        byte = read8(ctx, work + at++);
        return true;
    };
    auto put = [&](uint8_t value) {
        if (x >= 0 && x < width && y >= 0 && y < height)
            write8(ctx, pixels + static_cast<uint32_t>(y * width + x), value);
        ++x;
    };
    for (;;) {
        uint8_t n = 0, code = 0;
        if (!take(n) || !take(code)) return true;
        if (n > 0) {
            for (uint8_t i = 0; i < n; ++i) put(code);
        } else if (code == 0) {  // end of line
            if (y == 0) return false;
            --y;
            x = 0;
        } else if (code == 1) {  // end of picture
            return true;
        } else if (code == 2) {  // delta
            uint8_t dx = 0, dy = 0;
            if (!take(dx) || !take(dy)) return true;
            x += dx;
            y -= dy;
        } else {  // a literal run, padded to an even length
            for (uint8_t i = 0; i < code; ++i) {
                uint8_t value = 0;
                if (!take(value)) return true;
                put(value);
            }
            if (code & 1) ++at;
        }
    }
}

}  // namespace

// int __cdecl bmp_read_header(const char* path, u8 file_header[14], u8 info_header[40])
GUEST_FUNCTION(0x42b500, bmp_read_header) {
    uint32_t path = arg(ctx, 0), file_header = arg(ctx, 1), info_header = arg(ctx, 2);
    uint32_t result = 0;
    {
        BmpFile file(ctx, here);
        if (file.open(path) && file.read(file_header, kFileHeaderSize) && file.type_passes(file_header) &&
            file.read(info_header, kInfoHeaderSize)) {
            result = 1;
        }
        file.close();
    }
    if (result == 0) report(ctx, here, {});
    return_cdecl(ctx, result);
}

// int __cdecl bmp_load_palette(const char* path, LOGPALETTE* palette, int first, int last): colours first to
// last of the file's table (the palette's 256 entries at most) with flags PC_NOCOLLAPSE; version and count in
// every successful call.
GUEST_FUNCTION(0x42b5f0, bmp_load_palette) {
    uint32_t path = arg(ctx, 0), palette = arg(ctx, 1);
    int32_t first = arg_i32(ctx, 2), last = arg_i32(ctx, 3);
    uint32_t result = 0;
    {
        BmpFile file(ctx, here);
        GuestLocals table(ctx, kColourTableSize);
        if (file.open_with_headers(path) && file.bit_count() != 24 && file.read(table.at, kColourTableSize)) {
            if (first < 0) first = 0;
            if (last > static_cast<int32_t>(kPaletteEntries) - 1) last = kPaletteEntries - 1;
            for (int32_t i = first; i <= last; ++i) {
                uint32_t colour = table.at + 4 * static_cast<uint32_t>(i);
                uint32_t entry = palette + 4 + 4 * static_cast<uint32_t>(i);
                write8(ctx, entry, read8(ctx, colour + 2));
                write8(ctx, entry + 1, read8(ctx, colour + 1));
                write8(ctx, entry + 2, read8(ctx, colour));
                write8(ctx, entry + 3, PC_NOCOLLAPSE);
            }
            write16(ctx, palette, kPaletteVersion);
            write16(ctx, palette + 2, kPaletteEntries);
            result = 1;
        }
        file.close();
    }
    if (result == 0) report(ctx, here, {});
    return_cdecl(ctx, result);
}

// int __cdecl bmp_load_pixels(const char* path, u8* pixels): biHeight rows of biWidth bytes, top row first.
// Only 8-bit pictures of a positive size whose work block, (biWidth + 4) x biHeight bytes, fits 32 bits; an
// unknown compression decodes nothing and answers 1.
GUEST_FUNCTION(0x42b800, bmp_load_pixels) {
    uint32_t path = arg(ctx, 0), pixels = arg(ctx, 1);
    uint32_t result = 0;
    {
        BmpFile file(ctx, here);
        GuestLocals block_handle(ctx, 4);
        bool ok = file.open_with_headers(path) && file.bit_count() != 4 && file.bit_count() == 8;
        int64_t width = file.width(), height = file.height();
        uint64_t work_size = static_cast<uint64_t>(width + 4) * static_cast<uint64_t>(height);
        ok = ok && width > 0 && height > 0 && work_size <= 0x7FFFFFFFu;
        if (ok) {
            call_import(ctx, kSetFilePointerSlot, here, {file.handle(), file.off_bits(), 0, 0});
            ok = call_cdecl_at(ctx, kTrackedAlloc, here,
                               {block_handle.at, static_cast<uint32_t>(work_size), kWorkTag}) != 0;
        }
        if (!ok) {
            file.close();
        } else {
            uint32_t handle = read32(ctx, block_handle.at);
            uint32_t work = tracked_block(ctx, handle), size = static_cast<uint32_t>(work_size);
            fill_guest(ctx, work, 0, size);
            bool read = file.read(work, size);
            file.close();
            if (read) {
                uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
                if (file.compression() == 0) {
                    decode_plain(ctx, work, pixels, w, h);
                } else if (file.compression() == 1) {
                    if (!decode_rle8(ctx, work, size, pixels, width, height)) report(ctx, here, {});
                }
            }
            bool freed = call_cdecl_at(ctx, kTrackedFree, here, {handle}) != 0;
            result = read && freed ? 1 : 0;
        }
    }
    if (result == 0) report(ctx, here, {});
    return_cdecl(ctx, result);
}

}  // namespace sporewake::platform
