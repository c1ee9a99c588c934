// dplayx: multiplayer is unavailable, and the lobby answers that the game was not started by a lobby.
#include "cpu/kit.h"
#include "host/mod/com.h"
#include "host/mod/constant_services.h"
#include "host/mod/service_registry.h"

namespace recomp {
namespace {

constexpr uint32_t E_FAIL = 0x80004005u;
constexpr uint32_t DPERR_NOTLOBBIED = 0x8877042Eu;

// The reference count is not kept: AddRef answers 1 and Release 0 however often they are called.
void lobby_add_ref(CpuContext& ctx) { return_stdcall(ctx, 1, 1); }
void lobby_release(CpuContext& ctx) { return_stdcall(ctx, 1, 0); }
void lobby_get_connection_settings(CpuContext& ctx) { return_stdcall(ctx, 4, DPERR_NOTLOBBIED); }

void direct_play_lobby_create(CpuContext& ctx) {
    // Each entry is a byte offset in the vtable, the argument count with the object pointer
    // included, and the handler. Offset 0x20 is slot 8 of the 16, with 4 bytes a slot.
    static constexpr ComMethod methods[] = {
        {0x04, 1, lobby_add_ref}, {0x08, 1, lobby_release}, {0x20, 4, lobby_get_connection_settings}};
    uint32_t vtable = make_com_vtable(ctx, "IDirectPlayLobby", 16, methods);
    write32(ctx, arg(ctx, 1), make_com_object(ctx, vtable, 8));
    return_stdcall(ctx, 5, 0);
}

// The constants are the answer and the number of stdcall arguments, as in return_stdcall.
HOST_SERVICE("dplayx.dll", "#1", (constant_service<E_FAIL, 3>));
HOST_SERVICE("dplayx.dll", "#2", (constant_service<E_FAIL, 2>));
HOST_SERVICE("dplayx.dll", "#4", direct_play_lobby_create);

}  // namespace
}  // namespace recomp
