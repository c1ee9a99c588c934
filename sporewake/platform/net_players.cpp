// Players of a network game: the enumeration that maps each DirectPlay player to the slot carried in its long
// name, the local player's creation, destruction, and the accessors of slot names, info and sides.
#include "cpu/registration.h"
#include "sporewake/platform/net_module.h"

namespace sporewake::platform::net {

using namespace recomp;

namespace {

constexpr uint32_t kInfoValue = 0x522ed0, kInfoNameText = 0x523078;
constexpr uint32_t kHostLongFormat = 0x4c35ec, kClientLongFormat = 0x4c35f8, kNotFoundText = 0x4c35b4,
                   kSlotLineFormat = 0x4c3c04;
constexpr uint32_t kSuffixLocal = 0x4c3be8, kSuffixRemote = 0x4c3bf0, kSuffixGroup = 0x4c3bfc;
constexpr uint32_t DPPLAYERTYPE_PLAYER = 1, DPENUMPLAYERS_REMOTE = 0x10, DPENUMPLAYERS_GROUP = 0x20,
                   DPENUMPLAYERS_SESSION = 0x80, DPPLAYER_SERVERPLAYER = 0x100;
constexpr uint32_t kMaxEnumerated = 5, kPlayerDataRoom = 30, kLongNameRoom = 1024;

uint32_t enumerate_players(CpuContext& ctx, uint32_t here, uint32_t instance, uint32_t flags) {
    if (dplay(ctx) == 0) return 0;
    for (uint32_t i = 0; i < kPlayerSlots; ++i) write32(ctx, slot(i) + kSlotUsed, 0);
    write32(ctx, kEnumeratedPlayers, 0);
    uint32_t result = call_com(ctx, dplay(ctx), kPlayEnumPlayers, here, {instance, kNetPlayerEnumCallback, 0, flags});
    if (result != 0) {
        error_text(ctx, here, result);
        return 0;
    }
    return 1;
}

// A used slot 0 to 4, or 0.
uint32_t used_slot(const CpuContext& ctx, uint32_t index) {
    if (index > kLastSlot || read32(ctx, slot(index) + kSlotUsed) == 0) return 0;
    return slot(index);
}

uint32_t create_player(CpuContext& ctx, uint32_t here, uint32_t short_name) {
    if (dplay(ctx) == 0) return 0;
    call_cdecl_at(ctx, kNetEnumPlayers, here);
    GuestLocals locals(ctx, 4 + 4 + kDpnameSize + kPlayerDataRoom + 4 + kLongNameRoom);
    uint32_t id_word = locals.at, size_word = locals.at + 4, dpname = locals.at + 8,
             data = dpname + kDpnameSize, long_name = data + kPlayerDataRoom + 4;
    uint32_t role = read32(ctx, kRole);
    if (role == 1 || role == 2) {
        format_field(ctx, here, long_name, kLongNameRoom, role == 1 ? kHostLongFormat : kClientLongFormat,
                     {read32(ctx, kEnumeratedPlayers)});
    } else {
        write8(ctx, long_name, 0);
    }
    // The player data: the info value and the info name, which a peer keeps in a 12-byte field.
    write32(ctx, data, read32(ctx, kInfoValue));
    uint32_t name_length = copy_text_cut(ctx, data + 4, kInfoNameText, kInfoNameSize);
    uint32_t data_size = 4 + name_length + 1;
    write32(ctx, dpname, kDpnameSize);
    write32(ctx, dpname + 4, 0);
    write32(ctx, dpname + kDpnameShort, short_name);
    write32(ctx, dpname + kDpnameLong, long_name);
    uint32_t result = call_com(ctx, dplay(ctx), kPlayCreatePlayer, here,
                               {id_word, dpname, 0, data, data_size, role == 1 ? DPPLAYER_SERVERPLAYER : 0});
    if (result != 0) {
        error_text(ctx, here, result);
        return 0;
    }
    call_cdecl_at(ctx, kNetEnumPlayers, here);
    uint32_t id = read32(ctx, id_word);
    write32(ctx, kLocalDpid, id);
    uint32_t local = kPlayerSlots;
    for (uint32_t i = 0; i < kPlayerSlots && local == kPlayerSlots; ++i)
        if (read32(ctx, slot(i) + kSlotUsed) != 0 && read32(ctx, slot(i) + kSlotId) == id) local = i;
    if (local == kPlayerSlots) {
        copy_text_cut(ctx, kErrorMsg, kNotFoundText, kErrorMsgSize);
        return 0;
    }
    write32(ctx, kLocalSlot, local);
    copy_text_cut(ctx, slot(local) + kSlotInfoName, kInfoNameText, kInfoNameSize);
    write32(ctx, slot(local) + kSlotInfoValue, read32(ctx, kInfoValue));
    for (uint32_t k = 0; k < kPlayerSlots; ++k) {
        write32(ctx, size_word, kPlayerDataRoom);
        if (call_com(ctx, dplay(ctx), kPlayGetPlayerData, here,
                     {read32(ctx, slot(k) + kSlotId), data, size_word, 0}) == 0) {
            uint32_t size = read32(ctx, size_word);
            store_player_info(ctx, slot(k), data, size < kPlayerDataRoom ? size : kPlayerDataRoom);
        }
    }
    return 1;
}

}  // namespace

// int __cdecl net_enum_players(void)
GUEST_FUNCTION(0x435140, net_enum_players) { return_cdecl(ctx, enumerate_players(ctx, here, 0, 0)); }

// int __cdecl net_enum_session_players(GUID instance (four words)): the players of a listed session.
GUEST_FUNCTION(0x4350d0, net_enum_session_players) {
    return_cdecl(ctx, enumerate_players(ctx, here, ctx.esp + 4, DPENUMPLAYERS_SESSION));
}

// BOOL __stdcall net_player_enum_callback(u32 id, u32 type, DPNAME* name, u32 flags, void* context): groups are
// skipped, five players end the enumeration, and a player whose long name gives no slot 0 to 4 is skipped.
GUEST_FUNCTION(0x436310, net_player_enum_callback) {
    uint32_t id = arg(ctx, 0), type = arg(ctx, 1), name = arg(ctx, 2), flags = arg(ctx, 3);
    if (id == 0) return return_stdcall(ctx, 5, 1);
    if (read_i32(ctx, kEnumeratedPlayers) >= static_cast<int32_t>(kMaxEnumerated)) return return_stdcall(ctx, 5, 0);
    if (type != DPPLAYERTYPE_PLAYER) return return_stdcall(ctx, 5, 1);
    uint32_t short_name = name != 0 ? read32(ctx, name + kDpnameShort) : 0;
    uint32_t long_name = name != 0 ? read32(ctx, name + kDpnameLong) : 0;
    if (long_name == 0) return return_stdcall(ctx, 5, 1);
    uint32_t k = call_crt(ctx, kAtoiSlot, here, {long_name});
    if (k > kLastSlot) return return_stdcall(ctx, 5, 1);
    uint32_t record = slot(k);
    copy_field(ctx, record + kSlotShortName, short_name, kNameSize);
    copy_field(ctx, record + kSlotLongName, long_name, kNameSize);
    write32(ctx, record + kSlotId, id);
    write32(ctx, record + kSlotFlags, flags);
    write32(ctx, record + kSlotUsed, 1);
    copy_text_cut(ctx, record + kSlotStatus, kSharedEmptyText, kNameSize);
    uint32_t suffix = flags == 0                      ? kSuffixLocal
                      : flags == DPENUMPLAYERS_REMOTE ? kSuffixRemote
                      : flags == DPENUMPLAYERS_GROUP  ? kSuffixGroup
                                                      : 0;
    if (suffix != 0) call_import(ctx, kLstrcatASlot, here, {record + kSlotStatus, suffix});
    write32(ctx, kEnumeratedPlayers, read32(ctx, kEnumeratedPlayers) + 1);
    return_stdcall(ctx, 5, 1);
}

// int __cdecl net_create_player(char* short_name)
GUEST_FUNCTION(0x4351a0, net_create_player) { return_cdecl(ctx, create_player(ctx, here, arg(ctx, 0))); }

// int __cdecl net_destroy_player(int slot): the caller passes a slot 0 to 3.
GUEST_FUNCTION(0x4353f0, net_destroy_player) {
    if (dplay(ctx) == 0) return return_cdecl(ctx, 0);
    uint32_t result = call_com(ctx, dplay(ctx), kPlayDestroyPlayer, here, {read32(ctx, slot(arg(ctx, 0)) + kSlotId)});
    if (result == 0) return return_cdecl(ctx, 1);
    error_text(ctx, here, result);
    return_cdecl(ctx, 0);
}

GUEST_FUNCTION(0x4368b0, net_local_slot_get) {
    return_cdecl(ctx, read32(ctx, kRole) != 0 ? read32(ctx, kLocalSlot) : 0xFFFFFFFFu);
}
GUEST_FUNCTION(0x436980, net_local_side_get) {
    return_cdecl(ctx, read32(ctx, kRole) != 0 ? read32(ctx, kSlotSide + 4 * read32(ctx, kLocalSlot)) : 0xFFFFFFFFu);
}
// The callers pass slots and sides 0 to 3.
GUEST_FUNCTION(0x4369a0, net_slot_side_get) { return_cdecl(ctx, read32(ctx, kSlotSide + 4 * arg(ctx, 0))); }
GUEST_FUNCTION(0x4369b0, net_side_slot_get) { return_cdecl(ctx, read32(ctx, kSideSlot + 4 * arg(ctx, 0))); }
GUEST_FUNCTION(0x436910, net_slot_side_set) {
    uint32_t slot_index = arg(ctx, 0), side = arg(ctx, 1);
    write32(ctx, kSlotSide + 4 * slot_index, side);
    write32(ctx, kSideSlot + 4 * side, slot_index);
    return_cdecl_void(ctx);
}

// int __cdecl net_local_name_get(char* out)
GUEST_FUNCTION(0x436710, net_local_name_get) {
    push_args(ctx, {arg(ctx, 0), kNameFormat, kLocalName});
    call(ctx, import_target(ctx, kWsprintfASlot), here);
    ctx.esp += 12;
    return_cdecl(ctx, 1);
}

// int __cdecl net_local_name_set(char* name): the formatted length; the name is cut to net_local_name's 255
// characters.
GUEST_FUNCTION(0x4368f0, net_local_name_set) {
    return_cdecl(ctx, format_field(ctx, here, kLocalName, kLocalNameSize, kNameFormat, {arg(ctx, 0)}));
}

// int __cdecl net_slot_line_get(int slot, char* out)
GUEST_FUNCTION(0x436730, net_slot_line_get) {
    uint32_t index = arg(ctx, 0), out = arg(ctx, 1);
    uint32_t record = used_slot(ctx, index);
    if (record == 0) return return_cdecl(ctx, 0);
    push_args(ctx, {out, kSlotLineFormat, index + 1, record + kSlotShortName});
    call(ctx, import_target(ctx, kWsprintfASlot), here);
    ctx.esp += 16;
    return_cdecl(ctx, 1);
}

// int __cdecl net_side_player_name(int side, char* out)
GUEST_FUNCTION(0x436780, net_side_player_name) {
    uint32_t side = arg(ctx, 0), out = arg(ctx, 1);
    write8(ctx, out, 0);
    uint32_t record = used_slot(ctx, read32(ctx, kSideSlot + 4 * side));
    if (record == 0) return return_cdecl(ctx, 0);
    copy_text(ctx, out, record + kSlotShortName);
    return_cdecl(ctx, 1);
}

// int __cdecl net_slot_name_get(int slot, char* out)
GUEST_FUNCTION(0x436930, net_slot_name_get) {
    uint32_t out = arg(ctx, 1);
    write8(ctx, out, 0);
    uint32_t record = used_slot(ctx, arg(ctx, 0));
    if (record == 0) return return_cdecl(ctx, 0);
    copy_text(ctx, out, record + kSlotShortName);
    return_cdecl(ctx, 1);
}

// int __cdecl net_slot_info_set(int slot, u32 value, char* name): names of at most 9 characters.
GUEST_FUNCTION(0x4369c0, net_slot_info_set) {
    uint32_t value = arg(ctx, 1), name = arg(ctx, 2);
    uint32_t record = used_slot(ctx, arg(ctx, 0));
    if (record == 0 || guest_strlen(ctx, name) > kInfoNameMax) return return_cdecl(ctx, 0);
    copy_text(ctx, record + kSlotInfoName, name);
    write32(ctx, record + kSlotInfoValue, value);
    return_cdecl(ctx, 1);
}

// int __cdecl net_slot_info_get(int slot, u32* value_out, char* name_out)
GUEST_FUNCTION(0x436a30, net_slot_info_get) {
    uint32_t value_out = arg(ctx, 1), name_out = arg(ctx, 2);
    write8(ctx, name_out, 0);
    write32(ctx, value_out, 0);
    uint32_t record = used_slot(ctx, arg(ctx, 0));
    if (record == 0) return return_cdecl(ctx, 0);
    copy_text_cut(ctx, name_out, record + kSlotInfoName, kInfoNameSize);
    write32(ctx, value_out, read32(ctx, record + kSlotInfoValue));
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::platform::net
