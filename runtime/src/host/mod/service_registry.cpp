/*
 * Keeps one process-wide table of handlers, filled by registration objects as they are constructed
 * and read when an import is resolved. A lookup tries the exact pair of DLL and name first and
 * asks the DLL's fallback only on a miss.
 */
#include "host/mod/service_registry.h"

#include <map>

#include "cpu/failure.h"

namespace recomp {
namespace {

struct Registry {
    std::map<std::pair<std::string, std::string>, GuestFn, std::less<>> services;
    std::map<std::string, HostServiceFallback, std::less<>> fallbacks;
};

// Built on the first call, so registration objects in other source files can use it during static
// initialization, whatever order those files initialize in.
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

HostServiceRegistration::HostServiceRegistration(const char* dll, const char* name, GuestFn handler) {
    auto [it, inserted] = registry().services.emplace(std::make_pair(std::string(dll), std::string(name)), handler);
    (void)it;
    if (!inserted) fail(std::string("host service ") + dll + "!" + name + " is registered twice");
}

HostFallbackRegistration::HostFallbackRegistration(const char* dll, HostServiceFallback fallback) {
    // A later fallback for the same DLL replaces the earlier one.
    registry().fallbacks[dll] = fallback;
}

GuestFn resolve_host_import(std::string_view dll, std::string_view name) {
    const Registry& r = registry();
    auto it = r.services.find(std::make_pair(std::string(dll), std::string(name)));
    if (it != r.services.end()) return it->second;
    auto fb = r.fallbacks.find(dll);
    if (fb != r.fallbacks.end()) return fb->second(name);
    return nullptr;
}

std::vector<std::pair<std::string, std::string>> registered_host_services() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [key, fn] : registry().services) out.push_back(key);
    return out;
}

}  // namespace recomp
