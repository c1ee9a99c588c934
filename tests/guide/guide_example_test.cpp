// The worked example of docs/translated-code.md: two translated functions and their tests. The addresses are
// made up for the example; real translations live in their module's directory.
#include <gtest/gtest.h>

#include "cpu/kit.h"
#include "cpu/registration.h"
#include "host/mod/guest_heap.h"
#include "support/guest_fixture.h"

namespace example {

using namespace recomp;

// int __cdecl sum_positive(const int* values, int count)
// Adds the positive entries of an array; a count of 0 or less gives 0.
GUEST_FUNCTION(0x00401000, sum_positive) {
    enter(ctx, 0x00401000);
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
GUEST_FUNCTION(0x00401040, shape_scaled_area) {
    enter(ctx, 0x00401040);
    uint32_t self = ctx.ecx;
    uint32_t factor = arg(ctx, 0);
    uint32_t area_fn = read32(ctx, read32(ctx, self) + 8);
    ctx.ecx = self;
    call(ctx, area_fn, 0x0040104d);  // the virtual call: through the table, whatever it holds
    uint32_t area = ctx.eax;
    return_stdcall(ctx, 1, area * factor);  // thiscall: the callee removes its argument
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
    for (const Case& c : cases) EXPECT_EQ(call_cdecl(0x00401000, {values, uint32_t(c.count)}), c.expected);
}

// A test double stands at the virtual function's address: the translated caller reaches it through the table
// exactly as it would reach a translation or a replacement.
void area_is_six(CpuContext& ctx) { return_stdcall(ctx, 0, 6); }

TEST_F(GuideExample, ScaledAreaCallsTheVirtualThroughTheTable) {
    register_function(0x00402000, area_is_six);
    uint32_t vtable = guest_alloc(ctx, 12);
    write32(ctx, vtable + 8, 0x00402000);
    uint32_t shape = guest_alloc(ctx, 8);
    write32(ctx, shape, vtable);
    EXPECT_EQ(call_thiscall(0x00401040, shape, {7}), 42u);
}

TEST_F(GuideExample, AnUntranslatedVirtualStopsTheRun) {
    uint32_t vtable = guest_alloc(ctx, 12);
    write32(ctx, vtable + 8, 0x00402222);
    uint32_t shape = guest_alloc(ctx, 8);
    write32(ctx, shape, vtable);
    EXPECT_FAILURE(call_thiscall(0x00401040, shape, {7}), "no recompiled code at 0x00402222: discovery missed it");
}

}  // namespace
}  // namespace recomp::test
