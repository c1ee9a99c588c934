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

// A watch over a service of another family: resolve_host_import answers the watcher in the service's place, and
// the watcher runs the service itself (watched_host_service) and looks at what it did. For a record that one
// family keeps of another's calls; one watcher per service.
struct HostServiceWatch {
    HostServiceWatch(const char* dll, const char* name, GuestFn watcher);
};

// The service for an import of dll (lower case) by name ("#n" for an ordinal), or nullptr: its watcher when it
// has one. Exact, case-sensitive comparison of both names.
GuestFn resolve_host_import(std::string_view dll, std::string_view name);

// The service registered under dll and name itself, never its watcher; nullptr when there is none.
GuestFn watched_host_service(std::string_view dll, std::string_view name);

// Every (dll, name) pair registered, for listings and tests.
std::vector<std::pair<std::string, std::string>> registered_host_services();

}  // namespace recomp

#define HOST_SERVICE(dll, name, handler) \
    static const ::recomp::HostServiceRegistration RECOMP_CONCAT(host_service_, __COUNTER__){dll, name, handler}
#define HOST_SERVICE_FALLBACK(dll, fallback) \
    static const ::recomp::HostFallbackRegistration RECOMP_CONCAT(host_fallback_, __COUNTER__){dll, fallback}
#define HOST_SERVICE_WATCH(dll, name, watcher) \
    static const ::recomp::HostServiceWatch RECOMP_CONCAT(host_watch_, __COUNTER__){dll, name, watcher}

