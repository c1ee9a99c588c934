// The frame state and the per-frame step that every waiting loop of the game calls: one window message at most,
// the frame wait, the mission scene stepped and drawn, the overlay of the view mode, the settings panel, and the
// picture presented.
#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/action/action_module.h"

namespace sporewake::action {

using namespace recomp;

namespace {

constexpr uint32_t kPictureTag = 0x4c0d74;
constexpr uint32_t kSceneX = 60, kSceneY = 34, kSceneW = 520, kSceneH = 340;
constexpr uint32_t kCaptionX = 80, kCaptionY = 54, kMessageY = 84;
constexpr uint32_t kWhite = 0xFFFF, kCaptionShade = 0x632C;
constexpr uint32_t kSkipFrames = 5, kFastForwardFrames = 10;

// The message switch: the game's 5-entry table for messages 0x202 to 0x206 and the four blocks it can name.
constexpr uint32_t kMessageTable = 0x40bd58, kMessageTableEntries = 5;
// These are addresses of code blocks, used here only as values: take_message compares the table's
// entry with them and never jumps to them.
constexpr uint32_t kLeftReleased = 0x40b7bb, kRightPressed = 0x40b789, kRightReleased = 0x40b7b3,
                   kNoButton = 0x40b7da;
constexpr uint32_t WM_KEYDOWN = 0x100, WM_CHAR = 0x102, WM_LBUTTONDOWN = 0x201, WM_LBUTTONUP = 0x202;
// The layout of the 32-bit Windows MSG: 28 bytes, with the window handle at 0, the message at 4,
// wParam at 8 and lParam at 12.
constexpr uint32_t kMsgSize = 28, kMsgMessage = 4, kMsgWParam = 8, kMsgLParam = 12;

constexpr uint32_t kCursorBusy = 10, kCursorArrow = 0;

// Takes any number of arguments despite its name. The return address is passed along, so callers
// hand their own `here` down through the helpers.
uint32_t call0(CpuContext& ctx, uint32_t target, uint32_t return_to, std::initializer_list<uint32_t> args = {}) {
    return call_cdecl_at(ctx, target, return_to, args);
}

void set_mouse_left(CpuContext& ctx, uint8_t v) {
    enter_in_place(ctx, kMouseSetFlagAFn);
    write8(ctx, kMouseLeft, v);
}
void set_mouse_right(CpuContext& ctx, uint8_t v) {
    enter_in_place(ctx, kMouseSetFlagBFn);
    write8(ctx, kMouseRight, v);
}

// Step 3 of the frame: one message, if one waits.
void take_message(CpuContext& ctx, uint32_t here) {
    // The message must lie in guest memory, because the guest's PeekMessageA fills it through a
    // guest address.
    GuestLocals msg(ctx, kMsgSize);
    // The zero window and zero filters accept any message of the thread, and the last argument 1
    // is PM_REMOVE, so a message read here is gone from the queue. With no message waiting the
    // call answers 0 and nothing else happens.
    uint32_t taken = call_stdcall_at(ctx, import_target(ctx, kPeekMessageASlot), here, {msg.at, 0, 0, 0, 1});
    if (taken == 0) return;
    uint32_t message = read32(ctx, msg.at + kMsgMessage);
    // Every message taken goes through this call before it is sorted, also the ones that the code
    // below ignores.
    call0(ctx, kMusicPlayIfEnabled, here,
          {message, read32(ctx, msg.at + kMsgWParam), read32(ctx, msg.at + kMsgLParam)});
    if (message == WM_KEYDOWN || message == WM_CHAR) {
        write32(ctx, kInputSeen, 1);
        return;
    }
    if (message == WM_LBUTTONDOWN) {
        set_mouse_left(ctx, 1);
        write32(ctx, kInputSeen, 1);
        return;
    }
    // The subtraction is unsigned, so one comparison covers both ends: message 0x200 wraps to a
    // huge index and is dropped, and 0x207 gives 5 and is dropped too. Message 0x204 gives index 2
    // and reads the table at 0x40bd58 + 8.
    uint32_t index = message - WM_LBUTTONUP;
    if (index >= kMessageTableEntries) return;
    uint32_t block = read32(ctx, kMessageTable + 4 * index);
    switch (block) {
        case kLeftReleased:
            set_mouse_left(ctx, 0);
            // Releasing the left button also selects the cursor again: the busy one while the
            // value read is not zero, otherwise the arrow.
            call0(ctx, kCursorSelect, here,
                  {read_inlined(ctx, kMisauxValue6ccFn, kMisauxValue6cc) != 0 ? kCursorBusy : kCursorArrow});
            break;
        case kRightPressed:
            // While the fast-forward lock is set, a right press changes neither the button state
            // nor kInputSeen. The release below has no such test, so a button held when the lock
            // is set can still be cleared.
            if (read32(ctx, kFastForwardLock) == 0) {
                set_mouse_right(ctx, 1);
                write32(ctx, kInputSeen, 1);
            }
            break;
        case kRightReleased: set_mouse_right(ctx, 0); break;
        case kNoButton: break;
        default: fail("the frame step's message table names a block it doesn't have: " + std::to_string(block));
    }
}

struct Rect {
    uint32_t x, y, w, h;
};
Rect read_rect(CpuContext& ctx, uint32_t at) {
    return {read32(ctx, at), read32(ctx, at + 4), read32(ctx, at + 8), read32(ctx, at + 12)};
}
uint32_t display_pitch(CpuContext& ctx) { return read_inlined(ctx, kDisplayPitchFn, kDisplayPitch); }
uint32_t display_path(CpuContext& ctx) { return read_inlined(ctx, kDisplayModeFn, kDisplayMode); }

// With draw 0 the scene is advanced without a new picture; the callers still pass a target and a
// rectangle.
void scene_step(CpuContext& ctx, uint32_t here, uint32_t target, uint32_t pitch, const Rect& r, uint32_t draw) {
    call0(ctx, kSceneFrameStep, here, {target, pitch, r.x, r.y, r.w, r.h, draw, 1});
}

// Step 7: the half-size picture doubled into the scene rectangle of the display.
void double_picture(CpuContext& ctx, uint32_t here, uint32_t picture, uint32_t picture_pitch, uint32_t pixels) {
    uint32_t bpp = call0(ctx, kDisplayValueByIndex, here, {2});
    Rect render = read_rect(ctx, kRenderRect);
    uint32_t pitch = display_pitch(ctx);
    // The destination is a byte address: rows count by the display's pitch, columns by bytes per
    // pixel. With origin 60, 34, a pitch of 1280 and 2 bytes per pixel, the offset is 34 * 1280 +
    // 60 * 2 = 43640.
    uint32_t to = pixels + read32(ctx, kOriginY) * pitch + read32(ctx, kOriginX) * bpp;
    // The width is given in bytes and the height in rows, both of the source. A render size of 260
    // by 170 therefore covers 520 by 340 on the display.
    call0(ctx, kScaleRect2x, here, {picture, to, picture_pitch, display_pitch(ctx), render.w * bpp, render.h});
}

// The grey of a fading text in RGB565.
uint32_t fade_grey(int32_t fade) {
    // Needs a fade above 0, which the caller's loop condition ensures; a negative one would turn
    // into a huge alpha. A fade of 3 gives alpha 109 and the colour 0x6B6D, and 7 or more gives
    // 255 and plain white, 0xFFFF.
    uint32_t alpha = fade >= 7 ? 255u : static_cast<uint32_t>(fade * 255 / 7);
    return ((alpha & 0xF8) << 8) | ((alpha & 0xFC) << 3) | (alpha >> 3);
}

void draw_text(CpuContext& ctx, uint32_t here, uint32_t text, uint32_t x, uint32_t y, uint32_t colour_a,
               uint32_t colour_b, uint32_t centred) {
    uint32_t font = call0(ctx, kBitmapFontGet, here, {1});
    call0(ctx, kBitmapFontDrawText, here, {font, text, x, y, 0, colour_a, colour_b, 0, 0, centred});
}

// View mode 0: the caption and the rising, fading floating texts.
void draw_caption_and_texts(CpuContext& ctx, uint32_t here, uint32_t draw_mode) {
    if (draw_mode != 1) draw_text(ctx, here, kCaptionText, kCaptionX, kCaptionY, kWhite, kCaptionShade, 0);
    // The fade drops once a frame, whether or not there are texts. Starting from 15, as
    // scan_floating_texts sets it, the texts last 14 frames: the first eight (14 down to 7) at
    // full brightness, then six darker ones, and at 0 the loop no longer runs.
    int32_t fade = read_i32(ctx, floating::kFade) - 1;
    write32(ctx, floating::kFade, static_cast<uint32_t>(fade));
    // The count is compared as a signed number, so a negative one draws nothing. A count above
    // kDrawn is cut down to it.
    int32_t n = read_i32(ctx, floating::kCount);
    if (n > static_cast<int32_t>(floating::kDrawn)) n = floating::kDrawn;
    for (int32_t i = 0; i < n && fade > 0; ++i) {
        uint32_t u = static_cast<uint32_t>(i);
        uint8_t kind = read8(ctx, floating::kKind + u);
        // Kinds 4 and 5 are given by scan_floating_texts when the entity's kind121 is 2. Such a
        // text keeps its slot but is neither moved nor drawn.
        if (kind == 4 || kind == 5) continue;
        // The text rises 2 units a frame. The new y is stored before any doubling, so the next
        // frame starts from the undoubled value.
        int32_t y = read_i32(ctx, floating::kScreenY + 4 * u) - 2;
        write32(ctx, floating::kScreenY + 4 * u, static_cast<uint32_t>(y));
        write16(ctx, floating::kColourA + 2 * u, static_cast<uint16_t>(fade_grey(fade)));
        int32_t x = read_i32(ctx, floating::kScreenX + 4 * u);
        // Only the local copies are doubled, to match a scene shown at twice the size. A stored y
        // of 52 becomes 50 in memory and is drawn at 100 plus the origin.
        if (call0(ctx, kOptionsValueFc, here) == 1 || draw_mode == 2) {
            x *= 2;
            y *= 2;
        }
        // The test comes after the writes above, so texts go on rising and fading while text input
        // hides them.
        if (draw_mode == 1) continue;
        draw_text(ctx, here, floating::text(u), read32(ctx, kOriginX) + static_cast<uint32_t>(x),
                  read32(ctx, kOriginY) + static_cast<uint32_t>(y), read16(ctx, floating::kColourA + 2 * u),
                  read16(ctx, floating::kColourB + 2 * u), 1);
    }
}

}  // namespace

// int __cdecl frame_state_create(void): the frame state of start-up and the offscreen scene picture.
GUEST_FUNCTION(0x40b4d0, frame_state_create) {
    for (uint32_t word : kClearedWords) write32(ctx, word, 0);
    write32(ctx, kTextSoundTurnA, 0);
    write32(ctx, kTextSoundTurnB, 0);
    uint32_t scene[4] = {kSceneX, kSceneY, kSceneW, kSceneH};
    for (uint32_t i = 0; i < 4; ++i) write32(ctx, kSceneRect + 4 * i, scene[i]);
    // On the 3dfx path the scene is rendered at its full 520 by 340, on the others at 260 by 170,
    // which double_picture can enlarge to the scene rectangle.
    bool full = display_path(ctx) == k3dfxPath;
    uint32_t render[4] = {0, 0, full ? kSceneW : kSceneW / 2, full ? kSceneH : kSceneH / 2};
    for (uint32_t i = 0; i < 4; ++i) write32(ctx, kRenderRect + 4 * i, render[i]);
    write32(ctx, kOriginX, kSceneX);
    write32(ctx, kOriginY, kSceneY);
    write8(ctx, kMessageSkip, kSkipFrames);
    write32(ctx, kFastForwardCount, 0);
    write32(ctx, kFastForwardLock, 0);

    uint32_t bpp = call0(ctx, kDisplayValueByIndex, here, {2});
    // The picture is sized from the scene rectangle, not from the render rectangle, so it has room
    // for either render size. At 2 bytes per pixel that is 2 * 520 * 340 = 353600 bytes.
    uint32_t w = read32(ctx, kSceneRect + 8), h = read32(ctx, kSceneRect + 12);
    // The allocation is given the address of kPictureHandle, and the steps below read the handle
    // back from there. On failure the check is reported and the answer is 0, before the entry is
    // looked up.
    if (call0(ctx, kTrackedAlloc, here, {kPictureHandle, bpp * w * h, kPictureTag}) == 0) {
        report_check(ctx, here, 0, 411);
        return return_cdecl(ctx, 0);
    }
    uint32_t entry = tracked_entry(read32(ctx, kPictureHandle));
    fill_guest(ctx, read32(ctx, entry + kTrackedBlock), 0, read32(ctx, entry + kTrackedSize));
    // The row length passed is that of the full scene width, also when only half of it is
    // rendered. run_frame takes the picture's pitch from the same tracked entry.
    call0(ctx, kTrackedSetDims, here, {read32(ctx, kPictureHandle), w, h, bpp * w});
    return_cdecl(ctx, 1);
}

// int __cdecl frame_state_free(void)
GUEST_FUNCTION(0x40b630, frame_state_free) {
    // A failed free is reported but does not change the answer, which is 1 either way.
    if (call0(ctx, kTrackedFree, here, {read32(ctx, kPictureHandle)}) == 0) report_check(ctx, here, 0, 448);
    return_cdecl(ctx, 1);
}

// int __cdecl frame_state_set_first(int v): the view mode. Answers v.
GUEST_FUNCTION(0x40b660, frame_state_set_first) {
    uint32_t v = arg(ctx, 0);
    // run_frame reads this mode on each frame: 0, 3 and 5 have an overlay of their own, and 6 and
    // 8 leave out the status panel.
    write32(ctx, kViewMode, v);
    return_cdecl(ctx, v);
}

// void __cdecl frame_state_rect_a(int x, int y, int w, int h): the scene rectangle and the draw origin.
GUEST_FUNCTION(0x40b670, frame_state_rect_a) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1);
    // The render rectangle is left as it is; frame_state_rect_b sets that one. Both functions
    // write the draw origin, so the later call decides it.
    for (uint32_t i = 0; i < 4; ++i) write32(ctx, kSceneRect + 4 * i, arg(ctx, i));
    write32(ctx, kOriginX, x);
    write32(ctx, kOriginY, y);
    return_cdecl(ctx, y);
}

// void __cdecl frame_state_rect_b(int x, int y, int w, int h): the rendered size and the draw origin.
GUEST_FUNCTION(0x40b6b0, frame_state_rect_b) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1);
    // The position goes to the draw origin only. The render rectangle starts at 0, 0 because it is
    // measured inside the picture.
    uint32_t render[4] = {0, 0, arg(ctx, 2), arg(ctx, 3)};
    for (uint32_t i = 0; i < 4; ++i) write32(ctx, kRenderRect + 4 * i, render[i]);
    write32(ctx, kOriginX, x);
    write32(ctx, kOriginY, y);
    return_cdecl(ctx, y);
}

// int __cdecl run_frame(void): one frame of a waiting loop. Answers 1.
GUEST_FUNCTION(0x40b6f0, run_frame) {
    uint32_t present_flag = 1, present_arg = 3;
    // Cleared before a message is taken, so after the call a waiting loop sees input of this frame
    // only.
    write32(ctx, kInputSeen, 0);

    uint8_t skip = read8(ctx, kMessageSkip);
    // A skip of 1 to 3 is counted down and no message is taken in that frame. Any other value, 0
    // and the start value 5 included, becomes 0 and a message is taken at once.
    if (skip >= 1 && skip <= 3) {
        write8(ctx, kMessageSkip, static_cast<uint8_t>(skip - 1));
    } else {
        write8(ctx, kMessageSkip, 0);
        take_message(ctx, here);
    }

    uint32_t draw_mode = 0;
    write32(ctx, kDrawMode, 0);
    // The order of these tests is a priority: text input wins over the lock, the lock over the
    // right button, and only when none of them holds does the frame wait run.
    if (read_inlined(ctx, kTextInputActiveFn, kTextInputActive) != 0) {
        draw_mode = 1;
    } else if (read32(ctx, kFastForwardLock) != 0) {
        // no frame wait
    } else if (read_inlined8(ctx, kMouseGetFlagBFn, kMouseRight) == 1) {
        // The 3dfx path has no fast-forward draw mode; a held right button only changes the
        // argument of the present call from 3 to 0.
        if (display_path(ctx) == k3dfxPath) {
            present_arg = 0;
        } else {
            draw_mode = 2;
            // With the skip cleared, the next frame takes a message again and can notice that the
            // right button was released.
            write8(ctx, kMessageSkip, 0);
        }
    } else {
        call0(ctx, kLimitFrameRate, here, {10, 20});
    }
    write32(ctx, kDrawMode, draw_mode);

    // The pointer answered here is the target for all drawing of this frame, up to kDisplayEnd.
    uint32_t pixels = call0(ctx, kDisplayBegin, here);
    uint32_t picture_entry = tracked_entry(read32(ctx, kPictureHandle));
    uint32_t picture = read32(ctx, picture_entry + kTrackedBlock);
    uint32_t picture_pitch = read32(ctx, picture_entry + kTrackedPitch);
    Rect render = read_rect(ctx, kRenderRect);
    switch (draw_mode) {
        case 0:
            // In this case the scene is stepped but not drawn, and the frame isn't presented.
            if (read_inlined(ctx, kFrameLimiterLastTickFn, kFrameLimiterLastTick) != 0) {
                scene_step(ctx, here, picture, picture_pitch, render, 0);
                present_flag = 0;
            } else if (call0(ctx, kOptionsValueFc, here) == 1 && display_path(ctx) != k3dfxPath) {
                scene_step(ctx, here, picture, picture_pitch, render, 1);
                double_picture(ctx, here, picture, picture_pitch, pixels);
            } else {
                // Without doubling, the scene is drawn straight into the display, with the
                // display's pitch and the scene rectangle instead of the render one.
                scene_step(ctx, here, pixels, display_pitch(ctx), read_rect(ctx, kSceneRect), 1);
            }
            break;
        case 1: scene_step(ctx, here, picture, picture_pitch, render, 0); break;
        case 2: {
            uint32_t draw = 0;
            // Fast forward steps the scene on each frame but draws only one in eleven: ten frames
            // raise the count from 0 to 10, and the next finds 10, resets it and draws.
            if (read32(ctx, kFastForwardCount) == kFastForwardFrames) {
                write32(ctx, kFastForwardCount, 0);
                draw = 1;
            } else {
                write32(ctx, kFastForwardCount, read32(ctx, kFastForwardCount) + 1);
            }
            present_flag = draw;
            scene_step(ctx, here, picture, picture_pitch, render, draw);
            if (draw) double_picture(ctx, here, picture, picture_pitch, pixels);
            break;
        }
        default: break;
    }

    // The fonts are pointed at this frame's pixels before any overlay text is drawn, since the
    // target comes from kDisplayBegin.
    uint32_t font0 = call0(ctx, kBitmapFontGet, here, {0});
    call0(ctx, kBitmapFontSetTarget, here, {font0, pixels, display_pitch(ctx)});
    uint32_t font1 = call0(ctx, kBitmapFontGet, here, {1});
    call0(ctx, kBitmapFontSetTarget, here, {font1, pixels, display_pitch(ctx)});
    call0(ctx, kClipSetXywh, here, {kSceneX, kSceneY, kSceneW, kSceneH});

    int32_t view_mode = read_i32(ctx, kViewMode);
    switch (view_mode) {
        case 0: draw_caption_and_texts(ctx, here, draw_mode); break;
        case 3:
            // The line is centred on the scene: with a width of 520, x is 520 / 2 + 60 = 320.
            if (draw_mode != 1)
                draw_text(ctx, here, kMessageLine, read32(ctx, kSceneRect + 8) / 2 + kSceneX, kMessageY,
                          read16(ctx, kMessageColourA), read16(ctx, kMessageColourB), 1);
            break;
        case 5:
            if (draw_mode != 1) call0(ctx, kTextPageShow, here, {pixels, display_pitch(ctx), 1});
            break;
        default: break;
    }
    if (view_mode != 6 && view_mode != 8 && draw_mode != 1) call0(ctx, kScreen3StatusPanel, here);
    if (draw_mode != 1) call0(ctx, kTextPageShow, here, {pixels, display_pitch(ctx), 1});
    // The settings drawing comes last, so it lies over the scene and the overlays. It runs in
    // every draw mode, also during text input.
    call0(ctx, kOptionsDrawB, here, {pixels, display_pitch(ctx)});
    uint32_t font = call0(ctx, kBitmapFontGet, here, {0});
    call0(ctx, kOptionsDrawA, here, {pixels, display_pitch(ctx), font});

    call0(ctx, kDisplayEnd, here);
    // The picture is presented only after drawing has ended. When the scene was stepped without
    // drawing in modes 0 and 2, the call is left out and the last presented picture stays.
    if (present_flag != 0) call0(ctx, kDisplayPresent, here, {0, present_arg});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::action
