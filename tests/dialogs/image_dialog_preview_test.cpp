// The image dialog's preview helpers: the pointer mapped to frame pixels, the frame drawn into a GDI slot with its
// anchor cross, the frame line and the clearing of the control.
#include <gtest/gtest.h>

#include <array>

#include "host/mod/guest_string.h"
#include "support/game_fixture_dialogs.h"

namespace recomp::test {
namespace {

constexpr uint32_t kPointerToFrame = 0x445c40, kPreview = 0x445db0, kFrameInfo = 0x446050, kClear = 0x4460b0;
constexpr uint32_t kSet = 0x60000, kSlotPixels = 0x61000, kWindow = 0x7E600000 + 1041;
constexpr uint32_t kOutX = 0x62000, kOutY = 0x62004;

class ImageDialogPreview : public DialogsTest {
protected:
    ImageDialogPreview() {
        // One 5 x 5 frame, anchor (2, 2), pixels 1..25.
        put_words(kSet, {255, 1, 81, 20, 56});
        put_words(kSet + 20, {2, 5, 5, 0, 0, 0, 25, 2, 2});
        for (uint32_t i = 0; i < 25; ++i) write8(ctx, kSet + 56 + i, static_cast<uint8_t>(i + 1));
        put32(0x50c214, 3);                       // the set's handle
        put32(0x50de50 + 74 * 3 + 4, kSet);       // and its block
        put32(0x50c208, 0);                       // the current frame
        import_at(0x52580c, "GetWindowRect", 2);
        fake_dialog().effects[0x52580c] = [](CpuContext& c) {
            put_rect(c, arg(c, 1), rect());
            return 1u;
        };
        double_at(0x434340, "gdi_slot_create", 3);
        fake_dialog().effects[0x434340] = [](CpuContext& c) {
            write32(c, arg(c, 0), 2);
            write32(c, 0x4ff6f0 + 32 * 2 + 4, kSlotPixels);
            write32(c, 0x4ff6f0 + 32 * 2 + 0x14, 0x3dc);
            return 1u;
        };
        double_at(0x434530, "gdi_slot_free", 1);
        double_at(0x4347a0, "palette_set_entries", 3);
        double_at(0x4347d0, "palette_select", 1);
        import_at(0x5257f0, "GetDC", 1);
        fake_dialog().effects[0x5257f0] = [](CpuContext&) { return 0xdcu; };
        import_at(0x525550, "StretchBlt", 11);
        import_at(0x525828, "ReleaseDC", 2);
        fill_guest(ctx, kSlotPixels, 0xEE, 64);
        put32(kOutX, 0x77);
        put32(kOutY, 0x77);
    }
    static std::array<int32_t, 4>& rect() {
        static std::array<int32_t, 4> r;
        return r;
    }
    static void put_rect(CpuContext& c, uint32_t at, const std::array<int32_t, 4>& r) {
        for (uint32_t i = 0; i < 4; ++i) write32(c, at + 4 * i, static_cast<uint32_t>(r[i]));
    }
    std::pair<uint32_t, uint32_t> map(int32_t x, int32_t y) {
        call_cdecl(kPointerToFrame, {kFakeDialog, static_cast<uint32_t>(x), static_cast<uint32_t>(y), kOutX, kOutY});
        return {read32(ctx, kOutX), read32(ctx, kOutY)};
    }
};

TEST_F(ImageDialogPreview, TheStretchedViewScalesThePointer) {
    rect() = {10, 20, 110, 70};
    EXPECT_EQ(map(50, 25), (std::pair<uint32_t, uint32_t>{2, 2}));
    EXPECT_EQ(map(99, 49), (std::pair<uint32_t, uint32_t>{4, 4}));
    rect() = {10, 20, 10, 20};  // a control without size maps nothing
    put32(kOutX, 0x77);
    put32(kOutY, 0x77);
    EXPECT_EQ(map(50, 25), (std::pair<uint32_t, uint32_t>{0x77, 0x77}));
}

TEST_F(ImageDialogPreview, TheRealSizeViewTakesTheFrameCentredOnItsAnchor) {
    rect() = {0, 0, 100, 50};
    fake_dialog().ticks[1111] = 1;
    // left = 50 - 2 = 48, top = 25 - 2 = 23; one past the last column still counts.
    EXPECT_EQ(map(48, 23), (std::pair<uint32_t, uint32_t>{0, 0}));
    EXPECT_EQ(map(53, 28), (std::pair<uint32_t, uint32_t>{5, 5}));
    EXPECT_EQ(map(54, 24), (std::pair<uint32_t, uint32_t>{5, 5}));  // outside: the last values stay
    fake_dialog().ticks[1111] = 2;  // the third state maps like the real size
    EXPECT_EQ(map(49, 24), (std::pair<uint32_t, uint32_t>{1, 1}));
}

TEST_F(ImageDialogPreview, AFiveWideFrameMakesAnEightWideBitmapWithTheAnchorCross) {
    rect() = {0, 0, 100, 50};
    EXPECT_EQ(call_cdecl(kPreview, {kWindow, 0, kSet, 0}), 1u);
    auto created = calls_of("gdi_slot_create");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_TRUE(created[0].ends_with(" 8 5"));
    // Row 0: pixels 1..5 but column 2 (the cross); the padding columns keep what they held.
    EXPECT_EQ(read8(ctx, kSlotPixels + 0), 1);
    EXPECT_EQ(read8(ctx, kSlotPixels + 2), 255);
    EXPECT_EQ(read8(ctx, kSlotPixels + 4), 5);
    EXPECT_EQ(read8(ctx, kSlotPixels + 5), 0xEE);
    EXPECT_EQ(read8(ctx, kSlotPixels + 8 + 1), 7);
    EXPECT_EQ(read8(ctx, kSlotPixels + 16 + 0), 255);
    EXPECT_EQ(read8(ctx, kSlotPixels + 16 + 2), 0xAA);
    EXPECT_EQ(calls_of("StretchBlt"), std::vector<std::string>{"StretchBlt dc 0 0 64 32 3dc 0 0 8 5 cc0020"});
    EXPECT_EQ(calls_of("ReleaseDC"), std::vector<std::string>{"ReleaseDC 7e600411 dc"});
    EXPECT_EQ(calls_of("gdi_slot_free"), std::vector<std::string>{"gdi_slot_free 2"});
}

TEST_F(ImageDialogPreview, TheRealSizeViewClearsAndDrawsAtTheAnchorAndOtherStatesDrawNothing) {
    double_at(0x4460b0, "image_dialog_clear_control", 1);
    rect() = {0, 0, 100, 50};
    call_cdecl(kPreview, {kWindow, 0, kSet, 1});
    EXPECT_EQ(calls_of("image_dialog_clear_control").size(), 1u);
    EXPECT_EQ(calls_of("StretchBlt"), std::vector<std::string>{"StretchBlt dc 30 17 8 5 3dc 0 0 8 5 cc0020"});
    call_cdecl(kPreview, {kWindow, 0, kSet, 2});
    EXPECT_TRUE(calls_of("StretchBlt").empty());
    EXPECT_EQ(calls_of("gdi_slot_free").size(), 2u);
}

TEST_F(ImageDialogPreview, AnAnchorOutsideTheFrameDrawsNoCross) {
    rect() = {0, 0, 100, 50};
    put32(kSet + 20 + 28, 5);
    call_cdecl(kPreview, {kWindow, 0, kSet, 0});
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(read8(ctx, kSlotPixels + i), i + 1);
}

TEST_F(ImageDialogPreview, NoSetNoFrameOrOffsetsOutsideTheSetDrawNothing) {
    EXPECT_EQ(call_cdecl(kPreview, {kWindow, 0, 0, 0}), 0u);
    EXPECT_EQ(call_cdecl(kPreview, {kWindow, 0xFFFFFFFFu, kSet, 0}), 0u);
    EXPECT_EQ(call_cdecl(kPreview, {kWindow, 1, kSet, 0}), 0u);  // past the frame count
    put32(kSet + 20 + 16, 60);                                    // pixels past the set's 81 bytes
    EXPECT_EQ(call_cdecl(kPreview, {kWindow, 0, kSet, 0}), 0u);
    EXPECT_TRUE(calls_of("gdi_slot_create").empty());
}

TEST_F(ImageDialogPreview, TheFrameLineNamesTheRecordsFields) {
    bind_crt_import(0x5256c0, "msvcrt.dll", "sprintf");
    put_text(0x4c5a5c, "%d: %d %d %dx%d at %d,%d");
    put32(kSet + 20 + 20, 9);
    call_cdecl(kFrameInfo, {0x7E600000 + 1036, 0, kSet});
    EXPECT_EQ(fake_dialog().texts[1036], "0: 9 2 5x5 at 2,2");
}

// The clear reaches CreateSolidBrush and FillRect as the services bound to the game's imports of those names
// (their slots are not known), never through a slot the game gives another service: 0x525520 is RealizePalette's
// and 0x5257d4 UpdateWindow's.
TEST_F(ImageDialogPreview, ClearingFillsTheControlBlack) {
    rect() = {10, 10, 40, 30};
    import_at(0x525808, "GetWindowDC", 1);
    fake_dialog().effects[0x525808] = [](CpuContext&) { return 0xd0u; };
    import_at(0x525528, "SetBkMode", 2);
    import_at(0x525520, "RealizePalette", 1);
    import_at(0x5257d4, "UpdateWindow", 1);
    fake_dialog().effects[service_named("gdi32.dll!CreateSolidBrush", 1)] = [](CpuContext&) { return 0xb5u; };
    uint32_t fill = service_named("user32.dll!FillRect", 3);
    static std::vector<uint32_t> filled;
    filled.clear();
    fake_dialog().effects[fill] = [](CpuContext& c) {
        for (uint32_t i = 0; i < 4; ++i) filled.push_back(read32(c, arg(c, 1) + 4 * i));
        return 1u;
    };
    call_cdecl(kClear, {kWindow});
    EXPECT_EQ(filled, (std::vector<uint32_t>{0, 0, 30, 20}));
    EXPECT_EQ(calls_of("CreateSolidBrush"), std::vector<std::string>{"CreateSolidBrush 0"});  // black
    ASSERT_EQ(calls_of("FillRect").size(), 1u);
    EXPECT_EQ(calls_of("ReleaseDC").size(), 1u);
    EXPECT_TRUE(calls_of("RealizePalette").empty());
    EXPECT_TRUE(calls_of("UpdateWindow").empty());
    take_calls();
    fake_dialog().effects[0x525808] = [](CpuContext&) { return 0u; };
    call_cdecl(kClear, {kWindow});
    EXPECT_TRUE(calls_of("FillRect").empty());
}

// A game that does not import a service the clear needs stops with a sentence naming the import.
TEST_F(ImageDialogPreview, AServiceTheGameDoesNotImportStopsTheRun) {
    rect() = {10, 10, 40, 30};
    import_at(0x525808, "GetWindowDC", 1);
    fake_dialog().effects[0x525808] = [](CpuContext&) { return 0xd0u; };
    import_at(0x525528, "SetBkMode", 2);
    EXPECT_FAILURE(call_cdecl(kClear, {kWindow}), "the game imports no gdi32.dll!CreateSolidBrush from the runtime");
}

}  // namespace
}  // namespace recomp::test
