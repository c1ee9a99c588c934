// The turn screen's pictures: the view area of the background picture restored from the full-screen picture
// file, and the ready bar of the current side.
#include "cpu/registration.h"
#include "sporewake/turn_screen/turn_screen_parts.h"

namespace sporewake::turn {

using namespace recomp;

namespace {

// The full-screen picture: 640 x 480 bytes of data directory 0; the view area at (60, 34), 520 x 340.
constexpr uint32_t kPictureName = 0x4c1a10, kPictureTag = 0x4ccf4c, kPictureDirectory = 0;
constexpr uint32_t kPictureWidth = 640, kPictureHeight = 480;
constexpr uint32_t kViewX = 60, kViewY = 34, kViewWidth = 520, kViewHeight = 340;

// The ready bar: 22 cells on row 406 from x 59; sprite frames 0 (filled) and 1 (empty).
constexpr uint32_t kCells = 22, kBarX = 59, kBarY = 406, kFilledFrame = 0, kEmptyFrame = 1;
constexpr uint32_t kFullValue = kCells - 1;
constexpr uint32_t kScreenRight = 639, kScreenBottom = 479;

}  // namespace

// int __cdecl load_fullscreen_picture(void): 1 when the view area was refilled, 0 after a report when the
// picture could not be had (the background picture then unchanged).
GUEST_FUNCTION(0x47ea90, load_fullscreen_picture) {
    uint32_t handle;
    {
        GuestLocals word(ctx, 4);
        if (call_game(ctx, kTrackedAlloc, here, {word.at, kPictureWidth * kPictureHeight, kPictureTag}) == 0) {
            report(ctx, here, {});
            return return_cdecl(ctx, 0);
        }
        handle = read32(ctx, word.at);
    }
    uint32_t path = call_game(ctx, kDataPathFmt, here, {kPictureDirectory, kPictureName});
    if (call_game(ctx, kBmpLoadPixels, here, {path, tracked_block(ctx, handle)}) == 0) {
        report(ctx, here, {});
        call_game(ctx, kTrackedFree, here, {handle});
        return return_cdecl(ctx, 0);
    }
    call_game(ctx, kTrackedSetPictureSize, here, {handle, kPictureWidth, kPictureHeight, kPictureWidth});
    uint32_t bytes_per_pixel = call_game(ctx, kDisplayValueByIndex, here, {kBytesPerPixelIndex});
    uint32_t background = read32(ctx, kBackgroundHandle);
    uint32_t source_pitch = read32(ctx, tracked_record(handle) + 0x14);
    uint32_t pitch = read32(ctx, tracked_record(background) + 0x14);
    uint32_t source = tracked_block(ctx, handle) + kViewY * kPictureWidth + kViewX;
    uint32_t destination = tracked_block(ctx, background) + kViewY * pitch + kViewX * bytes_per_pixel;
    uint32_t colours = tracked_block(ctx, read32(ctx, kBackgroundColours));
    call_game(ctx, kConvertRect8to16, here,
              {source, destination, colours, source_pitch, pitch, kViewWidth, kViewHeight});
    call_reported(ctx, kTrackedFree, here, {handle});
    return_cdecl(ctx, 1);
}

// int __cdecl turn_screen_ready_bar_draw(int side, void* pixels, int pitch): always 1. The bar shows the share
// of the side's entities at full points; a change plays sound a, and a fall shows one call later.
GUEST_FUNCTION(0x47da00, turn_screen_ready_bar_draw) {
    uint32_t side = arg(ctx, 0), pixels = arg(ctx, 1), pitch = arg(ctx, 2);
    if (turn_counter(ctx) == 0 || call_game(ctx, kProgressBarHidden, here) != 0) return return_cdecl(ctx, 1);
    uint32_t count = call_game(ctx, kEntityCountOfSide, here, {side});
    uint32_t full = call_game(ctx, kEntityCountFullPoints, here, {side});
    uint32_t value = full != 0 && count != 0 ? full * kFullValue / count : 0;
    uint32_t previous = read32(ctx, kBarValue);
    uint32_t shown = value > previous ? value : previous;
    if (value != previous) {
        call_reported(ctx, kSoundSamplePlay, here, {read32(ctx, kSoundA), 0});
        write32(ctx, kBarValue, value);
    }
    call_game(ctx, kClipSetLtrb, here, {0, 0, kScreenRight, kScreenBottom});
    call_game(ctx, kBitmapFontSetTarget, here, {font(ctx, here, 0), pixels, pitch});
    uint32_t set = tracked_block(ctx, read32(ctx, kSpriteHandle));
    uint32_t step = call_game(ctx, kSpriteFrameX, here, {0, set});
    uint32_t filled = shown + 1 < kCells ? shown + 1 : kCells;
    call_game(ctx, kBlitSetColourTable, here, {tracked_block(ctx, read32(ctx, kSpriteColours))});
    uint32_t x = kBarX;
    for (uint32_t i = 0; i < filled; ++i, x += step)
        call_game(ctx, kSpriteDrawClipped, here, {set, kFilledFrame, pixels, pitch, x, kBarY});
    if (filled < kCells) {
        call_game(ctx, kBlitSetColourTable, here, {tracked_block(ctx, read32(ctx, kSpriteColours))});
        for (uint32_t i = filled; i < kCells; ++i, x += step)
            call_game(ctx, kSpriteDrawClipped, here, {set, kEmptyFrame, pixels, pitch, x, kBarY});
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::turn
