/*
 * Works out mip-map level sizes and texture memory, and turns guest texels into 32-bit ones.
 * decode_mip_map walks the levels from the largest, asks glide_level_size for each shape and maps
 * the stored values through a table where there is one, else through decode_texel, which also
 * fills the tables. The palette is applied while decoding, so a decoded texture keeps its colours
 * when the palette changes later.
 */
#include "host/glide/glide_texture.h"

#include <algorithm>
#include <array>
#include <vector>

#include "cpu/memory.h"

namespace recomp {

LevelSize glide_level_size(uint32_t lod, uint32_t aspect) {
    uint32_t longer = lod >= 8 ? 1 : (256u >> lod);
    // Each step away from aspect 3 halves the shorter side: LOD 1 gives 128 x 16 with aspect 0 and
    // 16 x 128 with aspect 6.
    int64_t distance = int64_t(aspect) - 3;
    uint64_t shift = uint64_t(distance < 0 ? -distance : distance);
    // Shifting a 32-bit value by 32 or more is undefined, so such an aspect is caught first. LOD 7
    // with aspect 0 gives 2 >> 3 = 0, which is then raised to 1.
    uint32_t shorter = shift >= 32 ? 0 : (longer >> shift);
    if (shorter == 0) shorter = 1;
    if (aspect <= 3) return {longer, shorter};
    return {shorter, longer};
}

uint32_t tex_mem_required(uint32_t small_lod, uint32_t large_lod, uint32_t aspect, uint32_t format) {
    if (small_lod < large_lod) return 0;
    uint64_t texels = 0;
    // The bound of 8 keeps the loop short, and l from wrapping, however large small_lod is.
    for (uint32_t l = large_lod; l <= small_lod && l <= 8; ++l) {
        LevelSize s = glide_level_size(l, aspect);
        texels += uint64_t(s.width) * s.height;
    }
    // Every LOD past 8 is one texel.
    if (small_lod > 8) texels += uint64_t(small_lod) - std::max<uint32_t>(large_lod, 9) + 1;
    if (format > 7) texels *= 2;
    // LODs 0 to 8 of a square texture have 87381 texels; a 16-bit format doubles that to 174762,
    // rounded up here to 174768.
    return static_cast<uint32_t>((texels + 7) & ~uint64_t(7));
}

namespace {
inline uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }
inline uint32_t with_alpha(uint32_t a, uint32_t rgb) { return a << 24 | (rgb & 0xFFFFFF); }
}  // namespace

// Each colour field is scaled so that its largest value gives 255, rounding down: 0x8410 in format
// 10 holds 16, 32 and 16 and gives 0xFF838183. m must fit the format's 8 or 16 bits, because the
// topmost field is mostly shifted down without a mask.
uint32_t decode_texel(uint32_t format, uint32_t m, const std::array<uint32_t, 256>& palette) {
    switch (format) {
        case 0: return argb(255, (m >> 5) * 255 / 7, ((m >> 2) & 7) * 255 / 7, (m & 3) * 85);
        case 2: return argb(m, 0, 0, 0);
        case 3: return argb(255, m, m, m);
        case 4: {
            uint32_t i = (m & 15) * 17;
            return argb((m >> 4) * 17, i, i, i);
        }
        case 5: return with_alpha(255, palette[m & 255]);
        case 8: return argb(m >> 8, ((m >> 5) & 7) * 255 / 7, ((m >> 2) & 7) * 255 / 7, (m & 3) * 85);
        case 10: return argb(255, (m >> 11) * 255 / 31, ((m >> 5) & 63) * 255 / 63, (m & 31) * 255 / 31);
        case 11:
            return argb((m & 0x8000) ? 255 : 0, ((m >> 10) & 31) * 255 / 31, ((m >> 5) & 31) * 255 / 31,
                        (m & 31) * 255 / 31);
        case 12: return argb((m >> 12) * 17, ((m >> 8) & 15) * 17, ((m >> 4) & 15) * 17, (m & 15) * 17);
        case 13: return argb(m >> 8, m & 255, m & 255, m & 255);
        case 14: return with_alpha(m >> 8, palette[m & 255]);
        default: return 0xFFFF00FFu;
    }
}

namespace {

// A texel of every value of one format: 256 entries for the 8-bit formats and the palette in use, 65536 for the
// 16-bit ones. The 16-bit formats without a palette are built once per process.
using TexelTable = std::vector<uint32_t>;
TexelTable table_of(uint32_t format, const std::array<uint32_t, 256>& palette) {
    TexelTable table(format > 7 ? 65536 : 256);
    for (uint32_t m = 0; m < table.size(); ++m) table[m] = decode_texel(format, m, palette);
    return table;
}
// The format must be 8 to 13, as it indexes the array directly. None of these formats reads the
// palette, so one set of tables serves all palettes.
const TexelTable& fixed_table(uint32_t format) {
    static const std::array<uint32_t, 256> no_palette{};
    static const TexelTable tables[6] = {table_of(8, no_palette),  table_of(9, no_palette),
                                         table_of(10, no_palette), table_of(11, no_palette),
                                         table_of(12, no_palette), table_of(13, no_palette)};
    return tables[format - 8];
}

}  // namespace

std::shared_ptr<DecodedTexture> decode_mip_map(const CpuContext& ctx, const std::array<uint32_t, 256>& palette,
                                               uint32_t small_lod, uint32_t large_lod, uint32_t aspect,
                                               uint32_t format, uint32_t data) {
    auto tex = std::make_shared<DecodedTexture>();
    uint32_t bytes_per_texel = format > 7 ? 2 : 1;
    // The 16-bit formats with a palette (and those Glide does not have) are decoded texel by texel.
    TexelTable own;
    // Stays null for formats above 13, which sends each texel through decode_texel below.
    const TexelTable* table = nullptr;
    if (format >= 8 && format <= 13)
        table = &fixed_table(format);
    else if (format <= 7)
        own = table_of(format, palette), table = &own;
    // 64 bits wide, so that levels running past the top of guest memory do not wrap round to
    // address 0; those starting there stay zero.
    uint64_t address = data;
    for (uint64_t l = large_lod; l <= small_lod && tex->levels.size() < kMaxTextureLevels; ++l) {
        LevelSize size = glide_level_size(uint32_t(l), aspect);
        uint32_t count = size.width * size.height;
        // The texels as stored; bytes past the top of guest memory read as 0.
        std::vector<uint8_t> raw(size_t(count) * bytes_per_texel, 0);
        if (address < (uint64_t(1) << 32))
            copy_from_guest(ctx, raw.data(), uint32_t(address), uint32_t(raw.size()));
        address += raw.size();
        TextureLevel level;
        level.width = size.width;
        level.height = size.height;
        level.texels.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            // 16-bit texels are stored low byte first.
            uint32_t m = bytes_per_texel == 1 ? raw[i] : uint32_t(raw[2 * i] | raw[2 * i + 1] << 8);
            level.texels[i] = table ? (*table)[m] : decode_texel(format, m, palette);
        }
        tex->levels.push_back(std::move(level));
    }
    // The longer side gets scale 1 and the other its share of it: 256 x 32 gives 1 and 0.125.
    // Without levels (small_lod below large_lod) both stay 1.
    if (!tex->levels.empty()) {
        float w = float(tex->levels[0].width), h = float(tex->levels[0].height);
        float m = std::max(w, h);
        tex->s_scale = w / m;
        tex->t_scale = h / m;
    }
    return tex;
}

}  // namespace recomp
