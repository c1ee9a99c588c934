// The progress record: set-up for a new game, the tally reset, the saved form with its inverted passwords, and
// the backup copy.
#include "sporewake/progress/progress_record.h"

#include "cpu/registration.h"

namespace sporewake::progress {

using namespace recomp;

namespace {

constexpr uint32_t kSettingByte = 0x522ed0;
constexpr uint32_t kFirstMissionA = 0x4c4280, kFirstMissionB = 0x4c4288;

// Game texts copied into the record's fields are cut to fit them.
void copy_field(CpuContext& ctx, uint32_t field, uint32_t text, uint32_t size) {
    copy_text_cut(ctx, field, text, size);
}

}  // namespace

// void __cdecl progress_init(void): the record for the current game kind.
GUEST_FUNCTION(0x43ad20, progress_init) {
    uint8_t kind = read8(ctx, kGameKind);
    if (kind == 1) {
        write8(ctx, kSideSlots, 1);
        write32(ctx, side_points(0), 100);
        copy_field(ctx, side_name(0), kEmptyString, kSideNameSize);
        write8(ctx, kOptionB, 1);
        write8(ctx, side_credits(0), 0);
        write32(ctx, side_present(0), 0);
        call_cdecl_at(ctx, kTallyReset, here, {0});
        write8(ctx, kCurrentSide, 0);
        write8(ctx, kPreviousSide, kNoSide);
        write32(ctx, kOptionA, 0);
        write32(ctx, kOptionC, 1);
        write32(ctx, kOptionD, 0);
        write32(ctx, kOptionE, 0);
        uint8_t choice = read8(ctx, kCampaignChoice);
        if (choice == 1) copy_field(ctx, kMissionName, kFirstMissionA, kMissionNameSize);
        if (choice == 2) copy_field(ctx, kMissionName, kFirstMissionB, kMissionNameSize);
    } else if (kind >= 2 && kind <= 4) {
        write8(ctx, kSideSlots, 4);
        for (uint32_t side = 0; side < kSides; ++side) {
            copy_field(ctx, side_password(side), kNoPasswordText, kPasswordSize);
            write32(ctx, side_points(side), 2000);
            copy_field(ctx, side_name(side), kEmptyString, kSideNameSize);
            write8(ctx, kOptionB, 4);
            write8(ctx, kOptionF, 0);
            write8(ctx, side_credits(side), 3);
            write32(ctx, side_present(side), 0);
            call_cdecl_at(ctx, kTallyReset, here, {side});
        }
        write8(ctx, kCurrentSide, 0);
        write32(ctx, kOptionA, 6);
        write32(ctx, kOptionC, 0);
        write32(ctx, kOptionD, 0);
        write32(ctx, kOptionE, 1);
        copy_field(ctx, kMissionName, kEmptyString, kMissionNameSize);
    } else {
        report(ctx, here, {kReportFormat, 0, kind, 0});
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl progress_tally_reset(int side): counts and scores 0, state 1; removals kept.
GUEST_FUNCTION(0x43b990, progress_tally_reset) {
    int32_t side = arg_i32(ctx, 0);
    if (!good_side(side)) {
        report(ctx, here, {kReportFormat, 0, static_cast<uint32_t>(side), 0});
        return return_cdecl(ctx, ctx.eax);
    }
    uint32_t t = tally(static_cast<uint32_t>(side));
    for (uint32_t field = kEnemiesDestroyed; field <= kScoreTotal; field += 4) write32(ctx, t + field, 0);
    write32(ctx, t + kState, 1);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl progress_passwords_invert(void): every password other than the no-password text, all 25 bytes.
GUEST_FUNCTION(0x43bcc0, progress_passwords_invert) {
    for (uint32_t side = 0; side < kSides; ++side) {
        uint32_t field = side_password(side);
        bool plain_none = true;
        for (uint32_t i = 0; i < kPasswordSize + 1; ++i) {
            uint8_t a = i < kPasswordSize ? read8(ctx, field + i) : 0, b = read8(ctx, kNoPasswordText + i);
            if (a != b) {
                plain_none = false;
                break;
            }
            if (a == 0) break;
        }
        if (!plain_none) password_field_invert(ctx, field);
    }
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl progress_write(u32 file): the record with its passwords inverted; plain again afterwards.
GUEST_FUNCTION(0x43bc30, progress_write) {
    uint32_t file = arg(ctx, 0);
    call_cdecl_at(ctx, kPasswordsInvert, here, {});
    write8(ctx, kSavedSetting, read8(ctx, kSettingByte));
    uint32_t written = call_cdecl_at(ctx, kFileWrite, here, {file, kRecord, kRecordSize});
    call_cdecl_at(ctx, kPasswordsInvert, here, {});
    if (written == 0) {
        report(ctx, here, {kReportFormat, 0, 0, 0});
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl progress_read(u32 file). A short read counts as read, as the game's readers do.
GUEST_FUNCTION(0x43bc80, progress_read) {
    if (call_cdecl_at(ctx, kFileRead, here, {arg(ctx, 0), kRecord, kRecordSize}) == 0) {
        report(ctx, here, {kReportFormat, 0, 0, 0});
        return return_cdecl(ctx, 0);
    }
    call_cdecl_at(ctx, kPasswordsInvert, here, {});
    return_cdecl(ctx, 1);
}

// void __cdecl progress_backup(void)
GUEST_FUNCTION(0x43bd20, progress_backup) {
    for (uint32_t i = 0; i < kRecordSize; i += 4) write32(ctx, kBackup + i, read32(ctx, kRecord + i));
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl progress_backup_restore(void)
GUEST_FUNCTION(0x43bd40, progress_backup_restore) {
    for (uint32_t i = 0; i < kRecordSize; i += 4) write32(ctx, kRecord + i, read32(ctx, kBackup + i));
    return_cdecl(ctx, ctx.eax);
}

// char* __cdecl progress_address(void)
GUEST_FUNCTION(0x43b150, progress_address) { return_cdecl(ctx, kRecord); }

// u8 __cdecl progress_saved_setting(void)
GUEST_FUNCTION(0x43bef0, progress_saved_setting) { return_cdecl_al(ctx, read8(ctx, kSavedSetting)); }

}  // namespace sporewake::progress
