// What the engine reads from its own image as the loader places it (both builds): where its sub-object frames lie.
#pragma once

#include <cstdint>

#include "cpu/context.h"
#include "cpu/engine_builds.h"

namespace engine {

// The sub-object frames' area: it starts where the engine's own data says, the value that sub_object_stack_top
// holds in the engine's image, and is read from there as the image is placed, before any stream pushes a frame.
// Its size is engine data that we do not have: we take it to hold kSubObjectFrames frames. A start whose frames
// would not lie in the engine's writable data (another copy of the engine) stops the run with a sentence.
inline constexpr uint32_t kSubObjectFrames = 40, kSubObjectFrameSize = 52;
void read_sub_object_frame_area(recomp::CpuContext& ctx, recomp::EngineBuild build);
// The area's start as read, 0 before the engine's image has been placed.
uint32_t sub_object_frame_area(recomp::CpuContext& ctx, recomp::EngineBuild build);

}  // namespace engine
