// The start-up definitions script: a game-script file of data directory 5, loaded, run and released.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kDataPathFmt = 0x4632b0, kGameScriptLoad = 0x43f540, kGameScriptRun = 0x43f6e0;
constexpr uint32_t kScriptDirectory = 5;

}  // namespace

// int __cdecl run_script_file(const char* name): game_script_load takes the handle's address first, then the path.
GUEST_FUNCTION(0x479050, run_script_file) {
    uint32_t name = arg(ctx, 0);
    uint32_t result = 1;
    {
        GuestLocals handle(ctx, 4);
        write32(ctx, handle.at, 0);
        uint32_t path = call_cdecl_at(ctx, kDataPathFmt, here, {kScriptDirectory, name});
        if (call_cdecl_at(ctx, kGameScriptLoad, here, {handle.at, path}) == 0) {
            entity_report(ctx, here, 2554);
            result = 0;
        } else if (call_cdecl_at(ctx, kGameScriptRun, here, {read32(ctx, handle.at)}) == 0) {
            call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, handle.at)});
            entity_report(ctx, here, 2564);
            result = 0;
        } else if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, handle.at)}) == 0) {
            entity_report(ctx, here, 2574);
            result = 0;
        }
    }
    return_cdecl(ctx, result);
}

}  // namespace sporewake
