/*
 * Writes the message straight to standard error, unbuffered, before calling the presenter, which
 * may block until the user answers. The presenter pointer is atomic, so threads may set and read
 * it concurrently.
 */
#include "host/video/message_box.h"

#include <unistd.h>

#include <atomic>
#include <string>

namespace recomp {
namespace {
std::atomic<MessageBoxPresenter> presenter{nullptr};
}

void set_message_box_presenter(MessageBoxPresenter p) { presenter = p; }

void show_message_box(std::string_view title, std::string_view text) {
    std::string line(text);
    line += '\n';
    ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
    if (MessageBoxPresenter p = presenter.load()) p(title, text);
}

}  // namespace recomp
