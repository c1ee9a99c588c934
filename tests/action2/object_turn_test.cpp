// The object turn presenters.
#include <gtest/gtest.h>

#include "support/presenter_fixture.h"

namespace recomp::test {
namespace {

// Checks the presenters that turn an object's table B record by changing its angle words over a
// fixed number of frames. Each starts from a cell, finds the record near it and adds small steps,
// so the total is frames times step. The angles are kept in the record itself, which is why a
// second call on the same record goes on from the first.
constexpr uint32_t kEventK = 0x410780, kEventM = 0x410da0,
                   kEventN = 0x410f10, kEventO = 0x411150, kEventP = 0x4112e0;
constexpr uint32_t kRunning = 0x4fe640;

class ObjectTurn : public PresenterTest {
protected:
    ObjectTurn() {
        presenter_neighbours();
        put32(0x514328, 7);
        set_type(3, 0, 0, 0, 0);
        e = place_entity(4, 2, 5, 3, 1);
        plan(0x4039a0).effect = [this](CpuContext& c) {
            angles.push_back(static_cast<int16_t>(read16(c, arg(c, 1) + 4)));
            for (uint32_t i = 0; i < 3; ++i) write32(c, arg(c, 2) + 4 * i, read32(c, arg(c, 0) + 4 * i));
            return 1u;
        };
        // Placed on the spot of cell (3, 3), which nearly all the tests pass; the searches start
        // from there.
        record = add_table_b(3200 * 3, 3200 * 3, 1000);
    }
    // Angles are signed 16-bit words, so the cast is needed to read back a value such as -960.
    int16_t word(uint32_t field) const { return static_cast<int16_t>(read16(ctx, record + field)); }
    std::vector<int16_t> angles;
    uint32_t e = 0, record = 0;
};

// 80 frames of 12 give 960, with the word at 44 turning the opposite way. The second call brings
// both back to 0, so the direction is chosen from the state the first call left.
TEST_F(ObjectTurn, EventMTogglesByPlusMinus960Over80Frames) {
    ASSERT_EQ(call_cdecl(kEventM, {3, 3}), 1u);
    EXPECT_EQ(frames(), 80u);
    EXPECT_EQ(word(38), 960);
    EXPECT_EQ(word(44), -960);
    EXPECT_EQ(calls_named("sample_play")[0].args[1], 1u);
    ASSERT_EQ(call_cdecl(kEventM, {3, 3}), 1u);
    EXPECT_EQ(word(38), 0);
    EXPECT_EQ(word(44), 0);
    table_b_count = 0;
    calls().clear();
    EXPECT_EQ(call_cdecl(kEventM, {3, 3}), 1u) << "nothing near: done without a report";
    EXPECT_EQ(count("report"), 0u);
    EXPECT_EQ(frames(), 0u);
}

// 19 frames of 51 give 969. Nothing is reversed on the second call, so the angle adds up to 1938.
TEST_F(ObjectTurn, EventOMoves969AndMinus969In19Frames) {
    ASSERT_EQ(call_cdecl(kEventO, {3, 3}), 1u);
    EXPECT_EQ(frames(), 19u);
    EXPECT_EQ(word(38), 969);
    EXPECT_EQ(word(44), -969);
    ASSERT_EQ(call_cdecl(kEventO, {3, 3}), 1u);
    EXPECT_EQ(word(38), 1938) << "always the same way";
    EXPECT_EQ(calls_named("sample_load")[0].text, "d8/" + action2_data::sample_name(0x4c1368));
}

TEST_F(ObjectTurn, EventPSearchesAtGroundHeight) {
    write32(ctx, record + 24, 6000);
    ASSERT_EQ(call_cdecl(kEventO, {3, 3}), 0u) << "o searches at the object's height";
    // Raised to 5000, the object is only 1000 from the record, but event P still misses because it
    // measures from 0. At 4000 the record comes within its reach.
    write32(ctx, object(3 * 8 + 3) + 24, 5000);
    ASSERT_EQ(call_cdecl(kEventP, {3, 3}), 0u) << "p searches at 0";
    write32(ctx, record + 24, 4000);
    ASSERT_EQ(call_cdecl(kEventP, {3, 3}), 1u);
    EXPECT_EQ(word(42), 969);
    EXPECT_EQ(word(48), -969);
}

TEST_F(ObjectTurn, EventNBurstsAfterTheEleventhFrameAndWaitsForTheEffects) {
    // The burst sets the count of running effects to 3 and each later frame takes one away. It
    // reaches 0 during the 8 turn frames that remain of the 19, so the wait loop adds just the one
    // frame it runs in any case.
    plan(0x423770).effect = [](CpuContext& c) {
        write32(c, kRunning, 3);
        return 1u;
    };
    plan(0x40b6f0).effect = [](CpuContext& c) {
        if (read32(c, kRunning) != 0) write32(c, kRunning, read32(c, kRunning) - 1);
        return 1u;
    };
    ASSERT_EQ(call_cdecl(kEventN, {3, 3}), 1u);
    // Lookups are filtered out, leaving only the order of sounds, frames and effects to compare.
    std::vector<std::string> n = names_without({"map_cell_at", "table_d_get", "table_b_find_near", "data_path_fmt"});
    std::vector<std::string> expected{"sample_load", "sample_load", "sample_play"};
    for (int i = 0; i < 11; ++i) expected.push_back("run_frame");
    expected.insert(expected.end(), {"sample_play", "spawn_event_effect_k10c"});
    for (int i = 0; i < 8 + 1; ++i) expected.push_back("run_frame");
    expected.insert(expected.end(), {"sample_free", "sample_free"});
    EXPECT_EQ(n, expected) << "8 more turn frames count the effects down; one frame after them at least";
    EXPECT_EQ(word(38), 969);
    EXPECT_EQ(word(44), 0);
}

// 20 frames of 20 give 400, and the 15 after them hold the picture still.
TEST_F(ObjectTurn, EventKTurnsBy400In20FramesThen15More) {
    ASSERT_EQ(call_cdecl(kEventK, {1, 1, 3, 3, 0x45, 0x42}), 1u);
    EXPECT_EQ(calls_named("text_pages_read_a")[0].args,
              (std::vector<uint32_t>{0x4c1304, 230, 200, 180, 400, 0x45, 0x42, 0}));
    EXPECT_EQ(six("camera_move_to", 0), (std::array<int32_t, 6>{3200, 3200, 4000, 9600, 9600, 800}));
    EXPECT_EQ(six("camera_move_to", 1), camera);
    EXPECT_EQ(frames(), 35u);
    EXPECT_EQ(word(38), 400);
    EXPECT_EQ(names().back(), "text_page_select");
    // Table 3 is selected for the event's texts, and then the 7 that the constructor stored as
    // current is put back.
    std::vector<uint32_t> tables;
    for (const ActionCall& c : calls_named("strtab_select")) tables.push_back(c.args[0]);
    EXPECT_EQ(tables, (std::vector<uint32_t>{3, 7}));
    table_b_count = 0;
    calls().clear();
    ASSERT_EQ(call_cdecl(kEventK, {1, 1, 3, 3, 0x45, 0x43}), 1u);
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(count("camera_move_to"), 2u) << "still flies out and back";
    EXPECT_EQ(count("text_page_select"), 1u);
}

TEST_F(ObjectTurn, MissingCellsAndObjectsReturnZero) {
    // Four calls here and two for event K, once for each of its cells, make the 6 reports. None of
    // them may run a frame.
    for (uint32_t fn : {kEventM, kEventN, kEventO, kEventP}) EXPECT_EQ(call_cdecl(fn, {30, 3}), 0u) << fn;
    EXPECT_EQ(call_cdecl(kEventK, {1, 1, 30, 3, 1, 2}), 0u);
    EXPECT_EQ(call_cdecl(kEventK, {30, 1, 3, 3, 1, 2}), 0u);
    EXPECT_EQ(count("report"), 6u);
    EXPECT_EQ(frames(), 0u);
}

}  // namespace
}  // namespace recomp::test
