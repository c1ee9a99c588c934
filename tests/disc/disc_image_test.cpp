// Finding and opening CD images in every sector layout, cue sheets and CloneCD control files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "host/disc/disc.h"
#include "loader/bounded_child.h"
#include "support/disc_fixture.h"
#include "support/file_kinds.h"

using namespace disc_test;
using recomp::DiscFile;

namespace {

std::string pattern_text(size_t n, int seed) {
    std::string text(n, '\0');
    for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>((i * 31 + seed * 7 + i / 251) & 0xff);
    return text;
}

// A small disc: files at the root and in folders, one larger than a sector.
fs::path make_sample_iso(const ScratchFolder& scratch) {
    fs::path tree = scratch / "tree";
    write_text(tree / "ReadMe.txt", "read me\n");
    write_text(tree / "DATA" / "big.bin", pattern_text(5000, 1));
    write_text(tree / "DATA" / "Sub" / "small.dat", "x");
    write_text(tree / "zzz.txt", "");
    fs::path iso = scratch / "sample.iso";
    if (!make_iso(tree, iso)) return {};
    return iso;
}

std::string read_file(const recomp::DiscImage& image, const std::vector<DiscFile>& files, const std::string& path) {
    for (const DiscFile& file : files) {
        if (file.path == path) {
            auto data = recomp::read_disc_sectors(image, file.extent, file.length);
            EXPECT_TRUE(data) << data.message;
            if (!data) return {};
            return std::string(data.value->begin(), data.value->end());
        }
    }
    ADD_FAILURE() << path << " isn't listed";
    return {};
}

std::vector<std::string> paths_of(const std::vector<DiscFile>& files) {
    std::vector<std::string> paths;
    for (const DiscFile& file : files) paths.push_back(file.path);
    return paths;
}

#define NEED_ISO_TOOL()                                                       \
    do {                                                                      \
        if (iso_tool().empty()) GTEST_SKIP() << "no genisoimage or xorriso"; \
    } while (0)

}  // namespace

TEST(DiscImage, FindsImageFilesByExtension) {
    ScratchFolder scratch;
    struct Case {
        const char* name;
        bool expected;
    };
    const Case cases[] = {{"a.iso", true},  {"a.BIN", true},  {"a.Img", true},  {"a.mdf", true},
                          {"a.cue", true},  {"a.CCD", true},  {"a.nrg", false}, {"a.iso.txt", false},
                          {"iso", false},   {"a.isox", false}};
    for (const Case& c : cases) {
        write_text(scratch / c.name, "x");
        EXPECT_EQ(recomp::find_disc_image((scratch / c.name).string()), c.expected) << c.name;
    }
    fs::create_directory(scratch / "folder.iso");
    EXPECT_FALSE(recomp::find_disc_image((scratch / "folder.iso").string()));
    EXPECT_FALSE(recomp::find_disc_image((scratch / "missing.iso").string()));
}

TEST(DiscImage, EverySectorLayoutGivesTheSameFiles) {
    NEED_ISO_TOOL();
    ScratchFolder scratch;
    fs::path iso = make_sample_iso(scratch);
    std::vector<uint8_t> plain = read_bytes(iso);

    auto reference = recomp::open_disc_image(iso.string());
    ASSERT_TRUE(reference) << reference.message;
    EXPECT_EQ(reference.value->sector_size, 2048u);
    EXPECT_EQ(reference.value->data_offset, 0u);
    std::vector<DiscFile> expected = recomp::list_disc_files(*reference.value);
    EXPECT_EQ(paths_of(expected),
              (std::vector<std::string>{"DATA/Sub/small.dat", "DATA/big.bin", "ReadMe.txt", "zzz.txt"}));

    struct Layout {
        uint32_t sector_size, data_offset;
        const char* name;
    };
    for (const Layout& layout : {Layout{2352, 16, "mode1.bin"}, Layout{2352, 24, "mode2.img"},
                                 Layout{2336, 8, "form1.mdf"}}) {
        SCOPED_TRACE(layout.name);
        fs::path raw = scratch / layout.name;
        write_bytes(raw, to_raw(plain, layout.sector_size, layout.data_offset));
        auto image = recomp::open_disc_image(raw.string());
        ASSERT_TRUE(image) << image.message;
        EXPECT_EQ(image.value->sector_size, layout.sector_size);
        EXPECT_EQ(image.value->data_offset, layout.data_offset);
        std::vector<DiscFile> files = recomp::list_disc_files(*image.value);
        ASSERT_EQ(paths_of(files), paths_of(expected));
        for (size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(files[i].extent, expected[i].extent);
            EXPECT_EQ(files[i].length, expected[i].length);
        }
        EXPECT_EQ(read_file(*image.value, files, "DATA/big.bin"), pattern_text(5000, 1));
        EXPECT_EQ(read_file(*image.value, files, "ReadMe.txt"), "read me\n");
        EXPECT_EQ(read_file(*image.value, files, "zzz.txt"), "");
    }
}

TEST(DiscImage, CueSheetNamesItsDataFile) {
    NEED_ISO_TOOL();
    ScratchFolder scratch;
    fs::path iso = make_sample_iso(scratch);
    fs::create_directory(scratch / "cd");
    write_bytes(scratch / "cd" / "Track 01.raw", to_raw(read_bytes(iso), 2352, 16));

    write_text(scratch / "cd" / "disc.cue",
               "REM made by hand\r\n  FILE \"Track 01.raw\" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n");
    auto image = recomp::open_disc_image((scratch / "cd" / "disc.cue").string());
    ASSERT_TRUE(image) << image.message;
    EXPECT_EQ(image.value->data_path, (scratch / "cd" / "Track 01.raw").string());
    EXPECT_EQ(image.value->sector_size, 2352u);
    EXPECT_EQ(recomp::list_disc_files(*image.value).size(), 4u);

    // A name without the closing quote runs to the end of the line; a FILE later in a line doesn't count.
    write_text(scratch / "cd" / "open.cue", "REM FILE \"nothing.bin\"\r\nFILE \"Track 01.raw \r\n");
    auto open_ended = recomp::open_disc_image((scratch / "cd" / "open.cue").string());
    ASSERT_TRUE(open_ended) << open_ended.message;
    EXPECT_EQ(open_ended.value->data_path, (scratch / "cd" / "Track 01.raw").string());
}

TEST(DiscImage, CueSheetWithoutFileLineOpensTheBinOfItsName) {
    NEED_ISO_TOOL();
    ScratchFolder scratch;
    fs::path iso = make_sample_iso(scratch);
    write_bytes(scratch / "game.bin", to_raw(read_bytes(iso), 2352, 24));
    write_text(scratch / "game.cue", "FILE game.bin BINARY\nTRACK 01 MODE2/2352\n");
    auto image = recomp::open_disc_image((scratch / "game.cue").string());
    ASSERT_TRUE(image) << image.message;
    EXPECT_EQ(image.value->data_path, (scratch / "game.bin").string());
    EXPECT_EQ(image.value->data_offset, 24u);

    // A sheet that can't be read opens the bin of the same name too.
    auto missing = recomp::open_disc_image((scratch / "other.cue").string());
    EXPECT_EQ(missing.message, (scratch / "other.bin").string() + " can't be opened: No such file or directory");
}

TEST(DiscImage, CueSheetMayOnlyNameAFileBesideIt) {
    NEED_ISO_TOOL();
    ScratchFolder scratch;
    fs::path iso = make_sample_iso(scratch);
    std::vector<uint8_t> raw = to_raw(read_bytes(iso), 2352, 16);
    fs::create_directories(scratch / "cd" / "sub");
    write_bytes(scratch / "outside.bin", raw);
    write_bytes(scratch / "cd" / "sub" / "inside.bin", raw);
    const char* names[] = {"../outside.bin", "sub/inside.bin", "sub\\inside.bin", "..", ".", ""};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        write_text(scratch / "cd" / "disc.cue", std::string("FILE \"") + name + "\" BINARY\n");
        auto image = recomp::open_disc_image((scratch / "cd" / "disc.cue").string());
        EXPECT_FALSE(image);
        EXPECT_EQ(image.message,
                  (scratch / "cd" / "disc.bin").string() + " can't be opened: No such file or directory");
    }
    // A later line with a plain name is taken.
    write_text(scratch / "cd" / "disc.cue", "FILE \"../outside.bin\" BINARY\nFILE \"good.bin\" BINARY\n");
    write_bytes(scratch / "cd" / "good.bin", raw);
    auto image = recomp::open_disc_image((scratch / "cd" / "disc.cue").string());
    ASSERT_TRUE(image) << image.message;
    EXPECT_EQ(image.value->data_path, (scratch / "cd" / "good.bin").string());
}

// The keyword in any case, and the name in quotes or without them (then up to the next blank); an unquoted name
// must be a plain name beside the sheet as much as a quoted one.
TEST(DiscImage, CueSheetNamesItsDataFileWithoutQuotesAndInAnyCase) {
    ScratchFolder scratch;
    CraftedIso iso(20);
    fs::create_directories(scratch / "cd" / "sub");
    write_bytes(scratch / "cd" / "track.raw", iso.bytes());
    write_bytes(scratch / "outside.bin", iso.bytes());
    write_bytes(scratch / "cd" / "sub" / "inside.bin", iso.bytes());
    const std::string track = (scratch / "cd" / "track.raw").string();
    const std::string fallback = (scratch / "cd" / "disc.bin").string() + " can't be opened: No such file or directory";
    struct Case {
        const char* sheet;
        bool named;  // opens track.raw; otherwise falls back to disc.bin, which is missing
    } cases[] = {
        {"FILE track.raw BINARY\n  TRACK 01 MODE1/2048\n", true},
        {"file track.raw BINARY\n", true},
        {"  File\ttrack.raw\r\n", true},
        {"fIlE \"track.raw\" BINARY\n", true},
        {"FILE ../outside.bin BINARY\n", false},
        {"FILE sub/inside.bin BINARY\n", false},
        {"FILE sub\\inside.bin BINARY\n", false},
        {"FILE .. BINARY\n", false},
        {"FILE . BINARY\n", false},
        {"FILE\n", false},
        {"FILEtrack.raw BINARY\n", false},
        {"FILE ../outside.bin BINARY\nFILE track.raw BINARY\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        write_text(scratch / "cd" / "disc.cue", c.sheet);
        auto image = recomp::open_disc_image((scratch / "cd" / "disc.cue").string());
        if (c.named) {
            ASSERT_TRUE(image) << image.message;
            EXPECT_EQ(image.value->data_path, track);
        } else {
            EXPECT_EQ(image.message, fallback);
        }
    }
}

TEST(DiscImage, CloneCdControlFileOpensTheImgOfItsName) {
    NEED_ISO_TOOL();
    ScratchFolder scratch;
    fs::path iso = make_sample_iso(scratch);
    write_bytes(scratch / "Game.img", to_raw(read_bytes(iso), 2352, 16));
    write_text(scratch / "Game.ccd", "[CloneCD]\nVersion=3\n");
    auto image = recomp::open_disc_image((scratch / "Game.ccd").string());
    ASSERT_TRUE(image) << image.message;
    EXPECT_EQ(image.value->data_path, (scratch / "Game.img").string());
    EXPECT_EQ(recomp::list_disc_files(*image.value).size(), 4u);

    write_text(scratch / "Lone.CCD", "[CloneCD]\n");
    EXPECT_EQ(recomp::open_disc_image((scratch / "Lone.CCD").string()).message,
              (scratch / "Lone.img").string() + " can't be opened: No such file or directory");
}

TEST(DiscImage, FilesThatAreNoImageGiveMessages) {
    ScratchFolder scratch;
    EXPECT_EQ(recomp::open_disc_image((scratch / "none.iso").string()).message,
              (scratch / "none.iso").string() + " can't be opened: No such file or directory");
    write_text(scratch / "text.iso", std::string(100000, 'C'));
    EXPECT_EQ(recomp::open_disc_image((scratch / "text.iso").string()).message,
              (scratch / "text.iso").string() + " isn't a CD image this can read");
    write_text(scratch / "short.bin", "CD001");
    EXPECT_EQ(recomp::open_disc_image((scratch / "short.bin").string()).message,
              (scratch / "short.bin").string() + " isn't a CD image this can read");
    // A folder is no file to read an image from: the open says what it is.
    fs::create_directory(scratch / "dir.iso");
    EXPECT_EQ(recomp::open_disc_image((scratch / "dir.iso").string()).message,
              (scratch / "dir.iso").string() + " can't be opened: Is a directory");
}

// The data file of an image (the image itself, the .img beside a CloneCD control file, the file a cue sheet names)
// may be anything that stands at its name: only a regular file is opened, at once, and a name that is no regular
// file is said to be what it is, as the system's error of an image that cannot be opened. A named pipe held the
// open (of `sporewake x.ccd --play`, and of the launcher's first look) until something wrote to it. A cue sheet that
// is no regular file cannot be read, so the bin of its name is the data file. Each open runs in a child process
// that is ended as soon as it waits in an open.
TEST(DiscImage, ADataFileThatIsNoRegularFileIsSaidToBeWhatItIs) {
    ScratchFolder scratch;
    CraftedIso iso(20);
    write_text(scratch / "Game.ccd", "[CloneCD]\nVersion=3\n");
    write_text(scratch / "named.cue", "FILE \"Track 01.raw\" BINARY\n");
    struct Form {
        const char* opened;  // the path open_disc_image is given
        const char* data;    // the data file it opens
    };
    const Form forms[] = {{"Game.ccd", "Game.img"}, {"named.cue", "Track 01.raw"}, {"plain.iso", "plain.iso"}};
    for (recomp::test::OtherKind kind : recomp::test::kOtherKinds) {
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(recomp::test::other_kind_label(kind)) + " at " + form.data);
            recomp::test::make_other_kind(scratch / form.data, kind);
            const std::string path = (scratch / form.opened).string();
            EXPECT_EQ(recomp::test::text_of_bounded_child([&] { return recomp::open_disc_image(path).message; }),
                      (scratch / form.data).string() + " can't be opened: " +
                          recomp::test::other_kind_refusal(kind));
            EXPECT_EQ(fs::symlink_status(scratch / form.data).type(), recomp::test::other_kind_type(kind));
        }
        // The sheet itself: the bin of its name, which is a good image here, is opened instead.
        SCOPED_TRACE(std::string(recomp::test::other_kind_label(kind)) + " at the sheet");
        write_bytes(scratch / "sheet.bin", iso.bytes());
        recomp::test::make_other_kind(scratch / "sheet.cue", kind);
        const std::string sheet = (scratch / "sheet.cue").string();
        EXPECT_EQ(recomp::test::text_of_bounded_child([&] {
                      auto image = recomp::open_disc_image(sheet);
                      return image ? image.value->data_path : image.message;
                  }),
                  (scratch / "sheet.bin").string());
    }
}

// An image's name (the path the player gives) that is there but no file, its links followed, is an image that
// cannot be opened, said with what it is: it was taken for a game folder that cannot be read ("Not a directory"),
// and a link to a device for the folder it leads to. A regular file is an image to open as before, a folder a game
// folder, a missing name and a name without an image's extension neither. Each look runs in a child process that
// is ended as soon as it waits in an open.
TEST(DiscImage, AnImageNameThatIsThereButNoFileIsSaidToBeWhatItIs) {
    ScratchFolder scratch;
    auto refused = [](const fs::path& name) {
        return recomp::test::text_of_bounded_child(
            [&] { return recomp::refused_disc_image(name.string()).value_or("(none)"); });
    };
    for (recomp::test::OtherKind kind : recomp::test::kOtherKinds) {
        SCOPED_TRACE(recomp::test::other_kind_label(kind));
        recomp::test::make_other_kind(scratch / "x.Img", kind);
        EXPECT_EQ(refused(scratch / "x.Img"),
                  kind == recomp::test::OtherKind::folder
                      ? "(none)"
                      : (scratch / "x.Img").string() + " can't be opened: " + recomp::test::other_kind_refusal(kind));
        fs::remove_all(scratch / "x.Img");
    }
    ASSERT_EQ(::mkfifo((scratch / "pipe").c_str(), 0644), 0);
    fs::create_symlink(scratch / "pipe", scratch / "x.cue");
    EXPECT_EQ(refused(scratch / "x.cue"), (scratch / "x.cue").string() + " can't be opened: Is a named pipe");
    write_text(scratch / "x.iso", "not a disc");
    EXPECT_EQ(refused(scratch / "x.iso"), "(none)");
    EXPECT_EQ(refused(scratch / "missing.iso"), "(none)");
    fs::create_symlink(scratch / "pipe", scratch / "x.nrg");
    EXPECT_EQ(refused(scratch / "x.nrg"), "(none)");
}

// An image's name that is a link to no file (its file removed or moved, a link to a link to nothing, or one round a
// loop of links) is the image it names, which cannot be opened, said as a link to nothing: it was taken for a game
// folder with all of its files missing. A name with no image's extension is no image, a link to nothing or not, and
// a name that is not there at all is none either.
TEST(DiscImage, AnImageNameThatIsALinkToNothingIsSaidToBeOne) {
    ScratchFolder scratch;
    fs::create_symlink(scratch / "gone.iso", scratch / "removed.iso");
    fs::create_symlink(scratch / "removed.iso", scratch / "chain.BIN");
    fs::create_symlink(scratch / "round.cue", scratch / "round.cue");
    fs::create_symlink(scratch / "loop-b.ccd", scratch / "loop-a.mdf");
    fs::create_symlink(scratch / "loop-a.mdf", scratch / "loop-b.ccd");
    fs::create_directories(scratch / "sub");
    fs::create_symlink("../nowhere/disc.img", scratch / "sub" / "relative.img");
    fs::create_symlink(scratch / "gone.iso", scratch / "removed.nrg");
    const struct {
        fs::path name;
        std::string said;
    } cases[] = {
        {scratch / "removed.iso", (scratch / "removed.iso").string() + " can't be opened: Is a link to nothing"},
        {scratch / "chain.BIN", (scratch / "chain.BIN").string() + " can't be opened: Is a link to nothing"},
        {scratch / "round.cue", (scratch / "round.cue").string() + " can't be opened: Is a link to nothing"},
        {scratch / "loop-a.mdf", (scratch / "loop-a.mdf").string() + " can't be opened: Is a link to nothing"},
        {scratch / "sub" / "relative.img",
         (scratch / "sub" / "relative.img").string() + " can't be opened: Is a link to nothing"},
        {scratch / "removed.nrg", "(none)"},
        {scratch / "gone.iso", "(none)"},
        {scratch / "nowhere" / "disc.iso", "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.string());
        EXPECT_EQ(recomp::refused_disc_image(c.name.string()).value_or("(none)"), c.said);
        EXPECT_FALSE(recomp::find_disc_image(c.name.string()));
    }
}

TEST(DiscImage, ReadsPiecesFromEachSectorsDataAndStopsAtTheEnd) {
    // Raw sectors whose data bytes are all the sector's number.
    ScratchFolder scratch;
    const uint32_t sectors = 20;
    std::vector<uint8_t> iso(size_t{sectors} * 2048);
    for (uint32_t s = 0; s < sectors; ++s) std::fill_n(iso.begin() + s * 2048, 2048, static_cast<uint8_t>(s));
    std::memcpy(&iso[16 * 2048 + 1], "CD001", 5);
    write_bytes(scratch / "raw.bin", to_raw(iso, 2336, 8));
    auto image = recomp::open_disc_image((scratch / "raw.bin").string());
    ASSERT_TRUE(image) << image.message;
    ASSERT_EQ(image.value->sector_size, 2336u);

    auto data = recomp::read_disc_sectors(*image.value, 3, 2048 * 2 + 10);
    ASSERT_TRUE(data) << data.message;
    ASSERT_EQ(data.value->size(), 2048u * 2 + 10);
    EXPECT_EQ((*data.value)[0], 3);
    EXPECT_EQ((*data.value)[2047], 3);
    EXPECT_EQ((*data.value)[2048], 4);
    EXPECT_EQ((*data.value)[4096], 5);
    EXPECT_EQ((*data.value)[4105], 5);

    auto last = recomp::read_disc_sectors(*image.value, sectors - 1, 2048);
    ASSERT_TRUE(last) << last.message;
    EXPECT_EQ(last.value->back(), sectors - 1);
    EXPECT_TRUE(recomp::read_disc_sectors(*image.value, 0, 0));

    struct Case {
        uint64_t first, length;
    };
    for (Case c : {Case{sectors - 1, 2049}, Case{sectors, 1}, Case{0xffffffffull + 255, 0xffffffffull},
                   Case{~0ull, 1}, Case{1, ~0ull}, Case{~0ull / 2336, 2048}}) {
        auto beyond = recomp::read_disc_sectors(*image.value, c.first, c.length);
        EXPECT_FALSE(beyond) << c.first << " " << c.length;
        EXPECT_EQ(beyond.message, "unexpected end of file");
    }
}
