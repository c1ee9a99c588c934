// The two engine start-ups of the game and engine_close_if_open.
#include <gtest/gtest.h>

#include "engine_binding/binding_doubles.h"
#include "sporewake/engine_binding/engine_binding_layout.h"
#include "sporewake/engine_binding/engine_guard.h"

namespace recomp::test {
namespace {

using namespace sporewake;

constexpr uint32_t kSetupA = 0x402cb0, kSetupB = 0x4030e0, kCloseIfOpen = 0x403060;
constexpr uint32_t kNames = 0x7E3A0000;

// Each test puts names or directories into guest memory, enters a start-up by its address, then
// checks the cells it wrote and the engine calls that the doubles recorded in log().
class EngineSetup : public BindingTest {
protected:
    EngineSetup() {
        bind_entry_doubles();
        // Off a 0x20000 boundary on purpose: a start-up has to turn 0x20000010 into 0x20020000, so
        // a block address copied as it stands would show.
        put32(kTextureMemoryBlock, 0x20000010);
    }
    // The scene name lies 0x100 bytes after the data name, which leaves room for 255 characters
    // and a terminator; the longest data name used here has 200.
    uint32_t setup_a(const std::string& data, const std::string& scene) {
        put_text(kNames, data);
        put_text(kNames + 0x100, scene);
        return call_cdecl(kSetupA, {kNames, kNames + 0x100});
    }
    std::string text_at(uint32_t address) { return get_cstr(address); }
};

TEST_F(EngineSetup, StartsForAMissionsScene) {
    // fs:[0] heads the thread's chain of exception frames. A frame linked there during the call
    // must be unlinked by the return, or the chain would lead into dead stack.
    uint32_t chain = read_fs32(ctx, 0);
    EXPECT_EQ(setup_a("abc", "harbour"), 1u);
    EXPECT_EQ(read_fs32(ctx, 0), chain);
    // Each directory: the data path of the folder (the name itself), the folder, the directory's own name.
    EXPECT_EQ(text_at(kConfigTextureDir), "D10\\abcabc\\tex");
    EXPECT_EQ(text_at(kConfigResourceDir), "D10\\abcabc\\res");
    EXPECT_EQ(text_at(kConfigMathDir), "D10\\abcabc\\math");
    EXPECT_EQ(read32(ctx, kConfigTextureLoader), 0x4041d0u);
    EXPECT_EQ(read32(ctx, kConfigBitsPerPixel), 16u);
    EXPECT_EQ(read32(ctx, kConfigTextureSlots), 25u);
    EXPECT_EQ(read32(ctx, kConfigTextureMemory), 0x20020000u);
    EXPECT_EQ(log().calls_of(kRendVideoInit)[0], 0x565u);
    EXPECT_EQ(log().calls_of(kDepthMappingCall), (std::vector<uint32_t>{80, 80, 80}));
    // 0xffc00000 is -0x400000 as a signed number, so the box reaches equally far to both sides of
    // zero on each axis.
    EXPECT_EQ(log().calls_of(kRendSetCullBox),
              (std::vector<uint32_t>{0xffc00000, 0xffc00000, 0xffc00000, 0x400000, 0x400000, 0x400000}));
    EXPECT_EQ(log().calls_of(kRendSetFarDistance)[0], 0x7fffffffu);
    EXPECT_EQ(log().calls_of(kRendInit)[0], kEngineConfig);
    EXPECT_EQ(log().calls_of(kGuardedCallJCall), (std::vector<uint32_t>{0x4bfc10, 0x4bfc08, 0x4bfc00, 0x4bfbf8}));
    EXPECT_EQ(log().calls_of(kRendFindTexture)[0], 0x4bfc10u);
    EXPECT_EQ(read32(ctx, kSpriteTextureNumber), 42u);
    EXPECT_EQ(read32(ctx, kEngineOpen), 1u);
    EXPECT_EQ(text_at(kEngineDataName), "abc");
    EXPECT_EQ(text_at(kEngineSceneName), "harbour");
}

// While the engine is open, a start-up first compares its two names with the kept ones and, if
// both match, returns 1 without a single engine call.
TEST_F(EngineSetup, TheSameNamesAgainCallNothing) {
    ASSERT_EQ(setup_a("abc", "harbour"), 1u);
    size_t calls = log().calls.size();
    // A marker: a full start-up sets this count to 0, so a surviving 5 proves that the short way
    // was taken.
    put32(kTextureLoadCount, 5);
    EXPECT_EQ(setup_a("abc", "harbour"), 1u);
    EXPECT_EQ(log().calls.size(), calls);
    EXPECT_EQ(read32(ctx, kTextureLoadCount), 5u);
    // a new scene name closes and starts again
    EXPECT_EQ(setup_a("abc", "reef"), 1u);
    EXPECT_EQ(log().count(kRendFreeResources), 1u);
    EXPECT_EQ(read32(ctx, kTextureLoadCount), 0u);
}

// Word 2 selects 15 bits and 0x555; the other three words tried, 0 included, give 16 bits and
// 0x565.
TEST_F(EngineSetup, PixelFormatWords) {
    struct Case {
        uint32_t word, bits, format;
    } cases[] = {{2, 15, 0x555}, {1, 16, 0x565}, {3, 16, 0x565}, {0, 16, 0x565}};
    for (const Case& c : cases) {
        // Without a fresh log, calls_of(...)[0] would go on showing the first case's call.
        log() = BindingLog{};
        // The names are the same in each case, so an engine still marked open would return early
        // and leave the previous case's configuration in place.
        put32(kEngineOpen, 0);
        put32(kDisplayPixelFormat, c.word);
        EXPECT_EQ(setup_a("abc", "x"), 1u);
        EXPECT_EQ(read32(ctx, kConfigBitsPerPixel), c.bits);
        EXPECT_EQ(log().calls_of(kRendVideoInit)[0], c.format);
    }
}

// All four cases agree with (block & ~0x1ffff) + 0x20000. A block already on a boundary still
// moves up a whole step, 0x20000000 to 0x20020000, while 0x2001fff0 moves by just 16 bytes.
TEST_F(EngineSetup, TextureMemoryStartsAtTheNextBoundary) {
    struct Case {
        uint32_t block, memory;
    } cases[] = {
        {0x20000010, 0x20020000}, {0x20000000, 0x20020000}, {0x2001fff0, 0x20020000}, {0x20020004, 0x20040000}};
    for (const Case& c : cases) {
        put32(kEngineOpen, 0);
        put32(kTextureMemoryBlock, c.block);
        EXPECT_EQ(setup_a("abc", "x"), 1u);
        EXPECT_EQ(read32(ctx, kConfigTextureMemory), c.memory);
    }
}

TEST_F(EngineSetup, AFailedStartLeavesTheEngineClosed) {
    // rend_init answers 100000 for success; 100003 is its answer when the resource files fail.
    log().init_status = 100003;
    EXPECT_EQ(setup_a("abc", "harbour"), 0u);
    EXPECT_EQ(log().report_lines, std::vector<uint32_t>{737});
    EXPECT_EQ(read32(ctx, kEngineOpen), 0u);
    // The guarded call comes after rend_init in a start-up, so a failed one must not reach it.
    EXPECT_EQ(log().count(kGuardedCallICall), 0u);
    EXPECT_EQ(call_cdecl(kCloseIfOpen, {}), 1u);
    EXPECT_EQ(log().count(kRendFreeResources), 0u);
}

// The kept copy of the data name holds three characters, while the directories are built from the
// full name. "abcdefghij" is therefore compared with "abc", differs, and starts the engine again
// even when it is passed twice running.
TEST_F(EngineSetup, ALongDataNameIsKeptCutAndNeverMatches) {
    put_text(kEngineSceneName, "");
    EXPECT_EQ(setup_a("abcdefghij", "harbour"), 1u);
    EXPECT_EQ(text_at(kEngineDataName), "abc");
    EXPECT_EQ(text_at(kEngineSceneName), "harbour");
    EXPECT_EQ(text_at(kConfigTextureDir), "D10\\abcdefghijabcdefghij\\tex");
    size_t calls = log().calls.size();
    EXPECT_EQ(setup_a("abcdefghij", "harbour"), 1u);
    EXPECT_GT(log().calls.size(), calls);
    EXPECT_EQ(setup_a("abc", "harbour"), 1u);
    calls = log().calls.size();
    EXPECT_EQ(setup_a("abc", "harbour"), 1u);
    EXPECT_EQ(log().calls.size(), calls);
}

// The model scene leaves kEngineOpen at 0. The names written by hand equal those passed next, so
// the open flag alone decides that nothing is compared or freed and that rend_init runs.
TEST_F(EngineSetup, AMissionStartUpAfterTheModelSceneNeitherComparesNorCloses) {
    ASSERT_EQ(call_cdecl(kSetupB, {0x7E3B0000, 0x7E3B0000, 0x7E3B0000}), 1u);
    put_text(kEngineDataName, "abc");
    put_text(kEngineSceneName, "harbour");
    log() = BindingLog{};
    EXPECT_EQ(setup_a("abc", "harbour"), 1u);
    EXPECT_EQ(log().count(kRendFreeResources), 0u);
    EXPECT_EQ(log().count(kRendInit), 1u);
    EXPECT_EQ(read32(ctx, kEngineOpen), 1u);
}

// The name goes into each directory twice: with 200 characters the texture path is 4 + 200 + 200 +
// 4 = 408 long. The refusal comes before the old directory is overwritten and before rend_init.
TEST_F(EngineSetup, DirectoriesTooLongForTheirBuffersAreRefused) {
    put_text(kConfigTextureDir, "old");
    EXPECT_EQ(setup_a(std::string(200, 'n'), "harbour"), 0u);
    EXPECT_EQ(text_at(kConfigTextureDir), "old");
    EXPECT_EQ(log().count(kRendInit), 0u);
    EXPECT_EQ(read32(ctx, kEngineOpen), 0u);
}

TEST_F(EngineSetup, ModelSceneStartUp) {
    // A marker: the mission start-up writes 25 here, but this one must leave the slot count as it
    // finds it.
    put32(kConfigTextureSlots, 17);
    put_text(0x7E3B0000, "R");
    put_text(0x7E3B0100, "T");
    put_text(0x7E3B0200, "M");
    put32(kDisplayPixelFormat, 2);
    EXPECT_EQ(call_cdecl(kSetupB, {0x7E3B0000, 0x7E3B0100, 0x7E3B0200}), 1u);
    EXPECT_EQ(text_at(kConfigResourceDir), "R");
    EXPECT_EQ(text_at(kConfigTextureDir), "T");
    EXPECT_EQ(text_at(kConfigMathDir), "M");
    EXPECT_EQ(read32(ctx, kConfigTextureSlots), 17u);
    EXPECT_EQ(read32(ctx, kConfigBitsPerPixel), 15u);
    EXPECT_EQ(read32(ctx, kConfigTextureMemory), 0x20020000u);
    EXPECT_EQ(read32(ctx, kEngineOpen), 0u);
    EXPECT_EQ(log().count(kGuardedCallICall), 1u);
    EXPECT_TRUE(log().calls_of(kGuardedCallJCall).empty());
    EXPECT_EQ(read32(ctx, kSpriteTextureNumber), 42u);
    // after a mission start-up it closes that one first
    ASSERT_EQ(setup_a("abc", "harbour"), 1u);
    // Emptied so that front() is the first call of this start-up and not one of the mission's.
    log() = BindingLog{};
    EXPECT_EQ(call_cdecl(kSetupB, {0x7E3B0000, 0x7E3B0100, 0x7E3B0200}), 1u);
    EXPECT_EQ(log().calls.front().what, kRendFreeResources);
    EXPECT_EQ(read32(ctx, kEngineOpen), 0u);
    EXPECT_EQ(text_at(kEngineDataName), "");
    log().init_status = 100004;
    EXPECT_EQ(call_cdecl(kSetupB, {0x7E3B0000, 0x7E3B0100, 0x7E3B0200}), 0u);
    EXPECT_EQ(log().report_lines, std::vector<uint32_t>{913});
}

// The guards' filter and handler blocks never run on this system; were they entered, the filters report and
// choose their handler, and each handler leaves through its routine's exit.
TEST_F(EngineSetup, GuardBlocksReportAndResumeAtTheRoutinesExit) {
    // A filter's answer of 1 is EXCEPTION_EXECUTE_HANDLER: the exception is taken and control goes
    // to the handler block.
    for (uint32_t filter : {0x402c7bu, 0x402fc8u, 0x40324eu}) EXPECT_EQ(call_cdecl(filter, {}), 1u);
    struct Case {
        uint32_t scope, handler, result;
        bool finishes_start;
    } cases[] = {{0x4b1020, 0x402c8e, 0, false}, {0x4b1030, 0x402fdb, 1, true}, {0x4b1040, 0x403261, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        log() = BindingLog{};
        uint32_t chain = read_fs32(ctx, 0), esp = ctx.esp;
        // The guard is built while the registers hold these marks. They are overwritten before the
        // handler runs, so finding them again afterwards proves that the handler's exit restored
        // them.
        ctx.ebx = kEbxMark;
        ctx.esi = kEsiMark;
        ctx.edi = kEdiMark;
        ctx.ebp = kEbpMark;
        // esp was noted before this push, so the final comparison holds only if the handler's exit
        // also pops the return address.
        push32(ctx, 0);  // the routine's return address
        {
            sporewake::SehGuard guard(ctx, c.scope, 0x40);
            guard.enter_try();
        }
        ctx.ebx = ctx.esi = ctx.edi = 0x0BAD;
        // A handler that worked from the current esp would end 0x100 too low; it has to find its
        // stack position from the frame.
        ctx.esp -= 0x100;  // where the exception dispatch left the stack
        ctx.eax = 0;
        call_indirect(ctx, c.handler);
        EXPECT_EQ(ctx.esp, esp);
        EXPECT_EQ(read_fs32(ctx, 0), chain);
        EXPECT_EQ(ctx.ebx, kEbxMark);
        EXPECT_EQ(ctx.esi, kEsiMark);
        EXPECT_EQ(ctx.edi, kEdiMark);
        EXPECT_EQ(ctx.ebp, kEbpMark);
        // These two handlers go on with the rest of their start-up, which shows as one guarded
        // call and a 1 in eax, set to 0 before the handler was entered.
        if (c.finishes_start) {
            EXPECT_EQ(ctx.eax, c.result);
            EXPECT_EQ(log().count(kGuardedCallICall), 1u);
        }
    }
}

}  // namespace
}  // namespace recomp::test
