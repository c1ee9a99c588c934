#include "host/video/frame_pacing.h"

#include <cmath>
#include <cstdio>
#include <thread>
#include <utility>

#include "host/ddraw/ddraw_state.h"
#include "host/script/frame_time.h"
#include "host/script/script_state.h"
#include "host/video/video_state.h"

namespace recomp {
namespace {

MonoClock::time_point real_now() { return MonoClock::now(); }
void real_sleep(Nanos d) { std::this_thread::sleep_for(d); }

// Sleeps with the pacing clock until target, when it is ahead; the time slept goes to asleep_seconds.
void sleep_until(HostState& host, MonoClock::time_point target) {
    MonoClock::time_point before = pacing_now();
    if (before >= target) return;
    pacing_clock().sleep_for(Nanos(target - before));
    MonoClock::time_point after = pacing_now();
    host.asleep_seconds += std::chrono::duration<double>(after - before).count();
}

// A frame shown at `shown`: its time since the frame shown before it, whichever way either was shown, goes to the
// trace line, the automation script's frame times and the timing overlay. The first frame shown has no frame
// before it and so no time.
void note_frame(CpuContext& ctx, FramePacing& pacing, MonoClock::time_point shown) {
    const std::optional<MonoClock::time_point> before = std::exchange(pacing.last_frame, shown);
    if (!before) return;
    const Nanos frame = shown - *before;
    if (ctx.import_trace_filter && *ctx.import_trace_filter == "frames") {
        char line[64];
        int n = std::snprintf(line, sizeof line, "frame took %.1f ms\n",
                              std::chrono::duration<double, std::milli>(frame).count());
        std::fwrite(line, 1, static_cast<size_t>(n), stdout);
        std::fflush(stdout);
    }
    if (!ctx.host_state().group<ScriptState>().steps.empty() && pacing.frame_times.size() <= 65535) {
        pacing.frame_times.push_back(milliseconds_f32(frame));
    }
    if (VideoState* video = video_output(ctx.host_state()).get()) push_frame_time(*video, milliseconds_f32(frame));
}

// What a held frame's target is derived from: the display's period and vertical sync and the time the frame
// counts from, which is the window's last present or, without a window, the end of the last frame held. Under
// frame time a frame is one fixed period after the last: the display's own rate and vertical sync, which follow
// the machine, leave the game's time alone.
struct PacingBasis {
    Nanos display_period = kDefaultFramePeriod;
    bool vsync = false;
    MonoClock::time_point base;
};

PacingBasis pacing_basis(HostState& host, MonoClock::time_point last_frame) {
    PacingBasis b{kDefaultFramePeriod, false, last_frame};
    VideoState* video = video_output(host).get();
    if (video && !frame_time_on()) b = PacingBasis{display_frame_period(*video), video->vsync, video->last_present};
    return b;
}

}  // namespace

PacingClock& pacing_clock() {
    static PacingClock clock{real_now, real_sleep};
    return clock;
}

MonoClock::time_point pacing_now() { return pacing_clock().now(); }

Nanos period_from_refresh(float hz) {
    if (std::isnan(hz) || hz < 24.0f) return kDefaultFramePeriod;
    return from_seconds_f32(1.0f / hz);
}

Nanos display_frame_period(const VideoState& video) {
    if (!video.sdl.SDL_GetDisplayForWindow || !video.sdl.SDL_GetCurrentDisplayMode) return kDefaultFramePeriod;
    const SDL_DisplayMode* mode = video.sdl.SDL_GetCurrentDisplayMode(video.sdl.SDL_GetDisplayForWindow(video.window));
    if (!mode) return kDefaultFramePeriod;
    return period_from_refresh(mode->refresh_rate);
}

float seconds_f32(Nanos d) {
    long long ns = d.count();
    long long secs = ns / 1'000'000'000;
    long long rest = ns % 1'000'000'000;
    return static_cast<float>(secs) + static_cast<float>(rest) / 1e9f;
}

Nanos from_seconds_f32(float seconds) {
    if (!(seconds > 0.0f)) return Nanos{0};
    return Nanos{std::llround(static_cast<double>(seconds) * 1e9)};
}

float milliseconds_f32(Nanos d) { return seconds_f32(d) * 1000.0f; }

MonoClock::time_point pacing_target(bool vsync, Nanos period, Nanos display_period, MonoClock::time_point base,
                                    MonoClock::time_point last_flip, MonoClock::time_point last_flip_target) {
    if (!vsync) return last_flip + period;
    Nanos half{display_period.count() / 2};
    MonoClock::time_point a = period < half ? base : base + (period - half);
    MonoClock::time_point b = last_flip_target + from_seconds_f32(seconds_f32(period) * 0.9f);
    return a > b ? a : b;
}

Nanos pacing_period(const std::optional<FrameLimit>& limit, Nanos display_period, MonoClock::time_point now) {
    if (limit) {
        Nanos past = now > limit->deadline ? Nanos(now - limit->deadline) : Nanos{0};
        if (past < std::chrono::milliseconds(250)) return limit->period;
    }
    return display_period;
}

void pace_flip(CpuContext& ctx) {
    HostState& host = ctx.host_state();
    FramePacing& pacing = frame_pacing(host);
    DdrawState& ddraw = ddraw_state(ctx);
    const PacingBasis b = pacing_basis(host, ddraw.last_flip);
    Nanos period = pacing_period(pacing.frame_limit, b.display_period, pacing_now());
    host.game_flips = true;

    MonoClock::time_point target =
        pacing_target(b.vsync, period, b.display_period, b.base, ddraw.last_flip, ddraw.last_flip_target);
    sleep_until(host, target);
    ddraw.last_flip_target = target;
    pacing.paced_turn = host.loop_turns;
    pacing.framed_turn = host.loop_turns;

    MonoClock::time_point now = pacing_now();
    ddraw.last_flip = now;
    note_frame(ctx, pacing, now);
}

void note_turn_paced(HostState& host) { frame_pacing(host).paced_turn = host.loop_turns; }

void pace_blit_turn(CpuContext& ctx) {
    HostState& host = ctx.host_state();
    if (!host.has_group<DdrawState>()) return;
    FramePacing& pacing = frame_pacing(host);
    const uint64_t blits = ddraw_state(ctx).primary_blits;
    const bool blitted = blits != pacing.blits_seen;
    pacing.blits_seen = blits;
    // A poll that finds a message leaves the turn open: the game handles the message and polls again before it
    // runs its next frame, and that poll finds the turn's frame counted already.
    if (!blitted || pacing.framed_turn == host.loop_turns) return;
    pacing.framed_turn = host.loop_turns;

    // A turn the frame limiter held is not held again; any other is held as a flip is, from the last turn held.
    // The hold does not wait for the window: its last present ended some time after the turn before was held, and
    // counting from it would add the present's own time to every period. The window shows every turn counted
    // here instead (blit_frames), as it shows every flip.
    if (pacing.paced_turn != host.loop_turns) {
        pacing.paced_turn = host.loop_turns;
        const PacingBasis b = pacing_basis(host, pacing.last_turn);
        Nanos period = pacing_period(pacing.frame_limit, b.display_period, pacing_now());
        MonoClock::time_point target =
            pacing_target(b.vsync, period, b.display_period, b.base, pacing.last_turn, pacing.last_turn_target);
        sleep_until(host, target);
        pacing.last_turn_target = target;
        pacing.last_turn = pacing_now();
    }
    pacing.blit_frames += 1;
    note_frame(ctx, pacing, pacing_now());
}

}  // namespace recomp
