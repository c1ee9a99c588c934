// The data-file check at start: 134 object data files of data directory 12 loaded into the global object list.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "host/mod/guest_string.h"
#include "sporewake/world/data_files.h"
#include "support/entity_fixture.h"

namespace recomp::test {
namespace {

// The two single-file routines each take a name. The first builds its path under obj, and
// kCheckDataFiles runs through the whole table.
constexpr uint32_t kCheckDataFiles = 0x407e90, kCheckDataFile = 0x409390, kCheckDataFileB = 0x409500;
constexpr uint32_t kGlobalList = 0x4fae20, kPathBuffer = 0x20b00000;

// Synthetic archives: every file holds objects unless its path is listed as empty.
struct ArchiveLog {
    std::set<std::string> empty;
    std::vector<std::string> opened;          // paths, in order
    // Keyed by the object's address, so a later open on the same address replaces the path.
    std::map<uint32_t, std::string> archives;  // archive object -> its path
    std::map<uint32_t, bool> filled;           // local list -> read objects
    std::vector<std::string> appended;         // the paths whose objects reached the global list
    uint32_t closed = 0;
};
ArchiveLog& archive_log() {
    static ArchiveLog log;
    return log;
}

void data_path_fmt(CpuContext& ctx) {
    write_guest_cstr(ctx, kPathBuffer, "dir" + std::to_string(arg(ctx, 0)) + "\\" + read_guest_bytes(ctx, arg(ctx, 1)));
    return_cdecl(ctx, kPathBuffer);
}
void objarchive_open(CpuContext& ctx) {
    std::string path = read_guest_bytes(ctx, arg(ctx, 0));
    archive_log().opened.push_back(path);
    archive_log().archives[ctx.ecx] = path;
    return_stdcall(ctx, 1, ctx.ecx);
}
void objarchive_close(CpuContext& ctx) {
    ++archive_log().closed;
    return_stdcall(ctx, 0, ctx.ecx);
}
// The list is in ecx and the archive on the stack. The path remembered at opening decides whether
// the list counts as filled.
void object_list_read(CpuContext& ctx) {
    ArchiveLog& log = archive_log();
    log.filled[ctx.ecx] = !log.empty.contains(log.archives[arg(ctx, 0)]);
    return_stdcall(ctx, 1, ctx.ecx);
}
// A list that was never read has no entry yet, so the lookup creates one as false and the list
// counts as empty.
void object_list_is_empty(CpuContext& ctx) { return_stdcall(ctx, 0, archive_log().filled[ctx.ecx] ? 0 : 1); }
void object_list_append_list(CpuContext& ctx) {
    EXPECT_EQ(ctx.ecx, kGlobalList);
    // The call is logged under the path opened last, which is right only while each file is
    // appended before the next one is opened.
    archive_log().appended.push_back(archive_log().opened.back());
    return_stdcall(ctx, 1, ctx.ecx);
}

// The index starts at 0 and the file names at 1, so index 133 gives f134.
std::string path_of(size_t i) {
    bool b = sporewake::kDataFiles[i].kind == sporewake::DataFileKind::b;
    return std::string("dir12\\") + (b ? "anm\\" : "obj\\") + "f" + std::to_string(i + 1);
}

class DataFileCheck : public EntityTest {
protected:
    DataFileCheck() {
        // The log outlives a single test, so it has to be emptied before each one.
        archive_log() = {};
        put_framework_world();
        put_data_file_texts();
        bind_host_import(0x52584c, "user32.dll", "wsprintfA");
        register_function(0x4632b0, data_path_fmt);
        register_function(0x482e28, objarchive_open);
        register_function(0x4831da, objarchive_close);
        register_function(0x483b39, object_list_read);
        register_function(0x4837ae, object_list_is_empty);
        register_function(0x483b14, object_list_append_list);
    }
};

TEST_F(DataFileCheck, EveryFileIsReadInOrderUnderItsKindsDirectory) {
    // The word at fs:[0] heads the chain of exception handlers in 32-bit Windows. The check must
    // leave it as it found it.
    uint32_t chain = read32(ctx, ctx.fs_base);
    EXPECT_EQ(call_cdecl(kCheckDataFiles, {}), 1u);
    ASSERT_EQ(archive_log().opened.size(), 134u);
    for (size_t i = 0; i < 134; ++i) EXPECT_EQ(archive_log().opened[i], path_of(i)) << i;
    EXPECT_EQ(archive_log().appended.size(), 134u);
    EXPECT_EQ(archive_log().closed, 134u);
    EXPECT_TRUE(log().reports.empty());
    EXPECT_EQ(read32(ctx, ctx.fs_base), chain);
    EXPECT_EQ(path_of(1), "dir12\\anm\\f2");
}

TEST_F(DataFileCheck, AnEmptyFileIsReportedTwiceAndTheOthersStillLoad) {
    // The first and the last file are the ones left empty, so both ends of the table are covered
    // and 134 - 2 = 132 lists arrive.
    archive_log().empty = {path_of(0), path_of(133)};
    EXPECT_EQ(call_cdecl(kCheckDataFiles, {}), 1u);
    EXPECT_EQ(archive_log().appended.size(), 132u);
    EXPECT_EQ(archive_log().appended.front(), path_of(1));
    // Empty archives are closed too.
    EXPECT_EQ(archive_log().closed, 134u);
    // Each empty file gives a pair of reports, the first with four words of interest and the
    // second with three. File 0 comes before file 133.
    std::vector<std::vector<uint32_t>> expected = {
        {0x4bfb5c, 0x4c0abc, 5636, 0x4c0050}, {0x4c0a98, 5152, 0x4c0050},
        {0x4bfb5c, 0x4c0abc, 5686, 0x4c0050}, {0x4c02ec, 5589, 0x4c0050},
    };
    ASSERT_EQ(log().reports.size(), 4u);
    for (size_t r = 0; r < 4; ++r) {
        // Only the leading words are compared, as many as the expected row has.
        std::vector<uint32_t> words(log().reports[r].begin(), log().reports[r].begin() + expected[r].size());
        EXPECT_EQ(words, expected[r]) << r;
    }
}

TEST_F(DataFileCheck, ANameTooLongForThePathBufferFailsWithoutOpening) {
    uint32_t name = 0x20b10000;
    put_text(name, std::string(250, 'x'));  // with "dir12\obj\" the path needs 261 bytes
    EXPECT_EQ(call_cdecl(kCheckDataFile, {name}), 0u);
    EXPECT_TRUE(archive_log().opened.empty());
    ASSERT_EQ(log().reports.size(), 1u);
    // The third word is 5636, the same as in the first report for an empty file 0.
    EXPECT_EQ(log().reports[0][2], 5636u);

    // The prefix takes 10 characters, so 249 more make 259, and the terminator brings the path to
    // 260 bytes. One character more was refused above.
    put_text(name, std::string(249, 'x'));  // 259 characters: the longest path that fits
    EXPECT_EQ(call_cdecl(kCheckDataFileB, {name}), 1u);
    ASSERT_EQ(archive_log().opened.size(), 1u);
    EXPECT_EQ(archive_log().opened[0].size(), 259u);
}

}  // namespace
}  // namespace recomp::test
