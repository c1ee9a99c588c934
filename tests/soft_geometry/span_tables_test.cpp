// The software build's integer, reciprocal and depth mapping tables.
#include "pyrvane/rasterizer/rasterizer_addresses.h"
#include "soft_geometry/soft_geometry_test.h"

namespace recomp::test {
namespace {

namespace soft = ::pyrvane::at;

// Checks the lookup tables that the span buffer's fixture also builds: integers as floats, their
// reciprocals, and three tables of signed depth offsets. The table routines are first run directly
// with chosen registers, then through the engine entry that rebuilds all three depth tables from
// three parameters.
class SpanTables : public SoftGeometryTest {
protected:
    int32_t entry(uint32_t table, uint32_t i) { return read_i32(ctx, soft::depth_mapping_tables[table] + 4 * i); }
};

TEST_P(SpanTables, IntegerAndReciprocalTables) {
    // A marker, since the reciprocals start at index 1 and entry 0 must survive.
    put32(soft::reciprocal_table, 0x12345678);
    Registers out = run(soft::build_reciprocal_tables, {.eax = 1, .ebx = 2, .ecx = 3, .edx = 4, .esi = 5, .edi = 6});
    EXPECT_EQ(out.eax + out.ebx + out.ecx + out.edx + out.esi + out.edi, 21u) << "every register kept";
    EXPECT_EQ(word(soft::reciprocal_table), 0x12345678u) << "entry 0 untouched";
    EXPECT_EQ(read_f32(ctx, soft::int_float_table), 0.0f);
    EXPECT_EQ(read_f32(ctx, soft::int_float_table + 4), 1.0f);
    EXPECT_EQ(read_f32(ctx, soft::int_float_table + 4 * 1023), 1023.0f);
    EXPECT_EQ(read_f32(ctx, soft::reciprocal_table + 4), 1.0f);
    EXPECT_EQ(read_f32(ctx, soft::reciprocal_table + 4 * 1023), static_cast<float>(1.0 / 1023));
    // The counter is left one past the last index, 1023.
    EXPECT_EQ(word(soft::recip_counter), 1024u);
}

TEST_P(SpanTables, ADepthTableMovesASurfaceByFourTimesItsParameter) {
    // The parameter goes in eax and the address of the table to fill in edi.
    Registers out = run(soft::build_depth_mapping_table, {.eax = 80, .esi = 5, .edi = soft::depth_mapping_tables[1]});
    EXPECT_EQ(out.esi, 5u);
    struct Case {
        uint32_t i;
        int32_t value;
    } cases[] = {{0, 0}, {3200, -40}, {3744, -3994575}, {4096, -78873854}};
    for (const Case& c : cases) EXPECT_EQ(entry(1, c.i), c.value) << c.i;
    for (uint32_t i = 0; i < soft::depth_mapping_entries; ++i) ASSERT_LE(entry(1, i), 0) << i;
    // The scratch word keeps the scaled parameter, 4 * 80 = 320.
    EXPECT_EQ(read_f32(ctx, soft::depth_table_scratch), 320.0f);

    // Rebuilding over the filled table shows that parameter 0 writes zeros to every entry and does
    // not skip the work.
    run(soft::build_depth_mapping_table, {.eax = 0, .edi = soft::depth_mapping_tables[1]});
    for (uint32_t i = 0; i < soft::depth_mapping_entries; ++i) ASSERT_EQ(entry(1, i), 0) << i;
}

TEST_P(SpanTables, TheEngineEntryRebuildsAllThreeAndMakesTheThirdCurrent) {
    // Starts from another table, so the switch to the third must come from the call.
    put32(soft::depth_table_current, soft::depth_mapping_tables[0]);
    put32(soft::depth_mapping_tables[2] + 4 * soft::depth_mapping_entries, 0x77777777);
    call_cdecl(at::rend_set_depth_mapping_params[EngineBuild::software], {0, 80, 20});
    EXPECT_EQ(word(soft::depth_table_current), soft::depth_mapping_tables[2]);
    EXPECT_EQ(read_i32(ctx, soft::depth_mapping_params + 4), 80);
    EXPECT_EQ(entry(0, 3744), 0);
    // The same value as in the direct build with 80, so the second parameter feeds the second
    // table. The third, built with 20, must lie between that and 0.
    EXPECT_EQ(entry(1, 3744), -3994575);
    EXPECT_LT(entry(2, 3744), 0);
    EXPECT_GT(entry(2, 3744), -3994575);
    EXPECT_EQ(word(soft::depth_mapping_tables[2] + 4 * soft::depth_mapping_entries), 0x77777777u) << "4,097 entries";
}

INSTANTIATE_TEST_SUITE_P(SoftwareBuild, SpanTables, ::testing::Values(EngineBuild::software), engine_build_test_name);

}  // namespace
}  // namespace recomp::test
