// The question dialog's input: keys, mouse and gamepad move the selection and choose a button; what belongs to
// the game (releases of keys and buttons pressed before the dialog, a removed gamepad, the sticks' latest
// positions) is kept and handed on after the dialog. Mouse positions are pixels of the 640 x 480 picture.
#pragma once

#include <SDL3/SDL.h>

#include <array>
#include <bitset>
#include <optional>
#include <vector>

#include "host/dialog/dialog_layout.h"

namespace recomp {

class DialogInput {
public:
    enum class Action {
        none,
        answer,        // a button was chosen: see answer()
        quit,          // the window was closed: the process ends
        pass_on,       // F10 or F11: the normal event handling takes it
        open_gamepad,  // a gamepad was added
    };

    Action handle(const SDL_Event& event, const DialogLayout& layout);

    int selection() const { return selection_; }
    bool answer() const { return answer_; }
    std::optional<int> armed() const { return armed_; }
    // The deferred events in the order received, then the latest event of each gamepad axis 0 to 5.
    std::vector<SDL_Event> events_for_game() const;

private:
    Action choose(bool answer) {
        answer_ = answer;
        return Action::answer;
    }

    int selection_ = 1;  // the negative answer
    bool answer_ = false;
    std::vector<SDL_Keycode> keys_;
    std::bitset<256> mouse_buttons_;
    std::bitset<256> pad_buttons_;
    std::optional<int> armed_;
    bool latched_ = false;
    std::vector<SDL_Event> deferred_;
    std::array<std::optional<SDL_Event>, 6> axes_;
};

}  // namespace recomp
