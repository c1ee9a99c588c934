#include "host/script/script_state.h"

#include <cstdlib>

namespace recomp {
namespace {
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

void script_load(ScriptState& script, MonoClock::time_point now) {
    script = ScriptState{};
    script.wait_until = now;
    script.report_time = now;
    if (const char* out = std::getenv("RECOMP_OUT")) script.out_folder = out;
    const char* text = std::getenv("RECOMP_SCRIPT");
    if (!text) return;
    std::string step;
    for (const char* p = text;; ++p) {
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

}  // namespace recomp
