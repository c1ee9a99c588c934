// The mission counters, the game options, the progress message, the mission-file check, the add-on flag and
// the one-line accessors of the record's single fields.
#include "cpu/registration.h"
#include "sporewake/progress/progress_record.h"

namespace sporewake::progress {

using namespace recomp;

namespace {

constexpr uint32_t kMessageFlag = 0x509fe8, kMessageNumber = 0x509fec, kMessageText = 0x509ff0,
                   kMessageTextSize = 8;
constexpr uint32_t kMessageFormat = 0x4c11cc, kScriptPathFormat = 0x4c18e0;
constexpr uint32_t kAddonFlag = 0x509a40;
constexpr uint32_t kDataPathFmt = 0x4632b0, kDataFileExists = 0x438980;
constexpr uint32_t kMissionDirectory = 9;
// The room wsprintfA may fill: at most 1024 characters and the NUL.
constexpr uint32_t kFormatRoom = 1025;

uint32_t counter(uint32_t index) { return kCounters + 4 * index; }

}  // namespace

// int __cdecl progress_counter(u32 index): 0 for an index above 11.
GUEST_FUNCTION(0x43b160, progress_counter) {
    uint32_t index = arg(ctx, 0);
    return_cdecl(ctx, index < kCounterCount ? read32(ctx, counter(index)) : 0);
}

// int __cdecl progress_counter_set(u32 index, int value)
GUEST_FUNCTION(0x43b180, progress_counter_set) {
    uint32_t index = arg(ctx, 0);
    if (index >= kCounterCount) return return_cdecl(ctx, 0);
    write32(ctx, counter(index), arg(ctx, 1));
    return_cdecl(ctx, 1);
}

// int __cdecl progress_counter_add(u32 index, int value): wrapping.
GUEST_FUNCTION(0x43b1a0, progress_counter_add) {
    uint32_t index = arg(ctx, 0);
    if (index >= kCounterCount) return return_cdecl(ctx, 0);
    write32(ctx, counter(index), read32(ctx, counter(index)) + arg(ctx, 1));
    return_cdecl(ctx, 1);
}

// int __cdecl progress_message_set(int number): the text is cut to its 8-byte field.
GUEST_FUNCTION(0x43be00, progress_message_set) {
    uint32_t number = arg(ctx, 0);
    write32(ctx, kMessageFlag, 1);
    write32(ctx, kMessageNumber, number);
    uint32_t length;
    {
        GuestLocals text(ctx, kFormatRoom);
        length = call_crt(ctx, kWsprintfASlot, here, {text.at, kMessageFormat, number});
        copy_text_cut(ctx, kMessageText, text.at, kMessageTextSize);
    }
    return_cdecl(ctx, length);
}

// void __cdecl progress_message_clear(void)
GUEST_FUNCTION(0x43be30, progress_message_clear) {
    write32(ctx, kMessageFlag, 0);
    write32(ctx, kMessageNumber, 0);
    copy_text_cut(ctx, kMessageText, kEmptyString, kMessageTextSize);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl progress_message_flag(void)
GUEST_FUNCTION(0x43be70, progress_message_flag) { return_cdecl(ctx, read32(ctx, kMessageFlag)); }

// int __cdecl progress_message_number(void)
GUEST_FUNCTION(0x43bde0, progress_message_number) {
    return_cdecl(ctx, read32(ctx, kMessageFlag) != 0 ? read32(ctx, kMessageNumber) : 0);
}

// char* __cdecl progress_message_text(void)
GUEST_FUNCTION(0x43bdd0, progress_message_text) {
    return_cdecl(ctx, read32(ctx, kMessageFlag) != 0 ? kMessageText : 0);
}

// int __cdecl progress_file_check(void): whether the data-file open takes the mission's script path.
GUEST_FUNCTION(0x43be80, progress_file_check) {
    uint32_t exists;
    {
        GuestLocals path(ctx, kFormatRoom);
        uint32_t dir_path = call_cdecl_at(ctx, kDataPathFmt, here, {kMissionDirectory, kMissionName});
        call_crt(ctx, kWsprintfASlot, here, {path.at, kScriptPathFormat, dir_path});
        exists = call_cdecl_at(ctx, kDataFileExists, here, {path.at});
    }
    return_cdecl(ctx, exists);
}

// void __cdecl progress_mission_name_clear(void)
GUEST_FUNCTION(0x43bf00, progress_mission_name_clear) {
    copy_text_cut(ctx, kMissionName, kEmptyString, kMissionNameSize);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl set_addon_flag(int value)
GUEST_FUNCTION(0x43bed0, set_addon_flag) {
    write32(ctx, kAddonFlag, arg(ctx, 0));
    return_cdecl(ctx, arg(ctx, 0));
}

// int __cdecl addon_flag(void)
GUEST_FUNCTION(0x43bee0, addon_flag) { return_cdecl(ctx, read32(ctx, kAddonFlag)); }

// --- Options and single fields -------------------------------------------------------------------------------
namespace {

void store_word(CpuContext& ctx, uint32_t field) {
    write32(ctx, field, arg(ctx, 0));
    return_cdecl(ctx, arg(ctx, 0));
}
void store_byte(CpuContext& ctx, uint32_t field) {
    uint8_t value = low8(arg(ctx, 0));
    write8(ctx, field, value);
    return_cdecl_al(ctx, value);
}

}  // namespace

// int __cdecl progress_option_a(void)
GUEST_FUNCTION(0x43b0d0, progress_option_a) { return_cdecl(ctx, read32(ctx, kOptionA)); }
// int __cdecl progress_set_option_a(int value): answers 1.
GUEST_FUNCTION(0x43b0e0, progress_set_option_a) {
    write32(ctx, kOptionA, arg(ctx, 0));
    return_cdecl(ctx, 1);
}
// u8 __cdecl progress_option_b(void)
GUEST_FUNCTION(0x43afa0, progress_option_b) { return_cdecl_al(ctx, read8(ctx, kOptionB)); }
// u8 __cdecl progress_set_option_b(int value)
GUEST_FUNCTION(0x43af90, progress_set_option_b) { store_byte(ctx, kOptionB); }
// int __cdecl progress_option_c(void)
GUEST_FUNCTION(0x43b1e0, progress_option_c) { return_cdecl(ctx, read32(ctx, kOptionC)); }
// int __cdecl progress_set_option_c(int value)
GUEST_FUNCTION(0x43b1d0, progress_set_option_c) { store_word(ctx, kOptionC); }
// int __cdecl progress_set_option_d(int value)
GUEST_FUNCTION(0x43b230, progress_set_option_d) { store_word(ctx, kOptionD); }
// int __cdecl progress_option_d_effective(void): option d while option c is 0, else 0.
GUEST_FUNCTION(0x43b240, progress_option_d_effective) {
    return_cdecl(ctx, read32(ctx, kOptionC) == 0 ? read32(ctx, kOptionD) : 0);
}
// int __cdecl progress_option_e(void)
GUEST_FUNCTION(0x43b270, progress_option_e) { return_cdecl(ctx, read32(ctx, kOptionE)); }
// int __cdecl progress_set_option_e(int value)
GUEST_FUNCTION(0x43b260, progress_set_option_e) { store_word(ctx, kOptionE); }
// u8 __cdecl progress_set_option_f(int value)
GUEST_FUNCTION(0x43afb0, progress_set_option_f) { store_byte(ctx, kOptionF); }
// int __cdecl progress_game_kind(void): zero-extended.
GUEST_FUNCTION(0x43b740, progress_game_kind) { return_cdecl(ctx, read8(ctx, kGameKind)); }
// u8 __cdecl progress_set_game_kind(int value)
GUEST_FUNCTION(0x43b730, progress_set_game_kind) { store_byte(ctx, kGameKind); }
// int __cdecl progress_campaign_choice(void): zero-extended.
GUEST_FUNCTION(0x43b760, progress_campaign_choice) { return_cdecl(ctx, read8(ctx, kCampaignChoice)); }
// u8 __cdecl progress_set_campaign_choice(int value)
GUEST_FUNCTION(0x43b750, progress_set_campaign_choice) { store_byte(ctx, kCampaignChoice); }
// int __cdecl progress_side_slots(void): zero-extended.
GUEST_FUNCTION(0x43b310, progress_side_slots) { return_cdecl(ctx, read8(ctx, kSideSlots)); }

}  // namespace sporewake::progress
