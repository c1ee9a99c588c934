/*
 * Gets the answer to a two-button question, from the player or from the script state. ask_question
 * makes that choice; run_dialog then loops over polling events, letting DialogInput judge them and
 * drawing, until a button is chosen, and last replays the kept events to the game. While it loops,
 * the video output is moved out of the host state, so it has to be put back before
 * handle_sdl_event is called. save_question_picture draws the same layout once, without input.
 */
#include "host/dialog/question_dialog.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "host/dialog/dialog_draw.h"
#include "host/dialog/dialog_input.h"
#include "host/dialog/game_font.h"
#include "host/mod/quit_request.h"
#include "host/script/png_writer.h"
#include "host/script/script_state.h"
#include "host/video/present_gl.h"
#include "host/video/video_output.h"

namespace recomp {
namespace {

void output_line(const std::string& text) {
    // Flushed at once, so a reader of standard output sees the line while the run goes on.
    const std::string line = text + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

const GameDialogStyle* current_style(HostState& host) {
    const auto& style = game_dialog_style(host);
    // Points into the host state, so it holds only as long as the style there is not replaced.
    return style ? &*style : nullptr;
}

// The style's picture as a texture, or null when there is none or it cannot be made.
SDL_Texture* make_picture_texture(const VideoState& video, const GameDialogStyle* style) {
    if (!style || !style->picture || !video.renderer) return nullptr;
    const DialogPicture& picture = *style->picture;
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the size test
    // below.
    const uint64_t needed = uint64_t(picture.width) * picture.height;
    if (picture.width == 0 || picture.height == 0 || picture.width > 16384 || picture.height > 16384 ||
        picture.pixels.size() < needed) {
        return nullptr;
    }
    const SdlVideoApi& sdl = video.sdl;
    SDL_Texture* texture = sdl.SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                                 int(picture.width), int(picture.height));
    if (!texture) return nullptr;
    // The pitch is in bytes, four for each pixel; the width limit above keeps it within int.
    sdl.SDL_UpdateTexture(texture, nullptr, picture.pixels.data(), int(picture.width * 4));
    sdl.SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // The caller owns the texture and destroys it.
    return texture;
}

void present_overlay(VideoState& video) {
    // Callers test video.gl first, since it is used here without a check, and draw the dialog
    // before this.
    present_gl(video, GlPicture{}, true);
    video.gl->SDL_GL_SwapWindow(video.window);
}

// Mouse positions in the 640 x 480 picture, as the window update maps them.
void to_picture_coordinates(VideoState& video, SDL_Event& event) {
    if (!video.gl) {
        video.sdl.SDL_ConvertEventToRenderCoordinates(video.renderer, &event);
    } else if (event.type >= SDL_EVENT_MOUSE_MOTION && event.type <= SDL_EVENT_MOUSE_BUTTON_UP) {
        // The range takes in motion, button down and button up; wheel events lie outside it and
        // stay as they came.
        int w = 0, h = 0;
        video.gl->SDL_GetWindowSize(video.window, &w, &h);
        // A window size of 0 is raised to 1 before the mapping.
        map_mouse_event_to_picture(event, std::max(w, 1), std::max(h, 1));
    }
}

// Keeps the video output out of the host state while the dialog runs; puts it back on every way out.
class DialogOwnsVideo {
public:
    explicit DialogOwnsVideo(HostState& host) : slot_(video_output(host)), video_(std::move(slot_)) {}
    ~DialogOwnsVideo() { put_back(); }
    DialogOwnsVideo(const DialogOwnsVideo&) = delete;
    DialogOwnsVideo& operator=(const DialogOwnsVideo&) = delete;
    VideoState& operator*() { return *video_; }
    VideoState* operator->() { return video_.get(); }
    void put_back() {
        // A second call does nothing, so the destructor may follow an explicit put_back. After the
        // first, * and -> must not be used until take_again.
        if (video_) slot_ = std::move(video_);
    }
    void take_again() { video_ = std::move(slot_); }

private:
    // Must stay declared before video_: members are initialised in this order, and video_ is moved
    // out of slot_.
    std::unique_ptr<VideoState>& slot_;
    std::unique_ptr<VideoState> video_;
};

}  // namespace

bool run_dialog(CpuContext& ctx, std::string_view title, std::string_view text, std::string_view first_label,
                std::string_view second_label) {
    HostState& host = ctx.host_state();
    if (!video_output(host)) return host.group<ScriptState>().answer;
    const GameDialogStyle* style = current_style(host);
    DialogOwnsVideo video(host);
    const SdlVideoApi& sdl = video->sdl;

    // The player needs a visible pointer with absolute positions to hit the buttons.
    sdl.SDL_SetWindowRelativeMouseMode(video->window, false);
    // The next motion after the dialog switches relative mode on again.
    video->relative_mouse = false;
    sdl.SDL_ShowCursor();

    SDL_Texture* picture = make_picture_texture(*video, style);
    const DialogLayout layout = layout_dialog(title, text, style);
    const DialogLabels labels{first_label, second_label};
    DialogInput input;

    bool chosen = false;
    while (!chosen) {
        // The game waits for the answer, with nothing of its own half written: a quit from the terminal ends the
        // run here as it would at the game's next poll.
        take_quit_request(ctx);
        SDL_Event event;
        // Takes in all waiting events before one drawing. After an answer polling stops, so later
        // events stay in SDL's queue for the game.
        while (!chosen && sdl.SDL_PollEvent(&event)) {
            to_picture_coordinates(*video, event);
            switch (input.handle(event, layout)) {
                case DialogInput::Action::none: break;
                case DialogInput::Action::answer: chosen = true; break;
                case DialogInput::Action::quit: end_run_at_quit(0);
                case DialogInput::Action::pass_on:
                    // handle_sdl_event gets only ctx, so the host state must hold the video output
                    // during the call; the loop needs it back right after.
                    video.put_back();
                    handle_sdl_event(ctx, event);
                    video.take_again();
                    break;
                case DialogInput::Action::open_gamepad: sdl.SDL_OpenGamepad(event.gdevice.which); break;
            }
        }
        // No further frame is drawn once the answer is known.
        if (chosen) break;
        draw_dialog(*video, layout, labels, input.selection(), style, picture);
        if (video->gl) present_overlay(*video);
        // Without vsync nothing else slows the loop, so it sleeps for about a sixtieth of a
        // second.
        if (!video->vsync) std::this_thread::sleep_for(std::chrono::nanoseconds(16'667'000));
    }

    sdl.SDL_HideCursor();
    if (picture) sdl.SDL_DestroyTexture(picture);
    // These writes and the texture's release must come before put_back, which leaves video empty.
    video->last_source = 2;
    video->last_count = 0;
    video.put_back();
    // Replayed only now, with the video output back in its place.
    for (SDL_Event event : input.events_for_game()) handle_sdl_event(ctx, event);
    return input.answer();
}

void save_question_picture(CpuContext& ctx, std::string_view title, std::string_view text,
                           std::string_view first_label, std::string_view second_label) {
    HostState& host = ctx.host_state();
    // Borrowed, not moved out: no events are handled here, so the host state can keep it.
    VideoState* video = video_output(host).get();
    if (!video) return;
    const GameDialogStyle* style = current_style(host);

    SDL_Texture* picture = make_picture_texture(*video, style);
    const DialogLayout layout = layout_dialog(title, text, style);
    draw_dialog(*video, layout, DialogLabels{first_label, second_label}, 1, style, picture);
    if (picture) video->sdl.SDL_DestroyTexture(picture);

    if (video->gl) {
        present_overlay(*video);
        video->last_source = 2;
        video->last_count = 0;
    }
    std::optional<WindowPicture> shot = read_window_picture(*video);
    // No file is written for a missing or empty picture; the test also makes the casts to unsigned
    // below sound.
    if (!shot || shot->width <= 0 || shot->height <= 0) return;
    const ScriptState& script = host.group<ScriptState>();
    const std::string path = (std::filesystem::path(script.out_folder) / "question.png").string();
    if (png_write(path, uint32_t(shot->width), uint32_t(shot->height), shot->rgb)) {
        output_line("question saved as question.png");
    }
}

bool ask_question(CpuContext& ctx, std::string_view title, std::string_view text, std::string_view first_label,
                  std::string_view second_label) {
    HostState& host = ctx.host_state();
    const ScriptState& script = host.group<ScriptState>();
    const bool window = video_output(host) != nullptr;
    // Only a window without an active script leads to the live dialog.
    if (window && !script.active) return run_dialog(ctx, title, text, first_label, second_label);

    const bool answer = script.answer;
    // With the title "Leave?", the labels "Yes" and "No" and a false answer, this prints
    // "question: Leave? No".
    output_line("question: " + std::string(title) + " " + std::string(answer ? first_label : second_label));
    if (window) save_question_picture(ctx, title, text, first_label, second_label);
    return answer;
}

}  // namespace recomp
