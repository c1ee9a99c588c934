// Shared pieces of the multiplayer layer: its state in guest globals (the session record, the scalars, the player
// slots, the providers and the sessions), the DirectPlay methods it calls by vtable slot, the neighbours it calls
// by address, and the helpers that turn results into the error text and copy texts into bounded fields.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "host/mod/guest_string.h"
#include "sporewake/platform/platform_module.h"

namespace sporewake::platform::net {

// --- NetSessionInfo (0x504260, 300 bytes) --------------------------------------------------------------------------
inline constexpr uint32_t kSessionOpen = 0x504260, kLocalName = 0x504264, kSessionInstance = 0x504364,
                          kSessionApplication = 0x504374, kSessionMaxPlayers = 0x504384,
                          kSessionSecondFlag = 0x504388;
inline constexpr uint32_t kLocalNameSize = 256;

// --- Scalars -------------------------------------------------------------------------------------------------------
inline constexpr uint32_t kProviderCount = 0x5043e0, kProviderIndex = 0x5043e4, kSessionCount = 0x5043e8,
                          kLocalSlot = 0x5043ec, kLocalDpid = 0x5043f0, kEnumeratedPlayers = 0x5043f4,
                          kErrorMsg = 0x5043f8, kDplayFirst = 0x5045f8, kDplayLobbied = 0x5045fc, kDplay = 0x504600,
                          kLobby = 0x504604, kLobbyLaunched = 0x504608, kLobbyConnection = 0x50460c,
                          kLobbyConnectionHandle = 0x504610, kRole = 0x504614, kSlotSide = 0x504618,
                          kSideSlot = 0x504628;
inline constexpr uint32_t kErrorMsgSize = 512, kNoSide = 99;

// --- NetPlayerSlot (0x4ff97c, 5 records of 796 bytes) --------------------------------------------------------------
inline constexpr uint32_t kSlots = 0x4ff97c, kSlotSize = 796, kLastSlot = 4, kPlayerSlots = 4;
inline constexpr uint32_t kSlotUsed = 0, kSlotShortName = 4, kSlotLongName = 260, kSlotStatus = 516,
                          kSlotFlags = 772, kSlotId = 776, kSlotInfoName = 780, kSlotInfoValue = 792;
inline constexpr uint32_t kNameSize = 256, kInfoNameSize = 12, kInfoNameMax = 9;
inline constexpr uint32_t slot(uint32_t index) { return kSlots + kSlotSize * index; }

// --- NetProvider (0x500908, 11 records of 276 bytes) and NetSessionEntry (0x5014e4, 41 of 284) ---------------------
inline constexpr uint32_t kProviders = 0x500908, kProviderSize = 276, kLastProvider = 10;
inline constexpr uint32_t kProviderGuidPointer = 0, kProviderGuid = 4, kProviderName = 20;
inline constexpr uint32_t kSessions = 0x5014e4, kSessionSize = 284, kLastSession = 40, kListedSessions = 40;
inline constexpr uint32_t kEntryUsed = 0, kEntryName = 4, kEntryPlayers = 260, kEntryMaxPlayers = 264,
                          kEntryInstance = 268;
inline constexpr uint32_t provider(uint32_t index) { return kProviders + kProviderSize * index; }
inline constexpr uint32_t session(uint32_t index) { return kSessions + kSessionSize * index; }

// --- Game data -----------------------------------------------------------------------------------------------------
inline constexpr uint32_t kAppGuid = 0x4b16e0, kDplayInterfaceId = 0x4b3be8, kSessionPassword = 0x4c3530,
                          kRegistryKeyPath = 0x4c358c, kRegistryValueName = 0x4c357c, kDefaultSlotName = 0x4c35ac,
                          kNameFormat = 0x4c12b4, kSharedEmptyText = 0x4fa524;

// --- The layer's own routines, called by address -------------------------------------------------------------------
inline constexpr uint32_t kNetErrorText = 0x435710, kNetCreatePlayer = 0x4351a0, kNetEnumPlayers = 0x435140,
                          kNetEnumSessionPlayers = 0x4350d0, kNetPlayerEnumCallback = 0x436310,
                          kNetProviderEnumCallback = 0x436510, kNetSessionEnumCallback = 0x436440,
                          kNetProvidersEnumerate = 0x4365c0, kNetQueryDplay3 = 0x434c90, kNetShutdown = 0x434fa0,
                          kNetSessionClose = 0x434f70, kNetSessionsRefreshAsync = 0x435440;
inline constexpr uint32_t kCopyBytes = 0x44b190, kTrackedFreeFn = 0x44b070;

// --- Import slots --------------------------------------------------------------------------------------------------
inline constexpr uint32_t kDirectPlayCreateSlot = 0x5254e8, kDirectPlayEnumerateASlot = 0x5254ec,
                          kDirectPlayLobbyCreateASlot = 0x5254f0, kRegSetValueExASlot = 0x5254d0,
                          kLstrcatASlot = 0x5255d8;

// --- DirectPlay methods (vtable word index) ------------------------------------------------------------------------
inline constexpr unsigned kQueryInterface = 0, kRelease = 2;
inline constexpr unsigned kLobbyConnect = 3, kLobbyGetConnectionSettings = 8, kLobbySetConnectionSettings = 12;
inline constexpr unsigned kPlayClose = 4, kPlayCreatePlayer = 6, kPlayDestroyPlayer = 9, kPlayEnumPlayers = 12,
                          kPlayEnumSessions = 13, kPlayGetPlayerData = 20, kPlayGetSessionDesc = 22, kPlayOpen = 24,
                          kPlayReceive = 25, kPlaySend = 26, kPlaySetSessionDesc = 31;

// --- Results -------------------------------------------------------------------------------------------------------
inline constexpr uint32_t DPERR_BUFFERTOOSMALL = 0x8877001E, DPERR_NOTLOBBIED = 0x8877042E;
inline constexpr unsigned kRetries = 20;

// --- Published records ---------------------------------------------------------------------------------------------
// DPSESSIONDESC2 (80 bytes).
inline constexpr uint32_t kDescSize = 80, kDescFlags = 4, kDescInstance = 8, kDescApplication = 24,
                          kDescMaxPlayers = 40, kDescCurrentPlayers = 44, kDescName = 48, kDescPassword = 52;
// DPNAME (16 bytes).
inline constexpr uint32_t kDpnameSize = 16, kDpnameShort = 8, kDpnameLong = 12;

// net_error_text(net_error_msg, code).
inline void error_text(recomp::CpuContext& ctx, uint32_t return_to, uint32_t code) {
    call_cdecl_at(ctx, kNetErrorText, return_to, {kErrorMsg, code});
}
// The working interface, 0 when there is none.
inline uint32_t dplay(const recomp::CpuContext& ctx) { return read32(ctx, kDplay); }

// Copies 16 bytes.
inline void copy_guid(recomp::CpuContext& ctx, uint32_t dst, uint32_t src) {
    for (uint32_t i = 0; i < 16; i += 4) write32(ctx, dst + i, read32(ctx, src + i));
}
// A text from peer or lobby data into a field of `size` bytes: at most size - 1 characters and the NUL; a null
// pointer gives an empty text.
inline void copy_field(recomp::CpuContext& ctx, uint32_t dst, uint32_t src, uint32_t size) {
    if (src == 0) {
        write8(ctx, dst, 0);
        return;
    }
    copy_text_cut(ctx, dst, src, size);
}

// wsprintfA into `dst`, cut to a field of `size` bytes; answers the formatted length (as wsprintfA gives it).
uint32_t format_field(recomp::CpuContext& ctx, uint32_t return_to, uint32_t dst, uint32_t size, uint32_t format,
                      std::initializer_list<uint32_t> values);

// The registry value that tells whether the game runs a network game: written with `value` when the key exists.
void write_registry_value(recomp::CpuContext& ctx, uint32_t return_to, uint32_t value);

// The player data of a slot as a peer sent it: the info value from its first byte, the info name from bytes 4 to
// size - 1, cut to the field's 11 characters.
void store_player_info(recomp::CpuContext& ctx, uint32_t slot_address, uint32_t data, uint32_t size);

}  // namespace sporewake::platform::net
