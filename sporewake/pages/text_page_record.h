// The three text page records (packed, 513 bytes each) and the globals of the current text page.
#pragma once

#include "sporewake/text/text_module.h"

namespace sporewake::text {

// Lays out guest-memory records that sit end to end, and text_page_at turns a page number into its
// record's address.
inline constexpr uint32_t kTextPages = 0x50a440, kTextPageSize = 513, kTextPageCount = 3;
inline constexpr uint32_t kPageInUse = 0x000, kPageOnPanel = 0x004, kPageBoxX = 0x008, kPageBoxY = 0x00c,
                          kPageBoxWidth = 0x010, kPageBoxHeight = 0x014, kPageFont = 0x018, kPageColours = 0x01c,
                          kPagePath = 0x024, kPageTextHandle = 0x129, kPageLineStart = 0x12d,
                          kPageFirstLine = 0x1f5, kPageLineCount = 0x1f9, kPageTabX = 0x1fd;
// Both rooms fill their gaps exactly: 0x024 + 261 = 0x129, and 100 two-byte line starts run from
// 0x12d to 0x1f5.
inline constexpr uint32_t kPagePathRoom = 261, kPageLineStarts = 100;

// page must be below kTextPageCount; page 2 gives 0x50a440 + 0x402 = 0x50a842.
inline uint32_t text_page_at(uint32_t page) { return kTextPages + kTextPageSize * page; }

inline constexpr uint32_t kTextPageWordsSounded = 0x50b298;
inline constexpr uint32_t kTextPageParse = 0x43d820, kTextPageRelease = 0x43e530, kTextPageDraw = 0x43e0a0,
                          kTextPageFindSection = 0x43dda0;

}  // namespace sporewake::text
