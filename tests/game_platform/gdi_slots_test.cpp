// The GDI bitmap slots and the logical palette, against recording doubles of GDI and the runtime's constant
// services.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <utility>

#include "game_platform/platform_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kSlotCreate = 0x434340, kSlotFree = 0x434530, kSlotsFreeAll = 0x4345a0, kSlotsClear = 0x4345d0,
                   kPaletteCreate = 0x4345f0, kPaletteRelease = 0x434770, kPaletteSetEntries = 0x4347a0,
                   kPaletteSelect = 0x4347d0;
// The logical palette takes 4 + 256 * 4 bytes and ends at 0x4ff2c4. The DIB colours start 40 bytes
// later, the size of a BITMAPINFOHEADER, and their 1024 bytes end just below the slots.
constexpr uint32_t kSlots = 0x4ff6f0, kPaletteHandle = 0x4feeb8, kPalettePrevious = 0x4feebc,
                   kLogicalPalette = 0x4feec0, kDibColours = 0x4ff2ec, kMainDc = 0x52303c;
constexpr uint32_t kSlotOut = 0x20001000, kRecord = 0x20002000;

// Slot records are 32 bytes, eight words, so slot 1 is at 0x4ff710.
uint32_t slot(uint32_t i) { return kSlots + 32 * i; }

// State shared by the doubles below: the log of calls, the answers queued under each function's
// name, and the next handle to give out. Handles start at 0x100, which the log shows in decimal as
// 256.
struct Gdi {
    std::vector<std::string> calls;
    std::map<std::string, std::deque<uint32_t>> answers;
    uint32_t next = 0x100;
} g;

// Takes the oldest queued answer, or the default once the queue is empty. A queued 0 therefore
// fails exactly one call. The default is evaluated before the call, so g.next++ uses up a handle
// even when a queued answer is returned instead.
uint32_t answer(const std::string& name, uint32_t otherwise) {
    auto& q = g.answers[name];
    if (q.empty()) return otherwise;
    uint32_t a = q.front();
    q.pop_front();
    return a;
}

void create_compatible_dc(CpuContext& ctx) {
    g.calls.push_back("CreateCompatibleDC " + std::to_string(arg(ctx, 0)));
    return_stdcall(ctx, 1, answer("CreateCompatibleDC", g.next++));
}
void create_dib_section(CpuContext& ctx) {
    // The offsets follow BITMAPINFO: width at 4, height at 8, bit count at 14 and the colour table
    // behind the 40-byte header, so colour 7 is at 40 + 4 * 7 = 68.
    uint32_t info = arg(ctx, 1);
    g.calls.push_back("CreateDIBSection " + std::to_string(arg(ctx, 0)) + " " +
                      std::to_string(read_i32(ctx, info + 4)) + "x" + std::to_string(read_i32(ctx, info + 8)) + " " +
                      std::to_string(read16(ctx, info + 14)) + " colour 7 " +
                      std::to_string(read32(ctx, info + 40 + 28)));
    uint32_t section = answer("CreateDIBSection", g.next++);
    // The bits pointer is stored only on success. It is derived from the section's handle, so
    // handle 257 gives 0x60000101 and a test can tell which section a slot's pointer came from.
    if (section != 0) write32(ctx, arg(ctx, 3), 0x60000000u + section);
    return_stdcall(ctx, 6, section);
}
void select_object(CpuContext& ctx) {
    g.calls.push_back("SelectObject " + std::to_string(arg(ctx, 0)) + " " + std::to_string(arg(ctx, 1)));
    // 40 plays the object that was selected before. A slot has to remember it and select it again
    // when it is freed.
    return_stdcall(ctx, 2, answer("SelectObject", 40));
}
void delete_object(CpuContext& ctx) {
    g.calls.push_back("DeleteObject " + std::to_string(arg(ctx, 0)));
    return_stdcall(ctx, 1, answer("DeleteObject", 1));
}
void delete_dc(CpuContext& ctx) {
    g.calls.push_back("DeleteDC " + std::to_string(arg(ctx, 0)));
    return_stdcall(ctx, 1, answer("DeleteDC", 1));
}
void select_palette(CpuContext& ctx) {
    g.calls.push_back("SelectPalette " + std::to_string(arg(ctx, 0)) + " " + std::to_string(arg(ctx, 1)) + " " +
                      std::to_string(arg(ctx, 2)));
    return_stdcall(ctx, 3, answer("SelectPalette", 52));
}
void realize_palette(CpuContext& ctx) {
    g.calls.push_back("RealizePalette " + std::to_string(arg(ctx, 0)));
    // The default of 0 counts as success here. RealizePalette returns the number of entries it
    // mapped, and its failure value is 0xFFFFFFFF.
    return_stdcall(ctx, 1, answer("RealizePalette", 0));
}
void set_dib_color_table(CpuContext& ctx) {
    // The fourth argument, the pointer to the colours, is not logged.
    g.calls.push_back("SetDIBColorTable " + std::to_string(arg(ctx, 0)) + " " + std::to_string(arg(ctx, 1)) + " " +
                      std::to_string(arg(ctx, 2)));
    return_stdcall(ctx, 4, answer("SetDIBColorTable", 1));
}

class GdiSlots : public PlatformTest {
protected:
    GdiSlots() {
        // The log, the queues and the handle counter are global, so what an earlier test left has
        // to go before this one starts.
        g = {};
        bind_import(0x525508, create_compatible_dc);
        bind_import(0x525504, create_dib_section);
        bind_import(0x52554c, select_object);
        bind_import(0x525548, delete_object);
        bind_import(0x525500, delete_dc);
        bind_import(0x52550c, select_palette);
        bind_import(0x525520, realize_palette);
        bind_import(0x52551c, set_dib_color_table);
        // The slots are cleared by the routine under test. It makes no GDI call, which is why the
        // first test's log can begin with CreateCompatibleDC.
        call_cdecl(kSlotsClear, {});
    }
    // Returns the log and empties it, so each check sees just the calls made since the last one.
    std::vector<std::string> take_calls() { return std::exchange(g.calls, {}); }
};

TEST_F(GdiSlots, ElevenTopDownSectionsThenARefusal) {
    for (uint32_t i = 0; i <= 10; ++i) {
        put32(kSlotOut, 0xEEEE);
        ASSERT_EQ(call_cdecl(kSlotCreate, {kSlotOut, 640, 480}), 1u);
        EXPECT_EQ(read32(ctx, kSlotOut), i);
    }
    std::vector<std::string> calls = take_calls();
    // The first slot takes handle 256 for its DC and 257 for its section. The negative height asks
    // GDI for a top-down bitmap, with the first row at the lowest address.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
              (std::vector<std::string>{"CreateCompatibleDC 0", "CreateDIBSection 256 640x-480 8 colour 7 1799",
                                        "SelectObject 256 257"}));
    // The record's words in order: used flag, bits pointer, size in bytes, width, height, DC,
    // bitmap and the object selected before. The height is kept positive although GDI was given
    // -480.
    uint32_t s = slot(0);
    EXPECT_EQ(read32(ctx, s), 1u);
    EXPECT_EQ(read32(ctx, s + 4), 0x60000101u);
    EXPECT_EQ(read32(ctx, s + 8), 640u * 480u);
    EXPECT_EQ(read32(ctx, s + 12), 640u);
    EXPECT_EQ(read32(ctx, s + 16), 480u);
    EXPECT_EQ(read32(ctx, s + 20), 256u);
    EXPECT_EQ(read32(ctx, s + 24), 257u);
    EXPECT_EQ(read32(ctx, s + 28), 40u);

    // All slots are taken, so the request is refused before any GDI call and the output word keeps
    // its seed.
    put32(kSlotOut, 0xEEEE);
    EXPECT_EQ(call_cdecl(kSlotCreate, {kSlotOut, 8, 8}), 0u);
    EXPECT_EQ(read32(ctx, kSlotOut), 0xEEEEu);
    EXPECT_TRUE(take_calls().empty());
}

TEST_F(GdiSlots, FailedStepsGiveBackWhatWasMade) {
    // The tail lists the last calls expected after each failing step: what was already made is
    // given back newest first. A failed SelectObject thus deletes bitmap 257 and then DC 256,
    // while a failed CreateCompatibleDC has nothing to give back and reports nothing.
    struct Case {
        const char* failing;
        size_t reports;
        std::vector<std::string> tail;
    } cases[] = {{"CreateCompatibleDC", 0, {"CreateCompatibleDC 0"}},
                 {"CreateDIBSection", 1, {"DeleteDC 256"}},
                 {"SelectObject", 1, {"DeleteObject 257", "DeleteDC 256"}}};
    for (const Case& c : cases) {
        // The reset brings the handle counter back to 256, so the handles named in the tails fit
        // each case.
        g = {};
        g.answers[c.failing] = {0};
        std::vector<Report> reports =
            reports_of([&] { EXPECT_EQ(call_cdecl(kSlotCreate, {kSlotOut, 8, 8}), 0u) << c.failing; });
        EXPECT_EQ(reports.size(), c.reports) << c.failing;
        std::vector<std::string> calls = take_calls();
        EXPECT_EQ(std::vector<std::string>(calls.end() - static_cast<long>(c.tail.size()), calls.end()), c.tail);
        // The slot must still be free, which also lets the next case use slot 0 again.
        EXPECT_EQ(read32(ctx, slot(0)), 0u);
    }
}

TEST_F(GdiSlots, FreeingUndoesTheSlotInOrder) {
    call_cdecl(kSlotCreate, {kSlotOut, 8, 8});
    take_calls();
    // One past the last slot, -1, and a slot within the range that was never filled. All are
    // refused without a report or a GDI call.
    for (uint32_t index : {11u, 0xFFFFFFFFu, 1u}) {
        std::vector<Report> reports = reports_of([&] { EXPECT_EQ(call_cdecl(kSlotFree, {index}), 0u); });
        EXPECT_TRUE(reports.empty());
    }
    EXPECT_TRUE(take_calls().empty());
    // One queued zero fails one call, so the second attempt at freeing the slot goes through.
    g.answers["SelectObject"] = {0};
    EXPECT_EQ(call_cdecl(kSlotFree, {0}), 0u);
    EXPECT_EQ(read32(ctx, slot(0)), 1u) << "a failed step leaves the slot used";
    take_calls();
    EXPECT_EQ(call_cdecl(kSlotFree, {0}), 1u);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"DeleteDC 256", "SelectObject 256 40", "DeleteObject 257"}));
    EXPECT_EQ(read32(ctx, slot(0)), 0u);

    // Slot 0 is free again, so these fill slots 0, 1 and 2. With slot 1 freed, two slots at three
    // calls each give the six calls expected below.
    for (int i = 0; i < 3; ++i) call_cdecl(kSlotCreate, {kSlotOut, 8, 8});
    call_cdecl(kSlotFree, {1});
    take_calls();
    call_cdecl(kSlotsFreeAll, {});
    EXPECT_EQ(take_calls().size(), 6u) << "slots 0 and 2";
}

TEST_F(GdiSlots, ThePaletteUnderTheRuntimesConstantServices) {
    // These replace the recording doubles bound by the constructor, so the checks in this test
    // look at memory and results rather than at the log.
    bind_service(0x525514, "gdi32.dll", "GetSystemPaletteEntries");
    bind_service(0x525510, "gdi32.dll", "CreatePalette");
    bind_service(0x52550c, "gdi32.dll", "SelectPalette");
    bind_service(0x525520, "gdi32.dll", "RealizePalette");
    bind_service(0x52551c, "gdi32.dll", "SetDIBColorTable");
    bind_service(0x525548, "gdi32.dll", "DeleteObject");
    // The record's entries begin after a 4-byte head. Red, green and blue are equal, so they read
    // the same in palette and DIB byte order, and the expected values differ only in the top byte:
    // 0xAA becomes 0x04 in the logical palette and 0 in the DIB colours.
    for (uint32_t i = 0; i < 256; ++i) put32(kRecord + 4 + 4 * i, 0xAA101010u);
    put32(kMainDc, 32);
    EXPECT_EQ(call_cdecl(kPaletteCreate, {kRecord}), 1u);
    // A LOGPALETTE head read as one little-endian word: version 0x300 in the low half and 256
    // entries in the high half.
    EXPECT_EQ(read32(ctx, kLogicalPalette), 0x01000300u);
    EXPECT_EQ(read32(ctx, kLogicalPalette + 4), 0u);
    // The two ends are left out because they are fixed whatever the record says: entry 0 is black
    // and entry 255 is white.
    for (uint32_t i = 1; i < 255; ++i) {
        ASSERT_EQ(read32(ctx, kLogicalPalette + 4 + 4 * i), 0x04101010u) << i;
        ASSERT_EQ(read32(ctx, kDibColours + 4 * i), 0x00101010u) << i;
    }
    EXPECT_EQ(read32(ctx, kLogicalPalette + 4 + 4 * 255), 0x00FFFFFFu);
    EXPECT_EQ(read32(ctx, kDibColours), 0u);
    EXPECT_EQ(read32(ctx, kDibColours + 4 * 255), 0x00FFFFFFu);
    EXPECT_EQ(read32(ctx, kPaletteHandle), 52u);
    EXPECT_EQ(read32(ctx, kPalettePrevious), 52u);
    EXPECT_EQ(call_cdecl(kPaletteSelect, {32}), 1u);
    // No slot has been created in this test, so there is no DC whose colours could be set.
    EXPECT_EQ(call_cdecl(kPaletteSetEntries, {0, 0, 255}), 0u);
    EXPECT_EQ(call_cdecl(kPaletteRelease, {}), 1u);
    EXPECT_EQ(read32(ctx, kPaletteHandle), 52u);
}

TEST_F(GdiSlots, PaletteCallsAndTheirFailures) {
    put32(kMainDc, 32);
    // The handle is planted directly, so 99 in the log shows that the routines read it from this
    // word.
    put32(kPaletteHandle, 99);
    g.answers["SelectPalette"] = {0};
    EXPECT_EQ(call_cdecl(kPaletteSelect, {7}), 0u);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"SelectPalette 7 99 0"})) << "no RealizePalette";
    // All ones is the failure value of RealizePalette, so the selection fails although
    // SelectPalette succeeded this time.
    g.answers["RealizePalette"] = {0xFFFFFFFFu};
    EXPECT_EQ(call_cdecl(kPaletteSelect, {7}), 0u);

    call_cdecl(kSlotCreate, {kSlotOut, 8, 8});
    take_calls();
    // The slot index is turned into the slot's DC, so index 0 appears in the log as 256.
    EXPECT_EQ(call_cdecl(kPaletteSetEntries, {0, 0, 255}), 1u);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"SetDIBColorTable 256 0 255"})) << "colour 255 is never set";
    for (uint32_t index : {11u, 0xFFFFFFFFu}) EXPECT_EQ(call_cdecl(kPaletteSetEntries, {index, 0, 255}), 0u);
    EXPECT_TRUE(take_calls().empty());

    g.answers["DeleteObject"] = {0};
    EXPECT_EQ(call_cdecl(kPaletteRelease, {}), 0u);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"DeleteObject 99"}));
}

}  // namespace
}  // namespace recomp::test
