// The mission result screen (mode 4): its start, which scores the finished mission and releases it, the frame
// that copies the panel picture and plays the notice page's animation, the message handler and the leave. And
// the mouse state's start-up routine that stands beside it.
//
// The screen's handle words are set to -1 when a start begins, so that a leave after a failed start, or after
// an animation that did not load, releases only what this visit obtained.
#include "cpu/jump_table.h"
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/turn_screen/result_screen.h"

namespace sporewake::result {

using namespace recomp;

namespace {

// Game data: the string table's file, the panel set, the sprite library, the text records, the animation's and
// the palette picture's path formats, the CD track's text.
constexpr uint32_t kStringTableName = 0x4caeb4, kPanelSet = 0x4ca210, kSpriteLibrary = 0x4cae4c,
                   kTextRecordFile = 0x4ca1ec, kAnimationFormat = 0x4cae40, kPaletteFormat = 0x4cae34,
                   kCdTrackText = 0x4cae2c;
constexpr uint32_t kCdTrackTextSize = 6;
constexpr uint32_t kLibraryDirectory = 4, kPictureDirectory = 0;
constexpr uint32_t kPathRoom = 264, kPaletteRecordSize = 1028;
constexpr uint32_t kCampaign = 1, kNoticeCounter = 11, kNoticePage = 2;
constexpr uint32_t kBytesPerPixelValue = 2;
constexpr int32_t kAnimCentreX = 320, kAnimCentreY = 180;
constexpr uint32_t kScreenWidth = 640, kScreenHeight = 480;
constexpr uint32_t kGetClipCursorSlot = 0x525844, kSavedClip = 0x511f50;

constexpr uint32_t kWmSetCursor = 0x20, kWmWindowPosChanged = 0x47, kWmKeyDown = 0x100, kWmChar = 0x102,
                   kWmMouseMove = 0x200, kWmLButtonDown = 0x201, kWmLButtonUp = 0x202, kWmLButtonDblClk = 0x203;
constexpr uint32_t kNextMenu = 4;
constexpr uint32_t kMoveSound = 0, kSelectSound = 1;

// wsprintfA of a format and one text into a buffer of kPathRoom bytes, cut to it.
void format_path(CpuContext& ctx, uint32_t buffer, uint32_t format, uint32_t text, uint32_t return_to) {
    GuestLocals room(ctx, 1024);
    call_crt(ctx, kWsprintfASlot, return_to, {room.at, format, text});
    copy_text_cut(ctx, buffer, room.at, kPathRoom);
}

void play_cd_track(CpuContext& ctx, uint32_t return_to) {
    enter_in_place(ctx, kCdDeviceState);
    uint32_t state = read32(ctx, kCdDeviceWord);
    if (state == 1 || state == 2) game_call(ctx, kCdStop, return_to);
    if (game_call(ctx, kCdOpen, return_to) == 0) return;
    GuestLocals track(ctx, kCdTrackTextSize + 2);
    for (uint32_t i = 0; i < kCdTrackTextSize; ++i) write8(ctx, track.at + i, read8(ctx, kCdTrackText + i));
    write8(ctx, track.at + kCdTrackTextSize, 0);
    game_call(ctx, kCdTrackOp, return_to, {track.at});
    game_call(ctx, kCdPlayTrack, return_to);
}

// The notice page's animation and its colours; neither is needed for the screen to run.
void load_animation(CpuContext& ctx, uint32_t return_to) {
    GuestLocals paths(ctx, 2 * kPathRoom + kPaletteRecordSize);
    uint32_t animation = paths.at, palette_picture = paths.at + kPathRoom, palette = paths.at + 2 * kPathRoom;
    format_path(ctx, animation, kAnimationFormat, game_call(ctx, kDataPath, return_to, {kLibraryDirectory}),
                return_to);
    format_path(ctx, palette_picture, kPaletteFormat, game_call(ctx, kDataPath, return_to, {kPictureDirectory}),
                return_to);
    game_call(ctx, kLoadResourceFile, return_to, {animation, kAnimSprites});
    game_call(ctx, kBmpLoadPalette, return_to, {palette_picture, palette, 0, 255});
    game_call(ctx, kColourTableBuild, return_to, {palette, kAnimColours, read32(ctx, kPixelFormat)});
}

bool start(CpuContext& ctx, uint32_t here) {
    for (uint32_t word : {kSprites, kAnimSprites, kAnimColours}) write32(ctx, word, kNone);
    if (game_call(ctx, kStrtabLoad, here, {0, kStringTableName}) == 0) return false;
    game_call(ctx, kMsglogInit, here, {game_call(ctx, kStrtabGet, here, {0})});
    game_call(ctx, kPickBestUnits, here);
    if (read8(ctx, kGameKind) == kCampaign) game_call(ctx, kEntityStoreCollectMap, here, {0});
    game_call(ctx, kProgressSetupScreen4, here);
    if (game_call(ctx, kPanelInit, here, {kPanelSet}) == 0) return false;
    uint32_t library = game_call(ctx, kDataPathFmt, here, {kLibraryDirectory, kSpriteLibrary});
    if (game_call(ctx, kLoadResourceFile, here, {library, kSprites}) == 0) return false;
    game_call(ctx, kTextRecordsLoad, here, {game_call(ctx, kDataPathFmt, here, {kLibraryDirectory, kTextRecordFile})});
    load_animation(ctx, here);
    write32(ctx, kAnimTick, 0);
    if (read8(ctx, kGameKind) == kCampaign && game_call(ctx, kProgressOpB, here, {kNoticeCounter}) != 0)
        game_call(ctx, kShowNoticePage, here);
    else
        game_call(ctx, kShowResults, here);
    game_call(ctx, kMissionUnload, here);
    play_cd_track(ctx, here);
    game_call(ctx, kCursorReset, here);
    return true;
}

// The animation's current frame centred on (320, 180); each frame shows for two ticks.
void draw_animation(CpuContext& ctx, uint32_t pixels, uint32_t here) {
    uint32_t set = tracked_block(ctx, read32(ctx, kAnimSprites));
    uint32_t frames = read32(ctx, set + 4);
    uint32_t tick = read32(ctx, kAnimTick), frame = tick / 2;
    if (frame < frames) {
        game_call(ctx, kBlitSetColourTable, here, {tracked_block(ctx, read32(ctx, kAnimColours))});
        game_call(ctx, kClipSetXywh, here, {0, 0, kScreenWidth, kScreenHeight});
        uint32_t record = set + read32(ctx, set + 12) + 36 * frame;
        int32_t width = read_i32(ctx, record + 4), height = read_i32(ctx, record + 8);
        int32_t bytes = static_cast<int32_t>(game_call(ctx, kDisplayValue, here, {kBytesPerPixelValue}));
        int32_t pitch = read_i32(ctx, kDisplayPitch);
        uint32_t at = pixels + static_cast<uint32_t>((kAnimCentreX - width / 2) * bytes +
                                                     (kAnimCentreY - height / 2) * pitch);
        game_call(ctx, kSpriteDrawClippedB, here, {set, frame, at, static_cast<uint32_t>(pitch), 0, 0, 255});
    }
    ++tick;
    if (tick / 2 >= frames) tick = 0;
    write32(ctx, kAnimTick, tick);
}

void frame(CpuContext& ctx, uint32_t here) {
    uint32_t pixels = game_call(ctx, kDisplayBegin, here);
    enter_in_place(ctx, kPanelSetTargetFn);
    write32(ctx, kPanelTarget, pixels);
    game_call(ctx, kPanelCopyRect, here);
    if (read32(ctx, kPage) == kNoticePage && read32(ctx, kAnimSprites) != kNone) draw_animation(ctx, pixels, here);
    uint32_t pitch = read32(ctx, kDisplayPitch);
    game_call(ctx, kOptionsDrawB, here, {pixels, pitch});
    game_call(ctx, kOptionsDrawA, here, {pixels, pitch, game_call(ctx, kBitmapFontGet, here, {0})});
    game_call(ctx, kClipSetXywh, here, {0, 0, kScreenWidth, kScreenHeight});
    enter_in_place(ctx, kCursorSetOffset);
    write32(ctx, kCursorTarget, pixels);
    write32(ctx, kCursorPitch, read32(ctx, kDisplayPitch));
    game_call(ctx, kCursorDraw, here);
    game_call(ctx, kDisplayEnd, here);
    game_call(ctx, kDisplayPresent, here, {1, 1});
}

// The activation of the selected choice: its click, whose code goes to next when the click handled it.
void activate(CpuContext& ctx, uint32_t next, uint32_t here) {
    enter_in_place(ctx, kTextRecordSelectionFn);
    uint32_t selection = read32(ctx, kSelection);
    if (selection == kNone) return;
    game_call(ctx, kPanelOpE, here, {kSelectSound});
    GuestLocals code(ctx, 4);
    write32(ctx, code.at, 0);
    if (game_call(ctx, kScreen4Click, here, {selection, code.at}) != 0) write32(ctx, next, read32(ctx, code.at));
}

uint32_t key(CpuContext& ctx, uint32_t msg, uint32_t next, uint32_t wparam_slot, uint32_t wparam, uint32_t lparam,
             uint32_t here) {
    game_call(ctx, msg == kWmKeyDown ? kClassifyVirtualKey : kClassifyControlKey, here, {wparam, lparam, wparam_slot});
    int8_t key_class = static_cast<int8_t>(read8(ctx, wparam_slot));
    if (key_class < 0 || key_class >= static_cast<int8_t>(kResultKeyClasses)) return 1;
    ResultKeyBlock action =
        jump_block(ctx, kResultKeyTable, read8(ctx, kResultKeyIndex + static_cast<uint32_t>(key_class)));
    switch (action) {
        case ResultKeyBlock::menu: write32(ctx, next, kNextMenu); return 1;
        case ResultKeyBlock::previous:
        case ResultKeyBlock::next: {
            bool previous = action == ResultKeyBlock::previous;
            game_call(ctx, previous ? kFocusPrevious : kFocusNext, here);
            game_call(ctx, kPanelOpE, here, {kMoveSound});
            enter_in_place(ctx, kTextRecordSelectionFn);
            game_call(ctx, kPanelScriptTextB, here, {read32(ctx, kSelection)});
            return 1;
        }
        case ResultKeyBlock::activate: activate(ctx, next, here); return 1;
        case ResultKeyBlock::nothing_zero: report(ctx, here, {}); return 0;
        case ResultKeyBlock::nothing:
        case ResultKeyBlock::count: break;
    }
    return 1;
}

uint32_t message(CpuContext& ctx, uint32_t msg, uint32_t next, uint32_t wparam_slot, uint32_t wparam,
                 uint32_t lparam, uint32_t here) {
    switch (msg) {
        case kWmSetCursor: game_call(ctx, kCursorShow, here, {0}); return 1;
        case kWmWindowPosChanged:
            if (read32(ctx, kDisplayRecordWord) == 0) {
                game_call(ctx, kDisplayReadClientSize, here);
                game_call(ctx, kScreen4MainEntry, here);
            }
            return 0;
        case kWmKeyDown:
        case kWmChar: return key(ctx, msg, next, wparam_slot, wparam, lparam, here);
        case kWmMouseMove: {
            game_call(ctx, kMouseReadPosition, here);
            uint32_t x = game_call(ctx, kMouseXFn, here);
            uint32_t y = game_call(ctx, kMouseYFn, here);
            game_call(ctx, kPanelRedraw, here, {x, y});
            return 1;
        }
        case kWmLButtonDown:
        case kWmLButtonDblClk:
            game_call(ctx, kMouseSetFlagA, here, {1});
            mark_mouse(ctx);
            activate(ctx, next, here);
            return 1;
        case kWmLButtonUp: game_call(ctx, kMouseSetFlagA, here, {0}); return 1;
        default: return 0;
    }
}

void release(CpuContext& ctx, uint32_t word, uint32_t here) {
    if (read32(ctx, word) != kNone) game_call(ctx, kTrackedFree, here, {read32(ctx, word)});
}

}  // namespace

// int __cdecl screen4_init(void): 1 started; 0 when the string table, the panel set or the sprite library is
// missing, with what was loaded left for screen4_leave.
GUEST_FUNCTION(0x45d3f0, screen4_init) { return_cdecl(ctx, start(ctx, here) ? 1 : 0); }

// int __cdecl screen4_main_entry(void): the full panel redraw, then a frame.
GUEST_FUNCTION(0x45d7a0, screen4_main_entry) {
    game_call(ctx, kPanelRedrawAll, here);
    game_call(ctx, kScreen4Main, here);
    return_cdecl(ctx, 1);
}

// int __cdecl screen4_main(void)
GUEST_FUNCTION(0x45d7b0, screen4_main) {
    frame(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl screen4_input(UINT msg, int* next, WPARAM wparam, LPARAM lparam)
GUEST_FUNCTION(0x45d9d0, screen4_input) {
    uint32_t raw = arg(ctx, 0), msg = raw & 0xffff, next = arg(ctx, 1), wparam = arg(ctx, 2), lparam = arg(ctx, 3);
    uint32_t wparam_slot = ctx.esp + 12;  // the argument's own stack slot, where the key class lands
    if (game_call(ctx, kDisplayFallbackUpdate, here, {raw, wparam, kScreen4MainEntry}) != 0) return return_cdecl(ctx, 1);
    {
        GuestLocals scratch(ctx, 4);
        write32(ctx, scratch.at, 0);
        game_call(ctx, kOptionsMouse, here, {raw, wparam, lparam, scratch.at});
    }
    game_call(ctx, kMusicPlayIfEnabled, here, {raw, wparam, lparam});
    return_cdecl(ctx, message(ctx, msg, next, wparam_slot, wparam, lparam, here));
}

// int __cdecl screen4_leave(void): every release runs; none is reported.
GUEST_FUNCTION(0x45d690, screen4_leave) {
    game_call(ctx, kSequenceTextRelease, here);
    release(ctx, kSprites, here);
    release(ctx, kAnimSprites, here);
    release(ctx, kAnimColours, here);
    game_call(ctx, kTextRecordsFree, here);
    game_call(ctx, kPanelRelease, here);
    game_call(ctx, kStrtabRelease, here, {0});
    return_cdecl(ctx, 1);
}

// BOOL __cdecl mouse_save_clip_cursor(void): the clip rectangle found at start, kept in the mouse state.
GUEST_FUNCTION(0x45ed30, mouse_save_clip_cursor) {
    return_cdecl(ctx, call_import(ctx, kGetClipCursorSlot, here, {kSavedClip}));
}

}  // namespace sporewake::result
