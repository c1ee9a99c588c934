// The render state, textures and triangle queue that the Glide services build and both drawers read.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace recomp {

struct CombineState {
    uint32_t function = 1, factor = 0, local = 0, other = 0;
    bool invert = false;
    bool operator==(const CombineState&) const = default;
};

// The state every queued triangle is drawn with (Glide's own constant numbers).
struct RenderState {
    std::array<uint8_t, 64> fog_table{};
    uint32_t clip_min_x = 0, clip_min_y = 0, clip_max_x = 640, clip_max_y = 480;
    uint32_t blend_source = 4, blend_dest = 0;
    uint32_t constant_colour = 0xFFFFFFFFu;
    uint32_t cull_mode = 0;
    uint32_t depth_mode = 0;
    uint32_t depth_function = 1;
    uint32_t alpha_test = 7;
    float alpha_reference = 0.0f;
    uint32_t chroma_value = 0;
    uint32_t fog_mode = 0;
    uint32_t fog_colour = 0;
    CombineState colour_combine;
    CombineState alpha_combine;
    bool clamp_s = false, clamp_t = false;
    bool depth_mask = false;
    bool colour_mask = true;
    bool chroma_key = false;
    bool bilinear = true;
    // Floats compare as floats: a not-a-number reference never equals anything.
    bool operator==(const RenderState&) const = default;
};

struct MipMapRecord {
    uint32_t small_lod = 0, large_lod = 0, aspect = 0, format = 0;
    bool clamp_s = false, clamp_t = false, bilinear = false;
};

struct TextureLevel {
    std::vector<uint32_t> texels;  // 0xAARRGGBB, rows from the top
    uint32_t width = 0, height = 0;
};

// A downloaded texture, decoded once: levels largest first.
struct DecodedTexture {
    std::vector<TextureLevel> levels;
    float s_scale = 1.0f, t_scale = 1.0f;
};

struct TextureStore {
    std::vector<MipMapRecord> mip_maps;
    std::optional<uint32_t> texture_source;
    std::map<uint32_t, std::shared_ptr<const DecodedTexture>> texture_map;
    std::array<uint32_t, 256> palette{};
    RenderState render_state;
};

struct HostVertex {
    float x, y, r, g, b, a, oow, sow, tow;
};

struct Batch {
    std::shared_ptr<const DecodedTexture> texture;
    RenderState state;
};

struct QueuedTriangle {
    uint32_t batch;
    HostVertex v[3];
};

struct TriangleQueue {
    std::vector<Batch> batches;
    std::vector<QueuedTriangle> triangles;
};

// Pixels of a rectangle of the colour buffer (processor drawer): rows of 'width' pixels one after the other,
// the first at column x of row y.
struct CursorBox {
    uint64_t x = 0, y = 0, width = 0;
    std::vector<uint32_t> pixels;
};

// A fill of the colour buffer, the depth buffer or both, each with its value (processor drawer). With
// colour_from, the colour buffer is not filled but copied from that picture (of the buffer's size), with 'box'
// (when there is one) pasted over the copy; colour is then false.
struct BufferFill {
    bool colour = false, depth = false;
    uint32_t colour_value = 0;
    float depth_value = 0.0f;
    const uint32_t* colour_from = nullptr;
    const CursorBox* box = nullptr;
};

}  // namespace recomp
