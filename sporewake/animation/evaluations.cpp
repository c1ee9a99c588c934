// The value queries of the scalar and rotation parameter nodes: the two cursor keys blended by the node's
// interpolation parameter, or the nearer key when the keys are not far enough apart in time. A node that is
// unbound, or bound to a track without keys, leaves the caller's buffer unwritten.
#include <bit>

#include "cpu/registration.h"
#include "sporewake/animation/animation_module.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

constexpr uint32_t kSource = 0x34, kCursorA = 0x44, kCursorB = 0x48;
constexpr uint32_t kSpanThreshold = 0x4b38e0, kNearThreshold = 0x4b38f4;
constexpr uint32_t kScalarParamT = 0x4a7c94, kRotationParamT = 0x4a99e5;
constexpr uint32_t kSlerp = 0x4aedc7, kMatrixFromQuaternion = 0x4827b0, kMatrixConstructFromQuaternion = 0x482756;
constexpr uint32_t kKeyValue = 0x08;
constexpr unsigned kKeyTimeSlot = 5;

double key_time(CpuContext& ctx, uint32_t key, uint32_t here) {
    call_virtual(ctx, key, kKeyTimeSlot, here);
    return fpu_pop(ctx);
}
bool has_keys(const CpuContext& ctx, uint32_t node) {
    return read32(ctx, node + kSource) != 0 && read32(ctx, node + kCursorA) != 0 &&
           read32(ctx, node + kCursorB) != 0;
}
float parameter(CpuContext& ctx, uint32_t param_t, uint32_t node, uint32_t here) {
    call_thiscall_at(ctx, param_t, node, here);
    return static_cast<float>(fpu_pop(ctx));
}
// The nearer key when the span is not above the threshold: A up to the nearest-key threshold (or unordered).
uint32_t nearer_key(const CpuContext& ctx, uint32_t a, uint32_t b, float u) {
    return !(u > read_f32(ctx, kNearThreshold)) ? a : b;
}

}  // namespace

// void evaluate (float* out, _, _), this = a node bound to a ScalarTrack.
GUEST_FUNCTION(0x4a7d49, scalar_parameter_evaluate) {
    uint32_t node = ctx.ecx, out = arg(ctx, 0);
    if (has_keys(ctx, node)) {
        uint32_t a = read32(ctx, node + kCursorA), b = read32(ctx, node + kCursorB);
        float r = parameter(ctx, kScalarParamT, node, here);
        double span = key_time(ctx, b, here);
        span -= key_time(ctx, a, here);
        if (span > double(read_f32(ctx, kSpanThreshold))) {
            double from = read_f32(ctx, a + kKeyValue), to = read_f32(ctx, b + kKeyValue);
            write_f32(ctx, out, static_cast<float>(from + double(r) * (to - from)));
        } else {
            write32(ctx, out, read32(ctx, nearer_key(ctx, a, b, r) + kKeyValue));
        }
    }
    return_stdcall_void(ctx, 3);
}

// void evaluate (Matrix4* out, _, _), this = a node bound to a RotationTrack: the slerp of the cursors'
// quaternions (or the nearer key's) as a rotation matrix, 64 bytes.
GUEST_FUNCTION(0x4a9a9a, rotation_parameter_evaluate) {
    uint32_t node = ctx.ecx, out = arg(ctx, 0);
    if (has_keys(ctx, node)) {
        uint32_t a = read32(ctx, node + kCursorA), b = read32(ctx, node + kCursorB);
        float t = parameter(ctx, kRotationParamT, node, here);
        float tb = static_cast<float>(key_time(ctx, b, here));
        double span = double(tb) - key_time(ctx, a, here);
        GuestLocals locals(ctx, 16 + 64);
        uint32_t q = locals.at, m = q + 16;
        uint32_t value;
        if (span > double(read_f32(ctx, kSpanThreshold))) {
            value = call_cdecl_at(ctx, kSlerp, here,
                                  {q, a + kKeyValue, b + kKeyValue, std::bit_cast<uint32_t>(t)});
        } else {
            value = nearer_key(ctx, a, b, t) + kKeyValue;
        }
        enter_in_place(ctx, kMatrixConstructFromQuaternion);
        call_thiscall_at(ctx, kMatrixFromQuaternion, m, here, {value});
        for (uint32_t i = 0; i < 16; ++i) write32(ctx, out + 4 * i, read32(ctx, m + 4 * i));
    }
    return_stdcall_void(ctx, 3);
}

}  // namespace sporewake::animation
