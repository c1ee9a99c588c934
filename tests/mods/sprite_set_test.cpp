// Sprite-set files: the writer's layout, the reader's checks, and the game's accessors of a set in memory.
#include <gtest/gtest.h>

#include "mods/sprite_set.h"
#include "support/game_fixture.h"

namespace recomp::test {
namespace {

using recomp::mods::read_sprite_set;
using recomp::mods::SpriteFrameImage;
using recomp::mods::write_sprite_set;

// Checks the sprite-set format from three sides: the bytes the writer lays out, what the reader
// accepts and refuses, and the game's own functions on a set in guest memory. A set is a header of
// five words, then one record of nine words for each frame, then the pixels. The reader tests
// start from files the writer made, while the accessor test writes its words by hand and so
// depends on neither.
uint32_t word(const std::vector<uint8_t>& f, size_t at) {
    return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 | uint32_t(f[at + 3]) << 24;
}

TEST(SpriteSetFiles, TheWritersLayout) {
    struct Case {
        std::vector<SpriteFrameImage> frames;
        size_t file_size;
        uint32_t pixels_offset;
        std::vector<uint32_t> pixel_offsets;
    } cases[] = {
        {{}, 20, 20, {}},
        {{{5, 5, 2, 3, std::vector<uint8_t>(25, 7)}}, 81, 56, {0}},
        {{{10, 3, 0, 0, std::vector<uint8_t>(30, 1)}, {4, 4, 0, 0, std::vector<uint8_t>(16, 2)}}, 138, 92, {0, 30}},
    };
    // The sizes follow from 20 header bytes and 36 for each record. Two frames of 30 and 16 pixels
    // put the pixels at 20 + 72 = 92 and end the file at 138. Pixel offsets count from the start
    // of the pixels, so the second frame's is 30.
    for (const Case& c : cases) {
        std::vector<uint8_t> file = write_sprite_set(c.frames);
        ASSERT_EQ(file.size(), c.file_size);
        EXPECT_EQ(word(file, 0), 255u);
        EXPECT_EQ(word(file, 4), c.frames.size());
        EXPECT_EQ(word(file, 8), c.file_size);
        EXPECT_EQ(word(file, 12), 20u);
        EXPECT_EQ(word(file, 16), c.pixels_offset);
        for (size_t n = 0; n < c.frames.size(); ++n) {
            size_t r = 20 + 36 * n;
            EXPECT_EQ(word(file, r), 2u);
            EXPECT_EQ(word(file, r + 4), uint32_t(c.frames[n].width));
            EXPECT_EQ(word(file, r + 8), uint32_t(c.frames[n].height));
            EXPECT_EQ(word(file, r + 16), c.pixel_offsets[n]);
            EXPECT_EQ(word(file, r + 20), n);
            EXPECT_EQ(word(file, r + 24), uint32_t(c.frames[n].width * c.frames[n].height));
            EXPECT_EQ(word(file, r + 28), uint32_t(c.frames[n].anchor_x));
            EXPECT_EQ(word(file, r + 32), uint32_t(c.frames[n].anchor_y));
        }
        std::optional<recomp::mods::SpriteSet> set = read_sprite_set(file);
        ASSERT_TRUE(set);
        ASSERT_EQ(set->frames.size(), c.frames.size());
        for (size_t n = 0; n < c.frames.size(); ++n) EXPECT_EQ(set->frames[n].pixels, c.frames[n].pixels);
    }
}

TEST(SpriteSetFiles, TheReaderFollowsTheOffsetsAndRefusesWhatLiesOutside) {
    std::vector<uint8_t> file = write_sprite_set({{2, 1, 0, 0, {1, 2}}, {1, 1, 0, 0, {3}}});
    // Exchange the records: the pixels stay where they were.
    std::vector<uint8_t> swapped = file;
    // The record now in first place still carries pixel offset 2, so it must yield the pixel 3.
    // The record in second place keeps its frame index 0: the reader reports the stored number,
    // not the position.
    std::copy(file.begin() + 20, file.begin() + 56, swapped.begin() + 56);
    std::copy(file.begin() + 56, file.begin() + 92, swapped.begin() + 20);
    std::optional<recomp::mods::SpriteSet> set = read_sprite_set(swapped);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->frames[0].pixels, std::vector<uint8_t>{3});
    EXPECT_EQ(set->frames[1].record.frame_index, 0);

    auto broken = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> f = file;
        for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return f;
    };
    // Several values are chosen to catch 32-bit sums that wrap. Records at 0xFFFFFFF0 plus their
    // 72 bytes would wrap to 56, which looks like a place inside the 95-byte file. Pixel offset 4
    // is a plain overrun, as there are only 3 pixel bytes.
    for (const auto& [what, f] : std::vector<std::pair<const char*, std::vector<uint8_t>>>{
             {"short header", std::vector<uint8_t>(19, 0)},
             {"huge count", broken(4, 0xFFFFFFFFu)},
             {"records past the end", broken(12, 0xFFFFFFF0u)},
             {"pixels past the end", broken(16, 0xFFFFFFFFu)},
             {"pixel offset past the end", broken(20 + 16, 4)},
             {"negative width", broken(20 + 4, 0xFFFFFFFFu)},
             {"huge frame", broken(20 + 8, 0x7FFFFFFFu)}}) {
        EXPECT_FALSE(read_sprite_set(f)) << what;
    }
}

using SpriteSetAccessors = GameTest;

TEST_F(SpriteSetAccessors, ReadTheFrameFirstAndTheSetSecond) {
    constexpr uint32_t set = 0x20100000;
    put_words(set, {255, 3, 300, 20, 92});
    // Only record 2 is filled in, with a different value in each word the accessors return, so
    // that one reading the wrong word is noticed.
    put_words(set + 20 + 36 * 2, {2, 7, 9, 0, 96, 2, 63, static_cast<uint32_t>(-4), 11});
    // The pixels' address adds both offsets to the set's own address: 92 from the header and 96
    // from the record make 188.
    EXPECT_EQ(call_cdecl(0x446180, {2, set}), set + 188);
    EXPECT_EQ(call_cdecl(0x4461a0, {set}), 3u);
    EXPECT_EQ(call_cdecl(0x4461b0, {set}), 255u);
    EXPECT_EQ(call_cdecl(0x4461c0, {2, set}), 7u);
    EXPECT_EQ(call_cdecl(0x4461e0, {2, set}), 9u);
    // A negative anchor comes back with its sign kept in all 32 bits.
    EXPECT_EQ(call_cdecl(0x446200, {2, set}), static_cast<uint32_t>(-4));
    EXPECT_EQ(call_cdecl(0x446220, {2, set}), 11u);
    EXPECT_EQ(call_cdecl(0x446240, {0, set}), set + 20);
    EXPECT_EQ(call_cdecl(0x446240, {2, set}), set + 92);
}

}  // namespace
}  // namespace recomp::test
