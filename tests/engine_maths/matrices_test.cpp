// Rotation matrices, camera, vector transform and point projection of both engine builds.
#include "support/routine_call.h"

namespace recomp::test {
namespace {

// The tests load arguments into registers, run a fixed-point matrix routine at the address that
// build() selects from an at:: table, and read the result words back from guest memory. Matrices
// are nine 32-bit words, row by row, with 0x4000 standing for 1.0. Several routines also leave
// values in engine globals such as the sines, the camera and the last depth, so a test checks
// those after the run that wrote them. Most expected words are exact, because they pin down how
// the shifts and divisions round.
class EngineMatrices : public GeometryTest {
protected:
    // Nine words take 36 bytes, so one spare word follows the matrix; routines that advance edi
    // stop at out + 36, still inside the block.
    uint32_t out = room(40);
};

TEST_P(EngineMatrices, ThreeAngleMatricesWithATrueTable) {
    // Angles count 4096 to a full turn, so 512 is 45 degrees and both its sine and cosine are
    // 16384 x 0.7071 = 11585. Turning one angle at a time shows which axis each register drives.
    struct Case {
        uint32_t a, b, c;
        std::vector<int32_t> m;
    } cases[] = {{0, 0, 0, kIdentity},
                 {512, 0, 0, {16384, 0, 0, 0, 11585, -11585, 0, 11585, 11585}},
                 {0, 512, 0, {11585, 0, -11585, 0, 16384, 0, 11585, 0, 11585}},
                 {0, 0, 512, {11585, -11585, 0, 11585, 11585, 0, 0, 0, 16384}}};
    for (const Case& c : cases) {
        Registers r = run(at::rotation_matrix[build()], {.ebx = c.a, .ecx = c.b, .edx = c.c, .edi = out});
        EXPECT_EQ(matrix(out), c.m) << c.a << " " << c.b << " " << c.c;
        EXPECT_EQ(r.edi, out + 36);
    }
    run(at::rotation_matrix_reversed[build()], {.edi = out});
    EXPECT_EQ(matrix(out), kIdentity);
    // The reversed form is the transpose of the form of the negated angles.
    uint32_t plain = room(40);
    // 0u - 300 wraps to 0xfffffed4, whose low 12 bits are 3796 = 4096 - 300, the same angle one
    // turn up.
    run(at::rotation_matrix[build()], {.ebx = 0u - 300, .ecx = 0u - 700, .edx = 0u - 1500, .edi = plain});
    run(at::rotation_matrix_reversed[build()], {.ebx = 300, .ecx = 700, .edx = 1500, .edi = out});
    // The indices are swapped between the two sides: with i = 0 and j = 1, word 1 of the reversed
    // matrix must equal word 3 of the plain one.
    for (uint32_t i = 0; i < 3; ++i)
        for (uint32_t j = 0; j < 3; ++j) EXPECT_EQ(word(out, 3 * i + j), word(plain, 3 * j + i));
    EXPECT_EQ(word(at::rotation_sines[build()], 1), sine_entry(4096 - 700));  // the negated angle's
}

TEST_P(EngineMatrices, ElementTwoIsTheNegatedShiftedProduct) {
    // cA = 1 (entry 1024 + 0) and sB = -1 (entry 5): -(1 x -1 >> 14) = 1.
    write16(ctx, at::sine_table[build()] + 2 * 1024, 1);
    write16(ctx, at::sine_table[build()] + 2 * 5, static_cast<uint16_t>(-1));
    run(at::rotation_matrix[build()], {.ebx = 0, .ecx = 5, .edx = 0, .edi = out});
    // The order of shift and negation shows here: -1 >> 14 is -1, and negated gives 1, while
    // negating the product first would give 1 >> 14 = 0.
    EXPECT_EQ(word(out, 2), 1);
}

TEST_P(EngineMatrices, YawMatrixHasACornerOf3fff) {
    run(at::yaw_matrix[build()], {.eax = 0, .edi = out});
    // The last diagonal word is one less than the 0x4000 of the other two, so a comparison with
    // kIdentity would fail.
    EXPECT_EQ(matrix(out), (std::vector<int32_t>{0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x3fff}));
}

TEST_P(EngineMatrices, LookMatrix) {
    // The middle column (words 1, 4, 7) is the unit direction and the first column is (hy, -hx, 0)
    // from its horizontal part h. A vertical direction has no horizontal part, so in the third
    // case the first and last columns come out as zeros.
    struct Case {
        int32_t dx, dy, dz;
        std::vector<int32_t> m;
    } cases[] = {{0, 1000, 0, kIdentity},
                 {1000, 0, 0, {0, 16384, 0, -16384, 0, 0, 0, 0, 16384}},
                 {0, 0, 1000, {0, 0, 0, 0, 0, 0, 0, 16384, 0}}};
    for (const Case& c : cases) {
        run(at::look_matrix[build()], {.eax = static_cast<uint32_t>(c.dx), .ebx = static_cast<uint32_t>(c.dy),
                                       .ecx = static_cast<uint32_t>(c.dz), .edi = out});
        EXPECT_EQ(matrix(out), c.m) << c.dx << " " << c.dy << " " << c.dz;
    }
}

// The look matrix normalises the direction and then its horizontal part with normalize_vector, entered through
// the function table, and leaves edi at the matrix.
TEST_P(EngineMatrices, LookMatrixCallsTheNormalisationTwice) {
    // Tracing is on just for this one run, so the count of 2 belongs to a single look matrix.
    ctx.trace_calls = true;
    Registers r = run(at::look_matrix[build()], {.eax = 3000, .ebx = 4000, .ecx = 12000, .edi = out});
    ctx.trace_calls = false;
    EXPECT_EQ(ctx.function_call_counts[at::normalize_vector[build()]], 2u);
    EXPECT_TRUE(ctx.in_place_counts.empty());
    EXPECT_EQ(r.edi, out);
    // f = (3, 4, 12) / 13 = (3780, 5041, 15123); h = f's (3780, 5041, 0) over its length 6300 = (9830, 13109, 0).
    EXPECT_EQ(matrix(out), (std::vector<int32_t>{13109, 3780, -9074, -9830, 5041, -12101, 0, 15123, 6301}));
}

TEST_P(EngineMatrices, NormalizeTwoVectorsMakesColumns) {
    // The two input vectors lie one after the other and the result replaces them in place as
    // columns. The 55s in the third slot must be overwritten by the computed cross product.
    uint32_t area = words({100, 0, 0, 0, 100, 0, 55, 55, 55});
    run(at::normalize_two_vectors[build()], {.esi = area});
    EXPECT_EQ(matrix(area), kIdentity);
    // Here w = (0, 0, 300) x (0, 300, 0) = (-90000, 0, 0), which normalises to -16384 in word 2,
    // the top of the third column.
    area = words({0, 0, 300, 0, 300, 0, 0, 0, 0});  // u up, v forward: w = u x v points left
    run(at::normalize_two_vectors[build()], {.esi = area});
    EXPECT_EQ(matrix(area), (std::vector<int32_t>{0, 0, -16384, 0, 16384, 0, 16384, 0, 0}));
}

TEST_P(EngineMatrices, MultiplyAndTurns) {
    uint32_t p = words({1, 2, 3, 4, 5, 6, 7, 8, 9}), q = room(40);
    put_matrix(q, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    Registers r = run(at::matrix_multiply[build()], {.ebx = q, .esi = p, .edi = out});
    EXPECT_EQ(matrix(out), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(r.edi, out + 36);
    // With just one non-zero element, word 0 is 1 x -1 >> 14, which separates rounding down (-1)
    // from rounding toward zero (0).
    put_matrix(q, {-1, 0, 0, 0, 0, 0, 0, 0, 0});
    run(at::matrix_multiply[build()], {.ebx = q, .esi = p, .edi = out});
    EXPECT_EQ(word(out, 0), -1);  // floor, not toward zero
    // A quarter turn about the vertical axis and about the depth axis.
    uint32_t m = words({1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The y turn mixes columns within a row: (1, 2, 3) becomes (3, 2, -1). The z turn below mixes
    // whole rows instead, and it starts from m again, so m must come through the first call
    // unchanged.
    run(at::rotate_matrix_about_y[build()], {.eax = 1024, .ebx = m, .edi = out});
    EXPECT_EQ(matrix(out), (std::vector<int32_t>{3, 2, -1, 6, 5, -4, 9, 8, -7}));
    run(at::rotate_matrix_about_z[build()], {.eax = 1024, .ebx = m, .edi = out});
    EXPECT_EQ(matrix(out), (std::vector<int32_t>{-4, -5, -6, 1, 2, 3, 7, 8, 9}));
    EXPECT_EQ(word(at::rotation_sines[build()], 2), 0x4000);
}

TEST_P(EngineMatrices, MatrixToFloatUsesTheEngineScale) {
    uint32_t m = words({0x4000, -0x2000, 1, 0, 0, 0, 0, 0, 0x7fffffff});
    uint32_t f = room(40);
    run(at::matrix_to_float[build()], {.eax = m, .ebx = f});
    EXPECT_EQ(f32(f, 0), 1.0f);
    EXPECT_EQ(f32(f, 1), -0.5f);
    EXPECT_EQ(f32(f, 2), 1.0f / 16384.0f);
    // 2147483647 / 16384 is just under 131072 and rounds to it as a float; the expected value is
    // computed in double and rounded once, so the comparison can be exact.
    EXPECT_EQ(f32(f, 8), static_cast<float>(2147483647.0 / 16384.0));
}

TEST_P(EngineMatrices, SetCameraCopiesBoth) {
    uint32_t position = words({1, 2, 3});
    uint32_t m = words({9, 8, 7, 6, 5, 4, 3, 2, 1});
    // ecx goes in as 5, so the 0 checked afterwards has to come from the routine itself.
    Registers r = run(at::set_camera[build()], {.ebx = m, .ecx = 5, .esi = position});
    EXPECT_EQ(word(at::view_camera_position[build()], 2), 3);
    EXPECT_EQ(matrix(at::view_camera_matrix[build()]), matrix(m));
    EXPECT_EQ(r.ecx, 0u);
}

TEST_P(EngineMatrices, TransformVector) {
    uint32_t identity = words({0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    uint32_t v = words({-1, 7, 100000});
    Registers r = run(at::transform_vector_regs[build()], {.ebx = identity, .esi = v, .edi = 3});
    EXPECT_EQ(static_cast<int32_t>(r.eax), -1);
    EXPECT_EQ(r.ebx, 7u);
    EXPECT_EQ(r.ecx, 100000u);
    EXPECT_EQ(r.edi, 3u);
    // The vector acts as a row, so result word 1 is built from matrix words 1, 4 and 7, not from a
    // matrix row.
    uint32_t m = words({1, 0x2000, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    r = run(at::transform_vector[build()], {.ebx = m, .esi = v, .edi = out, .ebp = 77});
    EXPECT_EQ(word(out, 0), -1);  // -1 x 1 >> 14
    EXPECT_EQ(word(out, 1), -1 + 7);  // -0x2000 >> 14 = -1, plus 7
    EXPECT_EQ(word(out, 2), 100000);
    EXPECT_EQ(r.ebp, 77u);
    // Clearing out first makes sure the 100000 below is written by this call and not left by the
    // previous one.
    put_matrix(out, {0, 0, 0});
    call_cdecl(at::rend_transform_vector[build()], {v, identity, out});
    EXPECT_EQ(word(out, 2), 100000);
}

TEST_P(EngineMatrices, ProjectPoint) {
    put32(at::projection_distance[build()], 256);
    put32(at::view_centre_x[build()], 320);
    put32(at::view_centre_y[build()], 240);
    uint32_t identity = words({0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    uint32_t eye = words({0, 0, 0}), offset = words({0, 0, 0}), screen = words({-7, -7});
    // y is the depth and must exceed the projection distance: 256 is refused, 257 accepted. A
    // point lands at 320 + x * 256 / y and 240 - z * 256 / y, with division toward zero: -101 *
    // 256 / 512 = -50.5 gives 270, not 269.
    struct Case {
        int32_t x, y, z;
        uint32_t result;
        int32_t sx, sy;
    } cases[] = {{100, 512, 50, 1, 370, 215}, {-101, 512, -51, 1, 270, 265}, {100, 256, 50, 0, -7, -7},
                 {0, 257, 0, 1, 320, 240}};
    for (const Case& c : cases) {
        // Refilling the screen pair and the stored depth for each case shows that a refused point
        // leaves both as they were.
        put_matrix(screen, {-7, -7});
        put32(at::last_projected_depth[build()], 99);
        Registers r = run(at::project_point[build()], {.ebx = identity, .ecx = eye, .edx = offset,
                                                        .esi = words({c.x, c.y, c.z}), .edi = screen});
        EXPECT_EQ(r.eax, c.result) << c.y;
        EXPECT_EQ(word(screen, 0), c.sx);
        EXPECT_EQ(word(screen, 1), c.sy);
        EXPECT_EQ(word(at::last_projected_depth[build()]), c.result ? c.y : 99);
    }
    // Through the entry, with an eye and an offset.
    uint32_t moved_eye = words({10, 10, 10}), moved_offset = words({0, 10, 0});
    // The eye is subtracted and the offset then added to the depth: 502 - 10 = 492 is what
    // projection_delta keeps, and 492 + 10 = 502 is the divisor. 100 * 256 / 502 = 50.99 is cut to
    // 50, giving 370.
    EXPECT_EQ(call_cdecl(at::rend_project_point[build()], {words({110, 502, 60}), identity, moved_eye, moved_offset, screen}),
              1u);
    EXPECT_EQ(word(screen, 0), 370);
    EXPECT_EQ(word(screen, 1), 215);
    EXPECT_EQ(word(at::projection_delta[build()], 1), 492);
}

RECOMP_BOTH_BUILDS(EngineMatrices);

}  // namespace
}  // namespace recomp::test
