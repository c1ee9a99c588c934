// The action sequence.
#include <gtest/gtest.h>

#include "support/presenter_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kRun = 0x409940, kCallback = 0x7E001000;

class Sequence : public PresenterTest {
protected:
    Sequence() {
        sequence_neighbours();
        // The second value is the pass class. Class 2 lets an entity act in both passes, and the
        // counts of 12 and 14 calls further down rest on it.
        set_def(1, 2, 0, 4);
        stand_in<kCallback>("callback", 0);
        stand_in<0x40a440>("step_a", 3, 0);
        stand_in<0x40a600>("step_b", 1);
        stand_in<0x40a750>("engage", 4);
        stand_in<0x40a6e0>("wait", 1);
        stand_in<0x40a710>("special", 1);
        stand_in<0x40b210>("group_exists", 1);
        stand_in<0x40b250>("alert", 1);
        stand_in<0x40b2d0>("step_d", 1);
        stand_in<0x40b380>("finish", 1);
    }
    // The 0x55 is just a recognisable value, found again at 0x4fae3c after a run. Passing 0 as the
    // callback gives a run without callbacks.
    uint32_t run(uint32_t side = 0, uint32_t callback = kCallback) { return call_cdecl(kRun, {side, 0x55, callback}); }
    // Every stage of the mode-6 branch takes its special block.
    void special_every_stage() {
        for (uint32_t s = 0; s < 6; ++s) put32(0x40a3f0 + 4 * s, 0x40a15b);
    }
    // Drops the first argument of each engage call and keeps the other three. In the mode-1 test
    // the last of them counts the stages from 0 to 5.
    std::vector<std::vector<uint32_t>> engages() const {
        std::vector<std::vector<uint32_t>> out;
        for (const ActionCall& c : calls_named("engage")) out.push_back({c.args[1], c.args[2], c.args[3]});
        return out;
    }
};

TEST_F(Sequence, ASideWithNobodyAbleToActRunsThroughAndFinishes) {
    actor(0, 2, 2, 0, 0, 6);  // no points
    actor(1, 3, 3, 1, 9, 6);  // another side
    EXPECT_EQ(run(), 1u);
    // Both callbacks here belong to the entry. With no entity of side 0 holding points, the
    // finishing walk calls no finish, so its pair of callbacks is missing too.
    EXPECT_EQ(names(), (std::vector<std::string>{"callback", "callback", "step_d", "map_marks_reset"}));
    EXPECT_EQ(read32(ctx, 0x4fae3c), 0x55u);
    EXPECT_EQ(read32(ctx, 0x4fae38), kCallback);
    EXPECT_EQ(read32(ctx, 0x4fae5c), 0u);
}

// The running flag is set through its setter before anything else runs and cleared through it after the last
// finish, so a setter put in its place sees both.
TEST_F(Sequence, TheRunningFlagGoesThroughItsSetterAtTheStartAndTheEnd) {
    stand_in<0x40b4c0>("flag_set", 1);
    actor(0, 2, 2, 0, 9, 6);
    EXPECT_EQ(run(), 1u);
    std::vector<std::string> order = names();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order.front(), "flag_set");
    EXPECT_EQ(order.back(), "flag_set");
    EXPECT_EQ(order[order.size() - 2], "callback") << "after the last finish and its callbacks";
    std::vector<ActionCall> sets = calls_named("flag_set");
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].args[0], 1u);
    EXPECT_EQ(sets[1].args[0], 0u);
}

TEST_F(Sequence, EachPassRunsSixSweepsWhenNobodyRunsOut) {
    special_every_stage();
    uint32_t e = actor(0, 2, 2, 0, 9, 6);
    EXPECT_EQ(run(), 1u);
    // One entity times six stages times two passes gives 12.
    EXPECT_EQ(count("special"), 12u);
    EXPECT_EQ(calls_named("finish").size(), 1u) << "the finishing walk";
    EXPECT_EQ(calls_named("finish")[0].args[0], e);
    // Two at entry and two after the single finish.
    EXPECT_EQ(count("callback"), 4u);
}

TEST_F(Sequence, PassClassZeroOrOneWaitsForTheSecondPass) {
    special_every_stage();
    for (uint8_t cls : {0, 1}) {
        // The log keeps growing from run to run, so it is emptied before the second class is
        // counted.
        calls().clear();
        set_def(1, cls, 0, 4);
        actor(0, 2, 2, 0, 9, 6);
        EXPECT_EQ(run(), 1u);
        EXPECT_EQ(count("special"), 6u) << int(cls);
    }
}

TEST_F(Sequence, AModeAbove10DoesNothing) {
    actor(0, 2, 2, 0, 9, 11);
    EXPECT_EQ(run(), 1u);
    // The finishing walk does not look at the mode: the entity still has its 9 points, so it gets
    // its finish and the closing pair of callbacks.
    EXPECT_EQ(names(), (std::vector<std::string>{"callback", "callback", "step_d", "map_marks_reset", "finish",
                                                 "callback", "callback"}));
}

TEST_F(Sequence, SpendingTheLastPointsRepeatsTheSweepAndCallsBackTwice) {
    special_every_stage();
    uint32_t a = actor(0, 2, 2, 0, 9, 6);
    actor(1, 3, 3, 0, 9, 6);
    // Entity a loses all its points during its first special call, in the middle of a sweep; the
    // other entity keeps its 9.
    plan(0x40a710).effect = [a](CpuContext& c) {
        if (arg(c, 0) == a) write8(c, a + 21, 0);
        return 1u;
    };
    EXPECT_EQ(run(), 1u);
    // Entity a acts once. The other acts in the broken sweep, again in its repeat and in the five
    // remaining stages, which makes 7, then 6 times in the second pass: 14 in all.
    EXPECT_EQ(count("special"), 1u + 7u + 6u) << "the first sweep repeats for the other entity";
    std::vector<std::string> n = names_without({"special", "step_d", "map_marks_reset", "finish"});
    EXPECT_EQ(n, std::vector<std::string>(6, "callback")) << "entry, the entity that ran out, the finishing walk";
    calls().clear();
    // The planned effect left a at 0 points, so they are put back to make the second run take the
    // same course.
    write8(ctx, a + 21, 9);
    EXPECT_EQ(run(0, 0), 1u);
    EXPECT_EQ(count("callback"), 0u) << "a null callback is never called";
}

TEST_F(Sequence, TheAdvanceAndEngageBranchByStage) {
    actor(0, 2, 2, 0, 9, 1);
    EXPECT_EQ(run(), 1u);
    std::vector<std::vector<uint32_t>> all = engages();
    ASSERT_GE(all.size(), 6u);
    // The log holds both passes one after the other, so the first six triples are the first pass.
    std::vector<std::vector<uint32_t>> first_pass(all.begin(), all.begin() + 6);
    EXPECT_EQ(first_pass, (std::vector<std::vector<uint32_t>>{{2, 0, 0}, {2, 0, 1}, {2, 0, 2}, {3, 0, 3}, {2, 0, 4},
                                                              {1, 0, 5}}));
    EXPECT_EQ(count("step_a"), 2u * 7u) << "stage 0 advances twice";
    EXPECT_EQ(count("finish"), 1u) << "only the finishing walk: no action was marked";
}

TEST_F(Sequence, TheReactBranchDrawsOnceWithItsLineAndLiftsTheOthersReach) {
    uint32_t e = actor(0, 2, 2, 0, 9, 0);
    uint32_t o = actor(1, 5, 5, 1, 3);
    uint32_t seen = 0;
    // Looks at the other side's entity while the call is under way. Its byte 21 starts at 3, reads
    // 13 here and is 3 again after the run, so the raise of 10 is temporary.
    plan(0x42ff30).effect = [&seen, o](CpuContext& c) {
        if (arg(c, 0) == o) seen = read8(c, o + 21);
        return 1u;
    };
    // Taking the points away in finish stops the entity after one action; otherwise it would act
    // again and the single draw and the two engages would not hold.
    plan(0x40b380).effect = [](CpuContext& c) {
        write8(c, arg(c, 0) + 21, 0);
        return 1u;
    };
    EXPECT_EQ(run(), 1u);
    EXPECT_EQ(seen, 13u);
    EXPECT_EQ(read8(ctx, o + 21), 3);
    std::vector<std::string> all = names();
    ASSERT_GE(all.size(), 16u);
    // Skips the first three calls of the run and compares the next thirteen, hence the check for
    // at least 16 names.
    std::vector<std::string> first(all.begin() + 3, all.begin() + 16);
    EXPECT_EQ(first, (std::vector<std::string>{"map_code_via_table", "map_area_scan", "map_cell_at", "engage", "step_b",
                                               "step_a", "step_b", "random_int_b", "step_a", "engage", "step_a",
                                               "special", "finish"}));
    EXPECT_EQ(calls_named("random_int_b")[0].args, (std::vector<uint32_t>{0, 20, 316, 0x4c0b38}));
    EXPECT_EQ(count("random_int_b"), 1u);
    EXPECT_EQ(engages(), (std::vector<std::vector<uint32_t>>{{11, 0, 0}, {2, 0, 3}}));
    EXPECT_EQ(read8(ctx, e + 21), 0);
}

TEST_F(Sequence, TheHeldPointsComeBackOnlyWhenTaken) {
    struct Case {
        uint8_t pass_class, points;
        uint32_t during, after;
    } cases[] = {{2, 1, 1, 1}, {2, 5, 3, 5}, {1, 5, 3, 5}};
    for (const Case& c : cases) {
        calls().clear();
        set_def(1, c.pass_class, 0, 4);
        uint32_t e = actor(0, 2, 2, 0, c.points, 0);
        std::vector<uint32_t> during;
        // Planned anew for each case, because the effect refers to this round's vector and entity.
        plan(0x40a750).effect = [&during, e](CpuContext& g) {
            if (arg(g, 1) == 2) during.push_back(read8(g, e + 21));
            return 1u;
        };
        EXPECT_EQ(run(), 1u);
        ASSERT_FALSE(during.empty());
        for (uint32_t p : during) EXPECT_EQ(p, c.during) << int(c.points);
        EXPECT_EQ(read8(ctx, e + 21), c.after) << "an entity with fewer than 2 points gains none";
    }
}

TEST_F(Sequence, NoCellAtAnActingEntityEndsTheRunWithZero) {
    actor(0, 2, 2, 0, 9, 0);
    // Byte 66 is the entity's x. No cell exists at x 20, so the lookup for the acting entity
    // fails.
    write8(ctx, entity(0) + 66, 20);
    EXPECT_EQ(run(), 0u);
    EXPECT_EQ(calls_named("report")[0].args[1], 296u);
    EXPECT_EQ(read32(ctx, 0x4fae5c), 1u) << "the running flag stays set";
}

}  // namespace
}  // namespace recomp::test
