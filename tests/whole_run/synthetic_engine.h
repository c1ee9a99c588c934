// The model command opcodes and primitive kinds of the synthetic engine's data tables, which the synthetic
// models use (synthetic_engine.cpp lays the tables, synthetic_engine_data.cpp and synthetic_engine_models.cpp the
// models).
#pragma once

#include <cstdint>

namespace whole_run {

// Opcodes: byte offsets into the command table, which has room for 40 handlers and names one in each.
inline constexpr uint32_t kCommandSlots = 40;
inline constexpr int16_t kOpMatrixComposite = 0, kOpMatrixObjectCamera = 4, kOpVertices = 8, kOpPlaneNormals = 12,
                         kOpDrawBsp = 16, kOpMatrixNone = 20, kOpMatrixObject = 24, kOpMatrixFacingA = 28,
                         kOpMatrixFacingB = 32, kOpMatrixParamAngle = 36, kOpMatrixParamAnglesReversed = 40,
                         kOpMatrixParamAngles = 44, kOpMatrixCamera = 48, kOpMatrixFacingAAlt = 52,
                         kOpMatrixFacingBAlt = 56, kOpMatrixCameraRoll = 60, kOpMatrixCompositeReversed = 64,
                         kOpPushSubObject = 68, kOpSubObject = 72, kOpPopSubObject = 76, kOpSwitchModel = 80,
                         kOpLodModel = 84,       // the four tables' commands at 84, 88, 92 and 96
                         kOpLodPrimitives = 100,  // at 100, 104, 108 and 112
                         kOpSaveState = 116, kOpNextPrimitives = 120, kOpRenderByDistance = 124,
                         kOpRenderUncovered = 128, kOpRenderNoSpanBuffer = 132, kOpCollisionVertices = 136,
                         kOpCollisionNormals = 140, kOpVertexIntensities = 144, kOpEnvmapCoords = 148,
                         kOpEmptyBlock = 152, kOpEmptyCommand = 156, kOpEnd = -1;
// Polygon kinds: byte offsets into a primitive handler table. Each set of four tables (one for each clipping
// need) is followed 0xb0 bytes on by the set that the far level of detail switches to.
inline constexpr uint16_t kKindFlat = 0, kKindShaded = 4, kKindTextured = 8, kKindNone = 12, kKindEnvmap = 16,
                          kKindKeyed = 20, kKindAdditive = 24, kKindSaturated = 28, kKindTexturedOrFlat = 32,
                          kKindOpaqueTextured = 36, kKindTranslucent = 40,
                          kKindNoneSecond = 44;  // like kKindNone, a kind whose handler draws nothing
inline constexpr uint32_t kPrimitiveSetStep = 0xb0;
// The textures by number (synthetic_textures.cpp): the units' tops and the ridge's rock, a "VISN" frame of
// 64 x 64 texels, and the effects' sprites, which every engine start-up looks up by name; then the works' textures
// (synthetic_engine_models.h).
inline constexpr uint32_t kTextureLancer = 0, kTextureRunner = 1, kTextureBastion = 2, kTextureRidge = 3,
                          kTextureSparks = 4;
inline constexpr uint32_t kRidgeTexels = 64;
// The level-of-detail thresholds of the four tables (world units of depth beyond the model's radius) and the
// depth within which colour-keyed and detail-textured polygons count as near, in both builds.
inline constexpr int32_t kLodThresholds[4][4] = {{30000, 60000, 90000, 120000},
                                                 {35000, 70000, 105000, 140000},
                                                 {40000, 80000, 120000, 160000},
                                                 {50000, 100000, 150000, 200000}};
inline constexpr float kDetailDepth = 40000.0f;
// The shade ramps of both builds: sixteen ramps of 256 RGB565 colours, ramp r rising from black to its colour.
inline constexpr uint32_t kShadeRamps = 16, kShadeRampEntries = 256;
uint16_t shade_ramp_colour(uint32_t ramp, uint32_t step);

}  // namespace whole_run
