// The effect area marking: the patterns, the first mark that stays, and the anchor pass.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <tuple>
#include <vector>

#include "cpu/registration.h"
#include "support/rules_fixture.h"

namespace recomp::test {
namespace {

using namespace rules_data;
constexpr uint32_t kMarkArea = 0x46aa10, kSuccessValue = 0x46a270, kMapStep = 0x4308c0, kLineOfFire = 0x46c460;

bool rating_fails = false;  // the success rating answers 0

class EffectArea : public RulesTest {
protected:
    EffectArea() {
        make_flat_map(9, 9);
        rating_fails = false;
        register_function(kSuccessValue, [](CpuContext& c) {
            write32(c, arg(c, 5), 50);
            return_cdecl(c, rating_fails ? 0 : 1);
        });
    }
    uint32_t mark_area(uint32_t kind, uint32_t tx, uint32_t ty, uint32_t sx = 0, uint32_t sy = 0, uint32_t f = 0) {
        return call_cdecl(kMarkArea, {kind, tx, ty, sx, sy, f});
    }
    // The marked cells as (x, y, mark), in array order.
    std::vector<std::tuple<int, int, int>> marked() const {
        std::vector<std::tuple<int, int, int>> out;
        for (uint32_t y = 0; y < read32(ctx, 0x4feb74); ++y)
            for (uint32_t x = 0; x < read32(ctx, 0x4feb78); ++x)
                if (byte(x, y, 0) != 1) out.push_back({static_cast<int>(x), static_cast<int>(y), byte(x, y, 0)});
        return out;
    }
    using Marks = std::vector<std::tuple<int, int, int>>;
};

TEST_F(EffectArea, RingPatternsKeepTheFirstMark) {
    EXPECT_EQ(mark_area(kPatternA, 4, 4), 1u);
    EXPECT_EQ(marked(), (Marks{{3, 3, 0x51}, {4, 3, 0x51}, {5, 3, 0x51}, {3, 4, 0x51}, {4, 4, 0x51}, {5, 4, 0x51},
                               {3, 5, 0x51}, {4, 5, 0x51}, {5, 5, 0x51}}));
    set_height(5, 5, 1600);  // too far above T
    EXPECT_EQ(mark_area(kPatternG, 4, 4), 1u);
    EXPECT_EQ(marked(), (Marks{{3, 3, 0x51}, {4, 3, 0x51}, {5, 3, 0x51}, {3, 4, 0x51}, {4, 4, 0x50}, {5, 4, 0x51},
                               {3, 5, 0x51}, {4, 5, 0x51}}));
    EXPECT_EQ(mark_area(kPatternF, 5, 5), 1u);
    EXPECT_EQ(marked(), (Marks{{5, 5, 0x50}})) << "any height";
    EXPECT_EQ(mark_area(kPatternH, 1, 1), 1u);
    EXPECT_EQ(marked(), (Marks{{1, 1, 0x55}}));
    EXPECT_EQ(mark_area(kPatternK, 1, 1), 1u);
    EXPECT_EQ(marked(), (Marks{{1, 1, 0x54}}));
}

TEST_F(EffectArea, TheScatterDrawsEighteenPairsRowFirst) {
    for (int i = 0; i < 18; ++i) {
        map_log().int_draws.push_back(i == 0 ? static_cast<uint32_t>(-2) : 1);  // oy
        map_log().int_draws.push_back(i == 0 ? 3 : 0);                            // ox
    }
    EXPECT_EQ(mark_area(kPatternE, 4, 4), 1u);
    auto draws = calls_to(kRandomIntBFn);
    ASSERT_EQ(draws.size(), 36u);
    for (const auto& d : draws) {
        EXPECT_EQ(d[0], static_cast<uint32_t>(-2));
        EXPECT_EQ(d[1], 5u);
    }
    EXPECT_EQ(marked(), (Marks{{7, 2, 0x50}, {4, 4, 0x51}, {4, 5, 0x50}}));
}

TEST_F(EffectArea, SourceNeighbourPatterns) {
    write8(ctx, type_record(2) + 123, 1);
    place_unit(1, 6, 4, 1, 2, 0);  // a wide entity whose anchor is two cells from S
    write16(ctx, cell(5, 4) + 7, 1);
    uint32_t skipped = place_unit(2, 4, 5, 0xfc, 1, 0);
    (void)skipped;
    EXPECT_EQ(mark_area(kPatternC, 0, 0, 4, 4), 1u);
    EXPECT_EQ(marked(), (Marks{{4, 4, 0x50}, {6, 4, 0x51}, {4, 5, 0x51}})) << "the covered (5, 4) is cleared";
    EXPECT_EQ(mark_area(kPatternD, 0, 0, 4, 4), 1u);
    EXPECT_EQ(marked(), (Marks{{4, 4, 0x50}})) << "side 0xfc left out; (5, 4) covered only";
}

TEST_F(EffectArea, ThePatternMRadiusGrowsWithTheDistance) {
    struct Case {
        uint32_t tx;
        std::set<int> hit;
    } cases[] = {{2, {1}}, {3, {1, 2}}, {25, {1, 2}}, {26, {1, 2, 3}}};
    for (const Case& c : cases) {
        make_flat_map(42, 8);
        place_unit(0, 0, 5, 0, 1, 0);  // the source entity
        for (uint32_t k = 1; k <= 4; ++k) place_unit(k, c.tx + k, 5, 1, 1, 0);
        EXPECT_EQ(mark_area(kPatternM, c.tx, 5, 0, 5, 3), 1u);
        std::set<int> hit;
        for (auto [x, y, m] : marked()) {
            EXPECT_EQ(m, 0x50);
            hit.insert(x - static_cast<int>(c.tx));
        }
        EXPECT_EQ(hit, c.hit) << c.tx;
    }
}

TEST_F(EffectArea, ConeAndRadiusPatterns) {
    place_unit(1, 4, 4, 1, 1, 0);
    place_unit(2, 6, 4, 1, 1, 0);
    place_unit(3, 4, 1, 1, 1, 0);
    EXPECT_EQ(mark_area(kPatternI, 4, 5), 1u);
    EXPECT_EQ(marked(), (Marks{{4, 4, 0x50}, {6, 4, 0x50}})) << "(4, 1) lies 4 from T";
    // From S (0, 4) facing 3 (x growing): the cone holds codes 3, 5 and 6; (4, 1) is seen as code 4.
    set_byte(6, 4, 0, 31);
    set_byte(4, 1, 0, 33);
    EXPECT_EQ(mark_area(kPatternL, 5, 4, 0, 4, 3), 1u);
    EXPECT_EQ(marked(), (Marks{{4, 1, 33}, {6, 4, 0x50}})) << "(4, 1) is out of the cone";
    EXPECT_EQ(mark_area(kPatternJ, 5, 4, 0, 4, 3), 1u);
    EXPECT_EQ(marked(), (Marks{{4, 1, 33}, {4, 4, 0x50}, {6, 4, 0x50}}));
    set_height(2, 4, 9000);  // a height between them and S
    EXPECT_EQ(mark_area(kPatternJ, 5, 4, 0, 4, 3), 1u);
    EXPECT_EQ(marked(), (Marks{{4, 1, 33}}));
}

// Pattern M rates each candidate near T for the entity on S: rules_success_value (source, candidate, the source's
// def67 index, 1, 1, &value, &distance), and marks the candidate when the value is above 0. The rating's double
// knows the values of some (source, candidate) pairs only, for the source's own def67 index and the words 1, 1;
// any other call fails the rating, so that a swapped pair or another index ends the marking (line 1399).
struct Rating {
    uint32_t source, target;
    int32_t value;
};
std::vector<Rating> ratings;
uint32_t rated_index = 0;  // the def67 index the ratings are for
void rating_by_pair(CpuContext& ctx) {
    if (arg(ctx, 2) == rated_index && arg(ctx, 3) == 1 && arg(ctx, 4) == 1)
        for (const Rating& r : ratings)
            if (r.source == arg(ctx, 0) && r.target == arg(ctx, 1)) {
                write32(ctx, arg(ctx, 5), static_cast<uint32_t>(r.value));
                write32(ctx, arg(ctx, 6), 9);
                return_cdecl(ctx, 1);
                return;
            }
    return_cdecl(ctx, 0);
}

TEST_F(EffectArea, PatternMRatesEachCandidateForTheSourceEntity) {
    register_function(kSuccessValue, rating_by_pair);
    struct Case {
        const char* what;
        uint8_t index;                               // the source's def67 index
        std::array<int32_t, 3> value;                // of the source against a, b, c
        bool reversed;                               // the values are known for (candidate, source) only
        uint32_t result;
        std::vector<uint32_t> lines;
        Marks marks;
    };
    // S (1, 4) with the source entity, T (5, 4): distance 4, radius 2; a (5, 3), b (6, 5) and c (4, 4) lie in
    // the cone that faces along x.
    const Case cases[] = {
        {"only a rated above 0", 21, {30, 0, -5}, false, 1, {}, {{5, 3, 0x50}}},
        {"b and c rated above 0", 7, {0, 1, 70}, false, 1, {}, {{4, 4, 0x50}, {6, 5, 0x50}}},
        {"all rated above 0", 40, {2, 3, 4}, false, 1, {}, {{5, 3, 0x50}, {4, 4, 0x50}, {6, 5, 0x50}}},
        {"no rating of the source against a", 21, {30, 0, -5}, true, 0, {1399}, {}},
    };
    for (const Case& c : cases) {
        make_flat_map(9, 9);
        map_log().calls.clear();
        uint32_t source = place_unit(0, 1, 4, 0, 1, 0);
        write8(ctx, source + 63, c.index);
        uint32_t a = place_unit(1, 5, 3, 1, 1, 0), b = place_unit(2, 6, 5, 1, 1, 0), t = place_unit(3, 4, 4, 1, 1, 0);
        rated_index = c.index;
        ratings.clear();
        uint32_t candidate[3] = {a, b, t};
        for (uint32_t k = 0; k < 3; ++k)
            ratings.push_back(c.reversed ? Rating{candidate[k], source, c.value[k]}
                                         : Rating{source, candidate[k], c.value[k]});
        EXPECT_EQ(mark_area(kPatternM, 5, 4, 1, 4, 3), c.result) << c.what;
        EXPECT_EQ(report_lines(), c.lines) << c.what;
        EXPECT_EQ(marked(), c.marks) << c.what;
    }
}

// Pattern J keeps a candidate when no cell height blocks its line of fire back to S (code below 0xff): the line
// runs from the candidate's cell at its aim height to S at the candidate's aim height above S, mode 1. A line
// that rules_line_of_fire could not trace (result 0, its code word not written) counts here as blocked. This
// departs from the game's code, which tests the code word as the previous candidate's line left it (and, for the
// first candidate, a word never set): a candidate whose line could not be traced is never marked.
struct TracedLine {
    std::array<uint32_t, 7> args;  // x1, y1, z1, x2, y2, z2, mode
    int32_t code;                  // -1: the trace fails
};
std::vector<TracedLine> traced_lines;
void line_of_fire_by_line(CpuContext& ctx) {
    std::array<uint32_t, 7> given{};
    for (uint32_t k = 0; k < 7; ++k) given[k] = arg(ctx, k);
    for (const TracedLine& l : traced_lines)
        if (l.args == given) {
            if (l.code < 0) return return_cdecl(ctx, 0);
            write32(ctx, arg(ctx, 7), static_cast<uint32_t>(l.code));
            return return_cdecl(ctx, 1);
        }
    ADD_FAILURE() << "a line of fire from (" << given[0] << ", " << given[1] << ", " << given[2] << ") to ("
                  << given[3] << ", " << given[4] << ", " << given[5] << ") mode " << given[6];
    return_cdecl(ctx, 0);
}

TEST_F(EffectArea, PatternJTakesALineThatCouldNotBeTracedAsBlockedNotAsThePreviousCandidatesLine) {
    register_function(kLineOfFire, line_of_fire_by_line);
    constexpr int32_t kFails = -1;
    struct Case {
        const char* what;
        std::array<int32_t, 3> code;  // the lines of p, q and r, in array order
        Marks marks;
    };
    // S (0, 4) at height 40 facing along x, T (5, 4); p (4, 3), q (6, 4) and r (3, 5) lie in the cone within 4
    // of T, at heights 100, 200 and 300, with aim heights 960, 1200 and 800.
    const Case cases[] = {
        {"every line traced", {0, 0xfe, 0xff}, {{4, 3, 0x50}, {6, 4, 0x50}}},
        // The game's code tested a word never set for p.
        {"the first line not traced", {kFails, 0, 0}, {{6, 4, 0x50}, {3, 5, 0x50}}},
        // The game's code marked q as well, with p's clear code.
        {"a line not traced after a clear one", {0, kFails, 0xff}, {{4, 3, 0x50}}},
        // The game's code marked q as well, with p's code 0xfe.
        {"a line not traced after one with an entity in the way", {0xfe, kFails, 0}, {{4, 3, 0x50}, {3, 5, 0x50}}},
        // The same as the game's code: p's 0xff blocks q.
        {"a line not traced after a blocked one", {0xff, kFails, 0}, {{3, 5, 0x50}}},
    };
    write8(ctx, type_record(1) + 124, 2);
    write8(ctx, type_record(2) + 124, 5);
    write8(ctx, type_record(3) + 124, 0);
    for (const Case& c : cases) {
        make_flat_map(9, 9);
        map_log().calls.clear();
        set_height(0, 4, 40);
        struct Candidate {
            uint32_t x, y;
            int32_t height, aim;
            uint8_t type;
        } candidates[] = {{4, 3, 100, 960, 1}, {6, 4, 200, 1200, 2}, {3, 5, 300, 800, 3}};
        traced_lines.clear();
        for (uint32_t k = 0; k < 3; ++k) {
            const Candidate& p = candidates[k];
            place_unit(1 + k, p.x, p.y, 1, p.type, 0);
            set_height(p.x, p.y, p.height);
            traced_lines.push_back({{p.x, p.y, static_cast<uint32_t>(p.height + p.aim), 0, 4,
                                     static_cast<uint32_t>(40 + p.aim), 1},
                                    c.code[k]});
        }
        EXPECT_EQ(mark_area(kPatternJ, 5, 4, 0, 4, 3), 1u) << c.what;
        EXPECT_TRUE(report_lines().empty()) << c.what;
        EXPECT_EQ(marked(), c.marks) << c.what;
    }
}

TEST_F(EffectArea, BadKindsAndPointsOffTheMapMarkNothing) {
    set_byte(3, 3, 0, 0x52);
    for (auto [kind, tx] : {std::pair{48u, 4u}, std::pair{20u, 4u}, std::pair{0u, 9u}}) {
        map_log().calls.clear();
        EXPECT_EQ(mark_area(kind, tx, 4), 0u);
        EXPECT_EQ(report_lines(), std::vector<uint32_t>{1432});
        EXPECT_EQ(marked(), Marks{}) << "the old area marks are reset first";
    }
    EXPECT_EQ(mark_area(kPatternB, 4, 4, 0, 200), 0u) << "S off the map";
}

TEST_F(EffectArea, AFailureKeepsTheMarksMadeAndSkipsTheAnchorPass) {
    GuestFn real_step = nullptr;
    for (const GuestFunctionEntry& f : registered_guest_functions())
        if (f.address == kMapStep) real_step = f.fn;
    ASSERT_NE(real_step, nullptr);
    // A step that stays on the map by its answer but leads off it.
    auto step_off_the_map = [this] {
        register_function(kMapStep, [](CpuContext& c) {
            write32(c, arg(c, 3), arg(c, 1) + 20);
            write32(c, arg(c, 4), arg(c, 2));
            return_cdecl(c, 1);
        });
    };
    auto ghost = [this](uint32_t x, uint32_t y) { write16(ctx, cell(x, y) + 7, 9); };  // record 9 is free
    auto source_and_targets = [this] {
        place_unit(0, 0, 4, 0, 1, 0);
        place_unit(1, 4, 4, 1, 1, 0);
    };
    struct Case {
        const char* name;
        uint32_t kind, tx, ty, sx, sy, facing;
        std::function<void()> setup;
        uint32_t result;
        std::vector<uint32_t> lines;
        Marks marks;
    };
    const Case cases[] = {
        {"no failure", kPatternB, 1, 1, 0, 0, 0, [] {}, 1, {}, {{1, 1, 0x50}}},
        {"C: a neighbour's entity is missing", kPatternC, 0, 0, 4, 4, 0, [&] { ghost(5, 4); }, 0, {898},
         {{4, 4, 0x50}, {8, 7, 31}}},
        {"D: a neighbour's entity is missing", kPatternD, 0, 0, 4, 4, 0, [&] { ghost(5, 4); }, 0, {953},
         {{4, 4, 0x50}, {8, 7, 31}}},
        {"J: an entity is missing", kPatternJ, 5, 4, 0, 4, 3, [&] { ghost(1, 0); }, 0, {1109}, {{8, 7, 31}}},
        {"M: a target entity is missing", kPatternM, 5, 4, 0, 4, 3,
         [&] {
             source_and_targets();
             ghost(6, 4);
         },
         0, {1378}, {{4, 4, 0x50}, {8, 7, 31}}},
        {"M: the source entity is missing", kPatternM, 5, 4, 0, 4, 3, [&] { place_unit(1, 4, 4, 1, 1, 0); }, 0,
         {1386}, {{8, 7, 31}}},
        {"M: the rating fails", kPatternM, 5, 4, 0, 4, 3,
         [&] {
             source_and_targets();
             rating_fails = true;
         },
         0, {1399}, {{8, 7, 31}}},
        {"the anchor pass meets a missing entity", kPatternB, 1, 1, 0, 0, 0, [&] { ghost(0, 0); }, 0, {1463},
         {{1, 1, 0x50}, {8, 7, 31}}},
        {"C: a step leads to no cell", kPatternC, 0, 0, 4, 4, 0, step_off_the_map, 0, {888},
         {{4, 4, 0x50}, {8, 7, 31}}},
        {"D: a step leads to no cell", kPatternD, 0, 0, 4, 4, 0, step_off_the_map, 0, {943},
         {{4, 4, 0x50}, {8, 7, 31}}},
    };
    for (const Case& c : cases) {
        make_flat_map(9, 9);
        for (uint32_t id = 0; id < 10; ++id) write8(ctx, entity(id) + 22, 0);
        rating_fails = false;
        register_function(kMapStep, real_step);
        // An entity anchored on (7, 7) that covers (8, 7), where an enemy-target mark stands: the anchor pass
        // would set it to 1.
        place_unit(7, 7, 7, 1, 1, 0);
        write16(ctx, cell(8, 7) + 7, 7);
        set_byte(8, 7, 0, 31);
        c.setup();
        map_log().calls.clear();
        EXPECT_EQ(mark_area(c.kind, c.tx, c.ty, c.sx, c.sy, c.facing), c.result) << c.name;
        EXPECT_EQ(report_lines(), c.lines) << c.name;
        EXPECT_EQ(marked(), c.marks) << c.name;
    }
}

}  // namespace
}  // namespace recomp::test
