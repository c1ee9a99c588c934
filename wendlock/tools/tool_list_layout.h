// Field offsets of the tools library's lists, nodes and iterators.
#pragma once

#include <cstdint>

#include "wendlock/tools/tool_module.h"

namespace wendlock {

// ToolListNode (the first 8 bytes of every node)
inline constexpr uint32_t kPrev = 0x00, kNext = 0x04, kPayload = 0x08;
// ToolList (16 bytes): the sentinel link is at +4, so last/first are its prev/next.
inline constexpr uint32_t kLast = 0x04, kFirst = 0x08, kIterators = 0x0c;
inline constexpr uint32_t sentinel(uint32_t list) { return list + 4; }
// ToolListIterator / ToolListCursor (12 bytes)
inline constexpr uint32_t kIterList = 0x00, kCurrent = 0x04, kNextIterator = 0x08;

}  // namespace wendlock
