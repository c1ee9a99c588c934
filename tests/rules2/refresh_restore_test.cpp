// The refresh of a side on terrain class 6, the forwarding of event L with the pairs swapped, and the strength
// restoration of the entity ahead or of the actor.
#include <gtest/gtest.h>

#include "rules2/rules2_fixture.h"

namespace recomp::test {
namespace {

// Three guest routines are run against doubles: one that refreshes a side's entities, one that
// forwards an event, and one that restores strength. The Refresh tests place entities on terrain
// of class 6 and elsewhere, then compare bytes +21 and +25 and the cells presented. The Restore
// tests put an actor on (2, 2) facing (3, 2), script the amount through kFlag48Fn, and check which
// of the two entities gained. Several tests call the routine repeatedly on the same map, so bytes
// and scripted answers carry over unless they are set again, while map_log() is cleared where a
// count must start afresh.
constexpr uint32_t kRefresh = 0x4706a0, kEventL = 0x46d170, kRestore = 0x470890;
constexpr uint32_t kPresentEventFFn = 0x40f8f0, kPresentEventLFn = 0x410a20, kFlag48Fn = 0x4753c0,
                   kMaxStrengthFn = 0x475240, kAddStrengthFn = 0x47b180, kPresentEventGFn = 0x40fbe0;

using Calls = std::vector<std::vector<uint32_t>>;

// entity_add_strength: the amount's low byte added, at most 15.
void add_strength(CpuContext& ctx) {
    uint32_t e = arg(ctx, 0);
    map_log().calls.push_back({kAddStrengthFn, {e, arg(ctx, 1)}});
    uint32_t s = read8(ctx, e + 22) + (arg(ctx, 1) & 0xff);
    write8(ctx, e + 22, static_cast<uint8_t>(s > 15 ? 15 : s));
    return_cdecl(ctx, 1);
}
// Has to agree with the cap of 15 in add_strength, since one tells the routine the maximum and the
// other enforces it.
void max_strength(CpuContext& ctx) { return_cdecl(ctx, 15); }

class Refresh : public Rules2Test {
protected:
    Refresh() {
        make_flat_map(6, 6);
        register_function(kPresentEventFFn, rules2_double<kPresentEventFFn, 2>);
        register_function(kPresentEventLFn, rules2_double<kPresentEventLFn, 4>);
        write8(ctx, 0x4feb80 + 23 * 4, 6);  // terrain 4: class 6
        rules_log().max_points = 9;
    }
};

TEST_F(Refresh, ASidesEntitiesOnClassSixAreRefreshed) {
    // Byte +25 loses 2 and stops at 0 instead of wrapping: 3 becomes 1 and 0 stays 0. 0xff is no
    // exception here and becomes 0xfd.
    struct Case {
        uint8_t nerve, after;
    } cases[] = {{2, 0}, {3, 1}, {0xff, 0xfd}, {0, 0}};
    uint32_t id = 1;
    std::vector<uint32_t> entities;
    for (const Case& c : cases) {
        uint32_t e = place_unit(id, id, 1, 2, 1, 1);
        write8(ctx, e + 25, c.nerve);
        set_byte(id, 1, 13, 4);
        entities.push_back(e);
        ++id;
    }
    uint32_t elsewhere = place_unit(7, 1, 3, 2, 1, 1);  // another terrain class
    write8(ctx, elsewhere + 25, 5);
    uint32_t other_side = place_unit(8, 2, 3, 1, 1, 1);
    // This entity stands on class 6 as well, so its side is the one thing that keeps it from being
    // refreshed.
    set_byte(2, 3, 13, 4);
    write8(ctx, other_side + 25, 5);
    EXPECT_EQ(call_cdecl(kRefresh, {2}), 1u);
    for (size_t i = 0; i < entities.size(); ++i) {
        EXPECT_EQ(read8(ctx, entities[i] + 25), cases[i].after) << int(cases[i].nerve);
        EXPECT_EQ(read8(ctx, entities[i] + 21), 9);
    }
    EXPECT_EQ(calls_to(kPresentEventFFn), (Calls{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));
    EXPECT_EQ(read8(ctx, elsewhere + 25), 5);
    EXPECT_EQ(read8(ctx, other_side + 25), 5);
    // Side 0xff refreshes nothing, not even no-side entities.
    map_log().calls.clear();
    write8(ctx, other_side + 69, 0xff);
    EXPECT_EQ(call_cdecl(kRefresh, {0xff}), 1u);
    EXPECT_TRUE(calls_to(kPresentEventFFn).empty());
    // A failed presentation is reported and the pass goes on; a missing record ends it with 0.
    answer(kPresentEventFFn, 0);
    EXPECT_EQ(call_cdecl(kRefresh, {2}), 1u);
    EXPECT_EQ(calls_to(kPresentEventFFn).size(), 4u);
    // Strength 0 makes the record count as missing while its cell still holds id 2. The pass
    // presents entity 1 first, which adds a fifth 8967, then stops at entity 2 with 8922.
    write8(ctx, entity(2) + 22, 0);
    EXPECT_EQ(call_cdecl(kRefresh, {2}), 0u);
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{8967, 8967, 8967, 8967, 8967, 8922}));
}

TEST_F(Refresh, EventLSwapsThePairs) {
    EXPECT_EQ(call_cdecl(kEventL, {1, 2, 3, 4}), 1u);
    EXPECT_EQ(calls_to(kPresentEventLFn), (Calls{{3, 4, 1, 2}}));
    answer(kPresentEventLFn, 0);
    EXPECT_EQ(call_cdecl(kEventL, {1, 2, 3, 4}), 0u);
    EXPECT_EQ(calls_to(kDebugReportFn), (Calls{{0x4bfb5c, 0x4cc6fc, 3987, 0x4cc59c}}));
}

class Restore : public Rules2Test {
protected:
    Restore() {
        make_flat_map(6, 6);
        register_function(kFlag48Fn, rules2_double<kFlag48Fn, 1>);
        // The amount to restore: a receiver at 5 goes to 8, and the actor at 10 goes to 13.
        answer(kFlag48Fn, 3);
        register_function(kMaxStrengthFn, max_strength);
        register_function(kAddStrengthFn, add_strength);
        register_function(kPresentEventGFn, rules2_double<kPresentEventGFn, 3>);
        actor = place_unit(1, 2, 2, 1, 1, 4);
        write8(ctx, actor + 70, 2);  // facing x + 1: (3, 2)
        write8(ctx, actor + 22, 10);
    }
    uint32_t restore() { return call_cdecl(kRestore, {actor}); }
    uint32_t actor = 0;
};

TEST_F(Restore, TheEntityAheadGainsUpToItsMaximum) {
    uint32_t r = place_unit(2, 3, 2, 1, 1, 4);
    write8(ctx, r + 22, 14);
    EXPECT_EQ(restore(), 1u);
    EXPECT_EQ(read8(ctx, r + 22), 15);
    // The amount shown is the real gain: 14 + 3 is capped at 15, so 1 is presented and not 3.
    EXPECT_EQ(calls_to(kPresentEventGFn), (Calls{{3, 2, 1}}));
    EXPECT_EQ(read8(ctx, actor + 22), 10);
}

TEST_F(Restore, WhoMayReceive) {
    // The actor's own side 1 receives without the check. Sides 2 and 3 receive when the check
    // answers 1, but 0xff and 4 do not even then. Whenever the entity ahead is passed over, the
    // actor gains the 3 itself.
    struct Case {
        uint8_t side;
        uint32_t check;
        bool receives;
    } cases[] = {{1, 0, true}, {2, 0, false}, {2, 1, true}, {0xff, 1, false}, {3, 1, true}, {4, 1, false}};
    for (const Case& c : cases) {
        map_log().calls.clear();
        uint32_t r = place_unit(2, 3, 2, c.side, 1, 4);
        write8(ctx, r + 22, 5);
        write8(ctx, actor + 22, 10);
        map_log().progress_check = c.check;
        EXPECT_EQ(restore(), 1u);
        EXPECT_EQ(read8(ctx, r + 22), c.receives ? 8 : 5) << int(c.side) << " " << c.check;
        EXPECT_EQ(read8(ctx, actor + 22), c.receives ? 10 : 13) << int(c.side) << " " << c.check;
    }
}

TEST_F(Restore, TheActorItself) {
    // Nobody ahead: the actor gains; at its maximum: 0 and nothing shown.
    answer(kFlag48Fn, 0);
    EXPECT_EQ(restore(), 1u);
    EXPECT_EQ(calls_to(kPresentEventGFn), (Calls{{2, 2, 0}})) << "amount 0: a gain of 0 is shown";
    map_log().calls.clear();
    write8(ctx, actor + 22, 15);
    // With the entity ahead at 15 as well, neither can gain, so the result is 0 and no event is
    // shown.
    uint32_t r = place_unit(2, 3, 2, 1, 1, 4);
    write8(ctx, r + 22, 15);
    EXPECT_EQ(restore(), 0u);
    EXPECT_TRUE(calls_to(kPresentEventGFn).empty());
    // Facing out of the map: the actor restores itself.
    write8(ctx, actor + 22, 3);
    // Column 5 is the last of the 6, so facing x + 1 points off the map.
    write8(ctx, actor + 66, 5);
    answer(kFlag48Fn, 1);
    EXPECT_EQ(restore(), 1u);
    EXPECT_EQ(read8(ctx, actor + 22), 4);
    // No points: 0 and nothing done; no actor: a report and 0.
    map_log().calls.clear();
    write8(ctx, actor + 21, 0);
    EXPECT_EQ(restore(), 0u);
    // The points are tested before the amount is asked for.
    EXPECT_TRUE(calls_to(kFlag48Fn).empty());
    EXPECT_EQ(call_cdecl(kRestore, {0}), 0u);
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{9087}));
}

}  // namespace
}  // namespace recomp::test
