// Shared pieces of the entity table's translations: the table's globals, the record layouts of the entities,
// their types and the two definition tables, the neighbours they call and the report of a failed check.
#pragma once

#include <cstdint>

#include "cpu/guest_calls.h"

namespace sporewake {

// --- The entity table ---------------------------------------------------------------------------------------
inline constexpr uint32_t kEntityTableHandle = 0x5229c0, kEntityTablePtr = 0x5229c4;
inline constexpr uint32_t kEntityCount = 200, kEntitySize = 91, kEntityTableBytes = kEntityCount * kEntitySize;
inline constexpr uint32_t kNoEntity = 0xffff;
// --- The entity store (entity_store.cpp): five groups of 2821 bytes ------------------------------------------
inline constexpr uint32_t kEntityStore = 0x51f2a0, kEntityStoreGroupBytes = 2821, kEntityStoreGroups = 5;
// Four signed counters, one per side 0..3: the number of each side's actions within its turn.
inline constexpr uint32_t kSideActionCounters = 0x517f50, kSideCount = 4;
inline constexpr uint8_t kNeutralSide = 0xff;

// EntityRecord fields.
namespace entity {
inline constexpr uint32_t kName = 0, kNameSize = 21, kPoints = 21, kStrength = 22, kExperience = 23,
                          kCounter25 = 25, kSupplies = 26, kItemFlags = 33, kStat54 = 54, kStat55 = 55,
                          kActedMark = 57, kCounter58 = 58, kChangeProgress = 61, kCountdown62 = 62,
                          kDef67Index = 63, kCountdown64 = 64, kState = 65, kX = 66, kY = 67, kSide = 69,
                          kObjectId = 75, kType = 76, kRank77 = 77, kWaited = 87, kAnimSlot = 86, kRefund = 88,
                          kActionNumber = 89;
inline constexpr uint32_t kBehaviour = 71, kBehaviourArg = 72, kBehaviourSaved = 73, kBehaviourArgSaved = 74,
                          kGroup = 78, kVisibility = 79;
inline constexpr uint32_t item(uint32_t k) { return kItemFlags + k; }
}  // namespace entity

// --- Entity types ---------------------------------------------------------------------------------------------
inline constexpr uint32_t kEntityTypes = 0x51c020, kEntityTypeSize = 126, kEntityTypeCount = 100;
namespace entity_type {
inline constexpr uint32_t kBasePoints = 1, kBaseStrength = 2, kField25Limit = 3, kStat54Value = 4,
                          kStat55Value = 5, kDefaultDef67 = 6, kTypeClass = 7, kName = 8, kModelName = 108,
                          kHeight = 124;
}  // namespace entity_type

// --- Definition tables --------------------------------------------------------------------------------------
inline constexpr uint32_t kDef42Table = 0x517bb0, kDef42Size = 42, kDef42Count = 21;
inline constexpr uint32_t kDef67Table = 0x51b2c0, kDef67Size = 67, kDef67Count = 50;
namespace def42 {
inline constexpr uint32_t kUsed = 0, kName = 2, kPrice = 32, kCategory = 33, kRefillLimits = 35;
}
namespace def67 {
inline constexpr uint32_t kUsed = 0, kName = 1, kValue48 = 48, kFlags = 50, kRefillLimits = 51, kCategory = 56,
                          kValue57 = 57, kValue58 = 58, kChangeCost = 60, kChangeTo = 61, kPrice = 62,
                          kChangeRequirement = 65;
}

// Record addresses. Indexes are taken as the game takes them: its callers keep them in range.
inline uint32_t entity_type_record(const recomp::CpuContext& ctx, uint32_t entity) {
    return kEntityTypes + kEntityTypeSize * read8(ctx, entity + entity::kType);
}
inline constexpr uint32_t def42_record(uint32_t i) { return kDef42Table + kDef42Size * i; }
inline constexpr uint32_t def67_record(uint32_t i) { return kDef67Table + kDef67Size * i; }
inline uint32_t entity_def67_record(const recomp::CpuContext& ctx, uint32_t entity) {
    return def67_record(read8(ctx, entity + entity::kDef67Index));
}
// An item counts as held when its flag byte is exactly 1.
inline bool holds_item(const recomp::CpuContext& ctx, uint32_t entity, uint32_t k) {
    return read8(ctx, entity + entity::item(k)) == 1;
}

// --- Neighbours ---------------------------------------------------------------------------------------------
inline constexpr uint32_t kTrackedAlloc = 0x44af30, kTrackedFree = 0x44b070, kDebugReportHook = 0x453e00;
inline constexpr uint32_t kEmptyString = 0x4fa524;
// TrackedAllocTable entry h: its block address.
inline constexpr uint32_t tracked_block_word(uint32_t handle) { return 0x50de50 + 74 * handle + 4; }

// --- Reports ------------------------------------------------------------------------------------------------
// The common report format and the source-file texts of the entity table and of the entity statistics. The
// expression texts of the checks are not known; the reports pass 0 in their place (the hook reads nothing).
inline constexpr uint32_t kEntityReportFormat = 0x4bfb5c, kEntityTableSource = 0x4ccb94,
                          kEntityStatsSource = 0x4ccb08;
inline void entity_report(recomp::CpuContext& ctx, uint32_t return_to, uint32_t line,
                          uint32_t source = kEntityTableSource) {
    call_cdecl_at(ctx, kDebugReportHook, return_to, {kEntityReportFormat, 0, line, source});
}

// --- The entity table's voice slot --------------------------------------------------------------------------
// The sample of the table's last voice, or kNoEntityVoice: the table's open resets it and its close frees the
// sample it names.
inline constexpr uint32_t kNoEntityVoice = 0xFFFFFFFFu;
uint32_t entity_voice_slot(const recomp::CpuContext& ctx);
void set_entity_voice_slot(recomp::CpuContext& ctx, uint32_t sample);

}  // namespace sporewake
