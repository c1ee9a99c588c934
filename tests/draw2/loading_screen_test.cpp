// The loading picture screen and the full-screen picture.
#include <gtest/gtest.h>

#include "support/draw_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kShow = 0x45f290, kPicture = 0x45f5c0;
constexpr uint32_t kPath = 0x7E600000, kText = 0x20005000, kPixels = 0x20100000, kFontSlot = 3;
constexpr uint32_t kClipLeft = 0x50c220, kBlitColourTable = 0x50c230, kPitch = 0x512a9c;
constexpr uint32_t kPictureHandle = 0x512180, kTableHandle = 0x512588, kTrackedTable = 0x50de50;

// The constructor scripts a run in which every step succeeds, so a test changes just the step it
// is about. The display double answers kPixels and the pitch word is 1280, that is 640 pixels of
// two bytes, and the expected arguments below rest on both.
class LoadingScreen : public DrawTest {
protected:
    LoadingScreen() {
        set_display(2, 1);
        put32(kPitch, 1280);
        put_text(kText, "Loading");
        game_double<0x4632b0>("data_path_fmt", 2, kPath);
        game_double<0x4389e0>("data_file_open", 2);
        // The handle goes back through the first argument while the return value 1 reports
        // success, so a test that wants a failed open has to replace the effect as well as the
        // result.
        plan(0x4389e0).effect = [](CpuContext& c) {
            write32(c, arg(c, 0), 0x104);
            return 1u;
        };
        game_double<0x438b90>("file_size", 2);
        plan(0x438b90).effect = [](CpuContext& c) {
            // The size comes back through the second argument: 307200 pixel bytes plus 1078, so
            // 308278.
            write32(c, arg(c, 1), 640 * 480 + 1078);
            return 1u;
        };
        import_double<0x5255ec>("CloseHandle", 1);
        import_double<0x5257bc>("SetCursor", 1, 0);
        game_double<0x42b800>("bmp_load_pixels", 2);
        game_double<0x42b5f0>("bmp_load_palette", 4);
        game_double<0x4617b0>("display_begin", 0, kPixels);
        game_double<0x461880>("display_end", 0);
        game_double<0x4618d0>("display_present", 2);
        game_double<0x463b70>("convert_rect_8to16", 7);
        game_double<0x439440>("bitmap_font_load", 5);
        // The slot number is an out value too. The drawing tests then expect this 3 as the first
        // argument of the calls that use the font.
        plan(0x439440).effect = [](CpuContext& c) {
            write32(c, arg(c, 0), kFontSlot);
            return 1u;
        };
        game_double<0x439be0>("bitmap_font_set_target", 3);
        game_double<0x439610>("bitmap_font_draw_text", 10);
        game_double<0x439550>("bitmap_font_free", 1);
    }
    bool called(const std::string& name) const { return !calls_named(name).empty(); }
};

TEST_F(LoadingScreen, AMissingPictureReturnsBeforeAnyFontLoad) {
    // The effect would still write a handle and return 1, so it is removed before the planned
    // result 0 can count.
    plan(0x4389e0).effect = nullptr;
    plan(0x4389e0).result = 0;
    EXPECT_EQ(call_cdecl(kShow, {kText}), 0u);
    EXPECT_FALSE(called("bitmap_font_load"));
    EXPECT_FALSE(called("display_begin"));
    EXPECT_FALSE(called("display_present"));
}

TEST_F(LoadingScreen, AMissingFontLeavesThePictureDrawnAndUnpresented) {
    plan(0x439440).effect = nullptr;
    plan(0x439440).result = 0;
    EXPECT_EQ(call_cdecl(kShow, {kText}), 0u);
    // One conversion together with a return value of 0 shows the order of work: the picture is
    // drawn first, and the font is loaded after it.
    EXPECT_EQ(calls_named("convert_rect_8to16").size(), 1u);
    EXPECT_FALSE(called("bitmap_font_draw_text"));
    EXPECT_FALSE(called("display_present"));
}

TEST_F(LoadingScreen, TheTextIsCentredAndTheDisplayPresentedOnce) {
    // The 16 bytes cover the four clip words. With 0xAA in them beforehand, the two zeros expected
    // below can only come from the call itself.
    fill_guest(ctx, kClipLeft, 0xAA, 16);
    EXPECT_EQ(call_cdecl(kShow, {kText}), 1u);
    auto text = calls_named("bitmap_font_draw_text");
    ASSERT_EQ(text.size(), 1u);
    // The x of 320 is half of the 640 pixel width, and the text pointer is passed on unchanged as
    // the second argument.
    EXPECT_EQ(text[0].args, (std::vector<uint32_t>{kFontSlot, kText, 320, 65, 0, 0xF79E, 0x632C, 0, 0, 1}));
    auto target = calls_named("bitmap_font_set_target");
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ(target[0].args, (std::vector<uint32_t>{kFontSlot, kPixels, 1280}));
    EXPECT_EQ(read32(ctx, kClipLeft), 0u);
    EXPECT_EQ(read32(ctx, kClipLeft + 4), 0u);
    EXPECT_EQ(read32(ctx, kClipLeft + 8), 640u);
    EXPECT_EQ(read32(ctx, kClipLeft + 12), 480u);
    auto present = calls_named("display_present");
    ASSERT_EQ(present.size(), 1u);
    EXPECT_EQ(present[0].args, (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(calls_named("bitmap_font_free").size(), 1u);
    // A null cursor takes the pointer off the screen while the picture is up.
    EXPECT_EQ(calls_named("SetCursor")[0].args, std::vector<uint32_t>{0});
}

TEST_F(LoadingScreen, ThePictureIsConvertedThroughItsOwnTableAndBothBlocksGoBack) {
    // A recognisable value stands in the blitters' table pointer, so a change that the picture
    // code failed to undo would show at the end.
    put32(kBlitColourTable, 0x12345678);
    EXPECT_EQ(call_cdecl(kPicture, {kPath}), 1u);
    // Both handle words are read after the call and still hold their record numbers, although the
    // records have been released by then.
    uint32_t picture = read32(ctx, kPictureHandle), table = read32(ctx, kTableHandle);
    auto convert = calls_named("convert_rect_8to16");
    ASSERT_EQ(convert.size(), 1u);
    // Records are 74 bytes apart and hold the block's address at offset 4. Record 2, for example,
    // starts 148 bytes into the table and has its address at 152. Release zeroes the first word
    // but leaves the address, which is why it can still be compared here.
    EXPECT_EQ(convert[0].args[0], read32(ctx, kTrackedTable + 74 * picture + 4));
    EXPECT_EQ(convert[0].args[1], kPixels);
    EXPECT_EQ(convert[0].args[2], read32(ctx, kTrackedTable + 74 * table + 4));
    EXPECT_EQ(convert[0].args[3], 640u);
    EXPECT_EQ(convert[0].args[4], 1280u);
    EXPECT_EQ(convert[0].args[5], 640u);
    EXPECT_EQ(convert[0].args[6], 480u);
    EXPECT_EQ(read32(ctx, kTrackedTable + 74 * picture), 0u);  // both records free again
    EXPECT_EQ(read32(ctx, kTrackedTable + 74 * table), 0u);
    // The blitters keep the table they had, not the freed one.
    EXPECT_EQ(read32(ctx, kBlitColourTable), 0x12345678u);
    // Unlike kShow, the picture function leaves presenting to its caller.
    EXPECT_EQ(calls_named("display_present").size(), 0u);
}

TEST_F(LoadingScreen, NoDisplayMeansNothingIsDrawn) {
    // A null pixel pointer from display_begin ends the call with 0 before any conversion.
    plan(0x4617b0).result = 0;
    EXPECT_EQ(call_cdecl(kPicture, {kPath}), 0u);
    EXPECT_FALSE(called("convert_rect_8to16"));
}

}  // namespace
}  // namespace recomp::test
