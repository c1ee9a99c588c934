// Messages for the user that must be seen even without a window.
#pragma once

#include <string_view>

namespace recomp {

// Prints the text as a line on standard error and, when a message-box presenter is available, shows it in an
// error message box that waits until the user closes it.
void show_message_box(std::string_view title, std::string_view text);

// The window service installs the presenter that opens a real message box.
using MessageBoxPresenter = void (*)(std::string_view title, std::string_view text);
void set_message_box_presenter(MessageBoxPresenter presenter);

}  // namespace recomp
