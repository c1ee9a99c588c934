// The script-driven cell rules: the entity count around a cell, the event scan, the random shift and the
// spreading of objects, random state-2 models over a rectangle and the release of link-B models of kind 1.
#include <gtest/gtest.h>

#include "support/map_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kAreaCheck = 0x46fba0, kEventScan = 0x46fc30, kRandomShift = 0x46fc90,
                   kObjectsStep = 0x46ff20, kRandomCellEvent = 0x470790, kKind4Event = 0x470ab0;
// Scratch address that receives the model name, which the spreading rule then gets by pointer.
constexpr uint32_t kModelName = 0x21000000;
using Calls = std::vector<std::vector<uint32_t>>;

// A map of 5 by 4 cells with every height at 0, so a height read back comes from the test's own
// setup or from the rule under test.
class CellRules : public MapTest {
protected:
    CellRules() {
        make_map(5, 4);
        for (uint32_t y = 0; y < 4; ++y) {
            for (uint32_t x = 0; x < 5; ++x) {
                set_height(x, y, 0);
                // Creating a map leaves byte 20 unwritten, as the map grid tests check, so it gets
                // a defined value here.
                set_byte(x, y, 20, 0xff);
            }
        }
    }
    // The entity id is 16 bits wide at offset 7. A new cell has 0xffff there for none, so id 1
    // makes the cell count as held.
    void entity_on(uint32_t x, uint32_t y) { write16(ctx, cell(x, y) + 7, 1); }
    // Collects the third argument of each debug report, the source line it names, in call order.
    // Comparing the whole list shows which failure was reported and that no other came with it.
    std::vector<uint32_t> lines() const {
        std::vector<uint32_t> out;
        for (const auto& args : calls_to(kDebugReportFn)) out.push_back(args[2]);
        return out;
    }
};

// The count covers the 3 by 3 block with its centre, so one entity on (2, 2) gives 1 and a full
// block gives 9.
TEST_F(CellRules, AreaCheckCountsTheBlockAndRefusesTheEdge) {
    EXPECT_EQ(call_cdecl(kAreaCheck, {2, 2}), 0u);
    entity_on(2, 2);
    EXPECT_EQ(call_cdecl(kAreaCheck, {2, 2}), 1u);
    for (uint32_t y = 1; y <= 3; ++y)
        for (uint32_t x = 1; x <= 3; ++x) entity_on(x, y);
    EXPECT_EQ(call_cdecl(kAreaCheck, {2, 2}), 9u);
    // One cell on each side of the map. Their blocks still overlap held cells, so the 0 comes from
    // the refusal and not from an empty block; only the report tells the two apart.
    for (auto [x, y] : {std::pair{0u, 2u}, {2u, 0u}, {4u, 2u}, {2u, 3u}}) {
        EXPECT_EQ(call_cdecl(kAreaCheck, {x, y}), 0u) << x << ", " << y;
        EXPECT_EQ(calls_to(kDebugReportFn).back(),
                  (std::vector<uint32_t>{map_data::kReportFormat, 0, 7841, map_data::kRulesSource}));
    }
}

TEST_F(CellRules, EventScanPresentsTheKindsInCellOrder) {
    set_byte(1, 0, 11, 5);
    set_byte(3, 2, 11, 7);
    set_byte(4, 3, 11, 9);
    // Just the low bytes count, so 0x105 and 0x207 ask for kinds 5 to 7. Kind 9 falls outside, and
    // the third argument is handed on to each event.
    EXPECT_EQ(call_cdecl(kEventScan, {0x105, 0x207, 44}), 1u);
    EXPECT_EQ(calls_to(kPresentEventAbFn), (Calls{{1, 0, 44}, {3, 2, 44}}));
    map_log().calls.clear();
    // A range with its ends reversed matches no kind, yet the call still succeeds.
    EXPECT_EQ(call_cdecl(kEventScan, {7, 5, 44}), 1u);
    EXPECT_TRUE(calls_to(kPresentEventAbFn).empty());
    // Kind 0 is matched like any other: 20 cells less the three set above leave 17. Cells go row
    // by row, so the fifth event is already (0, 1), because (1, 0) is skipped.
    EXPECT_EQ(call_cdecl(kEventScan, {0, 0, 1}), 1u);
    auto events = calls_to(kPresentEventAbFn);
    ASSERT_EQ(events.size(), 17u);
    EXPECT_EQ(events[0], (std::vector<uint32_t>{0, 0, 1}));
    EXPECT_EQ(events[1], (std::vector<uint32_t>{2, 0, 1}));
    EXPECT_EQ(events[4], (std::vector<uint32_t>{0, 1, 1}));
}

// The rule draws a direction until a neighbour is free, then moves kind, height and object height
// there and resets the source cell to terrain 1. Cell (2, 1) comes after (1, 1) in the scan, so
// the moved object is met again in the same pass; the 0xff put in its terrain byte keeps it from
// moving twice, which the count of exactly four draws confirms.
TEST_F(CellRules, RandomShiftMovesAnObjectOnceToAFreeNeighbour) {
    set_byte(1, 1, 11, 60);
    set_height(1, 1, 900);
    set_object_z(1, 1, 950);
    set_byte(1, 1, 13, 4);
    entity_on(1, 2);                 // draw 0: y + 1 is held
    set_byte(1, 0, 13, 7);           // draw 1: y - 1 is impassable
    // Byte 1 of a terrain's 23-byte record is what makes terrain 7 impassable when it is 0xff.
    write8(ctx, 0x4feb80 + 23 * 7 + 1, 0xff);
    set_byte(2, 1, 16, 1);           // draw 3: x + 1 loses its link-A model
    set_byte(2, 1, 15, 33);
    set_byte(2, 1, 14, 4);
    // The 9 stands for no direction: it uses up a draw and moves nothing.
    map_log().int_draws = {0, 1, 9, 3};
    EXPECT_EQ(call_cdecl(kRandomShift, {0x13c, 0x240, 2}), 1u);
    EXPECT_EQ(calls_to(kRandomIntBFn), (Calls(4, {0, 4, 7961, map_data::kRulesSource})));
    EXPECT_EQ(calls_to(kTableEMarkFn), (Calls{{33}}));
    EXPECT_EQ(byte(2, 1, 11), 60);
    EXPECT_EQ(height(2, 1), 900);
    EXPECT_EQ(object_z(2, 1), 950);
    EXPECT_EQ(byte(2, 1, 13), 2) << "0xff during the pass, 2 after it";
    EXPECT_EQ(byte(2, 1, 16), 0xff);
    EXPECT_EQ(byte(2, 1, 15), 0);
    EXPECT_EQ(byte(2, 1, 14), 0);
    EXPECT_EQ(byte(1, 1, 11), 0);
    EXPECT_EQ(height(1, 1), 0);
    EXPECT_EQ(object_z(1, 1), 0);
    EXPECT_EQ(byte(1, 1, 13), 1);
    EXPECT_EQ(calls_to(kPresentEventFocusFn), (Calls{{cell(1, 1), 3}}));
    EXPECT_EQ(calls_to(kPresentEventAbFn), (Calls{{2, 1, 50}}));
}

TEST_F(CellRules, RandomShiftGivesUpAfterTwentyTries) {
    set_byte(0, 0, 11, 60);
    set_byte(0, 3, 13, 0xff);  // left by an earlier, failed call
    // Thirty draws are ready, so the stop at 20 is the rule's own limit and not the end of the
    // list. Running out of tries leaves the object in place and is not a failure.
    map_log().int_draws = std::deque<uint32_t>(30, 4);
    EXPECT_EQ(call_cdecl(kRandomShift, {60, 60, 1}), 1u);
    EXPECT_EQ(calls_to(kRandomIntBFn).size(), 20u);
    EXPECT_EQ(byte(0, 0, 11), 60);
    // The closing sweep turns 0xff into 2 wherever it stands, not just in cells filled by this
    // call.
    EXPECT_EQ(byte(0, 3, 13), 2);
    EXPECT_TRUE(calls_to(kPresentEventVFn).empty());
}

// Two failures on the same move, one after the other: the release of the target's link-A slot,
// then the object lookup. Either one ends the rule with 0.
TEST_F(CellRules, RandomShiftFailuresEndTheRule) {
    set_byte(1, 1, 11, 60);
    set_byte(2, 1, 16, 1);
    set_byte(2, 1, 15, 33);
    map_log().refused_slots = {33};
    map_log().int_draws = {3};
    EXPECT_EQ(call_cdecl(kRandomShift, {60, 60, 0}), 0u);
    EXPECT_EQ(calls_to(kDebugReportFn).back(),
              (std::vector<uint32_t>{0x4c1318, 0, 8011, map_data::kRulesSource}));
    // With the slot accepted again, the same draw gets past the release and reaches the later
    // failure.
    map_log().refused_slots.clear();
    map_log().int_draws = {3};
    // Offset 5 holds the index of the cell's object. 0x900 is 2304, far past the 20 objects of
    // this map.
    write16(ctx, cell(1, 1) + 5, 0x900);
    EXPECT_EQ(call_cdecl(kRandomShift, {60, 60, 0}), 0u);
    EXPECT_EQ(calls_to(kDebugReportFn).back(),
              (std::vector<uint32_t>{0x4c0dd0, 0, 8028, map_data::kRulesSource}));
}

// Directions are numbered differently here than in the random shift: 0 is y - 1 and 1 is y + 1.
// Cell (2, 3) receives the kind ahead of the scan but does not spread in the same pass, or there
// would be more than four draws.
TEST_F(CellRules, SpreadingPassesTheKindToFreeNeighbours) {
    put_cstr(kModelName, "moss");
    // 140 records in table B still allow spreading; the next test shows that 141 do not.
    put32(0x4fa7b4, 140);
    set_byte(2, 1, 11, 40);
    set_byte(2, 2, 11, 40);
    entity_on(2, 0);
    set_byte(1, 1, 16, 1);
    set_byte(1, 1, 15, 12);
    // Source (2, 1): y - 1 held, x - 1 taken. Source (2, 2): its own cell (draw 5), then y + 1.
    map_log().int_draws = {0, 2, 5, 1};
    EXPECT_EQ(call_cdecl(kObjectsStep, {0x128, kModelName}), 1u);
    EXPECT_EQ(calls_to(kRandomIntBFn), (Calls{{0, 4, 8204, map_data::kRulesSource},
                                               {0, 4, 8204, map_data::kRulesSource},
                                               {0, 4, 8204, map_data::kRulesSource},
                                               {0, 4, 8204, map_data::kRulesSource}}));
    for (auto [x, y] : {std::pair{1u, 1u}, {2u, 3u}}) {
        EXPECT_EQ(byte(x, y, 11), 40);
        EXPECT_EQ(byte(x, y, 13), 2);
        EXPECT_EQ(height(x, y), 1600);
        EXPECT_EQ(object_z(x, y), 1600);
    }
    EXPECT_EQ(byte(1, 1, 16), 0xff);
    EXPECT_EQ(byte(1, 1, 15), 0);
    // The model goes to the cell's position at 3200 per cell, so (2, 3) gives 6400 and 9600.
    EXPECT_EQ(calls_to(kTableBEngineUpdateFn),
              (Calls{{kModelName, 3200, 3200, 0, 0, 0, 0}, {kModelName, 6400, 9600, 0, 0, 0, 0}}));
}

TEST_F(CellRules, SpreadingTriesEightTimesAndStopsAtAFullTableB) {
    set_byte(0, 0, 11, 40);
    map_log().int_draws = std::deque<uint32_t>(20, 0);  // y - 1 lies outside the map
    EXPECT_EQ(call_cdecl(kObjectsStep, {40, kModelName}), 1u);
    EXPECT_EQ(calls_to(kRandomIntBFn).size(), 8u);
    map_log().calls.clear();
    put32(0x4fa7b4, 141);
    EXPECT_EQ(call_cdecl(kObjectsStep, {40, kModelName}), 1u);
    EXPECT_TRUE(map_log().calls.empty()) << "no spreading past 140 records";
    put32(0x4fa7b4, 0);
    map_log().engine_answer = 0;
    // Replaces the 12 zeros left over from the first call, which would otherwise be drawn first.
    // Draw 3 is x + 1.
    map_log().int_draws = {3};
    EXPECT_EQ(call_cdecl(kObjectsStep, {40, kModelName}), 1u);
    EXPECT_EQ(byte(1, 0, 11), 40) << "a failed model addition keeps the kind";
    EXPECT_EQ(lines(), (std::vector<uint32_t>{8286}));
}

// Each try takes two draws, x below the width and then y below the height, and a held cell is
// skipped without ending the rule.
TEST_F(CellRules, RandomCellEventDrawsXThenYSixtyTimes) {
    std::deque<uint32_t> draws;
    for (uint32_t n = 0; n < 60; ++n) {
        draws.push_back(n % 5);
        draws.push_back(n % 4);
    }
    map_log().int_draws = draws;
    entity_on(1, 1);
    EXPECT_EQ(call_cdecl(kRandomCellEvent, {0, 0, 5, 4, 77, 88}), 1u);
    EXPECT_EQ(calls_to(kPresentEventTailBFn), (Calls{{88}}));
    EXPECT_EQ(calls_to(kPresentEventTailCFn), (Calls{{0, 0, 5, 4, 77}}));
    auto calls = calls_to(kRandomIntBFn);
    ASSERT_EQ(calls.size(), 120u);
    for (uint32_t n = 0; n < 60; ++n) {
        EXPECT_EQ(calls[2 * n], (std::vector<uint32_t>{0, 5, 9040, map_data::kRulesSource}));
        EXPECT_EQ(calls[2 * n + 1], (std::vector<uint32_t>{0, 4, 9041, map_data::kRulesSource}));
    }
    // The draws visit the 20 cells (n mod 5, n mod 4); the first visit of each free cell places its model.
    EXPECT_EQ(map_log().placed.size(), 19u);
    EXPECT_EQ(byte(1, 1, 16), 0xff);
    EXPECT_EQ(byte(3, 2, 16), 2);

    // The rectangle is not cut down to the map. The first pair hits the held cell and is passed
    // over; the second has x = 7 on a map 5 wide, which ends the rule after four draws.
    map_log().int_draws = {1, 1, 7, 0};
    map_log().calls.clear();
    EXPECT_EQ(call_cdecl(kRandomCellEvent, {0, 0, 9, 9, 0, 0}), 0u);
    EXPECT_EQ(calls_to(kRandomIntBFn).size(), 4u);
    EXPECT_EQ(lines(), (std::vector<uint32_t>{9047}));
}

// Link B keeps its slot in byte 17, its kind in byte 18 and its state in byte 19. A refused slot
// is reported but, unlike in the random shift, does not stop the scan: slot 12 is still released
// and the call gives 1.
TEST_F(CellRules, Kind4EventReleasesLinkBOfKindOne) {
    const struct {
        uint32_t x, y;
        uint8_t kind, slot;
    } links[] = {{4, 0, 1, 10}, {0, 2, 1, 11}, {3, 3, 1, 12}, {1, 1, 2, 13}};
    for (const auto& l : links) {
        set_byte(l.x, l.y, 19, 4);
        set_byte(l.x, l.y, 18, l.kind);
        set_byte(l.x, l.y, 17, l.slot);
    }
    map_log().refused_slots = {11};
    EXPECT_EQ(call_cdecl(kKind4Event, {2}), 1u);
    EXPECT_EQ(calls_to(kTableEMarkFn), (Calls{{10}, {11}, {12}}));
    // For an argument of 2 the third value runs 1, 0, 0, so it does not drop below zero.
    EXPECT_EQ(calls_to(kPresentEventAeFn), (Calls{{4, 0, 1}, {0, 2, 0}, {3, 3, 0}}));
    EXPECT_EQ(lines(), (std::vector<uint32_t>{9282}));
    // Even where the release was refused the state is cleared, while slot and kind keep their old
    // values.
    EXPECT_EQ(byte(0, 2, 19), 0xff);
    EXPECT_EQ(byte(0, 2, 17), 11);
    EXPECT_EQ(byte(0, 2, 18), 1);
    EXPECT_EQ(byte(1, 1, 19), 4) << "kind 2 stays";
}

}  // namespace
}  // namespace recomp::test
