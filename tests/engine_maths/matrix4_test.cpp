// The game's float 4 x 4 matrices, vectors and quaternions.
#include <cmath>
#include <cstring>

#include "host/mod/guest_heap.h"
#include "support/game_fixture.h"

namespace recomp::test {
namespace {

// The tests place float arrays on the guest heap, call the routines at these fixed addresses, and
// read the arrays back. Some routines take everything as plain arguments through call_cdecl;
// others take the vector or matrix as the object of call_thiscall. Elements run row by row, points
// are treated as columns, and the translation sits in elements 3, 7 and 11. Routines that return a
// pointer hand back the output or the object, which the tests compare with the address they
// passed.
constexpr uint32_t kVec3Normalize = 0x48262c, kVec3Cross = 0x482695, kVec3Transform = 0x4826d0, kMat4Init = 0x48272e,
                   kMat4FromQuaternion = 0x4827b0, kMat4Construct = 0x482756, kMat4GetTranslation = 0x4828cd,
                   kMat4SetTranslation = 0x4828e7, kMat4Translate = 0x4828ff, kMat4ClearTranslation = 0x4828c1,
                   kMat4RotateX = 0x482920, kMat4RotateY = 0x482991, kMat4RotateZ = 0x482a01, kMat4Element = 0x482a72,
                   kMat4GetElement = 0x482a83, kMat4SetColumn = 0x482a94, kMat4Compose = 0x482ab3,
                   kMat4AffineInverse = 0x482b36;

// Arguments are 32-bit words, so a float has to travel as its bit pattern; a plain conversion to
// uint32_t would turn 0.5 into 0.
uint32_t bits(float f) {
    uint32_t b = 0;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

class Matrix4Library : public GameTest {
protected:
    // This fills the data the routines read, including the two function slots that Rotations
    // clears, so that test has to call it again before its next real rotation.
    Matrix4Library() { put_matrix4_data(); }

    uint32_t floats(std::initializer_list<float> values) {
        uint32_t at = guest_alloc(ctx, static_cast<uint32_t>(4 * values.size() + 4));
        uint32_t i = 0;
        for (float v : values) write_f32(ctx, at + 4 * i++, v);
        return at;
    }
    // The block is 64 bytes whatever the length of the list, so at most 16 values fit; a shorter
    // list writes just the leading elements.
    uint32_t matrix(std::initializer_list<float> values) {
        uint32_t m = guest_alloc(ctx, 64);
        uint32_t i = 0;
        for (float v : values) write_f32(ctx, m + 4 * i++, v);
        return m;
    }
    float f(uint32_t at, uint32_t i = 0) { return read_f32(ctx, at + 4 * i); }
    // Only as many elements are compared as the list holds: twelve values check the top three rows
    // and leave the last row unexamined.
    void expect_matrix(uint32_t m, std::initializer_list<double> expected, double tolerance = 1e-6) {
        uint32_t i = 0;
        for (double v : expected) {
            EXPECT_NEAR(f(m, i), v, tolerance) << "element " << i;
            ++i;
        }
    }
};

TEST_F(Matrix4Library, VectorOperations) {
    uint32_t m = matrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    uint32_t p = floats({1, 10, 100});
    // With the same address for input and output, all three coordinates must be read before the
    // first is stored. Row 0 gives 1 + 20 + 300 + 4 = 325; the last matrix row takes no part, so
    // there is no division by w.
    EXPECT_EQ(call_cdecl(kVec3Transform, {p, p, m}), p);  // out may be p
    EXPECT_EQ(f(p, 0), 325.0f);
    EXPECT_EQ(f(p, 1), 773.0f);
    EXPECT_EQ(f(p, 2), 1221.0f);

    uint32_t out = floats({0, 0, 0});
    EXPECT_EQ(call_cdecl(kVec3Cross, {out, bits(1), bits(2), bits(3), bits(4), bits(5), bits(6)}), out);
    EXPECT_EQ(f(out, 0), -3.0f);
    EXPECT_EQ(f(out, 1), 6.0f);
    EXPECT_EQ(f(out, 2), -3.0f);

    uint32_t v = floats({3, 4, 12});
    EXPECT_EQ(call_thiscall(kVec3Normalize, v, {}), v);
    EXPECT_EQ(f(v, 0), static_cast<float>(3.0 / 13));
    EXPECT_EQ(f(v, 1), static_cast<float>(4.0 / 13));
    EXPECT_EQ(f(v, 2), static_cast<float>(12.0 / 13));
    // A zero vector has no direction; the routine answers with the unit x axis instead of dividing
    // by zero.
    v = floats({0, 0, 0});
    call_thiscall(kVec3Normalize, v, {});
    EXPECT_EQ(f(v, 0), 1.0f);
    EXPECT_EQ(f(v, 1) + f(v, 2), 0.0f);
}

TEST_F(Matrix4Library, InitElementsAndTranslation) {
    uint32_t m = matrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // The argument picks the start state: 2 keeps the contents, 0 clears the matrix and 1 makes
    // the identity.
    EXPECT_EQ(call_thiscall(kMat4Init, m, {2}), m);
    expect_matrix(m, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // This returns an address, row 2 x 4 + column 3 = element 11, while the next call returns a
    // value on the FPU stack, which fpu_pop must take off again.
    EXPECT_EQ(call_thiscall(kMat4Element, m, {2, 3}), m + 4 * 11);
    call_thiscall(kMat4GetElement, m, {1, 2});
    EXPECT_EQ(fpu_pop(ctx), 7.0);
    uint32_t t = floats({0, 0, 0});
    EXPECT_EQ(call_thiscall(kMat4GetTranslation, m, {t}), t);
    EXPECT_EQ(f(t, 0) + f(t, 1) + f(t, 2), 4.0f + 8 + 12);
    uint32_t move = floats({1, 2, 3});
    // Translate adds to the stored translation, 4 + 1, 8 + 2 and 12 + 3, whereas the set call
    // below replaces it.
    call_thiscall(kMat4Translate, m, {move});
    expect_matrix(m, {1, 2, 3, 5, 5, 6, 7, 10, 9, 10, 11, 15});
    call_thiscall(kMat4SetTranslation, m, {move});
    expect_matrix(m, {1, 2, 3, 1, 5, 6, 7, 2, 9, 10, 11, 3});
    call_thiscall(kMat4SetColumn, m, {0, bits(-1), bits(-2), bits(-3)});
    // The thirteenth value shows that setting a column touches three rows and leaves element 12 at
    // 13.
    expect_matrix(m, {-1, 2, 3, 1, -2, 6, 7, 2, -3, 10, 11, 3, 13});
    call_thiscall(kMat4ClearTranslation, m, {});
    expect_matrix(m, {-1, 2, 3, 0, -2, 6, 7, 0, -3, 10, 11, 0, 13, 14, 15, 16});
    EXPECT_EQ(call_thiscall(kMat4Init, m, {0}), m);
    expect_matrix(m, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(call_thiscall(kMat4Init, m, {1}), m);
    expect_matrix(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

TEST_F(Matrix4Library, Rotations) {
    uint32_t m = matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    call_thiscall(kMat4RotateZ, m, {bits(0.5f)});
    EXPECT_EQ(f(m, 0), static_cast<float>(std::cos(0.5)));
    EXPECT_EQ(f(m, 1), static_cast<float>(-std::sin(0.5)));
    EXPECT_EQ(f(m, 4), static_cast<float>(std::sin(0.5)));
    EXPECT_EQ(f(m, 5), static_cast<float>(std::cos(0.5)));
    // A zero angle calls neither sin nor cos: with the slots empty a call would stop the run.
    write32(ctx, 0x52568c, 0);
    write32(ctx, 0x525688, 0);
    uint32_t before = read32(ctx, m + 4);
    // -0.0f has the bit pattern 0x80000000, so the early exit has to compare as a float; a test
    // for all bits zero would go on to call the empty slots.
    call_thiscall(kMat4RotateX, m, {bits(-0.0f)});
    call_thiscall(kMat4RotateY, m, {bits(0.0f)});
    EXPECT_EQ(read32(ctx, m + 4), before);
    put_matrix4_data();
    // The translation 5, 6, 7 survives the turn, which shows the rotation is multiplied on the
    // right; on the left it would have become 7, 6, -5.
    uint32_t y = matrix({1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1});
    call_thiscall(kMat4RotateY, y, {bits(static_cast<float>(std::acos(-1.0) / 2))});
    expect_matrix(y, {0, 0, 1, 5, 0, 1, 0, 6, -1, 0, 0, 7, 0, 0, 0, 1});
    uint32_t x = matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    call_thiscall(kMat4RotateX, x, {bits(0.25f)});
    EXPECT_EQ(f(x, 6), static_cast<float>(-std::sin(0.25)));
    EXPECT_EQ(f(x, 9), static_cast<float>(std::sin(0.25)));
}

TEST_F(Matrix4Library, Quaternions) {
    // The second quaternion is twice the first and must give the same matrix, so the length is
    // divided out. With x, y, z, w = 0.1 to 0.4 the squared length is 0.3 and s = 2 / 0.3: element
    // 0 is 1 - s(yy + zz) = 2/15, element 1 is s(xy + zw) = 14/15 and element 4 is s(xy - zw) =
    // -2/3.
    for (std::initializer_list<float> q : {std::initializer_list<float>{0.1f, 0.2f, 0.3f, 0.4f},
                                           std::initializer_list<float>{0.2f, 0.4f, 0.6f, 0.8f}}) {
        // The nines show that the routine writes the whole matrix, including the last row and
        // column.
        uint32_t m = matrix({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
        EXPECT_EQ(call_thiscall(kMat4FromQuaternion, m, {floats(q)}), m);
        expect_matrix(m, {2.0 / 15, 14.0 / 15, -1.0 / 3, 0, -2.0 / 3, 1.0 / 3, 2.0 / 3, 0, 11.0 / 15, 2.0 / 15, 2.0 / 3, 0,
                          0, 0, 0, 1});
    }
    uint32_t m = matrix({});
    // A quaternion of length zero cannot be normalised and yields the identity.
    EXPECT_EQ(call_thiscall(kMat4Construct, m, {floats({0, 0, 0, 0})}), m);
    expect_matrix(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

TEST_F(Matrix4Library, ComposeAndInverse) {
    uint32_t a = matrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    uint32_t b = matrix({2, 0, 0, 1, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
    uint32_t out = matrix({});
    EXPECT_EQ(call_cdecl(kMat4Compose, {out, a, b}), out);
    // The product is a times b: the first row ends in 1 x 1 + 4 x 1 = 5. The last row of a is
    // multiplied too, unlike in the affine inverse below.
    expect_matrix(out, {2, 6, 12, 5, 10, 18, 28, 13, 18, 30, 44, 21, 26, 42, 60, 29});
    EXPECT_EQ(call_cdecl(kMat4Compose, {a, a, b}), a);  // out may be a
    expect_matrix(a, {2, 6, 12, 5, 10, 18, 28, 13, 18, 30, 44, 21, 26, 42, 60, 29});

    // The 7s in the last row are ignored and come back as 0, 0, 0, 1. The translation becomes -6 /
    // 2 = -3, and the call works in place.
    uint32_t m = matrix({2, 0, 0, 6, 0, 4, 0, 0, 0, 0, 0.5f, 0, 7, 7, 7, 7});
    EXPECT_EQ(call_cdecl(kMat4AffineInverse, {m, m}), m);
    expect_matrix(m, {0.5, 0, 0, -3, 0, 0.25, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});

    // A rotation (a quarter turn about Z) with a translation: the transpose, and -(R^T t).
    uint32_t r = matrix({0, -1, 0, 10, 1, 0, 0, -20, 0, 0, 1, 30, 0, 0, 0, 1});
    call_cdecl(kMat4AffineInverse, {out, r});
    expect_matrix(out, {0, 1, 0, 20, -1, 0, 0, 10, 0, 0, 1, -30, 0, 0, 0, 1});

    uint32_t zero = matrix({});
    call_cdecl(kMat4AffineInverse, {out, zero});
    // A matrix that cannot be inverted gives zeros throughout, even in the last element, so a
    // caller can tell it from a real inverse, which ends in 1.
    expect_matrix(out, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Nearly singular against the size of its terms: all zeros.
    uint32_t flat = matrix({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9.0001f, 0});
    call_cdecl(kMat4AffineInverse, {out, flat});
    expect_matrix(out, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

}  // namespace
}  // namespace recomp::test
