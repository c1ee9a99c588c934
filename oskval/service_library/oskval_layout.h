// Where the engine service library keeps its state and its own imports, and how it composes a path. Shared by
// the library's services and by the engine code that measures a path before it asks for one.
#pragma once

#include <cstdint>
#include <string>

#include "cpu/context.h"

namespace oskval {

inline constexpr uint32_t kImageBase = 0x14000000;

// The library's data.
inline constexpr uint32_t kEndOfFileFlag = 0x14005030;        // i32, one flag for every file
inline constexpr uint32_t kReportFixedArgument = 0x14005034;  // passed with every shown report

// The library's import slots.
inline constexpr uint32_t kCloseHandleSlot = 0x14008108, kReadFileSlot = 0x1400810c,
                          kGetFileInformationSlot = 0x14008110, kCreateFileSlot = 0x14008114,
                          kSetFilePointerSlot = 0x14008168, kFirstReportSlot = 0x140081c0,
                          kSecondReportSlot = 0x140081c4;

// The text the C runtime's _makepath composes of its four parts: the drive's first character and a colon, the
// directory with a separator after it unless it ends in one, the name, and the extension with a dot before it
// unless it starts with one. An address of 0 or an empty text leaves its part out.
std::string compose_path(const recomp::CpuContext& ctx, uint32_t drive, uint32_t directory, uint32_t name,
                         uint32_t extension);

}  // namespace oskval
