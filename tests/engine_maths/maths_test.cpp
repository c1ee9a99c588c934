// The engine's scalar maths in both builds: sine and cosine lookups, fine interpolation, square root, vector length
// and normalisation, and the angle of a vector.
#include <vector>

#include "support/routine_call.h"

namespace recomp::test {
namespace {

class EngineMaths : public GeometryTest {};

TEST_P(EngineMaths, SineAndCosineReadTheTableWithTheAngleWrapped) {
    uint32_t sin = at::sin_lookup[build()], cos = at::cos_lookup[build()];
    EXPECT_EQ(run(sin, {.eax = 4096}).eax, run(sin, {.eax = 0}).eax);
    EXPECT_EQ(static_cast<int32_t>(run(sin, {.eax = 0xffffffff}).eax), sine_entry(4095));
    EXPECT_EQ(static_cast<int32_t>(run(sin, {.eax = 1024}).eax), 0x4000);
    EXPECT_EQ(static_cast<int32_t>(run(cos, {.eax = 4095}).eax), sine_entry(5119));
    EXPECT_EQ(static_cast<int32_t>(run(cos, {.eax = 2048}).eax), -0x4000);  // read sign-extended
    Registers out = run(sin, {.eax = 100, .ebx = 1, .ecx = 2, .edx = 3, .esi = 4, .edi = 5});
    EXPECT_EQ(out.ebx + out.ecx + out.edx + out.esi + out.edi, 15u);  // nothing else changes
}

TEST_P(EngineMaths, FineSineInterpolatesBetweenNeighbours) {
    uint32_t sin = at::sin_fine[build()], cos = at::cos_fine[build()];
    EXPECT_EQ(static_cast<int32_t>(run(sin, {.eax = 0x1230}).eax), sine_entry(0x123));
    // Halfway between the last entry of the turn and the first.
    EXPECT_EQ(static_cast<int32_t>(run(sin, {.eax = 0xfff8}).eax), sine_entry(4095) + (0 - sine_entry(4095)) * 8 / 16);
    // A table with a step of 15 between two entries: 15 x 3 / 16 truncates to 2, -15 x 3 / 16 to -2.
    write16(ctx, at::sine_table[build()] + 2 * 10, 100);
    write16(ctx, at::sine_table[build()] + 2 * 11, 115);
    EXPECT_EQ(run(sin, {.eax = 0xa3}).eax, 102u);
    write16(ctx, at::sine_table[build()] + 2 * 11, 85);
    EXPECT_EQ(run(sin, {.eax = 0xa3}).eax, 98u);
    // Every multiple of 16 gives the entry itself (no division by the fraction).
    for (uint32_t f = 0; f < 0x10000; f += 0x1110)
        EXPECT_EQ(static_cast<int32_t>(run(cos, {.eax = f & ~15u}).eax), sine_entry(((f >> 4) & 0xfff) + 1024));
}

TEST_P(EngineMaths, SquareRootBitByBit) {
    struct Case {
        uint32_t n, root;
    } cases[] = {{0, 0}, {24, 4}, {25, 5}, {0x3fffffff, 32767}, {0x40000000, 32767}, {0x7fffffff, 32767},
                 {static_cast<uint32_t>(-5), 0}, {1000000, 1000}};
    for (const Case& c : cases) EXPECT_EQ(run(at::isqrt[build()], {.eax = c.n}).eax, c.root) << c.n;
}

TEST_P(EngineMaths, VectorLengthScalesLargeSumsDown) {
    struct Case {
        int32_t x, y, z;
        uint32_t length;
    } cases[] = {{3, 4, 12, 13},
                 {65537, 0, 0, 65536},
                 {INT32_MIN, INT32_MIN, INT32_MIN, 3719430144u},
                 {46341, 0, 0, 46340},
                 {0, 0, 0, 0},
                 {-3, -4, -12, 13}};
    for (const Case& c : cases)
        EXPECT_EQ(run(at::vector_length[build()], {.eax = static_cast<uint32_t>(c.x), .ebx = static_cast<uint32_t>(c.y),
                                                    .ecx = static_cast<uint32_t>(c.z), .edi = 7})
                      .eax,
                  c.length)
            << c.x;
}

// A stand-in for the square root routine: it keeps the values it was given and answers a root of its own, so a
// routine that takes its root from it shows that root in its result.
struct RootDouble {
    static inline std::vector<uint32_t> asked;
    static inline uint32_t answer = 0;
    static void run(CpuContext& ctx) {
        asked.push_back(ctx.eax);
        ctx.eax = answer;
        ctx.esp += 4;
    }
};

// The vector length, the normalisation of a vector and that of two vectors take their roots by calling the square
// root routine (EAX in and out), so each call of those routines is a call of it too.
TEST_P(EngineMaths, LengthsTakeTheirRootsFromTheSquareRootRoutine) {
    register_function(at::isqrt[build()], RootDouble::run);
    RootDouble::asked.clear();
    RootDouble::answer = 2;
    EXPECT_EQ(run(at::vector_length[build()], {.eax = 3, .ebx = 4, .ecx = 12}).eax, 2u);
    // 65,537 squared is 0x100020001, scaled down twice to 0x10002000; the root is shifted back up by 2.
    RootDouble::answer = 5;
    EXPECT_EQ(run(at::vector_length[build()], {.eax = 65537, .ebx = 0, .ecx = 0}).eax, 20u);
    EXPECT_EQ(RootDouble::asked, (std::vector<uint32_t>{169, 0x10002000}));

    RootDouble::asked.clear();
    RootDouble::answer = 2;
    Registers out = run(at::normalize_vector[build()], {.eax = 3, .ebx = 4, .ecx = 12});
    EXPECT_EQ(RootDouble::asked, (std::vector<uint32_t>{169}));
    EXPECT_EQ(out.eax, 3u * 0x4000 / 2);
    EXPECT_EQ(out.ecx, 12u * 0x4000 / 2);

    RootDouble::asked.clear();
    RootDouble::answer = 4;
    uint32_t area = words({3, 4, 12, 0, 0x4000, 0, 0, 0, 0});
    run(at::normalize_two_vectors[build()], {.esi = area});
    EXPECT_EQ(RootDouble::asked, (std::vector<uint32_t>{169, 0x10000000}));
    EXPECT_EQ(word(area, 0), 3 * 0x4000 / 4);  // u.x, scaled by the double's root
    EXPECT_EQ(word(area, 4), 0x4000 * 0x4000 / 4);  // v.y
}

TEST_P(EngineMaths, NormalizeVectorTruncatesEachComponent) {
    Registers out = run(at::normalize_vector[build()], {.eax = 3, .ebx = 4, .ecx = 12, .edi = 9});
    EXPECT_EQ(out.eax, 3780u);
    EXPECT_EQ(out.ebx, 5041u);
    EXPECT_EQ(out.ecx, 15123u);
    EXPECT_EQ(out.edi, 9u);
    out = run(at::normalize_vector[build()], {.eax = 0, .ebx = 0, .ecx = 0});
    EXPECT_EQ(out.eax | out.ebx | out.ecx, 0u);
    out = run(at::normalize_vector[build()], {.eax = static_cast<uint32_t>(-3), .ebx = 4, .ecx = 12});
    EXPECT_EQ(static_cast<int32_t>(out.eax), -3780);  // toward zero
}

TEST_P(EngineMaths, AngleOfAVector) {
    struct Case {
        int32_t a, b;
        uint32_t angle;
    } cases[] = {{0, 0, 0},       {0, 5, 0},        {5, 0, 1024},    {-5, 0, 3072},     {0, -5, 2048},
                 {1, -1, 1536},   {-1000, 1000, 3584}, {1000, 1000, 512}};
    for (const Case& c : cases)
        EXPECT_EQ(run(at::atan2_angle[build()], {.eax = static_cast<uint32_t>(c.a), .ebx = static_cast<uint32_t>(c.b)}).eax,
                  c.angle)
            << c.a << ", " << c.b;
    // 3 / 4 is entry 768 of the table, taken off the half turn.
    EXPECT_EQ(run(at::atan2_angle[build()], {.eax = 3, .ebx = static_cast<uint32_t>(-4)}).eax,
              2048u - read16(ctx, at::arctangent_table[build()] + 2 * 768));
}

TEST_P(EngineMaths, EntriesPassTheirArgumentsInRegisters) {
    EXPECT_EQ(call_cdecl(at::rend_isqrt[build()], {24}), 4u);
    EXPECT_EQ(call_cdecl(at::rend_vector_length[build()], {3, 4, 12}), 13u);
    EXPECT_EQ(call_cdecl(at::rend_atan2[build()], {5, 0}), 1024u);
    EXPECT_EQ(call_cdecl(at::rend_sin[build()], {1024}), 0x4000u);
    EXPECT_EQ(call_cdecl(at::rend_cos_fine[build()], {0}), 0x4000u);
}

RECOMP_BOTH_BUILDS(EngineMaths);

}  // namespace
}  // namespace recomp::test
