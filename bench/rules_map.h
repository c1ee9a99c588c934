// The largest map (42 x 42) the rule benchmarks run on: open cells of terrain 0, each knowing its own place,
// no entity and no mark; and the checksum of the cells' marks and points that a faster rule must leave alike.
#pragma once

#include <cstdint>

#include "cpu/context.h"
#include "cpu/guest_calls.h"

namespace recomp::bench_rules {

constexpr uint32_t kCells = 0x20000000, kEntities = 0x20400000, kMapSize = 42, kCellCount = kMapSize * kMapSize;

inline void lay_open_map(CpuContext& ctx) {
    write32(ctx, 0x4feb6c, kCells);
    write32(ctx, 0x4feb70, kCellCount);
    write32(ctx, 0x4feb74, kMapSize);
    write32(ctx, 0x4feb78, kMapSize);
    write32(ctx, 0x5229c4, kEntities);
    for (uint32_t i = 0; i < kCellCount; ++i) {
        uint32_t c = kCells + 23 * i;
        write8(ctx, c, 1);
        write32(ctx, c + 1, 0);
        write16(ctx, c + 7, 0xffff);
        write8(ctx, c + 9, static_cast<uint8_t>(i % kMapSize));
        write8(ctx, c + 10, static_cast<uint8_t>(i / kMapSize));
        write8(ctx, c + 16, 0xff);
    }
}

inline uint32_t entity_record(uint32_t id) { return kEntities + 91 * id; }

inline uint32_t map_checksum(const CpuContext& ctx) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < kCellCount; ++i)
        sum = sum * 31 + read8(ctx, kCells + 23 * i) * 257u + read8(ctx, kCells + 23 * i + 12);
    return sum;
}

}  // namespace recomp::bench_rules
