// The synthetic game's textures (the missions' data name "syn"): the texture directory that both engine builds
// read at start-up and the texture data file that the game's texture loader reads a texture from when the engine
// needs it: three raw textures of 256 x 256 RGB565 texels, one "VISN" frame, which the loader hands to the
// engine's video decoder, and the effects' sprites, a raw texture of frames whose name the executable holds.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine_binding/startup_files.h"
#include "visn/visn_data.h"
#include "visn/visn_reference.h"
#include "whole_run/synthetic_engine.h"
#include "whole_run/synthetic_modules.h"

namespace whole_run {
namespace {

namespace visn = recomp::test::visn;

constexpr uint16_t rgb(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(((r & 0xf8) << 8) | ((g & 0xfc) << 3) | (b >> 3));
}

// A raw texture: 256 x 256 texels, row by row, each texel the pattern's colour at (x, y).
template <typename Pattern>
std::vector<uint8_t> raw_texture(Pattern pattern) {
    std::vector<uint8_t> out;
    out.reserve(0x20000);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            const uint16_t c = pattern(x, y);
            out.push_back(static_cast<uint8_t>(c));
            out.push_back(static_cast<uint8_t>(c >> 8));
        }
    return out;
}

// The units' tops: the lancer's diagonal warning stripes, the runner's chevrons, the bastion's plates.
std::vector<uint8_t> lancer_texture() {
    return raw_texture([](uint32_t x, uint32_t y) {
        return ((x + y) / 8) % 2 == 0 ? rgb(230, 200, 40) : rgb(40, 30, 20);
    });
}
std::vector<uint8_t> runner_texture() {
    return raw_texture([](uint32_t x, uint32_t y) {
        const uint32_t d = x % 32 < 16 ? x % 32 : 31 - x % 32;
        return ((y + d) / 8) % 2 == 0 ? rgb(220, 230, 250) : rgb(30, 70, 180);
    });
}
std::vector<uint8_t> bastion_texture() {
    return raw_texture([](uint32_t x, uint32_t y) {
        if (x % 16 == 0 || y % 16 == 0) return rgb(60, 60, 70);
        return (x / 16 + y / 16) % 2 == 0 ? rgb(200, 200, 210) : rgb(160, 160, 175);
    });
}

// The effects' sprites: 8 x 8 frames of 32 texels (a sprite shows the frame at its column and row, 32 texels a
// step, as the executable's sprite record gives them), each a spark on black (which adds nothing) that grows from
// frame to frame across a row and turns from red to yellow from row to row.
std::vector<uint8_t> sparks_texture() {
    return raw_texture([](uint32_t x, uint32_t y) {
        const double fx = static_cast<double>(x % 32) - 15.5, fy = static_cast<double>(y % 32) - 15.5;
        const double size = 4.0 + static_cast<double>(x / 32) * 1.5;
        const double level = std::max(0.0, 1.0 - std::sqrt(fx * fx + fy * fy) / size);
        return rgb(static_cast<uint32_t>(255 * level), static_cast<uint32_t>((120 + 16 * (y / 32)) * level),
                   static_cast<uint32_t>(50 * level));
    });
}

// The ridge's rock: 8 x 8 tiles of four stone colours, each tile a unit of the frame (its Cb, Cr and Y blocks)
// with a flat chroma and a luma that darkens from the tile's top to its bottom (the first coded coefficient, the
// vertical cosine).
struct Stone {
    int32_t y, cb, cr;
};
constexpr Stone kStones[4] = {{150, 120, 132}, {110, 118, 140}, {180, 126, 128}, {90, 134, 124}};
constexpr uint32_t kFrameSize = 64, kFrameQuality = 60;

std::vector<visn::FrameBlock> ridge_blocks() {
    std::vector<visn::FrameBlock> blocks;
    for (uint32_t ty = 0; ty < kFrameSize / 8; ++ty) {
        for (uint32_t tx = 0; tx < kFrameSize / 8; ++tx) {
            const Stone& s = kStones[(tx * 3 + ty * 5 + (tx * ty) % 3) % 4];
            // A DC field of 2048 + 8 v gives samples of v.
            auto dc = [](int32_t v) { return static_cast<uint32_t>(2048 + 8 * v); };
            blocks.push_back({true, dc(s.cb), {}});
            blocks.push_back({true, dc(s.cr), {}});
            blocks.push_back({false, dc(s.y), {visn::level_coefficient(static_cast<int32_t>(4 + 2 * (tx % 3)))}});
        }
    }
    return blocks;
}
const visn::FrameHeader kRidgeHeader{kFrameSize, kFrameSize, kFrameQuality, 2};

std::vector<uint8_t> ridge_frame() {
    return visn::encode_frame(kRidgeHeader, {recomp::test::kTestLengthCode, recomp::test::test_chroma_lengths(),
                                              recomp::test::test_luma_lengths()},
                              ridge_blocks());
}

}  // namespace

std::vector<uint16_t> synthetic_ridge_picture() {
    return visn::reference_picture(kRidgeHeader, ridge_blocks(), visn::Layout::full_size).pixels;
}

std::vector<SyntheticTexture> synthetic_textures() {
    static_assert(kTextureLancer == 0 && kTextureRunner == 1 && kTextureBastion == 2 && kTextureRidge == 3 &&
                  kTextureSparks == 4);
    return {{"lancer", lancer_texture()}, {"runner", runner_texture()}, {"bastion", bastion_texture()},
            {"ridge", ridge_frame()}, {"sparks", sparks_texture()}};
}

void add_texture_set(SyntheticGame& game, const std::string& set, const std::vector<SyntheticTexture>& textures) {
    // The texture data file: the textures one after another; a raw texture is read when its length is exactly
    // 0x20000, anything else is a frame for the decoder. The game joins the texture folder and the file's name
    // without a separator.
    std::vector<uint8_t> data;
    std::vector<recomp::test::DirectoryEntry> entries;
    for (uint32_t t = 0; t < textures.size(); ++t) {
        entries.push_back({t, textures[t].name, static_cast<uint32_t>(data.size()),
                           static_cast<uint32_t>(textures[t].bytes.size())});
        data.insert(data.end(), textures[t].bytes.begin(), textures[t].bytes.end());
        data.resize((data.size() + 3) & ~size_t{3}, 0);
    }
    const std::string directory = recomp::test::directory_file(entries, static_cast<int32_t>(entries.size()));
    game.add_file("dir10/" + set + "/tex/tex.dir", std::vector<uint8_t>(directory.begin(), directory.end()));
    game.add_file("dir10/" + set + "/textexels.bin", std::move(data));
}

void add_textures(SyntheticGame& game) { add_texture_set(game, "syn", synthetic_textures()); }

}  // namespace whole_run
