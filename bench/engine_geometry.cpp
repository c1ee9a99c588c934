// The engine's per-vertex and per-object geometry: the vertex block over 1,000 vertices (the usual path with an
// object matrix and the camera path), the 3 x 3 fixed-point matrix product, and the register transform. Each
// benchmark folds its output into a checksum that it reports.
#include <benchmark/benchmark.h>

#include <cstring>

#include "cpu/kit.h"
#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;
namespace at = ::engine::at;

// Measures the geometry routines on fixed inputs placed in guest memory, with arguments and some
// results passed in registers. Setup writes the matrices, positions, vertex block and vector once;
// the benchmarks load the pointers a routine expects, enter it through run, and fold what it
// leaves. The vertex block takes its matrix through a pointer in guest memory, and that pointer
// alone tells its two benchmarks apart. Registers are loaded again on every pass because the
// routines share one context.
constexpr EngineBuild kBuild = EngineBuild::software;
// The areas must not overlap: the vertex block takes 2 + 12 * 1000 bytes, well short of kMatrixP,
// and each 36-byte matrix has 64 bytes to itself.
constexpr uint32_t kBlock = 0x00300000, kMatrixP = 0x00310000, kMatrixQ = 0x00310040, kOut = 0x00310080,
                   kVector = 0x003100c0, kObject = 0x00310100, kObjectMatrix = 0x00310140;
constexpr uint32_t kVertices = 1000;

struct Setup {
    GuestMemory memory;
    CpuContext ctx;
    Setup() {
        ctx.mem = memory.base();
        install_guest_functions(ctx, registered_guest_functions());
        ctx.esp = 0x00200000;
        // Integer matrices hold 1.0 as 16384, and this factor brings their entries to floats.
        write_f32(ctx, at::matrix_float_scale[kBuild], 1.0f / 16384.0f);
        write32(ctx, at::projection_distance[kBuild], 250);
        // The same distance is held as integer and as float; change both together.
        write_f32(ctx, at::projection_distance_f[kBuild], 250.0f);
        write_f32(ctx, at::view_centre_x_f[kBuild], 320.0f);
        write_f32(ctx, at::view_centre_y_f[kBuild], 240.0f);
        // A turn of 45 degrees about the second axis: 16384 * cos 45 is about 11585.
        const int32_t turned[9] = {11585, 0, -11585, 0, 16384, 0, 11585, 0, 11585};
        for (uint32_t i = 0; i < 9; ++i) {
            write32(ctx, kObjectMatrix + 4 * i, static_cast<uint32_t>(turned[i]));
            // The small offsets make P and Q differ and leave no entry zero, so every term of the
            // product counts. Entry 1, for instance, is -7 in P and 3 in Q.
            write32(ctx, kMatrixP + 4 * i, static_cast<uint32_t>(turned[i] - 7 * static_cast<int32_t>(i)));
            write32(ctx, kMatrixQ + 4 * i, static_cast<uint32_t>(turned[8 - i] + 3 * static_cast<int32_t>(i)));
            // The camera's float matrix is the same turn scaled down, 11585 becoming about 0.7071.
            write_f32(ctx, at::view_camera_matrix_f[kBuild] + 4 * i, static_cast<float>(turned[i]) / 16384.0f);
        }
        write32(ctx, at::current_position[kBuild], 100);
        write32(ctx, at::current_position[kBuild] + 4, 5000);
        write32(ctx, at::current_position[kBuild] + 8, -300);
        write32(ctx, kObject + 0x10, 2000);
        write32(ctx, kObject + 0x14, 9000);
        write32(ctx, kObject + 0x18, 100);
        write32(ctx, at::current_object[kBuild], kObject);
        // A block of 1,000 vertices; about one in eight lies behind the camera.
        write16(ctx, kBlock, static_cast<uint16_t>(kVertices));
        for (uint32_t v = 0; v < kVertices; ++v) {
            // Repeatable scatter with x in -2000..2000, y in -5600..3400 and z in -1500..1500;
            // vertex 1 is (1918, 118, -1224).
            int32_t x = static_cast<int32_t>((v * 7919u) % 4001) - 2000;
            int32_t y = static_cast<int32_t>((v * 104729u) % 9001) - 5600;
            int32_t z = static_cast<int32_t>((v * 1299709u) % 3001) - 1500;
            write32(ctx, kBlock + 2 + 12 * v, static_cast<uint32_t>(x));
            write32(ctx, kBlock + 6 + 12 * v, static_cast<uint32_t>(y));
            write32(ctx, kBlock + 10 + 12 * v, static_cast<uint32_t>(z));
        }
        write32(ctx, kVector, 1234);
        write32(ctx, kVector + 4, static_cast<uint32_t>(-5678));
        write32(ctx, kVector + 8, 91011);
    }
    // Enters a register routine with a return address, as its callers do.
    void run(uint32_t routine) {
        push32(ctx, 0x08765430);
        call_indirect(ctx, routine);
    }
    // Folds raw 32-bit words, so float results must agree bit for bit. The byte count should be a
    // multiple of 4, or the last read runs past the range; zero bytes give 0.
    uint32_t checksum(uint32_t address, uint32_t bytes) const {
        uint32_t sum = 0;
        for (uint32_t i = 0; i < bytes; i += 4) sum = sum * 31 + read32(ctx, address + i);
        return sum;
    }
};

// Each pass writes the same output arrays, so the checksum taken after the loop covers the last
// pass: 16 bytes per camera point and 8 per screen point.
void vertex_block(benchmark::State& state, bool camera_path) {
    Setup s;
    write32(s.ctx, at::current_matrix[kBuild], camera_path ? at::view_camera_matrix[kBuild] : kObjectMatrix);
    for (auto _ : state) {
        s.ctx.esi = kBlock;
        s.run(at::cmd_vertices[kBuild]);
    }
    uint32_t sum = s.checksum(at::vertex_camera_points[kBuild], 16 * kVertices) ^
                   s.checksum(at::vertex_screen_points[kBuild], 8 * kVertices);
    state.counters["checksum"] = static_cast<double>(sum);
    // The rate is vertices per second, and inverting it gives seconds per vertex: 1,000 passes in
    // 0.01 s make 1e-8, or 10 ns.
    state.counters["ns_per_vertex"] = benchmark::Counter(static_cast<double>(state.iterations()) * kVertices,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_CmdVerticesUsualPath(benchmark::State& state) { vertex_block(state, false); }
void BM_CmdVerticesCameraPath(benchmark::State& state) { vertex_block(state, true); }
BENCHMARK(BM_CmdVerticesUsualPath);
BENCHMARK(BM_CmdVerticesCameraPath);

void BM_MatrixMultiply(benchmark::State& state) {
    Setup s;
    uint32_t sum = 0;
    for (auto _ : state) {
        s.ctx.esi = kMatrixP;
        s.ctx.ebx = kMatrixQ;
        s.ctx.edi = kOut;
        s.run(at::matrix_multiply[kBuild]);
        // Offset 16 is entry 4, the middle of the 3 x 3 result; the whole matrix joins the
        // checksum after the loop.
        sum += read32(s.ctx, kOut + 16);
    }
    state.counters["checksum"] = static_cast<double>(sum ^ s.checksum(kOut, 36));
}
BENCHMARK(BM_MatrixMultiply);

void BM_TransformVectorRegs(benchmark::State& state) {
    Setup s;
    uint32_t sum = 0;
    for (auto _ : state) {
        s.ctx.esi = kVector;
        // ebx carries the matrix address in and part of the result out, so leaving this load out
        // of the loop would hand the next pass a result as its pointer.
        s.ctx.ebx = kMatrixP;
        s.run(at::transform_vector_regs[kBuild]);
        sum += s.ctx.eax ^ s.ctx.ebx ^ s.ctx.ecx;
    }
    state.counters["checksum"] = static_cast<double>(sum);
}
BENCHMARK(BM_TransformVectorRegs);

}  // namespace
