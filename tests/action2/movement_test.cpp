// The entity movement presenters.
#include <gtest/gtest.h>

#include "support/presenter_fixture.h"

namespace recomp::test {
namespace {

// Checks three movement presenters: a camera flight between two cells, a model sliding toward a
// cell, and a camera turn to an entity. The last two depend on the view mode, which can drop the
// camera work or the whole event. The step sound is timed by a counter in guest memory that
// outlives a call, so the constructor sets it to a known start.
constexpr uint32_t kEventA = 0x40ea30, kEventB = 0x40ebb0, kEventC = 0x40edb0;
constexpr uint32_t kViewMode = 0x5106d8, kEye = 0x4fa430;

class Movement : public PresenterTest {
protected:
    Movement() {
        presenter_neighbours();
        put32(0x4faecc, 2);  // sample_frames
        put32(0x4faed0, 0);  // sample_counter
        set_type(3, 0, 0, 0, 10);
        e = place_entity(4, 2, 2, 3, 0);
        put32(kEye, 100);
        put32(kEye + 4, 200);
        put32(kEye + 8, 300);
    }
    // The frames (run_frame calls before it) on which each sample sounded, counted from 1.
    std::vector<uint32_t> sample_frames() const {
        std::vector<uint32_t> out;
        uint32_t frames = 0;
        for (const std::string& n : names()) {
            if (n == "run_frame") ++frames;
            if (n == "event_sample_play") out.push_back(frames + 1);
        }
        return out;
    }
    uint32_t e = 0;
};

// The way from x 3200 to 12800 is split into steps of 1600, and the camera is set before each
// step. The last of the six frames is therefore at 11200, one step short of the goal.
TEST_F(Movement, EventAFliesFiveSixthsTowardBLookingAtC) {
    ASSERT_EQ(call_cdecl(kEventA, {1, 1, 4, 1, 2, 3, 500}), 1u);
    EXPECT_EQ(frames(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(six("camera_set", i), (std::array<int32_t, 6>{3200 + 1600 * int32_t(i), 3200, 500, 6400, 9600, 500}));
    EXPECT_EQ(sample_frames(), (std::vector<uint32_t>{3, 6}));
    EXPECT_EQ(read32(ctx, 0x4fae80), 1u);
}

// A negative height is added to the camera's own: 300 - 100 = 200 for the eye, while the point
// looked at keeps -100.
TEST_F(Movement, EventAWithANegativeHeightStartsFromTheCameraHeight) {
    ASSERT_EQ(call_cdecl(kEventA, {1, 1, 1, 1, 2, 3, static_cast<uint32_t>(-100)}), 1u);
    EXPECT_EQ(six("camera_set", 0), (std::array<int32_t, 6>{3200, 3200, 200, 6400, 9600, -100}));
}

// A limit of 2 sounds on every third frame. Six frames end on a sound, so a second call repeats 3
// and 6; a counter starting at 1 brings both forward by a frame.
TEST_F(Movement, TheSampleRhythmCarriesOverBetweenCalls) {
    call_cdecl(kEventA, {1, 1, 4, 1, 2, 3, 0});
    calls().clear();
    call_cdecl(kEventA, {1, 1, 4, 1, 2, 3, 0});
    EXPECT_EQ(sample_frames(), (std::vector<uint32_t>{3, 6}));
    put32(0x4faed0, 1);
    calls().clear();
    call_cdecl(kEventA, {1, 1, 4, 1, 2, 3, 0});
    EXPECT_EQ(sample_frames(), (std::vector<uint32_t>{2, 5}));
}

// View 0 skips the slide, view 4 moves the model under a still camera, and views 1 and 2 also turn
// the camera. The checks after the loop use the calls of the last case, view 1.
TEST_F(Movement, EventBSlidesTheModelAndTheCameraFollowsByViewMode) {
    struct Case {
        uint32_t view;
        size_t turns, frames;
    } cases[] = {{0, 0, 0}, {4, 0, 6}, {2, 6, 6}, {1, 6, 6}};
    for (const Case& c : cases) {
        calls().clear();
        put32(kViewMode, c.view);
        ASSERT_EQ(call_cdecl(kEventB, {e, 5, 2}), 1u);
        EXPECT_EQ(count("camera_set"), c.turns) << c.view;
        EXPECT_EQ(frames(), c.frames) << c.view;
        EXPECT_EQ(count("table_a_apply_position"), c.frames) << c.view;
    }
    // Model (6400, 9600, 320) toward the object (16000, 6400, 0): steps of (-1600, 533, 53).
    std::vector<ActionCall> placed = calls_named("table_a_apply_position");
    EXPECT_EQ(placed[0].args, (std::vector<uint32_t>{5, 6400, 9600, 480}));
    EXPECT_EQ(placed[5].args, (std::vector<uint32_t>{5, 6400 + 5 * 1600, 9600 - 5 * 533, 480 - 5 * 53}));
    // The eye stays at (100, 200, 300) and only the point looked at follows the model. By the
    // sixth frame five steps are done, and its height is 1920 - 265 = 1655.
    EXPECT_EQ(six("camera_set", 5), (std::array<int32_t, 6>{100, 200, 300, 14400, 9600 - 5 * 533, 1920 - 5 * 53}));
}

TEST_F(Movement, EventBReportsAnInactiveModel) {
    put32(kViewMode, 2);
    // The default effect has to go so that the plain result of 0 reaches the presenter.
    plan(0x405100).effect = nullptr;
    plan(0x405100).result = 0;
    EXPECT_EQ(call_cdecl(kEventB, {e, 5, 2}), 0u);
    EXPECT_EQ(calls_named("report")[0].args, (std::vector<uint32_t>{0x4c1250, 3888, 0x4c0d38}));
    EXPECT_EQ(frames(), 0u);
}

// The view is tested before the entity, so a null entity is accepted in views 0, 1 and 4. In view
// 2 a null entity and one with 0 in byte 22 both fail, each with its own report line.
TEST_F(Movement, EventCTurnsTheCameraToTheEntityInTheFocusView) {
    for (uint32_t view : {0u, 1u, 4u}) {
        put32(kViewMode, view);
        EXPECT_EQ(call_cdecl(kEventC, {0}), 1u) << view;
    }
    EXPECT_TRUE(calls().empty());
    put32(kViewMode, 2);
    ASSERT_EQ(call_cdecl(kEventC, {e}), 1u);
    EXPECT_EQ(six("camera_move_to", 0), (std::array<int32_t, 6>{11, 22, 33, 6400, 9600, 320 + 1600}));
    EXPECT_EQ(call_cdecl(kEventC, {0}), 0u);
    write8(ctx, e + 22, 0);
    EXPECT_EQ(call_cdecl(kEventC, {e}), 0u);
    std::vector<std::string> reports;
    for (const std::string& n : names())
        if (n.rfind("report", 0) == 0) reports.push_back(n);
    EXPECT_EQ(reports, (std::vector<std::string>{"report 4041", "report 4047"}));
}

}  // namespace
}  // namespace recomp::test
