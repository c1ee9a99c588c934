// The software build's flat span fills: every pixel of a polygon's visible runs in the polygon colour, two pixels
// to a 32-bit store after at most one 16-bit pixel that aligns the address. The opaque fill records its spans
// in the span buffer; the uncovered fill draws only where nothing is recorded and leaves out single-pixel gaps.
#include <cstring>

#include <emmintrin.h>

#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"

namespace pyrvane {

using namespace recomp;

namespace {

namespace shared = ::engine::at;
constexpr EngineBuild kBuild = EngineBuild::software;
constexpr uint32_t kPolygonsRasterized = 8;  // in the frame counters

// The colour word written: the pixel in both halves, turned from RGB565 into RGB555 at 15 bits per pixel.
uint32_t pixel_pair(CpuContext& ctx) {
    uint32_t c = read32(ctx, at::current_colour);
    uint32_t d = ((c << 16) | (c >> 16)) | c;
    if (read_i32(ctx, shared::engine_bits_per_pixel[kBuild]) == 15) d = ((d >> 1) & 0x7fe07fe0u) | (d & 0x001f001fu);
    return d;
}

// n pixels of the pair d from p on.
void draw_run(CpuContext& ctx, uint32_t p, uint32_t n, uint32_t d) {
    if ((p & 3) != 0) {
        write16(ctx, p, static_cast<uint16_t>(d));
        p += 2;
        --n;
    }
    uint32_t words = guest_room(p, 4 * (n / 2)) / 4;
    uint8_t* out = guest_ptr(ctx, p);
    uint32_t w = 0;
    __m128i four = _mm_set1_epi32(static_cast<int32_t>(d));
    for (; w + 4 <= words; w += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * w), four);
    for (; w < words; ++w) std::memcpy(out + 4 * w, &d, 4);
    if ((n & 1) != 0) write16(ctx, p + 4 * (n / 2), static_cast<uint16_t>(d));
}

// The line walk of both fills: each line of the polygon asks `query` for its runs and draws them.
template <bool uncovered>
void flat_fill(CpuContext& ctx, uint32_t query, uint32_t return_to) {
    uint32_t counter = shared::frame_counters[kBuild] + kPolygonsRasterized;
    write32(ctx, counter, read32(ctx, counter) + 1);
    uint32_t first = read32(ctx, at::edge_first_line), end = read32(ctx, at::edge_end_line);
    uint32_t height = read32(ctx, shared::view_height[kBuild]);
    if (end > height || first > height) return;
    int32_t count = static_cast<int32_t>(end - first);
    if (count <= 0) return;
    // Lines past the table are not read: a viewport taller than the table draws its first 768 lines.
    if (end > at::edge_table_lines) count = static_cast<int32_t>(at::edge_table_lines - first);
    write32(ctx, at::span_lines_left, static_cast<uint32_t>(count));
    uint32_t pitch = read32(ctx, shared::view_pitch[kBuild]);
    uint32_t row = read32(ctx, shared::view_origin[kBuild]) + first * pitch;
    uint32_t cell = at::edge_table + 4 * first;
    uint32_t d = pixel_pair(ctx);
    write32(ctx, at::current_colour, d);

    for (; count > 0; --count, row += pitch, cell += 4) {
        ctx.esi = cell;
        call(ctx, query, return_to);
        write32(ctx, at::span_lines_left, static_cast<uint32_t>(count - 1));
        if (ctx.zf) continue;
        uint32_t p = row + 2 * read32(ctx, cell + at::edge_left_x);
        for (uint32_t entry = 0; entry < at::run_list_entries; ++entry) {
            int32_t run = read_i32(ctx, at::run_list + 4 * entry);
            if (run == 0) break;
            if (run > 0) {
                p += 2 * static_cast<uint32_t>(run);
                continue;
            }
            uint32_t n = 0u - static_cast<uint32_t>(run);
            if (!(uncovered && n == 1)) draw_run(ctx, p, n, d);
            p += 2 * n;
        }
    }
}

}  // namespace

GUEST_FUNCTION(at::span_fill_flat, span_fill_flat) {
    flat_fill<false>(ctx, at::span_buffer_insert, here);
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(at::span_fill_flat_uncovered, span_fill_flat_uncovered) {
    flat_fill<true>(ctx, at::span_buffer_uncovered, here);
    return_cdecl_void(ctx);
}

}  // namespace pyrvane
