// Where the software build's span renderer keeps its routines, globals and tables (Pyrvane.dll only; the routines
// and globals that both builds share stand in engine/engine_addresses.h).
#pragma once

#include <cstdint>

namespace pyrvane::at {

// --- Span tables and depth mapping -----------------------------------------------------------------------------
inline constexpr uint32_t set_depth_mapping_params = 0x1600ef65;
inline constexpr uint32_t build_depth_mapping_tables = 0x1600ef7e;
inline constexpr uint32_t build_depth_mapping_table = 0x1600efb8;
inline constexpr uint32_t build_reciprocal_tables = 0x1600f009;

inline constexpr uint32_t depth_mapping_params = 0x16015528;  // 3 x i32: P1, P2, P3; initial values are engine data
inline constexpr uint32_t depth_table_scratch = 0x1605a3c0;   // 4P as f32, the bucket value, the mapped value
inline constexpr uint32_t depth_table_current = 0x1605a3cc;   // guest address of the table in use
inline constexpr uint32_t depth_mapping_tables[3] = {0x1605a3d0, 0x1605e3d4, 0x160623d8};  // 4,097 x i32 each
inline constexpr uint32_t depth_mapping_entries = 4097;
inline constexpr uint32_t recip_counter = 0x160663dc;
inline constexpr uint32_t int_float_table = 0x160663e4;  // 1,024 x f32: entry n = n
inline constexpr uint32_t reciprocal_table = 0x160673e4;  // 1,024 x f32: entry n = 1/n; entry 0 is engine data
inline constexpr uint32_t span_table_entries = 1024;

}  // namespace pyrvane::at
