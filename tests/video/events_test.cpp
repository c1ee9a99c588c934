// The window update with a stand-in for SDL: events reach the input sink and the switches, and pictures are
// presented when due.
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "cpu/context.h"
#include "cpu/failure.h"
#include "host/ddraw/ddraw_state.h"
#include "host/mod/message_poll.h"
#include "host/mod/poll_hooks.h"
#include "host/video/frame_pacing.h"
#include "host/video/input_sink.h"
#include "host/video/picture_source.h"
#include "host/video/video_output.h"
#include "support/video_test_support.h"

namespace recomp {
namespace {

using std::chrono::milliseconds;

struct Calls {
    std::deque<SDL_Event> pending;
    int fullscreen_calls = 0;
    bool fullscreen_value = false;
    int relative_calls = 0;
    int gamepads_opened = 0;
    int presents = 0;
    int updates = 0;
    const void* updated_pixels = nullptr;
    int updated_pitch = 0;
    std::vector<std::string> sink;
    // The present's own time: it takes present_takes, or, with refresh set, it ends at the display's next refresh
    // after it begins (refreshes `refresh` apart from refresh_origin). The times the presents ended.
    Nanos present_takes{0};
    std::optional<Nanos> refresh;
    MonoClock::time_point refresh_origin{};
    std::vector<MonoClock::time_point> shown;
};
Calls* calls = nullptr;

bool poll(SDL_Event* e) {
    if (calls->pending.empty()) return false;
    *e = calls->pending.front();
    calls->pending.pop_front();
    return true;
}
bool convert(SDL_Renderer*, SDL_Event*) { return true; }
bool set_fullscreen(SDL_Window*, bool on) {
    calls->fullscreen_calls++;
    calls->fullscreen_value = on;
    return true;
}
bool set_relative(SDL_Window*, bool) {
    calls->relative_calls++;
    return true;
}
SDL_Gamepad* open_gamepad(SDL_JoystickID) {
    calls->gamepads_opened++;
    return nullptr;
}
bool update_texture(SDL_Texture*, const SDL_Rect*, const void* pixels, int pitch) {
    calls->updates++;
    calls->updated_pixels = pixels;
    calls->updated_pitch = pitch;
    return true;
}
bool draw_colour(SDL_Renderer*, Uint8, Uint8, Uint8, Uint8) { return true; }
bool clear(SDL_Renderer*) { return true; }
bool render_texture(SDL_Renderer*, SDL_Texture*, const SDL_FRect*, const SDL_FRect*) { return true; }
bool render_present(SDL_Renderer*) {
    calls->presents++;
    MonoClock::time_point& now = test::FakeClock::now_value;
    if (calls->refresh) {
        now = calls->refresh_origin + *calls->refresh * ((now - calls->refresh_origin) / *calls->refresh + 1);
    } else {
        now += calls->present_takes;
    }
    calls->shown.push_back(now);
    return true;
}
bool blend(SDL_Renderer*, SDL_BlendMode) { return true; }
bool fill(SDL_Renderer*, const SDL_FRect*) { return true; }
bool line(SDL_Renderer*, float, float, float, float) { return true; }
bool text(SDL_Renderer*, float, float, const char*) { return true; }

void sink_key(CpuContext& ctx, uint32_t scancode, uint32_t keycode, bool down, MonoClock::time_point) {
    calls->sink.push_back("key " + std::to_string(scancode) + " " + std::to_string(keycode) + (down ? " down" : " up"));
    if (down) ctx.host_state().messages.push_back({WM_KEYDOWN, keycode, 0});
}
void sink_motion(CpuContext&, float x, float y, float& rx, float& ry, MonoClock::time_point) {
    rx += x;
    ry += y;
    calls->sink.push_back("motion");
}
void sink_button(CpuContext&, uint32_t b, bool down, MonoClock::time_point) {
    calls->sink.push_back("button " + std::to_string(b) + (down ? " down" : " up"));
}
void sink_axis(CpuContext&, uint32_t axis, float v, MonoClock::time_point) {
    calls->sink.push_back("axis " + std::to_string(axis) + " " + std::to_string(v));
}
void sink_pad_button(CpuContext&, uint32_t b, bool down, MonoClock::time_point) {
    calls->sink.push_back("pad " + std::to_string(b) + (down ? " down" : " up"));
}
void sink_removed(CpuContext&) { calls->sink.push_back("removed"); }

uint64_t flips = 0;
uint64_t flip_count(CpuContext&) { return flips; }
std::vector<uint16_t> primary(640 * 480, 0xF800);
bool have_picture = true;
bool current_picture(CpuContext&, PictureView& view) {
    if (!have_picture) return false;
    view = PictureView{primary.data(), 640, 480, 1280, primary.size() * 2};
    return true;
}
bool glide_is_open = false;
uint64_t glide_changes = 0;
bool glide_open(CpuContext&) { return glide_is_open; }
uint64_t glide_picture_changes(CpuContext&) { return glide_changes; }

class WindowUpdateTest : public ::testing::Test {
protected:
    WindowUpdateTest() {
        calls = &record;
        auto video = std::make_unique<VideoState>();
        video->renderer = reinterpret_cast<SDL_Renderer*>(&record);
        video->window = reinterpret_cast<SDL_Window*>(&record);
        video->texture = &texture;
        SdlVideoApi& sdl = video->sdl;
        sdl.SDL_PollEvent = poll;
        sdl.SDL_ConvertEventToRenderCoordinates = convert;
        sdl.SDL_SetWindowFullscreen = set_fullscreen;
        sdl.SDL_SetWindowRelativeMouseMode = set_relative;
        sdl.SDL_OpenGamepad = open_gamepad;
        sdl.SDL_UpdateTexture = update_texture;
        sdl.SDL_SetRenderDrawColor = draw_colour;
        sdl.SDL_RenderClear = clear;
        sdl.SDL_RenderTexture = render_texture;
        sdl.SDL_RenderPresent = render_present;
        sdl.SDL_SetRenderDrawBlendMode = blend;
        sdl.SDL_RenderFillRect = fill;
        sdl.SDL_RenderLine = line;
        sdl.SDL_RenderDebugText = text;
        video->last_present = clock.now();
        ddraw_state(ctx).last_flip = clock.now();
        video_output(ctx.host_state()) = std::move(video);

        saved_sink = input_sink();
        input_sink() = InputSink{sink_key, sink_motion, sink_button, sink_axis, sink_pad_button, sink_removed};
        saved_sources = picture_sources();
        picture_sources() = PictureSources{flip_count, current_picture, glide_open, glide_picture_changes, nullptr};
        flips = 0;
        have_picture = true;
        glide_is_open = false;
        glide_changes = 0;
    }
    ~WindowUpdateTest() override {
        input_sink() = saved_sink;
        picture_sources() = saved_sources;
    }

    VideoState& video() { return *video_output(ctx.host_state()); }
    void push_key(bool down, SDL_Scancode scancode, SDL_Keycode key) {
        SDL_Event e{};
        e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
        e.key.scancode = scancode;
        e.key.key = key;
        e.key.down = down;
        record.pending.push_back(e);
    }

    Calls record;
    SDL_Texture texture{SDL_PIXELFORMAT_RGB565, 640, 480, 1};
    CpuContext ctx;
    test::DrivenClock clock{ctx.host_state().start_time};
    InputSink saved_sink;
    PictureSources saved_sources;
};

TEST_F(WindowUpdateTest, InstalledAsThePollStep) { EXPECT_EQ(poll_hooks().update_window, &update_window); }

TEST_F(WindowUpdateTest, FunctionKeysAreTheWindowsOwn) {
    push_key(false, SDL_SCANCODE_F9, SDLK_F9);
    push_key(true, SDL_SCANCODE_F9, SDLK_F9);
    push_key(true, SDL_SCANCODE_F10, SDLK_F10);
    push_key(false, SDL_SCANCODE_F10, SDLK_F10);
    push_key(true, SDL_SCANCODE_F11, SDLK_F11);
    update_window(ctx);
    EXPECT_EQ(ctx.host_state().frame_rate_choice, 1u);
    EXPECT_TRUE(video().overlay_on);
    EXPECT_TRUE(video().fullscreen);
    EXPECT_EQ(record.fullscreen_calls, 1);
    EXPECT_TRUE(record.fullscreen_value);
    EXPECT_TRUE(record.sink.empty());
    EXPECT_TRUE(ctx.host_state().messages.empty());
}

TEST_F(WindowUpdateTest, OtherKeysGoToTheInputSinkInOrder) {
    push_key(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    push_key(true, SDL_SCANCODE_A, SDLK_A);
    push_key(false, SDL_SCANCODE_MINUS, SDLK_MINUS);
    update_window(ctx);
    ASSERT_EQ(record.sink.size(), 3u);
    EXPECT_EQ(record.sink[0], "key 225 1073742049 down");
    EXPECT_EQ(record.sink[1], "key 4 97 down");
    EXPECT_EQ(record.sink[2], "key 45 45 up");
    ASSERT_EQ(ctx.host_state().messages.size(), 2u);
    EXPECT_EQ(ctx.host_state().messages[1].wParam, 0x61u);
}

TEST_F(WindowUpdateTest, FirstMotionSwitchesToRelativeMouseOnce) {
    for (float dx : {0.6f, 0.6f}) {
        SDL_Event e{};
        e.type = SDL_EVENT_MOUSE_MOTION;
        e.motion.xrel = dx;
        record.pending.push_back(e);
    }
    video().motion_remainder[0] = 5.0f;
    update_window(ctx);
    EXPECT_TRUE(video().relative_mouse);
    EXPECT_EQ(record.relative_calls, 1);
    EXPECT_FLOAT_EQ(video().motion_remainder[0], 1.2f);  // cleared at the switch, then both motions
    EXPECT_EQ(record.sink.size(), 2u);
}

TEST_F(WindowUpdateTest, ButtonsSetTheMaskAndReachTheSink) {
    for (auto [type, button] : {std::pair{SDL_EVENT_MOUSE_BUTTON_DOWN, 2}, {SDL_EVENT_MOUSE_BUTTON_DOWN, 1},
                                {SDL_EVENT_MOUSE_BUTTON_UP, 2}}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = Uint8(button);
        record.pending.push_back(e);
    }
    update_window(ctx);
    EXPECT_EQ(video().button_mask, 1u << 1);
    ASSERT_EQ(record.sink.size(), 3u);
    EXPECT_EQ(record.sink[1], "button 1 down");
}

TEST_F(WindowUpdateTest, GamepadEvents) {
    SDL_Event axis{};
    axis.type = SDL_EVENT_GAMEPAD_AXIS_MOTION;
    axis.gaxis.axis = 2;
    axis.gaxis.value = -32767;
    SDL_Event button{};
    button.type = SDL_EVENT_GAMEPAD_BUTTON_DOWN;
    button.gbutton.button = 10;
    SDL_Event added{};
    added.type = SDL_EVENT_GAMEPAD_ADDED;
    SDL_Event removed{};
    removed.type = SDL_EVENT_GAMEPAD_REMOVED;
    record.pending = {axis, button, added, removed};
    update_window(ctx);
    EXPECT_EQ(record.gamepads_opened, 1);
    ASSERT_EQ(record.sink.size(), 3u);
    EXPECT_EQ(record.sink[0], "axis 2 -1.000000");
    EXPECT_EQ(record.sink[1], "pad 10 down");
    EXPECT_EQ(record.sink[2], "removed");
}

TEST_F(WindowUpdateTest, MouseEventWithoutOutputIsAnInternalFailure) {
    auto taken = std::move(video_output(ctx.host_state()));
    SDL_Event e{};
    e.type = SDL_EVENT_MOUSE_MOTION;
    EXPECT_THROW(handle_sdl_event(ctx, e), RuntimeFailure);
    video_output(ctx.host_state()) = std::move(taken);
}

TEST_F(WindowUpdateTest, PresentsFirstThenOnFlipsThenForcedEvery16ms) {
    update_window(ctx);  // nothing presented yet: due
    EXPECT_EQ(record.presents, 1);
    EXPECT_EQ(record.updated_pixels, primary.data());
    EXPECT_EQ(record.updated_pitch, 1280);
    EXPECT_EQ(video().last_source, 0);

    clock.advance(milliseconds(5));
    update_window(ctx);  // no flip, last flip recent: not due
    EXPECT_EQ(record.presents, 1);

    flips = 1;
    update_window(ctx);
    EXPECT_EQ(record.presents, 2);
    EXPECT_EQ(video().last_count, 1u);

    // 50 ms after the last flip and 16.667 ms after the last presentation: a forced refresh whose interval goes
    // onto the frame-time ring.
    ddraw_state(ctx).last_flip = clock.now();
    clock.advance(milliseconds(60));
    video().recent_frame_times.clear();
    update_window(ctx);
    EXPECT_EQ(record.presents, 3);
    ASSERT_EQ(video().recent_frame_times.size(), 1u);
    EXPECT_FLOAT_EQ(video().recent_frame_times[0], 60.0f);

    clock.advance(milliseconds(10));
    update_window(ctx);  // only 10 ms since the last presentation
    EXPECT_EQ(record.presents, 3);
}

// The software build's menus show each turn's picture by a blit onto the primary surface and never flip: the
// message poll after the frame holds the turn and its window update shows the picture. The window shows one
// picture for each turn, at the display's rate (a window with no display mode to ask: 16.667 ms), as it shows
// flips: the present's own time, here 5 ms, is not added to the period, and with vertical sync, where the present
// ends at the display's next refresh after it begins, no refresh is missed.
TEST_F(WindowUpdateTest, TurnsShownByABlitComeAtTheDisplaysRateOnePictureEach) {
    constexpr Nanos kPeriod{16'667'000};
    struct Case {
        const char* what;
        bool vsync;
    } cases[] = {{"no vertical sync, a present of 5 ms", false}, {"vertical sync", true}};
    ddraw_state(ctx);  // the game's DirectDraw
    HostState& host = ctx.host_state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        video().vsync = c.vsync;
        record.present_takes = milliseconds(5);
        record.refresh = c.vsync ? std::optional<Nanos>(kPeriod) : std::nullopt;
        record.refresh_origin = clock.now() + milliseconds(1);
        record.shown.clear();
        const int presents_before = record.presents;
        constexpr int kTurns = 12;
        for (int turn = 0; turn < kTurns; ++turn) {
            clock.advance(milliseconds(2));        // the game draws its frame
            ddraw_state(ctx).primary_blits += 1;  // and copies it onto the screen
            message_poll(ctx, 0, 1);              // the poll after the frame finds no message
            host.loop_turns += 1;                 // and begins the next turn
        }
        EXPECT_EQ(record.presents - presents_before, kTurns) << "one picture for each turn";
        // The first turns of the case find the schedule of the case before.
        for (size_t i = 3; i < record.shown.size(); ++i)
            EXPECT_EQ(record.shown[i] - record.shown[i - 1], kPeriod) << "picture " << i;
    }
}

TEST_F(WindowUpdateTest, OpeningGlideMakesTheNextUpdatePresent) {
    flips = 3;
    update_window(ctx);
    EXPECT_EQ(record.presents, 1);
    glide_is_open = true;
    glide_changes = 3;  // the same number, but another source
    update_window(ctx);
    EXPECT_EQ(video().last_source, 1);
    EXPECT_EQ(video().last_count, 3u);
}

TEST_F(WindowUpdateTest, NoPictureStillMovesTheCounters) {
    have_picture = false;
    flips = 9;
    update_window(ctx);
    EXPECT_EQ(record.presents, 0);
    EXPECT_EQ(video().last_source, 0);
    EXPECT_EQ(video().last_count, 9u);
}

TEST_F(WindowUpdateTest, SmallPrimaryIsShownThroughAPaddedCopy) {
    picture_sources().current_picture = [](CpuContext&, PictureView& view) {
        static std::vector<uint16_t> pixels(320 * 200, 0x07E0);
        view = PictureView{pixels.data(), 320, 200, 640, pixels.size() * 2};
        return true;
    };
    update_window(ctx);
    EXPECT_EQ(record.presents, 1);
    EXPECT_NE(record.updated_pixels, nullptr);
    EXPECT_EQ(record.updated_pitch, 1280);
}

// Once Glide has switched the renderer output to its 32-bit texture, a 16-bit picture is not uploaded into it
// (its rows would be read at twice their length).
TEST_F(WindowUpdateTest, SixteenBitPictureIsNotUploadedIntoAThirtyTwoBitTexture) {
    texture.format = SDL_PIXELFORMAT_XRGB8888;
    glide_is_open = true;
    glide_changes = 1;
    update_window(ctx);
    EXPECT_EQ(record.updates, 0);
    EXPECT_EQ(record.presents, 0);
}

TEST_F(WindowUpdateTest, PresentationTimeIsKept) {
    update_window(ctx);
    EXPECT_EQ(ctx.host_state().present_seconds, 0.0);  // the driven clock did not move while presenting
    EXPECT_EQ(video().last_present, clock.now());
}

}  // namespace
}  // namespace recomp

namespace recomp {
namespace {

TEST(QuitEvent, EndsTheProcessWithStatusZero) {
    CpuContext ctx;
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    EXPECT_EXIT(handle_sdl_event(ctx, quit), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace recomp
