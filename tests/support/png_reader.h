// Reads a PNG file with libpng into 8-bit RGB rows, top first.
#pragma once

#include <png.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace recomp::test {

// The rgb bytes are packed three to a pixel with no padding between rows, so pixel (x, y) starts
// at 3 * (y * width + x): in an image 10 wide, (2, 1) starts at 36.
struct DecodedPng {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

inline std::optional<DecodedPng> read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    DecodedPng out;
    out.width = image.width;
    out.height = image.height;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    // Row stride 0 asks for tightly packed rows. With no background given, transparent pixels are
    // blended onto the buffer, which resize has zeroed, so they darken toward black.
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

// Reads with the low-level interface, which checks every chunk's CRC and the zlib stream's Adler-32.
inline bool png_reads_cleanly(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Volatile because ok is changed after setjmp and read after a possible longjmp from libpng.
    volatile bool ok = false;
    std::vector<uint8_t> row;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_read_info(png, info);
        const png_uint_32 h = png_get_image_height(png, info);
        row.resize(png_get_rowbytes(png, info));
        for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, row.data(), nullptr);
        // Reads on to the end chunk, so damage after the last row is noticed too.
        png_read_end(png, nullptr);
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return ok;
}

}  // namespace recomp::test
