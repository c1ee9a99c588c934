// The cell models and their turn update: which cells take a model, the names by kind, the random offsets in
// their order, the links' states through the turns.
#include <gtest/gtest.h>

#include "support/map_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kUpdateA = 0x42f840, kUpdateB = 0x42fa70, kUpdateC = 0x42fb90, kUpdateE = 0x42fcb0,
                   kUpdateD = 0x431e30, kTurnUpdate = 0x42ed60, kMarksResetFull = 0x431300;
using Calls = std::vector<std::vector<uint32_t>>;

class CellModels : public MapTest {
protected:
    // All cells start flat and with 0xff, meaning no slot, in byte 20. Tests that set a height or
    // a slot thus change one cell against a known background.
    CellModels() {
        make_map(6, 5);
        for (uint32_t y = 0; y < 5; ++y) {
            for (uint32_t x = 0; x < 6; ++x) {
                set_height(x, y, 0);
                set_byte(x, y, 20, 0xff);
            }
        }
    }
    // Lets negative coordinates and heights be passed as the 32-bit words the routines take; -1
    // becomes 0xFFFFFFFF.
    uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }
};

TEST_F(CellModels, UpdateATakesTheCellsOfItsTerrainsWithinTheHeightReach) {
    // The height and the reference must differ by less than 1600 in either direction: 500 against
    // 2099 differs by 1599 and is placed, 0 against 1600 is not. Terrains 0, 1, 6 and 8 take a
    // model whatever the kind here, and terrain 3 does so with kind 71.
    struct Case {
        uint8_t terrain, kind;
        int32_t height, reference;
        bool placed;
    } cases[] = {{0, 0, 0, 1599, true},   {1, 0, 0, -1599, true}, {6, 0, 500, 2099, true}, {8, 0, 0, 0, true},
                 {0, 0, 0, 1600, false},  {0, 0, 1600, 0, false}, {3, 0, 0, 0, false},    {3, 71, 0, 0, true},
                 {2, 5, 0, 0, false}};
    for (const Case& c : cases) {
        set_byte(2, 3, 13, c.terrain);
        set_byte(2, 3, 11, c.kind);
        set_height(2, 3, c.height);
        // The link of the case before is wiped, or its state 1 would be replaced and would hide a
        // refusal.
        set_byte(2, 3, 16, 0xff);
        map_log().placed.clear();
        call_cdecl(kUpdateA, {2, 3, 1, u(c.reference)});
        EXPECT_EQ(map_log().placed.size(), c.placed ? 1u : 0u) << int(c.terrain) << " " << c.reference;
        EXPECT_EQ(byte(2, 3, 16), c.placed ? 1 : 0xff);
    }
    // These four points lie one step beyond each edge of the 6 by 5 map. The expected total of 5
    // is the number of placed cases in the table above.
    for (auto [x, y] : {std::pair{-1, 0}, {6, 0}, {0, -1}, {0, 5}}) call_cdecl(kUpdateA, {u(x), u(y), 1, 0});
    EXPECT_EQ(calls_to(kTableEOpBFn).size(), 5u) << "outside the map nothing is placed";
}

TEST_F(CellModels, UpdateADrawsYThenXAndPlacesAtTheObject) {
    set_object_z(4, 2, 777);
    // The fractions tell truncation from rounding down: -299.9 must become -299, where rounding
    // down would give -300. The two different values also show which draw goes to which axis.
    map_log().real_draws = {-299.9, 120.7};
    map_log().next_slot = 12;
    // Only the low byte of the kind counts: 0x102 is stored and passed on as 2.
    call_cdecl(kUpdateA, {4, 2, 0x102, 0});
    EXPECT_EQ(calls_to(kRandomRealFn), (Calls{{u(-300), 600}, {u(-300), 600}}));
    auto place = calls_to(kTableEOpBFn).at(0);
    // A cell is 3200 units wide, so x is 12800 + 120 = 12920 and y is 6400 - 299 = 6101.
    EXPECT_EQ(place[1], 3200u * 4 + 120) << "x takes the second draw";
    EXPECT_EQ(place[2], 3200u * 2 - 299) << "y takes the first, truncated towards zero";
    EXPECT_EQ(place[3], 777u);
    for (int i = 4; i < 13; ++i) EXPECT_EQ(place[i], 0u);
    EXPECT_EQ(place[13], 1u);
    EXPECT_EQ(place[14], 2u);
    EXPECT_EQ(byte(4, 2, 15), 12);
    EXPECT_EQ(byte(4, 2, 14), 2);
    EXPECT_EQ(byte(4, 2, 16), 1);
}

TEST_F(CellModels, UpdateANamesItsModelByKind) {
    const char* names[] = {"fx_kind0", "fx_kind1", "fx_kind2", "fx_kind2", "fx_kind2", "fx_kind2"};
    for (uint32_t kind = 0; kind < 6; ++kind) {
        set_byte(0, 0, 16, 0xff);
        map_log().placed.clear();
        // The last round passes 0xff instead of 5 to show that kinds from 2 up to the largest byte
        // share one name.
        call_cdecl(kUpdateA, {0, 0, kind == 5 ? 0xff : kind, 0});
        ASSERT_EQ(map_log().placed.size(), 1u);
        EXPECT_EQ(map_log().placed[0], names[kind]) << "kind " << kind;
    }
}

TEST_F(CellModels, UpdateAReplacesAStateOneOrTwoLinkAndRefusesStateThree) {
    set_byte(1, 1, 16, 2);
    set_byte(1, 1, 15, 7);
    call_cdecl(kUpdateA, {1, 1, 1, 0});
    // The old slot 7 is given back before the new model takes its place; otherwise the table would
    // lose a slot with each replacement.
    EXPECT_EQ(calls_to(kTableEMarkFn), (Calls{{7}}));
    EXPECT_EQ(byte(1, 1, 16), 1);
    map_log().refused_slots = {8};
    set_byte(1, 1, 15, 8);
    call_cdecl(kUpdateA, {1, 1, 1, 0});
    EXPECT_EQ(calls_to(kDebugReportFn).at(0)[2], 1483u);
    EXPECT_EQ(byte(1, 1, 16), 1) << "a slot that cannot be freed is reported and the link made all the same";
    set_byte(1, 1, 16, 3);
    map_log().calls.clear();
    call_cdecl(kUpdateA, {1, 1, 1, 0});
    // State 3 outranks a new state 1: the call is refused before any slot is freed or any number
    // drawn.
    EXPECT_TRUE(map_log().calls.empty());
    EXPECT_EQ(byte(1, 1, 16), 3);
}

TEST_F(CellModels, AFullTableLeavesLinkAWithoutAModel) {
    // The value 0xffffffff is what the placing double returns for a table with no free slot.
    map_log().next_slot = 0xffffffff;
    set_byte(1, 1, 15, 9);
    call_cdecl(kUpdateB, {1, 1});
    EXPECT_EQ(byte(1, 1, 14), 0);
    EXPECT_EQ(byte(1, 1, 16), 0xff);
    EXPECT_EQ(byte(1, 1, 15), 9) << "the slot byte keeps its value";
    // A link that was alive loses its kind and its state as well when its replacement finds no
    // slot.
    set_byte(1, 1, 14, 5);
    set_byte(1, 1, 16, 1);
    call_cdecl(kUpdateA, {1, 1, 4, 0});
    EXPECT_EQ(byte(1, 1, 14), 0);
    EXPECT_EQ(byte(1, 1, 16), 0xff);
}

TEST_F(CellModels, UpdateBAndCPlaceStateTwoAndThree) {
    map_log().next_slot = 3;
    set_byte(1, 2, 16, 1);
    call_cdecl(kUpdateB, {1, 2});
    EXPECT_EQ(byte(1, 2, 16), 2);
    EXPECT_EQ(byte(1, 2, 15), 3);
    EXPECT_EQ(byte(1, 2, 14), 0);
    // The cell was in state 1, yet its slot is not handed back here, unlike with the first update
    // routine.
    EXPECT_TRUE(calls_to(kTableEMarkFn).empty()) << "b frees no old slot";
    call_cdecl(kUpdateC, {1, 2});
    EXPECT_EQ(byte(1, 2, 16), 3);
    // The double hands out rising slots, 3 and then 4, so the new number proves that the state-3
    // model was placed anew.
    EXPECT_EQ(byte(1, 2, 15), 4);
    EXPECT_EQ(byte(1, 2, 14), 2);
    EXPECT_EQ(map_log().placed, (std::vector<std::string>{"fx_state2", "fx_state3"}));
    auto places = calls_to(kTableEOpBFn);
    // Argument 13 of a placing call carries the state and argument 14 the kind.
    EXPECT_EQ(places[0][13], 2u);
    EXPECT_EQ(places[1][13], 3u);
    EXPECT_EQ(places[1][14], 2u);
    EXPECT_TRUE(calls_to(kRandomRealFn).empty());

    // The 7 makes the early store visible: it turns into 2 although the count of placing calls
    // stays at two.
    set_byte(1, 2, 14, 7);
    call_cdecl(kUpdateC, {1, 2});
    EXPECT_EQ(byte(1, 2, 14), 2) << "c sets the kind before it refuses state 3";
    EXPECT_EQ(calls_to(kTableEOpBFn).size(), 2u);
    set_byte(3, 3, 13, 2);
    call_cdecl(kUpdateB, {3, 3});
    EXPECT_EQ(byte(3, 3, 16), 0xff) << "terrain 2 takes no model";
}

TEST_F(CellModels, UpdateEPlacesLinkBOfKindOneOrTwo) {
    set_byte(2, 2, 13, 9);
    map_log().next_slot = 40;
    call_cdecl(kUpdateE, {2, 2, 1});
    // Link B has bytes of its own, 17 for the slot, 18 for the kind and 19 for the state, which is
    // 4 while it exists. Link A uses 15, 14 and 16 in the same roles.
    EXPECT_EQ(byte(2, 2, 17), 40);
    EXPECT_EQ(byte(2, 2, 18), 1);
    EXPECT_EQ(byte(2, 2, 19), 4);
    call_cdecl(kUpdateE, {2, 2, 2});
    EXPECT_EQ(map_log().placed, (std::vector<std::string>{"fx_b1", "fx_b2"}));
    // Two calls with two draws each: link B is scattered within its cell in the same way as a
    // state-1 link.
    EXPECT_EQ(calls_to(kRandomRealFn).size(), 4u);
    map_log().calls.clear();
    call_cdecl(kUpdateE, {2, 2, 3});
    EXPECT_EQ(calls_to(kDebugReportFn).at(0)[2], 1859u);
    EXPECT_TRUE(calls_to(kTableEOpBFn).empty());
    // A refused kind is reported before anything is written, so the link of kind 2 stays.
    EXPECT_EQ(byte(2, 2, 18), 2);
}

TEST_F(CellModels, UpdateDPlacesTheObjectModelsOfKinds80To89) {
    // Kinds 79 and 90 lie just outside the range. Their slot byte is cleared, but slot 6 is not
    // handed back, as the list of freed slots below holds only 11.
    set_byte(0, 0, 11, 79);
    set_byte(0, 0, 20, 6);
    set_byte(1, 0, 11, 90);
    set_byte(1, 0, 20, 6);
    set_byte(2, 0, 11, 80);
    set_byte(3, 0, 11, 87);
    set_byte(3, 0, 20, 11);
    set_byte(3, 0, 14, 9);
    set_byte(4, 0, 11, 89);
    map_log().next_slot = 20;
    call_cdecl(kUpdateD, {});
    EXPECT_EQ(byte(0, 0, 20), 0xff);
    EXPECT_EQ(byte(1, 0, 20), 0xff);
    EXPECT_EQ(byte(2, 0, 20), 20);
    EXPECT_EQ(byte(3, 0, 20), 21);
    EXPECT_EQ(byte(4, 0, 20), 22);
    EXPECT_EQ(map_log().placed, (std::vector<std::string>{"obj80", "obj87", "obj89"}));
    EXPECT_EQ(calls_to(kTableEMarkFn), (Calls{{11}}));
    auto places = calls_to(kTableEOpBFn);
    EXPECT_EQ(places[1][13], 5u);
    // The 9 comes from byte 14 of the cell, so an object model is placed with the kind of link A.
    EXPECT_EQ(places[1][14], 9u);

    map_log().next_slot = 0xffffffff;
    map_log().calls.clear();
    // The last cell of the map would have its slot cleared by a complete pass. That it still holds
    // 3 at the end shows that the pass stopped at the first object, in cell (2, 0).
    set_byte(5, 4, 11, 0);
    set_byte(5, 4, 20, 3);
    call_cdecl(kUpdateD, {});
    EXPECT_EQ(calls_to(kDebugReportFn).at(0)[2], 5137u);
    EXPECT_EQ(calls_to(kTableEOpBFn).size(), 1u) << "the pass ends at the first failure";
    EXPECT_EQ(byte(5, 4, 20), 3);
}

TEST_F(CellModels, StateOneAgesOneKindLowerEachTurnUntilItEnds) {
    // The ground is raised and the same 250 is given as reference, so the first placing is within
    // reach.
    set_height(2, 2, 250);
    call_cdecl(kUpdateA, {2, 2, 3, 250});
    uint8_t kinds[] = {2, 1, 0};
    uint8_t states[] = {1, 1, 0xff};
    for (int turn = 0; turn < 3; ++turn) {
        call_cdecl(kTurnUpdate, {});
        EXPECT_EQ(byte(2, 2, 14), kinds[turn]) << "turn " << turn;
        EXPECT_EQ(byte(2, 2, 16), states[turn]) << "turn " << turn;
    }
    auto updates = calls_to(kTableEOpBFn);
    // One placing by the test and two by the turns; the third turn brings the kind to 0 and
    // removes the model without making a new one.
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_EQ(updates[1][14], 2u);
    EXPECT_EQ(updates[2][14], 1u);
    // The turn frees the slot, and the re-make frees it once more (the link is still in state 1).
    EXPECT_EQ(calls_to(kTableEMarkFn).size(), 5u);
}

TEST_F(CellModels, StateThreeCountsDownThenIsFreed) {
    map_log().next_slot = 6;
    call_cdecl(kUpdateC, {3, 1});
    // Byte 65 of a table record mirrors the cell's kind, and the turn has to lower both together.
    // Unlike state 1, the model is not placed again.
    EXPECT_EQ(read8(ctx, table_e_record(6) + 65), 2);
    call_cdecl(kTurnUpdate, {});
    EXPECT_EQ(byte(3, 1, 14), 1);
    EXPECT_EQ(byte(3, 1, 16), 3);
    EXPECT_EQ(read8(ctx, table_e_record(6) + 65), 1) << "table E's kind byte one lower";
    call_cdecl(kTurnUpdate, {});
    EXPECT_EQ(byte(3, 1, 14), 0);
    EXPECT_EQ(byte(3, 1, 16), 0xff);
    // The slot is freed once, at the end of the countdown.
    EXPECT_EQ(calls_to(kTableEMarkFn), (Calls{{6}}));
}

TEST_F(CellModels, LinkBTurnsToKindOneBeforeLinkAAges) {
    map_log().next_slot = 30;
    // Link B takes slot 30 and link A slot 31. In the turn, B is freed and placed again as kind 1
    // in slot 32, while A goes from kind 1 to 0 and ends.
    call_cdecl(kUpdateE, {1, 4, 2});
    call_cdecl(kUpdateA, {1, 4, 1, 0});
    map_log().calls.clear();
    call_cdecl(kTurnUpdate, {});
    EXPECT_EQ(calls_to(kTableEMarkFn), (Calls{{30}, {31}})) << "link B freed first";
    EXPECT_EQ(byte(1, 4, 18), 1);
    EXPECT_EQ(byte(1, 4, 19), 4);
    EXPECT_EQ(byte(1, 4, 17), 32);
    EXPECT_EQ(byte(1, 4, 16), 0xff);
    EXPECT_EQ(byte(1, 4, 14), 0);
    map_log().calls.clear();
    call_cdecl(kTurnUpdate, {});
    EXPECT_TRUE(calls_to(kTableEMarkFn).empty()) << "link B of kind 1 stays";
}

TEST_F(CellModels, TurnUpdateFailures) {
    // A state-1 slot that cannot be freed leaves the cell unchanged.
    set_byte(0, 1, 16, 1);
    set_byte(0, 1, 14, 3);
    set_byte(0, 1, 15, 50);
    // The table double now refuses to free slot 50, and the aging of that cell must stop there
    // with kind and state untouched.
    map_log().refused_slots = {50};
    // A state-3 slot outside table E: the kind counts down, no record is written.
    set_byte(5, 1, 16, 3);
    set_byte(5, 1, 14, 4);
    set_byte(5, 1, 15, 200);
    call_cdecl(kTurnUpdate, {});
    EXPECT_EQ(byte(0, 1, 16), 1);
    EXPECT_EQ(byte(0, 1, 14), 3);
    EXPECT_EQ(byte(5, 1, 14), 3);
    EXPECT_EQ(byte(5, 1, 16), 3);
    std::vector<uint32_t> lines;
    for (const auto& args : calls_to(kDebugReportFn)) lines.push_back(args[2]);
    // Both failures are reported in one pass, so the first does not keep the turn from reaching
    // the second cell, unlike in the pass over the object models.
    EXPECT_EQ(lines, (std::vector<uint32_t>{332, 647}));
}

TEST_F(CellModels, MarksResetFullClearsBothStatesAndKeepsTheSlots) {
    set_byte(1, 1, 0, 0x53);
    set_byte(1, 1, 12, 4);
    set_byte(1, 1, 16, 2);
    set_byte(1, 1, 19, 4);
    set_byte(1, 1, 15, 8);
    set_byte(1, 1, 17, 9);
    set_byte(1, 1, 20, 10);
    call_cdecl(kMarksResetFull, {});
    EXPECT_EQ(byte(1, 1, 0), 1);
    EXPECT_EQ(byte(1, 1, 12), 0);
    EXPECT_EQ(byte(1, 1, 16), 0xff);
    // It is the state of 0xff that ends a link. The slot bytes 15, 17 and 20 keep their old
    // numbers, so a slot byte alone does not show that a model is there.
    EXPECT_EQ(byte(1, 1, 19), 0xff);
    EXPECT_EQ(byte(1, 1, 15), 8);
    EXPECT_EQ(byte(1, 1, 17), 9);
    EXPECT_EQ(byte(1, 1, 20), 10);
}

}  // namespace
}  // namespace recomp::test
