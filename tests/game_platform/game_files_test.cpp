// The file wrappers against the runtime's kernel services in a temporary game folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "game_platform/platform_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kFileDelete = 0x438970, kDataFileExists = 0x438980, kFileOpenWrite = 0x4389b0,
                   kDataFileOpen = 0x4389e0, kFileExistsPlain = 0x438aa0, kCdFileExists = 0x438ad0,
                   kFileOpenReadPlain = 0x438b60, kFileSize = 0x438b90, kFileSeek = 0x438bb0, kFileRead = 0x438bd0,
                   kFileWrite = 0x438bf0, kFileConcat = 0x438c10, kMarkedTextXor = 0x438e30, kCdPath = 0x438eb0,
                   kCdDriveLetter = 0x438f10, kCdDriveFind = 0x438f20;
// The drive search writes this string and the CD path routine reads it. Before any search it holds
// D:\, which the test without a fixed drive relies on.
constexpr uint32_t kCdRoot = 0x5055a8;
// Scratch addresses in guest memory. The path slots lie 0x100 bytes apart so that a call can take
// three paths at once, which leaves room for 255 characters and the terminator in each.
constexpr uint32_t kPath = 0x20001000, kPath2 = 0x20001100, kPath3 = 0x20001200, kOut = 0x20001300,
                   kBuffer = 0x20002000, kLength = 0x20001400;

class GameFiles : public PlatformTest {
protected:
    GameFiles() { bind_file_services(); }
    // Writes the text into guest memory and returns its address, so a path can be placed right
    // inside an argument list. Paths used in the same call need different slots, or the later one
    // overwrites the earlier.
    uint32_t path(uint32_t at, const char* text) {
        put_text(at, text);
        return at;
    }
};

TEST_F(GameFiles, OpensGiveValidHandlesAndTheDataFileOpenAlwaysAnswersOne) {
    // Where the host treats a backslash as an ordinary character, this makes an empty file
    // literally named data\a.dat in the game folder, beside the real one in the data folder.
    // Elsewhere both calls name one file and the second replaces its contents.
    make_file("data\\a.dat", "");
    make_file("data/a.dat", "0123456789");
    // The result and the handle are checked apart because they can disagree: for a missing data
    // file the routine answers 1 but stores 0xFFFFFFFF, so only the handle tells a caller that the
    // open failed.
    struct Case {
        uint32_t routine;
        const char* path;
        uint32_t result;
        bool valid;
    } cases[] = {{kDataFileOpen, "DATA\\A.DAT", 1, true},      {kDataFileOpen, "data\\missing.dat", 1, false},
                 {kFileOpenReadPlain, "data\\a.dat", 1, true}, {kFileOpenReadPlain, "missing.dat", 0, false},
                 {kFileOpenWrite, "data\\a.dat", 1, true},     {kFileOpenWrite, "nodir\\x.dat", 0, false}};
    for (const Case& c : cases) {
        // A value that is neither a failure mark nor an expected handle, so an open that returned
        // without storing anything would be noticed.
        put32(kOut, 0x1234);
        EXPECT_EQ(call_cdecl(c.routine, {kOut, path(kPath, c.path)}), c.result) << c.path;
        EXPECT_EQ(read32(ctx, kOut) != 0xFFFFFFFFu, c.valid) << c.path;
        EXPECT_NE(read32(ctx, kOut), 0x1234u) << "the handle is always stored";
    }
}

TEST_F(GameFiles, ExistenceTestsLeaveNoHandleOpen) {
    make_file("here.dat", "x");
    EXPECT_EQ(call_cdecl(kFileExistsPlain, {path(kPath, "missing.dat")}), 0u);
    EXPECT_EQ(call_cdecl(kFileExistsPlain, {path(kPath, "here.dat")}), 1u);
    EXPECT_EQ(call_cdecl(kDataFileExists, {path(kPath, "missing.dat")}), 1u) << "as the data-file open answers";
    EXPECT_EQ(call_cdecl(kDataFileExists, {path(kPath, "here.dat")}), 1u);
    // Two of the four tests above found their file, so a handle they kept would be counted here.
    EXPECT_EQ(open_files(), 0u);
}

TEST_F(GameFiles, SizeSeekReadAndWrite) {
    make_file("a.dat", "0123456789");
    // The same handle is read from and written to below, so an open for writing has to grant
    // reading as well.
    call_cdecl(kFileOpenWrite, {kOut, path(kPath, "a.dat")});
    uint32_t handle = read32(ctx, kOut);
    EXPECT_EQ(call_cdecl(kFileSize, {handle, kLength}), 1u);
    EXPECT_EQ(read32(ctx, kLength), 10u);
    // The position runs through the whole test: 0 + 4 = 4, then 4 - 2 = 2, then the read takes the
    // remaining 8 bytes and stops at 10.
    EXPECT_EQ(call_cdecl(kFileSeek, {handle, 4}), 4u);
    EXPECT_EQ(call_cdecl(kFileSeek, {handle, 0xFFFFFFFEu}), 2u) << "relative to the current position";
    EXPECT_EQ(call_cdecl(kFileRead, {handle, kBuffer, 100}), 1u) << "a read past the end succeeds";
    // The file holds no terminator, so whatever follows the eight bytes in the buffer is left out
    // of the comparison.
    EXPECT_EQ(get_cstr(kBuffer).substr(0, 8), "23456789");
    put_text(kBuffer, "AB");
    // 0xFFFFFFF6 is -10 as a signed distance, which takes the position from 10 back to 0 for the
    // write.
    EXPECT_EQ(call_cdecl(kFileSeek, {handle, 0xFFFFFFF6u}), 0u);
    EXPECT_EQ(call_cdecl(kFileWrite, {handle, kBuffer, 2}), 1u);
    // The handle is closed through the doubled neighbour before the contents are read back by way
    // of the host.
    call_cdecl(0x4041c0, {handle});
    EXPECT_EQ(contents_of("a.dat"), "AB23456789") << "open for writing keeps the file";

    // The length is seeded with 7 to prove that a failed size query stores 0xFFFFFFFF instead of
    // leaving the word alone.
    put32(kLength, 7);
    EXPECT_EQ(call_cdecl(kFileSize, {0x999, kLength}), 0u);
    EXPECT_EQ(read32(ctx, kLength), 0xFFFFFFFFu);
}

TEST_F(GameFiles, DeleteStaysInsideTheGameFolder) {
    make_file("old.sav", "x");
    std::ofstream(root + "/outside.txt") << "keep";
    EXPECT_EQ(call_cdecl(kFileDelete, {path(kPath, "OLD.SAV")}), 1u);
    EXPECT_FALSE(exists("old.sav"));
    EXPECT_EQ(call_cdecl(kFileDelete, {path(kPath, "..\\outside.txt")}), 0u);
    EXPECT_TRUE(std::filesystem::exists(root + "/outside.txt"));
    EXPECT_EQ(call_cdecl(kFileOpenWrite, {kOut, path(kPath, "..\\made.txt")}), 0u);
    EXPECT_FALSE(std::filesystem::exists(root + "/made.txt"));
}

TEST_F(GameFiles, ConcatJoinsTwoFilesIntoAThird) {
    make_file("a.bmp", "head");
    make_file("b.bmp", "tail!");
    // The destination starts with 12 bytes and the sources bring 4 + 5 = 9, so its last three
    // bytes, 9AB, have to survive.
    make_file("out.bmp", "0123456789AB");
    EXPECT_EQ(call_cdecl(kFileConcat, {path(kPath, "out.bmp"), path(kPath2, "a.bmp"), path(kPath3, "b.bmp")}), 1u);
    EXPECT_EQ(contents_of("out.bmp"), "headtail!9AB") << "the destination is opened, not truncated";
    // A single block of 9 bytes holds both sources together, and it is given back before the
    // routine returns.
    EXPECT_EQ(heap_doubles().allocated, (std::vector<uint32_t>{9}));
    EXPECT_EQ(heap_doubles().freed.size(), 1u);
    EXPECT_EQ(open_files(), 0u);
}

TEST_F(GameFiles, ConcatOfAMissingSourceReportsAndGivesEverythingBack) {
    make_file("a.bmp", "head");
    std::vector<Report> reports = reports_of([&] {
        EXPECT_EQ(call_cdecl(kFileConcat, {path(kPath, "out.bmp"), path(kPath2, "a.bmp"), path(kPath3, "none.bmp")}),
                  0u);
    });
    EXPECT_EQ(reports.size(), 1u);
    // The failure comes before the destination is created, so no empty or half-written file
    // remains.
    EXPECT_FALSE(exists("out.bmp"));
    EXPECT_TRUE(heap_doubles().allocated.empty()) << "the missing file's size fails first";
    EXPECT_EQ(open_files(), 0u);
}

TEST_F(GameFiles, MarkedTextMarksCodesAndRestores) {
    // Encoding works in place. Byte 0 is reserved for the mark 0xFE, and the text of length 2
    // begins at byte 1. With key 0x55, 'A' (0x41) becomes 0x14 and 'B' (0x42) becomes 0x17, 'C' is
    // beyond the length and stays, and the length grows to 3 to count the mark.
    put_bytes(kBuffer, {0x00, 'A', 'B', 'C'});
    put32(kLength, 2);
    call_cdecl(kMarkedTextXor, {kBuffer, 0, 0x55, kLength});
    EXPECT_EQ(get_bytes(kBuffer, 4), (std::vector<uint8_t>{0xFE, 0x14, 0x17, 'C'}));
    EXPECT_EQ(read32(ctx, kLength), 3u);
    // Mode 0x101 acts as 1 and key 0x4455 as 0x55. Decoding drops the mark, moves the text down to
    // byte 0 and lowers the length from 3 to 2.
    call_cdecl(kMarkedTextXor, {kBuffer, 0x101, 0x4455, kLength});  // only the low bytes count
    EXPECT_EQ(get_bytes(kBuffer, 2), (std::vector<uint8_t>{'A', 'B'}));
    EXPECT_EQ(read32(ctx, kLength), 2u);

    // Three ways to change nothing: decoding text that lacks the 0xFE mark, and modes 2 and 7,
    // where even a leading mark makes no difference.
    struct Case {
        uint32_t mode;
        std::vector<uint8_t> bytes;
        uint32_t length;
    } untouched[] = {{1, {'A', 'B', 'C'}, 3}, {2, {0xFE, 1, 2}, 3}, {7, {'x', 'y', 'z'}, 3}};
    for (const Case& c : untouched) {
        put_bytes(kBuffer, c.bytes.data(), c.bytes.size());
        put32(kLength, c.length);
        call_cdecl(kMarkedTextXor, {kBuffer, c.mode, 0x55, kLength});
        EXPECT_EQ(get_bytes(kBuffer, c.bytes.size()), c.bytes) << c.mode;
        EXPECT_EQ(read32(ctx, kLength), c.length) << c.mode;
    }

    // With a length of 1 there is only the mark and no text to move down, so the 'q' behind it is
    // not pulled in.
    put_bytes(kBuffer, {0xFE, 'q'});
    put32(kLength, 1);
    call_cdecl(kMarkedTextXor, {kBuffer, 1, 0x55, kLength});
    EXPECT_EQ(read32(ctx, kLength), 0u);
    EXPECT_EQ(get_bytes(kBuffer, 2), (std::vector<uint8_t>{0xFE, 'q'})) << "only the length moves";
}

TEST_F(GameFiles, DriveSearchTakesTheFirstFixedDrive) {
    put_text(kOut, "zz");
    EXPECT_EQ(call_cdecl(kCdDriveFind, {kOut, path(kPath, "game.exe")}), 1u) << "data_file_exists always answers 1";
    EXPECT_EQ(get_cstr(kOut), "C:\\");
    EXPECT_EQ(get_cstr(kCdRoot), "C:\\");
    // Only the low byte carries the letter, so the upper bits of the result are masked off.
    EXPECT_EQ(call_cdecl(kCdDriveLetter, {}) & 0xFF, uint32_t('C'));
    EXPECT_EQ(open_files(), 0u);

    char path_text[64];
    EXPECT_EQ(call_cdecl(kCdPath, {kBuffer}), 1u);
    // The expected path is built from the platform data's own format string, so the test follows
    // that string if it changes.
    std::snprintf(path_text, sizeof path_text, platform_data::kCdPathFormat, "C:\\");
    EXPECT_EQ(get_cstr(kBuffer), path_text);
}

// The answers of the drive type double, indexed from 'A'. They outlive a test, so a test that
// binds the double has to fill all 26 first.
uint32_t g_drive_types[26];
void drive_type_double(CpuContext& ctx) {
    uint8_t letter = read8(ctx, arg(ctx, 0));
    return_stdcall(ctx, 1, g_drive_types[letter - 'A']);
}

TEST_F(GameFiles, DriveSearchWithoutAFixedDriveKeepsTheRoot) {
    // This replaces the GetDriveTypeA service that the fixture's constructor bound to the same
    // import slot.
    bind_import(0x5255a8, drive_type_double);
    // 5 is DRIVE_CDROM in the Windows API and 3 is DRIVE_FIXED, so at first no letter qualifies,
    // not even the CD drives.
    for (uint32_t& t : g_drive_types) t = 5;
    put_text(kOut, "zz");
    EXPECT_EQ(call_cdecl(kCdDriveFind, {kOut, path(kPath, "game.exe")}), 0u);
    EXPECT_EQ(get_cstr(kOut), "zz");
    EXPECT_EQ(get_cstr(kCdRoot), "D:\\");
    // With two fixed drives the lower letter wins: F is found before K is considered.
    g_drive_types['F' - 'A'] = 3;
    g_drive_types['K' - 'A'] = 3;
    EXPECT_EQ(call_cdecl(kCdDriveFind, {kOut, path(kPath, "game.exe")}), 1u);
    EXPECT_EQ(get_cstr(kCdRoot), "F:\\");
}

TEST_F(GameFiles, CdFileExistsLooksUnderTheCdPath) {
    put_text(kCdRoot, "C:\\");
    make_file("intro.avi", "v");  // C:\game\ is the game folder
    EXPECT_EQ(call_cdecl(kCdFileExists, {path(kPath, "intro.avi")}), 1u);
    // Unlike the data file test, this one answers 0 for a missing file.
    EXPECT_EQ(call_cdecl(kCdFileExists, {path(kPath, "outro.avi")}), 0u);
    EXPECT_EQ(open_files(), 0u);
}

}  // namespace
}  // namespace recomp::test
