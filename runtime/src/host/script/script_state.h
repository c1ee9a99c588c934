// The automation script of a run: RECOMP_SCRIPT split at white space into steps, and RECOMP_OUT, the folder
// for what the script saves. The HostState group `ScriptState`, made by script_load when the host state is.
#pragma once

#include <deque>
#include <string>

namespace recomp {

struct ScriptState {
    std::deque<std::string> steps;  // empty when no script was given
    bool active = false;            // RECOMP_SCRIPT is set and holds more than white space
    bool answer = true;             // the current answer to questions
    std::string out_folder = ".";
};

// Fills the state from the environment (RECOMP_SCRIPT, RECOMP_OUT).
void script_load(ScriptState& script);

}  // namespace recomp
