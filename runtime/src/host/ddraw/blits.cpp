// Colour fills and copies between surfaces, with an optional source colour key.
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "cpu/kit.h"
#include "host/ddraw/ddraw_methods.h"
#include "host/ddraw/ddraw_state.h"

namespace recomp {
namespace {

constexpr uint32_t DDBLT_COLORFILL = 0x400;
constexpr uint32_t DDBLT_KEYSRC = 0x8000;
// Blt and BltFast have separate flag sets, so the two source key bits are not interchangeable: blt
// tests 0x8000 in its flags, blt_fast tests bit 0 of its own.
constexpr uint32_t DDBLTFAST_SRCCOLORKEY = 1;

// a - b, or 0 when b is larger (differences that would be negative count as 0).
uint64_t room(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }

// Four consecutive 32-bit words in the order left, top, right, bottom, read as unsigned. A
// coordinate of -1 therefore becomes 4294967295, which the later clipping turns into an empty
// area.
GuestRect read_rect(const CpuContext& ctx, uint32_t address) {
    return {read32(ctx, address), read32(ctx, address + 4), read32(ctx, address + 8), read32(ctx, address + 12)};
}

GuestRect whole(const SurfaceRecord& s) { return {0, 0, s.width, s.height}; }

// 16-bit to 16-bit with a key, eight pixels a step: keep the destination where the source equals the key.
inline __attribute__((always_inline)) void copy_row_keyed16(uint16_t* __restrict d, const uint16_t* __restrict s, uint64_t n, uint16_t key) {
    // The rows must not overlap (__restrict); copy_rows handles copies within one surface in a
    // separate loop.
    uint64_t j = 0;
    const __m128i k = _mm_set1_epi16(static_cast<short>(key));
    auto step = [&](uint64_t at) {
        // Unaligned loads and stores, because a rectangle may start at any pixel. skip is all ones
        // in the lanes that equal the key, so dst survives there and src is taken elsewhere: key
        // 5, source 5 7, destination 9 9 gives 9 7.
        __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
        __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
        __m128i skip = _mm_cmpeq_epi16(src, k);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at),
                         _mm_or_si128(_mm_and_si128(skip, dst), _mm_andnot_si128(skip, src)));
    };
    // A row of 45 pixels goes as 32 here, 8 in the next loop and 5 one by one. The tail must stay
    // scalar, since a full step would read and write past the end of the row.
    for (; j + 32 <= n; j += 32) {
        step(j);
        step(j + 8);
        step(j + 16);
        step(j + 24);
    }
    for (; j + 8 <= n; j += 8) {
        __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j));
        __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
        __m128i skip = _mm_cmpeq_epi16(src, k);
        __m128i out = _mm_or_si128(_mm_and_si128(skip, dst), _mm_andnot_si128(skip, src));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), out);
    }
    for (; j < n; ++j)
        if (s[j] != key) d[j] = s[j];
}

// 8-bit to 8-bit with a key (below 256), sixteen pixels a step.
void copy_row_keyed8(uint8_t* __restrict d, const uint8_t* __restrict s, uint64_t n, uint8_t key) {
    uint64_t j = 0;
    const __m128i k = _mm_set1_epi8(static_cast<char>(key));
    // The same masking as in the 16-bit form, with one byte per pixel: 37 pixels take two steps
    // and leave 5 for the scalar loop.
    for (; j + 16 <= n; j += 16) {
        __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j));
        __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
        __m128i skip = _mm_cmpeq_epi8(src, k);
        __m128i out = _mm_or_si128(_mm_and_si128(skip, dst), _mm_andnot_si128(skip, src));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), out);
    }
    for (; j < n; ++j)
        if (s[j] != key) d[j] = s[j];
}

// A whole keyed 16-bit rectangle. The AVX2 form handles sixteen pixels a step and is chosen once, when the
// processor has it.
using KeyedRect16 = void (*)(uint16_t*, uint64_t, const uint16_t*, uint64_t, uint64_t, uint64_t, uint16_t);

// Both pitches count pixels, not bytes, because they advance uint16_t pointers.
void keyed_rect16_sse2(uint16_t* d, uint64_t d_pitch, const uint16_t* s, uint64_t s_pitch, uint64_t rows,
                       uint64_t cols, uint16_t key) {
    for (uint64_t i = 0; i < rows; ++i, d += d_pitch, s += s_pitch) copy_row_keyed16(d, s, cols, key);
}

// The target attribute enables AVX2 for this function alone, so the rest of the file still runs on
// processors without it. Call it only through keyed_rect16, which checks for support first.
__attribute__((target("avx2"))) void keyed_rect16_avx2(uint16_t* d, uint64_t d_pitch, const uint16_t* s,
                                                        uint64_t s_pitch, uint64_t rows, uint64_t cols,
                                                        uint16_t key) {
    const __m256i k = _mm256_set1_epi16(static_cast<short>(key));
    for (uint64_t i = 0; i < rows; ++i, d += d_pitch, s += s_pitch) {
        uint64_t j = 0;
        for (; j + 16 <= cols; j += 16) {
            __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + j));
            __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + j));
            __m256i skip = _mm256_cmpeq_epi16(src, k);
            // The blend picks dst for each byte whose mask byte has its top bit set. The compare
            // fills both bytes of a pixel alike, so a pixel is never split between source and
            // destination.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j), _mm256_blendv_epi8(src, dst, skip));
        }
        for (; j < cols; ++j)
            if (s[j] != key) d[j] = s[j];
    }
}

KeyedRect16 keyed_rect16() {
    // A function-local static: the processor is asked on the first call only, and later calls
    // return the stored pointer.
    static const KeyedRect16 chosen = __builtin_cpu_supports("avx2") ? keyed_rect16_avx2 : keyed_rect16_sse2;
    return chosen;
}

template <typename Dst, typename Src>
void copy_row(Dst* d, const Src* s, uint64_t n, bool use_key, uint16_t key) {
    // if constexpr drops the branch for other pixel sizes at compile time; without it the row
    // functions would be instantiated with pointers of the wrong type.
    if constexpr (sizeof(Dst) == 2 && sizeof(Src) == 2) {
        if (use_key) return copy_row_keyed16(d, s, n, key);
    }
    if constexpr (sizeof(Dst) == 1 && sizeof(Src) == 1) {
        if (use_key) return copy_row_keyed8(d, s, n, static_cast<uint8_t>(key));
    }
    if (use_key) {
        // The key is compared with the source value before it is converted to the destination's
        // type. The conversion is purely numeric, with no palette lookup: 0x1234 written to an
        // 8-bit surface becomes 0x34.
        for (uint64_t j = 0; j < n; ++j) {
            uint16_t v = static_cast<uint16_t>(s[j]);
            d[j] = v == key ? d[j] : static_cast<Dst>(s[j]);
        }
    } else {
        for (uint64_t j = 0; j < n; ++j) d[j] = static_cast<Dst>(s[j]);
    }
}

template <typename Dst, typename Src>
void copy_rows(CpuContext& ctx, const SurfaceRecord& dst, uint64_t x, uint64_t y, const SurfaceRecord& src,
               GuestRect r, uint64_t rows, uint64_t cols, bool use_key, uint16_t key) {
    // Rows may overlap only within one surface; there a row is copied pixel by pixel from the left, as the
    // guest's own loop would, instead of as a block.
    bool same_memory = dst.pixels == src.pixels;
    if constexpr (sizeof(Dst) == 2 && sizeof(Src) == 2) {
        if (use_key && !same_memory) {
            // Surfaces have no row padding, so the width serves as the pitch. For x = 10, y = 2 on
            // a 640-wide surface the offset is (2 * 640 + 10) * 2 = 2580 bytes. The cast of r.top
            // below keeps the source product in 64 bits as well.
            auto* d = reinterpret_cast<uint16_t*>(guest_ptr(ctx, dst.pixels) + (y * dst.width + x) * 2);
            auto* s = reinterpret_cast<const uint16_t*>(guest_ptr(ctx, src.pixels) +
                                                        (uint64_t(r.top) * src.width + r.left) * 2);
            keyed_rect16()(d, dst.width, s, src.width, rows, cols, key);
            return;
        }
    }
    for (uint64_t i = 0; i < rows; ++i) {
        auto* d = reinterpret_cast<Dst*>(guest_ptr(ctx, dst.pixels) + ((y + i) * dst.width + x) * sizeof(Dst));
        auto* s = reinterpret_cast<const Src*>(guest_ptr(ctx, src.pixels) +
                                               ((r.top + i) * src.width + r.left) * sizeof(Src));
        // A block copy needs all three conditions: no key to test, equal pixel sizes, and two
        // different surfaces, since memcpy does not allow overlap.
        if (!use_key && sizeof(Dst) == sizeof(Src) && !same_memory) {
            std::memcpy(d, s, cols * sizeof(Dst));
        } else if (same_memory) {
            // The order is visible in the result: copying A B C one pixel to the right within the
            // same row gives A A A A, because each write feeds the next read.
            for (uint64_t j = 0; j < cols; ++j) {
                uint16_t v = static_cast<uint16_t>(s[j]);
                if (!use_key || v != key) d[j] = static_cast<Dst>(s[j]);
            }
        } else {
            copy_row(d, s, cols, use_key, key);
        }
    }
}

}  // namespace

void blit_with_color_key(CpuContext& ctx, const SurfaceRecord& dst, uint32_t x, uint32_t y, const SurfaceRecord& src,
                         GuestRect r, bool use_key, uint16_t key) {
    // Empty and reversed rectangles end here, before the unsigned subtractions below could wrap to
    // huge sizes.
    if (r.bottom <= r.top || r.right <= r.left) return;
    // The size is the smallest of the rectangle, what the source has left and what the destination
    // has left. A 640-wide rectangle placed at x = 600 of a 640-wide surface copies 40 columns; at
    // x = 640 or beyond, room gives 0 and nothing is copied.
    uint64_t rows = std::min({uint64_t(r.bottom) - r.top, room(src.height, r.top), room(dst.height, y)});
    uint64_t cols = std::min({uint64_t(r.right) - r.left, room(src.width, r.left), room(dst.width, x)});
    if (rows == 0 || cols == 0) return;
    // An 8-bit pixel is compared as a 16-bit number: a key above 255 never matches.
    if (src.bytes_per_pixel == 1 && key > 0xFF) use_key = false;
    // Any depth other than one byte is handled as 16-bit.
    bool d8 = dst.bytes_per_pixel == 1, s8 = src.bytes_per_pixel == 1;
    if (d8 && s8) copy_rows<uint8_t, uint8_t>(ctx, dst, x, y, src, r, rows, cols, use_key, key);
    else if (d8) copy_rows<uint8_t, uint16_t>(ctx, dst, x, y, src, r, rows, cols, use_key, key);
    else if (s8) copy_rows<uint16_t, uint8_t>(ctx, dst, x, y, src, r, rows, cols, use_key, key);
    else copy_rows<uint16_t, uint16_t>(ctx, dst, x, y, src, r, rows, cols, use_key, key);
}

namespace ddraw {

// A blit onto the primary surface shows its picture: one present more.
void count_present(CpuContext& ctx, uint32_t destination) {
    DdrawState& dd = ddraw_state(ctx);
    // primary_surface is 0 until one is set, so the test for 0 keeps a null destination from
    // counting as a present.
    if (destination != 0 && destination == dd.primary_surface) ++dd.primary_blits;
}

// Argument 0 is the surface the method is called on, here the destination. The present is counted
// before any clipping, so a blit that ends up empty counts too. A colour fill takes precedence
// over a source surface; with neither, the call just answers DD_OK.
void blt(CpuContext& ctx) {
    uint32_t dest_rect = arg(ctx, 1), src_surface = arg(ctx, 2), src_rect = arg(ctx, 3);
    uint32_t flags = arg(ctx, 4), fx = arg(ctx, 5);
    const SurfaceRecord& dst = find_surface(ctx, arg(ctx, 0));
    count_present(ctx, arg(ctx, 0));
    GuestRect d = dest_rect ? read_rect(ctx, dest_rect) : whole(dst);
    if (flags & DDBLT_COLORFILL) {
        // Offset 80 of DDBLTFX is dwFillColor. fx is read only for a fill. The value is a raw
        // pixel: its low byte is used on 8-bit surfaces, its low 16 bits otherwise.
        uint32_t colour = read32(ctx, fx + 80);
        uint64_t bottom = std::min<uint64_t>(d.bottom, dst.height), right = std::min<uint64_t>(d.right, dst.width);
        for (uint64_t row = d.top; row < bottom; ++row) {
            uint8_t* line = guest_ptr(ctx, dst.pixels) + row * dst.width * dst.bytes_per_pixel;
            if (dst.bytes_per_pixel == 1) {
                // right may lie left of d.left after clipping, and the unsigned length would then
                // wrap. The max in the 16-bit branch guards the same case by making the range
                // empty.
                if (right > d.left) std::memset(line + d.left, colour & 0xFF, right - d.left);
            } else {
                auto* px = reinterpret_cast<uint16_t*>(line);
                std::fill(px + d.left, px + std::max<uint64_t>(right, d.left), static_cast<uint16_t>(colour));
            }
        }
    } else if (src_surface != 0) {
        const SurfaceRecord& src = find_surface(ctx, src_surface);
        GuestRect s = src_rect ? read_rect(ctx, src_rect) : whole(src);
        // Only the corner of the destination rectangle is passed on; the extent comes from the
        // source rectangle.
        blit_with_color_key(ctx, dst, d.left, d.top, src, s, flags & DDBLT_KEYSRC, src.color_key);
    }
    return_stdcall(ctx, 6, DD_OK);
}

void blt_fast(CpuContext& ctx) {
    // The position comes as plain x and y instead of a rectangle, and the source is argument 3. It
    // is looked up unconditionally, so unlike in blt it must name an existing surface.
    uint32_t x = arg(ctx, 1), y = arg(ctx, 2), src_rect = arg(ctx, 4), trans = arg(ctx, 5);
    const SurfaceRecord& dst = find_surface(ctx, arg(ctx, 0));
    const SurfaceRecord& src = find_surface(ctx, arg(ctx, 3));
    count_present(ctx, arg(ctx, 0));
    GuestRect s = src_rect ? read_rect(ctx, src_rect) : whole(src);
    blit_with_color_key(ctx, dst, x, y, src, s, trans & DDBLTFAST_SRCCOLORKEY, src.color_key);
    return_stdcall(ctx, 6, DD_OK);
}

void set_color_key(CpuContext& ctx) {
    uint32_t key = arg(ctx, 2);
    // The key is stored on the surface and takes effect when that surface is later the source of a
    // keyed blit. Only the low 16 bits of the first word are kept; a null pointer leaves the old
    // key in place.
    if (key != 0) find_surface(ctx, arg(ctx, 0)).color_key = static_cast<uint16_t>(read32(ctx, key));
    return_stdcall(ctx, 3, DD_OK);
}

}  // namespace ddraw
}  // namespace recomp
