// The area effect rain presentation.
#include <gtest/gtest.h>

#include <deque>

#include "presenters2/presenters2_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kRain = 0x4160f0;

class AreaRain : public Presenters2Test {
protected:
    // random_int_b (base, range) answers the base plus the next of `offsets` (0 once they are used up).
    AreaRain() {
        plan(0x463870).effect = [this](CpuContext& c) {
            uint32_t offset = offsets.empty() ? 0 : offsets.front();
            if (!offsets.empty()) offsets.pop_front();
            return arg(c, 0) + offset;
        };
    }
    std::deque<uint32_t> offsets;
    uint32_t rain(int32_t x, int32_t y, int32_t w, int32_t h, int32_t count) {
        auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
        return call_cdecl(kRain, {u(x), u(y), u(w), u(h), u(count)});
    }
    std::vector<uint32_t> played() const {
        std::vector<uint32_t> out;
        for (const ActionCall& c : calls_named("sample_play")) out.push_back(c.args[0]);
        return out;
    }
};

TEST_F(AreaRain, TheFollowedTargetIsCappedAt8000) {
    struct Case {
        int32_t z, expected;
    };
    for (Case c : {Case{20000, 8000}, Case{8000, 8000}, Case{7999, 7999}, Case{-5, -5}}) {
        calls().clear();
        effect_position = {1000, 2000, c.z};
        EXPECT_EQ(rain(0, 0, 4, 4, 1), 1u);
        EXPECT_EQ(six("camera_set", 0), (std::array<int32_t, 6>{0, 0, 3200, 1000, 2000, c.expected}));
        EXPECT_EQ(busy_slots(), 0u);
    }
}

TEST_F(AreaRain, EachEchoSignalPlaysTheNextOfThreeSamples) {
    signal_script = {0, 1, 1, 0, 1, 1, 1};
    effect_script = {1, 1, 1, 1, 1, 1, 0};
    EXPECT_EQ(rain(0, 0, 4, 4, 2), 1u);
    EXPECT_EQ(count("camera_set"), 2u);  // two frames of following
    // Three loads of the same text; the first play ends the following, then samples 0, 1, 2, 0.
    ASSERT_EQ(count("sample_load"), 3u);
    for (const ActionCall& c : calls_named("sample_load")) {
        EXPECT_EQ(c.text, "d8/w4c13a8");
        EXPECT_EQ(c.args[4], 89u);
    }
    EXPECT_EQ(played(), (std::vector<uint32_t>{0, 0, 1, 2, 0}));
    EXPECT_EQ(count("effect_signal_clear"), 4u);
    EXPECT_EQ(read32(ctx, kSignal), 0u);
    EXPECT_EQ(frames(), 7u);
    std::vector<uint32_t> freed;
    for (const ActionCall& c : calls_named("sample_free")) freed.push_back(c.args[0]);
    EXPECT_EQ(freed, (std::vector<uint32_t>{0, 1, 2}));
}

// The rectangle from (1, 2), 6 x 2 cells: its centre is (4, 3). The entity on (5, 2) makes the first draw refused.
TEST_F(AreaRain, EffectsAreSpawnedOnAcceptedCells) {
    place_entity(7, 5, 2, 0, 0);
    offsets = {4, 0, 2, 0, 0, 1, 5, 0};
    EXPECT_EQ(rain(1, 2, 6, 2, 3), 1u);
    std::vector<std::vector<uint32_t>> asked, spawned;
    for (const ActionCall& c : calls_named("entity_rule_d")) asked.push_back(c.args);
    for (const ActionCall& c : calls_named("spawn_event_effect_a")) spawned.push_back(c.args);
    EXPECT_EQ(asked, (std::vector<std::vector<uint32_t>>{
                         {5, 2, 0xFFFF}, {3, 2, 0xFFFF}, {1, 3, 0xFFFF}, {6, 2, 0xFFFF}}));
    EXPECT_EQ(spawned, (std::vector<std::vector<uint32_t>>{{3, 2, 5}, {1, 3, 5}, {6, 2, 5}}));
    std::vector<ActionCall> draws = calls_named("random_int_b");
    ASSERT_EQ(draws.size(), 8u);
    EXPECT_EQ((std::vector<uint32_t>{draws[0].args[0], draws[0].args[1], draws[1].args[0], draws[1].args[1]}),
              (std::vector<uint32_t>{1, 6, 2, 2})) << "x within w first, then y within h";
    EXPECT_EQ(calls_named("map_cell_at").at(0).args, (std::vector<uint32_t>{4, 3})) << "the centre is looked up first";
}

TEST_F(AreaRain, RefusedCellsAreTriedFiveTimesAndSkipped) {
    place_entity(7, 0, 0, 0, 0);  // every draw gives (0, 0)
    EXPECT_EQ(rain(0, 0, 4, 4, 2), 1u);
    EXPECT_EQ(count("entity_rule_d"), 10u);
    EXPECT_EQ(count("random_int_b"), 20u);
    EXPECT_EQ(count("spawn_event_effect_a"), 0u);
    // The signal is still up from before: one follow frame, the first sample, one echo frame.
    EXPECT_EQ(frames(), 2u);
    EXPECT_EQ(played(), (std::vector<uint32_t>{0, 0}));
}

TEST_F(AreaRain, NothingIsPlacedForACountBelowOne) {
    for (int32_t n : {0, -3}) {
        calls().clear();
        EXPECT_EQ(rain(0, 0, 4, 4, n), 1u);
        EXPECT_EQ(count("random_int_b"), 0u);
        EXPECT_EQ(frames(), 2u);
    }
}

TEST_F(AreaRain, TheCentreIsFormedInEightBits) {
    // 250 + 20 / 2 = 260 is cell 4; -1 / 2 is 0.
    EXPECT_EQ(rain(250, 3, 20, -1, 0), 1u);
    EXPECT_EQ(calls_named("map_cell_at").at(0).args, (std::vector<uint32_t>{4, 3}));
}

TEST_F(AreaRain, AFailedLookupOrSpawnGivesZeroBeforeAnySample) {
    EXPECT_EQ(rain(10, 0, 4, 4, 1), 0u);  // centre off the map
    EXPECT_EQ(count("sample_load"), 0u);
    EXPECT_EQ(count("random_int_b"), 0u);

    calls().clear();
    plan(0x479c60).effect = [](CpuContext&) { return 1u; };  // a rule that takes a cell off the map
    offsets = {9, 0};
    EXPECT_EQ(rain(0, 0, 4, 4, 1), 0u);
    EXPECT_EQ(count("sample_load"), 0u);
    EXPECT_EQ(count("spawn_event_effect_a"), 0u);

    calls().clear();
    plan(0x42b070).effect = nullptr;
    plan(0x42b070).result = 0;
    EXPECT_EQ(rain(0, 0, 4, 4, 1), 0u);
    EXPECT_EQ(count("sample_load"), 0u);
    EXPECT_EQ(frames(), 0u);
}

TEST_F(AreaRain, AFailedReleaseGivesZeroAndFreesTheRest) {
    slot_busy.fill(true);
    slot_busy[19] = false;  // one slot: the second and third loads fail
    EXPECT_EQ(rain(0, 0, 4, 4, 0), 0u);
    EXPECT_EQ(count("sample_free"), 3u);
    EXPECT_FALSE(slot_busy[19]);
}

}  // namespace
}  // namespace recomp::test
