// Floating point of the C runtime. The x87 registers of this system hold 64-bit doubles, so every result here
// is the double result of the host's library. Where that differs from the x87 of the game's machine:
// - _ftol sees a value already rounded to a double: an 80-bit 2.9999999999999999999 that would truncate to 2
//   has become 3.0 by the time it gets here;
// - the trigonometric, exponential and logarithmic routines (fsin, fcos, fptan, fpatan, f2xm1, fyl2x on the
//   x87, in 80 bits) can differ in the last bit, and sin, cos and tan far from 0 (beyond about 2^20) differ
//   more, since the x87 reduces its argument by a 66-bit pi and the host's library exactly;
// - fmod is exact either way, so _CIfmod and fmod give the same results.
//
// _ftol and the _CI routines use the x87 stack: _ftol takes ST(0), pops it and answers edx:eax; a _CI routine
// of one argument replaces ST(0) with its result, one of two arguments takes x = ST(1) and y = ST(0), pops
// one and leaves the result in ST(0). The plain functions are cdecl with doubles on the guest stack and the
// result in ST(0).
#include <cmath>
#include <cstdint>

#include "cpu/kit.h"
#include "msvcrt/core/crt_exports.h"
#include "msvcrt/core/crt_state.h"

namespace recomp::crt {
namespace {

// The x87's integer indefinite for values that do not fit.
constexpr uint64_t kIndefinite64 = 0x8000000000000000ull;

uint64_t truncate_to_i64(double v) {
    if (!(v > -9223372036854775809.0 && v < 9223372036854775808.0)) return kIndefinite64;  // NaN too
    return static_cast<uint64_t>(static_cast<int64_t>(v));
}

// _ftol: truncation toward zero whatever the rounding mode.
void crt_ftol(CpuContext& ctx) {
    uint64_t r = truncate_to_i64(fpu_pop(ctx));
    ctx.eax = static_cast<uint32_t>(r);
    ctx.edx = static_cast<uint32_t>(r >> 32);
    ctx.esp += 4;
}

template <double (*F)(double)>
void ci_unary(CpuContext& ctx) {
    st(ctx, 0) = F(st(ctx, 0));
    ctx.esp += 4;
}
template <double (*F)(double, double)>
void ci_binary(CpuContext& ctx) {
    double y = fpu_pop(ctx);
    st(ctx, 0) = F(st(ctx, 0), y);
    ctx.esp += 4;
}

template <double (*F)(double)>
void c_unary(CpuContext& ctx) {
    return_cdecl_float(ctx, F(arg_f64(ctx, 0)));
}
template <double (*F)(double, double)>
void c_binary(CpuContext& ctx) {
    return_cdecl_float(ctx, F(arg_f64(ctx, 0), arg_f64(ctx, 2)));
}

double d_sin(double x) { return std::sin(x); }
double d_cos(double x) { return std::cos(x); }
double d_tan(double x) { return std::tan(x); }
double d_asin(double x) { return std::asin(x); }
double d_acos(double x) { return std::acos(x); }
double d_atan(double x) { return std::atan(x); }
double d_sqrt(double x) { return std::sqrt(x); }
double d_exp(double x) { return std::exp(x); }
double d_log(double x) { return std::log(x); }
double d_log10(double x) { return std::log10(x); }
double d_sinh(double x) { return std::sinh(x); }
double d_cosh(double x) { return std::cosh(x); }
double d_tanh(double x) { return std::tanh(x); }
double d_floor(double x) { return std::floor(x); }
double d_ceil(double x) { return std::ceil(x); }
double d_fabs(double x) { return std::fabs(x); }
double d_atan2(double y, double x) { return std::atan2(y, x); }
double d_fmod(double x, double y) { return std::fmod(x, y); }
double d_pow(double x, double y) { return std::pow(x, y); }
double d_hypot(double x, double y) { return std::hypot(x, y); }

// ldexp(x, n), frexp(x, int* e), modf(x, double* whole).
void crt_ldexp(CpuContext& ctx) { return_cdecl_float(ctx, std::ldexp(arg_f64(ctx, 0), arg_i32(ctx, 2))); }
void crt_frexp(CpuContext& ctx) {
    int e = 0;
    double m = std::frexp(arg_f64(ctx, 0), &e);
    write32(ctx, arg(ctx, 2), static_cast<uint32_t>(e));
    return_cdecl_float(ctx, m);
}
void crt_modf(CpuContext& ctx) {
    double whole = 0;
    double frac = std::modf(arg_f64(ctx, 0), &whole);
    write_f64(ctx, arg(ctx, 2), whole);
    return_cdecl_float(ctx, frac);
}

// rand: state := state * 214013 + 2531011, result bits 16 to 30; srand(seed) sets the state.
void crt_rand(CpuContext& ctx) {
    CrtState& s = crt_state(ctx);
    s.rand_state = s.rand_state * 214013u + 2531011u;
    return_cdecl(ctx, (s.rand_state >> 16) & 0x7FFF);
}
void crt_srand(CpuContext& ctx) {
    crt_state(ctx).rand_state = arg(ctx, 0);
    return_cdecl_void(ctx);
}

CRT_EXPORT("msvcrt.dll", "_ftol", crt_ftol);
CRT_EXPORT("msvcrt.dll", "_CIsin", ci_unary<d_sin>);
CRT_EXPORT("msvcrt.dll", "_CIcos", ci_unary<d_cos>);
CRT_EXPORT("msvcrt.dll", "_CItan", ci_unary<d_tan>);
CRT_EXPORT("msvcrt.dll", "_CIasin", ci_unary<d_asin>);
CRT_EXPORT("msvcrt.dll", "_CIacos", ci_unary<d_acos>);
CRT_EXPORT("msvcrt.dll", "_CIatan", ci_unary<d_atan>);
CRT_EXPORT("msvcrt.dll", "_CIsqrt", ci_unary<d_sqrt>);
CRT_EXPORT("msvcrt.dll", "_CIexp", ci_unary<d_exp>);
CRT_EXPORT("msvcrt.dll", "_CIlog", ci_unary<d_log>);
CRT_EXPORT("msvcrt.dll", "_CIlog10", ci_unary<d_log10>);
CRT_EXPORT("msvcrt.dll", "_CIsinh", ci_unary<d_sinh>);
CRT_EXPORT("msvcrt.dll", "_CIcosh", ci_unary<d_cosh>);
CRT_EXPORT("msvcrt.dll", "_CItanh", ci_unary<d_tanh>);
CRT_EXPORT("msvcrt.dll", "_CIatan2", ci_binary<d_atan2>);
CRT_EXPORT("msvcrt.dll", "_CIfmod", ci_binary<d_fmod>);
CRT_EXPORT("msvcrt.dll", "_CIpow", ci_binary<d_pow>);
CRT_EXPORT("msvcrt.dll", "sin", c_unary<d_sin>);
CRT_EXPORT("msvcrt.dll", "cos", c_unary<d_cos>);
CRT_EXPORT("msvcrt.dll", "tan", c_unary<d_tan>);
CRT_EXPORT("msvcrt.dll", "asin", c_unary<d_asin>);
CRT_EXPORT("msvcrt.dll", "acos", c_unary<d_acos>);
CRT_EXPORT("msvcrt.dll", "atan", c_unary<d_atan>);
CRT_EXPORT("msvcrt.dll", "sqrt", c_unary<d_sqrt>);
CRT_EXPORT("msvcrt.dll", "exp", c_unary<d_exp>);
CRT_EXPORT("msvcrt.dll", "log", c_unary<d_log>);
CRT_EXPORT("msvcrt.dll", "log10", c_unary<d_log10>);
CRT_EXPORT("msvcrt.dll", "sinh", c_unary<d_sinh>);
CRT_EXPORT("msvcrt.dll", "cosh", c_unary<d_cosh>);
CRT_EXPORT("msvcrt.dll", "tanh", c_unary<d_tanh>);
CRT_EXPORT("msvcrt.dll", "floor", c_unary<d_floor>);
CRT_EXPORT("msvcrt.dll", "ceil", c_unary<d_ceil>);
CRT_EXPORT("msvcrt.dll", "fabs", c_unary<d_fabs>);
CRT_EXPORT("msvcrt.dll", "atan2", c_binary<d_atan2>);
CRT_EXPORT("msvcrt.dll", "fmod", c_binary<d_fmod>);
CRT_EXPORT("msvcrt.dll", "pow", c_binary<d_pow>);
CRT_EXPORT("msvcrt.dll", "_hypot", c_binary<d_hypot>);
CRT_EXPORT("msvcrt.dll", "ldexp", crt_ldexp);
CRT_EXPORT("msvcrt.dll", "frexp", crt_frexp);
CRT_EXPORT("msvcrt.dll", "modf", crt_modf);
CRT_EXPORT("msvcrt.dll", "rand", crt_rand);
CRT_EXPORT("msvcrt.dll", "srand", crt_srand);

}  // namespace
}  // namespace recomp::crt
