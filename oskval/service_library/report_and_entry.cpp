// The library's error report, and the entry point of the library and of both engine builds.
#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "loader/module_hooks.h"
#include "oskval/service_library/oskval_layout.h"

namespace oskval {
namespace {

// The DLL entry points of the service library and of the two engine builds: stdcall (instance, reason,
// reserved), answering success. Their addresses are the images' own, so each is entered when its module is
// placed, unless a translation already stands there.
void engine_module_entry(CpuContext& ctx) { return_stdcall(ctx, 3, 1); }

void on_module_loaded(CpuContext& ctx, const RunningModule& module) {
    bool ours = module.name == "oskval.dll" || module.name == "pyrvane.dll" || module.name == "holmrik.dll";
    if (ours && module.entry_point != 0 && ctx.guest_functions.find(module.entry_point) == nullptr)
        ctx.guest_functions.insert(module.entry_point, engine_module_entry);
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
