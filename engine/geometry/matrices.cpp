// Rotation matrices of both engine builds: built from angles, from a viewing direction and from two direction
// vectors; products; a turn of an existing matrix; and the float copy of a matrix. Output areas are written in
// element order and must not overlap an input matrix.
#include <array>

#include "engine/geometry/fixed_point.h"

namespace engine {

using namespace recomp;
using fixed::dot14;
using fixed::mul14;
using fixed::neg32;

namespace {

using Elements = std::array<int32_t, 9>;

void write_matrix(CpuContext& ctx, uint32_t out, const Elements& m) {
    for (unsigned i = 0; i < 9; ++i) write32(ctx, out + 4 * i, static_cast<uint32_t>(m[i]));
}

// The elements of Ry(B) x Rx(A) x Rz(C) from the table sines and cosines of A, B, C, each product shifted on its
// own; the sines and cosines are kept in the scratch words.
template <EngineBuild build>
Elements three_angle_elements(CpuContext& ctx, uint32_t a, uint32_t b, uint32_t c) {
    int32_t sa = fixed::sine(ctx, build, a), sb = fixed::sine(ctx, build, b), sc = fixed::sine(ctx, build, c);
    int32_t ca = fixed::cosine(ctx, build, a), cb = fixed::cosine(ctx, build, b), cc = fixed::cosine(ctx, build, c);
    const int32_t sines[3] = {sa, sb, sc}, cosines[3] = {ca, cb, cc};
    for (unsigned i = 0; i < 3; ++i) {
        write32(ctx, at::rotation_sines[build] + 4 * i, static_cast<uint32_t>(sines[i]));
        write32(ctx, at::rotation_cosines[build] + 4 * i, static_cast<uint32_t>(cosines[i]));
    }
    int32_t sa_sb = mul14(sa, sb), sa_cb = mul14(sa, cb);
    return {fixed::sub32(mul14(cb, cc), mul14(sa_sb, sc)),
            neg32(fixed::add32(mul14(cb, sc), mul14(sa_sb, cc))),
            neg32(mul14(ca, sb)),
            mul14(ca, sc),
            mul14(ca, cc),
            neg32(sa),
            fixed::add32(mul14(sa_cb, sc), mul14(sb, cc)),
            fixed::sub32(mul14(sa_cb, cc), mul14(sb, sc)),
            mul14(ca, cb)};
}

Elements read_matrix(const CpuContext& ctx, uint32_t m) {
    Elements e{};
    for (unsigned i = 0; i < 9; ++i) e[i] = read_i32(ctx, m + 4 * i);
    return e;
}

}  // namespace

// EAX = angle, EDI = out: the turn about the vertical axis, with 0x3fff in the corner.
ENGINE_FUNCTION(yaw_matrix) {
    int32_t s = fixed::sine(ctx, build, ctx.eax), c = fixed::cosine(ctx, build, ctx.eax);
    write_matrix(ctx, ctx.edi, {c, neg32(s), 0, s, c, 0, 0, 0, 0x3fff});
    return_cdecl_void(ctx);
}

// EBX, ECX, EDX = angles A, B, C, EDI = out: Ry(B) x Rx(A) x Rz(C). EDI ends past the output.
ENGINE_FUNCTION(rotation_matrix) {
    write_matrix(ctx, ctx.edi, three_angle_elements<build>(ctx, ctx.ebx, ctx.ecx, ctx.edx));
    ctx.edi += 36;
    return_cdecl_void(ctx);
}

// As rotation_matrix, for Rz(C) x Rx(A) x Ry(B): the transpose of the form built from the negated angles.
ENGINE_FUNCTION(rotation_matrix_reversed) {
    Elements e = three_angle_elements<build>(ctx, 0u - ctx.ebx, 0u - ctx.ecx, 0u - ctx.edx);
    write_matrix(ctx, ctx.edi, {e[0], e[3], e[6], e[1], e[4], e[7], e[2], e[5], e[8]});
    ctx.edi += 36;
    return_cdecl_void(ctx);
}

// ESI = left P, EBX = right Q, EDI = out: P x Q, one shift per element. EDI ends past the output.
ENGINE_FUNCTION(matrix_multiply) {
    Elements p = read_matrix(ctx, ctx.esi), q = read_matrix(ctx, ctx.ebx), out{};
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            out[3 * i + j] = dot14(p[3 * i], q[j], p[3 * i + 1], q[3 + j], p[3 * i + 2], q[6 + j]);
    write_matrix(ctx, ctx.edi, out);
    ctx.edi += 36;
    return_cdecl_void(ctx);
}

// EAX = angle, EBX = M, EDI = out: M x Ry(angle). The sine and cosine go to the scratch's B words.
ENGINE_FUNCTION(rotate_matrix_about_y) {
    int32_t s = fixed::sine(ctx, build, ctx.eax), c = fixed::cosine(ctx, build, ctx.eax);
    write32(ctx, at::rotation_sines[build] + 4, static_cast<uint32_t>(s));
    write32(ctx, at::rotation_cosines[build] + 4, static_cast<uint32_t>(c));
    Elements m = read_matrix(ctx, ctx.ebx), out{};
    for (unsigned i = 0; i < 3; ++i) {
        int32_t m0 = m[3 * i], m2 = m[3 * i + 2];
        out[3 * i] = fixed::shift14(static_cast<int64_t>(static_cast<uint64_t>(fixed::product(c, m0)) +
                                                         static_cast<uint64_t>(fixed::product(s, m2))));
        out[3 * i + 1] = m[3 * i + 1];
        out[3 * i + 2] = fixed::shift14(static_cast<int64_t>(static_cast<uint64_t>(fixed::product(c, m2)) -
                                                             static_cast<uint64_t>(fixed::product(s, m0))));
    }
    write_matrix(ctx, ctx.edi, out);
    ctx.edi += 36;
    return_cdecl_void(ctx);
}

// EAX = angle, EBX = M, EDI = out: Rz(angle) x M. The sine and cosine go to the scratch's C words.
ENGINE_FUNCTION(rotate_matrix_about_z) {
    int32_t s = fixed::sine(ctx, build, ctx.eax), c = fixed::cosine(ctx, build, ctx.eax);
    write32(ctx, at::rotation_sines[build] + 8, static_cast<uint32_t>(s));
    write32(ctx, at::rotation_cosines[build] + 8, static_cast<uint32_t>(c));
    Elements m = read_matrix(ctx, ctx.ebx), out{};
    for (unsigned j = 0; j < 3; ++j) {
        out[j] = fixed::shift14(static_cast<int64_t>(static_cast<uint64_t>(fixed::product(c, m[j])) -
                                                     static_cast<uint64_t>(fixed::product(s, m[3 + j]))));
        out[3 + j] = fixed::shift14(static_cast<int64_t>(static_cast<uint64_t>(fixed::product(s, m[j])) +
                                                         static_cast<uint64_t>(fixed::product(c, m[3 + j]))));
        out[6 + j] = m[6 + j];
    }
    write_matrix(ctx, ctx.edi, out);
    ctx.edi += 36;
    return_cdecl_void(ctx);
}

// EAX, EBX, ECX = a direction, EDI = out: the camera matrix looking along it (column 0 right, 1 forward, 2 up).
// A vertical or zero direction leaves the right and up axes zero.
ENGINE_FUNCTION(look_matrix) {
    const uint32_t matrix = ctx.edi;
    call(ctx, at::normalize_vector[build], here);
    const fixed::Vec3 f{static_cast<int32_t>(ctx.eax), static_cast<int32_t>(ctx.ebx), static_cast<int32_t>(ctx.ecx)};
    ctx.ecx = 0;
    call(ctx, at::normalize_vector[build], here);
    const fixed::Vec3 h{static_cast<int32_t>(ctx.eax), static_cast<int32_t>(ctx.ebx), static_cast<int32_t>(ctx.ecx)};
    ctx.edi = matrix;
    Elements out{};
    out[1] = f.x;
    out[4] = f.y;
    out[7] = f.z;
    out[0] = h.y;
    out[3] = neg32(h.x);
    out[6] = 0;
    out[2] = mul14(out[3], out[7]);
    out[5] = mul14(neg32(out[0]), out[7]);
    out[8] = fixed::shift14(static_cast<int64_t>(static_cast<uint64_t>(fixed::product(out[0], out[4])) -
                                                 static_cast<uint64_t>(fixed::product(out[3], out[1]))));
    write_matrix(ctx, ctx.edi, out);
    return_cdecl_void(ctx);
}

// ESI = an area of nine words whose first six hold u and v: both are scaled to unit length (their sums of squares
// taken in 32 bits, no scaling down) and the area becomes the matrix whose columns are u, v and u x v.
ENGINE_FUNCTION(normalize_two_vectors) {
    uint32_t area = ctx.esi;
    Elements basis{};
    for (unsigned i = 0; i < 6; ++i) basis[i] = read_i32(ctx, area + 4 * i);
    for (unsigned vector = 0; vector < 2; ++vector) {
        int32_t* c = &basis[3 * vector];
        uint64_t sum = static_cast<uint64_t>(fixed::product(c[0], c[0])) +
                       static_cast<uint64_t>(fixed::product(c[1], c[1])) +
                       static_cast<uint64_t>(fixed::product(c[2], c[2]));
        ctx.eax = static_cast<uint32_t>(sum);
        call(ctx, at::isqrt[build], here);
        int32_t length = static_cast<int32_t>(ctx.eax);
        if (length == 0) length = 1;
        for (unsigned i = 0; i < 3; ++i) c[i] = static_cast<int32_t>(fixed::product(c[i], fixed::kOne) / length);
    }
    auto cross = [](int32_t a, int32_t b, int32_t c, int32_t d) {
        return fixed::shift14(static_cast<int64_t>(static_cast<uint64_t>(fixed::product(a, b)) -
                                                   static_cast<uint64_t>(fixed::product(c, d))));
    };
    basis[6] = cross(basis[1], basis[5], basis[2], basis[4]);
    basis[7] = cross(basis[2], basis[3], basis[0], basis[5]);
    basis[8] = cross(basis[0], basis[4], basis[1], basis[3]);
    write_matrix(ctx, at::basis_vectors[build], basis);
    write_matrix(ctx, area, {basis[0], basis[3], basis[6], basis[1], basis[4], basis[7], basis[2], basis[5], basis[8]});
    return_cdecl_void(ctx);
}

// EAX = M, EBX = out f32[9]: each element times the engine's scale constant, rounded once to f32.
ENGINE_FUNCTION(matrix_to_float) {
    double scale = read_f32(ctx, at::matrix_float_scale[build]);
    for (unsigned i = 0; i < 9; ++i)
        write_f32(ctx, ctx.ebx + 4 * i, static_cast<float>(static_cast<double>(read_i32(ctx, ctx.eax + 4 * i)) * scale));
    return_cdecl_void(ctx);
}

}  // namespace engine
