// The game's one camera: CameraBlock (pitch, roll, yaw, position, target, orientation) and its saved copy. Every
// change is handed to the engine at once, and refused while a scene is queued and not yet drawn (frame_flag).
#include "cpu/registration.h"
#include "sporewake/engine_binding/engine_binding_layout.h"
#include "sporewake/engine_binding/engine_guard.h"

namespace sporewake {

using namespace recomp;

namespace {

// CameraBlock, 68 bytes (17 words).
constexpr uint32_t kCameraBlock = 0x4fa428, kSavedCameraBlock = 0x4fa098, kCameraBlockWords = 17;
constexpr uint32_t kPitch = kCameraBlock + 0x00, kRoll = kCameraBlock + 0x02, kYaw = kCameraBlock + 0x04,
                   kPosition = kCameraBlock + 0x08, kTarget = kCameraBlock + 0x14, kOrientation = kCameraBlock + 0x20;
constexpr int16_t kPitchLimit = 1024;

constexpr uint32_t kCameraSet = 0x403560;
constexpr uint32_t kRotateByScopeTable = 0x4b1060, kMoveByScopeTable = 0x4b1070, kCameraGuardText = 0x4bfce4,
                   kRefusedText = 0x4bfcfc;
constexpr uint32_t kRendSetCamera = 12, kRendRotationMatrixReversed = 13, kRendLookMatrix = 25;

bool frame_queued(const CpuContext& ctx) { return read32(ctx, kFrameFlag) != 0; }

void copy_words(CpuContext& ctx, uint32_t to, uint32_t from, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) write32(ctx, to + 4 * i, read32(ctx, from + 4 * i));
}

// Subtracts the low 16 bits of an amount from a 16-bit angle, wrapping.
void turn(CpuContext& ctx, uint32_t angle, uint32_t amount) {
    write16(ctx, angle, static_cast<uint16_t>(read16(ctx, angle) - static_cast<uint16_t>(amount)));
}

// The orientation from the three angles, then the camera to the engine.
void send_angles(CpuContext& ctx, uint32_t return_to) {
    auto angle = [&](uint32_t at) { return static_cast<uint32_t>(static_cast<int32_t>(read_i16(ctx, at))); };
    call_entry(ctx, kRendRotationMatrixReversed, return_to, {angle(kPitch), angle(kRoll), angle(kYaw), kOrientation});
    call_entry(ctx, kRendSetCamera, return_to, {kPosition, kOrientation});
}

}  // namespace

// void view_state_save(void)
GUEST_FUNCTION(0x4034f0, view_state_save) {
    copy_words(ctx, kSavedCameraBlock, kCameraBlock, kCameraBlockWords);
    return_cdecl_void(ctx);
}

// int view_state_restore(void): the saved block comes back whole; the engine is told through camera_set, whose
// result (0 while a scene is queued) is the routine's.
GUEST_FUNCTION(0x403510, view_state_restore) {
    copy_words(ctx, kCameraBlock, kSavedCameraBlock, kCameraBlockWords);
    uint32_t result = call_cdecl_at(ctx, kCameraSet, here,
                                    {read32(ctx, kPosition), read32(ctx, kPosition + 4), read32(ctx, kPosition + 8),
                                     read32(ctx, kTarget), read32(ctx, kTarget + 4), read32(ctx, kTarget + 8)});
    return_cdecl(ctx, result);
}

// int camera_set(int x, int y, int z, int tx, int ty, int tz): places the camera looking at the target; the
// angles are left as they were. 1, or 0 when refused.
GUEST_FUNCTION(0x403560, camera_set) {
    if (frame_queued(ctx)) {
        debug_report(ctx, here, 1416, kRefusedText);
        return return_cdecl(ctx, 0);
    }
    for (uint32_t i = 0; i < 3; ++i) {
        write32(ctx, kTarget + 4 * i, arg(ctx, 3 + i));
        write32(ctx, kPosition + 4 * i, arg(ctx, i));
    }
    call_entry(ctx, kRendLookMatrix, here,
               {arg(ctx, 3) - arg(ctx, 0), arg(ctx, 4) - arg(ctx, 1), arg(ctx, 5) - arg(ctx, 2), kOrientation});
    call_entry(ctx, kRendSetCamera, here, {kPosition, kOrientation});
    return_cdecl(ctx, 1);
}

// int camera_rotate_by(int dp, int droll, int dyaw): the amounts are subtracted from the angles; the pitch is
// kept within a quarter turn either way. 1, or 0 when refused.
GUEST_FUNCTION(0x403600, camera_rotate_by) {
    uint32_t dp = arg(ctx, 0), droll = arg(ctx, 1), dyaw = arg(ctx, 2);
    SehGuard guard(ctx, kRotateByScopeTable, 0);
    uint32_t result = 0;
    if (frame_queued(ctx)) {
        debug_report(ctx, here, 1538, kRefusedText);
    } else {
        guard.enter_try();
        turn(ctx, kPitch, dp);
        turn(ctx, kRoll, droll);
        turn(ctx, kYaw, dyaw);
        int16_t pitch = read_i16(ctx, kPitch);
        if (pitch < -kPitchLimit)
            write16(ctx, kPitch, static_cast<uint16_t>(-kPitchLimit));
        else if (pitch > kPitchLimit)
            write16(ctx, kPitch, static_cast<uint16_t>(kPitchLimit));
        send_angles(ctx, here);
        guard.leave_try();
        result = 1;
    }
    guard.close();
    return_cdecl(ctx, result);
}

GUEST_FUNCTION(0x4036e4, camera_rotate_by_filter) { guard_filter(ctx, kCameraGuardText, here); }
GUEST_FUNCTION(0x4036f7, camera_rotate_by_handler) {
    resume_after_guard(ctx);
    close_guard_frame(ctx);
    return_cdecl(ctx, 1);
}

// void camera_angles_get(short out[3])
GUEST_FUNCTION(0x403720, camera_angles_get) {
    uint32_t out = arg(ctx, 0);
    for (uint32_t i = 0; i < 3; ++i) write16(ctx, out + 2 * i, read16(ctx, kPitch + 2 * i));
    return_cdecl_void(ctx);
}

// void camera_get_position(int* px, int* py, int* pz)
GUEST_FUNCTION(0x403750, camera_get_position) {
    for (uint32_t i = 0; i < 3; ++i) write32(ctx, arg(ctx, i), read32(ctx, kPosition + 4 * i));
    return_cdecl_void(ctx);
}

// void camera_get(int* px, int* py, int* pz, int* ptx, int* pty, int* ptz): position, then target.
GUEST_FUNCTION(0x403780, camera_get) {
    for (uint32_t i = 0; i < 6; ++i) write32(ctx, arg(ctx, i), read32(ctx, kPosition + 4 * i));
    return_cdecl_void(ctx);
}

// int camera_move_by(int dx, int dy, int dz, int dp, int droll, int dyaw): subtracted from the position and the
// angles, no clamp. 1, or 0 when refused.
GUEST_FUNCTION(0x4037d0, camera_move_by) {
    uint32_t amounts[6];
    for (uint32_t i = 0; i < 6; ++i) amounts[i] = arg(ctx, i);
    SehGuard guard(ctx, kMoveByScopeTable, 0);
    uint32_t result = 0;
    if (frame_queued(ctx)) {
        debug_report(ctx, here, 1659, kRefusedText);
    } else {
        guard.enter_try();
        for (uint32_t i = 0; i < 3; ++i) write32(ctx, kPosition + 4 * i, read32(ctx, kPosition + 4 * i) - amounts[i]);
        turn(ctx, kPitch, amounts[3]);
        turn(ctx, kRoll, amounts[4]);
        turn(ctx, kYaw, amounts[5]);
        send_angles(ctx, here);
        guard.leave_try();
        result = 1;
    }
    guard.close();
    return_cdecl(ctx, result);
}

GUEST_FUNCTION(0x4038b3, camera_move_by_filter) { guard_filter(ctx, kCameraGuardText, here); }
GUEST_FUNCTION(0x4038c6, camera_move_by_handler) {
    resume_after_guard(ctx);
    close_guard_frame(ctx);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
