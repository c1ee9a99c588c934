// The walk along a traced route and its end: the steps, their charges and stops, the captured objects, the
// presentation modes, the cost limit, the script variables, the set-off models and the paired cells.
#include <gtest/gtest.h>

#include "rules2/rules2_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kWalk = 0x46e220, kPaired = 0x470150;
constexpr uint32_t kCost = 0x21000000;
constexpr uint8_t kRoute = 100;

class PathWalk : public Rules2Test {
protected:
    PathWalk() {
        make_flat_map(12, 12);
        set_terrain_cost(0, 0);
        fill_terrain(0);
        for (uint32_t y = 0; y < 12; ++y)
            for (uint32_t x = 0; x < 12; ++x) {
                set_byte(x, y, 0, 1);
                set_byte(x, y, 16, 0xff);
            }
        write8(ctx, type_record(1) + 123, 0);
        write8(ctx, type_record(1) + 124, 2);
        put32(kMissionScriptWord, 0x5c5c);
    }
    uint32_t walk(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t mode = 0) {
        put32(kCost, 0xAAAA);
        return call_cdecl(kWalk, {x1, y1, x2, y2, kCost, 1, 0xff, mode});
    }
    void route(std::initializer_list<std::pair<uint32_t, uint32_t>> cells) {
        for (const auto& c : cells) set_byte(c.first, c.second, 0, kRoute);
    }
    int32_t cost() const { return read_i32(ctx, kCost); }
    uint16_t on(uint32_t x, uint32_t y) const { return read16(ctx, cell(x, y) + 7); }
};

TEST_F(PathWalk, NoRouteCellBesideTheStart) {
    uint32_t e = place_unit(0, 1, 1, 1, 1, 10);
    write8(ctx, e + 70, 3);
    set_byte(1, 1, 11, 0x21);
    EXPECT_EQ(walk(1, 1, 4, 1), 1u);
    EXPECT_EQ(cost(), 0);
    EXPECT_EQ(read8(ctx, e + 70), 3);
    EXPECT_TRUE(calls_to(kTableAApplyPositionFn).empty());
    EXPECT_EQ(variables(), (std::vector<std::vector<uint32_t>>{
                               {'A', 2}, {'B', 1}, {'C', 1}, {'D', 0}, {'E', 0x21}, {'F', 0}}));
    EXPECT_EQ(calls_to(kScriptRunFn), (std::vector<std::vector<uint32_t>>{{0x5c5c}}));
    EXPECT_EQ(calls_to(kEntityTurnFn), (std::vector<std::vector<uint32_t>>{{e, 0, 3}}));
    EXPECT_EQ(calls_to(kEventTextCloseFn).size(), 1u);
    EXPECT_TRUE(report_lines().empty());
}

TEST_F(PathWalk, AHeldRouteCellStopsTheWalkBeforeIt) {
    uint32_t e = place_unit(0, 1, 1, 1, 1, 10);
    place_unit(7, 4, 1, 2, 1, 5);
    route({{2, 1}, {3, 1}, {4, 1}, {5, 1}});
    EXPECT_EQ(walk(1, 1, 5, 1), 1u);
    EXPECT_EQ(read8(ctx, e + 66), 3);
    EXPECT_EQ(read8(ctx, e + 21), 0);
    EXPECT_EQ(cost(), 0) << "limited to the points left";
    EXPECT_EQ(on(3, 1), 0);
    EXPECT_EQ(on(1, 1), 0xffff);
    EXPECT_EQ(on(2, 1), 0xffff);
    EXPECT_EQ(on(4, 1), 7);
    EXPECT_EQ(byte(1, 1, 0), 1);
    EXPECT_EQ(byte(2, 1, 0), 1);
    EXPECT_EQ(byte(3, 1, 0), kRoute);
    EXPECT_EQ(read8(ctx, e + 70), 2);
}

TEST_F(PathWalk, TravelCounterByStep) {
    make_flat_map(22, 22);
    fill_terrain(0);
    struct Case {
        uint32_t steps;
        int dx, dy;
        uint8_t counter;
        int32_t cost;
    } cases[] = {{10, 1, 0, 100, 10}, {20, 1, 1, 44, 40}};
    for (const Case& c : cases) {
        for (uint32_t i = 0; i < 22 * 22; ++i) write8(ctx, cell(i % 22, i / 22) + 0, 1);
        for (uint32_t i = 0; i < 22 * 22; ++i) write16(ctx, cell(i % 22, i / 22) + 7, 0xffff);
        uint32_t e = place_unit(0, 0, 0, 1, 1, 60);
        for (uint32_t k = 1; k <= c.steps; ++k) set_byte(k * c.dx, k * c.dy, 0, kRoute);
        EXPECT_EQ(walk(0, 0, c.steps * c.dx, c.steps * c.dy), 1u);
        EXPECT_EQ(read8(ctx, e + 66), c.steps * c.dx);
        EXPECT_EQ(read8(ctx, e + 67), c.steps * c.dy);
        EXPECT_EQ(read8(ctx, e + 80), c.counter);
        EXPECT_EQ(cost(), c.cost);
    }
}

TEST_F(PathWalk, CapturedObjects) {
    struct Case {
        uint8_t kind, side, after;
    } cases[] = {{0x50, 2, 0x53}, {0x57, 2, 0x58}, {0x54, 0, 0x51}, {0x59, 3, 0x59}, {0x50, 0xff, 0x50},
                 {0x4f, 1, 0x4f}, {0x5a, 1, 0x5a}};
    for (const Case& c : cases) {
        for (uint32_t x = 0; x < 12; ++x) write16(ctx, cell(x, 1) + 7, 0xffff);
        place_unit(0, 1, 1, c.side, 1, 10);
        route({{2, 1}});
        set_byte(2, 1, 11, c.kind);
        map_log().calls.clear();
        EXPECT_EQ(walk(1, 1, 2, 1), 1u);
        EXPECT_EQ(byte(2, 1, 11), c.after) << std::hex << int(c.kind) << " side " << int(c.side);
        EXPECT_EQ(calls_to(kCellUpdateDFn).size(), c.after != c.kind || (c.kind == 0x59 && c.side == 3) ? 1u : 0u);
    }
}

TEST_F(PathWalk, PanningModePlacesTheObjectOnceAfterTheWalk) {
    uint32_t e = place_unit(0, 1, 1, 1, 1, 10);
    write8(ctx, e + 75, 9);
    route({{2, 1}, {3, 1}, {4, 1}});
    EXPECT_EQ(walk(1, 1, 4, 1, 0x102), 1u);
    EXPECT_EQ(calls_to(kTableAApplyPositionFn),
              (std::vector<std::vector<uint32_t>>{{9, 4 * 3200, 1 * 3200, 160}}));
    EXPECT_EQ(calls_to(kPresentEventAFn).size(), 3u);
    EXPECT_EQ(calls_to(kPresentEventAFn)[0], (std::vector<uint32_t>{1, 1, 2, 1, 4, 1, 320}));
    EXPECT_EQ(rules2_log().engine_mode_seen[kPresentEventAFn], 4u);
    EXPECT_EQ(read32(ctx, kEngineModeWord), 0u);
    EXPECT_EQ(calls_to(kTableASetActiveFn).size(), 6u);

    map_log().calls.clear();
    place_unit(1, 1, 3, 1, 1, 10);
    write8(ctx, entity(1) + 75, 8);
    route({{2, 3}, {3, 3}});
    EXPECT_EQ(walk(1, 3, 3, 3, 0), 1u);
    EXPECT_EQ(calls_to(kTableAApplyPositionFn).size(), 2u) << "mode 0 places at every step";
    EXPECT_TRUE(calls_to(kPresentEventAFn).empty());
}

TEST_F(PathWalk, CostIsLimitedToThePoints) {
    uint32_t e = place_unit(0, 1, 1, 1, 1, 9);
    set_terrain_cost(1, 5);
    set_byte(2, 1, 13, 1);
    set_byte(3, 1, 13, 1);
    route({{2, 1}, {3, 1}, {4, 1}});
    EXPECT_EQ(walk(1, 1, 4, 1), 1u);
    EXPECT_EQ(read8(ctx, e + 66), 3) << "the second step overshoots the points";
    EXPECT_EQ(read8(ctx, e + 21), 9);
    EXPECT_EQ(cost(), 9) << "12 limited to 9";
}

TEST_F(PathWalk, HeightVariableOfTheLastCell) {
    struct Case {
        int32_t height, d;
    } cases[] = {{-161, -1}, {159, 0}, {3200, 20}, {-160, -1}};
    for (const Case& c : cases) {
        place_unit(0, 1, 1, 1, 1, 9);
        set_height(1, 1, c.height);
        map_log().calls.clear();
        EXPECT_EQ(walk(1, 1, 4, 1), 1u);
        ASSERT_EQ(variables().size(), 6u);
        EXPECT_EQ(static_cast<int32_t>(variables()[3][1]), c.d) << c.height;
    }
}

TEST_F(PathWalk, StepsBlockedByHeightOrPoints) {
    struct Case {
        int32_t height;
        uint8_t points;
        uint32_t x_after;
    } cases[] = {{3199, 5, 2}, {-3199, 5, 2}, {3200, 5, 1}, {0, 0, 1}};
    for (const Case& c : cases) {
        for (uint32_t x = 0; x < 12; ++x) write16(ctx, cell(x, 1) + 7, 0xffff);
        uint32_t e = place_unit(0, 1, 1, 1, 1, c.points);
        set_height(2, 1, c.height);
        route({{2, 1}});
        EXPECT_EQ(walk(1, 1, 2, 1), 1u);
        EXPECT_EQ(read8(ctx, e + 66), c.x_after) << c.height << " " << int(c.points);
    }
}

TEST_F(PathWalk, AModelStopSetsOffTheEnteredCell) {
    uint32_t e = place_unit(0, 1, 1, 1, 1, 10);
    route({{2, 1}, {3, 1}});
    set_byte(2, 1, 16, 2);
    set_byte(2, 1, 15, 6);
    set_byte(2, 1, 14, 3);
    EXPECT_EQ(walk(1, 1, 3, 1), 1u);
    EXPECT_EQ(read8(ctx, e + 66), 2);
    EXPECT_EQ(read8(ctx, e + 21), 0);
    EXPECT_EQ(calls_to(kTableEMarkFn), (std::vector<std::vector<uint32_t>>{{6}}));
    EXPECT_EQ(byte(2, 1, 16), 0xff);
    EXPECT_EQ(byte(2, 1, 14), 0);
    EXPECT_EQ(calls_to(kInteractionFn), (std::vector<std::vector<uint32_t>>{{2, 1}}));
    EXPECT_EQ(cost(), 0);
    EXPECT_EQ(variables().size(), 6u);
}

TEST_F(PathWalk, ADestroyingModelEndsTheWalkWithoutTheScript) {
    uint32_t e = place_unit(0, 1, 1, 1, 1, 10);
    route({{2, 1}});
    set_byte(2, 1, 16, 2);
    set_byte(2, 1, 15, 6);
    register_function(kInteractionFn, [](CpuContext& c) {
        write8(c, MapTest::kEntities + 22, 0);
        return_cdecl(c, 1);
    });
    EXPECT_EQ(walk(1, 1, 2, 1), 1u);
    EXPECT_EQ(read8(ctx, e + 22), 0);
    EXPECT_TRUE(variables().empty());
    EXPECT_TRUE(calls_to(kEntityTurnFn).empty());
}

class PairedCells : public PathWalk {
protected:
    PairedCells() {
        walker = place_unit(0, 1, 1, 1, 1, 10);
        route({{2, 1}});
        set_byte(2, 1, 13, 9);
        set_byte(2, 1, 11, 5);
        set_byte(1, 0, 13, 10);
        set_byte(1, 0, 11, 4);
    }
    uint32_t walker = 0;
};

TEST_F(PairedCells, NoPairLeavesTheWalkerWhereItStands) {
    EXPECT_EQ(walk(1, 1, 2, 1), 1u);
    EXPECT_EQ(on(2, 1), 0);
    EXPECT_EQ(read8(ctx, walker + 21), 10) << "a terrain-9 stop keeps the points";
    EXPECT_EQ(variables()[1], (std::vector<uint32_t>{'B', 2}));
    EXPECT_TRUE(calls_to(kPresentTailEFn).empty());
}

TEST_F(PairedCells, TheLowerIndexOfTwoPairsIsTaken) {
    set_byte(7, 7, 13, 10);
    set_byte(7, 7, 11, 5);
    set_byte(3, 6, 13, 10);
    set_byte(3, 6, 11, 5);
    EXPECT_EQ(walk(1, 1, 2, 1), 1u);
    EXPECT_EQ(on(3, 6), 0);
    EXPECT_EQ(on(2, 1), 0xffff);
    EXPECT_EQ(on(7, 7), 0xffff);
    EXPECT_EQ((std::vector<uint8_t>{read8(ctx, walker + 66), read8(ctx, walker + 67)}), (std::vector<uint8_t>{3, 6}));
    EXPECT_EQ(calls_to(kFocusUnitFn), (std::vector<std::vector<uint32_t>>{{2, 1, 5, 5, 0, 1}}));
    EXPECT_EQ(calls_to(kPresentTailEFn), (std::vector<std::vector<uint32_t>>{{2, 1, 3, 6, walker}}));
    EXPECT_EQ(variables(), (std::vector<std::vector<uint32_t>>{
                               {'A', 2}, {'B', 3}, {'C', 6}, {'D', 0}, {'E', 5}, {'F', 0xffff}}));
}

TEST_F(PairedCells, AHeldPairRemovesTheWalker) {
    set_byte(3, 6, 13, 10);
    set_byte(3, 6, 11, 5);
    place_unit(9, 3, 6, 1, 1, 5);
    EXPECT_EQ(walk(1, 1, 2, 1), 1u);
    EXPECT_EQ(read8(ctx, walker + 22), 0);
    EXPECT_EQ(calls_to(kProgressOpJFn), (std::vector<std::vector<uint32_t>>{{walker}}));
    EXPECT_EQ(calls_to(kPresentTailFFn), (std::vector<std::vector<uint32_t>>{{2, 1}}));
    EXPECT_EQ(calls_to(kRemoveAtCellFn), (std::vector<std::vector<uint32_t>>{{2, 1}}));
    EXPECT_TRUE(variables().empty());
    EXPECT_EQ(on(3, 6), 9);
}

TEST_F(PairedCells, RuleRefusals) {
    EXPECT_EQ(call_cdecl(kPaired, {20, 1, walker}), 0u);
    EXPECT_EQ(call_cdecl(kPaired, {4, 4, walker}), 0u) << "no entity: no report";
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{8358}));
}

TEST_F(PathWalk, FailedChecks) {
    EXPECT_EQ(walk(20, 1, 2, 1), 0u);
    EXPECT_EQ(walk(3, 3, 2, 1), 0u);
    place_unit(0, 1, 1, 1, 1, 10);
    EXPECT_EQ(walk(1, 1, 30, 1), 0u);
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{5458, 5458, 5487}));
    EXPECT_TRUE(calls_to(kEventTextOpenFn).empty());
    EXPECT_TRUE(calls_to(kEventTextCloseFn).empty());
}

TEST_F(PathWalk, AnAbortAfterTheSoundsWereLoadedGivesThemBack) {
    place_unit(0, 1, 1, 1, 1, 10);
    route({{2, 1}});
    answer(kTableAApplyPositionFn, 0);
    EXPECT_EQ(walk(1, 1, 2, 1), 0u);
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{6052}));
    EXPECT_EQ(calls_to(kEventTextCloseFn).size(), 1u);
    EXPECT_TRUE(variables().empty());

    map_log().calls.clear();
    answer(kEventTextOpenFn, 0);
    place_unit(0, 1, 3, 1, 1, 10);
    route({{2, 3}});
    EXPECT_EQ(walk(1, 3, 2, 3), 0u);
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{5717, 6052}));
    EXPECT_TRUE(calls_to(kEventTextCloseFn).empty()) << "nothing was loaded";
}

TEST_F(PathWalk, SidelessEntitiesChooseTheirMode) {
    struct Case {
        uint32_t seen_start, seen_destination, option;
        uint8_t move_left;
        size_t pans, present_c;
    } cases[] = {{1, 0, 1, 0, 0, 1}, {0, 1, 1, 0, 1, 0}, {0, 1, 1, 7, 0, 0}, {0, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        map_log().calls.clear();
        place_unit(0, 1, 1, 0xff, 1, 10);
        set_byte(4, 1, 12, c.move_left);
        put32(kSettingsWalkWord, c.option);
        put32(kCameraZWord, 20000);
        // entity_choose_target sets its flag by the cell it is asked about.
        static uint32_t seen[2];
        seen[0] = c.seen_start;
        seen[1] = c.seen_destination;
        register_function(kChooseTargetFn, [](CpuContext& cc) {
            map_log().calls.push_back({kChooseTargetFn, {arg(cc, 0), arg(cc, 1), arg(cc, 2), arg(cc, 3)}});
            write32(cc, arg(cc, 3), arg(cc, 1) == 1 ? seen[0] : seen[1]);
            return_cdecl(cc, 1);
        });
        EXPECT_EQ(walk(1, 1, 4, 1, 1), 1u);
        EXPECT_EQ(calls_to(kCameraMoveToFn).size(), c.pans) << c.seen_start << c.seen_destination << c.option;
        EXPECT_EQ(calls_to(kPresentEventCFn).size(), c.present_c) << c.seen_start << c.seen_destination << c.option;
    }
}

}  // namespace
}  // namespace recomp::test
