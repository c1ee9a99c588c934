// The animated node's playback part as its playback and its event collection read it: the fields, the game's
// constants, the slots they call and the length routines by guest address.
#pragma once

#include <cstdint>

#include "sporewake/animation/animation_module.h"

namespace sporewake::animation {

// AnimatedNode fields (from the node's start).
inline constexpr uint32_t kPlaybackControl = 0x50, kClip = 0x54, kTime = 0x58, kClipTime = 0x5c,
                          kClipLength = 0x60, kSpeed = 0x64, kRangeStart = 0x68, kRangeEnd = 0x6c,
                          kLoopCount = 0x70, kReverse = 0x74, kPingPong = 0x78, kPlaying = 0x7c,
                          kFinished = 0x80;
// The clip's markers (a KeyListA of ClipMarkers in time order).
inline constexpr uint32_t kClipMarkers = 0x50;

// The game's f32 constants: the zero that positions and bounds are compared with, the smallest cycle length and
// the ping-pong factor on the total length.
inline constexpr uint32_t kZero = 0x4b31c8, kMinCycle = 0x4b31d0, kPingPongFactor = 0x4b31d4;

// Slots of the node's primary vtable: may the node play (0: no), told after every setting (argument 0).
inline constexpr unsigned kMayPlaySlot = 10, kNotifySlot = 14;
// Slots of the PlaybackControl vtable that the framework calls.
inline constexpr unsigned kIsPlayingSlot = 3, kIsFinishedSlot = 8;

inline constexpr uint32_t kCycleLength = 0x4a1ac2, kTotalLength = 0x4a1b01, kClipTimeOf = 0x4a1b57;
inline constexpr uint32_t kFtolStub = 0x4ae7b6, kMarkerTime = 0x4834e0, kMarkerIteratorDestruct = 0x4a3d40;

// The node's cycle and total length through their routines (f32 results as doubles).
double cycle_length_of(recomp::CpuContext& ctx, uint32_t node, uint32_t here);
double total_length_of(recomp::CpuContext& ctx, uint32_t node, uint32_t here);
// _ftol of a double: truncation toward zero.
int32_t ftol(recomp::CpuContext& ctx, double value, uint32_t here);

}  // namespace sporewake::animation
