// DirectPlay service providers and sessions: listing the providers, creating the DirectPlay interface of one,
// creating, listing, joining and locking sessions.
#include "cpu/registration.h"
#include "sporewake/platform/net_module.h"

namespace sporewake::platform::net {

using namespace recomp;

namespace {

// kSessionDescTag is the third argument of the tracked allocation in lock_session; kNoBlockText
// goes to the error buffer when that allocation fails, as there is no DirectPlay result to
// translate then.
constexpr uint32_t kSessionDescTag = 0x4c3614, kNoBlockText = 0x4c3604;
constexpr uint32_t DPOPEN_JOIN = 1, DPOPEN_CREATE = 2, kCreateFlags = 0x44, kLockFlags = 0x21;
// The two values differ only in bit 0x10, which makes EnumSessions return at once instead of
// waiting for the answers.
constexpr uint32_t kEnumAsync = 0x11, kEnumSync = 0x01;

// A DPSESSIONDESC2 on the stack: all zero but its size and the password.
void clear_description(CpuContext& ctx, uint32_t description) {
    fill_guest(ctx, description, 0, kDescSize);
    write32(ctx, description, kDescSize);
    write32(ctx, description + kDescPassword, kSessionPassword);
}

// Shared end of creating and joining. The shared session state is written only after Open
// succeeds, so a failed attempt leaves it as it was and changes just the error text. `role` is 1
// for the creator and 2 for a joiner.
uint32_t open_session(CpuContext& ctx, uint32_t here, uint32_t description, uint32_t flags, uint32_t name,
                      uint32_t role) {
    uint32_t result = call_com(ctx, dplay(ctx), kPlayOpen, here, {description, flags});
    if (result != 0) {
        error_text(ctx, here, result);
        return 0;
    }
    // The GUIDs are read back after Open because the description is also an output: a creator
    // passes a zero instance and DirectPlay fills in the one it generated.
    copy_guid(ctx, kSessionInstance, description + kDescInstance);
    copy_guid(ctx, kSessionApplication, description + kDescApplication);
    write32(ctx, kSessionOpen, 1);
    write32(ctx, kSessionSecondFlag, 1);
    // The name must fit net_local_name: a longer one is cut to its 255 characters.
    copy_field(ctx, kLocalName, name, kLocalNameSize);
    write32(ctx, kRole, role);
    return 1;
}

// Rebuilds the session list. The work is split with net_session_enum_callback, which DirectPlay
// calls for each session found and which appends at kSessionCount.
uint32_t enumerate_sessions(CpuContext& ctx, uint32_t here, uint32_t flags) {
    if (dplay(ctx) == 0) return 0;
    // The count must be 0 before EnumSessions runs, since the callback uses it as its next index
    // and refuses a negative one, which is what net_reset_tables leaves.
    write32(ctx, kSessionCount, 0);
    GuestLocals description(ctx, kDescSize);
    clear_description(ctx, description.at);
    copy_guid(ctx, description.at + kDescApplication, kAppGuid);
    // Clearing the used words makes net_session_name_get refuse entries of an earlier enumeration
    // that this one does not fill again.
    for (uint32_t i = 0; i < kListedSessions; ++i) write32(ctx, session(i) + kEntryUsed, 0);
    uint32_t result =
        call_com(ctx, dplay(ctx), kPlayEnumSessions, here, {description.at, 0, kNetSessionEnumCallback, 0, flags});
    if (result != 0) {
        error_text(ctx, here, result);
        return 0;
    }
    return 1;
}

bool guid_equal(const CpuContext& ctx, uint32_t a, uint32_t b) {
    for (uint32_t i = 0; i < 16; i += 4)
        if (read32(ctx, a + i) != read32(ctx, b + i)) return false;
    return true;
}

// Reads the whole description of the open session, adds the lock flags and writes it back. The
// description has no fixed size, because its strings come with it, hence the tracked block.
uint32_t lock_session(CpuContext& ctx, uint32_t here) {
    GuestLocals locals(ctx, 8);
    uint32_t size_word = locals.at, handle_word = locals.at + 4;
    write32(ctx, size_word, 0);
    uint32_t result = call_com(ctx, dplay(ctx), kPlayGetSessionDesc, here, {0, size_word});
    // With a null buffer and size 0 the expected answer is "buffer too small", which delivers the
    // needed size. Anything else, even 0, ends the lock as a failure.
    if (result != DPERR_BUFFERTOOSMALL) {
        error_text(ctx, here, result);
        return 0;
    }
    if (call_cdecl_at(ctx, kTrackedAlloc, here, {handle_word, read32(ctx, size_word), kSessionDescTag}) == 0) {
        copy_text_cut(ctx, kErrorMsg, kNoBlockText, kErrorMsgSize);
        return 0;
    }
    uint32_t handle = read32(ctx, handle_word);
    // The allocator hands out a handle, not an address; the address is looked up in the
    // tracked-block table, while the free below takes the handle.
    uint32_t block = tracked_block(ctx, handle);
    call_com(ctx, dplay(ctx), kPlayGetSessionDesc, here, {block, size_word});
    // The flags are added with OR so that those set at creation survive: 0x44 becomes 0x44 | 0x21
    // = 0x65.
    write32(ctx, block + kDescFlags, read32(ctx, block + kDescFlags) | kLockFlags);
    result = call_com(ctx, dplay(ctx), kPlaySetSessionDesc, here, {block, 0});
    // Freed before the result is looked at, so success and failure both give the block back.
    call_cdecl_at(ctx, kTrackedFree, here, {handle});
    if (result == 0) return 1;
    error_text(ctx, here, result);
    return 0;
}

}  // namespace

// int __cdecl net_providers_enumerate(void)
GUEST_FUNCTION(0x4365c0, net_providers_enumerate) {
    // Starts the list again at index 0; after net_reset_tables the count is -1, and the callback
    // would turn every provider away.
    write32(ctx, kProviderCount, 0);
    uint32_t result = call_import(ctx, kDirectPlayEnumerateASlot, here, {kNetProviderEnumCallback, 0});
    if (result != 0) {
        error_text(ctx, here, result);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// BOOL __stdcall net_provider_enum_callback(GUID* provider, char* name, u32 major, u32 minor, void* context): the
// list holds 11 providers at most.
GUEST_FUNCTION(0x436510, net_provider_enum_callback) {
    uint32_t guid = arg(ctx, 0), name = arg(ctx, 1);
    int32_t count = read_i32(ctx, kProviderCount);
    // Answering 0 stops the enumeration. The last index is 10, so a count of 10 still stores the
    // eleventh provider and a count of 11 is refused. The signed comparison also catches the -1 of
    // a reset.
    if (count > static_cast<int32_t>(kLastProvider) || count < 0) return return_stdcall(ctx, 5, 0);
    uint32_t record = provider(static_cast<uint32_t>(count));
    // The pointer is kept next to a copy of the GUID; net_query_dplay3 passes the address of the
    // copy to DirectPlayCreate.
    write32(ctx, record + kProviderGuidPointer, guid);
    if (guid != 0) copy_guid(ctx, record + kProviderGuid, guid);
    copy_field(ctx, record + kProviderName, name, kNameSize);
    // Raised last, so the count never covers a record that is still being filled.
    write32(ctx, kProviderCount, static_cast<uint32_t>(count + 1));
    return_stdcall(ctx, 5, 1);
}

// int __cdecl net_providers_count(void): the count whatever the enumeration answered.
GUEST_FUNCTION(0x436690, net_providers_count) {
    // Each call enumerates anew, so provider indexes obtained earlier refer to the rebuilt list
    // afterwards.
    call_cdecl_at(ctx, kNetProvidersEnumerate, here);
    return_cdecl(ctx, read32(ctx, kProviderCount));
}

// int __cdecl net_provider_name_get(int i, char* out)
GUEST_FUNCTION(0x4367f0, net_provider_name_get) {
    uint32_t i = arg(ctx, 0), out = arg(ctx, 1);
    // One unsigned test covers both ends: -1 arrives as 0xFFFFFFFF and is refused. The bound is
    // the table's last index, not the current provider count.
    if (i > kLastProvider) return return_cdecl(ctx, 0);
    copy_text(ctx, out, provider(i) + kProviderName);
    return_cdecl(ctx, 1);
}

// int __cdecl net_query_dplay3(int i): the caller passes an index below net_provider_count.
GUEST_FUNCTION(0x434c90, net_query_dplay3) {
    uint32_t i = arg(ctx, 0);
    // Stored before the creation is tried, so the index stays recorded even when the provider
    // fails.
    write32(ctx, kProviderIndex, i);
    uint32_t result =
        call_import(ctx, kDirectPlayCreateSlot, here, {provider(i) + kProviderGuid, kDplayFirst, 0});
    if (result != 0) {
        error_text(ctx, here, result);
        return return_cdecl(ctx, 0);
    }
    uint32_t first = read32(ctx, kDplayFirst);
    // DirectPlayCreate yields only the first interface version; the one the rest of the layer
    // works with is queried from it into kDplay.
    result = call_com(ctx, first, kQueryInterface, here, {kDplayInterfaceId, kDplay});
    // The first interface is released whether or not the query succeeded, as the new one holds its
    // own reference. Zeroing the pointer keeps net_shutdown from releasing it a second time.
    call_com(ctx, first, kRelease, here);
    write32(ctx, kDplayFirst, 0);
    if (result != 0) {
        error_text(ctx, here, result);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl net_provider_probe(int i)
GUEST_FUNCTION(0x436600, net_provider_probe) {
    if (call_cdecl_at(ctx, kNetQueryDplay3, here, {arg(ctx, 0)}) == 0) return return_cdecl(ctx, 0);
    // Only the creation's outcome counts; the shutdown's result is dropped. It tears down the
    // whole layer, including a lobby connection, so a probe does not belong in a running session.
    call_cdecl_at(ctx, kNetShutdown, here);
    return_cdecl(ctx, 1);
}

// int __cdecl net_session_create(u32 max_players, char* name)
GUEST_FUNCTION(0x434d20, net_session_create) {
    uint32_t max_players = arg(ctx, 0), name = arg(ctx, 1);
    if (dplay(ctx) == 0) return return_cdecl(ctx, 0);
    uint32_t result = 0;
    {
        // The inner block ends the life of the stack description before return_cdecl, which needs
        // the guest stack as it was on entry.
        GuestLocals description(ctx, kDescSize);
        clear_description(ctx, description.at);
        write32(ctx, description.at + kDescFlags, kCreateFlags);
        copy_guid(ctx, description.at + kDescApplication, kAppGuid);
        write32(ctx, description.at + kDescMaxPlayers, max_players);
        // The one name serves twice: as the session's name here and, through open_session, as the
        // local player's name.
        write32(ctx, description.at + kDescName, name);
        result = open_session(ctx, here, description.at, DPOPEN_CREATE, name, 1);
        if (result != 0) write32(ctx, kSessionMaxPlayers, max_players);
    }
    return_cdecl(ctx, result);
}

// int __cdecl net_session_join(GUID instance (four words), char* name)
GUEST_FUNCTION(0x434e50, net_session_join) {
    // The GUID is passed by value and fills argument words 0 to 3, so the name is word 4. The
    // address is taken before GuestLocals moves the guest stack pointer.
    uint32_t instance = ctx.esp + 4, name = arg(ctx, 4);
    if (dplay(ctx) == 0) return return_cdecl(ctx, 0);
    uint32_t result = 0;
    {
        GuestLocals description(ctx, kDescSize);
        clear_description(ctx, description.at);
        copy_guid(ctx, description.at + kDescInstance, instance);
        result = open_session(ctx, here, description.at, DPOPEN_JOIN, name, 2);
        // A joiner passes no player limit, so it is taken from the description after Open; the
        // field was zero going in.
        if (result != 0) write32(ctx, kSessionMaxPlayers, read32(ctx, description.at + kDescMaxPlayers));
    }
    return_cdecl(ctx, result);
}

// The asynchronous form can return before sessions have answered, so the count may still be
// incomplete; the synchronous form below waits for the enumeration to end.
GUEST_FUNCTION(0x435440, net_sessions_refresh_async) { return_cdecl(ctx, enumerate_sessions(ctx, here, kEnumAsync)); }
GUEST_FUNCTION(0x435510, net_sessions_refresh) { return_cdecl(ctx, enumerate_sessions(ctx, here, kEnumSync)); }

// BOOL __stdcall net_session_enum_callback(DPSESSIONDESC2* sd, u32* timeout, u32 flags, void* context): at most
// the 40 records that the enumeration clears.
GUEST_FUNCTION(0x436440, net_session_enum_callback) {
    uint32_t sd = arg(ctx, 0);
    int32_t count = read_i32(ctx, kSessionCount);
    // DirectPlay passes a null description when the enumeration times out; answering 0 then ends
    // it. Count 39 fills the last of the 40 records and count 40 is refused.
    if (sd == 0 || count >= static_cast<int32_t>(kListedSessions) || count < 0) return return_stdcall(ctx, 4, 0);
    uint32_t record = session(static_cast<uint32_t>(count));
    write32(ctx, record + kEntryPlayers, read32(ctx, sd + kDescCurrentPlayers));
    write32(ctx, record + kEntryMaxPlayers, read32(ctx, sd + kDescMaxPlayers));
    copy_guid(ctx, record + kEntryInstance, sd + kDescInstance);
    write32(ctx, record + kEntryUsed, 1);
    // The session name is a value of the format, not the format itself, so a percent sign in a
    // name sent by another machine is not interpreted.
    format_field(ctx, here, record + kEntryName, kNameSize, kNameFormat, {read32(ctx, sd + kDescName)});
    write32(ctx, kSessionCount, static_cast<uint32_t>(count + 1));
    return_stdcall(ctx, 4, 1);
}

// int __cdecl net_enum_sessions(int restart)
GUEST_FUNCTION(0x4366a0, net_enum_sessions) {
    // The result of the refresh is ignored. Without an interface the refresh returns before it
    // touches the count, so a -1 left by net_reset_tables is what the caller gets.
    if (arg(ctx, 0) != 0) call_cdecl_at(ctx, kNetSessionsRefreshAsync, here);
    return_cdecl(ctx, read32(ctx, kSessionCount));
}

// int __cdecl net_session_name_get(int i, char* out)
GUEST_FUNCTION(0x4366c0, net_session_name_get) {
    uint32_t i = arg(ctx, 0), out = arg(ctx, 1);
    // The range test must come first: reading the used word of an index past the list would look
    // at memory beyond it.
    if (i > kLastSession || read32(ctx, session(i) + kEntryUsed) == 0) return return_cdecl(ctx, 0);
    push_args(ctx, {out, kNameFormat, session(i) + kEntryName});
    call(ctx, import_target(ctx, kWsprintfASlot), here);
    // wsprintfA is cdecl, so the caller removes its three arguments, 3 x 4 = 12 bytes.
    ctx.esp += 12;
    return_cdecl(ctx, 1);
}

// GUID* __cdecl net_session_guid_get(GUID* out, int i): the application GUID for an index outside the list.
GUEST_FUNCTION(0x436620, net_session_guid_get) {
    uint32_t out = arg(ctx, 0), i = arg(ctx, 1);
    // The fallback has a use: net_session_count_players takes the application GUID as a request
    // for the player count it already holds.
    copy_guid(ctx, out, i <= kLastSession ? session(i) + kEntryInstance : kAppGuid);
    return_cdecl(ctx, out);
}

// int __cdecl net_session_count_players(GUID instance (four words)): -1 outside a network game or on failure.
GUEST_FUNCTION(0x436840, net_session_count_players) {
    uint32_t instance = ctx.esp + 4;
    if (read32(ctx, kRole) == 0) return return_cdecl(ctx, 0xFFFFFFFFu);
    if (guid_equal(ctx, instance, kAppGuid)) return return_cdecl(ctx, read32(ctx, kEnumeratedPlayers));
    // The GUID goes on by value, as four separate words in memory order. The callee leaves its
    // count in kEnumeratedPlayers, which is read only if it succeeded.
    uint32_t ok = call_cdecl_at(ctx, kNetEnumSessionPlayers, here,
                                {read32(ctx, instance), read32(ctx, instance + 4), read32(ctx, instance + 8),
                                 read32(ctx, instance + 12)});
    return_cdecl(ctx, ok != 0 ? read32(ctx, kEnumeratedPlayers) : 0xFFFFFFFFu);
}

// int __cdecl net_session_lock(void): the open session closed to new players.
GUEST_FUNCTION(0x4355e0, net_session_lock) {
    // Written even when there is no interface and the function answers 0. net_lobby_connect and
    // net_shutdown set the value back to 0.
    write_registry_value(ctx, here, 1);
    return_cdecl(ctx, dplay(ctx) != 0 ? lock_session(ctx, here) : 0);
}

}  // namespace sporewake::platform::net
