// Cost of one animated model as the game drives it each frame: a NodeKind0 part's update pass and then its
// visibility pass over a tree of 50 model nodes under the root, each node fed by a position spline, a rotation
// spline and a visibility spline, all through the guest convention. The clip time moves on every frame. The
// checksum adds up the engine records' integers, so a faster pass must leave the same records.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "cpu/guest_calls.h"
#include "host/mod/guest_heap.h"
#include "support/game_fixture_model_tree.h"

namespace {

using namespace recomp;
using recomp::test::SourceFamily;
using recomp::test::SourceKey;

constexpr uint32_t kVisit = 0x49ed2c, kAttach = 0x49efa6, kUpdateEntry = 0x4a5760, kVisibilityEntry = 0x4a5770,
                   kSetChannel = 0x4a6653, kFindModel = 0x4a5e23;
constexpr uint32_t kReturnTo = 0x7E47FF00;
constexpr uint32_t kNodes = 50;

void quiet_engine(CpuContext& ctx) { return_cdecl_void(ctx); }
// The C runtime's cast for the few types a frame asks about (the tests' double looks its answers up in a map):
// a source's animated node, and the owner's ScaleInterface.
void frame_cast(CpuContext& ctx) {
    uint32_t object = arg(ctx, 0), target = arg(ctx, 3);
    uint32_t vtable = object != 0 ? read32(ctx, object) : 0;
    bool same = (vtable == recomp::test::kAnimatedVtable && target == 0x4f74a0) ||
                (vtable == 0x4b3784 && target == 0x4c0288);
    return_cdecl(ctx, same ? object : 0);
}
void quiet_advance(CpuContext& ctx) { return_stdcall_void(ctx, 1); }

struct World : recomp::test::ModelTreeTest {
    void TestBody() override {}
    CpuContext& context() { return ctx; }
    uint32_t part = 0;
    std::vector<uint32_t> trees;
    World() {
        put_model_tree_data();
        // The engine's show and hide, and the attached object's advance, without a record of their calls.
        register_function(0x7E47F000, quiet_engine);
        register_function(0x7E47F010, quiet_advance);
        put32(0x4fa4cc, 0x7E47F000);
        put32(0x4fa4a8, 0x7E47F000);
        put_words(recomp::test::kAttachedVtable + 14 * 4, {0x7E47F010});
        recomp::test::model_tree_log().resources = {{"m", 5}};

        part = make_part();
        uint32_t root = model_node("root");
        call_thiscall(kFindModel, root, {counted(), 0, part, 0});
        put32(part + 0x98, root);
        // A hierarchy of 50 nodes, three children to a node, each with a rest translation of its own.
        std::vector<uint32_t> hierarchy(kNodes);
        for (uint32_t i = kNodes; i-- > 0;) {
            std::vector<uint32_t> children;
            for (uint32_t c = 3 * i + 1; c <= 3 * i + 3 && c < kNodes; ++c) children.push_back(hierarchy[c]);
            uint32_t h = hierarchy_node(counted("m"));
            for (uint32_t child : children) {
                uint32_t node = guest_alloc(ctx, 12);
                call_thiscall(0x110011d1, node, {});
                put32(node + 8, child);
                call_thiscall(0x110011ae, h + 0x5c, {node});
            }
            write_f32(ctx, h + 0x14 + 12, 0.5f * float(i));
            hierarchy[i] = h;
        }
        for (uint32_t i = 0; i < kNodes; ++i) {
            trees.push_back(model_node("n"));
            recomp::test::model_tree_log().made.push_back(trees.back());
        }
        uint32_t g = group(hierarchy[0]);
        put32(g + 8, read32(ctx, g + 8) + 1);
        call_thiscall(kVisit, part, {g});
        const float k = 0.7071068f;
        for (uint32_t i = 0; i < kNodes; ++i) {
            float f = float(i) / kNodes;
            uint32_t channels = trees[i] - recomp::test::kModelTree + recomp::test::kModelChannel;
            call_thiscall(kSetChannel, channels,
                          {0, source(SourceFamily::position_spline,
                                     {{0, {f, 1, 2}}, {1, {2, f, 0}}, {2, {0, 3, f}}, {3, {f, 1, 2}}})});
            call_thiscall(kSetChannel, channels,
                          {1, source(SourceFamily::rotation_spline,
                                     {{0, {0, 0, 0, 1}}, {1, {0, 0, k, k}}, {2, {k, 0, 0, k}}, {3, {0, k, 0, k}}})});
            call_thiscall(kSetChannel, channels,
                          {2, source(SourceFamily::scalar_spline, {{0, {1}}, {1.5f, {f - 0.5f}}, {3, {1}}})});
        }
        recomp::test::model_tree_log().made.push_back(attached_object());
        uint32_t s = counted();
        put32(s + 8, read32(ctx, s + 8) + 1);
        call_thiscall(kAttach, part, {s, 0, 0});
        register_function(0x4ae836, frame_cast);
    }
    uint32_t checksum() {
        uint32_t sum = 0;
        for (uint32_t tree : trees) {
            uint32_t record = tree - recomp::test::kModelTree + recomp::test::kModelRecord;
            for (uint32_t at = 0x08; at < 0x70; at += 4) sum = sum * 31 + read32(ctx, record + at);
        }
        return sum;
    }
};

void BM_ModelTreeFrame(benchmark::State& state) {
    World w;
    CpuContext& ctx = w.context();
    uint32_t frame = 0;
    for (auto _ : state) {
        recomp::test::model_tree_log().now = float(frame % 180) / 60.0f;
        ++frame;
        call_thiscall_at(ctx, kUpdateEntry, w.part + recomp::test::kPartTransform, kReturnTo, {1});
        call_thiscall_at(ctx, kVisibilityEntry, w.part + recomp::test::kPartTransform, kReturnTo);
    }
    // One more frame at a fixed time, whatever the number of iterations, for a checksum that can be compared.
    recomp::test::model_tree_log().now = 1.25f;
    call_thiscall_at(ctx, kUpdateEntry, w.part + recomp::test::kPartTransform, kReturnTo, {1});
    call_thiscall_at(ctx, kVisibilityEntry, w.part + recomp::test::kPartTransform, kReturnTo);
    state.counters["checksum"] = double(w.checksum());
}
BENCHMARK(BM_ModelTreeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
