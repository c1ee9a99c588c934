// The turn state, the end-of-turn processing and the turn advance.
#include <gtest/gtest.h>

#include "support/game_fixture_turn_screen.h"

namespace recomp::test {
namespace {

using namespace turn_at;

// Tests the turn state's accessors and its saving, then the end of a turn in kEndProcess, and last
// kAdvance, which calls it. TurnEnd runs kEndProcess with the functions it calls doubled and
// checks its result, the scripts and the side states. Advance doubles kEndProcess itself and
// checks what its caller makes of the outcome. The two halves meet in two values: the result,
// which picks the next phase, and the side byte, where 255 means the step of no side and lets the
// next round follow at once.
constexpr uint32_t kSetPhase = 0x47dbc0, kGetPhase = 0x47dbd0, kWrite = 0x47dbe0, kRead = 0x47dc20;
constexpr uint32_t kEndProcess = 0x47d600, kAdvance = 0x47dc60;
constexpr uint32_t kFileWrite = 0x438bf0, kFileRead = 0x438bd0;
constexpr uint32_t kCountA = 0x43b700, kCheckC = 0x43b1f0, kUpdateB = 0x43b410, kUpdateA = 0x43b320,
                   kUpdateC = 0x43b490, kAdvanceTurn = 0x43b2a0, kOpB = 0x43b160, kOpG = 0x43b6e0,
                   kOpK = 0x43b930, kOpL = 0x43b960, kOpH = 0x43b770, kSidePoints = 0x43aff0,
                   kSidePointsSet = 0x43b0a0, kShareOption = 0x43b270;
constexpr uint32_t kMapRefresh = 0x419d50, kMisboxB = 0x45ff00, kMisboxC = 0x45ff60, kMisboxUpdate = 0x45fdb0,
                   kKind4Event = 0x470ab0, kMapUpdate = 0x42ed60, kSetVariable = 0x4402a0, kScriptRun = 0x43f6e0,
                   kActionSequence = 0x409940, kLocalPlayer = 0x436980;
constexpr uint32_t kEntityTable = 0x477ad0, kDef67Refresh = 0x47a8c0, kRuleB = 0x4798c0,
                   kResetFields = 0x480bc0, kTextinputClear = 0x481dc0, kHandOverGet = 0x4822f0,
                   kHandOverSet = 0x4822e0, kSamplePlay = 0x436ef0, kLoadPicture = 0x47ea90;
// Our own block addresses for the rank tables, in rank order.
constexpr uint32_t kViewerTable = 0x47d9dc, kOutcomeTable = 0x47d9ec;
constexpr uint32_t kOnlooker = 0x47d800, kLocal = 0x47d810, kOpening = 0x47d820;
constexpr uint32_t kState2 = 0x47d900, kState3 = 0x47d910, kState4 = 0x47d920, kNone = 0x47d930;

// --- The turn state ---------------------------------------------------------------------------------------------

TEST_F(TurnScreenTest, PhaseAccessorsKeepAnyValue) {
    EXPECT_EQ(call_cdecl(kSetPhase, {0xFFFFFFFFu}), 0xFFFFFFFFu);
    EXPECT_EQ(call_cdecl(kGetPhase, {}), 0xFFFFFFFFu);
    EXPECT_EQ(read32(ctx, phase), 0xFFFFFFFFu);
}

TEST_F(TurnScreenTest, WriteThenReadRestoresTheWholeRecord) {
    std::vector<uint8_t> file;
    // The bytes run 3, 10, 17 and so on and do not repeat within 256 positions, so a record
    // restored one byte out of place does not match.
    for (uint32_t i = 0; i < 1100; ++i) write8(ctx, state + i, static_cast<uint8_t>(i * 7 + 3));
    std::vector<uint8_t> before = get_bytes(state, 1100);
    // Appends what is written, so the record may arrive in one piece or several; the size check
    // after the call still wants 1100 bytes in all.
    effect(kFileWrite, [&](CpuContext& c) {
        for (uint32_t i = 0; i < arg(c, 2); ++i) file.push_back(read8(c, arg(c, 1) + i));
        return 1u;
    });
    // Keeps no position: a read starts at the first byte of the file whenever it is called.
    effect(kFileRead, [&](CpuContext& c) {
        for (uint32_t i = 0; i < arg(c, 2) && i < file.size(); ++i) write8(c, arg(c, 1) + i, file[i]);
        return 1u;
    });
    EXPECT_EQ(call_cdecl(kWrite, {0x55}), 1u);
    ASSERT_EQ(file.size(), 1100u);
    // Wiping the record first ensures that the bytes compared below came from the file.
    for (uint32_t i = 0; i < 1100; ++i) write8(ctx, state + i, 0);
    EXPECT_EQ(call_cdecl(kRead, {0x55}), 1u);
    EXPECT_EQ(get_bytes(state, 1100), before);  // the unused word at +8 included
    EXPECT_EQ(calls_to(kFileRead)[0].args[0], 0x55u);
}

TEST_F(TurnScreenTest, AFailedWriteOrReadAnswers0) {
    answer(kFileWrite, 0);
    answer(kFileRead, 0);
    EXPECT_EQ(call_cdecl(kWrite, {1}), 0u);
    EXPECT_EQ(call_cdecl(kRead, {1}), 0u);
}

// --- The end of a turn -------------------------------------------------------------------------------------------

class TurnEnd : public TurnScreenTest {
protected:
    // Sets up an uneventful turn end: two sides present, no outcome code from kOpB and a standing
    // of 1 from kOpK. The tests then change the one answer they are about.
    TurnEnd() {
        // The translated code picks its next block from these tables in guest memory, so they must
        // be filled before kEndProcess runs.
        put_words(kViewerTable, {kOnlooker, kLocal, kOpening, kOpening});
        put_words(kOutcomeTable, {kNone, kState2, kState3, kState4});
        put32(script_block, 0x0a000000);
        answer(kLocalPlayer, 0);
        answer(kCountA, 2);
        answer(kCheckC, 0);
        answer(kOpB, 0);
        answer(kOpK, 1);
        // Counts the turn up and wraps from 199 to 0, which
        // TheCounterWrappingTo0SkipsTheTurnScriptAndDecision relies on.
        effect(kAdvanceTurn, [](CpuContext& c) {
            uint8_t t = read8(c, turn);
            write8(c, turn, t == 199 ? 0 : t + 1);
            return 1u;
        });
    }
    // The script variables set, as (letter, value), in order.
    std::vector<std::pair<char, uint32_t>> variables() const {
        std::vector<std::pair<char, uint32_t>> out;
        for (const TurnCall& c : calls_to(kSetVariable)) out.emplace_back(static_cast<char>(c.args[0]), c.args[1]);
        return out;
    }
};

// The argument 1 marks the opening call. In kind 2 at turn 0, with side 1 to move and local player
// 0, the result is 3 and no script runs. From the first round on the same situation gives 2, and a
// local player equal to the side gives 1.
TEST_F(TurnEnd, AnOpeningNetworkCallBeforeTheFirstRoundAnswers3) {
    put_progress(2, 0, 0);
    effect(kUpdateB, [](CpuContext& c) {
        write8(c, side, 1);  // the other machine's side moves first
        return 1u;
    });
    EXPECT_EQ(call_cdecl(kEndProcess, {1}), 3u);
    EXPECT_EQ(count(kMapRefresh), 1u);
    EXPECT_EQ(count(kScriptRun), 0u);
    // After the first round the other machine's side gives 2, the local side 1.
    write8(ctx, turn, 3);
    EXPECT_EQ(call_cdecl(kEndProcess, {1}), 2u);
    answer(kLocalPlayer, 1);
    EXPECT_EQ(call_cdecl(kEndProcess, {1}), 1u);
}

// When kUpdateB finds no side to begin, the result is 0 and sides 0 to 3 are all set to state 5.
TEST_F(TurnEnd, NoFirstSideTakesEverySideOut) {
    put_progress(1, 0, 0);
    answer(kUpdateB, 0);
    EXPECT_EQ(call_cdecl(kEndProcess, {1}), 0u);
    auto states = calls_to(kOpL);
    ASSERT_EQ(states.size(), 4u);
    for (uint32_t s = 0; s < 4; ++s) {
        EXPECT_EQ(states[s].args[0], s);
        EXPECT_EQ(states[s].args[1], 5u);
    }
}

// When kUpdateC answers 0 the round is over: the turn goes from 6 to 7 before a script runs. The
// round script then sees A = 5 and B = 7, and the turn script A = 1, B = 7 and C = the side. A
// side byte of 255 is passed on unchanged.
TEST_F(TurnEnd, ARoundEndRunsTheRoundScriptBeforeTheTurnScript) {
    for (uint8_t who : {uint8_t{1}, uint8_t{255}}) {
        forget_calls();
        put_progress(3, 6, who);
        answer(kUpdateC, 0);
        EXPECT_EQ(call_cdecl(kEndProcess, {0}), 1u);
        EXPECT_EQ(variables(), (std::vector<std::pair<char, uint32_t>>{{'A', 5}, {'B', 7}, {'A', 1}, {'B', 7},
                                                                       {'C', who}}));
        // Naming kScriptRun once in the filter still returns both of its runs, which shows that
        // kMisboxC falls between them.
        EXPECT_EQ(order_of({kAdvanceTurn, kKind4Event, kMapUpdate, kScriptRun, kMisboxC, kUpdateA}),
                  (std::vector<uint32_t>{kAdvanceTurn, kKind4Event, kMapUpdate, kScriptRun, kMisboxC, kScriptRun,
                                         kUpdateA}));
        EXPECT_EQ(calls_to(kScriptRun)[0].args[0], 0x0a000000u);
        EXPECT_EQ(count(kMisboxB), 0u);
    }
}

// With kUpdateC answering 1 the round goes on, so the turn stays 6 and the round script's pair
// with A = 5 is missing.
TEST_F(TurnEnd, ATurnWithinTheRoundRunsOnlyTheTurnScript) {
    put_progress(3, 6, 0);
    answer(kUpdateC, 1);
    EXPECT_EQ(call_cdecl(kEndProcess, {0}), 1u);
    EXPECT_EQ(variables(), (std::vector<std::pair<char, uint32_t>>{{'A', 1}, {'B', 6}, {'C', 0}}));
    EXPECT_EQ(count(kAdvanceTurn), 0u);
}

// Turn 199 wraps to 0, and 0 counts as before the first round: the round script runs with B = 0,
// then the turn script, the evaluation and the outcome codes are skipped. The step to the next
// side through kUpdateA still takes place.
TEST_F(TurnEnd, TheCounterWrappingTo0SkipsTheTurnScriptAndDecision) {
    put_progress(3, 199, 1);
    answer(kUpdateC, 0);
    EXPECT_EQ(call_cdecl(kEndProcess, {0}), 1u);
    EXPECT_EQ(read8(ctx, turn), 0u);
    EXPECT_EQ(variables(), (std::vector<std::pair<char, uint32_t>>{{'A', 5}, {'B', 0}}));
    EXPECT_EQ(count(kMisboxC), 0u);
    EXPECT_EQ(count(kMisboxUpdate), 0u);
    EXPECT_EQ(count(kOpB), 0u);
    EXPECT_EQ(count(kUpdateA), 1u);
}

TEST_F(TurnEnd, TheFirstRoundRecordsTheEntityCountsOnce) {
    put_progress(3, 0, 1);
    answer(kUpdateC, 0);
    answer(kCountA, 3);
    EXPECT_EQ(call_cdecl(kEndProcess, {0}), 1u);
    auto counts = calls_to(kMisboxB);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].args[0], 3u);
    // The count is recorded while the turn is still 0; once kAdvanceTurn has run, that condition
    // no longer holds.
    EXPECT_EQ(order_of({kMisboxB, kAdvanceTurn}), (std::vector<uint32_t>{kMisboxB, kAdvanceTurn}));
}

// A script run that answers 0 stops the processing at once with result 0. The second script does
// not run, but the turn has already gone up to 7 and is not set back.
TEST_F(TurnEnd, AFailedScriptRunEndsTheMission) {
    put_progress(3, 6, 1);
    answer(kUpdateC, 0);
    answer(kScriptRun, 0);
    EXPECT_EQ(call_cdecl(kEndProcess, {0}), 0u);
    EXPECT_EQ(count(kScriptRun), 1u);
    EXPECT_EQ(read8(ctx, turn), 7u);
    EXPECT_EQ(count(kMapRefresh), 0u);
}

// With one side present, the codes that kOpB answers for indices 0 to 4 decide. A nonzero code
// first sets all four sides to state 5; then codes 1, 2 and 3 give the side of that index state 2,
// 3 or 4. Codes {1, 0, 2, 0, 0} end with side 0 in state 2 and side 2 in state 3. No nonzero code
// leaves the result at 1.
TEST_F(TurnEnd, OnePresentSideLetsTheOutcomeCodesDecide) {
    struct Case {
        std::array<uint32_t, 5> codes;
        uint32_t result;
        std::vector<std::pair<uint32_t, uint32_t>> states;  // (side, state) as set
    } cases[] = {
        {{0, 0, 0, 0, 0}, 1, {}},
        {{0, 3, 0, 0, 0}, 0, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {1, 4}}},
        {{1, 0, 2, 0, 0}, 0, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {0, 2}, {2, 3}}},
        {{0, 0, 0, 0, 9}, 0, {{0, 5}, {1, 5}, {2, 5}, {3, 5}}},  // a code past the table is only reported
        {{0, 0, 0, 0, 1}, 0, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 2}}},  // no side: op_l (4, ...) changes nothing
    };
    for (const Case& c : cases) {
        forget_calls();
        put_progress(3, 6, 0);
        answer(kUpdateC, 1);
        answer(kCountA, 1);
        // An index above 4 would throw in at(), so asking for a sixth code fails the test.
        effect(kOpB, [codes = c.codes](CpuContext& g) { return codes.at(arg(g, 0)); });
        EXPECT_EQ(call_cdecl(kEndProcess, {0}), c.result) << c.codes[0] << c.codes[1] << c.codes[4];
        std::vector<std::pair<uint32_t, uint32_t>> states;
        for (const TurnCall& call : calls_to(kOpL)) states.emplace_back(call.args[0], call.args[1]);
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(count(kMisboxUpdate), 0u);
    }
}

TEST_F(TurnEnd, AnAbsentSideIsSkippedByTheOutcomeCodes) {
    put_progress(3, 6, 0);
    answer(kUpdateC, 1);
    answer(kCountA, 1);
    // kOpG answers 0 for side 1 alone, which makes it the absent side, while kOpB gives that same
    // side code 3.
    effect(kOpG, [](CpuContext& c) { return arg(c, 0) == 1 ? 0u : 1u; });
    effect(kOpB, [](CpuContext& c) { return arg(c, 0) == 1 ? 3u : 0u; });
    // The nonzero code still takes every side out, but decides nothing for the absent side.
    EXPECT_EQ(call_cdecl(kEndProcess, {0}), 1u);
    ASSERT_EQ(count(kOpL), 4u);
    for (const TurnCall& call : calls_to(kOpL)) EXPECT_EQ(call.args[1], 5u);
}

// With two sides present, each is evaluated and given its new state, and the outcome codes are not
// asked for. Side 0 keeps standing 1, so side 1 alone decides: 3 and 4 give result 0, while 1, 2
// and 5 let the game go on.
TEST_F(TurnEnd, SeveralSidesAreEvaluatedAndAStandingOf3Or4Decides) {
    for (uint32_t standing : {1u, 2u, 3u, 4u, 5u}) {
        forget_calls();
        put_progress(3, 6, 0);
        answer(kUpdateC, 1);
        answer(kCountA, 2);
        answer(kMisboxUpdate, standing);
        effect(kOpK, [standing](CpuContext& c) { return arg(c, 0) == 1 ? standing : 1u; });
        uint32_t want = standing == 3 || standing == 4 ? 0 : 1;
        EXPECT_EQ(call_cdecl(kEndProcess, {0}), want) << standing;
        auto updates = calls_to(kMisboxUpdate);
        ASSERT_EQ(updates.size(), 2u);
        EXPECT_EQ(updates[1].args[0], 1u);
        auto states = calls_to(kOpL);
        ASSERT_EQ(states.size(), 2u);
        EXPECT_EQ(states[1].args[0], 1u);
        EXPECT_EQ(states[1].args[1], standing);
        EXPECT_EQ(count(kOpB), 0u);
    }
}

// kUpdateA answering 0 means that no side can follow, which ends in result 0 even though the
// evaluation before it decided nothing.
TEST_F(TurnEnd, NoNextSideTakesEverySideOut) {
    put_progress(3, 6, 0);
    answer(kUpdateC, 1);
    answer(kUpdateA, 0);
    EXPECT_EQ(call_cdecl(kEndProcess, {0}), 0u);
    EXPECT_EQ(count(kOpL), 2u + 4u);  // the evaluation of two sides, then all four out
}

// The second argument of the action sequence depends on the kind: 254 for kind 1, the local player
// (6 here) for kind 2, and 0 for the others tried. At turn 0 nothing is played, but the phase
// still becomes 2.
TEST_F(TurnEnd, TheStepOfNoSideSetsPhase2AndPlaysTheRoundAfterTheFirst) {
    struct Case {
        uint8_t kind, turn;
        uint32_t viewer;
        bool plays;
    } cases[] = {{1, 4, 254, true}, {2, 4, 6, true}, {3, 4, 0, true}, {4, 4, 0, true}, {7, 4, 0, true},
                 {2, 0, 0, false}};
    for (const Case& c : cases) {
        forget_calls();
        put32(phase, 0);
        put_progress(c.kind, c.turn, 2);
        answer(kUpdateC, 1);
        answer(kLocalPlayer, 6);
        answer(kCountA, 2);
        // Moves on to side 255, the step of no side, which is what brings about the phase change
        // and the playing.
        effect(kUpdateA, [](CpuContext& g) {
            write8(g, side, 255);
            return 1u;
        });
        EXPECT_EQ(call_cdecl(kEndProcess, {0}), 1u) << int(c.kind);
        EXPECT_EQ(read32(ctx, phase), 2u);
        auto played = calls_to(kActionSequence);
        ASSERT_EQ(played.size(), c.plays ? 1u : 0u) << int(c.kind);
        if (c.plays) {
            EXPECT_EQ(played[0].args[0], 255u);
            EXPECT_EQ(played[0].args[1], c.viewer) << int(c.kind);
            // The sequence receives the turn screen's frame function as its third argument, so it
            // can draw frames while it plays.
            EXPECT_EQ(played[0].args[2], 0x47c2c0u);
        }
    }
}

// --- The turn advance ----------------------------------------------------------------------------------------

class Advance : public TurnScreenTest {
protected:
    Advance() {
        // kEndProcess is doubled here, so a test chooses its result and side byte directly and
        // reads its argument to tell an opening call from a later one.
        double_translation(kEndProcess);
        double_translation(kLoadPicture);
        put_words(0x47de78, {0x47ddd2, 0x47dde5, 0x47de3c, 0x47de6c});
        answer(kEntityTable, kTable);
        answer(kCheckC, 1);
        answer(kCountA, 2);
        answer(kShareOption, 0);
        answer(kHandOverGet, 0);
        // These two constants enter the share when the option is on: points x (3 - present x 0.25)
        // / present.
        put_f64(0x4b1658, 0.25);
        put_f64(0x4b1660, 3.0);
        // Three slots, so the share is handed to sides 0, 1 and 2.
        write8(ctx, slots, 3);
        put_progress(3, 2, 0);
        use_translation(kSidePoints);  // the side's points as the progress record holds them
    }
    void put_f64(uint32_t address, double v) { write_f64(ctx, address, v); }
    std::vector<std::pair<uint32_t, uint32_t>> shares() const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const TurnCall& c : calls_to(kSidePointsSet)) out.emplace_back(c.args[0], c.args[1]);
        return out;
    }
    static constexpr uint32_t kTable = 0x0b000000;
};

// Without the option the share is points / present, rounded down and never below 500: 3001 among 3
// gives 1000, while 900 between 2 gives 450 and is raised to 500. With the option, 2000 between 2
// gives 2000 x 2.5 / 2 = 2500.
TEST_F(Advance, TheOpeningSharesSide0sPointsAmongTheSlots) {
    // The share is side 0's, whichever side is current: the other sides hold points that would share otherwise.
    put32(points + 4, 4400);
    put32(points + 8, 7000);
    put32(points + 12, 5200);
    struct Case {
        int32_t points, present;
        uint32_t option;
        uint8_t current;
        uint32_t share;
    } cases[] = {{1000, 2, 0, 0, 500}, {900, 2, 0, 0, 500}, {3000, 2, 0, 0, 1500}, {3001, 3, 0, 0, 1000},
                 {3000, 2, 0, 2, 1500}, {3001, 3, 0, 1, 1000}, {900, 2, 0, 3, 500},
                 {700, 0, 0, 0, 500},  // no present side: the least share, not a division by 0
                 {2000, 2, 1, 0, 2500},  // 2000 x (3 - 2 x 0.25) / 2
                 {2000, 2, 1, 2, 2500},
                 {4000, 0, 1, 0, 500}};  // the floating share of no present side is infinite: the least share
    for (const Case& c : cases) {
        forget_calls();
        // The call sets started to 1, so without this reset only the first case would open the
        // game.
        put32(started, 0);
        put32(points, static_cast<uint32_t>(c.points));
        write8(ctx, side, c.current);
        answer(kCountA, static_cast<uint32_t>(c.present));
        answer(kShareOption, c.option);
        EXPECT_EQ(call_cdecl(kAdvance, {}), 1u);
        EXPECT_EQ(read32(ctx, started), 1u);
        EXPECT_EQ(shares(), (std::vector<std::pair<uint32_t, uint32_t>>{{0, c.share}, {1, c.share}, {2, c.share}}))
            << c.points << " " << c.present << " " << c.option << " side " << int(c.current);
        EXPECT_EQ(order_of({kOpH, kResetFields, kEndProcess}),
                  (std::vector<uint32_t>{kOpH, kResetFields, kEndProcess}));
        // The argument 1 tells kEndProcess that this is the opening call.
        EXPECT_EQ(calls_to(kEndProcess)[0].args[0], 1u);
    }
}

// When kCheckC answers 0 no points are shared, and in kind 3 the rule at kRuleB is not asked. In
// kind 1 a rule that answers 0 ends the call with 0 before kEndProcess: the phase keeps its 9, but
// started is already 1.
TEST_F(Advance, NoShareWithoutTheRoundStepAndAFailedCampaignRuleStops) {
    answer(kCheckC, 0);
    EXPECT_EQ(call_cdecl(kAdvance, {}), 1u);
    EXPECT_EQ(count(kSidePointsSet), 0u);
    EXPECT_EQ(count(kRuleB), 0u);
    forget_calls();
    put32(started, 0);
    put_progress(1, 0, 0);
    answer(kRuleB, 0);
    put32(phase, 9);
    EXPECT_EQ(call_cdecl(kAdvance, {}), 0u);
    EXPECT_EQ(read32(ctx, started), 1u);
    EXPECT_EQ(count(kEndProcess), 0u);
    EXPECT_EQ(read32(ctx, phase), 9u);
}

// Once started is 1 the opening steps are left out, and kEndProcess gets 0 instead of 1.
TEST_F(Advance, ALaterCallNeverOpensAgain) {
    put32(started, 1);
    EXPECT_EQ(call_cdecl(kAdvance, {}), 1u);
    EXPECT_EQ(count(kOpH), 0u);
    ASSERT_EQ(count(kEndProcess), 1u);
    EXPECT_EQ(calls_to(kEndProcess)[0].args[0], 0u);
}

// An entity is refreshed when its strength is nonzero, its index is in range and the successor in
// its definition differs from the index. Index 19 is too low, 20 names itself and 22 has no
// strength, so only the entities with index 21 and 49 remain.
TEST_F(Advance, DefinitionsFollowTheirRecordFrom20On) {
    put32(started, 1);
    struct Entity {
        uint8_t strength, index, successor;
        bool refreshed;
    } entities[] = {{1, 19, 5, false}, {1, 20, 20, false}, {1, 21, 7, true}, {0, 22, 3, false}, {1, 49, 2, true}};
    for (uint32_t i = 0; i < 5; ++i) {
        // Entity records are 91 bytes long, with the strength at 22 and the index at 63;
        // definition records are 67 bytes long, with the successor at 61.
        write8(ctx, kTable + 91 * i + 22, entities[i].strength);
        write8(ctx, kTable + 91 * i + 63, entities[i].index);
        write8(ctx, 0x51b2c0 + 67 * entities[i].index + 61, entities[i].successor);
    }
    EXPECT_EQ(call_cdecl(kAdvance, {}), 1u);
    std::vector<uint32_t> refreshed;
    for (const TurnCall& c : calls_to(kDef67Refresh)) refreshed.push_back(c.args[0]);
    EXPECT_EQ(refreshed, (std::vector<uint32_t>{kTable + 91 * 2, kTable + 91 * 4}));
    // The refreshes must be finished before the end of the turn is processed.
    EXPECT_EQ(order_of({kDef67Refresh, kEndProcess}).back(), kEndProcess);
}

TEST_F(Advance, TheStepOfNoSideIsFollowedByTheNextRoundAtOnce) {
    put32(started, 1);
    int calls = 0;
    effect(kEndProcess, [&](CpuContext& c) {
        // The first call leaves side 255 and the second side 1. If it stayed 255 with result 1,
        // the loop in kAdvance would not end.
        write8(c, side, ++calls == 1 ? 255 : 1);
        return 1u;
    });
    EXPECT_EQ(call_cdecl(kAdvance, {}), 1u);
    ASSERT_EQ(count(kEndProcess), 2u);
    EXPECT_EQ(calls_to(kEndProcess)[1].args[0], 0u);
    // A result other than 1 at the step of no side ends the loop.
    forget_calls();
    effect(kEndProcess, [](CpuContext& c) {
        write8(c, side, 255);
        return 2u;
    });
    EXPECT_EQ(call_cdecl(kAdvance, {}), 1u);
    EXPECT_EQ(count(kEndProcess), 1u);
}

// Results 0, 1 and 2 lead to phases 3, 0 and 1; results 3 and 4 leave the phase alone and load no
// picture. Result 1 plays the sample at sound_b only in kind 2 after the first round, and result 2
// clears the text input only in kind 2. The call itself answers 1 in all these cases, even for
// result 0.
TEST_F(Advance, TheResultPicksThePhaseThroughTheTable) {
    struct Case {
        uint32_t result;
        uint8_t kind, turn;
        uint32_t phase;
        size_t sounds, pictures, clears;
    } cases[] = {{0, 2, 3, 3, 0, 0, 0}, {1, 2, 3, 0, 1, 1, 0}, {1, 2, 0, 0, 0, 1, 0}, {1, 3, 3, 0, 0, 1, 0},
                 {2, 2, 3, 1, 0, 1, 1}, {2, 4, 3, 1, 0, 1, 0}, {3, 2, 3, 9, 0, 0, 0}, {4, 2, 3, 9, 0, 0, 0}};
    put_words(0x47de78, {0x47ddd2, 0x47dde5, 0x47de3c, 0x47de6c});
    put32(sound_b, 12);
    for (const Case& c : cases) {
        forget_calls();
        put32(started, 1);
        // None of the results sets phase 9, so finding it afterwards shows that the phase was not
        // written.
        put32(phase, 9);
        put_progress(c.kind, c.turn, 0);
        answer(kEndProcess, c.result);
        EXPECT_EQ(call_cdecl(kAdvance, {}), 1u);
        EXPECT_EQ(read32(ctx, phase), c.phase) << c.result;
        ASSERT_EQ(count(kSamplePlay), c.sounds) << c.result;
        if (c.sounds) { EXPECT_EQ(calls_to(kSamplePlay)[0].args[0], 12u); }
        EXPECT_EQ(count(kLoadPicture), c.pictures) << c.result;
        EXPECT_EQ(count(kTextinputClear), c.clears) << c.result;
    }
}

// Result 2 passes the turn to the other machine, so a hand-over still pending is reset to 0,
// exactly once.
TEST_F(Advance, TheOtherMachinesTurnClearsAPendingHandOver) {
    put32(started, 1);
    answer(kEndProcess, 2);
    answer(kHandOverGet, 1);
    EXPECT_EQ(call_cdecl(kAdvance, {}), 1u);
    ASSERT_EQ(count(kHandOverSet), 1u);
    EXPECT_EQ(calls_to(kHandOverSet)[0].args[0], 0u);
}

}  // namespace
}  // namespace recomp::test
