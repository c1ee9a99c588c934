// The node classes' adjusting entries that run from the game's code: a call that reaches an entry with no
// translation reads its bytes, moves `this` as they say and continues in their routine, which returns to the
// caller; other code there stops the run as untranslated code does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "cpu/dispatch.h"
#include "host/mod/guest_heap.h"
#include "sporewake/parts/adjusting_entries.h"
#include "support/guest_fixture.h"

namespace recomp::test {
namespace {

// The routine the entries continue in: notes its `this`, answers it plus its one stack argument.
constexpr uint32_t kRoutine = 0x7E000100;
uint32_t g_seen_this;
void routine(CpuContext& ctx) {
    g_seen_this = ctx.ecx;
    return_stdcall(ctx, 1, ctx.ecx + arg(ctx, 0));
}

class AdjustingEntries : public GuestTest {
protected:
    AdjustingEntries() {
        register_function(kRoutine, routine);
        object = guest_alloc(ctx, 0x40);
        put32(object + 0x20 - 4, 8);  // the displacement word before the virtual base at +0x20
    }
    // Lays the adjusting bytes at `at`, then a jump to `to` (rel32).
    void lay(uint32_t at, std::vector<uint8_t> bytes, uint32_t to = kRoutine) {
        const uint32_t jump_at = at + static_cast<uint32_t>(bytes.size());
        const uint32_t rel = to - (jump_at + 5);
        bytes.insert(bytes.end(), {0xe9, uint8_t(rel), uint8_t(rel >> 8), uint8_t(rel >> 16), uint8_t(rel >> 24)});
        put_bytes(at, bytes.data(), bytes.size());
    }
    uint32_t object = 0;
};

// Places in the stretches where no translation stands.
constexpr uint32_t kEntryA = 0x495860, kEntryB = 0x4a5730;

TEST_F(AdjustingEntries, AnEntryMovesThisAndContinuesInItsRoutine) {
    struct Case {
        const char* what;
        std::vector<uint8_t> adjust;
        uint32_t expected_this;  // from the virtual base at object + 0x20
    };
    const Case cases[] = {
        {"the displacement word", {0x2b, 0x49, 0xfc}, 0x20 - 8},
        {"the displacement word and a fixed distance", {0x2b, 0x49, 0xfc, 0x83, 0xe9, 0x10}, 0x20 - 8 - 0x10},
        {"a fixed distance of four bytes", {0x81, 0xe9, 0x14, 0, 0, 0}, 0x20 - 0x14},
        {"a negative distance added", {0x83, 0xc1, 0xf8}, 0x20 - 8},
        {"a distance added", {0x83, 0xc1, 0x04}, 0x20 + 4},
    };
    for (uint32_t at : {kEntryA, kEntryB}) {
        ASSERT_EQ(ctx.guest_functions.find(at), nullptr) << "a translation stands at the test's entry";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            lay(at, c.adjust);
            g_seen_this = 0;
            // The fixture checks that the stack is as the call's convention leaves it.
            EXPECT_EQ(call_thiscall(at, object + 0x20, {3}), object + c.expected_this + 3);
            EXPECT_EQ(g_seen_this, object + c.expected_this);
        }
    }
}

TEST_F(AdjustingEntries, AnEntryMayContinueInATranslatedEntry) {
    constexpr uint32_t kTranslatedEntry = 0x494010;
    ASSERT_EQ(ctx.guest_functions.find(kTranslatedEntry), nullptr);
    register_function(kTranslatedEntry, routine);
    lay(kEntryA, {0x83, 0xe9, 0x08}, kTranslatedEntry);
    EXPECT_EQ(call_thiscall(kEntryA, object + 0x20, {0}), object + 0x18);
}

TEST_F(AdjustingEntries, AShortJumpReachesItsRoutine) {
    constexpr uint32_t kNear = 0x4a5770;  // just past the stretch
    register_function(kNear, routine);
    put_bytes(kEntryB, {0x2b, 0x49, 0xfc, 0xeb, uint8_t(kNear - (kEntryB + 5))});
    EXPECT_EQ(call_thiscall(kEntryB, object + 0x20, {0}), object + 0x18);
}

TEST_F(AdjustingEntries, OtherCodeStopsTheRunAsUntranslatedCode) {
    struct Case {
        const char* what;
        uint32_t at;
        std::vector<uint8_t> bytes;
    };
    const uint32_t into_stretch = 0x494000 - (kEntryA + 3 + 5);
    const Case cases[] = {
        {"a routine's first bytes", kEntryA, {0x55, 0x8b, 0xec, 0x83, 0xec, 0x10}},
        {"a jump that moves nothing", kEntryA, {0xe9, 0, 0, 0, 0}},
        {"the displacement word read after a move", kEntryA, {0x83, 0xe9, 0x10, 0x2b, 0x49, 0xfc, 0xe9, 0, 0, 0, 0}},
        {"no jump within the entry", kEntryA, {0x83, 0xe9, 1, 0x83, 0xe9, 1, 0x83, 0xe9, 1, 0x83, 0xe9, 1, 0x83, 0xe9, 1, 0x90}},
        {"a jump to another entry without a translation", kEntryA,
         {0x2b, 0x49, 0xfc, 0xe9, uint8_t(into_stretch), uint8_t(into_stretch >> 8), uint8_t(into_stretch >> 16),
          uint8_t(into_stretch >> 24)}},
        {"an entry outside the stretches", 0x496000, {0x2b, 0x49, 0xfc, 0xe9, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ctx.guest_functions.find(c.at), nullptr);
        std::vector<uint8_t> bytes = c.bytes;
        put_bytes(c.at, bytes.data(), bytes.size());
        char text[64];
        std::snprintf(text, sizeof text, "no recompiled code at 0x%08x: discovery missed it", c.at);
        EXPECT_FAILURE(call_indirect(ctx, c.at), text);
        put_bytes(c.at, std::vector<uint8_t>(16, 0).data(), 16);
    }
}

TEST_F(AdjustingEntries, AJumpToCodeWithoutTranslationStopsThere) {
    lay(kEntryA, {0x2b, 0x49, 0xfc}, 0x7E000200);
    EXPECT_FAILURE(call_thiscall(kEntryA, object + 0x20, {}), "no recompiled code at 0x7e000200: discovery missed it");
}

}  // namespace
}  // namespace recomp::test
