// Quaternion maths of the rotation tracks: product, inverse, slerp, squad, logarithm, exponential and the squad
// control point. x87 arithmetic in double, f32 only where the routines store; the constants are read from the
// game's data at each use and the C runtime's acos, sin, cos and atan2 are reached through their thunks.
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "cpu/registration.h"
#include "sporewake/animation/animation_module.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

constexpr uint32_t kHalfTurnA = 0x4b3c50, kThreshold = 0x4b3c58, kUnitNorm = 0x4b3c60, kOne = 0x4b3c68,
                   kHalfTurnB = 0x4b3c70, kSquadOne = 0x4b3c78, kSquadFactor = 0x4b3c80,
                   kControlFactor = 0x4b3c84;
constexpr uint32_t kAcos = 0x4af926, kSin = 0x4aea52, kCos = 0x4aea4c, kAtan2 = 0x4aea5e;
constexpr uint32_t kMultiply = 0x4aecb0, kInverse = 0x4aed3f, kSlerp = 0x4aedc7, kLog = 0x4aefd1,
                   kExp = 0x4af04b;
constexpr uint32_t kQuaternionSize = 16;

struct Quat {
    double x, y, z, w;
};
Quat load(const CpuContext& ctx, uint32_t q) {
    return {read_f32(ctx, q), read_f32(ctx, q + 4), read_f32(ctx, q + 8), read_f32(ctx, q + 12)};
}
void store(CpuContext& ctx, uint32_t q, double x, double y, double z, double w) {
    write_f32(ctx, q, static_cast<float>(x));
    write_f32(ctx, q + 4, static_cast<float>(y));
    write_f32(ctx, q + 8, static_cast<float>(z));
    write_f32(ctx, q + 12, static_cast<float>(w));
}
double f64_at(const CpuContext& ctx, uint32_t address) { return read_f64(ctx, address); }
double f32_at(const CpuContext& ctx, uint32_t address) { return read_f32(ctx, address); }

// A C runtime routine of doubles through its thunk: the arguments on the guest stack (the first lowest), the
// result from the x87 stack; the caller removes the arguments.
double crt_math(CpuContext& ctx, uint32_t thunk, std::initializer_list<double> args, uint32_t here) {
    uint32_t size = static_cast<uint32_t>(8 * args.size());
    ctx.esp -= size;
    uint32_t at = ctx.esp;
    for (double a : args) {
        write_f64(ctx, at, a);
        at += 8;
    }
    call(ctx, thunk, here);
    ctx.esp += size;
    return fpu_pop(ctx);
}

}  // namespace

// Quaternion* quat_multiply (out, a, b): out = a b.
GUEST_FUNCTION(0x4aecb0, quat_multiply) {
    uint32_t out = arg(ctx, 0);
    Quat a = load(ctx, arg(ctx, 1)), b = load(ctx, arg(ctx, 2));
    double w = ((a.w * b.w - a.y * b.y) - a.z * b.z) - a.x * b.x;
    double z = ((a.w * b.z - a.y * b.x) + a.z * b.w) + a.x * b.y;
    double y = ((a.w * b.y - a.x * b.z) + a.y * b.w) + a.z * b.x;
    double x = ((a.y * b.z - a.z * b.y) + a.w * b.x) + a.x * b.w;
    store(ctx, out, x, y, z, w);
    return_cdecl(ctx, out);
}

// Quaternion* quat_inverse (out, q): the conjugate over the squared norm; the plain conjugate (w copied as it
// is) when the norm is the game's unit.
GUEST_FUNCTION(0x4aed3f, quat_inverse) {
    uint32_t out = arg(ctx, 0), in = arg(ctx, 1);
    Quat q = load(ctx, in);
    uint32_t w_bits = read32(ctx, in + 12);
    double n = ((q.x * q.x + q.z * q.z) + q.y * q.y) + q.w * q.w;
    double unit = f64_at(ctx, kUnitNorm);
    if (n == unit || std::isnan(n) || std::isnan(unit)) {
        write_f32(ctx, out, static_cast<float>(-q.x));
        write_f32(ctx, out + 4, static_cast<float>(-q.y));
        write_f32(ctx, out + 8, static_cast<float>(-q.z));
        write32(ctx, out + 12, w_bits);
    } else {
        double r = 1.0 / n;
        store(ctx, out, -q.x * r, -q.y * r, -q.z * r, q.w * r);
    }
    return_cdecl(ctx, out);
}

// Quaternion* quat_slerp (out, a, b, float t): no shortest-arc choice; nearly opposite quaternions turn towards
// the perpendicular of a, w kept.
GUEST_FUNCTION(0x4aedc7, quat_slerp) {
    uint32_t out = arg(ctx, 0);
    Quat a = load(ctx, arg(ctx, 1));
    Quat b = load(ctx, arg(ctx, 2));
    double t = arg_f32(ctx, 3);
    double c = ((a.y * b.y + a.z * b.z) + a.w * b.w) + a.x * b.x;
    double one = f64_at(ctx, kOne), eps = f64_at(ctx, kThreshold);
    float x, y, z;
    uint32_t w_bits;
    if (!(one + c > eps)) {
        double h = f64_at(ctx, kHalfTurnA) * f64_at(ctx, kHalfTurnB);
        double k0 = crt_math(ctx, kSin, {(one - t) * h}, here);
        double k1 = crt_math(ctx, kSin, {t * h}, here);
        x = static_cast<float>(k0 * a.x - k1 * a.y);
        y = static_cast<float>(k0 * a.y + k1 * a.x);
        z = static_cast<float>(k0 * a.z - k1 * a.w);
        w_bits = read32(ctx, arg(ctx, 1) + 8);
    } else {
        double k0, k1;
        if (!(one - c > eps)) {
            k0 = one - t;
            k1 = t;
        } else {
            double angle = crt_math(ctx, kAcos, {c}, here);
            double s = crt_math(ctx, kSin, {angle}, here);
            k0 = crt_math(ctx, kSin, {(one - t) * angle}, here) / s;
            k1 = crt_math(ctx, kSin, {t * angle}, here) / s;
        }
        x = static_cast<float>(k0 * a.x + k1 * b.x);
        y = static_cast<float>(k0 * a.y + k1 * b.y);
        z = static_cast<float>(k0 * a.z + k1 * b.z);
        w_bits = std::bit_cast<uint32_t>(static_cast<float>(k0 * a.w + k1 * b.w));
    }
    write_f32(ctx, out, x);
    write_f32(ctx, out + 4, y);
    write_f32(ctx, out + 8, z);
    write32(ctx, out + 12, w_bits);
    return_cdecl(ctx, out);
}

// Quaternion* quat_squad (out, q0, s0, s1, q1, float t): slerp(slerp(q0, q1, t), slerp(s0, s1, t), 2t(1 - t)).
GUEST_FUNCTION(0x4aef75, quat_squad) {
    uint32_t out = arg(ctx, 0), q0 = arg(ctx, 1), s0 = arg(ctx, 2), s1 = arg(ctx, 3), q1 = arg(ctx, 4);
    uint32_t t_bits = arg(ctx, 5);
    double t = arg_f32(ctx, 5);
    float h = static_cast<float>(f32_at(ctx, kSquadFactor) * ((f32_at(ctx, kSquadOne) - t) * t));
    {
        GuestLocals locals(ctx, 2 * kQuaternionSize);
        uint32_t u = locals.at, v = u + kQuaternionSize;
        call_cdecl_at(ctx, kSlerp, here, {u, s0, s1, t_bits});
        call_cdecl_at(ctx, kSlerp, here, {v, q0, q1, t_bits});
        call_cdecl_at(ctx, kSlerp, here, {out, v, u, std::bit_cast<uint32_t>(h)});
    }
    return_cdecl(ctx, out);
}

// Quaternion* quat_log (out, q): the vector part scaled by atan2(s, w) / s, s its squared length; w 0.
GUEST_FUNCTION(0x4aefd1, quat_log) {
    uint32_t out = arg(ctx, 0);
    Quat q = load(ctx, arg(ctx, 1));
    double s = (q.x * q.x + q.y * q.y) + q.z * q.z;
    double a = crt_math(ctx, kAtan2, {s, q.w}, here);
    double k = (0 < s || std::isnan(s)) ? a / s : s;
    write_f32(ctx, out + 12, 0.0f);
    write_f32(ctx, out, static_cast<float>(q.x * k));
    write_f32(ctx, out + 4, static_cast<float>(q.y * k));
    write_f32(ctx, out + 8, static_cast<float>(q.z * k));
    return_cdecl(ctx, out);
}

// Quaternion* quat_exp (out, q): (v sin(s) / s, cos(s)), s the squared length of the vector part v.
GUEST_FUNCTION(0x4af04b, quat_exp) {
    uint32_t out = arg(ctx, 0);
    Quat q = load(ctx, arg(ctx, 1));
    double s = (q.z * q.z + q.y * q.y) + q.x * q.x;
    double k = s > f64_at(ctx, kThreshold) ? crt_math(ctx, kSin, {s}, here) / s : 1.0;
    double c = crt_math(ctx, kCos, {s}, here);
    store(ctx, out, q.x * k, q.y * k, q.z * k, c);
    return_cdecl(ctx, out);
}

// Quaternion* quat_squad_control (out, p, q, n): q exp(c (log(q^-1 n) + log(q^-1 p))), c the game's factor.
GUEST_FUNCTION(0x4af0d1, quat_squad_control) {
    uint32_t out = arg(ctx, 0), p = arg(ctx, 1), q = arg(ctx, 2), n = arg(ctx, 3);
    {
        GuestLocals locals(ctx, 6 * kQuaternionSize);
        uint32_t inverse = locals.at, m = inverse + 16, l1 = m + 16, l2 = l1 + 16, d = l2 + 16, e = d + 16;
        call_cdecl_at(ctx, kInverse, here, {inverse, q});
        call_cdecl_at(ctx, kMultiply, here, {m, inverse, n});
        call_cdecl_at(ctx, kLog, here, {l1, m});
        call_cdecl_at(ctx, kMultiply, here, {m, inverse, p});
        call_cdecl_at(ctx, kLog, here, {l2, m});
        for (uint32_t i = 0; i < 4; ++i) {
            float sum = static_cast<float>(double(read_f32(ctx, l2 + 4 * i)) + double(read_f32(ctx, l1 + 4 * i)));
            write_f32(ctx, d + 4 * i, static_cast<float>(double(sum) * f32_at(ctx, kControlFactor)));
        }
        call_cdecl_at(ctx, kExp, here, {e, d});
        call_cdecl_at(ctx, kMultiply, here, {out, q, e});
    }
    return_cdecl(ctx, out);
}

}  // namespace sporewake::animation
