// Host services are bound by DLL name and import name. Each service family registers its services next to
// their implementation:
//
//   HOST_SERVICE("kernel32.dll", "GetLastError", get_last_error);
//
// A DLL whose names follow a rule (Glide's decorated names) may also register a fallback that answers names
// the table does not list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cpu/context.h"
#include "cpu/registration.h"

namespace recomp {

struct HostServiceRegistration {
    HostServiceRegistration(const char* dll, const char* name, GuestFn handler);
};

using HostServiceFallback = GuestFn (*)(std::string_view name);
struct HostFallbackRegistration {
    HostFallbackRegistration(const char* dll, HostServiceFallback fallback);
};

// The service for an import of dll (lower case) by name ("#n" for an ordinal), or nullptr. Exact,
// case-sensitive comparison of both names.
GuestFn resolve_host_import(std::string_view dll, std::string_view name);

// Every (dll, name) pair registered, for listings and tests.
std::vector<std::pair<std::string, std::string>> registered_host_services();

}  // namespace recomp

#define HOST_SERVICE(dll, name, handler) \
    static const ::recomp::HostServiceRegistration RECOMP_CONCAT(host_service_, __COUNTER__){dll, name, handler}
#define HOST_SERVICE_FALLBACK(dll, fallback) \
    static const ::recomp::HostFallbackRegistration RECOMP_CONCAT(host_fallback_, __COUNTER__){dll, fallback}

