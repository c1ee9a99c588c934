// Work that other parts of the runtime do when a module's image has been placed in guest memory and its
// imports bound, before any entry point runs (for example the C runtime layer entering its functions at the
// exports of "msvcrt.dll"). Hooks run in registration order.
#pragma once

#include "cpu/context.h"
#include "loader/running_module.h"

namespace recomp {

using ModuleLoadedHook = void (*)(CpuContext& ctx, const RunningModule& module);

struct ModuleLoadedHookRegistration {
    explicit ModuleLoadedHookRegistration(ModuleLoadedHook hook);
};

void run_module_loaded_hooks(CpuContext& ctx, const RunningModule& module);

}  // namespace recomp
