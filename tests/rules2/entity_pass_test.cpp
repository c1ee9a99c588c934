// The entity pass: the ranked order (one striker per rank), the table order with the side rule of the game mode,
// the tests of each record, the exhaustion check, the turning back, the subject's death and the view step.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

#include "rules2/rules2_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kPass = 0x46cca0;
constexpr uint32_t kFriendNearFn = 0x46fad0, kDef67ValueBFn = 0x475340, kSuccessFn = 0x46a270,
                   kLineCheckFn = 0x4790f0, kStrikeFn = 0x46b450, kPresentEventJFn = 0x4104a0,
                   kTurnToFn = 0x4792a0, kOpenFn = 0x481f00, kResumeFn = 0x481ee0, kSetArea2Fn = 0x4821a0,
                   kRestoreFn = 0x482250;
constexpr uint32_t kGameKind = 0x509ee8, kScreenMode = 0x4fea54, kSoundSuspended = 0x523ff8;

using Calls = std::vector<std::vector<uint32_t>>;

struct PassLog {
    uint32_t value = 50;               // the success value
    uint32_t subject = 0;              // the subject's record
    uint32_t kill_on_strike = 0;       // the strike that brings the subject's strength to 0 (1-based; 0 none)
    uint32_t strikes = 0;
    uint8_t stock_after = 0xff;        // the striker's stock after its strike (0xff: unchanged)
    uint8_t counter_after = 0xff;      // the striker's entry counter after its strike (0xff: unchanged)
    bool striker_dies = false;
    std::map<uint32_t, uint32_t> open;  // textinput_open's answer by cell (x * 256 + y); 0 elsewhere
};
PassLog& pass_log() {
    static PassLog log;
    return log;
}

void success(CpuContext& ctx) {
    write32(ctx, arg(ctx, 5), pass_log().value);
    rules2_double<kSuccessFn, 7>(ctx);
}
// The strike: turns the striker away, and scripted changes of the striker and the subject.
void strike(CpuContext& ctx) {
    PassLog& log = pass_log();
    uint32_t cells = read32(ctx, 0x4feb6c), columns = read32(ctx, 0x4feb78);
    uint32_t id = read16(ctx, cells + 23 * (arg(ctx, 1) * columns + arg(ctx, 0)) + 7);
    uint32_t e = MapTest::kEntities + 91 * id;
    write8(ctx, e + 70, 7);
    if (log.stock_after != 0xff) write8(ctx, e + 61, log.stock_after);
    if (log.counter_after != 0xff) write8(ctx, e + 62, log.counter_after);
    if (log.striker_dies) write8(ctx, e + 22, 0);
    if (++log.strikes == log.kill_on_strike) write8(ctx, log.subject + 22, 0);
    rules2_double<kStrikeFn, 5>(ctx);
}
void open(CpuContext& ctx) {
    map_log().calls.push_back({kOpenFn, {arg(ctx, 0), arg(ctx, 1)}});
    auto found = pass_log().open.find(arg(ctx, 0) * 256 + arg(ctx, 1));
    return_cdecl(ctx, found == pass_log().open.end() ? 0 : found->second);
}
void resume(CpuContext& ctx) {
    map_log().calls.push_back({kResumeFn, {}});
    write32(ctx, 0x523ff8, 0);
    return_cdecl(ctx, 1);
}

class EntityPass : public Rules2Test {
protected:
    EntityPass() {
        pass_log() = {};
        make_flat_map(10, 10);
        register_function(kFriendNearFn, rules2_double<kFriendNearFn, 1>);
        answer(kFriendNearFn, 0);
        register_function(kDef67ValueBFn, rules2_double<kDef67ValueBFn, 1>);
        answer(kDef67ValueBFn, 5);
        register_function(kSuccessFn, success);
        register_function(kLineCheckFn, rules2_double<kLineCheckFn, 3>);
        register_function(kStrikeFn, strike);
        register_function(kPresentEventJFn, rules2_double<kPresentEventJFn, 1>);
        register_function(kTurnToFn, rules2_double<kTurnToFn, 4>);
        register_function(kOpenFn, open);
        register_function(kResumeFn, resume);
        register_function(kSetArea2Fn, rules2_double<kSetArea2Fn, 2>);
        register_function(kRestoreFn, rules2_double<kRestoreFn, 0>);
        subject = place_unit(0, 5, 5, 1, 1, 5);
        write8(ctx, subject + 22, 10);
        pass_log().subject = subject;
        write8(ctx, kGameKind, 0);
    }
    // A ready entity of side 2 with stock, facing direction 3, of the given rank.
    uint32_t ready(uint32_t id, uint32_t x, uint32_t y, uint8_t rank = 0, uint8_t side = 2) {
        uint32_t e = place_unit(id, x, y, side, 1, 5);
        write8(ctx, e + 65, 1);
        write8(ctx, e + 61, 3);
        write8(ctx, e + 70, 3);
        write8(ctx, e + 89, rank);
        return e;
    }
    uint32_t pass() { return call_cdecl(kPass, {subject}); }
    // The strikers, by their cells.
    std::vector<std::pair<uint32_t, uint32_t>> strikers() const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto& c : calls_to(kStrikeFn)) {
            EXPECT_EQ(std::vector<uint32_t>(c.begin() + 2, c.end()), (std::vector<uint32_t>{5, 5, 1}));
            out.emplace_back(c[0], c[1]);
        }
        return out;
    }
    uint32_t subject = 0;
};
using Cells = std::vector<std::pair<uint32_t, uint32_t>>;

TEST_F(EntityPass, RankedOrderServesOneEntityPerRank) {
    write8(ctx, kGameKind, 1);
    ready(1, 1, 1, 1);
    ready(2, 2, 1, 1);  // the same rank, later in the table: never strikes
    ready(3, 3, 1, 2);
    ready(4, 4, 1, 0);  // rank 0 never strikes
    EXPECT_EQ(pass(), 1u);
    EXPECT_EQ(strikers(), (Cells{{1, 1}, {3, 1}}));
}

TEST_F(EntityPass, AHolderFailingItsTestsStillUsesItsRank) {
    write8(ctx, kGameKind, 1);
    struct Case {
        const char* what;
        void (*spoil)(CpuContext&, uint32_t);
    } cases[] = {
        {"no stock", [](CpuContext& c, uint32_t e) { write8(c, e + 61, 0); }},
        {"counter used up", [](CpuContext& c, uint32_t e) { write8(c, e + 62, 5); }},
    };
    for (const Case& c : cases) {
        map_log().calls.clear();
        uint32_t holder = ready(1, 1, 1, 1);
        c.spoil(ctx, holder);
        ready(2, 2, 1, 1);
        ready(3, 3, 1, 2);
        EXPECT_EQ(pass(), 1u) << c.what;
        EXPECT_EQ(strikers(), (Cells{{3, 1}})) << c.what;
    }
    // A value of 0, or neither a near friend nor the subject in line.
    map_log().calls.clear();
    ready(1, 1, 1, 1);
    write8(ctx, entity(2) + 65, 0);
    write8(ctx, entity(3) + 65, 0);
    pass_log().value = 0;
    EXPECT_EQ(pass(), 1u);
    EXPECT_TRUE(strikers().empty());
    pass_log().value = 1;
    answer(kLineCheckFn, 0);
    EXPECT_EQ(pass(), 1u);
    EXPECT_TRUE(strikers().empty());
    answer(kFriendNearFn, 1);
    EXPECT_EQ(pass(), 1u);
    EXPECT_EQ(strikers(), (Cells{{1, 1}}));
}

TEST_F(EntityPass, RankedOrderScansUpToTheTopRankOfAnySide) {
    write8(ctx, kGameKind, 1);
    ready(1, 1, 1, 4, 1);  // the subject's side: raises the top rank, never strikes
    ready(2, 2, 1, 3);
    EXPECT_EQ(pass(), 1u);
    EXPECT_EQ(strikers(), (Cells{{2, 1}}));
    // No ready entity at all: rank 1 scanned once.
    map_log().calls.clear();
    write8(ctx, entity(1) + 65, 0);
    write8(ctx, entity(2) + 65, 0);
    EXPECT_EQ(pass(), 1u);
    EXPECT_TRUE(calls_to(kFriendNearFn).empty());
}

TEST_F(EntityPass, TableOrderAndTheSideRule) {
    ready(1, 1, 1, 0, 2);
    ready(2, 2, 1, 0, 1);  // the subject's side
    ready(3, 3, 1, 0, 0xff);
    ready(4, 4, 1, 0, 3);
    EXPECT_EQ(pass(), 1u);
    EXPECT_EQ(strikers(), (Cells{{1, 1}, {3, 1}, {4, 1}}));
    map_log().calls.clear();
    map_log().progress_check = 1;
    EXPECT_EQ(pass(), 1u);
    EXPECT_EQ(strikers(), (Cells{{3, 1}})) << "only the no-side entity strikes a playing side";
    map_log().calls.clear();
    write8(ctx, subject + 69, 0xff);
    EXPECT_EQ(pass(), 1u);
    EXPECT_EQ(strikers(), (Cells{{1, 1}, {2, 1}, {4, 1}})) << "a no-side subject is struck by all";
}

TEST_F(EntityPass, TheSubjectsDeathEndsThePass) {
    for (uint8_t kind : {0, 1}) {
        map_log().calls.clear();
        pass_log().strikes = 0;
        write8(ctx, subject + 22, 10);
        write8(ctx, kGameKind, kind);
        ready(1, 1, 1, 1);
        ready(2, 2, 1, 2);
        pass_log().kill_on_strike = 1;
        EXPECT_EQ(pass(), 1u);
        EXPECT_EQ(strikers(), (Cells{{1, 1}})) << int(kind);
        EXPECT_EQ(calls_to(kFriendNearFn).size(), 1u) << "no further record is tested";
    }
}

TEST_F(EntityPass, StrikersFaceTheirOldDirectionAgain) {
    uint32_t a = ready(1, 1, 1);
    write8(ctx, a + 70, 4);
    uint32_t b = ready(2, 2, 1);
    EXPECT_EQ(pass(), 1u);
    EXPECT_EQ(read8(ctx, a + 70), 4);
    EXPECT_EQ(read8(ctx, b + 70), 3);
    EXPECT_EQ(calls_to(kTurnToFn), (Calls{{1, 1, 4, 1}, {2, 1, 3, 1}}));
    // A failed turn is reported, the pass goes on; a striker destroyed by its strike is not turned.
    map_log().calls.clear();
    answer(kTurnToFn, 0);
    EXPECT_EQ(pass(), 1u);
    EXPECT_EQ(strikers().size(), 2u);
    EXPECT_EQ(calls_to(kDebugReportFn), (Calls{{0x4bfb5c, 0x4c0bd0, 3860, 0x4cc59c},
                                               {0x4bfb5c, 0x4c0bd0, 3860, 0x4cc59c}}));
    map_log().calls.clear();
    pass_log().striker_dies = true;
    EXPECT_EQ(pass(), 1u);
    EXPECT_TRUE(calls_to(kTurnToFn).empty());
    EXPECT_EQ(read8(ctx, a + 70), 7);
}

TEST_F(EntityPass, TheExhaustionCheck) {
    struct Case {
        uint8_t stock, counter;
        bool exhausted;
    } cases[] = {{0, 0xff, true}, {0xff, 5, true}, {0xff, 6, false}, {2, 4, false}};
    for (const Case& c : cases) {
        map_log().calls.clear();
        uint32_t e = ready(1, 1, 1, 3);
        pass_log().stock_after = c.stock;
        pass_log().counter_after = c.counter;
        EXPECT_EQ(pass(), 1u);
        EXPECT_EQ(calls_to(kPresentEventJFn).size(), c.exhausted ? 1u : 0u) << int(c.stock) << " " << int(c.counter);
        EXPECT_EQ(read8(ctx, e + 89), c.exhausted ? 0 : 3);
    }
}

TEST_F(EntityPass, AFailedStrikeEndsThePassWithZero) {
    ready(1, 1, 1, 1);
    ready(2, 2, 1, 2);
    answer(kStrikeFn, 0);
    EXPECT_EQ(pass(), 0u);
    EXPECT_EQ(strikers().size(), 1u);
    EXPECT_TRUE(calls_to(kTurnToFn).empty());
    write8(ctx, kGameKind, 1);
    EXPECT_EQ(pass(), 0u);
    EXPECT_EQ(calls_to(kDebugReportFn), (Calls{{0x4bfb5c, 0x4cc6d4, 3804, 0x4cc59c},
                                               {0x4bfb5c, 0x4cc6d4, 3550, 0x4cc59c}}));
}

TEST_F(EntityPass, TheViewStepOnTheTurnScreen) {
    write8(ctx, kGameKind, 2);
    put32(kScreenMode, 6);
    put32(kSoundSuspended, 1);
    ready(1, 1, 1);
    ready(2, 2, 1);
    pass_log().open[5 * 256 + 5] = 1;  // the subject's cell is open for the view, the strikers' are not
    EXPECT_EQ(pass(), 1u);
    EXPECT_EQ(calls_to(kOpenFn), (Calls{{1, 1}, {5, 5}}));
    EXPECT_EQ(calls_to(kResumeFn).size(), 1u);
    EXPECT_EQ(calls_to(kSetArea2Fn), (Calls{{5, 5}}));
    EXPECT_EQ(calls_to(kRestoreFn).size(), 2u) << "the sound resumed: the camera is set back after every strike";
    // Another screen: no view step.
    map_log().calls.clear();
    put32(kScreenMode, 5);
    put32(kSoundSuspended, 1);
    EXPECT_EQ(pass(), 1u);
    EXPECT_TRUE(calls_to(kOpenFn).empty());
    EXPECT_TRUE(calls_to(kRestoreFn).empty());
}

// entity_line_check for one entity and one cell only: the entity faces that cell, no other.
std::array<uint32_t, 3> faced{};  // entity, x, y
void line_check(CpuContext& ctx) {
    map_log().calls.push_back({kLineCheckFn, {arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)}});
    return_cdecl(ctx, std::array<uint32_t, 3>{arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)} == faced ? 1 : 0);
}

// The subject's cell off the diagonal, in the table order of game kind 2 on the turn screen with the sound
// suspended: the striker is tested for facing the subject's cell (its column, its row), strikes from its own cell
// at the subject's, the view step asks about the striker's cell and then the subject's (only the subject's is
// open for the view here) and brings the subject's into view, and the striker is turned back on its own cell. A
// striker that faces only the cell with the subject's coordinates swapped does not strike.
TEST_F(EntityPass, TheSubjectsCellReachesEveryCallThatNamesIt) {
    register_function(kLineCheckFn, line_check);
    write8(ctx, kGameKind, 2);
    put32(kScreenMode, 6);
    using Cell = std::pair<uint32_t, uint32_t>;
    struct Case {
        Cell subject, striker, faces;
        bool strikes;
    } cases[] = {
        {{6, 3}, {2, 7}, {6, 3}, true},  {{6, 3}, {2, 7}, {3, 6}, false}, {{1, 8}, {7, 4}, {1, 8}, true},
        {{1, 8}, {7, 4}, {8, 1}, false}, {{8, 2}, {4, 9}, {8, 2}, true},
    };
    for (const Case& c : cases) {
        map_log().calls.clear();
        for (uint32_t y = 0; y < 10; ++y)
            for (uint32_t x = 0; x < 10; ++x) write16(ctx, cell(x, y) + 7, 0xffff);
        place_unit(0, c.subject.first, c.subject.second, 1, 1, 5);
        write8(ctx, subject + 22, 10);
        uint32_t e = ready(1, c.striker.first, c.striker.second);
        faced = {e, c.faces.first, c.faces.second};
        pass_log().open.clear();
        pass_log().open[c.subject.first * 256 + c.subject.second] = 1;
        put32(kSoundSuspended, 1);
        const auto [sx, sy] = c.subject;
        const auto [ex, ey] = c.striker;
        const std::string what = "subject (" + std::to_string(sx) + ", " + std::to_string(sy) + ") striker (" +
                                 std::to_string(ex) + ", " + std::to_string(ey) + ") faces (" +
                                 std::to_string(c.faces.first) + ", " + std::to_string(c.faces.second) + ")";
        EXPECT_EQ(pass(), 1u) << what;
        EXPECT_EQ(calls_to(kLineCheckFn), (Calls{{e, sx, sy}})) << what;
        if (c.strikes) {
            EXPECT_EQ(calls_to(kStrikeFn), (Calls{{ex, ey, sx, sy, 1}})) << what;
            EXPECT_EQ(calls_to(kOpenFn), (Calls{{ex, ey}, {sx, sy}})) << what;
            EXPECT_EQ(calls_to(kSetArea2Fn), (Calls{{sx, sy}})) << what;
            EXPECT_EQ(calls_to(kTurnToFn), (Calls{{ex, ey, 3, 1}})) << what;
        } else {
            EXPECT_TRUE(calls_to(kStrikeFn).empty()) << what;
            EXPECT_TRUE(calls_to(kOpenFn).empty()) << what;
            EXPECT_TRUE(calls_to(kSetArea2Fn).empty()) << what;
        }
    }
}

}  // namespace
}  // namespace recomp::test
