// The effect area marking: the patterns, the first mark that stays, and the anchor pass.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>

#include "cpu/registration.h"
#include "support/rules_fixture.h"

namespace recomp::test {
namespace {

using namespace rules_data;
constexpr uint32_t kMarkArea = 0x46aa10, kSuccessValue = 0x46a270, kMapStep = 0x4308c0;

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
