// The sound mixer: 16 playing buffers mixed for 10 ms of audio (441 frames), as one message poll does; and the CD
// music alone, a track of two channels at 22050 Hz and one of eight channels at 192 kHz (the most channels and
// the highest rate the reader takes), decoded and mixed 10 ms at a time. The time per run against the 10 ms it
// makes is the share of one core the mixer takes at real time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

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

// A tone of ten seconds made with sox, in a folder of its own that the benchmark removes.
struct MusicFolder {
    std::filesystem::path folder;
    bool made = false;
    MusicFolder(int channels, int rate) {
        folder = std::filesystem::temp_directory_path() / ("recomp-bench-music-" + std::to_string(getpid()) + "-" +
                                                           std::to_string(channels) + "-" + std::to_string(rate));
        std::filesystem::create_directories(folder / "music");
        const std::string cmd = "sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " '" +
                                (folder / "music" / "track02.ogg").string() + "' synth 10 sine 440 2>/dev/null";
        made = std::system(cmd.c_str()) == 0;
    }
    ~MusicFolder() { std::filesystem::remove_all(folder); }
};

void BM_MixMusicFor10ms(benchmark::State& state) {
    // Made once for each layout, for the benchmark's repeated runs.
    static std::map<std::pair<int64_t, int64_t>, std::unique_ptr<MusicFolder>> made;
    std::unique_ptr<MusicFolder>& made_here = made[{state.range(0), state.range(1)}];
    if (!made_here) made_here = std::make_unique<MusicFolder>(int(state.range(0)), int(state.range(1)));
    const MusicFolder& files = *made_here;
    if (!files.made) {
        state.SkipWithError("sox could not make the track");
        return;
    }
    GuestMemory memory;
    CpuContext ctx;
    ctx.mem = memory.base();
    HostState& host = ctx.host_state();
    host.game_folder = files.folder.string();
    host.music = {{"music/Track", 0, 0}};
    AudioState& audio = audio_state(ctx);
    audio.put_audio = discard;
    MonoClock::time_point t{};
    audio.last_mix = t;
    for (auto _ : state) {
        if (!audio.music_player) {
            state.PauseTiming();
            cd_track_start(ctx, 2, 3, PlayStart{host.loop_turns, 0});
            state.ResumeTiming();
        }
        ++host.loop_turns;
        t += std::chrono::milliseconds(10);
        audio_mix(ctx, t);
    }
}
BENCHMARK(BM_MixMusicFor10ms)->Args({2, 22050})->Args({8, 192000})->Unit(benchmark::kMicrosecond);

}  // namespace
