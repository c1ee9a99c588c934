// The cell effect presentations.
#include <gtest/gtest.h>

#include "presenters2/presenters2_fixture.h"

namespace recomp::test {
namespace {

// Each row is one entry point with the values in which the two differ, so the tests run the same
// checks over both.
struct Twin {
    uint32_t address;
    const char* spawner;
    const char* sample;
    uint32_t level;
};
constexpr Twin kTwins[] = {{0x416cf0, "spawn_effect_h", "d8/w4c1188", 81},
                           {0x416de0, "spawn_event_effect_k10_k50", "d8/w4c166c", 94}};

class CellEffects : public Presenters2Test {};

TEST_F(CellEffects, ACellOffTheMapPlaysOneFrame) {
    // Both spawners answer 0. The failure is reported once, yet one frame still runs and the call
    // gives 1.
    plan(0x429a80).result = 0;
    plan(0x429d40).result = 0;
    for (const Twin& t : kTwins) {
        calls().clear();
        EXPECT_EQ(call_cdecl(t.address, {20, 20, 5, 6}), 1u);
        EXPECT_EQ(frames(), 1u);
        EXPECT_EQ(count("report"), 1u);
        EXPECT_EQ(names_without({"data_path_fmt", "report 0"}),
                  (std::vector<std::string>{"sample_load", "sample_play", t.spawner, "run_frame", "sample_free"}));
        // The trailing 5 and 6 of the call do not reach the spawner, which gets the two
        // coordinates and then 0.
        EXPECT_EQ(calls_named(t.spawner).at(0).args, (std::vector<uint32_t>{20, 20, 0}));
        EXPECT_EQ(calls_named("sample_load").at(0).text, t.sample);
        EXPECT_EQ(calls_named("sample_load").at(0).args[4], t.level);
        EXPECT_EQ(calls_named("sample_play").at(0).args[1], 0u);
        EXPECT_EQ(read32(ctx, kViewMode), 4u);
        EXPECT_EQ(busy_slots(), 0u);
    }
}

TEST_F(CellEffects, FramesRunWhileAnyEffectLives) {
    for (const Twin& t : kTwins) {
        calls().clear();
        // Three frames find live effects and the fourth finds none, which makes 3 + 1 = 4 frames:
        // the check comes after the frame.
        effect_script = {2, 1, 1};
        EXPECT_EQ(call_cdecl(t.address, {3, 3}), 1u);
        EXPECT_EQ(frames(), 4u);
    }
}

TEST_F(CellEffects, EveryFailureIsOnlyReported) {
    // With no slot free the load fails, and the play and the release fail after it.
    slot_busy.fill(true);
    for (const Twin& t : kTwins) {
        calls().clear();
        EXPECT_EQ(call_cdecl(t.address, {3, 3}), 1u);
        EXPECT_EQ(count("report"), 3u);  // load, play, release
        EXPECT_EQ(frames(), 1u);
    }
}

}  // namespace
}  // namespace recomp::test
