/*
 * Writes two f64 constants into guest memory, where frame drawing reads them.
 */
#include "support/game_fixture_engine_front.h"

namespace recomp::test {

void put_frame_drawing_data(CpuContext& ctx) {
    write_f64(ctx, 0x4b1010, kGameProjectionFactor);
    write_f64(ctx, shared_texts::kSpriteExtent, kGameSpriteInset);
}

}  // namespace recomp::test
