// Cost of one scene frame as the game runs it: Scene::advance(1.0) then Scene::update_members, on a scene with
// 500 members and four bindings whose nodes, handlers and members are trivial stand-ins. Each bound node queues
// one entry a step, which its handler wants, so an advance takes several steps and delivers entries.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "scene3/scene3_fixture.h"

namespace {

using namespace recomp;

constexpr uint32_t kAdvance = 0x497ba2, kUpdateMembers = 0x497a0a, kAddBinding = 0x497d1a;
constexpr uint32_t kMemberVtable = 0x7E590000, kInterfaceVtable = 0x7E590100, kMemberVbtable = 0x7E590200,
                   kHandlerVtable = 0x7E590300, kNodeVtable = 0x7E590400;

void member_noop(CpuContext& ctx) { return_stdcall_void(ctx, 0); }
void member_step(CpuContext& ctx) { return_stdcall_void(ctx, 1); }
void handler_wants(CpuContext& ctx) { return_stdcall(ctx, 0, 1); }
void handler_takes(CpuContext& ctx) { return_stdcall(ctx, 2, 1); }
void handler_dropped(CpuContext& ctx) { return_stdcall_void(ctx, 0); }
// A bound node's slot 10 (remaining, binding, entries): one entry at a quarter of the remaining time.
void node_queue(CpuContext& ctx) {
    float remaining = arg_f32(ctx, 0);
    uint32_t binding = arg(ctx, 1), list = arg(ctx, 2);
    uint32_t node = guest_alloc(ctx, 20);
    call_thiscall_at(ctx, recomp::test::kToolNodeConstruct, node, 0x7E59FF00);
    write32(ctx, node + 8, binding);
    write32(ctx, node + 12, std::bit_cast<uint32_t>(remaining > 0.3f ? remaining / 4 : remaining));
    write32(ctx, node + 16, 0);
    call_thiscall_at(ctx, recomp::test::kToolListAppend, list, 0x7E59FF00, {node});
    return_stdcall_void(ctx, 3);
}

struct World : recomp::test::Scene3Test {
    void TestBody() override {}
    CpuContext& context() { return ctx; }
    uint32_t scene = 0;
    World() {
        register_function(0x7E590010, member_noop);
        register_function(0x7E590020, member_step);
        register_function(0x7E590030, handler_wants);
        register_function(0x7E590040, handler_takes);
        register_function(0x7E590050, handler_dropped);
        register_function(0x7E590060, node_queue);
        put_words(kMemberVtable, {0, 0, 0x7E590020, 0x7E590010, 0x7E590010, 0x7E590010});
        put_words(kInterfaceVtable, {0, 0, 0, 0, 0, 0x7E590010});
        put_words(kMemberVbtable, {0, 0, 4});
        put_words(kHandlerVtable, {0, 0x7E590050, 0x7E590030, 0x7E590040});
        put_words(kNodeVtable, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7E590060});
        scene = make_scene("bench");
        for (int i = 0; i < 500; ++i) {
            uint32_t m = guest_alloc(ctx, 12);
            put_words(m, {kMemberVtable, kMemberVbtable, kInterfaceVtable});
            append_payload(scene + 0x14, m);
        }
        for (uint32_t tag = 0; tag < 4; ++tag) {
            uint32_t node = guest_alloc(ctx, 4), handler = guest_alloc(ctx, 4);
            put32(node, kNodeVtable);
            put32(handler, kHandlerVtable);
            call_thiscall(kAddBinding, scene, {tag, node, handler});
        }
    }
};

void BM_SceneAdvance(benchmark::State& state) {
    World w;
    CpuContext& ctx = w.context();
    for (auto _ : state) call_thiscall_at(ctx, kAdvance, w.scene, 0x7E59FF00, {std::bit_cast<uint32_t>(1.0f), 0});
    state.counters["time"] = std::bit_cast<float>(read32(ctx, w.scene + 0x0c));
}
BENCHMARK(BM_SceneAdvance)->Unit(benchmark::kMicrosecond);

void BM_SceneUpdateMembers(benchmark::State& state) {
    World w;
    CpuContext& ctx = w.context();
    for (auto _ : state) call_thiscall_at(ctx, kUpdateMembers, w.scene, 0x7E59FF00);
}
BENCHMARK(BM_SceneUpdateMembers)->Unit(benchmark::kMicrosecond);

}  // namespace
