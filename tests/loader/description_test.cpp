/*
 * Checks the game's description record and the steps that turn command line arguments and
 * environment variables into launch choices. The mod tests pick an entry of a setting by its text
 * or its number, and the startup tests do the same for scale, renderer, language and folder. Those
 * choices are then followed onward, into the game's own command line and into the RECOMP_
 * variables. The record is shared by the tests, so a test that needs other checks changes a copy.
 * The variables belong to the whole process, so the tests that use them set their starting state
 * and remove them at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "description.h"
#include "loader/game_description.h"
#include "loader/startup.h"

namespace recomp::test {
namespace {

const GameDescription& game() { return sporewake_description(); }
// Settings are taken by position, so a new setting placed before these two would make the mod
// tests below run against the wrong one.
const GameSetting& frame_limiter() { return game().settings[0]; }
const GameSetting& give_up() { return game().settings[1]; }

// The size assertions are fatal ones because the lines after them index into the lists; a shorter
// list must end the test there rather than be read past its end.
TEST(GameDescriptionRecord, HoldsTheGamesModulesAndChoices) {
    const GameDescription& d = game();
    EXPECT_EQ(d.title, "Sporewake");
    ASSERT_EQ(d.modules.size(), 7u);
    const std::pair<const char*, uint64_t> modules[] = {
        {"Sporewake.exe", 0x400000}, {"Wendlock.dll", 0x11000000}, {"MSVCRT.DLL", 0x12000000},
        {"msvcirt.dll", 0x13000000}, {"OSKVAL.DLL", 0x14000000},   {"HOLMRIK.DLL", 0x15000000},
        {"Pyrvane.dll", 0x16000000}};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(d.modules[i].file, modules[i].first);
        EXPECT_EQ(d.modules[i].base, modules[i].second);
        // A digest is either absent from this build or 64 lower-case hexadecimal digits.
        const std::string& digest = d.modules[i].sha256;
        EXPECT_TRUE(digest.empty() || (digest.size() == 64 && digest.find_first_not_of("0123456789abcdef") == std::string::npos));
    }
    EXPECT_EQ(d.modules[0].release_label, "Tallowmere release 1.52e");
    EXPECT_EQ(d.icon.size(), 16384u);
    EXPECT_EQ(d.start_dlls, (std::vector<std::string>{"msvcrt.dll", "msvcirt.dll", "Wendlock.dll"}));
    ASSERT_EQ(d.add_ons.size(), 1u);
    EXPECT_EQ(d.add_ons[0].guest_address, 0x400FF0u);
    ASSERT_EQ(d.music.size(), 2u);
    EXPECT_EQ(d.music[0].prefix, "music/Track");
    // The record must carry as many functions as are registered, so this holds whatever their
    // number is.
    EXPECT_EQ(d.functions.size(), registered_guest_functions().size());
}

// The setting's name matches in any letter case and must match whole, while the switch itself is
// matched exactly, so --MOD= finds nothing. The value is trimmed, even of the wide space U+3000.
// The frame limiter has choices 0 to 2, so 3 is refused.
TEST(ModArguments, ChoicesByTextOrNumber) {
    EXPECT_EQ(find_mod_argument(frame_limiter(), {"--mod=frame_limiter:60"}), 2u);
    EXPECT_EQ(find_mod_argument(frame_limiter(), {"--mod=FRAME_LIMITER: 2"}), 2u);
    EXPECT_EQ(find_mod_argument(frame_limiter(), {"--mod=frame_limiter:3"}), std::nullopt);
    EXPECT_EQ(find_mod_argument(frame_limiter(), {"--mod=frame_limiter:+1"}), 1u);
    EXPECT_EQ(find_mod_argument(frame_limiter(), {"--mod=frame_limiter:\u3000original\t"}), 0u);
    // An explicit --mod= value beats --mod-on in either order; this line and the next differ in
    // order alone.
    EXPECT_EQ(find_mod_argument(give_up(), {"--mod=give_up:off", "--mod-on=give_up"}), 0u);
    EXPECT_EQ(find_mod_argument(give_up(), {"--mod-on=give_up", "--mod=give_up:off"}), 0u);
    EXPECT_EQ(find_mod_argument(frame_limiter(), {"--mod-off=frame_limiter"}), 0u);
    EXPECT_EQ(find_mod_argument(frame_limiter(), {"--mod-on=FRAME_limiter"}), 1u);
    EXPECT_EQ(find_mod_argument(frame_limiter(), {"--mod=frame_limiter"}), std::nullopt);
    EXPECT_EQ(find_mod_argument(frame_limiter(), {"--MOD=frame_limiter:60"}), std::nullopt);
    // A value that names no choice is passed over and the search goes on: "bad" is skipped, then
    // "30" is the text of choice 1.
    EXPECT_EQ(find_mod_argument(frame_limiter(), {"--mod=frame_limiter:bad", "--mod=frame_limiter:30"}), 1u);
    EXPECT_EQ(find_mod_argument(frame_limiter(), {"--mod-on=frame_limiterx"}), std::nullopt);
}

TEST(ModArguments, ParseSettingChoice) {
    EXPECT_EQ(parse_setting_choice(give_up(), " ON "), 1u);
    EXPECT_EQ(parse_setting_choice(give_up(), "1"), 1u);
    EXPECT_EQ(parse_setting_choice(give_up(), "2"), std::nullopt);
    EXPECT_EQ(parse_setting_choice(give_up(), "-1"), std::nullopt);
    EXPECT_EQ(parse_setting_choice(give_up(), "+"), std::nullopt);
    // Too many digits for 64 bits: the number must be refused, not wrapped round to some valid
    // choice.
    EXPECT_EQ(parse_setting_choice(give_up(), "99999999999999999999999"), std::nullopt);
    EXPECT_EQ(parse_setting_choice(frame_limiter(), "30"), 1u);  // a choice's text before its number
}

std::optional<StartupWarning> no_warning(const std::string&, const std::string&) { return std::nullopt; }
std::optional<StartupWarning> warn_language(const std::string& folder, const std::string& language) {
    return StartupWarning{folder, language};
}
std::optional<StartupWarning> warn_late(const std::string&, const std::string&) { return StartupWarning{"late", ""}; }

TEST(StartupChecks, FirstWarningWins) {
    GameDescription d = game();
    d.checks = {no_warning, warn_language, warn_late};
    LaunchChoices c;
    c.folder = "here";
    c.language = 1;
    auto w = run_checks(d, c);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->problem, "here");
    EXPECT_EQ(w->remedy, "German");
    // No language has index 5, so the check is given an empty name instead of an entry past the
    // end of the list.
    c.language = 5;
    EXPECT_EQ(run_checks(d, c)->remedy, "");
    d.checks = {no_warning};
    EXPECT_FALSE(run_checks(d, c));
}

// A number is brought into 1 to 6, so 0 gives 1 and 9 gives 6. The second parameter is the
// fallback text, used when no argument holds a valid number, and 3 is the last resort.
TEST(StartupChoices, Scale) {
    EXPECT_EQ(choose_scale({"--scale=0"}, nullptr), 1u);
    EXPECT_EQ(choose_scale({"--scale=9"}, nullptr), 6u);
    EXPECT_EQ(choose_scale({"--scale=+4"}, nullptr), 4u);
    EXPECT_EQ(choose_scale({"--scale=x", "--scale=2"}, nullptr), 2u);
    EXPECT_EQ(choose_scale({"--scale=-2", "--scale=+"}, "5"), 5u);
    // 4294967296 is 2^32, one more than 32 bits hold, so it counts as no number and gives the
    // default 3. One less, in the last line of this test, still fits and is brought down to 6.
    EXPECT_EQ(choose_scale({"--scale=4294967296"}, nullptr), 3u);
    EXPECT_EQ(choose_scale({}, nullptr), 3u);
    EXPECT_EQ(choose_scale({}, "bad"), 3u);
    EXPECT_EQ(choose_scale({}, "4294967295"), 6u);
}

TEST(StartupChoices, SwitchesAndFolder) {
    // Language is chosen here by its switch, "-german", and renderer by its name. Of the two plain
    // arguments the first becomes the folder.
    LaunchChoices c = read_choices(game(), {"--FULLSCREEN", "--drawing=Processor", "--renderer=software",
                                            "--language=-GERMAN", "--ADDON", "x", "y"},
                                   std::nullopt);
    EXPECT_TRUE(c.fullscreen);
    EXPECT_TRUE(c.processor_drawing);
    EXPECT_EQ(c.renderer, 1u);
    EXPECT_EQ(c.language, 1u);
    EXPECT_EQ(c.add_ons, std::vector<bool>{true});
    EXPECT_EQ(c.folder, "x");
    EXPECT_EQ(c.option_values, (std::vector<uint64_t>{1, 1}));

    // --RENDERER= is not recognised, though --FULLSCREEN and --ADDON above are: switches that take
    // a value are matched in their exact letter case.
    LaunchChoices d = read_choices(game(), {"--RENDERER=software", "--renderer=nothing", "--language=ex"}, std::nullopt);
    EXPECT_EQ(d.renderer, 0u);
    EXPECT_EQ(d.language, 0u);
    EXPECT_FALSE(d.fullscreen);
    EXPECT_EQ(d.add_ons, std::vector<bool>{false});
    EXPECT_EQ(d.folder, "game");

    // A single dash does not make an argument a switch, so "-" and "-single" are folders; two
    // dashes do, and the default "game" remains.
    EXPECT_EQ(choose_game_folder(game(), {"--play", "-"}, std::nullopt), "-");
    EXPECT_EQ(choose_game_folder(game(), {"--play", "-single"}, std::nullopt), "-single");
    EXPECT_EQ(choose_game_folder(game(), {"--", "--x"}, std::nullopt), "game");
}

// A "--language=" or "--renderer=" whose value names nothing chooses nothing, and the player is told so: the line
// names the argument as given and the names it takes (where such a value was once taken for the default without a
// word). A value that names an entry by its name or its switch, in any letter case, gets no line.
TEST(StartupChoices, AValueThatNamesNothingIsTold) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {{"--language=French"}, {"--language=French names neither English nor German, so it is passed over"}},
        {{"--language="}, {"--language= names neither English nor German, so it is passed over"}},
        {{"--language= "}, {"--language=  names neither English nor German, so it is passed over"}},
        {{"--renderer=gl"}, {"--renderer=gl names neither Glide nor Software, so it is passed over"}},
        {{"--language=French", "--renderer=opengl", "--language=german"},
         {"--renderer=opengl names neither Glide nor Software, so it is passed over",
          "--language=French names neither English nor German, so it is passed over"}},
        {{"--language=GERMAN", "--language=-english", "--renderer=-DIRECTX", "--renderer=glide"}, {}},
        {{"--LANGUAGE=French", "French", "--languages=French"}, {}},  // not the switch's prefix, as it chooses nothing
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::string args;
        for (const std::string& a : c.args) args += a + " ";
        EXPECT_EQ(passed_over_choices(game(), c.args), c.lines) << args;
    }
}

TEST(StartupChoices, GameCommandLine) {
    LaunchChoices c;
    EXPECT_EQ(game_command_line(game(), c), "Sporewake.exe -3dfx -english");
    c.renderer = 1;
    c.language = 1;
    EXPECT_EQ(game_command_line(game(), c), "Sporewake.exe -directx -german");
    // Index 7 is past both lists, so each switch is left out and the bare program name remains.
    c.renderer = 7;
    c.language = 7;
    EXPECT_EQ(game_command_line(game(), c), "Sporewake.exe");
}

TEST(StartupChoices, LauncherWanted) {
    // Values inherited from the shell that runs the tests would change the answers, so both are
    // cleared first.
    unsetenv("RECOMP_SCRIPT");
    unsetenv("RECOMP_HEADLESS");
    EXPECT_TRUE(launcher_wanted({}));
    EXPECT_FALSE(launcher_wanted({"--PLAY"}));
    EXPECT_TRUE(launcher_wanted({"--play=1"}));
    // A script of white space alone counts as none, whereas RECOMP_HEADLESS below counts as soon
    // as it is set, even to an empty value.
    setenv("RECOMP_SCRIPT", " \t\n", 1);
    EXPECT_TRUE(launcher_wanted({}));
    setenv("RECOMP_SCRIPT", " wait:1", 1);
    EXPECT_FALSE(launcher_wanted({}));
    unsetenv("RECOMP_SCRIPT");
    setenv("RECOMP_HEADLESS", "", 1);
    EXPECT_FALSE(launcher_wanted({}));
    unsetenv("RECOMP_HEADLESS");
}

// The scale replaces a value already set (5 becomes 2), but RECOMP_GLIDE is written only when it
// is unset. A choice of no fullscreen leaves its variable unset.
TEST(StartupChoices, PublishesTheEnvironment) {
    setenv("RECOMP_SCALE", "5", 1);
    unsetenv("RECOMP_FULLSCREEN");
    setenv("RECOMP_GLIDE", "", 1);
    LaunchChoices c;
    c.scale = 2;
    c.processor_drawing = true;
    publish_choices(c);
    EXPECT_STREQ(std::getenv("RECOMP_SCALE"), "2");
    EXPECT_EQ(std::getenv("RECOMP_FULLSCREEN"), nullptr);
    EXPECT_STREQ(std::getenv("RECOMP_GLIDE"), "");  // a value the user set, even empty, is kept
    unsetenv("RECOMP_GLIDE");
    c.fullscreen = true;
    publish_choices(c);
    EXPECT_STREQ(std::getenv("RECOMP_FULLSCREEN"), "1");
    EXPECT_STREQ(std::getenv("RECOMP_GLIDE"), "cpu");
    for (const char* name : {"RECOMP_SCALE", "RECOMP_FULLSCREEN", "RECOMP_GLIDE"}) unsetenv(name);
}

// The problem is passed without its full stop; the message adds it.
TEST(StartupChoices, DiscFailureMessage) {
    EXPECT_EQ(disc_failure_message(game(), "/x/disc.iso", "the image holds no game"),
              "Sporewake can't use this disc image:\n/x/disc.iso\n\nthe image holds no game.\n\n"
              "Sporewake needs the Tallowmere release of Marrowgate: Sporewake, version 1.52e.");
}

}  // namespace
}  // namespace recomp::test
