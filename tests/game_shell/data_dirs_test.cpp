// The data-directory table and the shared path buffer.
#include <gtest/gtest.h>

#include "support/shell_fixture.h"

namespace recomp::test {
namespace {

// Runs the guest routines that fill the directory table and build paths, then compares guest
// memory with the expected texts. The table has fifteen slots of 261 bytes, and the result buffer
// follows directly: 0x512ff0 + 15 * 261 = 0x513f3b. Both path routines return that one buffer, so
// a path lasts only until the next is built.
constexpr uint32_t kInit = 0x462ee0, kPath = 0x463150, kPathFmt = 0x4632b0;
constexpr uint32_t kResult = 0x513f3b, kName = 0x20001000, kOtherName = 0x20001100;

class DataDirs : public ShellTest {
protected:
    DataDirs() { bind_service(0x52584c, "user32.dll", "wsprintfA"); }
};

TEST_F(DataDirs, EachDirectoryHoldsItsTextAndSevenNone) {
    EXPECT_EQ(call_cdecl(kInit, {}), 1u);
    for (uint32_t n = 0; n <= 14; ++n) {
        EXPECT_EQ(call_cdecl(kPath, {n}), kResult);
        EXPECT_EQ(get_cstr(kResult), shell_data::directory_text(static_cast<int>(n))) << n;
        EXPECT_EQ(get_cstr(0x512ff0 + 261 * n), shell_data::directory_text(static_cast<int>(n))) << n;
    }
    EXPECT_EQ(get_cstr(0x512ff0 + 261 * 7), "");
}

TEST_F(DataDirs, DirectoryFourteenEndsRightBeforeTheResult) {
    // 260 characters and the terminator fill slot 14 up to 0x513f3a, the last byte before the
    // result, so the copy must neither run on nor cut the text.
    put_cstr(0x512ff0 + 261 * 14, std::string(260, 'z'));
    call_cdecl(kPath, {14});
    EXPECT_EQ(get_cstr(kResult), std::string(260, 'z'));
}

TEST_F(DataDirs, PathsAboveFourteenAreEmpty) {
    call_cdecl(kInit, {});
    for (uint32_t dir : {15u, 100u, 0xFFFFFFFFu}) {
        fill_guest(ctx, ctx.esp - 0x400, 'x', 0x400);  // what an unset local would hold
        // The old text makes sure that the empty result is really written, not left over.
        put_text(kResult, "old");
        EXPECT_EQ(call_cdecl(kPath, {dir}), kResult);
        EXPECT_EQ(get_cstr(kResult), "") << dir;
    }
}

TEST_F(DataDirs, FormattedPathsShareOneBuffer) {
    call_cdecl(kInit, {});
    put_text(kName, "units.lcl");
    put_text(kOtherName, "menu.bmp");
    EXPECT_EQ(call_cdecl(kPathFmt, {7, kName}), kResult);
    EXPECT_EQ(get_cstr(kResult), "units.lcl");
    uint32_t first = call_cdecl(kPathFmt, {5, kName});
    // Must be checked before the second call, which overwrites the same buffer.
    EXPECT_EQ(get_cstr(first), shell_data::directory_text(5) + "units.lcl");
    uint32_t second = call_cdecl(kPathFmt, {6, kOtherName});
    EXPECT_EQ(first, second);
    EXPECT_EQ(get_cstr(first), shell_data::directory_text(6) + "menu.bmp");
}

TEST_F(DataDirs, ASecondInitAppendsTheTextsAgain) {
    call_cdecl(kInit, {});
    call_cdecl(kInit, {});
    call_cdecl(kPath, {3});
    EXPECT_EQ(get_cstr(kResult), shell_data::directory_text(3) + shell_data::directory_text(3));
}

}  // namespace
}  // namespace recomp::test
