/*
 * Keeps the one table of picture callbacks and brings a picture to the exact size a caller needs,
 * without copying where the source's own rows will do.
 */
#include "host/video/picture_source.h"

#include <algorithm>
#include <cstring>

namespace recomp {

PictureSources& picture_sources() {
    static PictureSources sources;
    return sources;
}

PictureView fit_picture(const PictureView& source, uint32_t width, uint32_t height, uint32_t bytes_per_pixel,
                        bool tight, std::vector<uint8_t>& scratch) {
    const uint64_t row = uint64_t(width) * bytes_per_pixel;
    // The last row needs only its visible bytes, not a full pitch: 640 x 480 at 2 bytes with a
    // pitch of 2048 needs 2048 * 479 + 1280 = 982272 bytes.
    const bool covers = source.pixels && source.width >= width && source.height >= height &&
                        (tight ? source.row_bytes == row : source.row_bytes >= row) &&
                        (height == 0 || uint64_t(source.row_bytes) * (height - 1) + row <= source.byte_length);
    if (covers) {
        PictureView view = source;
        view.width = width;
        view.height = height;
        return view;
    }
    // The returned view points into scratch, so it holds only until scratch is next changed or
    // destroyed.
    scratch.assign(static_cast<size_t>(row * height), 0);
    if (source.pixels) {
        const uint64_t copy_row = std::min<uint64_t>(uint64_t(std::min(source.width, width)) * bytes_per_pixel,
                                                     source.row_bytes);
        const auto* from = static_cast<const uint8_t*>(source.pixels);
        for (uint32_t y = 0; y < std::min(source.height, height); ++y) {
            uint64_t start = uint64_t(source.row_bytes) * y;
            if (start >= source.byte_length) break;
            // The source's bytes may end in the middle of a row; the rest of that row stays black.
            uint64_t n = std::min<uint64_t>(copy_row, source.byte_length - start);
            std::memcpy(scratch.data() + row * y, from + start, static_cast<size_t>(n));
        }
    }
    return PictureView{scratch.data(), width, height, static_cast<uint32_t>(row), scratch.size()};
}

}  // namespace recomp
