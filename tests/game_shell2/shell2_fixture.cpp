/*
 * Runs game code with call tracing on and turns what it prints into a list of events. While
 * `print` is set each double prints a line, and the tracing prints the reports, so the captured
 * stdout holds both in the order they happened. The calls with their arguments go into one shared
 * record, which the constructor empties so that no plan or call of an earlier test is left.
 */
#include "game_shell2/shell2_fixture.h"

#include <cstdio>
#include <sstream>

namespace recomp::test {

Shell2Doubles& shell2_doubles() {
    static Shell2Doubles d;
    return d;
}

Shell2Test::Shell2Test() {
    shell2_doubles() = {};
    put_shell2_data();
}

std::vector<std::string> Shell2Test::events_of(const std::function<void()>& f) {
    ctx.error_function = 0x453e00;
    ctx.trace_calls = true;
    // Flushed before and after the capture, so text buffered earlier stays out of the list and the
    // last lines of f get into it.
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    shell2_doubles().print = true;
    f();
    shell2_doubles().print = false;
    std::fflush(stdout);
    std::string out = ::testing::internal::GetCapturedStdout();
    ctx.trace_calls = false;
    ctx.error_function.reset();

    std::vector<std::string> events;
    std::istringstream lines(out);
    const std::string call_prefix = "call ", report_prefix = "game error from ";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(call_prefix, 0) == 0) {
            events.push_back(line.substr(call_prefix.size()));
        } else if (line.rfind(report_prefix, 0) == 0) {
            // A line "game error from 44a153: @4c2bf0 | 0x252 | ..." gives "report 44a153 @4c2bf0
            // 0x252". Without a second bar, the last substr stops at the end of the line.
            size_t colon = line.find(": ", report_prefix.size());
            std::string rest = line.substr(colon + 2);
            size_t first = rest.find(" | "), second = rest.find(" | ", first + 3);
            char address[16];
            std::snprintf(address, sizeof address, "%lx",
                          std::stoul(line.substr(report_prefix.size(), colon - report_prefix.size()), nullptr, 16));
            events.push_back(std::string("report ") + address + " " + rest.substr(0, first) + " " +
                             rest.substr(first + 3, second - first - 3));
        }
    }
    return events;
}

std::vector<Shell2Call> Shell2Test::calls_named(const std::string& name) const {
    std::vector<Shell2Call> out;
    for (const Shell2Call& c : shell2_doubles().calls)
        if (c.name == name) out.push_back(c);
    return out;
}

std::vector<std::string> Shell2Test::call_names() const {
    std::vector<std::string> out;
    for (const Shell2Call& c : shell2_doubles().calls) out.push_back(c.name);
    return out;
}

std::string report_event(uint32_t return_address, uint32_t text, uint32_t line) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "report %x @%x 0x%x", return_address, text, line);
    return buffer;
}

}  // namespace recomp::test
