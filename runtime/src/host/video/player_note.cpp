/*
 * Prints the note and flushes it at once, so it appears promptly even through a pipe; the
 * on-screen copy needs an existing video output.
 */
#include "host/video/player_note.h"

#include <cstdio>
#include <string>

#include "host/video/timing_overlay.h"
#include "host/video/video_state.h"

namespace recomp {

void player_note(HostState& host, std::string_view text) {
    std::string line = "note: " + std::string(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    if (std::unique_ptr<VideoState>& video = video_output(host)) show_note(*video, text);
}

}  // namespace recomp
