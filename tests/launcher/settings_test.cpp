// The launcher's settings file: what each key reads as, which file is used, precedence of the command line,
// and writing through a temporary file.
#include <gtest/gtest.h>


#include "host/launcher/launcher_settings.h"
#include "host/video/sdl_api.h"
#include "launcher/launcher_fixture.h"
#include "loader/bounded_child.h"
#include "support/file_calls_seen.h"
#include "support/file_kinds.h"
#include "support/file_size_limit.h"
#include "support/scoped_env.h"
#include "sys/regular_file.h"

namespace recomp {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using test::read_file;
using test::write_file;

LaunchChoices applied(const std::string& text, const std::vector<std::string>& args = {},
                      LaunchChoices start = test::default_choices(test::launcher_description())) {
    apply_launcher_settings(test::launcher_description(), args, text, start);
    return start;
}

TEST(LauncherSettings, WrittenChoicesReadBackTheSame) {
    const GameDescription d = test::launcher_description();
    TempFolder folder;
    LaunchChoices c = test::default_choices(d);
    c.folder = folder.str();
    c.add_ons = {true};
    c.option_values = {2, 0};
    c.renderer = 1;
    c.language = 1;
    c.scale = 5;
    c.fullscreen = true;
    c.processor_drawing = true;
    const std::string text = launcher_settings_text(d, c);
    EXPECT_EQ(text, std::string(kSettingsMarker) + "\nfolder=" + fs::canonical(folder.path()).string() +
                        "\nscale=5\nfullscreen=1\ndrawing=processor\nrenderer=Software\nlanguage=German\n--addon=1\n"
                        "mod.frame_limiter=2\nmod.give_up=0\n");
    LaunchChoices read = applied(text);
    EXPECT_EQ(read.folder, fs::canonical(folder.path()).string());
    EXPECT_EQ(read.add_ons, c.add_ons);
    EXPECT_EQ(read.option_values, c.option_values);
    EXPECT_EQ(read.renderer, 1u);
    EXPECT_EQ(read.language, 1u);
    EXPECT_EQ(read.scale, 5u);
    EXPECT_TRUE(read.fullscreen);
    EXPECT_TRUE(read.processor_drawing);
}

TEST(LauncherSettings, EachKeyReadsByItsRule) {
    struct Case {
        const char* text;
        uint32_t scale;
        size_t renderer;
        std::vector<uint64_t> options;
    };
    // Starting from scale 5, renderer 0 and the defaults 1, 1.
    const Case cases[] = {
        {"scale=0", 1, 0, {1, 1}},
        {"scale=99", 6, 0, {1, 1}},
        {"scale=+4", 4, 0, {1, 1}},
        {"scale=four", 5, 0, {1, 1}},
        {"scale=99999999999999", 5, 0, {1, 1}},
        {"renderer=software", 5, 1, {1, 1}},
        {"renderer=-3DFX", 5, 0, {1, 1}},
        {"renderer=Voodoo", 5, 0, {1, 1}},
        {"mod.frame_limiter=60", 5, 0, {2, 1}},
        {"mod.frame_limiter=2", 5, 0, {2, 1}},
        {"mod.frame_limiter=7", 5, 0, {1, 1}},
        {"mod.give_up=off", 5, 0, {1, 0}},
        {"mod.Give_up=0", 5, 0, {1, 1}},
        {"  scale =  2  ", 2, 0, {1, 1}},
        {"scale=2\r\nrenderer=Software\r\nmod.frame_limiter=Original\r\n", 2, 1, {0, 1}},
        {"scale=2\nscale=3", 3, 0, {1, 1}},
        {"no equals sign\nunknown=1", 5, 0, {1, 1}},
    };
    for (const Case& c : cases) {
        LaunchChoices start = test::default_choices(test::launcher_description());
        start.scale = 5;
        start.option_values = {1, 1};
        LaunchChoices read = applied(c.text, {}, start);
        EXPECT_EQ(read.scale, c.scale) << c.text;
        EXPECT_EQ(read.renderer, c.renderer) << c.text;
        EXPECT_EQ(read.option_values, c.options) << c.text;
    }
}

TEST(LauncherSettings, OnOffKeys) {
    EXPECT_TRUE(applied("fullscreen=1").fullscreen);
    LaunchChoices full = test::default_choices(test::launcher_description());
    full.fullscreen = true;
    EXPECT_FALSE(applied("fullscreen=yes", {}, full).fullscreen);
    EXPECT_TRUE(applied("drawing=processor").processor_drawing);
    EXPECT_FALSE(applied("drawing=Processor").processor_drawing);
    EXPECT_EQ(applied("--addon=1").add_ons, std::vector<bool>{true});
    EXPECT_EQ(applied("--ADDON=1").add_ons, std::vector<bool>{false});
    EXPECT_EQ(applied("language=GERMAN").language, 1u);
    EXPECT_EQ(applied("language=-german").language, 1u);
}

TEST(LauncherSettings, TheCommandLineWins) {
    const std::string text =
        "folder=/elsewhere\nrenderer=Software\nlanguage=German\ndrawing=processor\nmod.frame_limiter=0\nscale=6\n";
    LaunchChoices start = test::default_choices(test::launcher_description());
    start.folder = "/given";
    LaunchChoices read = applied(
        text, {"/given", "--renderer=Glide", "--language=English", "--drawing=card", "--mod=frame_limiter:60"}, start);
    EXPECT_EQ(read.folder, "/given");
    EXPECT_EQ(read.renderer, 0u);
    EXPECT_EQ(read.language, 0u);
    EXPECT_FALSE(read.processor_drawing);
    EXPECT_EQ(read.option_values[0], 1u);  // as the start-up made it
    EXPECT_EQ(read.scale, 6u);             // the file always sets the scale

    LaunchChoices free = applied(text);
    EXPECT_EQ(free.folder, "/elsewhere");
    EXPECT_EQ(free.renderer, 1u);
    EXPECT_EQ(free.option_values[0], 0u);
}

TEST(LauncherSettings, FolderLines) {
    TempFolder dir;
    write_file(dir.path() / "Game.exe", "x");
    write_file(dir.path() / "disc.iso", "x");
    LaunchChoices start = test::default_choices(test::launcher_description());
    start.folder = "kept";
    EXPECT_EQ(applied("folder=" + (dir.path() / "Game.exe").string(), {}, start).folder, dir.str());
    EXPECT_EQ(applied("folder=" + (dir.path() / "disc.iso").string(), {}, start).folder,
              (dir.path() / "disc.iso").string());
    EXPECT_EQ(applied("folder=" + dir.str(), {}, start).folder, dir.str());
    EXPECT_EQ(applied("folder=/no/such/place", {}, start).folder, "/no/such/place");
    EXPECT_EQ(applied("folder=   ", {}, start).folder, "kept");
}

TEST(LauncherSettings, FailedRenameLeavesTheOldFileWhole) {
    TempFolder dir;
    const fs::path file = dir.path() / "settings.ini";
    write_file(file, "old contents\n");
    auto failing = [](const char*, const char*) { return -1; };
    EXPECT_FALSE(replace_file_contents(file.string(), "new contents\n", failing));
    EXPECT_EQ(read_file(file), "old contents\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);

    EXPECT_TRUE(replace_file_contents(file.string(), "new contents\n"));
    EXPECT_EQ(read_file(file), "new contents\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
}

// A save past the file size limit (`ulimit -f`), in the program's own signal state (sys/write_signals.h, set from the
// default actions a shell starts it with), fails as on a full disk: the older settings stay whole and no temporary
// file is left. Made in a child, since the limit is the whole process's. (The write ended the program by its signal,
// and its temporary file stayed.)
TEST(LauncherSettings, ASavePastTheFileSizeLimitFailsAndLeavesTheOldFileWhole) {
    TempFolder dir;
    const fs::path file = dir.path() / "settings.ini";
    write_file(file, "old contents\n");
    const std::string seen = test::text_of_bounded_child([&] {
        if (const auto failed = test::limit_file_size_as_the_program_runs(16)) return *failed;
        const bool saved = replace_file_contents(file.string(), "new contents, more than the limit lets through\n");
        return std::string(saved ? "saved" : "not saved") + ", went on";
    });
    EXPECT_EQ(seen, "not saved, went on");
    EXPECT_EQ(read_file(file), "old contents\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
}

// The settings' write, and the sync, close and rename that follow it, are file calls, as the game's writes are
// (they end as the disk allows): the write begins with the temporary file empty, the rest with it whole and the
// older settings still at their name; the rename itself is made inside one.
bool g_renamed_inside_a_file_call = false;

TEST(LauncherSettings, TheWriteAndTheRenameAreFileCalls) {
    TempFolder dir;
    const fs::path file = dir.path() / "settings.ini";
    write_file(file, "old contents\n");
    g_renamed_inside_a_file_call = false;
    auto renaming = [](const char* from, const char* to) {
        g_renamed_inside_a_file_call = inside_regular_file_call();
        return ::rename(from, to);
    };
    test::FileCallsSeen calls(dir.path());
    EXPECT_TRUE(replace_file_contents(file.string(), "new, longer contents\n", renaming));
    EXPECT_TRUE(g_renamed_inside_a_file_call);
    EXPECT_EQ(calls.seen(R"(settings\.ini\.[A-Za-z0-9]{6})", "(temporary)"),
              (std::vector<std::string>{"settings.ini 13, (temporary) 0", "settings.ini 13, (temporary) 21"}));
    EXPECT_EQ(calls.now(), "settings.ini 21");
}

TEST(LauncherSettings, PortableFileOnlyWhenItIsTheLaunchers) {
    TempFolder dir;
    const fs::path file = dir.path() / "settings.ini";
    EXPECT_EQ(portable_settings_in(dir.str()), file.string());  // nothing there yet
    write_file(file, std::string(kSettingsMarker) + "\nscale=2\n");
    EXPECT_EQ(portable_settings_in(dir.str()), file.string());
    write_file(file, std::string(kSettingsMarker));  // no line end after the marker
    EXPECT_EQ(portable_settings_in(dir.str()), std::nullopt);
    write_file(file, "[game]\nscale=2\n");
    EXPECT_EQ(portable_settings_in(dir.str()), std::nullopt);
    EXPECT_EQ(portable_settings_in(std::nullopt), std::nullopt);

    write_file(file, std::string(kSettingsMarker) + "\n\xff\xfe\n");  // not UTF-8: can't be decoded
    testing::internal::CaptureStderr();
    EXPECT_EQ(portable_settings_in(dir.str()), std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "launcher: couldn't read the settings file " + file.string() + "\n");
}

// The settings file beside the program, which may be the game's folder, is read as the game folder's files are: a
// name that is no regular file (a named pipe, a socket, a link to /dev/zero, a folder) or a file larger than any
// settings file cannot be read, at once (each read in a child process of bounded memory that is ended as soon as
// it waits in an open). A settings file of that largest size is read.
TEST(LauncherSettings, SettingsFilesAreReadAsTheGameFoldersFilesAre) {
    TempFolder dir;
    const fs::path file = dir.path() / "settings.ini";
    const auto read = [&] {
        return test::text_of_bounded_child([&] { return read_settings_file(file.string()).value_or("(unreadable)"); });
    };
    for (test::OtherKind kind : test::kOtherKinds) {
        SCOPED_TRACE(test::other_kind_label(kind));
        test::make_other_kind(file, kind);
        EXPECT_EQ(read(), "(unreadable)");
    }
    fs::remove_all(file);
    const std::string largest = std::string(kSettingsMarker) + "\n" +
                                std::string(kLargestSettingsFile - kSettingsMarker.size() - 1, '\n');
    write_file(file, largest);
    EXPECT_TRUE(read() == largest);
    write_file(file, largest + "\n");
    const std::string larger = read();
    EXPECT_TRUE(larger == "(unreadable)") << "read " << larger.size() << " bytes";
}

// The whole round through the files: a program folder (APPIMAGE's) and a preference folder (XDG_DATA_HOME).
class SettingsFiles : public ::testing::Test, protected test::SettingsPlaces {
protected:
    void SetUp() override {
        if (!sdl_library()) GTEST_SKIP() << "no SDL3 library";
        fs::create_directories(program);
        write_file(program / "app", "");
    }
    std::optional<std::string> pref() { return pref_settings_path(d.title); }

    GameDescription d = test::launcher_description();
    test::ScopedSdlEnv home{"HOME", root.str()};
};

TEST_F(SettingsFiles, PreferenceFolderPath) {
    ASSERT_TRUE(pref());
    EXPECT_EQ(*pref(), (root.path() / "data" / "Vadurorezi Rozur" / "Testgame" / "launcher.ini").string());
}

// Two tests' places one after the other, as two tests of the fixture run in one process: the second test's
// preference folder is below its own folder, and the first test's folder stays removed.
TEST(SettingsPlaces, EachTestsPreferenceFolderIsItsOwnAndNothingIsLeftBehind) {
    if (!sdl_library()) GTEST_SKIP() << "no SDL3 library";
    fs::path earlier;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        test::SettingsPlaces places;
        auto pref = pref_settings_path("Testgame");
        ASSERT_TRUE(pref);
        EXPECT_EQ(*pref, (places.root.path() / "data" / "Vadurorezi Rozur" / "Testgame" / "launcher.ini").string());
        if (!earlier.empty()) {
            EXPECT_FALSE(fs::exists(earlier)) << "made again after its test";
        }
        earlier = places.root.path();
    }
    EXPECT_FALSE(fs::exists(earlier));
}

TEST_F(SettingsFiles, ForeignSettingsIniIsNeitherReadNorWritten) {
    const std::string foreign = "; the game's own\nscale=1\n";
    write_file(program / "settings.ini", foreign);
    ASSERT_TRUE(pref());
    write_file(*pref(), "scale=5\n");
    LaunchChoices c = test::default_choices(d);
    load_launcher_settings(d, {}, c);
    EXPECT_EQ(c.scale, 5u);
    c.scale = 2;
    save_launcher_settings(d, c);
    EXPECT_EQ(read_file(program / "settings.ini"), foreign);
    EXPECT_NE(read_file(*pref()).find("\nscale=2\n"), std::string::npos);
}

TEST_F(SettingsFiles, MarkerOnlyFileGivesNothingAndIsReplacedAtStart) {
    write_file(program / "settings.ini", std::string(kSettingsMarker) + "\n");
    ASSERT_TRUE(pref());
    write_file(*pref(), "scale=5\n");  // not read: the portable file wins
    LaunchChoices c = test::default_choices(d);
    LaunchChoices before = c;
    load_launcher_settings(d, {}, c);
    EXPECT_EQ(c.scale, before.scale);
    EXPECT_EQ(c.option_values, before.option_values);
    c.scale = 4;
    save_launcher_settings(d, c);
    EXPECT_EQ(read_file(program / "settings.ini"), launcher_settings_text(d, c));
    EXPECT_EQ(read_file(*pref()), "scale=5\n");
}

TEST_F(SettingsFiles, FirstStartCreatesSettingsIniBesideTheProgram) {
    LaunchChoices c = test::default_choices(d);
    c.scale = 6;
    save_launcher_settings(d, c);
    LaunchChoices read = test::default_choices(d);
    load_launcher_settings(d, {}, read);
    EXPECT_EQ(read.scale, 6u);
    EXPECT_TRUE(fs::exists(program / "settings.ini"));
}

TEST_F(SettingsFiles, UnreadableFileLeavesTheChoicesAndSaysSo) {
    write_file(program / "settings.ini", "; the game's own\n");
    ASSERT_TRUE(pref());
    write_file(*pref(), "scale=5\n\xc3\x28\n");
    LaunchChoices c = test::default_choices(d);
    testing::internal::CaptureStderr();
    load_launcher_settings(d, {}, c);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "launcher: couldn't read the settings file " + *pref() + "\n");
    EXPECT_EQ(c.scale, 3u);
}

}  // namespace
}  // namespace recomp
