// The presentation of an action: the kinds' branches, the impact, the reactions and the closing phase.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/action_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kPresent = 0x40bd70, kImpactWord = 0x4fe63c;
constexpr uint32_t kActorType = 3, kTargetType = 4, kActorKind = 20;
using Args = std::vector<uint32_t>;
// One expected call. For a report the source line becomes part of the name and the arguments are
// left empty, so a table can name a report by its line alone.
struct Expected {
    std::string name;
    Args args;
};

class InteractionEffects : public ActionTest {
protected:
    InteractionEffects() {
        presentation_neighbours();
        put32(0x514328, 2);
        set_type(kActorType, 0, 0, 0, 10);
        set_type(kTargetType, 0, 0, 0, 5);
        // The actor and the target stand on the cells that present() passes by default, (1,1) and
        // (3,1).
        actor = place_entity(1, 1, 1, kActorType, 0, kActorKind);
        place_entity(2, 3, 1, kTargetType, 1);
        // Stands in for the frame step. Each frame lowers the fade counter and sets the impact
        // word, so the presentation's waits on these two words come to an end.
        plan(0x40b6f0).effect = [](CpuContext& c) {
            write32(c, 0x4fc0a0, read32(c, 0x4fc0a0) - 1);
            write32(c, kImpactWord, 1);
            return 1u;
        };
    }
    uint32_t present(uint32_t x1 = 1, uint32_t y1 = 1, uint32_t x2 = 3, uint32_t y2 = 1) {
        return call_cdecl(kPresent, {x1, y1, x2, y2, 0, 0});
    }
    // The calls of the spawners and cell updates (and reports), in order.
    std::vector<Expected> effects() const {
        std::vector<Expected> out;
        // Sounds, camera, frames and rules are filtered out, so the tables list just what is
        // spawned or changed on the map. Reports stay in, which makes an unexpected one fail a
        // comparison.
        for (const ActionCall& c : action_doubles().calls)
            if (c.name.rfind("spawn_", 0) == 0 || c.name.rfind("map_cell_update", 0) == 0 || c.name == "report")
                out.push_back({c.name == "report" ? "report " + std::to_string(c.args[1]) : c.name,
                               c.name == "report" ? Args{} : c.args});
        return out;
    }
    // The last report made (the failure exit's own report; the samples are freed after it).
    std::string last_report() const {
        std::vector<std::string> n = names();
        for (auto it = n.rbegin(); it != n.rend(); ++it)
            if (it->rfind("report", 0) == 0) return *it;
        return "";
    }
    uint32_t actor = 0;
};

// EXPECT_EQ on vectors of Expected needs this comparison, and the stream operator below lets a
// mismatch print readable calls, with the arguments in hex.
bool operator==(const Expected& a, const Expected& b) { return a.name == b.name && a.args == b.args; }
std::ostream& operator<<(std::ostream& os, const Expected& e) {
    os << e.name << "(";
    for (uint32_t v : e.args) os << std::hex << v << ",";
    return os << ")";
}

TEST_F(InteractionEffects, TheFirstGroupOfBranches) {
    const uint32_t t = 0x4c10d8;
    struct Case {
        uint32_t block;
        std::vector<Expected> calls;
        size_t join_frames;  // 1 with a shot to wait for, 0 without
    };
    // Rows with no calls set nothing in motion and have no shot to wait for. The row at 0x40ccc5
    // shows that spawning alone does not cause a wait: it makes four effects and still has 0
    // frames.
    const Case cases[] = {
        {0x40cc66, {{"spawn_shot_b", {1, 1, 3, 1, 3, 2, t}}}, 1},
        {0x40ccb4, {}, 0},
        {0x40ccc5,
         {{"spawn_effect_h", {1, 1, 0}},
          {"spawn_cell_effect_k20", {1, 1}},
          {"spawn_cell_effect_k5a", {1, 1}},
          {"spawn_cell_effect_k13", {1, 1, 2}}},
         0},
        {0x40cd74, {{"spawn_cell_effect_k47", {1, 1}}}, 1},
        {0x40cda9, {{"spawn_shot_k22", {1, 1, 3, 1}}}, 1},
        {0x40cdee, {{"spawn_shot_k32", {1, 1, 3, 1, 1, 0}}}, 1},
        {0x40ce35, {{"spawn_shot_k6a", {1, 1, 3, 1, 5, 1}}}, 1},
        {0x40ce7d, {{"spawn_shot_k69", {1, 1, 3, 1, 10, 1, t}}}, 1},
        {0x40ceca, {}, 0},
        {0x40ced3, {{"spawn_shot_k15_k11", {1, 1, 3, 1, 10, 1, t}}}, 1},
        {0x40cf20, {{"spawn_shot_e", {1, 1, 3, 1}}}, 1},
        {0x40cff9, {{"spawn_shot_k49", {1, 1, 3, 1, 4}}}, 1},
        {0x40d02c, {{"spawn_shot_k49", {1, 1, 3, 1, 10}}}, 1},
        {0x40d160, {{"spawn_shot_k6b", {1, 1, 3, 1, 1}}}, 1},
        {0x40d1a6, {{"spawn_shot_k77", {1, 1, 3, 1}}}, 1},
        {0x40d1eb,
         {{"spawn_shot_k15_k11", {1, 1, 3, 1, 9, 1, t}}, {"spawn_shot_k15_k11", {1, 1, 3, 1, 9, 1, 0x4c0fac}}},
         1},
        {0x40d2d8, {{"spawn_shot_k63_k64", {1, 1, 3, 1, 1}}}, 1},
        {0x40d31e, {{"spawn_shot_k70_k71", {1, 1, 3, 1, 1}}}, 1},
        {0x40d364, {{"spawn_shot_c", {1, 1, 3, 1}}}, 1},
        {0x40d3a9, {{"spawn_shot_d", {1, 1, 3, 1}}}, 1},
        {0x40d3ee, {{"spawn_shot_k11_multi", {1, 1, 3, 1}}}, 1},
        {0x40d0fd, std::vector<Expected>(5, Expected{"spawn_shot_k0", {1, 1, 3, 1, 10, 255}}), 1},
    };
    for (const Case& c : cases) {
        calls().clear();
        action_data::route_kind(ctx, kActorKind, c.block);
        EXPECT_EQ(present(), 1u) << std::hex << c.block;
        EXPECT_EQ(effects(), c.calls) << std::hex << c.block;
        // The frames before the closing phase's effect wait: the join's.
        std::vector<std::string> n = names();
        // The sample_play entry is the anchor. The run_frame entries directly after it are the
        // wait: at least one if there is a shot to wait for, none if the next call is something
        // else.
        auto play = std::find(n.begin(), n.end(), "sample_play");
        size_t frames = static_cast<size_t>(std::find_if(play + 1, n.end(), [](const std::string& s) {
                                                return s != "run_frame";
                                            }) - (play + 1));
        // With a wait, the closing's effect wait follows right away (one more frame) before the final wait.
        EXPECT_EQ(frames >= 1, c.join_frames == 1) << std::hex << c.block;
    }
}

TEST_F(InteractionEffects, AFailedSpawnerIsReportedWithItsBranchsLine) {
    struct Case {
        uint32_t block, address;
        std::vector<std::string> reports;
    };
    // A spawner that answers 0 does not end the presentation, and the branch goes on to its next
    // spawn. So the two shots of 0x40d1eb give two reports with different lines, and the five of
    // 0x40d0fd give the same line five times.
    const Case cases[] = {
        {0x40cc66, 0x424250, {"report 2279"}},
        {0x40ccc5, 0x429a80, {"report 2301"}},
        {0x40cff9, 0x427c80, {"report 2433"}},
        {0x40d1eb, 0x4247c0, {"report 2510", "report 2514"}},
        {0x40d42c, 0x4247c0, {"report 2269"}},
        {0x40d0fd, 0x426070, std::vector<std::string>(5, "report 2477")},
    };
    for (const Case& c : cases) {
        calls().clear();
        action_data::route_kind(ctx, kActorKind, c.block);
        // The plan outlives the row. The old result is put back below so that the next row fails
        // its own spawner and no other.
        uint32_t before = plan(c.address).result;
        plan(c.address).result = 0;
        EXPECT_EQ(present(), 1u);
        std::vector<std::string> reports;
        for (const std::string& n : names())
            if (n.rfind("report", 0) == 0) reports.push_back(n);
        EXPECT_EQ(reports, c.reports) << std::hex << c.block;
        plan(c.address).result = before;
    }
}

TEST_F(InteractionEffects, AVolleyOfSevenTargetsPassesThreeTargetsPerValue) {
    action_data::route_kind(ctx, kActorKind, 0x40cf65);
    set_type(9, 0, 0, 0);
    // Seven entities stand on (0,4) to (6,4) with marks from 0x50 to 0x5C. The shots are numbered
    // in scan order and the value passed is that number divided by 3, so shots 0 to 2 pass 0, 3 to
    // 5 pass 1 and shot 6 passes 2.
    for (uint32_t i = 0; i < 7; ++i) {
        place_entity(10 + i, i, 4, 9, 1);
        mark(i, 4, static_cast<uint8_t>(0x50 + 2 * i));
    }
    mark(7, 4, 0x50);  // marked but empty
    // This cell does have an entity, so its mark, one below 0x50, is the reason it gets no shot.
    mark(7, 5, 0x4F);
    place_entity(30, 7, 5, 9, 1);
    EXPECT_EQ(present(), 1u);
    std::vector<uint32_t> values;
    for (const ActionCall& c : calls_named("spawn_shot_k61")) values.push_back(c.args[4]);
    EXPECT_EQ(values, (std::vector<uint32_t>{0, 0, 0, 1, 1, 1, 2}));
    EXPECT_EQ(calls_named("spawn_shot_k61")[6].args, (Args{1, 1, 6, 4, 2}));
}

TEST_F(InteractionEffects, TheShotLoopsOverMarkedCells) {
    set_type(9, 0, 0, 0);
    place_entity(10, 0, 4, 9, 1);
    mark(0, 4, 80);
    place_entity(13, 1, 4, 9, 1);
    mark(1, 4, 90);  // also a floating text's mark: the scan needs its entity
    place_entity(11, 2, 4, 9, 1);
    mark(2, 4, 94);
    place_entity(12, 3, 4, 9, 1);
    mark(3, 4, 95);
    mark(5, 4, 85);  // marked, no entity
    action_data::route_kind(ctx, kActorKind, 0x40d077);
    present();
    // Marks 80, 90 and 94 are shot at and 95 is not. The cell marked 85 is inside that range but
    // has no entity. The last argument counts the shots made, not the cells passed over.
    EXPECT_EQ(effects(), (std::vector<Expected>{{"spawn_shot_k0", {1, 1, 0, 4, 10, 0}},
                                                {"spawn_shot_k0", {1, 1, 1, 4, 10, 1}},
                                                {"spawn_shot_k0", {1, 1, 2, 4, 10, 2}}}));
    calls().clear();
    action_data::route_kind(ctx, kActorKind, 0x40d269);
    present();
    // This branch picks the cell marked 90 and leaves 80 and 94 alone, although they hold entities
    // too.
    EXPECT_EQ(effects(), (std::vector<Expected>{{"spawn_shot_k15_k11", {1, 1, 1, 4, 9, 1, 0x4c10d8}}}));
}

// --- Impact ---------------------------------------------------------------------------------------------------

TEST_F(InteractionEffects, TheImpactBranches) {
    // The dword at byte 1 of a cell is its height. 640 comes back in the arguments of the rising
    // effect and of the cell update.
    put32(cell(3, 1) + 1, 640);
    struct Case {
        uint32_t block;
        std::vector<Expected> calls;
    };
    const Case cases[] = {
        {0x40d4fa, {{"spawn_cell_effect_k50", {3, 1, 0, 1}}}},
        {0x40d52c, {{"spawn_cell_effect_k50", {3, 1, 0, 1}}}},
        {0x40d55e, {{"spawn_cell_effect_k50", {3, 1, 0, 0}}}},
        {0x40d5f8, {{"map_cell_update_c", {3, 1}}, {"spawn_cell_effect_k24", {3, 1}}}},
        {0x40d63a, {{"spawn_cell_effect_k72", {3, 1, 150, 0}}, {"spawn_cell_effect_k75", {3, 1, 0}}}},
        {0x40d70b, {{"spawn_effect_i", {9600, 3200, 640, 0}}}},
        {0x40d76a, {{"map_cell_update_b", {3, 1}}, {"spawn_effect_c", {3, 1}}}},
        {0x40d7ac, {{"spawn_cell_effect_k13", {3, 1, 2}}, {"spawn_effect_h", {3, 1, 0}}}},
        {0x40d803,
         {{"spawn_effect_h", {3, 1, 0}}, {"spawn_cell_effect_k20", {3, 1}}, {"spawn_cell_effect_k5a", {3, 1}}}},
        {0x40d87d, {{"spawn_cell_effect_k36_k44", {3, 1, 0}}}},
        {0x40d8ad,
         {{"spawn_effect_h", {3, 1, 0}}, {"spawn_cell_effect_k20", {3, 1}}, {"spawn_cell_effect_k5a", {3, 1}}}},
        {0x40d927, {{"map_cell_update_a", {3, 1, 3, 640}}}},
        {0x40da07, {}},
    };
    for (const Case& c : cases) {
        calls().clear();
        // The kind branch 0x40ceca spawns nothing, as the first group's table shows, so each
        // effect logged here belongs to the impact block.
        action_data::route_kind(ctx, kActorKind, 0x40ceca, c.block);
        EXPECT_EQ(present(), 1u) << std::hex << c.block;
        EXPECT_EQ(effects(), c.calls) << std::hex << c.block;
    }
}

TEST_F(InteractionEffects, KindsSixAnd47SkipTheImpactSwitch) {
    for (uint32_t kind : {6u, 47u}) {
        calls().clear();
        // The presentation takes the kind from byte 63 of the actor, so the byte and the routing
        // have to change together.
        write8(ctx, actor + 63, static_cast<uint8_t>(kind));
        action_data::route_kind(ctx, kind, 0x40ceca);
        EXPECT_EQ(present(), 1u);
        EXPECT_TRUE(effects().empty()) << kind;
    }
}

TEST_F(InteractionEffects, TheNineCellUpdatesReadTheTargetsHeightAgainEachTime) {
    put32(cell(3, 1) + 1, 100);
    // The height is changed while the centre cell is updated, the one call whose third argument is
    // 4. The six updates before it and the centre itself carry 100; the two after it carry 200. A
    // height read once at the start would give 100 throughout.
    plan(0x42f840).effect = [this](CpuContext& c) {
        if (arg(c, 2) == 4) put32(cell(3, 1) + 1, 200);
        return 1u;
    };
    action_data::route_kind(ctx, kActorKind, 0x40ceca, 0x40d93d);
    present();
    // The order is part of the check: the column left of the target, the one to its right, then
    // its own, each with the middle row first, then the row above and the row below.
    EXPECT_EQ(effects(), (std::vector<Expected>{{"map_cell_update_a", {2, 1, 3, 100}},
                                                {"map_cell_update_a", {2, 0, 3, 100}},
                                                {"map_cell_update_a", {2, 2, 3, 100}},
                                                {"map_cell_update_a", {4, 1, 3, 100}},
                                                {"map_cell_update_a", {4, 0, 3, 100}},
                                                {"map_cell_update_a", {4, 2, 3, 100}},
                                                {"map_cell_update_a", {3, 1, 4, 100}},
                                                {"map_cell_update_a", {3, 0, 3, 200}},
                                                {"map_cell_update_a", {3, 2, 3, 200}}}));
}

TEST_F(InteractionEffects, TheRuleStepMarksTheActorUnlessTheRuleFails) {
    action_data::route_kind(ctx, kActorKind, 0x40ceca, 0x40d65c);
    write8(ctx, 0x509e32, 2);
    EXPECT_EQ(present(), 1u);
    EXPECT_EQ(calls_named("entity_rule_c")[0].args[0], 2u);
    EXPECT_EQ(calls_named("entity_rule_c")[0].args[1], 24u);
    EXPECT_EQ(calls_named("entity_rule_c")[0].args[2], 0x4c0f08u);
    EXPECT_EQ(calls_named("entity_rule_b")[0].args, (Args{2}));
    EXPECT_EQ(read8(ctx, actor + 86), 11u);
    EXPECT_EQ(read32(ctx, 0x4fea4c), 1u);
    // entity_rule_b refusing: the failure exit, nothing marked.
    calls().clear();
    // The first run left 11 and 1 in these places. They are cleared so that the zeros checked
    // after the refusal show that nothing was written.
    write8(ctx, actor + 86, 0);
    put32(0x4fea4c, 0);
    plan(0x4798c0).result = 0;
    EXPECT_EQ(present(), 0u);
    EXPECT_EQ(last_report(), "report 2752");
    EXPECT_EQ(read8(ctx, actor + 86), 0u);
    EXPECT_EQ(read32(ctx, 0x4fea4c), 0u);
    EXPECT_EQ(count("entity_set_byte86"), 0u);
    EXPECT_EQ(calls_named("strtab_select").size(), 1u) << "the failure exit keeps table 3";
    // The word that counts the floating texts is -1 after the failure exit, the value with which
    // the frame step draws none of them.
    EXPECT_EQ(read32(ctx, 0x4faed8), 0xFFFFFFFFu);
}

// The rule step stores the actor's mark itself, in place of the entity table's byte setter (an inlined callee),
// and only after the rule has passed: a stand-in at the setter's address sees no call, the rule is asked while
// neither the byte nor the in-place mark is made, and a rule that fails leaves both unmade.
TEST_F(InteractionEffects, TheRuleStepStoresTheMarkInPlaceOfTheByteSetter) {
    stand_in<0x477970>("entity_set_byte86", 2, 0);
    action_data::route_kind(ctx, kActorKind, 0x40ceca, 0x40d65c);
    for (uint32_t rule : {1u, 0u}) {
        SCOPED_TRACE(rule ? "the rule passes" : "the rule fails");
        calls().clear();
        write8(ctx, actor + 86, 0);
        put32(0x4fea4c, 0);
        ctx.in_place_counts.clear();
        bool marked_before_rule = true;
        plan(0x4798c0).effect = [&](CpuContext& c) {
            marked_before_rule = read8(c, actor + 86) != 0 || c.in_place_counts.contains(0x477970);
            return rule;
        };
        ctx.trace_calls = true;
        EXPECT_EQ(present(), rule);
        ctx.trace_calls = false;
        EXPECT_FALSE(marked_before_rule) << "the mark follows the rule";
        EXPECT_EQ(count("entity_set_byte86"), 0u) << "the setter is not called";
        // at() throws when the address has no entry, which is the normal case for a rule that
        // fails, so contains() is asked first.
        EXPECT_EQ(ctx.in_place_counts.contains(0x477970) ? ctx.in_place_counts.at(0x477970) : 0u, rule);
        EXPECT_EQ(read8(ctx, actor + 86), rule ? 11u : 0u);
        EXPECT_EQ(read32(ctx, 0x4fea4c), rule);
    }
}

TEST_F(InteractionEffects, TheFailureExitGivesBackTheSamplesLoadedSoFar) {
    set_type(9, 0, 0, 0);
    place_entity(10, 0, 4, 9, 1);
    mark(0, 4, 0x5D);                                      // a text sound (slot 2)
    action_data::route_group_sound(ctx, kActorKind, 0x40c837);  // a group sound (slot 1)
    action_data::route_kind(ctx, kActorKind, 0x40ceca, 0x40d65c);
    plan(0x4798c0).result = 0;
    EXPECT_EQ(present(), 0u);
    std::vector<uint32_t> freed;
    for (const ActionCall& c : calls_named("sample_free")) freed.push_back(c.args[0]);
    // The slots are given back in reverse order: the text's sound, the group's, then the one in
    // slot 0.
    EXPECT_EQ(freed, (std::vector<uint32_t>{2, 1, 0}));
    std::vector<std::string> n = names();
    EXPECT_EQ(std::count(n.begin(), n.end(), "report 2752"), 1);
    EXPECT_EQ(calls_named("strtab_select").size(), 1u);
}

TEST_F(InteractionEffects, TheRuleStepWithoutAnActorIsReportedAndLeftOut) {
    // With both cells the same the presentation goes by kind 36 and not by the actor's own kind
    // 20, so kind 36 is the one to route.
    action_data::route_kind(ctx, 36, 0x40ceca, 0x40d65c);
    EXPECT_EQ(present(1, 1, 1, 1), 1u);
    EXPECT_EQ(count("entity_rule_c"), 0u);
    EXPECT_EQ(count("report"), 1u);
}

TEST_F(InteractionEffects, TheRisingEffectNeedsAnObjectAndItsFailureEndsThePresentation) {
    action_data::route_kind(ctx, kActorKind, 0x40ceca, 0x40d70b);
    // 0xFFFF in the word at byte 5 of a cell means that no object stands there.
    write16(ctx, cell(3, 1) + 5, 0xFFFF);
    // No object on the target cell: reported, left out (the closing phase has no texts to place).
    EXPECT_EQ(present(), 1u);
    EXPECT_EQ(count("spawn_effect_i"), 0u);
    calls().clear();
    write16(ctx, cell(3, 1) + 5, 3 + 8);
    // A missing object just leaves the effect out and the answer stays 1. A spawner that answers 0
    // at this point ends the presentation, unlike the shot spawners of the kind branches, whose
    // failure is reported and passed over.
    plan(0x42a9d0).result = 0;
    EXPECT_EQ(present(), 0u);
    EXPECT_EQ(last_report(), "report 2771");
}

// --- Reactions ------------------------------------------------------------------------------------------------

TEST_F(InteractionEffects, CellsMarked92TurnTheirEntities) {
    set_type(9, 0, 0, 0);
    uint32_t e = place_entity(10, 0, 4, 9, 1);
    place_entity(11, 1, 4, 9, 1);
    mark(0, 4, 92);
    mark(1, 4, 92);
    // The second entity leaves with the shot.
    action_data::route_kind(ctx, kActorKind, 0x40d160);
    plan(0x425ca0).effect = [this](CpuContext& c) {
        write8(c, entity(11) + 22, 0);
        return 1u;
    };
    EXPECT_EQ(present(), 1u);
    std::vector<ActionCall> turns = calls_named("logic_entity_turn");
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(turns[0].args, (Args{e, actor, 4}));
    // The turn is called even for the missing entity, with 0 in place of its address, directly
    // after report 2884.
    EXPECT_EQ(turns[1].args, (Args{0, actor, 4}));
    std::vector<std::string> n = names();
    auto report = std::find(n.begin(), n.end(), "report 2884");
    ASSERT_NE(report, n.end());
    EXPECT_EQ(*(report + 1), "logic_entity_turn");
}

TEST_F(InteractionEffects, TwoKindFiveTextsOnClass12EntitiesPlayTheSoundOnce) {
    // The class of the type decides what mark 0x5D means: on class 12 it gives a text of kind
    // five, while the tests of kind three use the same mark on other classes.
    set_type(12, 12, 2, 0);
    uint32_t a = place_entity(10, 0, 4, 12, 1);
    write8(ctx, a + 25, 200);
    place_entity(11, 1, 4, 12, 1);
    mark(0, 4, 0x5D);
    mark(1, 4, 0x5D);
    EXPECT_EQ(present(), 1u);
    std::vector<ActionCall> loads = calls_named("sample_load");
    // Two texts ask for the same sound but there are two loads in total: the kind's own and one
    // shared by both texts.
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1].args[4], 81u);
    EXPECT_EQ(loads[1].text, "d8/" + action_data::sound_name(0x4c1188));
    EXPECT_EQ(count("spawn_cell_effect_k3"), 2u);
    // The byte at +25 is doubled and cut to 8 bits: 2 x 200 = 400, and 400 - 256 = 144.
    EXPECT_EQ(calls_named("spawn_cell_effect_k3")[0].args, (Args{0, 4, 144}));  // 2 x 200 in 8 bits
    EXPECT_EQ(calls_named("spawn_effect_h")[0].args, (Args{0, 4, 144}));
    EXPECT_EQ(count("table_a_set_active"), 2u);
    EXPECT_EQ(calls_named("table_a_set_active")[0].args, (Args{11, 5}));
    // The kind's sound and the kind-5 sound are played: the kind's by the join, the other once.
    EXPECT_EQ(count("sample_play"), 2u);
}

TEST_F(InteractionEffects, KindFiveTextsWithoutACellOrEntityTakeTheFailureExit) {
    set_type(12, 12, 2, 0);
    place_entity(10, 0, 4, 12, 1);
    mark(0, 4, 0x5D);
    // The entity leaves during the impact.
    action_data::route_kind(ctx, kActorKind, 0x40d160);
    plan(0x425ca0).effect = [this](CpuContext& c) {
        write8(c, entity(10) + 22, 0);
        return 1u;
    };
    // For a text of kind five a missing entity ends the presentation with 0. Texts of kind two and
    // three in the same position are reported and the presentation goes on.
    EXPECT_EQ(present(), 0u);
    EXPECT_EQ(last_report(), "report 2938");
}

TEST_F(InteractionEffects, KindThreeTextsChooseTheirEffectsByOutcomeAndType) {
    struct Case {
        uint32_t block;  // the kind branch, which sets the outcome
        uint8_t cls, kind121, size;
        std::vector<Expected> calls;
    };
    // The same mark gives different effects. After 0x40ceca a kind121 of 3 gives spawn_effect_h;
    // with 0 there, size 1 gives spawn_effect_a and spawn_effect_b, and size 0 the k18_k51 effect.
    // After 0x40cd74 size shows in the last argument of spawn_effect_a, 1 for size 0 and 2 for
    // size 1.
    const Case cases[] = {
        {0x40ceca, 0, 0, 1, {{"spawn_effect_a", {1, 1, 0, 4, 2}}, {"spawn_effect_b", {0, 4}}}},
        {0x40ceca, 0, 3, 1, {{"spawn_effect_h", {0, 4, 2}}}},
        {0x40ceca, 0, 0, 0, {{"spawn_cell_effect_k18_k51", {0, 4}}}},
        {0x40cd74, 0, 0, 0, {{"spawn_cell_effect_k47", {1, 1}}, {"spawn_effect_a", {1, 1, 0, 4, 1}}}},
        {0x40cd74, 0, 0, 1, {{"spawn_cell_effect_k47", {1, 1}}, {"spawn_effect_a", {1, 1, 0, 4, 2}}}},
        {0x40d02c, 0, 3, 1, {{"spawn_shot_k49", {1, 1, 3, 1, 10}}, {"spawn_effect_j", {0, 4}}}},
        {0x40ccb4, 0, 0, 0, {{"spawn_cell_effect_k17_k43", {0, 4}}}},
        {0x40ccb4, 0, 0, 1, {{"spawn_effect_a", {1, 1, 0, 4, 2}}}},
        {0x40ccb4, 16, 0, 1, {{"spawn_effect_e", {0, 4, 0}}}},
    };
    for (const Case& c : cases) {
        calls().clear();
        // Type 9 is written anew for each row, since its class, kind121 and size are what the row
        // varies.
        set_type(9, c.cls, c.kind121, c.size);
        place_entity(10, 0, 4, 9, 1);
        mark(0, 4, 0x5D);
        action_data::route_kind(ctx, kActorKind, c.block);
        EXPECT_EQ(present(), 1u);
        EXPECT_EQ(effects(), c.calls) << std::hex << c.block << " " << int(c.cls) << " " << int(c.kind121) << " "
                                      << int(c.size);
    }
}

TEST_F(InteractionEffects, AKindThreeTextWhoseEntityIsGoneIsReportedAndSkipped) {
    set_type(9, 0, 0, 0);
    place_entity(10, 0, 4, 9, 1);
    mark(0, 4, 0x5D);
    action_data::route_kind(ctx, kActorKind, 0x40d160);
    plan(0x425ca0).effect = [this](CpuContext& c) {
        write8(c, entity(10) + 22, 0);
        return 1u;
    };
    EXPECT_EQ(present(), 1u);
    // The shot was already made when the entity went, so it is logged first. The text then gives
    // report 3036 and no effect, and the answer is still 1.
    EXPECT_EQ(effects(), (std::vector<Expected>{{"spawn_shot_k6b", {1, 1, 3, 1, 1}}, {"report 3036", {}}}));
}

TEST_F(InteractionEffects, KindTwoTextsChooseByTheLastTextEntity) {
    set_type(9, 0, 0, 1);
    place_entity(10, 0, 4, 9, 1);
    mark(0, 4, 0x5C);
    place_entity(11, 1, 4, 9, 0xFF);
    mark(1, 4, 0x5C);
    action_data::route_kind(ctx, kActorKind, 0x40ceca);
    EXPECT_EQ(present(), 1u);
    EXPECT_EQ(effects(), (std::vector<Expected>{{"spawn_effect_a", {1, 1, 0, 4, 0}},
                                                {"spawn_effect_a", {1, 1, 1, 4, 0}}}));
    calls().clear();
    // Changing byte 69 of the later entity alone switches both texts from spawn_effect_a to
    // spawn_shot_a. The choice is made once, from the last text's entity, and applies to the
    // earlier text too.
    write8(ctx, entity(11) + 69, 1);
    present();
    EXPECT_EQ(effects(), (std::vector<Expected>{{"spawn_shot_a", {1, 1, 0, 4, 0}}, {"spawn_shot_a", {1, 1, 1, 4, 0}}}));
}

// --- Closing --------------------------------------------------------------------------------------------------

TEST_F(InteractionEffects, TheAnimationLengthAndTheTableFCalls) {
    write8(ctx, actor + 86, 4);
    // The length is 40 when asked with 4, the value in the actor's byte 86, and 0 otherwise. The
    // closing phase then has to run at least 40 frames.
    plan(0x405460).effect = [](CpuContext& c) { return arg(c, 0) == 4 ? 40u : 0u; };
    EXPECT_EQ(present(), 1u);
    EXPECT_EQ(count("table_f_value_b"), 1u);
    EXPECT_EQ(count("table_f_value_c"), 1u);
    EXPECT_GE(count("run_frame"), 40u);
    // With 0 or 11 in byte 86 the first table F call is left out and the second is still made.
    for (uint8_t flag : {0, 11}) {
        calls().clear();
        write8(ctx, actor + 86, flag);
        present();
        EXPECT_EQ(count("table_f_value_b"), 0u);
        EXPECT_EQ(count("table_f_value_c"), 1u);
    }
    calls().clear();
    write8(ctx, actor + 86, 4);
    // A type of 55 in byte 76 leaves out both table F calls, even with 4 in byte 86. The actor's
    // type is put back below, before the failures are tried.
    write8(ctx, actor + 76, 55);
    present();
    EXPECT_EQ(count("table_f_value_b") + count("table_f_value_c"), 0u);
    // Failures of the table F calls end the presentation.
    write8(ctx, actor + 76, kActorType);
    calls().clear();
    plan(0x4054d0).result = 0;
    EXPECT_EQ(present(), 0u);
    EXPECT_EQ(last_report(), "report 3384");
    calls().clear();
    // The first call has to succeed again, or the presentation would end there with report 3384
    // and never reach the second one.
    plan(0x4054d0).result = 1;
    plan(0x405d40).result = 0;
    EXPECT_EQ(present(), 0u);
    EXPECT_EQ(last_report(), "report 3417");
}

TEST_F(InteractionEffects, TheTextsArePlacedAtTheirProjectedPositions) {
    set_type(9, 0, 0, 0);
    place_entity(10, 0, 4, 9, 1);
    mark(0, 4, 0x5A);
    place_entity(11, 1, 4, 9, 1);
    mark(1, 4, 0x5A);
    int projection = 0;
    // The projections are told apart by their number: 1 and 2 are the camera's, 3 and 4 belong to
    // the two texts. Call 4 writes x 104 and y 50 but answers 0, so its text keeps the x and gets
    // y 0.
    plan(0x403960).effect = [&](CpuContext& c) {
        ++projection;
        if (projection <= 2) return 0u;  // the camera's two
        write32(c, arg(c, 1), 100 + static_cast<uint32_t>(projection));
        write32(c, arg(c, 1) + 4, 50);
        return projection == 4 ? 0u : 1u;
    };
    EXPECT_EQ(present(), 1u);
    EXPECT_EQ(read32(ctx, 0x4fbe90), 103u);
    EXPECT_EQ(read32(ctx, 0x4fbf08), 50u);
    EXPECT_EQ(read32(ctx, 0x4fbe90 + 4), 104u);
    EXPECT_EQ(read32(ctx, 0x4fbf08 + 4), 0u) << "behind the projection plane: y 0";
}

TEST_F(InteractionEffects, AFirstTextBehindTheProjectionPlaneGetsX0AndALaterOneThePreviousX) {
    set_type(9, 0, 0, 0);
    for (uint32_t i = 0; i < 3; ++i) {
        place_entity(10 + i, i, 4, 9, 1);
        mark(i, 4, 0x5A);
    }
    int projection = 0;
    plan(0x403960).effect = [&](CpuContext& c) {
        ++projection;
        if (projection <= 2) {  // the camera's: they leave the pair written
            write32(c, arg(c, 1), 777);
            write32(c, arg(c, 1) + 4, 60);
            return 1u;
        }
        if (projection == 4) {
            write32(c, arg(c, 1), 321);
            write32(c, arg(c, 1) + 4, 40);
            return 1u;
        }
        // Calls 3 and 5 answer 0 and write nothing. The first text then has x 0, not the camera's
        // 777, and the third has 321, left over from the second. So the texts share one pair of
        // coordinates that starts at zero and is not cleared between them.
        return 0u;
    };
    EXPECT_EQ(present(), 1u);
    EXPECT_EQ(read32(ctx, 0x4fbe90), 0u);
    EXPECT_EQ(read32(ctx, 0x4fbe90 + 4), 321u);
    EXPECT_EQ(read32(ctx, 0x4fbf08 + 4), 40u);
    EXPECT_EQ(read32(ctx, 0x4fbe90 + 8), 321u);
    EXPECT_EQ(read32(ctx, 0x4fbf08 + 8), 0u);
}

TEST_F(InteractionEffects, TheFailureTailDropsTheReportAndRestoresTheSavedRegisters) {
    // A frame as the function's prologue leaves it: ebp saved, then ebx, esi, edi, and the report's arguments.
    uint32_t top = ctx.esp;
    // Below the saved ebp lie 8 bytes of locals, 12 of saved registers and 12 of arguments, 32 in
    // all. With the frame at top - 32, the stack pointer set further down is again top - 64.
    ctx.esp = top - 64;
    uint32_t frame = ctx.esp + 32;
    write32(ctx, frame, 0xEEEE0000);          // the caller's ebp
    write32(ctx, frame + 4, 0x00401234);      // the return address
    write32(ctx, frame - 8 - 4, 0xB0B0);      // ebx, pushed first
    write32(ctx, frame - 8 - 8, 0x5151);      // esi
    write32(ctx, frame - 8 - 12, 0xD1D1);     // edi
    uint32_t esp = frame - 8 - 12 - 12;       // three report arguments
    ctx.esp = esp;
    ctx.ebp = frame;
    // A nonzero value beforehand makes the 0 of the failure answer visible.
    ctx.eax = 7;
    // The tail is entered directly by its address, without the rest of the function, which is why
    // the frame is built by hand.
    ctx.guest_functions.find(0x40e0cf)(ctx);
    EXPECT_EQ(ctx.eax, 0u);
    EXPECT_EQ(ctx.ebx, 0xB0B0u);
    EXPECT_EQ(ctx.esi, 0x5151u);
    EXPECT_EQ(ctx.edi, 0xD1D1u);
    EXPECT_EQ(ctx.ebp, 0xEEEE0000u);
    EXPECT_EQ(ctx.esp, frame + 8) << "returned past the return address";
}

}  // namespace
}  // namespace recomp::test
