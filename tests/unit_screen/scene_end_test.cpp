// The model-scene page and the closing page.
#include <gtest/gtest.h>

#include <vector>

#include "host/mod/guest_string.h"
#include "support/game_fixture_unit_screen.h"

namespace recomp::test {
namespace {

using namespace unit_at;

// Runs the guest functions that open and close a model scene, draw its notice, and open and draw
// the closing page, then checks the calls they made and the guest words they left. ScenePage
// steers the opener through its mode argument, mission_byte and opening_scene; EndPage feeds
// numbered strings to the text drawing, whose progress lives in end_text_height. Most tests
// arrange answers and memory first, make one call, then read the recorded calls. Those records
// pile up until forget_calls(), so a second call in a test needs it before counts or first-call
// lookups mean anything.
constexpr uint32_t kSceneOpen = 0x456fc0, kNoticeDraw = 0x456f30, kSceneClose = 0x457180, kEndPageOpen = 0x457430,
                   kEndTextDraw = 0x4571f0, kMapPageOpen = 0x457590, kRedrawEntry = 0x454390,
                   kPanelPresent = 0x454f80;
constexpr uint32_t kDrawCallback = 0x43e5d0, kPictureLoad = 0x43caf0, kScriptRun = 0x43c450,
                   kSceneReset = 0x4653c0, kModelOpen = 0x4653e0, kRequestEnd = 0x465b70, kModelClose = 0x465c00,
                   kEngineMode = 0x4034e0, kEntryFlag = 0x44bc60, kFontTarget = 0x439be0, kClipXywh = 0x447b20,
                   kDrawText = 0x439610, kDataPath = 0x463150, kSampleLoad = 0x436b60, kSamplePlay = 0x436ef0,
                   kOptionsE4 = 0x460440, kPanelRedraw = 0x43c500, kMouseX = 0x45ef10, kMouseY = 0x45ef20,
                   kStrtabCurrent = 0x4710d0, kStrtabSelect = 0x471090, kStrtabGet = 0x470fe0,
                   kFontLayout = 0x439c60, kDrawLine = 0x463d80, kValueA0 = 0x461e70;

class ScenePage : public UnitScreenTest {
protected:
    // The closing-page opener sets a draw callback of its own, as the EndPage tests show. With it
    // doubled here, a count of zero for kDrawCallback speaks for the scene opener alone.
    ScenePage() {
        for (uint32_t a : {kMapPageOpen, kEndPageOpen, kRedrawEntry, kPanelPresent}) double_translation(a);
    }
    // Earlier records are dropped first, so counts and at(0) after an open refer to that open.
    uint32_t open(uint32_t mode) {
        forget_calls();
        return call_cdecl(kSceneOpen, {mode});
    }
    // The first five arguments of the model open: x, y, width, height and mode. at(0) throws when
    // no model was opened, which fails the test.
    std::vector<uint32_t> viewport() {
        auto o = calls_to(kModelOpen).at(0);
        return std::vector<uint32_t>(o.args.begin(), o.args.begin() + 5);
    }
};

// The opening flag works once: the first open clears it, so the second, with mission byte 1
// unchanged, goes to the map page. The argument 0xFFFFFFFF stands for no mode, which leaves the
// choice to the mission byte and the flag.
TEST_F(ScenePage, TheOpeningSceneIsShownOnceFullScreen) {
    put32(mission_byte, 1);
    put32(opening_scene, 1);
    EXPECT_EQ(open(0xFFFFFFFFu), 1u);
    EXPECT_EQ(viewport(), (std::vector<uint32_t>{0, 0, 640, 480, 0}));
    EXPECT_EQ(read32(ctx, scene_keep), 1u);
    EXPECT_EQ(read32(ctx, opening_scene), 0u);
    EXPECT_EQ(std::vector<uint32_t>({read32(ctx, scene_x), read32(ctx, scene_y), read32(ctx, scene_w),
                                     read32(ctx, scene_h)}),
              (std::vector<uint32_t>{0, 0, 640, 480}));
    EXPECT_EQ(count(kRedrawEntry), 1u);  // only after the open: a full-screen scene gets none before
    EXPECT_EQ(order_of({kSceneReset, kModelOpen, kRequestEnd, kRedrawEntry}),
              (std::vector<uint32_t>{kSceneReset, kModelOpen, kRequestEnd, kRedrawEntry}));
    EXPECT_EQ(open(0xFFFFFFFFu), 1u);
    EXPECT_EQ(count(kModelOpen), 0u);
    EXPECT_EQ(count(kMapPageOpen), 1u);
}

TEST_F(ScenePage, TheMissionByteChoosesWhatOpens) {
    struct Case {
        uint32_t mission;
        // For a scene the model open is checked instead, with mode as its expected fifth argument.
        uint32_t opens;  // the page opener called, or 0 for a scene
        uint32_t mode;
    };
    // 180 leads to the closing page and 255 to a full-screen scene in mode 1. Mission 1 goes to
    // the map page here because the opening flag is 0. 0x101, whose low byte is 1, goes there too.
    for (Case c : {Case{180, kEndPageOpen, 0}, Case{255, 0, 1}, Case{2, kMapPageOpen, 0}, Case{1, kMapPageOpen, 0},
                   Case{0x101, kMapPageOpen, 0}}) {
        put32(mission_byte, c.mission);
        put32(opening_scene, 0);
        answer(kEndPageOpen, 0);  // a failing closing page still gives 1
        EXPECT_EQ(open(0xFFFFFFFFu), 1u) << c.mission;
        if (c.opens != 0) {
            EXPECT_EQ(count(c.opens), 1u) << c.mission;
            EXPECT_EQ(count(kModelOpen), 0u);
            EXPECT_EQ(count(kDrawCallback), 0u);
        } else {
            EXPECT_EQ(viewport(), (std::vector<uint32_t>{0, 0, 640, 480, c.mode}));
        }
    }
}

TEST_F(ScenePage, AModeOpensAWindowedSceneOnPage8) {
    put32(mission_byte, 255);  // not looked at with a mode
    EXPECT_EQ(open(7), 1u);
    EXPECT_EQ(viewport(), (std::vector<uint32_t>{65, 57, 518, 306, 7}));
    EXPECT_EQ(read32(ctx, scene_keep), 0u);
    EXPECT_EQ(read32(ctx, page), 8u);
    EXPECT_EQ(read32(ctx, variable_a), 8u);
    // The notice function is handed over as the page's draw callback; the closing page passes 0 in
    // its place.
    EXPECT_EQ(calls_to(kDrawCallback).at(0).args[0], kNoticeDraw);
    EXPECT_EQ(calls_to(kPictureLoad).at(0).args[0], 0x4c16ecu);
    // order_of lists repeated calls too, so four names give five entries: a windowed scene is
    // redrawn before and after the model opens, a full-screen one only after.
    EXPECT_EQ(order_of({kScriptRun, kRedrawEntry, kSceneReset, kModelOpen}),
              (std::vector<uint32_t>{kScriptRun, kRedrawEntry, kSceneReset, kModelOpen, kRedrawEntry}));
}

TEST_F(ScenePage, FailuresAreReportedAndGiveZero) {
    // One step fails per round, and the answer is set back to 1 at the end so that failures do not
    // add up. kRequestEnd comes after the model open, so a late failure must also give 0 with a
    // single report. result starts at 1 so that the 0 has to come from the call.
    for (uint32_t failing : {kScriptRun, kModelOpen, kRequestEnd}) {
        answer(failing, 0);
        uint32_t result = 1;
        EXPECT_EQ(reports_during([&] { result = open(3); }), 1u);
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(read32(ctx, page), 8u);
        answer(failing, 1);
    }
}

TEST_F(ScenePage, TheNoticeIsDrawnForAWindowedSceneOnly) {
    // scene_keep 1 is what a full-screen open leaves behind, 0 what a windowed one does. The
    // callback must test it before doing anything, hence no calls at all in the first case.
    put32(scene_keep, 1);
    call_cdecl(kNoticeDraw, {});
    EXPECT_TRUE(world().calls.empty());
    put32(scene_keep, 0);
    call_cdecl(kNoticeDraw, {});
    EXPECT_EQ(count(kPanelPresent), 2u);
    auto target = calls_to(kFontTarget).at(0);
    EXPECT_EQ(target.args[0], font_base);
    EXPECT_EQ(target.args[1], panel);
    EXPECT_EQ(target.args[2], panel_pitch);
    auto text = calls_to(kDrawText).at(0);
    EXPECT_EQ(std::vector<uint32_t>(text.args.begin(), text.args.begin() + 10),
              (std::vector<uint32_t>{font_base, string_at(0), 320, 210, 0, 0xffff, 0x632c, 0, 0, 1}));
}

TEST_F(ScenePage, ClosingWaitsAndGoesOnOrLeavesAfterTheFinalScene) {
    // Mission 255 is the final scene: a wait of 4000, the entry flag set, and 0 returned with the
    // model left open. Other missions close the model, wait 1000 and go on to the map page.
    put32(mission_byte, 255);
    EXPECT_EQ(call_cdecl(kSceneClose, {}), 0u);
    EXPECT_EQ(calls_to(sleep_slot).at(0).args[0], 4000u);
    EXPECT_EQ(calls_to(kEntryFlag).at(0).args[0], 1u);
    EXPECT_EQ(count(kModelClose), 0u);
    forget_calls();
    put32(mission_byte, 3);
    EXPECT_EQ(call_cdecl(kSceneClose, {}), 1u);
    EXPECT_EQ(order_of({kEngineMode, kModelClose, sleep_slot, kMapPageOpen}),
              (std::vector<uint32_t>{kEngineMode, kModelClose, sleep_slot, kMapPageOpen}));
    EXPECT_EQ(calls_to(sleep_slot)[0].args[0], 1000u);
    forget_calls();
    // When the model cannot be closed, the map page must not open over it.
    answer(kModelClose, 0);
    uint32_t result = 1;
    EXPECT_EQ(reports_during([&] { result = call_cdecl(kSceneClose, {}); }), 1u);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(count(kMapPageOpen), 0u);
}

class EndPage : public UnitScreenTest {
protected:
    EndPage() {
        double_translation(kRedrawEntry);
        // The digit at the start of a string picks its kind from this table by position: 0 bright,
        // 1 ruled, 2 plain, 3 light, 4 none. The order of the words therefore matters to the test
        // strings.
        put_words(line_kinds, {line_bright, line_ruled, line_plain, line_light, line_none});
        put_text(end_marker, "#end");
        // Argument 1 of the draw call is a guest address; this setting makes the record carry its
        // text, which the tests read as text.
        world().text_arg[kDrawText] = 1;
        // Table 2 is the one in use before a draw, so the draw must select it again at its end.
        answer(kStrtabCurrent, 2);
    }
    // The closing text starts at string 230. Strings from an earlier, longer list stay in place,
    // so a list needs "#end" to keep them from being read.
    void lines(const std::vector<std::string>& texts) {
        for (uint32_t i = 0; i < texts.size(); ++i) put_string(230 + i, texts[i]);
    }
    void draw() {
        forget_calls();
        EXPECT_EQ(call_cdecl(kEndTextDraw, {screen, pitch}), 1u);
    }
    std::vector<uint32_t> rows_drawn() {
        std::vector<uint32_t> rows;
        for (const UnitCall& c : calls_to(kDrawText)) rows.push_back(c.args[3]);
        return rows;
    }
};

TEST_F(EndPage, OpeningSetsThePageUpAndStartsTheSound) {
    // The opener formats this pattern with the folder text that kDataPath points to: "snd" gives
    // snd\end.wav.
    put_text(0x4ca91c, "%s\\end.wav");
    answer(kDataPath, 0x0e000000);
    put_text(0x0e000000, "snd");
    std::string name;
    // The record holds just the name's address, so the text is read during the call. The 6 written
    // to the slot stands for the loaded sample and must be what is played later.
    effect(kSampleLoad, [&](CpuContext& c) {
        name = read_guest_cstr(c, arg(c, 1));
        write32(c, arg(c, 0), 6);
        return 1u;
    });
    answer(kOptionsE4, 70);
    answer(kMouseX, 3);
    answer(kMouseY, 4);
    // A height left from an earlier showing; a successful open puts it back to 10.
    put32(end_text_height, 300);
    EXPECT_EQ(call_cdecl(kEndPageOpen, {}), 1u);
    EXPECT_EQ(calls_to(kDrawCallback).at(0).args[0], 0u);
    EXPECT_EQ(read32(ctx, page), 11u);
    EXPECT_EQ(read32(ctx, variable_a), 11u);
    EXPECT_EQ(calls_to(kPictureLoad).at(0).args[0], 0x4ca928u);
    EXPECT_EQ(calls_to(kDataPath).at(0).args[0], 14u);
    EXPECT_EQ(name, "snd\\end.wav");
    auto load = calls_to(kSampleLoad).at(0);
    EXPECT_EQ(std::vector<uint32_t>({load.args[0], load.args[2], load.args[3], load.args[4]}),
              (std::vector<uint32_t>{end_sound_slot, 2, 70, 0xFFFFFFFFu}));
    EXPECT_EQ(calls_to(kSamplePlay).at(0).args[0], 6u);
    EXPECT_EQ(calls_to(kSamplePlay).at(0).args[1], 0u);
    EXPECT_EQ(read32(ctx, end_text_height), 10u);
    EXPECT_EQ(calls_to(kPanelRedraw).at(0).args[0], 3u);
    EXPECT_EQ(order_of({kScriptRun, kPictureLoad, kRedrawEntry, kSampleLoad, kSamplePlay, kPanelRedraw}),
              (std::vector<uint32_t>{kScriptRun, kPictureLoad, kRedrawEntry, kSampleLoad, kSamplePlay, kPanelRedraw}));
}

TEST_F(EndPage, OpeningFailuresKeepTheOldRevealHeight) {
    for (uint32_t failing : {kScriptRun, kSampleLoad, kSamplePlay}) {
        forget_calls();
        // The height goes back to 10 only after script, load and play have all worked. The page
        // number is set earlier, so after a failure it is already 11 while the height is still
        // 300.
        put32(end_text_height, 300);
        answer(failing, 0);
        uint32_t result = 1;
        EXPECT_EQ(reports_during([&] { result = call_cdecl(kEndPageOpen, {}); }), 1u);
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(read32(ctx, end_text_height), 300u);
        EXPECT_EQ(read32(ctx, page), 11u);
        answer(failing, 1);
    }
}

TEST_F(EndPage, TheRevealGrowsOneRowPerDrawToTheFullScreen) {
    lines({"#end"});
    put32(end_text_height, 10);
    std::vector<uint32_t> clips;
    // A draw adds one to the height before it clips, so draw i clips to 11 + i, up to 480. Draw
    // 468 gives 479, draw 469 gives 480, and the last two show that it stops there.
    for (int i = 0; i < 472; ++i) {
        draw();
        clips.push_back(calls_to(kClipXywh).at(0).args[3]);
    }
    EXPECT_EQ(clips[0], 11u);
    EXPECT_EQ(clips[468], 479u);
    EXPECT_EQ(clips[469], 480u);
    EXPECT_EQ(clips[471], 480u);
    EXPECT_EQ(read32(ctx, end_text_height), 480u);
}

TEST_F(EndPage, LinesAdvanceByTheirKindAndTheMarkerEndsThem) {
    // Kind 4 and the unknown digit 9 draw nothing but still take up a row, so three texts come out
    // of six lines.
    lines({"0bright", "2plain", "9other", "4none", "3light", "#end", "0after"});
    put32(end_text_height, 480);
    draw();
    auto texts = calls_to(kDrawText);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "bright");
    EXPECT_EQ(texts[0].args[0], 2u);
    EXPECT_EQ(texts[0].args[5], 0xfff9u);
    EXPECT_EQ(texts[1].text, "plain");
    EXPECT_EQ(texts[1].args[0], 1u);
    EXPECT_EQ(texts[1].args[5], 0x94b2u);
    EXPECT_EQ(texts[2].text, "light");
    EXPECT_EQ(texts[2].args[5], 0xd69au);
    EXPECT_EQ(texts[2].args[6], 0x5acbu);
    // A plain line moves down 30 rows, the other kinds here 22. Bright at 30 puts plain at 52,
    // plain puts the next line at 82, and the two undrawn lines bring light to 126.
    EXPECT_EQ(rows_drawn(), (std::vector<uint32_t>{30, 52, 82 + 22 + 22}));
    for (const UnitCall& t : texts) EXPECT_EQ(t.args[2], 30u);
    auto targets = calls_to(kFontTarget);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].args[0], font_base);
    EXPECT_EQ(targets[1].args[0], font_base + 1);
    EXPECT_EQ(calls_to(kStrtabGet).back().args[0], 235u);  // nothing read after the marker
    auto tables = calls_to(kStrtabSelect);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].args[0], 3u);
    EXPECT_EQ(tables[1].args[0], 2u);  // the table in use before is in use after
}

TEST_F(EndPage, ARuledLineLosesItsRuleFromRow399On) {
    // The double reports a text width of 77, which must come back as the length of the rule.
    effect(kFontLayout, [](CpuContext& c) {
        write32(c, arg(c, 2), 77);
        return 1u;
    });
    answer(kValueA0, 1);
    struct Case {
        std::vector<std::string> before;
        uint32_t row;
        bool rule;
    };
    // These lists place the ruled line by adding 22 for a "3x" line and 30 for a "2x" line to the
    // first row, 30. Sixteen give 30 + 352 = 382, and seventeen give 404. Two plain and fourteen
    // light give 30 + 60 + 308 = 398, five plain and ten light 30 + 150 + 220 = 400.
    std::vector<std::string> sixteen(16, "3x"), seventeen(17, "3x"), to398(14, "3x"), to400(10, "3x");
    to398.insert(to398.begin(), {"2x", "2x"});
    to400.insert(to400.begin(), {"2x", "2x", "2x", "2x", "2x"});
    for (const Case& c : {Case{{}, 30, true}, Case{sixteen, 382, true}, Case{to398, 398, true},
                          Case{to400, 400, false}, Case{seventeen, 404, false}}) {
        std::vector<std::string> all = c.before;
        all.push_back("1ruled");
        all.push_back("#end");
        lines(all);
        draw();
        auto texts = calls_to(kDrawText);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back().text, "ruled");
        EXPECT_EQ(texts.back().args[3], c.row);
        // The text itself is drawn as a plain line: font slot 1 in the plain colours.
        EXPECT_EQ(texts.back().args[0], 1u);
        EXPECT_EQ(texts.back().args[5], 0x94b2u);
        EXPECT_EQ(texts.back().args[6], 0x3186u);
        auto rule = calls_to(kDrawLine);
        ASSERT_EQ(rule.size(), c.rule ? 1u : 0u) << c.row;
        if (c.rule) {
            EXPECT_EQ(std::vector<uint32_t>(rule[0].args.begin(), rule[0].args.begin() + 8),
                      (std::vector<uint32_t>{screen, 30, c.row + 1, 1, 77, 0x632c, pitch, 1}));
        }
    }
}

TEST_F(EndPage, AnEndTextWithoutItsMarkerStopsAtString400) {
    // With no marker the reading runs from 230 to 400 with both ends included, which is 171
    // strings.
    put32(end_text_height, 480);
    draw();
    auto gets = calls_to(kStrtabGet);
    ASSERT_FALSE(gets.empty());
    EXPECT_EQ(gets.front().args[0], 230u);
    EXPECT_EQ(gets.back().args[0], 400u);
    EXPECT_EQ(gets.size(), 171u);
    answer(kStrtabGet, 0);  // a missing string is never formatted
    // The string effect has to go so that the plain answer 0 is what the draw gets. It then stops
    // at the first missing string.
    world().effects.erase(kStrtabGet);
    draw();
    EXPECT_EQ(count(kStrtabGet), 1u);
    EXPECT_EQ(count(kDrawText), 0u);
}

}  // namespace
}  // namespace recomp::test
