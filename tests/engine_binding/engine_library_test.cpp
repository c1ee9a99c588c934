// Binding the engine library's 86 entries and the three blocks, and giving them back at shutdown.
#include <gtest/gtest.h>

#include "engine_binding/binding_doubles.h"
#include "sporewake/engine_binding/engine_binding_layout.h"

namespace recomp::test {
namespace {

using namespace sporewake;

constexpr uint32_t kBind = 0x401000, kUnbind = 0x402bb0;

class EngineLibrary : public BindingTest {
protected:
    uint32_t bind(const char* name = "engine.dll") { return call_cdecl(kBind, {text(name)}); }
    // One buffer serves all texts, so a later text() overwrites the earlier one.
    uint32_t text(const char* s) {
        put_text(0x7E390000, s);
        return 0x7E390000;
    }
};

TEST_F(EngineLibrary, BindsEveryEntryByItsNumberAndTakesTheBlocks) {
    // Set to 1 first, so that the 0 at the end can only come from the binding.
    put32(kFrameFlag, 1);
    put32(kEngineOpen, 1);
    put32(kProjectionDivisor, 1);
    EXPECT_EQ(bind(), 1u);
    // The export number comes from the text, not from n: entry 1 looks up 101, and the double
    // answers 0x16000000 + 0x650.
    for (uint32_t n = 1; n <= kEntryCount; ++n)
        EXPECT_EQ(read32(ctx, entry_slot(n)), 0x16000000 + 0x10 * (100 + n)) << n;
    EXPECT_EQ(read32(ctx, kEngineLibrary), 0x16000000u);
    EXPECT_EQ(log().calls_of(kTrackedAllocCall),
              (std::vector<uint32_t>{kSpanPoolHandle, 600000, 0x4bf09c, kTextureScratchHandle, 0x20000, 0x4bf070,
                                     kTextureMemoryHandle, 0x340000, 0x4bf050}));
    EXPECT_EQ(read32(ctx, kSpanPoolHandle), 7u);
    EXPECT_EQ(read32(ctx, kTextureScratchHandle), 8u);
    EXPECT_EQ(read32(ctx, kTextureMemoryHandle), 9u);
    // The third block of the double: 0x20000010 + 2 * 0x01000000.
    EXPECT_EQ(read32(ctx, kTextureMemoryBlock), 0x22000010u);
    EXPECT_EQ(read32(ctx, kFrameFlag) | read32(ctx, kEngineOpen) | read32(ctx, kProjectionDivisor), 0u);
    EXPECT_TRUE(log().calls_of(kFreeLibraryCall).empty());
}

TEST_F(EngineLibrary, AMissingExportStopsTheBindingThere) {
    // The first, a middle and the last entry. 0xAB marks slots the binding didn't touch, while the
    // failing slot itself gets 0. The library is freed and no block is asked for; the report line
    // moves with the entry, from 370 for entry 1 to 455 for entry 86.
    for (uint32_t missing : {1u, 40u, 86u}) {
        SCOPED_TRACE(missing);
        log() = BindingLog{};
        for (uint32_t n = 1; n <= kEntryCount; ++n) put32(entry_slot(n), 0xAB);
        log().missing_export = 100 + missing;
        EXPECT_EQ(bind(), 0u);
        for (uint32_t n = 1; n < missing; ++n) EXPECT_EQ(read32(ctx, entry_slot(n)), 0x16000000 + 0x10 * (100 + n));
        EXPECT_EQ(read32(ctx, entry_slot(missing)), 0u);
        for (uint32_t n = missing + 1; n <= kEntryCount; ++n) EXPECT_EQ(read32(ctx, entry_slot(n)), 0xABu);
        EXPECT_EQ(log().calls_of(kFreeLibraryCall), std::vector<uint32_t>{0x16000000});
        EXPECT_EQ(log().report_lines, std::vector<uint32_t>{369 + missing});
        EXPECT_TRUE(log().calls_of(kTrackedAllocCall).empty());
        EXPECT_EQ(read32(ctx, kEngineLibrary), 0x16000000u);
    }
}

TEST_F(EngineLibrary, ANumberTextOfZeroIsAMissingExport) {
    // atoi gives 0 for a text without digits, and get_proc_address finds nothing under 0.
    put_text(entry_number_text(5), "x");
    EXPECT_EQ(bind(), 0u);
    EXPECT_EQ(read32(ctx, entry_slot(5)), 0u);
}

TEST_F(EngineLibrary, FailuresBeforeTheEntriesAndAtTheBlocks) {
    EXPECT_EQ(bind("other.dll"), 0u);
    EXPECT_EQ(log().report_lines, std::vector<uint32_t>{340});
    EXPECT_TRUE(log().calls_of(kFreeLibraryCall).empty());
    struct Case {
        uint32_t size, line;
    } cases[] = {{600000, 463}, {0x20000, 473}, {0x340000, 483}};
    // Unlike a missing export, a block that can't be had leaves the library loaded and the blocks
    // taken before it in place; the binding answers 0 and reports a line.
    for (const Case& c : cases) {
        log() = BindingLog{};
        log().failing_alloc = c.size;
        EXPECT_EQ(bind(), 0u);
        EXPECT_EQ(log().report_lines, std::vector<uint32_t>{c.line});
        EXPECT_TRUE(log().calls_of(kFreeLibraryCall).empty());
        EXPECT_TRUE(log().calls_of(kTrackedFreeCall).empty());
    }
}

TEST_F(EngineLibrary, UnbindFreesTheLibraryAndTheBlocksInOrder) {
    ASSERT_EQ(bind(), 1u);
    // The addresses bind() stored have no double behind them, so the slots are changed before
    // kUnbind calls an entry. The blocks then go back as 9, 7, 8: texture memory, span pool,
    // scratch.
    bind_entry_doubles();
    put32(kEngineOpen, 1);
    // fs:[0] heads the thread's chain of exception handlers; it has to be the same after the call,
    // so a handler put in on the way must be taken off again.
    uint32_t chain = read_fs32(ctx, 0);
    call_cdecl(kUnbind, {});
    EXPECT_EQ(log().calls_of(kFreeLibraryCall), std::vector<uint32_t>{0x16000000});
    EXPECT_EQ(log().calls_of(kTrackedFreeCall), (std::vector<uint32_t>{9, 7, 8}));
    EXPECT_EQ(log().calls.back().what, kRendFreeResources);
    EXPECT_EQ(read_fs32(ctx, 0), chain);
    EXPECT_EQ(read32(ctx, kEngineLibrary), 0x16000000u);
    // without a start-up in force the engine is not called
    log() = BindingLog{};
    put32(kEngineOpen, 0);
    call_cdecl(kUnbind, {});
    EXPECT_EQ(log().entry_calls(), 0u);
}

TEST_F(EngineLibrary, TheEntriesInsideTheBindingStop) {
    // Both addresses lie inside the binding's own code, so a call there has to fail with the
    // function's name and the address instead of running on.
    EXPECT_FAILURE(call_cdecl(0x40200f, {}),
                   "an instruction inside bind_engine_library at 0x0040200f isn't translated yet");
    EXPECT_FAILURE(call_cdecl(0x402018, {}),
                   "an instruction inside bind_engine_library at 0x00402018 isn't translated yet");
}

}  // namespace
}  // namespace recomp::test
