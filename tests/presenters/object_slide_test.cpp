// The object slide and the presenter frame's shared blocks: camera reach, sample release on every way out.
#include <gtest/gtest.h>

#include "support/event_presenter_fixture.h"

namespace recomp::test {
namespace {

// Checks the presenter that slides the table B record near a cell's placed object by one cell,
// 3200 units, over five frames with a looping sample. The sample is loaded before the object is
// looked up, so each way out has to release it. The tests place a record near cell (3, 3), call
// the slide and compare the record, the recorded calls and the slots still busy.
constexpr uint32_t kSlide = 0x414360;

class ObjectSlide : public EventPresenterTest {
protected:
    // The object of cell (3, 3) stands at (9600, 9600, 0).
    static constexpr int32_t kOx = 9600, kOy = 9600;
    uint32_t slide(uint32_t direction) { return call_cdecl(kSlide, {cell(3, 3), direction}); }
};

TEST_F(ObjectSlide, FiveFramesMoveTheRecordOneCellInTheTablesDirection) {
    struct Case {
        uint32_t direction;
        int32_t dx, dy;
    };
    // Direction 4 has no displacement, and 0x104 acts just like it; the five frames run all the
    // same.
    for (Case c : {Case{0, 0, 3200}, Case{1, 0, -3200}, Case{2, -3200, 0}, Case{3, 3200, 0}, Case{4, 0, 0},
                   Case{0x104, 0, 0}}) {
        calls().clear();
        // Drops the record of the previous case, which would otherwise still be in the table when
        // the next search runs.
        table_b_count = 0;
        put32(kViewMode, 0);
        // The record stands a little off the object, which shows that the slide adds to the
        // record's own position instead of snapping it to the object's.
        uint32_t r = add_table_b(kOx + 100, kOy - 100, 40);
        write16(ctx, r + 32, 7);
        write16(ctx, r + 34, 8);
        write16(ctx, r + 36, 9);
        std::vector<int32_t> xs;
        on_frame = [&](uint32_t) { xs.push_back(read_i32(ctx, r + 16)); };
        EXPECT_EQ(slide(c.direction), 1u) << c.direction;
        EXPECT_EQ(frames(), 5u);
        EXPECT_EQ(read_i32(ctx, r + 16), kOx + 100 + c.dx) << c.direction;
        EXPECT_EQ(read_i32(ctx, r + 20), kOy - 100 + c.dy) << c.direction;
        EXPECT_EQ(read_i32(ctx, r + 24), 40);
        EXPECT_EQ(read16(ctx, r + 32), 7u);
        EXPECT_EQ(read16(ctx, r + 34), 8u);
        EXPECT_EQ(read16(ctx, r + 36), 9u);
        // Each frame covers a fifth of the way: for direction 3 that is 3200 / 5 = 640, so x goes
        // from 9700 to 10340 in the first frame.
        EXPECT_EQ(xs.front(), kOx + 100 + c.dx / 5);
        EXPECT_EQ(read32(ctx, kViewMode), 4u);
        EXPECT_EQ(calls_named("sample_load").at(0).text, "d8/w4c1514");
        EXPECT_EQ(calls_named("sample_load").at(0).args[4], 102u);
        EXPECT_EQ(calls_named("sample_play").at(0).args[1], 1u);  // looping
        EXPECT_EQ(count("sample_free"), 1u);
        EXPECT_EQ(busy_slots(), 0u);
        // Reports aside, nothing may be called after the release of the sample.
        EXPECT_EQ(names_without({"report"}).back(), "sample_free");
    }
}

TEST_F(ObjectSlide, NoRecordNearPlaysAndReleasesWithoutAFrame) {
    // The search reaches 5000 on each axis with the limit itself excluded, so this record is not
    // found. That is no failure: the slide answers 1.
    add_table_b(kOx + 5000, kOy, 0);  // 5000 away is out of reach
    EXPECT_EQ(slide(0), 1u);
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(count("sample_play"), 1u);
    EXPECT_EQ(busy_slots(), 0u);
    std::vector<uint32_t> args = calls_named("table_b_find_near").at(0).args;
    args.pop_back();  // the index word's address
    EXPECT_EQ(args, (std::vector<uint32_t>{9600u, 9600u, 0u, 5000u, 5000u, 5000u}));
}

// The camera moves only when both distances exceed 6400; a distance equal to the limit is near enough.
TEST_F(ObjectSlide, TheCameraMovesOnlyWhenBothDistancesPassTheLimit) {
    struct Case {
        int32_t tx, ty;
        bool moves;
    };
    for (Case c : {Case{kOx + 6401, kOy + 6400, false}, Case{kOx + 6400, kOy + 6401, false},
                   Case{kOx + 6401, kOy + 6401, true}, Case{kOx - 6401, kOy - 6401, true}, Case{kOx, kOy, false}}) {
        calls().clear();
        // The target height 77 differs from the object's 0, so the expected glide proves that its
        // target comes from the object.
        camera = {1, 2, 3, c.tx, c.ty, 77};
        EXPECT_EQ(slide(0), 1u);
        ASSERT_EQ(count("camera_move_to"), c.moves ? 1u : 0u) << c.tx << " " << c.ty;
        if (c.moves) {
            EXPECT_EQ(six("camera_move_to", 0), (std::array<int32_t, 6>{1, 2, 3, kOx, kOy, 0}));
        }
    }
}

TEST_F(ObjectSlide, TwentyFailuresAfterTheLoadLeaveEverySlotFree) {
    // An id of 0xFFFF leaves the cell without a placed object. The failure comes after the load
    // and before the camera is read, so a slot not given back would show up as busy.
    write16(ctx, cell(3, 3) + 5, 0xFFFF);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(slide(0), 0u);
    EXPECT_EQ(count("sample_load"), 20u);
    EXPECT_EQ(count("sample_free"), 20u);
    EXPECT_EQ(busy_slots(), 0u);
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(count("camera_get"), 0u);
}

// Without a slot to load into the presentation runs the same frames silently.
TEST_F(ObjectSlide, AFailedLoadStillSlides) {
    // With all slots taken the load leaves 0xFFFFFFFF as the handle, which is passed on to the
    // play call below.
    slot_busy.fill(true);
    uint32_t r = add_table_b(kOx, kOy, 0);
    EXPECT_EQ(slide(3), 1u);
    EXPECT_EQ(frames(), 5u);
    EXPECT_EQ(read_i32(ctx, r + 16), kOx + 3200);
    EXPECT_EQ(calls_named("sample_play").at(0).args[0], 0xFFFFFFFFu);
    EXPECT_GE(count("report"), 3u);  // load, play and release reported
}

}  // namespace
}  // namespace recomp::test
