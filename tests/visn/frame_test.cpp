// Whole VISN frames: the start-up build of the tables, the decode entries with their frame body, the macroblock
// decoders and the output of 16 x 16 macroblocks, against the plain reference decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "cpu/kit.h"
#include "engine/engine_addresses.h"
#include "visn/visn_fixture.h"
#include "visn/visn_reference.h"

namespace recomp::test {
namespace {

using visn::Coefficient;
using visn::FrameBlock;
using visn::FrameHeader;
using visn::Layout;
using visn::Picture;
// Encodes synthetic frames, runs the guest's decode entries on them and compares the pixels with
// the picture that the reference decoder makes from the same header and block list. The VisnFrames
// constructor loads the DLL data and builds the tables; a typical test then puts a frame at
// kFrame, fills kDest with marks, decodes and checks both the pixels and the marks around them.
// The decoder's globals live in guest memory and carry over from one decode to the next within a
// test, which several tests depend on. VisnBothBuilds runs the two builds one after the other in a
// single guest memory instead.
const visn::FrameCodes kCodes{kTestLengthCode, test_chroma_lengths(), test_luma_lengths()};

constexpr uint32_t kFormat565 = 0x565;
constexpr uint32_t kMagic = 0x4E534956;
constexpr uint32_t kFrame = 0x20000000;
constexpr uint32_t kDest = 0x30000000;
// Two of the 0xCC bytes that mark_dest lays down, read as one pixel: a pixel that still holds this
// value counts as not written.
constexpr uint16_t kMark = 0xCCCC;
constexpr uint16_t kMidGrey = 0x7BEF;  // level 128 in every field of 5-6-5

// The blocks of a frame in stream order: chroma, chroma, then `luma` luma blocks per unit.
std::vector<FrameBlock> uniform_blocks(uint32_t units, uint32_t luma, uint32_t dc_field) {
    std::vector<FrameBlock> blocks;
    // Blocks 0 and 1 of a unit are the chroma ones, so a unit takes 3 blocks with one luma block
    // and 6 with four.
    for (uint32_t u = 0; u < units; ++u)
        for (uint32_t b = 0; b < 2 + luma; ++b) blocks.push_back({b < 2, dc_field, {}});
    return blocks;
}

// Random blocks: DC fields around mid-grey, up to `max_coded` levels, most small, some needing escapes.
std::vector<FrameBlock> random_blocks(std::mt19937& random, uint32_t units, uint32_t luma, int32_t max_coded) {
    // The standard does not fix the numbers a distribution draws from a given seed, so expected
    // pictures are computed from the drawn blocks and cannot be stored as constants.
    std::uniform_int_distribution<int32_t> count(0, max_coded), dc(1024, 3072), small(-12, 12), wide(-600, 600);
    std::vector<FrameBlock> blocks;
    for (uint32_t u = 0; u < units; ++u) {
        for (uint32_t b = 0; b < 2 + luma; ++b) {
            FrameBlock block{b < 2, static_cast<uint32_t>(dc(random)), {}};
            // The DC has its own field, so 63 levels fill a block completely.
            const int32_t n = count(random);
            // Levels 7, 14, 21 and so on come from the wide range, which puts nine of them in a
            // block of 63.
            for (int32_t k = 1; k <= n; ++k)
                block.coefficients.push_back(visn::level_coefficient(k % 7 == 0 ? wide(random) : small(random)));
            blocks.push_back(block);
        }
    }
    return blocks;
}

// Keeps one frame address and one destination for the tests, so a later put_frame or mark_dest
// replaces what an earlier one left there.
class VisnFrames : public VisnTest {
protected:
    // GoogleTest constructs a new fixture for every test and build, so the tables are built before
    // each test body.
    VisnFrames() { init_tables(build()); }

    // Returns the decoder to its start state: the DLL data is laid down first because
    // video_init_tables itself leaves the quality, the pitch and the multipliers as it finds them.
    // A test can call it again to decode twice from equal state.
    void init_tables(EngineBuild b) {
        put_dll_data(ctx, b);
        VisnRegisters in;
        in.eax = kFormat565;
        call_with_registers(ctx, at::video_init_tables[b], in);
    }

    // Uses the fixed kCodes; a test that needs other code tables has to call encode_frame itself.
    void put_frame(const FrameHeader& header, const std::vector<FrameBlock>& blocks, uint32_t at_address = kFrame) {
        std::vector<uint8_t> bytes = visn::encode_frame(header, kCodes, blocks);
        put_bytes(at_address, bytes.data(), bytes.size());
    }
    // The pitch counts pixels of 2 bytes. Callers ask for at least one row more than the picture
    // has, which leaves a marked row below it to catch writes past the end.
    void mark_dest(uint32_t pitch, uint32_t rows) {
        std::vector<uint8_t> marks(2 * pitch * rows, 0xCC);
        put_bytes(kDest, marks.data(), marks.size());
    }

    // Decodes the frame at kFrame into kDest through an entry; checks that every register comes back.
    void decode(uint32_t entry, uint32_t pitch, uint32_t frame = kFrame) {
        // The entry takes the pitch in pixels in eax, the frame in esi and the destination in edi.
        // The other values differ from each other, so swapped registers would show as well as lost
        // ones.
        VisnRegisters in{pitch, 0x1111, 0x2222, 0x3333, frame, kDest, 0x4444};
        VisnRegisters out = run(entry, in);
        EXPECT_EQ(out.eax, in.eax);
        EXPECT_EQ(out.ebx, in.ebx);
        EXPECT_EQ(out.ecx, in.ecx);
        EXPECT_EQ(out.edx, in.edx);
        EXPECT_EQ(out.esi, in.esi);
        EXPECT_EQ(out.edi, in.edi);
        EXPECT_EQ(out.ebp, in.ebp);
    }
    // This entry writes type 2 frames at full size, while decode_video_frame writes them at half
    // size.
    void decode_b(uint32_t pitch, uint32_t frame = kFrame) { decode(at::decode_video_frame_b[build()], pitch, frame); }

    uint16_t pixel(uint32_t pitch, uint32_t x, uint32_t y) const { return read16(ctx, kDest + 2 * (pitch * y + x)); }

    // Every pixel of the reference picture at the pitch, and the marks right of it and below it.
    void expect_picture(const Picture& expected, uint32_t pitch, const char* what) {
        // The bounds come from the reference picture, not from the header, whose size need not be
        // a multiple of 16. A failed ASSERT leaves only this helper, so the calling test carries
        // on.
        for (uint32_t y = 0; y < expected.height; ++y) {
            for (uint32_t x = 0; x < expected.width; ++x)
                ASSERT_EQ(pixel(pitch, x, y), expected.at(x, y)) << what << ": pixel " << x << "," << y;
            // When the picture is as wide as the pitch, the pixel to its right is already the
            // first one of the next row and holds no mark.
            if (expected.width < pitch) {
                ASSERT_EQ(pixel(pitch, expected.width, y), kMark) << what << ": row " << y;
            }
        }
        EXPECT_EQ(pixel(pitch, 0, expected.height), kMark) << what;
    }

    // The decoder's globals, to compare before and after a frame that must change nothing: its initialised data
    // from the decoder table to the colour coefficients, its zero-initialised data from the unit walk to the
    // colour tables' scratch word.
    std::vector<uint8_t> decoder_state() const {
        // Both lengths are differences of addresses, so each range needs its first global to lie
        // below its last in both builds; otherwise the unsigned subtraction would wrap to a huge
        // length.
        const uint32_t data_at = at::visn_decoder_table[build()], zero_at = at::visn_dest[build()];
        std::vector<uint8_t> data = get_bytes(data_at, at::visn_colour_coefficients[build()] + 32 - data_at);
        std::vector<uint8_t> zero = get_bytes(zero_at, at::colour_scratch[build()] + 4 - zero_at);
        data.insert(data.end(), zero.begin(), zero.end());
        return data;
    }
};

TEST_P(VisnFrames, InitTablesSetsTheStartStateAndKeepsTheRegisters) {
    // The constructor has already run the routine once, so the coefficients are dirtied here;
    // otherwise the zero check below would pass even if this call cleared nothing.
    for (uint32_t k = 0; k < 6; ++k) put32(at::visn_coefficients[build()] + 0x100 * k + 4 * 17, 99);
    // A multiplier, by contrast, must survive the call, which is checked with the same 1234
    // further down.
    put32(at::visn_luma_dequant[build()] + 8 * 3, 1234);
    VisnRegisters in{kFormat565, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    VisnRegisters out = run(at::video_init_tables[build()], in);
    EXPECT_EQ(out.eax, in.eax);
    EXPECT_EQ(out.ebx, in.ebx);
    EXPECT_EQ(out.ecx, in.ecx);
    EXPECT_EQ(out.edx, in.edx);
    EXPECT_EQ(out.esi, in.esi);
    EXPECT_EQ(out.edi, in.edi);
    EXPECT_EQ(out.ebp, in.ebp);
    for (uint32_t k = 0; k < 6; ++k) {
        // Slots 0 and 1 are the chroma blocks and 2 to 5 the luma blocks; each previous end starts
        // at the first entry of the table its slot uses.
        EXPECT_EQ(read32(ctx, at::visn_previous_end[build()] + 4 * k),
                  k < 2 ? at::visn_chroma_dequant[build()] : at::visn_luma_dequant[build()]);
        for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(read32(ctx, at::visn_coefficients[build()] + 0x100 * k + 4 * i), 0u);
    }
    // Six arrays of 64 words take 6 * 0x100 = 0x600 bytes, so this is the word right behind them.
    EXPECT_EQ(read32(ctx, at::visn_coefficients[build()] + 0x600), 0u);
    // The steps of both tables, the length code and the colour tables; quality, pitch and multipliers untouched.
    EXPECT_EQ(read32(ctx, at::visn_chroma_dequant[build()] + 8 + 4), 32u);
    EXPECT_EQ(read32(ctx, at::visn_luma_dequant[build()] + 8 + 4), 32u);
    EXPECT_EQ(read32(ctx, at::visn_luma_dequant[build()] + 8 * 3), 1234u);
    EXPECT_EQ(get_bytes(length_code().lengths, 17), kTestLengthCode);
    EXPECT_EQ(read32(ctx, at::visn_luma_table[build()] + 4 * 10), 40u);
    EXPECT_EQ(read32(ctx, at::visn_quality[build()]), kTestInitialQuality);
    EXPECT_EQ(read32(ctx, at::visn_pitch[build()]), kTestInitialPitch);
}

TEST_P(VisnFrames, ADcOnlyFrameDecodesToMidGreyEverywhere) {
    // DC field 3072: a DC of 1024, samples of 128, Cb = Cr = 128: level 128 in every field.
    const FrameHeader header{256, 256, 60, 2};
    // A unit covers 8 x 8 pixels here, so 256 x 256 pixels need 32 * 32 units of three blocks.
    put_frame(header, uniform_blocks(32 * 32, 1, 3072));
    mark_dest(256, 257);
    decode_b(256);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) ASSERT_EQ(pixel(256, x, y), kMidGrey) << x << "," << y;
    EXPECT_EQ(pixel(256, 0, 256), kMark);
    // The header gives 256 >> 4 = 16 columns; the full-size decoder doubles the count because it
    // works in units of 8 pixels.
    EXPECT_EQ(read32(ctx, at::visn_columns[build()]), 32u);
    EXPECT_EQ(read32(ctx, at::visn_rows[build()]), 32u);
    // The destination has moved on by 256 rows of 512 bytes and points at the first row below the
    // picture.
    EXPECT_EQ(read32(ctx, at::visn_dest[build()]), kDest + 256 * 512);
    EXPECT_EQ(read32(ctx, at::visn_decoder[build()]), at::decode_macroblocks_b[build()]);
    EXPECT_EQ(read32(ctx, at::visn_row_bytes[build()]), 512u);
    EXPECT_EQ(read32(ctx, at::visn_row_pair_bytes[build()]), 1024u);
}

TEST_P(VisnFrames, AnOddNumberOfEightPixelColumnsLosesTheLast) {
    // Width 24: one 16-pixel column, two 8-pixel units; the last 8 pixel columns stay as they were.
    const FrameHeader header{24, 16, 60, 2};
    // 24 >> 4 is 1, which doubles to two unit columns; the 16 rows give two unit rows.
    put_frame(header, uniform_blocks(2 * 2, 1, 3072));
    mark_dest(256, 17);
    decode_b(256);
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) ASSERT_EQ(pixel(256, x, y), kMidGrey) << x << "," << y;
        for (uint32_t x = 16; x < 24; ++x) ASSERT_EQ(pixel(256, x, y), kMark) << x << "," << y;
    }
    EXPECT_EQ(pixel(256, 0, 16), kMark);
}

TEST_P(VisnFrames, FramesThatCannotBeDecodedChangeNothingButTheDecoderEntry) {
    struct Case {
        const char* what;
        FrameHeader header;
        uint32_t magic;
    };
    // The bad sizes sit close to the limits: 15 >> 4 leaves no column at all, and 272 is one
    // column of 16 more than the 256 that decodes in the tests above.
    const Case cases[] = {
        {"a wrong magic", {32, 32, 60, 2}, 0x4E534957},
        {"frame type 3", {32, 32, 60, 3}, kMagic},
        {"width under 16", {15, 32, 60, 2}, kMagic},
        {"height 0", {32, 0, 60, 2}, kMagic},
        {"wider than the slot", {272, 32, 60, 2}, kMagic},
        {"taller than the slot", {32, 512, 60, 0}, kMagic},
    };
    for (const Case& c : cases) {
        put_frame(c.header, uniform_blocks(16, 1, 3072));
        // Written after encoding, so that only the first word of an otherwise complete frame
        // changes.
        put32(kFrame, c.magic);
        mark_dest(256, 40);
        // Clearing this entry makes the decoder's own write to it visible. It has to happen before
        // the snapshot, and again after the decode, so that the comparison leaves out the one
        // change that is allowed.
        put32(at::visn_decoder_table[build()] + 8, 0);
        std::vector<uint8_t> before = decoder_state();
        decode(at::decode_video_frame[build()], 320);
        EXPECT_EQ(read32(ctx, at::visn_decoder_table[build()] + 8), at::decode_macroblocks_c[build()]) << c.what;
        put32(at::visn_decoder_table[build()] + 8, 0);
        EXPECT_EQ(decoder_state(), before) << c.what;
        std::vector<uint8_t> dest = get_bytes(kDest, 2 * 256 * 40);
        EXPECT_EQ(dest, std::vector<uint8_t>(dest.size(), 0xCC)) << c.what;
    }
}

TEST_P(VisnFrames, OneQualityTwiceRebuildsTheMultipliersOnce) {
    const FrameHeader header{16, 16, 70, 2};
    put_frame(header, uniform_blocks(4, 1, 3072));
    decode_b(256);
    EXPECT_EQ(read32(ctx, at::visn_quality[build()]), 70u);
    // Entry 63 holds j = 0's multiplier: base 1 (luma), 0 (chroma) at quality 70 (scale 60): both step 1.
    const uint32_t luma_entry = at::visn_luma_dequant[build()] + 8 * 63;
    const uint32_t chroma_entry = at::visn_chroma_dequant[build()] + 8 * 63;
    EXPECT_EQ(read_i32(ctx, luma_entry), test_prescale(0));
    EXPECT_EQ(read_i32(ctx, chroma_entry), test_prescale(0));
    // The same step would come out at either quality, so a rebuild cannot be seen from real
    // values. Marks that no rebuild would produce show whether the entries were written.
    put32(luma_entry, 0x1111);
    put32(chroma_entry, 0x2222);
    decode_b(256);
    EXPECT_EQ(read32(ctx, luma_entry), 0x1111u) << "the same quality keeps the tables";
    EXPECT_EQ(read32(ctx, chroma_entry), 0x2222u);
    // Byte 8 of the frame is its quality. At 71 the percentage is 58, and base 1 still gives (58 +
    // 50) / 100 = 1.
    write8(ctx, kFrame + 8, 71);
    decode_b(256);
    EXPECT_EQ(read_i32(ctx, luma_entry), test_prescale(0)) << "a new quality rebuilds both";
    EXPECT_EQ(read_i32(ctx, chroma_entry), test_prescale(0));
    EXPECT_EQ(read32(ctx, at::visn_quality[build()]), 71u);
}

TEST_P(VisnFrames, AFrameOfTheInitialQualityUsesTheUntouchedMultipliers) {
    // Quality 50 is the DLL's starting value: no rebuild, the multipliers are still 0 and every AC level gives 0.
    const FrameHeader header{16, 16, static_cast<uint8_t>(kTestInitialQuality), 2};
    std::vector<FrameBlock> blocks = uniform_blocks(4, 1, 3072);
    // With any nonzero multiplier these levels would disturb the flat grey, so a grey picture
    // shows that the multipliers were not rebuilt.
    for (FrameBlock& b : blocks) b.coefficients = {visn::level_coefficient(40), visn::level_coefficient(-500)};
    put_frame(header, blocks);
    mark_dest(256, 17);
    decode_b(256);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) ASSERT_EQ(pixel(256, x, y), kMidGrey) << x << "," << y;
}

TEST_P(VisnFrames, BadCodeTablesAbandonTheFrameAfterItsState) {
    struct Case {
        const char* what;
        std::vector<uint8_t> chroma, luma;
    };
    // 128 codes of 7 bits form a complete code that the table builder accepts, so it is the count,
    // not the lengths, that gets this table refused.
    std::vector<uint8_t> short_table(128, 7);  // a count of 128
    std::vector<uint8_t> over_full(129, 1);    // 129 codes of 1 bit: refused by the builder
    const Case cases[] = {
        {"a chroma table of 128 symbols", short_table, test_luma_lengths()},
        {"a luma table of 128 symbols", test_chroma_lengths(), short_table},
        {"an over-full chroma code", over_full, test_luma_lengths()},
        {"an over-full luma code", test_chroma_lengths(), over_full},
    };
    for (const Case& c : cases) {
        // The frame is encoded here because put_frame would always use the good tables of kCodes.
        std::vector<uint8_t> bytes =
            visn::encode_frame({32, 32, 80, 2}, {kTestLengthCode, c.chroma, c.luma}, uniform_blocks(16, 1, 3072));
        put_bytes(kFrame, bytes.data(), bytes.size());
        mark_dest(256, 33);
        // Each case leaves quality 80 behind, so without this reset the check below would pass
        // from the second case on even if nothing were stored.
        put32(at::visn_quality[build()], 0);
        decode_b(200);
        std::vector<uint8_t> dest = get_bytes(kDest, 2 * 256 * 33);
        EXPECT_EQ(dest, std::vector<uint8_t>(dest.size(), 0xCC)) << c.what;
        EXPECT_EQ(read32(ctx, at::visn_quality[build()]), 80u) << c.what;
        EXPECT_EQ(read32(ctx, at::visn_pitch[build()]), 200u) << c.what;
        // 32 >> 4 = 2 is the count taken from the header; a full-size decoder that had started
        // would have left 4.
        EXPECT_EQ(read32(ctx, at::visn_columns[build()]), 2u) << c.what << ": not doubled, no decoder ran";
    }
}

TEST_P(VisnFrames, FullSizeFramesRoundTripThroughTheEncoder) {
    // The build goes into the seed, so the two builds get different streams.
    std::mt19937 random(390 + static_cast<int>(build()));
    struct Case {
        FrameHeader header;
        int32_t max_coded;
        uint32_t pitch;
    };
    // Besides ordinary sizes the list takes in a quality above 100, the lowest nonzero one, a size
    // of 40 that is no multiple of 16, and pitches other than 256.
    const Case cases[] = {
        {{32, 16, 60, 2}, 63, 256}, {{48, 32, 90, 2}, 10, 256}, {{16, 48, 20, 2}, 40, 64},
        {{64, 64, 255, 2}, 63, 300}, {{40, 40, 1, 2}, 5, 256},
    };
    // One frame after the other, so that each slot's previous end carries over between frames.
    for (const Case& c : cases) {
        // Each full 16 x 16 area holds 2 * 2 units: a 40 x 40 frame has 2 * 2 such areas and so 16
        // units, with the last 8 columns and rows left out.
        const uint32_t units = (c.header.width >> 4) * 2 * (c.header.height >> 4) * 2;
        std::vector<FrameBlock> blocks = random_blocks(random, units, 1, c.max_coded);
        put_frame(c.header, blocks);
        mark_dest(c.pitch, (c.header.height >> 4) * 16 + 1);
        decode_b(c.pitch);
        expect_picture(visn::reference_picture(c.header, blocks, Layout::full_size), c.pitch, "full size");
    }
}

TEST_P(VisnFrames, HalfSizeFramesRoundTripThroughTheOtherEntry) {
    std::mt19937 random(391 + static_cast<int>(build()));
    for (FrameHeader header : {FrameHeader{32, 32, 60, 2}, FrameHeader{80, 16, 99, 2}}) {
        const uint32_t units = (header.width >> 4) * 2 * (header.height >> 4) * 2;
        std::vector<FrameBlock> blocks = random_blocks(random, units, 1, 63);
        put_frame(header, blocks);
        // Each 16 rows of the frame become 8 rows of output, so a height of 32 needs 16 rows and
        // the one that stays marked.
        mark_dest(256, (header.height >> 4) * 8 + 1);
        decode(at::decode_video_frame[build()], 256);
        expect_picture(visn::reference_picture(header, blocks, Layout::half_size), 256, "half size");
        EXPECT_EQ(read32(ctx, at::visn_decoder[build()]), at::decode_macroblocks_c[build()]);
    }
}

TEST_P(VisnFrames, MacroblockFramesGoThroughTheDllDecoderEntries) {
    std::mt19937 random(392 + static_cast<int>(build()));
    for (uint8_t type : {0, 1}) {
        // The two types get qualities 30 and 31, so the second frame has to rebuild the
        // multipliers too.
        const FrameHeader header{48, 32, static_cast<uint8_t>(30 + type), type};
        // 48 x 32 pixels make 3 * 2 macroblocks, each with two chroma and four luma blocks.
        std::vector<FrameBlock> blocks = random_blocks(random, 3 * 2, 4, 63);
        put_frame(header, blocks);
        mark_dest(256, 33);
        decode_b(256);
        // The entry is the same one that picks decode_macroblocks_b for type 2; types 0 and 1 lead
        // to this decoder.
        EXPECT_EQ(read32(ctx, at::visn_decoder[build()]), at::decode_macroblocks_a[build()]);
        expect_picture(visn::reference_picture(header, blocks, Layout::macroblocks_16), 256, "16 x 16");
        EXPECT_EQ(read32(ctx, at::visn_dest[build()]), kDest + 32 * 512);
    }
}

TEST_P(VisnFrames, TheEntryStubDecodesWithThePitchOfTheGame) {
    std::mt19937 random(393);
    const FrameHeader header{32, 32, 45, 2};
    std::vector<FrameBlock> blocks = random_blocks(random, 16, 1, 20);
    put_frame(header, blocks);
    mark_dest(256, 33);
    // The stub takes its arguments on the stack, in the order frame, destination, pitch.
    call_cdecl(at::rend_decode_video_frame_b[build()], {kFrame, kDest, 256});
    expect_picture(visn::reference_picture(header, blocks, Layout::full_size), 256, "entry 54");
}

TEST_P(VisnFrames, TheReaderStaysInsideTheFramesBlock) {
    // A 256 x 256 frame of full blocks runs well past 0x20000 bytes. Only its first 0x20000 bytes are laid down;
    // whatever follows the block must not matter: the reader takes zero words past it.
    std::mt19937 random(394);
    std::vector<FrameBlock> blocks = random_blocks(random, 32 * 32, 1, 63);
    // Blocks that drew fewer than 63 levels are filled up with level 3, which makes the stream
    // long enough to cross the boundary.
    for (FrameBlock& b : blocks) b.coefficients.resize(63, visn::level_coefficient(3));
    std::vector<uint8_t> bytes = visn::encode_frame({256, 256, 60, 2}, kCodes, blocks);
    // If the stream ended before the boundary, the bytes beyond it would never be wanted and the
    // comparison would prove nothing.
    ASSERT_GT(bytes.size(), 0x24000u);
    bytes.resize(0x20000);
    std::vector<std::vector<uint8_t>> pictures;
    for (uint8_t beyond : {0x00, 0xFF}) {
        put_bytes(kFrame, bytes.data(), bytes.size());
        std::vector<uint8_t> after(0x40000, beyond);
        put_bytes(kFrame + 0x20000, after.data(), after.size());
        // The first pass leaves its quality and previous ends behind; starting anew makes the
        // filler bytes the only difference between the two passes.
        init_tables(build());
        mark_dest(256, 257);
        decode_b(256);
        pictures.push_back(get_bytes(kDest, 2 * 256 * 256));
    }
    EXPECT_EQ(pictures[0], pictures[1]);
}

// The luma sample of pixel (x, y) of a 16 x 16 macroblock in the output tests: distinct for every position.
int32_t macroblock_luma(uint32_t x, uint32_t y) {
    // The largest value is 4 * 3 + 2 * 7 + 32 * 7 = 250, so every sample fits in 8 bits.
    return static_cast<int32_t>(4 * (2 * (y / 8) + x / 8) + 2 * (x % 8) + 32 * (y % 8));
}

TEST_P(VisnFrames, MacroblockOutputWritesTheSecondRowsAtTheRowOffsetFields) {
    // Grey chroma and a luma sample per position; the field of column pair 1 sends those pixels of every odd row
    // two rows further down.
    put32(at::visn_row_pair_bytes[build()], 1024);
    const uint32_t samples = at::visn_samples[build()];
    for (uint32_t i = 0; i < 64; ++i) {
        put32(samples + 4 * i, 128);
        put32(samples + 0x100 + 4 * i, 128);
    }
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            // Slots 0 and 1 are chroma, so pixel (9, 3) goes to slot 3, the top right luma block,
            // at index 8 * 3 + 1 = 25.
            const uint32_t slot = 2 + 2 * (y / 8) + x / 8;
            put32(samples + 0x100 * slot + 4 * (8 * (y % 8) + x % 8), static_cast<uint32_t>(macroblock_luma(x, y)));
        }
    // At 512 bytes a row the usual field of pair 1 is 512 + 4 = 0x204: one row down and two pixels
    // across. The two extra rows make its use visible.
    put32(at::converter_row_offsets[1][build()], 0x204 + 2 * 512);
    // The moved pixels of row 15 land in row 17, below the macroblock, so more than one extra row
    // is marked.
    mark_dest(256, 20);
    VisnRegisters in;
    in.edi = kDest;
    VisnRegisters out = run(at::output_block[build()], in);
    EXPECT_EQ(out.edi, kDest + 16 + 16 * 512);
    EXPECT_EQ(read32(ctx, at::block_dest[build()]), kDest);
    EXPECT_EQ(read32(ctx, at::converter_chroma[build()]), samples + 0x90 + 0x80);
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            // This picks x = 2, 3, 10 and 11 on odd rows, since each 8-pixel half uses the same
            // four fields.
            const bool moved = y % 2 == 1 && (x % 8) / 2 == 1;
            // What a moved pixel shows was sent from two rows above: (2, 3) holds the sample of
            // (2, 1).
            const uint32_t from_y = moved ? y - 2 : y;
            // Row 1 has no odd row above it to receive pixels from, and its own have gone to row
            // 3.
            if (moved && y == 1) {
                ASSERT_EQ(pixel(256, x, y), kMark) << x << "," << y;
                continue;
            }
            ASSERT_EQ(pixel(256, x, y), visn::reference_pixel(macroblock_luma(x, from_y), 128, 128)) << x << "," << y;
        }
    }
    EXPECT_EQ(pixel(256, 2, 17), visn::reference_pixel(macroblock_luma(2, 15), 128, 128));
    EXPECT_EQ(pixel(256, 0, 16), kMark);
}

TEST_P(VisnFrames, ANewPitchRewritesTheRowOffsetsOfTheSoftwareBuildOnly) {
    std::mt19937 random(396);
    const FrameHeader header{32, 16, 65, 0};
    std::vector<FrameBlock> blocks = random_blocks(random, 2, 4, 30);
    put_frame(header, blocks);
    mark_dest(300, 17);
    decode_b(300);
    const Picture expected = visn::reference_picture(header, blocks, Layout::macroblocks_16);
    uint32_t fields[4];
    // Field m holds the distance in bytes from a pixel pair in an even row to the start of pair m
    // in the row below: the row's bytes plus 4 * m.
    for (uint32_t m = 0; m < 4; ++m) fields[m] = read32(ctx, at::converter_row_offsets[m][build()]);
    if (build() == EngineBuild::software) {
        EXPECT_EQ(fields[0], 600u);
        EXPECT_EQ(fields[3], 612u);
        expect_picture(expected, 300, "pitch 300");
        // Going back to 256 shows that the fields follow every change of pitch, not just the
        // first.
        decode_b(256);
        EXPECT_EQ(read32(ctx, at::converter_row_offsets[0][build()]), 0x200u);
        EXPECT_EQ(read32(ctx, at::converter_row_offsets[3][build()]), 0x20cu);
        // set_row_offsets has one address instead of one per build, so it can be run only inside
        // this branch.
        VisnRegisters in{320, 1, 2, 3, 4, 5, 6};
        VisnRegisters out = run(at::set_row_offsets, in);
        EXPECT_EQ(out.eax, 320u);
        for (uint32_t m = 0; m < 4; ++m) EXPECT_EQ(read32(ctx, at::converter_row_offsets[m][build()]), 640 + 4 * m);
        return;
    }
    // The 3dfx build keeps the offsets it holds: every odd row lands 512 bytes after the row above it.
    EXPECT_EQ(fields[0], 0x200u);
    EXPECT_EQ(fields[3], 0x20cu);
    for (uint32_t y = 0; y < 16; y += 2)
        for (uint32_t x = 0; x < 32; ++x) {
            ASSERT_EQ(pixel(300, x, y), expected.at(x, y)) << x << "," << y;
            // Row pairs still advance by the real pitch of 600 bytes a row. The 64 bytes of an odd
            // row end at 512 + 64 = 576, before the next row starts, so nothing overlaps.
            ASSERT_EQ(read16(ctx, kDest + 600 * y + 512 + 2 * x), expected.at(x, y + 1)) << x << "," << y + 1;
        }
}

RECOMP_BOTH_BUILDS(VisnFrames);

// The builds side by side in one guest memory.
class VisnBothBuilds : public GuestTest {
protected:
    // The guest functions of both builds are registered together, and the test names the build
    // through the address it calls.
    VisnBothBuilds() { install_guest_functions(ctx, registered_guest_functions()); }
};

TEST_F(VisnBothBuilds, GiveIdenticalPixelsAtPitch256) {
    std::mt19937 random(395);
    const FrameHeader header{128, 64, 77, 2};
    // 128 x 64 pixels are 8 * 4 areas of 2 * 2 units, 128 units in all.
    std::vector<FrameBlock> blocks = random_blocks(random, 8 * 2 * 4 * 2, 1, 63);
    std::vector<uint8_t> bytes = visn::encode_frame(header, kCodes, blocks);
    std::vector<std::vector<uint8_t>> pictures;
    for (EngineBuild b : kEngineBuilds) {
        put_dll_data(ctx, b);
        VisnRegisters in;
        in.eax = kFormat565;
        call_with_registers(ctx, at::video_init_tables[b], in);
        put_bytes(kFrame, bytes.data(), bytes.size());
        // The marks are laid again for each build; otherwise the second could pass on pixels the
        // first one left.
        std::vector<uint8_t> marks(2 * 256 * 65, 0xCC);
        put_bytes(kDest, marks.data(), marks.size());
        in = VisnRegisters{256, 0, 0, 0, kFrame, kDest, 0};
        call_with_registers(ctx, at::decode_video_frame_b[b], in);
        pictures.push_back(get_bytes(kDest, marks.size()));
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    // Two builds that both refused the frame would leave equal marks, so equality alone is not
    // enough.
    EXPECT_NE(pictures[0], std::vector<uint8_t>(pictures[0].size(), 0xCC));
}

}  // namespace
}  // namespace recomp::test
