// The DirectDraw group of the host state: surfaces in guest memory, palettes, the flip counter and the picture
// kept from Video for Windows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "cpu/context.h"
#include "host/mod/host_state.h"
#include "host/video/frame_pacing.h"

namespace recomp {

struct SurfaceRecord {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pixels = 0;    // guest address; rows follow each other without padding
    uint32_t attached = 0;  // the back buffer's object, 0 = none
    uint32_t bytes_per_pixel = 2;
    uint16_t color_key = 0;
};

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

enum DdrawVtable : size_t { kVtDirectDraw, kVtSurface, kVtClipper, kVtPalette, kVtDirectDraw2, kVtCount };

struct DdrawState {
    std::vector<uint16_t> converted_picture;
    std::optional<std::vector<uint16_t>> dib_picture;
    MonoClock::time_point last_flip = pacing_now();
    MonoClock::time_point last_flip_target = last_flip;
    std::unordered_map<uint32_t, SurfaceRecord> surfaces;
    std::unordered_map<uint32_t, std::vector<Rgb>> palettes;
    uint64_t flip_count = 0;
    // Blt and BltFast onto the primary surface: the pictures a game shows without a flip (the software build's
    // menu copies its back buffer onto the screen so), each one a present the player sees.
    uint64_t primary_blits = 0;
    uint32_t primary_surface = 0;
    std::array<uint32_t, kVtCount> ddraw_vtables{};
    uint32_t bits_per_pixel = 16;
    uint32_t active_palette = 0;
};

inline DdrawState& ddraw_state(CpuContext& ctx) { return ctx.host_state().group<DdrawState>(); }

// The record of the surface whose object is at key; stops the run with "no surface at {key}" otherwise.
SurfaceRecord& find_surface(CpuContext& ctx, uint32_t key);

// Builds the five interface vtables once per run.
void build_ddraw_interfaces(CpuContext& ctx);

// Copies a rectangle of src to (x, y) of dst, skipping pixels equal to key when use_key is set. Clipped at the
// right and bottom edges of both surfaces.
struct GuestRect {
    uint32_t left, top, right, bottom;
};
void blit_with_color_key(CpuContext& ctx, const SurfaceRecord& dst, uint32_t x, uint32_t y, const SurfaceRecord& src,
                         GuestRect rect, bool use_key, uint16_t key);

// Palette entries start.. from guest PALETTEENTRY records.
void store_palette_entries(CpuContext& ctx, uint32_t palette, uint32_t start, uint32_t count, uint32_t entries);
// The active palette, or a grey ramp when none is set.
std::vector<Rgb> palette_rgb(CpuContext& ctx);

// The picture the window shows when Glide is not drawing: RGB565 words, the number of pixels per row and rows.
struct Rgb565Picture {
    const uint16_t* words = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t row_bytes = 0;
};
std::optional<Rgb565Picture> current_picture(CpuContext& ctx);

// The picture the automation script saves: width, height and RGB bytes row by row from the top.
struct RgbPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};
std::optional<RgbPicture> screen_picture(CpuContext& ctx);

// Video for Windows: converts a DIB into the kept 640 x 480 picture.
bool draw_dib(CpuContext& ctx, uint32_t lpbi, uint32_t lp_bits);

// What a flip does after exchanging the buffers, set by the window and pacing services: pace the frame, and
// the Glide frame for screen_picture while Glide is open.
struct DdrawHooks {
    void (*pace_flip)(CpuContext&) = nullptr;
    std::optional<RgbPicture> (*glide_screen_picture)(CpuContext&) = nullptr;
};
DdrawHooks& ddraw_hooks();

inline uint16_t rgb565(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

inline constexpr uint32_t DD_OK = 0;
inline constexpr uint32_t DDERR_GENERIC = 0x80004005u;
inline constexpr uint32_t DDERR_OUTOFMEMORY = 0x8007000Eu;

}  // namespace recomp
