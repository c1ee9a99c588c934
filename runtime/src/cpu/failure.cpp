/*
 * Raises failures as exceptions and formats their location and message.
 */
#include "cpu/failure.h"

namespace recomp {

std::string RuntimeFailure::description() const {
    std::string text = "failure at ";
    text += where_.file_name();
    text += ':';
    text += std::to_string(where_.line());
    text += ':';
    text += std::to_string(where_.column());
    text += ':';
    // Without a message the text ends at the colon.
    if (!message_.empty()) {
        text += '\n';
        text += message_;
    }
    return text;
}

// The default argument is evaluated at the call site, so the location is the caller's.
void fail(std::string message, std::source_location where) { throw RuntimeFailure(std::move(message), where); }

}  // namespace recomp
