/*
 * Writes the words that the software span code reads. put_span_fill_data lays the slot and blend
 * words, then calls put_span_tail_tables, which can also be called alone for just the tail tables
 * and the conversion bias. Both only write.
 */
#include "support/game_fixture_span_fill.h"

#include "cpu/memory.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"
#include "pyrvane/rasterizer/span_tails.h"

namespace recomp::test {

namespace soft = ::pyrvane::at;

void put_span_fill_data(CpuContext& ctx) {
    for (uint32_t i = 0; i < soft::default_span_slot_words; ++i)
        write32(ctx, soft::default_span_slots + 4 * i, kSpanFillDefaultSlot + 0x10 * i);
    for (uint32_t i = 0; i < 6; ++i) {
        write32(ctx, soft::add_mask_words_565 + 4 * i, kSpanFillAddMask565[i]);
        write32(ctx, soft::add_index_words_565 + 4 * i, kSpanFillAddIndex565[i]);
        write32(ctx, soft::add_mask_words_555 + 4 * i, kSpanFillAddMask555[i]);
        write32(ctx, soft::add_index_words_555 + 4 * i, kSpanFillAddIndex555[i]);
    }
    for (uint32_t i = 0; i < 3; ++i) write32(ctx, soft::saturated_index_words_555 + 4 * i, kSpanFillSaturatedIndex555[i]);
    put_span_tail_tables(ctx);
    write_f32(ctx, soft::span_float_zero, 0.0f);
    write_f32(ctx, soft::span_float_one, 1.0f);
}

void put_span_tail_tables(CpuContext& ctx) {
    for (const ::pyrvane::SpanTailTable& t : ::pyrvane::kSpanTailTables)
        for (uint32_t count = 0; count < t.entries; ++count)
            write32(ctx, t.table + 4 * count, ::pyrvane::span_tail_entry(t.tail, count));
    // The bias is 1.5 * 2^23, where neighbouring floats are 1 apart, so adding it leaves a small
    // value's rounded integer in the low mantissa bits: 5.0 gives 0x4B400005.
    write_f32(ctx, soft::float_to_int_bias, 12582912.0f);
}

}  // namespace recomp::test
