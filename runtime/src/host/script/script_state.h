// The automation script of a run: RECOMP_SCRIPT split at white space into steps, and RECOMP_OUT, the folder
// for what the script saves. The HostState group `ScriptState`, made by script_load when the host state is.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// The script's leading steps, which the start of the game takes before the game's first instruction (the error
// report and the module to watch are set up, and the clock chosen, before any game code runs): "errors:ADDRESS",
// "watch:FILE" and "clock:frames", each optional, in that order, at the script's start. Anywhere else one is out
// of place: the runner ends the run there.
enum class LeadingStep { errors, watch, clock };

// The leading step the word is, by its name and colon; none for any other word.
std::optional<LeadingStep> leading_step(std::string_view word);

// Whether the word, coming after the leading steps taken so far (the last of them `last`, none before the first),
// is one of them that may still come: a leading step later in their order than `last`.
bool next_leading_step(std::string_view word, std::optional<LeadingStep> last);

// Fills the state from the environment (RECOMP_SCRIPT, RECOMP_OUT); the clock starts at now.
void script_load(ScriptState& script, MonoClock::time_point now = MonoClock::now());

// Gives the run's script its watchdog, which watches the loop turns of this host state (a run on the monotonic
// clock, the pacing clock's own).
void start_script_watchdog(HostState& host);

}  // namespace recomp
