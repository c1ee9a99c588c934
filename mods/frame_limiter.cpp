// The frame limiter the user chooses with the option frame_limiter and the F9 key: the game's own busy wait
// ("Original"), the rates the game asks for ("30"), or 60 frames a second where the game asks for 30 ("60"),
// the latter two on the sleeping schedule of frame_limiter_wait.
#include <atomic>
#include <cstdio>
#include <string>

#include "cpu/registration.h"
#include "host/video/frame_pacing.h"
#include "mods/services.h"
#include "sporewake/shell/frame_limiter.h"

namespace recomp::mods {
namespace {

// The game's limiter words: the two rates of the last call, the tick count of this frame (twice) and two
// words cleared per frame.
constexpr uint32_t kLowRate = 0x522edc, kHighRate = 0x522ee0, kNow = 0x522ee4, kLastFrame = 0x522ee8,
                   kStatus = 0x522eec, kWaited = 0x522ef0;

constexpr const char* kChoiceNames[] = {"Original", "30 FPS", "60 FPS"};

// The F9 count the last call saw: one word for the whole process.
std::atomic<uint32_t> last_presses_seen{0};

}  // namespace

// int __cdecl limit_frame_rate(int low, int high): the tick count of this frame.
//
// A low or high rate of 0 or below goes to the game's own limiter, which guards against it.
GUEST_REPLACEMENT(0x47f2e0, limit_frame_rate) {
    // The limiter holds this turn of the game's loop, whichever choice paces it: the poll does not hold it again.
    note_turn_paced(*ctx.host);
    int32_t low = arg_i32(ctx, 0), high = arg_i32(ctx, 1);
    uint32_t presses = ctx.host->frame_rate_choice;
    uint64_t configured = setting_value(ctx, "frame_limiter").value_or(1);
    uint32_t choice = static_cast<uint32_t>((configured + presses) % 3);
    if (last_presses_seen.exchange(presses) != presses)
        mod_note(ctx, std::string("Frame rate: ") + kChoiceNames[choice]);
    if (low <= 0 || high <= 0 || choice == 0) return sporewake::game_frame_limiter(ctx);

    if (ctx.import_trace_filter && *ctx.import_trace_filter == "frames" &&
        (low != read_i32(ctx, kLowRate) || high != read_i32(ctx, kHighRate))) {
        std::printf("frame limits %d to %d a second\n", low, high);
        std::fflush(stdout);
    }
    write32(ctx, kLowRate, static_cast<uint32_t>(low));
    write32(ctx, kHighRate, static_cast<uint32_t>(high));
    double rate = high == 30 && choice == 2 ? 60.0 : static_cast<double>(high);
    frame_limiter_wait(ctx, rate);
    uint32_t now = mod_tick_count(ctx);
    write32(ctx, kNow, now);
    write32(ctx, kLastFrame, now);
    write32(ctx, kStatus, 0);
    write32(ctx, kWaited, 0);
    return_cdecl(ctx, now);
}

}  // namespace recomp::mods
