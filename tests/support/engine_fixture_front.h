// Test values of the engine data that the front end reads (both builds): the edge-factor scale, the projection
// scale, the screen offset, the model command table and the primitive table sets. The one place that knows them.
#pragma once

#include "cpu/kit.h"

namespace recomp::test {

inline constexpr double kEngineEdgeFactorScale = 65536.0;  // the only value the tree walk works with
inline constexpr double kEngineProjectionScale = 1000.0;
inline constexpr float kEngineScreenOffset = 0.5f;

// A synthetic command table: opcode 4k names the test handler at kCommandHandlers + 0x10 k (k = 0..39); and
// clip_table_sets entry i is kPrimitiveTables + 0x100 i.
inline constexpr uint32_t kCommandHandlers = 0x7E350000, kCommandTableEntries = 40;
inline constexpr uint32_t kPrimitiveTables = 0x7E360000;

void put_engine_front_data(CpuContext& ctx);

}  // namespace recomp::test
