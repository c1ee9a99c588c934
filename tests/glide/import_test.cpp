/*
 * Checks how a decorated import name such as _grFoo@12 turns into a guest function. The number
 * after the @ counts argument bytes; a service registered under the full name comes first,
 * otherwise a stub shared by that size answers. Pointer comparisons cover the lookup, and real
 * calls on the fixture's ctx cover the result in eax and the stack in esp.
 */
#include "host/glide/glide_import.h"
#include "support/glide_fixture.h"

namespace recomp::test {
namespace {

using GlideImportTest = GlideTest;

TEST_F(GlideImportTest, NamedServicesWinOverTheGenericStub) {
    GuestFn swap_like = resolve_host_import("glide2x.dll", "_grClipWindow@16");
    ASSERT_NE(swap_like, nullptr);
    EXPECT_NE(swap_like, glide_stub_for(16));
    // The same name with another byte count is no service of its own.
    EXPECT_EQ(resolve_host_import("glide2x.dll", "_grClipWindow@8"), glide_stub_for(8));
    EXPECT_EQ(resolve_host_import("glide2x.dll", "_grBufferSwap@8"), glide_stub_for(8));
}

TEST_F(GlideImportTest, DecoratedNumbersFollowTheRule) {
    struct Case {
        const char* name;
        int bytes;  // -1: no service
    };
    // The byte count must be a multiple of four from 0 to 64, so 6 and 68 find nothing. It is read
    // after the last @, which makes a@b@8 eight bytes.
    const Case cases[] = {
        {"_grGlideInit@0", 0},   {"_grFoo@12", 12},     {"_grFoo@+12", 12},   {"_grFoo@64", 64},
        {"_grFoo@6", -1},        {"_grFoo@68", -1},     {"_grFoo", -1},       {"_grFoo@", -1},
        {"_grFoo@+", -1},        {"_grFoo@-4", -1},     {"_grFoo@4x", -1},    {"_grFoo@99999999999", -1},
        {"a@b@8", 8},            {"@4", 4},
    };
    for (const Case& c : cases) {
        GuestFn fn = glide_import_handler(c.name);
        if (c.bytes < 0)
            EXPECT_EQ(fn, nullptr) << c.name;
        else
            EXPECT_EQ(fn, glide_stub_for(uint32_t(c.bytes))) << c.name;
    }
}

TEST_F(GlideImportTest, StubsAnswerZeroAndRemoveTheirBytes) {
    for (uint32_t bytes = 0; bytes <= 64; bytes += 4) {
        GuestFn fn = glide_stub_for(bytes);
        ASSERT_NE(fn, nullptr);
        uint32_t esp = ctx.esp;
        // A nonzero start shows that the stub itself wrote the zero.
        ctx.eax = 77;
        invoke(fn, {});
        EXPECT_EQ(ctx.eax, 0u);
        EXPECT_EQ(ctx.esp, esp - 4 + 4 + bytes) << bytes;
        // No arguments were passed, yet the stub removes its bytes: with 12, esp ends 12 above its
        // start. Without this reset the loop would climb the guest stack.
        ctx.esp = esp;
    }
    EXPECT_EQ(glide_stub_for(68), nullptr);
    EXPECT_EQ(glide_stub_for(6), nullptr);
}

TEST_F(GlideImportTest, TexAddressQueries) {
    EXPECT_EQ(glide("_grTexMinAddress@4", {0}), 0u);
    EXPECT_EQ(glide("_grTexMaxAddress@4", {0}), 0x400000u);
    EXPECT_EQ(glide("_guTexMemQueryAvail@4", {0}), 0x400000u);
    EXPECT_EQ(glide("_grSstScreenWidth@0", {}), 640u);
    EXPECT_EQ(glide("_grSstScreenHeight@0", {}), 480u);
}

}  // namespace
}  // namespace recomp::test
