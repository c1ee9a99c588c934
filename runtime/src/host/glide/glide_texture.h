// Texture memory as the Glide services see it: level sizes, memory sizes and the decoding of downloads into
// 32-bit texels.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "cpu/context.h"
#include "host/glide/glide_types.h"

namespace recomp {

struct LevelSize {
    uint32_t width, height;
};

// Width and height of LOD lod (0 = 256 texels on the long side, 8 = 1) for an aspect number (3 = square).
LevelSize glide_level_size(uint32_t lod, uint32_t aspect);

// Texture memory for the LODs large..small: the texel count (doubled for 16-bit formats, numbers above 7),
// rounded up to a multiple of 8; 0 when small < large.
uint32_t tex_mem_required(uint32_t small_lod, uint32_t large_lod, uint32_t aspect, uint32_t format);

// One texel of format format as 0xAARRGGBB; unknown formats give opaque magenta.
uint32_t decode_texel(uint32_t format, uint32_t m, const std::array<uint32_t, 256>& palette);

// Decodes the levels large..small read one after another from guest data.
std::shared_ptr<DecodedTexture> decode_mip_map(const CpuContext& ctx, const std::array<uint32_t, 256>& palette,
                                               uint32_t small_lod, uint32_t large_lod, uint32_t aspect,
                                               uint32_t format, uint32_t data);

// The most levels a download decodes: Glide's LODs 0 to 8.
inline constexpr uint32_t kMaxTextureLevels = 9;

}  // namespace recomp
