// The game's floating-point 4 x 4 matrices (Matrix4: 16 f32, row-major, used with column vectors, translation in
// column 3), 3-vectors (Vec3: 3 f32) and quaternions (x, y, z, w). Every intermediate value is a double; each
// stored element is rounded once to the nearest f32. sin, cos, sqrt and fabs are the C runtime's, through the
// executable's import slots.
#include <cstring>

#include "cpu/guest_calls.h"
#include "cpu/registration.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kMat4Zero = 0x482768, kMat4Identity = 0x482784, kMat4FromQuaternion = 0x4827b0;
constexpr uint32_t kSinSlot = 0x52568c, kCosSlot = 0x525688, kSqrtSlot = 0x525614, kFabsSlot = 0x525694;
// Constants of the executable's data (doubles).
constexpr uint32_t kNormalizeZero = 0x4b1700, kZero = 0x4b1728, kQuaternionTwo = 0x4b1730, kQuaternionOne = 0x4b1738,
                   kInversePrecision = 0x4b1740;

// One of the C runtime's maths functions: a double on the stack, the answer on the x87 stack.
double crt_math(CpuContext& ctx, uint32_t slot, double x, uint32_t return_to) {
    uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    push32(ctx, static_cast<uint32_t>(bits >> 32));
    push32(ctx, static_cast<uint32_t>(bits));
    call(ctx, import_target(ctx, slot), return_to);
    ctx.esp += 8;
    return fpu_pop(ctx);
}

struct Matrix {
    double e[16];
};

Matrix load(const CpuContext& ctx, uint32_t m) {
    Matrix r{};
    for (uint32_t i = 0; i < 16; ++i) r.e[i] = read_f32(ctx, m + 4 * i);
    return r;
}
void store(CpuContext& ctx, uint32_t m, const Matrix& r) {
    for (uint32_t i = 0; i < 16; ++i) write_f32(ctx, m + 4 * i, static_cast<float>(r.e[i]));
}
double element(const CpuContext& ctx, uint32_t m, uint32_t i) { return read_f32(ctx, m + 4 * i); }
void set_element(CpuContext& ctx, uint32_t m, uint32_t i, double v) { write_f32(ctx, m + 4 * i, static_cast<float>(v)); }

void fill_identity(CpuContext& ctx, uint32_t m) {
    for (uint32_t i = 0; i < 16; ++i) write32(ctx, m + 4 * i, i % 5 == 0 ? 0x3f800000u : 0u);
}

// The rows' new pairs of elements for a turn of the matrix about one axis.
enum class Axis { x, y, z };
void rotate(CpuContext& ctx, uint32_t m, uint32_t angle_bits, Axis axis, uint32_t return_to) {
    if ((angle_bits << 1) == 0) return;  // +0 or -0
    float angle;
    std::memcpy(&angle, &angle_bits, sizeof angle);
    double s = crt_math(ctx, kSinSlot, angle, return_to);
    double c = crt_math(ctx, kCosSlot, angle, return_to);
    for (uint32_t r = 0; r < 4; ++r) {
        uint32_t row = m + 16 * r;
        double e0 = element(ctx, row, 0), e1 = element(ctx, row, 1), e2 = element(ctx, row, 2);
        switch (axis) {
            case Axis::x:
                set_element(ctx, row, 1, c * e1 + s * e2);
                set_element(ctx, row, 2, c * e2 - s * e1);
                break;
            case Axis::y:
                set_element(ctx, row, 0, c * e0 - s * e2);
                set_element(ctx, row, 2, s * e0 + c * e2);
                break;
            case Axis::z:
                set_element(ctx, row, 0, c * e0 + s * e1);
                set_element(ctx, row, 1, c * e1 - s * e0);
                break;
        }
    }
}

}  // namespace

// Vec3* __thiscall Vec3::normalize(void): length 1, or (1, 0, 0) when the length is the data's zero.
GUEST_FUNCTION(0x48262c, vec3_normalize) {
    uint32_t self = ctx.ecx;
    double x = read_f32(ctx, self), y = read_f32(ctx, self + 4), z = read_f32(ctx, self + 8);
    double length = crt_math(ctx, kSqrtSlot, (x * x + z * z) + y * y, here);
    if (length == read_f64(ctx, kNormalizeZero)) {
        write_f32(ctx, self, 1.0f);
        write_f32(ctx, self + 4, 0.0f);
        write_f32(ctx, self + 8, 0.0f);
    } else {
        write_f32(ctx, self, static_cast<float>(x / length));
        write_f32(ctx, self + 4, static_cast<float>(y / length));
        write_f32(ctx, self + 8, static_cast<float>(z / length));
    }
    return_stdcall(ctx, 0, self);
}

// Vec3* __cdecl vec3_cross(Vec3* out, Vec3 a, Vec3 b)
GUEST_FUNCTION(0x482695, vec3_cross) {
    uint32_t out = arg(ctx, 0);
    double ax = arg_f32(ctx, 1), ay = arg_f32(ctx, 2), az = arg_f32(ctx, 3);
    double bx = arg_f32(ctx, 4), by = arg_f32(ctx, 5), bz = arg_f32(ctx, 6);
    write_f32(ctx, out, static_cast<float>(ay * bz - az * by));
    write_f32(ctx, out + 4, static_cast<float>(az * bx - ax * bz));
    write_f32(ctx, out + 8, static_cast<float>(ax * by - ay * bx));
    return_cdecl(ctx, out);
}

// Vec3* __cdecl vec3_transform(Vec3* out, const Vec3* p, const Matrix4* m): m x (p, 1); out may be p.
GUEST_FUNCTION(0x4826d0, vec3_transform) {
    uint32_t out = arg(ctx, 0), p = arg(ctx, 1), m = arg(ctx, 2);
    double x = read_f32(ctx, p), y = read_f32(ctx, p + 4), z = read_f32(ctx, p + 8);
    auto e = [&](uint32_t i) { return element(ctx, m, i); };
    double r2 = e(8) * x + e(9) * y + e(10) * z + e(11);
    double r1 = e(4) * x + e(5) * y + e(6) * z + e(7);
    double r0 = ((e(2) * z + e(1) * y) + e(0) * x) + e(3);
    write_f32(ctx, out, static_cast<float>(r0));
    write_f32(ctx, out + 4, static_cast<float>(r1));
    write_f32(ctx, out + 8, static_cast<float>(r2));
    return_cdecl(ctx, out);
}

// Matrix4* __thiscall Matrix4::init(int mode): 0 zero, 1 identity, anything else unchanged.
GUEST_FUNCTION(0x48272e, mat4_init) {
    uint32_t self = ctx.ecx;
    int32_t mode = arg_i32(ctx, 0);
    if (mode == 0) {
        enter_in_place(ctx, kMat4Zero);
        fill_guest(ctx, self, 0, 64);
    } else if (mode == 1) {
        enter_in_place(ctx, kMat4Identity);
        fill_identity(ctx, self);
    }
    return_stdcall(ctx, 1, self);
}

// Matrix4* __thiscall Matrix4::Matrix4(const Quaternion* q)
GUEST_FUNCTION(0x482756, mat4_construct_from_quaternion) {
    uint32_t self = ctx.ecx;
    push32(ctx, arg(ctx, 0));
    ctx.ecx = self;
    call(ctx, kMat4FromQuaternion, here);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x482768, mat4_zero) {
    fill_guest(ctx, ctx.ecx, 0, 64);
    return_stdcall(ctx, 0, ctx.ecx);
}

GUEST_FUNCTION(0x482784, mat4_identity) {
    fill_identity(ctx, ctx.ecx);
    return_stdcall(ctx, 0, ctx.ecx);
}

// Matrix4* __thiscall Matrix4::from_quaternion(const Quaternion* q): the identity with q's rotation (transposed
// form, see the table below) in the upper-left 3 x 3; a zero quaternion gives the identity.
GUEST_FUNCTION(0x4827b0, mat4_from_quaternion) {
    uint32_t self = ctx.ecx, q = arg(ctx, 0);
    enter_in_place(ctx, kMat4Identity);
    fill_identity(ctx, self);
    double x = read_f32(ctx, q), y = read_f32(ctx, q + 4), z = read_f32(ctx, q + 8), w = read_f32(ctx, q + 12);
    double n = ((x * x + y * y) + w * w) + z * z;
    double f = n == read_f64(ctx, kZero) ? 0.0 : read_f64(ctx, kQuaternionTwo) / n;
    double one = read_f64(ctx, kQuaternionOne);
    double xx = f * x * x, yy = f * y * y, zz = f * z * z, xy = f * x * y, xz = f * x * z, yz = f * y * z;
    double wx = f * w * x, wy = f * w * y, wz = f * w * z;
    const double rotation[9] = {one - (yy + zz), xy + wz, xz - wy, xy - wz, one - (xx + zz),
                                yz + wx,         xz + wy, yz - wx, one - (xx + yy)};
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t c = 0; c < 3; ++c) set_element(ctx, self, 4 * r + c, rotation[3 * r + c]);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x4828c1, mat4_clear_translation) {
    for (uint32_t i : {3u, 7u, 11u}) write32(ctx, ctx.ecx + 4 * i, 0);
    return_stdcall_void(ctx, 0);
}

// Vec3* __thiscall Matrix4::get_translation(Vec3* out)
GUEST_FUNCTION(0x4828cd, mat4_get_translation) {
    uint32_t self = ctx.ecx, out = arg(ctx, 0);
    for (uint32_t i = 0; i < 3; ++i) write32(ctx, out + 4 * i, read32(ctx, self + 12 + 16 * i));
    return_stdcall(ctx, 1, out);
}

GUEST_FUNCTION(0x4828e7, mat4_set_translation) {
    uint32_t self = ctx.ecx, v = arg(ctx, 0);
    for (uint32_t i = 0; i < 3; ++i) write32(ctx, self + 12 + 16 * i, read32(ctx, v + 4 * i));
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x4828ff, mat4_translate) {
    uint32_t self = ctx.ecx, v = arg(ctx, 0);
    for (uint32_t i = 0; i < 3; ++i) {
        uint32_t at = self + 12 + 16 * i;
        write_f32(ctx, at, static_cast<float>(static_cast<double>(read_f32(ctx, at)) + read_f32(ctx, v + 4 * i)));
    }
    return_stdcall_void(ctx, 1);
}

// void __thiscall Matrix4::rotate_x/y/z(float angle): M = M x R(angle); a zero angle calls nothing.
GUEST_FUNCTION(0x482920, mat4_rotate_x) {
    rotate(ctx, ctx.ecx, arg(ctx, 0), Axis::x, here);
    return_stdcall_void(ctx, 1);
}
GUEST_FUNCTION(0x482991, mat4_rotate_y) {
    rotate(ctx, ctx.ecx, arg(ctx, 0), Axis::y, here);
    return_stdcall_void(ctx, 1);
}
GUEST_FUNCTION(0x482a01, mat4_rotate_z) {
    rotate(ctx, ctx.ecx, arg(ctx, 0), Axis::z, here);
    return_stdcall_void(ctx, 1);
}

// float* __thiscall Matrix4::element(int row, int column)
GUEST_FUNCTION(0x482a72, mat4_element) {
    return_stdcall(ctx, 2, ctx.ecx + 4 * static_cast<uint32_t>(4 * arg_i32(ctx, 0) + arg_i32(ctx, 1)));
}

// float __thiscall Matrix4::get_element(int row, int column): on the x87 stack.
GUEST_FUNCTION(0x482a83, mat4_get_element) {
    fpu_push(ctx, read_f32(ctx, ctx.ecx + 4 * static_cast<uint32_t>(4 * arg_i32(ctx, 0) + arg_i32(ctx, 1))));
    return_stdcall_void(ctx, 2);
}

// void __thiscall Matrix4::set_column(int column, float x, float y, float z): the bottom row stays.
GUEST_FUNCTION(0x482a94, mat4_set_column) {
    uint32_t column = ctx.ecx + 4 * arg(ctx, 0);
    for (uint32_t i = 0; i < 3; ++i) write32(ctx, column + 16 * i, arg(ctx, 1 + i));
    return_stdcall_void(ctx, 4);
}

// Matrix4* __cdecl mat4_compose(Matrix4* out, const Matrix4* a, const Matrix4* b): a x b; out may be a or b.
GUEST_FUNCTION(0x482ab3, mat4_compose) {
    uint32_t out = arg(ctx, 0);
    Matrix a = load(ctx, arg(ctx, 1)), b = load(ctx, arg(ctx, 2)), r{};
    for (uint32_t i = 0; i < 4; ++i)
        for (uint32_t j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (uint32_t k = 0; k < 4; ++k) sum += a.e[4 * i + k] * b.e[4 * k + j];
            r.e[4 * i + j] = sum;
        }
    store(ctx, out, r);
    return_cdecl(ctx, out);
}

// Matrix4* __cdecl mat4_affine_inverse(Matrix4* out, const Matrix4* m): the inverse of the affine matrix m, or
// all zeros when its determinant is zero or tiny against the size of its terms; out may be m.
GUEST_FUNCTION(0x482b36, mat4_affine_inverse) {
    uint32_t out = arg(ctx, 0);
    Matrix m = load(ctx, arg(ctx, 1));
    const double* e = m.e;
    double zero = read_f64(ctx, kZero);
    double positive = 0.0, negative = 0.0;
    const double terms[6] = {e[0] * e[5] * e[10],    e[2] * e[4] * e[9],     e[1] * e[6] * e[8],
                             -(e[2] * e[5] * e[8]), -(e[1] * e[4] * e[10]), -(e[0] * e[6] * e[9])};
    for (double term : terms) (term < zero ? negative : positive) += term;
    double determinant = positive + negative;
    float local[16] = {};
    bool singular = determinant == zero ||
                    crt_math(ctx, kFabsSlot, determinant / (positive - negative), here) < read_f64(ctx, kInversePrecision);
    if (!singular) {
        double d = 1.0 / determinant;
        const double adjugate[9] = {e[5] * e[10] - e[6] * e[9], e[2] * e[9] - e[1] * e[10], e[1] * e[6] - e[2] * e[5],
                                    e[6] * e[8] - e[4] * e[10], e[0] * e[10] - e[2] * e[8], e[2] * e[4] - e[0] * e[6],
                                    e[4] * e[9] - e[5] * e[8],  e[1] * e[8] - e[0] * e[9],  e[0] * e[5] - e[1] * e[4]};
        for (uint32_t i = 0; i < 3; ++i)
            for (uint32_t j = 0; j < 3; ++j) local[4 * i + j] = static_cast<float>(adjugate[3 * i + j] * d);
        double tx = e[3], ty = e[7], tz = e[11];
        for (uint32_t i = 0; i < 3; ++i)
            local[4 * i + 3] = static_cast<float>(
                -(static_cast<double>(local[4 * i]) * tx + static_cast<double>(local[4 * i + 1]) * ty +
                  static_cast<double>(local[4 * i + 2]) * tz));
        local[15] = 1.0f;
    }
    for (uint32_t i = 0; i < 16; ++i) write_f32(ctx, out + 4 * i, local[i]);
    return_cdecl(ctx, out);
}

}  // namespace sporewake
