// Cost of one mission-screen frame (screen3_main (1)) with the real copy_rect_words and recording stand-ins for
// the engine, head-up display, text and display calls: the picture path copies the whole 640 x 480 picture
// (614,400 bytes), the border path only the four borders around the 3D view. Reports the mean and p99.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "cpu/registration.h"
#include "host/mod/guest_heap.h"
#include "sporewake/mission_screen/mission_screen_state.h"
#include "support/game_fixture_mission_screen.h"

namespace {

using namespace recomp;
namespace ms = sporewake::mission_screen;

constexpr uint32_t kMain = 0x41a980, kPictureHandle = 5;

uint32_t g_surface = 0;
void display_begin(CpuContext& ctx) { return_cdecl(ctx, g_surface); }

struct World : recomp::test::MissionScreenTest {
    void TestBody() override {}
    World(uint32_t scene_in_picture) {
        for (const GuestFunctionEntry& e : registered_guest_functions())
            if (e.address == ms::kCopyRectWords) register_function(e.address, e.fn);
        uint32_t picture = guest_alloc(ctx, 640 * 480 * 2);
        surface = guest_alloc(ctx, 640 * 480 * 2);
        put_picture_block(kPictureHandle, picture, 640, 480, 1280);
        put32(ms::kPicture, kPictureHandle);
        put32(ms::kDisplayPitchWord, 1280);
        put_progress(1, 3, 0);
        answer(ms::kOptionsValueF8, scene_in_picture);
        g_surface = surface;
        register_function(ms::kDisplayBegin, display_begin);
    }
    void frame() {
        world().calls.clear();
        call_cdecl(kMain, {1});
    }
    uint32_t surface = 0;
};

void run(benchmark::State& state, uint32_t scene_in_picture) {
    World world(scene_in_picture);
    std::vector<double> us;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        world.frame();
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        us.push_back(elapsed * 1e6);
    }
    std::sort(us.begin(), us.end());
    state.counters["p99_us"] = us[std::min(us.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(us.size())))];
}

void BM_Screen3MainPicturePath(benchmark::State& state) { run(state, 1); }
void BM_Screen3MainBorderPath(benchmark::State& state) { run(state, 0); }
BENCHMARK(BM_Screen3MainPicturePath)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Screen3MainBorderPath)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
