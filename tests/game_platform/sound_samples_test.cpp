// The sound samples against the runtime's DirectSound (headless) and files, and the WAV chunk walk.
#include <gtest/gtest.h>

#include <cstring>

#include "game_platform/platform_fixture.h"
#include "support/scoped_env.h"

namespace recomp::test {
namespace {

constexpr uint32_t kInit = 0x436a90, kRelease = 0x436b30, kLoad = 0x436b60, kPlay = 0x436ef0, kSet = 0x436fd0,
                   kGroup = 0x4370a0, kFree = 0x4370d0, kErrorText = 0x437180, kWavParse = 0x437260,
                   kFill = 0x437350, kLevelVolume = 0x437480, kTableSet = 0x437500, kEnabled = 0x437540,
                   kEnabledSet = 0x437550;
// These areas touch. The level table's 120 words end at 0x504818, where the error text buffer
// starts, and 21 sample records of 152 bytes end exactly at the switch. An index one too high
// would therefore hit a neighbour's data.
constexpr uint32_t kLevelTable = 0x504638, kDevice = 0x504918, kSamples = 0x50491c, kSwitch = 0x505594;
constexpr uint32_t kHandle = 0x20001000, kPath = 0x20001100, kOut = 0x20001200, kImage = 0x20010000;

uint32_t sample(uint32_t handle) { return kSamples + 152 * handle; }

// Builds one RIFF chunk: a four-character tag, the body's length and the body. An odd body gets a
// padding byte that the length does not count, so 3 bytes give a length of 3 but 12 bytes in
// total.
std::vector<uint8_t> chunk(const char* tag, const std::vector<uint8_t>& body, bool pad = true) {
    uint32_t n = static_cast<uint32_t>(body.size());
    std::vector<uint8_t> out(8 + body.size());
    std::memcpy(out.data(), tag, 4);
    std::memcpy(out.data() + 4, &n, 4);
    if (n != 0) std::memcpy(out.data() + 8, body.data(), n);
    if (pad && (n & 1)) out.push_back(0);
    return out;
}
// PCM, one channel, 22050 Hz, 8 bits.
std::vector<uint8_t> format_body() { return {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x22, 0x56, 0, 0, 1, 0, 8, 0}; }
// Wraps the chunks in a RIFF header of 12 bytes including the form name. The first chunk's body
// therefore begins at offset 12 + 8 = 20, which the expected addresses below build on.
std::vector<uint8_t> riff(std::initializer_list<std::vector<uint8_t>> chunks, const char* form = "WAVE") {
    std::vector<uint8_t> body(4);
    std::memcpy(body.data(), form, 4);
    for (const auto& c : chunks)
        for (uint8_t b : c) body.push_back(b);
    return chunk("RIFF", body, false);
}

class SoundSamples : public PlatformTest {
protected:
    // The variable is set before the constructor's body runs, and so before the init call below
    // creates a device.
    SoundSamples() : headless_("RECOMP_HEADLESS", "1") {
        bind_file_services();
        bind_service(0x5254f8, "dsound.dll", "DirectSoundCreate");
        put32(0x523038, 0x7777);
        // 100 is the level that leaves a volume unchanged, so tests that do not set a level of
        // their own see the volume they passed.
        for (uint32_t i = 0; i < 120; ++i) put32(kLevelTable + 4 * i, 100);
        EXPECT_EQ(call_cdecl(kInit, {}), 1u);
        // The switch has to be 1 here. At 2 the loads would report success without doing anything.
        EXPECT_EQ(read32(ctx, kSwitch), 1u);
        make_file("snd/click.wav", riff({chunk("fmt ", format_body()), chunk("data", {10, 20, 30, 40})}));
        put_text(kPath, "snd\\click.wav");
    }
    // Loads whatever path is stored at kPath and puts the new handle at kHandle. Level -1 skips
    // the scaling, so the volume goes into the record as given.
    uint32_t load(uint32_t group = 2, int32_t volume = -300, int32_t level = -1) {
        return call_cdecl(kLoad, {kHandle, kPath, group, static_cast<uint32_t>(volume), static_cast<uint32_t>(level)});
    }
    ScopedEnv headless_;
};

TEST_F(SoundSamples, ALoadFillsTheRecordAndTheBuffer) {
    put32(kHandle, 0xEEEE);
    EXPECT_EQ(load(2, -300), 1u);
    EXPECT_EQ(read32(ctx, kHandle), 0u);
    uint32_t r = sample(0);
    EXPECT_EQ(read32(ctx, r), 1u);
    EXPECT_EQ(get_cstr(r + 4), "snd\\click.wav");
    // The address of the file's image in memory. The format body is at 12 + 8 = 20 and is 16 bytes
    // long, and the next chunk header puts the samples at 20 + 16 + 8 = 44.
    uint32_t block = read32(ctx, 0x50de50 + 4);
    // From 0x6C on, the record holds a DirectSound buffer description: its size of 20, the flags,
    // the byte count at 0x74 and the format pointer at 0x7C. 0xE2 combines a static buffer with
    // control of frequency, pan and volume.
    EXPECT_EQ(read32(ctx, r + 0x6C), 20u);
    EXPECT_EQ(read32(ctx, r + 0x70), 0xE2u);
    EXPECT_EQ(read32(ctx, r + 0x74), 4u);
    EXPECT_EQ(read32(ctx, r + 0x7C), block + 20);
    EXPECT_EQ(read32(ctx, r + 0x84), block + 44);
    EXPECT_EQ(read32(ctx, r + 0x88), 2u);
    EXPECT_EQ(read_i32(ctx, r + 0x8C), -300);
    EXPECT_NE(read32(ctx, r + 0x68), 0u);
    EXPECT_EQ(get_cstr(0x50de50 + 24), "@4c3c7c");
    EXPECT_EQ(open_files(), 0u);
    EXPECT_EQ(call_cdecl(kPlay, {0, 1}), 1u);
    EXPECT_EQ(call_cdecl(kGroup, {0}), 2u);
    EXPECT_EQ(call_cdecl(kFree, {0}), 1u);
    EXPECT_EQ(read32(ctx, r), 0u);
    EXPECT_EQ(read32(ctx, r + 0x68), 0u);
    EXPECT_EQ(heap_doubles().freed.size(), 1u);
    // The group is 2 while the sample is loaded, and a freed record answers 0.
    EXPECT_EQ(call_cdecl(kGroup, {0}), 0u);
}

TEST_F(SoundSamples, WithTheSwitchAtTwoEverythingSucceedsAndNothingHappens) {
    EXPECT_EQ(call_cdecl(kEnabledSet, {2}), 2u);
    EXPECT_EQ(call_cdecl(kEnabled, {}), 2u);
    // 0xEEEE is far outside the range of handles. That it stays in place and is accepted below
    // shows that the switch is tested before any handle or pointer is looked at.
    put32(kHandle, 0xEEEE);
    EXPECT_EQ(load(), 1u);
    EXPECT_EQ(read32(ctx, kHandle), 0xEEEEu);
    EXPECT_EQ(call_cdecl(kPlay, {0xEEEE, 0}), 1u);
    EXPECT_EQ(call_cdecl(kSet, {0, 0xEEEE, 0}), 1u);
    EXPECT_EQ(call_cdecl(kFree, {0xEEEE}), 1u);
    EXPECT_EQ(call_cdecl(kFill, {0, 0, 0}), 1u);
    EXPECT_TRUE(heap_doubles().allocated.empty());
    EXPECT_EQ(read32(ctx, sample(0)), 0u);
}

TEST_F(SoundSamples, TheTwentyFirstRecordLoadsButDoesNotPlayAndATwentySecondFails) {
    for (uint32_t i = 0; i <= 20; ++i) {
        ASSERT_EQ(load(7), 1u) << i;
        EXPECT_EQ(read32(ctx, kHandle), i);
    }
    EXPECT_EQ(call_cdecl(kPlay, {19, 0}), 1u);
    std::vector<Report> reports = reports_of([&] { EXPECT_EQ(call_cdecl(kPlay, {20, 0}), 0u); });
    EXPECT_EQ(reports.size(), 1u);
    // Selector 1 writes the word at 0x90 as a signed value, and 0xFFFFFF00 is -256.
    EXPECT_EQ(call_cdecl(kSet, {1, 20, 0xFFFFFF00u}), 1u);
    EXPECT_EQ(read_i32(ctx, sample(20) + 0x90), -256);
    EXPECT_EQ(call_cdecl(kGroup, {20}), 7u);
    // With every record in use, the load stores -1 as the handle instead of leaving the old value.
    put32(kHandle, 0xEEEE);
    EXPECT_EQ(load(), 0u);
    EXPECT_EQ(read32(ctx, kHandle), 0xFFFFFFFFu);
    EXPECT_EQ(call_cdecl(kFree, {20}), 1u);
    EXPECT_NE(read32(ctx, sample(20) + 0x84), 0u) << "the other fields keep their values";
}

TEST_F(SoundSamples, HandlesAndSelectorsOutsideTheirRanges) {
    ASSERT_EQ(load(), 1u);
    // One past the last record, -1, and a handle within the range whose record is not loaded.
    for (uint32_t handle : {21u, 0xFFFFFFFFu, 1u}) {
        EXPECT_EQ(call_cdecl(kSet, {0, handle, 5}), 0u) << handle;
        EXPECT_EQ(call_cdecl(kFree, {handle}), 0u) << handle;
        EXPECT_EQ(call_cdecl(kGroup, {handle}), 0u) << handle;
        EXPECT_EQ(call_cdecl(kPlay, {handle, 0}), 0u) << handle;
    }
    // The seed differs from 11025, so the value found at the end must have been stored by selector
    // 2.
    put32(sample(0) + 0x94, 1234);
    EXPECT_EQ(call_cdecl(kSet, {3, 0, 5}), 0u) << "no fourth selector";
    EXPECT_EQ(call_cdecl(kSet, {2, 0, 11025}), 1u);
    EXPECT_EQ(read32(ctx, sample(0) + 0x94), 11025u);
}

TEST_F(SoundSamples, ChunkOrderPaddingAndLengths) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        // Offsets of the format and data bodies within the image, where 0 stands for a null
        // pointer. In the padded case the LIST body and its pad byte end at 24, the format body
        // starts at 32 and ends at 48, and the data is at 56. A format shorter than 16 bytes is
        // rejected, while a file without data still reports its format.
        uint32_t result, format_at, data_at, size;
    } cases[] = {
        {"fmt then data", riff({chunk("fmt ", format_body()), chunk("data", {1, 2})}), 1, 20, 44, 2},
        {"data before fmt", riff({chunk("data", {1, 2, 3}), chunk("fmt ", format_body())}), 1, 32, 20, 3},
        {"odd chunk padded", riff({chunk("LIST", {9, 9, 9}), chunk("fmt ", format_body()), chunk("data", {5})}), 1,
         32, 56, 1},
        {"short fmt", riff({chunk("fmt ", {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x22, 0x56, 0, 0, 1}), chunk("data", {1})}),
         0, 0, 0, 0},
        {"not WAVE", riff({chunk("fmt ", format_body()), chunk("data", {1})}, "AVI "), 0, 0, 0, 0},
        {"no data", riff({chunk("fmt ", format_body())}), 0, 20, 0, 0},
    };
    for (const Case& c : cases) {
        put_bytes(kImage, c.file.data(), c.file.size());
        // The seeds show that all three outputs are written on failure too, with zeros for what
        // was not found.
        put_words(kOut, {0xEE, 0xEE, 0xEE});
        EXPECT_EQ(call_cdecl(kWavParse, {kImage, kOut, kOut + 4, kOut + 8}), c.result) << c.name;
        EXPECT_EQ(read32(ctx, kOut), c.format_at ? kImage + c.format_at : 0) << c.name;
        EXPECT_EQ(read32(ctx, kOut + 4), c.data_at ? kImage + c.data_at : 0) << c.name;
        EXPECT_EQ(read32(ctx, kOut + 8), c.size) << c.name;
    }
    // The data chunk comes first here, so a request for the format alone still has to walk past
    // it. A null output pointer means that the value is not wanted.
    std::vector<uint8_t> file = riff({chunk("data", {1, 2, 3}), chunk("fmt ", format_body())});
    put_bytes(kImage, file.data(), file.size());
    EXPECT_EQ(call_cdecl(kWavParse, {kImage, 0, kOut + 4, 0}), 1u) << "only the data asked for";
    EXPECT_EQ(call_cdecl(kWavParse, {kImage, kOut, 0, 0}), 1u) << "only the format asked for";
}

TEST_F(SoundSamples, TheWalkStaysInsideTheLoadedFile) {
    // The RIFF length and the data chunk's length claim far more than the file holds.
    std::vector<uint8_t> file = riff({chunk("fmt ", format_body()), chunk("data", {1, 2, 3, 4})});
    // The RIFF length becomes 0x7FFFFFF0. The data chunk's header is at 36, so its length at 40
    // becomes 0x0FFFFFFF, although only 48 - 44 = 4 bytes follow.
    file[4] = 0xF0, file[5] = 0xFF, file[6] = 0xFF, file[7] = 0x7F;
    file[40] = 0xFF, file[41] = 0xFF, file[42] = 0xFF, file[43] = 0x0F;
    make_file("snd/click.wav", file);
    EXPECT_EQ(load(), 1u);
    EXPECT_EQ(read32(ctx, sample(0) + 0x74), 4u) << "the data is cut to the file's bytes";

    // A chunk that says it runs past the file ends the walk without the data.
    file = riff({chunk("LIST", {1, 2}), chunk("fmt ", format_body()), chunk("data", {1, 2})});
    // The LIST chunk's length is at 16 and becomes 0x7FFFFFFF. Stepping over it would leave the
    // image, so the chunks behind it are never reached.
    file[16] = 0xFF, file[17] = 0xFF, file[18] = 0xFF, file[19] = 0x7F;
    make_file("snd/click.wav", file);
    EXPECT_EQ(load(), 0u);
    EXPECT_EQ(read32(ctx, kHandle), 0xFFFFFFFFu);
}

TEST_F(SoundSamples, AFileThatIsNoWavFailsAndGivesBackItsBlockAndFile) {
    make_file("snd/click.wav", std::string("not a wave file at all"));
    std::vector<Report> reports = reports_of([&] { EXPECT_EQ(load(), 0u); });
    EXPECT_FALSE(reports.empty());
    EXPECT_EQ(read32(ctx, kHandle), 0xFFFFFFFFu);
    EXPECT_EQ(read32(ctx, sample(0)), 0u);
    EXPECT_EQ(read32(ctx, sample(0) + 0x74), 0u);
    // The file was already read into memory when the parse failed, so its block has to be released
    // as well as its handle.
    EXPECT_EQ(heap_doubles().freed.size(), 1u);
    EXPECT_EQ(open_files(), 0u);

    put_text(kPath, "snd\\missing.wav");
    EXPECT_EQ(load(), 0u);
    EXPECT_EQ(open_files(), 0u);
}

TEST_F(SoundSamples, LevelsScaleTheVolume) {
    put32(kLevelTable + 4 * 5, 100);
    put32(kLevelTable + 4 * 6, 0);
    put32(kLevelTable + 4 * 7, 50);
    put32(kLevelTable + 4 * 8, 300);
    // The expected values follow volume + (level - 100) * 20, capped at 0: level 50 gives -300 -
    // 1000 = -1300, and level 300 would give 3700 and becomes 0. A volume below -2000 turns into
    // -10000, DirectSound's silence, even for index 200, so the volume is tested before the index.
    // Otherwise an index outside 0 to 119 gives -1.
    struct Case {
        int32_t index, volume, expected;
    } cases[] = {{5, -300, -300}, {6, -300, -2300}, {7, -300, -1300}, {8, -300, 0},     {5, -2001, -10000},
                 {200, -2001, -10000}, {5, -2000, -2000}, {120, -5, -1}, {-1, -5, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int32_t>(call_cdecl(kLevelVolume, {static_cast<uint32_t>(c.index),
                                                                static_cast<uint32_t>(c.volume)})),
                  c.expected)
            << c.index << " " << c.volume;

    ASSERT_EQ(load(2, -300, 6), 1u);
    EXPECT_EQ(read_i32(ctx, sample(0) + 0x8C), -2300) << "the scaled volume is set";
    std::vector<Report> reports = reports_of([&] { EXPECT_EQ(load(2, -300, 120), 0u); });
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(read32(ctx, sample(1)), 1u) << "the record stays in use";
    EXPECT_EQ(read32(ctx, kHandle), 0xFFFFFFFFu);

    // 119 is the last entry of the table.
    EXPECT_EQ(call_cdecl(kTableSet, {119, 42}), 1u);
    EXPECT_EQ(read32(ctx, kLevelTable + 4 * 119), 42u);
    put32(kLevelTable + 4 * 120, 0xABCD);  // the error buffer behind the table
    EXPECT_EQ(call_cdecl(kTableSet, {120, 42}), 0u);
    EXPECT_EQ(call_cdecl(kTableSet, {0xFFFFFFFFu, 42}), 0u);
    EXPECT_EQ(read32(ctx, kLevelTable + 4 * 120), 0xABCDu);
}

TEST_F(SoundSamples, LongPathsAreCutToTheNameField) {
    // The path has 4 + 120 + 4 = 128 characters. The name field runs from 4 to 0x68, 100 bytes,
    // and so keeps 99 characters and a terminator, while the file is still opened by its full
    // path.
    std::string name = "snd\\" + std::string(120, 'a') + ".wav";
    make_file("snd/" + std::string(120, 'a') + ".wav", riff({chunk("fmt ", format_body()), chunk("data", {1})}));
    put_text(kPath, name);
    put32(sample(0) + 0x68, 0);
    ASSERT_EQ(load(), 1u);
    EXPECT_EQ(get_cstr(sample(0) + 4), name.substr(0, 99));
    EXPECT_NE(read32(ctx, sample(0) + 0x68), 0u) << "the buffer word behind the name is intact";
}

TEST_F(SoundSamples, ErrorTexts) {
    // The last field is the routine's answer. For a code it does not know it returns 0 but still
    // writes a general text, so the output can be shown either way.
    struct Case {
        uint32_t code;
        const char* text;
        uint32_t known;
    } cases[] = {{0, "@4c3d04", 1},          {0x8007000E, "@4c3d30", 1}, {0x80040110, "@4c3d44", 1},
                 {0x80070057, "@4c3d1c", 1}, {0x8878000A, "@4c3d0c", 1}, {0x88780078, "@4c3cf4", 1},
                 {0x88780096, "@4c363c", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(call_cdecl(kErrorText, {kOut, c.code}), c.known);
        EXPECT_EQ(get_cstr(kOut), c.text);
    }
}

TEST_F(SoundSamples, ReleaseClearsTheDeviceAndTheSwitch) {
    ASSERT_EQ(load(), 1u);
    EXPECT_EQ(call_cdecl(kRelease, {}), 1u);
    EXPECT_EQ(read32(ctx, kDevice), 0u);
    EXPECT_EQ(read32(ctx, kSwitch), 0u);
    EXPECT_EQ(read32(ctx, sample(0)), 1u) << "samples are not touched";
}

uint32_t g_create_result = 0, g_level_result = 0;
// Like DirectSoundCreate, it stores the device pointer only on success. The address is that of the
// object the test lays out by hand.
void create_double(CpuContext& ctx) {
    if (g_create_result == 0) write32(ctx, arg(ctx, 1), 0x22000000);
    return_stdcall(ctx, 3, g_create_result);
}
void level_double(CpuContext& ctx) { return_stdcall(ctx, 3, g_level_result); }
void release_double(CpuContext& ctx) { return_stdcall(ctx, 1, 0); }

TEST_F(SoundSamples, InitWithoutADeviceOrWithoutTheCooperativeLevel) {
    bind_import(0x5254f8, create_double);
    uint32_t level = bind_import(0x22000100, level_double), release = bind_import(0x22000104, release_double);
    // The object's method table: entry 2 is Release and entry 6 is SetCooperativeLevel, as in
    // IDirectSound. The other entries are 0, since init is expected to call only these two.
    put_object(0x22000000, 0x22000200, {0, 0, release, 0, 0, 0, level});

    // 0x88780078 is DirectSound's code for a missing driver. Init treats it as success and sets
    // the switch to 2, so the game runs on without sound, and the reason is kept in the error
    // buffer.
    g_create_result = 0x88780078;
    EXPECT_EQ(call_cdecl(kInit, {}), 1u);
    EXPECT_EQ(read32(ctx, kSwitch), 2u);
    EXPECT_EQ(get_cstr(0x504818), "@4c3cf4");

    // Now the device is created but the cooperative level is refused. That counts as a real
    // failure: init answers 0 and clears the device and the switch, which the case before had left
    // at 2.
    g_create_result = 0;
    g_level_result = 0x8878000A;
    EXPECT_EQ(call_cdecl(kInit, {}), 0u);
    EXPECT_EQ(read32(ctx, kSwitch), 0u);
    EXPECT_EQ(read32(ctx, kDevice), 0u);
    EXPECT_EQ(get_cstr(0x504818), "@4c3d0c");
}

}  // namespace
}  // namespace recomp::test
