// The dialog's input rules, event by event: selection, choosing, and what is kept for the game.
#include <gtest/gtest.h>

#include "host/dialog/dialog_input.h"

namespace recomp {
namespace {

using Action = DialogInput::Action;

// Feeds hand-made SDL events to a DialogInput and checks its selection, its answer and the events
// it keeps for the game. Small builders make the key, mouse and gamepad events, and the fixture's
// run passes them to handle in order, with a layout whose button rectangles the mouse is tested
// against. Selection 0 is the first button and answers true, 1 is the second and answers false; a
// new DialogInput starts on 1. Choosing takes a press and a release seen by the same DialogInput,
// so tests start a new one between cases.
SDL_Event key(SDL_Keycode k, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    e.key.key = k;
    e.key.down = down;
    e.key.repeat = repeat;
    return e;
}
SDL_Event mouse(SDL_EventType type, float x, float y, uint8_t button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so the position must go into the member that belongs to the type:
    // motion for a move, button for a press or release.
    if (type == SDL_EVENT_MOUSE_MOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        e.button.down = type == SDL_EVENT_MOUSE_BUTTON_DOWN;
    }
    return e;
}
SDL_Event pad_button(uint8_t button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_EVENT_GAMEPAD_BUTTON_DOWN : SDL_EVENT_GAMEPAD_BUTTON_UP;
    e.gbutton.button = button;
    e.gbutton.down = down;
    return e;
}
SDL_Event pad_axis(uint8_t axis, int16_t value) {
    SDL_Event e{};
    e.type = SDL_EVENT_GAMEPAD_AXIS_MOTION;
    e.gaxis.axis = axis;
    e.gaxis.value = value;
    return e;
}

class DialogInputTest : public ::testing::Test {
protected:
    DialogLayout layout = layout_dialog("Title", "Text", nullptr);  // buttons at y 258, 32 high
    DialogInput input;
    // Members are initialised in the order of their declaration, so layout must stay above this
    // one.
    float button_y = layout.first_button.y + 5;

    // Runs the events; answers the outcome of the one that chose, or nullopt.
    std::optional<bool> run(const std::vector<SDL_Event>& events) {
        for (const SDL_Event& e : events) {
            Action a = input.handle(e, layout);
            // An answer ends the run, and the events after it are not handled. Any action other
            // than none fails the test here, so tests that expect pass_on, open_gamepad or quit
            // call handle themselves.
            if (a == Action::answer) return input.answer();
            EXPECT_EQ(a, Action::none);
        }
        return std::nullopt;
    }
};

TEST_F(DialogInputTest, KeyboardAnswers) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::optional<bool> answer;
    };
    // Return, keypad Enter and Space choose the selected button on their release, while Escape
    // answers false even after Left has moved to the first button. The last two cases send one
    // half of a Return, the press or the release, and so choose nothing.
    const std::vector<Case> cases = {
        {"Return at once", {key(SDLK_RETURN, true), key(SDLK_RETURN, false)}, false},
        {"Left, Return", {key(SDLK_LEFT, true), key(SDLK_LEFT, false), key(SDLK_RETURN, true), key(SDLK_RETURN, false)},
         true},
        {"Left, Escape", {key(SDLK_LEFT, true), key(SDLK_LEFT, false), key(SDLK_ESCAPE, true), key(SDLK_ESCAPE, false)},
         false},
        {"Tab, Space", {key(SDLK_TAB, true), key(SDLK_TAB, false), key(SDLK_SPACE, true), key(SDLK_SPACE, false)}, true},
        {"Up twice, keypad Enter",
         {key(SDLK_UP, true), key(SDLK_UP, false), key(SDLK_DOWN, true), key(SDLK_DOWN, false),
          key(SDLK_KP_ENTER, true), key(SDLK_KP_ENTER, false)},
         false},
        {"Left, Right, Return",
         {key(SDLK_LEFT, true), key(SDLK_RIGHT, true), key(SDLK_RETURN, true), key(SDLK_RETURN, false)}, false},
        {"repeats do not toggle",
         {key(SDLK_TAB, true), key(SDLK_TAB, true, true), key(SDLK_TAB, true, true), key(SDLK_RETURN, true),
          key(SDLK_RETURN, false)},
         true},
        {"Return down only", {key(SDLK_RETURN, true)}, std::nullopt},
        {"held Return released", {key(SDLK_LEFT, true), key(SDLK_RETURN, false)}, std::nullopt},
    };
    for (const Case& c : cases) {
        DialogInput fresh;
        // The selection and the pressed keys last from one event to the next. Without a new state,
        // a Left from an earlier case would change the answer of "Return at once".
        input = fresh;
        EXPECT_EQ(run(c.events), c.answer) << c.name;
    }
}

// A release belongs to the dialog when its press came during the dialog. A and Return have no such
// press, so their releases are kept for the game in order of arrival, and Return chooses nothing.
// Left was pressed here, so its release is dropped.
TEST_F(DialogInputTest, ReleasesOfKeysHeldBeforeTheDialogGoToTheGame) {
    EXPECT_EQ(run({key(SDLK_A, false), key(SDLK_RETURN, false), key(SDLK_LEFT, true), key(SDLK_LEFT, false)}),
              std::nullopt);
    auto events = input.events_for_game();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].key.key, SDLK_A);
    EXPECT_EQ(events[1].key.key, SDLK_RETURN);
    EXPECT_EQ(events[1].type, SDL_EVENT_KEY_UP);
    EXPECT_EQ(input.selection(), 0);
}

TEST_F(DialogInputTest, FunctionKeysArePassedOn) {
    EXPECT_EQ(input.handle(key(SDLK_F10, true), layout), Action::pass_on);
    EXPECT_EQ(input.handle(key(SDLK_F11, true), layout), Action::pass_on);
    // A press that was passed on does not count as one of the dialog's own, so this release is
    // kept for the game, which then sees both halves of the key.
    EXPECT_EQ(input.handle(key(SDLK_F10, false), layout), Action::none);
    EXPECT_EQ(input.events_for_game().size(), 1u);  // the release was not pressed during the dialog
}

TEST_F(DialogInputTest, MouseClicks) {
    const float first_x = layout.first_button.x + 3, second_x = layout.second_button.x + 3;
    // Press on the first button, release on it: true.
    EXPECT_EQ(run({mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, first_x, button_y),
                   mouse(SDL_EVENT_MOUSE_BUTTON_UP, first_x, button_y)}),
              true);
    input = DialogInput{};
    EXPECT_EQ(run({mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, second_x, button_y),
                   mouse(SDL_EVENT_MOUSE_BUTTON_UP, second_x, button_y)}),
              false);
    // Press on the first, move off, release elsewhere: nothing chosen, the first stays selected.
    input = DialogInput{};
    // The press selects and arms the first button. The release at (10, 10), which is on neither
    // button, disarms it without choosing, and the selection stays.
    EXPECT_EQ(run({mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, first_x, button_y), mouse(SDL_EVENT_MOUSE_MOTION, 10, 10),
                   mouse(SDL_EVENT_MOUSE_BUTTON_UP, 10, 10)}),
              std::nullopt);
    EXPECT_EQ(input.selection(), 0);
    EXPECT_FALSE(input.armed());
    // Press on the first, release on the second: nothing.
    input = DialogInput{};
    EXPECT_EQ(run({mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, first_x, button_y),
                   mouse(SDL_EVENT_MOUSE_BUTTON_UP, second_x, button_y)}),
              std::nullopt);
    // The right button never chooses; a left release without a press during the dialog is the game's.
    input = DialogInput{};
    EXPECT_EQ(run({mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, first_x, button_y, SDL_BUTTON_RIGHT),
                   mouse(SDL_EVENT_MOUSE_BUTTON_UP, first_x, button_y, SDL_BUTTON_RIGHT),
                   mouse(SDL_EVENT_MOUSE_BUTTON_UP, first_x, button_y)}),
              std::nullopt);
    // The right button's release had its press in the dialog and is dropped, so the left release
    // is the one event kept.
    ASSERT_EQ(input.events_for_game().size(), 1u);
    EXPECT_EQ(input.events_for_game()[0].button.button, SDL_BUTTON_LEFT);
}

TEST_F(DialogInputTest, MotionSelectsTheButtonUnderTheMouse) {
    const DialogRect& first = layout.first_button;
    // A button includes its left and top edges but not x + w: the first runs from 140 and is 160
    // wide, so x 300 is already in the gap, where the selection stays as it was. The last point of
    // the second is at x 340 + 160 - 1 = 499.
    run({mouse(SDL_EVENT_MOUSE_MOTION, first.x, first.y)});
    EXPECT_EQ(input.selection(), 0);
    run({mouse(SDL_EVENT_MOUSE_MOTION, first.x + first.w, first.y)});  // just right of it: the gap
    EXPECT_EQ(input.selection(), 0);
    run({mouse(SDL_EVENT_MOUSE_MOTION, layout.second_button.x + layout.second_button.w - 1, first.y + first.h - 1)});
    EXPECT_EQ(input.selection(), 1);
}

TEST_F(DialogInputTest, Gamepad) {
    EXPECT_EQ(run({pad_button(SDL_GAMEPAD_BUTTON_DPAD_LEFT, true), pad_button(SDL_GAMEPAD_BUTTON_SOUTH, true),
                   pad_button(SDL_GAMEPAD_BUTTON_SOUTH, false)}),
              true);
    input = DialogInput{};
    EXPECT_EQ(run({pad_button(SDL_GAMEPAD_BUTTON_DPAD_UP, true), pad_button(SDL_GAMEPAD_BUTTON_EAST, true),
                   pad_button(SDL_GAMEPAD_BUTTON_EAST, false)}),
              false);
    input = DialogInput{};
    // The pad's left has moved to the first button, where South would answer true; Start answers
    // false all the same.
    EXPECT_EQ(run({pad_button(SDL_GAMEPAD_BUTTON_DPAD_LEFT, true), pad_button(SDL_GAMEPAD_BUTTON_START, true),
                   pad_button(SDL_GAMEPAD_BUTTON_START, false)}),
              false);
    // A release of a button pressed before the dialog, and a removed pad, go to the game.
    input = DialogInput{};
    SDL_Event removed{};
    removed.type = SDL_EVENT_GAMEPAD_REMOVED;
    // The removal is kept for the game as well, while a pad that is added is reported to the
    // caller at once as open_gamepad.
    EXPECT_EQ(run({pad_button(SDL_GAMEPAD_BUTTON_SOUTH, false), removed}), std::nullopt);
    EXPECT_EQ(input.events_for_game().size(), 2u);
    SDL_Event added{};
    added.type = SDL_EVENT_GAMEPAD_ADDED;
    EXPECT_EQ(input.handle(added, layout), Action::open_gamepad);
}

TEST_F(DialogInputTest, StickLatchesUntilItReturns) {
    // -20000 of 32768 is about -0.61, enough to select the first button and latch the stick. The
    // swing to 30000 is then ignored; 9000 is about 0.27 and releases the latch, so 16384 counts
    // as a new push.
    run({pad_axis(SDL_GAMEPAD_AXIS_LEFTX, -20000)});
    EXPECT_EQ(input.selection(), 0);
    run({pad_axis(SDL_GAMEPAD_AXIS_LEFTX, 30000)});  // still latched
    EXPECT_EQ(input.selection(), 0);
    run({pad_axis(SDL_GAMEPAD_AXIS_LEFTX, 9000)});   // below 0.3: unlatched
    run({pad_axis(SDL_GAMEPAD_AXIS_LEFTX, 16384)});  // 0.5: selects the second
    EXPECT_EQ(input.selection(), 1);
    // SDL numbers its gamepad axes from 0 to 5, so the event for axis 9 is dropped and is missing
    // from the list below.
    run({pad_axis(SDL_GAMEPAD_AXIS_LEFTY, -32768), pad_axis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 100), pad_axis(9, 5)});
    EXPECT_EQ(input.selection(), 1);
    // The latest event of each axis is kept, in axis order, after the deferred events.
    run({key(SDLK_B, false)});
    auto events = input.events_for_game();
    // One key release and one event for each of three axes make 4. Of the four left X events the
    // last, 16384, is kept, so the game gets the stick's latest position. The key release leads
    // although it came last.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, SDL_EVENT_KEY_UP);
    EXPECT_EQ(events[1].gaxis.axis, SDL_GAMEPAD_AXIS_LEFTX);
    EXPECT_EQ(events[1].gaxis.value, 16384);
    EXPECT_EQ(events[2].gaxis.axis, SDL_GAMEPAD_AXIS_LEFTY);
    EXPECT_EQ(events[3].gaxis.axis, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER);
}

TEST_F(DialogInputTest, QuitAndOtherEvents) {
    // Quit is reported to the caller and is not taken as an answer; neither it nor the wheel is
    // kept for the game.
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    EXPECT_EQ(input.handle(quit, layout), Action::quit);
    SDL_Event wheel{};
    wheel.type = SDL_EVENT_MOUSE_WHEEL;
    EXPECT_EQ(input.handle(wheel, layout), Action::none);
    EXPECT_TRUE(input.events_for_game().empty());
}

}  // namespace
}  // namespace recomp
