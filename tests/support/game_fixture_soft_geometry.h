// The engine data that the software geometry reads (clipping, sprite quads), with test values, for both builds:
// a 640 x 480 viewport with a projection distance of 256 and the far distance the game gives.
#pragma once

#include <cstdint>

#include "cpu/context.h"

namespace recomp::test {

inline constexpr float kSoftViewWidth = 640.0f;
inline constexpr float kSoftViewHeight = 480.0f;
inline constexpr int32_t kSoftProjectionDistance = 256;
inline constexpr float kSoftNearDepth = 256.0f;
inline constexpr float kSoftFarDepth = 2147483648.0f;
inline constexpr float kSoftScreenEdgeMin = 0.0f;
inline constexpr float kSoftSpriteSizeScale = 2.0f;
inline constexpr float kSoftSpriteDepthBias = 0.5f;
// The software build's span constants: lines sampled at their middle, the exact perspective fraction, and a
// polygon's depth range called wide when it exceeds a quarter of its nearest depth value.
inline constexpr float kSoftSpanLineOffset = 0.5f;
inline constexpr float kSoftSpanFloatZero = 0.0f;
inline constexpr float kSoftSpanFloatOne = 1.0f;
inline constexpr float kSoftPerspectiveRangeLimit = 0.25f;

// The primitives' engine data (software build): vertex_list_table's list for n corners lies at
// kSoftVertexLists + 0x80 n and names polygon_vertices entries 0 to n - 1; shade_ramp_table entry r is
// kSoftShadeRampStep (r + 1) for r below kSoftShadeRamps; detail_depth_limit.
inline constexpr uint32_t kSoftVertexLists = 0x0F000000;
inline constexpr uint32_t kSoftShadeRamps = 16;
inline constexpr uint32_t kSoftShadeRampStep = 0x1000;
inline constexpr float kSoftDetailDepthLimit = 1000.0f;

// Lays the viewport globals and the module's constants down in both builds; sprite_quad_list lists the corners of
// sprite_quad in the order 0, 1, 2, 3; the software build's span constants and the primitives' data.
void put_soft_geometry_data(CpuContext& ctx);

}  // namespace recomp::test
