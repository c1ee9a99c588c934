// The engine's collision queries: 7,056 segment queries (1,764 cells, four each) dropped onto one object whose
// model has a floor of 100 collision polygons (a 10 x 10 grid of quads), placed by its collision stream. The
// checksum is the number of hits and the sum of the planes' constants.
#include <benchmark/benchmark.h>

#include "cpu/kit.h"
#include "cpu/registration.h"
#include "engine/collision/collision_addresses.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;
namespace at = ::engine::at;

// The engine's address tables hold an entry for each build; every look-up here uses this one
// index, so data and routines belong to the same build.
constexpr EngineBuild kBuild = EngineBuild::software;
// Guest addresses of the data laid by hand. The stack starts at 0x00200000 and grows down, away
// from them.
constexpr uint32_t kObject = 0x00300000, kModel = 0x00400000, kScratch = 0x00500000;
constexpr uint32_t kGrid = 10, kCell = 100, kCells = 42;  // 42 x 42 = 1,764 query cells

struct Setup {
    GuestMemory memory;
    CpuContext ctx;
    Setup() {
        ctx.mem = memory.base();
        install_guest_functions(ctx, registered_guest_functions());
        ctx.esp = 0x00200000;
        // The three slots at byte offsets 0, 4 and 8 match the opcodes 0, 4 and 8 of the stream
        // below: an opcode is its handler's offset in this table.
        write32(ctx, at::command_table[kBuild] + 0, at::cmd_matrix_none[kBuild]);
        write32(ctx, at::command_table[kBuild] + 4, at::cmd_collision_vertices[kBuild]);
        write32(ctx, at::command_table[kBuild] + 8, at::cmd_collision_normals[kBuild]);
        // Slot 1 of the handle table gives the model's address; the object names its model by the
        // handle 1 written at +0x08.
        write32(ctx, at::handle_table[kBuild] + 4, kModel);
        write32(ctx, kObject + 0x08, 1);
        write32(ctx, kObject + 0x0c, 2000);
        // The model: collision stream at +0x40, vertices at +0x100, normal at +0x1000, tree at +0x1100.
        const uint32_t stream = kModel + 0x40, vertices = kModel + 0x100, normals = kModel + 0x1000,
                       tree = kModel + 0x1100;
        // Offsets in the model count from the field that holds them: the stream at +0x40 is stored
        // at +0x2a as 0x16.
        write32(ctx, kModel + 0x2a, stream - (kModel + 0x2a));
        // A command takes six bytes, a 16-bit opcode and a 32-bit offset from the offset field
        // itself. The one at +0x46 that points to the vertices at +0x100 stores 0x100 - 0x48 =
        // 0xb8.
        auto command = [&](uint32_t p, int16_t opcode, uint32_t target) {
            write16(ctx, p, static_cast<uint16_t>(opcode));
            write32(ctx, p + 2, target - (p + 2));
        };
        command(stream, 0, stream + 2);
        command(stream + 6, 4, vertices);
        command(stream + 12, 8, normals);
        command(stream + 18, -1, tree);
        // Ten quads a side need eleven vertices a side, 121 in all. Neighbouring quads share them
        // by index.
        const uint32_t side = kGrid + 1;
        write16(ctx, vertices, static_cast<uint16_t>(side * side));
        for (uint32_t z = 0; z < side; ++z)
            for (uint32_t x = 0; x < side; ++x) {
                // Vertices of three 32-bit values follow the 16-bit count, row by row. The floor
                // lies at y = 0 and spans -500 to 500 in x and z.
                const uint32_t v = vertices + 2 + 12 * (z * side + x);
                write32(ctx, v, static_cast<uint32_t>(static_cast<int32_t>(x * kCell) - 500));
                write32(ctx, v + 4, 0);
                write32(ctx, v + 8, static_cast<uint32_t>(static_cast<int32_t>(z * kCell) - 500));
            }
        write16(ctx, normals, 1);
        write16(ctx, normals + 4, 0x4000);
        write16(ctx, tree, static_cast<uint16_t>(kGrid * kGrid));
        for (uint32_t z = 0; z < kGrid; ++z)
            for (uint32_t x = 0; x < kGrid; ++x) {
                // A polygon record is 0x16 bytes: 0x0e bytes of fields, then four 16-bit vertex
                // indices. The stride here must agree with the size.
                const uint32_t p = tree + 2 + 0x16 * (z * kGrid + x);
                write16(ctx, p + 2, 1);
                write32(ctx, p + 4, 0);
                write16(ctx, p + 8, 0x16);
                write16(ctx, p + 0x0c, 4);
                // The corners go round the quad, not row by row: the first polygon has the
                // vertices 0, 1, 12 and 11.
                const uint32_t corner = z * side + x;
                const uint16_t corners[4] = {static_cast<uint16_t>(corner), static_cast<uint16_t>(corner + 1),
                                             static_cast<uint16_t>(corner + 1 + side), static_cast<uint16_t>(corner + side)};
                for (uint32_t i = 0; i < 4; ++i) write16(ctx, p + 0x0e + 2 * i, corners[i]);
            }
    }
    // The routines take their arguments in registers, so the caller sets those first. The push
    // supplies the return address that a guest call instruction would have left on the stack.
    void run(uint32_t routine) {
        push32(ctx, 0x08765430);
        call_indirect(ctx, routine);
    }
};

void BM_SegmentQueriesOnAHundredPolygons(benchmark::State& state) {
    Setup s;
    const uint32_t start = kScratch, movement = kScratch + 12, planes = kScratch + 0x40;
    uint32_t hits = 0;
    int64_t constants = 0;
    for (auto _ : state) {
        // Cleared for each pass, so the reported checksum is that of one pass whatever the number
        // of iterations.
        hits = 0;
        constants = 0;
        for (uint32_t cell = 0; cell < kCells * kCells; ++cell)
            for (uint32_t q = 0; q < 4; ++q) {
                // Starts run from -525 to 518 in x and to 515 in z, so some lie beyond the floor's
                // edge. Cell 43 with q = 1 starts at (-494, 40, -495); moving by (8, -80, 4), it
                // meets y = 0 halfway, at (-490, 0, -493), inside the floor.
                const int32_t x = static_cast<int32_t>((cell % kCells) * 25 + q * 6) - 525;
                const int32_t z = static_cast<int32_t>((cell / kCells) * 25 + q * 5) - 525;
                write32(s.ctx, start, static_cast<uint32_t>(x));
                write32(s.ctx, start + 4, 40);
                write32(s.ctx, start + 8, static_cast<uint32_t>(z));
                write32(s.ctx, movement, 8);
                write32(s.ctx, movement + 4, static_cast<uint32_t>(-80));
                write32(s.ctx, movement + 8, 4);
                // Registers are set again before each call, since the routines may change them;
                // eax also brings back their results.
                s.ctx.esi = start;
                s.ctx.edi = movement;
                s.ctx.eax = 10;
                s.run(at::set_collision_segment[kBuild]);
                s.ctx.esi = kObject;
                s.ctx.ebx = 2;
                s.run(at::collide_one_object[kBuild]);
                if (s.ctx.eax == 2) {
                    s.ctx.edi = planes;
                    s.run(at::get_collision_planes[kBuild]);
                    hits += s.ctx.eax;
                    // The value at +12 follows three 32-bit values of the first plane. One
                    // constant is added a query, even when more planes are counted in hits.
                    constants += read_i32(s.ctx, planes + 12);
                }
            }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCells * kCells * 4);
    state.counters["hits"] = hits;
    state.counters["checksum"] = static_cast<double>(constants + hits);
}
BENCHMARK(BM_SegmentQueriesOnAHundredPolygons)->Unit(benchmark::kMillisecond);

}  // namespace
