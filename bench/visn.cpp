// The VISN decoder at the game's texture size: 256 x 256 frames through decode_video_frame_b in both engine builds
// (DC-only blocks, 10 coded coefficients per block, all 63), frames of 16 x 16 macroblocks through the DLL's
// decoder entry 0, and the inverse transform alone. Each benchmark reports a checksum of what it produced.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "cpu/kit.h"
#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "sys/guest_memory.h"
#include "visn/visn_data.h"
#include "visn/visn_encoder.h"

namespace {

using namespace recomp;
namespace at = ::engine::at;
namespace visn = ::recomp::test::visn;

// The pitch counts pixels: checksum reads 256 * 256 of them at two bytes each, 131,072 bytes from
// kDest.
constexpr uint32_t kFrame = 0x20000000, kDest = 0x30000000, kPitch = 256, kSide = 256;
constexpr uint32_t kReturn = 0x08765430;

std::vector<uint8_t> code_lengths(uint8_t zero_length, uint8_t escape_length) {
    // The lengths of a prefix code must keep the sum of 2^-length at or below 1. With 116 symbols
    // left at 9 bits, lengths 2 and 7 give about 0.57, and 1 and 6 about 0.91; shorter ones can
    // pass the limit.
    std::vector<uint8_t> lengths(129, 9);
    lengths[58] = zero_length;
    for (uint32_t s = 117; s <= 128; ++s) lengths[s] = escape_length;
    return lengths;
}

// Blocks of `coded` coefficients each, small levels with an escape every seventh.
std::vector<visn::FrameBlock> frame_blocks(uint32_t units, uint32_t luma, uint32_t coded) {
    std::vector<visn::FrameBlock> blocks;
    // A fixed seed gives the same blocks in every run and for both builds, which makes their
    // checksums comparable.
    uint32_t seed = 39;
    for (uint32_t u = 0; u < units; ++u) {
        // The first two blocks of a unit have the flag set and the luma blocks follow: three
        // blocks for luma 1, six for luma 4.
        for (uint32_t b = 0; b < 2 + luma; ++b) {
            visn::FrameBlock block{b < 2, 1024 + (u * 37 + b * 101) % 2048, {}};
            // Counting starts at 1, so `coded` 0 leaves the list empty and 63 is the most that an
            // 8 x 8 block has room for.
            for (uint32_t k = 1; k <= coded; ++k) {
                seed = seed * 1103515245u + 12345u;
                // Takes the high bits, since the low bits of such a generator repeat quickly.
                // Levels run from -12 to 12; the first one drawn is -3.
                const int32_t level = static_cast<int32_t>((seed >> 16) % 25) - 12;
                // The factor 40 widens the range to -480 to 480. It applies once in a block of 10
                // coefficients and nine times in one of 63.
                block.coefficients.push_back(visn::level_coefficient(k % 7 == 0 ? level * 40 : level));
            }
            blocks.push_back(block);
        }
    }
    return blocks;
}

struct Setup {
    GuestMemory memory;
    CpuContext ctx;
    EngineBuild build;
    explicit Setup(EngineBuild b) : build(b) {
        ctx.mem = memory.base();
        install_guest_functions(ctx, registered_guest_functions());
        ctx.esp = 0x00200000;
        // The DLL's data must be in guest memory before the table initialisation below runs on it.
        test::put_dll_data(ctx, build);
        ctx.eax = 0x565;
        run(at::video_init_tables[build]);
    }
    void run(uint32_t routine) {
        // Does the work of a guest call instruction: the routine's return takes this address off
        // again. Without it esp would climb by four with every pass.
        push32(ctx, kReturn);
        call_indirect(ctx, routine);
    }
    void put_frame(uint8_t type, uint32_t units, uint32_t luma, uint32_t coded) {
        const visn::FrameCodes codes{test::kTestLengthCode, code_lengths(2, 7), code_lengths(1, 6)};
        // Encoding and copying happen before the timed loop, so only decoding is measured.
        std::vector<uint8_t> bytes = visn::encode_frame({kSide, kSide, 60, type}, codes, frame_blocks(units, luma, coded));
        for (size_t i = 0; i < bytes.size(); ++i) write8(ctx, kFrame + static_cast<uint32_t>(i), bytes[i]);
    }
    void decode() {
        // Source, destination and pitch are passed in registers, which the routine may use for its
        // own work, so they are loaded for each call.
        ctx.esi = kFrame;
        ctx.edi = kDest;
        ctx.eax = kPitch;
        run(at::decode_video_frame_b[build]);
    }
    uint32_t checksum() const {
        uint32_t sum = 0;
        for (uint32_t i = 0; i < kPitch * kSide; ++i) sum = sum * 31 + read16(ctx, kDest + 2 * i);
        return sum;
    }
};

EngineBuild build_of(const benchmark::State& state) {
    // Argument 0 selects the software build, anything else glide; the build then indexes every
    // address table.
    return state.range(0) == 0 ? EngineBuild::software : EngineBuild::glide;
}

// 256 x 256 frames of 8 x 8 units through the game's entry, with `coded` coefficients in every block.
void decode_units(benchmark::State& state, uint32_t coded) {
    Setup s(build_of(state));
    // 32 * 32 = 1024 units, which with one luma block each makes 3072 blocks per frame.
    constexpr uint32_t kUnits = (kSide / 8) * (kSide / 8);
    s.put_frame(2, kUnits, 1, coded);
    for (auto _ : state) s.decode();
    // kIsRate divides the count by the elapsed time.
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["units/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kUnits, benchmark::Counter::kIsRate);
    state.counters["checksum"] = static_cast<double>(s.checksum());
    state.SetLabel(engine_build_name(s.build));
}

void BM_DecodeDcOnlyFrame(benchmark::State& state) { decode_units(state, 0); }
BENCHMARK(BM_DecodeDcOnlyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DecodeFrame10Coefficients(benchmark::State& state) { decode_units(state, 10); }
BENCHMARK(BM_DecodeFrame10Coefficients)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DecodeFrameAllCoefficients(benchmark::State& state) { decode_units(state, 63); }
BENCHMARK(BM_DecodeFrameAllCoefficients)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 256 x 256 frames of 16 x 16 macroblocks through the DLL's decoder entry 0, 10 coefficients per block.
void BM_DecodeMacroblockFrame(benchmark::State& state) {
    Setup s(build_of(state));
    constexpr uint32_t kMacroblocks = (kSide / 16) * (kSide / 16);
    // 256 macroblocks of six blocks make 1536 per frame. The frame type is 0 here instead of 2,
    // while the routine called is the same.
    s.put_frame(0, kMacroblocks, 4, 10);
    for (auto _ : state) s.decode();
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["macroblocks/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kMacroblocks, benchmark::Counter::kIsRate);
    state.counters["checksum"] = static_cast<double>(s.checksum());
    state.SetLabel(engine_build_name(s.build));
}
BENCHMARK(BM_DecodeMacroblockFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One coefficient block with every coefficient set, transformed over and over.
void BM_InverseTransform(benchmark::State& state) {
    Setup s(build_of(state));
    const uint32_t block = at::visn_coefficients[s.build];
    // Spreads the values over -200 to 200: entry 0 is -200 and entry 1 is 7919 % 401 - 200 = 100.
    // Negative ones are stored in two's complement.
    for (uint32_t i = 0; i < 64; ++i) write32(s.ctx, block + 4 * i, static_cast<uint32_t>(static_cast<int32_t>((i * 7919) % 401) - 200));
    for (auto _ : state) {
        s.ctx.esi = block;
        s.run(at::idct_8x8_aan[s.build]);
    }
    state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    uint32_t sum = 0;
    // The transform is given only its input in esi; the result is read from the build's fixed
    // sample block.
    for (uint32_t i = 0; i < 64; ++i) sum = sum * 31 + read32(s.ctx, at::visn_samples[s.build] + 4 * i);
    state.counters["checksum"] = static_cast<double>(sum);
    state.SetLabel(engine_build_name(s.build));
}
BENCHMARK(BM_InverseTransform)->Arg(0)->Arg(1);

}  // namespace
