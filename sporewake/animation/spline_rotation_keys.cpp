// The control quaternions of a spline rotation track's keys, made once after each successful read from every
// key's neighbours (the first and last keys use their one neighbour twice).
#include "cpu/registration.h"
#include "sporewake/animation/animation_module.h"

namespace sporewake::animation {

using namespace recomp;

namespace {
constexpr uint32_t kKeyPrepare = 0x4ad7ab, kSquadControl = 0x4af0d1;
constexpr uint32_t kStride = 0x38, kValue = 0x08, kControlIn = 0x18, kControlOut = 0x28;
void copy_quaternion(CpuContext& ctx, uint32_t to, uint32_t from) {
    for (uint32_t i = 0; i < 16; i += 4) write32(ctx, to + i, read32(ctx, from + i));
}
}  // namespace

// void prepare_keys (), this = a SplineRotationTrack. A count without a key array prepares nothing.
GUEST_FUNCTION(0x4ad53e, spline_rotation_track_prepare_keys) {
    uint32_t track = ctx.ecx;
    {
        GuestLocals locals(ctx, 32);
        uint32_t previous = locals.at, next = previous + 16;
        for (uint32_t i = 0; i < 32; i += 4) write32(ctx, previous + i, 0);
        uint32_t key = read32(ctx, track + kTrackKeys);
        for (uint32_t i = 0; key != 0 && i < read32(ctx, track + kTrackKeyCount); ++i, key += kStride) {
            if (i != 0) copy_quaternion(ctx, previous, key - kStride + kValue);
            if (i == read32(ctx, track + kTrackKeyCount) - 1) copy_quaternion(ctx, next, previous);
            else copy_quaternion(ctx, next, key + kStride + kValue);
            if (i == 0) copy_quaternion(ctx, previous, next);
            call_thiscall_at(ctx, kKeyPrepare, key, here, {previous, next});
        }
    }
    return_stdcall_void(ctx, 0);
}

// void prepare (const Quaternion* previous, const Quaternion* next), this = a SplineRotationKey: the squad
// control point of its value into control_out, and the same words into control_in.
GUEST_FUNCTION(0x4ad7ab, spline_rotation_key_prepare) {
    uint32_t key = ctx.ecx, previous = arg(ctx, 0), next = arg(ctx, 1);
    {
        GuestLocals locals(ctx, 16);
        call_cdecl_at(ctx, kSquadControl, here, {locals.at, previous, key + kValue, next});
        copy_quaternion(ctx, key + kControlOut, locals.at);
        copy_quaternion(ctx, key + kControlIn, key + kControlOut);
    }
    return_stdcall_void(ctx, 2);
}

}  // namespace sporewake::animation
