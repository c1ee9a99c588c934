/*
 * Collects hooks in one list for the whole process and calls them for a module.
 */
#include "loader/module_hooks.h"

#include <vector>

namespace recomp {
namespace {
std::vector<ModuleLoadedHook>& hooks() {
    // Built on first use, so that a registration during static initialisation finds it ready.
    static std::vector<ModuleLoadedHook> h;
    return h;
}
}  // namespace

ModuleLoadedHookRegistration::ModuleLoadedHookRegistration(ModuleLoadedHook hook) { hooks().push_back(hook); }

void run_module_loaded_hooks(CpuContext& ctx, const RunningModule& module) {
    for (ModuleLoadedHook hook : hooks()) hook(ctx, module);
}

}  // namespace recomp
