/*
 * Checks how kernel32 services are found by name and the fixed answers they give about the system,
 * the process and its threads. Services are resolved from the import table, registered in the
 * guest space and called there, and the last error lives in the host state that the fixture
 * creates. No game folder is made on disk, as these calls need none.
 */
#include <gtest/gtest.h>

#include "host/mod/service_registry.h"
#include "support/guest_fixture.h"

namespace recomp::test {
namespace {

class KernelIdentityTest : public GuestTest {
protected:
    KernelIdentityTest() { ctx.host = std::make_unique<HostState>("game"); }
    uint32_t service(const char* name) {
        GuestFn fn = resolve_host_import("kernel32.dll", name);
        EXPECT_NE(fn, nullptr) << name;
        return add_service(std::string("kernel32.dll!") + name, fn);
    }
};

TEST_F(KernelIdentityTest, MatchesExactNamesOnly) {
    GuestFn version = resolve_host_import("kernel32.dll", "GetVersion");
    GuestFn version_ex = resolve_host_import("kernel32.dll", "GetVersionExA");
    EXPECT_NE(version, nullptr);
    EXPECT_NE(version_ex, nullptr);
    EXPECT_NE(version, version_ex);
    EXPECT_EQ(resolve_host_import("kernel32.dll", "GetVersionExW"), nullptr);
    EXPECT_EQ(resolve_host_import("kernel32.dll", "getversion"), nullptr);
    EXPECT_EQ(resolve_host_import("user32.dll", "GetVersion"), nullptr);
}

TEST_F(KernelIdentityTest, LastError) {
    uint32_t get = service("GetLastError"), set = service("SetLastError");
    EXPECT_EQ(call_stdcall(get, {}), 0u);
    EXPECT_EQ(call_stdcall(set, {1234}), 0u);
    EXPECT_EQ(call_stdcall(get, {}), 1234u);
    // The value set through the guest call is the same field that host code reads directly.
    EXPECT_EQ(ctx.host_state().last_error, 1234u);
}

TEST_F(KernelIdentityTest, VersionRecords) {
    // The low byte 4 and the next byte 0x0A give version 4.10, the same pair GetVersionExA writes
    // at offsets 4 and 8 below.
    EXPECT_EQ(call_stdcall(service("GetVersion"), {}), 0xC0000A04u);
    fill_guest(ctx, 0x5000, 0xAA, 160);
    put32(0x5000, 0);  // the size field is neither checked nor written
    EXPECT_EQ(call_stdcall(service("GetVersionExA"), {0x5000}), 1u);
    EXPECT_EQ(read32(ctx, 0x5000), 0u);
    EXPECT_EQ(read32(ctx, 0x5004), 4u);
    EXPECT_EQ(read32(ctx, 0x5008), 10u);
    EXPECT_EQ(read32(ctx, 0x500C), 1998u);
    EXPECT_EQ(read32(ctx, 0x5010), 1u);
    EXPECT_EQ(read8(ctx, 0x5014), 0u);
    // Only the terminator of the empty text at offset 20 is written; the byte after it keeps the
    // fill.
    EXPECT_EQ(read8(ctx, 0x5015), 0xAAu);

    fill_guest(ctx, 0x6000, 0xAA, 40);
    EXPECT_EQ(call_stdcall(service("GetSystemInfo"), {0x6000}), 0u);
    const uint32_t expected[9] = {0, 4096, 0x10000, 0x7FFF0000, 1, 1, 586, 0x10000, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(read32(ctx, 0x6000 + 4 * i), expected[i]) << i;
    // The nine words cover 36 bytes, so the tenth must still hold the fill.
    EXPECT_EQ(read32(ctx, 0x6000 + 36), 0xAAAAAAAAu);
}

TEST_F(KernelIdentityTest, ConstantServices) {
    struct Case {
        const char* name;
        std::initializer_list<uint32_t> args;
        uint32_t result;
    };
    // Argument counts matter even where the values do not, because a stdcall service removes its
    // own arguments. The wait has an endless timeout on a handle this test never created, and
    // still returns 0. The lists stay valid because they are initialised in place, which keeps
    // their arrays alive as long as cases.
    const Case cases[] = {
        {"EnterCriticalSection", {0x1000}, 0},
        {"WaitForSingleObject", {0x104, 0xFFFFFFFF}, 0},
        {"GetCurrentThreadId", {}, 1},
        {"FreeLibrary", {0x12000000}, 1},
        {"SetThreadPriority", {0xFFFFFFFE, 2}, 1},
        {"HeapCreate", {0, 0x1000, 0}, 1},
        {"GetUserDefaultLCID", {}, 1033},
        {"GetACP", {}, 1252},
        {"GetOEMCP", {}, 437},
        {"GetCurrentProcess", {}, 0xFFFFFFFF},
        {"GetCurrentThread", {}, 0xFFFFFFFE},
        {"GetStdHandle", {0xFFFFFFF5}, 0xFFFFFFF5},
        {"GlobalLock", {0x20001000}, 0x20001000},
    };
    for (const Case& c : cases) EXPECT_EQ(call_stdcall(service(c.name), c.args), c.result) << c.name;
}

}  // namespace
}  // namespace recomp::test
