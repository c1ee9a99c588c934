/*
 * Thin services between the replaced game functions and the host: settings, notes, questions,
 * paths and file reads each pass to a host call and turn failure into an empty result. The frame
 * limiter is the one with logic of its own. It keeps the last deadline and period in the host's
 * frame pacing state, and each call waits against that deadline and then stores the next one.
 */
#include "mods/services.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "host/dialog/question_dialog.h"
#include "host/kernel32/paths.h"
#include "host/mod/guest_string.h"
#include "host/video/frame_pacing.h"
#include "host/video/player_note.h"
#include "host/video/timing_overlay.h"
#include "host/video/video_state.h"
#include "sys/regular_file.h"

namespace recomp::mods {

std::optional<uint64_t> setting_value(const CpuContext& ctx, std::string_view key) {
    for (const auto& [name, choice] : ctx.host->settings)
        if (name == key) return choice;
    return std::nullopt;
}

// The default of 1 is what makes an unknown option count as on.
bool setting_enabled(const CpuContext& ctx, std::string_view key) { return setting_value(ctx, key).value_or(1) != 0; }

void mod_note(CpuContext& ctx, std::string_view text) { player_note(*ctx.host, text); }

bool mod_ask_question(CpuContext& ctx, std::string_view title, std::string_view text, std::string_view first,
                      std::string_view second) {
    return ask_question(ctx, title, text, first, second);
}

void install_question_fonts(CpuContext& ctx, GameDialogStyle fonts) { game_dialog_style(*ctx.host) = std::move(fonts); }

std::string game_command_line(const CpuContext& ctx) {
    if (const char* command = std::getenv("RECOMP_COMMAND"); command != nullptr && is_valid_utf8(command))
        return command;
    return ctx.host->command_line;
}

std::optional<std::string> mod_host_path(const CpuContext& ctx, std::string_view guest_path) {
    HostPath mapped = map_guest_path(ctx, guest_path);
    if (!mapped.ok()) return std::nullopt;
    return mapped.path;
}

std::optional<std::vector<uint8_t>> read_host_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    // read_regular_file answers true on failure, so a true result means no bytes are returned.
    if (read_regular_file(path, kLargestReadFile, bytes)) return std::nullopt;
    return bytes;
}

void frame_limiter_wait(CpuContext& ctx, double rate) {
    // Written as a negation so that NaN is turned away too, before it reaches the division.
    if (!(rate > 0)) return;
    HostState& host = *ctx.host;
    std::optional<FrameLimit>& limit = frame_pacing(host).frame_limit;
    // Whole nanoseconds, rounded down: a rate of 60 gives 16,666,666.
    Nanos period{static_cast<int64_t>(1e9 / rate)};
    bool keeping_up = limit.has_value() && !host.game_flips;
    if (keeping_up) {
        // The shorter of the new and the stored period is used, so a raised rate takes effect in
        // this very wait.
        MonoClock::time_point target = limit->deadline + std::min(period, limit->period);
        MonoClock::time_point before = pacing_now();
        if (before < target) {
            pacing_clock().sleep_for(Nanos(target - before));
            // Adds the time that really passed, which may differ from the time asked for.
            host.asleep_seconds += std::chrono::duration<double>(pacing_now() - before).count();
        }
    }
    MonoClock::time_point now = pacing_now();
    MonoClock::time_point deadline = now;
    // With both periods 16 ms and a last deadline of 100 ms, waking at 117 gives max(116, 109) =
    // 116 and keeps the phase. Waking at 130 gives max(116, 122) = 122, and from 132 on the
    // schedule restarts at the current time.
    if (keeping_up && now < limit->deadline + 2 * limit->period)
        deadline = std::max(limit->deadline + limit->period, now - period / 2);
    limit = FrameLimit{deadline, period};
    // Cleared for each frame, so a flip by the game has to happen again to suspend the next wait.
    host.game_flips = false;
}

}  // namespace recomp::mods
