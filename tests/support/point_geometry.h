// Doubles of the two routines that turn a pair of world points into a direction: geometry_between_points
// (0x46d400) and engine_map_span (0x403aa0). Each answers from the points it is handed, the way the routine
// works it out, so that a caller that hands the points over the wrong way round gets the opposite direction.
// They are the `effect` of a fixture's recording double: they write the outputs and give eax.
#pragma once

#include <cstdint>

#include "cpu/context.h"

namespace recomp::test::point_geometry {

// Where the two routines are registered, typed here under their own names: a fixture binds its double at these,
// never at a caller's own constant for the routine, so that a caller that calls the wrong address fails.
inline constexpr uint32_t kGeometryBetweenPoints = 0x46d400;
inline constexpr uint32_t kEngineDirectionAngles = 0x403aa0;  // the engine wrapper the effects call engine_map_span

// geometry_between_points (x1, y1, z1, x2, y2, z2, &x, &y, &z, flag): the horizontal direction from the first
// point toward the second with its larger component +1 or -1, and z the height change per unit of horizontal
// distance, 0 when the heights are equal. Two points with the same x and y give (0, 0, 0). The flag's shift of the
// coordinates by 3 before the distance and the height change are taken is left out: it changes only the rounding,
// which the tests keep out of their points. Answers the horizontal distance.
uint32_t direction(CpuContext& ctx);

// engine_map_span (x1, y1, z1, x2, y2, z2, spare, &elevation, &heading): the heading of the second point seen from
// the first (0 toward +y, 1024 toward +x) and its elevation less 1024 (0 level, -1024 straight up), in 4096 steps
// per turn; answers the elevation.
uint32_t span_angles(CpuContext& ctx);

}  // namespace recomp::test::point_geometry
