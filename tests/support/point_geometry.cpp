// The point geometry doubles of point_geometry.h.
#include "support/point_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cpu/kit.h"
#include "cpu/memory.h"

namespace recomp::test::point_geometry {
namespace {

constexpr double kStepsPerTurn = 4096.0;

// Rounds to the nearest step, then wraps into 0..4095: a quarter turn back is -1024 and becomes
// 3072, and a full turn becomes 0.
int32_t to_steps(double radians) {
    return static_cast<int32_t>(std::lround(radians * kStepsPerTurn / (2 * std::numbers::pi))) & 0xfff;
}

}  // namespace

uint32_t direction(CpuContext& c) {
    double dx = arg_i32(c, 3) - static_cast<double>(arg_i32(c, 0));
    double dy = arg_i32(c, 4) - static_cast<double>(arg_i32(c, 1));
    double dz = arg_i32(c, 5) - static_cast<double>(arg_i32(c, 2));
    // Scales by the larger component but measures the slope over the true distance: for dx 3, dy
    // -4, dz 10 the outputs are 0.75, -1 and 2, and the answer is 5, any fraction being cut off.
    double m = std::max(std::fabs(dx), std::fabs(dy));
    double d = std::hypot(dx, dy);
    write_f64(c, arg(c, 6), m == 0 ? 0.0 : dx / m);
    write_f64(c, arg(c, 7), m == 0 ? 0.0 : dy / m);
    write_f64(c, arg(c, 8), d == 0 ? 0.0 : dz / d);
    return static_cast<uint32_t>(d);
}

uint32_t span_angles(CpuContext& c) {
    double dx = arg_i32(c, 3) - static_cast<double>(arg_i32(c, 0));
    double dy = arg_i32(c, 4) - static_cast<double>(arg_i32(c, 1));
    double dz = arg_i32(c, 5) - static_cast<double>(arg_i32(c, 2));
    int32_t heading = to_steps(std::atan2(dx, dy));
    // Measured from straight up, so a drop gives a positive pitch. Two equal points give pitch
    // -1024 and heading 0.
    int32_t pitch = to_steps(std::atan2(std::hypot(dx, dy), dz)) - 1024;
    write32(c, arg(c, 7), static_cast<uint32_t>(pitch));
    write32(c, arg(c, 8), static_cast<uint32_t>(heading));
    return static_cast<uint32_t>(pitch);
}

}  // namespace recomp::test::point_geometry
