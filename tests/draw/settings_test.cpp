// The settings block: start-up, the settings file, the getters and the step routines.
#include <gtest/gtest.h>

#include <cstring>

#include "support/draw_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kInit = 0x460020, kRelease = 0x460250, kSave = 0x4602e0, kLoad = 0x460390, kE4 = 0x460440,
                   kSetF0 = 0x460450, kEc = 0x460480, kD8 = 0x460490, kSelector = 0x4604a0,
                   kSetSelector = 0x4604b0, kF8 = 0x4604d0, kFc = 0x4604f0, kF4 = 0x460510,
                   kToggleRulesSwitch = 0x460740, kStepRulesLevel = 0x460780, kStepDetail = 0x460820,
                   kStepView = 0x460900, kToggleStereo = 0x460990, kStepMusic = 0x460a10, kStepEffect = 0x460b10,
                   kStepUnit = 0x460c30, kPlayerNameFn = 0x461300;
// Addresses inside the 108-byte block, whose first word is the stereo setting. Eleven words take
// 44 bytes and the 64-byte name field fills the rest.
constexpr uint32_t kBlock = 0x5129d8, kStereo = 0x5129d8, kMusic = 0x5129dc, kEffect = 0x5129e4,
                   kUnit = 0x5129ec, kRulesLevel = 0x5129f0, kRulesSwitch = 0x5129f4, kDetail = 0x5129f8,
                   kView = 0x5129fc, kEffectLevel = 0x512a00, kName = 0x512a04;
// These words lie outside the block, so saving and loading do not touch them directly.
constexpr uint32_t kSystemCursor = 0x511f1c, kPath = 0x512a78, kModeCurrent = 0x4fea54, kClick = 0x5129c0;
constexpr uint32_t kNameText = 0x20005000, kStrtabCurrent = 0x514328;

// Stands in for the settings file, with what the game wrote kept apart from what a read will
// deliver.
struct FileDouble {
    std::vector<uint8_t> written;
    std::vector<uint8_t> contents;  // what a read delivers (up to the count asked)
};
// A function-local static lets the captureless effect lambdas reach the buffers.
FileDouble& file() {
    static FileDouble f;
    return f;
}

class Settings : public DrawTest {
protected:
    Settings() {
        // The static outlives each test, so it must be emptied here or one test's bytes would leak
        // into the next.
        file() = {};
        game_double<0x4632b0>("data_path_fmt", 2, 0x7E600000);
        game_double<0x436b60>("sound_sample_load", 5);
        game_double<0x4472f0>("load_resource_file", 2);
        game_double<0x42b5f0>("bmp_load_palette", 4);
        game_double<0x463a60>("colour_table_build", 3);
        game_double<0x471090>("strtab_select", 1);
        game_double<0x470fe0>("strtab_get", 1, kNameText);
        // Answering 0 makes start-up take the first-run path; tests of the loading path set this
        // to 1.
        game_double<0x438aa0>("file_exists_plain", 1, 0);
        game_double<0x4389b0>("file_open_write", 2);
        game_double<0x438b60>("file_open_read_plain", 2);
        game_double<0x438bf0>("file_write", 3);
        game_double<0x438bd0>("file_read", 3);
        import_double<0x5255ec>("CloseHandle", 1);
        game_double<0x436ef0>("sound_sample_play", 2);
        game_double<0x436fd0>("sound_sample_set", 3);
        game_double<0x4370a0>("sound_sample_group", 1, 0);
        game_double<0x4370d0>("sound_sample_free", 1);
        game_double<0x44b070>("tracked_free", 1);
        game_double<0x42c160>("mixer_volume_init");
        game_double<0x42c330>("mixer_volume_set", 1);
        game_double<0x42c370>("mixer_volume_close");
        // One side present and no competition is the one combination that leaves the rules level
        // alone, so steps can be tested without it being forced to 1.
        game_double<0x43b700>("progress_count_a", 0, 1);
        game_double<0x43b1f0>("progress_check_c", 0, 0);
        // Opening stores the handle 0x104 through the first argument and answers success
        // separately, so a test can follow the handle to its close.
        auto open = [](CpuContext& c) {
            write32(c, arg(c, 0), 0x104);
            return 1u;
        };
        plan(0x4389b0).effect = open;
        plan(0x438b60).effect = open;
        // Each write replaces the recorded bytes, so the vector holds the last write and its size
        // is the count asked for.
        plan(0x438bf0).effect = [](CpuContext& c) {
            file().written.resize(arg(c, 2));
            copy_from_guest(c, file().written.data(), arg(c, 1), arg(c, 2));
            return 1u;
        };
        // A short file delivers what it has and still answers 1, so the caller is not told how
        // many bytes arrived.
        plan(0x438bd0).effect = [](CpuContext& c) {
            uint32_t n = std::min<uint32_t>(arg(c, 2), static_cast<uint32_t>(file().contents.size()));
            copy_to_guest(c, arg(c, 1), file().contents.data(), n);
            return 1u;
        };
        put_text(kNameText, "Ilse");
        // All bits set means that no string table is current.
        put32(kStrtabCurrent, 0xFFFFFFFF);
        put32(kClick, 4);
        set_display(2, 1, 2);
        // Any step of the rules level needs a screen other than 3, on which it is ignored.
        put32(kModeCurrent, 1);
    }
    // Builds a file image that is zero but for one word, with the offset counted in bytes from the
    // start of the block.
    std::vector<uint8_t> block_with(uint32_t offset, int32_t value) {
        std::vector<uint8_t> b(108, 0);
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    }
};

TEST_F(Settings, AFirstRunWritesTheDefaultsToA108ByteFile) {
    put32(kSystemCursor, 7);
    EXPECT_EQ(call_cdecl(kInit, {}), 1u);
    // 108 is 44 bytes of words plus the 64-byte name field.
    ASSERT_EQ(file().written.size(), 108u);
    // The words are stored little-endian: stereo 1, then music 25000, which is 0x61A8 and so
    // appears as a8 61.
    EXPECT_EQ(std::vector<uint8_t>(file().written.begin(), file().written.begin() + 8),
              (std::vector<uint8_t>{0x01, 0, 0, 0, 0xa8, 0x61, 0, 0}));
    // In block order: stereo, music, an unnamed word, effect, another unnamed word, unit, rules
    // level, rules switch, detail, view and effect level.
    const int32_t defaults[11] = {1, 25000, 0, -512, -512, -512, 0, 1, 2, 2, 3};
    for (uint32_t i = 0; i < 11; ++i) EXPECT_EQ(read_i32(ctx, kBlock + 4 * i), defaults[i]) << i;
    EXPECT_EQ(get_cstr(kName), "Ilse");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file().written.data()) + 44), "Ilse");
    EXPECT_EQ(read32(ctx, kSystemCursor), 7u) << "the cursor mode is left alone on this path";
    EXPECT_EQ(calls_named("data_path_fmt")[0].args, (std::vector<uint32_t>{8, 0x4c1730}));
    // The click sample's handle word is passed by address, as the place for the loader's result.
    EXPECT_EQ(calls_named("sound_sample_load")[0].args, (std::vector<uint32_t>{kClick, 0x7E600000, 2, 0, 0xFFFFFFFF}));
    // The default name is string 198 of table 3.
    EXPECT_EQ(calls_named("strtab_select")[0].args, std::vector<uint32_t>{3});
    EXPECT_EQ(calls_named("strtab_get")[0].args, std::vector<uint32_t>{198});
    EXPECT_EQ(calls_named("strtab_select").size(), 1u) << "no table was current before";
    EXPECT_EQ(calls_named("mixer_volume_set")[0].args, std::vector<uint32_t>{25000});
    EXPECT_EQ(calls_named("sound_sample_play").size(), 2u);
    // The handle closed is the one the doubled open handed out.
    EXPECT_EQ(calls_named("CloseHandle")[0].args, std::vector<uint32_t>{0x104});
    // The getter returns the address of the name inside the block, so a caller sees later changes
    // to it.
    EXPECT_EQ(call_cdecl(kPlayerNameFn, {}), kName);
}

TEST_F(Settings, ALongDefaultNameIsCutToTheField) {
    put_text(kNameText, std::string(100, 'n'));
    // With table 2 current, start-up must select it again after fetching the name from table 3.
    put32(kStrtabCurrent, 2);
    // A marker in the first byte after the name field, which is also the first byte after the
    // block.
    put_bytes(kName + 64, {0x5A});
    EXPECT_EQ(call_cdecl(kInit, {}), 1u);
    // 63 characters and the terminator fill the 64 bytes exactly.
    EXPECT_EQ(get_cstr(kName), std::string(63, 'n'));
    EXPECT_EQ(read8(ctx, kName + 64), 0x5Au);
    std::vector<DrawCall> selects = calls_named("strtab_select");
    ASSERT_EQ(selects.size(), 2u);
    EXPECT_EQ(selects[1].args, std::vector<uint32_t>{2});
}

TEST_F(Settings, ALoadedDetailLevelThreeSelectsTheSystemCursor) {
    plan(0x438aa0).result = 1;
    // Offset 32 is the detail level.
    file().contents = block_with(32, 3);
    EXPECT_EQ(call_cdecl(kInit, {}), 1u);
    EXPECT_EQ(read32(ctx, kDetail), 3u);
    EXPECT_EQ(read32(ctx, kSystemCursor), 1u);
    // Loading an existing file does not write it back.
    EXPECT_TRUE(file().written.empty());
}

TEST_F(Settings, OnTheEngineDisplayDetailAndViewAnswerTwo) {
    plan(0x438aa0).result = 1;
    std::vector<uint8_t> contents = block_with(32, 3);
    int32_t view = 1;
    // Offset 36 is the view, stored as 1 so that an answer of 2 cannot come from the block.
    std::memcpy(contents.data() + 36, &view, 4);
    file().contents = contents;
    // The value 3 in this word marks the engine display.
    put32(kPath, 3);
    EXPECT_EQ(call_cdecl(kInit, {}), 1u);
    EXPECT_EQ(read32(ctx, kDetail), 2u) << "the stored level becomes 2 at start";
    // The start-up changed the stored level, so 1 is put back to show that the getter itself
    // answers 2, whatever is stored.
    put32(kDetail, 1);
    EXPECT_EQ(call_cdecl(kF8, {}), 2u);
    EXPECT_EQ(call_cdecl(kFc, {}), 2u);
    // On another display both getters return the stored words again.
    put32(kPath, 2);
    EXPECT_EQ(call_cdecl(kF8, {}), 1u);
    EXPECT_EQ(call_cdecl(kFc, {}), 1u);
}

TEST_F(Settings, AnEmptyFileLoadsAndLeavesTheBlock) {
    std::vector<uint8_t> before(108, 0x3C);
    put_bytes(kBlock, before.data(), before.size());
    // The doubled file is empty here, so the read delivers no bytes and still succeeds.
    EXPECT_EQ(call_cdecl(kLoad, {}), 1u);
    EXPECT_EQ(get_bytes(kBlock, 108), before);
    // Without the effect the open falls back to its plain result, and 0 makes it fail.
    plan(0x438b60).effect = nullptr;
    plan(0x438b60).result = 0;
    std::vector<Report> reports = reports_of([&] { EXPECT_EQ(call_cdecl(kLoad, {}), 0u); });
    EXPECT_EQ(reports.size(), 1u);
    // Once the file exists, a failed load makes the whole start-up answer 0; it does not fall back
    // to the defaults.
    plan(0x438aa0).result = 1;
    reports = reports_of([&] { EXPECT_EQ(call_cdecl(kInit, {}), 0u); });
    EXPECT_EQ(reports.size(), 2u) << "the load's report, then the start-up's";
}

TEST_F(Settings, TheRulesStepOnTheMissionScreenNeitherClicksNorChanges) {
    put32(kModeCurrent, 3);
    put32(kRulesLevel, 1);
    // Step 0 takes level 1 to 2 on any other screen, as the second half shows, so an unchanged 1
    // proves that the step was ignored.
    call_cdecl(kStepRulesLevel, {0});
    EXPECT_EQ(read32(ctx, kRulesLevel), 1u);
    EXPECT_TRUE(take_calls().empty());
    put32(kModeCurrent, 1);
    call_cdecl(kStepRulesLevel, {0});
    EXPECT_EQ(read32(ctx, kRulesLevel), 2u);
    // The call log prints arguments in hexadecimal: sample handle 4, then 0.
    EXPECT_EQ(take_calls(), std::vector<std::string>{"sound_sample_play 4 0"});
}

TEST_F(Settings, TheRulesLevelIsForcedToOneUnlessOneSideIsPresentAndTheSidesDoNotCompete) {
    struct Case {
        uint32_t sides, compete, want;
    } cases[] = {{2, 0, 1}, {0, 0, 1}, {1, 0, 0}, {1, 1, 1}};
    // Only one side without competition keeps the 0. No side, two sides, or one side that competes
    // all give 1, both as the answer and in the block.
    for (const Case& c : cases) {
        put32(kRulesLevel, 0);
        plan(0x43b700).result = c.sides;
        plan(0x43b1f0).result = c.compete;
        EXPECT_EQ(call_cdecl(kSetF0, {}), c.want) << c.sides << " " << c.compete;
        EXPECT_EQ(read32(ctx, kRulesLevel), c.want);
    }
    put32(kRulesLevel, 2);
    plan(0x43b700).result = 2;
    call_cdecl(kSetF0, {});
    call_cdecl(kSave, {});
    // Byte 24 is the low byte of the rules level, so the 2 set above is lost from the file too.
    EXPECT_EQ(file().written[24], 1u) << "the forced value is saved";
}

TEST_F(Settings, StepsMoveAlongTheirCyclesAndLeaveUnlistedValues) {
    struct Case {
        uint32_t routine, word;
        int32_t before;
        uint32_t step;
        int32_t after;
    } cases[] = {
        {kStepMusic, kMusic, 0, 0, 10000},         {kStepMusic, kMusic, 50000, 0, 0},
        {kStepMusic, kMusic, 0, 1, 50000},         {kStepMusic, kMusic, 25000, 1, 10000},
        {kStepMusic, kMusic, 12345, 0, 12345},     {kStepMusic, kMusic, 25000, 2, 25000},
        {kStepMusic, kMusic, 25000, 0x100, 50000}, {kStepEffect, kEffect, -10000, 0, -1024},
        {kStepEffect, kEffect, 0, 0, -10000},      {kStepEffect, kEffect, -10000, 1, 0},
        {kStepUnit, kUnit, -512, 0, 0},            {kStepUnit, kUnit, -1024, 1, -10000},
        {kStepDetail, kDetail, 3, 0, 1},           {kStepDetail, kDetail, 1, 1, 3},
        {kStepDetail, kDetail, 7, 0, 7},           {kStepView, kView, 1, 0, 2},
        {kStepView, kView, 1, 1, 2},               {kStepView, kView, 2, 1, 1},
        {kStepView, kView, 5, 0, 5},               {kStepRulesLevel, kRulesLevel, 2, 0, 0},
        {kStepRulesLevel, kRulesLevel, 0, 1, 2},   {kStepRulesLevel, kRulesLevel, 9, 0, 9},
    };
    // Step 0 goes up and step 1 goes down, and both ends wrap: music 50000 goes up to 0 and 0 goes
    // down to 50000. Step 2 changes no value. A step of 0x100 acts like 0 because only its low
    // byte counts. Values outside a cycle, such as music 12345 or detail 7, stay as they are.
    for (const Case& c : cases) {
        put32(c.word, uint32_t(c.before));
        call_cdecl(c.routine, {c.step});
        EXPECT_EQ(read_i32(ctx, c.word), c.after)
            << std::hex << c.routine << std::dec << " " << c.before << " " << c.step;
    }
    // Toggles.
    put32(kStereo, 0);
    call_cdecl(kToggleStereo, {});
    EXPECT_EQ(read_i32(ctx, kStereo), 1);
    call_cdecl(kToggleStereo, {});
    // Once set, stereo flips between 1 and -1 and does not return to 0.
    EXPECT_EQ(read_i32(ctx, kStereo), -1);
    // A value other than 0 or 1 first becomes 1, and the next toggle clears it.
    put32(kRulesSwitch, 5);
    call_cdecl(kToggleRulesSwitch, {});
    EXPECT_EQ(read32(ctx, kRulesSwitch), 1u);
    call_cdecl(kToggleRulesSwitch, {});
    EXPECT_EQ(read32(ctx, kRulesSwitch), 0u);
}

TEST_F(Settings, AnUnlistedMusicVolumeStillClicksAndGoesToTheMixer) {
    put32(kMusic, 12345);
    call_cdecl(kStepMusic, {0});
    // 3039 is 12345 in hexadecimal: the unchanged value is still sent, between opening and closing
    // the mixer.
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"sound_sample_play 4 0", "mixer_volume_init",
                                                      "mixer_volume_set 3039", "mixer_volume_close"}));
    plan(0x42c330).result = 0;
    std::vector<Report> reports = reports_of([&] { call_cdecl(kStepMusic, {0}); });
    EXPECT_EQ(reports.size(), 1u);
    // A failed set ends the routine with a report and skips the close.
    EXPECT_TRUE(calls_named("mixer_volume_close").empty());
    take_calls();
    // If the mixer cannot be opened, neither set nor close follows. Step 2 clicks here too,
    // although it moves nothing.
    plan(0x42c160).result = 0;
    call_cdecl(kStepMusic, {2});
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"sound_sample_play 4 0", "mixer_volume_init"}));
}

TEST_F(Settings, TheStereoToggleSetsThePanBeforeItClicks) {
    put32(kStereo, 1);
    call_cdecl(kToggleStereo, {});
    // fffffc18 is -1000. The pan goes to click sample 4 before it plays, so the click is already
    // heard with the new setting.
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"sound_sample_set 1 4 fffffc18", "sound_sample_play 4 0"}));
}

TEST_F(Settings, TheVolumeStepsPutTheEffectVolumeOnEveryGroupTwoSample) {
    // Puts samples 3 and 19 in group 2 and all others in group 1; 19 checks the upper end of the
    // scan.
    plan(0x4370a0).effect = [](CpuContext& c) { return arg(c, 0) == 3 || arg(c, 0) == 19 ? 2u : 1u; };
    put32(kEffect, uint32_t(-1024));
    put32(kUnit, 0);
    call_cdecl(kStepUnit, {1});
    EXPECT_EQ(read_i32(ctx, kUnit), -512);
    std::vector<DrawCall> sets = calls_named("sound_sample_set");
    ASSERT_EQ(sets.size(), 2u);
    // The unit step moves its own word to -512, yet the samples receive the effect volume -1024. A
    // first argument of 0 sets the volume, where the stereo toggle uses 1 for the pan.
    EXPECT_EQ(sets[0].args, (std::vector<uint32_t>{0, 3, uint32_t(-1024)}));
    EXPECT_EQ(sets[1].args, (std::vector<uint32_t>{0, 19, uint32_t(-1024)}));
    EXPECT_EQ(calls_named("sound_sample_group").size(), 20u);
}

TEST_F(Settings, TheDetailStepSetsTheCursorMode) {
    struct Case {
        int32_t before;
        uint32_t step;
        uint32_t cursor;  // 9: not written
        size_t clicks;
    } cases[] = {{1, 0, 0, 1}, {2, 0, 1, 1}, {3, 0, 0, 1}, {1, 1, 1, 1}, {2, 1, 0, 1}, {3, 1, 0, 1},
                 {3, 2, 1, 0}, {1, 2, 0, 0}, {2, 2, 0, 0}, {5, 2, 9, 0}, {2, 4, 9, 0}};
    // The cursor word becomes 1 when the level after the step is 3, and 0 for levels 1 and 2. So 2
    // stepped up gives 1, and 3 stepped up wraps to 1 and gives 0. Step 2 keeps the level and sets
    // the cursor from it without a click. An unlisted level or step leaves the preset 9.
    for (const Case& c : cases) {
        put32(kSystemCursor, 9);
        put32(kDetail, uint32_t(c.before));
        call_cdecl(kStepDetail, {c.step});
        EXPECT_EQ(read32(ctx, kSystemCursor), c.cursor) << c.before << " " << c.step;
        EXPECT_EQ(calls_named("sound_sample_play").size(), c.clicks) << c.before << " " << c.step;
        take_calls();
    }
    put32(kPath, 3);
    put32(kDetail, 1);
    put32(kSystemCursor, 9);
    call_cdecl(kStepDetail, {0});
    EXPECT_EQ(read32(ctx, kDetail), 2u);
    // On the engine display the step neither writes the cursor word nor clicks.
    EXPECT_EQ(read32(ctx, kSystemCursor), 9u);
    EXPECT_TRUE(calls_named("sound_sample_play").empty());
}

TEST_F(Settings, GettersAndTheSelector) {
    // The words at offsets 0, 12, 20 and 28 are those the four getters read, and the negative
    // values show that the sign survives.
    put_words(kBlock, {uint32_t(-1), 0, 0, uint32_t(-1024), 0, uint32_t(-10000), 0, 0});
    EXPECT_EQ(call_cdecl(kD8, {}), uint32_t(-1));
    EXPECT_EQ(call_cdecl(kE4, {}), uint32_t(-1024));
    EXPECT_EQ(call_cdecl(kEc, {}), uint32_t(-10000));
    EXPECT_EQ(call_cdecl(kF4, {}), 0u);
    put32(kEffectLevel, 3);
    // The setter ignores values outside its range, 0xFFFFFFFF among them, so the earlier 3 stays.
    for (uint32_t v : {0u, 4u, 0xFFFFFFFFu}) {
        call_cdecl(kSetSelector, {v});
        EXPECT_EQ(call_cdecl(kSelector, {}), 3u) << v;
    }
    call_cdecl(kSetSelector, {2});
    EXPECT_EQ(call_cdecl(kSelector, {}), 2u);
}

TEST_F(Settings, ReleaseGoesOnAfterAFailure) {
    // The third word is the click sample's handle; the two before it are tracked blocks.
    put_words(0x5129b8, {11, 12, 13});
    plan(0x4370d0).result = 0;
    plan(0x44b070).result = 0;
    std::vector<Report> reports = reports_of([&] { EXPECT_EQ(call_cdecl(kRelease, {}), 1u); });
    EXPECT_EQ(reports.size(), 3u);
    // Freed from the last word to the first: 13, 12 and 11 are d, c and b. Each failure adds a
    // report, but the remaining frees still run and the result is 1.
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"sound_sample_free d", "tracked_free c", "tracked_free b"}));
}

}  // namespace
}  // namespace recomp::test
