// The launcher's rows: pages, values, inputs, layout and mouse areas.
#include <gtest/gtest.h>

#include "host/launcher/launcher_rows.h"
#include "launcher/launcher_fixture.h"

namespace recomp {
namespace {

// Keeps only the kinds, so a page compares as a plain list of numbers. A row's index is lost, so
// rows of the same kind look alike here.
std::vector<uint32_t> kinds(const std::vector<LauncherRow>& rows) {
    std::vector<uint32_t> out;
    for (const LauncherRow& r : rows) out.push_back(r.kind);
    return out;
}

// Holds a description, the choices and the main page; tests change these directly and then send
// inputs through press.
class Rows : public ::testing::Test {
protected:
    // Declared first because the choices and the page below are built from it. A test that changes
    // it later has to build the rows again.
    GameDescription d = test::launcher_description();
    LaunchChoices c = test::default_choices(d);
    LauncherPage page = main_page(d, true);

    RowResult press(LauncherInput input, bool usable = true) { return apply_row_input(d, page, input, usable, c); }
    void select(uint32_t kind) {
        // The loop doesn't stop at a match, so of several rows of one kind the last is selected.
        for (size_t i = 0; i < page.rows.size(); ++i)
            if (page.rows[i].kind == kind) page.selection = i;
        // Without a matching row the selection stays where it was, and this check reports it.
        ASSERT_EQ(page.rows[page.selection].kind, kind);
    }
};

TEST_F(Rows, PagesOfThisGame) {
    EXPECT_EQ(kinds(build_rows(d, false)), (std::vector<uint32_t>{0, 1, 2, 4, 6, 7, 8, 8, 9, 11, 12}));
    EXPECT_EQ(kinds(build_rows(d, true)), (std::vector<uint32_t>{3, 5, 10}));
    // With the second argument true the page opens on its Start row, index 9; with false it opens
    // on row 0.
    EXPECT_EQ(page.selection, 9u);
    EXPECT_EQ(main_page(d, false).selection, 0u);
}

TEST_F(Rows, OneRendererWithoutGlideHasNoAdvancedPage) {
    // With one renderer and one language there is nothing to choose, so kinds 5 and 6 go. Without
    // Glide the resolution and drawing rows go as well, which leaves the advanced page with
    // nothing to offer.
    d.renderers = {{"-directx", "Software"}};
    d.languages = {{"-english", "English"}};
    EXPECT_EQ(kinds(build_rows(d, false)), (std::vector<uint32_t>{0, 1, 4, 7, 8, 8, 11, 12}));
    // Moving one setting over takes its row off the main page and brings back the row that opens
    // the advanced page. Its index there stays 1, its place in the settings, not on the page.
    d.settings[1].advanced = 1;
    EXPECT_EQ(kinds(build_rows(d, false)), (std::vector<uint32_t>{0, 1, 4, 7, 8, 9, 11, 12}));
    EXPECT_EQ(build_rows(d, true), (std::vector<LauncherRow>{{8, 1}, {10, 0}}));
}

TEST_F(Rows, ValueTexts) {
    // The default scale of 3 multiplies 640 x 480.
    EXPECT_EQ(row_value_text(d, kRowResolution, 0, c), "< 1920 x 1440 >");
    EXPECT_EQ(row_value_text(d, kRowDrawnBy, 0, c), "< GPU (OpenGL) >");
    EXPECT_EQ(row_value_text(d, kRowDisplay, 0, c), "< Window >");
    EXPECT_EQ(row_value_text(d, kRowRenderer, 0, c), "< Glide >");
    EXPECT_EQ(row_value_text(d, kRowLanguage, 0, c), "< English >");
    EXPECT_EQ(row_value_text(d, kRowAddOn, 0, c), "< Off >");
    EXPECT_EQ(row_value_text(d, kRowSetting, 0, c), "< 30 >");
    EXPECT_EQ(row_value_text(d, kRowStart, 0, c), std::nullopt);
    // A choice past the end of its list gives no text instead of reading beyond it: this setting
    // has choices 0 to 2.
    c.option_values[0] = 9;
    EXPECT_EQ(row_value_text(d, kRowSetting, 0, c), std::nullopt);
    c.renderer = 7;
    EXPECT_EQ(row_value_text(d, kRowRenderer, 0, c), std::nullopt);
}

TEST_F(Rows, SoftwareFixesTheResolutionAndIgnoresInput) {
    c.renderer = 1;
    EXPECT_EQ(row_value_text(d, kRowResolution, 0, c), std::nullopt);
    EXPECT_EQ(row_value_text(d, kRowDrawnBy, 0, c), std::nullopt);
    select(kRowResolution);
    for (LauncherInput in : {LauncherInput::left, LauncherInput::right, LauncherInput::activate}) press(in);
    // The stored scale outlives the switch to Software; only its display and its inputs are off.
    EXPECT_EQ(c.scale, 3u);
    EXPECT_EQ(launcher_hints(d, c, false).first, "Software draws 3D at 640 x 480");
}

TEST_F(Rows, ResolutionWraps) {
    select(kRowResolution);
    struct Case {
        uint32_t from;
        LauncherInput input;
        uint32_t to;
    };
    // Scales run from 1 to 6, not from 0, and activate steps forward as right does.
    for (Case k : {Case{6, LauncherInput::right, 1}, Case{1, LauncherInput::left, 6}, Case{3, LauncherInput::activate, 4},
                   Case{3, LauncherInput::left, 2}}) {
        c.scale = k.from;
        press(k.input);
        EXPECT_EQ(c.scale, k.to) << k.from;
    }
}

TEST_F(Rows, ChoicesCycleBothWays) {
    select(kRowSetting);  // the last setting row: give_up
    page.selection -= 1;  // frame_limiter
    c.option_values[0] = 0;
    press(LauncherInput::left);
    EXPECT_EQ(c.option_values[0], 2u);
    press(LauncherInput::right);
    EXPECT_EQ(c.option_values[0], 0u);
    select(kRowLanguage);
    press(LauncherInput::left);
    EXPECT_EQ(c.language, 1u);
    select(kRowDisplay);
    press(LauncherInput::left);
    EXPECT_TRUE(c.fullscreen);
    select(kRowAddOn);
    press(LauncherInput::activate);
    EXPECT_EQ(c.add_ons, std::vector<bool>{true});
}

TEST_F(Rows, StartNeedsUsableFiles) {
    select(kRowStart);
    LauncherPage before = page;
    LaunchChoices choices_before = c;
    // The same input starts the game only once the files are usable; until then nothing changes.
    EXPECT_EQ(press(LauncherInput::activate, false).outcome, RowResult::proceed);
    EXPECT_EQ(page.selection, before.selection);
    EXPECT_EQ(c.scale, choices_before.scale);
    // Left and right change values elsewhere, but they must not start the game.
    EXPECT_EQ(press(LauncherInput::right, true).outcome, RowResult::proceed);
    EXPECT_EQ(press(LauncherInput::activate, true).outcome, RowResult::start);
}

TEST_F(Rows, GamepadStartActivatesStartGameFromAnywhere) {
    page.rows = build_rows(d, true);
    page.advanced = true;
    page.selection = 0;
    EXPECT_EQ(press(LauncherInput::start, true).outcome, RowResult::start);
    // The input first goes back to the main page and selects its Start row.
    EXPECT_FALSE(page.advanced);
    EXPECT_EQ(page.selection, 9u);
}

TEST_F(Rows, AdvancedPageAndEscape) {
    select(kRowAdvanced);
    // Only activate opens the advanced page.
    press(LauncherInput::right);
    EXPECT_FALSE(page.advanced);
    press(LauncherInput::activate);
    ASSERT_TRUE(page.advanced);
    EXPECT_EQ(page.selection, 0u);
    EXPECT_EQ(launcher_hints(d, c, true).second, "Arrows/d-pad, Enter/A, Esc to go back");
    page.selection = 0;
    press(LauncherInput::activate);  // 3D drawn by
    EXPECT_TRUE(c.processor_drawing);
    // Cancel steps back one level, to the row that opened the page, and quits only from the main
    // page.
    EXPECT_EQ(press(LauncherInput::cancel).outcome, RowResult::proceed);
    EXPECT_FALSE(page.advanced);
    EXPECT_EQ(page.rows[page.selection].kind, kRowAdvanced);
    EXPECT_EQ(press(LauncherInput::cancel).outcome, RowResult::quit);
}

TEST_F(Rows, CloseQuitsOnEitherPage) {
    page.rows = build_rows(d, true);
    page.advanced = true;
    // Unlike cancel, closing the window doesn't stop at the main page first.
    EXPECT_EQ(press(LauncherInput::close).outcome, RowResult::quit);
}

TEST_F(Rows, UpAndDownWrap) {
    page.selection = 0;
    press(LauncherInput::up);
    // The page has 11 rows, so up from row 0 lands on row 10.
    EXPECT_EQ(page.selection, 10u);
    press(LauncherInput::down);
    EXPECT_EQ(page.selection, 0u);
}

TEST_F(Rows, FolderRowsAskForDialogs) {
    page.selection = 0;
    EXPECT_EQ(press(LauncherInput::left).dialog, RowResult::folder);
    page.selection = 1;
    EXPECT_EQ(press(LauncherInput::activate).dialog, RowResult::file);
}

TEST_F(Rows, HintLines) {
    EXPECT_EQ(launcher_hints(d, c, false),
              (std::pair<std::string, std::string>{"Drop a disc image or folder here", "Arrows/d-pad, Enter/A, Esc to quit"}));
    // Both are needed for this hint: the processor draws, and at scale 4 it draws 2560 x 1920.
    c.scale = 4;
    c.processor_drawing = true;
    EXPECT_EQ(launcher_hints(d, c, false).first, "Higher 3D resolutions need a fast CPU");
}

TEST_F(Rows, LayoutAndMouseAreas) {
    EXPECT_EQ(row_rect(page, 0).y, 34);
    EXPECT_EQ(row_rect(page, 0).h, 46);
    // Ten other rows share 124 pixels: 12 apart, 11 high.
    EXPECT_EQ(row_rect(page, 1).y, 86);
    // One pixel of each step stays empty, so row 1 covers 86 to 97 and row 2 starts at 98.
    EXPECT_EQ(row_rect(page, 1).h, 11);
    EXPECT_EQ(row_rect(page, 10).y, 86 + 9 * 12);
    EXPECT_EQ(row_at(page, 20, 87), 1u);
    EXPECT_EQ(row_at(page, 20, 97.5f), std::nullopt);  // the gap between rows
    EXPECT_EQ(row_at(page, 310, 87), std::nullopt);
    EXPECT_EQ(row_at(page, 20, 20), std::nullopt);

    // "3D resolution" (row 2) shows "< 1920 x 1440 >", 15 characters: "<" at 176..196, ">" at 292..308.
    const float y = 86 + 12 + 5;
    // y is 103, inside row 2. A press on an arrow acts as that arrow's key; elsewhere in the row
    // it activates.
    EXPECT_EQ(mouse_press(d, c, page, 180, y), (std::pair<size_t, LauncherInput>{2, LauncherInput::left}));
    EXPECT_EQ(mouse_press(d, c, page, 300, y), (std::pair<size_t, LauncherInput>{2, LauncherInput::right}));
    EXPECT_EQ(mouse_press(d, c, page, 100, y), (std::pair<size_t, LauncherInput>{2, LauncherInput::activate}));
    EXPECT_EQ(mouse_press(d, c, page, 100, 2), std::nullopt);

    page.rows = build_rows(d, true);
    page.advanced = true;
    // Three rows would get 41 pixels each, so the cap of 20 applies: row 2 starts at 126 and is 18
    // high.
    const int p = 124 / 3 < 20 ? 124 / 3 : 20;
    EXPECT_EQ(row_rect(page, 0).y, 86);
    EXPECT_EQ(row_rect(page, 2).y, 86 + 2 * p);
    EXPECT_EQ(row_rect(page, 2).h, p - 2);
}

}  // namespace
}  // namespace recomp
