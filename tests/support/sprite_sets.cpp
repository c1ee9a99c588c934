/*
 * Lays out a whole sprite set in one pass, since the frame count alone fixes where the pixels
 * begin.
 */
#include "support/sprite_sets.h"

#include "cpu/memory.h"

namespace recomp::test {

uint32_t put_sprite_set(CpuContext& ctx, uint32_t set, const std::vector<SpriteSetFrame>& frames) {
    constexpr uint32_t kHeaderSize = 20, kRecordSize = 36;
    uint32_t count = static_cast<uint32_t>(frames.size());
    // Two frames put the pixels at 20 + 36 * 2 = 92, straight after the last record.
    uint32_t pixels = kHeaderSize + kRecordSize * count;
    uint32_t header[] = {255, count, 0, kHeaderSize, pixels};
    for (uint32_t i = 0; i < 5; ++i) write32(ctx, set + 4 * i, header[i]);
    uint32_t offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const SpriteSetFrame& f = frames[i];
        uint32_t bytes = static_cast<uint32_t>(f.pixels.size());
        uint32_t record[] = {2, f.width, f.height, 0, offset, 0, bytes, static_cast<uint32_t>(f.hot_x),
                             static_cast<uint32_t>(f.hot_y)};
        for (uint32_t k = 0; k < 9; ++k) write32(ctx, set + kHeaderSize + kRecordSize * i + 4 * k, record[k]);
        for (uint32_t k = 0; k < bytes; ++k) write8(ctx, set + pixels + offset + k, f.pixels[k]);
        // Counted from the start of the pixels, not of the set: after a first frame of 6 bytes,
        // the second record holds 6.
        offset += bytes;
    }
    return set + pixels + offset;
}

}  // namespace recomp::test
