#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "cpu/dispatch.h"
#include "cpu/registration.h"
#include "support/guest_fixture.h"

namespace recomp::test {
namespace {

// A stdcall function of two arguments answering their sum.
void add_two(CpuContext& ctx) { return_stdcall(ctx, 2, arg(ctx, 0) + arg(ctx, 1)); }
// A cdecl function answering its first argument times three, and scribbling the kept registers it restores.
void triple_cdecl(CpuContext& ctx) {
    uint32_t ebx = ctx.ebx;
    ctx.ebx = 7;
    uint32_t v = arg(ctx, 0) * 3;
    ctx.ebx = ebx;
    return_cdecl(ctx, v);
}
void this_plus(CpuContext& ctx) { return_stdcall(ctx, 1, ctx.ecx + arg(ctx, 0)); }
// Leaves one argument too many on the stack: the fixture must notice.
void unbalanced(CpuContext& ctx) { return_stdcall(ctx, 0, 0); }

using DispatchTest = GuestTest;

TEST_F(DispatchTest, CallsTranslatedFunctionsByAddressInEachConvention) {
    register_function(0x401000, add_two);
    register_function(0x401010, triple_cdecl);
    register_function(0x401020, this_plus);
    EXPECT_EQ(call_stdcall(0x401000, {40, 2}), 42u);
    EXPECT_EQ(call_cdecl(0x401010, {5}), 15u);
    EXPECT_EQ(call_thiscall(0x401020, 0x1000, {0x234}), 0x1234u);
}

TEST_F(DispatchTest, FixtureCatchesAnUnbalancedStack) {
    register_function(0x401000, unbalanced);
    EXPECT_NONFATAL_FAILURE(call_stdcall(0x401000, {1}), "unbalanced");
}

TEST_F(DispatchTest, ServiceNumbersReachHostServicesByIndex) {
    uint32_t first = add_service("kernel32.dll!First", add_two);
    EXPECT_EQ(first, 0xF0000000u);
    EXPECT_EQ(call_stdcall(0xF0000000u, {1, 2}), 3u);
}

TEST_F(DispatchTest, FailuresNameTheTarget) {
    EXPECT_FAILURE(call_indirect(ctx, 0), "no recompiled code at 0x00000000: discovery missed it");
    EXPECT_FAILURE(call_indirect(ctx, 0xEFFFFFFF), "no recompiled code at 0xefffffff: discovery missed it");
    EXPECT_FAILURE(call_indirect(ctx, 0x4494C0), "no recompiled code at 0x004494c0: discovery missed it");
    add_service("kernel32.dll!CreateProcessA", nullptr);
    EXPECT_FAILURE(call_indirect(ctx, 0xF0000000u), "the runtime doesn't have kernel32.dll!CreateProcessA yet");
    EXPECT_FAILURE(call_indirect(ctx, 0xF0000005u),
                   "service index out of range: the index is 5 but the table holds 1 services");
}

TEST_F(DispatchTest, InteriorEntryRunsOnlyFromItsAddress) {
    // Two entries into one guest function: the interior one must be reachable on its own.
    static int ran_from;
    ran_from = 0;
    register_function(0x402000, [](CpuContext& c) { ran_from = 0x402000; return_cdecl(c, 1); });
    register_function(0x402013, [](CpuContext& c) { ran_from = 0x402013; return_cdecl(c, 2); });
    EXPECT_EQ(call_cdecl(0x402013, {}), 2u);
    EXPECT_EQ(ran_from, 0x402013);
}

TEST_F(DispatchTest, LaterRegistrationReplacesEarlier) {
    std::vector<GuestFunctionEntry> entries = {{0x401000, add_two, "a"}, {0x401000, this_plus, "b"}};
    install_guest_functions(ctx, entries);
    EXPECT_EQ(ctx.guest_functions.find(0x401000), &this_plus);
    EXPECT_EQ(ctx.guest_functions.size(), 1u);
}

TEST_F(DispatchTest, GuestCallFromTranslatedCodePushesReturnAddress) {
    static uint32_t seen_return;
    register_function(0x403000, [](CpuContext& c) {
        seen_return = return_address(c);
        return_stdcall(c, 1, arg(c, 0) + 1);
    });
    uint32_t esp = ctx.esp;
    push32(ctx, 41);
    call(ctx, 0x403000, 0x401777);
    EXPECT_EQ(ctx.eax, 42u);
    EXPECT_EQ(seen_return, 0x401777u);
    EXPECT_EQ(ctx.esp, esp);
}

// A range of code without translations whose handler runs what it recognises: here a byte 1 at the target,
// answered with 77 (the handler pops the return address as the code it stands for would).
constexpr uint32_t kUnplacedBegin = 0x7F600000, kUnplacedEnd = 0x7F600100;
bool run_marked(CpuContext& c, uint32_t target) {
    if (read8(c, target) != 1) return false;
    return_stdcall(c, 0, 77);
    return true;
}
const UnplacedCodeRegistration kUnplaced{kUnplacedBegin, kUnplacedEnd, run_marked};

TEST_F(DispatchTest, AnUnplacedRangesHandlerRunsWhatItRecognisesAndTheRestFails) {
    write8(ctx, kUnplacedBegin + 0x10, 1);
    EXPECT_EQ(call_stdcall(kUnplacedBegin + 0x10, {}), 77u);
    EXPECT_FAILURE(call_indirect(ctx, kUnplacedBegin + 0x20), "no recompiled code at 0x7f600020: discovery missed it");
    write8(ctx, kUnplacedEnd, 1);
    EXPECT_FAILURE(call_indirect(ctx, kUnplacedEnd), "no recompiled code at 0x7f600100: discovery missed it");
    // A translation at an address of the range takes the call.
    register_function(kUnplacedBegin + 0x10, add_two);
    EXPECT_EQ(call_stdcall(kUnplacedBegin + 0x10, {1, 2}), 3u);
}

TEST_F(DispatchTest, KeptRegistersComeBack) {
    register_function(0x404000, [](CpuContext& c) {
        c.ebx = c.esi = c.edi = c.ebp = 0;
        return_stdcall(c, 0, 9);
    });
    ctx.ebx = 1;
    ctx.esi = 2;
    ctx.edi = 3;
    ctx.ebp = 4;
    {
        KeptRegisters kept(ctx);
        call_guest_stdcall(ctx, 0x404000, {});
    }
    EXPECT_EQ(ctx.ebx, 1u);
    EXPECT_EQ(ctx.esi, 2u);
    EXPECT_EQ(ctx.edi, 3u);
    EXPECT_EQ(ctx.ebp, 4u);
}

}  // namespace
}  // namespace recomp::test
