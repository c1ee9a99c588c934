#include "cpu/registration.h"

namespace recomp {
namespace {

struct Registry {
    std::vector<GuestFunctionEntry> functions;
    std::vector<GuestFunctionEntry> replacements;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

GuestRegistration::GuestRegistration(uint32_t address, GuestFn fn, const char* name, bool replacement) {
    (replacement ? registry().replacements : registry().functions).push_back({address, fn, name});
}

std::vector<GuestFunctionEntry> registered_guest_functions() {
    std::vector<GuestFunctionEntry> all = registry().functions;
    all.insert(all.end(), registry().replacements.begin(), registry().replacements.end());
    return all;
}

void install_guest_functions(CpuContext& ctx, const std::vector<GuestFunctionEntry>& entries) {
    for (const GuestFunctionEntry& e : entries) ctx.guest_functions.insert(e.address, e.fn);
}

}  // namespace recomp
