// The walk along a traced route and its end: the steps, their charges and stops, the captured objects, the
// presentation modes, the cost limit, the script variables, the set-off models and the paired cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "rules2/rules2_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kWalk = 0x46e220, kPaired = 0x470150;
// Guest address at which the walk stores its cost.
constexpr uint32_t kCost = 0x21000000;
// Value of cell byte 0 that marks a cell of the traced route; ordinary cells hold 1 here.
constexpr uint8_t kRoute = 100;

class PathWalk : public Rules2Test {
protected:
    // With terrain cost 0 a straight step costs 1 point and a diagonal one 2. Byte 124 of the type
    // is its height: the 2 set here reaches the step presenter as 2 * 160 = 320.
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
        // The cost word is seeded with a value no test expects, so a walk that fails to store its
        // cost cannot pass as one that cost 0.
        put32(kCost, 0xAAAA);
        return call_cdecl(kWalk, {x1, y1, x2, y2, kCost, 1, 0xff, mode});
    }
    // Marks the cells of a route. The walk finds its way by these marks, so a test that marks none
    // gets a walk without a step.
    void route(std::initializer_list<std::pair<uint32_t, uint32_t>> cells) {
        for (const auto& c : cells) set_byte(c.first, c.second, 0, kRoute);
    }
    int32_t cost() const { return read_i32(ctx, kCost); }
    // Slot of the unit that holds the cell, 0xffff when it is free.
    uint16_t on(uint32_t x, uint32_t y) const { return read16(ctx, cell(x, y) + 7); }
};

// A walk that cannot take a first step still ends in the normal way: it stores cost 0, sets the
// six variables, runs the script, turns the entity with its old facing 3 and closes the sounds
// once.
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

// Slot 7 holds (4, 1), so the walker ends at x 3 and loses its remaining points. Its two steps
// would cost 2, but the cost is limited after the points have gone to 0, which makes it 0.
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
    // The cells left behind hold 1 again, while the cell in which the walker ends keeps its route
    // mark.
    EXPECT_EQ(byte(1, 1, 0), 1);
    EXPECT_EQ(byte(2, 1, 0), 1);
    EXPECT_EQ(byte(3, 1, 0), kRoute);
    EXPECT_EQ(read8(ctx, e + 70), 2);
}

// Byte 80 grows by 10 for a straight step and by 15 for a diagonal one, and wraps as a byte: 20
// diagonal steps make 300, stored as 44. The 60 points lie above both costs, so neither is
// limited.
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
        // The cell where a walk ends keeps its mark, so all marks are reset before the next route
        // is laid.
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

// Two runs of object kinds carry a side: 0x51 plus the side, and 0x56 plus the side. Side 2 thus
// turns 0x50 into 0x53 and 0x57 into 0x58. The kinds 0x4f and 0x5a just outside stay as they are,
// and so does an object entered by a unit without a side.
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
        // The update also runs when side 3 enters 0x59, its own kind: the capture is carried out
        // although the byte does not change.
        EXPECT_EQ(calls_to(kCellUpdateDFn).size(), c.after != c.kind || (c.kind == 0x59 && c.side == 3) ? 1u : 0u);
    }
}

// The low byte of 0x102 selects mode 2. Each of the three steps hides the object, presents the
// step and shows the object again, hence six calls to set it active; the object itself is placed
// once, at the last cell, with 3200 units to a cell.
TEST_F(PathWalk, PanningModePlacesTheObjectOnceAfterTheWalk) {
    uint32_t e = place_unit(0, 1, 1, 1, 1, 10);
    write8(ctx, e + 75, 9);
    route({{2, 1}, {3, 1}, {4, 1}});
    EXPECT_EQ(walk(1, 1, 4, 1, 0x102), 1u);
    EXPECT_EQ(calls_to(kTableAApplyPositionFn),
              (std::vector<std::vector<uint32_t>>{{9, 4 * 3200, 1 * 3200, 160}}));
    EXPECT_EQ(calls_to(kPresentEventAFn).size(), 3u);
    EXPECT_EQ(calls_to(kPresentEventAFn)[0], (std::vector<uint32_t>{1, 1, 2, 1, 4, 1, 320}));
    // The engine mode word reads 4 while the presenter runs and must be back at 0 after the walk.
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

// Each step onto terrain 1 costs 5 + 1 = 6. With 9 points the second step may still begin at 6
// spent; the total of 12 then bars the third step and is stored as 9.
TEST_F(PathWalk, CostIsLimitedToThePoints) {
    uint32_t e = place_unit(0, 1, 1, 1, 1, 9);
    set_terrain_cost(1, 5);
    set_byte(2, 1, 13, 1);
    set_byte(3, 1, 13, 1);
    route({{2, 1}, {3, 1}, {4, 1}});
    EXPECT_EQ(walk(1, 1, 4, 1), 1u);
    EXPECT_EQ(read8(ctx, e + 66), 3) << "the second step overshoots the points";
    // The walk reports its cost but does not take it from the points.
    EXPECT_EQ(read8(ctx, e + 21), 9);
    EXPECT_EQ(cost(), 9) << "12 limited to 9";
}

// Variable D is the height divided by 160 and cut towards zero: -161 gives -1, where rounding down
// would give -2. No route is marked, so the last cell is the start.
TEST_F(PathWalk, HeightVariableOfTheLastCell) {
    struct Case {
        int32_t height, d;
    } cases[] = {{-161, -1}, {159, 0}, {3200, 20}, {-160, -1}};
    for (const Case& c : cases) {
        place_unit(0, 1, 1, 1, 1, 9);
        set_height(1, 1, c.height);
        map_log().calls.clear();
        EXPECT_EQ(walk(1, 1, 4, 1), 1u);
        // Stops here on a wrong count, because the next line indexes the list.
        ASSERT_EQ(variables().size(), 6u);
        EXPECT_EQ(static_cast<int32_t>(variables()[3][1]), c.d) << c.height;
    }
}

// A step may climb or drop by up to 3199, and 3200 stops it. With 0 points not even a level step
// is taken. A blocked first step is not a failure: the walk still returns 1.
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

// State 2 in byte 16 is a model that goes off when its cell is entered. The walker stays in that
// cell with no points, model slot 6 is freed and the interaction runs there. As the walker
// survives, the variables are still set.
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
    // Stands in for an interaction that kills the walker, by clearing the strength byte of slot 0.
    // The walk has to look at the entity again after this call, and then leaves out both the
    // script and the final turn.
    register_function(kInteractionFn, [](CpuContext& c) {
        write8(c, MapTest::kEntities + 22, 0);
        return_cdecl(c, 1);
    });
    EXPECT_EQ(walk(1, 1, 2, 1), 1u);
    EXPECT_EQ(read8(ctx, e + 22), 0);
    EXPECT_TRUE(variables().empty());
    EXPECT_TRUE(calls_to(kEntityTurnFn).empty());
}

// A cell of terrain 9 leads to a cell of terrain 10 with the same byte 11. The walker's route ends
// on such a terrain 9 cell, with 5 in byte 11. The terrain 10 cell at (1, 0) holds 4 and must not
// be taken, although it comes early on the map.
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

// With no matching cell the walker simply stays on (2, 1), and the script sees that cell.
TEST_F(PairedCells, NoPairLeavesTheWalkerWhereItStands) {
    EXPECT_EQ(walk(1, 1, 2, 1), 1u);
    EXPECT_EQ(on(2, 1), 0);
    EXPECT_EQ(read8(ctx, walker + 21), 10) << "a terrain-9 stop keeps the points";
    EXPECT_EQ(variables()[1], (std::vector<uint32_t>{'B', 2}));
    EXPECT_TRUE(calls_to(kPresentTailEFn).empty());
}

// Both (7, 7) and (3, 6) match. The second comes first whether the map is read by rows or by
// columns, and it is set up last, so the order of writing cannot explain the choice.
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
    // B and C give the new cell (3, 6). F is 0xffff, the same value as in the cell (2, 1) that was
    // left, and not slot 0, which now holds the pair.
    EXPECT_EQ(variables(), (std::vector<std::vector<uint32_t>>{
                               {'A', 2}, {'B', 3}, {'C', 6}, {'D', 0}, {'E', 5}, {'F', 0xffff}}));
}

// The paired cell is taken by slot 9, even though it is a unit of the walker's own side. The
// walker is removed at the cell it entered, slot 9 keeps its place, and the walk returns 1 without
// setting the script variables.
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

// Calls the pairing rule directly: a cell off the map is refused with a report, an empty one
// without.
TEST_F(PairedCells, RuleRefusals) {
    EXPECT_EQ(call_cdecl(kPaired, {20, 1, walker}), 0u);
    EXPECT_EQ(call_cdecl(kPaired, {4, 4, walker}), 0u) << "no entity: no report";
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{8358}));
}

// The start is checked first, off the map or empty, then the destination. These checks come before
// the sounds are loaded, so a refusal has nothing to give back.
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
    // The first step cannot place the object, which ends the walk with 0 once the sounds are
    // already loaded.
    answer(kTableAApplyPositionFn, 0);
    EXPECT_EQ(walk(1, 1, 2, 1), 0u);
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{6052}));
    EXPECT_EQ(calls_to(kEventTextCloseFn).size(), 1u);
    EXPECT_TRUE(variables().empty());

    map_log().calls.clear();
    // Failing to load the sounds is reported but does not end the walk. The placing is still
    // refused from above, and that is what aborts it, so both lines appear.
    answer(kEventTextOpenFn, 0);
    place_unit(0, 1, 3, 1, 1, 10);
    route({{2, 3}});
    EXPECT_EQ(walk(1, 3, 2, 3), 0u);
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{5717, 6052}));
    EXPECT_TRUE(calls_to(kEventTextCloseFn).empty()) << "nothing was loaded";
}

// The calls to the given doubles in order, each as its address followed by its arguments.
std::vector<std::vector<uint32_t>> calls_among(std::initializer_list<uint32_t> targets) {
    // One list over several doubles keeps their calls in relation to each other, so a test can
    // check that hiding comes before presenting and showing after it.
    std::vector<std::vector<uint32_t>> out;
    for (const MapCall& c : map_log().calls)
        if (std::find(targets.begin(), targets.end(), c.target) != targets.end()) {
            out.push_back({c.target});
            out.back().insert(out.back().end(), c.args.begin(), c.args.end());
        }
    return out;
}

// Modes 1 and 3 present each step by the mission view mode as it reads at that step: in the close view (1) the
// world object is hidden, the step's own presenter runs from the cell left to the cell entered with the route's
// end and the type's height, and the object is shown again; in every other view the entity is presented moving
// to the cell entered. The object is placed at every step. Only the mode's low byte counts.
TEST_F(PathWalk, ModesOneAndThreePresentEachStepByTheViewMode) {
    constexpr uint32_t A = kPresentEventAFn, B = kPresentEventBFn, S = kTableASetActiveFn;
    struct Case {
        uint32_t mode, view;
        bool close;
    } cases[] = {{1, 1, true}, {3, 1, true}, {0x301, 1, true}, {1, 0, false}, {1, 2, false}, {1, 4, false},
                 {3, 0, false}, {3, 4, false}, {0x103, 5, false}};
    for (const Case& c : cases) {
        map_log().calls.clear();
        // Frees the rows used, as every case puts slot 0 back at (1, 1) after it ended at (2, 2).
        for (uint32_t x = 0; x < 12; ++x)
            for (uint32_t y = 1; y < 3; ++y) write16(ctx, cell(x, y) + 7, 0xffff);
        uint32_t e = place_unit(0, 1, 1, 1, 1, 10);
        write8(ctx, e + 75, 9);
        route({{2, 1}, {2, 2}});
        put32(kViewModeWord, c.view);
        EXPECT_EQ(walk(1, 1, 2, 2, c.mode), 1u);
        // Were a step missing, the expected calls below would differ for a reason unrelated to the
        // mode.
        ASSERT_EQ(read8(ctx, e + 67), 2) << "both steps taken";
        // The object in slot 9 is hidden with 5 and shown with 1. The route turns at (2, 1), so
        // the cell entered and the route's end differ in the first step and agree in the second.
        const std::vector<std::vector<uint32_t>> expected =
            c.close ? std::vector<std::vector<uint32_t>>{{S, 9, 5}, {A, 1, 1, 2, 1, 2, 2, 320}, {S, 9, 1},
                                                         {S, 9, 5}, {A, 2, 1, 2, 2, 2, 2, 320}, {S, 9, 1}}
                    : std::vector<std::vector<uint32_t>>{{B, e, 2, 1}, {B, e, 2, 2}};
        EXPECT_EQ(calls_among({A, B, S}), expected) << "mode " << c.mode << " view " << c.view;
        EXPECT_EQ(calls_to(kTableAApplyPositionFn).size(), 2u) << "mode " << c.mode << " view " << c.view;
        EXPECT_EQ(read32(ctx, kEngineModeWord), 0u);
        EXPECT_TRUE(report_lines().empty());
    }
}

// The view mode is read again at each step: a view that turns close during the walk presents the next step so.
TEST_F(PathWalk, TheViewModeIsReadAtEveryStep) {
    place_unit(0, 1, 1, 1, 1, 10);
    route({{2, 1}, {3, 1}});
    put32(kViewModeWord, 0);
    // Replaces the recording double, so it has to log its own call. It turns the view close during
    // the first step, and the second must therefore go through the other presenter.
    register_function(kPresentEventBFn, [](CpuContext& cc) {
        map_log().calls.push_back({kPresentEventBFn, {arg(cc, 0), arg(cc, 1), arg(cc, 2)}});
        write32(cc, kViewModeWord, 1);
        return_cdecl(cc, 1);
    });
    EXPECT_EQ(walk(1, 1, 3, 1, 1), 1u);
    EXPECT_EQ(calls_among({kPresentEventAFn, kPresentEventBFn}),
              (std::vector<std::vector<uint32_t>>{{kPresentEventBFn, MapTest::kEntities, 2, 1},
                                                  {kPresentEventAFn, 2, 1, 3, 1, 3, 1, 320}}));
}

// A refused hide or show is reported, by the lines of its mode, and the walk goes on.
TEST_F(PathWalk, RefusedHidingAndShowingAreReportedAndTheWalkGoesOn) {
    // Two steps with every hide and show refused give four reports. Modes 1 and 3 share their
    // lines and mode 2 has its own.
    struct Case {
        uint32_t mode;
        std::vector<uint32_t> lines;
    } cases[] = {{1, {5996, 6006, 5996, 6006}}, {3, {5996, 6006, 5996, 6006}}, {2, {6026, 6036, 6026, 6036}}};
    for (const Case& c : cases) {
        map_log().calls.clear();
        for (uint32_t x = 0; x < 12; ++x) write16(ctx, cell(x, 1) + 7, 0xffff);
        uint32_t e = place_unit(0, 1, 1, 1, 1, 10);
        route({{2, 1}, {3, 1}});
        put32(kViewModeWord, 1);
        // The camera is set above 12800 for every mode, and the close view is on for modes 1 and
        // 3.
        put32(kCameraZWord, 20000);
        answer(kTableASetActiveFn, 0);
        EXPECT_EQ(walk(1, 1, 3, 1, c.mode), 1u);
        EXPECT_EQ(read8(ctx, e + 66), 3) << "mode " << c.mode;
        EXPECT_EQ(report_lines(), c.lines) << "mode " << c.mode;
        EXPECT_EQ(calls_to(kPresentEventAFn).size(), 2u) << "mode " << c.mode;
    }
}

// The opening of mode 3: the entity's rule, then the view looks at its cell; only when the view kept its camera
// (a non-zero answer) and that camera is above 12800 (signed) is the entity presented. Otherwise the camera is
// placed at the entity's cell: by the tactical view in view mode 4, else by framing the unit. Mode 1 opens with
// the presentation alone, its answer unused. Refusals of the rule and of mode 3's presentation are reported and
// the walk goes on.
TEST_F(PathWalk, TheOpeningOfModesOneAndThree) {
    constexpr uint32_t I = kRuleIFn, L = kLookAtCellFn, C = kPresentEventCFn, T = kTacticalAtCellFn,
                       F = kFocusUnitFn;
    const uint32_t e = MapTest::kEntities;
    using Calls = std::vector<std::vector<uint32_t>>;
    // The three ways the opening can go: the entity presented, the tactical view placed, or the
    // unit framed.
    const Calls presented{{I, e, 0}, {L, 3, 2}, {C, e}}, tactical{{I, e, 0}, {L, 3, 2}, {T, 3, 2}},
        framed{{I, e, 0}, {L, 3, 2}, {F, 3, 2, 6, 4, 0, 1}};
    struct Case {
        uint32_t mode, looked, view;
        int32_t z;
        uint32_t rule, presenter;
        Calls calls;
        std::vector<uint32_t> lines;
    } cases[] = {
        {3, 1, 0, 12801, 1, 1, presented, {}},
        {3, 7, 4, 40000, 1, 1, presented, {}},
        {3, 1, 0, 12800, 1, 1, framed, {}},
        {3, 1, 4, 12800, 1, 1, tactical, {}},
        {3, 0, 0, 40000, 1, 1, framed, {}},
        {3, 0, 4, 40000, 1, 1, tactical, {}},
        {3, 0, 1, 40000, 1, 1, framed, {}},
        {3, 1, 4, -40000, 1, 1, tactical, {}},
        {3, 1, 2, -40000, 1, 1, framed, {}},
        {3, 1, 0, 20000, 0, 0, presented, {5642, 5685}},
        {3, 0, 4, 20000, 0, 0, tactical, {5642}},
        {1, 0, 4, 0, 1, 0, {{C, e}}, {}},
        {1, 1, 0, 40000, 0, 0, {{C, e}}, {}},
        {0, 1, 0, 40000, 1, 1, {}, {}},
    };
    for (const Case& c : cases) {
        map_log().calls.clear();
        rules2_log().results.clear();
        place_unit(0, 3, 2, 1, 1, 10);
        put32(kViewModeWord, c.view);
        put32(kCameraZWord, static_cast<uint32_t>(c.z));
        answer(kLookAtCellFn, c.looked);
        answer(kRuleIFn, c.rule);
        answer(kPresentEventCFn, c.presenter);
        // No route is marked, so the walk takes no step and the calls compared come from the
        // opening alone.
        EXPECT_EQ(walk(3, 2, 5, 2, c.mode), 1u);
        const std::string which = "mode " + std::to_string(c.mode) + " looked " + std::to_string(c.looked) +
                                  " view " + std::to_string(c.view) + " z " + std::to_string(c.z);
        EXPECT_EQ(calls_among({I, L, C, T, F}), c.calls) << which;
        EXPECT_EQ(report_lines(), c.lines) << which;
    }
}

// Mode 3 asks whether the walker's own cell (its x, its y) can be seen from the camera: seen, with the camera
// high, the event presenter shows the walk; unseen, the camera is placed over the walker's cell. The double sees
// one cell only, off the diagonal, so that a cell asked with its coordinates swapped, or another cell, is unseen.
std::pair<uint32_t, uint32_t> cell_seen_from_the_camera;
// It takes the place of the recording double, so it logs the question before answering it.
void cell_visible(CpuContext& ctx) {
    map_log().calls.push_back({kLookAtCellFn, {arg(ctx, 0), arg(ctx, 1)}});
    return_cdecl(ctx, std::pair{arg(ctx, 0), arg(ctx, 1)} == cell_seen_from_the_camera ? 1 : 0);
}

TEST_F(PathWalk, ModeThreeAsksWhetherTheWalkersOwnCellIsSeen) {
    constexpr uint32_t I = kRuleIFn, L = kLookAtCellFn, C = kPresentEventCFn, T = kTacticalAtCellFn,
                       F = kFocusUnitFn;
    const uint32_t e = MapTest::kEntities;
    using Calls = std::vector<std::vector<uint32_t>>;
    register_function(kLookAtCellFn, cell_visible);
    // In the row that sees (5, 2) the visible cell is the walk's destination, so asking about the
    // end instead of the start would show up as well.
    struct Case {
        uint32_t x, y;                       // the walker's cell; it walks two cells along x
        std::pair<uint32_t, uint32_t> seen;  // the one cell the camera sees
        uint32_t view;
        bool presented;
    } cases[] = {
        {3, 2, {3, 2}, 0, true},  {3, 2, {2, 3}, 0, false}, {3, 2, {2, 3}, 4, false}, {3, 2, {5, 2}, 0, false},
        {6, 1, {6, 1}, 4, true},  {6, 1, {1, 6}, 0, false}, {6, 1, {1, 6}, 4, false}, {1, 8, {1, 8}, 0, true},
        {1, 8, {8, 1}, 0, false},
    };
    for (const Case& c : cases) {
        map_log().calls.clear();
        place_unit(0, c.x, c.y, 1, 1, 10);
        put32(kViewModeWord, c.view);
        put32(kCameraZWord, 40000);
        cell_seen_from_the_camera = c.seen;
        EXPECT_EQ(walk(c.x, c.y, c.x + 2, c.y, 3), 1u);
        // The rule and the question about the cell come first in every case; the answer and the
        // view then choose the one call that follows.
        Calls expected{{I, e, 0}, {L, c.x, c.y}};
        if (c.presented) expected.push_back({C, e});
        else if (c.view == 4) expected.push_back({T, c.x, c.y});
        else expected.push_back({F, c.x, c.y, 6, 4, 0, 1});
        const std::string which = "walker (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ") seen (" +
                                  std::to_string(c.seen.first) + ", " + std::to_string(c.seen.second) + ") view " +
                                  std::to_string(c.view);
        EXPECT_EQ(calls_among({I, L, C, T, F}), expected) << which;
        EXPECT_TRUE(report_lines().empty()) << which;
        // The next case may start from another cell, and slot 0 must not be left behind in this
        // one.
        write16(ctx, cell(c.x, c.y) + 7, 0xffff);
    }
}

// Every walk is asked for in mode 1, yet the entity is presented in one case only: for side 0xff
// the mode given is not used. With the option on, a start that is seen leads to the presentation.
// A destination that alone is seen leads to a camera move, and only if its byte 12 is 0. With the
// option off neither happens.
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
        // Static, so that the double below can read the values without capturing them.
        seen[0] = c.seen_start;
        seen[1] = c.seen_destination;
        register_function(kChooseTargetFn, [](CpuContext& cc) {
            map_log().calls.push_back({kChooseTargetFn, {arg(cc, 0), arg(cc, 1), arg(cc, 2), arg(cc, 3)}});
            // The answer goes through the pointer in the fourth argument, while the return value
            // stays 1. Start and destination share y 1, so x tells them apart: 1 is the start and
            // 4 the destination.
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
