/*
 * Each window update empties the SDL event queue into the game's input and then presents at most
 * one picture. The output lives in the host state; update_window moves it out while it works and
 * puts it back for the length of each event, because handle_sdl_event looks it up there.
 * present_if_due compares source and counter with those of the last presentation, and show_picture
 * draws through the SDL renderer or OpenGL. Input leaves through the input_sink hooks and pictures
 * arrive through the picture_sources hooks, an unset hook being skipped.
 */
#include "cpu/failure.h"
#include "host/ddraw/ddraw_state.h"
#include "host/mod/poll_hooks.h"
#include "host/mod/quit_request.h"
#include "host/video/frame_pacing.h"
#include "host/video/input_sink.h"
#include "host/video/picture_source.h"
#include "host/video/present_gl.h"
#include "host/video/timing_overlay.h"
#include "host/video/video_output.h"

namespace recomp {
namespace {

// SDL forms the keycode of a key without a character from its scancode with bit 30 set: F9 is
// scancode 0x42, hence 0x40000042.
constexpr SDL_Keycode kF9 = 0x40000042, kF10 = 0x40000043, kF11 = 0x40000044;

// Holds the output outside the host state while the window update works, and puts it back on every way out.
class TakenVideo {
public:
    // From here until put_back or the destructor, video_output(host) is null, so a nested
    // update_window returns without polling or presenting.
    explicit TakenVideo(HostState& host) : slot_(video_output(host)), video_(std::move(slot_)) {}
    ~TakenVideo() {
        // After put_back this holder is empty. If the event handler then throws, the test keeps
        // the destructor from overwriting the restored output with null.
        if (video_) slot_ = std::move(video_);
    }
    TakenVideo(const TakenVideo&) = delete;
    TakenVideo& operator=(const TakenVideo&) = delete;
    VideoState* operator->() { return video_.get(); }
    VideoState& operator*() { return *video_; }
    explicit operator bool() const { return video_ != nullptr; }
    void put_back() { slot_ = std::move(video_); }
    void take_again() { video_ = std::move(slot_); }

private:
    // Must stay declared before video_: members are initialised in this order, and video_ is moved
    // out of the slot through this reference.
    std::unique_ptr<VideoState>& slot_;
    std::unique_ptr<VideoState> video_;
};

// Scratch pixels for pictures that do not cover the area they are shown in.
std::vector<uint8_t>& scratch_pixels() {
    // Kept between frames so its memory can be reused. Every fit shares it, so a fitted view has
    // to be uploaded before the next fit_picture call.
    static std::vector<uint8_t> scratch;
    return scratch;
}

// Shows the current picture; false when there is none.
bool show_picture(CpuContext& ctx, VideoState& video, bool glide_open, MonoClock::time_point& start) {
    PictureSources& sources = picture_sources();
    GlideFront front;
    bool have_front = glide_open && sources.glide_front && sources.glide_front(ctx, front);
    PictureView picture;

    if (!video.gl) {
        if (!video.texture) return false;
        const int tw = video.texture->w, th = video.texture->h;
        // The texture holds 16-bit pixels until Glide replaces it with one of 32-bit pixels at its own size; a
        // picture of the other depth is not shown rather than read with the wrong row length.
        const bool wide_texture = video.texture->format == SDL_PIXELFORMAT_XRGB8888;
        PictureView shown;
        if (have_front && front.texture == 0) {
            if (!wide_texture) return false;
            // SDL_UpdateTexture below gets no rectangle and so reads the whole texture's area; the
            // picture must first be fitted to tw x th, here at 4 bytes a pixel and in the other
            // branch at 2.
            shown = fit_picture(front.pixels, uint32_t(tw), uint32_t(th), 4, false, scratch_pixels());
        } else {
            if (wide_texture) return false;
            if (!sources.current_picture || !sources.current_picture(ctx, picture)) return false;
            shown = fit_picture(picture, uint32_t(tw), uint32_t(th), 2, false, scratch_pixels());
        }
        // The clock starts once the picture is fetched and fitted, so present_ms covers upload,
        // drawing and presenting but not the fitting.
        start = pacing_now();
        const SdlVideoApi& sdl = video.sdl;
        sdl.SDL_UpdateTexture(video.texture, nullptr, shown.pixels, int(shown.row_bytes));
        sdl.SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
        sdl.SDL_RenderClear(video.renderer);
        sdl.SDL_RenderTexture(video.renderer, video.texture, nullptr, nullptr);
        if (video.overlay_on) draw_frame_time(video);
        draw_note(video, start);
        sdl.SDL_RenderPresent(video.renderer);
        return true;
    }

    GlPicture shown;
    if (!glide_open) {
        if (!sources.current_picture || !sources.current_picture(ctx, picture)) return false;
        PictureView fitted = fit_picture(picture, 640, 480, 2, true, scratch_pixels());
        shown = GlPicture{GlPicture::pixels, 0, 640, 480, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, fitted.pixels};
    } else if (have_front && front.texture != 0) {
        // The front is already an OpenGL texture, so its name is passed on and no pixels are
        // fitted or uploaded from here.
        shown = GlPicture{GlPicture::texture, front.texture};
    } else if (have_front) {
        // Fitted to its own width and height, so a Glide picture keeps its resolution, unlike the
        // DirectDraw one, which is brought to 640 x 480.
        PictureView fitted =
            fit_picture(front.pixels, front.pixels.width, front.pixels.height, 4, true, scratch_pixels());
        shown = GlPicture{GlPicture::pixels, 0, int(fitted.width), int(fitted.height), GL_BGRA, GL_UNSIGNED_BYTE,
                          fitted.pixels};
    } else {
        return false;
    }
    start = pacing_now();
    // The same start time goes to note_showing and draw_note, so both judge the note's 3 s alike.
    bool overlay = video.overlay_on || note_showing(video, start);
    if (overlay) {
        // Alpha 0 leaves the overlay surface transparent wherever nothing is drawn, and the clear
        // removes the previous frame's text. The processor path clears to opaque black instead, as
        // its picture is drawn afterwards.
        video.sdl.SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 0);
        video.sdl.SDL_RenderClear(video.renderer);
        if (video.overlay_on) draw_frame_time(video);
        draw_note(video, start);
    }
    present_gl(video, shown, overlay);
    video.gl->SDL_GL_SwapWindow(video.window);
    return true;
}

void present_if_due(CpuContext& ctx, VideoState& video) {
    HostState& host = ctx.host_state();
    PictureSources& sources = picture_sources();
    const bool glide_open = sources.glide_open && sources.glide_open(ctx);
    uint64_t counter = 0;
    if (glide_open) {
        counter = sources.glide_picture_changes ? sources.glide_picture_changes(ctx) : 0;
    } else {
        // A turn of the game's loop that showed its picture by a blit onto the primary surface, counted by the
        // frame pacing as a frame shown, is a picture due as a flip is: one picture for each such turn, at the rate
        // the pacing holds them, where the forced refresh below would show them at most once in kRefreshInterval
        // and only after 50 ms without a flip.
        counter = (sources.flip_count ? sources.flip_count(ctx) : 0) + frame_pacing(host).blit_frames;
    }
    // The counters of the two sources are unrelated, so the source is compared too: if DirectDraw
    // stopped at 57 and Glide opens at 57, the change of source alone makes the picture due.
    // Testing for a difference, not an increase, also catches a counter that starts again lower.
    bool due = video.last_source == 2 || (video.last_source == 1) != glide_open || counter != video.last_count;

    if (!glide_open) {
        MonoClock::time_point now = pacing_now();
        if (now - ddraw_state(ctx).last_flip >= std::chrono::milliseconds(50) &&
            now - video.last_present >= kRefreshInterval) {
            // Only a refresh forced by the timer records its frame time here; a picture already
            // due through its counter or source does not.
            if (!due) push_frame_time(video, milliseconds_f32(now - video.last_present));
            due = true;
        }
    }
    if (!due) return;

    // Recorded before the picture is shown, so a failed show_picture is not retried at every poll.
    // It waits for a new count, a change of source or, without Glide, the forced refresh, which
    // stays possible because last_present is left alone.
    video.last_source = glide_open ? 1 : 0;
    video.last_count = counter;

    MonoClock::time_point start{};
    if (!show_picture(ctx, video, glide_open, start)) return;

    MonoClock::time_point now = pacing_now();
    Nanos d = now - start;
    // A moving average that takes 5 % of each new difference: from 0, two presentations of 10 ms
    // give 0.5 and then 0.975.
    video.present_ms += (milliseconds_f32(d) - video.present_ms) * 0.05f;
    host.present_seconds += std::chrono::duration<double>(d).count();
    video.last_present = now;
}

}  // namespace

// Takes the letterbox offset off the position and scales by the picture's share of the window.
// With an area 960 wide starting at x 160, x 640 becomes (640 - 160) * 640 / 960 = 320. Nothing is
// clamped, so a point on the bars falls outside the picture. Any type but motion is treated as a
// button event, so the caller must pass only those two kinds.
void map_mouse_event_to_picture(SDL_Event& event, int w, int h) {
    Letterbox area = letterbox(w, h);
    const float aw = float(area.width), ah = float(area.height);
    if (event.type == SDL_EVENT_MOUSE_MOTION) {
        event.motion.x = (event.motion.x - float(area.x)) * 640.0f / aw;
        event.motion.y = (event.motion.y - float(area.y)) * 480.0f / ah;
        // Relative motion is a distance, so it is scaled without the offset.
        event.motion.xrel = event.motion.xrel * 640.0f / aw;
        event.motion.yrel = event.motion.yrel * 480.0f / ah;
    } else {
        event.button.x = (event.button.x - float(area.x)) * 640.0f / aw;
        event.button.y = (event.button.y - float(area.y)) * 480.0f / ah;
    }
}

void update_window(CpuContext& ctx) {
    // A quit from the terminal is taken here, with or without a window: between the game's calls, where no write
    // the game began is half done.
    take_quit_request(ctx);
    HostState& host = ctx.host_state();
    if (!video_output(host)) return;
    TakenVideo video(host);

    SDL_Event event;
    while (video->sdl.SDL_PollEvent(&event)) {
        if (!video->gl) {
            video->sdl.SDL_ConvertEventToRenderCoordinates(video->renderer, &event);
        } else if (event.type >= SDL_EVENT_MOUSE_MOTION && event.type <= SDL_EVENT_MOUSE_BUTTON_UP) {
            int w = 0, h = 0;
            video->gl->SDL_GetWindowSize(video->window, &w, &h);
            map_mouse_event_to_picture(event, w, h);
        }
        // The handler finds the output through the host state and would see none while it is held
        // here.
        video.put_back();
        handle_sdl_event(ctx, event);
        video.take_again();
        // If the slot is empty after the handler, there is nothing left to poll with or present
        // to.
        if (!video) return;
    }
    present_if_due(ctx, *video);
}

void toggle_overlay(CpuContext& ctx) {
    if (VideoState* video = video_output(ctx.host_state()).get()) video->overlay_on = !video->overlay_on;
}

void handle_sdl_event(CpuContext& ctx, SDL_Event& event) {
    HostState& host = ctx.host_state();
    VideoState* video = video_output(host).get();
    InputSink& sink = input_sink();
    const MonoClock::time_point now = pacing_now();

    switch (event.type) {
        case SDL_EVENT_QUIT:
            // This case has no break; it relies on the call not returning.
            end_run_at_quit(0);
        case SDL_EVENT_KEY_DOWN:
        case SDL_EVENT_KEY_UP: {
            const bool down = event.type == SDL_EVENT_KEY_DOWN;
            const SDL_Keycode key = event.key.key;
            // F9, F10 and F11 are kept from the game: both press and release end here, and only
            // the press acts.
            if (key == kF9) {
                if (down) host.frame_rate_choice += 1;
            } else if (key == kF10) {
                if (down && video) video->overlay_on = !video->overlay_on;
            } else if (key == kF11) {
                if (down && video) {
                    video->fullscreen = !video->fullscreen;
                    video->sdl.SDL_SetWindowFullscreen(video->window, video->fullscreen);
                }
            } else if (sink.keyboard_key_event) {
                sink.keyboard_key_event(ctx, uint32_t(event.key.scancode), uint32_t(key), down, now);
            }
            break;
        }
        case SDL_EVENT_MOUSE_MOTION:
            if (!video) fail("a mouse event arrived without a video output");
            // The first motion switches to relative mode, and remainders from before the switch
            // are dropped.
            if (!video->relative_mouse) {
                video->relative_mouse = true;
                video->motion_remainder[0] = video->motion_remainder[1] = 0.0f;
                video->sdl.SDL_SetWindowRelativeMouseMode(video->window, true);
            }
            if (sink.mouse_motion) {
                sink.mouse_motion(ctx, event.motion.xrel, event.motion.yrel, video->motion_remainder[0],
                                  video->motion_remainder[1], now);
            }
            break;
        case SDL_EVENT_MOUSE_BUTTON_DOWN:
        case SDL_EVENT_MOUSE_BUTTON_UP: {
            if (!video) fail("a mouse event arrived without a video output");
            const bool down = event.type == SDL_EVENT_MOUSE_BUTTON_DOWN;
            const uint32_t b = event.button.button;
            // SDL's button number is 8 bits wide, and shifting a 32-bit value by 32 or more is
            // undefined. Left, button 1, sets bit 1 (mask 2). Higher buttons are left out of the
            // mask but still reach the sink. The cursor hook in video_wiring.cpp reads a nonzero
            // mask as a button being held.
            if (b < 32) {
                if (down) {
                    video->button_mask |= 1u << b;
                } else {
                    video->button_mask &= ~(1u << b);
                }
            }
            if (sink.mouse_button) sink.mouse_button(ctx, b, down, now);
            break;
        }
        case SDL_EVENT_GAMEPAD_AXIS_MOTION:
            // The axis runs from -32768 to 32767, so full positive gives exactly 1 and full
            // negative falls slightly below -1.
            if (sink.pad_axis) sink.pad_axis(ctx, event.gaxis.axis, float(event.gaxis.value) / 32767.0f, now);
            break;
        case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
        case SDL_EVENT_GAMEPAD_BUTTON_UP:
            if (sink.pad_button) {
                sink.pad_button(ctx, event.gbutton.button, event.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN, now);
            }
            break;
        case SDL_EVENT_GAMEPAD_ADDED:
            // SDL sends axis and button events only for gamepads that have been opened.
            if (video) video->sdl.SDL_OpenGamepad(event.gdevice.which);
            break;
        case SDL_EVENT_GAMEPAD_REMOVED:
            if (sink.pad_removed) sink.pad_removed(ctx);
            break;
        default: break;
    }
}

namespace {
// Exists for its side effect: its initialisation hooks update_window into the message poll.
const bool installed = [] {
    poll_hooks().update_window = update_window;
    return true;
}();
}  // namespace

}  // namespace recomp
