// The two-button question the game adaptations ask (before a mission is given up): a modal dialog over the
// game's last picture in the game window, or, when an automation script runs or there is no window, the
// script's current answer, reported on standard output (and, with an OpenGL window, saved as question.png).
#pragma once

#include <string_view>

#include "cpu/context.h"

namespace recomp {

// True for the first (affirmative) button, false for the second.
bool ask_question(CpuContext& ctx, std::string_view title, std::string_view text, std::string_view first_label,
                  std::string_view second_label);

// The interactive dialog; without a video output it answers the script's current answer.
bool run_dialog(CpuContext& ctx, std::string_view title, std::string_view text, std::string_view first_label,
                std::string_view second_label);

// Draws the dialog once, second button selected, and saves the window's picture as {output folder}/question.png
// (OpenGL output only).
void save_question_picture(CpuContext& ctx, std::string_view title, std::string_view text,
                           std::string_view first_label, std::string_view second_label);

}  // namespace recomp
