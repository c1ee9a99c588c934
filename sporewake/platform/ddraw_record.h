// The game's DirectDraw record (0x4fec80) and the surface slots behind it, shared by the display set-up and the
// surface routines, with the COM slots of the published interfaces they call.
#pragma once

#include <cstdint>

namespace sporewake::platform::ddraw {

// DirectDrawRecord.
inline constexpr uint32_t kRecord = 0x4fec80;
inline constexpr uint32_t kDd = 0x4fec80, kDd2 = 0x4fec84, kPrimary = 0x4fec88, kBack = 0x4fec8c,
                          kPalette = 0x4fec90, kClipper = 0x4fec94, kLockDesc = 0x4fec98, kFullscreen = 0x4fed04,
                          kBackBuffer = 0x4fed08, kPrimaryFormat = 0x4fed0c, kBackFormat = 0x4fed2c,
                          kPixelFormat = 0x4fed4c, kErrorText = 0x4fed50;
// The surface slots: 11 records of 20 bytes, +0 used, +8 width, +12 height, +16 surface.
inline constexpr uint32_t kSlots = 0x4fedd8, kSlotSize = 20, kLastSlot = 10;
inline constexpr uint32_t kSlotUsed = 0, kSlotWidth = 8, kSlotHeight = 12, kSlotSurface = 16;
inline constexpr uint32_t slot(uint32_t index) { return kSlots + kSlotSize * index; }

// The source-file text of every report of the DirectDraw routines.
inline constexpr uint32_t kSourceFile = 0x4c2fec;

// The routines that others here call by address.
inline constexpr uint32_t kReleaseAll = 0x432c40, kClipperCreate = 0x433960, kClipperRelease = 0x433a50,
                          kErrorTextOf = 0x433660, kSlotFree = 0x4334a0;

// DDSURFACEDESC (108 bytes) and DDPIXELFORMAT (32 bytes).
inline constexpr uint32_t kDescSize = 108, kDescFlags = 4, kDescHeight = 8, kDescWidth = 12,
                          kDescBackBufferCount = 20, kDescSurface = 36, kDescCaps = 104;
inline constexpr uint32_t kFormatSize = 32, kFormatFlags = 4, kFormatBitCount = 12, kFormatRedMask = 16;

// COM slots (vtable word index).
inline constexpr unsigned kQueryInterface = 0, kRelease = 2;
inline constexpr unsigned kDdCreatePalette = 5, kDdCreateSurface = 6, kDdFlipToGdi = 10, kDdSetCooperativeLevel = 20,
                          kDdSetDisplayMode = 21;
inline constexpr unsigned kSurfaceFlip = 11, kSurfaceGetAttached = 12, kSurfaceGetPixelFormat = 21,
                          kSurfaceLock = 25, kSurfaceRestore = 27, kSurfaceSetClipper = 28, kSurfaceUnlock = 32;
inline constexpr unsigned kClipperSetHWnd = 8;

// Results.
inline constexpr uint32_t DDERR_OUTOFVIDEOMEMORY = 0x8876017C, DDERR_SURFACELOST = 0x887601C2,
                          DDERR_WASSTILLDRAWING = 0x8876021C;

}  // namespace sporewake::platform::ddraw
