// The tools library's entry: start-up initialisers, DllMain, the exit list, and the small exported routines.
#include <gtest/gtest.h>

#include "msvcrt/core/crt_exports.h"
#include "wendlock/tool_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kEntry = 0x110060a0, kDllMain = 0x11006190, kRegisterExit = 0x11005f00,
                   kTypeInfoDelete = 0x11005c90;

std::vector<std::string> g_events;
void disable_thread_calls(CpuContext& ctx) {
    g_events.push_back("DisableThreadLibraryCalls " + std::to_string(arg(ctx, 0)));
    return_stdcall(ctx, 1, 1);
}
void initialiser(CpuContext& ctx) {
    g_events.push_back("init");
    call_cdecl_at(ctx, kRegisterExit, 0x7f300000, {0x7f300020});
    call_cdecl_at(ctx, kRegisterExit, 0x7f300000, {0x7f300030});
    return_cdecl(ctx, 0);
}
void exit_a(CpuContext& ctx) {
    g_events.push_back("exit a");
    return_cdecl(ctx, 0);
}
void exit_b(CpuContext& ctx) {
    g_events.push_back("exit b");
    return_cdecl(ctx, 0);
}
void type_info_destructor(CpuContext& ctx) {
    g_events.push_back("~type_info");
    return_stdcall_void(ctx, 0);
}

class Entry : public ToolTest {
protected:
    Entry() {
        g_events.clear();
        register_function(0x7f300010, disable_thread_calls);
        put32(0x1100e190, 0x7f300010);
        register_function(0x7f300000, initialiser);
        register_function(0x7f300020, exit_a);
        register_function(0x7f300030, exit_b);
        register_function(0x7f300040, crt::find_crt_function("msvcrt.dll", "_initterm"));
        put32(0x1100e258, 0x7f300040);
        put32(0x1100d004, 0x7f300000);  // the initialiser list; zero entries are skipped
        register_function(0x7f300050, type_info_destructor);
        put32(0x1100e240, 0x7f300050);
    }
};

TEST_F(Entry, DllMainDisablesThreadCallsOnAttachOnly) {
    for (uint32_t reason : {0u, 2u, 3u}) EXPECT_EQ(call_stdcall(kDllMain, {0x11000000, reason, 0}), 1u);
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(call_stdcall(kDllMain, {0x11000000, 1, 0}), 1u);
    EXPECT_EQ(g_events, (std::vector<std::string>{"DisableThreadLibraryCalls " + std::to_string(0x11000000)}));
    g_events.clear();
    put32(0x1100d92c, 0x7f300020);  // a raw DllMain installed: no call
    EXPECT_EQ(call_stdcall(kDllMain, {0x11000000, 1, 0}), 1u);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(Entry, AttachRunsTheInitialisersAndDetachTheExitListLastFirst) {
    EXPECT_EQ(call_stdcall(kEntry, {0x11000000, 1, 0}), 1u);
    EXPECT_EQ(g_events, (std::vector<std::string>{"init", "DisableThreadLibraryCalls " + std::to_string(0x11000000)}));
    g_events.clear();
    EXPECT_EQ(call_stdcall(kEntry, {0x11000000, 0, 0}), 1u);
    EXPECT_EQ(g_events, (std::vector<std::string>{"exit b", "exit a"}));
}

TEST_F(Entry, TypeInfoDeleteFreesOnBit0) {
    uint32_t object = guest_alloc(ctx, 8);
    EXPECT_EQ(call_thiscall(kTypeInfoDelete, object, {0}), object);
    EXPECT_TRUE(heap_log().freed.empty());
    EXPECT_EQ(call_thiscall(kTypeInfoDelete, object, {1}), object);
    EXPECT_EQ(heap_log().freed, (std::vector<uint32_t>{object}));
    EXPECT_EQ(g_events, (std::vector<std::string>{"~type_info", "~type_info"}));
}

TEST_F(Entry, RoutinesOfNoClass) {
    uint32_t a = guest_alloc(ctx, 8), b = guest_alloc(ctx, 8);
    put32(a, 5);
    put32(b, 5);
    put32(b + 4, 99);
    for (uint32_t nop : {0x11001005u, 0x1100127bu, 0x110012eeu, 0x110013c5u, 0x110014abu})
        EXPECT_EQ(call_thiscall(nop, a, {123}), a);
    EXPECT_EQ(call_thiscall(0x11001212, a, {b}), 1u);
    EXPECT_EQ(call_thiscall(0x1100136b, a, {b}), 1u);
    EXPECT_EQ(call_thiscall(0x110013bb, a, {5}), 1u);
    EXPECT_EQ(call_thiscall(0x110013bb, a, {6}), 0u);
    EXPECT_EQ(call_thiscall(0x110011e0, a, {b}), a);
    EXPECT_EQ(read32(ctx, a + 4), 99u);
    EXPECT_EQ(call_thiscall(0x110014a1, a, {}), 5u);
}

}  // namespace
}  // namespace recomp::test
