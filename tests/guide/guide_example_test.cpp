// The worked examples of docs/translated-code.md: translated functions and their tests. The addresses belong to
// made-up modules that no game module overlaps; real translations live in their module's directory.
#include <gtest/gtest.h>

#include "cpu/engine_builds.h"
#include "cpu/jump_table.h"
#include "cpu/kit.h"
#include "cpu/registration.h"
#include "host/mod/guest_heap.h"
#include "support/both_builds.h"
#include "support/guest_fixture.h"

namespace example {

using namespace recomp;

// int __cdecl sum_positive(const int* values, int count)
// Adds the positive entries of an array; a count of 0 or less gives 0.
GUEST_FUNCTION(0x08001000, sum_positive) {
    uint32_t values = arg(ctx, 0);
    int32_t count = arg_i32(ctx, 1);
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t v = read_i32(ctx, values + 4 * static_cast<uint32_t>(i));
        if (v > 0) sum += v;
    }
    return_cdecl(ctx, static_cast<uint32_t>(sum));
}

// int __thiscall Shape::scaled_area(int factor)
// this+0 is the vtable; slot 2 (offset 8) is the shape's virtual area(). The result is area() * factor.
GUEST_FUNCTION(0x08001040, shape_scaled_area) {
    uint32_t self = ctx.ecx;
    uint32_t factor = arg(ctx, 0);
    uint32_t area_fn = read32(ctx, read32(ctx, self) + 8);
    ctx.ecx = self;
    call(ctx, area_fn, here);  // the virtual call: through the table, whatever it holds
    uint32_t area = ctx.eax;
    return_stdcall(ctx, 1, area * factor);  // thiscall: the callee removes its argument
}

// int __cdecl unit_speed(int kind): a switch over the kind through a jump table of the image, whose blocks we
// know (walker, flyer, the rest) but whose block addresses are the game's. The jump table and its blocks, in
// rank order, would stand in the module's jump_tables.h.
enum class UnitSpeedBlock { walker, flyer, other, count };
inline constexpr JumpTable<UnitSpeedBlock> kUnitSpeedTable{0x08003000, 5};

GUEST_FUNCTION(0x08001080, unit_speed) {
    uint32_t kind = arg(ctx, 0);
    uint32_t speed = 0;
    if (kind < kUnitSpeedTable.entries) {  // the guest's own bounds check: cmp eax, 4; ja default
        switch (jump_block(ctx, kUnitSpeedTable, kind)) {
            case UnitSpeedBlock::walker: speed = 2; break;
            case UnitSpeedBlock::flyer: speed = 5; break;
            case UnitSpeedBlock::other: speed = 1; break;
            case UnitSpeedBlock::count: break;
        }
    }
    return_cdecl(ctx, speed);
}

// A routine of both engine builds. Its address and the globals it reads stand once in the module's table of
// build addresses, software build first.
namespace at {
inline constexpr BuildAddress view_area{0x08101000, 0x08201000};
inline constexpr BuildAddress view_width{0x08110000, 0x08210000};
inline constexpr BuildAddress view_height{0x08110004, 0x08210008};
}  // namespace at

// int __cdecl view_area(void): view_width * view_height.
ENGINE_FUNCTION(view_area) {
    uint32_t width = read32(ctx, at::view_width[build]);
    uint32_t height = read32(ctx, at::view_height[build]);
    return_cdecl(ctx, width * height);
}

}  // namespace example

namespace recomp::test {
namespace {

class GuideExample : public GuestTest {
protected:
    GuideExample() { install_guest_functions(ctx, registered_guest_functions()); }
};

TEST_F(GuideExample, SumPositiveThroughTheCdeclConvention) {
    uint32_t values = guest_alloc(ctx, 16);
    for (int32_t i = 0, v[] = {5, -3, 7, 0}; i < 4; ++i) write32(ctx, values + 4 * i, static_cast<uint32_t>(v[i]));
    struct Case {
        int32_t count;
        uint32_t expected;
    } cases[] = {{4, 12}, {1, 5}, {0, 0}, {-1, 0}};
    for (const Case& c : cases) EXPECT_EQ(call_cdecl(0x08001000, {values, uint32_t(c.count)}), c.expected);
}

// A test double stands at the virtual function's address: the translated caller reaches it through the table
// exactly as it would reach a translation or a replacement.
void area_is_six(CpuContext& ctx) { return_stdcall(ctx, 0, 6); }

TEST_F(GuideExample, ScaledAreaCallsTheVirtualThroughTheTable) {
    register_function(0x08002000, area_is_six);
    uint32_t vtable = guest_alloc(ctx, 12);
    write32(ctx, vtable + 8, 0x08002000);
    uint32_t shape = guest_alloc(ctx, 8);
    write32(ctx, shape, vtable);
    EXPECT_EQ(call_thiscall(0x08001040, shape, {7}), 42u);
}

TEST_F(GuideExample, AnUntranslatedVirtualStopsTheRun) {
    uint32_t vtable = guest_alloc(ctx, 12);
    write32(ctx, vtable + 8, 0x08002222);
    uint32_t shape = guest_alloc(ctx, 8);
    write32(ctx, shape, vtable);
    EXPECT_FAILURE(call_thiscall(0x08001040, shape, {7}), "no recompiled code at 0x08002222: discovery missed it");
}

// The test lays down a table of its own: the blocks are told apart by the order of their addresses, not by the
// addresses themselves, so any addresses in the right order serve.
TEST_F(GuideExample, UnitSpeedPicksTheBlockByTheRankOfItsTarget) {
    const uint32_t walker = 0x08001100, flyer = 0x08001120, other = 0x08001140;
    const uint32_t table[] = {other, walker, flyer, walker, other};
    for (uint32_t i = 0; i < 5; ++i) put32(example::kUnitSpeedTable.address + 4 * i, table[i]);
    const uint32_t expected[] = {1, 2, 5, 2, 1, 0};
    for (uint32_t kind = 0; kind < 6; ++kind) EXPECT_EQ(call_cdecl(0x08001080, {kind}), expected[kind]) << kind;
}

// One routine, registered at both builds' addresses and tested for both.
class GuideEngineExample : public GuideExample, public ::testing::WithParamInterface<EngineBuild> {};

TEST_P(GuideEngineExample, ViewAreaReadsTheGlobalsOfItsBuild) {
    EngineBuild build = GetParam();
    put32(example::at::view_width[build], 640);
    put32(example::at::view_height[build], 480);
    EXPECT_EQ(call_cdecl(example::at::view_area[build], {}), 640u * 480u);
}

RECOMP_BOTH_BUILDS(GuideEngineExample);

}  // namespace
}  // namespace recomp::test
