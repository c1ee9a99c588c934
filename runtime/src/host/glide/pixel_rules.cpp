/*
 * Fills kFogTableW at program start, the w values between which table_fog interpolates.
 */
#include "host/glide/pixel_rules.h"

namespace recomp {

namespace {
std::array<float, 65> make_fog_table_w() {
    std::array<float, 65> w{};
    // k = 5 gives 2^4 / 7 = 16/7, which is 8/7 of 2.
    for (uint32_t k = 0; k < 65; ++k) w[k] = std::ldexp(1.0f, int(3 + (k >> 2))) / float(8 - (k & 3));
    return w;
}
}  // namespace

const std::array<float, 65> kFogTableW = make_fog_table_w();

}  // namespace recomp
