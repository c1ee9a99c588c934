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
    // Each step that changes the screen waits for the word that shows it, then for some frames of the new screen
    // (the mission screen's first frames are long ones, seconds on a busy machine, and a click among them was
    // seen lost); the reports' waits are frames too, the second "fps" measuring thirty frames of the loaded
    // mission screen (a second of them at its pace), however long a busy machine takes for them.
    const std::string leave = " frames:30 move:30,328 frames:15 click:30,328 until:4fea54,4 frames:30 key:9"
                              " until:4fea54,1 until:50fdf8,0 frames:10";
    std::string s = "move:20,20 frames:10 expect:50fdf8,0";
    for (uint32_t c = 0; c < cycles; ++c) {
        s += " click:320,175 until:50fdf8,c frames:10 click:320,395 until:50fdf8,a frames:10 click:260," +
             std::to_string(72 + 28 * (c % 2)) +
             " frames:6 click:500,435 until:4fea54,2 frames:40 click:500,435 until:4fea54,3 frames:45";
        if (c == 0)
            s += " move:612,328 frames:9 click:612,328 until:4fea54,5 frames:10 move:300,135 frames:6 click:300,135"
                 " frames:6 type:AB frames:6 key:9 until:4fea54,3 frames:15";
        s += leave;
        s += " move:320,215 frames:6 click:320,215 until:4fea54,5 frames:10 move:300,135 frames:6 click:300,135"
             " until:4fea54,3 frames:60 fps frames:30 fps memory";
        s += leave;
    }
    return s + " quit";
}

// One cycle's figures, from its "memory" line and the "frames shown" line of the second "fps" before it (thirty
// frames of the loaded mission screen).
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
