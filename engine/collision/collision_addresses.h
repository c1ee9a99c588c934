// The collision queries' routines and their block of state, in both engine builds (the routines the engine
// entries reach stand in engine_addresses.h).
#pragma once

#include "engine/engine_addresses.h"

namespace engine::at {

inline constexpr BuildAddress collide_object{0x1600664c, 0x150092dc};
inline constexpr BuildAddress search_polygon_tree_entry{0x160067f8, 0x15009488};
inline constexpr BuildAddress search_polygon_tree{0x1600680e, 0x1500949e};
inline constexpr BuildAddress collide_polygon{0x1600685a, 0x150094ea};
inline constexpr BuildAddress segment_plane_crossing{0x1600693f, 0x150095cf};
inline constexpr BuildAddress sphere_plane_distance{0x16006a84, 0x15009714};
inline constexpr BuildAddress point_in_polygon{0x16006b0a, 0x1500979a};
inline constexpr BuildAddress edge_sign_test{0x16006b91, 0x15009821};
inline constexpr BuildAddress gather_polygon_corners{0x16006cad, 0x1500993d};

// The CollisionQuery block: the query, the hits and the routines' state, at the same offsets in both builds.
inline constexpr BuildAddress collision_query{0x1603ad6c, 0x150371dc};

}  // namespace engine::at
