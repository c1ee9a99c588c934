// The value queries of the scalar and position spline parameter nodes: the cubic segment between the two cursor
// keys, whose inner control points are the key values moved along the keys' tangents by a part of the
// segment's duration, or the nearer key when the keys are not far enough apart in time. The arithmetic is the
// x87's: double, with the named intermediates rounded to float. A node that is unbound, or bound to a track
// without keys, leaves the caller's buffer unwritten.
#include <bit>

#include "cpu/registration.h"
#include "sporewake/animation/animation_module.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

constexpr uint32_t kSource = 0x34, kCursorA = 0x44, kCursorB = 0x48;
constexpr uint32_t kSpanThreshold = 0x4b38e0, kNearThreshold = 0x4b38f4, kWeight = 0x4b38f8, kOne = 0x4b38fc;
constexpr uint32_t kSplineScalarParamT = 0x4aa92a, kSplinePositionParamT = 0x4ab863,
                   kSplineRotationParamT = 0x4ac9c5;
constexpr uint32_t kSquad = 0x4aef75, kMatrixFromQuaternion = 0x4827b0, kMatrixConstructFromQuaternion = 0x482756;
// SplineRotationKey: the rotation and the two control quaternions.
constexpr uint32_t kRotationValue = 0x08, kControlIn = 0x18, kControlOut = 0x28;
constexpr uint32_t kQuaternionSize = 16, kMatrixSize = 64;
constexpr unsigned kKeyTimeSlot = 5;

// Where a spline key keeps its value and tangents, and how many components each has.
struct SplineKeyLayout {
    uint32_t value, in_tangent, out_tangent, components;
};
constexpr SplineKeyLayout kScalarSplineKey{0x08, 0x0c, 0x10, 1};
constexpr SplineKeyLayout kPositionSplineKey{0x08, 0x14, 0x20, 3};

double key_time(CpuContext& ctx, uint32_t key, uint32_t here) {
    call_virtual(ctx, key, kKeyTimeSlot, here);
    return fpu_pop(ctx);
}

float f32(double v) { return static_cast<float>(v); }

// s^3 p0 + w s^2 t p1 + w s t^2 p2 + t^3 p3 in the game's nesting; s = one - t and q = t x t come rounded.
double cubic(double w, float s, float t, float q, float p0, float p1, float p2, float p3) {
    double r = w * (double(t) * p1);
    r = double(s) * (double(s) * p0 + r);
    r = double(s) * (r + w * (double(q) * p2));
    return r + double(t) * (double(q) * p3);
}

void evaluate(CpuContext& ctx, uint32_t param_t, const SplineKeyLayout& key, uint32_t here) {
    uint32_t node = ctx.ecx, out = arg(ctx, 0);
    uint32_t a = read32(ctx, node + kCursorA), b = read32(ctx, node + kCursorB);
    if (read32(ctx, node + kSource) != 0 && a != 0 && b != 0) {
        call_thiscall_at(ctx, param_t, node, here);
        float t = f32(fpu_pop(ctx));
        float tb = f32(key_time(ctx, b, here));
        float span = f32(double(tb) - key_time(ctx, a, here));
        if (span > read_f32(ctx, kSpanThreshold)) {
            double w = read_f32(ctx, kWeight);
            float h = f32(double(span) / w);
            float s = f32(double(read_f32(ctx, kOne)) - double(t));
            float q = f32(double(t) * double(t));
            float r[3];
            for (uint32_t i = 0; i < key.components; ++i) {
                float p0 = read_f32(ctx, a + key.value + 4 * i), p3 = read_f32(ctx, b + key.value + 4 * i);
                float p1 = f32(double(p0) + double(h) * read_f32(ctx, a + key.out_tangent + 4 * i));
                float p2 = f32(double(p3) + double(h) * read_f32(ctx, b + key.in_tangent + 4 * i));
                r[i] = f32(cubic(w, s, t, q, p0, p1, p2, p3));
            }
            for (uint32_t i = 0; i < key.components; ++i) write_f32(ctx, out + 4 * i, r[i]);
        } else {
            // The nearer key, copied word for word: A up to the threshold (or unordered), else B.
            uint32_t from = !(t > read_f32(ctx, kNearThreshold)) ? a : b;
            for (uint32_t i = 0; i < key.components; ++i)
                write32(ctx, out + 4 * i, read32(ctx, from + key.value + 4 * i));
        }
    }
    return_stdcall_void(ctx, 3);
}

}  // namespace

// void evaluate (float* out, _, _), this = a node bound to a SplineScalarTrack.
GUEST_FUNCTION(0x4aa9df, spline_scalar_parameter_evaluate) {
    evaluate(ctx, kSplineScalarParamT, kScalarSplineKey, here);
}

// void evaluate (float out[3], _, _), this = a node bound to a SplinePositionTrack: one curve per component.
GUEST_FUNCTION(0x4ab918, spline_position_parameter_evaluate) {
    evaluate(ctx, kSplinePositionParamT, kPositionSplineKey, here);
}

// void evaluate (Matrix4* out, _, _), this = a node bound to a SplineRotationTrack: 64 bytes, always from the
// quaternion conversion, also for the nearer key.
GUEST_FUNCTION(0x4aca7a, spline_rotation_parameter_evaluate) {
    uint32_t node = ctx.ecx, out = arg(ctx, 0);
    uint32_t a = read32(ctx, node + kCursorA), b = read32(ctx, node + kCursorB);
    if (read32(ctx, node + kSource) != 0 && a != 0 && b != 0) {
        call_thiscall_at(ctx, kSplineRotationParamT, node, here);
        float t = f32(fpu_pop(ctx));
        float tb = f32(key_time(ctx, b, here));
        double span = double(tb) - key_time(ctx, a, here);
        GuestLocals locals(ctx, kQuaternionSize + kMatrixSize);
        uint32_t q = locals.at, m = q + kQuaternionSize;
        uint32_t value;
        if (span > double(read_f32(ctx, kSpanThreshold))) {
            value = call_cdecl_at(ctx, kSquad, here,
                                  {q, a + kRotationValue, a + kControlOut, b + kControlIn, b + kRotationValue,
                                   std::bit_cast<uint32_t>(t)});
        } else {
            value = (!(t > read_f32(ctx, kNearThreshold)) ? a : b) + kRotationValue;
        }
        enter_in_place(ctx, kMatrixConstructFromQuaternion);
        call_thiscall_at(ctx, kMatrixFromQuaternion, m, here, {value});
        for (uint32_t i = 0; i < kMatrixSize / 4; ++i) write32(ctx, out + 4 * i, read32(ctx, m + 4 * i));
    }
    return_stdcall_void(ctx, 3);
}

}  // namespace sporewake::animation
