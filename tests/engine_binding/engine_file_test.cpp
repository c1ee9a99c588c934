// The game's TextureLoader and its file layer, against the real kernel file services in a temporary game folder.
#include <gtest/gtest.h>

#include "engine_binding/binding_doubles.h"
#include "host/mod/guest_heap.h"
#include "sporewake/engine_binding/engine_binding_layout.h"
#include "support/temp_game_folder.h"

namespace recomp::test {
namespace {

using namespace sporewake;

constexpr uint32_t kCallback = 0x4041d0, kFileRead = 0x404300, kLoadCountGet = 0x4041a0;
constexpr uint32_t kScratchHandle = 3;

// Lays out what the loader needs: the scratch block behind a tracked handle, a texture slot, the
// configured directory and a file. Scratch and slot are filled with 0x11 and 0x22, so a byte that
// still has its filler was not written.
class EngineFile : public BindingTest {
protected:
    EngineFile() {
        bind_entry_doubles();
        for (const auto& [import_slot, name] : {std::pair{kOpenFileSlot, "OpenFile"},
                                                {kGetFileInformationSlot, "GetFileInformationByHandle"},
                                                {kSetFilePointerSlot, "SetFilePointer"},
                                                {kReadFileSlot, "ReadFile"},
                                                {kCloseHandleSlot, "CloseHandle"}})
            bind_host_import(import_slot, "kernel32.dll", name);
        scratch = guest_alloc(ctx, kTextureScratchSize);
        slot = guest_alloc(ctx, 0x20000);
        fill_guest(ctx, scratch, 0x11, kTextureScratchSize);
        fill_guest(ctx, slot, 0x22, 0x20000);
        put32(kTextureScratchHandle, kScratchHandle);
        put32(tracked_block(kScratchHandle), scratch);
        put_text(kConfigTextureDir, "C:\\GAME\\TEX\\");
        std::string data(0x30000, '\0');
        // Byte i is i * 7 + 1 cut to 8 bits: at 0x2f that is 330, stored as 0x4a. file_byte()
        // repeats the formula, so the two have to change together.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + 1);
        folder.make_file("tex/texels.bin", data);
    }
    uint8_t file_byte(uint32_t offset) const { return static_cast<uint8_t>(offset * 7 + 1); }

    TempGameFolder folder{ctx};
    uint32_t scratch = 0, slot = 0;
};

TEST_F(EngineFile, ARawTextureIsReadIntoTheSlot) {
    // The arguments are offset, length and slot. The length chooses the way: exactly 0x20000 is
    // raw and goes straight to the slot.
    EXPECT_EQ(call_cdecl(kCallback, {0x100, 0x20000, slot}), 1u);
    EXPECT_EQ(read8(ctx, slot), file_byte(0x100));
    EXPECT_EQ(read8(ctx, slot + 0x1ffff), file_byte(0x100 + 0x1ffff));
    EXPECT_EQ(read8(ctx, scratch), 0x11);
    EXPECT_EQ(log().count(kRendDecodeVideoFrameB), 0u);
    EXPECT_EQ(call_cdecl(kLoadCountGet, {}), 1u);
}

TEST_F(EngineFile, AFrameGoesThroughTheScratchBlockAndTheDecoder) {
    // One byte less than 0x20000 makes it a frame. The decoder double writes nothing, so the slot
    // keeps 0x22, and the scratch byte after the 0x1ffff read ones keeps 0x11.
    EXPECT_EQ(call_cdecl(kCallback, {0x10, 0x1ffff, slot}), 1u);
    EXPECT_EQ(read8(ctx, scratch), file_byte(0x10));
    EXPECT_EQ(read8(ctx, scratch + 0x1fffe), file_byte(0x10 + 0x1fffe));
    EXPECT_EQ(read8(ctx, scratch + 0x1ffff), 0x11);
    EXPECT_EQ(read8(ctx, slot), 0x22);
    std::vector<uint32_t> decode = log().calls_of(kRendDecodeVideoFrameB);
    ASSERT_EQ(decode.size(), 6u);
    EXPECT_EQ(decode[0], scratch);
    EXPECT_EQ(decode[1], slot);
    EXPECT_EQ(decode[2], 0x100u);
}

TEST_F(EngineFile, RefusedAndFailedLoadsAreCounted) {
    // a frame longer than the scratch block
    EXPECT_EQ(call_cdecl(kCallback, {0, 0x20001, slot}), 1u);
    EXPECT_EQ(read8(ctx, scratch), 0x11);
    EXPECT_EQ(log().count(kRendDecodeVideoFrameB), 0u);
    // a directory too long for the 264-byte path
    put_text(kConfigTextureDir, "C:\\GAME\\" + std::string(250, 'd'));
    // 8 + 250 characters of directory and 10 of texels.bin make 268. Neither this refusal nor the
    // one above adds a report line.
    EXPECT_EQ(call_cdecl(kCallback, {0, 0x20000, slot}), 1u);
    EXPECT_EQ(read8(ctx, slot), 0x22);
    // a missing file: the slot stays, the load is reported and still answers 1
    put_text(kConfigTextureDir, "C:\\GAME\\NONE\\");
    EXPECT_EQ(call_cdecl(kCallback, {0, 0x20000, slot}), 1u);
    EXPECT_EQ(read8(ctx, slot), 0x22);
    EXPECT_EQ(log().report_lines, std::vector<uint32_t>{2821});
    // A missing file reports 2802 for a frame, and the decoder is still called after it. The final
    // count of 4 takes in the two refused loads.
    EXPECT_EQ(call_cdecl(kCallback, {0, 0x100, slot}), 1u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{2821, 2802}));
    EXPECT_EQ(log().count(kRendDecodeVideoFrameB), 1u);
    EXPECT_EQ(read32(ctx, kTextureLoadCount), 4u);
}

// No separator is put in between, so the path becomes C:\GAME\TEXtexels.bin; the configured
// directory has to bring its own closing backslash.
TEST_F(EngineFile, TheDirectoryIsJoinedToTheNameAsItIs) {
    folder.make_file("TEXtexels.bin", std::string(0x20000, 'j'));
    put_text(kConfigTextureDir, "C:\\GAME\\TEX");
    call_cdecl(kCallback, {0, 0x20000, slot});
    EXPECT_EQ(read8(ctx, slot), 'j');
}

TEST_F(EngineFile, FileReadIntoANewBlockOrTheGivenOne) {
    put_text(0x7E3C0000, "C:\\GAME\\TEX\\texels.bin");
    // The arguments are path, destination, offset and size. Destination 0 asks for a new block of
    // exactly that size, here for the bytes 0x20 to 0x2f.
    uint32_t block = call_cdecl(kFileRead, {0x7E3C0000, 0, 0x20, 16});
    ASSERT_NE(block, 0u);
    EXPECT_EQ(guest_block_length(ctx, block), 16u);
    EXPECT_EQ(read8(ctx, block + 15), file_byte(0x2f));
    // From 0x2fffe only two bytes are left before the end at 0x30000. The answer does not tell the
    // caller that 14 are missing.
    EXPECT_EQ(call_cdecl(kFileRead, {0x7E3C0000, slot, 0x2fffe, 16}), slot);  // a short read is success
    EXPECT_EQ(read8(ctx, slot + 1), file_byte(0x2ffff));
    EXPECT_EQ(read8(ctx, slot + 2), 0x22);
}

}  // namespace
}  // namespace recomp::test
