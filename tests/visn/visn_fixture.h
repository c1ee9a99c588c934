// The VISN decoder's test fixture: both engine builds, register-convention calls, and the test values of the
// decoder's DLL data (visn_data.h) laid down for the build under test.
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
#include "visn/visn_data.h"
#include "visn/visn_encoder.h"

namespace recomp::test {

namespace at = ::engine::at;

struct VisnRegisters {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0;
};

class VisnTest : public GuestTest, public ::testing::WithParamInterface<EngineBuild> {
protected:
    VisnTest() { install_guest_functions(ctx, registered_guest_functions()); }

    EngineBuild build() const { return GetParam(); }

    // Enters the routine with these registers behind a plain call; checks that it returns with a plain ret.
    VisnRegisters run(uint32_t routine, VisnRegisters in) {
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

    void put_decoder_data() { test::put_decoder_data(ctx, build()); }

    // An identity level curve (or the given one) and the test's colour coefficients, then the colour tables for
    // the pixel format.
    void put_colour_tables(uint32_t format, const std::vector<uint8_t>& curve = {}) {
        put_colour_data(ctx, build(), curve);
        VisnRegisters in;
        in.eax = format;
        run(at::video_init_table_b[build()], in);
        run(at::video_init_colour_tables[build()], {});
    }

    // A bitstream laid down in a scratch area, and the bit reader started on it as the frame driver starts it:
    // the first two words in ebp (first word on top), 32 valid bits, esi at the third word.
    static constexpr uint32_t kStream = 0x20000000;
    VisnRegisters start_reader(const visn::BitWriter& w) {
        std::vector<uint8_t> bytes = w.bytes();
        put_bytes(kStream, bytes.data(), bytes.size());
        VisnRegisters r;
        r.ebp = (static_cast<uint32_t>(read16(ctx, kStream)) << 16) | read16(ctx, kStream + 2);
        r.ecx = 32u << 8;
        r.esi = kStream + 4;
        return r;
    }
    // Bits of the stream consumed by a reader in these registers.
    static uint32_t consumed_bits(const VisnRegisters& r) { return 8 * (r.esi - kStream) - ((r.ecx >> 8) & 0xff); }

    std::vector<uint8_t> bytes_at(uint32_t address, size_t size) const { return get_bytes(address, size); }
};

}  // namespace recomp::test
