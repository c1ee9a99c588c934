// Checking that an image holds the game, and unpacking it beside the program.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/disc/disc.h"
#include "loader/bounded_child.h"
#include "loader/game_files.h"
#include "loader/startup.h"
#include "support/disc_fixture.h"
#include "support/file_calls_seen.h"
#include "support/file_kinds.h"
#include "support/file_size_limit.h"
#include "sys/sha256.h"

using namespace disc_test;

namespace {

std::string pattern_text(size_t n, int seed) {
    std::string text(n, '\0');
    for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>((i * 13 + seed * 101 + i / 97) & 0xff);
    return text;
}

std::string digest_of(const std::string& text) {
    return recomp::sha256_hex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Three modules standing for the game's: the executable first, one over several sectors.
struct Game {
    std::vector<std::pair<std::string, std::string>> files = {
        {"Sporewake.exe", pattern_text(7000, 1)},
        {"Wendlock.dll", pattern_text(2048, 2)},
        {"MSVCRT.DLL", pattern_text(10, 3)},
    };
    recomp::GameDescription description() const {
        recomp::GameDescription out;
        out.title = "Sporewake";
        out.release = "the test release";
        for (const auto& [name, text] : files) out.modules.push_back({name, digest_of(text), "", 0});
        return out;
    }
    // Writes the modules into folder, each under the spelling given (or its own).
    void write(const fs::path& folder, std::vector<std::string> spellings = {}) const {
        for (size_t i = 0; i < files.size(); ++i) {
            std::string name = i < spellings.size() ? spellings[i] : files[i].first;
            write_text(folder / name, files[i].second);
        }
    }
};

// Points the program's folder at a folder of the test through APPIMAGE.
class ProgramFolder {
public:
    explicit ProgramFolder(const fs::path& folder) : folder_(folder) {
        fs::create_directories(folder);
        const char* old = std::getenv("APPIMAGE");
        if (old) saved_ = old;
        setenv("APPIMAGE", (folder / "Sporewake.AppImage").c_str(), 1);
    }
    ~ProgramFolder() {
        if (saved_) {
            setenv("APPIMAGE", saved_->c_str(), 1);
        } else {
            unsetenv("APPIMAGE");
        }
    }
    const fs::path& path() const { return folder_; }

private:
    fs::path folder_;
    std::optional<std::string> saved_;
};

struct Progress {
    std::vector<std::pair<uint64_t, uint64_t>> calls;
    recomp::DiscProgress callback() {
        return [this](uint64_t done, uint64_t total) { calls.emplace_back(done, total); };
    }
};

#define NEED_ISO_TOOL()                                                       \
    do {                                                                      \
        if (iso_tool().empty()) GTEST_SKIP() << "no genisoimage or xorriso"; \
    } while (0)

class DiscUnpack : public ::testing::Test {
protected:
    ScratchFolder scratch;
    Game game;
    recomp::GameDescription description = game.description();

    // An image of the folder "tree" of the scratch folder.
    fs::path image_of_tree(const std::string& name = "disc.iso") {
        fs::path iso = scratch / name;
        make_iso(scratch / "tree", iso);
        return iso;
    }
    recomp::DiscResult<std::string> check(const fs::path& image) {
        return recomp::check_disc_image(description, image.string());
    }
    recomp::DiscResult<std::string> prepare(const fs::path& image, const recomp::DiscProgress& progress = {}) {
        return recomp::prepare_disc_folder(description, image.string(), progress);
    }
};

}  // namespace

TEST_F(DiscUnpack, TheGameAtTheRootWinsOverAFolder) {
    NEED_ISO_TOOL();
    game.write(scratch / "tree" / "AAA");
    game.write(scratch / "tree");
    auto result = check(image_of_tree());
    ASSERT_TRUE(result) << result.message;
    EXPECT_EQ(*result.value, "");
}

TEST_F(DiscUnpack, TheShallowerFolderWins) {
    NEED_ISO_TOOL();
    // The deeper copy comes first in the listing; Game and Install are both one deep, Game listed first.
    game.write(scratch / "tree" / "AA" / "BB");
    game.write(scratch / "tree" / "Game");
    write_text(scratch / "tree" / "Install" / "Sporewake.EXE", "not the game");
    auto result = check(image_of_tree());
    ASSERT_TRUE(result) << result.message;
    EXPECT_EQ(*result.value, "Game/");
}

TEST_F(DiscUnpack, AFolderInCapitalsKeepsItsCapitals) {
    NEED_ISO_TOOL();
    game.write(scratch / "tree" / "SPOREWAKE", {"SPOREWAKE.EXE", "wendlock.DLL", "Msvcrt.dll"});
    write_text(scratch / "tree" / "SPOREWAKE" / "DATA" / "Level1.dat", "level");
    write_text(scratch / "tree" / "Setup.exe", "setup");
    fs::path iso = image_of_tree();
    auto result = check(iso);
    ASSERT_TRUE(result) << result.message;
    EXPECT_EQ(*result.value, "SPOREWAKE/");

    ProgramFolder program(scratch / "prog");
    Progress progress;
    auto folder = prepare(iso, progress.callback());
    ASSERT_TRUE(folder) << folder.message;
    EXPECT_EQ(*folder.value, (program.path() / "game" / "SPOREWAKE").string());
    EXPECT_EQ(read_text(program.path() / "game" / "SPOREWAKE" / "SPOREWAKE.EXE"), game.files[0].second);
    EXPECT_EQ(read_text(program.path() / "game" / "SPOREWAKE" / "DATA" / "Level1.dat"), "level");
    EXPECT_EQ(read_text(program.path() / "game" / "Setup.exe"), "setup");
    EXPECT_FALSE(fs::exists(program.path() / "game.unpacking"));

    // One call per file, counting up to the total.
    uint64_t total = 7000 + 2048 + 10 + 5 + 5;
    ASSERT_EQ(progress.calls.size(), 5u);
    for (size_t i = 1; i < progress.calls.size(); ++i) EXPECT_GE(progress.calls[i].first, progress.calls[i - 1].first);
    for (const auto& call : progress.calls) EXPECT_EQ(call.second, total);
    EXPECT_EQ(progress.calls.back().first, total);
}

TEST_F(DiscUnpack, ImagesThatAreNotTheGameGiveMessages) {
    NEED_ISO_TOOL();
    write_text(scratch / "none.iso", std::string(50000, 'x'));
    EXPECT_EQ(check(scratch / "none.iso").message, "Not a disc image this can read");
    EXPECT_EQ(check(scratch / "missing.cue").message, "Not a disc image this can read");

    write_text(scratch / "tree" / "Other" / "Other.exe", "x");
    write_text(scratch / "tree" / "Sporewake.exe.txt", "x");
    EXPECT_EQ(check(image_of_tree("other.iso")).message, "Not this game's disc (2 files)");

    fs::remove_all(scratch / "tree");
    game.write(scratch / "tree" / "GAME");
    fs::remove(scratch / "tree" / "GAME" / "Wendlock.dll");
    write_text(scratch / "tree" / "Wendlock.dll", game.files[1].second);
    EXPECT_EQ(check(image_of_tree("partial.iso")).message, "Not on the disc: Wendlock.dll");

    fs::remove_all(scratch / "tree");
    game.write(scratch / "tree");
    write_text(scratch / "tree" / "MSVCRT.DLL", "an older library");
    EXPECT_EQ(check(image_of_tree("older.iso")).message, "This disc is a different version");
}

TEST_F(DiscUnpack, ADiscOfOneOtherFileCountsItInTheSingular) {
    CraftedIso iso(24);
    iso.put(20, "x");
    iso.root(18, iso.directory(18, 18, {{"OTHER.EXE;1", 20, 1}}));
    write_bytes(scratch / "one.iso", iso.bytes());
    EXPECT_EQ(check(scratch / "one.iso").message, "Not this game's disc (1 file)");
}

TEST_F(DiscUnpack, AModuleBeyondTheImagesEndIsDamage) {
    CraftedIso iso(40);
    iso.put(30, game.files[0].second);
    iso.put(34, game.files[2].second);
    uint32_t length = iso.directory(18, 18,
                                    {{"MSVCRT.DLL;1", 34, 10},
                                     {"Sporewake.exe;1", 30, 7000},
                                     {"Wendlock.dll;1", 39, 4096}});
    iso.root(18, length);
    write_bytes(scratch / "damaged.iso", iso.bytes());
    EXPECT_EQ(check(scratch / "damaged.iso").message, "The disc image is damaged");

    ProgramFolder program(scratch / "prog");
    EXPECT_EQ(recomp::unpack_disc((scratch / "damaged.iso").string(), (program.path() / "game").string(), {}),
              "The image ends early or can't be read at Wendlock.dll: unexpected end of file");
    EXPECT_FALSE(fs::exists(program.path() / "game"));
    // The work folder stays behind with what was unpacked.
    EXPECT_EQ(read_text(program.path() / "game.unpacking" / "MSVCRT.DLL"), game.files[2].second);
}

// An unpacking past the file size limit (`ulimit -f`), in the program's own signal state (sys/write_signals.h, set
// from the default actions a shell starts it with), fails as on a full disk, with the system's error, and no game
// folder is made. Made in a child, since the limit is the whole process's. (The write past the limit ended the
// program by its signal, without a word.)
TEST_F(DiscUnpack, AnUnpackingPastTheFileSizeLimitFailsAsOnAFullDisk) {
    constexpr rlim_t kLimit = 4096;  // below the executable's 7000 bytes
    CraftedIso iso(40);
    iso.put(30, game.files[0].second);
    iso.root(18, iso.directory(18, 18, {{"Sporewake.exe;1", 30, 7000}}));
    write_bytes(scratch / "large.iso", iso.bytes());
    ProgramFolder program(scratch / "prog");
    const std::string target = (program.path() / "game").string();
    const std::string said = recomp::test::text_of_bounded_child([&] {
        if (const auto failed = recomp::test::limit_file_size_as_the_program_runs(kLimit)) return *failed;
        const std::optional<std::string> failed = recomp::unpack_disc((scratch / "large.iso").string(), target, {});
        return failed.value_or("unpacked") + " | went on";
    });
    EXPECT_EQ(said, "The disc couldn't be unpacked into " + target + ": " + std::strerror(EFBIG) + " | went on");
    EXPECT_FALSE(fs::exists(target));
}

// Directory records that all point at the same data would unpack into far more than the image holds: such an
// image is damaged, and nothing is written. Files sharing data within what the image holds still unpack.
TEST_F(DiscUnpack, FilesAddingUpToMoreThanTheImageHoldsAreDamage) {
    CraftedIso iso(40);  // 80 KiB
    std::vector<IsoRecord> copies;
    for (int i = 0; i < 60; ++i) copies.push_back({"COPY" + std::to_string(i) + ";1", 0, 40 * 2048});
    iso.root(18, iso.directory(18, 18, copies));
    write_bytes(scratch / "copies.iso", iso.bytes());
    ProgramFolder program(scratch / "prog");
    EXPECT_EQ(recomp::unpack_disc((scratch / "copies.iso").string(), (program.path() / "game").string(), {}),
              "The disc image is damaged");
    EXPECT_FALSE(fs::exists(program.path() / "game"));
    EXPECT_FALSE(fs::exists(program.path() / "game.unpacking"));

    CraftedIso shared(40);
    shared.put(30, "shared data");
    shared.root(18, shared.directory(18, 18, {{"A.TXT;1", 30, 11}, {"B.TXT;1", 30, 11}, {"C.DAT;1", 0, 60 * 1024}}));
    write_bytes(scratch / "shared.iso", shared.bytes());
    ASSERT_EQ(recomp::unpack_disc((scratch / "shared.iso").string(), (program.path() / "game").string(), {}),
              std::nullopt);
    EXPECT_EQ(read_text(program.path() / "game" / "A.TXT"), "shared data");
    EXPECT_EQ(read_text(program.path() / "game" / "B.TXT"), "shared data");
}

TEST_F(DiscUnpack, EveryKindOfImageUnpacks) {
    NEED_ISO_TOOL();
    game.write(scratch / "tree" / "Game");
    write_text(scratch / "tree" / "Game" / "Maps" / "Deep" / "map.dat", pattern_text(3000, 9));
    std::vector<uint8_t> plain = read_bytes(image_of_tree());

    write_bytes(scratch / "Disc Two.bin", to_raw(plain, 2352, 16));
    write_text(scratch / "two.cue", "FILE \"Disc Two.bin\" BINARY\n  TRACK 01 MODE1/2352\n");
    write_bytes(scratch / "three.img", to_raw(plain, 2352, 24));
    write_text(scratch / "three.ccd", "[CloneCD]\n");
    write_bytes(scratch / "four.BIN", to_raw(plain, 2336, 8));
    write_bytes(scratch / "five.mdf", plain);

    for (const char* name : {"disc.iso", "two.cue", "three.ccd", "four.BIN", "five.mdf"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(recomp::find_disc_image((scratch / name).string()));
        ProgramFolder program(scratch / (std::string("prog-") + name));
        auto folder = prepare(scratch / name);
        ASSERT_TRUE(folder) << folder.message;
        EXPECT_EQ(*folder.value, (program.path() / "game" / "Game").string());
        EXPECT_FALSE(recomp::verify_game_files(description, *folder.value));
        EXPECT_EQ(read_text(program.path() / "game" / "Game" / "Maps" / "Deep" / "map.dat"), pattern_text(3000, 9));
    }
}

TEST_F(DiscUnpack, ASecondStartFindsTheUnpackedFiles) {
    NEED_ISO_TOOL();
    game.write(scratch / "tree");
    fs::path iso = image_of_tree();
    ProgramFolder program(scratch / "prog");
    Progress first;
    auto folder = prepare(iso, first.callback());
    ASSERT_TRUE(folder) << folder.message;
    EXPECT_EQ(*folder.value, (program.path() / "game").string());
    EXPECT_EQ(first.calls.size(), 3u);

    write_text(program.path() / "game" / "saved.dat", "a saved game");
    Progress second;
    auto again = prepare(iso, second.callback());
    ASSERT_TRUE(again) << again.message;
    EXPECT_EQ(*again.value, *folder.value);
    EXPECT_TRUE(second.calls.empty());
    EXPECT_EQ(read_text(program.path() / "game" / "saved.dat"), "a saved game");
}

TEST_F(DiscUnpack, AFolderInTheWayIsLeftAlone) {
    NEED_ISO_TOOL();
    game.write(scratch / "tree");
    fs::path iso = image_of_tree();
    ProgramFolder program(scratch / "prog");
    write_text(program.path() / "game" / "notes.txt", "mine");
    auto folder = prepare(iso);
    EXPECT_EQ(folder.message,
              (program.path() / "game").string() + " is in the way: it holds other files. Move or delete it.");
    EXPECT_EQ(read_text(program.path() / "game" / "notes.txt"), "mine");
    EXPECT_FALSE(fs::exists(program.path() / "game.unpacking"));

    // A dangling link by that name is in the way too.
    fs::remove_all(program.path() / "game");
    fs::create_symlink(scratch / "nowhere", program.path() / "game");
    EXPECT_EQ(prepare(iso).message,
              (program.path() / "game").string() + " is in the way: it holds other files. Move or delete it.");
}

TEST_F(DiscUnpack, ClearingTheWorkFolderNeverFollowsLinksOutOfIt) {
    NEED_ISO_TOOL();
    game.write(scratch / "tree");
    fs::path iso = image_of_tree();
    ProgramFolder program(scratch / "prog");
    write_text(scratch / "outside" / "keep.txt", "keep");
    fs::path work = program.path() / "game.unpacking";
    write_text(work / "stale.txt", "stale");
    fs::create_directory_symlink(scratch / "outside", work / "link");
    fs::create_symlink(scratch / "outside" / "keep.txt", work / "file-link");

    auto folder = prepare(iso);
    ASSERT_TRUE(folder) << folder.message;
    EXPECT_EQ(read_text(scratch / "outside" / "keep.txt"), "keep");
    EXPECT_FALSE(fs::exists(program.path() / "game" / "stale.txt"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(program.path() / "game" / "link")));

    // The work folder itself a link to a folder elsewhere: only the link goes.
    fs::remove_all(program.path() / "game");
    fs::create_directory_symlink(scratch / "outside", work);
    folder = prepare(iso);
    ASSERT_TRUE(folder) << folder.message;
    EXPECT_EQ(read_text(scratch / "outside" / "keep.txt"), "keep");
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(program.path() / "game")));
}

// The start-up's check of a CloneCD control file whose image beside it is no regular file, and the launcher's first
// look at it (its files row), say what they say of any image that cannot be read, at once: a named pipe held them
// until something wrote to it. The start-up's whole message names the sheet. Each check runs in a child process that
// is ended as soon as it waits in an open.
TEST_F(DiscUnpack, AnImageThatIsNoRegularFileIsNotADiscImageThisCanRead) {
    write_text(scratch / "x.ccd", "[CloneCD]\nVersion=3\n");
    const std::string sheet = (scratch / "x.ccd").string();
    recomp::DiscImagePreparer startup = recomp::disc_image_preparer();
    ASSERT_NE(startup, nullptr);
    for (recomp::test::OtherKind kind : recomp::test::kOtherKinds) {
        SCOPED_TRACE(recomp::test::other_kind_label(kind));
        recomp::test::make_other_kind(scratch / "x.img", kind);
        EXPECT_EQ(recomp::test::text_of_bounded_child([&] { return check(sheet).message; }),
                  "Not a disc image this can read");
        EXPECT_EQ(recomp::test::text_of_bounded_child([&] {
                      auto prepared = startup(description, sheet);
                      return prepared ? prepared->failure : std::string("(no disc)");
                  }),
                  "Not a disc image this can read");
        EXPECT_EQ(fs::symlink_status(scratch / "x.img").type(), recomp::test::other_kind_type(kind));
    }
}

// A work folder left from an unpacking that could not be cleared (a folder in it that this user may not change)
// may hold anything at a file's name: a named pipe there held the unpacking in its open for writing until something
// read it. Only a regular file is written, and the unpacking fails at once with what the name is. The unpacking
// runs in a child process as a user that may not change that folder (root changes any).
TEST_F(DiscUnpack, ANamedPipeLeftInTheWorkFolderFailsTheUnpackingAtOnce) {
    CraftedIso iso(40);
    uint32_t data = iso.directory(19, 18, {{"BIG.BIN;1", 30, 5}});
    iso.root(18, iso.directory(18, 18, {{"DATA", 19, data, true}}));
    iso.put(30, "bytes");
    write_bytes(scratch / "c.iso", iso.bytes());
    const fs::path program = scratch / "prog", work = program / "game.unpacking";
    fs::create_directories(work / "DATA");
    ASSERT_EQ(::mkfifo((work / "DATA" / "BIG.BIN").c_str(), 0666), 0);
    fs::permissions(work / "DATA" / "BIG.BIN", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                                   fs::perms::group_write | fs::perms::others_read |
                                                   fs::perms::others_write);
    // The scratch folder and the program's are open to the user; the folder DATA is not its to change.
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(scratch / "c.iso", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                           fs::perms::others_read);
    fs::permissions(program, fs::perms::all);
    fs::permissions(work, fs::perms::all);
    fs::permissions(work / "DATA", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::string target = (program / "game").string();
    EXPECT_EQ(recomp::test::text_of_bounded_child(
                  [&] { return recomp::unpack_disc((scratch / "c.iso").string(), target, {}).value_or("unpacked"); },
                  true),
              "The disc couldn't be unpacked into " + target + ": Is a named pipe");
    fs::permissions(work / "DATA", fs::perms::owner_all);
    EXPECT_EQ(fs::symlink_status(work / "DATA" / "BIG.BIN").type(), fs::file_type::fifo);
    EXPECT_FALSE(fs::exists(program / "game"));
}

// The unpacking's writes and its changes of the folder's names are file calls, as the game's are (they end as the
// disk allows): the work folder's clearing comes first, each file's write begins with it empty and its close with
// it whole, and the rename of the work folder onto the target is the last, with every file in the work folder.
TEST_F(DiscUnpack, TheUnpackingsWritesAndChangesOfTheFolderAreFileCalls) {
    CraftedIso iso(40);
    uint32_t data = iso.directory(19, 18, {{"B.BIN;1", 31, 6}});
    iso.root(18, iso.directory(18, 18, {{"A.TXT;1", 30, 5}, {"DATA", 19, data, true}}));
    iso.put(30, "first");
    iso.put(31, "second");
    write_bytes(scratch / "c.iso", iso.bytes());
    const fs::path program = scratch / "prog";
    fs::create_directories(program);
    recomp::test::FileCallsSeen calls(program);
    ASSERT_EQ(recomp::unpack_disc((scratch / "c.iso").string(), (program / "game").string(), {}), std::nullopt);
    const std::vector<std::string>& seen = calls.seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "nothing");
    auto found = [&](const std::string& folder) { return std::find(seen.begin(), seen.end(), folder) != seen.end(); };
    EXPECT_TRUE(found("game.unpacking/, game.unpacking/A.TXT 0")) << "the first file's write";
    EXPECT_TRUE(found("game.unpacking/, game.unpacking/A.TXT 5")) << "the first file's close";
    EXPECT_TRUE(found("game.unpacking/, game.unpacking/A.TXT 5, game.unpacking/DATA/, game.unpacking/DATA/B.BIN 0"))
        << "the second file's write";
    EXPECT_EQ(seen.back(), "game.unpacking/, game.unpacking/A.TXT 5, game.unpacking/DATA/, game.unpacking/DATA/B.BIN 6");
    EXPECT_EQ(calls.now(), "game/, game/A.TXT 5, game/DATA/, game/DATA/B.BIN 6");
}

TEST_F(DiscUnpack, ATargetThatCantBeMadeGivesTheSystemsError) {
    NEED_ISO_TOOL();
    game.write(scratch / "tree");
    fs::path iso = image_of_tree();
    write_text(scratch / "plain-file", "x");
    std::string target = (scratch / "plain-file" / "game").string();
    EXPECT_EQ(recomp::unpack_disc(iso.string(), target, {}),
              "The disc couldn't be unpacked into " + target + ": Not a directory");
    EXPECT_EQ(recomp::unpack_disc((scratch / "none.iso").string(), target, {}),
              (scratch / "none.iso").string() + " can't be opened: No such file or directory");
}

TEST_F(DiscUnpack, TheStartUpUnpacksAFolderArgumentThatNamesAnImage) {
    recomp::DiscImagePreparer startup = recomp::disc_image_preparer();
    ASSERT_NE(startup, nullptr);
    ProgramFolder program(scratch / "prog");
    game.write(scratch / "installed");
    EXPECT_FALSE(startup(description, (scratch / "installed").string()));
    EXPECT_FALSE(startup(description, (scratch / "missing.iso").string()));

    write_text(scratch / "broken.cue", "FILE \"broken.bin\" BINARY\n");
    auto broken = startup(description, (scratch / "broken.cue").string());
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->ok);
    EXPECT_EQ(broken->failure, "Not a disc image this can read");
    EXPECT_EQ(recomp::disc_failure_message(description, (scratch / "broken.cue").string(), broken->failure),
              "Sporewake can't use this disc image:\n" + (scratch / "broken.cue").string() +
                  "\n\nNot a disc image this can read.\n\nSporewake needs the test release.");

    // A failure that ends its own sentence gets no second period.
    const std::string in_the_way = "/prog/game is in the way: it holds other files. Move or delete it.";
    EXPECT_EQ(recomp::disc_failure_message(description, "disc.iso", in_the_way),
              "Sporewake can't use this disc image:\ndisc.iso\n\n" + in_the_way +
                  "\n\nSporewake needs the test release.");

    if (iso_tool().empty()) GTEST_SKIP() << "no genisoimage or xorriso";
    game.write(scratch / "tree" / "Game");
    fs::path iso = image_of_tree("Disc.ISO");
    auto unpacked = startup(description, iso.string());
    ASSERT_TRUE(unpacked);
    EXPECT_TRUE(unpacked->ok) << unpacked->failure;
    EXPECT_EQ(unpacked->folder, (program.path() / "game" / "Game").string());
    EXPECT_FALSE(recomp::verify_game_files(description, unpacked->folder));
}
