/*
 * Lays the front end's test values at both builds' addresses, with tables of computed entries:
 * command 3 gets handler 0x7E350030 and table set 2 gets 0x7E360200, so an address reached tells
 * which entry was used.
 */
#include "support/engine_fixture_front.h"

#include "engine/engine_addresses.h"

namespace recomp::test {

namespace at = ::engine::at;

void put_engine_front_data(CpuContext& ctx) {
    for (EngineBuild b : kEngineBuilds) {
        write_f64(ctx, at::edge_factor_scale[b], kEngineEdgeFactorScale);
        write_f64(ctx, at::projection_scale[b], kEngineProjectionScale);
        write_f32(ctx, at::screen_offset[b], kEngineScreenOffset);
        for (uint32_t k = 0; k < kCommandTableEntries; ++k)
            write32(ctx, at::command_table[b] + 4 * k, kCommandHandlers + 0x10 * k);
        for (uint32_t i = 0; i < 4; ++i) write32(ctx, at::clip_table_sets[b] + 4 * i, kPrimitiveTables + 0x100 * i);
    }
}

}  // namespace recomp::test
