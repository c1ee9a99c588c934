// The loading picture screen: a 640 x 480 palette picture converted onto the locked 16-bit display, and the
// loading screen that shows it with one line of centred text and presents the display.
#include "cpu/registration.h"
#include "sporewake/draw/draw_module.h"

namespace sporewake::draw {

using namespace recomp;

namespace {

// LoadingPicture: the picture's tracked handle, its palette and the colour table's handle.
constexpr uint32_t kPictureHandle = 0x512180, kPicturePalette = 0x512184, kPictureTable = 0x512588;
constexpr uint32_t kPictureTag = 0x4c16d4, kLoadingPictureName = 0x4cafd8, kLoadingFontName = 0x4caf90;
constexpr uint32_t kDirPictures = 0, kDirFonts = 4;
constexpr uint32_t kPictureWidth = 640, kPictureHeight = 480;
// The font's space width, glyph gap and third word, and the text's place and colours.
constexpr uint32_t kFontA = 15, kFontSpace = 7, kFontGap = 1;
constexpr uint32_t kTextX = 320, kTextY = 65, kTextColour1 = 0xF79E, kTextColour2 = 0x632C, kAlignCentre = 1;

constexpr uint32_t kDisplayBegin = 0x4617b0, kDisplayEnd = 0x461880, kDisplayPresent = 0x4618d0;
constexpr uint32_t kBmpLoadPixels = 0x42b800, kTrackedSetDims = 0x44b110;
constexpr uint32_t kBitmapFontLoad = 0x439440, kBitmapFontFree = 0x439550;
constexpr uint32_t kConvertRect8to16 = 0x463b70, kPictureShowFullscreen = 0x45f5c0;

uint32_t fail(CpuContext& ctx, uint32_t return_to) {
    report(ctx, return_to, {});
    return 0;
}

// The picture steps of picture_show_fullscreen: 1 when drawn.
uint32_t show_picture(CpuContext& ctx, uint32_t here, uint32_t path) {
    GuestLocals words(ctx, 8);
    uint32_t handle_word = words.at, size_word = words.at + 4;
    if (call_cdecl_at(ctx, platform::kDataFileOpen, here, {handle_word, path}) == 0) return fail(ctx, here);
    uint32_t file = read32(ctx, handle_word);
    if (call_cdecl_at(ctx, platform::kFileSize, here, {file, size_word}) == 0) return fail(ctx, here);
    enter_in_place(ctx, kCloseFileHandle);
    if (call_import(ctx, kCloseHandleSlot, here, {file}) == 0) return fail(ctx, here);
    if (call_cdecl_at(ctx, kTrackedAlloc, here, {kPictureHandle, read32(ctx, size_word), kPictureTag}) == 0)
        return fail(ctx, here);
    uint32_t picture_handle = read32(ctx, kPictureHandle);
    call_cdecl_at(ctx, kTrackedSetDims, here, {picture_handle, kPictureWidth, kPictureHeight, kPictureWidth});
    uint32_t picture = tracked_block(ctx, picture_handle);
    if (call_cdecl_at(ctx, kBmpLoadPixels, here, {path, picture}) == 0) return fail(ctx, here);
    if (call_cdecl_at(ctx, kBmpLoadPalette, here, {path, kPicturePalette, 0, 255}) == 0) return fail(ctx, here);
    call_cdecl_at(ctx, kColourTableBuild, here, {kPicturePalette, kPictureTable, read32(ctx, kPixelFormat)});
    uint32_t table_handle = read32(ctx, kPictureTable);
    uint32_t table = tracked_block(ctx, table_handle);
    // The game makes the new table the blitters' current one and frees it below; the blitters keep the table
    // they had, so nothing is left pointing at the freed block.
    uint32_t current_table = read32(ctx, kBlitColourTable);
    write32(ctx, kBlitColourTable, table);

    uint32_t record = platform::kTrackedTable + platform::kTrackedRecordSize * picture_handle;
    uint32_t width = read32(ctx, record + 12), height = read32(ctx, record + 16), stride = read32(ctx, record + 20);
    uint32_t pixels = call_cdecl_at(ctx, kDisplayBegin, here);
    uint32_t result = 1;
    if (pixels != 0) {
        call_cdecl_at(ctx, kConvertRect8to16, here,
                      {picture, pixels, table, stride, read32(ctx, kPitch), width, height});
        call_cdecl_at(ctx, kDisplayEnd, here);
    } else {
        result = fail(ctx, here);  // no display to draw into
    }
    if (call_cdecl_at(ctx, kTrackedFree, here, {picture_handle}) == 0) report(ctx, here, {});
    if (call_cdecl_at(ctx, kTrackedFree, here, {table_handle}) == 0) report(ctx, here, {});
    write32(ctx, kBlitColourTable, current_table);
    return result;
}

}  // namespace

// int __cdecl picture_show_fullscreen(const char* path): the display is not presented here.
GUEST_FUNCTION(0x45f5c0, picture_show_fullscreen) { return_cdecl(ctx, show_picture(ctx, here, arg(ctx, 0))); }

// int __cdecl loading_screen_show(const char* text): the cursor stays hidden.
GUEST_FUNCTION(0x45f290, loading_screen_show) {
    uint32_t text = arg(ctx, 0);
    call_import(ctx, kSetCursorSlot, here, {0});
    uint32_t picture = call_cdecl_at(ctx, kDataPathFmt, here, {kDirPictures, kLoadingPictureName});
    if (call_cdecl_at(ctx, kPictureShowFullscreen, here, {picture}) == 0) return return_cdecl(ctx, fail(ctx, here));
    uint32_t result = 1;
    {
        GuestLocals font_word(ctx, 4);
        uint32_t font_path = call_cdecl_at(ctx, kDataPathFmt, here, {kDirFonts, kLoadingFontName});
        if (call_cdecl_at(ctx, kBitmapFontLoad, here, {font_word.at, font_path, kFontA, kFontSpace, kFontGap}) == 0) {
            result = fail(ctx, here);
        } else {
            uint32_t font = read32(ctx, font_word.at);
            uint32_t pixels = call_cdecl_at(ctx, kDisplayBegin, here);
            if (pixels != 0) {
                call_cdecl_at(ctx, kBitmapFontSetTarget, here, {font, pixels, read32(ctx, kPitch)});
                set_clip(ctx, 0, 0, 640, 480);
                call_cdecl_at(ctx, kBitmapFontDrawText, here,
                              {font, text, kTextX, kTextY, 0, kTextColour1, kTextColour2, 0, 0, kAlignCentre});
                call_cdecl_at(ctx, kDisplayEnd, here);
                call_cdecl_at(ctx, kDisplayPresent, here, {1, 1});
            } else {
                result = fail(ctx, here);  // nothing is drawn or presented without a display
            }
            if (call_cdecl_at(ctx, kBitmapFontFree, here, {font}) == 0) report(ctx, here, {});
        }
    }
    return_cdecl(ctx, result);
}

}  // namespace sporewake::draw
