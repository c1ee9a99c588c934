// Shared pieces of the world tables' translations: the tables' globals and record sizes, the neighbours they
// call, and the report of a failed check.
#pragma once

#include <cstdint>
#include <vector>

#include "cpu/guest_calls.h"

namespace sporewake {

// --- Globals --------------------------------------------------------------------------------------------------
inline constexpr uint32_t kHeaderObjectPresent = 0x4fa76c, kHeaderObject = 0x4fa770, kTableDCount = 0x4fa7b0,
                          kTableBCount = 0x4fa7b4, kTableCCount = 0x4fa7b8, kSceneryHidden = 0x4fa7fc,
                          kTableAHandle = 0x4fa800, kTableARecords = 0x4fa804, kTableBHandle = 0x4fa808,
                          kTableBRecords = 0x4fa80c, kLastTableBRecord = 0x4fa810, kTableCHandle = 0x4fa814,
                          kTableCRecords = 0x4fa818, kTableDHandle = 0x4fa81c, kTableDRecords = 0x4fa820,
                          kTableEHandle = 0x4fa824, kTableERecords = 0x4fa828, kTableF = 0x4fa830,
                          kWorldScene = 0x4fae30;

// --- The world's part of a mission file: the block of world globals from kWorldBlock, table B's and D's slots ---
inline constexpr uint32_t kWorldBlock = 0x4fa528, kWorldBlockSize = kSceneryHidden - kWorldBlock;
// The counts a stored block may bring back: what the adds can reach, and no more than the blocks hold. A block
// with any other count fails its load.
inline constexpr int32_t kMostTableB = 151, kMostTableC = 151, kMostTableD = 2500;
inline constexpr bool world_counts_hold(int32_t table_b, int32_t table_c, int32_t table_d) {
    return table_b >= 0 && table_b <= kMostTableB && table_c >= 0 && table_c <= kMostTableC && table_d >= 0 &&
           table_d <= kMostTableD;
}

// --- Records: size and number of records in each block --------------------------------------------------------
inline constexpr uint32_t kTableASize = 77, kTableARecordCount = 201, kTableBSize = 66, kTableBRecordCount = 151,
                          kTableCSize = 64, kTableCRecordCount = 151, kTableDSize = 70, kTableDRecordCount = 2501,
                          kTableESize = 66, kTableERecordCount = 81, kTableFSize = 76, kTableFSlots = 20;

// WorldObject fields.
namespace world_object {
inline constexpr uint32_t kModel = 0x08, kRadius = 0x0c, kX = 0x10, kY = 0x14, kZ = 0x18, kZero = 0x1c,
                          kAngleA = 0x20, kAngleB = 0x22, kAngleC = 0x24;
}
// TableARecord fields past its WorldObject (the three words are unaligned).
namespace table_a {
inline constexpr uint32_t kActive = 0x40, kKeptModel = 0x41, kNode = 0x45, kParameter = 0x49;
}
// TableFRecord fields.
namespace table_f {
inline constexpr uint32_t kInUse = 0x00, kAttachment = 0x04, kTableARecord = 0x08, kFramesLeft = 0x0c,
                          kEntity = 0x10, kLength = 0x14, kName = 0x18;
}
inline constexpr uint32_t table_f_slot(uint32_t slot) { return kTableF + kTableFSize * slot; }
// The animation slot byte that the event presentation gives an entity as a mark, without filling the slot.
inline constexpr uint8_t kAnimMarkSlot = 11;

// --- The world's globals and the records of tables A to E as a whole --------------------------------------------
// Their bytes (the block of globals from kWorldBlock, then the tables' blocks one after another), and the same put
// back. While no mission is loaded nothing reads them; the read of a mission clears and fills them, so a caller
// that undoes a failed read keeps them before it.
std::vector<uint8_t> world_records(const recomp::CpuContext& ctx);
void put_back_world_records(recomp::CpuContext& ctx, const std::vector<uint8_t>& records);

// --- Neighbours -------------------------------------------------------------------------------------------------
inline constexpr uint32_t kWorldTrackedAlloc = 0x44af30, kWorldTrackedFree = 0x44b070,
                          kWorldDebugReport = 0x453e00, kEngineCallMarshalled = 0x4038f0;
inline constexpr uint32_t kNoModel = 0xFFFFFFFFu;
// TrackedAllocTable entry h: its block address.
inline constexpr uint32_t world_tracked_block(uint32_t handle) { return 0x50de50 + 74 * handle + 4; }

// --- Reports --------------------------------------------------------------------------------------------------
// The common report format and the world tables' source-file text. The expression texts of the checks are not
// known; the reports pass 0 in their place (the hook reads nothing).
inline constexpr uint32_t kWorldReportFormat = 0x4bfb5c, kWorldSource = 0x4c0050;
inline void world_report(recomp::CpuContext& ctx, uint32_t return_to, uint32_t line) {
    call_cdecl_at(ctx, kWorldDebugReport, return_to, {kWorldReportFormat, 0, line, kWorldSource});
}

}  // namespace sporewake
