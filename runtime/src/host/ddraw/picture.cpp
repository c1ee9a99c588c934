// What the window shows and what the automation script saves of the DirectDraw screen, and the pictures drawn
// through Video for Windows.
#include "cpu/kit.h"
#include "host/ddraw/ddraw_state.h"

namespace recomp {
namespace {

constexpr uint32_t kScreenWidth = 640, kScreenHeight = 480;

// Integer division truncates, so 0 and the channel's highest value map exactly to 0 and 255 while
// a red of 16 gives 16 * 255 / 31 = 131. The three bytes are appended as red, green, blue.
void append_rgb565(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>((v >> 11) * 255 / 31));
    out.push_back(static_cast<uint8_t>(((v >> 5) & 63) * 255 / 63));
    out.push_back(static_cast<uint8_t>((v & 31) * 255 / 31));
}

}  // namespace

// Answers a view, not a copy: the pixels stay in the DIB picture, in guest memory or in
// converted_picture. The caller must be done with it before the next flip, DIB or conversion
// replaces that memory. A DIB picture takes precedence over the primary surface until flip drops
// it.
std::optional<Rgb565Picture> current_picture(CpuContext& ctx) {
    DdrawState& dd = ddraw_state(ctx);
    if (dd.dib_picture) return Rgb565Picture{dd.dib_picture->data(), kScreenWidth, kScreenHeight, 2 * kScreenWidth};
    auto it = dd.surfaces.find(dd.primary_surface);
    if (dd.primary_surface == 0 || it == dd.surfaces.end()) return std::nullopt;
    const SurfaceRecord& s = it->second;
    if (s.bytes_per_pixel == 2) {
        return Rgb565Picture{reinterpret_cast<const uint16_t*>(guest_ptr(ctx, s.pixels)), s.width, s.height,
                             2 * s.width};
    }
    // Any depth other than two bytes is read as one palette index per pixel. Converting the 256
    // colours first leaves a plain table lookup for each pixel; palette_rgb must supply at least
    // 256 entries.
    uint16_t table[256];
    std::vector<Rgb> palette = palette_rgb(ctx);
    for (unsigned i = 0; i < 256; ++i) table[i] = rgb565(palette[i].r, palette[i].g, palette[i].b);
    size_t count = size_t(s.width) * s.height;
    // The buffer belongs to DdrawState so that the returned pointer outlives this call. The next
    // conversion writes over it, and may move it when the size grows.
    dd.converted_picture.resize(count);
    const uint8_t* src = guest_ptr(ctx, s.pixels);
    for (size_t i = 0; i < count; ++i) dd.converted_picture[i] = table[src[i]];
    return Rgb565Picture{dd.converted_picture.data(), s.width, s.height, 2 * s.width};
}

// Unlike current_picture, the result owns its bytes, three per pixel, so it stays valid after
// later flips. The sources are tried in the order DIB, Glide, primary surface.
std::optional<RgbPicture> screen_picture(CpuContext& ctx) {
    DdrawState& dd = ddraw_state(ctx);
    RgbPicture out;
    if (dd.dib_picture) {
        out.width = kScreenWidth;
        out.height = kScreenHeight;
        out.rgb.reserve(size_t(kScreenWidth) * kScreenHeight * 3);
        for (uint16_t v : *dd.dib_picture) append_rgb565(out.rgb, v);
        return out;
    }
    // An unset hook and a hook that answers nothing both fall through to the primary surface.
    if (auto glide = ddraw_hooks().glide_screen_picture) {
        if (auto picture = glide(ctx)) return picture;
    }
    auto it = dd.surfaces.find(dd.primary_surface);
    if (dd.primary_surface == 0 || it == dd.surfaces.end()) return std::nullopt;
    const SurfaceRecord& s = it->second;
    out.width = s.width;
    out.height = s.height;
    size_t count = size_t(s.width) * s.height;
    out.rgb.reserve(count * 3);
    if (s.bytes_per_pixel == 2) {
        for (size_t i = 0; i < count; ++i) append_rgb565(out.rgb, read16(ctx, s.pixels + uint32_t(2 * i)));
    } else {
        std::vector<Rgb> palette = palette_rgb(ctx);
        for (size_t i = 0; i < count; ++i) {
            const Rgb& c = palette[read8(ctx, s.pixels + uint32_t(i))];
            out.rgb.insert(out.rgb.end(), {c.r, c.g, c.b});
        }
    }
    return out;
}

// Reads a BITMAPINFOHEADER in guest memory and copies the image unscaled to the top-left corner of
// a black 640 x 480 picture. On an unsupported depth or size it answers false before any state has
// changed.
bool draw_dib(CpuContext& ctx, uint32_t lpbi, uint32_t lp_bits) {
    uint32_t header_size = read32(ctx, lpbi);
    uint32_t width = read32(ctx, lpbi + 4);
    int32_t height = read_i32(ctx, lpbi + 8);
    uint16_t bit_count = read16(ctx, lpbi + 14);
    uint32_t colours_used = read32(ctx, lpbi + 32);
    // The sign is removed in 64 bits because the lowest 32-bit height, -2147483648, has no
    // positive 32-bit counterpart. The 4096 limit below then rejects it.
    uint64_t rows = height < 0 ? uint64_t(-int64_t(height)) : uint64_t(height);
    if ((bit_count != 8 && bit_count != 24) || width < 1 || width > 4096 || height == 0 || rows > 4096) return false;
    // Zero colours used means a full table of 256 for an 8-bit image; a 24-bit image is taken to
    // have no table.
    uint32_t table_entries = bit_count == 8 ? (colours_used == 0 ? 256 : std::min(colours_used, 256u)) : 0;
    uint32_t table = lpbi + header_size;
    // Without a separate pixel pointer the pixels follow the colour table: with a 40-byte header
    // and 256 colours they start at lpbi + 40 + 1024.
    uint32_t bits = lp_bits != 0 ? lp_bits : table + 4 * table_entries;
    // DIB rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and are
    // stored in 16.
    uint32_t stride = (width * bit_count / 8 + 3) / 4 * 4;
    std::vector<uint16_t> picture(size_t(kScreenWidth) * kScreenHeight, 0);
    uint64_t shown_rows = std::min<uint64_t>(rows, kScreenHeight);
    uint32_t shown_cols = std::min<uint32_t>(width, kScreenWidth);
    for (uint64_t r = 0; r < shown_rows; ++r) {
        // A positive height means the rows are stored bottom-up, so of 480 rows the top one shown
        // is source row 479. A negative height means they are already top-down.
        uint64_t source_row = height < 0 ? r : rows - 1 - r;
        uint32_t line = bits + static_cast<uint32_t>(source_row * stride);
        uint16_t* out = picture.data() + r * kScreenWidth;
        if (bit_count == 8) {
            for (uint32_t c = 0; c < shown_cols; ++c) {
                // Colour table entries are stored blue, green, red, hence red at offset 2. The
                // 24-bit pixels below use the same order.
                uint32_t quad = table + 4 * read8(ctx, line + c);
                out[c] = rgb565(read8(ctx, quad + 2), read8(ctx, quad + 1), read8(ctx, quad));
            }
        } else {
            for (uint32_t c = 0; c < shown_cols; ++c) {
                uint32_t px = line + 3 * c;
                out[c] = rgb565(read8(ctx, px + 2), read8(ctx, px + 1), read8(ctx, px));
            }
        }
    }
    // The state changes once the whole picture is converted. From here on the DIB hides the
    // primary surface, and it counts as a shown frame just as a flip does.
    DdrawState& dd = ddraw_state(ctx);
    dd.dib_picture = std::move(picture);
    ++dd.flip_count;
    return true;
}

}  // namespace recomp
