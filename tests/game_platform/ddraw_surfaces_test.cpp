// Flips, locks, surface slots, restores and palettes of the DirectDraw display.
#include <gtest/gtest.h>

#include <algorithm>

#include "game_platform/ddraw_doubles.h"

namespace recomp::test {
namespace {

constexpr uint32_t kFlip = 0x433340, kSlotsClear = 0x433380, kCreateOffscreen = 0x4333a0, kSlotFree = 0x4334a0,
                   kSlotsFreeAll = 0x433520, kSlotLock = 0x433550, kBackLock = 0x4335d0, kSlotUnlock = 0x433640,
                   kRestoreAll = 0x433900, kFlipToGdi = 0x433a70, kPaletteCreate = 0x4332d0;
constexpr uint32_t kDd2 = 0x4fec84, kPrimary = 0x4fec88, kBack = 0x4fec8c, kLockPitch = 0x4feca8,
                   kLockSurface = 0x4fecbc;
// The table has 11 slots of 20 bytes: the used word at 0, width at 8, height at 12 and the surface
// at 16.
constexpr uint32_t kSlots = 0x4fedd8;
constexpr uint32_t kSlotOut = 0x20001000, kRecord = 0x20002000;
constexpr uint32_t DDERR_SURFACELOST = 0x887601C2, DDERR_WASSTILLDRAWING = 0x8876021C, DDERR_GENERIC = 0x80004005;

uint32_t slot(uint32_t i) { return kSlots + 20 * i; }
// A report's message, line and source file.
std::vector<std::string> first3(const std::vector<std::string>& words) {
    // A report with fewer than three words is returned as it is, so the comparison fails instead
    // of reading past the end.
    return std::vector<std::string>(words.begin(), words.begin() + std::min<size_t>(3, words.size()));
}

class DirectDrawSurfaces : public DirectDrawDoubles {
protected:
    // The display set-up is not run: the tests write only the globals they need, and the program's
    // own routine empties the slot table.
    DirectDrawSurfaces() {
        put32(kDd2, kDd2Object);
        call_cdecl(kSlotsClear, {});
    }
};

// Slots 0 to 10 are handed out in order. A full table is refused quietly: no report, no DirectDraw
// call, and the index word keeps its 0xEEEE.
TEST_F(DirectDrawSurfaces, ElevenSlotsThenARefusalWithoutAReport) {
    for (uint32_t i = 0; i <= 10; ++i) {
        put32(kSlotOut, 0xEEEE);
        EXPECT_EQ(call_cdecl(kCreateOffscreen, {kSlotOut, 640, 480, 0x4000}), 1u);
        EXPECT_EQ(read32(ctx, kSlotOut), i);
        EXPECT_EQ(read32(ctx, slot(i)), 1u);
        EXPECT_EQ(read32(ctx, slot(i) + 8), 640u);
        EXPECT_EQ(read32(ctx, slot(i) + 12), 480u);
        EXPECT_EQ(read32(ctx, slot(i) + 16), kFirstSurface + kSurfaceStep * i);
    }
    // The caps are 0x840, off-screen in system memory, although 0x4000 was passed as the last
    // argument. Fetching the record here also empties it for the check after the refusal.
    EXPECT_EQ(take_calls()[0], "dd2 CreateSurface flags=0x7 caps=0x840 640x480");
    put32(kSlotOut, 0xEEEE);
    std::vector<Report> reports = reports_of([&] { EXPECT_EQ(call_cdecl(kCreateOffscreen, {kSlotOut, 8, 8}), 0u); });
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(read32(ctx, kSlotOut), 0xEEEEu);
    EXPECT_TRUE(take_calls().empty());
}

// Unlike a full table, a failed CreateSurface is reported. The slot's used word stays 0, so the
// slot does not count as taken.
TEST_F(DirectDrawSurfaces, AFailedCreationKeepsTheIndexAndTheSlotFree) {
    dd_script().answers["CreateSurface"] = {DDERR_GENERIC};
    std::vector<Report> reports = reports_of([&] { EXPECT_EQ(call_cdecl(kCreateOffscreen, {kSlotOut, 8, 8}), 0u); });
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(first3(reports[0].words), (std::vector<std::string>{"@4c2f50", "0x2d7", "@4c2fec"}));
    EXPECT_EQ(read32(ctx, kSlotOut), 0u);
    EXPECT_EQ(read32(ctx, slot(0)), 0u);
}

TEST_F(DirectDrawSurfaces, FreeingChecksTheIndexAndTheSlot) {
    call_cdecl(kCreateOffscreen, {kSlotOut, 8, 8});
    take_calls();
    struct Case {
        uint32_t index;
        // Indexes 11 and -1 are out of range and share one message. Index 1 is in range but free,
        // which is a different message on a later line.
        const char* message;
        const char* line;
    } cases[] = {{11, "@4c3008", "0x2ff"}, {0xFFFFFFFFu, "@4c3008", "0x2ff"}, {1, "@4c3018", "0x304"}};
    for (const Case& c : cases) {
        std::vector<Report> reports = reports_of([&] { EXPECT_EQ(call_cdecl(kSlotFree, {c.index}), 0u); });
        ASSERT_EQ(reports.size(), 1u) << c.index;
        EXPECT_EQ(first3(reports[0].words), (std::vector<std::string>{c.message, c.line, "@4c2fec"})) << c.index;
    }
    EXPECT_TRUE(take_calls().empty());
    EXPECT_EQ(call_cdecl(kSlotFree, {0}), 1u);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"surface0 Release"}));
    EXPECT_EQ(read32(ctx, slot(0)), 0u);
    EXPECT_EQ(read32(ctx, slot(0) + 16), kFirstSurface) << "the surface word keeps its value";

    put32(slot(3), 1);  // used, without a surface: stays used
    // The call returns 1 although nothing was released, so the result alone does not tell that the
    // slot became free.
    EXPECT_EQ(call_cdecl(kSlotFree, {3}), 1u);
    EXPECT_EQ(read32(ctx, slot(3)), 1u);
}

// Slot 1 still holds its old surface address after being freed. Its used word is what keeps it
// from a second Release.
TEST_F(DirectDrawSurfaces, FreeAllTakesTheUsedSlots) {
    for (int i = 0; i < 3; ++i) call_cdecl(kCreateOffscreen, {kSlotOut, 8, 8});
    call_cdecl(kSlotFree, {1});
    take_calls();
    call_cdecl(kSlotsFreeAll, {});
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"surface0 Release", "surface2 Release"}));
}

// Slot and back-buffer locks share one surface description. Its pitch word (offset 16) is at
// 0x4feca8 and its pixel address (offset 36) at 0x4fecbc, so each lock overwrites the result of
// the one before.
TEST_F(DirectDrawSurfaces, LocksFillTheRecordsDescription) {
    std::vector<Report> reports = reports_of([&] { EXPECT_EQ(call_cdecl(kSlotLock, {0}), 0u); });
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(first3(reports[0].words), (std::vector<std::string>{"@4c3034", "0x36f", "@4c2fec"}));
    EXPECT_TRUE(take_calls().empty()) << "no Lock before the display exists";

    put32(kPrimary, kFirstSurface);
    // The back surface is given the address that slot 0 gets below; creating slot 0 writes the
    // vtable there, so the back lock is recorded as surface0.
    put32(kBack, kFirstSurface);
    call_cdecl(kCreateOffscreen, {kSlotOut, 8, 8});
    call_cdecl(kCreateOffscreen, {kSlotOut, 8, 8});
    take_calls();
    // Slot 1 holds the surface at 0x21001100, so the double gives 0x55001100. The back lock gives
    // 0x55001000.
    EXPECT_EQ(call_cdecl(kSlotLock, {1}), 0x55000000u + ((kFirstSurface + kSurfaceStep) & 0xFFFF));
    EXPECT_EQ(read32(ctx, kLockPitch), 1280u);
    EXPECT_EQ(call_cdecl(kBackLock, {}), 0x55000000u + (kFirstSurface & 0xFFFF));
    EXPECT_EQ(read32(ctx, kLockSurface), 0x55000000u + (kFirstSurface & 0xFFFF));
    EXPECT_EQ(call_cdecl(kSlotUnlock, {1}), 1u);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"surface1 Lock 0x1", "surface0 Lock 0x1", "surface1 Unlock"}));

    // One failure for each kind of lock. Both return 0 with the same message, and the line number
    // tells them apart.
    dd_script().answers["Lock"] = {DDERR_GENERIC, DDERR_GENERIC};
    reports = reports_of([&] {
        EXPECT_EQ(call_cdecl(kSlotLock, {1}), 0u);
        EXPECT_EQ(call_cdecl(kBackLock, {}), 0u);
    });
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(first3(reports[0].words), (std::vector<std::string>{"@4c302c", "0x376", "@4c2fec"}));
    EXPECT_EQ(first3(reports[1].words), (std::vector<std::string>{"@4c302c", "0x3a4", "@4c2fec"}));
}

TEST_F(DirectDrawSurfaces, SlotIndexesOutsideTheTableAreRefused) {
    // A slot lock is refused while there is no primary, so one is set to let the call get as far
    // as the index.
    put32(kPrimary, kFirstSurface);
    take_calls();
    // The last two are negative as signed numbers. 0x80000000 * 20 wraps to 0 in 32 bits, so
    // without a check that index would land on slot 0.
    for (uint32_t index : {11u, 0xFFFFFFFFu, 0x80000000u}) {
        EXPECT_EQ(call_cdecl(kSlotLock, {index}), 0u) << index;
        EXPECT_EQ(call_cdecl(kSlotUnlock, {index}), 0u) << index;
    }
    EXPECT_TRUE(take_calls().empty());
}

// A lost surface leads to one Restore, whose result is returned without another Flip. While the
// result is "still drawing" the flip is repeated, and any other result is returned at once.
TEST_F(DirectDrawSurfaces, FlipRestoresALostPrimaryOnceAndWaitsWhileItDraws) {
    put32(kPrimary, kFirstSurface);
    // This surface was not created through a double, so its vtable pointer is written by hand.
    put32(kFirstSurface, 0x21200100);
    struct Case {
        std::deque<uint32_t> flips;
        uint32_t restore, result;
        std::vector<std::string> calls;
    } cases[] = {
        {{0}, 0, 0, {"surface0 Flip"}},
        {{DDERR_SURFACELOST}, 0x1234, 0x1234, {"surface0 Flip", "surface0 Restore"}},
        {{DDERR_WASSTILLDRAWING, DDERR_WASSTILLDRAWING, 0}, 0, 0, {"surface0 Flip", "surface0 Flip", "surface0 Flip"}},
        {{DDERR_GENERIC}, 0, DDERR_GENERIC, {"surface0 Flip"}},
    };
    for (const Case& c : cases) {
        dd_script().answers["Flip"] = c.flips;
        // Assigning replaces the whole queue, so an answer that the previous case did not use
        // cannot leak into this one.
        dd_script().answers["Restore"] = {c.restore};
        EXPECT_EQ(call_cdecl(kFlip, {}), c.result);
        EXPECT_EQ(take_calls(), c.calls);
    }
}

// A slot is restored only when it is both used and has a surface: slot 1 fails the first condition
// and slot 2 the second, which leaves slot 0.
TEST_F(DirectDrawSurfaces, RestoreTakesThePrimaryTheBackAndTheHeldSlots) {
    for (int i = 0; i < 3; ++i) call_cdecl(kCreateOffscreen, {kSlotOut, 8, 8});
    put32(slot(1), 0);      // free
    put32(slot(2) + 16, 0);  // used, no surface
    // Number 5 is beyond the three surfaces created above, so the primary has a name of its own in
    // the record.
    put32(kPrimary, kFirstSurface + 5 * kSurfaceStep);
    put32(kFirstSurface + 5 * kSurfaceStep, 0x21200100);
    take_calls();
    call_cdecl(kRestoreAll, {});
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"surface5 Restore", "surface0 Restore"}));
    EXPECT_EQ(call_cdecl(kFlipToGdi, {}), 0u);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"dd2 FlipToGDISurface"}));
}

TEST_F(DirectDrawSurfaces, PalettesTakeThreeBytesOfEachColour) {
    // The colours start after the record's first word. Entry 1 is 0xAA01FE07, whose top byte must
    // be dropped: the palette entry reads 0x0001FE07. With 0xAA there, a copy of whole words would
    // show up as flags.
    for (uint32_t i = 0; i < 256; ++i) put32(kRecord + 4 + 4 * i, 0xAA000000u | (i << 16) | ((255 - i) << 8) | 7);
    EXPECT_EQ(call_cdecl(kPaletteCreate, {kRecord}), kPaletteObject);
    // Entries 0 and 1 as the double saw them: red, green, blue, flags 0.
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"dd2 CreatePalette 0x4 0xff07 0x1fe07"}));
    // A failed creation returns 0 in place of the palette.
    dd_script().answers["CreatePalette"] = {DDERR_GENERIC};
    EXPECT_EQ(call_cdecl(kPaletteCreate, {kRecord}), 0u);
}

}  // namespace
}  // namespace recomp::test
