// The pictures the window shows come from DirectDraw (flipped surfaces and Video for Windows pictures) and from
// Glide. Those families install these sources; without them there is nothing to present.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cpu/context.h"

namespace recomp {

// Pixels, top row first. byte_length is how many bytes may be read from pixels.
struct PictureView {
    const void* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t row_bytes = 0;
    size_t byte_length = 0;
};

// Glide's front buffer: pixels 0x00RRGGBB when drawn by processor, or a GL texture when drawn with OpenGL.
struct GlideFront {
    uint32_t texture = 0;  // non-zero: drawn with OpenGL
    PictureView pixels;
};

struct PictureSources {
    // Number of flips and DIB drawings; the window presents when it changes.
    uint64_t (*flip_count)(CpuContext&) = nullptr;
    // The picture to show when Glide is not drawing, RGB565: the last Video-for-Windows picture or the primary
    // surface. False when there is none.
    bool (*current_picture)(CpuContext&, PictureView&) = nullptr;
    // Whether Glide is open, its picture-change counter and its front buffer.
    bool (*glide_open)(CpuContext&) = nullptr;
    uint64_t (*glide_picture_changes)(CpuContext&) = nullptr;
    bool (*glide_front)(CpuContext&, GlideFront&) = nullptr;
};

PictureSources& picture_sources();

// The picture as exactly width x height pixels of bytes_per_pixel bytes: the source itself when it covers that
// area within its bytes (with rows of exactly width pixels when tight is set), else a copy of what it has in the
// top-left corner of a black picture in scratch. Whatever the source's size, nothing past its bytes is read.
PictureView fit_picture(const PictureView& source, uint32_t width, uint32_t height, uint32_t bytes_per_pixel,
                        bool tight, std::vector<uint8_t>& scratch);

}  // namespace recomp
