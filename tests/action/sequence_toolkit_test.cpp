// The sequence state, the camera flight and the event sample.
#include <gtest/gtest.h>

#include <array>

#include "support/action_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kParamSet = 0x40b360, kParamGet = 0x40b370, kFlagSet = 0x40b4c0, kReset = 0x40b3f0,
                   kRelease = 0x40b470, kShutdown = 0x40b430;
constexpr uint32_t kSamples = 0x4fae60;

class SequenceState : public ActionTest {
protected:
    SequenceState() { stand_in<0x4370d0>("sound_sample_free", 1); }
    std::vector<uint32_t> freed() const {
        std::vector<uint32_t> out;
        for (const ActionCall& c : calls_named("sound_sample_free")) out.push_back(c.args[0]);
        return out;
    }
};

TEST_F(SequenceState, TheAccessorsKeepTheirWords) {
    EXPECT_EQ(call_cdecl(kParamSet, {7}), 7u);
    EXPECT_EQ(call_cdecl(kParamGet, {}), 7u);
    EXPECT_EQ(read32(ctx, 0x4fae40), 7u);
    EXPECT_EQ(call_cdecl(kFlagSet, {1}), 1u);
    EXPECT_EQ(read32(ctx, 0x4fae5c), 1u);
}

// The words start at 3 and the slots at 0 to 4, so whatever the reset misses shows. A slot left
// holding its number, even 0, would be passed to the free during the release; the empty call list
// means five empty slots.
TEST_F(SequenceState, AfterTheResetTheReleaseFreesNothing) {
    for (uint32_t w : {0x4fae58u, 0x4fae4cu, 0x4fae74u, 0x4fae78u, 0x4fae40u, 0x4fae5cu}) put32(w, 3);
    for (uint32_t i = 0; i < 5; ++i) put32(kSamples + 4 * i, i);
    EXPECT_EQ(call_cdecl(kReset, {}), 1u);
    for (uint32_t w : {0x4fae58u, 0x4fae4cu, 0x4fae74u, 0x4fae78u}) EXPECT_EQ(read32(ctx, w), 0u);
    EXPECT_EQ(read32(ctx, 0x4fae40), 3u) << "the parameter is not reset";
    EXPECT_EQ(read32(ctx, 0x4fae5c), 3u) << "nor the running flag";
    EXPECT_EQ(call_cdecl(kRelease, {}), 1u);
    EXPECT_TRUE(calls().empty());
}

// An empty slot holds 0xFFFFFFFF, while 0 is a handle that must be freed. Slots 0, 2 and 4 are
// freed in that order, and the release marks them empty, so the second call finds nothing.
TEST_F(SequenceState, ReleasedTwiceFreesEachSampleOnce) {
    call_cdecl(kReset, {});
    put32(kSamples, 4);
    put32(kSamples + 8, 9);
    put32(kSamples + 16, 0);
    EXPECT_EQ(call_cdecl(kRelease, {}), 1u);
    EXPECT_EQ(call_cdecl(kRelease, {}), 1u);
    EXPECT_EQ(freed(), (std::vector<uint32_t>{4, 9, 0}));
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(read32(ctx, kSamples + 4 * i), 0xFFFFFFFFu);
}

TEST_F(SequenceState, AFailingFreeIsReportedAndStillLeavesNone) {
    call_cdecl(kReset, {});
    put32(kSamples + 4, 6);
    put32(kSamples + 12, 8);
    // With the free refused, the release goes on to the next slot, returns 1 and marks the slot
    // empty, so the handle is not tried again.
    plan(0x4370d0).result = 0;
    EXPECT_EQ(call_cdecl(kRelease, {}), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"sound_sample_free", "report 207", "sound_sample_free", "report 207"}));
    EXPECT_EQ(calls_named("report")[0].args[2], 0x4c0ce4u);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(read32(ctx, kSamples + 4 * i), 0xFFFFFFFFu);
}

TEST_F(SequenceState, ShutdownReleasesAndReportsAFailedRelease) {
    call_cdecl(kReset, {});
    put32(kSamples, 2);
    EXPECT_EQ(call_cdecl(kShutdown, {}), 1u);
    EXPECT_EQ(freed(), (std::vector<uint32_t>{2}));
    calls().clear();
    stand_in<0x40b470>("sequence_samples_release", 0, 0);
    EXPECT_EQ(call_cdecl(kShutdown, {}), 0u);
    EXPECT_EQ(names(), (std::vector<std::string>{"sequence_samples_release", "report 174"}));
}

// --- The camera flight ---------------------------------------------------------------------------------------

constexpr uint32_t kMoveTo = 0x40eee0;
using Camera = std::array<int32_t, 6>;

class CameraMove : public ActionTest {
protected:
    CameraMove() {
        // camera_get fills six pointers from `now`, but camera_set only records its values. `now`
        // does not follow the flight, so the routine has to carry its own position from frame to
        // frame.
        stand_in<0x403780>("camera_get", 6).effect = [this](CpuContext& c) {
            for (uint32_t i = 0; i < 6; ++i) write32(c, arg(c, i), static_cast<uint32_t>(now[i]));
            return 1u;
        };
        stand_in<0x403560>("camera_set", 6).effect = [this](CpuContext& c) {
            Camera set{};
            for (uint32_t i = 0; i < 6; ++i) set[i] = arg_i32(c, i);
            sets.push_back(set);
            return 1u;
        };
        stand_in<0x40b6f0>("run_frame", 0);
        put32(0x4fae80, 3);
    }
    uint32_t move(const Camera& to) {
        return call_cdecl(kMoveTo, {static_cast<uint32_t>(to[0]), static_cast<uint32_t>(to[1]),
                                    static_cast<uint32_t>(to[2]), static_cast<uint32_t>(to[3]),
                                    static_cast<uint32_t>(to[4]), static_cast<uint32_t>(to[5])});
    }
    Camera now{};
    std::vector<Camera> sets;
};

TEST_F(CameraMove, SixDifferencesWithinThirtyDrawNoFrameAndSetViewModeFour) {
    // The differences are 30, -30, 0, 30, 0 and -30: the limit includes 30 and applies to the
    // size, not the sign.
    now = {1000, 2000, 3000, 4000, 5000, 6000};
    EXPECT_EQ(move({1030, 1970, 3000, 4030, 5000, 5970}), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"camera_get"}));
    EXPECT_EQ(read32(ctx, 0x4fae80), 4u);
}

TEST_F(CameraMove, AHeightChangeAbove32000JumpsAnd32000Flies) {
    // The third value is the height: 40000 - 7999 = 32001 passes the limit and jumps without a
    // frame, 40000 - 8000 = 32000 does not.
    now = {0, 0, 40000, 0, 0, 0};
    move({0, 0, 7999, 0, 0, 0});
    EXPECT_EQ(names(), (std::vector<std::string>{"camera_get", "camera_set"}));
    EXPECT_EQ(sets.back(), (Camera{0, 0, 7999, 0, 0, 0}));
    calls().clear();
    sets.clear();
    move({0, 0, 8000, 0, 0, 0});
    EXPECT_GT(count("run_frame"), 0u);
    EXPECT_EQ(sets.front(), now) << "the first frame shows where the camera is";
}

TEST_F(CameraMove, TheLargestDifferenceChoosesTheDivisor) {
    struct Case {
        int32_t start, second;  // the second position set: start - start / k
    };
    // Just the fourth value differs, so it is the largest difference. 499 takes the divisor 6 and
    // goes to 499 - 83 = 416; 500 takes 3 and goes to 500 - 166 = 334. -499 goes to -416, so the
    // size picks the divisor.
    for (Case c : {Case{499, 499 - 499 / 6}, Case{500, 500 - 500 / 3}, Case{-499, -499 + 499 / 6}}) {
        calls().clear();
        sets.clear();
        now = {0, 0, 0, c.start, 0, 0};
        move({0, 0, 0, 0, 0, 0});
        ASSERT_GE(sets.size(), 2u);
        EXPECT_EQ(sets[1][3], c.second) << c.start;
        EXPECT_EQ(count("run_frame"), sets.size()) << "one frame per position";
        // The flight stops once a step is 30 or less; the last position set is not the target.
        EXPECT_NE(sets.back()[3], 0);
    }
}

// --- The event sample ---------------------------------------------------------------------------------------

constexpr uint32_t kOpen = 0x40e640, kPlay = 0x40e980, kClose = 0x40e9e0;
// Three handle words in a row. The word before them, 0x4faebc, is the index of the copy to play
// next; the word after them, 0x4faecc, takes the frame count.
constexpr uint32_t kSlots = 0x4faec0;

class EventSample : public ActionTest {
protected:
    EventSample() {
        presentation_neighbours();
        put32(0x5129e4, 0xFFFFFF00);
    }
};

TEST_F(EventSample, OpenLoadsTheGroupOfTheTypeInThreeCopies) {
    struct Case {
        uint32_t type, name, frames, number;
    };
    for (Case c : {Case{0, 0x4c1244, 4, 62}, Case{2, 0x4c1228, 8, 90}, Case{6, 0x4c120c, 5, 92}}) {
        calls().clear();
        uint32_t e = place_entity(3, 1, 1, c.type, 0);
        uint32_t out = 0x27000000;
        put32(0x4faebc, 2);
        put32(0x4faed0, 9);
        EXPECT_EQ(call_cdecl(kOpen, {e, out}), 1u);
        EXPECT_EQ(read32(ctx, out), c.frames);
        EXPECT_EQ(read32(ctx, 0x4faecc), c.frames);
        EXPECT_EQ(read32(ctx, 0x4faebc), 0u);
        EXPECT_EQ(read32(ctx, 0x4faed0), 0u);
        std::vector<ActionCall> loads = calls_named("sample_load");
        ASSERT_EQ(loads.size(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(loads[i].args, (std::vector<uint32_t>{kSlots + 4 * i, 0x513f3b, 2, 0xFFFFFF00, c.number}));
            EXPECT_EQ(loads[i].text, "d8/" + action_data::sound_name(c.name));
        }
    }
}

TEST_F(EventSample, OpenRefusesNoEntityAndATypeAbove68) {
    EXPECT_EQ(call_cdecl(kOpen, {0, 0x27000000}), 0u);
    // 69 is the first type past the limit. Type 30 is within it but has no group, and both end in
    // report 3525, while a missing entity has its own, 3510.
    uint32_t e = place_entity(3, 1, 1, 69, 0);
    EXPECT_EQ(call_cdecl(kOpen, {e, 0x27000000}), 0u);
    uint32_t unmapped = place_entity(4, 1, 2, 30, 0);  // the table names the failure block
    EXPECT_EQ(call_cdecl(kOpen, {unmapped, 0x27000000}), 0u);
    EXPECT_EQ(names(), (std::vector<std::string>{"report 3510", "report 3525", "report 3525"}));
}

TEST_F(EventSample, AFailedLoadStopsTheOpenAndKeepsTheCopiesLoaded) {
    int loads = 0;
    // The first load writes 40 and succeeds, the second writes 41 and fails. The open then returns
    // 0 with no third load and no free, so slot 0 still names a loaded copy.
    plan(0x4176c0).effect = [&](CpuContext& c) {
        write32(c, arg(c, 0), 40u + static_cast<uint32_t>(loads));
        return ++loads == 2 ? 0u : 1u;
    };
    uint32_t e = place_entity(3, 1, 1, 1, 0);
    EXPECT_EQ(call_cdecl(kOpen, {e, 0x27000000}), 0u);
    EXPECT_EQ(names(), (std::vector<std::string>{"data_path_fmt", "sample_load", "data_path_fmt", "sample_load",
                                                 "report 3624"}));
    EXPECT_EQ(read32(ctx, kSlots), 40u);
}

TEST_F(EventSample, PlayCyclesThroughTheThreeCopies) {
    put32(kSlots, 11);
    put32(kSlots + 4, 12);
    put32(kSlots + 8, 13);
    put32(0x4faebc, 0);
    // Four plays take the index through 0, 1, 2 and 0 again, which leaves it at 1. The refused
    // play below must leave that 1 as it is.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(call_cdecl(kPlay, {}), 1u);
    std::vector<uint32_t> played;
    for (const ActionCall& c : calls_named("sample_play")) played.push_back(c.args[0]);
    EXPECT_EQ(played, (std::vector<uint32_t>{11, 12, 13, 11}));
    // A refused play reports and does not advance.
    calls().clear();
    plan(0x417710).result = 0;
    EXPECT_EQ(call_cdecl(kPlay, {}), 0u);
    EXPECT_EQ(names(), (std::vector<std::string>{"sample_play", "report 3662"}));
    EXPECT_EQ(read32(ctx, 0x4faebc), 1u);
}

TEST_F(EventSample, CloseFreesTheCopiesUntilTheFirstFailure) {
    put32(kSlots, 11);
    put32(kSlots + 4, 12);
    put32(kSlots + 8, 13);
    EXPECT_EQ(call_cdecl(kClose, {}), 1u);
    EXPECT_EQ(count("sample_free"), 3u);
    calls().clear();
    // The slots are not refilled: the close leaves the handles in them, so the second close starts
    // with 11 again, fails at 12 and does not reach 13.
    plan(0x417750).effect = [](CpuContext& c) { return arg(c, 0) == 12 ? 0u : 1u; };
    EXPECT_EQ(call_cdecl(kClose, {}), 0u);
    EXPECT_EQ(names(), (std::vector<std::string>{"sample_free", "sample_free", "report 3696"}));
}

}  // namespace
}  // namespace recomp::test
