// The line of fire: one trace against the cell heights and the entity bodies, and the traces each mode runs.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "support/rules_fixture.h"

namespace recomp::test {
namespace {

// Runs two emulated routines by address: one trace between two points, and the routine that picks
// which traces a mode needs and combines their codes. LineOfFire calls the trace itself on a flat
// map with chosen heights and entities. LineOfFireModes registers a scripted trace at the same
// address, so the choice of traces is checked apart from the geometry. A result of 1 means the
// trace ran and 0 that it failed; the code is 0 when clear, 0xff for height or steepness and 0xfe
// for an entity.
constexpr uint32_t kTrace = 0x46c720, kLineOfFire = 0x46c460, kProgressCountA = 0x43b700;
constexpr uint32_t kResult = 0x21000000;

class LineOfFire : public RulesTest {
protected:
    LineOfFire() { make_flat_map(10, 10); }
    // A trace through the cell centres; answers {result, code}.
    std::pair<uint32_t, uint32_t> trace(uint32_t x1, uint32_t y1, int32_t z1, uint32_t x2, uint32_t y2, int32_t z2,
                                        double offset = 0.5) {
        // The marker exposes a code that was never written, which could otherwise pass as the
        // previous trace's answer.
        put32(kResult, 0x77);
        uint64_t bits;
        std::memcpy(&bits, &offset, 8);
        // The double takes two argument words, low half first: 0.5 is passed as 0 then 0x3fe00000.
        // That makes the result address argument 8.
        uint32_t r = call_cdecl(kTrace, {x1, y1, static_cast<uint32_t>(z1), x2, y2, static_cast<uint32_t>(z2),
                                         static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32), kResult});
        return {r, read32(ctx, kResult)};
    }
    using Outcome = std::pair<uint32_t, uint32_t>;
};

TEST_F(LineOfFire, SameCellAndNeighboursAreClearUnlessTooSteep) {
    set_height(3, 3, 90000);
    EXPECT_EQ(trace(3, 3, 0, 3, 3, 50000), Outcome(1, 0));
    EXPECT_EQ(trace(3, 3, 0, 4, 3, 2000), Outcome(1, 0));
    EXPECT_EQ(trace(3, 3, 0, 4, 3, 2001), Outcome(1, 0xff)) << "above the band";
    EXPECT_EQ(trace(3, 3, 0, 4, 3, -2001), Outcome(1, 0xff)) << "below the band";
}

TEST_F(LineOfFire, HeightsBetweenTheEndsBlock) {
    set_height(0, 0, 9000);  // the start and end cells are never examined
    set_height(5, 0, 9000);
    EXPECT_EQ(trace(0, 0, 1000, 5, 0, 1000), Outcome(1, 0));
    set_height(2, 0, 1001);
    EXPECT_EQ(trace(0, 0, 1000, 5, 0, 1000), Outcome(1, 0xff));
    // An entity after the blocking height does not lower the code.
    place_unit(3, 3, 0, 1, 1, 0);
    EXPECT_EQ(trace(0, 0, 1000, 5, 0, 1000), Outcome(1, 0xff));
}

TEST_F(LineOfFire, EntityBodiesOnTheirAnchorCellsBlock) {
    write8(ctx, type_record(4) + 124, 10);  // top 1600 above the cell
    uint32_t e = place_unit(3, 2, 0, 1, 4, 0);
    EXPECT_EQ(trace(0, 0, 1600, 5, 0, 1600), Outcome(1, 0xfe)) << "the line meets the top";
    EXPECT_EQ(trace(0, 0, 1601, 5, 0, 1601), Outcome(1, 0)) << "the line passes above";
    // At 1000 the line runs below the 1600 top, so only the anchor test can let it through.
    write8(ctx, e + 66, 3);  // the entity's anchor is elsewhere: (2, 0) is only covered
    EXPECT_EQ(trace(0, 0, 1000, 5, 0, 1000), Outcome(1, 0));
}

TEST_F(LineOfFire, FailuresAreReported) {
    write16(ctx, cell(2, 0) + 7, 150);  // no such entity in use
    EXPECT_EQ(trace(0, 0, 0, 5, 0, 0).first, 0u);
    EXPECT_EQ(report_lines(), std::vector<uint32_t>{3099});
}

struct TraceCall {
    uint32_t x1, x2;
    double offset;
    bool operator==(const TraceCall&) const = default;
};
// Kept at namespace scope so the captureless handlers below can reach them; the fixture's
// constructor resets them for each test.
std::vector<TraceCall> trace_calls;
std::deque<std::pair<uint32_t, uint32_t>> trace_answers;  // result, code
uint32_t sides_in_play = 2;

class LineOfFireModes : public LineOfFire {
protected:
    LineOfFireModes() {
        trace_calls.clear();
        trace_answers.clear();
        sides_in_play = 2;
        register_function(kTrace, [](CpuContext& c) {
            trace_calls.push_back({arg(c, 0), arg(c, 3), arg_f64(c, 6)});
            // The answer is copied before the pop removes it; with the script used up, a trace
            // succeeds with 0xff.
            auto answer = trace_answers.empty() ? std::pair<uint32_t, uint32_t>{1, 0xff} : trace_answers.front();
            if (!trace_answers.empty()) trace_answers.pop_front();
            write32(c, arg(c, 8), answer.second);
            return_cdecl(c, answer.first);
        });
        register_function(kProgressCountA, [](CpuContext& c) { return_cdecl(c, sides_in_play); });
    }
    // The ends differ only in x, so {1, 6} in a recorded call is a forward trace and {6, 1} a
    // backward one.
    uint32_t fire(uint32_t mode) {
        put32(kResult, 0x77);
        return call_cdecl(kLineOfFire, {1, 0, 0, 6, 0, 0, mode, kResult});
    }
};

TEST_F(LineOfFireModes, EachModeRunsItsTracesAndKeepsTheBest) {
    trace_answers = {{1, 0xfe}};
    EXPECT_EQ(fire(0), 1u);
    EXPECT_EQ(trace_calls, (std::vector<TraceCall>{{6, 1, 0.5}}));
    EXPECT_EQ(read32(ctx, kResult), 0xfeu);

    trace_calls.clear();
    // The lowest code wins: the 0 comes third, so keeping the first or last answer would give
    // 0xff.
    trace_answers = {{1, 0xff}, {1, 0xfe}, {1, 0}, {1, 0xff}};
    EXPECT_EQ(fire(1), 1u);
    EXPECT_EQ(trace_calls, (std::vector<TraceCall>{{1, 6, 0.4}, {1, 6, 0.6}, {6, 1, 0.4}, {6, 1, 0.6}}));
    EXPECT_EQ(read32(ctx, kResult), 0u);

    trace_calls.clear();
    // With these two settings mode 1 drops the backward pair, and the lower of 0xff and 0xfe is
    // kept.
    sides_in_play = 1;
    map_log().progress_check = 0;
    trace_answers = {{1, 0xff}, {1, 0xfe}};
    EXPECT_EQ(fire(1), 1u);
    EXPECT_EQ(trace_calls, (std::vector<TraceCall>{{1, 6, 0.4}, {1, 6, 0.6}}));
    EXPECT_EQ(read32(ctx, kResult), 0xfeu);
}

// Three clear traces come before the failure, yet the marker survives: the code is stored only
// once the traces have all succeeded.
TEST_F(LineOfFireModes, AFailedTraceDiscardsTheResults) {
    trace_answers = {{1, 0}, {1, 0}, {1, 0}, {0, 0}};
    EXPECT_EQ(fire(1), 0u);
    EXPECT_EQ(read32(ctx, kResult), 0x77u);
    EXPECT_EQ(report_lines(), std::vector<uint32_t>{2874});
}

}  // namespace
}  // namespace recomp::test
