// The mission screen's unit deployment panel.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game_shell2/shell2_fixture.h"
#include "support/byte_results.h"

namespace recomp::test {
namespace {

constexpr uint32_t kSetup = 0x4632e0, kDraw = 0x463730, kClick = 0x463380, kHitButton = 0x4637c0;
// kVisible and kSelected are words 0 and 9 of the twelve-word panel record that starts at
// 0x514040; lay_panel fills all of it.
constexpr uint32_t kVisible = 0x514040, kSelected = 0x514064, kMouseX = 0x511af8, kMouseY = 0x511afc,
                   kMapHeight = 0x4fd227, kMapWidth = 0x4fd22b;
constexpr uint32_t kCells = 0x20030000, kEntityRecord = 0x20004000;
// The map that the map_cell_at double answers from: 24 columns of 16 rows, none of them marked for deployment
// but cells (2, 3) and (3, 4), which carry mark 70.
constexpr uint32_t kColumns = 24, kRows = 16;
// Cells are 23 bytes each and stored row by row: cell (2, 3) is number 3 * 24 + 2 = 74 and starts
// 1702 bytes after kCells.
uint32_t cell(uint32_t x, uint32_t y) { return kCells + 23 * (y * kColumns + x); }
constexpr uint32_t kNone = 0xFFFFFFFF;

// What the doubles answer as group, number of units in the store and "deployment is over". They
// outlive a test, so the constructor sets them again.
uint32_t g_group = 1, g_count = 3, g_deploy_done = 0;

class UnitPanel : public Shell2Test {
protected:
    UnitPanel() {
        g_group = 1;
        g_count = 3;
        g_deploy_done = 0;
        // The group and the deployment byte are byte results: AL, over upper bytes that are not the value.
        game_double<0x43b2c0>("progress_group");
        // game_double has to come first: it writes the whole plan, which would drop an effect set
        // earlier, and stand_in throws for a key without a plan.
        stand_in(0x43b2c0).effect = [](CpuContext&) { return al_result(static_cast<uint8_t>(g_group)); };
        game_double<0x43b280>("progress_deploy_done");
        stand_in(0x43b280).effect = [](CpuContext&) { return al_result(static_cast<uint8_t>(g_deploy_done)); };
        game_double<0x478960>("entity_store_used_count", 1);
        stand_in(0x478960).effect = [](CpuContext&) { return g_count; };
        game_double<0x4758f0>("text_draw_box", 6);
        game_double<0x4756d0>("text_draw_block", 8);
        game_double<0x436ef0>("sound_sample_play", 2);
        game_double<0x42f730>("map_cell_at", 2);
        // Only the low byte of each argument counts. A position off the map gives 0, the "no cell"
        // answer that CellsWithoutADeploymentMarkChangeNothing relies on.
        stand_in(0x42f730).effect = [](CpuContext& c) {
            uint32_t x = arg(c, 0) & 0xff, y = arg(c, 1) & 0xff;
            return x < kColumns && y < kRows ? cell(x, y) : 0u;
        };
        game_double<0x477ae0>("entity_by_id", 1, kEntityRecord);
        game_double<0x478f20>("entity_store_collect_cell", 3);
        // The store is only a count here: collecting adds one unit and deploying removes one, so
        // the panel's next count reflects the click it has just handled.
        stand_in(0x478f20).effect = [](CpuContext&) {
            ++g_count;
            return 1u;
        };
        game_double<0x478d10>("entity_store_deploy", 5);
        stand_in(0x478d10).effect = [](CpuContext&) {
            --g_count;
            return 1u;
        };
        game_double<0x41d6a0>("screen3_set_value_a", 1);
        lay_panel();
        put32(kMapHeight, 10);
        put32(kMapWidth, 20);
        // Every cell starts with mark 0 and no unit. The mark is byte 0 of the cell, the unit's id
        // is the 16-bit word at offset 7, and 0xFFFF there means empty.
        for (uint32_t i = 0; i < kColumns * kRows; ++i) {
            write8(ctx, kCells + 23 * i, 0);
            write16(ctx, kCells + 23 * i + 7, 0xFFFF);
        }
        write8(ctx, cell(2, 3), 70);
        write8(ctx, cell(3, 4), 70);
        // Byte 77 of the entity record decides whether a unit may be taken back; TakingAUnitBack
        // sets it to 0 to see the click refused.
        write8(ctx, kEntityRecord + 77, 1);
        // Inside the map area, so a test that does not move the mouse clicks on the map and not on
        // a button.
        mouse(50, 40);
    }
    // The panel: map area from (10, 20), 100 x 50; visible; sounds 5 (place) and 6 (step).
    void lay_panel() { put_words(0x514040, {1, 0x20010000, 1280, 0x77, 0x88, 10, 20, 100, 50, 0, 5, 6}); }
    void mouse(uint32_t x, uint32_t y) {
        put32(kMouseX, x);
        put32(kMouseY, y);
    }
    // x and y are the map cell. The mouse position, set apart from them, decides whether the click
    // belongs to the map area or to a button. The record is emptied first, so index 0 of
    // calls_named is a call of this click.
    uint32_t click(int32_t x, int32_t y) {
        shell2_doubles().calls.clear();
        return call_cdecl(kClick, {static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
    }
};

// Button 2 covers x 48 to 219 and button 1 covers x 221 to 393, both y 386 to 458 with the edges
// included; column 220 between them belongs to neither. 0xFFFFFFF0 is -16 as a signed number and
// must miss as well.
TEST_F(UnitPanel, ButtonsUnderTheMouse) {
    struct Case {
        uint32_t x, y, button;
    } cases[] = {{220, 400, kNone}, {48, 386, 2},     {219, 458, 2},     {221, 400, 1},   {393, 458, 1},
                 {394, 400, kNone}, {47, 400, kNone}, {100, 385, kNone}, {100, 459, kNone}, {0xFFFFFFF0, 400, kNone}};
    for (const Case& c : cases) {
        mouse(c.x, c.y);
        EXPECT_EQ(call_cdecl(kHitButton, {}), c.button) << c.x << "," << c.y;
    }
}

TEST_F(UnitPanel, SetupStoresTheWordsAndSelectsTheFirstUnit) {
    for (uint32_t count : {2u, 0u}) {
        g_count = count;
        shell2_doubles().calls.clear();
        EXPECT_EQ(call_cdecl(kSetup, {1, 2, 3, 4, 1, 0x20020000, 640, 9, 8, 11, 12}), 1u);
        // The arguments are not in stored order: the leading 1, 2, 3, 4 land in words 5 to 8, and
        // the pair 9, 8 is stored as 8, 9 in words 3 and 4. The selection is unit 0, or kNone when
        // the store is empty.
        const uint32_t expected[12] = {1, 0x20020000, 640, 8, 9, 1, 2, 3, 4, count == 0 ? kNone : 0, 11, 12};
        for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(read32(ctx, 0x514040 + 4 * i), expected[i]) << i;
        EXPECT_EQ(calls_named("entity_store_used_count")[0].args, (std::vector<uint32_t>{1}));
        EXPECT_EQ(calls_named("text_draw_box").size(), 1u) << "drawn at once";
        EXPECT_EQ(calls_named("text_draw_block").size(), count == 0 ? 0u : 1u);
    }
}

TEST_F(UnitPanel, DrawsTheBoxAndTheSelectedUnitsBlock) {
    put32(kSelected, 2);
    EXPECT_EQ(call_cdecl(kDraw, {}), 1u);
    // The text stands 50 right of and 395 below the corner of the map area at (10, 20), which
    // gives 60 and 415.
    EXPECT_EQ(calls_named("text_draw_box")[0].args, (std::vector<uint32_t>{0x20010000, 1280, 0x77, 60, 415, 0}));
    // Records are 91 bytes with 31 to a group: group 1, unit 2 is record 33, so its block starts
    // 3003 bytes into the table.
    EXPECT_EQ(calls_named("text_draw_block")[0].args,
              (std::vector<uint32_t>{0x51f2a0 + 91 * (31 * 1 + 2), 0x20010000, 1280, 60, 415, 0, 0x88, 0x88}));

    shell2_doubles().calls.clear();
    // Without a selection the box is still drawn, only without a block. A hidden panel draws
    // nothing and still answers 1.
    put32(kSelected, kNone);
    EXPECT_EQ(call_cdecl(kDraw, {}), 1u);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"text_draw_box"}));

    shell2_doubles().calls.clear();
    put32(kVisible, 0);
    EXPECT_EQ(call_cdecl(kDraw, {}), 1u);
    EXPECT_TRUE(shell2_doubles().calls.empty());
}

// The group reaches every store operation and the drawn record as the accessor's byte, whatever the upper bytes
// of eax hold after it.
TEST_F(UnitPanel, EveryUseOfTheGroupIsTheAccessorsByte) {
    // One use of the group per case: `run` triggers it, `callee` is the double that receives it
    // and `first_arg` what must arrive as its first argument.
    struct Case {
        const char* step;
        std::function<void()> run;
        const char* callee;
        uint32_t first_arg;
    };
    const Case cases[] = {
        {"set-up", [&] { call_cdecl(kSetup, {1, 2, 3, 4, 1, 0x20020000, 640, 9, 8, 11, 12}); },
         "entity_store_used_count", 2},
        {"draw", [&] { put32(kSelected, 1); call_cdecl(kDraw, {}); }, "text_draw_block", 0x51f2a0 + 91 * (31 * 2 + 1)},
        {"button", [&] { mouse(300, 400); put32(kSelected, 0); click(1, 1); }, "entity_store_used_count", 2},
        {"take-back", [&] { write16(ctx, cell(3, 4) + 7, 12); click(3, 4); }, "entity_store_collect_cell", 2},
        {"placement", [&] { put32(kSelected, 0); click(3, 4); }, "entity_store_deploy", 2},
        {"count after the placement", [&] { put32(kSelected, 0); click(3, 4); }, "entity_store_used_count", 2},
    };
    for (const Case& c : cases) {
        g_group = 2;
        g_count = 3;
        lay_panel();
        // Undoes the take-back case, which puts unit 12 on this cell. With the unit left there,
        // the placement cases would take it back instead of placing one.
        write16(ctx, cell(3, 4) + 7, 0xFFFF);
        mouse(50, 40);
        shell2_doubles().calls.clear();
        c.run();
        std::vector<Shell2Call> calls = calls_named(c.callee);
        ASSERT_FALSE(calls.empty()) << c.step;
        EXPECT_EQ(calls[0].args[0], c.first_arg) << c.step;
    }
}

// With three units, button 1 (x 300) steps forward, 2 to 0 and 0 to 1, and button 2 (x 100) steps
// back, 0 to 2 and 2 to 1. With no selection there is neither a step nor a sound.
TEST_F(UnitPanel, ButtonsStepThroughTheStoreAndWrap) {
    struct Case {
        uint32_t x, selected, after;
    } cases[] = {{300, 2, 0}, {300, 0, 1}, {100, 0, 2}, {100, 2, 1}, {300, kNone, kNone}, {100, kNone, kNone}};
    for (const Case& c : cases) {
        mouse(c.x, 400);
        put32(kSelected, c.selected);
        EXPECT_EQ(click(1, 1), 1u);
        EXPECT_EQ(read32(ctx, kSelected), c.after) << c.x << " " << c.selected;
        if (c.selected == kNone) {
            EXPECT_TRUE(calls_named("sound_sample_play").empty());
        } else {
            EXPECT_EQ(calls_named("sound_sample_play")[0].args, (std::vector<uint32_t>{6, 0}));
            EXPECT_EQ(calls_named("text_draw_box").size(), 1u) << "redrawn";
        }
    }
}

TEST_F(UnitPanel, AFailedSoundIsReportedAndTheStepGoesOn) {
    stand_in(0x436ef0).result = 0;
    // Each button has its own report line, 218 for the step forward and 257 for the step back.
    // From unit 1 of three they lead to 2 and 0, so any value but 1 shows that the step was made.
    for (auto [x, line] : {std::pair{300u, 218u}, {100u, 257u}}) {
        mouse(x, 400);
        put32(kSelected, 1);
        std::vector<std::string> events = events_of([&] { EXPECT_EQ(click(1, 1), 1u); });
        EXPECT_NE(std::find(events.begin(), events.end(), report_event(0x463380, 0x4c446c, line)), events.end());
        EXPECT_NE(read32(ctx, kSelected), 1u);
    }
}

TEST_F(UnitPanel, ClicksThatAreNotHandled) {
    g_deploy_done = 1;
    EXPECT_EQ(click(1, 1), 0u) << "deployment is over";
    // The deployment byte is asked before anything else, so a finished deployment ends the click
    // after this one call.
    EXPECT_EQ(call_names(), (std::vector<std::string>{"progress_deploy_done"}));
    g_deploy_done = 0;
    // One pixel outside each edge of the area, which runs from 10 to 110 across and from 20 to 70
    // down. The result is 0 and the map is not looked up.
    for (auto [x, y] : {std::pair{9u, 40u}, {111u, 40u}, {50u, 19u}, {50u, 71u}}) {
        mouse(x, y);
        EXPECT_EQ(click(1, 1), 0u) << x << "," << y;
        EXPECT_TRUE(calls_named("map_cell_at").empty());
    }
    for (auto [x, y] : {std::pair{10u, 20u}, {110u, 70u}}) {
        mouse(x, y);
        EXPECT_EQ(click(1, 1), 1u) << "the edges belong to the map area";
    }
}

TEST_F(UnitPanel, CellsWithoutADeploymentMarkChangeNothing) {
    put32(kSelected, 1);
    // 69 is one below the mark 70 that lets a unit be placed. Such a click still counts as handled
    // but ends after the cell lookup, with no sound and no redraw.
    for (uint8_t mark : {0, 69, 74, 255}) {
        write8(ctx, cell(3, 4), mark);
        EXPECT_EQ(click(3, 4), 1u) << int(mark);
        EXPECT_EQ(call_names(), (std::vector<std::string>{"progress_deploy_done", "map_cell_at"}));
        EXPECT_EQ(read32(ctx, kSelected), 1u);
    }
    // A column off the map: no cell.
    std::vector<std::string> events = events_of([&] { EXPECT_EQ(click(kColumns, 4), 1u); });
    EXPECT_EQ(events.back(), std::string("report 463380 ") + shared_texts::kReportFormatText + " @4cb2e8");
}

TEST_F(UnitPanel, PlacingFacesTheMiddleOfTheMap) {
    struct Case {
        int32_t x, y;
        uint32_t facing;
    } cases[] = {{2, 3, 6}, {2, 10, 4}, {5, 3, 5}, {7, 12, 7}, {4, 9, 6}};
    // The facings fit a middle at column 5 and row 10, half of the stored 10 and 20: (2, 3) and
    // (4, 9) lie before both and face 6, (2, 10) is on the middle row and faces 4, (5, 3) is on
    // the middle column and faces 5, and (7, 12) lies beyond both and faces 7.
    for (const Case& c : cases) {
        g_count = 3;
        put32(kSelected, 2);
        write8(ctx, cell(uint32_t(c.x), uint32_t(c.y)), 71);
        EXPECT_EQ(click(c.x, c.y), 1u);
        EXPECT_EQ(calls_named("entity_store_deploy").at(0).args,
                  (std::vector<uint32_t>{1, 2, uint32_t(c.x), uint32_t(c.y), c.facing}));
        EXPECT_EQ(calls_named("sound_sample_play").at(0).args, (std::vector<uint32_t>{5, 0}));
        EXPECT_EQ(calls_named("screen3_set_value_a").at(0).args, (std::vector<uint32_t>{1}));
        // Deploying unit 2 of three leaves two units, 0 and 1, so the selection moves back from 2
        // to 1.
        EXPECT_EQ(read32(ctx, kSelected), 1u) << "past the end of the store: its last unit";
    }
}

TEST_F(UnitPanel, PlacingTheLastUnitEmptiesTheSelection) {
    g_count = 1;
    put32(kSelected, 0);
    EXPECT_EQ(click(2, 3), 1u);
    EXPECT_EQ(read32(ctx, kSelected), kNone);
    mouse(300, 400);
    EXPECT_EQ(click(1, 1), 1u);
    EXPECT_TRUE(calls_named("sound_sample_play").empty()) << "the buttons then do nothing";
    mouse(50, 40);
    // The deploy double does not write the cell, so (2, 3) is still empty. The click gets as far
    // as screen3_set_value_a, but there is no unit to deploy.
    EXPECT_EQ(click(2, 3), 1u) << "a click on an empty cell without a unit";
    EXPECT_TRUE(calls_named("entity_store_deploy").empty());
    EXPECT_EQ(calls_named("screen3_set_value_a").size(), 1u);
}

TEST_F(UnitPanel, AFailedPlacementIsReported) {
    // An effect takes precedence over `result`, so it has to go before the result 0 can count. The
    // store count then stays at 3 and the selection at 0.
    stand_in(0x478d10).effect = nullptr;
    stand_in(0x478d10).result = 0;
    put32(kSelected, 0);
    std::vector<std::string> events = events_of([&] { EXPECT_EQ(click(2, 3), 1u); });
    EXPECT_NE(std::find(events.begin(), events.end(), report_event(0x463380, 0x4cb2b0, 470)), events.end());
    EXPECT_EQ(read32(ctx, kSelected), 0u);
}

TEST_F(UnitPanel, TakingAUnitBack) {
    write16(ctx, cell(3, 4) + 7, 12);
    put32(kSelected, kNone);
    // From an empty store the unit taken back becomes unit 0, and the selection goes from kNone to
    // it.
    g_count = 0;
    EXPECT_EQ(click(3, 4), 1u);
    EXPECT_EQ(calls_named("entity_by_id").at(0).args, (std::vector<uint32_t>{12}));
    EXPECT_EQ(calls_named("entity_store_collect_cell").at(0).args, (std::vector<uint32_t>{1, 3, 4}));
    EXPECT_EQ(read32(ctx, kSelected), 0u);
    EXPECT_EQ(calls_named("screen3_set_value_a").size(), 1u);

    // The collect double leaves the cell as it is, so unit 12 still stands there for this click
    // and the ones after it.
    write8(ctx, kEntityRecord + 77, 0);
    EXPECT_EQ(click(3, 4), 0u) << "a unit that may not be taken back";
    EXPECT_TRUE(calls_named("entity_store_collect_cell").empty());

    write8(ctx, kEntityRecord + 77, 1);
    // The two failures that follow differ from a failed placement: the click answers 0 here, and
    // the report is the last event.
    stand_in(0x478f20).effect = nullptr;
    stand_in(0x478f20).result = 0;
    std::vector<std::string> events = events_of([&] { EXPECT_EQ(click(3, 4), 0u); });
    EXPECT_EQ(events.back(), report_event(0x463380, 0x4cb2cc, 374));

    stand_in(0x477ae0).result = 0;
    events = events_of([&] { EXPECT_EQ(click(3, 4), 0u); });
    EXPECT_EQ(events.back(), report_event(0x463380, 0x4c0b74, 345));
}

}  // namespace
}  // namespace recomp::test
