// What the click dispatch shares between its files: its neighbours, the current unit and the action results.
#pragma once

#include <cstdint>

#include "sporewake/unit_screen/unit_screen.h"

namespace sporewake::unit::click {

// The screen's own pages and helpers that the actions reach.
inline constexpr uint32_t kUnitModelCreate = 0x458170, kUnitModelRemove = 0x458210, kGroupPageUpdate = 0x458270, kDef67EntryUpdate = 0x457da0,
                          kDef42EntryUpdate = 0x457b00, kOpenGroupPage = 0x45bf20, kOpenRefillPage = 0x45a170,
                          kUnitPictureRelease = 0x4584b0, kRosterPageUpdate = 0x459a10, kRosterListFill = 0x459500,
                          kPage9Open = 0x456640, kPage10Open = 0x4568d0;
// Other code.
inline constexpr uint32_t kStrtabCopy = 0x470e60, kProgressSideCountDecrement = 0x43b120,
                          kProgressBackupRestore = 0x43bd40, kProgressSidePointsAdd = 0x43b010,
                          kProgressSidePoints = 0x43aff0, kProgressCheckC = 0x43b1f0, kTableALookupRef = 0x405350,
                          kEntityApplyDef67 = 0x475680, kEntityApplyDef42 = 0x4755d0, kEntityValuePoints = 0x4776e0,
                          kEntityStoreRemove = 0x478b70, kEntityStoreGenerateGroup = 0x4789b0,
                          kEntityStoreAdd = 0x478c10, kEntityStoreCopyGroup = 0x478910, kOfferRecordBuild = 0x476260,
                          kDef42PrevDefined = 0x47a090, kDef67PrevDefined = 0x47a1b0, kPanelListD = 0x43d7d0,
                          kTextRecordsReset = 0x43aad0, kSavedGamesSetMode = 0x448770, kModeRequest = 0x42e8f0,
                          kSwitchMode = 0x42e690, kSoundSampleFree = 0x4370d0, kNetPlayerCount = 0x4368a0,
                          kNetSend = 0x435b30;

// The entity store: 5 groups of 31 records of 91 bytes; the definition tables.
inline constexpr uint32_t kEntityStore = 0x51f2a0, kGroupSize = 2821, kRecordSize = 91, kGroupRecords = 31;
inline constexpr uint32_t kDef67Table = 0x51b2c0, kDef67Size = 67, kDef67Points = 62;
inline constexpr uint32_t kUnitNameSize = 21;  // 20 characters and the NUL
inline constexpr uint32_t kEmptyText = 0x4fa524, kPanelPictureName = 0x4ca784, kEditMarker = 0x4c4104;

// The click's results.
inline constexpr uint32_t kDone = 0, kStay = 1, kLeave = kNone;

inline uint8_t side(const recomp::CpuContext& ctx) { return read8(ctx, kCurrentSide); }
inline uint32_t group_address(const recomp::CpuContext& ctx) { return kEntityStore + side(ctx) * kGroupSize; }
inline uint32_t current_unit(const recomp::CpuContext& ctx) {
    return group_address(ctx) + read32(ctx, S::chosen_entity) * kRecordSize;
}

// The group, roster and refill pages' actions (click_units.cpp), by the action's guest block. An address that
// is none of them answers false.
bool unit_action(recomp::CpuContext& ctx, uint32_t here, uint32_t block, uint32_t item, uint32_t& result);

}  // namespace sporewake::unit::click
