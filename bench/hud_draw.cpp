// The map overlay over a full 42 x 42 map with every cell marked, a unit on every third cell, in the near and the
// far view: one hud_draw call per iteration, with stand-ins for the projection, the lookups and the blitter. The
// frames drawn are folded into a checksum that the benchmark reports.
#include <benchmark/benchmark.h>

#include "cpu/kit.h"
#include "cpu/registration.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;

constexpr uint32_t kHudDraw = 0x417e70;
// Each guest region holds one table, spaced so that none reaches the next: the 1764 cell records
// of 23 bytes take 40,572 bytes, the 70-byte object records 123,480, and both gaps are 0x100000. A
// larger kSide must still fit these gaps.
constexpr uint32_t kCells = 0x01000000, kObjects = 0x01100000, kEntities = 0x01200000, kSets = 0x01300000,
                   kColours = 0x01380000;
constexpr uint32_t kSide = 42, kCellCount = kSide * kSide;

uint32_t g_checksum = 0;

void answer_one(CpuContext& ctx) { return_cdecl(ctx, 1); }
// The low 16 bits of the argument index the 70-byte records, by the same number that Setup stores
// at cell + 5.
void table_d_get(CpuContext& ctx) { return_cdecl(ctx, kObjects + 70 * (arg(ctx, 0) & 0xffff)); }
// Both coordinates are read as signed and divided by 10, truncating towards zero: 400, one cell's
// step in Setup, becomes 40, and -15 becomes -1.
void transform(CpuContext& ctx) {
    uint32_t point = arg(ctx, 0), out = arg(ctx, 1);
    write32(ctx, out, static_cast<uint32_t>(read_i32(ctx, point) / 10));
    write32(ctx, out + 4, static_cast<uint32_t>(read_i32(ctx, point + 4) / 10));
    return_cdecl(ctx, 1);
}
// Cells lie row by row, so column 2 of row 1 is cell 44, at kCells + 1012. The arguments are cut
// to a byte, so -1 turns into 255 and gets 0, as does any position off the map.
void cell_at(CpuContext& ctx) {
    uint32_t c = arg(ctx, 0) & 0xff, r = arg(ctx, 1) & 0xff;
    return_cdecl(ctx, c < kSide && r < kSide ? kCells + 23 * (r * kSide + c) : 0);
}
// Ids from 200 up get 0, and so does 0xffff, which Setup writes in cells without a unit.
void entity_by_id(CpuContext& ctx) {
    uint32_t id = arg(ctx, 0) & 0xffff;
    return_cdecl(ctx, id < 200 ? kEntities + 91 * id : 0);
}
void sprite(CpuContext& ctx) {
    // Multiplying before adding makes the order of the calls count as well as their arguments;
    // arguments 0, 1, 4 and 5 enter the sum, which wraps at 32 bits.
    g_checksum = g_checksum * 31 + (arg(ctx, 1) ^ (arg(ctx, 4) << 8) ^ (arg(ctx, 5) << 20) ^ arg(ctx, 0));
    return_cdecl(ctx, 1);
}

struct Setup {
    GuestMemory memory;
    CpuContext ctx;
    // The memory base has to be in the context before the first write32 below, and the stack
    // pointer before draw pushes a call.
    explicit Setup(int32_t camera_height) {
        ctx.mem = memory.base();
        install_guest_functions(ctx, registered_guest_functions());
        ctx.esp = 0x00200000;
        for (uint32_t f : {0x404c40u}) ctx.guest_functions.insert(f, table_d_get);
        ctx.guest_functions.insert(0x403960, transform);
        ctx.guest_functions.insert(0x42f730, cell_at);
        ctx.guest_functions.insert(0x477ae0, entity_by_id);
        ctx.guest_functions.insert(0x4475d0, sprite);
        for (uint32_t f : {0x447bb0u, 0x447b20u, 0x439be0u}) ctx.guest_functions.insert(f, answer_one);

        // The switch tables: mark m takes action m mod 16, side s frame s, direction d shape d mod 5.
        const uint32_t marks[16] = {0x418254, 0x41825c, 0x418263, 0x41826b, 0x418274, 0x41827e, 0x418288, 0x418292,
                                    0x41829c, 0x4182a6, 0x4182b0, 0x4182b7, 0x4182be, 0x4182c5, 0x4182cc, 0x4182da};
        for (uint32_t i = 0; i < 16; ++i) write32(ctx, 0x418e68 + 4 * i, marks[i]);
        // The byte table starts at mark 1, hence m - 1: mark 17 is byte 16 and holds 1, which
        // picks the second entry of the table above.
        for (uint32_t m = 1; m <= 100; ++m) write8(ctx, 0x418ea8 + m - 1, static_cast<uint8_t>(m % 16));
        const uint32_t dots[4] = {0x41852a, 0x41852e, 0x418535, 0x41853c};
        for (uint32_t s = 0; s < 4; ++s) write32(ctx, 0x418f0c + 4 * s, dots[s]);

        // Four sprite sets of 64 frames (tracked handles 10 to 13) and their colour tables (20 to 23).
        for (uint32_t r = 0; r < 4; ++r) {
            uint32_t set = kSets + 0x4000 * r;
            write32(ctx, set + 12, 32);
            // The 36-byte frame records follow a 32-byte header, so 64 of them end at byte 2336,
            // well inside the 0x4000 between sets.
            for (uint32_t f = 0; f < 64; ++f) {
                write32(ctx, set + 32 + 36 * f + 0x1c, f);
                write32(ctx, set + 32 + 36 * f + 0x20, 2 * f);
            }
            write32(ctx, 0x4fd234 + 0x40c * r, 10 + r);
            write32(ctx, 0x4fd234 + 0x40c * r + 0x408, 20 + r);
            // A handle indexes 74-byte records whose pointer is at + 4: for r = 1, handle 11 leads
            // to kSets + 0x4000 and handle 21 to kColours + 512.
            write32(ctx, 0x50de50 + 74 * (10 + r) + 4, set);
            write32(ctx, 0x50de50 + 74 * (20 + r) + 4, kColours + 512 * r);
        }

        write32(ctx, 0x4feb6c, kCells);
        write32(ctx, 0x4feb70, kCellCount);
        write32(ctx, 0x4fa438, static_cast<uint32_t>(camera_height));
        write8(ctx, 0x509e32, 1);
        for (uint32_t i = 0; i < kCellCount; ++i) {
            uint32_t cell = kCells + 23 * i, c = i % kSide, r = i / kSide;
            write8(ctx, cell, static_cast<uint8_t>(1 + i % 95));
            write16(ctx, cell + 5, static_cast<uint16_t>(i));
            write16(ctx, cell + 7, 0xffff);
            write8(ctx, cell + 9, static_cast<uint8_t>(c));
            write8(ctx, cell + 10, static_cast<uint8_t>(r));
            write8(ctx, cell + 11, static_cast<uint8_t>(i % 100));
            write8(ctx, cell + 12, static_cast<uint8_t>(i % 30));
            write32(ctx, kObjects + 70 * i + 16, 3200 * c / 8);
            write32(ctx, kObjects + 70 * i + 20, 3200 * r / 8);
            // Units go on cells 0, 3, 6 and so on up to 597, with ids 0 to 199, the range
            // entity_by_id answers; the other cells keep 0xffff.
            if (i % 3 == 0 && i / 3 < 200) {
                uint32_t id = i / 3, e = kEntities + 91 * id;
                write16(ctx, cell + 7, static_cast<uint16_t>(id));
                write8(ctx, e + 21, 1);
                write8(ctx, e + 22, static_cast<uint8_t>(1 + id % 25));
                write8(ctx, e + 65, static_cast<uint8_t>(id % 7));
                write8(ctx, e + 66, static_cast<uint8_t>(c));
                write8(ctx, e + 67, static_cast<uint8_t>(r));
                // Every fifth unit gets 0xff in place of a value from 0 to 3: id 4 gives 0xff, id
                // 5 gives 1.
                write8(ctx, e + 69, static_cast<uint8_t>(id % 5 == 4 ? 0xff : id % 4));
                write8(ctx, e + 79, static_cast<uint8_t>(id % 3));
            }
        }
    }
    uint32_t draw() {
        return call_guest_cdecl(ctx, kHudDraw, {0x02000000, 1280, 0, 60, 34, 520, 340, 5, 5, 0, 1});
    }
};

void hud_draw(benchmark::State& state, int32_t camera_height) {
    Setup s(camera_height);
    uint32_t result = 1;
    // The results are ANDed, so the reported one stays 1 only if each call returns an odd value.
    for (auto _ : state) result &= s.draw();
    // The checksum of one call from a known frame counter.
    write8(s.ctx, 0x4fe264, 0);
    // The timed calls have already added to the sum, in a number the library picks, so it restarts
    // here to stay independent of the iteration count.
    g_checksum = 0;
    result &= s.draw();
    state.counters["result"] = result;
    state.counters["checksum"] = static_cast<double>(g_checksum % 1000000007u);
}
BENCHMARK_CAPTURE(hud_draw, near_view_42x42, 1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(hud_draw, far_view_42x42, 100000)->Unit(benchmark::kMicrosecond);

}  // namespace
