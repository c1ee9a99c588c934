// The drawing layer's per-frame loops through the guest convention: converting a 640 x 480 picture from 8 to 16
// bits, the 2 x 2 enlargement from 320 x 240 to 640 x 480, and 1,000 clipped 32 x 32 sprite frames on the
// 16-bit display. Each benchmark folds its output into a checksum that it reports.
#include <benchmark/benchmark.h>

#include <initializer_list>

#include "cpu/guest_calls.h"
#include "cpu/kit.h"
#include "cpu/registration.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;

constexpr uint32_t kConvertRect = 0x463b70, kScale = 0x463ea0, kSpriteDraw = 0x4475d0;
constexpr uint32_t kSource = 0x00300000, kDest = 0x00400000, kTable = 0x00380000, kSet = 0x00390000;
constexpr uint32_t kClip = 0x50c220, kBlitTable = 0x50c230, kBytesPerPixel = 0x512a60;

struct Setup {
    GuestMemory memory;
    CpuContext ctx;
    Setup() {
        ctx.mem = memory.base();
        install_guest_functions(ctx, registered_guest_functions());
        ctx.esp = 0x00200000;
        // The product wraps in 32 bits and its bits 3 to 10 make the pixel, a fixed pattern that
        // varies from pixel to pixel.
        for (uint32_t i = 0; i < 640 * 480; ++i) write8(ctx, kSource + i, static_cast<uint8_t>(i * 7919u >> 3));
        // Each index gets its own 16-bit value, so a wrong look-up shows in the checksum: index 1
        // gives 0x0101 ^ 0x5A5A = 0x5B5B.
        for (uint32_t v = 0; v < 256; ++v) write16(ctx, kTable + 2 * v, static_cast<uint16_t>(v * 0x0101u ^ 0x5A5A));
        // display_value_by_index(2) through its table: one block per index.
        for (uint32_t i = 0; i < 6; ++i) write32(ctx, 0x461ee8 + 4 * i, 0x461ea0 + 8 * i);
        write8(ctx, kBytesPerPixel, 2);
        write32(ctx, kBlitTable, kTable);
        // The clip rectangle is the whole 640 x 480 display; the sprite benchmark relies on it at
        // the edges.
        write32(ctx, kClip, 0);
        write32(ctx, kClip + 4, 0);
        write32(ctx, kClip + 8, 640);
        write32(ctx, kClip + 12, 480);
        // One 32 x 32 frame, one pixel in four transparent.
        const uint32_t header[5] = {255, 1, 0, 20, 56};
        // The set is packed: five header words take 20 bytes and nine frame words 36, so the
        // pixels begin at 56. The header's last two values are these offsets and must change with
        // the layout.
        for (uint32_t i = 0; i < 5; ++i) write32(ctx, kSet + 4 * i, header[i]);
        const uint32_t frame[9] = {2, 32, 32, 0, 0, 0, 1024, 16, 16};
        for (uint32_t i = 0; i < 9; ++i) write32(ctx, kSet + 20 + 4 * i, frame[i]);
        // Exactly 256 of the 1,024 pixels are 0: an index whose low byte is 0 is a multiple of 4
        // already, so the cast makes no further zeros.
        for (uint32_t i = 0; i < 1024; ++i) write8(ctx, kSet + 56 + i, i % 4 == 0 ? 0 : static_cast<uint8_t>(i));
    }
    void call(uint32_t routine, std::initializer_list<uint32_t> args) { call_cdecl_at(ctx, routine, 0x08765430, args); }
    // Reads whole 32-bit words, so bytes should be a multiple of 4. Multiplying by 31 at each step
    // makes the order of the words count, not just their sum.
    uint32_t checksum(uint32_t address, uint32_t bytes) const {
        uint32_t sum = 0;
        for (uint32_t i = 0; i < bytes; i += 4) sum = sum * 31 + read32(ctx, address + i);
        return sum;
    }
};

void BM_ConvertRect640x480(benchmark::State& state) {
    Setup s;
    for (auto _ : state) {
        // Rows are 640 bytes apart in the source and 1,280 in the destination, as a pixel grows
        // from one byte to two.
        s.call(kConvertRect, {kSource, kDest, kTable, 640, 1280, 640, 480});
        benchmark::ClobberMemory();
    }
    state.counters["checksum"] = s.checksum(kDest, 1280 * 480);
}
BENCHMARK(BM_ConvertRect640x480)->Unit(benchmark::kMicrosecond);

void BM_Scale2x320x240(benchmark::State& state) {
    Setup s;
    for (auto _ : state) {
        s.call(kScale, {kSource, kDest, 640, 1280, 640, 240});
        benchmark::ClobberMemory();
    }
    state.counters["checksum"] = s.checksum(kDest, 1280 * 480);
}
BENCHMARK(BM_Scale2x320x240)->Unit(benchmark::kMicrosecond);

void BM_SpriteDrawClipped1000(benchmark::State& state) {
    Setup s;
    for (auto _ : state) {
        // Positions run from -16 to 623 and from -16 to 463, so sprites hang over all four edges.
        // The subtraction is unsigned: the first sprite's x is passed as 0xfffffff0, the bits of
        // -16.
        for (uint32_t n = 0; n < 1000; ++n)
            s.call(kSpriteDraw, {kSet, 0, kDest, 1280, (n * 37) % 640 - 16, (n * 53) % 480 - 16});
        benchmark::ClobberMemory();
    }
    state.counters["checksum"] = s.checksum(kDest, 1280 * 480);
}
BENCHMARK(BM_SpriteDrawClipped1000)->Unit(benchmark::kMicrosecond);

}  // namespace
