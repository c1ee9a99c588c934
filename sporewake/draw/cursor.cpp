// The game's mouse cursor: a sprite file with one frame per cursor picture, drawn into the frame's picture last,
// or, in the system-cursor mode, the Windows arrow and cross.
#include "cpu/registration.h"
#include "sporewake/draw/draw_module.h"

namespace sporewake::draw {

using namespace recomp;

namespace {

constexpr uint32_t kCursorFileName = 0x4caf84, kCursorPaletteName = 0x4caf5c;
constexpr uint32_t IDC_ARROW = 0x7F00, IDC_CROSS = 0x7F03;
constexpr uint8_t kCrossFrame = 10;
// SpriteSet: frame count, frame records' offset; SpriteFrame: 36 bytes, hot point at +28 and +32.
constexpr uint32_t kSetCount = 4, kSetFramesOffset = 12, kFrameSize = 36, kFrameHotX = 28, kFrameHotY = 32;

// SetCursor(LoadCursorA(0, shape)). Answers SetCursor's result.
uint32_t show_windows_cursor(CpuContext& ctx, uint32_t return_to, uint32_t shape) {
    uint32_t cursor = call_import(ctx, kLoadCursorASlot, return_to, {0, shape});
    return call_import(ctx, kSetCursorSlot, return_to, {cursor});
}

}  // namespace

// int __cdecl cursor_load(int left, int top, int right, int bottom). What a later failing step leaves loaded
// stays loaded.
GUEST_FUNCTION(0x45ed40, cursor_load) {
    uint32_t left = arg(ctx, 0), top = arg(ctx, 1), right = arg(ctx, 2), bottom = arg(ctx, 3);
    write32(ctx, kBoxLeft, left);
    write32(ctx, kBoxRight, right);
    write32(ctx, kBoxTop, top);
    write32(ctx, kBoxBottom, bottom);
    if (call_cdecl_at(ctx, kDisplayValueByIndex, here, {5}) == 1) {
        GuestLocals rect(ctx, 16);
        write32(ctx, rect.at, left);
        write32(ctx, rect.at + 4, top);
        write32(ctx, rect.at + 8, right);
        write32(ctx, rect.at + 12, bottom);
        call_import(ctx, kClipCursorSlot, here, {rect.at});
    }
    uint32_t path = call_cdecl_at(ctx, kDataPathFmt, here, {4, kCursorFileName});
    if (call_cdecl_at(ctx, kLoadResourceFile, here, {path, kCursorSprites}) == 0) {
        report(ctx, here, {144});
        return return_cdecl(ctx, 0);
    }
    path = call_cdecl_at(ctx, kDataPathFmt, here, {0, kCursorPaletteName});
    if (call_cdecl_at(ctx, kBmpLoadPalette, here, {path, kCursorPalette, 0, 255}) == 0) {
        report(ctx, here, {154});
        return return_cdecl(ctx, 0);
    }
    call_cdecl_at(ctx, kColourTableBuild, here, {kCursorPalette, kCursorColours, read32(ctx, kPixelFormat)});
    write32(ctx, kSystemCursor, 0);
    call_cdecl_at(ctx, kCursorSelect, here, {0});
    return_cdecl(ctx, 1);
}

// int __cdecl cursor_unload(void): the handles stay in place.
GUEST_FUNCTION(0x45ee60, cursor_unload) {
    call_import(ctx, kClipCursorSlot, here, {kSavedClip});
    if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, kCursorSprites)}) == 0) report(ctx, here, {205});
    if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, kCursorColours)}) == 0) report(ctx, here, {211});
    return_cdecl(ctx, 1);
}

// int __cdecl cursor_select(int index): the low byte is the frame. The game accepted a frame equal to the
// file's frame count, one past its last frame; here the frame must lie below the count (or be 255, none).
GUEST_FUNCTION(0x45f030, cursor_select) {
    uint8_t frame = static_cast<uint8_t>(arg(ctx, 0));
    if (read32(ctx, kSystemCursor) != 0) {
        show_windows_cursor(ctx, here, frame == kCrossFrame ? IDC_CROSS : IDC_ARROW);
        return return_cdecl(ctx, 1);
    }
    enter_in_place(ctx, kSpriteSetCount);
    uint32_t count = read32(ctx, tracked_block(ctx, read32(ctx, kCursorSprites)) + kSetCount);
    if (frame < count || frame == kNoCursorFrame) {
        write8(ctx, kCursorFrame, frame);
        return return_cdecl(ctx, 1);
    }
    return_cdecl(ctx, 0);
}

// int __cdecl cursor_reset(void): frame 0, visible, held flags a and b cleared.
GUEST_FUNCTION(0x45f0c0, cursor_reset) {
    call_cdecl_at(ctx, kCursorSelect, here, {0});
    write32(ctx, kCursorVisible, 1);
    uint32_t shown = call_cdecl_at(ctx, kCursorShow, here, {0});
    write8(ctx, kHeldA, 0);
    write8(ctx, kHeldB, 0);
    return_cdecl(ctx, shown);
}

// int __cdecl cursor_draw(void): 0 when nothing is to be drawn. The clip rectangle and the colour table stay
// as set for what the screen draws next.
GUEST_FUNCTION(0x45f0f0, cursor_draw) {
    uint32_t target = read32(ctx, kCursorTarget);
    if (read32(ctx, kSystemCursor) != 0 || target == 0 || read32(ctx, kCursorVisible) == 0)
        return return_cdecl(ctx, 0);
    uint8_t frame = read8(ctx, kCursorFrame);
    if (frame == kNoCursorFrame) return return_cdecl(ctx, 1);
    enter_in_place(ctx, kBlitSetColourTable);
    write32(ctx, kBlitColourTable, tracked_block(ctx, read32(ctx, kCursorColours)));
    enter_in_place(ctx, kClipSetLtrb);
    set_clip(ctx, read_i32(ctx, kBoxLeft), read_i32(ctx, kBoxTop), read_i32(ctx, kBoxRight), read_i32(ctx, kBoxBottom));
    uint32_t set = tracked_block(ctx, read32(ctx, kCursorSprites));
    uint32_t record = set + read32(ctx, set + kSetFramesOffset) + kFrameSize * frame;
    enter_in_place(ctx, kSpriteFrameHotX);
    uint32_t x = read32(ctx, kMouseX) - read32(ctx, record + kFrameHotX);
    enter_in_place(ctx, kSpriteFrameHotY);
    uint32_t y = read32(ctx, kMouseY) - read32(ctx, record + kFrameHotY);
    call_cdecl_at(ctx, kSpriteDrawClipped, here, {set, frame, target, read32(ctx, kCursorPitch), x, y});
    return_cdecl(ctx, 1);
}

// BOOL __cdecl cursor_show(int cross): no Windows cursor unless the system cursor is used and visible.
GUEST_FUNCTION(0x45f200, cursor_show) {
    if (read32(ctx, kSystemCursor) == 0 || read32(ctx, kCursorVisible) == 0)
        return return_cdecl(ctx, call_import(ctx, kSetCursorSlot, here, {0}));
    bool cross = static_cast<uint8_t>(arg(ctx, 0)) == 1;
    return_cdecl(ctx, show_windows_cursor(ctx, here, cross ? IDC_CROSS : IDC_ARROW));
}

// void __cdecl cursor_use_system(int flag)
GUEST_FUNCTION(0x45f260, cursor_use_system) {
    write32(ctx, kSystemCursor, arg(ctx, 0));
    return_cdecl(ctx, ctx.eax);
}

// BOOL __cdecl cursor_set_visible(int visible)
GUEST_FUNCTION(0x45f270, cursor_set_visible) {
    write32(ctx, kCursorVisible, arg(ctx, 0));
    return_cdecl(ctx, call_cdecl_at(ctx, kCursorShow, here, {0}));
}

// int __cdecl cursor_set_target(void* pixels, int pitch)
GUEST_FUNCTION(0x45f010, cursor_set_target) {
    write32(ctx, kCursorTarget, arg(ctx, 0));
    write32(ctx, kCursorPitch, arg(ctx, 1));
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::draw
