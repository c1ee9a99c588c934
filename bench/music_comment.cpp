// A music track whose comment header is large, as a rip with the album's cover in its comments has it: a tone of a
// minute at 22050 Hz in two channels whose comment header holds one comment of N MB (a picture's text), against the
// same tone with a small comment (N = 0).
//
// BM_TrackStartWithAComment/<MB>: the CD music of the mixer in this process: the play of the track, then the
// mixer's runs, one a loop turn of the game and 10 ms of sound each, until the track has started (its headers are
// read, a turn's reading at a time) and 20 turns more. Manual time: the longest of those runs, the play's own
// included. Counters: turns (the runs until the track started), held_kb (the heap the process holds while the
// track plays, beyond what it held before the play).
//
// BM_LongestMenuFrameOfThe3dfxBuild/<MB>: the 3dfx build, drawn by the processor at scale 1, headless and on the
// wall clock, on the whole-run tests' synthetic game with every track of its music folder that tone (the tests'
// runner, a fresh process per case): the main menu's frames after the start's pause, some 400, over whose first
// ones the headers of the track that the menu plays are read, with every frame's time printed (RECOMP_TRACE=frames). Manual time: the longest
// of those frames. Counters: longest_ms, median_ms (of those frames) and peak_mb (the most memory the process held
// resident).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cpu/memory.h"
#include "host/audio/audio_state.h"
#include "support/ogg_files.h"
#include "synthetic_game_folder.h"
#include "sys/guest_memory.h"

namespace {

namespace fs = std::filesystem;
using namespace recomp;

// The tone of a minute with a comment of `mb` MB (0: a small one), made once for each size in a folder of its own
// that the program removes at its end.
struct CommentTrack {
    fs::path folder, file;
    bool made = false;
    explicit CommentTrack(int64_t mb) {
        folder = fs::temp_directory_path() / ("recomp-bench-comment-" + std::to_string(getpid()) + "-" +
                                              std::to_string(mb));
        fs::create_directories(folder);
        file = folder / "tone.ogg";
        const std::string cmd = "sox -n -r 22050 -c 2 '" + file.string() + "' synth 60 sine 440 2>/dev/null";
        if (std::system(cmd.c_str()) != 0) return;
        const std::vector<std::string> comments =
            mb == 0 ? std::vector<std::string>{"TITLE=tone"}
                    : std::vector<std::string>{"METADATA_BLOCK_PICTURE=" + std::string(size_t(mb) << 20, 'A')};
        test::replace_comment(file.string(), test::vorbis_comment_packet("bench", comments));
        made = true;
    }
    ~CommentTrack() { fs::remove_all(folder); }
};

const CommentTrack& comment_track(int64_t mb) {
    static std::map<int64_t, std::unique_ptr<CommentTrack>> made;
    std::unique_ptr<CommentTrack>& track = made[mb];
    if (!track) track = std::make_unique<CommentTrack>(mb);
    return *track;
}

bool discard(void*, const void*, int) { return true; }

size_t heap_in_use() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_TrackStartWithAComment(benchmark::State& state) {
    const CommentTrack& track = comment_track(state.range(0));
    if (!track.made) {
        state.SkipWithError("sox could not make the track");
        return;
    }
    fs::create_directories(track.folder / "music");
    std::error_code ec;
    fs::create_hard_link(track.file, track.folder / "music" / "track02.ogg", ec);
    using Clock = std::chrono::steady_clock;
    uint64_t turns = 0;
    double held_kb = 0;
    for (auto _ : state) {
        GuestMemory memory;
        CpuContext ctx;
        ctx.mem = memory.base();
        HostState& host = ctx.host_state();
        host.game_folder = track.folder.string();
        host.music = {{"music/Track", 0, 0}};
        AudioState& audio = audio_state(ctx);
        audio.put_audio = discard;
        MonoClock::time_point t{};
        audio.last_mix = t;
        const size_t before = heap_in_use();
        Clock::time_point start = Clock::now();
        cd_track_start(ctx, 2, 3, PlayStart{host.loop_turns, 0});
        double longest = std::chrono::duration<double>(Clock::now() - start).count();
        turns = 0;
        for (int after = 0; audio.music_player && after < 20; ++turns) {
            if (audio.music_player->started) ++after;
            ++host.loop_turns;
            t += std::chrono::milliseconds(10);
            start = Clock::now();
            audio_mix(ctx, t);
            longest = std::max(longest, std::chrono::duration<double>(Clock::now() - start).count());
        }
        if (!audio.music_player) {
            state.SkipWithError("the track did not play");
            return;
        }
        held_kb = (double(heap_in_use()) - double(before)) / 1024;
        state.SetIterationTime(longest);
    }
    state.counters["turns"] = double(turns - 20);
    state.counters["held_kb"] = held_kb;
}
// The sizes of the comment, in MB: a small one, and 1, 10 and 50 MB.
void comment_sizes(benchmark::internal::Benchmark* b) { b->ArgNames({"mb"})->Arg(0)->Arg(1)->Arg(10)->Arg(50); }

BENCHMARK(BM_TrackStartWithAComment)
    ->Apply(comment_sizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// The synthetic game written once into a folder of its own, removed at the end of the program.
bench::SyntheticGameFolder& game_folder() {
    static bench::SyntheticGameFolder folder("music-comment");
    return folder;
}

// The menu's frames from its first play, then the run ends.
constexpr const char* kMenuScript = "move:20,20 frames:400,120 quit";

void BM_LongestMenuFrameOfThe3dfxBuild(benchmark::State& state) {
    const CommentTrack& track = comment_track(state.range(0));
    if (!track.made) {
        state.SkipWithError("sox could not make the track");
        return;
    }
    const bench::SyntheticGameFolder& game = game_folder();
    const fs::path music = fs::path(game.root) / "game" / "music";
    fs::remove_all(music);
    fs::create_directories(music);
    for (const char* name : {"arack02.ogg", "arack03.ogg", "arack04.ogg", "arack05.ogg", "track02.ogg",
                             "track03.ogg", "track04.ogg", "track05.ogg"}) {
        std::error_code ec;
        fs::create_hard_link(track.file, music / name, ec);
        if (ec) {
            state.SkipWithError(("can't link the track: " + ec.message()).c_str());
            return;
        }
    }
    double longest = 0, median = 0;
    long peak_kb = 0;
    for (auto _ : state) {
        const std::vector<std::string> env{"RECOMP_HEADLESS=1", "RECOMP_GLIDE=cpu", "RECOMP_TRACE=frames",
                                           "SDL_AUDIO_DRIVER=dummy", "RECOMP_SCRIPT=" + std::string(kMenuScript),
                                           "RECOMP_OUT=" + game.root + "/out"};
        int status = -1;
        const std::string output =
            bench::run_captured(RECOMP_WHOLE_RUN_GAME, {game.root + "/game", "--addon", "--renderer=Glide", "--scale=1"},
                                env, game.root, -1, status, &peak_kb);
        if (status != 0) {
            state.SkipWithError(("the run ended with status " + std::to_string(status)).c_str());
            return;
        }
        // The frames after the menu's first play, which comes before the splash page: from the one after the
        // splash page's pause of a second and a half (no frame of the game before it is as long), in which the
        // mixer does not run.
        const size_t play = output.find("  CD play ");
        if (play == std::string::npos) {
            state.SkipWithError("the menu played no track");
            return;
        }
        std::istringstream lines(output.substr(play));
        std::string line;
        std::vector<double> frames;
        bool paused = false;
        while (std::getline(lines, line)) {
            double ms = 0;
            if (std::sscanf(line.c_str(), "frame took %lf ms", &ms) != 1) continue;
            if (paused) frames.push_back(ms);
            paused = paused || ms >= 1000;
        }
        if (frames.size() < 100) {
            state.SkipWithError(("only " + std::to_string(frames.size()) + " frames after the play").c_str());
            return;
        }
        longest = *std::max_element(frames.begin(), frames.end());
        std::nth_element(frames.begin(), frames.begin() + long(frames.size() / 2), frames.end());
        median = frames[frames.size() / 2];
        state.SetIterationTime(longest / 1000);
    }
    state.counters["longest_ms"] = longest;
    state.counters["median_ms"] = median;
    state.counters["peak_mb"] = double(peak_kb) / 1024;
}
BENCHMARK(BM_LongestMenuFrameOfThe3dfxBuild)
    ->Apply(comment_sizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
