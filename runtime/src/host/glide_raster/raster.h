// The processor drawer of Glide triangles: the screen is cut into horizontal bands that the game thread and
// the job pool's workers draw in parallel, each band receiving every queued triangle in queue order.
#pragma once

#include <cstdint>
#include <vector>

#include "host/glide/glide_types.h"
#include "host/pool/job_pool.h"

namespace recomp {

// Flushes of more triangles than this are spread over the pool.
inline constexpr size_t kPoolTriangleThreshold = 63;

// Draws every queued triangle into the colour buffer (0x00RRGGBB) and depth buffer (w), both width x height,
// then empties the queue and drops the batches' texture references. The buffers are first filled as 'fill'
// asks, each run of rows just before the triangles are drawn over it, while it is in the core's cache; a copy
// of a picture is done only into the pixels the triangles leave as they were, or that a blending triangle
// reads. The pixels are those of fill_on_processor followed by the drawing.
void draw_on_processor(TriangleQueue& queue, uint32_t* colour, float* depth, const JobPool& pool, uint64_t width,
                       uint64_t height, uint64_t scale, const BufferFill& fill = {});

// Fills the colour buffer with colour_value and the depth buffer with depth_value (either left alone when
// null), both width x height, spread over the pool when the buffers are large.
void clear_on_processor(uint32_t* colour, uint32_t colour_value, float* depth, float depth_value,
                        const JobPool& pool, uint64_t width, uint64_t height);

// The same for a fill as draw_on_processor takes it: the colour buffer filled or copied, the depth buffer
// filled, each only as 'fill' asks.
void fill_on_processor(uint32_t* colour, float* depth, const BufferFill& fill, const JobPool& pool, uint64_t width,
                       uint64_t height);

struct BandJob {
    uint32_t first_row, rows;
};

// The bands a flush drawn by 'threads' threads is cut into: kBandsPerThread per thread, at least one row each,
// their heights differing by one row at most. The threads take them one after another, so that a thread whose
// bands hold few triangles takes more of them: bands this many keep every thread busy till the last ones. Four
// bands a thread, of height / (4 x threads) rows with the rest of the rows in the last, kept one thread drawing
// while the others waited when a few bands held most of a busy frame's effects, and left a last band up to almost
// twice as tall as the others.
inline constexpr uint64_t kBandsPerThread = 16;
std::vector<BandJob> cut_bands(uint64_t height, uint64_t threads);

}  // namespace recomp
