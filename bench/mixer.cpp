// The sound mixer: 16 playing buffers mixed for 10 ms of audio (441 frames), as one message poll does. The time
// per run against the 10 ms it makes is the share of one core the mixer takes at real time.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "cpu/memory.h"
#include "host/audio/audio_state.h"
#include "host/mod/guest_heap.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;

bool discard(void*, const void*, int) { return true; }

void BM_Mix16BuffersFor10ms(benchmark::State& state) {
    GuestMemory memory;
    CpuContext ctx;
    ctx.mem = memory.base();
    AudioState& audio = audio_state(ctx);
    audio.put_audio = discard;
    for (uint32_t n = 0; n < 16; ++n) {
        SoundBuffer b;
        b.bits = n % 2 ? 16 : 8;
        b.channels = n % 3 ? 1 : 2;
        b.frequency = n % 2 ? 22050 : 11025;
        b.length = 64 * 1024;
        b.data = guest_alloc(ctx, b.length);
        for (uint32_t i = 0; i < b.length; ++i) write8(ctx, b.data + i, uint8_t(i * 31 + n));
        b.volume = -300.0 * n;
        b.pan = 500.0 * (int(n) - 8);
        b.playing = true;
        b.looping = true;
        audio.sound_buffers[0x20000000u + n * 16] = b;
    }
    MonoClock::time_point t{};
    audio.last_mix = t;
    for (auto _ : state) {
        t += std::chrono::milliseconds(10);
        audio_mix(ctx, t);
    }
}
BENCHMARK(BM_Mix16BuffersFor10ms)->Unit(benchmark::kMicrosecond);

}  // namespace
