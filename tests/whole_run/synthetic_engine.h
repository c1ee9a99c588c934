// The model command opcodes and primitive kinds of the synthetic engine's data tables, which the synthetic
// models use (synthetic_engine.cpp lays the tables, synthetic_engine_data.cpp the models).
#pragma once

#include <cstdint>

namespace whole_run {

// Opcodes: byte offsets into the command table, which has room for 40 handlers.
inline constexpr uint32_t kCommandSlots = 40;
inline constexpr int16_t kOpMatrixComposite = 0, kOpMatrixObjectCamera = 4, kOpVertices = 8, kOpPlaneNormals = 12,
                         kOpDrawBsp = 16, kOpEnd = -1;
// Polygon kinds: byte offsets into a primitive handler table.
inline constexpr uint16_t kKindFlat = 0, kKindShaded = 4, kKindTextured = 8;
// The textures by number (synthetic_textures.cpp): the units' tops and the ridge's rock, a "VISN" frame of
// 64 x 64 texels.
inline constexpr uint32_t kTextureLancer = 0, kTextureRunner = 1, kTextureBastion = 2, kTextureRidge = 3;
inline constexpr uint32_t kRidgeTexels = 64;

}  // namespace whole_run
