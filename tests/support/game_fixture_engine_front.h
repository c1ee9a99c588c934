// Test values of the executable's data that its frame drawing reads: the projection factor of a derived
// projection distance and the texture-coordinate inset of the effect sprites (two f64 constants).
#pragma once

#include "cpu/kit.h"
#include "support/game_fixture_shared_texts.h"

namespace recomp::test {

inline constexpr double kGameProjectionFactor = 0.75, kGameSpriteInset = shared_texts::kSpriteExtentValue;

void put_frame_drawing_data(CpuContext& ctx);

}  // namespace recomp::test
