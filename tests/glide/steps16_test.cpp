// The sixteen-pixel forms step an attribute sixteen pixels at once; every lane must be the value the one-pixel
// loop reaches by one single-precision add after another, bit for bit, over runs that cross powers of two, round
// ties, start at -0 or step from the largest numbers to infinity.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "host/glide_raster/raster_simd.h"

#if defined(__x86_64__)
#include "host/glide_raster/texel_simd16.h"
#endif

namespace recomp::test {
namespace {

#if defined(__x86_64__)
uint32_t bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
}

// The first 'groups' x 16 values of the run, sixteen at a time.
[[gnu::target("avx512f,avx512bw,avx512dq,avx512vl")]] std::vector<float> stepped_by_sixteen(float start, float step,
                                                                                             int groups) {
    texel_simd16::Steps16 p;
    texel_simd16::make_steps16(p, start, step);
    std::vector<float> out(size_t(groups) * 16);
    for (int g = 0; g < groups; ++g) _mm512_storeu_ps(out.data() + g * 16, texel_simd16::step_sixteen(p));
    return out;
}

TEST(Steps16Test, EveryLaneIsTheValueOfOneAddAfterAnother) {
    if (!raster_width_available(RasterWidth::sixteen)) GTEST_SKIP() << "no AVX-512 here";
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float largest = std::numeric_limits<float>::max(), tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        float start, step;
    } cases[] = {
        {0.25f, 0.01f},               // within one power of two for a while, then across several
        {1.9f, 0.003f},               // across 2 within the first groups
        {-3.0f, 0.07f},               // through zero, where the spacing of floats shrinks and grows again
        {16777216.0f, 1.0f},          // each add a tie, rounded to even: the value never moves
        {16777218.0f, 3.0f},          // ties that round up and down in turn
        {8388608.5f, 0.25f},          // steps below the spacing of floats
        {-0.0f, 0.0f},                // -0 becomes +0 after the first add
        {5.0f, -0.0f},                // a step of -0
        {largest, largest / 4.0f},    // on to infinity
        {-inf, 1.0f},                 // infinity stays
        {nan, 1.0f},                  // not a number stays
        {1.0f, nan},                  //   and so does a step that is one
        {tiny * 3.0f, tiny},          // among the denormal numbers
        {1000.0f, -7.3f},             // down towards zero and below
        {0.0f, 1e-30f},               // from zero in tiny steps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " step " << c.step);
        const int groups = 40;
        const std::vector<float> got = stepped_by_sixteen(c.start, c.step, groups);
        float v = c.start;
        for (int k = 0; k < groups * 16; ++k) {
            ASSERT_EQ(bits(got[size_t(k)]), bits(v)) << "pixel " << k;
            v += c.step;
        }
    }
}
#endif

}  // namespace
}  // namespace recomp::test
