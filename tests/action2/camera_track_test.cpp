// The scripted camera track.
#include <gtest/gtest.h>

#include "support/presenter_fixture.h"

namespace recomp::test {
namespace {

// Plays a scripted camera track and checks its calls: a frame and a camera_set for each step,
// thirty pause frames even when the track is empty, and two samples that are loaded, played and
// freed.
constexpr uint32_t kEventD = 0x40f230;

class CameraTrack : public PresenterTest {
protected:
    CameraTrack() { presenter_neighbours(); }
};

TEST_F(CameraTrack, TheCameraTrackMovesEyeAndTableCTogether) {
    ASSERT_EQ(call_cdecl(kEventD, {1000, 2000, 3000, 4, 5, 6, 3, 10, 20, static_cast<uint32_t>(-30)}), 1u);
    EXPECT_EQ(frames(), 3u + 30u);
    // The eye goes against the given step: after two steps of (10, 20, -30) it is at 1000 - 20,
    // 2000 - 40 and 3000 + 60, while the other three values stay.
    EXPECT_EQ(six("camera_set", 2), (std::array<int32_t, 6>{980, 1960, 3060, 4, 5, 6}));
    EXPECT_EQ(calls_named("table_c_op")[0].args, (std::vector<uint32_t>{static_cast<uint32_t>(-10),
                                                                        static_cast<uint32_t>(-20), 30, 0, 0, 0}));
    std::vector<ActionCall> plays = calls_named("sample_play");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].args, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(plays[1].args, (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(calls_named("sample_free").size(), 2u);
    EXPECT_EQ(calls_named("sample_load")[1].text, "d8/" + action2_data::sample_name(0x4c1268));
}

TEST_F(CameraTrack, ATrackOfNoFramesStillSoundsAndPauses) {
    // Removing the effect lets the planned result 0 fail both loads, so the handle stays at
    // 0xFFFFFFFF and is played but not freed. The frame count is signed: -2 gives no track frames.
    plan(0x4176c0).effect = nullptr;
    plan(0x4176c0).result = 0;
    ASSERT_EQ(call_cdecl(kEventD, {0, 0, 0, 0, 0, 0, static_cast<uint32_t>(-2), 1, 1, 1}), 1u);
    EXPECT_EQ(frames(), 30u);
    EXPECT_EQ(count("camera_set"), 0u);
    EXPECT_EQ(count("sample_play"), 2u) << "played even with nothing loaded";
    EXPECT_EQ(calls_named("sample_play")[0].args[0], 0xFFFFFFFFu);
    EXPECT_EQ(count("sample_free"), 0u);
    std::vector<uint32_t> lines;
    for (const ActionCall& c : calls_named("report")) lines.push_back(c.args[1]);
    EXPECT_EQ(lines, (std::vector<uint32_t>{4431, 4438}));
}

}  // namespace
}  // namespace recomp::test
