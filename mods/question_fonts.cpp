/*
 * Turns the game's sprite-set files into the fonts and background picture of the question dialog.
 * load_game_fonts is the entry: it maps each game path to a host path, reads the file into memory
 * and hands the bytes to read_game_font or read_dialog_picture. Both check the header first and
 * then each frame they use through checked_frame, and they copy the pixels out, so the results
 * outlive the file buffers. The finished style is stored in the host state, and its presence there
 * is what makes later calls return at once. The three fonts stand or fall together, while the
 * picture may be absent.
 */
#include "mods/question_fonts.h"

#include <cstdio>
#include <string>
#include <vector>

#include "mods/services.h"
#include "mods/sprite_set.h"

namespace recomp::mods {
namespace {

// The first code plus the most frames is 32 + 224 = 256, so a glyph index always fits the
// 256-entry table in read_game_font. Raising either number needs a larger table.
constexpr uint32_t kMaxFontFrames = 224, kMaxGlyphSide = 256, kFirstCode = 32;
constexpr uint32_t kMaxPictureWidth = 640, kMaxPictureHeight = 480;
// A BMP colour table starts after the 14-byte file header and a 40-byte info header.
constexpr size_t kPaletteStart = 54;

// Reads four bytes, lowest first. There is no bounds check here, so the caller must know that at +
// 3 is inside the span.
uint32_t word_at(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// The sum is taken in 64 bits so that a huge frame_count can't wrap around to a matching offset. A
// set of 224 frames must have its pixels at 20 + 36 * 224 = 8084.
bool pixels_follow_records(const SpriteSetHeader& h) {
    return h.records_offset == kSpriteHeaderSize &&
           uint64_t(h.pixels_offset) == kSpriteHeaderSize + uint64_t(kSpriteRecordSize) * h.frame_count;
}

// A frame whose pixel size is width x height, with both sides at most the limits, and its pixels in the file.
std::optional<std::span<const uint8_t>> checked_frame(std::span<const uint8_t> file, const SpriteSetHeader& h,
                                                      uint32_t n, uint32_t max_width, uint32_t max_height,
                                                      SpriteFrameRecord& record) {
    std::optional<SpriteFrameRecord> r = read_sprite_record(file, h, n);
    if (!r) return std::nullopt;
    // A negative side becomes a very large unsigned number here, so the limit test below rejects
    // it as well.
    uint32_t width = uint32_t(r->width), height = uint32_t(r->height);
    if (width > max_width || height > max_height || uint64_t(r->pixel_size) != uint64_t(width) * height)
        return std::nullopt;
    // The record is filled before the pixels are located, so the caller may use it only when the
    // result holds a value. The returned span points into file and lives no longer than it.
    record = *r;
    return sprite_frame_pixels(file, h, *r);
}

std::optional<GameFont> load_font(CpuContext& ctx, const char* name, uint16_t colour, uint16_t second) {
    std::optional<std::string> path = mod_host_path(ctx, std::string("Libs\\") + name);
    if (!path) return std::nullopt;
    std::optional<std::vector<uint8_t>> file = read_host_file(*path);
    if (!file) return std::nullopt;
    return read_game_font(*file, colour, second);
}

std::optional<DialogPicture> load_picture(CpuContext& ctx) {
    std::optional<std::string> set_path = mod_host_path(ctx, "Libs\\loadsave.LIB");
    std::optional<std::string> palette_path = mod_host_path(ctx, "Graphics\\loadsave.pal");
    if (!set_path || !palette_path) return std::nullopt;
    std::optional<std::vector<uint8_t>> set = read_host_file(*set_path);
    std::optional<std::vector<uint8_t>> palette = read_host_file(*palette_path);
    if (!set || !palette) return std::nullopt;
    return read_dialog_picture(*set, *palette);
}

}  // namespace

// Scales by 255/31 and 255/63 so that a full channel reaches 255, which a plain shift would not.
// 0xCE59 splits into 25, 50 and 25 and gives 205, 202 and 205.
Rgb8 rgb565(uint16_t colour) {
    uint32_t r = colour >> 11, g = (colour >> 5) & 0x3F, b = colour & 0x1F;
    return Rgb8{static_cast<uint8_t>(r * 255 / 31), static_cast<uint8_t>(g * 255 / 63),
                static_cast<uint8_t>(b * 255 / 31)};
}

std::optional<GameFont> read_game_font(std::span<const uint8_t> file, uint16_t colour, uint16_t second_colour) {
    std::optional<SpriteSetHeader> h = read_sprite_header(file);
    // The frame count must be bounded before the loop below, because it becomes an index into the
    // glyph table.
    if (!h || h->frame_count > kMaxFontFrames || !pixels_follow_records(*h) || h->file_size > file.size() ||
        h->file_size < h->pixels_offset)
        return std::nullopt;
    GameFont font;
    font.glyphs.resize(256);
    font.space_width = 4;
    font.spacing = 1;
    font.colour = rgb565(colour);
    font.second_colour = rgb565(second_colour);
    for (uint32_t n = 0; n < h->frame_count; ++n) {
        SpriteFrameRecord record;
        std::optional<std::span<const uint8_t>> pixels =
            checked_frame(file, *h, n, kMaxGlyphSide, kMaxGlyphSide, record);
        // One bad frame rejects the whole font; glyphs already read are dropped with it.
        if (!pixels) return std::nullopt;
        if (record.width == 0) continue;
        // Frame 33, for example, lands at 65, the code of "A". The pixels are copied because the
        // span ends with the caller's file buffer.
        font.glyphs[kFirstCode + n] = GameGlyph{std::vector<uint8_t>(pixels->begin(), pixels->end()),
                                                uint32_t(record.width), record.height, record.anchor_x,
                                                record.anchor_y};
    }
    return font;
}

std::optional<DialogPicture> read_dialog_picture(std::span<const uint8_t> set, std::span<const uint8_t> palette_file) {
    // Bytes 10 to 13 of a BMP file header hold the offset of the pixel data, so 14 bytes are
    // needed before that word can be read.
    if (palette_file.size() < 14) return std::nullopt;
    uint32_t data_start = word_at(palette_file, 10);
    if (data_start < kPaletteStart || data_start > palette_file.size()) return std::nullopt;
    std::vector<uint32_t> palette;
    // The table is taken to fill the whole gap up to the pixel data: a start of 1078 gives (1078 -
    // 54) / 4 = 256 entries. As data_start is within the file, so is every entry read here.
    for (size_t at = kPaletteStart; at + 4 <= data_start; at += 4) {
        uint32_t blue = palette_file[at], green = palette_file[at + 1], red = palette_file[at + 2];
        // Entries are stored blue, green, red and a fourth byte, which is ignored; the alpha is
        // set to opaque instead.
        palette.push_back(0xFF000000u | red << 16 | green << 8 | blue);
    }

    if (set.size() < 48) return std::nullopt;
    std::optional<SpriteSetHeader> h = read_sprite_header(set);
    if (!h || h->frame_count < 1 || !pixels_follow_records(*h)) return std::nullopt;
    SpriteFrameRecord record;
    std::optional<std::span<const uint8_t>> pixels =
        checked_frame(set, *h, 0, kMaxPictureWidth, kMaxPictureHeight, record);
    if (!pixels) return std::nullopt;
    DialogPicture picture;
    picture.width = uint32_t(record.width);
    picture.height = uint32_t(record.height);
    picture.pixels.reserve(pixels->size());
    // A value of 0 has zero alpha, so it is clear. The size test also keeps a short palette from
    // being read past its end.
    for (uint8_t k : *pixels) picture.pixels.push_back(k != 0 && k < palette.size() ? palette[k] : 0u);
    return picture;
}

void load_game_fonts(CpuContext& ctx) {
    if (game_dialog_style(*ctx.host)) return;
    std::optional<GameFont> title = load_font(ctx, "font_0.LIB", 0xCE59, 0x632C);
    std::optional<GameFont> text = load_font(ctx, "font_0.LIB", 0xCE59, 0x632C);
    std::optional<GameFont> buttons = load_font(ctx, "font_1.LIB", 0xAD34, 0x4227);
    // Nothing is stored on failure, so the test at the top lets the next call try again.
    if (!title || !text || !buttons) {
        std::fputs("The game's fonts couldn't be read; questions use the runtime's own.\n", stderr);
        std::fflush(stderr);
        return;
    }
    GameDialogStyle style;
    style.fonts = {std::move(*title), std::move(*text), std::move(*buttons)};
    // A picture that can't be read leaves this empty and doesn't keep the fonts from being
    // installed.
    style.picture = load_picture(ctx);
    style.area_x = 20;
    style.area_y = 80;
    style.area_width = 207;
    style.area_height = 158;
    style.title_line = 47;
    style.selected_colour = Rgb8{255, 250, 246};
    install_question_fonts(ctx, std::move(style));
}

}  // namespace recomp::mods
