// The automation script of a run: RECOMP_SCRIPT split at white space into steps, and RECOMP_OUT, the folder
// for what the script saves. The HostState group `ScriptState`, made by script_load when the host state is.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "host/mod/host_state.h"

namespace recomp {

// The address of a script step: a hexadecimal address, or "@POINTER+OFFSET", the word at POINTER plus OFFSET
// (both hexadecimal, "+OFFSET" optional), read when the step looks, for a block the game allocates.
struct ScriptAddress {
    bool indirect = false;
    uint32_t pointer = 0, offset = 0;
};

class ScriptWatchdog;

struct ScriptState {
    ScriptState();
    ~ScriptState();
    ScriptState(ScriptState&&) noexcept;
    ScriptState& operator=(ScriptState&&) noexcept;

    std::deque<std::string> steps;  // empty when no script was given
    bool active = false;            // RECOMP_SCRIPT is set and holds more than white space
    bool answer = true;             // the current answer to questions
    std::string out_folder = ".";
    MonoClock::time_point wait_until{};   // no step runs before this time
    uint64_t wait_frames_until = 0;       // nor before the game ran this many frames ("frames")
    // "frames": the frames the step asked for, and the deadline past which the run fails as an expectation not
    // met (a game that no longer runs frames would otherwise hold the script for ever).
    struct Frames {
        uint32_t count = 0;
        double seconds = 0;
        MonoClock::time_point deadline{};
    };
    Frames frames;
    // "until": the script holds until the word at `address`, masked, holds the value; past the deadline the run
    // fails.
    struct Until {
        ScriptAddress address;
        uint32_t value = 0, mask = 0xFFFFFFFFu;
        double seconds = 0;
        MonoClock::time_point deadline{};
    };
    std::optional<Until> until;
    uint64_t report_frames = 0;           // frames counted at the last "fps" report
    MonoClock::time_point report_time{};  // time of the last "fps" report
    // The guard of "frames" and "until" deadlines for a game that stops polling, made by the run's start
    // (start_script_watchdog) and none in tests that drive the script on a clock of their own. A new state
    // (script_load) stops the old one's.
    std::unique_ptr<ScriptWatchdog> watchdog;
};

// Fills the state from the environment (RECOMP_SCRIPT, RECOMP_OUT); the clock starts at now.
void script_load(ScriptState& script, MonoClock::time_point now = MonoClock::now());

// Gives the run's script its watchdog, which watches the loop turns of this host state (a run on the monotonic
// clock, the pacing clock's own).
void start_script_watchdog(HostState& host);

}  // namespace recomp
