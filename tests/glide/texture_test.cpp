#include "host/glide/glide_texture.h"
#include "support/glide_fixture.h"

namespace recomp::test {
namespace {

using GlideTextureTest = GlideTest;

TEST_F(GlideTextureTest, MemoryRequired) {
    EXPECT_EQ(glide("_grTexCalcMemRequired@16", {8, 0, 3, 10}), 174768u);
    EXPECT_EQ(glide("_grTexCalcMemRequired@16", {0, 8, 3, 10}), 0u);
    EXPECT_EQ(tex_mem_required(8, 8, 3, 0), 8u);        // 1 texel, rounded up
    EXPECT_EQ(tex_mem_required(0, 0, 0, 3), 8192u);     // 256 x 32
    EXPECT_EQ(tex_mem_required(2, 2, 6, 10), 1024u);    // 8 x 64, 16-bit
    EXPECT_EQ(tex_mem_required(10, 9, 3, 0), 8u);       // two one-texel levels past LOD 8
    put32(0x1000, 8);
    put32(0x1004, 0);
    put32(0x1008, 3);
    put32(0x100C, 10);
    EXPECT_EQ(glide("_grTexTextureMemRequired@8", {3, 0x1000}), 174768u);
}

TEST_F(GlideTextureTest, LevelSizesFollowTheAspect) {
    EXPECT_EQ(glide_level_size(0, 3).width, 256u);
    EXPECT_EQ(glide_level_size(0, 0).height, 32u);
    EXPECT_EQ(glide_level_size(0, 6).width, 32u);
    EXPECT_EQ(glide_level_size(0, 6).height, 256u);
    EXPECT_EQ(glide_level_size(8, 0).height, 1u);
    EXPECT_EQ(glide_level_size(40, 0xFFFFFFFFu).width, 1u);  // out-of-range numbers stay defined
}

TEST_F(GlideTextureTest, TexelFormatsOneByOne) {
    std::array<uint32_t, 256> palette{};
    palette[0x12] = 0x00A0B0C0;
    struct Case {
        uint32_t format, m, expected;
    };
    const Case cases[] = {
        {0, 0xFF, 0xFFFFFFFF},       {0, 0xE0, 0xFFFF0000},       {0, 0x1C, 0xFF00FF00},
        {0, 0x03, 0xFF0000FF},       {0, 0x25, 0xFF242455},       {2, 0x80, 0x80000000},
        {3, 0x7F, 0xFF7F7F7F},       {4, 0x3C, 0x33CCCCCC},       {5, 0x12, 0xFFA0B0C0},
        {8, 0x40E0, 0x40FF0000},     {8, 0x801C, 0x8000FF00},     {10, 0xF800, 0xFFFF0000},
        {10, 0x07E0, 0xFF00FF00},    {10, 0x001F, 0xFF0000FF},    {10, 0x0821, 0xFF080408},
        {11, 0x7C00, 0x00FF0000},    {11, 0xFC00, 0xFFFF0000},    {11, 0x83E0, 0xFF00FF00},
        {12, 0x1234, 0x11223344},    {13, 0x80C0, 0x80C0C0C0},    {14, 0x4012, 0x40A0B0C0},
        {1, 0x00, 0xFFFF00FF},       {6, 0x00, 0xFFFF00FF},       {7, 0x00, 0xFFFF00FF},
        {9, 0x00, 0xFFFF00FF},       {15, 0x00, 0xFFFF00FF},      {99, 0x00, 0xFFFF00FF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode_texel(c.format, c.m, palette), c.expected) << c.format << " " << std::hex << c.m;
}

TEST_F(GlideTextureTest, MipMapDownloadReadsEveryLevel) {
    open();
    // 64 x 64 RGB565, LODs 2 to 8: 2 x 5461 bytes, each level filled with its own texel value.
    uint32_t data = 0x100000, at = data;
    for (uint32_t side = 64, level = 0; side >= 1; side /= 2, ++level)
        for (uint32_t i = 0; i < side * side; ++i, at += 2) write16(ctx, at, uint16_t(0x0800 * (level + 1)));
    EXPECT_EQ(at - data, 2u * (4096 + 1024 + 256 + 64 + 16 + 4 + 1));
    put32(0x2000, 8);
    put32(0x2004, 2);
    put32(0x2008, 3);
    put32(0x200C, 10);
    put32(0x2010, data);
    glide("_grTexDownloadMipMap@16", {0, 0x5000, 3, 0x2000});
    auto& tex = state().textures.texture_map.at(0x5000);
    ASSERT_EQ(tex->levels.size(), 7u);
    for (uint32_t l = 0; l < 7; ++l) {
        EXPECT_EQ(tex->levels[l].width, 64u >> l);
        EXPECT_EQ(tex->levels[l].height, 64u >> l);
        EXPECT_EQ(tex->levels[l].texels.back(), decode_texel(10, 0x0800 * (l + 1), {}));
    }
    EXPECT_EQ(tex->s_scale, 1.0f);
}

// A download of every value of every format, 8-bit ones as a 16 x 16 level and 16-bit ones as a 256 x 256
// level, each followed by a smaller level of other values: every texel is the value's own decoding, through
// the palette of that download for the formats that have one, and unknown formats give opaque magenta.
TEST_F(GlideTextureTest, DownloadsDecodeEveryValueOfEveryFormat) {
    open();
    const uint32_t data = 0x100000;
    std::array<uint32_t, 256> palettes[2];
    for (uint32_t i = 0; i < 256; ++i) {
        palettes[0][i] = 0x5A000000u | (i * 0x00010307u & 0xFFFFFF);  // the top byte is not the alpha
        palettes[1][i] = 0xFF000000u | ((255 - i) * 0x00050301u & 0xFFFFFF);
    }
    for (uint32_t format = 0; format < 16; ++format)
        for (const std::array<uint32_t, 256>& palette : palettes) {
            const bool wide = format > 7;
            // LOD 0 and 1 of 256 x 256 and 128 x 128, or LOD 4 and 5 of 16 x 16 and 8 x 8.
            const uint32_t large = wide ? 0 : 4, first_count = wide ? 65536 : 256, second_count = first_count / 4;
            auto value = [&](uint32_t i) { return i < first_count ? i : ((i - first_count) * 37 + 11) % first_count; };
            for (uint32_t i = 0; i < first_count + second_count; ++i) {
                if (wide)
                    write16(ctx, data + 2 * i, uint16_t(value(i)));
                else
                    write8(ctx, data + i, uint8_t(value(i)));
            }
            auto tex = decode_mip_map(ctx, palette, large + 1, large, 3, format, data);
            ASSERT_EQ(tex->levels.size(), 2u) << format;
            ASSERT_EQ(tex->levels[0].texels.size(), first_count) << format;
            ASSERT_EQ(tex->levels[1].texels.size(), second_count) << format;
            size_t wrong = 0;
            uint32_t first_wrong = 0;
            for (uint32_t i = 0; i < first_count + second_count; ++i) {
                uint32_t got = i < first_count ? tex->levels[0].texels[i] : tex->levels[1].texels[i - first_count];
                if (got != decode_texel(format, value(i), palette) && wrong++ == 0) first_wrong = value(i);
            }
            EXPECT_EQ(wrong, 0u) << "format " << format << ", first at value " << std::hex << first_wrong;
        }
    // The palette formats differ with the palette, the others do not look at it.
    EXPECT_NE(decode_texel(5, 7, palettes[0]), decode_texel(5, 7, palettes[1]));
    EXPECT_NE(decode_texel(14, 0x8007, palettes[0]), decode_texel(14, 0x8007, palettes[1]));
    EXPECT_EQ(decode_texel(10, 0x1234, palettes[0]), decode_texel(10, 0x1234, palettes[1]));
}

TEST_F(GlideTextureTest, WideTextureScales) {
    open();
    auto tex = decode_mip_map(ctx, {}, 5, 5, 0, 3, 0x1000);
    ASSERT_EQ(tex->levels.size(), 1u);
    EXPECT_EQ(tex->levels[0].width, 8u);
    EXPECT_EQ(tex->levels[0].height, 1u);
    EXPECT_EQ(tex->s_scale, 1.0f);
    EXPECT_EQ(tex->t_scale, 0.125f);
}

TEST_F(GlideTextureTest, RecordsSourcesAndPalette) {
    open();
    // guTexAllocateMemory(tmu, mask, w, h, fmt 5, mode, small 8, large 6, aspect 3, s clamp 1, t clamp 0, min 0, mag 1)
    EXPECT_EQ(glide("_guTexAllocateMemory@60", {0, 3, 4, 4, 5, 0, 8, 6, 3, 1, 0, 0, 1, 0, 0}), 0u);
    EXPECT_EQ(glide("_guTexAllocateMemory@60", {0, 3, 4, 4, 3, 0, 8, 8, 3, 0, 1, 0, 0, 0, 0}), 1u);
    for (uint32_t i = 0; i < 256; ++i) put32(0x3000 + 4 * i, 0xFF000000u | i * 0x010101u);
    glide("_grTexDownloadTable@12", {0, 2, 0x3000});
    EXPECT_EQ(state().textures.palette[7], 0x070707u);
    glide("_grTexDownloadTable@12", {0, 1, 0x4000});  // an NCC table changes nothing
    EXPECT_EQ(state().textures.palette[7], 0x070707u);
    for (uint32_t i = 0; i < 21; ++i) write8(ctx, 0x6000 + i, uint8_t(i));
    glide("_guTexDownloadMipMap@12", {0, 0x6000, 0});
    auto& tex = state().textures.texture_map.at(0x80000000u);
    ASSERT_EQ(tex->levels.size(), 3u);
    EXPECT_EQ(tex->levels[2].texels[0], 0xFF141414u);  // byte 20 through the palette
    // A later palette does not change a downloaded texture.
    glide("_grTexDownloadTable@12", {0, 2, 0x7000});
    EXPECT_EQ(tex->levels[2].texels[0], 0xFF141414u);

    glide("_guTexSource@4", {0});
    EXPECT_EQ(state().textures.texture_source, 0x80000000u);
    EXPECT_TRUE(rs().clamp_s);
    EXPECT_FALSE(rs().clamp_t);
    EXPECT_TRUE(rs().bilinear);
    glide("_guTexSource@4", {1});
    EXPECT_EQ(state().textures.texture_source, 0x80000001u);
    EXPECT_FALSE(rs().bilinear);
    glide("_guTexSource@4", {2});  // no such record: nothing changes
    EXPECT_EQ(state().textures.texture_source, 0x80000001u);
    EXPECT_TRUE(rs().clamp_t);
    glide("_guTexDownloadMipMap@12", {5, 0x6000, 0});
    EXPECT_EQ(state().textures.texture_map.count(0x80000005u), 0u);
    glide("_guTexMemReset@0", {});
    EXPECT_TRUE(state().textures.mip_maps.empty());
    EXPECT_EQ(state().textures.texture_map.size(), 1u);
    glide("_grTexSource@16", {0, 0x1234, 3, 0x2000});
    EXPECT_EQ(state().textures.texture_source, 0x1234u);
}

TEST_F(GlideTextureTest, DownloadsStayInsideGuestMemory) {
    open();
    // Data running over the top of the address space reads zeros there; odd LOD ranges stay bounded.
    auto tex = decode_mip_map(ctx, {}, 0, 0, 3, 10, 0xFFFFFF00u);
    ASSERT_EQ(tex->levels.size(), 1u);
    EXPECT_EQ(tex->levels[0].texels.back(), 0xFF000000u);
    auto many = decode_mip_map(ctx, {}, 0xFFFFFFFFu, 0, 3, 0, 0x1000);
    EXPECT_EQ(many->levels.size(), kMaxTextureLevels);
    auto none = decode_mip_map(ctx, {}, 0, 8, 3, 0, 0x1000);
    EXPECT_TRUE(none->levels.empty());
}

}  // namespace
}  // namespace recomp::test
