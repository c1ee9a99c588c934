// The call shapes of cpu/guest_calls.h that translated code uses for COM methods, stack locals and byte results.
#include <gtest/gtest.h>

#include "cpu/guest_calls.h"
#include "support/guest_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kObject = 0x08006000, kVtable = 0x08006100, kMethod = 0x08006200, kByteResult = 0x08006300,
                   kByteCaller = 0x08006340;

// A COM method of three stack words (the object and two arguments) that answers their sum.
void sum_method(CpuContext& ctx) { return_stdcall(ctx, 3, arg(ctx, 0) + arg(ctx, 1) + arg(ctx, 2)); }

using GuestCalls = GuestTest;

TEST_F(GuestCalls, ComMethodsGetTheObjectAsTheirFirstArgument) {
    register_function(kMethod, sum_method);
    write32(ctx, kVtable + 8, kMethod);
    write32(ctx, kObject, kVtable);
    uint32_t esp = ctx.esp;
    EXPECT_EQ(call_com(ctx, kObject, 2, 0x08001000, {5, 7}), kObject + 12);
    EXPECT_EQ(ctx.esp, esp) << "the method removed its arguments";
    EXPECT_EQ(read32(ctx, esp - 16), 0x08001000u) << "the return address below the object";
    EXPECT_EQ(read32(ctx, esp - 12), kObject);
}

TEST_F(GuestCalls, LocalsLieBelowEspForTheirScope) {
    uint32_t esp = ctx.esp;
    {
        GuestLocals outer(ctx, 6);  // rounded to 8
        EXPECT_EQ(outer.at, esp - 8);
        EXPECT_EQ(ctx.esp, outer.at);
        {
            GuestLocals inner(ctx, 16);
            EXPECT_EQ(inner.at, esp - 24);
        }
        EXPECT_EQ(ctx.esp, esp - 8);
    }
    EXPECT_EQ(ctx.esp, esp);
}

// A routine with a byte result: its argument's low byte in AL, the rest of eax as it came.
void low_byte_of_argument(CpuContext& ctx) { return_cdecl_al(ctx, low8(arg(ctx, 0))); }
// Its caller answers the byte it took, plus one.
void byte_caller(CpuContext& ctx) {
    uint8_t value = call_cdecl_al_at(ctx, kByteResult, 0x08006350, {arg(ctx, 0)});
    return_cdecl(ctx, value + 1u);
}

TEST_F(GuestCalls, AByteResultIsAlAloneAndItsCallerTakesTheByte) {
    register_function(kByteResult, low_byte_of_argument);
    register_function(kByteCaller, byte_caller);
    ctx.eax = 0xabcdef00;
    EXPECT_EQ(call_cdecl(kByteResult, {0x1234}), 0xabcdef34u) << "the upper bytes stay as the caller had them";
    ctx.eax = 0xabcdef00;
    EXPECT_EQ(call_cdecl(kByteCaller, {0x1234}), 0x35u) << "the caller takes the byte, not the word";
}

}  // namespace
}  // namespace recomp::test
