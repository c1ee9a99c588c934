/*
 * Checks that leaving the mission screen releases what the latest set-up took and nothing else,
 * whether that set-up failed or succeeded. The tests run kInit, empty the call log and run kLeave,
 * so the frees they count are those of leaving alone.
 */
#include <gtest/gtest.h>

#include "sporewake/mission_screen/mission_screen_state.h"
#include "support/game_fixture_mission_screen.h"

namespace recomp::test {
namespace {

namespace ms = sporewake::mission_screen;
constexpr uint32_t kInit = 0x419d90, kLeave = 0x41a780;

class ScreenTeardown : public MissionScreenTest {
protected:
    ScreenTeardown() { record_frames(); }
    // First argument of each call to the given free routine, in call order.
    std::vector<uint32_t> freed(uint32_t address) {
        std::vector<uint32_t> out;
        for (const ScreenCall& c : calls_to(address)) out.push_back(c.args[0]);
        return out;
    }
};

// The handles of an earlier mission screen, still in the words when a set-up fails part-way: the teardown after
// it must free only what this set-up took, not what tracked_alloc may since have handed to another owner.
TEST_F(ScreenTeardown, LeavingAfterAFailedSetUpFreesOnlyWhatItTook) {
    struct Case { const char* step; std::vector<uint32_t> samples, blocks; };
    // The first case fails before anything is taken. In the second, two samples were loaded before
    // the third failed. In the third, all four samples are held, and block 41 is freed ahead of
    // 40.
    for (const Case& c : std::vector<Case>{{"string table", {}, {}},
                                           {"third sample", {0x60, 0x61}, {}},
                                           {"pixels", {0x60, 0x61, 0x62, 0x63}, {41, 40}}}) {
        world() = MissionScreenWorld{};
        put_progress(1, 2, 0);
        // Old handles that must not turn up among the frees.
        put_words(ms::kSamples, {11, 12, 13, 14});
        put_words(ms::kColourTable, {21, 22, 23});
        std::string step = c.step;
        if (step == "string table") answer(screen_at::kStrtabLoad, 0);
        if (step == "third sample") world().failing_sample_format = ms::kSampleNameFormats[2];
        if (step == "pixels") answer(screen_at::kBmpLoadPixels, 0);
        EXPECT_EQ(call_cdecl(kInit, {}), 0u) << step;
        world().calls.clear();
        EXPECT_EQ(call_cdecl(kLeave, {}), 1u);
        EXPECT_EQ(freed(screen_at::kSoundSampleFree), c.samples) << step;
        EXPECT_EQ(freed(screen_at::kTrackedFree), c.blocks) << step;
        EXPECT_EQ(count(screen_at::kMisauxRelease), 1u);
    }
}

// Four samples and three blocks go the first time. The second call finds nothing to release, so
// repeated leaving is harmless to later owners of the handles.
TEST_F(ScreenTeardown, LeavingTwiceFreesOnce) {
    put_progress(1, 2, 0);
    ASSERT_EQ(call_cdecl(kInit, {}), 1u);
    world().calls.clear();
    call_cdecl(kLeave, {});
    EXPECT_EQ(count(screen_at::kSoundSampleFree), 4u);
    EXPECT_EQ(count(screen_at::kTrackedFree), 3u);
    world().calls.clear();
    call_cdecl(kLeave, {});
    EXPECT_EQ(count(screen_at::kSoundSampleFree), 0u);
    EXPECT_EQ(count(screen_at::kTrackedFree), 0u);
}

}  // namespace
}  // namespace recomp::test
