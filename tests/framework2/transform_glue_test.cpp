// The node transform glue: positions in and out of a node's matrix, engine angles, aiming.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "framework2/framework2_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kGetPosition = 0x42c820, kSetPosition = 0x42c890, kSetAngles = 0x42c900,
                   kSetRotation = 0x42cac0, kLookAt = 0x42cba0;
constexpr uint32_t kIfaceVtable = 0x7E400000, kFn = 0x7E400100;

// Gives a float as its raw word, for passing to guest calls and for comparing exact bit patterns;
// 1.0f gives 0x3F800000.
uint32_t bits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

struct TransformLog {
    // Held as words and not as floats, so a matrix goes in and out bit for bit, NaN patterns
    // included.
    std::vector<uint32_t> node_matrix = std::vector<uint32_t>(16);  // the node's matrix words
    int sets = 0;
    std::vector<uint32_t> engine_args;
    std::vector<int32_t> engine_result = std::vector<int32_t>(9);
    std::vector<std::pair<char, float>> rotations;  // ('x' or 'z', angle)
    std::vector<uint32_t> columns;                   // set_column indices in order
} t;

void get_matrix(CpuContext& ctx) {
    for (uint32_t i = 0; i < 16; ++i) write32(ctx, arg(ctx, 0) + 4 * i, t.node_matrix[i]);
    return_stdcall(ctx, 1, 0);
}
void set_matrix(CpuContext& ctx) {
    for (uint32_t i = 0; i < 16; ++i) t.node_matrix[i] = read32(ctx, arg(ctx, 0) + 4 * i);
    ++t.sets;
    return_stdcall(ctx, 1, 0x5E7);
}
void engine_rotation(CpuContext& ctx) {
    t.engine_args = {arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)};
    for (uint32_t i = 0; i < 9; ++i) write32(ctx, arg(ctx, 3) + 4 * i, static_cast<uint32_t>(t.engine_result[i]));
    return_cdecl(ctx, 0);
}
// The rotation is noted but the matrix is left alone, so the tests still see what was written
// before the turn.
void rotate_x(CpuContext& ctx) {
    t.rotations.push_back({'x', arg_f32(ctx, 0)});
    return_stdcall_void(ctx, 1);
}
void rotate_z(CpuContext& ctx) {
    t.rotations.push_back({'z', arg_f32(ctx, 0)});
    return_stdcall_void(ctx, 1);
}
void normalize(CpuContext& ctx) {
    uint32_t v = ctx.ecx;
    double x = read_f32(ctx, v), y = read_f32(ctx, v + 4), z = read_f32(ctx, v + 8);
    double len = std::sqrt(x * x + y * y + z * z);
    if (len != 0.0) {
        write_f32(ctx, v, static_cast<float>(x / len));
        write_f32(ctx, v + 4, static_cast<float>(y / len));
        write_f32(ctx, v + 8, static_cast<float>(z / len));
    }
    return_stdcall(ctx, 0, v);
}
// Argument 0 is the result address and the two vectors follow as six floats. (0, 1, 0) x (0, 0, 1)
// gives (1, 0, 0), the first product the second-column test relies on.
void cross(CpuContext& ctx) {
    float a[3] = {arg_f32(ctx, 1), arg_f32(ctx, 2), arg_f32(ctx, 3)}, b[3] = {arg_f32(ctx, 4), arg_f32(ctx, 5), arg_f32(ctx, 6)};
    uint32_t out = arg(ctx, 0);
    write_f32(ctx, out, a[1] * b[2] - a[2] * b[1]);
    write_f32(ctx, out + 4, a[2] * b[0] - a[0] * b[2]);
    write_f32(ctx, out + 8, a[0] * b[1] - a[1] * b[0]);
    return_cdecl(ctx, out);
}
void set_column(CpuContext& ctx) {
    uint32_t m = ctx.ecx, i = arg(ctx, 0);
    t.columns.push_back(i);
    // The matrix is stored by rows of 16 bytes, so column 1 of row 2 is at +0x24. Row 3 is not
    // written.
    for (uint32_t r = 0; r < 3; ++r) write32(ctx, m + 16 * r + 4 * i, arg(ctx, 1 + r));
    return_stdcall_void(ctx, 4);
}

class TransformGlue : public Framework2Test {
protected:
    TransformGlue() {
        t = TransformLog{};
        const std::pair<uint32_t, GuestFn> fns[] = {{kFn, get_matrix}, {kFn + 0x10, set_matrix},
                                                   {kFn + 0x20, engine_rotation}};
        for (auto [at, fn] : fns) register_function(at, fn);
        register_function(0x482920, rotate_x);
        register_function(0x482a01, rotate_z);
        register_function(0x48262c, normalize);
        register_function(0x482695, cross);
        register_function(0x482a94, set_column);
        put_words(kIfaceVtable, {kFn, kFn + 0x10});
        put32(0x4fa4e4, kFn + 0x20);
        // Test values for the constant words the routines read. They are exact in binary, so
        // results can be compared for equality; 0.25 and 4 undo each other, so a scaled position
        // can be turned back into the same number.
        write_f32(ctx, 0x4b1334, 0.25f);   // world to frame
        write_f32(ctx, 0x4b1330, 4.0f);    // frame to world
        write_f32(ctx, 0x4b1348, 1.0f / 16384.0f);
        write_f64(ctx, 0x4b1320, 2.0);
        write_f64(ctx, 0x4b1350, 0.5);
        write_f64(ctx, 0x4b1358, 0.75);
        write_f64(ctx, 0x4b1368, 0.0);
        write_f64(ctx, 0x4b1328, 2.0);     // every length takes the normal branch
        write_f32(ctx, 0x4b1360, 0.0f);
        node = guest_alloc(ctx, 0x40);
        uint32_t iface = with_virtual_base(node, 4, 0x18);
        put32(iface, kIfaceVtable);
    }
    uint32_t node = 0;
    void set_node_matrix(std::initializer_list<float> values) {
        uint32_t i = 0;
        for (float v : values) t.node_matrix[i++] = bits(v);
    }
    float node_element(int i) {
        float f;
        std::memcpy(&f, &t.node_matrix[i], 4);
        return f;
    }
};

TEST_F(TransformGlue, PositionsGoInAndOutThroughTheScaleFactors) {
    // The translation is in elements 3, 7 and 11. With the factor 4, 10.5 reads as 42, -7.75 as
    // -31, and 0.1 as 0.4, which becomes 0.
    set_node_matrix({1, 2, 3, 10.5f, 4, 5, 6, -7.75f, 7, 8, 9, 0.1f, 0, 0, 0, 1});
    uint32_t out = guest_alloc(ctx, 12);
    EXPECT_EQ(call_cdecl(kGetPosition, {node, out, out + 4, out + 8}), 0u);  // z: 0.4 -> 0
    EXPECT_EQ(read_i32(ctx, out), 42);
    EXPECT_EQ(read_i32(ctx, out + 4), -31);
    EXPECT_EQ(read_i32(ctx, out + 8), 0);

    // With the factor 0.25, 8 becomes 2, -6 becomes -1.5 and 3 becomes 0.75. The matrix is written
    // back once, with the other elements as they were read.
    call_cdecl(kSetPosition, {node, 8, static_cast<uint32_t>(-6), 3});
    EXPECT_EQ(t.sets, 1);
    EXPECT_EQ(node_element(3), 2.0f);
    EXPECT_EQ(node_element(7), -1.5f);
    EXPECT_EQ(node_element(11), 0.75f);
    EXPECT_EQ(node_element(5), 5.0f);  // the rotation stays
}

TEST_F(TransformGlue, AnglesBuildTheTransposedEngineMatrixAndKeepTheTranslation) {
    // A denormal, an ordinary negative number and a NaN. They must come back bit for bit, which a
    // trip through float arithmetic might not give. They are compared as words because a NaN never
    // equals itself.
    const uint32_t translation[3] = {0x00000001u, 0xC1234567u, 0x7FC01234u};
    set_node_matrix({9, 9, 9, 0, 9, 9, 9, 0, 9, 9, 9, 0, 9, 9, 9, 9});
    t.node_matrix[3] = translation[0];
    t.node_matrix[7] = translation[1];
    t.node_matrix[11] = translation[2];
    t.engine_result = {0x4000, 0x2000, -0x1000, 3, 4, 5, 6, 7, -8};
    call_cdecl(kSetAngles, {node, 0, 0, 0});
    // The third angle is passed on with 0x800 added: 0 gives 0x800 here, and 0x7FF gives 0xFFF
    // further down. The other two go through unchanged.
    EXPECT_EQ(t.engine_args, (std::vector<uint32_t>{0, 0, 0x800}));
    // Rows and columns change places, and 0x4000 is 1.0. Row 2, column 0 takes engine_result[2],
    // -0x1000, and becomes -0.25; row 0, column 1 takes engine_result[3] and becomes 3 / 16384.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(node_element(4 * r + k), static_cast<float>(t.engine_result[3 * k + r] / 16384.0)) << r << k;
    EXPECT_EQ(t.node_matrix[3], translation[0]);
    EXPECT_EQ(t.node_matrix[7], translation[1]);
    EXPECT_EQ(t.node_matrix[11], translation[2]);
    // The last row held 9s and must now be 0, 0, 0, 1.
    for (int i = 12; i < 16; ++i) EXPECT_EQ(node_element(i), i == 15 ? 1.0f : 0.0f);

    call_cdecl(kSetAngles, {node, 0x100, static_cast<uint32_t>(-0x200), 0x7FF});
    EXPECT_EQ(t.engine_args, (std::vector<uint32_t>{0x100, static_cast<uint32_t>(-0x200), 0xFFF}));
}

TEST_F(TransformGlue, TheLookAtFallbackTurnsByExactlyNinetyDegrees) {
    write_f64(ctx, 0x4b1368, -1.0);
    write_f64(ctx, 0x4b1328, 0.5);  // every length takes the fallback
    struct Case {
        float tz, angle;
    };
    // The target lies straight above or below the position in z, and the sign of the difference
    // picks 90 or -90.
    for (Case c : {Case{5.0f, 90.0f}, Case{-5.0f, -90.0f}}) {
        t.rotations.clear();
        uint32_t m = guest_alloc(ctx, 64);
        for (uint32_t i = 0; i < 16; ++i) write_f32(ctx, m + 4 * i, 7.0f);
        write_f32(ctx, m + 0x0c, 1.0f);
        write_f32(ctx, m + 0x1c, 2.0f);
        write_f32(ctx, m + 0x2c, 3.0f);
        call_cdecl(kLookAt, {bits(1.0f), bits(2.0f), bits(3.0f + c.tz), m});
        ASSERT_EQ(t.rotations.size(), 1u);
        EXPECT_EQ(t.rotations[0].first, 'x');
        EXPECT_EQ(bits(t.rotations[0].second), bits(c.angle));
        // The normal branch sets columns, so an empty list shows that the fallback ran.
        EXPECT_TRUE(t.columns.empty());
        EXPECT_EQ(read_f32(ctx, m + 0x0c), 1.0f);
        EXPECT_EQ(read_f32(ctx, m + 0x1c), 2.0f);
        EXPECT_EQ(read_f32(ctx, m + 0x2c), 3.0f);
        EXPECT_EQ(read_f32(ctx, m), 1.0f);  // the identity
    }
}

TEST_F(TransformGlue, TheLookAtPointsTheSecondColumnAtTheTarget) {
    uint32_t m = guest_alloc(ctx, 64);
    for (uint32_t i = 0; i < 16; ++i) write_f32(ctx, m + 4 * i, 0.0f);
    write_f32(ctx, m + 0x0c, 10.0f);
    // From (10, 0, 0) to (10, 5, 0) the difference is (0, 5, 0), which normalizes to (0, 1, 0).
    call_cdecl(kLookAt, {bits(10.0f), bits(5.0f), bits(0.0f), m});  // straight along +y
    EXPECT_EQ(t.columns, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_TRUE(t.rotations.empty());
    // D = (0, 1, 0); S = D x (0, 0, 1) = (1, 0, 0); V = S x D = (0, 0, 1).
    const float expected[12] = {1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(read_f32(ctx, m + 4 * i), expected[i]) << i;
}

TEST_F(TransformGlue, SetRotationAimsFromThePositionAndEndsWithTheFixedTurn) {
    set_node_matrix({5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
    for (double limit : {2.0, -1.0}) {  // both branches of the look-at
        write_f64(ctx, 0x4b1328, limit);
        t.rotations.clear();
        // Position and target are scaled by 0.25 to (1, 2, 3) and (1, 25, 3). The position also
        // becomes the translation checked below, and the fixed z turn has to be the last rotation
        // in both branches.
        call_cdecl(kSetRotation, {node, 4, 8, 12, 4, 100, 12});
        ASSERT_FALSE(t.rotations.empty());
        EXPECT_EQ(t.rotations.back().first, 'z');
        EXPECT_EQ(t.rotations.back().second, 0.75f);  // 2.0 * 0.5 * 0.75
        EXPECT_EQ(node_element(3), 1.0f);
        EXPECT_EQ(node_element(7), 2.0f);
        EXPECT_EQ(node_element(11), 3.0f);
        EXPECT_EQ(node_element(15), 1.0f);
    }
}

}  // namespace
}  // namespace recomp::test
