/*
 * Turns SDL events into a choice between the dialog's two buttons while keeping track of what the
 * game must still hear about. A press is recorded and may move the selection; the choice itself is
 * made on release, and only if the press was seen here too. Releases without such a press, the
 * last state of each gamepad axis and gamepad removals are kept, and events_for_game gives them
 * back for the game.
 */
#include "host/dialog/dialog_input.h"

#include <algorithm>
#include <cmath>

namespace recomp {
namespace {

std::optional<int> button_at(const DialogLayout& layout, float x, float y) {
    if (layout.first_button.contains(x, y)) return 0;
    if (layout.second_button.contains(x, y)) return 1;
    return std::nullopt;
}

}  // namespace

DialogInput::Action DialogInput::handle(const SDL_Event& event, const DialogLayout& layout) {
    switch (event.type) {
        case SDL_EVENT_QUIT: return Action::quit;

        case SDL_EVENT_KEY_DOWN: {
            // Key repeat is dropped, so holding Tab switches the selection once and not
            // continuously.
            if (event.key.repeat) return Action::none;
            const SDL_Keycode key = event.key.key;
            // These two keys return before they are recorded, so their release counts as unseen
            // and is deferred to the game.
            if (key == SDLK_F10 || key == SDLK_F11) return Action::pass_on;
            // A key is stored once at most, so the single erase on release removes it completely.
            if (std::find(keys_.begin(), keys_.end(), key) == keys_.end()) keys_.push_back(key);
            if (key == SDLK_TAB || key == SDLK_DOWN || key == SDLK_UP) {
                selection_ = 1 - selection_;
            } else if (key == SDLK_RIGHT) {
                selection_ = 1;
            } else if (key == SDLK_LEFT) {
                selection_ = 0;
            }
            return Action::none;
        }
        case SDL_EVENT_KEY_UP: {
            const SDL_Keycode key = event.key.key;
            auto held = std::find(keys_.begin(), keys_.end(), key);
            // The press happened before the dialog took over the input. The release is kept so
            // that the game does not go on believing the key is held.
            if (held == keys_.end()) {
                deferred_.push_back(event);
                return Action::none;
            }
            keys_.erase(held);
            // Acting on release means the key that answers the dialog is already up when the
            // dialog ends, and its release is not passed to the game. Escape gives the second
            // button's answer whatever is selected.
            if (key == SDLK_RETURN || key == SDLK_SPACE || key == SDLK_KP_ENTER) return choose(selection_ == 0);
            if (key == SDLK_ESCAPE) return choose(false);
            return Action::none;
        }

        case SDL_EVENT_MOUSE_MOTION:
            // Moving off the buttons keeps the last selection.
            if (auto over = button_at(layout, event.motion.x, event.motion.y)) selection_ = *over;
            return Action::none;
        case SDL_EVENT_MOUSE_BUTTON_DOWN: {
            mouse_buttons_.set(event.button.button);
            if (event.button.button == SDL_BUTTON_LEFT) {
                // A press beside both buttons clears armed_, so dragging onto a button and
                // releasing there chooses nothing.
                armed_ = button_at(layout, event.button.x, event.button.y);
                if (armed_) selection_ = *armed_;
            }
            return Action::none;
        }
        case SDL_EVENT_MOUSE_BUTTON_UP: {
            const uint8_t button = event.button.button;
            if (!mouse_buttons_.test(button)) {
                deferred_.push_back(event);
                return Action::none;
            }
            mouse_buttons_.reset(button);
            if (button == SDL_BUTTON_LEFT) {
                const std::optional<int> over = button_at(layout, event.button.x, event.button.y);
                // Press and release must hit the same button. The test of armed_ itself is needed
                // because two empty optionals compare equal, which would let a click beside the
                // buttons through to the dereference.
                if (armed_ && over == armed_) return choose(*armed_ == 0);
                armed_.reset();
            }
            return Action::none;
        }

        case SDL_EVENT_GAMEPAD_AXIS_MOTION: {
            const uint8_t axis = event.gaxis.axis;
            if (axis >= axes_.size()) return Action::none;
            // Each axis keeps its newest event alone, so the game later gets the stick's final
            // position and not its whole path.
            axes_[axis] = event;
            if (axis == SDL_GAMEPAD_AXIS_LEFTX) {
                const float value = float(event.gaxis.value) / 32767.0f;
                // The two thresholds make one push of the stick count once: it selects at 16384
                // and has to fall to 9830 or less before it can select again. Jitter around one
                // threshold would otherwise trigger repeatedly.
                if (!latched_ && std::fabs(value) >= 0.5f) {
                    latched_ = true;
                    selection_ = value >= 0 ? 1 : 0;
                } else if (latched_ && std::fabs(value) < 0.3f) {
                    latched_ = false;
                }
            }
            return Action::none;
        }
        case SDL_EVENT_GAMEPAD_BUTTON_DOWN: {
            const uint8_t button = event.gbutton.button;
            pad_buttons_.set(button);
            if (button == SDL_GAMEPAD_BUTTON_DPAD_UP || button == SDL_GAMEPAD_BUTTON_DPAD_DOWN) {
                selection_ = 1 - selection_;
            } else if (button == SDL_GAMEPAD_BUTTON_DPAD_LEFT) {
                selection_ = 0;
            } else if (button == SDL_GAMEPAD_BUTTON_DPAD_RIGHT) {
                selection_ = 1;
            }
            return Action::none;
        }
        case SDL_EVENT_GAMEPAD_BUTTON_UP: {
            const uint8_t button = event.gbutton.button;
            // Follows the same rule as keys and mouse buttons: a release whose press was not seen
            // here belongs to the game.
            if (!pad_buttons_.test(button)) {
                deferred_.push_back(event);
                return Action::none;
            }
            pad_buttons_.reset(button);
            if (button == SDL_GAMEPAD_BUTTON_SOUTH) return choose(selection_ == 0);
            if (button == SDL_GAMEPAD_BUTTON_EAST || button == SDL_GAMEPAD_BUTTON_START) return choose(false);
            return Action::none;
        }
        // A removal is kept for the game, while an added gamepad is reported at once so that the
        // caller can open it.
        case SDL_EVENT_GAMEPAD_REMOVED: deferred_.push_back(event); return Action::none;
        case SDL_EVENT_GAMEPAD_ADDED: return Action::open_gamepad;

        default: return Action::none;
    }
}

// Deferred events come first in order of arrival, then one event for each axis that moved, in axis
// order. Nothing is cleared, so a second call gives the same events again.
std::vector<SDL_Event> DialogInput::events_for_game() const {
    std::vector<SDL_Event> events = deferred_;
    for (const auto& axis : axes_) {
        if (axis) events.push_back(*axis);
    }
    return events;
}

}  // namespace recomp
