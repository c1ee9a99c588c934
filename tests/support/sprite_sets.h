// A sprite set laid in guest memory as the game loads one whole: the 20-byte header (the mark 255, the frame
// count, a word the accessors do not read, the offset of the frame records and the offset of the pixels), one
// 36-byte record a frame (width +4, height +8, its pixels' offset +16, their byte count +24, hot point +28 and
// +32), then the pixels of the frames one after another. The sets' own accessors read it as the game's code does.
#pragma once

#include <cstdint>
#include <vector>

#include "cpu/context.h"

namespace recomp::test {

struct SpriteSetFrame {
    uint32_t width, height;
    std::vector<uint8_t> pixels;
    int32_t hot_x = 0, hot_y = 0;
};

// Lays the set at `set`; answers the first byte past it.
uint32_t put_sprite_set(CpuContext& ctx, uint32_t set, const std::vector<SpriteSetFrame>& frames);

}  // namespace recomp::test
