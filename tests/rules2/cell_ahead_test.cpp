// Acting on the cell ahead: the push and the clearing before any object, the random kind, the object cases with
// their events, voices and actor bytes, and the mission script's variables; the clear rule on its own.
#include <gtest/gtest.h>

#include "rules2/rules2_fixture.h"
#include "support/game_fixture_rules2.h"

namespace recomp::test {
namespace {

using namespace rules2_data;

constexpr uint32_t kActAhead = 0x46dc60, kClearAhead = 0x46db80;
constexpr uint32_t kPushFn = 0x46d530, kVoicePlayFn = 0x47b660, kEventKFn = 0x410780, kTailHFn = 0x416ad0,
                   kTailIFn = 0x416cf0, kTailJFn = 0x416de0, kEventLFn = 0x46d170, kDef67ValueAFn = 0x4752a0,
                   kOpBFn = 0x43b160, kCounterSetFn = 0x43b180, kUpdateAFn = 0x42f840;

using Calls = std::vector<std::vector<uint32_t>>;

// Runs the act function with its callees replaced by doubles that log their arguments. The actor
// stands on (2, 2) and faces (2, 3); a test fills that cell, acts, and reads the logged calls, the
// actor's bytes and the script variables. The clearing is a double here as well, so it leaves the
// cell unchanged.
class CellAhead : public Rules2Test {
protected:
    CellAhead() {
        put_rules2_data(ctx);
        make_flat_map(6, 6);
        for (uint32_t y = 0; y < 6; ++y)
            for (uint32_t x = 0; x < 6; ++x) set_byte(x, y, 16, 0xff);
        // The double takes its address as a template argument, which a loop variable cannot be,
        // hence the choice between two constants.
        for (uint32_t f : {kPushFn, kClearAhead + 0u})
            register_function(f, f == kPushFn ? rules2_double<kPushFn, 1> : rules2_double<kClearAhead, 1>);
        register_function(kVoicePlayFn, rules2_double<kVoicePlayFn, 3>);
        register_function(kEventKFn, rules2_double<kEventKFn, 6>);
        register_function(kTailHFn, rules2_double<kTailHFn, 5>);
        register_function(kTailIFn, rules2_double<kTailIFn, 4>);
        register_function(kEventLFn, rules2_double<kEventLFn, 4>);
        register_function(kDef67ValueAFn, rules2_double<kDef67ValueAFn, 1>);
        // The fixed answers make the later sums checkable: 17 is what kind 12 stores, and 100 is
        // the amount the counter kinds add to.
        answer(kDef67ValueAFn, 17);
        register_function(kOpBFn, rules2_double<kOpBFn, 1>);
        answer(kOpBFn, 100);
        register_function(kCounterSetFn, rules2_double<kCounterSetFn, 2>);
        register_function(kUpdateAFn, rules2_double<kUpdateAFn, 4>);
        put32(kMissionScriptWord, 0x5c5c);
        actor = place_unit(1, 2, 2, 1, 1, 4);
        write8(ctx, actor + 70, 1);  // facing y + 1: (2, 3)
    }
    uint32_t act() { return call_cdecl(kActAhead, {actor, 0, 0}); }
    uint32_t actor = 0;
};

// The cell holds an entity, a model and an object at once. The entity is handled first and ends
// the act; with its link emptied the model is next, and the object is still untouched. Neither way
// sets script variables.
TEST_F(CellAhead, AnEntityIsPushedAndASetModelCleared) {
    place_unit(2, 2, 3, 2, 1, 4);
    set_byte(2, 3, 16, 2);
    set_byte(2, 3, 11, 11);
    EXPECT_EQ(act(), 1u);
    EXPECT_EQ(calls_to(kPushFn), (Calls{{actor}}));
    EXPECT_TRUE(calls_to(kClearAhead).empty()) << "the model stays";
    EXPECT_TRUE(variables().empty());
    map_log().calls.clear();
    write16(ctx, cell(2, 3) + 7, 0xffff);
    EXPECT_EQ(act(), 1u);
    EXPECT_EQ(calls_to(kClearAhead), (Calls{{actor}}));
    EXPECT_TRUE(calls_to(kEventKFn).empty());
    EXPECT_EQ(byte(2, 3, 11), 11);
}

// The codes do not run in step with the kinds (13 gives 0x32, 14 gives 0x36, 16 gives 0x33), so
// each pair is listed. Kinds 11 to 23 leave the cell empty, 24 to 26 leave another kind, and 27,
// 28, 0 and 71 stay.
TEST_F(CellAhead, ObjectCases) {
    struct Case {
        uint8_t kind;
        bool voice;
        uint32_t code;      // event K's code; 0 none
        uint8_t kind_after;
    } cases[] = {{11, false, 0x30, 0}, {12, true, 0x31, 0}, {13, true, 0x32, 0}, {14, true, 0x36, 0},
                 {15, true, 0x37, 0},  {16, true, 0x33, 0}, {17, true, 0x34, 0}, {18, true, 0x35, 0},
                 {19, true, 0x38, 0},  {20, true, 0x41, 0}, {21, true, 0x39, 0}, {22, true, 0x42, 0},
                 {23, true, 0x43, 0},  {24, false, 0, 37},  {25, false, 0, 36},  {26, false, 0, 71},
                 {27, false, 0, 27},   {28, false, 0, 28},  {0, false, 0, 0},    {71, false, 0, 71}};
    for (const Case& c : cases) {
        map_log().calls.clear();
        set_byte(2, 3, 11, c.kind);
        EXPECT_EQ(act(), 1u);
        Calls voice = c.voice ? Calls{{2, 2, 9}} : Calls{};
        Calls shown = c.code ? Calls{{2, 2, 2, 3, 0x45, c.code}} : Calls{};
        EXPECT_EQ(calls_to(kVoicePlayFn), voice) << int(c.kind);
        EXPECT_EQ(calls_to(kEventKFn), shown) << int(c.kind);
        EXPECT_EQ(byte(2, 3, 11), c.kind_after) << int(c.kind);
        // Variable D holds the kind left after the case, not the one found: kind 24 gives 37.
        // Variables and script follow even when the cell had no object.
        EXPECT_EQ(variables(), (Calls{{'A', 4}, {'B', 2}, {'C', 3}, {'D', c.kind_after}})) << int(c.kind);
        EXPECT_EQ(calls_to(kScriptRunFn), (Calls{{0x5c5c}}));
    }
}

TEST_F(CellAhead, WhatTheCasesChange) {
    // The log is emptied first, so the calls checked after a use belong to that use alone.
    auto use = [&](uint8_t kind) {
        map_log().calls.clear();
        set_byte(2, 3, 11, kind);
        EXPECT_EQ(act(), 1u);
    };
    use(12);
    EXPECT_EQ(read8(ctx, actor + 61), 17);
    for (auto [kind, amount] : {std::pair<uint8_t, uint32_t>{13, 50}, {14, 20}, {15, 10}}) {
        use(kind);
        EXPECT_EQ(calls_to(kCounterSetFn), (Calls{{10, 100 + amount}}));
    }
    // The four bytes are checked only after all four uses: 27 goes from 5 to 6, 28 from 2 to 4 and
    // 29 from 0 to 1, while 26 starts at 6 and may not pass it. A failure here does not tell which
    // kind caused it.
    write8(ctx, actor + 26, 6);
    write8(ctx, actor + 27, 5);
    write8(ctx, actor + 28, 2);
    write8(ctx, actor + 29, 0);
    use(16);
    use(16);
    use(17);
    use(18);
    EXPECT_EQ(read8(ctx, actor + 26), 6) << "stays at 6";
    EXPECT_EQ(read8(ctx, actor + 27), 6);
    EXPECT_EQ(read8(ctx, actor + 28), 4);
    EXPECT_EQ(read8(ctx, actor + 29), 1);
    use(19);
    EXPECT_EQ(read8(ctx, actor + 51), 1);
    EXPECT_EQ(read8(ctx, actor + 58), 4);
    use(20);
    EXPECT_EQ(read8(ctx, actor + 52), 1);
    use(21);
    EXPECT_EQ(read8(ctx, actor + 50), 1);
    use(23);
    EXPECT_EQ(read8(ctx, actor + 42), 1);
    use(24);
    // The cell ahead comes first and the actor's cell last; the value between them is 0 for kind
    // 24 and 1 for kind 25.
    EXPECT_EQ(calls_to(kTailHFn), (Calls{{2, 3, 0, 2, 2}}));
    use(25);
    EXPECT_EQ(calls_to(kTailHFn), (Calls{{2, 3, 1, 2, 2}}));
    set_height(2, 3, 1000);
    use(26);
    // The height passed on is the cell's less 160: 1000 - 160 = 840.
    EXPECT_EQ(calls_to(kUpdateAFn), (Calls{{2, 3, 6, 840}}));
    EXPECT_EQ(calls_to(kTailIFn), (Calls{{2, 3, 2, 2}}));
    use(27);
    // Here the order is the other way round, the actor's cell before the cell ahead.
    EXPECT_EQ(calls_to(kEventLFn), (Calls{{2, 2, 2, 3}}));
}

TEST_F(CellAhead, KindTenBecomesARandomKindAndRunsItsCase) {
    set_byte(2, 3, 11, 10);
    // The scripted draw of 13 has to replace the 10 before the case is chosen: the event then
    // carries the code 0x32 of kind 13, and the counter becomes 100 + 50 = 150.
    map_log().int_draws = {13};
    EXPECT_EQ(act(), 1u);
    EXPECT_EQ(calls_to(kRandomIntBFn), (Calls{{11, 3, 4879, 0x4cc59c}}));
    EXPECT_EQ(calls_to(kEventKFn), (Calls{{2, 2, 2, 3, 0x45, 0x32}}));
    EXPECT_EQ(calls_to(kCounterSetFn), (Calls{{10, 150}}));
}

// A failed case call and a failed script are each reported, but the act still returns 1. Only a
// missing cell ahead makes it return 0, before any variable is set.
TEST_F(CellAhead, FailuresAndReports) {
    answer(kTailHFn, 0);
    answer(kScriptRunFn, 0);
    set_byte(2, 3, 11, 24);
    EXPECT_EQ(act(), 1u);
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{5345, 5413}));
    map_log().calls.clear();
    // Row 5 is the last of the 6 rows, so facing y + 1 leads to row 6.
    write8(ctx, actor + 67, 5);  // facing out of the map
    EXPECT_EQ(act(), 0u);
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{4817}));
    EXPECT_TRUE(variables().empty());
}

// Runs the clearing itself, which the fixture above replaces. The cell ahead has model 2 in slot
// 8, and byte 14 is nonzero so that its reset can be seen.
class ClearAhead : public Rules2Test {
protected:
    ClearAhead() {
        make_flat_map(6, 6);
        register_function(kTailJFn, rules2_double<kTailJFn, 2>);
        actor = place_unit(1, 2, 2, 1, 1, 4);
        write8(ctx, actor + 70, 1);
        set_byte(2, 3, 16, 2);
        set_byte(2, 3, 15, 8);
        set_byte(2, 3, 14, 3);
    }
    uint32_t clear() { return call_cdecl(kClearAhead, {actor}); }
    uint32_t actor = 0;
};

TEST_F(ClearAhead, TheModelAheadIsFreedAndShown) {
    EXPECT_EQ(clear(), 1u);
    EXPECT_EQ(calls_to(kTableEMarkFn), (Calls{{8}}));
    EXPECT_EQ(byte(2, 3, 16), 0xff);
    EXPECT_EQ(byte(2, 3, 14), 0);
    EXPECT_EQ(calls_to(kTailJFn), (Calls{{2, 3}}));
}

// The slot is freed before the link is cleared. A refused slot thus changes nothing and can be
// tried again, whereas a failure of the later call returns 0 with the model already gone.
TEST_F(ClearAhead, Failures) {
    map_log().refused_slots = {8};
    EXPECT_EQ(clear(), 0u);
    EXPECT_EQ(byte(2, 3, 16), 2) << "unchanged when the slot cannot be freed";
    map_log().refused_slots = {};
    answer(kTailJFn, 0);
    EXPECT_EQ(clear(), 0u);
    EXPECT_EQ(byte(2, 3, 16), 0xff) << "the link stays cleared";
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{4752, 4765}));
    // Acting ahead from the same place returns 0 and reports; the clearing returns 1 and is
    // silent.
    write8(ctx, actor + 67, 5);
    EXPECT_EQ(clear(), 1u) << "off the map: nothing done, no report";
    EXPECT_EQ(report_lines().size(), 2u);
}

}  // namespace
}  // namespace recomp::test
