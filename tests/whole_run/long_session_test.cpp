// A long session in one process on the synthetic game: missions started and left in a row, alternating the
// first two missions of the list, and a saved game loaded in every cycle. After the first cycle nothing grows:
// the guest heap's top and free blocks, the VirtualAlloc top, the game's open files, the process's descriptors
// and (beyond a little noise) its resident memory; the loaded mission screen is still paced by the frame limiter.
// How long its frames take depends on how busy the machine is, so the test does not bound them from above: the
// benchmark bench_long_session runs the same session over 40 cycles and prints the figures of each. The session
// keeps the wall clock, as a player's.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "whole_run/long_session.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// Five cycles (about 85 seconds: ten missions started, five saved games loaded) keep the test within the run's
// two minutes.
constexpr uint32_t kCycles = 5;
// What the resident memory may change by after the first cycle, in KiB (pages the allocators touch again).
constexpr uint64_t kResidentNoiseKib = 512;
// Built with the address checker (tools/sanitize), the program keeps freed blocks in the checker's quarantine
// until it is full and the checker's own records grow with them: the resident memory then measures the checker,
// not the program, and is not compared.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMeasuresTheProgram = false;
#else
constexpr bool kResidentMeasuresTheProgram = true;
#endif

TEST_F(WholeRun, ALongSessionOfMissionsAndLoadsGrowsNothingAfterItsFirstCycle) {
    RunResult r = run(long_session_script(kCycles), "--addon", kHeadless, RunClock::wall);
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback(5)});
    expect_clean_road(r);
    EXPECT_EQ(r.output.find("heap is full"), std::string::npos);
    ASSERT_EQ(r.status, 0);
    std::vector<CycleFigures> cycles = long_session_figures(r.output);
    ASSERT_EQ(cycles.size(), kCycles);
    const CycleFigures& first = cycles[0];
    for (uint32_t c = 1; c < kCycles; ++c) {
        const CycleFigures& f = cycles[c];
        EXPECT_EQ(f.heap_top, first.heap_top) << "cycle " << c;
        EXPECT_EQ(f.free_blocks, first.free_blocks) << "cycle " << c;
        EXPECT_EQ(f.free_bytes, first.free_bytes) << "cycle " << c;
        EXPECT_EQ(f.virtual_top, first.virtual_top) << "cycle " << c;
        EXPECT_EQ(f.game_files, 0u) << "cycle " << c;
        EXPECT_EQ(f.descriptors, first.descriptors) << "cycle " << c;
        if (kResidentMeasuresTheProgram) {
            EXPECT_LE(f.resident_kib, first.resident_kib + kResidentNoiseKib) << "cycle " << c;
        }
        // The frame limiter paces the mission screen at its 30 frames a second: no frame comes sooner than that.
        // A busy machine makes them later, so their length says nothing here about the session itself.
        EXPECT_GT(f.frame_ms, 30.0) << "cycle " << c;
    }
}

}  // namespace
}  // namespace whole_run
