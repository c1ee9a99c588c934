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
// ones the headers of the track that the menu plays are read, with every frame's time printed
// (RECOMP_TRACE=frames) and the loudest samples of each frame reported (the script's audio step after each
// frame). Manual time: the longest of those frames. Counters: longest_ms, median_ms (of those frames), peak_mb
// (the most memory the process held resident), heard_ms (the wall-clock time from the play to the report of the
// first frame in which the music's output is not silent: the start's pause, a second and a half, and the reading
// of the track's headers) and heard_frames (the frames reported until then, that one included).
//
// BM_LongestMenuFrameOfTheSoftwareBuild/<MB>: the same in the software build, whose menu prints its frames' times
// as the 3dfx build's does (a build that printed none would have a frame's time taken as the time from the report
// of the frame before to its own).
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

// The menu's frames from its first play, each followed by the report of its loudest samples, then the run ends.
std::string menu_script() {
    std::string script = "move:20,20";
    for (int i = 0; i < 400; ++i) script += " frames:1 audio";
    return script + " quit";
}

// The menu of the build that `switches` choose, with every track the tone of a comment of state.range(0) MB.
void menu_with_the_track(benchmark::State& state, const std::vector<std::string>& switches,
                         const std::vector<std::string>& build_env) {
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
    double longest = 0, median = 0, heard_ms = 0, heard_frames = 0;
    long peak_kb = 0;
    for (auto _ : state) {
        std::vector<std::string> env{"RECOMP_HEADLESS=1", "RECOMP_TRACE=frames", "SDL_AUDIO_DRIVER=dummy",
                                     "RECOMP_SCRIPT=" + menu_script(), "RECOMP_OUT=" + game.root + "/out"};
        env.insert(env.end(), build_env.begin(), build_env.end());
        std::vector<std::string> args{game.root + "/game", "--addon"};
        args.insert(args.end(), switches.begin(), switches.end());
        int status = -1;
        std::vector<double> line_seconds;
        const std::string output =
            bench::run_captured(RECOMP_WHOLE_RUN_GAME, args, env, game.root, -1, status, &peak_kb, &line_seconds);
        if (status != 0) {
            state.SkipWithError(("the run ended with status " + std::to_string(status)).c_str());
            return;
        }
        // The lines from the menu's first play on, which comes before the splash page, each with the time it came.
        std::istringstream lines(output);
        std::string line;
        size_t index = 0;
        bool played = false, heard = false;
        double play_at = 0, last_report = -1;
        // The frames' times as the build prints them, and as the time between two of the script's reports, one
        // a frame (for a build that prints none).
        std::vector<double> printed, reported;
        heard_ms = heard_frames = 0;
        for (; std::getline(lines, line); ++index) {
            const double at = index < line_seconds.size() ? line_seconds[index] : line_seconds.back();
            if (!played) {
                played = line.starts_with("  CD play ");
                play_at = at;
                continue;
            }
            double ms = 0, sound_peak = 0, music_peak = 0;
            if (std::sscanf(line.c_str(), "sound peak %lf, music peak %lf", &sound_peak, &music_peak) == 2) {
                if (!heard) ++heard_frames;
                if (!heard && music_peak > 0) {
                    heard = true;
                    heard_ms = (at - play_at) * 1000;
                }
                if (last_report >= 0) reported.push_back((at - last_report) * 1000);
                last_report = at;
            } else if (std::sscanf(line.c_str(), "frame took %lf ms", &ms) == 1) {
                printed.push_back(ms);
            }
        }
        if (!played) {
            state.SkipWithError("the menu played no track");
            return;
        }
        if (!heard) {
            state.SkipWithError("the music was not heard");
            return;
        }
        // The frames after the splash page's pause of a second and a half, where the build has one (no frame of
        // the game before it is as long), in which the mixer does not run.
        std::vector<double>& frames = printed.empty() ? reported : printed;
        const auto pause = std::find_if(frames.begin(), frames.end(), [](double ms) { return ms >= 1000; });
        if (pause != frames.end()) frames.erase(frames.begin(), pause + 1);
        if (frames.size() < 100) {
            state.SkipWithError(("only " + std::to_string(frames.size()) + " frames after the pause").c_str());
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
    state.counters["heard_ms"] = heard_ms;
    state.counters["heard_frames"] = heard_frames;
}

void BM_LongestMenuFrameOfThe3dfxBuild(benchmark::State& state) {
    menu_with_the_track(state, {"--renderer=Glide", "--scale=1"}, {"RECOMP_GLIDE=cpu"});
}
BENCHMARK(BM_LongestMenuFrameOfThe3dfxBuild)
    ->Apply(comment_sizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

void BM_LongestMenuFrameOfTheSoftwareBuild(benchmark::State& state) {
    menu_with_the_track(state, {"--renderer=Software"}, {});
}
BENCHMARK(BM_LongestMenuFrameOfTheSoftwareBuild)
    ->Apply(comment_sizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
