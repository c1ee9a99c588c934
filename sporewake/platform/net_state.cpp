// The multiplayer layer's start through a DirectPlay lobby, the reset of its tables, its shut-down, the DirectPlay
// result texts, and the helpers the layer's other files share.
#include <algorithm>
#include <functional>

#include "cpu/registration.h"
#include "sporewake/platform/net_module.h"

namespace sporewake::platform::net {

using namespace recomp;

namespace {

constexpr uint32_t kConnectionTag = 0x4c355c;
constexpr uint32_t HKEY_LOCAL_MACHINE = 0x80000002, KEY_ALL_ACCESS = 0xF003F, REG_DWORD = 4;
constexpr uint32_t DPLCONNECTION_CREATESESSION = 2, kLobbySessionFlags = 0x44, kLobbyMaxPlayers = 4;
// DPLCONNECTION.
constexpr uint32_t kConnectionFlags = 4, kConnectionSession = 8, kConnectionPlayerName = 12;
// Also the index of the terminator that lobby_connect writes, so characters 0 to 14 remain.
constexpr uint32_t kLobbyNameLength = 15;
constexpr uint32_t kFormatRoom = 1024;  // all that wsprintfA writes

// A DirectPlay call made at most 20 times: each failure goes through net_error_text. True once `succeeded`
// accepts a result.
bool retried(CpuContext& ctx, uint32_t return_to, const std::function<uint32_t()>& attempt,
             const std::function<bool(uint32_t)>& succeeded = [](uint32_t r) { return r == 0; }) {
    // The attempts follow each other without a pause. A result that `succeeded` accepts ends the
    // loop without an error text, even if it is a failure code.
    for (unsigned i = 0; i < kRetries; ++i) {
        uint32_t result = attempt();
        if (succeeded(result)) return true;
        error_text(ctx, return_to, result);
    }
    return false;
}

// A failed free is only reported; callers are already on a failure path and answer 0 either way.
void free_connection(CpuContext& ctx, uint32_t return_to, uint32_t handle) {
    if (call_cdecl_at(ctx, kTrackedFree, return_to, {handle}) == 0) report(ctx, return_to, {});
}

// Answers 1 in two cases: the program was not started by a lobby, or it was and the settings are
// ready. kLobbyLaunched tells them apart, and lobby_connect depends on the interface and settings
// block stored here.
uint32_t lobby_settings(CpuContext& ctx, uint32_t here) {
    write32(ctx, kLobbyLaunched, 0);
    if (!retried(ctx, here, [&] {
            return call_import(ctx, kDirectPlayLobbyCreateASlot, here, {0, kLobby, 0, 0, 0});
        }))
        return 0;
    GuestLocals locals(ctx, 8);
    uint32_t size_word = locals.at, handle_word = locals.at + 4;
    write32(ctx, size_word, 0);
    bool not_lobbied = false;
    // The first request passes no buffer, so "too small" is the good answer and brings the size.
    // "Not lobbied" is accepted as well, since it describes an ordinary start and repeating the
    // call 20 times would not change it.
    bool sized = retried(
        ctx, here,
        [&] { return call_com(ctx, read32(ctx, kLobby), kLobbyGetConnectionSettings, here, {0, 0, size_word}); },
        [&](uint32_t r) {
            not_lobbied = r == DPERR_NOTLOBBIED;
            return not_lobbied || r == DPERR_BUFFERTOOSMALL;
        });
    if (not_lobbied) return 1;
    if (!sized) return 0;
    if (call_cdecl_at(ctx, kTrackedAlloc, here, {handle_word, read32(ctx, size_word), kConnectionTag}) == 0) {
        report(ctx, here, {});
        return 0;
    }
    uint32_t handle = read32(ctx, handle_word);
    uint32_t connection = tracked_block(ctx, handle);
    // The address is kept for lobby_connect, which reads the session and player name from this
    // block; the handle is kept separately below, because net_shutdown needs it to free the block.
    // The block therefore has to outlive this function.
    write32(ctx, kLobbyConnection, connection);
    if (!retried(ctx, here, [&] {
            return call_com(ctx, read32(ctx, kLobby), kLobbyGetConnectionSettings, here, {0, connection, size_word});
        })) {
        free_connection(ctx, here, handle);
        return 0;
    }
    write32(ctx, kLobbyLaunched, 1);
    // The settings hold a pointer to the session description. Its flags, player limit and password
    // are replaced with the game's own, with the same password that created and joined sessions
    // use.
    uint32_t description = read32(ctx, connection + kConnectionSession);
    write32(ctx, description + kDescFlags, kLobbySessionFlags);
    write32(ctx, description + kDescMaxPlayers, kLobbyMaxPlayers);
    write32(ctx, description + kDescPassword, kSessionPassword);
    write32(ctx, kLobbyConnectionHandle, handle);
    // The edits above change only the local copy; the lobby connects with them once they are
    // handed back.
    if (!retried(ctx, here, [&] {
            return call_com(ctx, read32(ctx, kLobby), kLobbySetConnectionSettings, here, {0, 0, connection});
        })) {
        free_connection(ctx, here, handle);
        return 0;
    }
    return 1;
}

// Needs a lobby start whose settings lobby_settings has stored. Connect opens the session itself,
// so this function fills the same shared state that open_session fills on the other path, and then
// creates the local player.
uint32_t lobby_connect(CpuContext& ctx, uint32_t here) {
    write_registry_value(ctx, here, 0);
    if (!retried(ctx, here, [&] {
            return call_com(ctx, read32(ctx, kLobby), kLobbyConnect, here, {0, kDplayLobbied, 0});
        }))
        return 0;
    bool queried = retried(ctx, here, [&] {
        return call_com(ctx, read32(ctx, kDplayLobbied), kQueryInterface, here, {kDplayInterfaceId, kDplay});
    });
    // The query's outcome is kept in `queried` so that the lobby's interface is released on both
    // paths; the zero makes net_shutdown pass over it.
    call_com(ctx, read32(ctx, kDplayLobbied), kRelease, here);
    write32(ctx, kDplayLobbied, 0);
    if (!queried) return 0;

    uint32_t connection = read32(ctx, kLobbyConnection);
    uint32_t description = read32(ctx, connection + kConnectionSession);
    write32(ctx, kSessionOpen, 1);
    write32(ctx, kSessionSecondFlag, 1);
    write32(ctx, kSessionMaxPlayers, read32(ctx, description + kDescMaxPlayers));
    copy_guid(ctx, kSessionInstance, description + kDescInstance);
    copy_guid(ctx, kSessionApplication, description + kDescApplication);
    // The lobby's short name, cut to 15 characters; the copy stays inside net_local_name whatever its length.
    uint32_t player_name = read32(ctx, connection + kConnectionPlayerName);
    copy_field(ctx, kLocalName, player_name != 0 ? read32(ctx, player_name + kDpnameShort) : 0, kLocalNameSize);
    // Puts the terminator at index 15: a name of 20 characters keeps its first 15, while a shorter
    // one already ended earlier.
    write8(ctx, kLocalName + kLobbyNameLength, 0);
    // Only an exact 2 makes this machine the creator, role 1; any other value counts as joining,
    // role 2.
    write32(ctx, kRole, read32(ctx, connection + kConnectionFlags) == DPLCONNECTION_CREATESESSION ? 1 : 2);
    // A player that cannot be created gives 0, but the session stays open and its state stays set;
    // net_shutdown closes it.
    return call_cdecl_at(ctx, kNetCreatePlayer, here, {kLocalName}) != 0 ? 1 : 0;
}

// A release that leaves a reference reports the count as a result code; answers whether it left none.
bool release(CpuContext& ctx, uint32_t return_to, uint32_t pointer) {
    uint32_t left = call_com(ctx, read32(ctx, pointer), kRelease, return_to);
    // `pointer` is the address of the variable holding the interface. It is zeroed even when
    // references remain, so the same interface is not released twice.
    write32(ctx, pointer, 0);
    if (left == 0) return true;
    error_text(ctx, return_to, left);
    return false;
}

// Pairs a result code with the guest address of its text.
struct ErrorText {
    uint32_t code, text;
};
// The codes are distinct, so the order of the entries does not matter to the search. Code 0 is
// absent and gets the unknown text.
constexpr ErrorText kErrorTexts[] = {
    {0x80004001, 0x4c39d8}, {0x80004002, 0x4c39ec}, {0x80004005, 0x4c3a00}, {0x8007000E, 0x4c39c4},
    {0x80070057, 0x4c39b0}, {0x88770005, 0x4c3994}, {0x8877000A, 0x4c3980}, {0x88770014, 0x4c396c},
    {0x8877001E, 0x4c3954}, {0x88770028, 0x4c3940}, {0x88770032, 0x4c3928}, {0x8877003C, 0x4c3910},
    {0x88770046, 0x4c38f8}, {0x88770050, 0x4c38dc}, {0x8877005A, 0x4c38cc}, {0x88770078, 0x4c38b8},
    {0x88770082, 0x4c38a4}, {0x88770096, 0x4c3890}, {0x8877009B, 0x4c387c}, {0x887700A0, 0x4c386c},
    {0x887700AA, 0x4c3858}, {0x887700BE, 0x4c3844}, {0x887700C8, 0x4c382c}, {0x887700D2, 0x4c381c},
    {0x887700DC, 0x4c3808}, {0x887700E6, 0x4c37f4}, {0x887700F0, 0x4c37e4}, {0x887700FA, 0x4c37d0},
    {0x8877010E, 0x4c37c4}, {0x88770118, 0x4c37b0}, {0x8877012C, 0x4c379c}, {0x88770136, 0x4c3788},
    {0x88770140, 0x4c3774}, {0x8877014A, 0x4c3760}, {0x88770154, 0x4c3748}, {0x8877015E, 0x4c3734},
    {0x887703E8, 0x4c371c}, {0x887703F2, 0x4c3704}, {0x887703FC, 0x4c36f0}, {0x88770406, 0x4c36d8},
    {0x8877041A, 0x4c36bc}, {0x8877042E, 0x4c36a8}, {0x887707D0, 0x4c368c}, {0x887707DA, 0x4c3678},
    {0x887707E4, 0x4c3660}, {0x887707EE, 0x4c364c}};
constexpr uint32_t kUnknownErrorText = 0x4c363c;

}  // namespace

// Formats into a stack buffer first, because wsprintfA takes no destination size, and then cuts
// the text to `size` bytes with its terminator. The answer is the length before the cut: 30
// characters into a field of 20 store 19 and return 30.
uint32_t format_field(CpuContext& ctx, uint32_t return_to, uint32_t dst, uint32_t size, uint32_t format,
                      std::initializer_list<uint32_t> values) {
    GuestLocals buffer(ctx, kFormatRoom);
    // The values are pushed before the buffer and format, so they lie above them on the stack,
    // where a cdecl callee expects its variable arguments.
    push_args(ctx, values);
    push_args(ctx, {buffer.at, format});
    call(ctx, import_target(ctx, kWsprintfASlot), return_to);
    // The caller cleans up: 8 bytes for buffer and format plus 4 for each value, so three values
    // make 20.
    ctx.esp += 8 + 4 * static_cast<uint32_t>(values.size());
    uint32_t length = ctx.eax;
    copy_text_cut(ctx, dst, buffer.at, size);
    return length;
}

void write_registry_value(CpuContext& ctx, uint32_t return_to, uint32_t value) {
    GuestLocals locals(ctx, 8);
    uint32_t key_word = locals.at, value_word = locals.at + 4;
    // The key is opened, not created. If it is missing or full access is denied, nothing is
    // written and the caller is not told.
    if (call_import(ctx, kRegOpenKeyExASlot, return_to,
                    {HKEY_LOCAL_MACHINE, kRegistryKeyPath, 0, KEY_ALL_ACCESS, key_word}) != 0)
        return;
    // RegSetValueExA takes the address of the data, so the value needs a place in guest memory; a
    // REG_DWORD is 4 bytes.
    write32(ctx, value_word, value);
    uint32_t key = read32(ctx, key_word);
    call_import(ctx, kRegSetValueExASlot, return_to, {key, kRegistryValueName, 0, REG_DWORD, value_word, 4});
    call_import(ctx, kRegCloseKeySlot, return_to, {key});
}

// Unpacks a player's data block: byte 0 is the value, and the name starts at byte 4. An empty
// block gives value 0 and an empty name.
void store_player_info(CpuContext& ctx, uint32_t slot_address, uint32_t data, uint32_t size) {
    write32(ctx, slot_address + kSlotInfoValue, size != 0 ? read8(ctx, data) : 0);
    // The test keeps size - 4 from wrapping below zero. A size of 10 gives 6 name characters, 4 or
    // less gives none, and a long name stops one short of the field to leave room for the
    // terminator.
    uint32_t length = size > 4 ? std::min(size - 4, kInfoNameSize - 1) : 0;
    for (uint32_t i = 0; i < length; ++i) write8(ctx, slot_address + kSlotInfoName + i, read8(ctx, data + 4 + i));
    write8(ctx, slot_address + kSlotInfoName + length, 0);
}

// int __cdecl net_lobby_settings(void)
GUEST_FUNCTION(0x434800, net_lobby_settings) { return_cdecl(ctx, lobby_settings(ctx, here)); }

// int __cdecl net_lobby_connect(void)
GUEST_FUNCTION(0x434a30, net_lobby_connect) { return_cdecl(ctx, lobby_connect(ctx, here)); }

// int __cdecl net_reset_tables(void): refused while a DirectPlay interface exists.
GUEST_FUNCTION(0x434bf0, net_reset_tables) {
    // The tables describe the current connection, so net_shutdown has to release the interface
    // first.
    if (dplay(ctx) != 0) return return_cdecl(ctx, 0);
    write32(ctx, kRole, 0);
    // -1 marks a list that was not enumerated yet, as opposed to 0 for an enumeration that found
    // nothing. The provider and session callbacks refuse to append while it stands.
    write32(ctx, kProviderCount, 0xFFFFFFFFu);
    write32(ctx, kSessionCount, 0xFFFFFFFFu);
    write32(ctx, kEnumeratedPlayers, 0xFFFFFFFFu);
    for (uint32_t i = 0; i < kPlayerSlots; ++i) {
        write32(ctx, kSlotSide + 4 * i, kNoSide);
        write32(ctx, kSideSlot + 4 * i, kNoSide);
        copy_text_cut(ctx, slot(i) + kSlotInfoName, kDefaultSlotName, kInfoNameSize);
        write32(ctx, slot(i) + kSlotInfoValue, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl net_session_close(void)
GUEST_FUNCTION(0x434f70, net_session_close) {
    // Without an interface the answer is 0, the same as for a failed close. A successful close
    // keeps the interface, which net_shutdown releases.
    if (dplay(ctx) == 0) return return_cdecl(ctx, 0);
    uint32_t result = call_com(ctx, dplay(ctx), kPlayClose, here);
    if (result == 0) return return_cdecl(ctx, 1);
    error_text(ctx, here, result);
    return_cdecl(ctx, 0);
}

// int __cdecl net_shutdown(void): the close's result, 0 when a release leaves a reference.
GUEST_FUNCTION(0x434fa0, net_shutdown) {
    write_registry_value(ctx, here, 0);
    // The settings block and the lobby interface are given up only after a lobby start.
    if (read32(ctx, kLobbyLaunched) != 0) {
        if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, kLobbyConnectionHandle)}) == 0) report(ctx, here, {});
        release(ctx, here, kLobby);
    }
    // The close must come before the releases, as it calls through kDplay.
    uint32_t result = call_cdecl_at(ctx, kNetSessionClose, here);
    for (uint32_t pointer : {kDplay, kDplayLobbied, kDplayFirst}) {
        // Null pointers are skipped, and one leftover reference turns the result to 0. Since the
        // close answers 0 without an interface, a shutdown with nothing to do also returns 0.
        if (read32(ctx, pointer) != 0 && !release(ctx, here, pointer)) result = 0;
    }
    return_cdecl(ctx, result);
}

// Tells whether a lobby started the program, not whether a session is open.
GUEST_FUNCTION(0x4368e0, net_connected) { return_cdecl(ctx, read32(ctx, kLobbyLaunched)); }
// 0 means no network game, 1 the creator of the session and 2 a joiner.
GUEST_FUNCTION(0x4368a0, net_role_get) { return_cdecl(ctx, read32(ctx, kRole)); }

// int __cdecl net_error_text(char* buffer, int code): 1 for a known code; every caller passes the 512-byte
// net_error_msg, so the text is cut to that.
GUEST_FUNCTION(0x435710, net_error_text) {
    uint32_t buffer = arg(ctx, 0), code = arg(ctx, 1);
    // The unknown text is the starting value, so a code that matches no entry still fills the
    // buffer and the function answers 0.
    uint32_t text = kUnknownErrorText, known = 0;
    for (const ErrorText& e : kErrorTexts) {
        if (e.code == code) {
            text = e.text;
            known = 1;
        }
    }
    copy_text_cut(ctx, buffer, text, kErrorMsgSize);
    return_cdecl(ctx, known);
}

// Hands out the shared buffer itself, so the next failure overwrites the text a caller is holding.
GUEST_FUNCTION(0x4368d0, net_error_buffer) { return_cdecl(ctx, kErrorMsg); }

}  // namespace sporewake::platform::net
