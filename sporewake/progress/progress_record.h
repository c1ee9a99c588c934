// The progress record of the game in progress (720 bytes) and the addresses its operations share.
#pragma once

#include <cstdint>

#include "sporewake/shell/shell_module.h"

namespace sporewake::progress {

inline constexpr uint32_t kRecord = 0x509d18, kBackup = 0x509a48, kRecordSize = 720;
// Fields, as guest addresses.
inline constexpr uint32_t kMissionName = kRecord + 0x000, kMissionNameSize = 261;
inline constexpr uint32_t kTurnNumber = kRecord + 0x105;
inline constexpr uint32_t kSidePresent = kRecord + 0x108;  // s32[4]
inline constexpr uint32_t kSideSlots = kRecord + 0x118, kPreviousSide = kRecord + 0x119,
                          kCurrentSide = kRecord + 0x11a;
inline constexpr uint32_t kSideNames = kRecord + 0x11b, kSideNameSize = 20;
inline constexpr uint32_t kSidePasswords = kRecord + 0x16b, kPasswordSize = 25;
inline constexpr uint32_t kGameKind = kRecord + 0x1d0, kCampaignChoice = kRecord + 0x1d1,
                          kSavedSetting = kRecord + 0x1d2;
// progress_saved_setting performed in place: the record's byte of the setting a saved game was written under.
inline constexpr uint32_t kSavedSettingFn = 0x43bef0;
inline uint8_t saved_setting(recomp::CpuContext& ctx) {
    enter_in_place(ctx, kSavedSettingFn);
    return read8(ctx, kSavedSetting);
}
inline constexpr uint32_t kSidePoints = kRecord + 0x1d4;   // s32[4]
inline constexpr uint32_t kSideCredits = kRecord + 0x1e4;  // byte[4]
inline constexpr uint32_t kOptionA = kRecord + 0x1e8, kOptionB = kRecord + 0x1ec, kOptionC = kRecord + 0x1f0,
                          kOptionD = kRecord + 0x1f4, kOptionE = kRecord + 0x1f8, kOptionF = kRecord + 0x1fc;
inline constexpr uint32_t kCounters = kRecord + 0x200, kCounterCount = 12;
inline constexpr uint32_t kTallies = kRecord + 0x230, kTallySize = 40;
// SideTally fields.
inline constexpr uint32_t kEnemiesDestroyed = 0x00, kEnemiesDestroyedTotal = 0x04, kLosses = 0x08,
                          kLossesTotal = 0x0c, kLossesToEnemy = 0x10, kLossesToEnemyTotal = 0x14, kScore = 0x18,
                          kScoreTotal = 0x1c, kState = 0x20, kRemovals = 0x24;

inline constexpr uint32_t kSides = 4, kNoSide = 0xff, kStateOut = 5;
inline constexpr uint32_t kEmptyString = 0x4fa524, kNoPasswordText = 0x4c208c;

inline uint32_t side_present(uint32_t side) { return kSidePresent + 4 * side; }
inline uint32_t side_name(uint32_t side) { return kSideNames + kSideNameSize * side; }
inline uint32_t side_password(uint32_t side) { return kSidePasswords + kPasswordSize * side; }
inline uint32_t side_points(uint32_t side) { return kSidePoints + 4 * side; }
inline uint32_t side_credits(uint32_t side) { return kSideCredits + side; }
inline uint32_t tally(uint32_t side) { return kTallies + kTallySize * side; }

// A password field as the saved games keep it: each of its 25 bytes inverted, the terminator and the bytes after
// it too. Inverting again gives the field back.
inline void password_field_invert(recomp::CpuContext& ctx, uint32_t field) {
    for (uint32_t i = 0; i < kPasswordSize; ++i)
        write8(ctx, field + i, static_cast<uint8_t>(read8(ctx, field + i) ^ 0xffu));
}
// A side 0 to 3, tested as signed.
inline bool good_side(int32_t side) { return side >= 0 && side < static_cast<int32_t>(kSides); }

// The operations the others call by address.
inline constexpr uint32_t kTallyReset = 0x43b990, kPasswordsInvert = 0x43bcc0, kSidePresentOf = 0x43b6e0,
                          kSidesInPlay = 0x43b700, kSidesCompete = 0x43b1f0, kFirstSide = 0x43b410,
                          kSideState = 0x43b930, kCounterSet = 0x43b180, kEntityCountOfSide = 0x477bf0,
                          kFileRead = 0x438bd0, kFileWrite = 0x438bf0;

}  // namespace sporewake::progress
