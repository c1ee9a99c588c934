// The library's error report, and the entry point of the library and of both engine builds.
#include <string>

#include "cpu/dispatch.h"
#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "host/video/player_note.h"
#include "loader/module_hooks.h"
#include "oskval/service_library/oskval_layout.h"

namespace oskval {

using namespace recomp;

namespace {

// The DLL entry points of the service library and of the two engine builds: stdcall (instance, reason,
// reserved), answering success. Their addresses are the images' own, so each is entered when its module is
// placed, unless a translation already stands there.
void engine_module_entry(CpuContext& ctx) { return_stdcall(ctx, 3, 1); }

// The two routines behind the library's report slots. The first is handed the message, the address of an item
// of the library's data and 0, and its answer goes to the second; the engines go on after both. The first shows
// the message to the player (on the screen while the window is open, and on standard output); the second has
// nothing left to do.
void show_engine_report(CpuContext& ctx) {
    recomp::player_note(ctx.host_state(), read_guest_cstr(ctx, arg(ctx, 0)));
    return_stdcall(ctx, 3, 1);
}
void end_engine_report(CpuContext& ctx) { return_stdcall(ctx, 1, 0); }

// The library's file imports its two report routines from the system it was made for, and what answers them here
// is ours to choose: whatever the loader bound in the report slots, they are given the two routines above.
void bind_report_routines(CpuContext& ctx) {
    write32(ctx, kFirstReportSlot, add_host_service(ctx, "oskval.dll!show_engine_report", show_engine_report));
    write32(ctx, kSecondReportSlot, add_host_service(ctx, "oskval.dll!end_engine_report", end_engine_report));
}

void on_module_loaded(CpuContext& ctx, const RunningModule& module) {
    bool ours = module.name == "oskval.dll" || module.name == "pyrvane.dll" || module.name == "holmrik.dll";
    if (ours && module.entry_point != 0 && ctx.guest_functions.find(module.entry_point) == nullptr)
        ctx.guest_functions.insert(module.entry_point, engine_module_entry);
    if (module.name == "oskval.dll" && module.base == kImageBase) bind_report_routines(ctx);
}
const ModuleLoadedHookRegistration entry_hook{on_module_loaded};

}  // namespace

// void svc_report_error(const char* message, int show): hands the message to the library's two report
// routines when show is not 0.
GUEST_FUNCTION(0x14001000, svc_report_error) {
    uint32_t message = arg(ctx, 0), show = arg(ctx, 1);
    if (show != 0) {
        uint32_t shown =
            call_stdcall_at(ctx, import_target(ctx, kFirstReportSlot), here, {message, kReportFixedArgument, 0});
        call_stdcall_at(ctx, import_target(ctx, kSecondReportSlot), here, {shown});
    }
    return_cdecl_void(ctx);
}

}  // namespace oskval
