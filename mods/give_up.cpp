// The give-up question: before the mission screen gives a mission up (command 9), the player is asked, in
// English or German, in the game's own fonts, unless the option give_up is off.
#include <string>

#include "cpu/registration.h"
#include "mods/question_fonts.h"
#include "mods/services.h"
#include "sporewake/mission_view/hud_actions.h"

namespace recomp::mods {
namespace {

constexpr uint32_t kGiveUpCommand = 9;

struct Question {
    const char* title;
    const char* text;
    const char* give_up;
    const char* keep_playing;
};

constexpr Question kEnglish{"Give up?",
                            "Do you really want to give up? All your units will be lost, and so will the mission.",
                            "Give up", "Keep playing"};
constexpr Question kGerman{"Aufgeben?",
                           "Willst du die Mission wirklich aufgeben? Alle deine Einheiten gehen verloren, und die "
                           "Mission ist verloren.",
                           "Aufgeben", "Weiterspielen"};

bool runs_in_german(const CpuContext& ctx) {
    std::string command = game_command_line(ctx);
    for (char& c : command)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return command.find("-german") != std::string::npos;
}

}  // namespace

// int __cdecl confirm_give_up(int command)
GUEST_REPLACEMENT(0x453900, confirm_give_up) {
    if (arg(ctx, 0) != kGiveUpCommand || !setting_enabled(ctx, "give_up"))
        return sporewake::mission_view::hud_action_dispatch(ctx);
    const Question& q = runs_in_german(ctx) ? kGerman : kEnglish;
    load_game_fonts(ctx);
    if (mod_ask_question(ctx, q.title, q.text, q.give_up, q.keep_playing))
        return sporewake::mission_view::hud_action_dispatch(ctx);
    return_cdecl(ctx, 0);
}

}  // namespace recomp::mods
