// The software build's rasterizer start-up: slots from their defaults by colour depth, the blend tables, and the
// empty span routine.
#include <utility>

#include "span_fill/span_fill_test.h"

namespace recomp::test {
namespace {

// Runs the start-up routines on guest memory and reads back the span slots and the two blend
// tables. The start-up test sets a colour depth, runs the whole initialisation and checks which
// format's slots and masks result; the other tests call one table builder or the empty routine
// directly. Both builders write into the same pair of tables, so what a test reads depends on
// which builder ran last.
constexpr EngineBuild kSoftware = EngineBuild::software;

class RasterizerInit : public SpanFillTest {
protected:
    // Saturating masks are 16-bit entries, one pixel each; additive masks are 32-bit and cover two
    // pixels, hence the different strides.
    uint16_t saturated(uint32_t index) { return read16(ctx, soft::saturated_mask_table + 2 * index); }
    uint32_t additive(uint32_t index) { return word(soft::additive_mask_table + 4 * index); }
};

TEST_P(RasterizerInit, SlotsTakeTheirDefaultsAndTheRgb555FillsAtFifteenBits) {
    struct Case {
        int32_t bits;
        bool rgb555;
    } cases[] = {{16, false}, {15, true}, {8, false}, {24, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        put32(at::engine_bits_per_pixel[kSoftware], static_cast<uint32_t>(c.bits));
        // Guest memory carries over from case to case, so the table is refilled first: an entry
        // the builder skips then reads 0xABAB instead of the previous case's mask.
        fill_guest(ctx, soft::saturated_mask_table, 0xAB, 2 * soft::saturated_mask_entries);
        EXPECT_EQ(run(soft::rasterizer_init, kMarkedRegisters), kMarkedRegisters) << "every register kept";
        for (uint32_t i = 0; i < soft::default_span_slot_words; ++i) {
            uint32_t slot = soft::flat_setup + 4 * i;
            uint32_t expected = kSpanFillDefaultSlot + 0x10 * i;
            if (c.rgb555 && slot == soft::translucent_fill) expected = 0x1600c94e;
            if (c.rgb555 && slot == soft::additive_fill) expected = 0x1600cb26;
            if (c.rgb555 && slot == soft::saturated_fill) expected = 0x1600d31a;
            EXPECT_EQ(word(slot), expected) << "word " << i;
        }
        // The tables of the frame's format: only the RGB565 builder writes every saturating mask.
        EXPECT_EQ(saturated(0x841), c.rgb555 ? 0xABAB : 0xFFFF);
        // 0x421 sets bits 0, 5 and 10, the three RGB555 carries, giving 0x7FFF. RGB565 carries sit
        // at bits 0, 6 and 11, so there bit 0 alone counts and gives 0x001F.
        EXPECT_EQ(saturated(0x421), c.rgb555 ? 0x7FFF : 0x001F);
    }
    // The span buffer's sentinels and the integer and reciprocal tables.
    EXPECT_EQ(word(soft::span_head_sentinels), 0x80000001u);
    EXPECT_EQ(read_f32(ctx, soft::int_float_table + 4 * 5), 5.0f);
    EXPECT_EQ(read_f32(ctx, soft::reciprocal_table + 4 * 4), 0.25f);
}

TEST_P(RasterizerInit, TheRgb565TablesKeepTheChannelsThatCarried) {
    EXPECT_EQ(run(soft::build_add_tables_565, kMarkedRegisters), kMarkedRegisters);
    // Bits other than 0, 6 and 11 don't matter: 0x7FF has bits 0 and 6 but not 11, so blue and
    // green combine to 0x07FF.
    const std::pair<uint32_t, uint16_t> saturating[] = {
        {0, 0x0000}, {1, 0x001F}, {0x40, 0x07E0}, {0x800, 0xF800}, {0x841, 0xFFFF}, {0xFFF, 0xFFFF}, {0x7FF, 0x07FF}};
    for (auto [index, mask] : saturating) EXPECT_EQ(saturated(index), mask) << index;
    // The red field at index bit 1, the high pixel's red at bit 0; kinds together OR their masks.
    EXPECT_EQ(additive(0x2), 0xF800u);
    EXPECT_EQ(additive(0x1), 0xF8000000u);
    EXPECT_EQ(additive(0x2 | 0x20 | 0x1000), 0x07E0F81Fu);
    EXPECT_EQ(additive(0x1863), 0xFFFFFFFFu) << "all six kinds";
}

TEST_P(RasterizerInit, TheRgb555TablesLeaveTheModuleWordsAsFound) {
    EXPECT_EQ(run(soft::build_add_tables_555, kMarkedRegisters), kMarkedRegisters);
    const std::pair<uint32_t, uint16_t> saturating[] = {{0, 0x0000},     {0x1, 0x001F},   {0x20, 0x03E0},
                                                        {0x400, 0x7C00}, {0x421, 0x7FFF}, {0x401, 0x7C1F}};
    for (auto [index, mask] : saturating) EXPECT_EQ(saturated(index), mask) << index;
    EXPECT_EQ(additive(0x400), 0x7C00u);
    // All six index bits together fill both pixels, yet bits 15 and 31 stay clear because RGB555
    // leaves the top bit of each pixel unused.
    EXPECT_EQ(additive(0xC63), 0x7FFF7FFFu);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(word(soft::add_mask_words_555 + 4 * i), kSpanFillAddMask555[i]);
}

TEST_P(RasterizerInit, IndexWordsPastTheTablesWriteNothingOutsideThem) {
    put32(soft::add_index_words_565, 0x10000);
    put32(soft::saturated_index_words_555, 0x2000);
    put32(soft::add_index_words_555, 0x2000);
    // Where index 0x10000 of the additive table and index 0x2000 of the saturating one would lie.
    const uint32_t past_additive = soft::additive_mask_table + 4 * 0x10000;
    const uint32_t past_saturated = soft::saturated_mask_table + 2 * 0x2000;
    // The markers go in before the builders run, so a stray write to either place would change
    // them.
    put32(past_additive, 0x5A5A5A5A);
    put32(past_saturated, 0x5A5A5A5A);
    run(soft::build_add_tables_565, {});
    run(soft::build_add_tables_555, {});
    EXPECT_EQ(word(past_additive), 0x5A5A5A5Au);
    EXPECT_EQ(word(past_saturated), 0x5A5A5A5Au);
    // The RGB555 builder ran last: bits 0 and 5 give 0x001F | 0x03E0, where RGB565 would have left
    // 0x001F.
    EXPECT_EQ(saturated(0x21), 0x03FF) << "the entries within the table are written";
}

TEST_P(RasterizerInit, TheEmptySpanRoutineDoesNothing) {
    EXPECT_EQ(run(soft::span_noop, kMarkedRegisters), kMarkedRegisters);
}

INSTANTIATE_TEST_SUITE_P(SoftwareBuild, RasterizerInit, ::testing::Values(EngineBuild::software),
                         engine_build_test_name);

}  // namespace
}  // namespace recomp::test
