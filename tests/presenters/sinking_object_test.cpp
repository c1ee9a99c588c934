// The sinking object presentation.
#include <gtest/gtest.h>

#include "support/event_presenter_fixture.h"

namespace recomp::test {
namespace {

// Runs the sinking object presentation on cell (3, 3) and checks how the object moves, which cells
// get effects and what is released at the end. The double for the object update writes 2 into
// chosen cells of row 1, and the presentation answers each 2 with a spawned effect and sets the
// cell to 1. The effect script then decides how many frames follow.
constexpr uint32_t kTailA = 0x415c70, kArgNumbers = 0x50bef8;

class SinkingObject : public EventPresenterTest {
protected:
    SinkingObject() {
        // These writes happen during the presentation's own call, so the marks appear only once it
        // has updated the object.
        stand_in<0x42f410>("map_cell_object_update", 4).effect = [this](CpuContext&) {
            for (uint32_t x : changed) write8(ctx, cell(x, 1), 2);
            return 1u;
        };
        stand_in<0x4238c0>("spawn_event_effect_k5_k10", 2);
        stand_in<0x406c30>("table_b_remove", 1);
        put32(kArgNumbers, 0x103);  // the low byte is the column
        put32(kArgNumbers + 4, 3);
    }
    uint32_t present() { return call_cdecl(kTailA, {read32(ctx, kArgNumbers), read32(ctx, kArgNumbers + 4)}); }
    std::vector<uint32_t> changed;  // the columns of row 1 whose height the object changes
};

TEST_F(SinkingObject, TheObjectTurnsAndSinksUntilTheEffectsDie) {
    // Starting the count at 1 gives the new record index 1, which the removal and update calls
    // must then carry.
    table_b_count = 1;
    uint32_t r = add_table_b(9600, 9600, 9000);
    write16(ctx, r + 32, 4090);
    changed = {0, 5};
    write8(ctx, cell(7, 7), 2);  // a mark left from before is taken too
    // The loop ends on the frame after which no effects are left, so counts of 3, 2 and 0 give
    // three frames.
    effect_script = {3, 2, 0};
    EXPECT_EQ(present(), 1u);
    EXPECT_EQ(frames(), 3u);
    EXPECT_EQ(read_i32(ctx, r + 24), 9000 - 3 * 480);
    // 4090 + 306 = 4396 is expected whole: the angle passes 4096 without being reduced and wraps
    // only at 16 bits.
    EXPECT_EQ(read16(ctx, r + 32), (4090u + 3 * 102) & 0xFFFF);
    ASSERT_EQ(count("spawn_event_effect_k5_k10"), 3u);
    EXPECT_EQ(calls_named("spawn_event_effect_k5_k10").at(0).args, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(calls_named("spawn_event_effect_k5_k10").at(2).args, (std::vector<uint32_t>{7, 7}));
    EXPECT_EQ(read8(ctx, cell(5, 1)), 1u);
    EXPECT_EQ(read8(ctx, cell(7, 7)), 1u);
    EXPECT_EQ(calls_named("table_b_remove").at(0).args, (std::vector<uint32_t>{1}));
    EXPECT_EQ(calls_named("map_cell_object_update").at(0).args, (std::vector<uint32_t>{r, 1, 0, 1}));
    EXPECT_EQ(calls_named("sample_load").at(0).text, "d8/w4c159c");
    EXPECT_EQ(calls_named("sample_load").at(0).args[4], 86u);
    EXPECT_EQ(read32(ctx, kViewMode), 4u);
    EXPECT_EQ(count("camera_move_to"), 0u);
    EXPECT_EQ(busy_slots(), 0u);
}

// The effects are checked after a frame, not before it, so one frame is shown even when nothing
// was spawned.
TEST_F(SinkingObject, OneFrameRunsWithoutEffects) {
    add_table_b(9600, 9600, 0);
    EXPECT_EQ(present(), 1u);
    EXPECT_EQ(frames(), 1u);
    EXPECT_EQ(count("spawn_event_effect_k5_k10"), 0u);
    EXPECT_EQ(count("sample_play"), 1u);
}

TEST_F(SinkingObject, NoObjectNearGivesOneWithNoSample) {
    // Zeroing the mode first makes it visible that this path never sets it to 4.
    put32(kViewMode, 0);
    // The reach excludes its own limit: a height difference of exactly 9600 isn't found, while
    // 9000 is in the first test.
    add_table_b(9600, 9600, 9600);  // 9600 above is out of reach
    EXPECT_EQ(present(), 1u);
    EXPECT_EQ(count("sample_load"), 0u);
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(read32(ctx, kViewMode), 0u);
    std::vector<uint32_t> search = calls_named("table_b_find_near").at(0).args;
    search.pop_back();
    EXPECT_EQ(search, (std::vector<uint32_t>{9600, 9600, 0, 5000, 5000, 9600}));
}

TEST_F(SinkingObject, AFailedSpawnOrRemovalReleasesTheSample) {
    add_table_b(9600, 9600, 0);
    changed = {0, 5};
    plan(0x4238c0).result = 0;
    EXPECT_EQ(present(), 0u);
    // The spawn for column 0 fails first, so column 5 is never reached and keeps its mark of 2.
    EXPECT_EQ(read8(ctx, cell(5, 1)), 2u);
    EXPECT_EQ(busy_slots(), 0u);
    EXPECT_EQ(frames(), 0u);
    // Spawning works again here, so the next 0 comes from the removal.
    plan(0x4238c0).result = 1;
    plan(0x406c30).result = 0;
    EXPECT_EQ(present(), 0u);
    EXPECT_EQ(busy_slots(), 0u);
    put32(kArgNumbers, 9);
    EXPECT_EQ(present(), 0u);
}

}  // namespace
}  // namespace recomp::test
