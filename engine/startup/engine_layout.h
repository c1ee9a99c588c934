// The records the engine's start-up reads and fills: the game's EngineConfig, the resource entries and the
// texture records, and the start-up's result codes.
#pragma once

#include <cstdint>

namespace engine {

enum InitStatus : uint32_t {
    kInitOk = 100000,
    kInitNoBoard = 100001,
    kInitMathTables = 100002,
    kInitResources = 100003,
    kInitTextures = 100004,
};

// EngineConfig
inline constexpr uint32_t kConfigBitsPerPixel = 0x000, kConfigTextureSlots = 0x004, kConfigTextureMemory = 0x008,
                          kConfigResourceDir = 0x014, kConfigMathDir = 0x118, kConfigTextureDir = 0x21c,
                          kConfigTextureLoader = 0x320;

// ResourceEntry: u16 name length, then the address of the name's block (packed, 6 bytes).
inline constexpr uint32_t kResourceSlots = 2500, kResourceEntrySize = 6, kResourceLength = 0, kResourceName = 2;
inline constexpr uint32_t kHandleTableBytes = 4 * kResourceSlots;
inline constexpr uint32_t kLongestName = 0xffff;

// TextureRecord (32 bytes)
inline constexpr uint32_t kTextureRecords = 300, kTextureRecordSize = 32;
inline constexpr uint32_t kTextureAddress = 0x00, kTextureLoadA = 0x04, kTextureLoadB = 0x08, kTextureStamp = 0x0c,
                          kTextureBoardSlot = 0x10, kTextureLock = 0x12, kTextureName = 0x13, kTextureNameSize = 13;

// The maths areas.
inline constexpr uint32_t kSineTableBytes = 10240, kArctangentTableBytes = 2052;

}  // namespace engine
