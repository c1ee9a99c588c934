// The game's frame limiter: a busy wait on the tick count between two frame rates, and its state words.
#include "cpu/registration.h"
#include "sporewake/shell/frame_limiter.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kStarted = 0x522ed8, kRateA = 0x522edc, kRateB = 0x522ee0, kNow = 0x522ee4,
                   kLastFrame = 0x522ee8, kStatus = 0x522eec, kWaited = 0x522ef0;
constexpr uint32_t kZeroRateText = 0x4cd324, kSourceFile = 0x4cd304;

// 1000 / rate as the guest divides it (signed), compared unsigned by its callers.
uint32_t period_of(int32_t rate) { return static_cast<uint32_t>(1000 / rate); }

uint32_t read_tick(CpuContext& ctx, uint32_t here) {
    uint32_t now = call_import(ctx, kGetTickCountSlot, here);
    write32(ctx, kNow, now);
    return now;
}

}  // namespace

// int __cdecl game_frame_limiter(int rate_a, int rate_b): answers the last tick read.
//
// The launcher's limiter (mods/frame_limiter.cpp) holds this address in the function table and calls this
// translation where the game's own pacing is wanted.
//
// A rate_b of 0 or below (which the game never passes) would divide by zero or wait for weeks: such a call
// starts a new frame at once.
GUEST_FUNCTION(0x47f2e0, game_frame_limiter) {
    int32_t rate_a = arg_i32(ctx, 0), rate_b = arg_i32(ctx, 1);
    write32(ctx, kRateA, static_cast<uint32_t>(rate_a));
    write32(ctx, kRateB, static_cast<uint32_t>(rate_b));
    uint32_t now = read_tick(ctx, here);
    if (rate_a == 0) {
        report(ctx, here, {kReportFormat, kZeroRateText, 841, kSourceFile});
        return return_cdecl(ctx, now);
    }
    uint32_t last_frame = read32(ctx, kLastFrame);
    uint32_t elapsed = now - last_frame;
    bool frame_done = rate_b <= 0 || elapsed >= period_of(rate_a) || elapsed >= period_of(rate_b);
    write32(ctx, kStatus, 0);
    if (frame_done) {
        write32(ctx, kLastFrame, now);
        write32(ctx, kWaited, 0);
        return return_cdecl(ctx, now);
    }
    while (now - last_frame < period_of(rate_b)) now = read_tick(ctx, here);
    write32(ctx, kWaited, 1);
    return_cdecl(ctx, now);
}

// int __cdecl frame_limiter_reset(void): the next limiter call starts a new frame.
GUEST_FUNCTION(0x47f2c0, frame_limiter_reset) {
    write32(ctx, kStarted, 1);
    write32(ctx, kLastFrame, 0);
    write32(ctx, kStatus, 0);
    write32(ctx, kWaited, 0);
    return_cdecl(ctx, 0);
}

// int __cdecl frame_limiter_status(void)
GUEST_FUNCTION(0x47f3b0, frame_limiter_status) { return_cdecl(ctx, read32(ctx, kStatus)); }

}  // namespace sporewake
