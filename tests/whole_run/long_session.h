// The long session on the synthetic game, shared by its whole-run test and its benchmark: one process that, cycle
// after cycle, starts a game against the computer on the mission list's first or second mission (in turn),
// leaves it (gives up, the result screen's Tab goes back to the menu), loads the saved game of slot 0 from the
// main menu onto the mission screen, reports, and leaves that mission too. The first cycle saves slot 0 on its
// mission screen. The automation's "memory" and "fps" reports give the figures of each cycle.
#pragma once

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace whole_run {

// The script of `cycles` cycles, ending the run with "quit".
inline std::string long_session_script(uint32_t cycles) {
    // The mission screen's first frames are long ones (seconds on a busy machine; a click among them was seen
    // lost): the leave waits a second before its click, and gives the question and the way back to the menu
    // time of their own.
    const std::string leave = " wait:1 move:30,328 wait:0.5 click:30,328 wait:1.5 expect:4fea54,4 key:9 wait:1"
                              " expect:4fea54,1 expect:50fdf8,0";
    std::string s = "move:20,20 wait:0.5 expect:50fdf8,0";
    for (uint32_t c = 0; c < cycles; ++c) {
        s += " click:320,175 wait:0.3 expect:50fdf8,c click:320,395 wait:0.3 expect:50fdf8,a click:260," +
             std::to_string(72 + 28 * (c % 2)) +
             " wait:0.3 click:500,435 wait:1.5 expect:4fea54,2 click:500,435 wait:1.5 expect:4fea54,3";
        if (c == 0)
            s += " move:612,328 wait:0.3 click:612,328 wait:0.5 expect:4fea54,5 move:300,135 wait:0.3 click:300,135"
                 " wait:0.3 type:AB wait:0.3 key:9 wait:0.5 expect:4fea54,3";
        s += leave;
        s += " move:320,215 wait:0.3 click:320,215 wait:0.5 expect:4fea54,5 move:300,135 wait:0.3 click:300,135"
             " wait:1.5 expect:4fea54,3 wait:0.5 fps wait:1 fps memory";
        s += leave;
    }
    return s + " quit";
}

// One cycle's figures, from its "memory" line and the "frames shown" line of the second "fps" before it (one
// second on the loaded mission screen).
struct CycleFigures {
    uint32_t heap_top = 0;
    uint64_t free_blocks = 0, free_bytes = 0;
    uint32_t virtual_top = 0;
    uint64_t game_files = 0, resident_kib = 0, descriptors = 0;
    double frame_ms = 0, longest_frame_ms = 0;
};

// The cycles' figures in the order of the output's "memory" lines.
inline std::vector<CycleFigures> long_session_figures(const std::string& output) {
    std::vector<CycleFigures> cycles;
    std::istringstream lines(output);
    std::string line;
    double frame = 0, longest = 0;
    while (std::getline(lines, line)) {
        if (line.starts_with("frames shown ")) {
            std::sscanf(line.c_str(), "frames shown %lf", &frame);
            size_t at = line.rfind("longest ");
            if (at != std::string::npos) longest = std::stod(line.substr(at + 8));
        } else if (line.starts_with("memory: ")) {
            CycleFigures f;
            unsigned long long blocks = 0, bytes = 0, files = 0, resident = 0, descriptors = 0;
            unsigned top = 0, virt = 0;
            if (std::sscanf(line.c_str(),
                            "memory: heap top %x, %llu free blocks of %llu bytes, virtual top %x, %llu files open, "
                            "resident %llu KiB, %llu descriptors",
                            &top, &blocks, &bytes, &virt, &files, &resident, &descriptors) != 7)
                continue;
            f.heap_top = top;
            f.free_blocks = blocks;
            f.free_bytes = bytes;
            f.virtual_top = virt;
            f.game_files = files;
            f.resident_kib = resident;
            f.descriptors = descriptors;
            f.frame_ms = frame;
            f.longest_frame_ms = longest;
            cycles.push_back(f);
        }
    }
    return cycles;
}

}  // namespace whole_run
