#include "support/engine_fixture_front.h"

#include "engine/engine_addresses.h"

namespace recomp::test {

namespace at = ::engine::at;

void put_engine_front_data(CpuContext& ctx) {
    for (EngineBuild b : kEngineBuilds) {
        write_f64(ctx, at::edge_factor_scale[b], kEngineEdgeFactorScale);
        write_f64(ctx, at::projection_scale[b], kEngineProjectionScale);
        write_f32(ctx, at::screen_offset[b], kEngineScreenOffset);
    }
}

}  // namespace recomp::test
