/*
 * Checks where the mission view puts its camera: behind a unit, in a quadrant around it, close up
 * or high over the map, and what happens when something blocks the view. The fixture builds a map
 * and resets the view. A typical test then puts an object and a unit on one cell, since a
 * placement needs both, and calls a view function by address. Results are read from the view's
 * state in memory and from the log of recorded engine calls. Positions are in world units, 3200 to
 * a cell.
 */
#include <gtest/gtest.h>

#include "sporewake/mission_view/mission_view_state.h"
#include "support/game_fixture_mission_screen.h"

namespace recomp::test {
namespace {

namespace mv = sporewake::mission_view;
constexpr int32_t kLimit = 19200;

class CameraPlacement : public MissionViewTest {
protected:
    // The log is cleared last because the helpers below read entry 0, which has to come from the
    // call under test and not from the reset.
    CameraPlacement() {
        put_map(32, 24, kLimit);
        call_cdecl(screen_at::kMissionViewReset, {});
        world().calls.clear();
    }
    std::vector<int32_t> words(uint32_t at, unsigned n = 3) {
        std::vector<int32_t> out;
        for (unsigned i = 0; i < n; ++i) out.push_back(read_i32(ctx, at + 4 * i));
        return out;
    }
    // The start of the first collision query: the first candidate the search tested.
    std::vector<int32_t> first_candidate() {
        // Arguments 3 to 5 hold the start of the line and 6 to 8 the vector to its end, not the
        // end point. With no query recorded, at(0) throws and the test fails.
        auto a = calls_to(screen_at::kEngineGuardedCallH).at(0).args;
        return {static_cast<int32_t>(a[3]), static_cast<int32_t>(a[4]), static_cast<int32_t>(a[5])};
    }
    std::vector<int32_t> walked_to() {
        auto a = calls_to(screen_at::kCameraMoveTo).at(0).args;
        std::vector<int32_t> out;
        for (unsigned i = 0; i < 6; ++i) out.push_back(static_cast<int32_t>(a[i]));
        return out;
    }
};

TEST_F(CameraPlacement, BehindTheUnitStartsTheSearchOutsideTheLimits) {
    put_object(1, 3, 6, 10000, 20000, 0);
    put_unit(5, 3, 6, 2, 0);  // facing (1, 0), type value 0
    EXPECT_EQ(call_cdecl(screen_at::kMissionViewFocusUnit, {3, 6, 8, 7, 1, 1}), 1u);
    // Along one axis the search starts five cells back: 10000 - 5 * 3200 = -6000, kept although it
    // lies below the lower limit.
    EXPECT_EQ(first_candidate(), (std::vector<int32_t>{-6000, 20000, 11200}));
    // The view from there is free: the camera is walked there unclamped.
    EXPECT_EQ(words(mv::kFocusPosition), (std::vector<int32_t>{-6000, 20000, 11200}));
    EXPECT_EQ(words(mv::kFocusTarget), (std::vector<int32_t>{10000, 20000, 0}));
    EXPECT_EQ(walked_to(), (std::vector<int32_t>{-6000, 20000, 11200, 10000, 20000, 0}));
    // A placement that walks the camera sets this word to 1; the failed lookups further down leave
    // it at 0.
    EXPECT_EQ(read32(ctx, 0x4fe360), 1u);
    EXPECT_EQ(read32(ctx, mv::kCursorShape), 1u);
}

TEST_F(CameraPlacement, BehindAUnitOnADiagonalHasNoExtraCell) {
    put_object(1, 3, 6, 10000, 20000, 0);
    put_unit(5, 3, 6, 3, 0);  // facing (1, 1)
    call_cdecl(screen_at::kMissionViewFocusUnit, {3, 6, 8, 7, 1, 1});
    // Four cells back on both axes, 10000 - 12800 and 20000 - 12800, against five along a single
    // axis.
    EXPECT_EQ(first_candidate(), (std::vector<int32_t>{-2800, 7200, 11200}));
}

TEST_F(CameraPlacement, TheSearchLooksAtTheTargetAndAboveIt) {
    put_object(1, 3, 6, 10000, 20000, 0);
    put_unit(5, 3, 6, 2, 0);
    call_cdecl(screen_at::kMissionViewFocusUnit, {3, 6, 8, 7, 1, 1});
    auto q = calls_to(screen_at::kEngineGuardedCallH);
    // A free candidate is queried twice. One that is blocked on the first query is dropped without
    // the second, which the count of 70 in the next test rests on.
    ASSERT_EQ(q.size(), 2u);
    // To the object 1600 above its base, then 2400 higher still.
    EXPECT_EQ(static_cast<int32_t>(q[0].args[6]), 16000);
    // The query carries a difference, the aimed height minus the camera's 11200: 1600 gives -9600
    // and 4000 gives -7200.
    EXPECT_EQ(static_cast<int32_t>(q[0].args[8]), 1600 - 11200);
    EXPECT_EQ(static_cast<int32_t>(q[1].args[8]), 4000 - 11200);
}

TEST_F(CameraPlacement, WithEveryCandidateBlockedThePositionStaysAfter69Turns) {
    // Table B needs an entry, or there would be nothing for hit_everything to act on.
    put32(mv::kTableBCount, 1);
    view().hit_everything = true;
    uint32_t p = 0x02800000;
    put_words(p, {5000, 6000, 7000});
    call_cdecl(screen_at::kMissionViewAdjustPosition, {p, p + 4, p + 8, 20000, 20000, 0});
    EXPECT_EQ(words(p), (std::vector<int32_t>{5000, 6000, 7000}));
    EXPECT_EQ(count(screen_at::kEngineGuardedCallH), 70u);  // the first place and 69 turned candidates
    // The turns swing to either side, ever further.
    auto turns = calls_to(screen_at::kEngineRotateVector);
    // One rotation more than the 69 turned candidates that reach a query.
    ASSERT_EQ(turns.size(), 70u);
}

TEST_F(CameraPlacement, TheTurnsAlternateAndGrow) {
    put32(mv::kTableBCount, 1);
    view().hit_everything = true;
    std::vector<int16_t> seen;
    // Record the angle of each turn through a double that reads it.
    register_function(screen_at::kEngineRotateVector, [](CpuContext& c) {
        ScreenCall call{screen_at::kEngineRotateVector, {}};
        call.args[0] = read16(c, arg(c, 1) + 4);
        mission_screen_world().calls.push_back(call);
        for (unsigned i = 0; i < 3; ++i) write32(c, arg(c, 2) + 4 * i, read32(c, arg(c, 0) + 4 * i));
        return_cdecl(c, 1);
    });
    uint32_t p = 0x02800000;
    put_words(p, {5000, 6000, 7000});
    call_cdecl(screen_at::kMissionViewAdjustPosition, {p, p + 4, p + 8, 20000, 20000, 0});
    auto turns = calls_to(screen_at::kEngineRotateVector);
    ASSERT_GE(turns.size(), 4u);
    for (unsigned i = 0; i < 4; ++i) seen.push_back(static_cast<int16_t>(turns[i].args[0]));
    // Turn n is 51 * n with the sign flipping, so the fourth is -204. The log holds unsigned
    // words, and the cast to 16 bits brings the sign back.
    EXPECT_EQ(seen, (std::vector<int16_t>{51, -102, 153, -204}));
}

TEST_F(CameraPlacement, AFreeViewWritesThePositionBackUnchanged) {
    uint32_t p = 0x02800000;
    put_words(p, {5000, 6000, 7000});
    call_cdecl(screen_at::kMissionViewAdjustPosition, {p, p + 4, p + 8, 20000, 20000, 0});
    EXPECT_EQ(words(p), (std::vector<int32_t>{5000, 6000, 7000}));
    EXPECT_EQ(count(screen_at::kEngineRotateVector), 0u);
}

TEST_F(CameraPlacement, QuadrantPlacementsAroundTheUnit) {
    put_type_height(4, 10);  // type value 1600
    // The offsets are seven cells in x and four in y; their signs go round the unit from quadrant
    // 0 to 3.
    struct Case { uint32_t quadrant; int32_t dx, dy; };
    for (const Case& c : {Case{0, 22400, 12800}, Case{1, 22400, -12800}, Case{2, -22400, -12800},
                          Case{3, -22400, 12800}}) {
        put_map(32, 24, 20000);
        call_cdecl(screen_at::kMissionViewReset, {});
        put_object(1, 15, 12, 48000, 38400, 1000);
        put_unit(5, 15, 12, 2, 4);
        put32(mv::kViewQuadrant, c.quadrant);
        world().calls.clear();
        EXPECT_EQ(call_cdecl(screen_at::kMissionViewFocusUnit, {15, 12, 8, 7, 0, 1}), 1u);
        // 16000 above the unit and its type value, no height correction.
        EXPECT_EQ(words(mv::kFocusPosition), (std::vector<int32_t>{48000 + c.dx, 38400 + c.dy, 1000 + 1600 + 16000}))
            << c.quadrant;
        // The target is raised by the type value too: 1000 + 10 * 160 = 2600.
        EXPECT_EQ(words(mv::kFocusTarget), (std::vector<int32_t>{48000, 38400, 2600}));
    }
}

TEST_F(CameraPlacement, NearbyQuadrantPlacementsAreLowered) {
    put_object(1, 15, 12, 48000, 38400, 0);
    put_unit(5, 15, 12, 2, 0);
    // Distance 2 gives 16000, the same rise as distance 8 in the test above; distance 0 comes out
    // 3200 lower, at 12800.
    for (auto [distance, z] : {std::pair{2, 11200 + 4800}, std::pair{0, 11200 + 4800 - 3200}}) {
        // Cleared so that the height left by the previous round cannot pass for a new one.
        put32(mv::kFocusPosition + 8, 0);
        call_cdecl(screen_at::kMissionViewFocusUnit, {15, 12, static_cast<uint32_t>(distance), 7, 0, 1});
        EXPECT_EQ(read_i32(ctx, mv::kFocusPosition + 8), z) << distance;
    }
}

TEST_F(CameraPlacement, OtherPlacementsOnlyTurnTowardTheUnit) {
    put_object(1, 3, 6, 10000, 20000, 0);
    put_unit(5, 3, 6, 2, 0);
    put_words(mv::kFocusPosition, {1, 2, 3});
    // The fifth argument picks the placement: 1 is behind the unit, 0 is by quadrant, and 2 keeps
    // the stored position and replaces just the target.
    EXPECT_EQ(call_cdecl(screen_at::kMissionViewFocusUnit, {3, 6, 8, 7, 2, 1}), 1u);
    EXPECT_EQ(words(mv::kFocusPosition), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(walked_to(), (std::vector<int32_t>{1, 2, 3, 10000, 20000, 0}));
}

TEST_F(CameraPlacement, FailedLookupsLeaveEverythingAlone) {
    put_object(1, 3, 6, 10000, 20000, 0);  // a cell with an object but no unit
    put_unit(7, 4, 6, 2, 0);               // a unit on a cell without an object
    struct Case { uint32_t fn, x, y; };
    // Column 40 is past the map's 32, (3, 6) lacks a unit, (4, 6) lacks an object and (5, 5) has
    // neither. The tactical view gets an existing cell because it accepts a point with no cell.
    for (const Case& c :
         {Case{screen_at::kMissionViewFocusUnit, 40, 6}, Case{screen_at::kMissionViewFocusUnit, 3, 6},
          Case{screen_at::kMissionViewFocusUnit, 4, 6}, Case{screen_at::kMissionViewCloseAtCell, 3, 6},
          Case{screen_at::kMissionViewCloseAtCell, 4, 6}, Case{screen_at::kMissionViewTacticalAtCell, 3, 6},
          Case{screen_at::kMissionViewCellVisible, 5, 5}}) {
        world().calls.clear();
        // Functions that take just x and y get the same six arguments: under cdecl the caller
        // removes them, so the extra ones do no harm. The failure text is in hex, so column 40
        // prints as 28.
        EXPECT_EQ(call_cdecl(c.fn, {c.x, c.y, 8, 7, 1, 1}), 0u) << std::hex << c.fn << " " << c.x;
        EXPECT_EQ(count(screen_at::kCameraMoveTo), 0u);
        EXPECT_EQ(read32(ctx, 0x4fe360), 0u);
    }
    EXPECT_EQ(words(mv::kFocusTarget), (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(CameraPlacement, CloseViewLooksAlongTheUnitsFacing) {
    put_type_height(2, 5);  // 800
    put_object(1, 3, 6, 10000, 20000, 100);
    put_unit(5, 3, 6, 0, 2);  // facing (0, -1)
    EXPECT_EQ(call_cdecl(screen_at::kMissionViewCloseAtCell, {3, 6}), 1u);
    // The eye sits 800 ahead of the object along -y, and the target another 1600 ahead and 320
    // lower, so the view tilts slightly down.
    EXPECT_EQ(words(mv::kClosePosition), (std::vector<int32_t>{10000, 19200, 1540}));
    EXPECT_EQ(words(mv::kCloseTarget), (std::vector<int32_t>{10000, 17600, 1220}));
    auto frames = calls_to(screen_at::kScreen3Main);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].args[0], 1u);
    EXPECT_EQ(frames[1].args[0], 0u);
}

TEST_F(CameraPlacement, TacticalOverACellClampsAndRisesTo24000) {
    put_object(1, 0, 0, 100, 200, 300);
    put_unit(5, 0, 0, 2, 0);
    put32(mv::kTacticalTarget + 8, 55);
    EXPECT_EQ(call_cdecl(screen_at::kMissionViewTacticalAtCell, {0, 0}), 1u);
    // Both 100 and 200 lie below the lower limit of 800 and are raised to it; the object's own
    // height of 300 plays no part.
    EXPECT_EQ(words(mv::kTacticalPosition), (std::vector<int32_t>{800, 800, 24000}));
    // The target follows from the clamped position, one cell further in y: 800 + 3200. Its height
    // of 55 is kept from before the call.
    EXPECT_EQ(words(mv::kTacticalTarget), (std::vector<int32_t>{800, 4000, 55}));
}

TEST_F(CameraPlacement, TacticalWithoutACellTakesTheCameraWhereItIsAndRisesTo24000) {
    int32_t lx = read_i32(ctx, mv::kLowerLimits), ly = read_i32(ctx, mv::kLowerLimits + 4);
    int32_t ux = read_i32(ctx, mv::kUpperLimits), uy = read_i32(ctx, mv::kUpperLimits + 4);
    // The first case has to lie inside the limits to show an unclamped position, so a map too
    // small for it stops the test here.
    ASSERT_LT(lx + 2000, ux);
    ASSERT_LT(ly + 3000, uy);
    // Column 40 and row 24 lie past the 32 by 24 map, and 0xFFFFFFFF is -1 as a signed column.
    // Together the last two cameras overshoot all four limits.
    struct Case {
        uint32_t x, y;       // a point with no cell
        int32_t px, py;      // the engine camera's position
        int32_t wx, wy;      // where the tactical view goes (clamped to the limits)
    } cases[] = {
        {40, 6, lx + 1000, ly + 2000, lx + 1000, ly + 2000},
        {3, 24, lx - 5000, uy + 7000, lx, uy},
        {0xFFFFFFFFu, 3, ux + 1, ly - 1, ux, ly},
    };
    for (const Case& c : cases) {
        world().calls.clear();
        put32(0x4fe360, 0);
        // Position first, then target. The height 7777 gives way to 24000, and of the target just
        // the height 333 survives.
        view().camera = {{c.px, c.py, 7777}, {c.px + 100, c.py + 9000, 333}};
        // Nothing here resets the counters between rounds, so the count is a difference taken
        // around the call.
        ctx.trace_calls = true;
        // the report hook's calls and its performances in place alike
        uint64_t reports = ctx.function_call_counts[0x453e00] + ctx.in_place_counts[0x453e00];
        EXPECT_EQ(call_cdecl(screen_at::kMissionViewTacticalAtCell, {c.x, c.y}), 1u) << c.x << "," << c.y;
        reports = ctx.function_call_counts[0x453e00] + ctx.in_place_counts[0x453e00] - reports;
        ctx.trace_calls = false;
        EXPECT_EQ(reports, 0u) << "a point outside the map is no failure here";
        EXPECT_EQ(count(screen_at::kCameraGet), 1u);
        EXPECT_EQ(words(mv::kTacticalPosition), (std::vector<int32_t>{c.wx, c.wy, 24000}));
        EXPECT_EQ(words(mv::kTacticalTarget), (std::vector<int32_t>{c.wx, c.wy + 3200, 333}))
            << "the target keeps the height of the camera's former target";
        EXPECT_EQ(walked_to(), (std::vector<int32_t>{c.wx, c.wy, 24000, c.wx, c.wy + 3200, 333}));
        EXPECT_EQ(read32(ctx, 0x4fe360), 1u);
        EXPECT_EQ(read32(ctx, mv::kCursorShape), 1u);
    }
}

TEST_F(CameraPlacement, CellVisibleAsksTheCollisionTestOfBothTables) {
    put_object(1, 3, 6, 10000, 20000, 0);
    view().camera = {{10000, 10000, 5000}, {0, 0, 0}};
    put32(mv::kTableBCount, 2);
    put32(mv::kTableCCount, 3);
    EXPECT_EQ(call_cdecl(screen_at::kMissionViewCellVisible, {3, 6}), 1u);
    // The line runs from the camera to a point 3200 above the object's base: 3200 - 5000 = -1800.
    auto q = calls_to(screen_at::kEngineGuardedCallH).at(0).args;
    EXPECT_EQ(std::vector<uint32_t>(q.begin() + 3, q.begin() + 9),
              (std::vector<uint32_t>{10000, 10000, 5000, 0, 10000, static_cast<uint32_t>(-1800)}));
    // With no hit the search goes through both tables, 2 + 3 entries.
    EXPECT_EQ(count(screen_at::kEngineGuardedCallK), 5u);

    // This is the last of table C's three records, so the search has to get through everything
    // before it.
    view().hits = {kViewTableC + 64 * 2};
    EXPECT_EQ(call_cdecl(screen_at::kMissionViewCellVisible, {3, 6}), 0u);
    // The second record of table B. The sense of the result is reversed below: 1 means blocked,
    // while the visibility test gives 0 for a blocked view.
    view().hits = {kViewTableB + 66};
    world().calls.clear();
    EXPECT_EQ(call_cdecl(screen_at::kMissionViewSegmentBlocked, {}), 1u);
    EXPECT_EQ(count(screen_at::kEngineGuardedCallK), 2u);  // stops at the first hit
}

TEST_F(CameraPlacement, FloorHeightClearsTheCellAndItsLowNeighbours) {
    // The block is wider than the ring of cells around (6, 6), so no neighbour is left at its
    // initial height.
    for (uint32_t y = 4; y <= 8; ++y)
        for (uint32_t x = 4; x <= 8; ++x) put32(cell_at(x, y) + mv::cell::kHeight, 1000);
    put32(cell_at(7, 6) + mv::cell::kHeight, 20000);  // too high to count
    // The result is the greatest height that counts plus a clearance of 800, here 1000 + 800.
    EXPECT_EQ(call_cdecl(screen_at::kMissionViewFloorHeight, {6 * 3200, 6 * 3200 + 1000, 0}), 1800u);
    // The given z competes with the cells: 5000 beats 1000. In the last check below, -500 loses to
    // the 0 of the missing cells.
    EXPECT_EQ(call_cdecl(screen_at::kMissionViewFloorHeight, {6 * 3200, 6 * 3200, 5000}), 5800u);
    put32(cell_at(5, 6) + mv::cell::kHeight, 3000);
    EXPECT_EQ(call_cdecl(screen_at::kMissionViewFloorHeight, {6 * 3200, 6 * 3200, 0}), 3800u);
    // A unit on the centre adds its height; a unit whose record is gone counts a whole cell.
    put_type_height(1, 30);
    put_unit(3, 6, 6, 0, 1);
    // The unit's 30 * 160 = 4800 is added to its own cell's 1000, and the sum beats the
    // neighbour's 3000.
    EXPECT_EQ(call_cdecl(screen_at::kMissionViewFloorHeight, {6 * 3200, 6 * 3200, 0}), 1000u + 4800u + 800u);
    // Clearing byte 22 of the 91-byte record 3 makes the record count as gone while the cell still
    // names the unit.
    write8(ctx, kViewEntities + 91 * 3 + 22, 0);
    EXPECT_EQ(call_cdecl(screen_at::kMissionViewFloorHeight, {6 * 3200, 6 * 3200, 0}), 1000u + 3200u + 800u);
    // Outside the map: the missing cells count 0.
    EXPECT_EQ(
        call_cdecl(screen_at::kMissionViewFloorHeight, {static_cast<uint32_t>(-90000), 0, static_cast<uint32_t>(-500)}),
        800u);
}

}  // namespace
}  // namespace recomp::test
