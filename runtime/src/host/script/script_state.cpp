/*
 * Splits the script's environment text into a queue of steps and ranks the leading ones. The
 * watchdog must be given after loading, since loading replaces the whole state.
 */
#include "host/script/script_state.h"

#include <cstdlib>

#include "host/script/script_watchdog.h"

namespace recomp {
namespace {
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

// Defaulted here, where ScriptWatchdog is a complete type, because the unique_ptr member has to be
// able to delete it.
ScriptState::ScriptState() = default;
ScriptState::~ScriptState() = default;
ScriptState::ScriptState(ScriptState&&) noexcept = default;
ScriptState& ScriptState::operator=(ScriptState&&) noexcept = default;

void script_load(ScriptState& script, MonoClock::time_point now) {
    script = ScriptState{};
    script.wait_until = now;
    script.report_time = now;
    if (const char* out = std::getenv("RECOMP_OUT")) script.out_folder = out;
    const char* text = std::getenv("RECOMP_SCRIPT");
    if (!text) return;
    std::string step;
    for (const char* p = text;; ++p) {
        // The closing NUL ends a step as white space does, so the last step is kept too.
        if (*p == '\0' || is_space(*p)) {
            if (!step.empty()) script.steps.push_back(std::move(step));
            step.clear();
            if (*p == '\0') break;
        } else {
            step += *p;
        }
    }
    script.active = !script.steps.empty();
}

std::optional<LeadingStep> leading_step(std::string_view word) {
    if (word.starts_with("errors:")) return LeadingStep::errors;
    if (word.starts_with("watch:")) return LeadingStep::watch;
    if (word.starts_with("clock:")) return LeadingStep::clock;
    return std::nullopt;
}

bool next_leading_step(std::string_view word, std::optional<LeadingStep> last) {
    const std::optional<LeadingStep> step = leading_step(word);
    // Strictly greater, so repeats are refused: after "watch:", "clock:" may come, but not
    // "errors:" or a second "watch:".
    return step && (!last || *step > *last);
}

void start_script_watchdog(HostState& host) {
    host.group<ScriptState>().watchdog = std::make_unique<ScriptWatchdog>(host.loop_turns);
}

}  // namespace recomp
