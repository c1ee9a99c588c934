#include "crt/crt_fixture.h"

namespace recomp::test {
namespace {

using CrtBindingTest = CrtTest;

TEST_F(CrtBindingTest, ServedExportsReachTheLayerByDecoratedAndPlainNames) {
    EXPECT_TRUE(ctx.guest_functions.contains(fn("strlen")));
    EXPECT_TRUE(ctx.guest_functions.contains(fn("??2@YAPAXI@Z")));
    EXPECT_TRUE(ctx.guest_functions.contains(fn("?name@type_info@@QBEPBDXZ")));
    EXPECT_TRUE(ctx.guest_functions.contains(fn("??6ostream@@QAEAAV0@PBD@Z")));
    EXPECT_EQ(state().cout, fn("?cout@@3Vostream_withassign@@A"));
    put_cstr(0x1000, "hello");
    EXPECT_EQ(call_cdecl(fn("strlen"), {0x1000}), 5u);
}

TEST_F(CrtBindingTest, AnExportTheLayerDoesNotServeFailsWithTheDispatcherMessage) {
    RunningModule m;
    m.name = "msvcrt.dll";
    m.base = 0x12000000;
    m.exports.push_back(PeExport{std::string("_wcsupr"), 0x12070000, 0});
    run_module_loaded_hooks(ctx, m);
    EXPECT_FAILURE(call_cdecl(0x12070000, {0}), "no recompiled code at 0x12070000: discovery missed it");
}

TEST_F(CrtBindingTest, DllEntryPointsAnswerOneAndRemoveTheirArguments) {
    EXPECT_EQ(call_stdcall(kCrtBase + 0x10, {kCrtBase, 1, 0}), 1u);
    EXPECT_EQ(call_stdcall(kIrtBase + 0x10, {kIrtBase, 1, 0}), 1u);
}

TEST_F(CrtBindingTest, OtherModulesAreLeftAlone) {
    RunningModule m;
    m.name = "wendlock.dll";
    m.base = 0x11000000;
    m.entry_point = 0x110060a0;
    m.exports.push_back(PeExport{std::string("strlen"), 0x11001000, 0});
    run_module_loaded_hooks(ctx, m);
    EXPECT_FALSE(ctx.guest_functions.contains(0x11001000));
    EXPECT_FALSE(ctx.guest_functions.contains(0x110060a0));
}

// A minimal PE header and import table in guest memory, importing two names from msvcrt.dll.
TEST_F(CrtBindingTest, ListsTheImportsTheLayerDoesNotServe) {
    const uint32_t base = 0x00400000;
    put_bytes(base, {'M', 'Z'});
    put32(base + 0x3C, 0x80);
    put32(base + 0x80, 0x00004550);
    write16(ctx, base + 0x80 + 24, 0x10B);
    put32(base + 0x80 + 24 + 92, 16);
    put32(base + 0x80 + 24 + 96 + 8, 0x2000);  // import directory
    // descriptor: lookup 0x2100, name 0x2200, slots 0x2300
    put32(base + 0x2000, 0x2100);
    put32(base + 0x2000 + 12, 0x2200);
    put32(base + 0x2000 + 16, 0x2300);
    put_cstr(base + 0x2200, "MSVCRT.dll");
    put32(base + 0x2100, 0x2400);
    put32(base + 0x2104, 0x2410);
    put32(base + 0x2108, 0);
    put_cstr(base + 0x2402, "strlen");
    put_cstr(base + 0x2412, "_wcsupr");
    RunningModule exe;
    exe.name = "sporewake.exe";
    exe.base = base;
    ctx.host->modules.insert(ctx.host->modules.begin(), exe);
    EXPECT_EQ(crt::unserved_crt_imports(ctx), std::vector<std::string>{"msvcrt.dll!_wcsupr"});
    // The same table in the stream library's own image is not listed: that code never runs.
    ctx.host->modules.front().name = "msvcirt.dll";
    EXPECT_TRUE(crt::unserved_crt_imports(ctx).empty());
}

}  // namespace
}  // namespace recomp::test
