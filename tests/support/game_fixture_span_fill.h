// The software build's span-renderer data that the rasterizer start-up reads, with test values: the default span
// slots and the words the blend tables are built from.
#pragma once

#include <cstdint>

#include "cpu/context.h"

namespace recomp::test {

// DefaultSpanSlots word i holds kSpanFillDefaultSlot + 0x10 i.
inline constexpr uint32_t kSpanFillDefaultSlot = 0x7E500000;

// The carry kinds paired as the builders pair them: each index word is the one index bit the fills form for a
// carry kind, and its mask word the channel field that overflowed, in that pixel's half.
// RGB565: mask words low blue, low green, low red, high blue, high green, high red.
inline constexpr uint32_t kSpanFillAddMask565[6] = {0x1F, 0x7E0, 0xF800, 0x1F0000, 0x7E00000, 0xF8000000};
inline constexpr uint32_t kSpanFillAddIndex565[6] = {0x2, 0x1, 0x800, 0x1000, 0x20, 0x40};
// RGB555: mask words 0 to 2 the low pixel's blue, green and red fields, 3 to 5 the high pixel's.
inline constexpr uint32_t kSpanFillAddMask555[6] = {0x1F, 0x3E0, 0x7C00, 0x1F0000, 0x3E00000, 0x7C000000};
inline constexpr uint32_t kSpanFillAddIndex555[6] = {0x400, 0x800, 0x20, 0x40, 0x1, 0x2};
inline constexpr uint32_t kSpanFillSaturatedIndex555[3] = {0x400, 0x20, 0x1};

// Also the perspective fills' float constants 0.0 and 1.0.
void put_span_fill_data(CpuContext& ctx);

// The textured fills' module data: the tail tables holding their entry addresses, and float_to_int_bias. Every
// engine test lays it down, so a synthetic engine image carries it too.
void put_span_tail_tables(CpuContext& ctx);

}  // namespace recomp::test
