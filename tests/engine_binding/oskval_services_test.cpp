// The engine service library's fourteen services and its further export, run against the real kernel file
// services in a temporary game folder.
#include <gtest/gtest.h>

#include "host/mod/guest_heap.h"
#include "loader/module_hooks.h"
#include "support/engine_fixture.h"

namespace recomp::test {
namespace {

// Calls the library's routines at their fixed guest addresses and checks what they return and what
// they leave in guest memory. Most calls go through call_cdecl, with strings placed by text() and
// buffers by room(). Files made in the fixture's temporary folder are reached under C:\GAME. The
// handle routines share one end-of-file word, and closing and reporting go through function slots
// in guest memory, so a test can put another routine there before the call.
constexpr uint32_t kAlloc = 0x14001180, kFree = 0x14001190, kClose = 0x14001060, kEof = 0x14001050,
                   kReport = 0x14001000, kOpen = 0x14001160, kRead = 0x14001070, kLoadFile = 0x140010b0,
                   kSeek = 0x14001030, kMakepath = 0x14001290, kMemset = 0x140011b0, kStrcat = 0x14001250,
                   kStrcmp = 0x140011f0, kStrcpy = 0x14001220, kMultiply = 0x140011a0;
// The first is a 32-bit value that the tests read directly; the others hold addresses of routines,
// so storing an address there redirects the library's next call.
constexpr uint32_t kEndOfFileFlag = 0x14005030, kCloseHandleSlot = 0x14008108, kFirstReportSlot = 0x140081c0,
                   kSecondReportSlot = 0x140081c4;

using OskvalServices = EngineTest;

// The handler is a plain function that receives nothing but the context, so its record has to be
// global. It outlives a test, so a test that uses it must clear it first.
std::vector<uint32_t> closed_handles;
// Takes its single argument off the stack, as the stdcall caller expects, and answers 1 for
// success.
void recording_close(CpuContext& ctx) {
    closed_handles.push_back(arg(ctx, 0));
    return_stdcall(ctx, 1, 1);
}

TEST_F(OskvalServices, StrcmpComparesBytesUnsigned) {
    struct Case {
        const char* a;
        const char* b;
        // The result is exactly -1, 0 or 1, not the byte difference: "a\x80" against "a" compares
        // 0x80 with the terminator and gives 1, not 128. With signed bytes 0x80 would be -128 and
        // the signs of these cases would turn round.
        int32_t expected;
    } cases[] = {{"a", "a\x80", -1}, {"a\x80", "a", 1}, {"abc", "abc", 0}, {"\x80", "\x7f", 1},
                 {"", "", 0},        {"ab", "ac", -1},  {"b", "a", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int32_t>(call_cdecl(kStrcmp, {text(c.a), text(c.b)})), c.expected) << c.a << " " << c.b;
}

TEST_F(OskvalServices, MemsetStoresTheLowByteCountTimes) {
    uint32_t block = room(16);
    // The 0xEE filling makes an overrun visible: seven bytes become 0x34, the low byte of 0x1234,
    // and the eighth must still be 0xEE.
    fill_guest(ctx, block, 0xEE, 16);
    EXPECT_EQ(call_cdecl(kMemset, {block, 0x1234, 7}), block);
    EXPECT_EQ(get_bytes(block, 8), (std::vector<uint8_t>{0x34, 0x34, 0x34, 0x34, 0x34, 0x34, 0x34, 0xEE}));
}

TEST_F(OskvalServices, StrcpyAndStrcatAnswerTheDestination) {
    uint32_t dest = room(32);
    EXPECT_EQ(call_cdecl(kStrcpy, {dest, text("maps")}), dest);
    EXPECT_EQ(call_cdecl(kStrcat, {dest, text("\\sine")}), dest);
    EXPECT_EQ(get_cstr(dest), "maps\\sine");
}

// The cases fix the joining rules. The first letter of the drive counts and a colon follows it, so
// "Cd" gives "C:". A directory gets a backslash unless it already ends in a slash of either kind,
// and an extension gets a dot unless it starts with one.
TEST_F(OskvalServices, MakepathComposesLikeTheCRuntime) {
    struct Case {
        const char *drive, *dir, *name, *ext, *expected;
    } cases[] = {
        {"", "C:\\GAME\\MATH", "sine.tab", "", "C:\\GAME\\MATH\\sine.tab"},
        {"X", "dir\\", "n", "ext", "X:dir\\n.ext"},
        {"Cd", "d/", "n", ".e", "C:d/n.e"},
        {nullptr, nullptr, "a", nullptr, "a"},
    };
    for (const Case& c : cases) {
        uint32_t out = room(64);
        // Null becomes guest address 0, while "" becomes the address of a terminator; the routine
        // must leave the part out in both cases.
        auto t = [&](const char* s) { return s ? text(s) : 0u; };
        call_cdecl(kMakepath, {out, t(c.drive), t(c.dir), t(c.name), t(c.ext)});
        EXPECT_EQ(get_cstr(out), c.expected);
    }
}

TEST_F(OskvalServices, MultiplyKeepsTheLow32Bits) {
    EXPECT_EQ(call_cdecl(kMultiply, {uint32_t(-3), 5}), uint32_t(-15));
    // The full product is 0x100010000, which needs 33 bits; dropping the top one leaves 0x10000.
    EXPECT_EQ(call_cdecl(kMultiply, {0x10000, 0x10001}), 0x10000u);
}

TEST_F(OskvalServices, AllocAndFreeUseTheGuestHeap) {
    uint32_t block = call_cdecl(kAlloc, {100});
    EXPECT_GE(block, kHeapBase);
    EXPECT_EQ(guest_block_length(ctx, block), 100u);
    call_cdecl(kFree, {block});
    // Freeing address 0 must be accepted without effect, and a request too large for the heap is
    // answered with 0.
    call_cdecl(kFree, {0});
    EXPECT_EQ(call_cdecl(kAlloc, {0xF0000000u}), 0u);
}

TEST_F(OskvalServices, LoadFileReadsTheWholeFile) {
    folder.make_file("data/a.bin", "hello");
    // The file was made as data/a.bin, so this also needs a lookup that ignores case and accepts
    // backslashes.
    uint32_t path = text("C:\\GAME\\DATA\\A.BIN");
    // With 0 as the second argument the service allocates the block itself, exactly as long as the
    // file: 5 bytes, with no terminator added. With an address it fills that buffer and returns
    // it.
    uint32_t block = call_cdecl(kLoadFile, {path, 0});
    ASSERT_NE(block, 0u);
    EXPECT_EQ(guest_block_length(ctx, block), 5u);
    EXPECT_EQ(get_bytes(block, 5), (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    uint32_t given = room(8);
    EXPECT_EQ(call_cdecl(kLoadFile, {path, given}), given);
    EXPECT_EQ(get_bytes(given, 5), (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
}

TEST_F(OskvalServices, LoadFileOfAMissingFileAnswersZeroAndClosesTheHandle) {
    closed_handles.clear();
    register_function(0x7E000100, recording_close);
    // The library closes handles through this slot, so the recorder sees the handle of the failed
    // open, 0xFFFFFFFF, once for each call, whether or not a buffer was given.
    put32(kCloseHandleSlot, 0x7E000100);
    EXPECT_EQ(call_cdecl(kLoadFile, {text("C:\\GAME\\missing.bin"), 0}), 0u);
    EXPECT_EQ(call_cdecl(kLoadFile, {text("C:\\GAME\\missing.bin"), room(8)}), 0u);
    EXPECT_EQ(closed_handles, (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu}));
}

// A file that opens and cannot be read (a folder), or one that does not open (its handle names no file, whose
// size is 0): the block the service took for it is given back.
TEST_F(OskvalServices, LoadFileGivesBackTheBlockOfAFileItCannotRead) {
    folder.make_file("folder/inside.bin", "abc");
    guest_heap_guard(ctx);
    // Counted once before both loads, so a block left behind by the first path would still show in
    // the second check.
    const size_t held = guest_heap_held_blocks(ctx);
    for (const char* path : {"C:\\GAME\\FOLDER", "C:\\GAME\\missing.bin"}) {
        EXPECT_EQ(call_cdecl(kLoadFile, {text(path), 0}), 0u) << path;
        EXPECT_EQ(guest_heap_held_blocks(ctx), held) << path;
    }
}

// The flag describes the latest read of whichever file, not the file passed to the query. Reading
// 8 bytes of the 2 in a.bin transfers something and leaves it 0; the next read transfers nothing
// and sets it to 1. One byte read from b.bin clears it, so the query for a answers 0 although a is
// still at its end.
TEST_F(OskvalServices, OneEndOfFileFlagForEveryFile) {
    folder.make_file("a.bin", "ab");
    folder.make_file("b.bin", "cd");
    uint32_t a = call_cdecl(kOpen, {text("C:\\GAME\\a.bin")});
    uint32_t b = call_cdecl(kOpen, {text("C:\\GAME\\b.bin")});
    ASSERT_NE(a, 0xFFFFFFFFu);
    uint32_t buffer = room(8);
    EXPECT_NE(call_cdecl(kRead, {a, buffer, 8}), 0u);
    EXPECT_EQ(call_cdecl(kEof, {a}), 0u);
    EXPECT_NE(call_cdecl(kRead, {a, buffer, 8}), 0u);  // at the end: success, nothing transferred
    EXPECT_EQ(call_cdecl(kEof, {a}), 1u);
    EXPECT_NE(call_cdecl(kRead, {b, buffer, 1}), 0u);
    EXPECT_EQ(call_cdecl(kEof, {a}), 0u);
    EXPECT_EQ(call_cdecl(kSeek, {a, 1}), 1u);
    EXPECT_NE(call_cdecl(kRead, {a, buffer, 1}), 0u);
    // Seeking to 1 is counted from the start of the file, so the byte read is the second of "ab".
    EXPECT_EQ(read8(ctx, buffer), 'b');
    EXPECT_EQ(call_cdecl(kSeek, {0x12345678, 1}), 0u);
    EXPECT_EQ(call_cdecl(kRead, {0x12345678, buffer, 1}), 0u);  // a failed read sets the flag too
    EXPECT_EQ(read32(ctx, kEndOfFileFlag), 1u);
    EXPECT_NE(call_cdecl(kClose, {a}), 0u);
    EXPECT_NE(call_cdecl(kClose, {b}), 0u);
    EXPECT_EQ(call_cdecl(kOpen, {text("C:\\GAME\\none.bin")}), 0xFFFFFFFFu);
}

TEST_F(OskvalServices, ReportShowsOnlyWhenAsked) {
    call_cdecl(kReport, {text("quiet"), 0});
    call_cdecl(kReport, {text("shown"), 1});
    EXPECT_EQ(log().shown, (std::vector<std::string>{"shown"}));
}

// Placed in a game, the library answers its report slots itself, whatever the loader bound there (here nothing,
// as in a file whose import table leaves them out): a shown report reaches the player as a note, in the
// game's code page, and both routines take their own arguments off the stack.
TEST_F(OskvalServices, AShownReportReachesThePlayerThroughTheRoutinesTheLibraryBindsWhenPlaced) {
    // Zeroed first, so a value found after the hooks ran can come from nowhere but the hooks.
    put32(kFirstReportSlot, 0);
    put32(kSecondReportSlot, 0);
    RunningModule module{"oskval.dll", {}, 0x14000000, 0x7E200000, false};
    run_module_loaded_hooks(ctx, module);
    ASSERT_NE(read32(ctx, kFirstReportSlot), 0u);
    ASSERT_NE(read32(ctx, kSecondReportSlot), 0u);
    // Capturing has to start before the reports, and the quiet one must add nothing to the output.
    testing::internal::CaptureStdout();
    call_cdecl(kReport, {text("quiet"), 0});
    // The literal is split because a hex escape takes in following hex digits, and the "c" of
    // "chec" would become part of it.
    call_cdecl(kReport, {text("\xe9" "chec: C:\\GAME\\res\\models.bin"), 1});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "note: \u00e9chec: C:\\GAME\\res\\models.bin\n");
    // The fixture's own recorder stays empty because the slots now lead to the routines bound by
    // the hooks.
    EXPECT_TRUE(log().shown.empty());
}

TEST_F(OskvalServices, TheEntryPointsOfTheEngineModulesAnswerSuccess) {
    for (const char* name : {"oskval.dll", "pyrvane.dll", "holmrik.dll"}) {
        RunningModule module{name, {}, 0x14000000, 0x7E200000, false};
        // The three modules use the same entry address. Without the erase, the function registered
        // for the previous module could answer for the next one.
        ctx.guest_functions.erase(0x7E200000);
        run_module_loaded_hooks(ctx, module);
        // The arguments follow the DllMain convention: module base, reason 1 for process attach,
        // and a reserved 0.
        EXPECT_EQ(call_stdcall(0x7E200000, {0x14000000, 1, 0}), 1u) << name;
    }
}

}  // namespace
}  // namespace recomp::test
