// Failures: situations the runtime cannot handle. Raising one abandons the current operation; the thread's top
// level reports it through the failure hook (crash log and message box) and the run ends.
#pragma once

#include <exception>
#include <source_location>
#include <string>

namespace recomp {

class RuntimeFailure : public std::exception {
public:
    RuntimeFailure(std::string message, std::source_location where) : message_(std::move(message)), where_(where) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const { return message_; }
    const std::source_location& where() const { return where_; }
    // The standard description: the location line, a line break, then the message.
    std::string description() const;

private:
    std::string message_;
    std::source_location where_;
};

[[noreturn]] void fail(std::string message, std::source_location where = std::source_location::current());

}  // namespace recomp
