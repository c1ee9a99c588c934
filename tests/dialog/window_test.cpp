// The question dialog in a real window (a virtual display in the test run): keys, mouse and function keys pushed
// through SDL's event queue, the hand-over of events that belong to the game, and the saved question.png read
// back with libpng. Skipped without a display or SDL3; on a display, a window that does not open fails.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cpu/context.h"
#include "dialog/dialog_fixtures.h"
#include "host/dialog/dialog_layout.h"
#include "host/dialog/question_dialog.h"
#include "host/mod/quit_request.h"
#include "host/script/script_state.h"
#include "host/video/input_sink.h"
#include "host/video/picture_source.h"
#include "host/video/present_gl.h"
#include "host/video/sdl_api.h"
#include "host/video/video_output.h"
#include "support/death_test_style.h"
#include "support/default_signals.h"
#include "support/held_display.h"
#include "support/png_reader.h"
#include "support/scoped_env.h"
#include "support/video_test_support.h"

namespace recomp {
namespace {

namespace fs = std::filesystem;

using test::close_video;
using test::sdl_error;
using test::ScopedEnv;

// The game's picture: green, with a blue right quarter.
bool green_source(CpuContext&, PictureView& view) {
    static std::vector<uint16_t> pixels = [] {
        std::vector<uint16_t> p(640 * 480);
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) p[size_t(y) * 640 + size_t(x)] = x >= 480 ? 0x001F : 0x07E0;
        }
        return p;
    }();
    view = PictureView{pixels.data(), 640, 480, 1280, pixels.size() * 2};
    return true;
}

std::vector<std::string> sink_log;
void sink_key(CpuContext&, uint32_t, uint32_t keycode, bool down, MonoClock::time_point) {
    sink_log.push_back("key " + std::to_string(keycode) + (down ? " down" : " up"));
}
void sink_axis(CpuContext&, uint32_t axis, float value, MonoClock::time_point) {
    sink_log.push_back("axis " + std::to_string(axis) + " " + std::to_string(int(value * 100)));
}
void sink_button(CpuContext&, uint32_t button, bool down, MonoClock::time_point) {
    sink_log.push_back("button " + std::to_string(button) + (down ? " down" : " up"));
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << c.r << "," << c.g << "," << c.b; }

Rgb pixel_of(const std::vector<uint8_t>& rgb, int width, int x, int y) {
    const uint8_t* at = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
    return Rgb{at[0], at[1], at[2]};
}

class DialogWindowTest : public ::testing::Test {
protected:
    virtual const char* drawing() const { return "gpu"; }

    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        if (!sdl_library()) GTEST_SKIP() << "no SDL3 library";
        if (std::string why = test::hold_display(); !why.empty()) FAIL() << why;
        saved_sources = picture_sources();
        picture_sources() = PictureSources{};
        picture_sources().current_picture = green_source;
        saved_sink = input_sink();
        input_sink() = InputSink{};
        input_sink().keyboard_key_event = sink_key;
        input_sink().mouse_button = sink_button;
        input_sink().pad_axis = sink_axis;
        sink_log.clear();
        opened = true;

        ScopedEnv glide("RECOMP_GLIDE", drawing());
        testing::internal::CaptureStdout();
        VideoOpening opening = open_video_output("Dialog test", {});
        const std::string out = testing::internal::GetCapturedStdout();
        const bool has_gl = opening.video && opening.video->gl;
        video_output(ctx.host_state()) = std::move(opening.video);
        // On a display that is there, a window that does not open is a fault of ours, not a machine without one.
        if (!video_output(ctx.host_state()))
            FAIL() << "no window on " << std::getenv("DISPLAY") << ": " << sdl_error() << "\n" << out;
        // Only this machine's lack of OpenGL 3.3 skips a test that draws with it; an OpenGL output of ours that
        // failed fails it.
        if (std::string(drawing()) == "gpu") {
            if (auto no = test::no_gl_output(has_gl, opening.setback, opening.line, out)) {
                if (no->skip) GTEST_SKIP() << no->message;
                FAIL() << no->message;
            }
        }
        // Let the window's own events arrive and show the game's picture once.
        for (int i = 0; i < 5; ++i) {
            update_window(ctx);
            SDL_ENTRY(sdl_library(), SDL_Delay)(10);
        }
        sink_log.clear();
    }

    void TearDown() override {
        if (!opened) return;
        picture_sources() = saved_sources;
        input_sink() = saved_sink;
        close_video(video_output(ctx.host_state()));
    }

    VideoState& video() { return *video_output(ctx.host_state()); }

    void push(const SDL_Event& event) {
        SDL_Event copy = event;
        ASSERT_TRUE(SDL_ENTRY(sdl_library(), SDL_PushEvent)(&copy));
    }
    void push_key(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
        e.key.key = key;
        e.key.down = down;
        push(e);
    }
    void tap(SDL_Keycode key) {
        push_key(key, true);
        push_key(key, false);
    }
    // A mouse event at a point of the 640 x 480 picture; the window shows it at twice the size.
    void push_mouse(SDL_EventType type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        // The renderer maps only events of its own window.
        const SDL_WindowID window = SDL_ENTRY(sdl_library(), SDL_GetWindowID)(video().window);
        if (type == SDL_EVENT_MOUSE_MOTION) {
            e.motion.windowID = window;
            e.motion.x = x * 2 + 1;
            e.motion.y = y * 2 + 1;
        } else {
            e.button.windowID = window;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.down = type == SDL_EVENT_MOUSE_BUTTON_DOWN;
            e.button.x = x * 2 + 1;
            e.button.y = y * 2 + 1;
        }
        push(e);
    }

    bool ask() { return ask_question(ctx, "Give up?", kText, "Yes", "No"); }

    static constexpr const char* kText = "Do you really want to give up this mission?";
    CpuContext ctx;
    ScopedEnv headless{"RECOMP_HEADLESS", std::nullopt};
    ScopedEnv no_vsync{"RECOMP_NO_VSYNC", ""};
    ScopedEnv fullscreen{"RECOMP_FULLSCREEN", std::nullopt};
    PictureSources saved_sources;
    InputSink saved_sink;
    bool opened = false;
};

TEST_F(DialogWindowTest, ReturnAtOnceAnswersNo) {
    video().relative_mouse = true;
    tap(SDLK_RETURN);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ask());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(video_output(ctx.host_state()));
    EXPECT_EQ(video().last_source, 2);
    EXPECT_EQ(video().last_count, 0u);
    EXPECT_FALSE(video().relative_mouse);
    EXPECT_TRUE(sink_log.empty());
}

TEST_F(DialogWindowTest, LeftThenReturnAnswersYesAndEscapeAnswersNo) {
    tap(SDLK_LEFT);
    tap(SDLK_RETURN);
    EXPECT_TRUE(ask());
    tap(SDLK_LEFT);
    tap(SDLK_ESCAPE);
    EXPECT_FALSE(ask());
}

TEST_F(DialogWindowTest, KeyHeldWhenTheDialogOpensIsReleasedToTheGame) {
    // Return went down before the question; its release during the dialog must not choose Yes.
    push_key(SDLK_A, true);
    update_window(ctx);
    EXPECT_EQ(sink_log, (std::vector<std::string>{"key 97 down"}));
    sink_log.clear();
    tap(SDLK_LEFT);
    push_key(SDLK_RETURN, false);
    push_key(SDLK_A, false);
    tap(SDLK_ESCAPE);
    EXPECT_FALSE(ask());
    EXPECT_EQ(sink_log, (std::vector<std::string>{"key 13 up", "key 97 up"}));
}

TEST_F(DialogWindowTest, EventsAfterTheChoiceStayQueuedForTheGame) {
    tap(SDLK_RETURN);
    tap(SDLK_B);
    EXPECT_FALSE(ask());
    EXPECT_TRUE(sink_log.empty());
    update_window(ctx);
    EXPECT_EQ(sink_log, (std::vector<std::string>{"key 98 down", "key 98 up"}));
}

TEST_F(DialogWindowTest, MouseClickOnAButton) {
    const DialogLayout layout = layout_dialog("Give up?", kText, nullptr);
    const float fx = layout.first_button.x + 20, fy = layout.first_button.y + 10;
    push_mouse(SDL_EVENT_MOUSE_MOTION, fx, fy);
    push_mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, fx, fy);
    push_mouse(SDL_EVENT_MOUSE_BUTTON_UP, fx, fy);
    EXPECT_TRUE(ask());

    // Pressed on Yes, moved off and released elsewhere: no answer, Yes stays selected for Return.
    push_mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, fx, fy);
    push_mouse(SDL_EVENT_MOUSE_MOTION, 5, 5);
    push_mouse(SDL_EVENT_MOUSE_BUTTON_UP, 5, 5);
    tap(SDLK_RETURN);
    EXPECT_TRUE(ask());
    EXPECT_TRUE(sink_log.empty());
}

TEST_F(DialogWindowTest, GamepadAnswersAndTheSticksReachTheGameAfterwards) {
    auto pad = [&](uint8_t button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_EVENT_GAMEPAD_BUTTON_DOWN : SDL_EVENT_GAMEPAD_BUTTON_UP;
        e.gbutton.button = button;
        e.gbutton.down = down;
        push(e);
    };
    auto stick = [&](uint8_t axis, int16_t value) {
        SDL_Event e{};
        e.type = SDL_EVENT_GAMEPAD_AXIS_MOTION;
        e.gaxis.axis = axis;
        e.gaxis.value = value;
        push(e);
    };
    stick(SDL_GAMEPAD_AXIS_LEFTX, -32767);  // selects Yes
    stick(SDL_GAMEPAD_AXIS_LEFTY, 16384);
    stick(SDL_GAMEPAD_AXIS_LEFTX, 0);
    pad(SDL_GAMEPAD_BUTTON_SOUTH, true);
    pad(SDL_GAMEPAD_BUTTON_SOUTH, false);
    EXPECT_TRUE(ask());
    EXPECT_EQ(sink_log, (std::vector<std::string>{"axis 0 0", "axis 1 50"}));
}

TEST_F(DialogWindowTest, FunctionKeysKeepWorking) {
    EXPECT_FALSE(video().overlay_on);
    push_key(SDLK_F10, true);
    tap(SDLK_ESCAPE);
    EXPECT_FALSE(ask());
    EXPECT_TRUE(video().overlay_on);
}

TEST_F(DialogWindowTest, ClosingTheWindowEndsTheProcess) {
    test::ScopedDeathTestStyle style("threadsafe");
    EXPECT_EXIT(
        {
            SDL_Event quit{};
            quit.type = SDL_EVENT_QUIT;
            push(quit);
            ask();
            std::exit(7);
        },
        testing::ExitedWithCode(0), "");
}

class AutomatedDialogTest : public DialogWindowTest {
protected:
    void SetUp() override {
        DialogWindowTest::SetUp();
        if (IsSkipped()) return;
        out = fs::temp_directory_path() / ("dialog_test_" + std::to_string(::getpid()));
        fs::remove_all(out);
        fs::create_directories(out);
        ScriptState& script = ctx.host_state().group<ScriptState>();
        script.active = true;
        script.steps = {"wait:1"};
        script.out_folder = out.string();
    }
    void TearDown() override {
        if (!out.empty()) fs::remove_all(out);
        DialogWindowTest::TearDown();
    }
    fs::path out;
};

TEST_F(AutomatedDialogTest, ScriptAnswersAndTheDialogIsSaved) {
    ctx.host_state().group<ScriptState>().answer = false;
    tap(SDLK_LEFT);  // the keyboard has no say
    tap(SDLK_RETURN);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ask());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "question: Give up? No\nquestion saved as question.png\n");
    EXPECT_EQ(video().last_source, 2);

    const std::string path = (out / "question.png").string();
    ASSERT_TRUE(test::png_reads_cleanly(path));
    auto decoded = test::read_png(path);
    ASSERT_TRUE(decoded);
    auto shot = read_window_picture(video());
    ASSERT_TRUE(shot);
    ASSERT_EQ(decoded->width, uint32_t(shot->width));
    ASSERT_EQ(decoded->height, uint32_t(shot->height));
    EXPECT_TRUE(decoded->rgb == shot->rgb);

    // The picture: the selected second button, the other one, the dimmed game picture beside the panel.
    const DialogLayout layout = layout_dialog("Give up?", kText, nullptr);
    const int w = int(decoded->width);
    auto at = [&](float x, float y) { return pixel_of(decoded->rgb, w, int(x * 2), int(y * 2)); };
    EXPECT_EQ(at(layout.second_button.x + 3, layout.second_button.y + 3), (Rgb{230, 180, 70}));
    EXPECT_EQ(at(layout.first_button.x + 3, layout.first_button.y + 3), (Rgb{60, 66, 82}));
    Rgb dimmed = at(20, 20);
    EXPECT_EQ(dimmed.r, 0);
    EXPECT_NEAR(dimmed.g, 105, 2);
    Rgb dimmed_blue = at(600, 20);
    EXPECT_NEAR(dimmed_blue.b, 105, 2);
    Rgb panel = at(layout.panel.x + 4, layout.panel.y + 4);
    EXPECT_LT(panel.r, 30);
    EXPECT_LT(panel.g, 40);
    Rgb border = at(layout.panel.x, layout.panel.y + 50);
    EXPECT_NEAR(border.b, 180, 6);
    // Some of the title's gold text.
    bool gold = false;
    for (int y = int(layout.title_y); y < int(layout.title_y) + 16 && !gold; ++y) {
        for (int x = int(layout.title_x); x < int(layout.title_x) + 128 && !gold; ++x) gold = at(float(x), float(y)) == Rgb{255, 220, 120};
    }
    EXPECT_TRUE(gold);

    // The script's keys did not reach the game through the dialog: they are still queued.
    update_window(ctx);
    EXPECT_EQ(sink_log.size(), 4u);
}

TEST_F(AutomatedDialogTest, GameLookShowsTheDialogPicture) {
    game_dialog_style(ctx.host_state()) = test::sample_style(true);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ask());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "question: Give up? Yes\nquestion saved as question.png\n");
    auto decoded = test::read_png((out / "question.png").string());
    ASSERT_TRUE(decoded);
    const int w = int(decoded->width);
    // Inside the picture, away from text and labels: its own colour (0x30, 0x40, 0x50).
    EXPECT_EQ(pixel_of(decoded->rgb, w, 2 * 125, 2 * 95), (Rgb{0x30, 0x40, 0x50}));
    // Outside it, the dimmed green.
    EXPECT_NEAR(pixel_of(decoded->rgb, w, 2 * 60, 2 * 60).g, 105, 2);
}

TEST_F(AutomatedDialogTest, UnwritableOutputFolderIsReported) {
    ctx.host_state().group<ScriptState>().out_folder = (out / "missing").string();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ask());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("question: Give up? Yes\ncouldn't write " + (out / "missing" / "question.png").string() +
                                ": ",
                            0),
              0u)
        << printed;
    EXPECT_EQ(printed.find("saved"), std::string::npos);
}

class ProcessorDialogTest : public DialogWindowTest {
protected:
    const char* drawing() const override { return "cpu"; }
};

TEST_F(ProcessorDialogTest, KeysAnswerAndNoPictureIsSaved) {
    ASSERT_FALSE(video().gl);
    tap(SDLK_TAB);
    tap(SDLK_SPACE);
    EXPECT_TRUE(ask());

    const fs::path out = fs::temp_directory_path() / ("dialog_cpu_" + std::to_string(::getpid()));
    fs::create_directories(out);
    ScriptState& script = ctx.host_state().group<ScriptState>();
    script.active = true;
    script.out_folder = out.string();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ask());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "question: Give up? Yes\n");
    EXPECT_FALSE(fs::exists(out / "question.png"));
    fs::remove_all(out);
}

TEST_F(ProcessorDialogTest, MouseIsMappedThroughTheRenderer) {
    const DialogLayout layout = layout_dialog("Give up?", kText, nullptr);
    const float sx = layout.second_button.x + 20, sy = layout.second_button.y + 10;
    push_mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, sx, sy);
    push_mouse(SDL_EVENT_MOUSE_BUTTON_UP, sx, sy);
    const float fx = layout.first_button.x + 20;
    push_mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, fx, sy);
    push_mouse(SDL_EVENT_MOUSE_BUTTON_UP, fx, sy);
    EXPECT_FALSE(ask());
    EXPECT_TRUE(ask());
}

// Ctrl+C in the terminal while the game's question is shown ends the run by SIGINT, as the window's close ends it
// with status 0: the dialog does not wait for an answer (here Escape, which comes after the signal). The child
// takes SIGINT's default action first, as a program started from a terminal has it, whatever the test program
// was started with.
TEST_F(ProcessorDialogTest, CtrlCWhileTheQuestionIsShownEndsTheRunByIt) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            test::default_signal_actions({SIGINT});
            install_quit_signals();
            hold_quit_signals();
            raise(SIGINT);
            tap(SDLK_ESCAPE);
            ask();
            std::exit(7);
        },
        testing::KilledBySignal(SIGINT), "");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace recomp
