// Sprite-set files the user supplies: the reader and the game-font and dialog-picture checks over any bytes,
// and a set the writer makes from what was read reads back as the same frames.
#include <cstdint>
#include <span>

#include "mods/question_fonts.h"
#include "mods/sprite_set.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace recomp::mods;
    std::span<const uint8_t> file(data, size);

    if (std::optional<recomp::GameFont> font = read_game_font(file, 0xCE59, 0x632C)) {
        FUZZ_CHECK(font->glyphs.size() == 256);
        for (const auto& glyph : font->glyphs)
            if (glyph) FUZZ_CHECK(glyph->pixels.size() == uint64_t(glyph->width) * uint32_t(glyph->height));
    }
    // The input as the picture set, and as the palette of a small picture.
    (void)read_dialog_picture(file, file);
    static const std::vector<uint8_t> picture = write_sprite_set({{2, 2, 0, 0, {0, 1, 2, 255}}});
    if (std::optional<recomp::DialogPicture> p = read_dialog_picture(picture, file)) FUZZ_CHECK(p->pixels.size() == 4);

    std::optional<SpriteSet> set = read_sprite_set(file);
    if (!set) return 0;
    FUZZ_CHECK(set->frames.size() == set->header.frame_count);
    std::vector<SpriteFrameImage> images;
    for (const SpriteFrame& f : set->frames) {
        FUZZ_CHECK(f.pixels.size() == uint64_t(uint32_t(f.record.width)) * uint32_t(f.record.height));
        images.push_back({f.record.width, f.record.height, f.record.anchor_x, f.record.anchor_y, f.pixels});
    }
    std::optional<SpriteSet> again = read_sprite_set(write_sprite_set(images));
    FUZZ_CHECK(again && again->frames.size() == set->frames.size());
    for (size_t n = 0; n < set->frames.size(); ++n) FUZZ_CHECK(again->frames[n].pixels == set->frames[n].pixels);
    return 0;
}
