// Loading a script, the game's variables, the resets and the saved part of the state.
#include <gtest/gtest.h>

#include "game_script/script_fixture.h"

namespace recomp::test {
namespace {

// Guest addresses of the functions under test. The tests reach them through call_cdecl, so
// arguments and results pass as 32-bit words.
constexpr uint32_t kLoad = 0x43f540, kFree = 0x43f6a0, kSetVariable = 0x4402a0, kVarsReset = 0x43fc70,
                   kArgsReset = 0x43fc10, kStateWrite = 0x4406b0, kStateRead = 0x4406f0;
constexpr uint32_t kOut = 0x7E001000, kPath = 0x7E001010;
// Script records are 74 bytes apart. The tests use three words of each: in-use mark at +0, text
// pointer at +4, recorded size at +8. Handle 1 therefore starts at kTable + 74.
constexpr uint32_t kTable = 0x50de50;

using ScriptLoad = ScriptTest;

// The limit is exclusive: 29999 bytes load, 30000 do not. An empty file also loads, as a block
// holding only the NUL with recorded size 1. A refused file is still closed, since the size is
// known only after the open.
TEST_F(ScriptLoad, SizesBelow30000LoadAndLargerFilesAreRefusedWithNothingAllocated) {
    const struct {
        uint32_t size;
        uint32_t result;
    } cases[] = {{29999, 1}, {30000, 0}, {65536, 0}, {0, 1}};
    for (const auto& c : cases) {
        file_doubles() = {};
        file_doubles().contents = std::string(c.size, 'x');
        // Without this the record from the previous round would stay in use, the next load would
        // take handle 1, and the checks on handle 0 would fail.
        put32(kTable, 0);  // handle 0 free again
        // A pattern no load would answer as a handle, which shows that a refused load leaves the
        // output word unwritten.
        put32(kOut, 0xEEEEEEEE);
        EXPECT_EQ(call_cdecl(kLoad, {kOut, kPath}), c.result) << c.size;
        EXPECT_EQ(file_doubles().closes, 1u) << c.size;
        if (c.result == 0) {
            EXPECT_EQ(file_doubles().allocations, 0u) << c.size;
            EXPECT_EQ(read32(ctx, kOut), 0xEEEEEEEEu);
            continue;
        }
        EXPECT_EQ(read32(ctx, kOut), 0u);
        EXPECT_EQ(read32(ctx, kTable + 8), c.size + 1) << "the recorded size is the file's size + 1";
        uint32_t text = read32(ctx, kTable + 4);
        EXPECT_EQ(get_cstr(text).size(), c.size) << "the text ends with a NUL inside the block";
    }
}

// A first byte of 0xFE marks a file whose other bytes are stored XORed with 0xFF. The loader drops
// the mark, so 7 stored bytes give 6 bytes of text, while the recorded size stays 7 + 1 = 8.
TEST_F(ScriptLoad, AMarkedFileLoadsInvertedAndOneByteShorter) {
    std::string stored = "\xFE";
    for (char c : std::string(".end\r\n")) stored.push_back(static_cast<char>(c ^ 0xFF));
    file_doubles().contents = stored;
    ASSERT_EQ(call_cdecl(kLoad, {kOut, kPath}), 1u);
    EXPECT_EQ(get_cstr(read32(ctx, kTable + 4)), ".end\r\n");
    EXPECT_EQ(read32(ctx, kTable + 8), 8u) << "the recorded size does not change";

    file_doubles().contents = ".end\r\n";
    // Handle 0 is still in use from the first load, so the unmarked file goes to the next free
    // record, handle 1.
    put32(kTable + 74, 0);
    ASSERT_EQ(call_cdecl(kLoad, {kOut, kPath}), 1u);
    EXPECT_EQ(read32(ctx, kOut), 1u);
    EXPECT_EQ(get_cstr(read32(ctx, kTable + 74 + 4)), ".end\r\n");
}

// The close count runs on through the three failures: 0 after the failed open, as there is nothing
// to close, then 1 and 2. Only the read failure comes after the allocation, so only it leaves a
// record behind, which the first free releases and the second finds gone.
TEST_F(ScriptLoad, FailingStepsAnswerZeroAndCloseTheFile) {
    file_doubles().contents = "abc";
    file_doubles().open_fails = true;
    EXPECT_EQ(call_cdecl(kLoad, {kOut, kPath}), 0u);
    EXPECT_EQ(file_doubles().closes, 0u);
    file_doubles().open_fails = false;
    file_doubles().size_fails = true;
    EXPECT_EQ(call_cdecl(kLoad, {kOut, kPath}), 0u);
    EXPECT_EQ(file_doubles().closes, 1u);
    file_doubles().size_fails = false;
    file_doubles().read_fails = true;
    EXPECT_EQ(call_cdecl(kLoad, {kOut, kPath}), 0u);
    EXPECT_EQ(file_doubles().closes, 2u);
    EXPECT_EQ(read32(ctx, kTable), 1u) << "a block allocated before the failure stays";
    EXPECT_EQ(call_cdecl(kFree, {0}), 1u);
    EXPECT_EQ(call_cdecl(kFree, {0}), 0u);
}

// Only the low byte of the letter counts: 0x141 becomes 0x41, 'A', and sets variable 0, while 0xC1
// is refused. '[' gives the last index, 26. All 28 words are compared, so a write to a
// neighbouring variable would show too.
TEST_F(ScriptLoad, GameVariablesTakeTheLettersAToOpenBracket) {
    const struct {
        uint32_t letter;
        uint32_t result;
        int index;
    } cases[] = {{'A', 1, 0}, {'F', 1, 5}, {'[', 1, 26}, {'\\', 0, -1}, {'@', 0, -1}, {0x141, 1, 0}, {0xC1, 0, -1}};
    for (const auto& c : cases) {
        for (uint32_t i = 0; i < 28; ++i) put32(0x50bf70 + 4 * i, 0);
        EXPECT_EQ(call_cdecl(kSetVariable, {c.letter, 99}), c.result) << c.letter;
        for (uint32_t i = 0; i < 28; ++i)
            EXPECT_EQ(read32(ctx, 0x50bf70 + 4 * i), static_cast<int>(i) == c.index ? 99u : 0u) << c.letter << i;
    }
}

// The banks are larger than the lists a script may pass: 21 words for 20 operands and 11 text
// slots for 10 texts. The resets must cover the spare entry as well.
TEST_F(ScriptLoad, ResetsFillTheBanksAndTheTextSlots) {
    call_cdecl(kVarsReset, {});
    call_cdecl(kArgsReset, {});
    for (uint32_t i = 0; i < 28; ++i) EXPECT_EQ(read32(ctx, 0x50b850 + 4 * i), 0xFFFFFFFFu);
    for (uint32_t i = 0; i < 21; ++i) {
        EXPECT_EQ(read32(ctx, 0x50bea0 + 4 * i), 0xFFFFFFFFu);
        EXPECT_EQ(read32(ctx, 0x50bef8 + 4 * i), 0xFFFFFFFFu);
    }
    for (uint32_t k = 0; k < 11; ++k) EXPECT_EQ(text(k), script_data::kDefaultText);
}

// 109 bytes are 27 whole words and the lowest byte of word 27. That word starts as 0x01020304 *
// 28, whose low byte is 0x70, so after the read 0xAABBCCDD becomes 0xAABBCC70.
TEST_F(ScriptLoad, StateWriteThenReadRoundTrips109Bytes) {
    for (uint32_t i = 0; i < 28; ++i) put32(0x50b850 + 4 * i, 0x01020304u * (i + 1));
    std::vector<uint8_t> before = get_bytes(0x50b850, 112);
    EXPECT_EQ(call_cdecl(kStateWrite, {kFile}), 1u);
    ASSERT_EQ(file_doubles().written.size(), 109u);
    for (uint32_t i = 0; i < 112; ++i) put32(0x50b850 + (i & ~3u), 0);
    // Nonzero upper bytes are needed here: with zeros, a read that wrongly cleared them would go
    // unnoticed.
    put32(0x50b850 + 108, 0xAABBCCDD);
    file_doubles().contents = file_doubles().written;
    EXPECT_EQ(call_cdecl(kStateRead, {kFile}), 1u);
    std::vector<uint8_t> after = get_bytes(0x50b850, 112);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 109, after.begin()));
    EXPECT_EQ(read32(ctx, 0x50b850 + 108), 0xAABBCC00u | before[108]) << "the top three bytes of word 27 stay";

    // Both calls report a failed file operation as 0.
    file_doubles().write_fails = true;
    file_doubles().read_fails = true;
    EXPECT_EQ(call_cdecl(kStateWrite, {kFile}), 0u);
    EXPECT_EQ(call_cdecl(kStateRead, {kFile}), 0u);
}

}  // namespace
}  // namespace recomp::test
