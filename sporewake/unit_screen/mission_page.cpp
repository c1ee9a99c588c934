// The mission page (page 1): the chosen mission's text in two parts, the pictures, captions and frames the text
// describes through its markup keys, the screen's 3D view and the mission's sound sample.
#include <string>

#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/unit_screen/click.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

constexpr uint32_t kMissionDraw = 0x456950;
constexpr uint32_t kProgressA40 = 0x43bee0, kTextPagesReadD = 0x43eab0, kTextMarkupScan = 0x43de90,
                   kImageLoadFile = 0x4643e0, kImageWidth = 0x4647c0, kImageHeight = 0x4647d0,
                   kDataFileExists = 0x438980, kDrawFrameRect = 0x463cc0;
constexpr uint32_t kAtoiSlot = 0x5256c4;
constexpr uint32_t kPictureFormat = 0x4ca8a4, kSampleFormat = 0x4ca8d8;
constexpr uint32_t kMarkupValue = 0x510c5f;
constexpr uint32_t kNameSize = 260, kFileSize = 1024;  // wsprintfA stores at most 1024 bytes
// The text window of each part, and which button each part makes active.
struct PartLayout {
    uint32_t width, value, active_button, inactive_button;
};
constexpr PartLayout kParts[2] = {{280, 65, 2, 3}, {230, 67, 3, 2}};
constexpr uint32_t kTextX = 84, kTextY = 77, kTextH = 276, kTextFlag = 0, kTextB = 48;
constexpr uint32_t kTextSet = 2, kSecondPartBase = 5;
// The sample: directory, number base and load arguments.
constexpr uint32_t kSoundDirectory = 14, kSampleBase = 0x31, kSampleKind = 2;
constexpr uint32_t kPictureDirectory = 0, kPictureKey = static_cast<uint32_t>(-2), kDefaultCorner = 1;
// The captions and frames.
constexpr uint32_t kCaptionGap = 15, kCaptionColour = 0xce59, kCaptionShadow = 0x632c, kInnerFrame = 0,
                   kOuterFrame = 0x31a6;

// The markup value of key (first, second), emptied after reading. Answers false when the key is missing.
bool markup(CpuContext& ctx, uint32_t here, char first, char second, std::string* value) {
    uint32_t found = call_game(ctx, kTextMarkupScan, here,
                               {kTextSet, static_cast<uint8_t>(first), static_cast<uint8_t>(second), kMarkupValue});
    if (found != 0 && value != nullptr) *value = read_guest_cstr(ctx, kMarkupValue);
    write8(ctx, kMarkupValue, 0);
    return found != 0;
}

// A number value of the item, through the C library's atoi; the default when the key is missing.
int32_t markup_number(CpuContext& ctx, uint32_t here, char first, char second) {
    uint32_t found = call_game(ctx, kTextMarkupScan, here,
                               {kTextSet, static_cast<uint8_t>(first), static_cast<uint8_t>(second), kMarkupValue});
    int32_t value = found != 0 ? static_cast<int32_t>(call_crt(ctx, kAtoiSlot, here, {kMarkupValue}))
                               : static_cast<int32_t>(kDefaultCorner);
    write8(ctx, kMarkupValue, 0);
    return value;
}

// The outline at (x, y) of width and height w, h, drawn only when all of it lies in the panel picture: the
// drawing routine does not clip.
void frame(CpuContext& ctx, uint32_t here, uint32_t pixels, uint32_t pitch, int64_t x, int64_t y, int64_t w,
           int64_t h, uint32_t colour) {
    if (x < 0 || y < 0 || x + w >= kScreenW || y + h >= kScreenH) return;
    uint32_t format = call_game(ctx, kDisplayValueA0, here);
    call_game(ctx, kDrawFrameRect, here,
              {pixels, static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(w),
               static_cast<uint32_t>(h), colour, pitch, format});
}

void draw_item(CpuContext& ctx, uint32_t here, char c, const std::string& picture, uint32_t pixels,
               uint32_t pitch) {
    GuestLocals file(ctx, kFileSize);
    {
        GuestLocals name(ctx, kNameSize);
        write_guest_cstr(ctx, name.at, picture.substr(0, kNameSize - 1));
        call_crt(ctx, kWsprintfASlot, here,
                 {file.at, kPictureFormat, call_game(ctx, kDataPath, here, {kPictureDirectory}), name.at});
    }
    if (call_game(ctx, kDataFileExists, here, {file.at}) == 0) return;
    int32_t x = markup_number(ctx, here, c, '1');
    int32_t y = markup_number(ctx, here, c, '2');
    call_reported(ctx, kImageLoadFile, here,
                  {file.at, pixels, pitch, static_cast<uint32_t>(x), static_cast<uint32_t>(y), kPictureKey});
    uint32_t w = call_game(ctx, kImageWidth, here), h = call_game(ctx, kImageHeight, here);
    uint32_t font0 = font(ctx, here, 0);
    for (char n = '3'; n != '\x7f'; ++n) {
        uint32_t found = call_game(ctx, kTextMarkupScan, here,
                                   {kTextSet, static_cast<uint8_t>(c), static_cast<uint8_t>(n), kMarkupValue});
        if (found == 0) {
            write8(ctx, kMarkupValue, 0);
            break;
        }
        call_game(ctx, kBitmapFontDrawText, here,
                  {font0, kMarkupValue, static_cast<uint32_t>(x) + (w >> 1),
                   static_cast<uint32_t>(y) + h + kCaptionGap, 0, kCaptionColour, kCaptionShadow, 0, 0, 1});
        write8(ctx, kMarkupValue, 0);
    }
    frame(ctx, here, pixels, pitch, int64_t{x} - 1, int64_t{y} - 1, int64_t{w} + 1, int64_t{h} + 1, kInnerFrame);
    frame(ctx, here, pixels, pitch, int64_t{x} - 2, int64_t{y} - 2, int64_t{w} + 3, int64_t{h} + 3, kOuterFrame);
}

}  // namespace

// int __cdecl screen2_mission_page_open(void): 1 open; 0 when the script, the sample load or its start failed.
GUEST_FUNCTION(0x456cf0, screen2_mission_page_open) {
    set_page(ctx, here, kMissionDraw, kMissionPage);
    if (run_screen_script(ctx, here) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    call_game(ctx, kFrameLimiterReset, here);
    uint32_t part = read32(ctx, S::mission_part);
    uint32_t selected = read8(ctx, S::selected);
    {
        GuestLocals name(ctx, kNameSize);
        write8(ctx, name.at, 0);
        call_game(ctx, kTextSource, here, {selected, name.at});
        if (part <= 1) {
            const PartLayout& p = kParts[part];
            call_reported(ctx, kTextPagesReadD, here,
                          {name.at, kTextX, kTextY, p.width, kTextH, kTextFlag, p.value, kTextB});
            call_game(ctx, kTextRecordMark, here, {p.active_button});
            call_game(ctx, kTextRecordUnmark, here, {p.inactive_button});
        }
    }
    uint32_t x = call_game(ctx, kMouseXFn, here);
    uint32_t y = call_game(ctx, kMouseYFn, here);
    call_game(ctx, kPanelRedraw, here, {x, y});
    call_game(ctx, kRedrawEntry, here);
    if (part == 0 && read32(ctx, kMissionSampleSlot) == kNone) {
        uint32_t number = selected + kSampleBase + (call_game(ctx, kProgressA40, here) != 0 ? 1 : 0);
        GuestLocals file(ctx, kFileSize);
        call_crt(ctx, kWsprintfASlot, here,
                 {file.at, kSampleFormat, call_game(ctx, kDataPath, here, {kSoundDirectory}), number});
        uint32_t setting = call_game(ctx, kOptionsValueE4, here);
        if (call_game(ctx, kSoundSampleLoad, here, {kMissionSampleSlot, file.at, kSampleKind, setting, kNone}) == 0) {
            report(ctx, here, {});
            return return_cdecl(ctx, 0);
        }
        if (call_game(ctx, kSoundSamplePlay, here, {read32(ctx, kMissionSampleSlot), 0}) == 0) {
            report(ctx, here, {});
            return return_cdecl(ctx, 0);
        }
    }
    return_cdecl(ctx, 1);
}

// void __cdecl screen2_mission_page_draw(void): the panel's draw callback of page 1.
GUEST_FUNCTION(0x456950, screen2_mission_page_draw) {
    call_reported(ctx, kViewRender, here, {1});
    char base = read32(ctx, S::mission_part) == 1 ? static_cast<char>(kSecondPartBase) : 0;
    uint32_t pixels = call_game(ctx, kPanelTextBuffer, here);
    uint32_t pitch = call_game(ctx, kPanelValueA60, here);
    call_game(ctx, kBitmapFontSetTarget, here, {font(ctx, here, 0), pixels, pitch});
    call_game(ctx, kClipSetLtrb, here, {0, 0, kScreenW, kScreenH});
    for (char c = static_cast<char>('0' + base);; ++c) {
        std::string picture;
        if (!markup(ctx, here, c, '0', &picture)) break;
        draw_item(ctx, here, c, picture, pixels, pitch);
        if (c == '\x7f') break;  // no item characters past the ASCII range
    }
    return_cdecl(ctx, 0);
}

}  // namespace sporewake::unit
