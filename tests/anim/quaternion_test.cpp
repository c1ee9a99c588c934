// The quaternion routines against oracles written from their formulas (same terms, same grouping, f32 where the
// routines store), with the test's own constants at the game's addresses.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <numbers>

#include "anim/anim_fixture.h"

namespace recomp::test {
namespace {

// Copies quaternions into guest memory as four floats in x, y, z, w order, calls the guest
// routines on them and compares the results with values computed on the host. The fixture's
// constructor first has to place the constants and bind the math imports that the routines use.
// Calls mostly go through run(), which supplies a fresh output as the first argument and checks
// that the routine returns it. Results are compared by bits where they must be exact, and through
// near_ulp where library functions or repeated rounding come in.
constexpr uint32_t kMultiply = 0x4aecb0, kInverse = 0x4aed3f, kSlerp = 0x4aedc7, kSquad = 0x4aef75,
                   kLog = 0x4aefd1, kExp = 0x4af04b, kControl = 0x4af0d1;
// The same threshold goes into guest memory and into the slerp oracle, so both switch branches at
// the same cosine.
constexpr double kEps = 1e-6;

using Q = std::array<float, 4>;

class Quaternions : public AnimTest {
protected:
    // The width of each write matters: an f32 stored where a routine loads an f64, or the reverse,
    // would be read as an unrelated number.
    Quaternions() {
        write_f64(ctx, 0x4b3c50, std::numbers::pi);
        write_f64(ctx, 0x4b3c70, 0.5);
        write_f64(ctx, 0x4b3c58, kEps);
        write_f64(ctx, 0x4b3c60, 1.0);
        write_f64(ctx, 0x4b3c68, 1.0);
        write_f32(ctx, 0x4b3c78, 1.0f);
        write_f32(ctx, 0x4b3c80, 2.0f);
        write_f32(ctx, 0x4b3c84, -0.25f);
        bind_crt_import(0x5256ac, "msvcrt.dll", "acos");
        bind_crt_import(0x52568c, "msvcrt.dll", "sin");
        bind_crt_import(0x525688, "msvcrt.dll", "cos");
        bind_crt_import(0x52564c, "msvcrt.dll", "atan2");
    }
    // Takes new memory on each call, so operands overlap only when a test passes one address
    // twice.
    uint32_t put(const Q& q) {
        uint32_t at = guest_alloc(ctx, 16);
        for (int i = 0; i < 4; ++i) write_f32(ctx, at + 4 * i, q[i]);
        return at;
    }
    Q get(uint32_t at) {
        Q q;
        for (int i = 0; i < 4; ++i) q[i] = read_f32(ctx, at + 4 * i);
        return q;
    }
    // Comparing bits tells -0.0 from 0.0, which comparing floats does not.
    static std::array<uint32_t, 4> bits(const Q& q) {
        return {std::bit_cast<uint32_t>(q[0]), std::bit_cast<uint32_t>(q[1]), std::bit_cast<uint32_t>(q[2]),
                std::bit_cast<uint32_t>(q[3])};
    }
    // Neighbouring floats of one sign have neighbouring integer patterns, so the difference of the
    // patterns counts the steps between them. The equality check comes first because 0.0 and -0.0
    // are equal but 2^31 patterns apart, and the subtraction is done in 64 bits so that it cannot
    // overflow.
    static void near_ulp(const Q& got, const Q& want, int ulps = 1) {
        for (int i = 0; i < 4; ++i) {
            int32_t a = std::bit_cast<int32_t>(got[i]), b = std::bit_cast<int32_t>(want[i]);
            if (got[i] == want[i]) continue;
            EXPECT_LE(std::abs(int64_t(a) - int64_t(b)), ulps) << i << ": " << got[i] << " vs " << want[i];
        }
    }
    Q run(uint32_t routine, std::initializer_list<uint32_t> args) {
        uint32_t out = guest_alloc(ctx, 16);
        std::vector<uint32_t> all{out};
        all.insert(all.end(), args);
        uint32_t r = 0;
        // A braced argument list has a fixed length, so each count needs its own call. The default
        // case reads six words, so run() must be given one, two, three or five arguments.
        switch (all.size()) {
            case 2: r = call_cdecl(routine, {all[0], all[1]}); break;
            case 3: r = call_cdecl(routine, {all[0], all[1], all[2]}); break;
            case 4: r = call_cdecl(routine, {all[0], all[1], all[2], all[3]}); break;
            default: r = call_cdecl(routine, {all[0], all[1], all[2], all[3], all[4], all[5]}); break;
        }
        EXPECT_EQ(r, out);
        return get(out);
    }
    static uint32_t f(float v) { return std::bit_cast<uint32_t>(v); }

    // Oracles.
    static Q multiply(const Q& a, const Q& b) {
        // The sums are formed in double and rounded to float once per component. Their grouping is
        // part of the result, since regrouping floating-point additions can change the last bit.
        double ax = a[0], ay = a[1], az = a[2], aw = a[3], bx = b[0], by = b[1], bz = b[2], bw = b[3];
        return {float(((ay * bz - az * by) + aw * bx) + ax * bw), float(((aw * by - ax * bz) + ay * bw) + az * bx),
                float(((aw * bz - ay * bx) + az * bw) + ax * by), float(((aw * bw - ay * by) - az * bz) - ax * bx)};
    }
    static Q slerp(const Q& a, const Q& b, float tf) {
        double t = tf;
        double c = ((double(a[1]) * b[1] + double(a[2]) * b[2]) + double(a[3]) * b[3]) + double(a[0]) * b[0];
        // Near-opposite inputs have sin(w) close to 0, so the general weights would blow up. This
        // branch turns from a toward (-y, x, -w, z), which is perpendicular to it, ignores b, and
        // returns a's z as w.
        if (!(1.0 + c > kEps)) {
            double h = std::numbers::pi * 0.5, k0 = std::sin((1.0 - t) * h), k1 = std::sin(t * h);
            return {float(k0 * a[0] - k1 * a[1]), float(k0 * a[1] + k1 * a[0]), float(k0 * a[2] - k1 * a[3]), a[2]};
        }
        double k0 = 1.0 - t, k1 = t;
        // When the inputs nearly coincide the linear weights above stay in use: at c = 1 the angle
        // and its sine are both 0, and the division would be 0 / 0.
        if (1.0 - c > kEps) {
            double w = std::acos(c), s = std::sin(w);
            k0 = std::sin((1.0 - t) * w) / s;
            k1 = std::sin(t * w) / s;
        }
        return {float(k0 * a[0] + k1 * b[0]), float(k0 * a[1] + k1 * b[1]), float(k0 * a[2] + k1 * b[2]),
                float(k0 * a[3] + k1 * b[3])};
    }
};

TEST_F(Quaternions, TheProductWithTheIdentityOnEitherSideKeepsTheQuaternion) {
    const Q q = {0.25f, -0.5f, 0.125f, 0.75f}, one = {0, 0, 0, 1};
    EXPECT_EQ(bits(run(kMultiply, {put(q), put(one)})), bits(q));
    EXPECT_EQ(bits(run(kMultiply, {put(one), put(q)})), bits(q));
}

TEST_F(Quaternions, TheProductIsWholeWhenOutIsAnInput) {
    const Q a = {0.1f, 0.7f, -0.3f, 0.6f}, b = {-0.4f, 0.2f, 0.9f, 0.05f};
    uint32_t pa = put(a), pb = put(b);
    // Called directly because run() always supplies a separate output. Writing x before y is
    // computed would feed the new x into the other components, so the routine must finish with its
    // inputs first, whichever one is the output.
    call_cdecl(kMultiply, {pa, pa, pb});
    EXPECT_EQ(bits(get(pa)), bits(multiply(a, b)));
    uint32_t qa = put(a), qb = put(b);
    call_cdecl(kMultiply, {qb, qa, qb});
    EXPECT_EQ(bits(get(qb)), bits(multiply(a, b)));
}

TEST_F(Quaternions, TheInverseKeepsNegativeZerosAndCopiesWAtTheUnitNorm) {
    // The norm is 4, so w becomes 2 / 4 = 0.5, and the negated zeros keep their sign.
    EXPECT_EQ(bits(run(kInverse, {put({0, 0, 0, 2})})), bits(Q{-0.0f, -0.0f, -0.0f, 0.5f}));
    EXPECT_EQ(bits(run(kInverse, {put({1, 0, 0, -0.0f})})), bits(Q{-1.0f, -0.0f, -0.0f, -0.0f}));
    const Q q = {0.5f, -1.5f, 2.0f, 0.25f};
    double n = ((0.25 + 4.0) + 2.25) + 0.0625, r = 1.0 / n;
    EXPECT_EQ(bits(run(kInverse, {put(q)})),
              bits(Q{float(-0.5 * r), float(1.5 * r), float(-2.0 * r), float(0.25 * r)}));
}

TEST_F(Quaternions, TheLogarithmUsesTheSquaredLengthAsItIs) {
    EXPECT_EQ(bits(run(kLog, {put({0, 0, 0, 1})})), bits(Q{0, 0, 0, 0}));
    near_ulp(run(kLog, {put({1, 0, 0, 0})}), Q{float(std::numbers::pi / 2), 0, 0, 0});
    const Q q = {0.3f, 0.4f, 0.0f, 0.5f};
    // No square root is taken: s = 0.09 + 0.16 = 0.25, not the length 0.5. That makes k =
    // atan2(0.25, 0.5) / 0.25, about 1.854, where the length would give about 1.571.
    double s = (double(q[0]) * q[0] + double(q[1]) * q[1]) + 0.0, k = std::atan2(s, double(q[3])) / s;
    near_ulp(run(kLog, {put(q)}), Q{float(q[0] * k), float(q[1] * k), 0, 0});
}

TEST_F(Quaternions, TheExponentialOfASmallVectorKeepsItAndTakesTheCosine) {
    const Q q = {0.0001f, 0.0f, 0.0f, 9.0f};
    double s = double(q[0]) * q[0];
    near_ulp(run(kExp, {put(q)}), Q{q[0], 0, 0, float(std::cos(s))});
    const Q r = {0.5f, 0.25f, -0.5f, 3.0f};
    // Here too the squared length, 0.5625, stands in for the length 0.75. The input's w of 3 plays
    // no part in the result.
    double t = (0.25 + 0.0625) + 0.25, k = std::sin(t) / t;
    near_ulp(run(kExp, {put(r)}), Q{float(0.5 * k), float(0.25 * k), float(-0.5 * k), float(std::cos(t))});
}

TEST_F(Quaternions, SlerpFollowsItsThreeBranches) {
    const Q a = {0.5f, 0.5f, 0.5f, 0.5f}, b = {0.0f, 0.6f, 0.0f, 0.8f}, minus_a = {-0.5f, -0.5f, -0.5f, -0.5f};
    // The dot products select the branches: a with b gives 0.7, a with itself 1, a with its
    // negative -1. The 1.5 shows that t is not limited to 1.
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 1.5f}) {
        near_ulp(run(kSlerp, {put(a), put(b), f(t)}), slerp(a, b, t));
        EXPECT_EQ(bits(run(kSlerp, {put(a), put(a), f(t)})), bits(slerp(a, a, t))) << t;
        Q opposite = run(kSlerp, {put(a), put(minus_a), f(t)});
        near_ulp(opposite, slerp(a, minus_a, t));
        EXPECT_EQ(opposite[3], a[2]) << "w is a's z for every t";
    }
    EXPECT_EQ(bits(run(kSlerp, {put(a), put(a), f(0.3f)})), bits(a));
}

TEST_F(Quaternions, SquadAtTheEndsGivesTheKeys) {
    const Q q0 = {0.0f, 0.0f, 0.0f, 1.0f}, q1 = {0.0f, 0.6f, 0.0f, 0.8f}, s0 = {0.1f, 0.0f, 0.0f, 0.99f},
            s1 = {0.0f, 0.0f, 0.2f, 0.98f};
    // At t = 0 and t = 1 the outer weight 2t(1 - t) is 0, so the inner points s0 and s1 drop out.
    near_ulp(run(kSquad, {put(q0), put(s0), put(s1), put(q1), f(0.0f)}), q0);
    near_ulp(run(kSquad, {put(q0), put(s0), put(s1), put(q1), f(1.0f)}), q1);
    // Between the ends: slerp(slerp(q0, q1, t), slerp(s0, s1, t), 2t(1 - t)).
    float t = 0.25f, h = float(2.0 * ((1.0 - t) * double(t)));
    // At t = 0.25 the outer weight is 2 * 0.75 * 0.25 = 0.375. The inner results are rounded to
    // float before the outer slerp, hence the wider tolerance of 2.
    near_ulp(run(kSquad, {put(q0), put(s0), put(s1), put(q1), f(t)}), slerp(slerp(q0, q1, t), slerp(s0, s1, t), h),
             2);
}

TEST_F(Quaternions, TheControlPointDoesNotDependOnWhichNeighbourComesFirst) {
    const Q p = {0.0f, 0.0f, 0.38268f, 0.92388f}, q = {0.0f, 0.0f, 0.70711f, 0.70711f},
            n = {0.0f, 0.0f, 0.92388f, 0.38268f};
    EXPECT_EQ(bits(run(kControl, {put(p), put(q), put(n)})), bits(run(kControl, {put(n), put(q), put(p)})));
    // With both neighbours equal to a key of unit norm the logarithms vanish and the key comes back.
    const Q unit = {0.0f, 0.0f, 1.0f, 0.0f};
    // A tolerance of 0 still accepts a zero of the other sign, because near_ulp tests equality
    // first.
    near_ulp(run(kControl, {put(unit), put(unit), put(unit)}), unit, 0);
}

}  // namespace
}  // namespace recomp::test
