// The script's reports on the run: frame rate and where the time went ("fps"), the loudest samples ("audio"),
// call counts of the translated functions ("profile", "hits"), and the memory and files held ("memory").
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>
#include <unordered_map>

#include "cpu/trace.h"
#include "host/audio/audio_state.h"
#include "host/glide/glide_state.h"
#include "host/kernel32/files.h"
#include "host/mod/guest_heap.h"
#include "host/script/functions_run.h"
#include "host/script/script_runner.h"
#include "host/script/script_state.h"
#include "host/video/frame_pacing.h"

namespace recomp {
namespace {

std::string fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// A share of the elapsed time; 0 when no time has passed.
double per(double amount, double elapsed) { return elapsed > 0 ? amount / elapsed : 0.0; }

}  // namespace

float frame_time_at(const std::vector<float>& sorted, float fraction) {
    if (sorted.empty()) return 0.0f;
    const float at = static_cast<float>(sorted.size() - 1) * fraction;
    return sorted[std::min(static_cast<size_t>(at), sorted.size() - 1)];
}

void report_fps(CpuContext& ctx) {
    HostState& host = ctx.host_state();
    ScriptState& script = host.group<ScriptState>();
    GlideState* glide = glide_state(ctx);
    const uint64_t frames = frames_shown(ctx);
    const MonoClock::time_point now = pacing_now();
    const double elapsed = std::chrono::duration<double>(now - script.report_time).count();
    const uint64_t shown = frames - script.report_frames;
    script.report_frames = frames;
    script.report_time = now;
    script_print(fixed(per(static_cast<double>(shown), elapsed), 1) + " frames a second");

    if (glide) {
        const double n = shown == 0 ? 1.0 : static_cast<double>(shown);
        script_print(fixed(per(glide->draw_seconds, elapsed) * 100, 0) + "% of the time drawing, " +
                     fixed(per(glide->lfb_seconds, elapsed) * 100, 0) + "% on 2D, " + fixed(glide->lfb_locks / n, 1) +
                     " 2D locks a frame");
        script_print("longest frame " + fixed(glide->longest_frame * 1000, 0) + " ms");
        if (glide->gl)
            script_print("a frame on the card: " + fixed(glide->draws / n, 0) + " draws (" +
                         fixed(glide->same_state_draws / n, 0) + " with the same settings as the one before), " +
                         fixed(glide->triangles_drawn / n, 0) + " triangles, " + fixed(glide->textures_sent / n, 1) +
                         " textures sent, " + fixed(static_cast<double>(glide->bytes_sent) / 1024 / n, 0) +
                         " KB sent, " + fixed(glide->reads / n, 2) + " reads");
        glide->draw_seconds = glide->lfb_seconds = glide->lfb_locks = glide->longest_frame = 0.0;
        glide->bytes_sent = 0;
        glide->draws = glide->same_state_draws = glide->triangles_drawn = glide->textures_sent = glide->reads = 0;
    }

    script_print(fixed(per(host.asleep_seconds, elapsed) * 100, 0) + "% asleep, " +
                 fixed(per(host.present_seconds, elapsed) * 100, 0) + "% putting frames on screen");
    host.asleep_seconds = 0.0;
    host.present_seconds = 0.0;

    std::vector<float> times;
    times.swap(frame_pacing(host).frame_times);
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    script_print("frames shown " + fixed(frame_time_at(times, 0.5f), 1) + " ms apart in the middle, 10% to 90% " +
                 fixed(frame_time_at(times, 0.1f), 1) + " to " + fixed(frame_time_at(times, 0.9f), 1) + ", 1% " +
                 fixed(frame_time_at(times, 0.99f), 1) + ", longest " + fixed(times.back(), 1));
}

void report_audio(CpuContext& ctx) {
    AudioState& audio = audio_state(ctx);
    script_print("sound peak " + fixed(audio.sound_peak, 3) + ", music peak " + fixed(audio.music_peak, 3));
    audio.sound_peak = 0;
    audio.music_peak = 0;
}

void start_profile(CpuContext& ctx) {
    keep_functions_run(ctx);
    ctx.function_call_counts.clear();
    ctx.in_place_counts.clear();
    ctx.replacement_call_counts.clear();
    ctx.trace_calls = true;
}

// One line per address and kind, by address: "hit" for the entries of the translated function there, "in-place"
// for its effect performed in place by callers (its own code did not run), "replacement" for the entries of the
// hand-written replacement there.
void report_hits(CpuContext& ctx, std::string_view base_text) {
    // A run that keeps the record of the functions it called goes on counting, and one that prints the calls of
    // the game's report function goes on printing them (they are seen only while calls are traced).
    ctx.trace_calls = keeps_functions_run_record(ctx) || ctx.error_function.has_value();
    const uint32_t base = static_cast<uint32_t>(script_hex(base_text));
    const std::pair<const char*, const std::unordered_map<uint32_t, uint64_t>*> kinds[] = {
        {"hit", &ctx.function_call_counts},
        {"in-place", &ctx.in_place_counts},
        {"replacement", &ctx.replacement_call_counts}};
    std::vector<std::tuple<uint32_t, size_t, uint64_t>> hits;
    for (size_t kind = 0; kind < std::size(kinds); ++kind)
        for (const auto& [address, count] : module_counts(*kinds[kind].second, base))
            hits.emplace_back(address, kind, count);
    std::sort(hits.begin(), hits.end());
    for (const auto& [address, kind, count] : hits) {
        char text[64];
        std::snprintf(text, sizeof text, "%s %06x %llu", kinds[kind].first, address - base + 0x400000u,
                      static_cast<unsigned long long>(count));
        script_print(text);
    }
}

void report_memory(CpuContext& ctx) {
    HostState& host = ctx.host_state();
    const GuestHeapFree free = guest_heap_free(ctx);
    const size_t game_files = host.has_group<FileTable>() ? host.group<FileTable>().files.size() : 0;
    uint64_t resident_pages = 0;
    {
        std::ifstream statm("/proc/self/statm");
        uint64_t total = 0;
        if (!(statm >> total >> resident_pages)) resident_pages = 0;
    }
    const long page = ::sysconf(_SC_PAGESIZE);
    const uint64_t resident_kib = resident_pages * static_cast<uint64_t>(page > 0 ? page : 4096) / 1024;
    size_t descriptors = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec))
        ++descriptors;
    char text[256];
    std::snprintf(text, sizeof text,
                  "memory: heap top %08x, %llu free blocks of %llu bytes, virtual top %08x, %zu files open, "
                  "resident %llu KiB, %zu descriptors",
                  host.heap_top, static_cast<unsigned long long>(free.blocks),
                  static_cast<unsigned long long>(free.bytes), host.virtual_alloc_top, game_files,
                  static_cast<unsigned long long>(resident_kib), descriptors);
    script_print(text);
}

}  // namespace recomp
