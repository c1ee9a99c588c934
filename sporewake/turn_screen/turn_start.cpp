// The start of the turn screen (mode 6): its string table, background picture in display pixels, view
// rectangles, graphics library, second palette, sounds and the current mission; then the first turn, or the
// picture after the return from a mission. And the two setters of the turn state's first word.
#include <algorithm>

#include "cpu/registration.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake::turn {

using namespace recomp;

namespace {

// The turn state and its fields.
constexpr uint32_t kTurnState = 0x5229d0, kFirstWord = kTurnState, kPhase = kTurnState + 0x04,
                   kFirstView = kTurnState + 0x0c, kSecondView = kTurnState + 0x1c,
                   kBackground = kTurnState + 0x2c, kBackgroundColours = kTurnState + 0x30,
                   kLibrary = kTurnState + 0x34, kPalette = kTurnState + 0x38, kPaletteColours = kTurnState + 0x43c,
                   kFirstSample = kTurnState + 0x440, kSecondSample = kTurnState + 0x444,
                   kSideLevel = kTurnState + 0x448;
constexpr uint32_t kPaletteRecordSize = 1028;

// Neighbours.
constexpr uint32_t kStrtabLoad = 0x470b50, kMsglogClear = 0x45f3b0, kDisplayValue = 0x461e90,
                   kTrackedAlloc = 0x44af30, kTrackedSetInfo = 0x44b110, kTrackedFree = 0x44b070,
                   kDataPathFmt = 0x4632b0, kBmpLoadPalette = 0x42b5f0, kBmpLoadPixels = 0x42b800,
                   kColourTableBuild = 0x463a60, kConvertRow8to16 = 0x463b30, kLoadResourceFile = 0x4472f0,
                   kFrameLimiterReset = 0x47f2c0, kSoundSampleLoad = 0x436b60, kMissionFileLoad = 0x417bd0,
                   kCursorSetShape = 0x45f270, kMissionViewReset = 0x453320, kCursorReset = 0x45f0c0,
                   kMissionReturnFlagGet = 0x4822f0, kLoadFullscreenPicture = 0x47ea90, kTurnBegin = 0x47dc60,
                   kMissionViewSetWord = 0x473a00;
constexpr uint32_t kTrackedBlocks = 0x50de54, kTrackedEntrySize = 74;
constexpr uint32_t kPixelFormat = 0x512aa0, kSoundVolume = 0x5129e4, kGameKind = 0x509d18 + 0x1d0;
// The display values: bytes per pixel, height, width.
constexpr uint32_t kBytesPerPixel = 2, kHeight = 3, kWidth = 4;

// Game data: the string table's file, the pictures, the library, the sounds, the allocation tags.
constexpr uint32_t kStringTableName = 0x4ccfc4, kPalettePicture = 0x4c1a6c, kBackgroundPicture = 0x4c1a10,
                   kSecondPalettePicture = 0x4ccf3c, kLibraryName = 0x4ccf44, kFirstSound = 0x4ccf2c,
                   kSecondSound = 0x4ccf20, kBackgroundTag = 0x4ccf68, kPictureTag = 0x4ccf4c;
constexpr uint32_t kPictureDirectory = 0, kLibraryDirectory = 4, kSoundDirectory = 8;
constexpr uint32_t kPicturePixels = 640 * 480, kSampleKind = 2, kNoPan = 0xFFFFFFFFu;
constexpr uint8_t kCampaign = 1;
constexpr uint32_t kLoadCampaign = 0, kLoadOther = 3;

uint32_t call_game(CpuContext& ctx, uint32_t target, uint32_t here, std::initializer_list<uint32_t> args = {}) {
    return call_cdecl_at(ctx, target, here, args);
}

uint32_t block_of(CpuContext& ctx, uint32_t handle) { return read32(ctx, kTrackedBlocks + kTrackedEntrySize * handle); }

// The background picture converted through its palette's colour table into the display-sized buffer. The
// picture has 640 x 480 pixels; the conversion writes two bytes a pixel, so no more pixels than the buffer
// holds at that size are converted.
bool load_background(CpuContext& ctx, uint32_t size, uint32_t here) {
    {
        GuestLocals palette(ctx, kPaletteRecordSize);
        uint32_t path = call_game(ctx, kDataPathFmt, here, {kPictureDirectory, kPalettePicture});
        if (call_game(ctx, kBmpLoadPalette, here, {path, palette.at, 0, 255}) == 0) return false;
        if (call_game(ctx, kColourTableBuild, here, {palette.at, kBackgroundColours, read32(ctx, kPixelFormat)}) == 0)
            return false;
    }
    GuestLocals temporary(ctx, 4);
    if (call_game(ctx, kTrackedAlloc, here, {temporary.at, kPicturePixels, kPictureTag}) == 0) return false;
    uint32_t picture = block_of(ctx, read32(ctx, temporary.at));
    uint32_t path = call_game(ctx, kDataPathFmt, here, {kPictureDirectory, kBackgroundPicture});
    if (call_game(ctx, kBmpLoadPixels, here, {path, picture}) == 0) return false;
    uint32_t pixels = std::min(kPicturePixels, size / 2);
    call_game(ctx, kConvertRow8to16, here,
              {picture, block_of(ctx, read32(ctx, kBackground)), block_of(ctx, read32(ctx, kBackgroundColours)),
               pixels});
    if (call_game(ctx, kTrackedFree, here, {read32(ctx, temporary.at)}) == 0) report(ctx, here, {});
    return true;
}

bool load_sample(CpuContext& ctx, uint32_t slot, uint32_t name, uint32_t here) {
    uint32_t path = call_game(ctx, kDataPathFmt, here, {kSoundDirectory, name});
    return call_game(ctx, kSoundSampleLoad, here, {slot, path, kSampleKind, read32(ctx, kSoundVolume), kNoPan}) != 0;
}

bool start(CpuContext& ctx, uint32_t here) {
    if (call_game(ctx, kStrtabLoad, here, {0, kStringTableName}) == 0) return false;
    call_game(ctx, kMsglogClear, here);
    uint32_t bytes_per_pixel = call_game(ctx, kDisplayValue, here, {kBytesPerPixel});
    uint32_t width = call_game(ctx, kDisplayValue, here, {kWidth});
    uint32_t height = call_game(ctx, kDisplayValue, here, {kHeight});
    uint32_t row = bytes_per_pixel * width, size = row * height;
    if (call_game(ctx, kTrackedAlloc, here, {kBackground, size, kBackgroundTag}) == 0) return false;
    call_game(ctx, kTrackedSetInfo, here, {read32(ctx, kBackground), row, height, row});
    if (!load_background(ctx, size, here)) return false;
    for (uint32_t i = 0; i < 4; ++i) {
        static constexpr uint32_t kFirst[4] = {0, 0, 520, 340}, kSecond[4] = {60, 34, 520, 340};
        write32(ctx, kFirstView + 4 * i, kFirst[i]);
        write32(ctx, kSecondView + 4 * i, kSecond[i]);
    }
    uint32_t library = call_game(ctx, kDataPathFmt, here, {kLibraryDirectory, kLibraryName});
    if (call_game(ctx, kLoadResourceFile, here, {library, kLibrary}) == 0) return false;
    uint32_t second = call_game(ctx, kDataPathFmt, here, {kPictureDirectory, kSecondPalettePicture});
    if (call_game(ctx, kBmpLoadPalette, here, {second, kPalette, 0, 255}) == 0) return false;
    call_game(ctx, kFrameLimiterReset, here);
    call_game(ctx, kColourTableBuild, here, {kPalette, kPaletteColours, read32(ctx, kPixelFormat)});
    if (!load_sample(ctx, kFirstSample, kFirstSound, here) || !load_sample(ctx, kSecondSample, kSecondSound, here))
        return false;
    write32(ctx, kSideLevel, 0);
    uint32_t mode = read8(ctx, kGameKind) == kCampaign ? kLoadCampaign : kLoadOther;
    if (call_game(ctx, kMissionFileLoad, here, {mode}) == 0) return false;
    call_game(ctx, kCursorSetShape, here, {0});
    call_game(ctx, kMissionViewReset, here);
    call_game(ctx, kCursorReset, here);
    if (call_game(ctx, kMissionReturnFlagGet, here) != 0) {
        write32(ctx, kPhase, 0);
        call_game(ctx, kLoadFullscreenPicture, here);
    } else if (call_game(ctx, kTurnBegin, here) == 0) {
        return false;
    }
    call_game(ctx, kMissionViewSetWord, here, {1});
    return true;
}

}  // namespace

// int __cdecl screen6_init(void): 1 when the turn screen is ready; 0 after a report at the first failing step,
// with what was loaded left for screen6_leave.
GUEST_FUNCTION(0x47bcf0, screen6_init) {
    if (!start(ctx, here)) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// void __cdecl turn_state_clear_first_word(void): the first turn of a new game still to be set up.
GUEST_FUNCTION(0x47bcd0, turn_state_clear_first_word) {
    write32(ctx, kFirstWord, 0);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl turn_state_set_first_word(void): no first-turn set-up to follow.
GUEST_FUNCTION(0x47bce0, turn_state_set_first_word) {
    write32(ctx, kFirstWord, 1);
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake::turn
