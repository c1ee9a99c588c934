// The event sound loop's start and stop.
#include <gtest/gtest.h>

#include "support/event_presenter_fixture.h"

namespace recomp::test {
namespace {

// Checks the pair of routines that start and stop a looping sample, which share the slot number
// kept in the guest word at kHandle. Start loads into that word and plays from it, and stop
// releases the slot it names.
constexpr uint32_t kStart = 0x416470, kStop = 0x416a90, kHandle = 0x4faed4;

class EventSoundLoop : public EventPresenterTest {};

TEST_F(EventSoundLoop, StartLoadsAndLoopsStopReleasesOnce) {
    // With slot 0 taken the load lands in slot 1, so the handle differs from a zeroed word.
    slot_busy[0] = true;
    EXPECT_EQ(call_cdecl(kStart, {}), 1u);
    EXPECT_EQ(read32(ctx, kHandle), 1u);
    ActionCall load = calls_named("sample_load").at(0);
    EXPECT_EQ(load.args[0], kHandle);
    EXPECT_EQ(load.text, "d8/w4c15e4");
    EXPECT_EQ(load.args[2], 2u);
    EXPECT_EQ(load.args[4], 88u);
    EXPECT_EQ(calls_named("sample_play").at(0).args, (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(call_cdecl(kStop, {}), 1u);
    EXPECT_FALSE(slot_busy[1]);
    EXPECT_EQ(read32(ctx, kHandle), 1u);  // the word keeps the released slot
    EXPECT_EQ(call_cdecl(kStop, {}), 0u);
}

TEST_F(EventSoundLoop, AFailedLoadAnswersZeroAndSoDoesTheStop) {
    slot_busy.fill(true);
    EXPECT_EQ(call_cdecl(kStart, {}), 0u);
    EXPECT_EQ(read32(ctx, kHandle), 0xFFFFFFFFu);
    EXPECT_EQ(count("sample_play"), 0u);
    EXPECT_EQ(call_cdecl(kStop, {}), 0u);
}

TEST_F(EventSoundLoop, AFailedPlayAnswersZeroWithTheSampleLoaded) {
    // Drops the scripted effect so that the plain result 0 is the answer; the load before it still
    // succeeds and keeps its slot.
    plan(0x417710).effect = nullptr;
    plan(0x417710).result = 0;
    EXPECT_EQ(call_cdecl(kStart, {}), 0u);
    EXPECT_EQ(busy_slots(), 1u);
}

}  // namespace
}  // namespace recomp::test
