// The VISN decoder's test fixture: both engine builds, register-convention calls, and the one place that knows
// the test values of the decoder's DLL data.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cpu/kit.h"
#include "cpu/registration.h"
#include "engine/video/visn_addresses.h"
#include "support/both_builds.h"
#include "support/guest_fixture.h"
#include "support/register_call.h"
#include "visn/visn_encoder.h"

namespace recomp::test {

namespace at = ::engine::at;

struct Registers {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0;
};

// The test's length code: complete, every code at most 6 bits.
inline const std::vector<uint8_t> kTestLengthCode = {2, 3, 4, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 4, 3, 3};

// The test's decoder data: the coded order runs down the columns (coded coefficient k at row k % 8, column k / 8),
// the quality tables fill the dequantisation entries backwards, and the prescale of coefficient j is 0x4000 + j.
inline uint8_t test_zigzag(uint32_t k) { return static_cast<uint8_t>((k % 8) * 8 + k / 8); }
inline uint8_t test_coefficient_index(uint32_t j) { return static_cast<uint8_t>(63 - j); }
inline int32_t test_prescale(uint32_t j) { return 0x4000 + static_cast<int32_t>(j); }
inline uint8_t test_base_luma(uint32_t j) { return j == 5 ? 0 : static_cast<uint8_t>(j + 1); }
inline uint8_t test_base_chroma(uint32_t j) { return static_cast<uint8_t>(3 * j); }

// The test's colour coefficients (Cr for the top field, Cb and Cr for the middle, Cb for the bottom).
inline constexpr double kTestColourCoefficients[4] = {1.5, -0.25, -0.75, 1.75};

class VisnTest : public GuestTest, public ::testing::WithParamInterface<EngineBuild> {
protected:
    VisnTest() { install_guest_functions(ctx, registered_guest_functions()); }

    EngineBuild build() const { return GetParam(); }

    // Enters the routine with these registers behind a plain call; checks that it returns with a plain ret.
    Registers run(uint32_t routine, Registers in) {
        return call_with_registers(ctx, routine, in);
    }

    ::engine::visn::CodeTables luma_code() const {
        return ::engine::visn::code_tables(at::visn_luma_code[build()], ::engine::visn::kFrameSymbols);
    }
    ::engine::visn::CodeTables chroma_code() const {
        return ::engine::visn::code_tables(at::visn_chroma_code[build()], ::engine::visn::kFrameSymbols);
    }
    ::engine::visn::CodeTables length_code() const {
        return ::engine::visn::code_tables(at::visn_length_code[build()], ::engine::visn::kLengthSymbols);
    }

    // The DLL's fixed length code, then init_default_huffman to build its tables.
    void put_length_code(const std::vector<uint8_t>& lengths = kTestLengthCode) {
        put_bytes(at::visn_length_code_default[build()], lengths.data(), lengths.size());
        run(at::init_default_huffman[build()], {});
    }

    void put_decoder_data() {
        for (uint32_t j = 0; j < 64; ++j) {
            write8(ctx, at::visn_zigzag[build()] + j, test_zigzag(j));
            write8(ctx, at::visn_coefficient_index[build()] + j, test_coefficient_index(j));
            put32(at::visn_prescale[build()] + 4 * j, static_cast<uint32_t>(test_prescale(j)));
            write8(ctx, at::visn_base_luma[build()] + j, test_base_luma(j));
            write8(ctx, at::visn_base_chroma[build()] + j, test_base_chroma(j));
        }
    }

    // An identity level curve (or the given one) and the test's colour coefficients, then the colour tables for
    // the pixel format.
    void put_colour_tables(uint32_t format, const std::vector<uint8_t>& curve = {}) {
        for (uint32_t j = 0; j < 256; ++j)
            write8(ctx, at::visn_level_curve[build()] + j, curve.empty() ? static_cast<uint8_t>(j) : curve[j]);
        for (uint32_t n = 0; n < 4; ++n)
            write_f64(ctx, at::visn_colour_coefficients[build()] + 8 * n, kTestColourCoefficients[n]);
        Registers in;
        in.eax = format;
        run(at::video_init_table_b[build()], in);
        run(at::video_init_colour_tables[build()], {});
    }

    // A bitstream laid down in a scratch area, and the bit reader started on it as the frame driver starts it:
    // the first two words in ebp (first word on top), 32 valid bits, esi at the third word.
    static constexpr uint32_t kStream = 0x20000000;
    Registers start_reader(const visn::BitWriter& w) {
        std::vector<uint8_t> bytes = w.bytes();
        put_bytes(kStream, bytes.data(), bytes.size());
        Registers r;
        r.ebp = (static_cast<uint32_t>(read16(ctx, kStream)) << 16) | read16(ctx, kStream + 2);
        r.ecx = 32u << 8;
        r.esi = kStream + 4;
        return r;
    }
    // Bits of the stream consumed by a reader in these registers.
    static uint32_t consumed_bits(const Registers& r) { return 8 * (r.esi - kStream) - ((r.ecx >> 8) & 0xff); }

    std::vector<uint8_t> bytes_at(uint32_t address, size_t size) const { return get_bytes(address, size); }
};

}  // namespace recomp::test
