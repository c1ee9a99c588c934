// Test values of the engine data that the front end reads (both builds): the edge-factor scale, the projection
// scale and the screen offset. The one place that knows them.
#pragma once

#include "cpu/kit.h"

namespace recomp::test {

inline constexpr double kEngineEdgeFactorScale = 65536.0;  // the only value the tree walk works with
inline constexpr double kEngineProjectionScale = 1000.0;
inline constexpr float kEngineScreenOffset = 0.5f;

void put_engine_front_data(CpuContext& ctx);

}  // namespace recomp::test
