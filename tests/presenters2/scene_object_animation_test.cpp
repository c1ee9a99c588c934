// The scene object animation presentation.
#include <gtest/gtest.h>

#include "presenters2/presenters2_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kAnimate = 0x416ad0;

class SceneObjectAnimation : public Presenters2Test {
protected:
    // The first pair is the cell whose object is looked up, the second pair the cell the camera
    // looks from. The second column is signed so that a test can pass -1.
    uint32_t animate(uint32_t c, uint32_t r, uint32_t direction, int32_t sc, uint32_t sr) {
        return call_cdecl(kAnimate, {c, r, direction, static_cast<uint32_t>(sc), sr});
    }
};

TEST_F(SceneObjectAnimation, TenFramesStepTheWordByDirection) {
    struct Case {
        uint32_t direction;
        int16_t expected;
    };
    // Direction 0 takes 80 from the word in each of ten frames and direction 1 adds 80. The other
    // values, 2 and 7, leave it at 1000 but still run the ten frames and play the sample.
    for (Case c : {Case{0, 1000 - 800}, Case{1, 1000 + 800}, Case{2, 1000}, Case{7, 1000}}) {
        calls().clear();
        // Empties the table so that the object of the previous case cannot be found in place of
        // the new one.
        table_b_count = 0;
        uint32_t r = add_table_b(6400 + 100, 6400, 200);
        write16(ctx, r + 38, 1000);
        std::vector<int16_t> seen;
        // The callback refers to locals of this loop pass, so it is removed again right after the
        // call, before they go out of scope.
        on_frame = [&](uint32_t) { seen.push_back(static_cast<int16_t>(read16(ctx, r + 38))); };
        EXPECT_EQ(animate(2, 2, c.direction, 4, 2), 1u);
        on_frame = nullptr;
        EXPECT_EQ(static_cast<int16_t>(read16(ctx, r + 38)), c.expected) << c.direction;
        EXPECT_EQ(frames(), 10u);
        // For direction 0 the step is (200 - 1000) / 10 = -80. The first frame already sees 920,
        // so the word is changed before the frame runs.
        int16_t step = static_cast<int16_t>((c.expected - 1000) / 10);
        EXPECT_EQ(seen.front(), 1000 + step);
        EXPECT_EQ(count("sample_play"), 1u);
        EXPECT_EQ(busy_slots(), 0u);
    }
}

TEST_F(SceneObjectAnimation, TheCameraGlidesBesideTheObjectAndBack) {
    add_table_b(6400 + 100, 6400 - 50, 200);
    EXPECT_EQ(animate(2, 2, 1, 4, 3), 1u);
    ASSERT_EQ(count("camera_move_to"), 2u);
    // From the second cell's object (12800, 9600), one cell above the scene object, looking across at it.
    EXPECT_EQ(six("camera_move_to", 0), (std::array<int32_t, 6>{12800, 9600, 3400, 6500, 6350, 3400}));
    // The second move puts back the camera as it was saved before the glide.
    EXPECT_EQ(six("camera_move_to", 1), (std::array<int32_t, 6>{11, 22, 33, 44, 55, 66}));
    // The search starts at the first cell's object, at 6400, 6400, 0, with 5000 for each axis. The
    // seventh argument may hold any value here.
    EXPECT_EQ(calls_named("table_b_find_near").at(0).args,
              (std::vector<uint32_t>{6400, 6400, 0, 5000, 5000, 5000, calls_named("table_b_find_near").at(0).args[6]}));
    EXPECT_EQ(calls_named("sample_load").at(0).text, "d8/w4c1640");
    EXPECT_EQ(calls_named("sample_load").at(0).args[4], 68u);
    EXPECT_EQ(read32(ctx, kViewMode), 4u);
}

TEST_F(SceneObjectAnimation, WithoutASecondObjectTheEyeKeepsTheSavedXAndY) {
    add_table_b(6400, 6400, 0);
    for (int32_t column : {-1, 20}) {
        calls().clear();
        EXPECT_EQ(animate(2, 2, 0, column, 2), 1u);
        EXPECT_EQ(six("camera_move_to", 0), (std::array<int32_t, 6>{11, 22, 3200, 6400, 6400, 3200})) << column;
    }
    EXPECT_EQ(count("map_cell_at"), 2u);  // the first cell and the off-map second one; -1 looks up nothing more
}

TEST_F(SceneObjectAnimation, NoSceneObjectNearby) {
    // One unit beyond the 5000 of the search. The call still gives 1, but only the move back to
    // the saved camera is made.
    add_table_b(6400 + 5001, 6400, 0);
    EXPECT_EQ(animate(2, 2, 0, 4, 2), 1u);
    EXPECT_EQ(count("camera_move_to"), 1u);
    EXPECT_EQ(six("camera_move_to", 0), (std::array<int32_t, 6>{11, 22, 33, 44, 55, 66}));
    EXPECT_EQ(count("sample_load"), 0u);
    EXPECT_EQ(frames(), 0u);
}

TEST_F(SceneObjectAnimation, AMissingCellOrObjectGivesZero) {
    add_table_b(6400, 6400, 0);
    EXPECT_EQ(animate(9, 2, 0, 4, 2), 0u);
    // 0xFFFF in this word of the cell means that it has no object. The counts below cover both
    // refusals, as the calls are not cleared between them.
    write16(ctx, cell(2, 2) + 5, 0xFFFF);
    EXPECT_EQ(animate(2, 2, 0, 4, 2), 0u);
    EXPECT_EQ(count("camera_move_to"), 0u);
    EXPECT_EQ(count("sample_load"), 0u);
}

}  // namespace
}  // namespace recomp::test
