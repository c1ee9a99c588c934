// Connects the video output to the families around it: the window services open it and move the cursor,
// the input services receive its events, DirectDraw supplies the picture and is paced, and the message poll
// holds the turns that showed their picture by a blit.
#include "host/ddraw/ddraw_state.h"
#include "host/dinput/gamepad.h"
#include "host/dinput/keyboard.h"
#include "host/mod/poll_hooks.h"
#include "host/user32/window.h"
#include "host/video/frame_pacing.h"
#include "host/video/input_sink.h"
#include "host/video/picture_source.h"
#include "host/video/video_output.h"
#include "sys/guest_memory.h"

namespace recomp {
namespace {

uint64_t ddraw_flip_count(CpuContext& ctx) { return ddraw_state(ctx).flip_count; }

bool ddraw_picture(CpuContext& ctx, PictureView& view) {
    std::optional<Rgb565Picture> picture = current_picture(ctx);
    if (!picture || !picture->words) return false;
    size_t length = size_t(picture->row_bytes) * picture->height;
    // A surface in guest memory can be read only up to the top of the guest space.
    const auto* at = reinterpret_cast<const uint8_t*>(picture->words);
    if (ctx.mem && at >= ctx.mem && at < ctx.mem + GuestMemory::kSize) {
        size_t room = size_t(ctx.mem + GuestMemory::kSize - at);
        if (length > room) length = room;
    }
    view = PictureView{picture->words, picture->width, picture->height, picture->row_bytes, length};
    return true;
}

void relative_mouse_after_set_cursor(CpuContext& ctx) {
    VideoState* video = video_output(ctx.host_state()).get();
    if (!video || video->button_mask == 0 || video->relative_mouse) return;
    video->relative_mouse = true;
    video->motion_remainder[0] = video->motion_remainder[1] = 0.0f;
    video->sdl.SDL_SetWindowRelativeMouseMode(video->window, true);
}

const bool wired = [] {
    open_output_window_hook = open_output_window;
    set_cursor_pos_hook = relative_mouse_after_set_cursor;
    toggle_overlay_hook = toggle_overlay;
    ddraw_hooks().pace_flip = pace_flip;
    poll_hooks().pace_turn = pace_blit_turn;

    PictureSources& sources = picture_sources();
    sources.flip_count = ddraw_flip_count;
    sources.current_picture = ddraw_picture;

    InputSink& sink = input_sink();
    sink.keyboard_key_event = keyboard_key_event;
    sink.mouse_motion = mouse_motion;
    sink.mouse_button = mouse_button;
    sink.pad_axis = inject_pad_axis;
    sink.pad_button = inject_pad_button;
    sink.pad_removed = clear_pad_sticks;
    return true;
}();

}  // namespace
}  // namespace recomp
