// The directory tree of an image: names, depth, and damaged or hostile directory records.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "support/disc_fixture.h"
#include "host/disc/disc.h"

using namespace disc_test;
using recomp::DiscFile;

namespace {

// Opening has to succeed: a refused image is reported as a test failure and gives an empty list,
// so a test that expects no files still fails when the open went wrong. A second call with the
// same scratch folder and name replaces the image written before.
std::vector<DiscFile> list_crafted(const ScratchFolder& scratch, CraftedIso& iso, const char* name = "c.iso") {
    write_bytes(scratch / name, iso.bytes());
    auto image = recomp::open_disc_image((scratch / name).string());
    EXPECT_TRUE(image) << image.message;
    if (!image) return {};
    return recomp::list_disc_files(*image.value);
}

// The listing order is kept, so comparisons against this result check the order of the files as
// well as their names.
std::vector<std::string> paths_of(const std::vector<DiscFile>& files) {
    std::vector<std::string> paths;
    for (const DiscFile& file : files) paths.push_back(file.path);
    return paths;
}

}  // namespace

// Covers plain files and directories in one root. The expected list also fixes the order: the
// contents of Sub come where its record stands, before Attr.bin.
TEST(DiscListing, NamesLoseVersionAndTrailingDotsAndUnusableNamesAreLeftOut) {
    ScratchFolder scratch;
    CraftedIso iso(40);
    uint32_t sub = iso.directory(19, 18, {{"inner.txt;1", 31, 3}});
    // Sector 20 is reached only through records named ".." and "x/y". If secret showed up in the
    // list, a directory with an unusable name would have been entered.
    uint32_t bad = iso.directory(20, 18, {{"secret;1", 31, 3}});
    // The literal "a\x01" "b;1" is split because \x01b would be read as one escape. The name with
    // a NUL needs its length of 7 given, or the string would stop after "nul".
    std::vector<IsoRecord> records = {
        {"Good.TXT;1", 30, 5},
        {"NOEXT.;1", 30, 5},
        {"dots...;2", 30, 5},
        {std::string("a\x01" "b;1"), 30, 5},
        {std::string("nul\0x;1", 7), 30, 5},
        {"del\x7f;1", 30, 5},
        {"a/b;1", 30, 5},
        {"a\\b;1", 30, 5},
        {"..", 30, 5},
        {".", 30, 5},
        {"..;1", 30, 5},
        {";1", 30, 5},
        {"\xe9t\xe9;1", 30, 5},
        {"caf\xc3\xa9;1", 30, 5},
        {"\xe2\x82" "x\xf0\x9f\x98\x80\xc0\xaf\xed\xa0\x80;1", 30, 5},
        {"Sub", 19, sub, true},
        {"..", 20, bad, true},
        {"x/y", 20, bad, true},
        {"Attr.bin;1", 30, 5, false, 2},
    };
    uint32_t length = iso.directory(18, 18, records);
    iso.root(18, length);
    std::vector<DiscFile> files = list_crafted(scratch, iso);
    // The mixed name gives five replacements: one for the cut pair e2 82, two for c0 af and three
    // for ed a0 80 would be six with the e2 82 counted per byte, so the cut pair must count once.
    // The four-byte character between them is kept.
    EXPECT_EQ(paths_of(files), (std::vector<std::string>{"Good.TXT", "NOEXT", "dots", "\xef\xbf\xbdt\xef\xbf\xbd",
                                                         "caf\xc3\xa9",
                                                         // a cut sequence is one replacement; an overlong form
                                                         // and a surrogate are one per byte
                                                         "\xef\xbf\xbdx\xf0\x9f\x98\x80\xef\xbf\xbd\xef\xbf\xbd"
                                                         "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd",
                                                         "Sub/inner.txt", "Attr.bin"}));
    // Stops the test here on a wrong count, since files[7] below would otherwise be read past the
    // end of the vector.
    ASSERT_EQ(files.size(), 8u);
    EXPECT_EQ(files[0].extent, 30u);
    EXPECT_EQ(files[0].length, 5u);
    EXPECT_EQ(files[7].extent, 32u);  // the extended attribute record comes before the data
}

TEST(DiscListing, RecordsOutsideTheDirectoryDataAndSectorPaddingAreHandled) {
    ScratchFolder scratch;
    CraftedIso iso(40);
    // Sector 18: ".", "..", a record whose name runs past its own length, then zero padding; sector 19: one more
    // record, and a last record cut off by the directory's end.
    iso.directory(18, 18, {});
    // A reference, so the copies below change the image itself.
    std::vector<uint8_t>& bytes = iso.bytes();
    // The "." and ".." records take 34 bytes each, 33 fixed bytes and a one-byte name, so the
    // first free byte of the directory is at 68.
    size_t at = 18 * 2048 + 68;
    std::vector<uint8_t> liar = iso_record({"LIAR.TXT;1", 30, 1});
    // Byte 32 of a record is the length of its name. The true value is 10, for "LIAR.TXT;1".
    liar[32] = 40;  // longer than the record
    std::memcpy(&bytes[at], liar.data(), liar.size());
    std::vector<uint8_t> next = iso_record({"NEXT.TXT;1", 30, 1});
    std::memcpy(&bytes[19 * 2048], next.data(), next.size());
    std::vector<uint8_t> cut = iso_record({"CUT.TXT;1", 30, 1});
    // Byte 0 is the length of the whole record.
    cut[0] = 200;  // runs past the directory's end, but its name lies inside the data
    size_t cut_at = 19 * 2048 + next.size();
    std::memcpy(&bytes[cut_at], cut.data(), cut.size());
    // The directory ends exactly with the last byte of the cut record's name, the shortest length
    // at which CUT.TXT can still be listed.
    iso.root(18, static_cast<uint32_t>(2048 + next.size() + cut.size()));
    EXPECT_EQ(paths_of(list_crafted(scratch, iso)), (std::vector<std::string>{"NEXT.TXT", "CUT.TXT"}));

    // The same directory 33 bytes too short for the cut record's name: it's left out.
    iso.root(18, static_cast<uint32_t>(2048 + next.size() + 33));
    // The directory now ends right after the record's 33 fixed bytes, so none of the nine bytes of
    // "CUT.TXT;1" lie inside it.
    EXPECT_EQ(paths_of(list_crafted(scratch, iso)), (std::vector<std::string>{"NEXT.TXT"}));
}

// Each directory is listed under the first name that leads to it: A gives shared.txt and B
// nothing. OVERLAP starts at sector 20 but runs over sector 21, already walked through A, and must
// not list shared.txt again.
TEST(DiscListing, DirectoryLoopsAreWalkedOnce) {
    ScratchFolder scratch;
    CraftedIso iso(40);
    std::vector<IsoRecord> root_records = {{"top.txt;1", 30, 1}};
    // Sector 19 holds a directory that names itself many times and the root once.
    std::vector<IsoRecord> self_records = {{"f;1", 30, 1}};
    // Followed without a memory of visited directories, 50 names for the same directory multiply
    // by 50 at each level.
    for (int i = 0; i < 50; ++i) self_records.push_back({"S" + std::to_string(i), 19, 2048, true});
    self_records.push_back({"UP", 18, 2048, true});
    iso.directory(19, 18, self_records);
    // Two names for one directory at sector 21; a directory inside the one at 19's range.
    iso.directory(21, 18, {{"shared.txt;1", 30, 1}});
    root_records.push_back({"LOOP", 19, 2048, true});
    root_records.push_back({"ROOT", 18, 2048, true});
    root_records.push_back({"A", 21, 2048, true});
    root_records.push_back({"B", 21, 2048, true});
    root_records.push_back({"OVERLAP", 20, 4096, true});
    uint32_t length = iso.directory(18, 18, root_records);
    iso.root(18, length);

    auto started = std::chrono::steady_clock::now();
    std::vector<DiscFile> files = list_crafted(scratch, iso);
    // A walk that repeats directories could still end at a depth limit, but only after a huge
    // number of steps, so the time is checked too.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(paths_of(files), (std::vector<std::string>{"top.txt", "LOOP/f", "A/shared.txt"}));
}

// A file record is listed even when its data lies outside the image; it is the later read that
// fails. Directories out there add no files.
TEST(DiscListing, AbsurdExtentsAndLengthsReadNothingPastTheImage) {
    ScratchFolder scratch;
    CraftedIso iso(40);
    uint32_t length = iso.directory(18, 18,
                                    {
                                        {"HUGE", 0xffffffffu, 0xffffffffu, true, 255},
                                        {"LONG", 19, 0xfffffff0u, true},
                                        {"EDGE", 39, 4096, true},
                                        {"BIG.DAT;1", 0xffffffffu, 0xffffffffu, false, 255},
                                        {"ok.txt;1", 30, 2},
                                    });
    iso.put(30, "ok");
    iso.root(18, length);
    std::vector<DiscFile> files = list_crafted(scratch, iso);
    ASSERT_EQ(paths_of(files), (std::vector<std::string>{"BIG.DAT", "ok.txt"}));
    // The sum is 4294967550, which doesn't fit in 32 bits; wrapped, it would be 254 and point to a
    // low sector.
    EXPECT_EQ(files[0].extent, 0xffffffffull + 255);
    EXPECT_EQ(files[0].length, 0xffffffffull);

    // Opens the image that list_crafted has just written under its default name.
    auto image = recomp::open_disc_image((scratch / "c.iso").string());
    ASSERT_TRUE(image);
    EXPECT_FALSE(recomp::read_disc_sectors(*image.value, files[0].extent, files[0].length));

    // A root directory beyond the image lists nothing.
    iso.root(0xfffffff0u, 0x7fffffffu);
    EXPECT_TRUE(list_crafted(scratch, iso).empty());
    // So does a volume descriptor that the image ends inside.
    std::vector<uint8_t> cut(iso.bytes().begin(), iso.bytes().begin() + 16 * 2048 + 100);
    // The cut at byte 100 of sector 16 leaves the CD001 mark at byte 1, so the image still opens,
    // but the root directory's record at byte 156 is gone.
    write_bytes(scratch / "cut.iso", cut);
    auto short_image = recomp::open_disc_image((scratch / "cut.iso").string());
    ASSERT_TRUE(short_image) << short_image.message;
    EXPECT_TRUE(recomp::list_disc_files(*short_image.value).empty());
}

TEST(DiscListing, DirectoriesBelowSixteenLevelsAreLeftOut) {
    if (iso_tool().empty()) GTEST_SKIP() << "no genisoimage or xorriso";
    ScratchFolder scratch;
    fs::path folder = scratch / "tree";
    std::string path16, path17;
    // path16 stops at d16 while path17 goes on to d17, which puts one file on each side of the
    // depth limit.
    for (int level = 1; level <= 17; ++level) {
        std::string name = "d" + std::to_string(level);
        if (level <= 16) path16 += (level > 1 ? "/" : "") + name;
        path17 += (level > 1 ? "/" : "") + name;
    }
    write_text(folder / path16 / "f16.txt", "16");
    write_text(folder / path17 / "f17.txt", "17");
    write_text(folder / "Top.TXT", "top");
    ASSERT_TRUE(make_iso(folder, scratch / "deep.iso"));
    auto image = recomp::open_disc_image((scratch / "deep.iso").string());
    ASSERT_TRUE(image) << image.message;
    EXPECT_EQ(paths_of(recomp::list_disc_files(*image.value)),
              (std::vector<std::string>{"Top.TXT", path16 + "/f16.txt"}));
}

// Damages a good image in 300 ways and checks that each listed file reads in full or is refused,
// exactly as its extent and length demand.
TEST(DiscListing, ScrambledDirectoriesNeverReadPastTheImage) {
    ScratchFolder scratch;
    CraftedIso base(48);
    // The innermost directory is built first because the record naming it needs its length. UP
    // leads back to the root, so the undamaged tree already holds a loop.
    uint32_t deep = base.directory(20, 19, {{"f.txt;1", 40, 100}, {"UP", 18, 2048, true}});
    uint32_t sub = base.directory(19, 18, {{"DEEP", 20, deep, true}, {"g.txt;1", 41, 3000}});
    std::vector<IsoRecord> records;
    for (int i = 0; i < 40; ++i) records.push_back({"file" + std::to_string(i) + ".dat;1", 42, 10});
    records.push_back({"SUB", 19, sub, true});
    uint32_t length = base.directory(18, 18, records);
    base.root(18, length);

    // A fixed seed gives the same damage on every run, so a failing round can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of this kind of generator repeat after short periods, so they are dropped.
        return seed >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        // Starts from the intact image, so damage doesn't pile up from round to round.
        CraftedIso iso = base;
        for (int flips = 0; flips < 1 + round % 20; ++flips) {
            // The range runs from the root record at byte 156 of sector 16 to the end of sector
            // 20, which takes in all three directories. The CD001 mark lies before it, so every
            // round's image must still open.
            uint32_t at = 16 * 2048 + 156 + next() % (5 * 2048 - 156);
            iso.bytes()[at] = static_cast<uint8_t>(next());
        }
        write_bytes(scratch / "s.iso", iso.bytes());
        auto image = recomp::open_disc_image((scratch / "s.iso").string());
        ASSERT_TRUE(image);
        for (const DiscFile& file : recomp::list_disc_files(*image.value)) {
            auto data = recomp::read_disc_sectors(*image.value, file.extent, file.length);
            // An empty file reads successfully wherever its extent points. Otherwise its last byte
            // must lie in the image: undamaged, g.txt ends at 41 * 2048 + 3000 = 86968.
            bool inside = file.length == 0 || file.extent * 2048 + file.length <= iso.bytes().size();
            EXPECT_EQ(bool(data), inside) << file.path << " " << file.extent << " " << file.length;
            if (data) {
                EXPECT_EQ(data.value->size(), file.length);
            }
        }
    }
}
